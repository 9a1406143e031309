// presort-run: a sort from the command line, made visible as a dump.
//   presort-run --tables <folder> --options <file> --addresses <file>
//               [--dump <file>] [--out <folder>] [--now "mm/dd/yyyy hh:nn:ss"]
//               [--price-version N] [--presorted] [--keys <file>]
// Loads the postal reference files of <folder>, feeds the option file and
// the address file to an engine, sorts, and writes the result line and the
// sort-table dump (one record line with its sort key per record, then the
// piece total) to <file> or standard output (a write to either that fails
// ends the run with status 2 and the reason). With --out it writes the files
// of PresortRunOutput.h into the folder instead, all of them or (stopped, or
// unable to write) none: the folder keeps what it held until the run puts
// its own files in place together; other files of the folder are never
// touched. Every file is written beside its name and put in place whole;
// an end signal ends the run with 128 + n and the previous files. --now sets the engine's clock (container ids), so that a run can
// be repeated to the byte. --keys writes every address's 70-character sort
// key, one a line. Exit status 0 when the sort succeeded, 1 when it failed,
// 2 on bad arguments or unreadable input: postal tables that cannot be
// loaded, a line the engine refuses, a damaged file (cut short, of another
// encoding, a record of another width, a letter Windows-1252 lacks or bytes
// no UTF-8 holds in UTF-8 text: base/VxRecordFile.h; the error names the file and line; nothing is
// written then), a folder or an input that fails to read. The inputs are
// read from whatever their names give: `--addresses /dev/stdin` reads a
// pipe to its end, in no more memory than a file. Without
// --price-version (1 to the newest price version the engine knows) the
// engine takes the price version of the statement's mailing date, as the
// close of issue does.
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include "presort/core/VxPSCommon.h"
#include "presort/core/VxPostalTables.h"
#include "presort/core/VxPostalSort.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortTable.h"
#include "presort/core/VxPresortInput.h"
#include "presort/outputs/VxPostalSortSteps.h"
#include "tools/presort-run/PresortRunArguments.h"
#include "tools/presort-run/PresortRunOutput.h"
#include "platform/os/OutputGate.h"
#include "platform/os/StagedOutput.h"
#include "platform/os/StandardOutput.h"
#include "tools/presort-run/RunOutputFiles.h"

namespace {

int Usage(const char* program) {
    std::fprintf(stderr,
                 "usage: %s --tables <folder> --options <file> --addresses <file> [--dump <file>]"
                 " [--out <folder>] [--now \"mm/dd/yyyy hh:nn:ss\"] [--price-version N] [--presorted]"
                 " [--keys <file>]\n",
                 program);
    return 2;
}

// "mm/dd/yyyy hh:nn:ss" as a date and time; false when it is not one.
bool ReadNow(const std::string& text, TDateTime& now) {
    int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%2d/%2d/%4d %2d:%2d:%2d%c", &month, &day, &year, &hour, &minute, &second, &tail) != 6)
        return false;
    if (!IsValidDate(year, month, day) || !IsValidTime(hour, minute, second, 0)) return false;
    now = EncodeDateTime(year, month, day, hour, minute, second, 0);
    return true;
}

// The price version the close of issue takes for the mailing date of the
// statement information (1, the engine's own default, without a date).
std::uint8_t PriceVersionOfMailing(TVxPostalSort& engine) {
    const TVxPostalSortOptionsList& options = *engine.Context().OptionsList;
    std::string date;
    if (const auto* s = options.CurrentAs<TVxUSPS3541Data>(otUsps3541)) date = s->MailingDate.Str();
    for (std::uint8_t type : {otUsps3602, otUsps3600})
        if (const auto* s = options.CurrentAs<TVxUSPS3602Data>(type); s && date.empty()) date = s->MailingDate.Str();
    const TDateTime mailed = vxrt::StrToDateLenient(date);
    return mailed > 0 ? TVxPostalSort::PriceVersionForMailingDate(mailed) : engine.PriceVersion;
}

// The postal tables of the folder, checked before anything is fed or
// written: a sort without them could only fail. False with `error` naming
// the file that cannot be read.
bool TablesLoaded(TVxPostalSort& engine, std::string& error) {
    const TVxTablesLoadStatus& status = engine.Context().PostalTables->LoadStatus();
    if (status.Ok()) return true;
    error = status.Message;
    for (std::size_t at; (at = error.find("\r\n\n")) != std::string::npos;) error.replace(at, 3, " ");
    return false;
}

int Run(int argc, char** argv) {
    std::string tables, options, addresses, dump, outFolder, keys;
    TDateTime now = 0;
    bool fixedNow = false;
    std::uint8_t priceVersion = 0;  // 0: the mailing date's
    bool presorted = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--tables" && hasValue) tables = argv[++i];
        else if (arg == "--options" && hasValue) options = argv[++i];
        else if (arg == "--addresses" && hasValue) addresses = argv[++i];
        else if (arg == "--dump" && hasValue) dump = argv[++i];
        else if (arg == "--out" && hasValue) outFolder = argv[++i];
        else if (arg == "--keys" && hasValue) keys = argv[++i];
        else if (arg == "--now" && hasValue) {
            if (!ReadNow(argv[++i], now)) {
                std::fprintf(stderr, "--now needs \"mm/dd/yyyy hh:nn:ss\", not \"%s\"\n", argv[i]);
                return 2;
            }
            fixedNow = true;
        }
        else if (arg == "--price-version" && hasValue) {
            if (!ReadPriceVersion(argv[++i], priceVersion)) {
                std::fprintf(stderr, "--price-version needs a price version from 1 to %d, not \"%s\"\n",
                             TVxPostalSort::LatestPriceVersion(), argv[i]);
                return 2;
            }
        }
        else if (arg == "--presorted") presorted = true;
        else return Usage(argv[0]);
    }
    if (tables.empty() || options.empty() || addresses.empty()) return Usage(argv[0]);
    // The output folder is checked, and its working folder made, before the sort.
    std::unique_ptr<RunOutputFiles> folder;
    if (!outFolder.empty()) {
        try {
            folder = std::make_unique<RunOutputFiles>(outFolder);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 2;
        }
    }
    TVxPostalSort engine(tables);
    if (priceVersion > 0) engine.PriceVersion = priceVersion;
    engine.PreSorted = presorted;
    if (fixedNow) engine.Context().PSCommon->Clock = [now] { return now; };
    // Each step with the seconds since the start of the run, and the
    // processor seconds, which a busy machine disturbs less.
    static const auto start = std::chrono::steady_clock::now();
    auto elapsed = [] {
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        static char text[64];
        std::snprintf(text, sizeof text, "%8.3f s (cpu %7.3f s)", wall, std::clock() / double(CLOCKS_PER_SEC));
        return text;
    };
    engine.SetSortProgressCallback(
        [](void* clock, const char* step) {
            std::fprintf(stderr, "%s  step: %s\n", (*static_cast<decltype(elapsed)*>(clock))(), step);
        },
        &elapsed);
    std::string error;
    if (!TablesLoaded(engine, error) || FeedOptionFile(engine, options, error) < 0 || FeedAddressFile(engine, addresses, error) < 0) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    if (priceVersion == 0) engine.PriceVersion = PriceVersionOfMailing(engine);
    std::fprintf(stderr, "%s  fed\n", elapsed());
    const int result = engine.Sort(PostalSortSteps());
    std::fprintf(stderr, "%s  sorted\n", elapsed());
    if (!keys.empty() && !WriteOutputFile(keys, [&](std::ostream& out) { WriteSortKeysFile(engine, out); }, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    if (folder) {
        if (!WritePresortRunOutputs(engine, result, *folder, error) || !folder->Commit(error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 2;
        }
        std::fprintf(stderr, "%s  written\n", elapsed());
        if (result <= 0) std::fprintf(stderr, "%s\n", engine.ResultText());
        return result > 0 ? 0 : 1;
    }
    if (dump.empty()) {
        // Standard output is checked to its end by main().
        WriteSortTableFile(engine, result, std::cout);
    } else if (!WriteOutputFile(dump, [&](std::ostream& out) { WriteSortTableFile(engine, result, out); }, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    std::fprintf(stderr, "%s  dumped\n", elapsed());
    return result > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    vxos::OpenStandardDescriptors();
    vxos::EndRunOnEndSignals();
    vxos::CheckStandardOutput();
    return vxos::ExitStatusOfRun(vxos::FinishStandardOutput(Run(argc, argv)));
}
