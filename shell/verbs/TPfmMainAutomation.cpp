// The queued command line, run once by the second heartbeat tick: open a
// list file, restore a backup, or open a list, run one verb on it, write the
// automation log and end. A verb whose subsystem is not part of this build
// ends with its failure line in the automation log, never as a success.
// A verb that changes a list is a success once its change is committed (its
// commit point, VxCommitPoint.h): its mark is written there and its exit
// status fixed, and nothing that ends the run afterwards (the display going
// away, an end signal, a step after the commit that fails) turns it into a
// failure; until then, nothing of a success stands. The run's own files
// (its automation log, the close's mark) are written through the side-file
// writer, never onto a list (SideFiles.h).
#include "shell/window/TPfmMain.h"

#include "foundation/config/utConfig.h"
#include "foundation/forms/VxStatusDialog.h"
#include "foundation/forms/VxStatusLogs.h"
#include "foundation/system/TvxLogger.h"
#include "foundation/system/VxFileUtil.h"
#include "foundation/system/VxUserData.h"
#include "foundation/text/VxDateTime.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/os/Files.h"
#include "platform/os/SideFiles.h"
#include "platform/os/Signals.h"
#include "platform/ui/MessageBox.h"
#include "session/list/TPdmList.h"
#include "session/list/TPdmUser.h"
#include "session/list/VxMainConfig.h"
#include "session/seams/VxNeighbourServices.h"
#include "shell/start/VxCommandLine.h"
#include "shell/start/VxProgramEntry.h"

#include <algorithm>
#include <filesystem>
#include <iostream>

namespace fs = std::filesystem;

namespace {

// The head of every automation line: the date in the short form and the
// time in the long form.
std::string Stamp()
{
    return FormatDateTimeUS("m/d/yyyy h:nn:ss AM/PM", WorkingNow());
}

std::string JoinArgs(const std::vector<std::string>& args)
{
    std::string text;
    for (const auto& arg : args) text += (text.empty() ? "" : " ") + arg;
    return text;
}

// The files of a list elsewhere (on a server, in a folder this user cannot
// write) go to Logs in the user's data folder, else to the program's
// temporary folder.
std::string LocalAutomationFolder(const std::string& dataDir)
{
    if (!dataDir.empty()) {
        const std::string logs = dataDir + "/Logs";
        std::error_code ignored;
        fs::create_directories(logs, ignored);
        if (vxos::CanWriteFolder(logs)) return logs;
    }
    return GetProgramTempDir();
}

}  // namespace

std::string TPfmMain::NotAvailableLine(const char* verb, const char* subsystem)
{
    return Stamp() + " " + verb + ": " + subsystem + " is not part of this build of Roriravidev.";
}

// Reports of the restore and open steps: into the automation log when no
// one watches the screen, in an error box otherwise.
void TPfmMain::ReportAutomation(const std::string& text)
{
    automationFailed_ = true;
    if (TPVxUserData().IsUnattendedOrBurnTest()) {
        AutomationFailed(text);
    } else {
        Log(llError, text);
        vxui::MessageDlg(text, vxui::MsgDlgType::mtError, vxui::mbCancel, this);
    }
}

void TPfmMain::AutomationFailed(const std::string& line)
{
    automationFailed_ = true;
    TellHeldReasons();
    const std::string shown = VisibleLogLine(line);
    {
        std::lock_guard<std::mutex> guard(reasonsLock_);
        toldReasons_.insert(shown);
    }
    Log(llError, line);
    AppendToAutomationLog({line});
    std::cerr << shown << std::endl;
}

void TPfmMain::HoldReasons(bool hold)
{
    auto watch = [this](const std::string& text) { HoldReason(text); };
    if (logger_) logger_->SetProblemWatch(hold ? watch : std::function<void(const std::string&)>());
    TPVxStatusDialog::SetErrorLineWatch(hold ? watch : std::function<void(const std::string&)>());
}

void TPfmMain::HoldReason(const std::string& text)
{
    // A run that goes on for long holds no more than its first reasons.
    constexpr std::size_t kMostHeld = 100;
    const std::string shown = VisibleLogLine(text);
    std::lock_guard<std::mutex> guard(reasonsLock_);
    if (toldReasons_.count(shown) || heldReasons_.size() >= kMostHeld) return;
    if (std::find(heldReasons_.begin(), heldReasons_.end(), shown) == heldReasons_.end())
        heldReasons_.push_back(shown);
}

void TPfmMain::TellHeldReasons()
{
    std::vector<std::string> reasons;
    {
        std::lock_guard<std::mutex> guard(reasonsLock_);
        reasons.swap(heldReasons_);
        toldReasons_.insert(reasons.begin(), reasons.end());
    }
    for (const std::string& reason : reasons) std::cerr << reason << std::endl;
}

// A verb that did its work, or committed it, keeps its outcome; anything
// else under way fails.
int TPfmMain::EndForLostDisplay(const std::string& display)
{
    const std::string reason = LostDisplayText(display);
    if (outcomeFixed_ || (verbDone_ && !automationFailed_)) {
        Log(llWarning, reason);
        std::cerr << reason << std::endl;
    } else if (automationCode_ != acNone) {
        AutomationFailed(Stamp() + " Failure for " + AutomationVerbOf(automationCode_) + ": " + reason);
    } else {
        AutomationFailed(Stamp() + " " + reason);
    }
    return ExitStatus();
}

void TPfmMain::RefuseRun(const std::string& text)
{
    automationFailed_ = true;
    Log(llError, text);
    std::cerr << VisibleLogLine(text) << std::endl;
    if (!TPVxUserData().IsUnattendedOrBurnTest() && !(NoOneAtTheScreen && NoOneAtTheScreen()))
        vxui::MessageDlg(text, vxui::MsgDlgType::mtError, vxui::mbCancel, this);
    actExitExecute();
}

void TPfmMain::BeginVerb(const TAutomationPlan& plan)
{
    if (plan.verb.empty()) return;
    verbWord_ = plan.verb;
    verbList_ = plan.listFile.empty() ? plan.backupFile : plan.listFile;
    verbMark_ = plan.markerFile;
    verbCommitPoint_ = plan.commitPoint;
    SetCommitPointObserver([](TCommitPoint point) {
        if (PfmMain) PfmMain->ReachedCommitPoint(point);
    });
    // A mark an earlier run left says nothing of this one.
    if (!verbMark_.empty())
        if (const std::string why = vxos::RemoveSideFile(verbMark_); !why.empty())
            Log(llWarning, "The mark " + verbMark_ + " of an earlier run stays: " + why);
}

// On the thread that committed, before anything of the run can end it.
void TPfmMain::ReachedCommitPoint(TCommitPoint point)
{
    if (point == TCommitPoint::None || point != verbCommitPoint_ || outcomeFixed_) return;
    // A second end signal waits for the status and the mark alike: one
    // without the other would have a scheduler run the verb again.
    const vxos::TEndDeferred fixing;
    outcomeFixed_ = true;
    vxos::FixRunStatus(0);
    WriteVerbMark();
    Log(llInfo, verbWord_ + " on " + verbList_ + " committed its work: its outcome stands.");
}

void TPfmMain::WriteVerbMark()
{
    if (verbMark_.empty() || verbMarked_) return;
    verbMarked_ = true;
    try {
        vxos::WriteSideFile(verbMark_, Stamp() + " Success for " + verbWord_ + " on " + verbList_ + "\r\n");
    } catch (const std::exception& e) {
        Log(llError, e.what());
        AppendToAutomationLog({Stamp() + " " + e.what()});
    }
}

// Before the commit point the verb fails, and its mark goes; after it the
// failure of a later step is told, and the verb's success stands.
void TPfmMain::VerbFailed(const std::string& line)
{
    if (!outcomeFixed_) {
        if (!verbMark_.empty()) vxos::RemoveSideFile(verbMark_);
        AutomationFailed(line);
        return;
    }
    const std::string told =
        Stamp() + " " + verbWord_ + " on " + verbList_ + " committed its work, which stands; a step after the commit failed.";
    Log(llWarning, line);
    Log(llWarning, told);
    AppendToAutomationLog({told});
}

void TPfmMain::SetAutomationLog(const std::string& logFile)
{
    if (logFile.empty()) return;
    if (automationLogFile_.empty()) automationLogFile_ = logFile;
    KeepStatusLogBrief(logFile);
    if (auto* programWide = TPVxStatusDialog::ProgramWide(); programWide && programWide->GetLogFile().empty())
        programWide->SetLogFile(logFile);
}

TAutomationPlan TPfmMain::PlanQueuedRun() const
{
    TPVxUserData user;
    TAutomationContext context;
    context.supportMode = user.IsSupportMode();
    context.unattended = user.IsUnattendedOrBurnTest();
    context.dataDir = dmUser ? dmUser->GetDataDir() : std::string();
    context.uniqueTempLogFile = [] { return GetUniqueTempFileName(".log"); };
    context.canWriteFolder = vxos::CanWriteFolder;
    context.localFilesDir = [dataDir = context.dataDir] { return LocalAutomationFolder(dataDir); };
    return PlanAutomationRun(queuedArguments_, context);
}

void TPfmMain::TellQueuedRunNotBegun()
{
    if (queuedRunTaken_ || queuedArguments_.empty() || !EndSignal()) return;
    queuedRunTaken_ = true;
    if (queuedArguments_.size() == 1 && queuedArguments_[0] == "-VXRT") return;
    const TAutomationPlan plan = PlanQueuedRun();
    // A log that would be written onto a list is not written at all.
    if (SideFileRefusal(plan).empty()) StoppedByEndSignal(plan);
}

void TPfmMain::RunAutomationCommand()
{
    queuedRunTaken_ = true;
    TPVxUserData user;
    // 1.
    const int savedMode = user.GetRunMode();
    const bool support = user.IsSupportMode();
    if (auto* reports = NeighbourServices().reports) reports->SetPopUpErrors(!user.IsUnattendedOrBurnTest());

    // 2.
    if (queuedArguments_.empty())
        Log(llInfo, "No startup parameters");
    else
        Log(llInfo, "Startup parameters:\n" + JoinArgs(queuedArguments_));

    // 3. The readiness run belongs to the test bed.
    if (queuedArguments_.size() == 1 && queuedArguments_[0] == "-VXRT") {
        SetLogLevel(llDebug);
        if (RunReadinessTests) RunReadinessTests();
        if (!GetConfigBool("User.AllTestsPassed") || endRequested_) actExitExecute();
        return;
    }

    // 4 to 7.
    TAutomationPlan plan = PlanQueuedRun();
    if (const std::string refusal = SideFileRefusal(plan); !refusal.empty()) {
        RefuseRun(refusal);
        return;
    }
    KeepStatusLogBrief(plan.logFile);
    BeginVerb(plan);
    // The verb runs within this call: a commit made later, from a window
    // the run left open, is not the verb's.
    struct TVerbRun {
        TCommitPoint& point;
        ~TVerbRun() { point = TCommitPoint::None; }
    } verbRun {verbCommitPoint_};
    if (StoppedByEndSignal(plan)) return;
    if (plan.code != acNone || plan.restoreRequested || plan.action != TAutomationAction::None) HoldReasons(true);

    if (plan.autoOpenLast) {
        if (GetConfigBool("User.AutoOpenLast")) OpenFirstRecentList();
        return;
    }
    if (plan.action == TAutomationAction::RefuseBackupFile) {
        vxui::MessageDlg(kBackupFileRefusal, vxui::MsgDlgType::mtWarning, vxui::mbOK, this);
        // No one read the refusal: the run did not do what it was asked.
        if (NoOneAtTheScreen && NoOneAtTheScreen()) {
            AutomationFailed(kBackupFileRefusal);
            actExitExecute();
        }
        return;
    }
    automationCode_ = plan.code;
    if (plan.action == TAutomationAction::RestoreAutoBackupAs)
        SetAutomationLog(plan.logFile);
    RunServiceAction(plan);
    if (plan.switchRunMode) user.SetRunMode(EDocRunMode(support));
    if (plan.reportsSilent)
        if (auto* reports = NeighbourServices().reports) reports->SetNoMessageBoxes(true);
    SetAutomationLog(plan.logFile);

    // 8.
    if (plan.restoreRequested) RunRestore(plan);

    if (plan.code != acNone) {
        // 9.
        RunVerb(plan);
        // 10. The Service List command ends with the end of its servicing
        // and asks to end the run then, while it still holds the heartbeat
        // (which refuses the close): the run ends here for every verb.
        if (plan.switchRunMode) user.SetRunMode(savedMode);
        if (!closed_) actExitExecute();
        return;
    }

    // 11. A plain list file (or a restored one), unless an end signal came
    // during the restore.
    if (EndSignal()) {
        if (plan.restoreRequested && !automationFailed_) TellRestoreBeforeSignal(plan, plan.backupFile + " to " + plan.listFile);
        return;
    }
    if (!plan.listFile.empty()) {
        std::string name = plan.listFile;
        if (!IsMultiUserName(name)) {
            fs::path path(name);
            if (!path.has_parent_path() && !plan.targetDir.empty()) path = fs::path(plan.targetDir) / path;
            name = NormalizeFileName(fs::absolute(path).string());
        }
        if (IsMultiUserName(name) || (fs::exists(name) && ConfirmSingleUser()))
            OpenList(name, false, this, false, true, false);
    }
    // 12. restore and do-not-restore leave the restored list open for the
    // user; with no one at the screen the run ends once its work is done.
    if (plan.restoreRequested && NoOneAtTheScreen && NoOneAtTheScreen() && !closed_) {
        if (!automationFailed_ && !PdmListIsOpen()) VerbFailed(Stamp() + " Failed to open the restored list");
        actExitExecute();
    }
}

// get-backup-list and restore-auto-backup-as run at once as tasks at the service.
void TPfmMain::RunServiceAction(const TAutomationPlan& plan)
{
    if (plan.action != TAutomationAction::GetBackupList && plan.action != TAutomationAction::RestoreAutoBackupAs)
        return;
    const bool list = plan.action == TAutomationAction::GetBackupList;
    const char* verb = list ? "get-backup-list" : "restore-auto-backup-as";
    if (!list)
        AppendToAutomationLog({Stamp() + " Running restore-auto-backup-as on " + plan.backupFile + " to " + plan.listFile});
    auto* online = NeighbourServices().online;
    if (!online) {
        if (list) SetAutomationLog(plan.logFile);
        AutomationFailed(NotAvailableLine(verb, "The online service"));
        return;
    }
    setEnabled(false);
    const bool done =
        online->ListRestoreTask(plan.backupFile, list ? std::string() : plan.listFile,
                                list ? "Fetching autobackup list..." : "Restoring AutoBackup...", plan.logFile, list);
    setEnabled(true);
    if (!done) VerbFailed(Stamp() + " Failed to " + verb + " " + plan.backupFile);
    activateWindow();
    if (!done) {
        if (list) SetAutomationLog(plan.logFile);
        VerbFailed(Stamp() + " Failure for " + verb + " on " + plan.backupFile);
    }
}

void TPfmMain::RunRestore(TAutomationPlan& plan)
{
    TPVxUserData user;
    const bool unattended = user.IsUnattendedOrBurnTest();
    if (!fs::exists(plan.backupFile)) {
        ReportAutomation("No such file: " + plan.backupFile);
        return;
    }
    std::string restored;
    // restore and do-not-restore at the screen take the File menu's road
    // into the data folder; restore-to goes to the folder it names in every
    // run mode, and asks about a namesake there only when someone can answer.
    if (!unattended && plan.code != acRestoreTo) {
        restored = dmList->RestoreListFile(plan.backupFile, false);
        if (!restored.empty()) plan.listFile = restored;
        else if (!outcomeFixed_) automationFailed_ = true;
        return;
    }
    if (!fs::is_directory(plan.targetDir)) {
        ReportAutomation("No such directory: " + plan.targetDir);
        return;
    }
    restored = dmList->RestoreList(plan.backupFile, plan.targetDir, nullptr, plan.listFile, false, unattended);
    if (!restored.empty())
        plan.listFile = restored;
    else
        VerbFailed(Stamp() + " Failed to restore " + plan.backupFile + " to " + plan.targetDir);
}

bool TPfmMain::OpenForVerb(const TAutomationPlan& plan)
{
    if (!plan.openFileRequested) return true;
    std::string name = plan.listFile;
    bool exists = IsMultiUserName(name) || fs::exists(name);
    if (exists && OpenList(name, false, this, false, false, true)) return true;
    ReportAutomation("Unable to open list: " + plan.listFile);
    return false;
}

// An end signal before the work begins: no verb, restore or list opening
// begins (the session ends with the signal's status); a verb's log says so.
bool TPfmMain::StoppedByEndSignal(const TAutomationPlan& plan)
{
    const int signal = EndSignal();
    if (!signal) return false;
    if (plan.code != acNone || plan.restoreRequested || plan.action != TAutomationAction::None) {
        const std::string line = Stamp() + " " + queuedArguments_[0] + " was not begun: Roriravidev received signal " +
                                 std::to_string(signal) + ".";
        SetAutomationLog(plan.logFile);
        Log(llInfo, line);
        AppendToAutomationLog({line});
    }
    return true;
}

// What a restore verb did stands; the signal that came while it ran is told
// after it, as it happened.
void TPfmMain::TellRestoreBeforeSignal(const TAutomationPlan& plan, const std::string& restored)
{
    const int signal = EndSignal();
    if (!signal || automationFailed_) return;
    const std::string line = Stamp() + " " + queuedArguments_[0] + " restored " + restored +
                             "; then Roriravidev received signal " + std::to_string(signal) + ".";
    SetAutomationLog(plan.logFile);
    Log(llInfo, line);
    AppendToAutomationLog({line});
}

bool TPfmMain::RestoreVerbDone(const TAutomationPlan& plan)
{
    if (plan.code != acRestoreTo && plan.code != acRestoreAutoBackupAs) return false;
    TellRestoreBeforeSignal(plan, plan.backupFile + " to " + plan.listFile);
    verbDone_ = true;
    return true;
}

void TPfmMain::RunVerb(const TAutomationPlan& plan)
{
    if (RestoreVerbDone(plan) || !OpenForVerb(plan) || StoppedByEndSignal(plan)) return;
    const std::string& list = plan.listFile;
    auto& services = NeighbourServices();
    switch (plan.code) {
    case acCloseIssue:
    case acSpecialFix: {
        const bool fix = plan.code == acSpecialFix;
        const std::string verb = fix ? "special-fix" : "close-issue";
        AppendToAutomationLog({Stamp() + " Running " + verb + " on " + list});
        bool closed = false;
        if (auto* closeIssue = services.closeIssue) {
            closeIssue->SetForceService(false);
            closeIssue->SetSkipPrompts(true);
            closeIssue->SetSpecialFix(fix);
            closeIssue->RunCloseIssue();
            closed = closeIssue->IssueClosed();
        } else {
            AutomationFailed(NotAvailableLine(verb.c_str(), "The close of issue"));
        }
        // The close's mark was written at its commit; the special fix's,
        // which commits nothing, once its check ran to its end.
        if (closed)
            WriteVerbMark();
        else
            VerbFailed(Stamp() + (fix ? " Failure for special-fix on " : " Failed to close-issue on ") + list);
        break;
    }
    case acUndoCloseIssue:
        AppendToAutomationLog({Stamp() + " Running undo-close-issue on " + list + " to " + plan.resetDate +
                               (plan.undoOlderCloses ? " (go-on)" : "")});
        if (auto* closeIssue = services.closeIssue) {
            if (!closeIssue->UndoCloseIssue(plan.resetDate, plan.undoOlderCloses))
                VerbFailed(Stamp() + " Failure for undo-close-issue on " + list);
        } else {
            AutomationFailed(NotAvailableLine("undo-close-issue", "The close of issue"));
        }
        break;
    case acBackupTo:
        if (dmList->BackupListTo(plan.backupFile) != bsBackupOK)
            VerbFailed(Stamp() + " Failed to back up " + list + " to " + plan.backupFile);
        break;
    case acPrintReport:
        AppendToAutomationLog({Stamp() + " Running print-report on " + list + " for " + plan.reportName + " to " +
                               plan.printerName + " file " + plan.outputFile});
        if (auto* reports = services.reports; !reports || !reports->RunsReports())
            AutomationFailed(NotAvailableLine("print-report", "Report printing"));
        else if (!reports->PrintArchivedReports(plan.advancedDriver, automationLogFile_, plan.outputFile,
                                                plan.printerName, plan.reportName))
            VerbFailed(Stamp() + " Failure for print-report on " + list + " for " + plan.reportName);
        break;
    case acServiceList:
        AppendToAutomationLog({Stamp() + " Running service-list on " + list});
        if (auto* online = services.online; !online)
            AutomationFailed(NotAvailableLine("service-list", "The online service"));
        else if (!online->ServiceList())
            VerbFailed(Stamp() + " Failure for service-list on " + list);
        break;
    case acEDocCancel:
    case acEDocSubmit: {
        const char* verb = AutomationVerbOf(plan.code);
        AppendToAutomationLog({Stamp() + " Running " + verb + " on " + list});
        if (auto* reports = services.reports; !reports || !reports->RunsReports())
            AutomationFailed(NotAvailableLine(verb, "Electronic documentation"));
        else if (!reports->RunEDocReports(plan.code == acEDocSubmit ? 1 : 2))
            VerbFailed(Stamp() + " Failure for " + verb + " on " + list);
        break;
    }
    case acEDocTest:
        AppendToAutomationLog({Stamp() + " Running edoc-test on " + list});
        if (auto* eDoc = services.eDoc) {
            if (!eDoc->TestPostalOneConnection(this))
                VerbFailed(Stamp() + " Failure for edoc-test on " + list);
        } else
            AutomationFailed(NotAvailableLine("edoc-test", "Electronic documentation"));
        break;
    default:
        break;
    }
    verbDone_ = true;
}
