// The main window's road to an open list and back: the Open, New, Restore
// and Close List commands, the recent lists, and OpenList with its checks
// (lock, schema, version history), conversions and after-open maintenance.
// Opening messages are gathered in one block and reported at once: logged,
// shown unless a command-line verb runs, and appended to the automation log.
#include "shell/window/TPfmMain.h"

#include "foundation/config/utConfig.h"
#include "foundation/forms/VxMruUnit.h"
#include "foundation/forms/VxStatusDialog.h"
#include "foundation/system/TvxLogger.h"
#include "foundation/system/VxFileUtil.h"
#include "foundation/system/VxUserData.h"
#include "foundation/text/VxDateTime.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/fb/EVxFBError.h"
#include "platform/fb/TVxFBDatabase.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"
#include "platform/ui/MessageBox.h"
#include "reports/engine/definitions/ReadReportDefinition.h"
#include "session/backup/TPdmBackup.h"
#include "session/backup/VxListBackups.h"
#include "session/list/TArchiveRowsDeletion.h"
#include "session/list/TPdmList.h"
#include "session/list/TPdmProgram.h"
#include "session/list/TPdmUser.h"
#include "session/list/VxMainConfig.h"
#include "session/list/VxProgramVersion.h"
#include "session/python/VxListAudit.h"
#include "session/seams/TPdmStatusBar.h"
#include "session/seams/TVxStatusDialogProgress.h"
#include "session/seams/VxNeighbourServices.h"
#include "shell/dialogs/TPdgConnectList.h"
#include "shell/dialogs/TPdgFetchList.h"
#include "shell/start/VxCommandLine.h"
#include "shell/window/VxReportCatalogStamp.h"
#include "shell/window/VxSystemFacts.h"
#include "shell/window/VxVersionHistory.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTabWidget>
#include <QThread>

#include <filesystem>

#include <sys/stat.h>
#include <ctime>

namespace fs = std::filesystem;

namespace {

const char* const kRecentKey = "Software\\Vextorial\\Roriravidev\\";
const char* const kRecentMultiUserKey = "Software\\Vextorial\\Roriravidev\\Multiuser\\";

bool IsUnattended()
{
    return TPVxUserData().IsUnattendedOrBurnTest();
}

bool IsSupport()
{
    return TPVxUserData().IsSupportMode();
}

// The rollback values that a roll-back leaves for the next opening.
constexpr std::pair<const char*, const char*> kRollbackPairs[] = {
    {"List.PostalSort.Periodical.Rollback.MailDate", "List.PostalSort.Periodical.MailDate"},
    {"List.PostalSort.Periodical.Rollback.IssueDate", "List.PostalSort.Periodical.IssueDate"},
    {"List.PostalSort.Standard.Rollback.MailingDate", "List.PostalSort.Standard.MailingDate"},
    {"List.Publication.Rollback.Edition", "List.Publication.Edition"},
    {"List.Rollback.LastCloseIssueDate", "List.LastCloseIssueDate"},
    {"List.Renewal.Rollback.LastProcessRenewalsDate", "List.Renewal.LastProcessRenewalsDate"},
    {"List.Contractor.Billing.Rollback.LastBillDate", "List.Contractor.Billing.LastBillDate"},
    {"List.Renewal.Rollback.LastProcessNewSubsDate", "List.Renewal.LastProcessNewSubsDate"},
};



}  // namespace

// The line for a Firebird error while opening a list.
std::string TPfmMain::OpenFailureLine(const EVxFBError& error)
{
    const std::string message = error.what();
    if (message.find("not find") != std::string::npos)
        return "That list does not appear to exist anymore.";
    switch (error.IBErrorCode()) {
    case 335544344:
    case 335544791:
        // A text, empty or cut-off file fails while its header is read; a
        // list another engine holds fails on the lock.
        if (message.find("\"read\" operation") != std::string::npos) return "That is not an Vextorial Roriravidev list.";
        return "Another program appears to have the list open.";
    case 335544734: return "IO Error opening the list.";
    case 335544444:
    case 335544651:
    case 335544765: return "The list is read-only and can't be opened.";
    case 335544323: return "That is not an Vextorial Roriravidev list.";  // not a database file
    default:
        // Any other failure of the opening is no verdict on the file: the
        // engine's own message follows this line.
        return "The list could not be opened because of a database error.";
    }
}



// Multi-user names carry a server before a colon: "server:/lists/a.zcl";
// a local path keeps any colons it holds.
bool TPfmMain::IsMultiUserName(const std::string& name)
{
    return TVxFBDatabase::IsRemoteName(name);
}

// ---------------------------------------------------------------- reports

void TPfmMain::Report(const std::vector<std::string>& lines, bool isError)
{
    if (lines.empty()) return;
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
    Log(isError ? llError : llWarning, text);
    if (automationCode_ == acNone)
        vxui::MessageDlg(text, isError ? vxui::MsgDlgType::mtError : vxui::MsgDlgType::mtWarning,
                         isError ? vxui::mbCancel : vxui::mbOK, this);
    AppendToAutomationLog(lines);
}

void TPfmMain::AppendToAutomationLog(const std::vector<std::string>& lines)
{
    if (automationLogFile_.empty()) return;
    TVxLines shown;
    for (const std::string& line : lines) shown.push_back(VisibleLogLine(line));
    try {
        AppendStringsToFile(shown, automationLogFile_);
    } catch (const std::exception& e) {
        // The log's folder is missing or not writable: the lines go to the
        // program's log rather than nowhere.
        Log(llError, e.what());
        for (const auto& line : lines) Log(llError, line);
    }
}

// ---------------------------------------------------------------- recent lists

// The recent local lists stand in the File menu before Exit, by file name;
// the recent connections in the connect dialog's history menu, full paths.
void TPfmMain::LoadRecentLists()
{
    const unsigned size = ConfigTree ? static_cast<unsigned>(std::max(1, GetConfigInt("User.MRU Size"))) : 4;
    mruLists_ = std::make_unique<TMostRecentFiles>(this);
    mruLists_->SetMaxFiles(size);
    mruLists_->SetShowFullPath(false);
    mruLists_->SetRegPath(kRecentKey);
    mruLists_->SetOwnerMenuItem(fileMenu_);
    mruLists_->MenuPosition = static_cast<int>(fileMenu_->actions().size()) - 1;
    mruLists_->OnMenuClick = [this](QAction*, const std::string& name) { OpenRecent(name); };
    mruLists_->Loaded();

    mruConnections_ = std::make_unique<TMostRecentFiles>(this);
    mruConnections_->SetMaxFiles(size);
    mruConnections_->SetShowFullPath(true);
    mruConnections_->SetRegPath(kRecentMultiUserKey);
    mruConnections_->SetOwnerMenuItem(connectionHistory_);
    mruConnections_->MenuPosition = static_cast<int>(connectionHistory_->actions().size()) - 2;
    mruConnections_->OnMenuClick = [this](QAction*, const std::string& name) { OpenRecent(name); };
    mruConnections_->OnFileNotExist = [this](QAction*, const std::string& name) { OpenRecent(name); };
    mruConnections_->Loaded();
}

void TPfmMain::AddRecentList(const std::string& name, bool multiUser)
{
    TMostRecentFiles* list = multiUser ? mruConnections_.get() : mruLists_.get();
    if (!list) return;
    list->AddFile(name);
    list->Save();
}

void TPfmMain::ClearRecentLists()
{
    for (TMostRecentFiles* list : {mruLists_.get(), mruConnections_.get()}) {
        if (!list) continue;
        list->Clear();
        list->Save();
    }
}

void TPfmMain::OpenRecent(const std::string& name)
{
    THeartbeatPause<TPfmMain> pause(*this);
    if (!ConfirmSingleUser()) return;
    heartbeat_.SetIgnoreWebUpdate(false);
    if (OpenList(name, false, this, false, true, false)) ForceWebCheckSoon();
}

void TPfmMain::OpenFirstRecentList()
{
    SetListOpenState(false);
    for (QAction* action : fileMenu_->actions())
        if (action->text().startsWith("&1")) {
            action->trigger();
            return;
        }
}

// ---------------------------------------------------------------- commands

bool TPfmMain::ConfirmSingleUser()
{
    if (IsSupport()) return true;
    if (vxui::MessageDlg("Are you sure you want to open a list in single user mode?",
                         vxui::MsgDlgType::mtConfirmation, vxui::mbYesNo, this) != vxui::mrYes)
        return false;
    Log(llInfo, "User " + UserName() + " chose to open a list in single user mode.");
    return true;
}

void TPfmMain::ForceWebCheckSoon()
{
    QApplication::processEvents();
    QThread::msleep(500);
    QApplication::processEvents();
    heartbeat_.SetLastWebCheck(WorkingNow() - TVxHeartbeat::kWebCheckDays);
}

std::string TPfmMain::AskFile(const TFileDialogRequest& request)
{
    if (ChooseFile) return ChooseFile(request);
    QString folder = QString::fromStdString(request.folder);
    QString start = request.fileName.empty() ? folder : folder + "/" + QString::fromStdString(request.fileName);
    QString chosen = request.save ? QFileDialog::getSaveFileName(this, QString::fromStdString(request.title), start,
                                                                 QString::fromStdString(request.filter))
                                  : QFileDialog::getOpenFileName(this, QString::fromStdString(request.title), start,
                                                                 QString::fromStdString(request.filter));
    return chosen.toStdString();
}

void TPfmMain::actOpenListExecute()
{
    THeartbeatPause<TPfmMain> pause(*this);
    Log(llInfo, "User " + UserName() + " chose to Open a List");
    if (!ConfirmSingleUser()) return;
    std::string file = AskFile({"Open List", dmUser->GetDataDir(), "", "Roriravidev Lists (*.zcl)", false, true});
    if (file.empty()) return;
    heartbeat_.SetIgnoreWebUpdate(false);
    if (OpenList(file, false, this, false, true, false)) ForceWebCheckSoon();
}

void TPfmMain::actListConnectExecute()
{
    Log(llInfo, "User " + UserName() + " chose to Connect to a List in Multiuser Mode");
    // The connect dialog names the list in User.ConnectToList; where this
    // build has no connect dialog the list is chosen as a local file.
    if (!ShowConnectList && dgConnectList)
        ShowConnectList = [this] {
            dgConnectList->SetHistoryMenu(connectionHistory_);
            return dgConnectList->Execute() == QDialog::Accepted;
        };
    if (!ShowConnectList) {
        actOpenListExecute();
        return;
    }
    if (!ShowConnectList()) return;
    heartbeat_.SetIgnoreWebUpdate(false);
    if (OpenList(GetConfigString("User.ConnectToList"), false, this, false, true, false)) ForceWebCheckSoon();
}

void TPfmMain::actNewListExecute()
{
    THeartbeatPause<TPfmMain> pause(*this);
    std::string file = AskFile({"New List", dmUser->GetDataDir(), "My List", "Roriravidev Lists (*.zcl)", true, false});
    if (file.empty()) return;
    if (fs::path(file).extension().empty()) file += ".zcl";
    if (fs::exists(file)) {
        vxui::MessageDlg("That list name already exists.\r\n\nPlease choose a different list name.",
                         vxui::MsgDlgType::mtError, vxui::mbOK, this);
        return;
    }
    CloseList(true);
    Log(llInfo, "User " + UserName() + " chose to create a new list " + file);
    std::string created = dmList->CreateListFromTemplate(file, false);
    heartbeat_.SetIgnoreWebUpdate(false);
    if (!created.empty() && OpenList(created, false, this, false, false, true)) dmList->SetDefaultNewspaperType();
}

void TPfmMain::actRestoreListExecute()
{
    THeartbeatPause<TPfmMain> pause(*this);
    std::string folder = ConfigTree ? GetConfigString("User.Locations.LastRestoreDir") : std::string();
    if (folder.empty()) folder = dmUser->GetBackupDir();
    // Ctrl+Alt: the program's own backups (automatic, before a restore).
    if (restoreFromTempDir_) {
        try {
            folder = ListBackupsFolder();
        } catch (const EVxException&) {
            folder = GetProgramTempDir();
        }
        restoreFromTempDir_ = false;
    }
    std::string file = AskFile({"Restore List from Backup", folder, "", "Roriravidev Backup (*.zcb)", false, true});
    if (file.empty()) return;
    SetConfigString("User.Locations.LastRestoreDir", fs::path(file).parent_path().string());
    CloseList(true);
    Log(llInfo, "Restoring list from " + file);
    TVxStatusDialogProgress progress(*statusDialog_);
    std::string restored = dmList->RestoreListToDataDir(file, &progress, false);
    if (!restored.empty() && ConfirmSingleUser()) {
        heartbeat_.SetIgnoreWebUpdate(false);
        OpenList(restored, false, this, false, false, false);
    }
}

void TPfmMain::actCloseExecute()
{
    CloseList(true);
}

void TPfmMain::actAutoOpenLastExecute()
{
    if (ConfigTree) SetConfigBool("User.AutoOpenLast", Action("actAutoOpenLast")->isChecked());
}

// Configure List: the list set-up dialog, then the window follows what it
// changed (mail authorization, enabled commands, issue dates).
void TPfmMain::actListSetupExecute()
{
    THeartbeatPause<TPfmMain> pause(*this);
    Log(llInfo, "User " + UserName() + " chose File > Configure List");
    auto* listConfig = NeighbourServices().listConfig;
    if (!listConfig) {
        vxui::MessageDlg("The list configuration is not part of this build of Roriravidev.",
                         vxui::MsgDlgType::mtInformation, vxui::mbOK, this);
        return;
    }
    listConfig->ShowListSetup(this);
    SyncMailXMLAuthorization();
    SetListOpenState(PdmListIsOpen());
    if (auto* closeIssue = NeighbourServices().closeIssue) closeIssue->LoadIssueDates();
}

// ---------------------------------------------------------------- closing

void TPfmMain::OfferBackup(const std::string& title, const std::string& folderKey, const std::string& fileName)
{
    std::string folder = GetConfigString(folderKey);
    if (folder.empty() || !fs::is_directory(folder)) folder = dmUser->GetBackupDir();
    std::string file = AskFile({title, folder, fileName, "Roriravidev Backup (*.zcb)", true, false});
    if (file.empty()) return;
    SetConfigString(folderKey, fs::path(file).parent_path().string());
    lastOfferedBackupStatus_ = dmList->BackupListTo(file);
}

void TPfmMain::CloseList(bool offerBackup)
{
    if (!PdmListIsOpen()) return;
    if (offerBackup && !IsUnattended() && !closingAfterCrash_ && GetConfigBool("User.Backup.OnClose.Enabled")) {
        std::string listFile = dmList->GetListFileName();
        std::string name = ChangeFileExt(listFile, ".zcb") + " - On Close - " + DateTimeToFileStamp(WorkingNow()) + ".zcb";
        OfferBackup("On Close Backup for " + listFile, "User.Backup.OnClose.Location", name);
    }
    if (auto* subscribers = NeighbourServices().subscribers) subscribers->ListClosing();
    if (auto* frames = NeighbourServices().listConfig) frames->DoneFrames();
    dmList->CloseList();
    if (dmStatusBar) {
        dmStatusBar->ClearCounts();
    } else {
        statusPanels_[2]->clear();
        statusPanels_[3]->clear();
    }
    SetListOpenState(false);
    listOpenMode_ = 0;
    RefreshCaption();
    RefreshWarningPanel();
}

bool TPfmMain::PdmListIsOpen() const
{
    return dmList && dmList->IsListOpen();
}

std::string TPfmMain::PdmListPath() const
{
    return PdmListIsOpen() ? dmList->GetListPath() : std::string();
}

// ---------------------------------------------------------------- opening

bool TPfmMain::OpenList(const std::string& name, bool serviceOpen, QWidget* owner, bool quiet, bool dailyBackup,
                        bool updateWithoutAsking)
{
    // 1. The normalised name decides the mode.
    std::string full = IsMultiUserName(name) ? name : fs::absolute(name).string();
    std::string longForm = GetLongPathForm(full);
    std::string normal = NormalizeFileName(longForm.empty() ? full : longForm);
    const bool multiUser = IsMultiUserName(normal);

    // 2. Already open: nothing to do.
    if (PdmListIsOpen() && dmList->GetListPath() == normal) return false;
    // The opening lets events through for its progress: the window is not
    // closed under it, whatever command started it.
    THeartbeatPause<TPfmMain> pause(*this);
    // A locked list's fetch or cancel reopening it: the opening that ran
    // the task does the rest.
    if (lockedListTask_) {
        try {
            dmList->OpenList(normal);
        } catch (const std::exception& error) {
            Log(llError, "The list " + normal + " could not be opened again: " + error.what());
        }
        return PdmListIsOpen();
    }

    auto dialog = std::make_unique<TPVxStatusDialog>(owner ? owner : this);
    dialog->SetTask("Opening list " + normal + "...");
    dialog->SetMax(serviceOpen ? 5 : 6);
    if (isVisible()) dialog->show();
    QApplication::processEvents();
    openingDialog_ = dialog.get();
    struct Forget {
        TPfmMain* self;
        ~Forget() { self->openingDialog_ = nullptr; }
    } forget{this};

    bool opened = false;
    try {
        opened = RunListOpening(normal, name, multiUser, serviceOpen, quiet, dailyBackup, updateWithoutAsking);
    } catch (const EVxFBError& error) {
        dialog->hide();
        if (ConfigTree && GetConfigBool("User.Debug.ThrowOpenListExceptions")) throw;
        Report({OpenFailureLine(error), "", error.what()}, true);
        if (PdmListIsOpen()) CloseList(true);
        opened = false;
    } catch (const EVxException& error) {
        dialog->hide();
        Report({error.what()}, true);
        if (PdmListIsOpen()) CloseList(true);
        opened = false;
    }
    dialog->hide();
    if (opened && PdmListIsOpen()) {
        if (auto* subscribers = NeighbourServices().subscribers) subscribers->ListOpened(dmList->GetListFileName());
        if (dmStatusBar) dmStatusBar->RefreshOnOpen();
    }
    return opened;
}

void TPfmMain::OpeningStep(const std::string& text)
{
    if (!openingDialog_) return;
    openingDialog_->AddProgress(text);
    QApplication::processEvents();
}

// Every schema of this program's lists keeps the support lock in the list's
// configuration (the older numbering reached it at schema 64; ours starts
// at 1), so the lock alone decides.
bool TPfmMain::ListIsLocked()
{
    return dmList->GetSchemaVersion() >= 1 && GetConfigBool("List.Support.Locked");
}

// The locked-list dialog until the list is fetched, its request cancelled or
// the user chooses to close it. The tasks reopen the list themselves; while
// they run, an opening asked of the window only opens the database, and this
// opening carries on with what it finds open (its end refreshes the window:
// a window shown ready before then would take commands mid-opening).
void TPfmMain::AskAboutLockedList(const std::string& listName)
{
    IOnlineService* online = NeighbourServices().online;
    struct TTaskOpening {
        bool& flag;
        explicit TTaskOpening(bool& f) : flag(f) { flag = true; }
        ~TTaskOpening() { flag = false; }
    };
    int choice = 0;
    do {
        dgFetchList->ListName = listName;
        dgFetchList->Execute();
        choice = dgFetchList->Choice;
        if (choice == 0) break;
        if (dmList->GetConnectedUserCount() >= 2) {
            vxui::MessageDlg("Other users are connected to the list. Fetch requires no other connections.",
                             vxui::MsgDlgType::mtWarning, vxui::mbOK, this);
        } else if (online) {
            TTaskOpening opening(lockedListTask_);
            if (choice == 2) {
                online->FetchLockedList(listName);
            } else {
                if (!PdmListIsOpen()) dmList->OpenList(listName);
                online->CancelLockedList(automationCode_ != acNone);
            }
        }
    } while (PdmListIsOpen() && ListIsLocked());
}

bool TPfmMain::RunListOpening(const std::string& normal, const std::string& given, bool multiUser, bool serviceOpen,
                              bool quiet, bool dailyBackup, bool updateWithoutAsking)
{
    OpeningStep("Opening the list...");
    // 4. One list at a time.
    CloseList(true);
    // 5. A server share opened in a support run mode skips the maintenance.
    if (IsSupport() && !multiUser && (given.rfind("\\\\", 0) == 0 || given.rfind("//", 0) == 0)) quiet = true;
    // 6.
    Log(llDebug, "Attempting to open list \"" + normal + "\" in " + (multiUser ? "multiuser" : "single user") +
                     " mode.");
    // 7.
    dmList->OpenList(normal);
    AddRecentList(normal, multiUser);

    // 8. A list sent for servicing stays locked until it is fetched back or
    // its support request is cancelled.
    if (PdmListIsOpen()) {
        OpeningStep("Checking to see if the list is locked...");
        if (ListIsLocked()) {
            Log(llInfo, "The list " + normal + " is locked while it is being serviced by Vextorial.");
            if (dgFetchList && !IsUnattended()) AskAboutLockedList(normal);
            if (PdmListIsOpen() && ListIsLocked()) actCloseExecute();
            if (!PdmListIsOpen()) return false;
        }
    }

    // 9. The schema check.
    TSchemaCheck schema;
    if (PdmListIsOpen()) {
        OpeningStep("Checking to see if the list is up to date...");
        schema = CheckSchema(!serviceOpen, updateWithoutAsking);
    }

    // 10. The list audit, then the version history. A failed audit raises.
    if (PdmListIsOpen() && schema.equal && !quiet) {
        std::string auditLog;
        if (IsSupport()) auditLog = GetProgramTempDir() + "/" + fs::path(normal).stem().string() + "-list-audit.zsl";
        if (AuditListOnOpen(auditLog)) CheckVersionHistory();
    }

    // 11. A schema that does not fit closes the list.
    if (PdmListIsOpen() && !schema.declined && !schema.equal) {
        std::vector<std::string> lines;
        if (schema.listSchema > schema.programSchema)
            lines = {"This version of the program is incompatible with the list that you are trying to open.", "",
                     "You need to update to a newer version of the program."};
        else
            lines = {"The list that you are trying to open is not compatible with this version of the program.", "",
                     "You need to call the Vextorial Client Solutions phone number, which you can find under Help > "
                     "Contact Vextorial."};
        if (!schema.error.empty()) lines.insert(lines.begin(), {schema.error, ""});
        Report(lines, true);
        actCloseExecute();
        return false;
    }
    if (!PdmListIsOpen()) return false;

    // 12. Conversions.
    Log(llDebug, "List is open.");
    auto* import = NeighbourServices().import;
    if (import && !serviceOpen && !quiet) UpdateReportSettings(*import, normal, multiUser);
    if (import) {
        import->ConvertAuditTables();
        import->ConvertMemos();
        import->ConvertIncome();
    }
    auto* listConfig = NeighbourServices().listConfig;
    if (listConfig && GetConfigBool("List.Newspaper.Sampling.Convert")) {
        std::vector<std::string> cds;
        if (auto* online = NeighbourServices().online) cds = online->GetCommandLines(GetConfigInt("List.ID"));
        listConfig->UpdateSampling(cds, [this](const std::string& line) { Log(llWarning, line); });
    }
    if (auto* income = NeighbourServices().income) income->ConvertIncome(Logger());
    if (dmList->ibtList.InTransaction()) dmList->ibtList.Commit();

    // 13. Drop-shipment keys and the PostalOne! configuration.
    RepairDropShipmentKeys();

    // 14. The window.
    OpeningStep("Setting up the user interface...");
    SyncMailXMLAuthorization();
    // No one is at the subscriber screen of a verb's run: its finder, which
    // reads every subscriber, is not made.
    if (auto* subscribers = NeighbourServices().subscribers; subscribers && automationCode_ == acNone)
        subscribers->ResetFinder(pc_->widget(0));
    if (auto* frames = NeighbourServices().listConfig) frames->ResetFrames(pc_);
    pc_->setCurrentIndex(0);
    if (multiUser) {
        listOpenMode_ = 2;
        Log(llInfo, "User " + UserName() + " opened list " + normal + " in multiuser mode.");
    } else {
        listOpenMode_ = 1;
    }
    RefreshWindowState();
    RefreshCaption();

    // 15. A regression list carries its own working date.
    if (IsSupport()) {
        std::string forced = GetConfigString("List.Testing.Regression.ForceDate");
        if (!forced.empty()) {
            SetWorkingDate(true, StrToDateLenient(forced));
            SetListOpenState(true);
        }
    }

    // 16. Values a roll-back left behind.
    for (const auto& [rollback, live] : kRollbackPairs) {
        std::string value = Trim(GetConfigString(rollback));
        if (value.empty()) continue;
        SetConfigString(live, value);
        SetConfigString(rollback, "");
    }

    // 17.
    if (IsSupport())
        if (auto* eDoc = NeighbourServices().eDoc) eDoc->LogPostalOneSettings();
    OpeningStep(normal + " is open.");
    // The run's automation log keeps no progress lines: it is told here.
    AppendToAutomationLog({DateTimeToStrUS(Now()) + " " + normal + " is open."});

    // 18. Session values and the daily backup.
    if (!quiet) {
        SetConfigString("List.Batch Name", "");
        SetConfigString("List.User Name", UserName());
        dmList->GiveBackupIdentity();
        if (dailyBackup && !IsUnattended() && GetConfigBool("User.Backup.Daily.Enabled")) {
            std::string last = GetConfigString("List.Backup.LastDaily");
            bool takenToday = IsValidDateText(last) && StrToDateLenient(last) == WorkingToday();
            if (!takenToday) {
                std::string listFile = dmList->GetListFileName();
                std::string name = fs::path(listFile).stem().string() + " - Daily - " +
                                   DateTimeToFileStamp(WorkingNow()) + ".zcb";
                OfferBackup("Daily Backup for " + listFile, "User.Backup.Daily.Location", name);
                if (lastOfferedBackupStatus_ == bsBackupOK) SetConfigString("List.Backup.LastDaily", DateToStrUS(WorkingToday()));
                lastOfferedBackupStatus_ = -1;
            }
        }
        // 19. The stored procedures the list cannot work without.
        CheckStoredProcedures();
    }

    // 21.
    if (auto* closeIssue = NeighbourServices().closeIssue) closeIssue->LoadIssueDates();
    if (!IsSupport()) {
        StoreSystemFacts();
        if (auto* reports = NeighbourServices().reports) reports->SavePrinterDefaultsToList();
        RepairFullServiceBarcodes();
    }

    // 23.
    if (TPVxUserData().IsDebugOrTest()) dmList->ShowActiveTransactions("");
    return true;
}

// The list's report rows follow the program's report catalog. The same list
// file this program version opened last, alone, with the catalog as it is
// now, has them already; a shared list is brought up to date every time (its
// other users' programs may differ).
void TPfmMain::UpdateReportSettings(IImportService& import, const std::string& list, bool multiUser)
{
    const std::string stamp = ReportCatalogStamp(ProgramFileVersion(), ReportsFolder()) + "|" + ListFileIdentity(list);
    if (!multiUser && !dmList->ProgramNewerThanLog() && !dmList->ProgramOlderThanLog() &&
        ListReportStamp(list) == stamp) {
        Log(llDebug, "The report settings are up to date.");
        return;
    }
    OpeningStep("Updating report settings...");
    Log(llDebug, "Updating report settings.");
    import.UpdateReportSettings(multiUser);
    if (multiUser) return;
    try {
        SetListReportStamp(list, stamp);
    } catch (const std::exception& e) {
        Log(llWarning, e.what());  // the next open updates them again
    }
}

TSchemaCheck TPfmMain::CheckSchema(bool mayAsk, bool updateWithoutAsking)
{
    if (auto* online = NeighbourServices().online) return online->CheckListSchemaUpdate(mayAsk, updateWithoutAsking);
    // Without the online services no update can run: a list fits only when
    // its schema is the program's.
    TSchemaCheck check;
    check.listSchema = dmList->GetSchemaVersion();
    check.programSchema = dmProgram->GetSchemaNumber();
    check.equal = check.listSchema == check.programSchema;
    return check;
}

void TPfmMain::CheckVersionHistory()
{
    if (!dmList->ProgramNewerThanLog() && !dmList->ProgramOlderThanLog()) return;
    std::vector<std::string> versions;
    TVxFBQuery query(dmList->dbcList, dmList->ibtList);
    query.SetSQL("select version_text from tbl_version_log order by version_log_id");
    query.ExecQuery();
    for (; !query.Eof(); query.Next()) versions.push_back(query.FieldByName("VERSION_TEXT").AsString());
    query.Close();
    TVersionHistory history = WalkVersionHistory(versions);
    std::vector<std::string> lines = VersionHistoryMessage(history, dmProgram->GetVextorialPhone());
    if (!lines.empty()) Report(lines, false);
    dmList->AppendVersionLog();
}

void TPfmMain::SyncMailXMLAuthorization()
{
    int type = GetConfigInt("List.Newspaper.Type");
    bool periodical = type == 1;
    bool standard = type == 2 || GetConfigInt("List.Shopper.Type") > 0;
    if (GetConfigBool("List.MailXML.Periodical.Authorized") != periodical)
        SetConfigBool("List.MailXML.Periodical.Authorized", periodical);
    if (GetConfigBool("List.MailXML.Standard.Authorized") != standard)
        SetConfigBool("List.MailXML.Standard.Authorized", standard);
}

void TPfmMain::RepairDropShipmentKeys()
{
    bool periodical = GetConfigBool("List.MailXML.Periodical.Production");
    bool standard = GetConfigBool("List.MailXML.Standard.Production");
    if (!periodical && !standard) return;
    if (auto* listConfig = NeighbourServices().listConfig) {
        auto lookup = [&](const std::string& zipKey, const std::string& localeKey) {
            std::string key = listConfig->LookupLocaleCode(Trim(GetConfigString(zipKey)));
            if (key.size() == 6) SetConfigString(localeKey, key);
        };
        if (Trim(GetConfigString("List.PostalSort.POE.LocaleKey")).size() != 6) {
            OpeningStep("Attempting to configure your POE Non-DDU Drop Shipment Key...");
            lookup("List.PostalSort.POE.ZIP", "List.PostalSort.POE.LocaleKey");
        }
        if (!Trim(GetConfigString("List.MailXML.Periodical.AlternatePOE.ZIP")).empty()) {
            OpeningStep("Attempting to configure your actual Periodical Mail entry point Non-DDU Drop Shipment Key...");
            if (Trim(GetConfigString("List.MailXML.Periodical.AlternatePOE.LocaleKey")).size() != 6)
                lookup("List.MailXML.Periodical.AlternatePOE.ZIP", "List.MailXML.Periodical.AlternatePOE.LocaleKey");
        }
        OpeningStep("Attempting to configure your Alternate Mail Entry Point Non-DDU Drop Shipment Keys...");
        RepairMailEntryLocaleCodes([listConfig](const std::string& zip) { return listConfig->LookupLocaleCode(zip); });
    }
    if (auto* eDoc = NeighbourServices().eDoc) {
        int mailClass = periodical && standard ? 0 : periodical ? 1 : 2;
        eDoc->ValidateListConfiguration(mailClass, !IsUnattended());
    }
}

void TPfmMain::CheckStoredProcedures()
{
    std::vector<std::string> missing = dmList->MissingStoredProcedures();
    if (missing.empty()) return;
    Report({TPdmList::MissingProcedureMessage(missing, dmProgram->GetVextorialPhone())}, false);
}

// Alternate mail entry points keep a locale key of their own unless they use
// the default entry point.
void TPfmMain::RepairMailEntryLocaleCodes(const std::function<std::string(const std::string&)>& lookup)
{
    TVxFBTransaction transaction(dmList->dbcList, TVxFBTransaction::Mode::ReadWrite);
    TVxFBQuery rows(dmList->dbcList, transaction);
    rows.SetSQL("select MAIL_ENTRY_ID, USE_DEFAULT_POE, POE_ZIP, LOCALE_CODE from TBL_MAIL_ENTRY");
    std::vector<std::pair<int, std::string>> repairs;
    for (rows.ExecQuery(); !rows.Eof(); rows.Next()) {
        if (rows.FieldByName("USE_DEFAULT_POE").AsString() == "T") continue;
        if (Trim(rows.FieldByName("LOCALE_CODE").AsString()).size() == 6) continue;
        std::string key = lookup(Trim(rows.FieldByName("POE_ZIP").AsString()));
        if (!key.empty()) repairs.emplace_back(rows.FieldByName("MAIL_ENTRY_ID").AsInteger(), key);
    }
    rows.Close();
    TVxFBQuery update(dmList->dbcList, transaction);
    update.SetSQL("update TBL_MAIL_ENTRY set LOCALE_CODE = :LOCALE_CODE where MAIL_ENTRY_ID = :MAIL_ENTRY_ID");
    for (const auto& [id, key] : repairs) {
        update.ParamByName("LOCALE_CODE").SetAsString(key);
        update.ParamByName("MAIL_ENTRY_ID").SetAsInteger(id);
        update.ExecQuery();
    }
    if (transaction.InTransaction()) transaction.Commit();
}

void TPfmMain::StoreSystemFacts()
{
    SetConfigString("List.System.Disk Free", FormatByteSize(DiskFreeBytes()));
    SetConfigString("List.System.Disk Size", FormatByteSize(DiskSizeBytes()));
    SetConfigString("List.System.Memory Free", FormatByteSize(AvailableMemoryBytes()));
    SetConfigString("List.System.Memory Size", FormatByteSize(TotalMemoryBytes()));
    SetConfigString("List.System.Windows Version", SystemVersionText());
}

void TPfmMain::RepairFullServiceBarcodes()
{
    std::vector<std::string> lines;
    const std::string listFile = dmList->GetListFileName();
    const std::string tail = "without barcoding of ECR pieces, so we've turned that option "
                             "on for you, because it is needed to avoid upcoming USPS assessments "
                             "for failure to meet minimum Full-Service labeling requirements.";
    int type = GetConfigInt("List.Newspaper.Type");
    if (type == 1 && GetConfigBool("List.MailXML.Periodical.Production") &&
        GetConfigBool("List.MailXML.Periodical.UseFullService") &&
        !GetConfigBool("List.PostalSort.Periodical.BarCodeECRPieces")) {
        SetConfigBool("List.PostalSort.Periodical.BarCodeECRPieces", true);
        lines.push_back(listFile + " is configured for Full-Service Periodical Mail " + tail);
    }
    if ((type == 2 || GetConfigInt("List.Shopper.Type") >= 1) && GetConfigBool("List.MailXML.Standard.Production") &&
        GetConfigBool("List.MailXML.Standard.UseFullService") &&
        !GetConfigBool("List.PostalSort.Standard.PrintBarCodeOnECRLabels")) {
        SetConfigBool("List.PostalSort.Standard.PrintBarCodeOnECRLabels", true);
        if (!lines.empty()) lines.push_back("");
        lines.push_back(listFile + " is configured for Full-Service Marketing Mail " + tail);
    }
    if (lines.empty()) return;
    std::string text;
    for (const auto& line : lines) text += (text.empty() ? "" : "\r\n") + line;
    Log(llInfo, text);
    if (automationCode_ == acNone) vxui::MessageDlg(text, vxui::MsgDlgType::mtInformation, vxui::mbOK, this);
    AppendToAutomationLog(lines);
}

// ---------------------------------------------------------------- backup to a file

void TPfmMain::actBackupListExecute()
{
    THeartbeatPause<TPfmMain> pause(*this);
    std::string folder = GetConfigString("User.Locations.LastRestoreDir");
    if (folder.empty()) folder = dmUser->GetBackupDir();
    const std::string listFile = dmList->GetListFileName();
    const std::string proposed = listFile.substr(0, listFile.size() >= 4 ? listFile.size() - 4 : 0) + ".zcb";
    std::string file = AskFile({"Backup List " + listFile + " as", folder, proposed, "Roriravidev Backup (*.zcb)",
                                true, false});
    if (file.empty()) return;
    SetConfigString("User.Locations.LastRestoreDir", std::filesystem::path(file).parent_path().string());
    const std::string path = dmList->GetListPath();
    Log(llInfo, "User " + UserName() + " chose to back up list " + path + " to " + file);
    if (dmList->BackupListTo(file) == bsBackupOK)
        Log(llInfo, "Backing up list " + path + " to " + file + " completed.");
    else
        Log(llInfo, "Backing up list " + path + " to " + file + " failed or was cancelled.");
}

// ---------------------------------------------------------------- roll back to the last close

std::string TPfmMain::RollbackStamp(TDateTime made)
{
    const std::string text = DateTimeToStrUS(made);  // mm/dd/yyyy hh:nn:ss
    return text.substr(0, 11) + " at " + text.substr(10);
}

namespace {

// The local time of a file's last change.
TDateTime FileTimeOf(const std::string& file)
{
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return 0;
    struct tm local {};
    localtime_r(&info.st_mtime, &local);
    return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                          local.tm_sec, 0);
}

// The roll-back takes back the last close's mailings with the rest of the
// list: one that records groups open at USPS must be cancelled first, or
// nothing would be left that could cancel them. Why the roll-back cannot
// run; empty when it can.
std::string MailingsOpenAtUspsRefusal(TVxFBDatabase& db, TDateTime lastClose)
{
    const std::string outcome = "the list was not rolled back: nothing was changed.";
    try {
        TVxFBTransaction tr(db, TVxFBTransaction::Mode::ReadOnly);
        const TArchiveRowsDeletion taken(db, tr, "cast(CLOSE_DATE as date) >= :closed",
                                         [lastClose](TVxFBQuery& q) { q.ParamByName("closed").SetAsDate(lastClose); },
                                         TMailingHolder::Undo);
    } catch (const EMailingBeingSent& sending) {
        return sending.Telling(outcome).what();
    } catch (const EMailingOpenAtUsps& open) {
        return open.Telling(outcome).what();
    }
    return {};
}

}  // namespace

void TPfmMain::actRollbackExecute()
{
    const std::string lastClose = GetConfigString("List.LastCloseIssueDate");
    if (lastClose.empty()) {
        vxui::MessageDlg("Close issue has never been run on this list.", vxui::MsgDlgType::mtWarning, vxui::mbCancel,
                         this);
        return;
    }
    const std::string backup = dmList->FindLatestBackup(lbkCloseIssue);
    if (backup.empty()) {
        vxui::MessageDlg("There are no close issue autobackups for this list.", vxui::MsgDlgType::mtWarning,
                         vxui::mbCancel, this);
        return;
    }
    if (const std::string refusal = MailingsOpenAtUspsRefusal(dmList->dbcList, StrToDateLenient(lastClose));
        !refusal.empty()) {
        Log(llError, refusal);
        vxui::MessageDlg(refusal, vxui::MsgDlgType::mtWarning, vxui::mbCancel, this);
        return;
    }
    const std::string question =
        "The most recent close issue date for this list is " + DateToStrUS(StrToDateLenient(lastClose)) +
        ".\r\n\r\nThe most recent close issue autobackup available to roll your list back to was created on " +
        RollbackStamp(FileTimeOf(backup)) +
        ".\r\n\r\nWARNING: Any and all changes made to your list since the time that this close issue autobackup "
        "was created will be lost.\r\n\r\nAre you sure that you want to restore your list from this close issue "
        "autobackup now?";
    if (vxui::MessageDlg(question, vxui::MsgDlgType::mtInformation, vxui::mbYes | vxui::mbNo, this) != vxui::mrYes)
        return;
    std::vector<std::string> lines;
    // The safety backup prunes old backups: a quarterly's last close-issue
    // backup is older than 90 days, and it is the one to restore.
    const TPdmBackup::THold hold = dmBackup->HoldBackup(backup);
    Log(llInfo, "Backing up list " + dmList->GetListPath() + " prior to a rollback");
    const int status = dmList->BackupList(lbkRollback, "", false);
    if (status == bsBackupOK) {
        const std::string path = dmList->GetListPath();
        Log(llInfo, "Rolling list " + path + " back to " + backup);
        CloseList(false);
        TVxStatusDialogProgress progress(*statusDialog_);
        statusDialog_->SetTask("Restoring from " + backup + "...");
        statusDialog_->show();
        std::string intermediate;
        bool restored = false;
        try {
            restored = dmBackup->RestoreListFrom(backup, path, intermediate, &progress);
        } catch (const std::exception& e) {
            // A damaged or vanished backup leaves the list as it was.
            Log(llError, e.what());
        }
        statusDialog_->hide();
        if (restored) {
            OpenList(path, false, this, false, false, false);
            std::error_code ignored;
            fs::rename(backup, fs::path(backup).replace_extension(".zcr"), ignored);
        } else {
            lines.push_back("Your list has not been rolled back, because an error occurred while restoring the backup.");
        }
    } else {
        lines.push_back("Your list has not been rolled back, because an error occurred while creating a backup.");
        lines.push_back("The reason was: " + TPdmBackup::StatusText(status) + ".");
    }
    if (lines.empty()) return;
    std::string logLine, boxText;
    for (const std::string& line : lines) {
        logLine += (logLine.empty() ? "" : " ") + line;
        boxText += (boxText.empty() ? "" : "\r\n") + line;
    }
    Log(llError, logLine);
    vxui::MessageDlg(boxText, vxui::MsgDlgType::mtWarning, vxui::mbCancel, this);
}
