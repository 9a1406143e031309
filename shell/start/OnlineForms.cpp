// Registration of the online services (see OnlineForms.h).
#include "shell/start/OnlineForms.h"

#include "foundation/system/TvxLogger.h"
#include "online/http/TVxHttpUtilUnitTest.h"
#include "online/ptm/TPdgProcessPTM.h"
#include "online/tasks/TVxOnlineCommands.h"
#include "online/tasks/TVxOnlineService.h"
#include "online/tasks/TVxServiceCommands.h"
#include "session/list/TPdmUser.h"
#include "shell/start/VxStartupOrder.h"
#include "shell/testbed/TPfmTestBed.h"
#include "shell/window/TPfmMain.h"

#include <QAction>

#include <memory>

namespace {

TVxOnlineService* OnlineService = nullptr;

void LogCommandChoice(const std::string& choice)
{
    if (TvxLogger* logger = PfmMain ? PfmMain->Logger() : nullptr)
        logger->Info("User " + (dmUser ? dmUser->GetUserName() : std::string()) + choice);
}

// Task > Submit Print to Mail: the user's choice logged, the runner handed
// to the dialog, which is shown modally over the main window.
void SubmitPrintToMail()
{
    if (!PfmMain || !OnlineService || !dgProcessPTM)
        return;
    LogCommandChoice(" chose to Submit PTM jobs to Vextorial");
    OnlineService->ReadUserSettings();
    dgProcessPTM->SetRunner(&OnlineService->Runner());
    dgProcessPTM->move(PfmMain->geometry().center() - dgProcessPTM->rect().center());
    dgProcessPTM->exec();
}

// The commands that run an online task, each on the one service.
void BindOnlineCommand(const char* name, bool (*command)(TVxOnlineService&))
{
    QAction* action = PfmMain ? PfmMain->Action(name) : nullptr;
    if (!action) return;
    QObject::connect(action, &QAction::triggered, action, [command] {
        if (OnlineService) command(*OnlineService);
    });
}

// The main window's part in the service commands.
void SetWindowSteps(TVxOnlineService& service)
{
    if (!PfmMain) return;
    TPfmMain& window = *PfmMain;
    service.SetHeartbeat(&window.Heartbeat());
    TVxOnlineService::TWindowSteps& steps = service.Window;
    steps.RefreshWindowState = [&window] { window.RefreshWindowState(); };
    steps.ShowNoListPanel = [&window] { window.ShowNoListPanel(); };
    steps.HideNoListPanel = [&window] { window.HideNoListPanel(); };
    steps.ResetFrames = [&window] {
        window.ResetFrames();
        window.RefreshCaption();
    };
    steps.ReturnWindow = [&window] {
        if (window.isEnabled() && window.isVisible() && !window.isActiveWindow()) window.activateWindow();
    };
    steps.FocusFinder = [] {
        if (auto* subscribers = NeighbourServices().subscribers) subscribers->FocusFinder();
    };
    steps.PostWebPayments = [&window] { window.PostWebPayments(); };
    steps.PruneRecords = [&window](bool automatic) { return window.PruneRecords(automatic); };
    steps.RunConfiguredTaskPlugin = [&window](const std::string& key, const std::string& activity, bool note) {
        return window.RunConfiguredTaskPlugin(key, activity, note);
    };
    steps.ShutDownLogger = [&window] { window.ShutDownLogger(); };
    steps.RestartLogger = [&window] { window.RestartLogger(); };
    steps.ServiceListVerbRunning = [&window] { return window.AutomationCode() == acServiceList; };
    steps.Exit = [&window] { window.actExitExecute(); };
}

// Task > Check for Web Updates: the offers come again.
bool CheckWebUpdatesCommand(TVxOnlineService& service)
{
    LogCommandChoice(" chose to check for web updates.");
    service.Heartbeat().SetIgnoreWebUpdate(false);
    return CheckWebUpdates(service);
}

bool ServiceListMenuCommand(TVxOnlineService& service) { return ServiceListCommand(service); }

}  // namespace

void RegisterOnlineForms(TVxApplication& app)
{
    app.Register("TPdgProcessPTM", []() -> std::shared_ptr<void> {
        auto service = std::make_shared<TVxOnlineService>(PfmMain);
        OnlineService = service.get();
        // Every runner of the service, the first and each made after a
        // terminated one, opens and closes lists through the main window.
        service->SetUpRunner = [](TutSecureComm& runner) {
            runner.SetCloseListHandler([](bool offerBackup) {
                if (PfmMain) PfmMain->CloseList(offerBackup);
            });
            runner.SetOpenListHandler([](const std::string& path, bool serviceOpen, QWidget* owner, bool quiet,
                                         bool dailyBackup, bool updateWithoutAsking) {
                return PfmMain &&
                       PfmMain->OpenList(path, serviceOpen, owner, quiet, dailyBackup, updateWithoutAsking);
            });
            if (PfmMain) runner.SetLogger(PfmMain->Logger());
        };
        service->SetUpRunner(service->Runner());
        auto dialog = std::make_shared<TPdgProcessPTM>(PfmMain);
        NeighbourServices().online = OnlineService;
        QAction* action = PfmMain ? PfmMain->Action("actSubmitPTM") : nullptr;
        if (action) QObject::connect(action, &QAction::triggered, action, SubmitPrintToMail);
        BindOnlineCommand("actSendList", SendListToVextorial);
        BindOnlineCommand("actSendLastAutoBackup", SendLastAutoBackup);
        BindOnlineCommand("actVxRestoreList", RestoreListFromVextorial);
        BindOnlineCommand("actTaskCheckWebUpdates", CheckWebUpdatesCommand);
        BindOnlineCommand("actClaimForWebUpdates", ClaimWebUpdates);
        BindOnlineCommand("actSendLogFiles", SendLogFilesCommand);
        BindOnlineCommand("actListService", ServiceListMenuCommand);
        SetWindowSteps(*service);
        TPfmTestBed::MakeHttpUtilUnitTest = [] { return std::make_unique<TVxHttpUtilUnitTest>(); };
        return std::shared_ptr<void>(service.get(), [service, dialog](void*) mutable {
            TPfmTestBed::MakeHttpUtilUnitTest = {};
            NeighbourServices().online = nullptr;
            dialog.reset();
            OnlineService = nullptr;
            service.reset();
        });
    });
}
