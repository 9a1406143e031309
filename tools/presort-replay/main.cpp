// presort-replay: restores a sort from its statistics lines, without
// sorting, and writes its outputs again.
//   presort-replay --tables <folder> --stats <file> --out <folder> [--price-version N] [--forms <folder>]
// Loads the postal reference files of <folder>, hands every line of <file>
// and then "[Done]" to a fresh engine, and writes into the out folder
// stats.txt (the statistics lines of the restored sort, the same bytes as
// the sort's), qualification.txt (its USPS qualification report),
// traytags.xml and placards.xml (left out when the mailing has no tags),
// then statement.txt (the postage statement lines, as the report gatherer
// reads them). The folder gets the run's files together, as presort-run's;
// an end signal ends the run with 128 + n and the previous files.
// Exit status 0 on success; 1 with "IncompatibleStats" when the lines come
// from another engine version than --price-version (1 to the newest the
// engine knows) expects (statement.txt then holds the engine's notice and
// nothing else is written); 2 on bad arguments, a file that cannot be
// read whole (cut, of another encoding, a line shorter than its layout, a
// value that is no number), naming the file and line, or outputs that
// cannot be written (nothing is written); 3 when the statement cannot be
// priced (a statement rate file of --forms, else of the program folder's
// forms/, is missing or malformed, or lacks a line the statement prices:
// none is priced at zero): the statement's error, with where the
// rate file goes, goes to standard error, and nothing is written: the
// folder keeps the previous run's files, its statement with them. Without
// --price-version the mailing date of the statement information decides it.
#include <cstdio>
#include <exception>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "presort/core/VxPostalSort.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/outputs/VxStatsRestore.h"
#include "statements/VxPostageStatements.h"
#include "tools/presort-run/PresortRunArguments.h"
#include "tools/presort-run/PresortRunOutput.h"
#include "platform/os/OutputGate.h"
#include "platform/os/StandardOutput.h"
#include "tools/presort-run/RunOutputFiles.h"

namespace {

// The statement lines before "[Done]", markers included, made whole first;
// false with `error` set when the statement cannot be made.
bool MakeStatement(TVxPostalSort& engine, const std::string& forms, std::vector<std::string>& lines,
                   std::string& error) {
    auto statements = std::make_shared<TVxPostageStatements>();
    statements->RateFileFolder = forms;
    engine.SetPostageStatementWriter(statements);
    try {
        for (std::string line = engine.GetPostageStatementLine(); line != "[Done]"; line = engine.GetPostageStatementLine())
            lines.push_back(line);
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    return true;
}

bool WriteLines(RunOutputFiles& folder, const char* name, const std::vector<std::string>& lines, std::string& error) {
    try {
        std::ostream& out = folder.File(name);
        for (const std::string& line : lines) out << line << '\n';
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    return true;
}

// stats.txt, qualification.txt and the tag documents: every output that
// needs no price.
bool WriteRestoredOutputs(TVxPostalSort& engine, RunOutputFiles& folder, std::string& error) {
    try {
        WriteStatsFile(engine, folder.File("stats.txt"));
        WriteQualificationFile(engine, folder.File("qualification.txt"));
        return WriteTagFiles(engine, folder, error);
    } catch (const std::exception& e) {
        error = "cannot write the outputs of the restored sort: " + std::string(e.what());
        return false;
    }
}

int Usage(const char* program) {
    std::fprintf(stderr, "usage: %s --tables <folder> --stats <file> --out <folder> [--price-version N] [--forms <folder>]\n",
                 program);
    return 2;
}

int Run(int argc, char** argv) {
    std::string tables, stats, outFolder, forms;
    std::uint8_t priceVersion = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--tables" && hasValue) tables = argv[++i];
        else if (arg == "--stats" && hasValue) stats = argv[++i];
        else if (arg == "--out" && hasValue) outFolder = argv[++i];
        else if (arg == "--price-version" && hasValue) {
            if (!ReadPriceVersion(argv[++i], priceVersion)) {
                std::fprintf(stderr, "--price-version needs a price version from 1 to %d, not \"%s\"\n",
                             TVxPostalSort::LatestPriceVersion(), argv[i]);
                return 2;
            }
        }
        else if (arg == "--forms" && hasValue) forms = argv[++i];
        else return Usage(argv[0]);
    }
    if (tables.empty() || stats.empty() || outFolder.empty()) return Usage(argv[0]);
    // The lines are read whole or refused before anything is restored or written.
    std::vector<std::string> lines;
    try {
        lines = ReadTextRecordFile(stats, StatsFileRule());
    } catch (const EVxException& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    std::unique_ptr<RunOutputFiles> folder;
    try {
        folder = std::make_unique<RunOutputFiles>(outFolder);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    TVxPostalSort engine(tables);
    if (*engine.ResultText()) {
        std::fprintf(stderr, "%s\n", engine.ResultText());
        return 2;
    }
    if (priceVersion > 0) engine.PriceVersion = priceVersion;
    long number = 0;
    try {
        for (const std::string& line : lines) {
            ++number;
            engine.LoadStatsLine(line.c_str());
        }
        ++number;
        engine.LoadStatsLine("[Done]");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s:%ld: %s\n", stats.c_str(), number, e.what());
        return 2;
    }
    // Without --price-version the statement takes the price version of the
    // mailing date, which the restore has just read, as presort-run and the
    // close of issue do.
    if (priceVersion == 0) engine.PriceVersion = engine.Context().SortRules->PriceVersion;
    std::string error;
    std::vector<std::string> statement;
    if (engine.StatsIncompatible) {
        // The statement holds the engine's notice; nothing else is restored.
        if (!MakeStatement(engine, forms, statement, error) || !WriteLines(*folder, "statement.txt", statement, error) ||
            !folder->Commit(error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 2;
        }
        std::printf("IncompatibleStats\n");
        return 1;
    }
    // Everything that needs no price first: the statement after it reorders
    // the table and stamps its line codes into the records.
    if (!WriteRestoredOutputs(engine, *folder, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    if (!MakeStatement(engine, forms, statement, error)) {
        std::fprintf(stderr, "The postage statement of the restored sort cannot be made; nothing is written. %s\n",
                     error.c_str());
        return 3;
    }
    if (!WriteLines(*folder, "statement.txt", statement, error) || !folder->Commit(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    vxos::OpenStandardDescriptors();
    vxos::EndRunOnEndSignals();
    vxos::CheckStandardOutput();
    return vxos::ExitStatusOfRun(vxos::FinishStandardOutput(Run(argc, argv)));
}
