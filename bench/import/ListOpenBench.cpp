// The one-time conversions at list opening, timed by hand from the program
// folder:
//   bench-list-open [rows]                          (default 100000)
// A new list gets that many subscribers, memos of type 1 and income
// transactions, and the memo and income flags set; then the list is opened
// and the two conversions run as list opening runs them, each timed, with
// the peak memory. Beside them isql-fb runs the same changes as two plain
// UPDATE statements on a copy: the engine's own pace.
#include "bench/reports/BenchClock.h"
#include "foundation/system/VxOsUtil.h"
#include "import/conversions/TListOpenConversions.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"
#include "platform/fb/VxFBEngine.h"
#include "platform/ui/ApplicationStart.h"
#include "session/backup/TPdmBackup.h"
#include "session/list/TPdmList.h"
#include "session/list/TPdmProgram.h"
#include "session/list/TPdmUser.h"
#include "session/list/VxMainConfig.h"
#include "session/seams/VxStatusProgress.h"
#include "tools/tool-config/VxToolConfig.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using benchclock::Clock;
using benchclock::RunTimed;
using benchclock::Seconds;

// Subscribers 1..rows with a delivery type, one memo and one income row each.
void FillList(TPdmList& list, int rows)
{
    // All rows go in under one transaction, and each statement's SQL is set once, with just the
    // parameters changing from row to row.
    TVxFBTransaction t(list.dbcList, TVxFBTransaction::Mode::ReadWrite);
    TVxFBQuery address(list.dbcList, t), memo(list.dbcList, t), income(list.dbcList, t);
    address.SetSQL("insert into TBL_ADDRESS (ADDRESS_ID, NAME_LAST, NP_DELIVERED_BY_ID, NP_STATUS_ID, "
                   "INITIAL_START_DATE) values (:id, 'Reader', :dt, 1, '2023-01-02')");
    // The name :id stands in two places, so memo 7 belongs to subscriber 7; the income insert
    // below pairs its rows the same way.
    memo.SetSQL("insert into TBL_MEMO (MEMO_ID, ADDRESS_ID, MEMO_TYPE, RECORD_PART, LINE1, MEMO_DATE) values "
                "(:id, :id, 1, :part, :line, '2023-01-02')");
    income.SetSQL("insert into TBL_INCOME_TRANSACTION (INCOME_TRANSACTION_ID, ADDRESS_ID, TRANSACTION_DATE) values "
                  "(:id, :id, '2024-01-07')");
    for (int id = 1; id <= rows; ++id) {
        address.ParamByName("id").SetValue(TVxFBValue::FromInt(id));
        // Cycles the delivery type through 1 to 3: id 1 gives 2, id 2 gives 3, id 3 gives 1.
        address.ParamByName("dt").SetValue(TVxFBValue::FromInt(id % 3 + 1));
        address.ExecQuery();
        memo.ParamByName("id").SetValue(TVxFBValue::FromInt(id));
        // Runs from 1 to 17 (id 16 gives 17, id 17 gives 1) and is never 0, so the RECORD_PART > 0
        // condition of the isql script takes in every memo.
        memo.ParamByName("part").SetValue(TVxFBValue::FromInt(id % 17 + 1));
        // Odd ids get the START text and even ids the Stop text, so both kinds are spread evenly
        // over the list.
        memo.ParamByName("line").SetValue(TVxFBValue::FromString(id % 2 ? "START by carrier" : "Stop, moved"));
        memo.ExecQuery();
        income.ParamByName("id").SetValue(TVxFBValue::FromInt(id));
        income.ExecQuery();
    }
    t.Commit();
}

}  // namespace

int main(int argc, char** argv)
{
    PrepareEmbeddedEngine();
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const fs::path home = fs::temp_directory_path() / ("bench-list-open-" + std::to_string(getpid()));
    for (const char* sub : {"config", "data", "machine"}) fs::create_directories(home / sub);
    // Set before the application, the configuration and the data modules are made, so that a
    // lookup of these variables during their start finds the bench's own folders.
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setenv("VX_MACHINE_DIR", (home / "machine").c_str(), 1);
    const std::string program = GetProgramDir();

    vxui::TStartedApplication<> started(argc, argv, vxui::TScreenUse::NoWindow, vxui::ToolStartEnds("bench-list-open"));
    TVxToolConfig config(program);
    TPdmProgram programModule;
    programModule.SetProgramFolder(program);
    programModule.DataModuleCreate();
    TPdmUser user;
    TPdmBackup backup;
    TPdmList list;
    const std::string file = (home / "bench.zcl").string(), copy = (home / "isql.zcl").string();
    list.CreateListFromTemplate(file, true);
    list.OpenList(file);
    // Taken after the list is created and opened: the fill time printed below covers the rows, the
    // flags, the closing and the file copy.
    auto start = Clock::now();
    FillList(list, rows);
    SetConfigBool("List.Update.MemoTable", true);
    SetConfigBool("List.Update.IncomeTranTable", true);
    // The list is closed before it is copied, and the copy is taken before the conversions run, so
    // isql-fb starts from the same unconverted rows.
    list.CloseList();
    fs::copy_file(file, copy);
    std::printf("list: %d subscribers, memos and income transactions, filled in %.2f s\n", rows, Seconds(start));

    TListOpenConversions conversions;
    conversions.MakeStatusDialog = [] { return std::make_unique<TVxPlainProgress>(); };
    // The opening is timed apart from the two conversions, which are called by name below and work
    // on the list left open here.
    start = Clock::now();
    list.OpenList(file);
    std::printf("%-34s %8.2f s\n", "opening the list", Seconds(start));
    start = Clock::now();
    conversions.ConvertMemos();
    std::printf("%-34s %8.2f s   peak memory %7.1f MB\n", "ConvertMemos", Seconds(start),
                benchclock::PeakKilobytes() / 1024.0);
    start = Clock::now();
    conversions.ConvertIncome();
    std::printf("%-34s %8.2f s   peak memory %7.1f MB\n", "ConvertIncome", Seconds(start),
                benchclock::PeakKilobytes() / 1024.0);
    // Read while the list is still open; each flag prints as 0 or 1.
    std::printf("flags after: memo %d, income %d\n", GetConfigBool("List.Update.MemoTable"),
                GetConfigBool("List.Update.IncomeTranTable"));
    list.CloseList();

    const std::string script = (home / "updates.sql").string();
    // The second update looks up the subscriber of each income row: row 5 gets delivery type 5 % 3
    // + 1 = 3. The COMMIT stands in the script, so the time taken below includes it.
    std::ofstream(script) << "CONNECT '" << copy << "' USER 'SYSDBA';\n"
                          << "UPDATE TBL_MEMO SET DELIVERY_TYPE_ID = 2, STATUS = 'C' WHERE MEMO_TYPE = 1 AND "
                             "RECORD_PART > 0;\n"
                          << "UPDATE TBL_INCOME_TRANSACTION T SET DELIVERY_TYPE_ID = (SELECT NP_DELIVERED_BY_ID FROM "
                             "TBL_ADDRESS A WHERE A.ADDRESS_ID = T.ADDRESS_ID);\nCOMMIT;\n";
    // With -b isql-fb stops at the first error. Its time also holds the start of the process and
    // the connection to the copy.
    RunTimed("isql-fb: the same two updates", {"isql-fb", "-q", "-b", "-i", script});
    fs::remove_all(home);
    return 0;
}
