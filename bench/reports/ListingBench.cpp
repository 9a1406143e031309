// The Subscriber List (report 02) over a generated list, run by hand from
// the program folder:
//   bench-listing [subscribers] [rates]     (defaults 100000 and 200)
// A new sample list gets rates 1..N (the subscribers spread over them), then
// the report is gathered (sorted by last and first name) and run: every
// subscriber loaded with its rate and printed into the print job. Beside it,
// in the same run, isql-fb selects the same rows (the gathering's select,
// every column, to /dev/null). Prints the times of the gathering, of the run
// and of isql-fb, the ratio of the report to isql-fb, the job's size and the
// process's peak memory.
#include "foundation/system/VxOsUtil.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/VxFBEngine.h"
#include "reports/engine/catalog/ReportCatalog.h"
#include "reports/engine/definitions/ReadReportDefinition.h"
#include "reports/engine/output/PrintJobXml.h"
#include "reports/engine/program/ReportProgram.h"
#include "reports/engine/run/ReportGathering.h"
#include "reports/engine/run/TextReportRun.h"
#include "reports/engine/run/TextReportStart.h"
#include "reports/gather/run/GatherReportData.h"
#include "session/list/TPdmList.h"
#include "tools/make-sample-list/SampleList.h"

#include "bench/reports/BenchClock.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using benchclock::Clock;
using benchclock::PeakKilobytes;
using benchclock::Seconds;

void SpreadOverRates(TPdmList& list, int rates)
{
    TVxFBQuery q(list.dbcList, list.ibtList);
    q.SetSQL("insert into TBL_RATE (RATE_ID, RATE_NAME, DAY_MON, TERM_NAME_1, TERM_LENGTH_1, TERM_RATE_1, "
             "TERM_TAX_1, TERM_UNIT_ID) values (:ID, :NAME, 'T', '13 weeks', 13, :PRICE, 0, 2)");
    for (int id = 2; id <= rates; ++id) {
        if (id == 100)
            continue;  // the list's Autopay rate
        q.ParamByName("ID").SetAsInteger(id);
        q.ParamByName("NAME").SetAsString("Rate " + std::to_string(id));
        q.ParamByName("PRICE").SetAsDouble(10.0 + id);
        q.ExecQuery();
    }
    q.SetSQL("update TBL_ADDRESS set RATE_ID = mod(ADDRESS_ID, :RATES) + 1");
    q.ParamByName("RATES").SetAsInteger(rates);
    q.ExecQuery();
    list.ibtList.Commit();
}

}  // namespace

int main(int argc, char** argv)
{
    PrepareEmbeddedEngine();
    const int subscribers = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int rates = argc > 2 ? std::atoi(argv[2]) : 200;
    const fs::path folder = fs::temp_directory_path() / ("bench-listing-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    TSampleListOptions options;
    options.ListFile = (folder / "Listing.zcl").string();
    options.TemplateFile = GetProgramDir() + "/listmeta.zcb";
    options.Count = subscribers;
    auto start = Clock::now();
    MakeSampleList(options);
    std::printf("Sample list of %d subscribers: %.1f s\n", subscribers, Seconds(start));

    TPdmList list;
    list.OpenList(options.ListFile);
    SpreadOverRates(list, rates);

    TReportExecute& exec = ReportExecute;
    exec.Quiet = true;
    CompileReportDefinition(GetProgramDir() + "/reports/qprprt02.xml", ReportImage);
    ReportCtrlFlds entry;
    entry.AlphaReportID = "02";
    entry.Name = "Subscriber List";
    entry.Format = "LIST";
    CurrentReport = &entry;
    PrepareReportProgram(exec, false);
    exec.ReportTitleLine = entry.Name;
    exec.PrintJobLines = {PrintJobStartLine()};
    ReportSort.Silent = ReportSort.NoMessages = true;
    SetReportGatherer(GatherRecordsForReport);

    start = Clock::now();
    std::uint8_t result = GatherReportRecords(exec, true);
    const double gathered = Seconds(start);
    // The rows the run reads: the gathering's select (the run forgets it).
    const std::string select = list.Query("ibq_RFile1").SQL();
    start = Clock::now();
    TvxPrintChoices choices;
    if (result == kRunOK)
        RunTextReport(result, choices);
    EndTextReportRun(exec);
    const double ran = Seconds(start);
    std::size_t bytes = 0;
    for (const std::string& line : exec.PrintJobLines)
        bytes += line.size() + 2;
    std::printf("Gathering, %d subscribers by last and first name: %.1f s\n", subscribers, gathered);
    std::printf("Run over %d rates (result %u): %.1f s, %zu job lines, %zu bytes\n", rates, result, ran,
                exec.PrintJobLines.size(), bytes);
    std::printf("Peak memory: %.1f MB\n", static_cast<double>(PeakKilobytes()) / 1024.0);
    list.ibtList.Commit();
    list.CloseList();
    const double isql = benchclock::IsqlSeconds(options.ListFile, select);
    std::printf("isql-fb selecting the same rows: %.1f s\n", isql);
    std::printf("Report 02 / isql-fb: %.2f x\n", (gathered + ran) / isql);
    CurrentReport = nullptr;
    fs::remove_all(folder);
    return 0;
}
