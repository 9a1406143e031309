// The creation table and the application object that runs it.
#include "shell/start/VxStartupOrder.h"

#include <initializer_list>

namespace {

using S = TStartupStep;

// Holds the start-up sequence as a table of steps and runs it. The table is built once and walked
// front to back: a text step goes to the splash, the one configure step calls the configuration
// hook, and a create step looks its class name up among the registered factories. Factories and
// after-create hooks must therefore be registered before the walk reaches their class. What a
// factory returns is held by the application object, which lets go of it from the back, so an
// earlier object outlasts the later ones that use it.
std::vector<TStartupStep> BuildOrder()
{
    std::vector<TStartupStep> steps;
    // The steps keep the bare pointers, which works because the names are string literals that
    // live as long as the process; a name built at run time would dangle.
    auto create = [&steps](std::initializer_list<const char*> names) {
        for (const char* name : names) steps.push_back({S::skCreate, name});
    };
    auto status = [&steps](const char* text) { steps.push_back({S::skStatus, text}); };

    create({"TPdmProgram", "TPdmUser", "TPdmFindAddress", "TPfmMain", "TPdmBackup", "TPfmTestBed",
            "TpdgPostalReport", "TPdgCloseContractor", "TPdgPropertyEditor", "TPdgEditProperty",
            "TPdgPickDate", "TPVxStatusDialog", "TPdgTextResults", "TPdgContactVextorial",
            "TPdmAddressQuality", "TPdgMailingInfo", "TPdgEditReports", "TPdgConnectList", "TPdgDownload",
            "TPdgAddressFinder", "TPdgPalletExceptions", "TPdgEditPalletException", "TPdgCloseEarly",
            "TpdgSetChoices", "TPdgPrintOptions", "TPdgChoosePrinters", "TPdmMailingInfo", "TPdgChangeLog",
            "TPdgPreview", "TPdgSelectPages", "TPdgPruneRecords", "TPdgProcessPTM", "TPdgPaymentHistory",
            "TPdmMailEntry", "TPdgMailEntry", "TPdgMailEntryDetail", "TPdgConfigAddress", "TPdmDeDupeList",
            "TPdgWebUpdate", "TPdgChooseRate", "TPdmExtraEmail", "TPdgExtraEmail", "TPdgExtraEmailAddress",
            "TPdgConfigPostalOne", "TpdgMXEP", "TPdgPayTypes", "TPdgDeliveryTypes", "TPdgEditDeliveryType",
            "TPdgEditPayType", "TPdmSmartSampling", "TPdgSmartSampling", "TPdgAddSmartZIP",
            "TPdgRenewalMessages", "TPdgEditSaturation", "TPdgExtendRequester", "TpdgSPCForm", "TPVxWizard",
            "TPdgFullServiceWizard", "TPdgFullServiceStdWizard", "TPdgEditPaymentRecord",
            "TPdgSaturationErrors", "TPdgRecreateContractorBills", "TPdgPromptUser", "TPdgEditSublist",
            "TPdgAutoPaymentMethod", "TPdgRemoveRate", "TPdgReportQuestions", "TPfmPythonReport"});
    // The classes above, the main window and the test bed among them, are created before the
    // configuration is set up, so their constructors must not count on it.
    steps.push_back({S::skConfigure, "configuration"});
    create({"TPdmPrinting", "TPdmSystem", "TPdmList", "TPdmSublist", "TPdmImport"});
    status("Initializing address editor");
    create({"TPdmStatusBar", "TPdmEditAddress", "TPdgEditAddress", "TPdgExceptionTable", "TPdgPrintReports",
            "TdlgReportTest", "TPdgImportQP2cnv", "TPdgCloseIssue", "TPdgWeights2c", "TPdgWeights3c",
            "TPdgTotalsCrossTabs"});
    status("Initializing list setup");
    // CreateAll compares against the exact text TPdgAbout to pass over its failure; a rename here
    // must be made there too.
    create({"TPdgListSetup", "TPdgSublist", "TPdgAbout"});
    create({"TPdgContactInfo2cn", "TPdgContactInfo3C", "TPdgForm3526", "TPdgSubscriptionRates",
            "TPdgConfigureRate", "TPdgSchedule", "TPdgRouteTable", "TPdmInsertRoutes", "TPdmInsertRouteType",
            "TPdgInsertRoute", "TPdgEditInsertRoute", "TPdgEditDatum", "TPdmSD", "TPdgSD", "TPdmBDR",
            "TPdgEditDropSD", "TPdgEditDropBDR", "TPdgRouteList", "TPdgBDR"});
    status("Initializing exception tables");
    create({"TPdmExceptionTables", "TPdmRouteTable", "TPdgEditRoute", "TPdgNotificationSchedule",
            "TPdmStartStop", "TPdgStartStopReasons", "TPVxDialog", "TPdgEditStartStopReason",
            "TPdgEditCoverageSHOPPER", "TPdmCoverageSHOPPER", "TPdgCoverageSHOPPER", "TPdmMemos",
            "TPdmEditMemo", "TPdgEditMemo"});
    status("Initializing payments");
    create({"TPdmPaymentCodes", "TPdgPaymentCodes", "TPdgEditPaymentCode", "TPdmPayments", "TPdmAddPayment",
            "TPdmRates", "TPdmLookupPayment", "TPdgAddPayment", "TPdmEditMessage", "TPdgEditMessage",
            "TPdgProrateOrDiscount", "TPdmUserDefined", "TPdgUserDefined", "TPdgEditUDF"});
    status("Initializing CDRA");
    create({"TPdmRacks", "TPdmDeliveryRoutes", "TPdmAgents", "TPdmContractors", "TPdmUEIncm", "TPdmEditAgent",
            "TPdgEditAgent", "TPdmEditRack", "TPdgEditRack", "TPdmEditDR", "TPdgEditDR", "TPdmEditContractor",
            "TPdgEditContractor", "TPdgOutputSortSelect"});
    status("Initializing Reporting");
    create({"TPdmArchivedReports", "TPdmReports", "TPdgChooseBackup", "TPdgFetchList", "TPdgReportButtons",
            "TPdgExport", "TPdgSiteLogin"});
    return steps;
}

}  // namespace

const std::vector<TStartupStep>& StartupOrder()
{
    static const std::vector<TStartupStep> steps = BuildOrder();
    return steps;
}

TVxApplication::~TVxApplication()
{
    // A vector does not promise the order in which its destructor ends its elements, so the
    // objects are released explicitly, from the back.
    FreeAll();
}

void TVxApplication::Register(const std::string& className, TFactory factory)
{
    // A second registration of the same name replaces the first. The name must match the table
    // letter for letter (TpdgPostalReport, but TPdgCloseContractor), else the factory is never
    // called.
    factories_[className] = std::move(factory);
}

bool TVxApplication::IsRegistered(const std::string& className) const
{
    return factories_.count(className) != 0;
}

void TVxApplication::AfterCreate(const std::string& className, std::function<void()> hook)
{
    // Several hooks for one class are kept and run in the order they were added. One added after
    // its class was created misses that pass.
    afterCreate_.emplace(className, std::move(hook));
}

void TVxApplication::CreateAll(const THooks& hooks)
{
    for (const auto& step : StartupOrder()) {
        switch (step.kind) {
        case TStartupStep::skStatus:
            if (hooks.setStatus) hooks.setStatus(step.text);
            break;
        case TStartupStep::skConfigure:
            if (hooks.configure) hooks.configure();
            break;
        case TStartupStep::skCreate: {
            auto factory = factories_.find(step.text);
            // A class without a factory leaves no trace: it is not in Created() and its hooks do
            // not run.
            if (factory == factories_.end()) break;
            std::shared_ptr<void> object;
            try {
                object = factory->second();
            } catch (...) {
                // The about dialog may fail on unattended machines; start-up goes on without it.
                bool ignorable = std::string(step.text) == "TPdgAbout" && hooks.isUnattendedOrBurnTest &&
                                 hooks.isUnattendedOrBurnTest();
                // The run mode is asked for only when the failed class is the about dialog; with
                // no query set, that failure goes on to the caller like the others.
                if (!ignorable) throw;
                break;
            }
            // Owned before its hooks run, so an object whose hook throws is still released by
            // FreeAll. The hooks are outside the try: their failure stops start-up, for the about
            // dialog too.
            objects_.push_back(std::move(object));
            createdNames_.push_back(step.text);
            const auto [first, last] = afterCreate_.equal_range(step.text);
            for (auto hook = first; hook != last; ++hook) hook->second();
            break;
        }
        }
    }
}

void TVxApplication::FreeAll()
{
    while (!objects_.empty()) objects_.pop_back();
    // The factories and hooks stay registered. A second call finds both lists empty, so the
    // destructor may follow an explicit call.
    createdNames_.clear();
}
