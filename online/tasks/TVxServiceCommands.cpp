#include "online/tasks/TVxServiceCommands.h"

#include "foundation/forms/VxStatusDialog.h"
#include "foundation/system/VxFileUtil.h"
#include "foundation/system/VxUserData.h"
#include "foundation/text/VxDateTime.h"
#include "foundation/text/VxStrUtil.h"
#include "online/dialogs/TPdgWebUpdate.h"
#include "online/tasks/TVxOnlineService.h"
#include "online/tasks/VxCommandSteps.h"
#include "platform/fb/TVxFBDatabase.h"
#include "platform/os/System.h"
#include "platform/ui/MessageBox.h"
#include "session/backup/TPdmBackup.h"
#include "session/list/TListHold.h"
#include "session/list/TPdmList.h"
#include "session/list/VxMainConfig.h"
#include "session/python/VxListAudit.h"
#include "session/seams/TVxStatusDialogProgress.h"
#include "platform/ui/EventWait.h"

#include <QApplication>

#include <algorithm>
#include <filesystem>
#include <fnmatch.h>
#include <optional>

namespace fs = std::filesystem;

namespace {

constexpr int kTimerInterval = TVxHeartbeat::kSteadyInterval;

bool ListOpen() { return dmList && dmList->IsListOpen(); }

std::string ListFileName() { return ListOpen() ? dmList->GetListFileName() : std::string(); }

std::string ListID() { return std::to_string(GetConfigInt("List.ID")); }

void Step(const std::function<void()>& step)
{
    if (step) step();
}

// Waits with the window alive (the heartbeat is held meanwhile).
void Wait(int milliseconds) { vxui::ProcessEventsFor(milliseconds); }

// The web check running flag, cleared however the command ends.
class TWebCheckRun {
public:
    explicit TWebCheckRun(TVxHeartbeat& heartbeat) : heartbeat_(heartbeat) { heartbeat_.SetWebCheckRunning(true); }
    ~TWebCheckRun() { heartbeat_.SetWebCheckRunning(false); }
    TWebCheckRun(const TWebCheckRun&) = delete;
    TWebCheckRun& operator=(const TWebCheckRun&) = delete;

private:
    TVxHeartbeat& heartbeat_;
};

// The highest web payment and subscriber identifiers this list already holds.
void ReadLastWebIDs(int& lastPay, int& lastSub)
{
    lastPay = lastSub = 0;
    if (!ListOpen()) return;
    const bool started = !dmList->ibtList.InTransaction();
    if (started) dmList->ibtList.StartTransaction();
    auto highest = [](const char* sql) {
        TVxFBQuery& query = dmList->Query("fbQuery");
        query.SetSQL(sql);
        query.ExecQuery();
        const int value = query.Eof() || query.Fields(0).IsNull() ? 0 : query.Fields(0).AsInteger();
        query.Close();
        return value;
    };
    try {
        lastPay = highest("select max(new_payment_id) as LastNewPayID from new_payments;");
        lastSub = highest("select max(new_subscriber_id) as LastNewSubID from new_subscribers;");
    } catch (...) {
        if (started) dmList->ibtList.Rollback();
        throw;
    }
    if (started) dmList->ibtList.Rollback();
}

void SetWebTask(TutSecureComm& runner, bool withLastIDs)
{
    runner.SetForceReconnect(false);
    runner.SetKeepStatusOpen(false);
    runner.SetWebListID(GetConfigInt("List.ID"));
    if (withLastIDs) {
        int lastPay = 0, lastSub = 0;
        ReadLastWebIDs(lastPay, lastSub);
        runner.SetLastNewPayID(lastPay);
        runner.SetLastNewSubID(lastSub);
    }
}

// Hides the progress dialog and brings the window back.
void ReturnWindow(TVxOnlineService& service)
{
    service.StatusDialog().hide();
    Step(service.Window.ReturnWindow);
}

bool RunConfiguredTaskPlugin(TVxOnlineService& service, const std::string& key, const std::string& activity)
{
    if (service.Window.RunConfiguredTaskPlugin) return service.Window.RunConfiguredTaskPlugin(key, activity, true);
    return Trim(GetConfigString(key)).empty();
}

bool SupportRunMode()
{
    const int mode = TPVxUserData().GetRunMode();
    return mode == TPVxUserData::rmOn || mode == TPVxUserData::rmBurnTest || TPVxUserData().IsDebugOrTest();
}

}  // namespace

// ---------------------------------------------------------------- web updates

bool CheckWebUpdates(TVxOnlineService& service)
{
    TVxHeartbeat& heartbeat = service.Heartbeat();
    TWebCheckRun running(heartbeat);
    TPutMessages& messages = service.Messages();
    if (!ListOpen() || IndexOfString(ListID(), messages.AuthWebSubLists()) < 0) {
        heartbeat.SetLastWebCheck(WorkingNow());
        return false;
    }
    THeartbeatHold pause(heartbeat);
    messages.areWebCountsGood = false;
    const std::string task = "Checking for Web Updates for " + ListFileName() + " (ListID:" + ListID() + ")...";
    LogCommand(task);
    ShowTaskDialog(service.StatusDialog(), task);
    TutSecureComm& runner = service.Runner();
    SetWebTask(runner, true);
    service.RunTask(&TutSecureComm::CheckWebUpdate);
    Step(service.Window.RefreshWindowState);
    ReturnWindow(service);
    ReportTaskError(runner, "SecureComm.CheckWebUpdate: ", TErrorModes::Test, false);
    heartbeat.SetLastWebCheck(WorkingNow());
    return true;
}

bool FetchWebUpdates(TVxOnlineService& service)
{
    TVxHeartbeat& heartbeat = service.Heartbeat();
    TWebCheckRun running(heartbeat);
    THeartbeatHold pause(heartbeat);
    TPutMessages& messages = service.Messages();
    bool accepted = false;
    if (ListOpen()) {
        TPdgWebUpdate dialog(service.StatusDialog().parentWidget());
        dialog.ListID = GetConfigInt("List.ID");
        dialog.ListName = ListFileName();
        dialog.NewSubCount = messages.NewSubCount();
        dialog.NewPayCount = messages.NewPayCount();
        accepted = dialog.Execute();
        if (!accepted) {
            heartbeat.SetIgnoreWebUpdate(dialog.StopAsking);
            heartbeat.SetLastWebCheck(WorkingNow());
        }
    }
    if (!accepted) return false;
    messages.areWebCountsGood = false;
    ShowTaskDialog(service.StatusDialog(), "Downloading Web Updates...");
    Step(service.Window.HideNoListPanel);
    TutSecureComm& runner = service.Runner();
    SetWebTask(runner, true);
    const bool fetched = service.RunTask(&TutSecureComm::FetchWebUpdate);
    Step(service.Window.PostWebPayments);
    if (ListOpen()) Step(service.Window.ResetFrames);
    Step(service.Window.RefreshWindowState);
    Step(service.Window.ShowNoListPanel);
    ReturnWindow(service);
    ReportTaskError(runner, "SecureComm.DownloadWebUpdate: ", TErrorModes::Test, false);
    heartbeat.SetLastWebCheck(WorkingNow());
    return fetched;
}

bool ClaimWebUpdates(TVxOnlineService& service)
{
    TVxHeartbeat& heartbeat = service.Heartbeat();
    TWebCheckRun running(heartbeat);
    if (!ListOpen()) return false;
    const std::string list = ListFileName() + " (ListID:" + ListID() + ")";
    if (vxui::MessageDlgWithDefault("Are you sure you want to claim web updates for " + list + " on this machine?",
                                    vxui::MsgDlgType::mtInformation, vxui::mbYesNo, vxui::mrNo) != vxui::mrYes)
        return false;
    LogCommand("User " + CommandUserName() + " chose to claim web updates for " + list + ".");
    THeartbeatHold pause(heartbeat);
    service.Messages().areWebCountsGood = false;
    heartbeat.SetIgnoreWebUpdate(false);
    ShowTaskDialog(service.StatusDialog(), "Claiming Web Updates...");
    TutSecureComm& runner = service.Runner();
    SetWebTask(runner, false);
    service.RunTask(&TutSecureComm::ClaimWebUpdate);
    ReturnWindow(service);
    ReportTaskError(runner, "SecureComm.ClaimWebUpdate: ", TErrorModes::Test, false);
    if (!runner.GetSucceeded()) return false;
    vxui::MessageDlg("You have successfully claimed web updates for " + list + " on this machine.",
                     vxui::MsgDlgType::mtInformation, vxui::mbOK);
    // The next steady tick checks for the list's web updates.
    heartbeat.SetLastWebCheck(WorkingNow() - TVxHeartbeat::kWebCheckDays);
    return true;
}

// ---------------------------------------------------------------- log files

std::string LogFilesArchiveName(TDateTime when)
{
    std::string name = "log-files-" + DateTimeToISO(when) + ".txt.bz2";
    std::replace(name.begin(), name.end(), ':', '.');
    return name;
}

std::vector<std::string> CollectLogFiles(const std::string& folder)
{
    std::vector<std::string> files;
    for (const char* mask : {"*.elf", "*-vextorial.roriravidev*", "CodeTrace.txt", "*.zsl", "*.log"}) {
        std::vector<std::string> matching;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder, error))
            if (entry.is_regular_file() && ::fnmatch(mask, entry.path().filename().c_str(), 0) == 0)
                matching.push_back(entry.path().string());
        std::sort(matching.begin(), matching.end());
        for (const std::string& file : matching)
            if (std::find(files.begin(), files.end(), file) == files.end()) files.push_back(file);
    }
    return files;
}

bool SendLogFiles(TVxOnlineService& service)
{
    LogCommand("User " + CommandUserName() + " chose Help > Send Log Files to Vextorial.");
    Step(service.Window.ShutDownLogger);
    // The logger comes back and the dialog goes on every road.
    struct TAfterSending {
        TVxOnlineService& service;
        ~TAfterSending()
        {
            Step(service.Window.RestartLogger);
            service.StatusDialog().hide();
        }
    } after {service};
    const std::string folder = GetProgramTempDir();
    const std::vector<std::string> files = CollectLogFiles(folder);
    const std::string archive = folder + "/" + LogFilesArchiveName(WorkingNow());
    TPVxStatusDialog& dialog = service.StatusDialog();
    ShowTaskDialog(dialog, "Compressing log files to send to Vextorial.");
    TVxStatusDialogProgress progress(dialog);
    if (!dmBackup || !dmBackup->CompressFiles(files, archive, &progress)) return false;
    return SendFileToService(service, archive);
}

bool SendLogFilesCommand(TVxOnlineService& service)
{
    if (SendLogFiles(service)) return true;
    TutSecureComm& runner = service.Runner();
    const TPVxStatusDialog* dialog = runner.GetStatusDialog();
    // The user's Cancel needs no word (a failed step also counts as
    // cancelled to the runner, so its dialog is asked).
    if (service.StatusDialog().GetIsCancelled() || (dialog && dialog->GetIsCancelled())) return false;
    // The last line the sending wrote (its failure), else what it raised.
    std::string reason = runner.ExceptionMessage();
    if (dialog) {
        const std::vector<std::string> lines = dialog->GetLines();
        if (!lines.empty()) reason = lines.back();
    }
    vxui::MessageDlg("The log files were not sent to Vextorial." + (reason.empty() ? "" : "\r\n\n" + reason),
                     vxui::MsgDlgType::mtError, vxui::mbOK);
    return false;
}

bool SendFileToService(TVxOnlineService& service, const std::string& file)
{
    THeartbeatHold pause(service.Heartbeat());
    Wait(2 * kTimerInterval);
    ShowTaskDialog(service.StatusDialog(), "Sending file " + file + " to Vextorial...");
    Wait(500);
    TutSecureComm& runner = service.Runner();
    runner.SetForceReconnect(true);
    runner.SetKeepStatusOpen(TPVxUserData().IsDebugOrTest());
    runner.SetArgument(file);
    bool sent = false;
    try {
        sent = service.RunTask(&TutSecureComm::FileSend);
    } catch (...) {
        std::error_code ignored;
        if (fs::path(file).filename().string().rfind("log-files-", 0) == 0) fs::remove(file, ignored);
        throw;
    }
    service.StatusDialog().hide();
    Step(service.Window.FocusFinder);
    Step(service.Window.ReturnWindow);
    ReportTaskError(runner, "SecureComm.SendFile: ", TErrorModes::DebugOrTest, true);
    // A log-files archive exists only to be sent.
    if (fs::path(runner.GetArgument()).filename().string().rfind("log-files-", 0) == 0) {
        std::error_code ignored;
        fs::remove(runner.GetArgument(), ignored);
    }
    return sent;
}

// ---------------------------------------------------------------- info log

bool SendInfoLog(TVxOnlineService& service, const std::string& text)
{
    TutSecureComm& runner = service.Runner();
    TPVxStatusDialog* former = runner.GetStatusDialog();
    TPVxStatusDialog dialog(service.StatusDialog().parentWidget());
    dialog.SetTask("Sending Info Log Message...");
    dialog.SetIsCancelled(false);
    if (QWidget* owner = dialog.parentWidget()) dialog.move(owner->geometry().center() - dialog.rect().center());
    struct TRestore {
        TutSecureComm& runner;
        TPVxStatusDialog* former;
        ~TRestore()
        {
            runner.OnCompletion = nullptr;
            runner.SetStatusDialog(former);
        }
    } restore {runner, former};
    runner.SetStatusDialog(&dialog);
    runner.SetArgument("");
    runner.SetInfoLogText(text);
    runner.SetForceReconnect(false);
    runner.SetKeepStatusOpen(TPVxUserData().IsTest());
    dialog.SetThreadedCall(true);
    service.ReadUserSettings();
    bool done = false;
    runner.OnCompletion = [&done, &dialog](TVxThreadRunner&) {
        done = true;
        dialog.done(TVxThreadRunner::ModalResultOk);
    };
    RunWithModalForm(dialog, runner, [&runner] { runner.InfoLog(); });
    // The runner may hide the dialog, which ends the modal wait, before
    // its task has ended.
    vxui::ProcessEventsWhile([&done] { return !done; });
    const bool cancelled = dialog.GetIsCancelled();
    dialog.hide();
    return !cancelled;
}

// ---------------------------------------------------------------- service list

namespace {

// The end of a servicing: the outcome reported, the log files sent after a
// failure, the verb's run ended.
bool FinishListService(TVxOnlineService& service, bool taskRan)
{
    Step(service.Window.ShowNoListPanel);
    Step(service.Window.RefreshWindowState);
    ReturnWindow(service);
    TutSecureComm& runner = service.Runner();
    const bool succeeded = taskRan && runner.GetSucceeded();
    TPVxUserData user;
    if (!user.IsUnattendedOrBurnTest()) {
        const std::string later =
            " You should try again later. You may still be able to close your issue and print your reports if you "
            "choose not to try again now.\r\n\nYour log files will be sent to Vextorial for diagnostic purposes when "
            "this dialog closes.";
        if (taskRan && runner.Error() && user.IsTest() && !runner.ErrorWasDisplayed()) {
            const std::string message = runner.ExceptionMessage();
            const std::string text =
                message.empty() ? "Unknown list servicing exception." : "List servicing exception: " + message;
            LogCommand(text, TLogLevel::Error);
            vxui::MessageDlg(text, vxui::MsgDlgType::mtError, vxui::mbCancel);
        } else if (succeeded) {
            if (RunConfiguredTaskPlugin(service, "List.TaskPlugin.RunAfter.ListServicing", "List Servicing")) {
                LogCommand("List servicing was successful.");
                vxui::MessageDlg("List servicing was successful.", vxui::MsgDlgType::mtInformation, vxui::mbOK);
            } else {
                const std::string text = "List servicing was successful while the attempt to run the task plugin " +
                                         GetConfigString("List.TaskPlugin.RunAfter.ListServicing") +
                                         " afterwards was not.";
                LogCommand(text, TLogLevel::Warning);
                vxui::MessageDlg(text, vxui::MsgDlgType::mtWarning, vxui::mbOK);
            }
        } else if (service.StatusDialog().GetIsCancelled()) {
            // Only the user's Cancel is a cancel: the runner counts a failed
            // connection as cancelled too.
            const std::string text = "List servicing was cancelled." + later;
            LogCommand(text, TLogLevel::Error);
            vxui::MessageDlg(text, vxui::MsgDlgType::mtWarning, vxui::mbOK);
            SendLogFiles(service);
        } else {
            const std::string text = "List servicing failed." + later;
            LogCommand(text, TLogLevel::Error);
            vxui::MessageDlg(text, vxui::MsgDlgType::mtError, vxui::mbOK);
            SendLogFiles(service);
        }
    }
    if (service.Window.ServiceListVerbRunning && service.Window.ServiceListVerbRunning())
        Step(service.Window.Exit);
    else
        Step(service.Window.ResetFrames);
    return succeeded;
}

}  // namespace

bool PruneBeforeServicing(TVxOnlineService& service)
{
    return service.Window.PruneRecords ? service.Window.PruneRecords(true) : true;
}

TListServicing ServiceListBeforeClose(TVxOnlineService& service, const std::string& backupFile,
                                      TPVxStatusDialog& dialog)
{
    TutSecureComm& runner = service.Runner();
    // The runner's own dialog and the window's panel come back however it ends.
    struct TRestore {
        TVxOnlineService& service;
        TutSecureComm& runner;
        TPVxStatusDialog* former;
        ~TRestore()
        {
            runner.OnCompletion = nullptr;
            runner.SetStatusDialog(former);
            Step(service.Window.ShowNoListPanel);
        }
    } restore {service, runner, runner.GetStatusDialog()};
    Step(service.Window.HideNoListPanel);
    runner.SetStatusDialog(&dialog);
    runner.SetArgument(backupFile);
    runner.SetForceReconnect(false);
    runner.SetKeepStatusOpen(TPVxUserData().IsTest());
    dialog.SetThreadedCall(true);
    service.ReadUserSettings();
    if (ListOpen()) LogCommand("Servicing list " + dmList->GetListPath());
    bool done = false;
    runner.OnCompletion = [&done, &dialog](TVxThreadRunner&) {
        done = true;
        dialog.done(TVxThreadRunner::ModalResultOk);
    };
    RunWithModalForm(dialog, runner, [&runner] { runner.FastListService(); });
    // Closing the dialog ends the modal wait before the task has ended.
    vxui::ProcessEventsWhile([&done] { return !done; });
    dialog.hide();
    TListServicing outcome;
    outcome.succeeded = runner.GetSucceeded() && !runner.Error();
    // The runner counts a failed connection as cancelled: only the user's Cancel is one.
    outcome.cancelled = dialog.GetIsCancelled();
    outcome.undisplayedError = runner.Error() && !runner.ErrorWasDisplayed();
    outcome.errorMessage = runner.ExceptionMessage();
    return outcome;
}

namespace {

// Holds the open list to the servicing: it closes the list and opens it
// again on the way, and no one else may open it meanwhile. False, and the
// reason logged and shown, when the hold's connection cannot be made.
bool HoldForServicing(std::optional<TListHold>& hold)
{
    try {
        hold.emplace(dmList->dbcList, TListHolder {"List Servicing", CommandUserName(), vxos::HostName(), WorkingNow()});
        return true;
    } catch (const EVxException& e) {
        const std::string text = std::string("List servicing was not started: ") + e.what();
        LogCommand(text, TLogLevel::Error);
        vxui::MessageDlg(text, vxui::MsgDlgType::mtError, vxui::mbOK);
        return false;
    }
}

}  // namespace

bool ServiceListCommand(TVxOnlineService& service)
{
    THeartbeatHold pause(service.Heartbeat());
    // From the count of the other users to the update's commit.
    std::optional<TListHold> hold;
    // Its information messages connect before the servicing task would
    // refuse a name: the names are checked first.
    if (!ListOpen() ||
        !NamesSendable(TutSecureComm::ListServiceNames(dmList->GetListFileName()), "List servicing was not started: ") ||
        !HoldForServicing(hold) || !dmList->WarnOtherUsersConnected("service list")) {
        hold.reset();
        // A verb's run ends here too: nobody is there to end it.
        if (service.Window.ServiceListVerbRunning && service.Window.ServiceListVerbRunning())
            Step(service.Window.Exit);
        return false;
    }
    Wait(2 * kTimerInterval);
    TPVxStatusDialog& dialog = service.StatusDialog();
    ShowTaskDialog(dialog, "Servicing list " + ListFileName() + "...");
    Step(service.Window.HideNoListPanel);
    Wait(125);
    const std::string path = dmList->GetListPath();

    // 3. The information message and the plug-in before servicing.
    const std::string before = GetConfigString("List.TaskPlugin.RunBefore.ListServicing");
    bool ok = SendInfoLog(service, "Starting List Servicing for " + path + " with optional task plugin " +
                                       (before.empty() ? "(None)" : before) + ".");
    if (ok)
        ok = RunConfiguredTaskPlugin(service, "List.TaskPlugin.RunBefore.ListServicing", "List Servicing");
    else
        dialog.SetIsCancelled(true);

    // 4. Pruning, outside the support run modes.
    if (ok && GetConfigBool("List.Prune.Automatic") && !SupportRunMode()) {
        const std::string text = "Pruning list " + path + " prior to servicing";
        LogCommand(text);
        SendInfoLog(service, text);
        ok = service.Window.PruneRecords ? service.Window.PruneRecords(true) : true;
        if (!ok) dialog.SetIsCancelled(true);
        Wait(125);
    }

    // 5. A shared single-user list in a support run mode skips the audit.
    const bool singleUser = !TVxFBDatabase::IsRemoteName(path);
    const bool skipAudit = singleUser && SupportRunMode() && (path.rfind("\\\\", 0) == 0 || path.rfind("//", 0) == 0);

    // 6. The audit.
    if (ok && !skipAudit) {
        SetConfigString("List.Batch Name", "Service List");
        dmList->NewListID();
        const std::string text = "Auditing list " + path + " prior to servicing";
        ok = SendInfoLog(service, text);
        if (ok) {
            LogCommand(text);
            bool passed = false;
            try {
                passed = AuditListForService("");
            } catch (const std::exception& e) {
                LogCommand(e.what(), TLogLevel::Error);
            }
            if (!passed) {
                if (SupportRunMode()) {
                    ok = vxui::MessageDlg("The list audit failed. Do you want to service your list anyway?",
                                          vxui::MsgDlgType::mtWarning, vxui::mbYesNo) == vxui::mrYes;
                } else {
                    SendInfoLog(service, "List audit for " + path + " failed. List servicing cancelled.");
                    ok = false;
                }
            }
        } else {
            dialog.SetIsCancelled(true);
        }
    }

    // 7. The backup the maker services.
    std::string backup;
    if (ok) {
        const std::string text = "Backing up list " + path + " prior to servicing";
        LogCommand(text);
        SendInfoLog(service, text);
        const int status = dmList->BackupList(lbkServiceList, "", true);
        if (status == bsBackupOK) {
            backup = dmList->GetLastBackupFile();
            ok = !backup.empty();
        } else {
            LogCommand("Backup failed. Reason is: " + TPdmBackup::StatusText(status) + ".", TLogLevel::Error);
            ok = false;
        }
    }

    // 8. The servicing itself.
    if (!ok) {
        hold.reset();
        return FinishListService(service, false);
    }
    LogCommand("Servicing list " + path);
    TutSecureComm& runner = service.Runner();
    runner.SetForceReconnect(false);
    runner.SetKeepStatusOpen(TPVxUserData().IsTest());
    runner.SetArgument(backup);
    // A backup the servicing did not take goes with it.
    struct TDropUnserviced {
        const std::string& file;
        bool succeeded = false;
        ~TDropUnserviced()
        {
            std::error_code ignored;
            if (!succeeded) fs::remove(file, ignored);
        }
    } drop {backup};
    service.RunTask(&TutSecureComm::FastListService);
    hold.reset();
    drop.succeeded = FinishListService(service, true);
    return drop.succeeded;
}
