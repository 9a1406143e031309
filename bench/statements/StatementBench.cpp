// bench-statements [lists [copies]]: the statistics lines of a Periodicals
// mailing of `lists` lists (default 100), each `copies` times (default 20)
// the records of testdata/statements/periodicals-pv36.stats, with combined
// (AEPNOPS) lists and combined groups, restored into an engine; then its
// whole postage statement. Prints the time of each step and the peak memory.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "presort/core/VxPostalSort.h"
#include "statements/VxPostageStatements.h"
#include "testsupport/VxTempFolder.h"
#include "tools/make-postal-tables/SyntheticPostalTables.h"

namespace {

std::string Put(std::string line, std::size_t first, std::size_t last, const std::string& text, bool right) {
    const std::size_t width = last - first + 1;
    std::string field = text.substr(0, width);
    field = right ? std::string(width - field.size(), ' ') + field : field + std::string(width - field.size(), ' ');
    if (line.size() < last) line.resize(last, ' ');
    return line.replace(first - 1, width, field);
}

std::string ZeroFilled(int value, std::size_t width) {
    std::string text = std::to_string(value);
    return std::string(width - text.size(), '0') + text;
}

// The fixture's lines with its one list repeated as lists 1 .. lists.
std::vector<std::string> MailingLines(int lists, int copies) {
    std::ifstream in(std::string(VX_SOURCE_DIR) + "/testdata/statements/periodicals-pv36.stats");
    std::vector<std::string> head, weights, records, tail;
    for (std::string line; std::getline(in, line);) {
        if (line[0] == '?' && line.find("LASTZ") == std::string::npos) records.push_back(line);
        else if (line[0] == '>' && line.substr(9, 6) == "     7") weights.push_back(line);
        else if (line[0] == '?') tail.push_back(line);
        else head.push_back(line);
    }
    std::vector<std::string> out;
    for (const std::string& line : head) {
        if (line[0] != '0') {
            if (line[0] == '>') {
                for (int list = 1; list <= lists; ++list)
                    for (const std::string& w : weights)
                        out.push_back(Put(Put(w, 10, 15, std::to_string(list), true), 74, 83, ZeroFilled(list, 10), false));
            }
            out.push_back(line);
            continue;
        }
        // Combined groups (column 324) and AEPNOPS lists (column 513).
        out.push_back(Put(Put(line, 324, 324, "Y", false), 513, 513, "Y", false));
    }
    int container = 0;
    for (int list = 1; list <= lists; ++list)
        for (int copy = 0; copy < copies; ++copy) {
            container += 10;
            for (const std::string& r : records) {
                std::string line = Put(r, 3, 8, std::to_string(list), true);
                line = Put(line, 10, 15, std::to_string(list), true);
                line = Put(line, 17, 22, std::to_string(container + std::stoi(r.substr(16, 6))), true);
                out.push_back(Put(line, 983, 988, ZeroFilled(list, 6), false));
            }
        }
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
    const int lists = argc > 1 ? std::atoi(argv[1]) : 100;
    const int copies = argc > 2 ? std::atoi(argv[2]) : 20;
    VxTempFolder tables;
    WriteSyntheticPostalTables(tables.Path());
    const std::vector<std::string> lines = MailingLines(lists, copies);

    TVxPostalSort engine(tables.Path());
    auto start = std::chrono::steady_clock::now();
    for (const std::string& line : lines) engine.LoadStatsLine(line.c_str());
    engine.LoadStatsLine("[Done]");
    const double restore = Seconds(start);

    engine.SetPostageStatementWriter(std::make_shared<TVxPostageStatements>());
    start = std::chrono::steady_clock::now();
    std::size_t count = 0, documents = 0;
    for (std::string line = engine.GetPostageStatementLine(); line != "[Done]"; line = engine.GetPostageStatementLine()) {
        ++count;
        if (line == "<data>") ++documents;
    }
    const double statement = Seconds(start);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%d lists, %zu statistics lines: restore %.3f s, statement %.3f s (%zu lines, %zu documents), "
                "peak memory %.1f MB\n",
                lists, lines.size(), restore, statement, count, documents, usage.ru_maxrss / 1024.0);
    return documents == static_cast<std::size_t>(2 * lists) ? 0 : 1;
}
