// The main window's online commands against the service stand-in: Send List
// to Vextorial sends a backup and locks the list, Send Last AutoBackup
// replaces the site's backup at the service after the user's word.
#include "online/tasks/TVxOnlineCommands.h"
#include "online/tasks/TVxOnlineService.h"

#include "foundation/forms/VxStatusDialog.h"
#include "foundation/system/VxUserData.h"

#include "session/python/TPfmPythonReport.h"
#include "session/tests/IsqlSession.h"
#include "ServiceStandIn.h"
#include "session/tests/SessionListSupport.h"

#include "testsupport/FirebirdServer.h"
#include "testsupport/VxTestDatabase.h"
#include "session/tests/NewTestList.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

using namespace sessiontest;
namespace fs = std::filesystem;

namespace {

std::string Lines(const TPVxStatusDialog& dialog)
{
    std::string text;
    for (const std::string& line : dialog.GetLines())
        text += line + "\n";
    return text;
}

// The task window's engine, which checks the schema of a fetched list.
void StartPythonWindow()
{
    // The report object is global and outlives the test that made it, so a second call finds the
    // pointer set and returns before touching the engine again.
    if (PfmPythonReport)
        return;
    PythonEngine();
    PfmPythonReport = new TPfmPythonReport(VX_PROGRAM_DIR);
}

// Members are built in declaration order: service and listPath both take their paths from
// modules.home, so modules has to stay above them.
class OnlineCommandsTest : public ::testing::Test {
protected:
    QApplication& app = App();
    ListModules modules;
    AnsweredBoxes boxes;
    onlinetest::TServiceStandIn service{modules.home / "service"};
    // Held by pointer because it must be made after service.Configure() has run and destroyed in
    // TearDown while the list module still exists.
    std::unique_ptr<TVxOnlineService> online;
    std::string listPath = modules.home / "lists/Weekly.zcl";

    void SetUp() override
    {
        TPVxUserData().SetRunMode(TPVxUserData::rmOff);
        service.Configure();
        online = std::make_unique<TVxOnlineService>(nullptr);
        online->Runner().SetHideStatusWhenDone(true);
        // These two handlers take the main window's place. They capture the fixture, so the
        // service object must not outlive it. The open handler returns true whenever OpenList
        // returns and lets an exception pass through; the test with a second program swaps in one
        // that catches it.
        online->Runner().SetCloseListHandler([this](bool) { modules.list.CloseList(); });
        online->Runner().SetOpenListHandler([this](const std::string& path, bool, QWidget*, bool, bool, bool) {
            modules.list.OpenList(path);
            return true;
        });
        // A fatal failure here skips the test body, but TearDown still runs, which is one reason
        // it asks whether a list is open before closing it.
        ASSERT_EQ(sessiontest::NewTestList(modules.list, listPath), listPath);
        modules.list.OpenList(listPath);
    }
    void TearDown() override
    {
        online.reset();
        if (modules.list.IsListOpen())
            modules.list.CloseList();
        // The mode is set through a temporary object, so it is kept elsewhere and could carry over
        // into the next test if it were not put back.
        TPVxUserData().SetRunMode(TPVxUserData::rmOff);
    }
    std::string Spool(const std::string& folder) const
    {
        // A folder that does not exist gives an empty string, so a test can compare with "" when
        // the service received nothing. Otherwise there is one name per line, as in
        // "Weekly.zcb\n".
        const std::string path = service.dir + "/spool/5/" + folder;
        return fs::exists(path) ? Listing(path) : std::string();
    }
};

TEST_F(OnlineCommandsTest, SendListSendsABackupAndLocksTheList)
{
    // The support run modes make no backup: nothing goes.
    TPVxUserData().SetRunMode(TPVxUserData::rmOn);
    EXPECT_FALSE(SendListToVextorial(*online));
    EXPECT_EQ(Spool("support"), "");

    TPVxUserData().SetRunMode(TPVxUserData::rmOff);
    EXPECT_TRUE(SendListToVextorial(*online)) << online->Runner().ExceptionMessage();
    EXPECT_EQ(Spool("support"), "Weekly.zcb\n");
    modules.list.OpenList(listPath);
    EXPECT_TRUE(GetConfigBool("List.Support.Locked"));
    // Covers both calls: the refused send is as silent as the successful one.
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(OnlineCommandsTest, ASendListTheServiceDidNotGetLeavesNoBackup)
{
    service.Run("stop");
    EXPECT_FALSE(SendListToVextorial(*online));
    const std::string backup = modules.list.GetLastBackupFile();
    // An empty path would also count as not existing, and the next check would then pass without
    // proving anything.
    ASSERT_FALSE(backup.empty());
    EXPECT_FALSE(fs::exists(backup)) << backup;
    // Searching the whole folder also catches a backup left behind under another name.
    EXPECT_EQ(Listing(fs::path(backup).parent_path().string()).find(".zcb"), std::string::npos)
        << Listing(fs::path(backup).parent_path().string());
}

TEST_F(OnlineCommandsTest, SendLastAutoBackupAsksThenReplacesTheSitesBackup)
{
    SetConfigString("List.Name", "Weekly");
    EXPECT_EQ(LastAutoBackupOfList(), "");
    EXPECT_FALSE(SendLastAutoBackup(*online));
    // Shown() accumulates over the test: the refusal is entry 0 here, and the question asked later
    // is entry 1.
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "There are no local autobackups for \"Weekly\" (List ID:0).");

    ASSERT_EQ(modules.list.BackupList(lbkCloseIssue, "", false), bsBackupOK);
    const std::string backup = modules.list.GetLastBackupFile();
    EXPECT_EQ(LastAutoBackupOfList(), backup);
    // Answering No must leave the spool untouched. The same backup is then sent with Yes, so the
    // answer is the only difference between the two calls.
    boxes.answer = [](const vxui::MessageBoxRequest&) { return int(vxui::mrNo); };
    EXPECT_FALSE(SendLastAutoBackup(*online));
    EXPECT_EQ(Spool("backups"), "");
    ASSERT_EQ(boxes.Shown().size(), 2u);
    // rfind with position 0 yields 0 only when the text starts with the given string. What follows
    // "From " is left unchecked.
    EXPECT_EQ(boxes.Shown()[1].text.rfind("Are you sure you want to replace your Vextorial autobackup with the "
                                          "following local autobackup?\r\n\n" +
                                              fs::path(backup).filename().string() + "\r\nFrom ",
                                          0),
              0u);

    boxes.answer = [](const vxui::MessageBoxRequest&) { return int(vxui::mrYes); };
    EXPECT_TRUE(SendLastAutoBackup(*online)) << online->Runner().ExceptionMessage();
    // Kept at the service under the list's name.
    EXPECT_EQ(Spool("backups"), "Weekly.zcb\n");
    EXPECT_EQ(ReadFile(service.dir + "/spool/5/backups/Weekly.zcb"), ReadFile(backup));
}

// The run's last backup of another list of the same file name, and that
// list's newer backups, give way to the newest backup of this list's own.
TEST_F(OnlineCommandsTest, TheLastAutoBackupIsTheListsOwnWhateverItsName)
{
    ASSERT_EQ(modules.list.BackupList(lbkCloseIssue, "", false), bsBackupOK);
    const std::string closeIssue = modules.list.GetLastBackupFile();
    ASSERT_EQ(modules.list.BackupList(lbkRollback, "", false), bsBackupOK);
    const std::string rollback = modules.list.GetLastBackupFile();
    const auto now = fs::file_time_type::clock::now();
    // The times run against the order of creation: the close-issue backup was made first but is
    // dated an hour ahead, the rollback was made last but is dated an hour back. Picking the
    // rollback therefore shows that being the run's last backup outweighs the file time.
    fs::last_write_time(closeIssue, now + std::chrono::hours(1));
    fs::last_write_time(rollback, now - std::chrono::hours(1));
    // The last backup of this run is the list's own: it is offered.
    EXPECT_EQ(LastAutoBackupOfList(), rollback);
    const std::string list = listPath;
    modules.list.CloseList();

    // Another Weekly.zcl, its backups the newest, the last of the run.
    const std::string other = modules.home / "elsewhere/Weekly.zcl";
    fs::create_directories(fs::path(other).parent_path());
    sessiontest::NewTestList(modules.list, other);
    modules.list.OpenList(other);
    ASSERT_EQ(modules.list.BackupList(lbkCloseIssue, "", false), bsBackupOK);
    const std::string othersCloseIssue = modules.list.GetLastBackupFile();
    fs::last_write_time(othersCloseIssue, now + std::chrono::hours(2));
    // This makes the run's last backup one of the other list, so the shortcut of offering the last
    // backup must not apply once the first list is open again.
    ASSERT_EQ(modules.list.BackupList(lbkSendList, "", false), bsBackupOK);
    modules.list.CloseList();

    modules.list.OpenList(list);
    // By time the order is the other list's close-issue at +2 hours, this list's at +1 hour, and
    // this list's rollback at -1 hour. The first is skipped as another list's, which leaves the +1
    // hour one.
    EXPECT_EQ(LastAutoBackupOfList(), closeIssue);
    EXPECT_EQ(modules.list.FindLatestBackup(lbkCloseIssue), closeIssue);
}

TEST_F(OnlineCommandsTest, TheRestoreVerbRestoresTheAutomaticBackupTheMakerKeepsAsSiteOne)
{
    ASSERT_EQ(modules.list.BackupList(lbkCloseIssue, "", false), bsBackupOK);
    // The restore verb reads from spool/1, not from spool/5 where the send commands deliver, so
    // the backup is planted there by hand.
    fs::create_directories(service.dir + "/spool/1/backups");
    fs::copy_file(modules.list.GetLastBackupFile(), service.dir + "/spool/1/backups/Weekly.zcb");
    modules.list.CloseList();
    const std::string target = modules.home / "lists/Restored.zcl";
    const std::string log = modules.home / "lists/Restored.log";
    EXPECT_TRUE(online->ListRestoreTask("Weekly.zcb", target, "Restoring AutoBackup...", log, false))
        << online->Runner().ExceptionMessage() << ReadFile(log);
    EXPECT_TRUE(fs::exists(target));
    // The command log shows that the service was asked for this very file, so the restored list
    // cannot have come from a local backup.
    EXPECT_NE(service.File("commands.log").find("pre_restore_backup ./Weekly.zcb"), std::string::npos);
    EXPECT_NE(ReadFile(log).find("Task: Requesting auto-restore..."), std::string::npos) << ReadFile(log);
    EXPECT_EQ(ReadFile(log).find("There was an auto-restore problem."), std::string::npos) << ReadFile(log);
}

// Fetch and restore-auto-backup-as on a list on a server and on a local list
// whose path holds a colon: each brings the service's copy back whole, in
// the list's own place, and opens it there.
TEST_F(OnlineCommandsTest, FetchAndTheAutoBackupRestoreReachAServedListAndAColonPath)
{
    ASSERT_TRUE(TFirebirdServer::Available()) << "firebird3.0-server is not installed";
    StartPythonWindow();
    TFirebirdServer server;
    SetConfigString("User.Multiuser.User", "SYSDBA");
    SetConfigString("User.Multiuser.Password", server.Password());
    modules.list.CloseList();
    const std::string colonPath = modules.home / "Issue 3: March/Weekly.zcl";
    fs::create_directories(fs::path(colonPath).parent_path());
    // The served name reaches the file through the server. The other path has a colon inside a
    // folder name, which must not be taken for the separator between host and path in a Firebird
    // connection string.
    const struct {
        const char* kind;
        std::string name;
    } lists[] = {
        {"served", server.Name(RestoreTestList(server.File("Weekly.zcl")))},
        {"colon path", CopyTestFile(listPath, colonPath)},
    };
    for (const auto& list : lists) {
        SCOPED_TRACE(list.kind);
        // The service's copy, locked; the list went on after it was made.
        modules.list.OpenList(list.name);
        ASSERT_TRUE(modules.list.IsListOpen());
        SetConfigBool("List.Support.Locked", true);
        // The copy is made while WhenSent is empty and Locked is true. WhenSent is then changed in
        // the local list alone, so reading it back empty later proves that the list was really
        // replaced.
        SetConfigString("List.Support.WhenSent", "");
        fs::create_directories(service.dir + "/spool/5/support");
        ASSERT_EQ(modules.list.BackupListTo(service.dir + "/spool/5/support/Weekly.zcb"), bsBackupOK);
        fs::create_directories(service.dir + "/spool/1/backups");
        // The second pass finds the first pass's file here, and copy_file would throw without the
        // overwrite option.
        fs::copy_file(service.dir + "/spool/5/support/Weekly.zcb", service.dir + "/spool/1/backups/Weekly.zcb",
                      fs::copy_options::overwrite_existing);
        SetConfigString("List.Support.WhenSent", "only the local list");
        modules.list.CloseList();

        EXPECT_TRUE(FetchListFromVextorial(*online, list.name))
            << online->Runner().ExceptionMessage() << Lines(online->StatusDialog());
        ASSERT_TRUE(modules.list.IsListOpen());
        EXPECT_EQ(modules.list.GetListPath(), list.name);
        // The copy was made locked, so an unlocked list means the fetch cleared the lock after
        // bringing the copy back. The restore below leaves it set.
        EXPECT_FALSE(GetConfigBool("List.Support.Locked"));
        EXPECT_EQ(GetConfigString("List.Support.WhenSent"), "");
        // The fetch wiped the marker, so it is set again to let the restore be proved in the same
        // way.
        SetConfigString("List.Support.WhenSent", "only the local list");
        modules.list.CloseList();

        const std::string log = modules.home / "restore.log";
        EXPECT_TRUE(online->ListRestoreTask("Weekly.zcb", list.name, "Restoring AutoBackup...", log, false))
            << online->Runner().ExceptionMessage() << ReadFile(log);
        ASSERT_TRUE(modules.list.IsListOpen()) << ReadFile(log);
        EXPECT_EQ(modules.list.GetListPath(), list.name);
        EXPECT_TRUE(GetConfigBool("List.Support.Locked"));  // as the copy was made
        EXPECT_EQ(GetConfigString("List.Support.WhenSent"), "");
        modules.list.CloseList();
    }
    // No temporary or set-aside file may remain beside the list after the fetch and the restore.
    EXPECT_EQ(Listing(fs::path(colonPath).parent_path().string()), "Weekly.zcl\n");
}

// A fetch over a list another program has open: refused with the reason,
// the list as it was, locked, and the service's copy kept for another try.
TEST_F(OnlineCommandsTest, AFetchOverAListAnotherProgramHasOpenChangesNothing)
{
    SetConfigBool("List.Support.Locked", true);
    fs::create_directories(service.dir + "/spool/5/support");
    ASSERT_EQ(modules.list.BackupListTo(service.dir + "/spool/5/support/Weekly.zcb"), bsBackupOK);
    SetConfigString("List.Support.WhenSent", "only the local list");
    modules.list.CloseList();
    // The list does not open again while the other program has it, as the main window reports.
    online->Runner().SetOpenListHandler([this](const std::string& path, bool, QWidget*, bool, bool, bool) {
        try {
            modules.list.OpenList(path);
        } catch (const std::exception&) {
            return false;
        }
        return true;
    });
    {
        // The inner block bounds the other program's session. It has to end before the list is
        // opened again below to read its settings.
        IsqlSession other(listPath, "embedded");
        other.Send("select count(*) from RDB$DATABASE;");
        // The fetch must not start until the other session really holds the file, or it could
        // succeed and the test would prove nothing.
        ASSERT_TRUE(other.HoldsSoon(listPath));
        EXPECT_FALSE(FetchListFromVextorial(*online, listPath));
        EXPECT_NE(online->Runner().ExceptionMessage().find(
                      "The list " + listPath + " is open in a program (this one or another), so it was not replaced."),
                  std::string::npos)
            << online->Runner().ExceptionMessage();
    }
    EXPECT_EQ(Listing(modules.home / "lists"), "Weekly.zcl\n");
    EXPECT_EQ(Spool("support"), "Weekly.zcb\n");
    // Whether the refused fetch leaves the list open is not part of this test, so both states are
    // accepted.
    if (!modules.list.IsListOpen())
        modules.list.OpenList(listPath);
    EXPECT_TRUE(GetConfigBool("List.Support.Locked"));
    // The service's copy was made before this marker was set, so finding it shows that the local
    // list was not replaced.
    EXPECT_EQ(GetConfigString("List.Support.WhenSent"), "only the local list");
}

// get-backup-list: the listing of site 1's automatic backups is saved and
// the task succeeds; a service that cannot be reached fails it and saves
// nothing.
TEST_F(OnlineCommandsTest, TheBackupListingIsSavedOrTheTaskFails)
{
    fs::create_directories(service.dir + "/spool/1/backups");
    // Plain text is enough because the file is only listed here, not restored.
    service.Write("spool/1/backups/Weekly.zcb", "backup");
    const struct {
        const char* name;
        bool reachable;
        bool succeeds;
    } cases[] = {{"reachable", true, true}, {"unknown host key", false, false}};
    // The reachable case has to come first: the known-hosts setting changed for the second case is
    // not put back between passes.
    for (const auto& c : cases) {
        if (!c.reachable)
            SetConfigString("Machine.Services.SecureComm.KnownHosts", modules.home / "empty_known_hosts");
        // Each pass gets its own file name, otherwise the listing saved by the first would make
        // the second look as if it had saved one.
        const std::string listing = modules.home / (std::string("listing-") + (c.reachable ? "1" : "2"));
        // With the last argument true, the first one is the path the listing is written to, not
        // the name of a backup to restore.
        EXPECT_EQ(online->ListRestoreTask(listing, "", "Fetching autobackup list...", "", true), c.succeeds) << c.name;
        EXPECT_EQ(fs::exists(listing), c.succeeds) << c.name;
        if (c.succeeds) {
            EXPECT_EQ(ReadFile(listing).rfind("Weekly.zcb\t", 0), 0u) << ReadFile(listing);
        }
    }
}

TEST(SendListWithOthers, ASecondProgramOnTheListWarnsAndNothingIsSent)
{
    ASSERT_TRUE(TFirebirdServer::Available()) << "firebird3.0-server is not installed";
    App();
    ListModules modules;
    AnsweredBoxes boxes;
    onlinetest::TServiceStandIn service(modules.home / "service");
    service.Configure();
    TFirebirdServer server;
    const std::string file = RestoreTestList(server.File("Shared.zcl"));
    SetConfigString("User.Multiuser.User", "SYSDBA");
    SetConfigString("User.Multiuser.Password", server.Password());
    modules.list.OpenList(server.Name(file));
    ASSERT_TRUE(modules.list.IsListOpen());
    TVxOnlineService online(nullptr);
    IsqlSession isql(server.Name(file), server.Password());
    // The second connection takes a moment to be counted. The loop waits at most 100 times 100 ms,
    // about 10 seconds, then goes on and lets the checks below fail.
    for (int tries = 0; tries < 100 && modules.list.GetConnectedUserCount() < 2; ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(SendListToVextorial(online));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text,
              "Other users are connected to the list. Send List to Vextorial requires no other connections.");
    // The service was never reached, and the heartbeat runs again.
    const std::string commands = fs::exists(service.dir + "/commands.log") ? service.File("commands.log") : "";
    // A log that does not exist is read as empty, since a service that was not contacted may not
    // have written one.
    EXPECT_EQ(commands.find("send"), std::string::npos) << commands;
    EXPECT_FALSE(fs::exists(service.dir + "/spool/5/support"));
    EXPECT_EQ(online.Heartbeat().Tag(), 0);
    modules.list.CloseList();
}

}  // namespace
