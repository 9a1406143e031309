// bench-statements [lists [copies]]: the statistics lines of a Periodicals
// mailing of `lists` lists (default 100), each `copies` times (default 20)
// the records of testdata/statements/periodicals-pv36.stats, with combined
// (AEPNOPS) lists and combined groups, restored into an engine; then its
// whole postage statement. Prints the time of each step and the peak memory.
// bench-statements marketing [lists [records]]: a July 2026 Marketing Mail
// mailing of `lists` letter lists (default 200) of `records` records each
// (default 100), the last quarter of them entry-office sub-lists with
// statements of their own, on the restored testdata mailing
// marketing-letters-r-pv37.stats; each PS 3602 reads the synthetic rate file
// of testdata/statements/forms. Then the rate file read 1,000 times.
// bench-statements periodicals-jul2026 [lists [copies]]: the Periodicals
// mailing of the first form on periodicals-pv37.stats, at July 2026 prices
// from the synthetic PS 3541 rate file.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "presort/bundles/VxListSections.h"
#include "presort/core/VxOptionTables.h"
#include "presort/core/VxPostalSort.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortTable.h"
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
std::vector<std::string> MailingLines(const std::string& fixture, int lists, int copies) {
    std::ifstream in(std::string(VX_SOURCE_DIR) + "/testdata/statements/" + fixture);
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

double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// The restored mailing grown to `lists` lists; lists of the last quarter
// pair up into combined lists whose sub-lists each enter at an office of
// their own that asks for a statement.
void GrowMarketingMailing(TVxPostalSort& engine, int lists, int records) {
    TVxPresortContext& ctx = engine.Context();
    auto& table = ctx.SortTable->Records;
    const TVxPostalSortTableRec model = *table[0];
    auto end = std::move(table.back());
    table.clear();
    const int firstSubList = lists - lists / 4 + 1;
    for (int list = 1; list <= lists; ++list) {
        for (int i = 0; i < records; ++i) {
            auto r = std::make_unique<TVxPostalSortTableRec>(model);
            r->ListNumber = list;
            r->ContainerNumber = list * 1000 + i / 20;
            r->PackageNumber = list * 1000 + i;
            r->Pieces = 50;
            r->EntryCode = static_cast<std::uint8_t>(i % 3);
            if (list >= firstSubList) {
                r->AepnopsListNumber = 100000 + (list - firstSubList) / 2;
                r->EntryRecordNumber = list;
            }
            table.push_back(std::move(r));
        }
        if (list >= firstSubList) {
            auto apoe = std::make_unique<TVxEPOSWeights>();
            apoe->RecordType = otApoeRecord;
            apoe->EntryNumber = list;
            apoe->PoeZip = "10003";
            apoe->Permit = "P" + std::to_string(list);
            apoe->CreateDropShipmentForm = true;
            ctx.OptionsList->Append(std::move(apoe));
        }
    }
    table.push_back(std::move(end));
    ctx.OptionsList->CurrentSortFlags()->UnnamedSwitch459 = true;  // statements of the entry offices
    auto& sections = ctx.SectionList->Items;
    sections.resize(100000 + static_cast<std::size_t>(lists));
    for (auto& section : sections) {
        section = std::make_unique<TVxPostalSectionRecord>();
        section->ListOK = true;
    }
}

int MarketingBench(int lists, int records) {
    VxTempFolder tables;
    WriteSyntheticPostalTables(tables.Path());
    TVxPostalSort engine(tables.Path());
    std::ifstream in(std::string(VX_SOURCE_DIR) + "/testdata/statements/marketing-letters-r-pv37.stats");
    for (std::string line; std::getline(in, line);) engine.LoadStatsLine(line.c_str());
    engine.LoadStatsLine("[Done]");
    GrowMarketingMailing(engine, lists, records);

    const std::string forms = std::string(VX_SOURCE_DIR) + "/testdata/statements/forms";
    auto statements = std::make_shared<TVxPostageStatements>();
    statements->RateFileFolder = forms;
    engine.SetPostageStatementWriter(statements);
    auto start = std::chrono::steady_clock::now();
    std::size_t count = 0, documents = 0, subStatements = 0, entryDocuments = 0;
    for (std::string line = engine.GetPostageStatementLine(); line != "[Done]"; line = engine.GetPostageStatementLine()) {
        ++count;
        if (line.rfind("3602", 0) == 0) ++documents;
        if (line.rfind("8125", 0) == 0) ++entryDocuments;
        if (line == "<!-- Forget Totals -->") ++subStatements;
    }
    const double statement = Seconds(start);

    TVxStatementLineTable rates;
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < 1000; ++i) LoadRateFile(forms + "/ps-3602R-0712026-B.txt", "ABCDEFG", false, rates);
    const double rateFiles = Seconds(start);
    std::printf("%d Marketing Mail lists, %d records: statement %.3f s (%zu lines, %zu PS 3602 documents, %zu of entry "
                "offices, %zu PS 8125 documents); rate file read 1,000 times %.3f s; peak memory %.1f MB\n",
                lists, lists * records, statement, count, documents, subStatements, entryDocuments, rateFiles,
                PeakMegabytes());
    return documents == static_cast<std::size_t>(lists - lists / 4 + lists / 8 + lists / 4) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "marketing")
        return MarketingBench(argc > 2 ? std::atoi(argv[2]) : 200, argc > 3 ? std::atoi(argv[3]) : 100);
    const bool jul2026 = argc > 1 && std::string(argv[1]) == "periodicals-jul2026";
    const int first = jul2026 ? 2 : 1;
    const int lists = argc > first ? std::atoi(argv[first]) : 100;
    const int copies = argc > first + 1 ? std::atoi(argv[first + 1]) : 20;
    VxTempFolder tables;
    WriteSyntheticPostalTables(tables.Path());
    const std::vector<std::string> lines =
        MailingLines(jul2026 ? "periodicals-pv37.stats" : "periodicals-pv36.stats", lists, copies);

    TVxPostalSort engine(tables.Path());
    auto start = std::chrono::steady_clock::now();
    for (const std::string& line : lines) engine.LoadStatsLine(line.c_str());
    engine.LoadStatsLine("[Done]");
    const double restore = Seconds(start);

    auto statements = std::make_shared<TVxPostageStatements>();
    if (jul2026) statements->RateFileFolder = std::string(VX_SOURCE_DIR) + "/testdata/statements/forms";
    engine.SetPostageStatementWriter(statements);
    start = std::chrono::steady_clock::now();
    std::size_t count = 0, documents = 0;
    for (std::string line = engine.GetPostageStatementLine(); line != "[Done]"; line = engine.GetPostageStatementLine()) {
        ++count;
        if (line == "<data>") ++documents;
    }
    const double statement = Seconds(start);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%d %slists, %zu statistics lines: restore %.3f s, statement %.3f s (%zu lines, %zu documents), "
                "peak memory %.1f MB\n",
                lists, jul2026 ? "July 2026 " : "", lines.size(), restore, statement, count, documents,
                usage.ru_maxrss / 1024.0);
    return documents == static_cast<std::size_t>(2 * lists) ? 0 : 1;
}
