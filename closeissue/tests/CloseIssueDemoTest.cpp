// The close of issue driven as a user and a calling tool drive it: the
// close-issue verb of the program in a support run mode, and the dialog of
// Task > Close Issue... through ui-script.
#include "closeissue/tests/CloseIssueFixture.h"
#include "closeissue/tests/CloseSummary.h"
#include "closeissue/tests/ListRows.h"

#include "closeissue/run/CloseUndoRules.h"
#include "closeissue/run/CloseWriteGroups.h"
#include "foundation/system/VxUserData.h"
#include "online/tests/ServiceStandIn.h"
#include "platform/fb/TVxFBQuery.h"
#include "subscribers/income/TPdmUEIncm.h"
#include "subscribers/payments/TPdmAddPayment.h"
#include "subscribers/payments/VxPaymentEntry.h"
#include "testsupport/FirebirdServer.h"
#include "testsupport/QProcessWatch.h"
#include "tools/make-close-fixture/ListSql.h"

#include <QLineEdit>
#include <QProcess>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using closeissuetest::CloseIssueFixture;

namespace {

class CloseIssueDemo : public CloseIssueFixture {
protected:
    bool UsesProgramDatabase() const override { return false; }

    // What shows that a program run on the list moves: the home's files (the
    // list, its logs, the backups).
    vxtest::VxProgressWatch Watch() const
    {
        vxtest::VxProgressWatch watch(std::chrono::seconds(120));
        watch.Watch(home.path()).Log(home.path());
        return watch;
    }

    std::string RunProgram(const std::string& program, const QStringList& arguments, bool ownScreen)
    {
        QProcess run;
        run.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (ownScreen) environment.remove("QT_QPA_PLATFORM");  // ui-script sets up its own screen
        run.setProcessEnvironment(environment);
        run.start(QString::fromStdString(std::string(VX_PROGRAM_DIR) + "/" + program), arguments);
        const std::string hang = vxtest::WaitForProcess(run, Watch());
        if (!hang.empty())
            ADD_FAILURE() << program << " hung: " << hang << "\n" << run.readAll().toStdString();
        return run.readAll().toStdString();
    }

    // The undo-close-issue verb on the fixture's list to `date` in Burn Test:
    // what it printed and its exit status.
    std::pair<std::string, int> UndoVerb(const std::string& date, const QStringList& more = {})
    {
        // The program's end sets the run mode back.
        TPVxUserData().SetRunMode(TPVxUserData::rmBurnTest);
        QProcess run;
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QString::fromStdString(std::string(VX_PROGRAM_DIR) + "/Roriravidev"),
                  QStringList {"undo-close-issue", QString::fromStdString(path), QString::fromStdString(date)} + more);
        const std::string hang = vxtest::WaitForProcess(run, Watch());
        EXPECT_EQ(hang, "");
        return std::make_pair(run.readAll().toStdString(), run.exitCode());
    }

    // The fixture's list closed on 07/01 and 07/08, with the 07/08 close's audit rows.
    void TwoCloses()
    {
        Sql({"insert into TBL_CLOSE_ISSUE_HISTORY (CLOSE_ISSUE_DATE, HISTORY) values ('2026-07-01', '<CloseIssue/>')",
             "insert into TBL_CLOSE_ISSUE_HISTORY (CLOSE_ISSUE_DATE, HISTORY) values ('2026-07-08', '<CloseIssue/>')",
             "insert into TBL_AUDIT_STATS (CLOSE_ISSUE_DATE, ZONE_ID, AUDIT_COUNT) values ('2026-07-08', 1, 6)"});
        SetKey("List.LastCloseIssueDate", std::string("2026-07-08"));
    }

    // Task > Close Issue with Service List checked, then File > Exit.
    std::string ServicedCloseScript()
    {
        return home.Write("service.uiscript", "answer Yes\n"
                                              "menu actTaskCloseIssue\n"
                                              "wait dgCloseIssue\n"
                                              "check CheckBox1 on\n"
                                              "click btnCloseIssue\n"
                                              "closed dgCloseIssue\n"
                                              "menu actExit\n"
                                              "ends\n");
    }

    // Every line of the program's logs in the temporary folder.
    std::string ProgramLogs() const
    {
        std::string text;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(home / "tmp"))
            if (entry.is_regular_file() && entry.path().extension() != ".zcb" && entry.path().extension() != ".fdb" &&
                entry.path().extension() != ".zcl")
                text += sessiontest::ReadFile(entry.path().string());
        return text;
    }
};

std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

TEST_F(CloseIssueDemo, CloseIssueVerbBacksUpAndFindsTheNextIssue)
{
    list.CloseList();
    // Burn Test: a support run mode in which no box waits for an answer.
    TPVxUserData().SetRunMode(TPVxUserData::rmBurnTest);
    const std::string automationLog = home / "lists/Weekly.log";

    std::string output = RunProgram("Roriravidev", {"close-issue", QString::fromStdString(path)}, false);
    EXPECT_EQ(Backups().size(), 1u) << output;
    EXPECT_NE(ProgramLogs().find("Newspaper date is \"07/08/2026\""), std::string::npos) << ProgramLogs();
    // This list's sort settings are not set: the sort refuses its address selection and nothing is kept.
    EXPECT_NE(sessiontest::ReadFile(automationLog).find("Failed to close-issue"), std::string::npos);
}

TEST_F(CloseIssueDemo, CloseIssueVerbClosesTheFixtureListEndToEnd)
{
    list.CloseList();
    const std::string fixture = home / "lists/Fixture.zcl";
    RunProgram("make-close-fixture", {QString::fromStdString(fixture), "60", "5"}, false);
    TPVxUserData().SetRunMode(TPVxUserData::rmBurnTest);
    const std::string output = RunProgram("Roriravidev", {"close-issue", QString::fromStdString(fixture)}, false);
    EXPECT_TRUE(sessiontest::Exists(home / "lists/Fixture.ci-ok")) << output << ProgramLogs();
    EXPECT_NE(ProgramLogs().find("Close Issue completed successfully"), std::string::npos);
}

TEST_F(CloseIssueDemo, CloseIssueVerbWithAnUnreadyListMakesNoBackup)
{
    SetKey("List.PostalSort.POE.ZIP", std::string("abc"));
    list.CloseList();
    // Burn Test: a support run mode in which no box waits for an answer.
    TPVxUserData().SetRunMode(TPVxUserData::rmBurnTest);
    const std::string output = RunProgram("Roriravidev", {"close-issue", QString::fromStdString(path)}, false);
    EXPECT_TRUE(Backups().empty()) << output;
    EXPECT_NE(ProgramLogs().find("You have not specified a 5-digit Post Office of Entry"), std::string::npos);
    EXPECT_NE(sessiontest::ReadFile(home / "lists/Weekly.log").find("Failed to close-issue"), std::string::npos);
}

TEST_F(CloseIssueDemo, TaskCloseIssueShowsTheNextIssueDate)
{
    list.CloseList();
    // VX_DEMO_SHOTS keeps the screenshot in a folder of one's own.
    const char* keep = std::getenv("VX_DEMO_SHOTS");
    const std::string shots = keep && *keep ? std::string(keep) : home / "shots";
    std::filesystem::create_directories(shots);
    const std::string script = home.Write(
        "demo.uiscript",
        Replaced(sessiontest::ReadFile(std::string(VX_SOURCE_DIR) + "/closeissue/tests/data/close-issue-dialog.uiscript"),
                 "@SHOTS@", shots));
    const std::string output =
        RunProgram("ui-script", {QString::fromStdString(path), QString::fromStdString(script)}, true);
    EXPECT_TRUE(sessiontest::Exists(shots + "/close-issue.png")) << output;
    // Cancelled: nothing closed, nothing backed up.
    EXPECT_TRUE(Backups().empty());
}

TEST_F(CloseIssueDemo, TaskCloseIssueClosesTheFixtureList)
{
    list.CloseList();
    const std::string fixture = home / "lists/Fixture.zcl";
    RunProgram("make-close-fixture", {QString::fromStdString(fixture), "60", "5"}, false);
    const char* keep = std::getenv("VX_DEMO_SHOTS");
    const std::string shots = keep && *keep ? std::string(keep) : home / "shots";
    std::filesystem::create_directories(shots);
    const std::string script = home.Write(
        "run.uiscript",
        Replaced(sessiontest::ReadFile(std::string(VX_SOURCE_DIR) + "/closeissue/tests/data/close-issue-run.uiscript"),
                 "@SHOTS@", shots));
    const std::string output =
        RunProgram("ui-script", {QString::fromStdString(fixture), QString::fromStdString(script)}, true);
    EXPECT_TRUE(sessiontest::Exists(shots + "/close-issue-dialog.png")) << output;
    EXPECT_NE(ProgramLogs().find("Close Issue completed successfully"), std::string::npos) << output << ProgramLogs();
    EXPECT_EQ(Backups().size(), 1u);
}

TEST_F(CloseIssueDemo, UndoTakesTheVerbsCloseBackToTheCloseBefore)
{
    list.CloseList();
    const std::string fixture = home / "lists/Fixture.zcl";
    RunProgram("make-close-fixture", {QString::fromStdString(fixture), "60", "5"}, false);
    list.OpenList(fixture);
    Sql({"insert into TBL_CLOSE_ISSUE_HISTORY (CLOSE_ISSUE_DATE, HISTORY) values ('2026-07-01', '<CloseIssue/>')"});
    list.CloseList();
    TPVxUserData().SetRunMode(TPVxUserData::rmBurnTest);
    RunProgram("Roriravidev", {"close-issue", QString::fromStdString(fixture)}, false);
    ASSERT_TRUE(sessiontest::Exists(home / "lists/Fixture.ci-ok")) << ProgramLogs();

    list.OpenList(fixture);
    ASSERT_EQ(Key("List.LastCloseIssueDate"), "2026-07-08");
    const std::string history =
        Rows("select HISTORY from TBL_CLOSE_ISSUE_HISTORY where CLOSE_ISSUE_DATE = '2026-07-08'").at(0);
    const std::string archived = "select count(*) from TBL_POSTAL_REP_ARCHIVE where cast(CLOSE_DATE as date) > '2026-07-01'";
    ASSERT_NE(Rows(archived), std::vector<std::string> {"0"});
    dialog->SkipPrompts = true;
    dialog->ed_rcid->setText("07/01/2026");
    dialog->UndoCloseIssue();
    EXPECT_EQ(dialog->RunState(), 1);
    EXPECT_EQ(Key("List.LastCloseIssueDate"), "2026-07-01");
    for (const auto& [key, value] : closeissue::KeysFromHistory(history)) EXPECT_EQ(Key(key), value) << key;
    EXPECT_EQ(Rows("select CLOSE_ISSUE_DATE from TBL_CLOSE_ISSUE_HISTORY"), std::vector<std::string> {"07/01/2026"});
    EXPECT_EQ(Rows(archived), std::vector<std::string> {"0"});
    for (const char* table : {"TBL_AUDIT_STATS", "TBL_FORM_3526_STATS", "TBL_DELIVERY_ROUTE_STATS"})
        EXPECT_EQ(Rows(std::string("select count(*) from ") + table + " where CLOSE_ISSUE_DATE > '2026-07-01'"),
                  std::vector<std::string> {"0"})
            << table;
}

// The undo-close-issue verb over a close made before the list kept what a
// close wrote: without go-on it changes nothing, ends with exit status 1
// and says why; with go-on it undoes the close all the same.
TEST_F(CloseIssueDemo, UndoVerbGoesOverAnOlderCloseOnlyWhenToldToGoOn)
{
    Sql({"insert into TBL_CLOSE_ISSUE_HISTORY (CLOSE_ISSUE_DATE, HISTORY) values ('2026-07-01', '<CloseIssue/>')",
         "insert into TBL_CLOSE_ISSUE_HISTORY (CLOSE_ISSUE_DATE, HISTORY) values ('2026-07-08', '<CloseIssue/>')",
         "insert into TBL_LCI_ADDRESS (ADDRESS_ID, CLOSE_ISSUE_DATE, LCI_NP_ADDR1) select ADDRESS_ID, '2026-07-08', "
         "'2 Oak' from TBL_ADDRESS"});
    SetKey("List.LastCloseIssueDate", std::string("2026-07-08"));
    list.CloseList();
    const std::string said = "The close of 07/08/2026 was made before this list kept what each close wrote";
    const auto [refused, refusedCode] = UndoVerb("07/01/2026");
    EXPECT_EQ(refusedCode, 1) << refused;
    EXPECT_NE(refused.find(said), std::string::npos) << refused;
    EXPECT_NE(refused.find("Failure for undo-close-issue on " + path), std::string::npos) << refused;
    list.OpenList(path);
    EXPECT_EQ(Rows("select count(*) from TBL_CLOSE_ISSUE_HISTORY"), std::vector<std::string> {"2"});
    EXPECT_EQ(Key("List.LastCloseIssueDate"), "2026-07-08");
    list.CloseList();

    const auto [undone, undoneCode] = UndoVerb("07/01/2026", {"go-on"});
    EXPECT_EQ(undoneCode, 0) << undone;
    EXPECT_NE(ProgramLogs().find("Undo Close Issue was told to go on: 07/08/2026 is undone all the same."),
              std::string::npos);
    list.OpenList(path);
    EXPECT_EQ(Rows("select CLOSE_ISSUE_DATE from TBL_CLOSE_ISSUE_HISTORY"), std::vector<std::string> {"07/01/2026"});
    EXPECT_EQ(Key("List.LastCloseIssueDate"), "2026-07-01");
    EXPECT_EQ(Rows("select count(*) from TBL_LCI_ADDRESS"), std::vector<std::string> {"0"});
}

namespace {

// What a program run leaves on a list it changes nothing of: the versions
// that opened it, the keys it creates at first use, the report settings it
// copies into the list, the change times.
const std::set<std::string> kARunLeaves = {"TBL_VERSION_LOG.*", "TBL_CHANGE_LOG.*", "TBL_CONFIG.*", "TBL_REPORT.*",
                                           "*.MTIME"};
const std::string kNoCloseOn0705 =
    "No issue was closed on 07/05/2026, so Undo Close Issue did not run: nothing was changed.";
const std::string kNearest0705 =
    "Undo Close Issue sets the list back to the day of a close: the closes nearest to 07/05/2026 were made on "
    "07/01/2026 and 07/08/2026.";

}  // namespace

// The undo-close-issue verb to a day on which no close was made: exit
// status 1 with the reason, and the list as it was.
TEST_F(CloseIssueDemo, UndoVerbToADayWithoutACloseIsRefusedAndChangesNothing)
{
    TwoCloses();
    list.CloseList();
    const closeissuetest::TListRows before = closeissuetest::ListRows(path, kARunLeaves);
    const auto [said, code] = UndoVerb("07/05/2026");
    EXPECT_EQ(code, 1) << said;
    EXPECT_NE(said.find(kNoCloseOn0705), std::string::npos) << said;
    EXPECT_NE(said.find("Failure for undo-close-issue on " + path), std::string::npos) << said;
    EXPECT_EQ(closeissuetest::RowDifferences(closeissuetest::ListRows(path, kARunLeaves), before), "");
    list.OpenList(path);
    EXPECT_EQ(Key("List.LastCloseIssueDate"), "2026-07-08");
}

// Task > Close Issue in a support run mode, Undo Close Issue to a day on
// which no close was made: the box says why, the dialog stays open for
// another date, and the list is as it was.
TEST_F(CloseIssueDemo, TheDialogsUndoToADayWithoutACloseIsRefusedInWords)
{
    TwoCloses();
    list.CloseList();
    const closeissuetest::TListRows before = closeissuetest::ListRows(path, kARunLeaves);
    TPVxUserData().SetRunMode(TPVxUserData::rmOn);
    const std::string script = home.Write("undo.uiscript", "menu actTaskCloseIssue\n"
                                                           "wait dgCloseIssue\n"
                                                           "type ed_rcid 07/05/2026\n"
                                                           "answer OK\n"
                                                           "click bbtn_uci\n"
                                                           "expect ed_rcid 07/05/2026\n"
                                                           "click btnCancel\n"
                                                           "closed dgCloseIssue\n"
                                                           "menu actExit\n"
                                                           "ends\n");
    const std::string output = RunProgram("ui-script", {QString::fromStdString(path), QString::fromStdString(script)}, true);
    EXPECT_NE(output.find("box: Warning: " + kNoCloseOn0705 + "\n\n" + kNearest0705), std::string::npos) << output;
    EXPECT_EQ(output.find("FAILED"), std::string::npos) << output;
    EXPECT_EQ(closeissuetest::RowDifferences(closeissuetest::ListRows(path, kARunLeaves), before), "");
}

// ---- the committed fixture ----

namespace {

using closeissuetest::CloseSummary;
const std::string kCommitted = closeissuetest::kCommittedCloseFixture;

}  // namespace

TEST_F(CloseIssueDemo, CommittedFixtureIsWhatTheToolWrites)
{
    const std::string written = home / "close500.sql";
    RunProgram("make-close-fixture", {"--sql", QString::fromStdString(written)}, false);
    if (std::getenv("VX_UPDATE_GOLDEN")) std::filesystem::copy_file(written, kCommitted + "close500.sql",
                                                                    std::filesystem::copy_options::overwrite_existing);
    EXPECT_TRUE(sessiontest::ReadFile(written) == sessiontest::ReadFile(kCommitted + "close500.sql"))
        << "make-close-fixture --sql no longer writes testdata/closeissue/close500.sql (VX_UPDATE_GOLDEN=1 rewrites it)";
}

TEST_F(CloseIssueDemo, CommittedFixtureClosesToItsGoldenAndUndoesBack)
{
    list.CloseList();
    const std::string fixture = home / "lists/Close500.zcl";
    const std::string before = home / "Close500-before.zcl";
    const std::string made = RunProgram("make-close-fixture", {QString::fromStdString(fixture)}, false);
    ASSERT_TRUE(sessiontest::Exists(fixture)) << made;
    std::filesystem::copy_file(fixture, before);
    TPVxUserData().SetRunMode(TPVxUserData::rmBurnTest);
    const std::string output = RunProgram("Roriravidev", {"close-issue", QString::fromStdString(fixture)}, false);
    ASSERT_TRUE(sessiontest::Exists(home / "lists/Close500.ci-ok")) << output << ProgramLogs();

    const std::string summary = CloseSummary(before, fixture, list);
    if (std::getenv("VX_UPDATE_GOLDEN")) {
        std::ofstream(kCommitted + "close500.golden", std::ios::binary) << summary;
    }
    EXPECT_EQ(summary, sessiontest::ReadFile(kCommitted + "close500.golden"));

    // The undo back to the close before: the rows of 07/08 go, the keys come back from its history document.
    list.OpenList(fixture);
    const std::string history =
        Rows("select HISTORY from TBL_CLOSE_ISSUE_HISTORY where CLOSE_ISSUE_DATE = '2026-07-08'").at(0);
    dialog->SkipPrompts = true;
    dialog->ed_rcid->setText("07/01/2026");
    dialog->UndoCloseIssue();
    EXPECT_EQ(dialog->RunState(), 1);
    EXPECT_EQ(Key("List.LastCloseIssueDate"), "2026-07-01");
    for (const auto& [key, value] : closeissue::KeysFromHistory(history)) EXPECT_EQ(Key(key), value) << key;
    // No roll-back key is left for the next opening to take back.
    for (const char* key : {"List.Rollback.LastCloseIssueDate", "List.Renewal.Rollback.LastProcessRenewalsDate",
                            "List.Renewal.Rollback.LastProcessNewSubsDate", "List.PostalSort.Periodical.Rollback.IssueDate"})
        EXPECT_EQ(Key(key), "") << key;
    EXPECT_EQ(Rows("select count(*) from TBL_POSTAL_REP_ARCHIVE where cast(CLOSE_DATE as date) > '2026-07-01'"),
              std::vector<std::string> {"0"});
    EXPECT_EQ(Rows("select CLOSE_ISSUE_DATE from TBL_CLOSE_ISSUE_HISTORY"), std::vector<std::string> {"07/01/2026"});
}

namespace {

// What an undo may leave as the close left it, and why.
const std::set<std::string> kUndoMayLeave = {
    // The program versions that opened the list, and the database's own log
    // of every change: they record that a close and an undo happened.
    "TBL_VERSION_LOG.*",
    "TBL_CHANGE_LOG.*",
    "*.MTIME",
    // Report settings the program copies into the list at its first report
    // run, and the report gathering's work rows, replaced by every run.
    "TBL_REPORT.*",
    "TBL_SORT.*",
    // Work columns every sort and report run recomputes before it reads
    // them: the report order mark and the in-county flag of the postal tables.
    "TBL_ADDRESS.REPORT_SORT",
    "TBL_ADDRESS.INCOUNTY_FLAG",
    // Keys created at first use with their defaults, keys the undo empties
    // (an empty key reads as a missing one), and the Intelligent Mail serial
    // numbers and their date, which must never be given out twice.
    "TBL_CONFIG.*",
};

// What a second close of the same issue may write otherwise than the first:
// the keys its rows draw and the times, besides what an undo may leave.
const std::set<std::string> kCloseAgainMayDiffer = {
    "TBL_VERSION_LOG.*", "TBL_CHANGE_LOG.*", "*.CTIME", "*.MTIME", "TBL_REPORT.*", "TBL_SORT.*",
    "TBL_LCI_ADDRESS.LCI_ADDRESS_ID", "TBL_MEMO.MEMO_ID", "TBL_PAYMENT.PAYMENT_ID",
    "TBL_LCI_ADDRESS.LCI_PAYMENTS_AFTER", "TBL_LCI_ADDRESS.LCI_PAYMENTS_THROUGH",
    "TBL_CLOSE_ISSUE_HISTORY.CLOSE_ISSUE_HISTORY_ID", "TBL_AGENT_STATS.AGENT_STATS_ID",
    "TBL_RACK_STATS.RACK_STATS_ID", "TBL_DELIVERY_ROUTE_STATS.DELIVERY_ROUTE_STATS_ID",
    "TBL_AUDIT_STATS.AUDIT_STATS_ID", "TBL_FORM_3526_STATS.FORM_3526_STATS_ID",
    "TBL_POSTAL_REP_ARCHIVE.POSTAL_REP_ARCHIVE_ID", "TBL_POSTAL_REP_ARCHIVE.CLOSE_DATE",
};

// The Intelligent Mail serial numbers go on from the first close (a serial
// is never given out twice): a second close of the same issue writes other
// serials in its keys, its history's MailXML element (their date), and the
// sort tables and sack tags that print them.
std::string WithoutSerialKeys(const std::string& summary)
{
    std::istringstream lines(summary);
    std::string kept;
    for (std::string line; std::getline(lines, line);)
        if (line.find(".SerialNumber.") == std::string::npos) kept += line + "\n";
    return kept;
}

closeissuetest::TListRows WithoutSerials(closeissuetest::TListRows tables)
{
    for (std::string& row : tables["TBL_CLOSE_ISSUE_HISTORY"]) {
        const std::size_t from = row.find("<MailXML>"), to = row.find("</MailXML>");
        if (from != std::string::npos && to != std::string::npos) row.erase(from, to - from);
    }
    static const char* const kSerialReports[] = {"PERSORTTBL", "STDSORTTBL", "PER2INCHSACKTAGS", "STD2INCHSACKTAGS"};
    for (std::string& row : tables["TBL_POSTAL_REP_ARCHIVE"])
        for (const char* type : kSerialReports) {
            if (row.rfind(std::string("REPORT_TYPE=") + type + " ", 0) != 0) continue;
            const std::size_t from = row.find(" REPORT_DATA="), to = row.find(" PRINTER_TYPE=");
            if (from != std::string::npos && to != std::string::npos) row.replace(from, to - from, " REPORT_DATA=<serials>");
        }
    return tables;
}

class CloseIssueUndoAgain : public CloseIssueDemo {
protected:
    std::string fixture, before, closed;

    // The committed fixture as it was made (before), closed by the verb
    // (closed), then undone back to the close before it, in the fixture file.
    void CloseAndUndo()
    {
        ASSERT_NO_FATAL_FAILURE(MakeAndClose());
        list.OpenList(fixture);
        Undo("07/01/2026");
        list.CloseList();
    }

    // The committed fixture as it was made (before), closed by the verb (closed).
    void MakeAndClose()
    {
        list.CloseList();
        fixture = home / "lists/Close500.zcl";
        before = home / "Close500-before.zcl";
        closed = home / "Close500-closed.zcl";
        RunProgram("make-close-fixture", {QString::fromStdString(fixture)}, false);
        std::filesystem::copy_file(fixture, before);
        ASSERT_EQ(Close(), "");
        std::filesystem::copy_file(fixture, closed);
    }

    // The undo of the open list back to the close of `date`.
    void Undo(const std::string& date)
    {
        dialog->SkipPrompts = true;
        dialog->ed_rcid->setText(QString::fromStdString(date));
        dialog->UndoCloseIssue();
        ASSERT_EQ(dialog->RunState(), 1) << ::testing::PrintToString(log);
    }

    // Empty when the verb closed the fixture.
    std::string Close()
    {
        TPVxUserData().SetRunMode(TPVxUserData::rmBurnTest);
        std::filesystem::remove(home / "lists/Close500.ci-ok");
        const std::string output = RunProgram("Roriravidev", {"close-issue", QString::fromStdString(fixture)}, false);
        return sessiontest::Exists(home / "lists/Close500.ci-ok") ? std::string() : output.substr(0, 2000);
    }
};

std::set<std::string> Joined(std::set<std::string> a, const std::set<std::string>& b)
{
    a.insert(b.begin(), b.end());
    return a;
}

}  // namespace

TEST_F(CloseIssueUndoAgain, UndoGivesBackTheListBeforeTheCloseTableByTable)
{
    ASSERT_NO_FATAL_FAILURE(CloseAndUndo());
    using closeissuetest::ListRows;
    const std::set<std::string>& leftOut = kUndoMayLeave;
    EXPECT_EQ(closeissuetest::RowDifferences(ListRows(fixture, leftOut), ListRows(before, leftOut)), "");
    // The close did change what is left out: the comparison is not empty by its leaving out.
    EXPECT_NE(closeissuetest::RowDifferences(ListRows(closed, leftOut), ListRows(before, leftOut)), "");
}

// The second close finds the subscribers as the first found them: the same
// stops, memos, payments and sort reports.
TEST_F(CloseIssueUndoAgain, CloseAgainAfterTheUndoGivesTheSameIssue)
{
    ASSERT_NO_FATAL_FAILURE(CloseAndUndo());
    ASSERT_EQ(Close(), "");
    EXPECT_EQ(WithoutSerialKeys(closeissuetest::CloseSummary(before, fixture, list)),
              WithoutSerialKeys(sessiontest::ReadFile(kCommitted + "close500.golden")));
    using closeissuetest::ListRows;
    const std::set<std::string> leftOut = Joined(kCloseAgainMayDiffer, {"TBL_CONFIG.*"});
    EXPECT_EQ(closeissuetest::RowDifferences(WithoutSerials(ListRows(fixture, leftOut)),
                                             WithoutSerials(ListRows(closed, leftOut))),
              "");
}

// Two closes of the fixture, each sampling its routes: the undo of each in
// turn gives back the last sampling dates the close found.
TEST_F(CloseIssueUndoAgain, UndoOfTwoClosesGivesBackEachOnesLastSamplingDates)
{
    ASSERT_NO_FATAL_FAILURE(MakeAndClose());
    const std::string sampled = "select SMART_SAMPLING_ID || ' ' || coalesce(LAST_SAMPLED, 'never') from TBL_SMART_SAMPLING "
                                "order by SMART_SAMPLING_ID";
    auto datesOf = [&](const std::string& file) {
        list.OpenList(file);
        const std::vector<std::string> dates = Rows(sampled);
        list.CloseList();
        return dates;
    };
    const std::vector<std::string> found = datesOf(before), first = datesOf(fixture);
    ASSERT_EQ(Close(), "");
    const std::vector<std::string> second = datesOf(fixture);
    ASSERT_NE(first, found);
    ASSERT_NE(second, first);

    list.OpenList(fixture);
    Undo("07/08/2026");
    EXPECT_EQ(Rows(sampled), first);
    Undo("07/01/2026");
    EXPECT_EQ(Rows(sampled), found);
}

namespace {

// The fixture closed by the verb and then served by a Firebird server the
// test starts, as other users work on it after the close.
class UndoOnAServedList : public CloseIssueUndoAgain {
protected:
    TFirebirdServer server;
    std::string name;

    void Serve()
    {
        const std::string served = server.File("Close500.zcl");
        std::filesystem::copy_file(fixture, served);
        name = server.Name(served);
        UseServerLogin(server.Password());
    }

    TVxFBLogin Login() const { return {"SYSDBA", server.Password()}; }

    // Statements of another user on a connection of their own, committed;
    // the first column of the rows a select gives.
    std::vector<std::string> OtherUser(const std::vector<std::string>& statements)
    {
        TVxFBDatabase db;
        db.DatabaseName = name;
        db.Login = Login();
        db.Connect();
        std::vector<std::string> values;
        {
            TVxFBTransaction tr(db);
            TVxFBQuery q(db, tr);
            for (const std::string& sql : statements) {
                q.SetSQL(sql);
                for (q.ExecQuery(); q.FieldCount() > 0 && !q.Eof(); q.Next())
                    values.push_back(q.Fields(0).IsNull() ? "<null>" : q.Fields(0).AsString());
                q.Close();
            }
            tr.Commit();
        }
        db.Disconnect();
        return values;
    }

    // Undo Close Issue to 07/01/2026 in the dialog while another user holds
    // subscriber `held`: the last box it showed.
    std::string UndoWhileHeld(const std::string& held)
    {
        const closeissuetest::THeldSubscriber holding(name, Login(), held);
        list.OpenList(name);
        dialog->SkipPrompts = false;
        dialog->ed_rcid->setText("07/01/2026");
        dialog->UndoCloseIssue();
        list.CloseList();
        return boxes.Shown().empty() ? std::string("no box") : boxes.Shown().back().text;
    }
    static std::string HeldRefusal(const std::string& held)
    {
        return "Subscriber " + held + " is being changed by another user; Undo Close Issue did not run: nothing was "
               "changed. Try again when that user is done.";
    }

    std::string Value(int id, const std::string& column)
    {
        const std::vector<std::string> values = OtherUser({"select cast(" + column + " as varchar(40)) from TBL_ADDRESS "
                                                           "where ADDRESS_ID = " + std::to_string(id)});
        return values.empty() ? "<none>" : values.front();
    }

    // Each subscriber's row (as ListRows gives it) by its key, "ADDRESS_ID=<id>".
    static std::map<std::string, std::string> Subscribers(const std::string& file, const TVxFBLogin& login)
    {
        const std::set<std::string> leftOut = {"*.MTIME", "TBL_ADDRESS.REPORT_SORT", "TBL_ADDRESS.INCOUNTY_FLAG"};
        std::map<std::string, std::string> rows;
        const closeissuetest::TListRows all = closeissuetest::ListRows(file, leftOut, login);
        for (const std::string& row : all.at("TBL_ADDRESS")) rows[row.substr(0, row.find(' '))] = row;
        return rows;
    }
};

}  // namespace

// Later work after the close, each on a subscriber of its own, then Undo
// Close Issue: every later change stands, read back on another connection;
// the close's own changes are gone from every other subscriber; the log
// names each later change kept on a column the close also changed.
TEST_F(UndoOnAServedList, LaterWorkSurvivesTheUndoAndTheClosesOwnChangesGo)
{
    ASSERT_TRUE(TFirebirdServer::Available()) << "firebird3.0-server is not installed";
    ASSERT_NO_FATAL_FAILURE(MakeAndClose());
    Serve();
    auto first = [&](const std::string& select) { return std::stoi(OtherUser({select}).at(0)); };
    // The subscriber whose stop the close ended (its restart payment), one
    // the close expired, and one with a payment to refund. The close moves
    // expirations here only by Autopay payments, whose term goes with the
    // payment whatever came after it (UndoGivesBackWhatTheCloseDidAsOneAct):
    // the later work here is on subscribers without them.
    const int stopped = first("select first 1 ADDRESS_ID from TBL_PAYMENT where PAYMENT_CODE_ID = 31 and "
                              "RESTART_DATE > '2026-07-01' order by ADDRESS_ID");
    const std::string taken = "(4, 5, 8, " + std::to_string(stopped);
    const int expiring = first("select first 1 ADDRESS_ID from TBL_LCI_ADDRESS where CLOSE_ISSUE_DATE = '2026-07-08' and "
                               "LCW_SUB_NP_STATUS_ID is distinct from LCI_SUB_NP_STATUS_ID and ADDRESS_ID not in " + taken +
                               ") order by ADDRESS_ID");
    const int refunded = first("select first 1 p.ADDRESS_ID from TBL_PAYMENT p join TBL_ADDRESS a on a.ADDRESS_ID = "
                               "p.ADDRESS_ID where p.PAYMENT_CODE_ID = 2 and a.NP_STATUS_ID = 1 and a.AUTOPAY is distinct "
                               "from 'T' and a.ADDRESS_ID not in " + taken + ", " + std::to_string(expiring) +
                               ") order by p.ADDRESS_ID");

    const struct TLaterWork {
        const char* what;
        int id;
        std::vector<std::string> columns;
        bool closeChangedThem;  // a later change on a column the close also changed: kept and logged
    } kLaterWork[] = {
        {"a later payment", 4, {"RENEWAL_DATE"}, false},
        {"a later refund", refunded, {"RENEWAL_DATE", "NP_STATUS_ID"}, false},
        {"an address and phone edit", 5, {"ADDR1", "PHONE"}, false},
        {"a later stop", stopped, {"STOP_DATE", "START_DATE"}, true},
        {"a later rate change", 8, {"RATE_ID"}, false},
        {"a later edit of a column the close also changed", expiring, {"NP_STATUS_ID"}, true},
    };
    std::map<std::pair<int, std::string>, std::string> beforeTheWork, afterTheWork;
    for (const TLaterWork& w : kLaterWork)
        for (const std::string& column : w.columns) beforeTheWork[{w.id, column}] = Value(w.id, column);

    // The payment as the subscriber-money tool posts it, in a program of its own.
    const std::string posted = RunProgram("subscriber-money", {QString::fromStdString(name), "post", "4", "2", "30.00", "AB",
                                                               "07/09/2026"}, false);
    ASSERT_EQ(posted.rfind("posted=1", 0), 0u) << posted;
    // The refund as the payment dialog posts it, in full.
    list.OpenList(name);
    {
        TPdmUEIncm income(list);
        TPdmAddPayment payments(&list);
        TPaymentEntry refund(payments);
        refund.TransactionType = TTransactionTypes::RefundTransaction;
        refund.SetupTransaction(refunded, Currency());
        ASSERT_TRUE(refund.FinalizePayment());
        refund.Store();
        payments.Transaction().Commit();
    }
    list.CloseList();
    OtherUser({"update TBL_ADDRESS set ADDR1 = '77 Birch Rd', PHONE = '5550123' where ADDRESS_ID = 5",
               "update TBL_ADDRESS set STOP_DATE = '2026-07-20', START_DATE = '2026-08-03' where ADDRESS_ID = " +
                   std::to_string(stopped),
               "update TBL_ADDRESS set RATE_ID = 100 where ADDRESS_ID = 8",
               "update TBL_ADDRESS set NP_STATUS_ID = 3 where ADDRESS_ID = " + std::to_string(expiring)});
    for (const TLaterWork& w : kLaterWork) {
        bool changed = false;
        for (const std::string& column : w.columns) {
            afterTheWork[{w.id, column}] = Value(w.id, column);
            changed = changed || afterTheWork[{w.id, column}] != beforeTheWork[{w.id, column}];
        }
        ASSERT_TRUE(changed) << w.what << " changed none of its columns";
    }
    const std::string laterPayments = "select count(*) from TBL_PAYMENT where (ADDRESS_ID = 4 and INITIALS = 'AB' and "
                                      "AMOUNT = 30) or (ADDRESS_ID = " + std::to_string(refunded) + " and PAYMENT_CODE_ID = 35)";
    ASSERT_EQ(OtherUser({laterPayments}), std::vector<std::string> {"2"});
    // The carrier's memo of the stop the close ended, which the later stop keeps ended.
    const std::string stopMemos = "select count(*) from TBL_MEMO where MEMO_TYPE = 1 and RECORD_PART in (1, 2) and "
                                  "MEMO_DATE = '2026-07-08' and ADDRESS_ID = " + std::to_string(stopped);
    ASSERT_EQ(OtherUser({stopMemos}), std::vector<std::string> {"1"});

    list.OpenList(name);
    Undo("07/01/2026");
    list.CloseList();

    for (const TLaterWork& w : kLaterWork) {
        SCOPED_TRACE(w.what);
        for (const std::string& column : w.columns) {
            EXPECT_EQ(Value(w.id, column), (afterTheWork[{w.id, column}])) << column;
            const std::string kept = "Close of 07/08/2026: subscriber #" + std::to_string(w.id) + " " + column +
                                     " changed after the close: kept";
            EXPECT_EQ(Logged(kept), w.closeChangedThem) << kept;
        }
    }
    EXPECT_EQ(OtherUser({laterPayments}), std::vector<std::string> {"2"});
    EXPECT_EQ(OtherUser({stopMemos}), std::vector<std::string> {"1"});
    // Every other subscriber is as the close found it.
    auto others = [&](const std::string& file, const TVxFBLogin& login) {
        closeissuetest::TListRows rows;
        for (const auto& [key, row] : Subscribers(file, login)) rows["TBL_ADDRESS"].push_back(row);
        std::erase_if(rows["TBL_ADDRESS"], [&](const std::string& row) {
            return std::any_of(std::begin(kLaterWork), std::end(kLaterWork), [&](const TLaterWork& w) {
                return row.rfind("ADDRESS_ID=" + std::to_string(w.id) + " ", 0) == 0;
            });
        });
        return rows;
    };
    EXPECT_EQ(closeissuetest::RowDifferences(others(name, Login()), others(before, DefaultDatabaseLogin())), "");
}

// Another user holds a subscriber the close changed, on the served list:
// the undo waits for it, then refuses in words that name it, and the list is
// as it was; once that user is done the undo goes through.
TEST_F(UndoOnAServedList, ASubscriberAnotherUserHoldsIsNamedAndNothingChanges)
{
    ASSERT_TRUE(TFirebirdServer::Available()) << "firebird3.0-server is not installed";
    ASSERT_NO_FATAL_FAILURE(MakeAndClose());
    Serve();
    const std::string held = OtherUser({"select first 1 ADDRESS_ID from TBL_LCI_ADDRESS where CLOSE_ISSUE_DATE = "
                                        "'2026-07-08' and LCI_WRITTEN_KEPT = 'T' order by ADDRESS_ID"}).at(0);
    const std::set<std::string> leftOut = {"*.MTIME", "TBL_VERSION_LOG.*"};
    const closeissuetest::TListRows before = closeissuetest::ListRows(name, leftOut, Login());
    EXPECT_EQ(UndoWhileHeld(held), HeldRefusal(held));
    EXPECT_EQ(closeissuetest::RowDifferences(closeissuetest::ListRows(name, leftOut, Login()), before), "");
    list.OpenList(name);
    Undo("07/01/2026");
    list.CloseList();
    EXPECT_EQ(OtherUser({"select count(*) from TBL_CLOSE_ISSUE_HISTORY"}), std::vector<std::string> {"1"});
}

// The undo locks its subscribers as one set, which the server hands over
// in batches: a subscriber another user holds in the middle or at the end
// of the set is the one the refusal names, and the list is as it was.
TEST_F(UndoOnAServedList, ASubscriberHeldAnywhereInTheSetIsTheOneNamed)
{
    ASSERT_TRUE(TFirebirdServer::Available()) << "firebird3.0-server is not installed";
    ASSERT_NO_FATAL_FAILURE(MakeAndClose());
    Serve();
    const std::vector<std::string> changed = OtherUser({"select ADDRESS_ID from TBL_LCI_ADDRESS where CLOSE_ISSUE_DATE = "
                                                        "'2026-07-08' and LCI_WRITTEN_KEPT = 'T' order by ADDRESS_ID"});
    ASSERT_GT(changed.size(), 100u);
    const std::set<std::string> leftOut = {"*.MTIME", "TBL_VERSION_LOG.*"};
    const closeissuetest::TListRows before = closeissuetest::ListRows(name, leftOut, Login());
    for (const std::string& held : {changed[changed.size() / 2], changed.back()}) {
        SCOPED_TRACE("subscriber " + held);
        EXPECT_EQ(UndoWhileHeld(held), HeldRefusal(held));
        EXPECT_EQ(closeissuetest::RowDifferences(closeissuetest::ListRows(name, leftOut, Login()), before), "");
    }
}

namespace {

// Later work on what the close wrote as one act (a planned move that came
// due, an Autopay payment), done by the office after the close that wrote
// it, and the same work on the list as it was before the close, where the
// moved-to address is still the alternate.
struct TWorkOnTheClose {
    const char* what;
    int id;
    int afterClose;  // the work follows the first close, or the second
    std::string onClosed, onBefore;
    std::string logged;  // what the undo's log says of it
};

const TWorkOnTheClose kWorkOnTheClose[] = {
    {"a correction of the street moved to", 9, 1, "ADDR1 = '9 ELM ST APT 4'", "ALT_ADDR1 = '9 ELM ST APT 4'",
     "Close of 07/08/2026: subscriber #9 ADDR1 changed after the close: kept on the address moved to, now ALT_ADDR1"},
    {"a phone on the address moved to", 89, 1, "PHONE = '5550189'", "ALT_PHONE = '5550189'",
     "Close of 07/08/2026: subscriber #89 PHONE changed after the close: kept on the address moved to, now ALT_PHONE"},
    {"a ZIP of the address moved to", 169, 1, "ZIP = '35708-4599'", "ALT_ZIP = '35708-4599'",
     "Close of 07/08/2026: subscriber #169 ZIP changed after the close: kept on the address moved to, now ALT_ZIP"},
    {"a phone on the former address", 249, 1, "ALT_PHONE = '5550249'", "PHONE = '5550249'",
     "Close of 07/08/2026: subscriber #249 ALT_PHONE changed after the close: kept on the former address, now PHONE"},
    // Swapped back by hand, as the subscriber screen does when its flag turns: the move stays as it stands.
    {"the addresses swapped back by hand", 409, 1, closeissue::MoveAssignments(), "PA_ADDR_CHANGE_DATE = null",
     "Close of 07/08/2026: subscriber #409 cannot be given back the planned move whole (PA_FLAG_ID changed after the "
     "close): both addresses stay as they stand"},
    {"a street correction after the second close", 49, 2, "ADDR1 = '9 ELM ST REAR'", "ALT_ADDR1 = '9 ELM ST REAR'",
     "Close of 07/15/2026: subscriber #49 ADDR1 changed after the close: kept on the address moved to, now ALT_ADDR1"},
};

// The fixture closed once, or twice and undone in turn or at once.
enum class TCloses { One, TwoInTurn, TwoAtOnce };

class UndoGivesBackWhatTheCloseDidAsOneAct : public CloseIssueUndoAgain, public ::testing::WithParamInterface<TCloses> {
protected:
    // Statements on a list file that no other program has open, committed;
    // the first column of the rows a select gives.
    static std::vector<std::string> OnFile(const std::string& file, const std::vector<std::string>& statements)
    {
        TVxFBDatabase db;
        db.DatabaseName = file;
        db.Connect();
        std::vector<std::string> values;
        {
            TVxFBTransaction tr(db);
            TVxFBQuery q(db, tr);
            for (const std::string& sql : statements) {
                q.SetSQL(sql);
                for (q.ExecQuery(); q.FieldCount() > 0 && !q.Eof(); q.Next())
                    values.push_back(q.Fields(0).IsNull() ? "<null>" : q.Fields(0).AsString());
                q.Close();
            }
            tr.Commit();
        }
        db.Disconnect();
        return values;
    }

    void Work(const std::string& file, int afterClose, bool onBefore)
    {
        for (const TWorkOnTheClose& w : kWorkOnTheClose)
            if (w.afterClose == afterClose)
                OnFile(file, {"update TBL_ADDRESS set " + (onBefore ? w.onBefore : w.onClosed) +
                              " where ADDRESS_ID = " + std::to_string(w.id)});
    }

    // A payment of six months of Autopay's rate the day after the close,
    // as the headless posting posts it; the days it bought.
    int Pay(const std::string& file)
    {
        const std::string posted = RunProgram("subscriber-money", {QString::fromStdString(file), "post", "1", "2", "28.50",
                                                                   "AB", "07/09/2026"}, false);
        EXPECT_EQ(posted.rfind("posted=1", 0), 0u) << posted;
        const std::size_t days = posted.find(" days=");
        return days == std::string::npos ? 0 : std::atoi(posted.c_str() + days + 6);
    }

    // Each subscriber of the table, subscriber 1 and the payments of them all.
    static closeissuetest::TListRows WorkedRows(const std::string& file)
    {
        const std::set<std::string> leftOut = {"*.MTIME", "*.CTIME", "TBL_ADDRESS.REPORT_SORT", "TBL_ADDRESS.INCOUNTY_FLAG",
                                               "TBL_PAYMENT.PAYMENT_ID", "TBL_PAYMENT.DATE_FILED"};
        std::set<std::string> ids = {"1"};
        for (const TWorkOnTheClose& w : kWorkOnTheClose) ids.insert(std::to_string(w.id));
        closeissuetest::TListRows rows;
        for (const auto& [table, all] : closeissuetest::ListRows(file, leftOut)) {
            if (table != "TBL_ADDRESS" && table != "TBL_PAYMENT") continue;
            for (const std::string& row : all)
                for (const std::string& id : ids)
                    if (row.find("ADDRESS_ID=" + id + " ") != std::string::npos) rows[table].push_back(row);
        }
        return rows;
    }
};

}  // namespace

// The office corrects a moved subscriber's address and pays after an
// Autopay posting; then the closes are undone. The subscribers are as
// before the close with the same work done on that list: the former
// address is the primary again, each later edit stays with the address it
// was made on, and the Autopay payment went with its 31 days while the
// later payment keeps its own. The log names each kept edit.
TEST_P(UndoGivesBackWhatTheCloseDidAsOneAct, TheFormerAddressAndTheTermsComeBackWithTheLaterWork)
{
    const bool two = GetParam() != TCloses::One;
    ASSERT_NO_FATAL_FAILURE(MakeAndClose());
    Work(fixture, 1, false);
    const int days = Pay(fixture);
    ASSERT_GT(days, 0);
    if (two) {
        ASSERT_EQ(Close(), "");
        Work(fixture, 2, false);
    }
    // The same work on the list as it was: the payment adds its days to the expiration the close found.
    const std::string expected = home / "Close500-expected.zcl";
    std::filesystem::copy_file(before, expected);
    for (int close = 1; close <= (two ? 2 : 1); ++close) Work(expected, close, true);
    const std::string found = OnFile(expected, {"select RENEWAL_DATE from TBL_ADDRESS where ADDRESS_ID = 1"}).at(0);
    Pay(expected);
    OnFile(expected, {"update TBL_ADDRESS set RENEWAL_DATE = cast('" + found + "' as date) + " + std::to_string(days) +
                      " where ADDRESS_ID = 1"});

    list.OpenList(fixture);
    if (GetParam() == TCloses::TwoInTurn) Undo("07/08/2026");
    Undo("07/01/2026");
    list.CloseList();

    EXPECT_EQ(closeissuetest::RowDifferences(WorkedRows(fixture), WorkedRows(expected)), "");
    std::vector<std::string> kept, said;
    for (const TWorkOnTheClose& w : kWorkOnTheClose)
        if (two || w.afterClose == 1) kept.push_back(w.logged);
    kept.push_back("Close of 07/08/2026: subscriber #1 RENEWAL_DATE changed after the close: kept, less the 31 days of "
                   "the close's Autopay payment");
    for (const std::string& line : log)
        if (line.find("changed after the close") != std::string::npos) said.push_back(line.substr(line.find("Close of ")));
    std::sort(kept.begin(), kept.end());
    std::sort(said.begin(), said.end());
    EXPECT_EQ(said, kept);
}

INSTANTIATE_TEST_SUITE_P(Closes, UndoGivesBackWhatTheCloseDidAsOneAct,
                         ::testing::Values(TCloses::One, TCloses::TwoInTurn, TCloses::TwoAtOnce),
                         [](const ::testing::TestParamInfo<TCloses>& info) {
                             return info.param == TCloses::One ? "OneClose"
                                    : info.param == TCloses::TwoInTurn ? "TwoClosesInTurn" : "TwoClosesAtOnce";
                         });

TEST_F(CloseIssueDemo, ServiceListBeforeClosingServicesTheBackupThenCloses)
{
    list.CloseList();
    const std::string fixture = home / "lists/Fixture.zcl";
    RunProgram("make-close-fixture", {QString::fromStdString(fixture), "60", "5"}, false);
    onlinetest::TServiceStandIn service(home / "service");
    service.Configure();
    const std::string script = ServicedCloseScript();
    const std::string output =
        RunProgram("ui-script", {QString::fromStdString(fixture), QString::fromStdString(script)}, true);
    const std::string info = service.File("info.log");
    EXPECT_NE(info.find("Starting List Servicing for " + fixture + " with optional task plugin (None) prior to closing "
                        "issue."),
              std::string::npos)
        << info << output;
    // The servicing task sent the close's backup for servicing, then the close ran.
    EXPECT_NE(service.File("commands.log").find("service_file"), std::string::npos) << service.File("commands.log");
    EXPECT_LT(info.find("Starting List Servicing"), info.find("Closing issue for " + fixture + "."));
    EXPECT_NE(ProgramLogs().find("Close Issue completed successfully"), std::string::npos) << output << ProgramLogs();
    EXPECT_EQ(Backups().size(), 1u);
}

// ---- servicing before the close ----

namespace {

// A listener on 127.0.0.1 that stands where the online service is
// configured and counts the connections made to it, closing each.
class TCountedListener {
public:
    TCountedListener()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd_, 8) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("no listener on 127.0.0.1");
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] {
            while (!stop_) {
                pollfd waiting {fd_, POLLIN, 0};
                if (::poll(&waiting, 1, 100) <= 0) continue;
                const int connection = ::accept(fd_, nullptr, nullptr);
                if (connection < 0) continue;
                ++connections_;
                ::close(connection);
            }
        });
    }
    ~TCountedListener()
    {
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    int Port() const { return port_; }
    int Connections() const { return connections_; }

private:
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_ {false};
    std::atomic<int> connections_ {0};
    std::thread thread_;
};

}  // namespace

// Close Issue with "Service list before closing" on a list whose file name
// holds a control character: the servicing could not send the list's names,
// so the close is refused with that reason before anything connects to the
// service, and the dialog stays open to close without servicing.
TEST_F(CloseIssueDemo, ServicingRefusesANameItCannotSendBeforeAnyConnection)
{
    list.CloseList();
    const std::string fixture = home / "lists/Fix\x1bture.zcl";
    RunProgram("make-close-fixture", {QString::fromStdString(fixture), "60", "5"}, false);
    ASSERT_TRUE(sessiontest::Exists(fixture));
    const TCountedListener service;
    // Set up as a site that reaches the service (TServiceStandIn::Configure), here the listener.
    SetConfigString("User.SecureComm.Host", "127.0.0.1");
    SetConfigInt("User.SecureComm.Port", service.Port());
    SetConfigString("User.SecureComm.User", "roriravidev");
    SetConfigInt("User.SecureComm.Key", 1);
    SetConfigString("Machine.Services.SecureComm.KnownHosts", home.Write("known_hosts", ""));
    const std::string key = home.Write("client_key", "not a key");
    std::filesystem::permissions(key, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    SetConfigString("Machine.Services.SecureComm.KeyFile", key);
    SetConfigString("Machine.Services.SecureComm.KeyPassphrase", "");
    SetConfigInt("User.SiteID", 5);
    SetConfigString("User.Secret", "s3cret word");
    const std::string script = home.Write("service.uiscript", "answer Yes\n"
                                                              "menu actTaskCloseIssue\n"
                                                              "wait dgCloseIssue\n"
                                                              "check CheckBox1 on\n"
                                                              "answer OK\n"
                                                              "click btnCloseIssue\n"
                                                              "expect lblCloseIssueDate 07/08/2026\n"
                                                              "click btnCancel\n"
                                                              "closed dgCloseIssue\n"
                                                              "menu actExit\n"
                                                              "ends\n");
    const std::string output =
        RunProgram("ui-script", {QString::fromStdString(fixture), QString::fromStdString(script)}, true);
    EXPECT_NE(output.find("box: Error: The list cannot be serviced before closing: The name \"Fix^[ture.txt\" holds a "
                          "control character (Ctrl-[) and cannot be sent to Vextorial.\n\nNothing was sent to Vextorial "
                          "and the issue was not closed."),
              std::string::npos)
        << output;
    EXPECT_EQ(output.find("FAILED"), std::string::npos) << output;
    EXPECT_EQ(service.Connections(), 0);
    EXPECT_TRUE(Backups().empty());
}

TEST_F(CloseIssueDemo, TheToursCloseOnAFreshHomeClosesWithoutServicing)
{
    list.CloseList();
    const std::string fixture = home / "lists/Fixture.zcl";
    RunProgram("make-close-fixture", {QString::fromStdString(fixture), "60", "5"}, false);
    // No site and no key: nothing to service with, so the box starts unchecked and says why.
    const std::string script = home.Write("tour.uiscript", "answer Yes\n"
                                                           "menu actTaskCloseIssue\n"
                                                           "wait dgCloseIssue\n"
                                                           "expect lblServiceListTip No online service is set up on "
                                                           "this computer, so the list is closed without servicing.\n"
                                                           "click btnCloseIssue\n"
                                                           "closed dgCloseIssue\n"
                                                           "menu actExit\n"
                                                           "ends\n");
    const std::string output =
        RunProgram("ui-script", {QString::fromStdString(fixture), QString::fromStdString(script)}, true);
    EXPECT_EQ(output.find("FAILED"), std::string::npos) << output;
    EXPECT_NE(ProgramLogs().find("Close Issue completed successfully"), std::string::npos) << output << ProgramLogs();
}

// A serviced close on a served list: the servicing closes the list and
// opens it again, and the close goes on holding it to itself. A task
// plug-in during the close's steps asks another program (the
// subscriber-money tool) for a balance: it is refused, naming the close.
TEST_F(CloseIssueDemo, AServicedCloseOnAServedListHoldsTheListAfterTheServicingOpensItAgain)
{
    ASSERT_TRUE(TFirebirdServer::Available()) << "firebird3.0-server is not installed";
    list.CloseList();
    const std::string fixture = home / "lists/Fixture.zcl";
    RunProgram("make-close-fixture", {QString::fromStdString(fixture), "60", "5"}, false);
    TFirebirdServer server;
    const std::string served = server.File("Fixture.zcl");
    std::filesystem::copy_file(fixture, served);
    const std::string name = server.Name(served);
    UseServerLogin(server.Password());
    list.OpenList(name);
    SetKey("List.TaskPlugin.RunBefore.CloseIssueRenewals", std::string("Ask Another Program"));
    list.CloseList();
    const std::string answer = home / "answer.txt";
    home.Write("lists/Tasks/ask_another_program.py",
               "import subprocess\nfrom vxtl_plugin import TaskPlugIn\n\n\n"
               "class AskAnotherProgram(TaskPlugIn):\n"
               "    Name = 'Ask Another Program'\n\n"
               "    def execute(self, listPath, userInput=None):\n"
               "        run = subprocess.run(['" + std::string(VX_PROGRAM_DIR) + "/subscriber-money', '" + name +
                   "', 'balance', '1'], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)\n"
               "        with open('" + answer + "', 'wb') as out:\n"
               "            out.write(run.stdout)\n"
               "        return 0\n");
    onlinetest::TServiceStandIn service(home / "service");
    service.Configure();
    const std::string script = ServicedCloseScript();
    ::setenv("ISC_PASSWORD", server.Password().c_str(), 1);
    const std::string output = RunProgram("ui-script", {QString::fromStdString(name), QString::fromStdString(script)}, true);
    ::unsetenv("ISC_PASSWORD");
    EXPECT_NE(service.File("commands.log").find("service_file"), std::string::npos) << service.File("commands.log");
    EXPECT_NE(ProgramLogs().find("Close Issue completed successfully"), std::string::npos) << output << ProgramLogs();
    const std::string refused = sessiontest::ReadFile(answer);
    EXPECT_EQ(refused.rfind("subscriber-money: Close Issue is under way on this list (started by ", 0), 0u)
        << refused << output;
}
