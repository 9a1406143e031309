// Insert and totals gathering timings, run by hand from the program folder:
//   bench-insert-totals [subscribers] [routes]     (defaults 100000 and 2000)
// On a new sample list of that many subscribers with that many home
// delivery routes, 10 inserts (two of them on every route, the others on
// ZIP codes, 3-digit prefixes and routes):
// 1. the insert coverage report ("Insert_sort", newspaper), the insert
//    route table built first as the report run does;
// 2. the totals report "Pay Type by Zip".
// Each runs in a process of its own (its wall time and peak memory), and
// beside it, in the same run, isql-fb on the closed list. For the insert
// coverage the reference is the equivalent statements: the subscribers read
// grouped by route, the same TBL_SORT rows written by the same prepared
// block (checked: same count and row hashes) and the report's final select;
// the grouped select alone is printed beside it, labelled "select only".
// For Pay Type by Zip (no work rows) the reference is its grouped select.
#include "closeissue/counts/InsertsPerRoute.h"
#include "foundation/system/VxOsUtil.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/VxFBEngine.h"
#include "reports/engine/catalog/ReportCatalog.h"
#include "reports/engine/definitions/ReadReportDefinition.h"
#include "reports/engine/state/TReportExecute.h"
#include "reports/gather/run/GatherAnswers.h"
#include "reports/gather/run/GatherReportData.h"
#include "reports/gather/totals/TotalsCrossTabs.h"
#include "session/list/TPdmList.h"
#include "tools/make-sample-list/SampleList.h"
#include "tools/tool-config/VxToolConfig.h"

#include <unistd.h>

#include "bench/reports/BenchClock.h"
#include "bench/reports/WorkRows.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using benchclock::Clock;
using benchclock::Seconds;

void Exec(TPdmList& list, const std::string& sql)
{
    TVxFBQuery q(list.dbcList, list.ibtList);
    q.ParamCheck = false;
    q.SetSQL(sql);
    q.ExecQuery();
    q.Close();
}

// Routes, draws and the ten inserts.
void Arrange(const std::string& listFile, int routes)
{
    TPdmList list;
    list.OpenList(listFile);
    Exec(list, "delete from TBL_INSERT_ROUTE");
    Exec(list, "delete from TBL_INSERT");
    Exec(list, "delete from TBL_DELIVERY_ROUTE");
    Exec(list, "execute block as declare i integer = 1; begin while (i <= " + std::to_string(routes) +
                   ") do begin insert into TBL_DELIVERY_ROUTE (DELIVERY_ROUTE_ID, NP_DRAW_SUN, NP_DRAW_MON, "
                   "NP_DRAW_TUE, NP_DRAW_WED, NP_DRAW_THU, NP_DRAW_FRI, NP_DRAW_SAT) values (:i, 50, 50, 50, 50, 50, "
                   "50, 50); i = i + 1; end end");
    // Subscribers carrier-delivered on every tenth one's route.
    Exec(list, "update TBL_ADDRESS set STOP_FLAG = 'F', NP_STATUS_ID = 1, NP_DELIVERED_BY_ID = iif(mod(ADDRESS_ID, "
               "10) = 0, 2, 1), NP_CARRIER_ID = mod(ADDRESS_ID, " + std::to_string(routes) + ") + 1, "
               "NP_PAY_TYPE_ID = mod(ADDRESS_ID, 10) + 1");
    for (int id = 1; id <= 10; ++id)
        Exec(list, "insert into TBL_INSERT (INSERT_ID, NAME, WEIGHT, NP_ACTIVE_FLAG, SHOPPER_ACTIVE_FLAG) values (" +
                       std::to_string(id) + ", 'Insert " + std::to_string(id) + "', 0.1, 'T', 'T')");
    Exec(list, "insert into TBL_INSERT_ROUTE (ROUTE_CODE, INSERT_ID) values ('ALL', 1)");
    Exec(list, "insert into TBL_INSERT_ROUTE (ROUTE_CODE, INSERT_ID) values ('ALL', 2)");
    // Inserts 3 to 7 on every fifth ZIP code, 8 on 3-digit prefixes, 9 and
    // 10 on carrier codes and home delivery routes.
    for (int id = 3; id <= 7; ++id)
        Exec(list, "insert into TBL_INSERT_ROUTE (ROUTE_CODE, INSERT_ID) select distinct substring(ZIP from 1 for 5), " +
                       std::to_string(id) + " from TBL_ADDRESS where mod(cast(substring(ZIP from 1 for 5) as "
                       "integer), 5) = " + std::to_string(id - 3));
    Exec(list, "insert into TBL_INSERT_ROUTE (ROUTE_CODE, INSERT_ID) select distinct substring(ZIP from 1 for 3), 8 "
               "from TBL_ADDRESS where mod(cast(substring(ZIP from 1 for 3) as integer), 2) = 0");
    Exec(list, "execute block as declare i integer = 1; begin while (i <= 999) do begin insert into TBL_INSERT_ROUTE "
               "(ROUTE_CODE, INSERT_ID) values ('D' || lpad(:i, 3, '0'), 9); insert into TBL_INSERT_ROUTE "
               "(ROUTE_CODE, INSERT_ID) values ('H' || lpad(:i, 3, '0'), 10); i = i + 2; end end");
    list.ibtList.Commit();
    list.CloseList();
}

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

// The child: one gathering on the list; prints what it left.
int Gather(const std::string& what, const std::string& listFile)
{
    TVxToolConfig config(GetProgramDir());
    TPdmList list;
    list.OpenList(listFile);
    ReportCtrlFlds entry;
    entry.AlphaReportID = "0Z";
    CurrentReport = &entry;
    TReportExecute engine;
    TReportSort state;
    state.Silent = state.NoMessages = true;
    std::uint8_t result = 0, source = 0;
    if (what == "inserts") {
        Define(fs::path(listFile).parent_path(), "<Field Name=\"Insert_sort\"/>");
        SetReportAnswer(3, "Y");
        const auto start = Clock::now();
        inserts::AssignInsertsToRoutes(list.dbcList, list.ibtList, true, 0, false);
        std::printf("  insert route table: %.2f s\n", Seconds(start));
    } else {
        Define(fs::path(listFile).parent_path(), "<Field Name=\"Tct_sort\"/>");
        AskTotalsCrossTabs = [](TTotalsChoice& choice) {
            choice.RowKind = kRowPayTypeByZip;
            choice.RowCaption = TotalsRowCaption(kRowPayTypeByZip);
            return true;
        };
    }
    const auto gathering = Clock::now();
    GatherReportData(state, engine, result, source, true);
    std::printf("  gathering: %.2f s\n", Seconds(gathering));
    std::size_t rows = engine.FormDataLines ? engine.FormDataLines->size() : 0;
    if (what == "inserts") {
        TVxFBQuery count(list.dbcList, list.ibtList);
        count.SetSQL("select count(*) from TBL_SORT");
        count.ExecQuery();
        rows = static_cast<std::size_t>(count.Fields(0).AsInt64());
        count.Close();
    }
    list.ibtList.Commit();
    list.CloseList();
    CurrentReport = nullptr;
    std::printf("  result %u, source %u, %zu %s\n", result, source, rows, what == "inserts" ? "TBL_SORT rows" : "lines");
    return 0;
}

double Isql(const char* label, const std::string& listFile, const std::string& sql)
{
    const fs::path input = fs::path(listFile).parent_path() / "select.sql";
    std::ofstream(input) << "set heading off;\nset count on;\n" << sql << ";\n";
    return benchclock::TimeProgram(label, {"isql-fb", "-q", "-user", "SYSDBA", "-i", input.string(), listFile}, true)
        .Seconds;
}

const char* const kCoverageRow = "SORT_ID || '|' || RECORD_TYPE || '|' || SORT_KEY";

// Keeps the runs of rows the gathering wrote (key without its running
// number, first number, count) in a table of their own, so that isql-fb can
// write the same rows as the gathering does: one block per run.
void KeepCoverageRuns(const std::string& listFile)
{
    TPdmList list;
    list.OpenList(listFile);
    Exec(list, "recreate table BENCH_RUNS (PREFIX varchar(200), FIRST_ID integer, N_ROWS integer)");
    list.ibtList.Commit();
    Exec(list, "insert into BENCH_RUNS select substring(SORT_KEY from 1 for char_length(SORT_KEY) - 10), "
               "min(SORT_ID) - 1, count(*) from TBL_SORT group by 1");
    Exec(list, "delete from TBL_SORT");
    list.ibtList.Commit();
    list.CloseList();
}

// The subscribers read grouped by route, as the gathering reads them.
const char* const kCoverageRead =
    "select substring(ZIP from 1 for 5), CARRT, NP_DELIVERED_BY_ID, NP_CARRIER_ID, "
    "sum(iif(coalesce(FIRM_COUNT, 0) = 0, 1, abs(FIRM_COUNT))), count(*) from TBL_ADDRESS "
    "where STOP_FLAG = 'F' and NP_STATUS_ID = 1 group by substring(ZIP from 1 for 5), CARRT, "
    "NP_DELIVERED_BY_ID, NP_CARRIER_ID";

// The same rows written by the gathering's own block, run by run.
const char* const kCoverageWrite =
    "set term ^;\nexecute block as declare p varchar(200); declare f integer; declare n integer; declare i integer; "
    "begin for select PREFIX, FIRST_ID, N_ROWS from BENCH_RUNS into :p, :f, :n do begin i = 0; while (i < n) do "
    "begin insert into TBL_SORT (SORT_ID, RECORD_TYPE, SORT_KEY) values (:f + :i + 1, 0, :p || lpad(:f + :i + 1, "
    "10)); i = i + 1; end end end^\nset term ;^\n";

}  // namespace

int main(int argc, char** argv)
{
    PrepareEmbeddedEngine();
    if (argc == 4 && std::strcmp(argv[1], "gather") == 0)
        return Gather(argv[2], argv[3]);
    const int subscribers = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int routes = argc > 2 ? std::atoi(argv[2]) : 2000;
    const fs::path folder = fs::temp_directory_path() / ("bench-insert-totals-" + std::to_string(getpid()));
    fs::create_directories(folder);
    TSampleListOptions options;
    options.ListFile = (folder / "Bench.zcl").string();
    options.TemplateFile = "listmeta.zcb";
    options.Count = subscribers;
    const auto made = Clock::now();
    MakeSampleList(options);
    Arrange(options.ListFile, routes);
    std::printf("sample list of %d subscribers, %d routes, 10 inserts: %.1f s\n", subscribers, routes, Seconds(made));

    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const double inserts =
        benchclock::TimeProgram("inserts (Insert_sort, newspaper)", {self, "gather", "inserts", options.ListFile})
            .Seconds;
    const std::string ours = benchrows::Fingerprint(options.ListFile, "TBL_SORT", kCoverageRow);
    const double insertsSql = Isql("  isql-fb: subscribers grouped by route", options.ListFile, kCoverageRead);
    KeepCoverageRuns(options.ListFile);
    const double insertsRows =
        Isql("  isql-fb: reading, writing its rows, selecting", options.ListFile,
             std::string(kCoverageRead) + ";\n" + kCoverageWrite + "select * from TBL_SORT order by SORT_KEY");
    benchrows::PrintSame(ours, benchrows::Fingerprint(options.ListFile, "TBL_SORT", kCoverageRow));
    benchclock::PrintRatio("inserts", inserts, insertsRows, "isql-fb reading, writing, selecting");
    benchclock::PrintRatio("inserts", inserts, insertsSql, "isql-fb select only");
    const double totals =
        benchclock::TimeProgram("Pay Type by Zip", {self, "gather", "totals", options.ListFile}).Seconds;
    const double totalsSql =
        Isql("  isql-fb: pay types grouped by ZIP and route", options.ListFile,
             "select substring(ZIP from 1 for 5), CARRT, NP_PAY_TYPE_ID, count(*) from TBL_ADDRESS group by "
             "substring(ZIP from 1 for 5), CARRT, NP_PAY_TYPE_ID order by substring(ZIP from 1 for 5), CARRT");
    benchclock::PrintRatio("Pay Type by Zip", totals, totalsSql);
    fs::remove_all(folder);
    return 0;
}
