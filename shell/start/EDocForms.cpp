// Registration of the electronic documentation (see EDocForms.h).
#include "shell/start/EDocForms.h"

#include "base/VxException.h"
#include "closeissue/run/TCloseIssueDriver.h"
#include "edoc/account/TPdgConfigPostalOne.h"
#include "edoc/forms3526/dgForm3526.h"
#include "edoc/session/TpdgMXEP.h"
#include "edoc/setup/MXEPSetupRts.h"
#include "edoc/setup/TEDocService.h"
#include "edoc/submission/TPrintReportsPostalOne.h"
#include "edoc/wizards/dgFullServiceStdWizard.h"
#include "edoc/wizards/dgFullServiceWizard.h"
#include "foundation/system/TvxLogger.h"
#include "foundation/system/VxFileUtil.h"
#include "foundation/system/VxOsUtil.h"
#include "foundation/system/VxUserData.h"
#include "printing/reports/PostalReportChoice.h"
#include "printing/reports/TPdgPrintReports.h"
#include "reports/gather/forms/Form3526Document.h"
#include "session/list/TPdmList.h"
#include "session/list/TPdmUser.h"
#include "session/seams/VxNeighbourServices.h"
#include "shell/start/VxStartupOrder.h"
#include "shell/window/TPfmMain.h"

#include <QAction>

#include <memory>

namespace {

TpdgSPCForm* pdgSPCForm = nullptr;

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

// The close of issue's next issue dates after `lastClose`.
std::pair<std::string, std::string> NextIssueDates(TDateTime lastClose)
{
    TCloseIssueDriver close;
    close.LoadIssueDates();
    const closeissue::TNextIssue next = close.NextIssue(lastClose);
    return {next.newspaperDate, next.shopperDate};
}

// The list configuration's lookup of a ZIP code's Non-DDU drop site key.
std::string LookupDropSiteKey(const std::string& zip)
{
    IListConfigService* listConfig = NeighbourServices().listConfig;
    return listConfig ? listConfig->LookupLocaleCode(zip) : std::string();
}

// PostalOne! > Full-Service ... Setup Wizard: centred on the main window with
// the program logger, started at step 1, modal; the main window's commands
// follow the list's state afterwards.
void RunWizard(TPVxWizard* wizard)
{
    if (!PfmMain || !wizard) return;
    wizard->move(PfmMain->geometry().center() - wizard->rect().center());
    wizard->Logger = ProgramLogger();
    wizard->setStep(0);
    wizard->setStep(1);
    wizard->exec();
    PfmMain->SetListOpenState(dmList && dmList->IsListOpen());
}

// A form made at start-up and bound to a main-window action; the binding
// goes with the form.
template <class TForm>
std::shared_ptr<void> WizardForm(TForm*& global, const char* actionName)
{
    auto form = std::make_shared<TForm>(PfmMain);
    global = form.get();
    QMetaObject::Connection bound;
    if (QAction* action = PfmMain ? PfmMain->Action(actionName) : nullptr)
        bound = QObject::connect(action, &QAction::triggered, action, [&global] { RunWizard(global); });
    return std::shared_ptr<void>(form.get(), [form, bound, &global](void*) mutable {
        QObject::disconnect(bound);
        global = nullptr;
        form.reset();
    });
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
    app.Register("TPdgFullServiceWizard", [] { return WizardForm(dgFullServiceWizard, "actFullServiceSetupWizard"); });
    app.Register("TPdgFullServiceStdWizard", [] {
        auto form = WizardForm(dgFullServiceStdWizard, "actFullServiceStandardMailSetupWizard");
        dgFullServiceStdWizard->LookupLocaleCode = LookupDropSiteKey;
        return form;
    });
    app.Register("TPdgForm3526", [] {
        auto dialog = std::make_shared<TPdgForm3526>(PfmMain);
        dgForm3526 = dialog.get();
        ExecuteForm3526Dialog = [] {
            // No one answers the dialog in the unattended run modes: the run stops with the reason.
            if (TPVxUserData().IsUnattendedOrBurnTest())
                throw EVxException("The PS Form 3526 report takes its statement from the Form 3526 dialog; "
                                   "it is not printed in an unattended run.");
            return dgForm3526 && dgForm3526->Execute();
        };
        return std::shared_ptr<void>(dialog.get(), [dialog](void*) mutable {
            ExecuteForm3526Dialog = nullptr;
            dgForm3526 = nullptr;
            dialog.reset();
        });
    });
    app.Register("TPdgConfigPostalOne", [] {
        auto dialog = std::make_shared<TPdgConfigPostalOne>(PfmMain);
        dgConfigPostalOne = dialog.get();
        dialog->DialogLogFolder = TPdgConfigPostalOne::MakeDialogLogFolder(GetProgramTempDir());
        dialog->NextIssueDates = NextIssueDates;
        dialog->LookupLocaleCode = LookupDropSiteKey;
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
    app.Register("TpdgSPCForm", [] {
        auto form = std::make_shared<TpdgSPCForm>(PfmMain);
        pdgSPCForm = form.get();
        return std::shared_ptr<void>(form.get(), [form](void*) mutable {
            pdgSPCForm = nullptr;
            form.reset();
        });
    });
}

std::shared_ptr<void> InstallPrintReportsEDoc(TPdgPrintReports& dialog)
{
    if (!dmList) return nullptr;
    auto side = std::make_shared<TPrintReportsPostalOne>(dialog, *dmList, pdgMXEP());
    std::string temp = GetProgramTempDir();
    if (!temp.empty() && temp.back() != '/') temp += '/';
    side->LogFolder = temp;
    side->ValidateListConfiguration = [](int mailClass, bool showProblems) {
        IEDocService* eDoc = NeighbourServices().eDoc;
        return !eDoc || eDoc->ValidateListConfiguration(mailClass, showProblems);
    };
    side->ShowAccountDialog = [&dialog] {
        if (!dgConfigPostalOne) return false;
        dgConfigPostalOne->move(dialog.geometry().center() - dgConfigPostalOne->rect().center());
        return dgConfigPostalOne->exec() == QDialog::Accepted;
    };
    side->AskManualCancel = [](std::string& jobID, std::string& mailingGroupID) {
        return pdgSPCForm && pdgSPCForm->Execute(jobID, mailingGroupID);
    };
    // The automation run's own log.
    side->AutomationLog = [](const std::string& line) {
        if (PfmMain) PfmMain->AppendToAutomationLog({line});
    };
    side->Install();
    return std::shared_ptr<void>(side.get(), [side, &dialog](void*) mutable {
        dialog.EDoc = TPrintReportsEDoc();
        side.reset();
    });
}
