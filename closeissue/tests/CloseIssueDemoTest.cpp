// The close of issue driven as a user and a calling tool drive it: the
// close-issue verb of the program in a support run mode, and the dialog of
// Task > Close Issue... through ui-script.
#include "closeissue/tests/CloseIssueFixture.h"
#include "closeissue/tests/CloseSummary.h"
#include "closeissue/tests/ListRows.h"

#include "closeissue/run/CloseUndoRules.h"
#include "foundation/system/VxUserData.h"
#include "online/tests/ServiceStandIn.h"
#include "platform/fb/TVxFBQuery.h"
#include "tools/make-close-fixture/ListSql.h"

#include <QLineEdit>
#include <QProcess>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

using closeissuetest::CloseIssueFixture;

namespace {

class CloseIssueDemo : public CloseIssueFixture {
protected:
    bool UsesProgramDatabase() const override { return false; }

    std::string RunProgram(const std::string& program, const QStringList& arguments, bool ownScreen)
    {
        QProcess run;
        run.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (ownScreen) environment.remove("QT_QPA_PLATFORM");  // ui-script sets up its own screen
        run.setProcessEnvironment(environment);
        run.start(QString::fromStdString(std::string(VX_PROGRAM_DIR) + "/" + program), arguments);
        if (!run.waitForFinished(120000)) {
            run.kill();
            run.waitForFinished();
            ADD_FAILURE() << program << " did not end: " << run.readAll().toStdString();
        }
        return run.readAll().toStdString();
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
        list.CloseList();
        fixture = home / "lists/Close500.zcl";
        before = home / "Close500-before.zcl";
        closed = home / "Close500-closed.zcl";
        RunProgram("make-close-fixture", {QString::fromStdString(fixture)}, false);
        std::filesystem::copy_file(fixture, before);
        ASSERT_EQ(Close(), "");
        std::filesystem::copy_file(fixture, closed);
        list.OpenList(fixture);
        dialog->SkipPrompts = true;
        dialog->ed_rcid->setText("07/01/2026");
        dialog->UndoCloseIssue();
        ASSERT_EQ(dialog->RunState(), 1);
        list.CloseList();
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

TEST_F(CloseIssueDemo, ServiceListBeforeClosingServicesTheBackupThenCloses)
{
    list.CloseList();
    const std::string fixture = home / "lists/Fixture.zcl";
    RunProgram("make-close-fixture", {QString::fromStdString(fixture), "60", "5"}, false);
    onlinetest::TServiceStandIn service(home / "service");
    service.Configure();
    const std::string script = home.Write("service.uiscript", "answer Yes\n"
                                                              "menu actTaskCloseIssue\n"
                                                              "wait dgCloseIssue\n"
                                                              "check CheckBox1 on\n"
                                                              "click btnCloseIssue\n"
                                                              "closed dgCloseIssue\n"
                                                              "menu actExit\n"
                                                              "ends\n");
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
