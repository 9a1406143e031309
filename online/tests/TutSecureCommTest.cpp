// The secure-communication runner and its tasks against the service
// stand-in: connecting fetches the messages, the information log reaches
// the service verbatim, the auto-backup's MD5 check, fetching a locked list
// back (whole, or not at all) and cancelling its support request, the
// backup listing, the keep-alive, cancelling and the firewall hint.
#include "online/ptm/TPdgProcessPTM.h"
#include "online/tasks/utMessages.h"
#include "online/tasks/utSecureComm.h"

#include "base/VxCalendar.h"
#include "foundation/forms/VxStatusDialog.h"
#include "platform/fb/TVxFBQuery.h"
#include "session/list/VxMainConfig.h"

#include "ServiceStandIn.h"
#include "session/tests/SessionListSupport.h"
#include "session/tests/NewTestList.h"
#include "platform/ui/EventWait.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <random>

using namespace sessiontest;
using onlinetest::TServiceStandIn;
namespace fs = std::filesystem;

namespace {

std::string Lines(const TPVxStatusDialog& dialog)
{
    std::string text;
    for (const std::string& line : dialog.GetLines())
        text += line + "\n";
    return text;
}

int Occurrences(const std::string& text, const std::string& word)
{
    int count = 0;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++count;
    return count;
}

class SecureCommTest : public ::testing::Test {
protected:
    QApplication& app = App();
    ListModules modules;
    TServiceStandIn service {modules.home / "service"};
    TPVxStatusDialog dialog;
    TPutMessages messages;
    std::unique_ptr<TutSecureComm> runner;
    std::string listPath;

    void SetUp() override
    {
        service.Configure();
        runner = std::make_unique<TutSecureComm>();
        runner->SetStatusDialog(&dialog);
        runner->SetMessages(&messages);
        runner->SetHideStatusWhenDone(true);
        runner->SetCloseListHandler([this](bool) { modules.list.CloseList(); });
        runner->SetOpenListHandler([this](const std::string& path, bool, QWidget*, bool, bool, bool) {
            modules.list.OpenList(path);
            return true;
        });
    }
    void TearDown() override
    {
        runner->Terminate();
        runner->WaitFor();
        runner.reset();
    }

    void Run(void (TutSecureComm::*task)())
    {
        bool done = false;
        runner->OnCompletion = [&done](TVxThreadRunner&) { done = true; };
        runner->SetMethod([this, task] { ((*runner).*task)(); });
        vxui::ProcessEventsWhile([&done] { return !done; });
    }
    std::string Commands() const { return service.File("commands.log"); }

    // A list Weekly.zcl in the data folder, open.
    void MakeList()
    {
        listPath = modules.home / "lists/Weekly.zcl";
        ASSERT_EQ(sessiontest::NewTestList(modules.list, listPath), listPath);
        modules.list.OpenList(listPath);
    }
    bool LockedFlag()
    {
        modules.list.OpenList(listPath);
        const bool locked = GetConfigBool("List.Support.Locked");
        return locked;
    }
};

TEST_F(SecureCommTest, ConnectingFetchesMessagesAndQueuesOnlyRealOnes)
{
    runner->SetInfoLogText("hello");
    Run(&TutSecureComm::InfoLog);
    EXPECT_FALSE(runner->Error()) << runner->ExceptionMessage();
    EXPECT_TRUE(runner->GetHasConnected());
    EXPECT_EQ(messages.Count(), 0);
    EXPECT_NE(Lines(dialog).find("There were no messages."), std::string::npos);

    service.Write("messages.txt", "CDS 12 Renew now\nNEW SUBSCRIBERS: 3\n");
    Run(&TutSecureComm::InfoLog);
    EXPECT_GT(messages.Count(), 2);
    while (messages.ProcessNextMessage(nullptr)) {}
    EXPECT_EQ(messages.GetCommandLines(12), std::vector<std::string>{"Renew"});
    EXPECT_EQ(messages.NewSubCount(), 3);
    EXPECT_NE(Lines(dialog).find("Message(s) received:"), std::string::npos);
}

TEST_F(SecureCommTest, AnInformationLogTextArrivesVerbatimAndRunsNothing)
{
    const std::string marker = modules.home / "ran";
    const std::string text = "a | b < c > d $(touch " + marker + ") ; e 'f' \"g\" \\h `touch " + marker +
                             "` & * ~ # !x\nnext";
    runner->SetInfoLogText(text);
    Run(&TutSecureComm::InfoLog);
    EXPECT_FALSE(runner->Error()) << runner->ExceptionMessage();
    std::string expected = text;
    expected.replace(expected.find('\n'), 1, " ");
    EXPECT_EQ(service.File("info.log"), expected + "\n");
    EXPECT_FALSE(Exists(marker));
}

TEST_F(SecureCommTest, AWrongMd5SendsTheAutoBackupTwiceAndFails)
{
    MakeList();
    const std::string backup = modules.home / "Weekly.zcb";
    ASSERT_EQ(modules.list.BackupListTo(backup), bsBackupOK);
    runner->SetArgument(backup);
    Run(&TutSecureComm::SendAutoBackup);
    EXPECT_FALSE(runner->GetFailed());
    EXPECT_EQ(ReadFile(service.dir + "/spool/5/backups/Weekly.zcb"), ReadFile(backup));
    EXPECT_NE(Lines(dialog).find("Auto-backup completed."), std::string::npos);

    service.Write("answers/post_send_backup", "The MD5 sum is: 0123456789abcdef0123456789abcdef\nBACKED UP\n");
    const int before = Occurrences(Commands(), "post_send_backup");
    Run(&TutSecureComm::SendAutoBackup);
    EXPECT_TRUE(runner->GetFailed());
    EXPECT_EQ(Occurrences(Commands(), "post_send_backup") - before, 2) << Commands() << Lines(dialog);
    EXPECT_NE(Lines(dialog).find("The local MD5 sum does not match the auto-backup."), std::string::npos);
}

TEST_F(SecureCommTest, AFetchedListReplacesTheLockedOneWholeAndOpensUnlocked)
{
    // The service's copy was made while the list was locked, before the
    // local list went on (its WhenSent only the local one has).
    MakeList();
    SetConfigBool("List.Support.Locked", true);
    std::filesystem::create_directories(service.dir + "/spool/5/support");
    ASSERT_EQ(modules.list.BackupListTo(service.dir + "/spool/5/support/Weekly.zcb"), bsBackupOK);
    SetConfigString("List.Support.WhenSent", "only the local list");
    modules.list.CloseList();
    runner->SetArgument("C:\\Lists\\Weekly.zcl");
    Run(&TutSecureComm::ListFetch);
    EXPECT_FALSE(runner->Error()) << runner->ExceptionMessage();
    EXPECT_NE(Lines(dialog).find("Acknowledged that Weekly.zcl was fetched."), std::string::npos) << Lines(dialog);
    EXPECT_TRUE(modules.list.IsListOpen());
    EXPECT_FALSE(LockedFlag());
    EXPECT_EQ(GetConfigString("List.Support.WhenSent"), "");
    EXPECT_NE(GetConfigString("List.Support.WhenFetched"), "");
    // Nothing left beside the list, and the service keeps no copy.
    EXPECT_EQ(Listing(modules.home / "lists"), "Weekly.zcl\n");
    EXPECT_FALSE(Exists(service.dir + "/spool/5/support/Weekly.zcb"));
    EXPECT_NE(Commands().find("pre_fetch_support ./Weekly.zcb"), std::string::npos);
    EXPECT_NE(Commands().find("post_fetch_support ./Weekly.zcb"), std::string::npos);
}

// A refused request, a transfer that breaks and a copy that is not a whole
// list backup: the list stays as it was, locked, with nothing beside it.
TEST_F(SecureCommTest, AFetchThatFailsLeavesTheListAsItWas)
{
    struct Case {
        const char* name;
        std::function<void(const std::string& backup)> service;  // given a whole backup of the list
        bool raises;  // a copy that arrived but is no whole list
        const char* line;
    };
    const std::vector<Case> cases = {
        {"refused", [](const std::string&) {}, false, "There was a problem with requesting Weekly.zcl from Vextorial."},
        {"broken transfer",
         [this](const std::string&) { service.Write("answers/pre_fetch_support", "FETCH\n"); }, false, nullptr},
        {"cut short",
         [this](const std::string& backup) {
             const std::string whole = ReadFile(backup);
             service.Write("spool/5/support/Weekly.zcb", whole.substr(0, whole.size() / 2));
         },
         true, "Unable to restore Weekly.zcl after fetching from Vextorial."},
        {"not a backup",
         [this](const std::string&) { service.Write("spool/5/support/Weekly.zcb", "not a backup"); }, true,
         "Unable to restore Weekly.zcl after fetching from Vextorial."},
        {"another database",
         [this](const std::string&) {
             service.Write("spool/5/support/Weekly.zcb", ReadFile(std::string(VX_PROGRAM_DIR) + "/sysmeta.zcb"));
         },
         true, "Unable to restore Weekly.zcl after fetching from Vextorial."},
    };
    MakeList();
    const std::string backup = modules.home / "Weekly.zcb";
    ASSERT_EQ(modules.list.BackupListTo(backup), bsBackupOK);
    SetConfigBool("List.Support.Locked", true);
    SetConfigString("List.Support.WhenSent", "only the local list");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(service.dir + "/answers/pre_fetch_support");
        c.service(backup);
        modules.list.CloseList();
        runner->SetArgument("Weekly.zcl");
        Run(&TutSecureComm::ListFetch);
        EXPECT_TRUE(runner->IsCancelled() || runner->Error());
        if (c.raises) {
            EXPECT_TRUE(runner->Error());
        }
        if (c.line) {
            EXPECT_NE(Lines(dialog).find(c.line), std::string::npos) << Lines(dialog);
        }
        EXPECT_EQ(Listing(modules.home / "lists"), "Weekly.zcl\n");
        EXPECT_TRUE(LockedFlag());
        EXPECT_EQ(GetConfigString("List.Support.WhenSent"), "only the local list");
    }
}

// Fetch brings back the list that was opened, wherever it lies, and never
// touches another list of the same name in the data folder. The service
// hears that the fetch is done only once the list is replaced and opens:
// a cut copy or a refused request leaves the list locked as it was, and
// the service's copy where it was for another fetch or a cancel.
TEST_F(SecureCommTest, AFetchReplacesTheOpenedListWhereverItIsOrNothing)
{
    enum class Place { DataFolder, Elsewhere, ElsewhereWithNamesake };
    enum class Copy { Good, Cut, Refused };
    const std::string supportCopy = service.dir + "/spool/5/support/Weekly.zcb";
    for (const Place place : {Place::DataFolder, Place::Elsewhere, Place::ElsewhereWithNamesake}) {
        for (const Copy copy : {Copy::Good, Copy::Cut, Copy::Refused}) {
            SCOPED_TRACE("place " + std::to_string(int(place)) + ", copy " + std::to_string(int(copy)));
            std::filesystem::remove_all(modules.home / "lists");
            std::filesystem::remove_all(modules.home / "elsewhere");
            std::filesystem::remove_all(service.dir + "/spool/5/support");
            std::filesystem::create_directories(modules.home / "lists");
            std::filesystem::create_directories(modules.home / "elsewhere");
            listPath = modules.home / (place == Place::DataFolder ? "lists/Weekly.zcl" : "elsewhere/Weekly.zcl");
            ASSERT_EQ(sessiontest::NewTestList(modules.list, listPath), listPath);
            modules.list.OpenList(listPath);
            SetConfigBool("List.Support.Locked", true);
            const std::string backup = modules.home / "sent.zcb";
            ASSERT_EQ(modules.list.BackupListTo(backup), bsBackupOK);
            SetConfigString("List.Support.WhenSent", "only the local list");
            modules.list.CloseList();
            std::string namesake;
            if (place == Place::ElsewhereWithNamesake)
                namesake = modules.home.Write("lists/Weekly.zcl", "another list of the same name");
            const std::string whole = ReadFile(backup);
            if (copy == Copy::Good)
                service.Write("spool/5/support/Weekly.zcb", whole);
            if (copy == Copy::Cut)
                service.Write("spool/5/support/Weekly.zcb", whole.substr(0, whole.size() / 2));
            const std::string commandsBefore = Commands();

            runner->SetArgument(listPath);
            Run(&TutSecureComm::ListFetch);
            const std::string sent = Commands().substr(commandsBefore.size());
            modules.list.CloseList();

            if (copy == Copy::Good) {
                EXPECT_FALSE(runner->Error()) << runner->ExceptionMessage();
                EXPECT_FALSE(LockedFlag());
                EXPECT_EQ(GetConfigString("List.Support.WhenSent"), "");
                EXPECT_NE(sent.find("post_fetch_support ./Weekly.zcb"), std::string::npos) << sent;
                EXPECT_FALSE(Exists(supportCopy));
            } else {
                EXPECT_TRUE(runner->IsCancelled() || runner->Error());
                EXPECT_TRUE(LockedFlag());
                EXPECT_EQ(GetConfigString("List.Support.WhenSent"), "only the local list");
                EXPECT_EQ(sent.find("post_fetch_support"), std::string::npos) << sent;
                EXPECT_EQ(Exists(supportCopy), copy == Copy::Cut);
            }
            modules.list.CloseList();
            if (!namesake.empty()) {
                EXPECT_EQ(ReadFile(namesake), "another list of the same name");
                EXPECT_EQ(Listing(modules.home / "lists"), "Weekly.zcl\n");
            }
            EXPECT_EQ(Listing(fs::path(listPath).parent_path().string()), "Weekly.zcl\n");
        }
    }
}

TEST_F(SecureCommTest, ACancelledRequestUnlocksTheListAndTheServiceDropsItsCopy)
{
    MakeList();
    SetConfigBool("List.Support.Locked", true);
    service.Write("spool/5/support/Weekly.zcb", "the list sent");
    Run(&TutSecureComm::ListCancel);
    EXPECT_FALSE(runner->IsCancelled()) << Lines(dialog);
    EXPECT_NE(Lines(dialog).find("Support for Weekly.zcl has been canceled at Vextorial."), std::string::npos);
    EXPECT_TRUE(modules.list.IsListOpen());
    EXPECT_FALSE(LockedFlag());
    EXPECT_NE(GetConfigString("List.Support.WhenCancelled"), "");
    EXPECT_FALSE(Exists(service.dir + "/spool/5/support/Weekly.zcb"));
    EXPECT_NE(Commands().find("cancel_support ./Weekly.zcb"), std::string::npos) << Commands();
}

TEST_F(SecureCommTest, ACancelTheServiceRefusesKeepsTheListLockedAndOpensItAgain)
{
    MakeList();
    SetConfigBool("List.Support.Locked", true);
    Run(&TutSecureComm::ListCancel);
    EXPECT_TRUE(runner->IsCancelled());
    EXPECT_NE(Lines(dialog).find("There was a problem canceling support for Weekly.zcl at Vextorial."),
              std::string::npos);
    EXPECT_TRUE(modules.list.IsListOpen());
    EXPECT_TRUE(LockedFlag());
    EXPECT_EQ(GetConfigString("List.Support.WhenCancelled"), "");
}

TEST_F(SecureCommTest, TheBackupListingIsSavedForAChoice)
{
    service.Write("spool/5/backups/Weekly Daily 2026-12-01 1.zcb", "x");
    const std::string listing = modules.home / "listing.txt";
    runner->SetArgument(listing);
    runner->SetRestoreChoice(true);
    Run(&TutSecureComm::ListRestore);
    // The backups alone: none of the shell's prompt or timing lines.
    const std::string saved = ReadFile(listing);
    EXPECT_EQ(saved.rfind("Weekly Daily 2026-12-01 1.zcb\t", 0), 0u) << saved;
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 1) << saved;
    EXPECT_EQ(saved.substr(saved.size() - 2), "\r\n") << saved;
    EXPECT_NE(Commands().find("list_auto_backups"), std::string::npos);
    EXPECT_EQ(Commands().find("pre_restore_backup"), std::string::npos);
}

// restore-auto-backup-as with a backup name holding Ctrl-U or Ctrl-C: the
// shell's line editor would wipe or abort the line typed so far and run the
// name's rest. The task fails saying why before it connects.
TEST_F(SecureCommTest, ABackupNameWithAControlCharacterIsRefusedAndRunsNothing)
{
    // "touch ran" would make it in the machine's folder.
    const auto ran = [&] {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(service.dir + "/spool"))
            if (entry.path().filename() == "ran") return true;
        return false;
    };
    const struct {
        const char* road;
        std::string name;
        const char* key;
    } cases[] = {
        {"backup", "x\x15touch ran #", "Ctrl-U"},
        {"site backup", "1/x\x03touch ran #", "Ctrl-C"},
    };
    for (const auto& c : cases) {
        runner->SetArgument(c.name);
        runner->SetRestoreBackupName(modules.home / "out.zcl");
        runner->SetTargetSiteID(1);
        Run(&TutSecureComm::ListRestore);
        EXPECT_TRUE(runner->Error()) << c.road;
        EXPECT_NE(runner->ExceptionMessage().find(std::string("holds a control character (") + c.key + ")"),
                  std::string::npos)
            << c.road << ": " << runner->ExceptionMessage();
        // Refused before connecting: the service heard nothing at all.
        EXPECT_EQ(Commands(), "") << c.road;
        EXPECT_FALSE(ran()) << c.road;
        EXPECT_FALSE(Exists(modules.home / "out.zcl")) << c.road;
    }
}

TEST_F(SecureCommTest, AnIdleKeptConnectionSendsAKeepAliveAfterSixtyThousandTicks)
{
    runner->SetKeepConnected(true);
    runner->SetInfoLogText("hello");
    Run(&TutSecureComm::InfoLog);
    TVxSimpleSSH* shell = runner->GetShell();
    ASSERT_NE(shell, nullptr);
    ASSERT_TRUE(shell->IsConnected());
    shell->SetIdleHandler({});  // the test ticks by itself
    int keepAlives = 0;
    shell->OnProgress = [&keepAlives](TVxSimpleSC*, bool&, const std::string& line, int64_t, int64_t) {
        keepAlives += line == "KeepAlive";
    };
    // The idle worker ticked a little already: the first keep-alive comes
    // within 60,000 ticks and starts the count again.
    for (int tick = 0; tick < TutSecureComm::kKeepAliveTicks && keepAlives == 0; ++tick)
        runner->KeepAlive();
    ASSERT_EQ(keepAlives, 1);
    shell->SetCommand("echo Ready");
    shell->SendCommand();
    for (int tick = 1; tick < TutSecureComm::kKeepAliveTicks; ++tick)
        runner->KeepAlive();
    EXPECT_EQ(keepAlives, 1);
    runner->KeepAlive();
    EXPECT_EQ(keepAlives, 2);
    // The keep-alive leaves the task's command and its answer alone.
    EXPECT_NE(shell->GetStringResult().find("Ready"), std::string::npos);
    EXPECT_EQ(shell->GetCommand(), "echo Ready");
}

TEST_F(SecureCommTest, AnUnreachableServiceGivesTheFirewallHint)
{
    SetConfigInt("User.SecureComm.Port", 1);
    runner.reset(new TutSecureComm());
    runner->SetStatusDialog(&dialog);
    runner->SetHideStatusWhenDone(true);
    runner->SetInfoLogText("hello");
    Run(&TutSecureComm::InfoLog);
    EXPECT_TRUE(runner->Error());
    EXPECT_TRUE(runner->IsCancelled());
    EXPECT_NE(Lines(dialog).find(std::string("Unable to connect to Vextorial: ") + kFirewallHint), std::string::npos)
        << Lines(dialog);
}

TEST_F(SecureCommTest, CancellingAPrintToMailTransferStopsTheTask)
{
    std::string data(20 * 1024 * 1024, 'p');
    const std::string file = modules.home.Write("big.ptm", data);
    runner->SetArgument(file);
    runner->SetArchiveReportID(7);
    bool done = false;
    runner->OnCompletion = [&done](TVxThreadRunner&) { done = true; };
    runner->SetMethod([this] { runner->PrintToMail(); });
    vxui::ProcessEventsWhile([&] {
        if (dialog.GetProgress() > 0 && Lines(dialog).find("Sending Print to Mail file") != std::string::npos &&
            !dialog.GetIsCancelled())
            runner->CancelTask();
        return !done;
    });
    EXPECT_TRUE(runner->IsCancelled());
    EXPECT_FALSE(runner->GetSucceeded());
    EXPECT_EQ(Commands().find("process_ptm"), std::string::npos);
}

TEST_F(SecureCommTest, APrintToMailFileIsSentAndProcessed)
{
    const std::string file = modules.home.Write("march.ptm", "%PDF-1.4 report");
    runner->SetArgument(file);
    runner->SetArchiveReportID(31);
    Run(&TutSecureComm::PrintToMail);
    EXPECT_TRUE(runner->GetSucceeded()) << Lines(dialog);
    EXPECT_EQ(ReadFile(service.dir + "/spool/5/ptm/march.ptm"), "%PDF-1.4 report");
    EXPECT_NE(Commands().find("process_ptm 31 ./march.ptm"), std::string::npos) << Commands();
}

// Task > Submit Print to Mail as a new user meets it: two archived
// Print-to-Mail reports marked Process and sent; a third ignored one stays
// out of the list.
TEST_F(SecureCommTest, SubmittingPrintToMailSendsTheMarkedReports)
{
    MakeList();
    {
        TVxFBQuery q(modules.list.dbcList, modules.list.ibtList);
        q.SetSQL("insert into TBL_POSTAL_REP_ARCHIVE (POSTAL_REP_ARCHIVE_ID, CLOSE_DATE, REPORT_TYPE, "
                 "DISPLAY_REPORT_NAME, REPORT_DATA, IGNORE) values (:ID, :CLOSE_DATE, 'SRPF', :NAME, :DATA, :IGNORE)");
        for (int id : {1, 2, 3}) {
            q.ParamByName("ID").SetAsInteger(id);
            q.ParamByName("CLOSE_DATE").SetAsDateTime(EncodeDate(2026, 11, id));
            q.ParamByName("NAME").SetAsString("Print to Mail " + std::to_string(id));
            q.ParamByName("DATA").SetAsBlob("report " + std::to_string(id));
            if (id == 3)
                q.ParamByName("IGNORE").SetAsString("T");
            else
                q.ParamByName("IGNORE").Clear();
            q.ExecQuery();
            q.Close();
        }
        modules.list.ibtList.Commit();
    }
    AnsweredBoxes boxes;
    std::vector<std::string> shown;
    boxes.answer = [&shown](const vxui::MessageBoxRequest& box) {
        shown.push_back(box.text);
        return int(vxui::mrOk);
    };
    TPdgProcessPTM ptm;
    ptm.SetRunner(runner.get());
    ptm.FormActivate();
    ASSERT_EQ(ptm.Rows().size(), 2u);
    for (int row : {0, 1}) {
        ptm.MDBGrid1CellClick(row, TPdgProcessPTM::kProcessWidth / 2);
        EXPECT_EQ(ptm.Rows()[std::size_t(row)].process, "T");
    }
    // Ignoring a marked row clears Process; processing it again clears Ignore.
    ptm.MDBGrid1CellClick(1, TPdgProcessPTM::kProcessWidth + 10);
    EXPECT_EQ(ptm.Rows()[1].process, "F");
    EXPECT_EQ(ptm.Rows()[1].ignore, "T");
    ptm.SetCurrentRow(1);
    ptm.MDBGrid1KeyDown(Qt::Key_Space);
    EXPECT_EQ(ptm.Rows()[1].process, "T");
    EXPECT_EQ(ptm.Rows()[1].ignore, "F");
    ptm.actOKExecute();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Processed 2 of 2 Print to Mail reports.");
    EXPECT_EQ(Occurrences(Commands(), "process_ptm 1 "), 1);
    EXPECT_EQ(Occurrences(Commands(), "process_ptm 2 "), 1);
    TVxFBTransaction read(modules.list.dbcList, TVxFBTransaction::Mode::ReadOnly);
    TVxFBQuery q(modules.list.dbcList, read);
    q.SetSQL("select count(*) from TBL_POSTAL_REP_ARCHIVE where PRINTED_DATE > '2000-01-01'");
    q.ExecQuery();
    EXPECT_EQ(q.Fields(0).AsInteger(), 2);
    q.Close();
    read.Commit();
}

}  // namespace
