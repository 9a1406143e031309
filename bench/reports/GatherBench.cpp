// Gathering timings, run by hand from the program folder:
//   bench-gather [subscribers] [payments]     (defaults 100000 and 1000000)
// On a new sample list of that many subscribers:
// 1. a report sorted by Af3 and Af5 (every subscriber keyed into REPORT_SORT),
// 2. an Aux report over the payments (every payment keyed into TBL_SORT),
// 3. the duplicate report (two key rows per subscriber, marked in key order).
// For each: the time until ibq_RFile1 is open on its first row, and beside
// it the time isql-fb takes for the same final select on the closed list.
// Prints the process's peak memory at the end.
#include "reports/engine/catalog/ReportCatalog.h"
#include "reports/engine/definitions/ReadReportDefinition.h"
#include "reports/engine/state/TReportExecute.h"
#include "reports/gather/run/GatherReportData.h"
#include "session/list/TPdmList.h"
#include "tools/make-sample-list/SampleList.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/reports/BenchClock.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using benchclock::Clock;
using benchclock::PeakKilobytes;
using benchclock::Seconds;

void Define(const fs::path& folder, const std::string& sort)
{
    const fs::path file = folder / "qprprt0Z.xml";
    std::ofstream(file) << "<Report Name=\"Bench\" AlphaReportID=\"0Z\" File=\"\" Format=\"List\" "
                           "CharactersPerInch=\"12\" LinesPerInch=\"6\" CharactersPerLine=\"80\" LinesPerPage=\"66\" "
                           "BottomLine=\"60\" BlankLabelsPerPackage=\"0\" NumberOfLabelsAcross=\"1\" "
                           "EachLableDiffernt=\"No\"><Sort>"
                        << sort << "</Sort></Report>\n";
    CompileReportDefinition(file.string(), ReportImage);
}

void Run(const std::string& listFile, const char* what, const std::string& sort, const std::string& arrange = "")
{
    std::string sql;
    {
        TPdmList list;
        list.OpenList(listFile);
        if (!arrange.empty()) {
            TVxFBQuery q(list.dbcList, list.ibtList);
            q.ParamCheck = false;
            q.SetSQL(arrange);
            q.ExecQuery();
            list.ibtList.Commit();
        }
        Define(fs::path(listFile).parent_path(), sort);
        TReportExecute engine;
        TReportSort state;
        state.Silent = state.NoMessages = true;
        std::uint8_t result = 0, source = 0;
        const auto start = Clock::now();
        GatherReportData(state, engine, result, source, true);
        TVxFBQuery& rows = list.Query("ibq_RFile1");
        rows.ExecQuery();
        const double gathered = Seconds(start);
        sql = rows.SQL();
        rows.Close();
        list.ibtList.Commit();
        list.CloseList();
        std::printf("%-40s result %u source %u: %.2f s to ibq_RFile1 open\n", what, result, source, gathered);
    }
    std::printf("%-40s isql-fb on the final select: %.2f s\n", "",
                benchclock::IsqlSeconds(listFile, sql, "set count on;\n"));
}

}  // namespace

int main(int argc, char** argv)
{
    const int subscribers = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int payments = argc > 2 ? std::atoi(argv[2]) : 1000000;
    const fs::path folder = fs::temp_directory_path() / ("bench-gather-" + std::to_string(getpid()));
    fs::create_directories(folder);
    TSampleListOptions options;
    options.ListFile = (folder / "Bench.zcl").string();
    options.TemplateFile = "listmeta.zcb";
    options.Count = subscribers;
    const auto made = Clock::now();
    MakeSampleList(options);
    std::printf("sample list of %d subscribers: %.1f s\n", subscribers, Seconds(made));

    ReportCtrlFlds entry;
    entry.AlphaReportID = "0Z";
    CurrentReport = &entry;
    Run(options.ListFile, "subscribers sorted by Af3, Af5", "<Field Name=\"Af3\"/><Field Name=\"Af5\"/>");
    Run(options.ListFile, ("Aux, " + std::to_string(payments) + " payments").c_str(),
        "<Field Name=\"Af9\"/><Field Name=\"Axf4\"/>",
        "execute block as declare i integer = 0; begin while (i < " + std::to_string(payments) +
            ") do begin insert into TBL_PAYMENT (ADDRESS_ID, AMOUNT) values (mod(:i, " + std::to_string(subscribers) +
            ") + 1, :i); i = i + 1; end end");
    Run(options.ListFile, "duplicates", "<Field Name=\"Duplicate_sort\"/>",
        "update TBL_ADDRESS set ADDR2 = ADDR1 where mod(ADDRESS_ID, 10) = 0");
    CurrentReport = nullptr;
    std::printf("peak memory: %.1f MB\n", PeakKilobytes() / 1024.0);
    fs::remove_all(folder);
    return 0;
}
