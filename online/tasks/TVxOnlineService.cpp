#include "online/tasks/TVxOnlineService.h"

#include "foundation/forms/VxStatusDialog.h"
#include "foundation/system/VxUserData.h"
#include "foundation/text/VxDateTime.h"
#include "foundation/text/VxStrUtil.h"
#include "online/tasks/TVxOnlineCommands.h"
#include "online/tasks/TVxServiceCommands.h"
#include "online/tasks/VxCommandSteps.h"
#include "online/tasks/utSecureComm.h"
#include "online/workers/utServiceList.h"
#include "online/workers/utUpdateList.h"
#include "session/list/TPdmList.h"
#include "session/list/VxMainConfig.h"
#include "platform/ui/EventWait.h"

#include <QCoreApplication>

#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

namespace {

constexpr int kWaitInterval = 1;         // ms
constexpr int kWaitLimit = 120000;       // ms before a task is cancelled
constexpr int kWaitAfterCancel = 5000;   // polls after the cancel

// Polls every millisecond while the task runs, processing window messages;
// a task still running after kWaitLimit polls is cancelled and waited for
// kWaitAfterCancel polls more. True: it still runs.
bool WaitForSecureComm(const std::function<bool()>& running, const std::function<void()>& cancel)
{
    auto wait = [&running](int polls) {
        for (int poll = 0; poll < polls && running(); ++poll) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kWaitInterval));
            QCoreApplication::processEvents();
        }
    };
    wait(kWaitLimit / kWaitInterval);
    if (running()) {
        cancel();
        wait(kWaitAfterCancel);
    }
    return running();
}

}  // namespace

TVxOnlineService::TVxOnlineService(QWidget* owner)
    : dialog_(std::make_unique<TPVxStatusDialog>(owner)), ownHeartbeat_(WorkingNow())
{
    MakeRunner();
}

void TVxOnlineService::MakeRunner()
{
    runner_ = std::make_unique<TutSecureComm>();
    runner_->SetMessages(&messages_);
    runner_->SetStatusDialog(dialog_.get());
    runner_->SetServiceWorkers(ExportServiceListFile, UpdateListFromServiceResults, ProcessWebData);
    // A fetched list is checked with neither question nor forced update.
    runner_->SetSchemaCheckHandler([](const std::string& listPath) {
        dmList->OpenList(listPath);
        ::CheckListSchemaUpdate(false, false);
        dmList->CloseList();
    });
    if (SetUpRunner) SetUpRunner(*runner_);
}

TutSecureComm& TVxOnlineService::Runner()
{
    if (runner_->Terminated()) {
        runner_->WaitFor();
        MakeRunner();
    }
    return *runner_;
}

void TVxOnlineService::TerminateSecureComm() { runner_->Terminate(); }

void TVxOnlineService::ReadUserSettings() { runner_->SetKeepConnected(GetConfigBool("User.SecureComm.Persistent")); }

TVxOnlineService::~TVxOnlineService()
{
    runner_->SetHideStatusWhenDone(true);
    runner_->SetKeepStatusOpen(false);
    runner_->Terminate();
    runner_->WaitFor();
    runner_.reset();
}

bool TVxOnlineService::RunTask(void (TutSecureComm::*task)())
{
    Runner();
    ReadUserSettings();
    bool done = false;
    runner_->OnCompletion = [&done](TVxThreadRunner&) { done = true; };
    dialog_->SetThreadedCall(true);
    runner_->SetMethod([this, task] { ((*runner_).*task)(); });
    vxui::ProcessEventsWhile([&done] { return !done; });
    return !runner_->Error() && !runner_->IsCancelled();
}

TSchemaCheck TVxOnlineService::CheckListSchemaUpdate(bool mayAsk, bool updateWithoutAsking)
{
    const TSchemaCheckRecord record = ::CheckListSchemaUpdate(mayAsk, updateWithoutAsking);
    TSchemaCheck check;
    check.listSchema = record.ListSchema;
    check.programSchema = record.ProgramSchema;
    check.declined = record.Declined;
    check.equal = record.UpToDate || record.Updated;
    check.usable = record.Usable;
    check.updated = record.Updated;
    check.noBackup = record.NoBackup;
    return check;
}

bool TVxOnlineService::ServiceList() { return ServiceListCommand(*this); }

void TVxOnlineService::CheckWebUpdates() { ::CheckWebUpdates(*this); }

bool TVxOnlineService::OfferWebUpdates()
{
    // At most 100 of the service's lines a tick.
    for (int line = 0; line < 100 && messages_.ProcessNextMessage(nullptr); ++line) {}
    if (!messages_.areWebCountsGood) return false;
    messages_.areWebCountsGood = false;
    if (messages_.NewSubCount() <= 0 && messages_.NewPayCount() <= 0) return false;
    FetchWebUpdates(*this);
    return true;
}

bool TVxOnlineService::SendInfoLog(const std::string& text) { return ::SendInfoLog(*this, text); }

bool TVxOnlineService::PruneBeforeServicing() { return ::PruneBeforeServicing(*this); }

TListServicing TVxOnlineService::ServiceListBeforeClose(const std::string& backupFile, TPVxStatusDialog& dialog)
{
    return ::ServiceListBeforeClose(*this, backupFile, dialog);
}

std::string TVxOnlineService::ServicingNamesRefusal() const
{
    return dmList ? NamesRefusal(TutSecureComm::ListServiceNames(dmList->GetListFileName())) : std::string();
}

bool TVxOnlineService::FetchLockedList(const std::string& listName) { return FetchListFromVextorial(*this, listName); }

bool TVxOnlineService::CancelLockedList(bool verbRunning) { return CancelListAtVextorial(*this, verbRunning); }

bool TVxOnlineService::IsSetUp() const
{
    const std::string key = Trim(GetConfigString("Machine.Services.SecureComm.KeyFile"));
    std::error_code missing;
    return GetConfigInt("User.SiteID") > 0 && !key.empty() && std::filesystem::exists(key, missing);
}

bool TVxOnlineService::ListRestoreTask(const std::string& argument, const std::string& restoreTarget,
                                       const std::string& statusTask, const std::string& statusLog,
                                       bool restoreChoice)
{
    dialog_->SetTask(statusTask);
    if (!statusLog.empty())
        dialog_->SetLogFile(statusLog);
    Runner().SetArgument(argument);
    runner_->SetRestoreBackupName(restoreTarget);
    runner_->SetRestoreChoice(restoreChoice);
    // The verbs work on the automatic backups the maker keeps as site 1.
    runner_->SetForceReconnect(false);
    runner_->SetKeepStatusOpen(TPVxUserData().IsTest());
    runner_->SetHideStatusWhenDone(true);
    runner_->SetTargetSiteID(1);
    struct TOwnSiteAgain {
        TutSecureComm& runner;
        ~TOwnSiteAgain()
        {
            runner.SetTargetSiteID(0);
            runner.SetHideStatusWhenDone(false);
        }
    } ownSiteAgain {*runner_};
    const bool ok = RunTask(&TutSecureComm::ListRestore);
    if (!statusLog.empty())
        dialog_->SetLogFile({});
    // Saving the listing ends the task as cancelled: that is its success.
    return restoreChoice ? !runner_->Error() : ok;
}

bool TVxOnlineService::RunReadinessTask(TReadinessTask task, const std::string& argument, TPVxStatusDialog& dialog)
{
    static const std::map<TReadinessTask, void (TutSecureComm::*)()> kTasks = {
        {TReadinessTask::SendFile, &TutSecureComm::FileSend},
        {TReadinessTask::ServiceList, &TutSecureComm::FastListService},
        {TReadinessTask::SendList, &TutSecureComm::SendList},
    };
    TutSecureComm& runner = Runner();
    // The bed's dialog shows the task; the runner's own comes back after.
    struct TRestore {
        TutSecureComm& runner;
        TPVxStatusDialog* former;
        ~TRestore() { runner.SetStatusDialog(former); }
    } restore {runner, runner.GetStatusDialog()};
    runner.SetStatusDialog(&dialog);
    try {
        ReadUserSettings();
        runner.OnCompletion = nullptr;
        runner.SetForceReconnect(false);
        runner.SetKeepStatusOpen(TPVxUserData().IsDebugOrTest());
        runner.SetArgument(argument);
        dialog.SetThreadedCall(true);
        const auto method = kTasks.at(task);
        runner.SetMethod([&runner, method] { (runner.*method)(); });
        WaitForSecureComm([&runner] { return runner.Running(); }, [&runner] { runner.CancelTask(); });
    } catch (const std::exception&) {
        dialog.SetIsCancelled(true);
    }
    return !runner.IsCancelled();
}
