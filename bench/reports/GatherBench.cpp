// Gathering timings, run by hand from the program folder:
//   bench-gather [subscribers] [payments] [names|aux|duplicates]
//                                             (defaults 100000, 1000000 and all three)
// On a new sample list of that many subscribers:
// 1. a report sorted by Af3 and Af5 (every subscriber keyed into REPORT_SORT),
// 2. an Aux report over the payments (every payment keyed into TBL_SORT),
// 3. the duplicate report (two key rows per subscriber, marked in key order).
// For each: the time until ibq_RFile1 is open on its first row, and beside
// it, in the same run, isql-fb on the closed list. For the Aux report the
// reference is the equivalent statements: one INSERT ... SELECT writing the
// same TBL_SORT rows, numbered in key order as the gathering numbers them
// (checked: same count and row hashes), then the final select. The ratio
// against the final select alone is printed beside it, labelled "select
// only"; the other two cases print that one only.
// Prints the process's peak memory at the end.
#include "platform/fb/VxFBEngine.h"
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
#include "bench/reports/WorkRows.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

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

// Empties the work table and collects its rows, so that isql-fb starts
// from an empty work table too.
void EmptyWorkTable(const std::string& listFile)
{
    TPdmList list;
    list.OpenList(listFile);
    for (const char* statement : {"delete from TBL_SORT", "select count(*) from TBL_SORT"}) {
        TVxFBQuery q(list.dbcList, list.ibtList);
        q.SetSQL(statement);
        q.ExecQuery();
        q.Close();
        list.ibtList.Commit();
    }
    list.CloseList();
}

// The columns of a TBL_SORT row the Aux gathering writes.
const char* const kAuxRow = "SORT_ID || '|' || RECORD_TYPE || '|' || coalesce(PAYMENT_REC_ID, '') || '|' || "
                            "coalesce(AGENT_REC_ID, '') || '|' || SORT_KEY";

// One gathering and, beside it, isql-fb on its final select alone; with
// `keyings` also isql-fb running each set of statements that write the same
// work rows and then the final select, the rows checked against ours.
void Run(const std::string& listFile, const char* what, const std::string& sort, const std::string& arrange = "",
         const std::vector<std::pair<const char*, std::string>>& keyings = {})
{
    std::string sql;
    double gathered = 0;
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
        gathered = Seconds(start);
        sql = rows.SQL();
        rows.Close();
        list.ibtList.Commit();
        list.CloseList();
        std::printf("%-40s result %u source %u: %.2f s to ibq_RFile1 open\n", what, result, source, gathered);
    }
    const double selectOnly = benchclock::IsqlSeconds(listFile, sql, "set count on;\n");
    if (keyings.empty()) {
        benchclock::PrintRatio(what, gathered, selectOnly, "isql-fb select only");
        return;
    }
    const std::string ours = benchrows::Fingerprint(listFile, "TBL_SORT", kAuxRow);
    for (const auto& [name, keying] : keyings) {
        EmptyWorkTable(listFile);
        const double reference = benchclock::IsqlSeconds(listFile, sql, "set count on;\n" + keying);
        benchrows::PrintSame(ours, benchrows::Fingerprint(listFile, "TBL_SORT", kAuxRow));
        benchclock::PrintRatio(what, gathered, reference, name);
    }
    benchclock::PrintRatio(what, gathered, selectOnly, "isql-fb select only");
}

// The statement writing the Aux report's payment rows, numbered in key
// order as the gathering numbers them.
std::string AuxKeying()
{
    const std::string rows = "select row_number() over () as W_SORT_ID, 2 as W_RECORD_TYPE, TBL_PAYMENT.PAYMENT_ID as "
                             "W_PAYMENT_ID, TBL_ADDRESS.ADDRESS_ID as W_ADDRESS_ID, rpad(coalesce(TBL_ADDRESS.ZIP, ''), "
                             "10) || '002' as W_SORT_KEY from TBL_PAYMENT join TBL_ADDRESS on TBL_PAYMENT.ADDRESS_ID = "
                             "TBL_ADDRESS.ADDRESS_ID";
    return "insert into TBL_SORT (SORT_ID, RECORD_TYPE, PAYMENT_REC_ID, AGENT_REC_ID, SORT_KEY) select row_number() "
           "over (order by W_SORT_KEY, W_SORT_ID), W_RECORD_TYPE, W_PAYMENT_ID, W_ADDRESS_ID, W_SORT_KEY from (" +
           rows + ") order by W_SORT_KEY, W_SORT_ID;\n";
}

}  // namespace

int main(int argc, char** argv)
{
    PrepareEmbeddedEngine();
    const int subscribers = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int payments = argc > 2 ? std::atoi(argv[2]) : 1000000;
    // A third argument names the one case to run: names, aux or duplicates.
    const std::string only = argc > 3 ? argv[3] : "";
    const auto runs = [&](const char* name) { return only.empty() || only == name; };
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
    if (runs("names"))
        Run(options.ListFile, "subscribers sorted by Af3, Af5", "<Field Name=\"Af3\"/><Field Name=\"Af5\"/>");
    if (runs("aux"))
        Run(options.ListFile, ("Aux, " + std::to_string(payments) + " payments").c_str(),
            "<Field Name=\"Af9\"/><Field Name=\"Axf4\"/>",
            "execute block as declare i integer = 0; begin while (i < " + std::to_string(payments) +
                ") do begin insert into TBL_PAYMENT (ADDRESS_ID, AMOUNT) values (mod(:i, " +
                std::to_string(subscribers) + ") + 1, :i); i = i + 1; end end",
            {{"isql-fb writing the rows, selecting", "delete from TBL_SORT;\n" + AuxKeying()}});
    if (runs("duplicates"))
        Run(options.ListFile, "duplicates", "<Field Name=\"Duplicate_sort\"/>",
            "update TBL_ADDRESS set ADDR2 = ADDR1 where mod(ADDRESS_ID, 10) = 0");
    CurrentReport = nullptr;
    std::printf("peak memory: %.1f MB\n", PeakKilobytes() / 1024.0);
    fs::remove_all(folder);
    return 0;
}
