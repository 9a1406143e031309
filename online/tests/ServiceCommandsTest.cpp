// The main window's service commands against the service stand-in: the web
// update check only for authorised lists, the offer's Stop Asking, the claim,
// Send Log Files with its archive, and Service List from its information
// messages through the audit to the end the verb's run takes.
#include "online/tasks/TVxOnlineCommands.h"
#include "online/tasks/TVxOnlineService.h"
#include "online/tasks/TVxServiceCommands.h"

#include "foundation/system/VxFileUtil.h"
#include "foundation/system/VxUserData.h"
#include "foundation/text/VxDateTime.h"
#include "online/dialogs/TPdgWebUpdate.h"
#include "platform/python/VxPython.h"
#include "session/backup/VxListBackups.h"
#include "session/python/TPfmPythonReport.h"

#include "ServiceStandIn.h"
#include "session/tests/SessionListSupport.h"
#include "session/tests/NewTestList.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace sessiontest;
namespace fs = std::filesystem;

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The order of the members matters, because they are initialised in the order they stand: App()
// first, then modules, whose home folder gives both the service's directory and listPath. online
// starts empty and is filled in SetUp, once the service is configured. The counters record what
// the window callbacks were asked to do.
class ServiceCommandsTest : public ::testing::Test {
protected:
    QApplication& app = App();
    ListModules modules;
    AnsweredBoxes boxes;
    onlinetest::TServiceStandIn service{modules.home / "service"};
    std::unique_ptr<TVxOnlineService> online;
    std::string listPath = modules.home / "lists/Weekly.zcl";
    int exits = 0, loggerStops = 0, loggerStarts = 0;

    void SetUp() override
    {
        // The servicing's export runs on the task window's engine.
        if (!PfmPythonReport) {
            // PfmPythonReport is a global that outlives the fixture, so the engine and the report
            // are set up once and later tests in the same process find them ready.
            PythonEngine();
            PfmPythonReport = new TPfmPythonReport(VX_PROGRAM_DIR);
        }
        TPVxUserData().SetRunMode(TPVxUserData::rmOff);
        service.Configure();
        online = std::make_unique<TVxOnlineService>(nullptr);
        online->Runner().SetHideStatusWhenDone(true);
        // The runner reaches the list only through these two handlers. They act on the fixture's
        // own modules.list, so a test can look at that list afterwards and see whether a command
        // left it open or closed.
        online->Runner().SetCloseListHandler([this](bool) { modules.list.CloseList(); });
        online->Runner().SetOpenListHandler([this](const std::string& path, bool, QWidget*, bool, bool, bool) {
            modules.list.OpenList(path);
            return true;
        });
        // The window's actions are only counted here, so a command that asks for the program's
        // exit does not end the test process.
        online->Window.Exit = [this] { ++exits; };
        online->Window.ShutDownLogger = [this] { ++loggerStops; };
        online->Window.RestartLogger = [this] { ++loggerStarts; };
        // A fatal failure in SetUp keeps the test body from running, so no test works on a list
        // that was not made.
        ASSERT_EQ(sessiontest::NewTestList(modules.list, listPath), listPath);
        modules.list.OpenList(listPath);
        // The number 12 ties the tests together: the authorisation lines name it, and the commands
        // that reach the service carry it, as in "check_web_updates 12 0 0". It is set after
        // OpenList, with the test list already open.
        SetConfigInt("List.ID", 12);
    }
    void TearDown() override
    {
        // The online service goes first, while the list and the counters that its handlers capture
        // still exist. The list is closed only if it is open, since a command may have closed it
        // on the way.
        online.reset();
        if (modules.list.IsListOpen()) modules.list.CloseList();
        // The run mode is not part of the fixture, and one test turns it On, so it is put back for
        // whatever runs next.
        TPVxUserData().SetRunMode(TPVxUserData::rmOff);
    }
    // A log that does not exist reads as empty text, so a test can assert that nothing was sent
    // without first checking for the file.
    std::string Commands() const { return fs::exists(service.dir + "/commands.log") ? service.File("commands.log") : ""; }
    std::string InfoLog() const { return fs::exists(service.dir + "/info.log") ? service.File("info.log") : ""; }
    std::string Support() const
    {
        const std::string folder = service.dir + "/spool/5/support";
        return fs::exists(folder) ? Listing(folder) : std::string();
    }
    // Matches the beginning of the text against every box shown so far in the test, not only the
    // latest, so a box from an earlier step also counts.
    bool BoxSaid(const std::string& start) const
    {
        for (const auto& box : boxes.Shown())
            if (box.text.rfind(start, 0) == 0) return true;
        return false;
    }
    // The service's lines, as the heartbeat works them off.
    void Messages(const std::string& lines)
    {
        // The queue is worked until ProcessNextMessage returns false, so all the given lines have
        // taken effect when the helper returns.
        online->Messages().AddLines(lines);
        while (online->Messages().ProcessNextMessage(nullptr)) {}
    }
    // The next modal dialog's button, pressed once it is up.
    static void PressInWebUpdate(QPushButton* TPdgWebUpdate::*button)
    {
        // The timer fires only when an event loop runs, which is the dialog's own, so this must be
        // called before the call that opens the dialog. The button is given as a pointer to member
        // because the dialog does not exist yet. If another kind of modal widget is up, nothing is
        // pressed.
        QTimer::singleShot(0, [button] {
            if (auto* dialog = dynamic_cast<TPdgWebUpdate*>(QApplication::activeModalWidget()))
                (dialog->*button)->click();
        });
    }
};

TEST_F(ServiceCommandsTest, OnlyAnAuthorisedListIsCheckedAndTheCheckTimeAdvancesEitherWay)
{
    TVxHeartbeat& heartbeat = online->Heartbeat();
    heartbeat.SetLastWebCheck(0);
    // The list's ID is 12 and the line allows 7 and 120. A plain text search would find "12"
    // inside "120", so this shows that whole IDs are compared.
    Messages("Authorized for Web Site Updates for: 7,120\n");
    EXPECT_FALSE(CheckWebUpdates(*online));
    EXPECT_FALSE(Has(Commands(), "check_web_updates"));
    // Times are counted in days, so 1.0 / 1440 is one minute: the check time must have moved from
    // 0 to within the last minute, although nothing was sent.
    EXPECT_GT(heartbeat.LastWebCheck(), WorkingNow() - 1.0 / 1440);
    EXPECT_FALSE(heartbeat.WebCheckRunning());
    EXPECT_EQ(heartbeat.Tag(), 0);

    // Back to 0, so that the later assertion proves this second check advanced the time and does
    // not just see the value the first one left.
    heartbeat.SetLastWebCheck(0);
    Messages("Authorized for Web Site Updates for: 7,12\n");
    service.Write("answers/check_web_updates", "NEW SUBSCRIBERS: 3\nNEW PAYMENTS: 2\n");
    EXPECT_TRUE(CheckWebUpdates(*online)) << online->Runner().ExceptionMessage();
    EXPECT_TRUE(Has(Commands(), "check_web_updates 12 0 0")) << Commands();
    EXPECT_GT(heartbeat.LastWebCheck(), WorkingNow() - 1.0 / 1440);
    EXPECT_FALSE(heartbeat.WebCheckRunning());
    EXPECT_EQ(heartbeat.Tag(), 0);
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(ServiceCommandsTest, StopAskingEndsTheOffersUntilTheUserClaimsTheList)
{
    TVxHeartbeat& heartbeat = online->Heartbeat();
    Messages("NEW SUBSCRIBERS: 3\nNEW PAYMENTS: 2\n");
    PressInWebUpdate(&TPdgWebUpdate::btnStopAsking);
    // True means that the offer was made, not that it was accepted: Stop Asking gives true as
    // well, yet no fetch command follows.
    EXPECT_TRUE(online->OfferWebUpdates());
    EXPECT_TRUE(heartbeat.IgnoreWebUpdate());
    EXPECT_FALSE(online->Messages().areWebCountsGood);
    EXPECT_FALSE(Has(Commands(), "fetch_web_updates"));
    // The counts were used: no second offer.
    EXPECT_FALSE(online->OfferWebUpdates());
    EXPECT_EQ(heartbeat.Tag(), 0);

    // The claim asks first; No changes nothing.
    boxes.answer = [](const vxui::MessageBoxRequest&) { return int(vxui::mrNo); };
    EXPECT_FALSE(ClaimWebUpdates(*online));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Are you sure you want to claim web updates for Weekly.zcl (ListID:12) on this machine?");
    EXPECT_EQ(boxes.Shown()[0].defaultResult, int(vxui::mrNo));
    EXPECT_TRUE(heartbeat.IgnoreWebUpdate());

    boxes.answer = [](const vxui::MessageBoxRequest&) { return int(vxui::mrYes); };
    // The check time is set to now so that the assertion after the claim can tell that the claim
    // itself moved it back, by about kWebCheckDays.
    heartbeat.SetLastWebCheck(WorkingNow());
    EXPECT_TRUE(ClaimWebUpdates(*online)) << online->Runner().ExceptionMessage();
    EXPECT_TRUE(Has(Commands(), "claim_web_updates 12"));
    EXPECT_FALSE(heartbeat.IgnoreWebUpdate());
    EXPECT_TRUE(BoxSaid("You have successfully claimed web updates for Weekly.zcl (ListID:12) on this machine."));
    // The next check comes at the next steady tick.
    EXPECT_LT(heartbeat.LastWebCheck(), WorkingNow() - TVxHeartbeat::kWebCheckDays + 1.0 / 1440);
    EXPECT_EQ(heartbeat.Tag(), 0);
}

TEST_F(ServiceCommandsTest, AnAcceptedOfferFetchesTheWebUpdatesAndPostsThem)
{
    int posted = 0;
    online->Window.PostWebPayments = [&posted] { ++posted; };
    // One count above zero is enough for an offer: here there is one subscriber and no payment.
    Messages("NEW SUBSCRIBERS: 1\nNEW PAYMENTS: 0\n");
    PressInWebUpdate(&TPdgWebUpdate::btnOK);
    EXPECT_TRUE(online->OfferWebUpdates());
    EXPECT_TRUE(Has(Commands(), "fetch_web_updates 12 0 0")) << Commands();
    EXPECT_EQ(posted, 1);
    EXPECT_FALSE(online->Heartbeat().IgnoreWebUpdate());
    EXPECT_EQ(online->Heartbeat().Tag(), 0);
}

TEST_F(ServiceCommandsTest, ATerminatedWorkerIsReplacedByTheNextCommand)
{
    // Nothing in the test starts a new worker. The next command has to do it by itself, and
    // Terminated() is false again afterwards.
    online->TerminateSecureComm();
    Messages("Authorized for Web Site Updates for: 12\n");
    EXPECT_TRUE(CheckWebUpdates(*online)) << online->Runner().ExceptionMessage();
    EXPECT_TRUE(Has(Commands(), "check_web_updates 12")) << Commands();
    EXPECT_FALSE(online->Runner().Terminated());
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST(WebUpdateDialog, CaptionAndCountsAndTheThreeButtons)
{
    // This test has no fixture, and Qt needs the application object before any widget is built.
    App();
    TPdgWebUpdate dialog;
    dialog.ListID = 12;
    dialog.ListName = "Weekly.zcl";
    dialog.NewSubCount = 3;
    dialog.NewPayCount = 2;
    dialog.FormShow();
    EXPECT_EQ(dialog.GroupBox1->title().toStdString(), "Download Web Updates for Weekly.zcl (ID:12");
    EXPECT_EQ(dialog.Edit1->text().toStdString(), "3");
    EXPECT_EQ(dialog.Edit2->text().toStdString(), "2");
    struct TCase {
        QPushButton* button;
        int result;
        bool stopAsking;
    } cases[] = {{dialog.btnOK, QDialog::Accepted, false},
                 {dialog.btnCancel, QDialog::Rejected, false},
                 {dialog.btnStopAsking, QDialog::Rejected, true}};
    // Cancel and Stop Asking both make Execute return false, so the StopAsking flag is the only
    // thing that tells them apart. Each click is queued before Execute, which blocks until the
    // dialog closes.
    for (const TCase& c : cases) {
        QTimer::singleShot(0, c.button, &QPushButton::click);
        EXPECT_EQ(dialog.Execute(), c.result == QDialog::Accepted);
        EXPECT_EQ(dialog.StopAsking, c.stopAsking);
    }
}

TEST(LogFilesArchive, NameAndTheFilesItHolds)
{
    EXPECT_EQ(LogFilesArchiveName(EncodeDateTime(2025, 5, 17, 9, 15, 2, 250)), "log-files-2025-05-17T09.15.02.250.txt.bz2");
    TempHome folder;
    for (const char* name : {"b.log", "a.log", "run.zsl", "CodeTrace.txt", "crash.elf", "x-vextorial.roriravidev.1",
                             "notes.txt", "sub/c.log"})
        folder.Write(name, "x");
    std::vector<std::string> names;
    for (const std::string& file : CollectLogFiles(folder.path())) names.push_back(fs::path(file).filename());
    // The order is not the order of writing: b.log was written first but comes after a.log.
    // CodeTrace.txt is taken while notes.txt is not, so the .txt extension alone does not qualify
    // a file, and sub/c.log shows that subfolders are not searched.
    EXPECT_EQ(names, (std::vector<std::string> {"crash.elf", "x-vextorial.roriravidev.1", "CodeTrace.txt", "run.zsl",
                                                "a.log", "b.log"}));
}

TEST_F(ServiceCommandsTest, LogFilesGoToTheServiceAndTheArchiveIsDeletedEvenWhenTheSendingFails)
{
    const std::string folder = GetProgramTempDir();
    std::ofstream(folder + "/roriravidev.log") << "a line\n";
    // Counts the archives still lying in the temporary folder; each comparison adds 1 when the
    // name begins with "log-files-" and 0 otherwise.
    auto archives = [&folder] {
        int count = 0;
        for (const auto& entry : fs::directory_iterator(folder))
            count += entry.path().filename().string().rfind("log-files-", 0) == 0;
        return count;
    };
    EXPECT_TRUE(SendLogFiles(*online)) << online->Runner().ExceptionMessage();
    EXPECT_TRUE(Has(Support(), "log-files-")) << Support();
    EXPECT_EQ(archives(), 0);
    EXPECT_EQ(loggerStops, 1);
    EXPECT_EQ(loggerStarts, 1);

    service.Write("answers/pre_send_support", "REFUSED\n");
    EXPECT_FALSE(SendLogFiles(*online));
    EXPECT_EQ(archives(), 0);
    // One start came from the successful sending and one from the refused one: the logger is
    // started again even when the sending fails.
    EXPECT_EQ(loggerStarts, 2);
    // The Help menu's command says that the sending failed, and why.
    EXPECT_FALSE(SendLogFilesCommand(*online));
    EXPECT_TRUE(BoxSaid("The log files were not sent to Vextorial.\r\n\n"));
    EXPECT_EQ(online->Heartbeat().Tag(), 0);
}

TEST_F(ServiceCommandsTest, ServicingWithoutAPluginNamesNoneAndTheVerbsRunEndsAfterIt)
{
    // This makes the command believe it runs for the verb, which is why exactly one exit is
    // expected at the end.
    online->Window.ServiceListVerbRunning = [] { return true; };
    EXPECT_TRUE(ServiceListCommand(*online)) << online->Runner().ExceptionMessage();
    EXPECT_TRUE(Has(InfoLog(), "Starting List Servicing for " + listPath + " with optional task plugin (None).")) << InfoLog();
    EXPECT_TRUE(Has(InfoLog(), "Backing up list " + listPath + " prior to servicing"));
    EXPECT_TRUE(Has(Commands(), "service_file")) << Commands();
    EXPECT_TRUE(BoxSaid("List servicing was successful."));
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(online->Heartbeat().Tag(), 0);
}

// The servicing closes the list and opens it again on the way: another
// opening is refused with the servicing named while the list is closed and
// after it is open again, and lets in once the servicing has ended.
TEST_F(ServiceCommandsTest, TheServicingHoldsTheListToItselfWhileItClosesAndOpensItAgain)
{
    // Gives the reason why another opening of the same list would be refused, or empty text when
    // it would be let in.
    auto anotherOpening = [this] { return AnotherOpeningsRefusal(listPath, modules.list); };
    std::vector<std::string> refusals;
    // These handlers replace the ones from SetUp and also try another opening at the two moments
    // that matter, just after the close and just after the reopening. Exactly two refusals
    // therefore mean one close and one reopening.
    online->Runner().SetCloseListHandler([&](bool) {
        modules.list.CloseList();
        refusals.push_back(anotherOpening());
    });
    online->Runner().SetOpenListHandler([&](const std::string& path, bool, QWidget*, bool, bool, bool) {
        modules.list.OpenList(path);
        refusals.push_back(anotherOpening());
        return true;
    });
    online->Window.ServiceListVerbRunning = [] { return true; };
    ASSERT_TRUE(ServiceListCommand(*online)) << online->Runner().ExceptionMessage();
    ASSERT_EQ(refusals.size(), 2u);
    for (const std::string& refusal : refusals)
        EXPECT_EQ(refusal.rfind("List Servicing is under way on this list (started by ", 0), 0u) << refusal;
    EXPECT_EQ(anotherOpening(), "");
}

TEST_F(ServiceCommandsTest, TheServicingsFilesGoWhateverItsOutcome)
{
    // The servicing's export (.txt), the export's log and the fetched
    // results in the program's temporary folder; its backup with the
    // program's own backups, in their lasting folder.
    const std::string folder = GetProgramTempDir();
    const std::string backups = ListBackupsFolder();
    // The temporary folder is searched at its top level only, the backups folder with all its
    // subfolders.
    auto servicingPaths = [&] {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(folder))
            if (Has(entry.path().filename().string(), "service-list")) found.push_back(entry.path());
        for (const auto& entry : fs::recursive_directory_iterator(backups))
            if (Has(entry.path().filename().string(), "service-list")) found.push_back(entry.path());
        return found;
    };
    auto servicingFiles = [&] {
        std::string found;
        for (const fs::path& file : servicingPaths()) found += file.filename().string() + "\n";
        return found;
    };
    online->Window.ServiceListVerbRunning = [] { return true; };
    ASSERT_TRUE(ServiceListCommand(*online)) << online->Runner().ExceptionMessage();
    // A serviced list keeps its backup as a local autobackup, nothing else.
    const std::string kept = servicingFiles();
    EXPECT_TRUE(Has(kept, ".zcb")) << kept;
    EXPECT_FALSE(Has(kept, ".txt") || Has(kept, ".log")) << kept;
    if (!modules.list.IsListOpen()) modules.list.OpenList(listPath);
    EXPECT_NE(modules.list.FindLatestBackup(lbkServiceList), "") << "the kept backup is the list's own";
    // The backup kept by the successful run is removed, since the failing runs below expect no
    // servicing file at all and would otherwise trip over it.
    for (const fs::path& file : servicingPaths()) fs::remove(file);

    struct Failure {
        const char* command;
        const char* answer;
    } failures[] = {
        {"service_file", "Traceback (most recent call last):\n"},  // the service fails on the export
        {"pre_send_service_file", "REFUSED\n"},                     // the service takes no export
    };
    for (const Failure& failure : failures) {
        SCOPED_TRACE(failure.command);
        service.Write(std::string("answers/") + failure.command, failure.answer);
        // The run before may have left the list closed, and each servicing needs it open to start
        // with.
        if (!modules.list.IsListOpen()) modules.list.OpenList(listPath);
        EXPECT_FALSE(ServiceListCommand(*online));
        // Unlike after a success, the backup must be gone too, not just the export and its log.
        EXPECT_EQ(servicingFiles(), "");
        // The prepared answer is taken away again so that the next case fails for its own reason
        // only.
        fs::remove(service.dir + "/answers/" + failure.command);
    }
}

// A list whose file name holds ESC: no name of it can be typed into the
// service's shell. Service List (which sends information messages before
// its task) and Send List (which makes a backup before its task) refuse it
// with the reason before anything connects, sends or is made.
TEST_F(ServiceCommandsTest, AListNameThatCannotBeSentIsRefusedBeforeAnyConnection)
{
    // The escape \x1b ends at the "l", which is no hexadecimal digit, so the name is "Week", ESC,
    // "ly.zcl". A letter from a to f in that place would be read as part of the number.
    const std::string escaped = modules.home / "lists/Week\x1bly.zcl";
    modules.list.CloseList();
    ASSERT_EQ(sessiontest::NewTestList(modules.list, escaped), escaped);
    modules.list.OpenList(escaped);
    ASSERT_TRUE(modules.list.IsListOpen());
    const auto connections = [this] {
        const std::string log = service.File("sshd.log");
        int count = 0;
        for (std::size_t at = log.find("Connection from"); at != std::string::npos; at = log.find("Connection from", at + 1))
            ++count;
        return count;
    };
    // Backups anywhere in the user's home (the data folder, the temporary folder).
    const auto backups = [this] {
        std::string found;
        for (const auto& entry : fs::recursive_directory_iterator(modules.home.path()))
            if (entry.path().extension() == ".zcb") found += entry.path().string() + "\n";
        return found;
    };
    // Taken after the list is made and opened, so any difference later comes from the commands
    // under test.
    const std::string backupsBefore = backups();
    // Each refusal names the file that the command would have sent, not the list itself: the .txt
    // export for Service List and the .zcb backup for Send List. ESC is shown as ^[ in the
    // message.
    const struct {
        const char* command;
        std::function<bool()> run;
        std::string told;
    } commands[] = {
        {"Service List", [this] { return ServiceListCommand(*online); },
         "List servicing was not started: The name \"Week^[ly.txt\" holds a control character (Ctrl-[) and cannot "
         "be sent to Vextorial."},
        {"Send List", [this] { return SendListToVextorial(*online); },
         "The list was not sent to Vextorial: The name \"Week^[ly.zcb\" holds a control character (Ctrl-[) and "
         "cannot be sent to Vextorial."},
    };
    online->Window.ServiceListVerbRunning = [] { return true; };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.command);
        EXPECT_FALSE(c.run());
        EXPECT_TRUE(BoxSaid(c.told)) << (boxes.Shown().empty() ? "" : boxes.Shown().back().text);
        EXPECT_EQ(connections(), 0);
        EXPECT_EQ(InfoLog(), "");
        EXPECT_EQ(Commands(), "");
        EXPECT_EQ(backups(), backupsBefore);
        // A refusal leaves the list open, which also lets the second command run on the same list.
        EXPECT_TRUE(modules.list.IsListOpen());
    }
    EXPECT_EQ(exits, 1);  // the verb's run ends
    EXPECT_EQ(online->Heartbeat().Tag(), 0);
}

TEST_F(ServiceCommandsTest, AFailedAuditCancelsTheServicingAndSendsTheLogFilesUnlessSupportSaysGoOn)
{
    SetConfigBool("List.Audit.Run", true);
    // The payment points to address 999999 and is written straight into the list's database; this
    // is what the audit fails on.
    ExecSql(listPath, {"insert into TBL_PAYMENT (ADDRESS_ID, DESCRIPTION) values (999999, 'lost')"});
    EXPECT_FALSE(ServiceListCommand(*online));
    EXPECT_TRUE(Has(InfoLog(), "List audit for " + listPath + " failed. List servicing cancelled.")) << InfoLog();
    EXPECT_FALSE(Has(Commands(), "service_file"));
    EXPECT_TRUE(BoxSaid("List servicing failed. You should try again later."));
    EXPECT_TRUE(Has(Support(), "log-files-")) << Support();
    // ServiceListVerbRunning is not set in this test, so the failed servicing asks for no exit.
    EXPECT_EQ(exits, 0);

    // The On run mode asks; No ends it as a servicing that did not succeed.
    TPVxUserData().SetRunMode(TPVxUserData::rmOn);
    // Only the audit question is answered No. Other boxes get OK, so the outcome hangs on that one
    // answer.
    boxes.answer = [](const vxui::MessageBoxRequest& box) {
        return box.text == "The list audit failed. Do you want to service your list anyway?" ? int(vxui::mrNo)
                                                                                             : int(vxui::mrOk);
    };
    EXPECT_FALSE(ServiceListCommand(*online));
    EXPECT_TRUE(BoxSaid("The list audit failed. Do you want to service your list anyway?"));
    // The command log keeps growing over both runs, so this covers the first servicing as well as
    // the second.
    EXPECT_FALSE(Has(Commands(), "service_file"));
    EXPECT_EQ(online->Heartbeat().Tag(), 0);
}

}  // namespace
