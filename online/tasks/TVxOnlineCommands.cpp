#include "online/tasks/TVxOnlineCommands.h"

#include "base/VxCalendar.h"
#include "foundation/forms/VxStatusDialog.h"
#include "foundation/system/TvxLogger.h"
#include "foundation/system/VxUserData.h"
#include "foundation/text/VxDateTime.h"
#include "online/tasks/TVxOnlineService.h"
#include "online/tasks/VxCommandSteps.h"
#include "platform/ui/MessageBox.h"
#include "session/backup/TPdmBackup.h"
#include "session/list/TPdmList.h"
#include "session/list/TPdmUser.h"
#include "session/list/VxMainConfig.h"
#include "session/seams/VxWindowSeams.h"

#include <QApplication>

#include <chrono>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

bool SendListToVextorial(TVxOnlineService& service)
{
    THeartbeatHold pause(service.Heartbeat());
    LogCommand("User " + CommandUserName() + " chose Tools > Send List to Vextorial");
    if (!dmList || !dmList->IsListOpen()) return false;
    // Checked before the backup is made for it.
    if (!NamesSendable({TutSecureComm::SentListName(dmList->GetListFileName())},
                       "The list was not sent to Vextorial: "))
        return false;
    if (dmList->GetConnectedUserCount() >= 2) {
        vxui::MessageDlg("Other users are connected to the list. Send List to Vextorial requires no other connections.",
                         vxui::MsgDlgType::mtWarning, vxui::mbOK);
        return false;
    }
    TPVxStatusDialog& dialog = service.StatusDialog();
    ShowTaskDialog(dialog, "Backing up list before sending to Vextorial...");
    const int status = dmList->BackupList(lbkSendList, "", false);
    const std::string backup = dmList->GetLastBackupFile();
    bool sent = false;
    if (status != bsBackupOK) {
        LogCommand("The backup for sending the list to Vextorial failed. Reason: " + TPdmBackup::StatusText(status) + ".",
                   TLogLevel::Error);
    } else if (!backup.empty()) {
        // An empty name: the support run modes skip the backup, and nothing is sent.
        TutSecureComm& runner = service.Runner();
        runner.SetForceReconnect(false);
        runner.SetKeepStatusOpen(TPVxUserData().IsDebugOrTest());
        runner.SetArgument(backup);
        // Made only to be sent: a backup the service did not get goes, also
        // when the sending or its report throws.
        struct TDropUnsent {
            const std::string& file;
            const bool& sent;
            ~TDropUnsent()
            {
                std::error_code ignored;
                if (!sent) fs::remove(file, ignored);
            }
        } drop {backup, sent};
        sent = service.RunTask(&TutSecureComm::SendList);
        ReportTaskError(runner, "SecureComm.SendList: ", TErrorModes::DebugOrTest, true);
    }
    dialog.hide();
    return sent;
}

std::string LastAutoBackupOfList()
{
    if (!dmList || !dmList->IsListOpen()) return {};
    // The last backup of this run, when it is this list's own (the run may
    // have made it of another list); else the newest of the list's own.
    const std::string last = dmList->GetLastBackupFile();
    if (dmList->IsOwnBackup(last))
        return last;
    std::string newest;
    TDateTime newestTime = 0;
    for (int kind = lbkCloseIssue; kind <= lbkRevertedRoriravidev; ++kind) {
        const std::string found = dmList->FindLatestBackup(static_cast<TListBackupKind>(kind));
        if (found.empty()) continue;
        const TDateTime time = FileTime(found);
        if (newest.empty() || time > newestTime) {
            newest = found;
            newestTime = time;
        }
    }
    return newest;
}

bool SendLastAutoBackup(TVxOnlineService& service)
{
    const std::string backup = LastAutoBackupOfList();
    if (backup.empty()) {
        vxui::MessageDlg("There are no local autobackups for \"" + GetConfigString("List.Name") + "\" (List ID:" +
                             std::to_string(GetConfigInt("List.ID")) + ").",
                         vxui::MsgDlgType::mtWarning, vxui::mbOK);
        return false;
    }
    const std::string question =
        "Are you sure you want to replace your Vextorial autobackup with the following local autobackup?\r\n\n" +
        fs::path(backup).filename().string() + "\r\nFrom " + DateTimeToStrUS(FileTime(backup));
    if (vxui::MessageDlg(question, vxui::MsgDlgType::mtInformation, vxui::mbYesNo) != vxui::mrYes) return false;
    LogCommand("Sending autobackup " + backup);
    THeartbeatHold pause(service.Heartbeat());
    TutSecureComm& runner = service.Runner();
    runner.SetForceReconnect(false);
    runner.SetKeepStatusOpen(TPVxUserData().IsTest());
    runner.SetArgument(backup);
    const bool sent = service.RunTask(&TutSecureComm::SendAutoBackup);
    ShowMainWindowNoListPanel();
    RefreshMainWindowState();
    service.StatusDialog().hide();
    TPVxUserData user;
    if (!user.IsUnattendedOrBurnTest()) {
        if (runner.Error() && user.IsTest() && !runner.ErrorWasDisplayed()) {
            const std::string message = runner.ExceptionMessage();
            vxui::MessageDlg(message.empty() ? "Unknown send last autobackup exception."
                                             : "Send last autobackup exception: " + message,
                             vxui::MsgDlgType::mtError, vxui::mbCancel);
        } else if (service.StatusDialog().GetIsCancelled()) {
            vxui::MessageDlg("Either you cancelled sending the last autobackup or an error occurred during sending.",
                             vxui::MsgDlgType::mtWarning, vxui::mbOK);
        }
    }
    return sent;
}

bool RestoreListFromVextorial(TVxOnlineService& service)
{
    THeartbeatHold pause(service.Heartbeat());
    LogCommand("User " + CommandUserName() + " chose File > Restore List from Vextorial");
    TPVxStatusDialog& dialog = service.StatusDialog();
    ShowTaskDialog(dialog, "Restoring list from Vextorial...");
    TutSecureComm& runner = service.Runner();
    runner.SetForceReconnect(false);
    runner.SetKeepStatusOpen(TPVxUserData().IsDebugOrTest());
    runner.SetArgument("");
    // On the maker's support machine the restore acts as site 1.
    const bool supportSite = GetConfigInt("User.SiteID") == GetConfigInt("Machine.Services.SupportSiteID");
    runner.SetTargetSiteID(supportSite ? 1 : 0);
    const bool restored = service.RunTask(&TutSecureComm::ListRestore);
    runner.SetTargetSiteID(0);
    RefreshMainWindowState();
    dialog.hide();
    ReportTaskError(runner, "SecureComm.RestoreAutoBackup: ", TErrorModes::DebugOrTest, true);
    return restored;
}

namespace {

// A locked list's task error, reported as the run mode asks and logged as
// critical when it is shown.
void ReportLockedListError(TutSecureComm& runner, const std::string& prefix, TErrorModes modes)
{
    if (ReportTaskError(runner, prefix, modes, false))
        LogCommand(prefix + runner.ExceptionMessage(), TLogLevel::Critical);
}

}  // namespace

bool FetchListFromVextorial(TVxOnlineService& service, const std::string& listName)
{
    THeartbeatHold pause(service.Heartbeat());
    LogCommand("User " + CommandUserName() + " chose to fetch " + listName + " from Vextorial");
    TPVxStatusDialog& dialog = service.StatusDialog();
    ShowTaskDialog(dialog, "Fetching list from Vextorial...");
    TutSecureComm& runner = service.Runner();
    runner.SetForceReconnect(false);
    runner.SetKeepStatusOpen(TPVxUserData().IsDebugOrTest());
    runner.SetArgument(listName);
    const bool fetched = service.RunTask(&TutSecureComm::ListFetch);
    dialog.hide();
    ReportLockedListError(runner, "SecureComm.FetchList: ", TErrorModes::Test);
    return fetched;
}

bool CancelListAtVextorial(TVxOnlineService& service, bool verbRunning)
{
    THeartbeatHold pause(service.Heartbeat());
    LogCommand("User " + CommandUserName() + " chose to cancel the support request of the list");
    TPVxStatusDialog& dialog = service.StatusDialog();
    ShowTaskDialog(dialog, "Canceling list from Vextorial...");
    TutSecureComm& runner = service.Runner();
    runner.SetForceReconnect(false);
    runner.SetKeepStatusOpen(TPVxUserData().IsDebugOrTest());
    const bool cancelled = service.RunTask(&TutSecureComm::ListCancel);
    dialog.hide();
    if (!verbRunning) ReportLockedListError(runner, "SecureComm.CancelList: ", TErrorModes::DebugOrTest);
    return cancelled;
}
