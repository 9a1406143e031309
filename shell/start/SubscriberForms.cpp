// Registration of the subscribers' forms (see SubscriberForms.h).
#include "shell/start/SubscriberForms.h"

#include "closeissue/run/TCloseRunSteps.h"
#include "closeissue/run/TCloseRun.h"
#include "closeissue/sortinput/TRunKeyWriter.h"
#include "foundation/system/TvxLogger.h"
#include "online/http/VxCassFetch.h"
#include "platform/ui/Forms.h"
#include "platform/ui/MessageBox.h"
#include "session/list/TPdmList.h"
#include "session/seams/VxNeighbourServices.h"
#include "shell/start/ShellForms.h"
#include "shell/start/VxStartupOrder.h"
#include "shell/window/TPfmMain.h"
#include "subscribers/address/TPdgConfigAddress.h"
#include "subscribers/address/TPdgMailingInfo.h"
#include "subscribers/address/VxCassLookup.h"
#include "subscribers/finder/TPdgAddressFinder.h"
#include "subscribers/finder/TPdmFindAddress.h"
#include "subscribers/finder/TVxSubscriberService.h"
#include "subscribers/income/TVxIncomeService.h"
#include "subscribers/income/VxEarnedIncomeRun.h"
#include "subscribers/income/VxEarnedIncomeSetUp.h"
#include "subscribers/payments/TPdgExtendRequester.h"
#include "subscribers/record/TPdgEditAddress.h"
#include "subscribers/record/TPdmEditAddress.h"


#include <memory>

namespace {

TVxSubscriberService* SubscriberService = nullptr;

// The close of issue's earned income steps: the set-up of a list without
// income rows and the month's run, both in the close's list transaction.
void FillIncomeCloseSteps()
{
    TCloseRunSteps& steps = CloseRunSteps();
    steps.SetUpEarnedIncome = [](TCloseRun& run) {
        SetUpEarnedIncome(TheIncomeContext(), run.List->GetListFileName(), false, true, 0);
    };
    steps.CloseIssueIncome = [](TCloseRun& run) {
        IncomeContext& context = TheIncomeContext();
        std::string period = run.IncomeFromText, month = run.IncomeFromText;
        bool corrected = false;
        int count = -1;
        try {
            count = CloseIncomeMonth(context, run.IncomeThroughText, period, month, corrected);
        } catch (const EIncomeMonthClosed& e) {
            if (context.Logger) context.Logger->Error(e.what());
            return -1;
        }
        // The month's partial start date is spent: cleared with the rest of the close, or not at all.
        run.RunKeys().WriteString("List.Accounting.EarnedIncome.PartialStartDate", "");
        if (corrected) run.RunKeys().WriteBool("List.Accounting.EarnedIncome.Corrections.May2017", true);
        if (context.InvalidPayments) {
            if (context.Logger)
                for (const std::string& line : *context.InvalidPayments) context.Logger->Warning(line);
            context.InvalidPayments.reset();
        }
        return count;
    };
}

TVxIncomeService IncomeService;

// Test > Post a Payment and Tools > Force a Specific Date.
void HookMainWindow()
{
    if (!PfmMain) return;
    PfmMain->PostTestPayment = [] {
        if (SubscriberService) SubscriberService->TestPostPayment();
    };
    PfmMain->PickDate = [](TDateTime& date) {
        TPdgPickDate dialog(PfmMain);
        dialog.PickedDate = date;
        dialog.Prepare();
        vxui::CenterOn(&dialog, PfmMain);
        if (dialog.exec() != vxui::mrOk) return false;
        date = dialog.PickedDate;
        return true;
    };
}

}  // namespace

void RegisterSubscriberForms(TVxApplication& app)
{
    app.Register("TPdmFindAddress", [] {
        auto made = MakeSingleton(PdmFindAddress);
        auto service = MakeSingleton(SubscriberService);
        NeighbourServices().subscribers = SubscriberService;
        NeighbourServices().income = &IncomeService;
        FillIncomeCloseSteps();
        SetCassFetcher(FetchCassWithHttpThread);
        return std::shared_ptr<void>(made.get(), [made, service](void*) {
            NeighbourServices().subscribers = nullptr;
            NeighbourServices().income = nullptr;
            SetCassFetcher({});
        });
    });
    // The finder is made before the main window; its commands are hooked
    // once the window exists.
    app.AfterCreate("TPfmMain", HookMainWindow);
    app.Register("TPdgMailingInfo", [] { return MakeSingleton(dgMailingInfo); });
    app.Register("TPdgAddressFinder", [] { return MakeSingleton(dgAddressFinder); });
    app.Register("TPdgConfigAddress", [] { return MakeSingleton(dgConfigAddress); });
    app.Register("TPdmEditAddress", [] { return MakeSingleton(PdmEditAddress); });
    app.Register("TPdgEditAddress", [] {
        auto made = MakeSingleton(dgEditAddress);
        dgEditAddress->ShowChangeLog = ShowChangeLog;
        return made;
    });
}
