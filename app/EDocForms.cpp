// Registration of the electronic documentation (see EDocForms.h).
#include "app/EDocForms.h"

#include "closeissue/TPdgCloseIssue.h"
#include "edoc/account/TPdgConfigPostalOne.h"
#include "edoc/session/TpdgMXEP.h"
#include "edoc/setup/MXEPSetupRts.h"
#include "edoc/setup/TEDocService.h"
#include "foundation/system/TvxLogger.h"
#include "foundation/system/VxFileUtil.h"
#include "foundation/system/VxOsUtil.h"
#include "shell/TPdmUser.h"
#include "shell/TPfmMain.h"
#include "shell/VxNeighbourServices.h"
#include "shell/VxStartupOrder.h"

#include <QAction>

#include <memory>

namespace {

TvxLogger* ProgramLogger()
{
    return PfmMain ? PfmMain->Logger() : nullptr;
}

void LogChoice(const std::string& command)
{
    if (TvxLogger* logger = ProgramLogger())
        logger->Info("User " + (dmUser ? dmUser->GetUserName() : std::string()) + " chose " + command);
}

// PostalOne! > Configure PostalOne! Account...: modal over the main window,
// validated on OK; a failed verification sends the log files afterwards.
void ConfigurePostalOne()
{
    if (!PfmMain || !dgConfigPostalOne) return;
    LogChoice("PostalOne! > Configure PostalOne! Account");
    dgConfigPostalOne->ValidateOnOK = true;
    dgConfigPostalOne->move(PfmMain->geometry().center() - dgConfigPostalOne->rect().center());
    dgConfigPostalOne->exec();
    if (dgConfigPostalOne->SendLogsOnClose)
        if (QAction* send = PfmMain->Action("actSendLogFiles")) send->trigger();
}

void TestConnection()
{
    if (!PfmMain || !NeighbourServices().eDoc) return;
    LogChoice("PostalOne! > Test Connection to PostalOne!");
    NeighbourServices().eDoc->TestPostalOneConnection(PfmMain);
}

// The close-of-issue dialog's next issue dates after `lastClose`.
std::pair<std::string, std::string> NextIssueDates(TDateTime lastClose)
{
    std::pair<std::string, std::string> dates;
    if (ICloseIssueService* closeIssue = NeighbourServices().closeIssue) closeIssue->LoadIssueDates();
    if (dgCloseIssue) dgCloseIssue->ShowIssueDates(dates.first, dates.second, lastClose);
    return dates;
}

}  // namespace

void TestEDocCommunicator(TpdgMXEP& session)
{
    LogChoice("Test > Test ability to run Java eDoc program");
    SetCommunicatorVersionSettings(session, true);
    PrepareJavaHelperSettings(session);
    SetPostalOneEnvironment(session);
    session.show();
    struct TAllowClose {
        TpdgMXEP& session;
        ~TAllowClose() { session.CanClose = true; }
    } allowClose {session};
    session.TestCommunicator();
}

void RegisterEDocForms(TVxApplication& app)
{
    app.Register("TpdgMXEP", [] {
        TpdgMXEP& session = pdgMXEP();
        session.ProgramFolder = GetProgramDir();
        return std::shared_ptr<void>(&session, [](void*) {});
    });
    app.Register("TPdgConfigPostalOne", [] {
        auto dialog = std::make_shared<TPdgConfigPostalOne>(PfmMain);
        dgConfigPostalOne = dialog.get();
        dialog->DialogLogFolder = TPdgConfigPostalOne::MakeDialogLogFolder(GetProgramTempDir());
        dialog->NextIssueDates = NextIssueDates;
        dialog->LookupLocaleCode = [](const std::string& zip) {
            IListConfigService* listConfig = NeighbourServices().listConfig;
            return listConfig ? listConfig->LookupLocaleCode(zip) : std::string();
        };
        auto service = std::make_shared<TEDocService>(*dialog, pdgMXEP(), ProgramLogger);
        NeighbourServices().eDoc = service.get();
        std::vector<QMetaObject::Connection> bound;
        if (QAction* action = PfmMain ? PfmMain->Action("actPostalOneConfig") : nullptr)
            bound.push_back(QObject::connect(action, &QAction::triggered, action, ConfigurePostalOne));
        if (QAction* action = PfmMain ? PfmMain->Action("actPostalOneTest") : nullptr)
            bound.push_back(QObject::connect(action, &QAction::triggered, action, TestConnection));
        if (PfmMain) PfmMain->TestEDocCommunicator = [] { TestEDocCommunicator(pdgMXEP()); };
        return std::shared_ptr<void>(dialog.get(), [dialog, service, bound](void*) mutable {
            if (PfmMain) PfmMain->TestEDocCommunicator = {};
            for (const auto& connection : bound) QObject::disconnect(connection);
            if (NeighbourServices().eDoc == service.get()) NeighbourServices().eDoc = nullptr;
            dgConfigPostalOne = nullptr;
            service.reset();
            dialog.reset();
        });
    });
}
