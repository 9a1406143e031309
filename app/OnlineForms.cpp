// Registration of the online services (see OnlineForms.h).
#include "app/OnlineForms.h"

#include "online/ptm/TPdgProcessPTM.h"
#include "online/tasks/TVxOnlineCommands.h"
#include "online/tasks/TVxOnlineService.h"
#include "foundation/system/TvxLogger.h"
#include "shell/TPdmUser.h"
#include "shell/TPfmMain.h"
#include "shell/VxStartupOrder.h"

#include <QAction>

#include <memory>

namespace {

TVxOnlineService* OnlineService = nullptr;

// Task > Submit Print to Mail: the user's choice logged, the runner handed
// to the dialog, which is shown modally over the main window.
void SubmitPrintToMail()
{
    if (!PfmMain || !OnlineService || !dgProcessPTM)
        return;
    if (TvxLogger* logger = PfmMain->Logger())
        logger->Info("User " + (dmUser ? dmUser->GetUserName() : std::string()) + " chose to Submit PTM jobs to Vextorial");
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

}  // namespace

void RegisterOnlineForms(TVxApplication& app)
{
    app.Register("TPdgProcessPTM", []() -> std::shared_ptr<void> {
        auto service = std::make_shared<TVxOnlineService>(PfmMain);
        OnlineService = service.get();
        TutSecureComm& runner = service->Runner();
        runner.SetCloseListHandler([](bool offerBackup) {
            if (PfmMain) PfmMain->CloseList(offerBackup);
        });
        runner.SetOpenListHandler([](const std::string& path, bool serviceOpen, QWidget* owner, bool quiet,
                                     bool dailyBackup, bool updateWithoutAsking) {
            return PfmMain && PfmMain->OpenList(path, serviceOpen, owner, quiet, dailyBackup, updateWithoutAsking);
        });
        if (PfmMain) runner.SetLogger(PfmMain->Logger());
        auto dialog = std::make_shared<TPdgProcessPTM>(PfmMain);
        NeighbourServices().online = OnlineService;
        QAction* action = PfmMain ? PfmMain->Action("actSubmitPTM") : nullptr;
        if (action) QObject::connect(action, &QAction::triggered, action, SubmitPrintToMail);
        BindOnlineCommand("actSendList", SendListToVextorial);
        BindOnlineCommand("actSendLastAutoBackup", SendLastAutoBackup);
        BindOnlineCommand("actVxRestoreList", RestoreListFromVextorial);
        return std::shared_ptr<void>(service.get(), [service, dialog](void*) mutable {
            NeighbourServices().online = nullptr;
            dialog.reset();
            OnlineService = nullptr;
            service.reset();
        });
    });
}
