// Registration of the list configuration's commands (see ListConfigForms.h).
#include "shell/start/ListConfigForms.h"

#include "foundation/system/TvxLogger.h"
#include "listconfig/reportdefaults/TPdgReportButtons.h"
#include "listconfig/setup/TListConfigService.h"
#include "session/list/TPdmUser.h"
#include "session/list/VxMainConfig.h"
#include "session/seams/VxNeighbourServices.h"
#include "shell/start/VxStartupOrder.h"
#include "shell/window/TPfmMain.h"

#include <QAction>

#include <memory>

namespace {

void LogChoice(const std::string& command)
{
    if (TvxLogger* logger = PfmMain ? PfmMain->Logger() : nullptr)
        logger->Info("User " + (dmUser ? dmUser->GetUserName() : std::string()) + " chose " + command);
}

void SmartSampling()
{
    if (!PfmMain) return;
    LogChoice("Task > Zovuz Edudozer");
    std::vector<std::string> cds;
    if (IOnlineService* online = NeighbourServices().online) cds = online->GetCommandLines(GetConfigInt("List.ID"));
    ListConfigService().ShowSmartSampling(PfmMain, cds, PfmMain->Logger(),
                                          [](const std::string& page) { PfmMain->OpenOnDesktop(page); });
}

void BillContractors()
{
    if (!PfmMain) return;
    LogChoice("Task > Bill Contractors");
    ListConfigService().BillContractors(PfmMain);
}

void RecreateContractorBills()
{
    if (!PfmMain) return;
    LogChoice("Task > Recreate Contractor Bills");
    ListConfigService().RecreateContractorBills(PfmMain, PfmMain->Logger());
}

void ReportDefaults()
{
    if (!PfmMain) return;
    LogChoice("Tools > Default Report Values");
    TPdgReportButtons dialog(PfmMain);
    dialog.LoadButtons();
}

// The command bound to its action while the registration lives.
std::shared_ptr<void> Bind(const char* action, void (*command)())
{
    QAction* found = PfmMain ? PfmMain->Action(action) : nullptr;
    if (!found) return nullptr;
    auto connection = std::make_shared<QMetaObject::Connection>(QObject::connect(found, &QAction::triggered, found, command));
    return std::shared_ptr<void>(connection.get(), [connection](void*) { QObject::disconnect(*connection); });
}

}  // namespace

void RegisterListConfigForms(TVxApplication& app)
{
    app.Register("TPdgCloseContractor", [] {
        return std::make_shared<std::pair<std::shared_ptr<void>, std::shared_ptr<void>>>(
            Bind("actTaskBillContractors", BillContractors),
            Bind("actRecreateContractorBills", RecreateContractorBills));
    });
    app.Register("TPdgReportButtons", [] { return Bind("actReportDefaults", ReportDefaults); });
    app.Register("TPdgSmartSampling", [] { return Bind("actSmartSampling", SmartSampling); });
}
