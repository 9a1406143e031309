// bench-edoc-3526: the PS Form 3526 estimate (EstimateForm3526) over a year
// of 52 weekly closes, each with its periodical "Postage Info" statistics of
// N sort-table lines (20,000 by default) and 200 rack rows, timed with the
// process's peak memory; beside it, the time to read the same archive rows
// without summing them (the floor any estimate pays).
#include "edoc/forms3526/Form3526Estimates.h"
#include "foundation/text/VxDateTime.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"
#include "platform/fb/TVxFBValue.h"
#include "platform/fb/VxFBEngine.h"
#include "session/list/TPdmList.h"
#include "tools/make-sample-list/SampleList.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double PeakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

double Seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// N sort-table lines of one close: destinations and copy counts vary by line.
std::string Statistics(int lines, int seed)
{
    std::string text;
    text.reserve(static_cast<size_t>(lines) * 242);
    char field[8];
    for (int n = 0; n < lines; ++n) {
        std::string line(240, ' ');
        line[0] = '?';
        const int zip = 10000 + (n * 37 + seed) % 89999;
        line.replace(143, 5, n % 50 == 0 ? "A1B2C" : std::to_string(zip));
        for (size_t column : {178u, 185u, 223u, 230u}) {
            std::snprintf(field, sizeof field, "%6d", (n + seed + static_cast<int>(column)) % 7);
            line.replace(column - 1, 6, field);
        }
        text += line + "\r\n";
    }
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    PrepareEmbeddedEngine();
    const int lines = argc > 1 ? std::atoi(argv[1]) : 20000;
    const std::string folder = (fs::temp_directory_path() / ("bench-edoc-3526-" + std::to_string(lines))).string();
    const std::string listFile = folder + "/Bench.zcl";
    const TDateTime begin = EncodeDate(2024, 10, 1), first = EncodeDate(2024, 10, 2);
    const bool fresh = !fs::exists(listFile);
    if (fresh) {
        fs::create_directories(folder);
        TSampleListOptions options;
        options.ListFile = listFile;
        options.TemplateFile = std::string(VX_PROGRAM_DIR) + "/listmeta.zcb";
        options.Count = 10;
        MakeSampleList(options);
    }
    TPdmList list;
    list.OpenList(listFile);
    if (fresh) {
        std::printf("archiving 52 closes of %d statistics lines in %s ...\n", lines, listFile.c_str());
        TVxFBTransaction t(list.dbcList, TVxFBTransaction::Mode::ReadWrite);
        TVxFBQuery zx(list.dbcList, t);
        zx.SetSQL("insert into TBL_POSTAL_REP_ARCHIVE (POSTAL_REP_ARCHIVE_ID, CLOSE_DATE, ALPHA_REPORT_ID, REPORT_DATA) "
                  "values (gen_id(GEN_TBL_POSTAL_REP_ARCHIVE_ID, 1), :D, 'ZX', :DATA)");
        TVxFBQuery rack(list.dbcList, t);
        rack.SetSQL("insert into TBL_RACK_STATS (RACK_STATS_ID, RACK_ID, CLOSE_ISSUE_DATE, NP_DRAW, NP_RETURNS, "
                    "NP_PILFERAGE) values (gen_id(GEN_TBL_RACK_STATS_ID, 1), :RACK, :D, 20, 3, 1)");
        for (int week = 0; week < 52; ++week) {
            const TDateTime date = first + 7 * week;
            zx.ParamByName("D").SetAsDateTime(date);
            zx.ParamByName("DATA").SetAsBlob(Statistics(lines, week));
            zx.ExecQuery();
            for (int id = 1; id <= 200; ++id) {
                rack.ParamByName("RACK").SetValue(TVxFBValue::FromInt(id));
                rack.ParamByName("D").SetAsDateTime(date);
                rack.ExecQuery();
            }
        }
        t.Commit();
    }

    auto start = Clock::now();
    std::size_t bytes = 0;
    {
        TVxFBTransaction t(list.dbcList, TVxFBTransaction::Mode::ReadOnly);
        TVxFBQuery q(list.dbcList, t);
        q.SetSQL("select CLOSE_DATE, REPORT_DATA from TBL_POSTAL_REP_ARCHIVE where ALPHA_REPORT_ID = 'ZX' order by "
                 "CLOSE_DATE");
        for (q.ExecQuery(); !q.Eof(); q.Next()) bytes += q.FieldByName("REPORT_DATA").AsString().size();
        q.Close();
    }
    const double readOnly = Seconds(start);

    start = Clock::now();
    TForm3526Sums sums;
    const bool found = EstimateForm3526(list.dbcList, begin, first + 7 * 26, sums);
    const double estimate = Seconds(start);
    std::printf("3526 estimate  52 issues x %d lines (%.0f MiB of statistics): %6.2f s  peak memory %6.1f MiB\n", lines,
                bytes / 1048576.0, estimate, PeakMiB());
    std::printf("reading the same 52 archive rows alone:                 %6.2f s\n", readOnly);
    std::printf("%s: %d issues, line A %lld an issue (column 2: %lld)\n", found ? "found" : "NOT FOUND", sums.Issues,
                static_cast<long long>(sums.Average(lnA)), static_cast<long long>(sums.Issue[lnA]));
    list.CloseList();
    return found ? 0 : 1;
}
