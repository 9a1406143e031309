// Postage statement regeneration, run by hand from the program folder:
//   bench-statement [sort-table lines] [--rounds N] [--async-writes]      (default 50000 lines, 1 round)
// A close's Periodicals Postage Info of that many "?" lines (the fixture
// close of testdata/reports, its sort-table lines repeated with fresh
// sequence numbers) is archived in a new sample list; the unattended "0K"
// gathering completes it, restores the sort, and archives the qualification
// report, the statement and the Postage Info again. Beside it, in the same
// run, presort-replay restores the same lines and writes the same outputs
// as files. Prints each one's time and peak memory, and their ratio; with
// --rounds N both run N times (the regeneration each time on a new list)
// and the ratio is of the medians. The list has forced writes, as lists
// have them: its archive rows wait for the disk, the replay's files do not.
// --async-writes turns them off, to show the work without the disk.
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/VxFBEngine.h"
#include "reports/engine/catalog/ReportCatalog.h"
#include "reports/engine/definitions/ReadReportDefinition.h"
#include "reports/engine/definitions/ReportImage.h"
#include "reports/engine/run/TextReportRun.h"
#include "reports/engine/state/TReportExecute.h"
#include "reports/gather/run/GatherReportData.h"
#include "reports/gather/statements/PostageStatementData.h"
#include "session/list/TPdmList.h"
#include "statements/VxPostageStatements.h"
#include "tools/make-postal-tables/SyntheticPostalTables.h"
#include "tools/make-sample-list/SampleList.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/backup/BenchPipe.h"
#include "bench/reports/BenchClock.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using benchclock::Clock;
using benchclock::PeakKilobytes;
using benchclock::Seconds;

// The fixture close with its sort table grown to `count` lines.
TVxLines GrownClose(int count)
{
    std::ifstream in(std::string(VX_SOURCE_DIR) + "/testdata/reports/periodicals-close.stats", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const TVxLines fixture = LinesOfText(text.str());
    TVxLines head, table, tail;
    for (const std::string& line : fixture) {
        const bool sortLine = !line.empty() && line[0] == '?' && line.substr(2, 6) != "999999";
        (sortLine ? table : table.empty() ? head : tail).push_back(line);
    }
    TVxLines lines = head;
    for (int i = 0; i < count; ++i) {
        std::string line = table[static_cast<std::size_t>(i) % table.size()];
        char sequence[16];
        std::snprintf(sequence, sizeof sequence, "%09d", i + 1);
        line.replace(676, 9, sequence);
        lines.push_back(line);
    }
    lines.insert(lines.end(), tail.begin(), tail.end());
    return lines;
}

void Define(const fs::path& folder)
{
    const fs::path file = folder / "qprprt0K.xml";
    std::ofstream(file) << "<Report Name=\"Periodicals Statement\" AlphaReportID=\"0K\" File=\"\" Format=\"List\" "
                           "CharactersPerInch=\"12\" LinesPerInch=\"6\" CharactersPerLine=\"80\" LinesPerPage=\"66\" "
                           "BottomLine=\"60\" BlankLabelsPerPackage=\"0\" NumberOfLabelsAcross=\"1\" "
                           "EachLableDiffernt=\"No\"><Sort><Field Name=\"3541_rprt\"/></Sort></Report>\n";
    CompileReportDefinition(file.string(), ReportImage);
}

// presort-replay on the same lines: its seconds; prints them with the
// child's peak memory.
double Replay(const std::string& tables, const std::string& stats, const std::string& out)
{
    std::fflush(stdout);
    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        std::freopen("/dev/null", "w", stdout);
        execl("./presort-replay", "presort-replay", "--tables", tables.c_str(), "--stats", stats.c_str(), "--out",
              out.c_str(), nullptr);
        _exit(127);
    }
    int status = 0;
    rusage usage {};
    wait4(child, &status, 0, &usage);
    const double seconds = Seconds(start);
    std::printf("%-44s %.2f s, peak memory %.1f MB (exit %d)\n", "presort-replay on the same lines:", seconds,
                usage.ru_maxrss / 1024.0, WEXITSTATUS(status));
    return seconds;
}

// One regeneration on a new sample list holding the close's Postage Info:
// its seconds.
double Regenerate(const fs::path& folder, int count, bool asyncWrites)
{
    TSampleListOptions options;
    options.ListFile = (folder / "Bench.zcl").string();
    options.TemplateFile = "listmeta.zcb";
    options.Count = 20;
    fs::remove(options.ListFile);
    MakeSampleList(options);
    if (asyncWrites)
        benchpipe::RunPipe("gfix -write async \"$1\" > /dev/null", options.ListFile, "");

    ReportCatalog = std::make_unique<std::vector<std::unique_ptr<ReportCtrlFlds>>>();
    auto entry = std::make_unique<ReportCtrlFlds>();
    entry->AlphaReportID = "0K";
    entry->Name = "Periodicals Statement";
    entry->ArchiveFileName = "PER3541";
    entry->CurrentReportID = "ZX";
    entry->CurrentReportAFN = "PERINFO";
    entry->FirstSubDivision = true;
    CurrentReport = entry.get();
    ReportCatalog->push_back(std::move(entry));
    double regenerated = 0;
    {
        TPdmList list;
        list.OpenList(options.ListFile);
        {
            // The text is made here and let go once archived: the
            // regeneration's peak memory is its own.
            TVxFBQuery q(list.dbcList, list.ibtList);
            q.SetSQL("insert into TBL_POSTAL_REP_ARCHIVE (CLOSE_DATE, REPORT_TYPE, ALPHA_REPORT_ID, REPORT_DATA) "
                     "values ('07/01/2026', 'PERINFO', 'ZX', :DATA)");
            q.ParamByName("DATA").SetAsBlob(TextOfLines(GrownClose(count)));
            q.ExecQuery();
            q.Close();
            list.ibtList.Commit();
        }
        Define(folder);
        TReportExecute engine;
        TReportSort state;
        state.Silent = state.NoMessages = true;
        state.CloseDate = 46204;  // 07/01/2026
        std::uint8_t result = 0, source = 0;
        const auto start = Clock::now();
        GatherReportData(state, engine, result, source, true);
        list.ibtList.Commit();
        regenerated = Seconds(start);
        std::printf("%-44s %.2f s, peak memory %.1f MB (result %u)\n", "0K regeneration:", regenerated,
                    PeakKilobytes() / 1024.0, result);
        list.CloseList();
    }
    CurrentReport = nullptr;
    ReportCatalog.reset();
    return regenerated;
}

}  // namespace

int main(int argc, char** argv)
{
    PrepareEmbeddedEngine();
    int count = 50000, rounds = 1;
    bool asyncWrites = false;
    for (int a = 1; a < argc; ++a) {
        const std::string arg = argv[a];
        if (arg == "--async-writes")
            asyncWrites = true;
        else if (arg == "--rounds" && a + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++a]));
        else
            count = std::atoi(argv[a]);
    }
    const fs::path folder = fs::temp_directory_path() / ("bench-statement-" + std::to_string(getpid()));
    fs::create_directories(folder / "tables");
    fs::create_directories(folder / "replay");
    WriteSyntheticPostalTables((folder / "tables").string());
    StatementPostalDataFolder = (folder / "tables").string();
    MakePostageStatementWriter = [] { return std::make_shared<TVxPostageStatements>(); };

    const fs::path stats = folder / "close.stats";
    {
        std::ofstream out(stats, std::ios::binary);
        for (const std::string& line : GrownClose(count))
            out << line << "\n";
    }
    std::printf("%d sort-table lines, %d round(s), forced writes %s\n", count, rounds, asyncWrites ? "off" : "on");
    std::vector<double> regenerated, replayed;
    for (int r = 0; r < rounds; ++r) {
        regenerated.push_back(Regenerate(folder, count, asyncWrites));
        replayed.push_back(Replay((folder / "tables").string(), stats.string(), (folder / "replay").string()));
    }
    benchclock::PrintRatio("0K regeneration", benchpipe::Median(regenerated), benchpipe::Median(replayed), "presort-replay");
    fs::remove_all(folder);
    return 0;
}
