// presort-replay: restores a sort from its statistics lines, without
// sorting, and writes its outputs again.
//   presort-replay --tables <folder> --stats <file> --out <folder> [--price-version N] [--forms <folder>]
// Loads the postal reference files of <folder>, hands every line of <file>
// and then "[Done]" to a fresh engine, and writes into the out folder
// statement.txt (the postage statement lines, as the report gatherer reads
// them), then stats.txt (the statistics lines of the restored sort, with the
// line codes the statement stamped), qualification.txt (its USPS
// qualification report), traytags.xml and placards.xml. Exit status 0 on
// success; 1 with "IncompatibleStats" when the lines come from another
// engine version than --price-version expects (statement.txt then holds the
// engine's notice and nothing else is written); 2 on bad arguments or a line
// that cannot be read, naming its line number (nothing is written); 3 when
// the statement cannot be made (a statement rate file of --forms, else of
// the program folder's forms/, is missing or malformed): the error goes to
// standard error and no statement.txt or later file is written. Without
// --price-version the mailing date of the statement information decides it.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "presort/core/VxPostalSort.h"
#include "presort/core/VxPostalSortRules.h"
#include "statements/VxPostageStatements.h"
#include "tools/presort-run/PresortRunOutput.h"

namespace {

// statement.txt: the statement lines before "[Done]", markers included.
// The statement is made whole first, so a failed one leaves no file.
int WriteStatementFile(TVxPostalSort& engine, const std::string& outFolder, const std::string& forms) {
    auto statements = std::make_shared<TVxPostageStatements>();
    statements->RateFileFolder = forms;
    engine.SetPostageStatementWriter(statements);
    std::vector<std::string> lines;
    try {
        for (std::string line = engine.GetPostageStatementLine(); line != "[Done]"; line = engine.GetPostageStatementLine())
            lines.push_back(line);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cannot make the postage statement of the restored sort: %s\n", e.what());
        return 3;
    }
    const std::string file = (std::filesystem::path(outFolder) / "statement.txt").string();
    std::string error;
    const bool written = WriteOutputFile(file, [&](std::ostream& out) {
        for (const std::string& line : lines) out << line << '\n';
    }, error);
    if (written) return 0;
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
}

int Usage(const char* program) {
    std::fprintf(stderr, "usage: %s --tables <folder> --stats <file> --out <folder> [--price-version N] [--forms <folder>]\n",
                 program);
    return 2;
}

// qualification.txt of the restored sort, beside its statistics lines.
bool WriteReplayQualification(TVxPostalSort& engine, const std::string& outFolder, std::string& error) {
    const std::string file = (std::filesystem::path(outFolder) / "qualification.txt").string();
    return WriteOutputFile(file, [&](std::ostream& out) { WriteQualificationFile(engine, out); }, error);
}

}  // namespace

int main(int argc, char** argv) {
    std::string tables, stats, outFolder, forms;
    int priceVersion = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--tables" && hasValue) tables = argv[++i];
        else if (arg == "--stats" && hasValue) stats = argv[++i];
        else if (arg == "--out" && hasValue) outFolder = argv[++i];
        else if (arg == "--price-version" && hasValue) priceVersion = std::atoi(argv[++i]);
        else if (arg == "--forms" && hasValue) forms = argv[++i];
        else return Usage(argv[0]);
    }
    if (tables.empty() || stats.empty() || outFolder.empty() || priceVersion > 255) return Usage(argv[0]);
    std::ifstream in(stats);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", stats.c_str());
        return 2;
    }
    TVxPostalSort engine(tables);
    if (*engine.ResultText()) {
        std::fprintf(stderr, "%s\n", engine.ResultText());
        return 2;
    }
    if (priceVersion >= 0) engine.PriceVersion = static_cast<std::uint8_t>(priceVersion);
    std::string line;
    long number = 0;
    try {
        while (std::getline(in, line)) {
            ++number;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            engine.LoadStatsLine(line.c_str());
        }
        ++number;
        engine.LoadStatsLine("[Done]");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s, line %ld: %s\n", stats.c_str(), number, e.what());
        return 2;
    }
    // Without --price-version the statement takes the price version of the
    // mailing date, which the restore has just read, as presort-run and the
    // close of issue do.
    if (priceVersion < 0) engine.PriceVersion = engine.Context().SortRules->PriceVersion;
    std::string error;
    std::error_code failure;
    std::filesystem::create_directories(outFolder, failure);
    if (failure) {
        std::fprintf(stderr, "cannot create %s: %s\n", outFolder.c_str(), failure.message().c_str());
        return 2;
    }
    if (const int status = WriteStatementFile(engine, outFolder, forms); status != 0) return status;
    if (engine.StatsIncompatible) {
        std::printf("IncompatibleStats\n");
        return 1;
    }
    const std::string file = (std::filesystem::path(outFolder) / "stats.txt").string();
    try {
        if (WriteOutputFile(file, [&](std::ostream& out) { WriteStatsFile(engine, out); }, error) &&
            WriteReplayQualification(engine, outFolder, error) && WriteTagFiles(engine, outFolder, error))
            return 0;
    } catch (const std::exception& e) {
        error = "cannot write the statistics lines of the restored sort: " + std::string(e.what());
    }
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
}
