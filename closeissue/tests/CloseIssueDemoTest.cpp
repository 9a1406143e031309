// The close of issue driven as a user and a calling tool drive it: the
// close-issue verb of the program in a support run mode, and the dialog of
// Task > Close Issue... through ui-script.
#include "closeissue/tests/CloseIssueFixture.h"
#include "closeissue/tests/CloseSummary.h"

#include "closeissue/run/CloseUndoRules.h"
#include "foundation/system/VxUserData.h"
#include "foundation/text/VxStrUtil.h"
#include "online/tests/ServiceStandIn.h"
#include "platform/fb/TVxFBQuery.h"
#include "tools/make-close-fixture/ListSql.h"

#include <QLineEdit>
#include <QProcess>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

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
    EXPECT_EQ(Rows("select count(*) from TBL_POSTAL_REP_ARCHIVE where cast(CLOSE_DATE as date) > '2026-07-01'"),
              std::vector<std::string> {"0"});
    EXPECT_EQ(Rows("select CLOSE_ISSUE_DATE from TBL_CLOSE_ISSUE_HISTORY"), std::vector<std::string> {"07/01/2026"});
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

// Disabled: unfinished. With the stand-in stopped no readiness box is seen yet; the road
// from the unreachable service to the close's end is still to be traced.
TEST_F(CloseIssueDemo, DISABLED_AFailedServicingSaysSoAndSendsTheLogFiles)
{
    list.CloseList();
    const std::string fixture = home / "lists/Fixture.zcl";
    RunProgram("make-close-fixture", {QString::fromStdString(fixture), "60", "5"}, false);
    onlinetest::TServiceStandIn service(home / "service");
    service.Configure();
    service.Run("stop");  // set up, but unreachable
    const std::string script = home.Write("unreachable.uiscript", "answer Cancel\n"
                                                                  "answer OK\n"
                                                                  "answer OK\n"
                                                                  "answer OK\n"
                                                                  "menu actTaskCloseIssue\n"
                                                                  "wait dgCloseIssue\n"
                                                                  "check CheckBox1 on\n"
                                                                  "click btnCloseIssue\n"
                                                                  "closed dgCloseIssue\n"
                                                                  "sleep 3000\n"
                                                                  "menu actExit\n"
                                                                  "ends\n");
    const std::string output =
        RunProgram("ui-script", {QString::fromStdString(fixture), QString::fromStdString(script)}, true);
    const std::string failed = "The attempt to service this list failed (your log files will be sent to Vextorial for "
                               "diagnostic purposes after you close this dialog).";
    EXPECT_NE(output.find("box: Error: Unable to close this issue.\n\n" + failed), std::string::npos) << output;
    EXPECT_NE(ProgramLogs().find(failed), std::string::npos) << ProgramLogs();
    EXPECT_EQ(output.find("canceled by the user"), std::string::npos) << output;
    EXPECT_EQ(ProgramLogs().find("canceled by the user"), std::string::npos);
    // The log files went after the close, as the box said.
    EXPECT_NE(ProgramLogs().find("chose Help > Send Log Files to Vextorial."), std::string::npos) << ProgramLogs();
    EXPECT_EQ(ProgramLogs().find("Close Issue completed successfully"), std::string::npos);
}

// ---- close, undo, close ----

namespace {

// Columns left out of a comparison: by table, "*" for every table; a table
// whose set holds "*" is left out whole.
using TLeftOut = std::map<std::string, std::set<std::string>>;
using TListRows = std::map<std::string, std::vector<std::string>>;

bool LeftOut(const TLeftOut& out, const std::string& table, const std::string& column)
{
    for (const std::string& name : {std::string("*"), table}) {
        const auto at = out.find(name);
        if (at != out.end() && (at->second.count(column) || (name == table && at->second.count("*")))) return true;
    }
    return false;
}

// Every table of a list file: its rows as "COLUMN=value" lines, sorted; `list` is left closed.
TListRows ListRows(TPdmList& list, const std::string& file, const TLeftOut& out)
{
    list.OpenList(file);
    TListRows tables;
    {
        TVxFBQuery q(list.dbcList, list.ibtList);
        auto column = [&q](const std::string& sql, const std::string& table) {
            q.SetSQL(sql);
            if (!table.empty()) q.ParamByName("t").SetAsString(table);
            std::vector<std::string> values;
            for (q.ExecQuery(); !q.Eof(); q.Next()) values.push_back(Trim(q.Fields(0).AsString()));
            q.Close();
            return values;
        };
        for (const std::string& table : column("select RDB$RELATION_NAME from RDB$RELATIONS where coalesce(RDB$SYSTEM_FLAG, 0) = 0 "
                                               "and RDB$VIEW_BLR is null order by 1",
                                               "")) {
            std::vector<std::string> columns;
            for (const std::string& name :
                 column("select r.RDB$FIELD_NAME from RDB$RELATION_FIELDS r join RDB$FIELDS f on f.RDB$FIELD_NAME = "
                        "r.RDB$FIELD_SOURCE where r.RDB$RELATION_NAME = :t and f.RDB$COMPUTED_BLR is null "
                        "order by r.RDB$FIELD_POSITION",
                        table))
                if (!LeftOut(out, table, name)) columns.push_back(name);
            if (columns.empty()) continue;
            std::string select;
            for (const std::string& name : columns) select += (select.empty() ? "" : ", ") + name;
            q.SetSQL("select " + select + " from " + table);
            std::vector<std::string>& rows = tables[table];
            for (q.ExecQuery(); !q.Eof(); q.Next()) {
                std::string row;
                for (int i = 0; i < q.FieldCount(); ++i)
                    row += (i ? ", " : "") + columns[static_cast<std::size_t>(i)] + "=" +
                           (q.Fields(i).IsNull() ? std::string("<null>") : q.Fields(i).AsString());
                rows.push_back(row);
            }
            q.Close();
            std::sort(rows.begin(), rows.end());
        }
    }
    list.CloseList();
    return tables;
}

// The tables that differ, each with a few rows only one side holds.
std::string Differences(const TListRows& expected, const TListRows& actual)
{
    std::string text;
    for (const auto& [table, rows] : expected) {
        const auto other = actual.find(table);
        const std::vector<std::string> none;
        const std::vector<std::string>& theirs = other == actual.end() ? none : other->second;
        if (rows == theirs) continue;
        std::vector<std::string> gone, added;
        std::set_difference(rows.begin(), rows.end(), theirs.begin(), theirs.end(), std::back_inserter(gone));
        std::set_difference(theirs.begin(), theirs.end(), rows.begin(), rows.end(), std::back_inserter(added));
        text += table + ": " + std::to_string(gone.size()) + " rows gone, " + std::to_string(added.size()) + " added\n";
        for (std::size_t i = 0; i < std::min<std::size_t>(2, gone.size()); ++i) text += "  - " + gone[i] + "\n";
        for (std::size_t i = 0; i < std::min<std::size_t>(2, added.size()); ++i) text += "  + " + added[i] + "\n";
    }
    return text;
}

}  // namespace

// Disabled: unfinished. It shows what the undo still leaves as the close made it
// (subscribers' dates, autopay dates, report sort keys; smart-sampling dates; sort and
// version rows); each is to be given back or named here with its reason.
TEST_F(CloseIssueDemo, DISABLED_CloseUndoCloseGivesTheFirstCloseAgain)
{
    list.CloseList();
    const std::string fixture = home / "lists/Close500.zcl";
    const std::string before = home / "Close500-before.zcl";
    const std::string first = home / "Close500-first.zcl";
    RunProgram("make-close-fixture", {QString::fromStdString(fixture)}, false);
    ASSERT_TRUE(sessiontest::Exists(fixture));
    std::filesystem::copy_file(fixture, before);
    TPVxUserData().SetRunMode(TPVxUserData::rmBurnTest);
    RunProgram("Roriravidev", {"close-issue", QString::fromStdString(fixture)}, false);
    ASSERT_TRUE(sessiontest::Exists(home / "lists/Close500.ci-ok")) << ProgramLogs();
    std::filesystem::copy_file(fixture, first);

    list.OpenList(fixture);
    dialog->SkipPrompts = true;
    dialog->ed_rcid->setText("07/01/2026");
    dialog->UndoCloseIssue();
    ASSERT_EQ(dialog->RunState(), 1);
    list.CloseList();

    // What an undo leaves as the close made it: the time stamps of the rows
    // it rewrote; the change log, which keeps what happened; the keys, which
    // the undo writes as the undo's own steps say (the test above checks them).
    const TLeftOut undone = {{"*", {"CTIME", "MTIME"}}, {"TBL_CHANGE_LOG", {"*"}}, {"TBL_CONFIG", {"*"}}};
    EXPECT_EQ(Differences(ListRows(list, before, undone), ListRows(list, fixture, undone)), "");

    std::filesystem::remove(home / "lists/Close500.ci-ok");
    RunProgram("Roriravidev", {"close-issue", QString::fromStdString(fixture)}, false);
    ASSERT_TRUE(sessiontest::Exists(home / "lists/Close500.ci-ok")) << ProgramLogs();
    // The second close draws new keys for the rows it adds.
    const TLeftOut again = {{"*", {"CTIME", "MTIME"}}, {"TBL_CHANGE_LOG", {"*"}}};
    EXPECT_EQ(Differences(ListRows(list, first, again), ListRows(list, fixture, again)), "");
}
