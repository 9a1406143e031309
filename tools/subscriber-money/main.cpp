// subscriber-money: what a payment would buy, what a subscriber has
// unearned, and a payment posted without the dialog, on a list.
//
//   subscriber-money LIST fit ID AMOUNT MM/DD/YYYY [prorate|discount]
//       fits AMOUNT to subscriber ID's rate as the payment dialog would on that
//       calculation date with that choice (none: as a headless posting) and
//       prints "expires=MM/DD/YYYY days=N term=T income=X tax=X discount=X",
//       or "refused: " and the reason (exit 1)
//   subscriber-money LIST balance ID
//       prints "balance=X.XX", the subscriber's unearned balance
//   subscriber-money LIST post ID CODE AMOUNT INITIALS MM/DD/YYYY
//       posts the payment as the headless posting does (no promotional
//       rate), committed, and prints "posted=1 payment=N income=X days=N",
//       or "posted=0" and the reason (exit 1)
//   subscriber-money LIST close-month RUNDATE PERIOD MONTH
//       closes the month of the income book in the list transaction, as the
//       earned income task does (no conversions of a list opening), commits,
//       and prints "result=N period=TEXT month=TEXT corrected=0|1" and each
//       line of the payments the run could not use; a month closed already
//       prints "refused: " and the reason (exit 1), nothing written
//   subscriber-money LIST setup MM/DD/YYYY
//       sets up the income book for that month, committed, and prints "rows=N"
#include "base/VxException.h"
#include "foundation/system/VxOsUtil.h"
#include "foundation/text/VxDateTime.h"
#include "session/list/TPdmList.h"
#include "subscribers/income/TPdmUEIncm.h"
#include "subscribers/income/VxEarnedIncomeRun.h"
#include "subscribers/income/VxEarnedIncomeSetUp.h"
#include "subscribers/income/VxServiceBalance.h"
#include "subscribers/payments/TPdmAddPayment.h"
#include "subscribers/payments/VxPaymentEntry.h"
#include "subscribers/rates/TRateGroup.h"
#include "subscribers/rates/VxPaymentFit.h"
#include "tools/tool-config/VxToolConfig.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

int Usage()
{
    std::fprintf(stderr,
                 "usage: subscriber-money LIST fit ID AMOUNT MM/DD/YYYY [prorate|discount]\n"
                 "       subscriber-money LIST balance ID\n"
                 "       subscriber-money LIST post ID CODE AMOUNT INITIALS MM/DD/YYYY\n"
                 "       subscriber-money LIST close-month RUNDATE PERIOD MONTH\n"
                 "       subscriber-money LIST setup MM/DD/YYYY\n");
    return 2;
}

int ParseId(const std::string& text)
{
    try {
        std::size_t used = 0;
        const int id = std::stoi(text, &used);
        if (used == text.size() && id > 0) return id;
    } catch (const std::exception&) {
    }
    throw EVxException("Not a subscriber number: " + text);
}

// The subscriber's rate, count and tax rate, fitted as the payment dialog would.
int Fit(TPdmList& list, int id, const std::string& amountText, const std::string& dateText, const std::string& choice)
{
    TPaymentFitInput in;
    in.Amount = Currency::FromString(amountText);
    in.CalcDate = StrToDateTimeUS(dateText);
    TVxFBQuery q(list.dbcList, list.ibtList);
    q.SetSQL("select RATE_ID, FIRM_COUNT, TAX_AMOUNT from TBL_ADDRESS where ADDRESS_ID = :ADDRESS_ID");
    q.ParamByName("ADDRESS_ID").SetAsInteger(id);
    q.ExecQuery();
    if (q.Eof()) throw EVxException("No subscriber " + std::to_string(id));
    const int rateId = q.FieldByName("RATE_ID").AsInteger();
    in.FirmCount = q.FieldByName("FIRM_COUNT").AsInteger();
    const Currency taxRate = q.FieldByName("TAX_AMOUNT").AsCurrency();
    q.Close();
    TVxFBDataSet& rates = list.DataSet("ridsRates");
    rates.Open();
    in.Group = LoadRateGroup(false, rateId, ReadIncomeSettings().UseDistricts, taxRate, rates);

    TFitChoice remembered = TFitChoice::None;
    if (!choice.empty()) {
        remembered = choice == "discount" ? TFitChoice::Discount : TFitChoice::Prorate;
        in.Ask = [](Currency, Currency) { return TProrateOrDiscountChoice::CancelButton; };
    }
    const TPaymentFit fit = FitPaymentToRate(in, remembered);
    if (!fit.CanApply) {
        std::printf("refused: %s\n",
                    fit.Warning.empty() ? "the payment fits no term of the subscriber's rate." : fit.Warning.c_str());
        return 1;
    }
    std::printf("expires=%s days=%d term=%d income=%s tax=%s discount=%s\n", DateToStrUS(fit.Expires).c_str(),
                fit.Days, fit.Term.TermNumber, fit.Income.ToFixed(4).c_str(), fit.Tax.ToFixed(4).c_str(),
                fit.Discount.ToFixed(4).c_str());
    return 0;
}

// One headless posting, committed.
int Post(TPdmList& list, int id, const std::vector<std::string>& args)
{
    TPdmAddPayment dm(&list);
    TPaymentEntry entry(dm);
    const int code = std::stoi(args[3]);
    const TPostPaymentResult r = entry.PostPayment(id, code, Currency::FromString(args[4]), args[5],
                                                   StrToDateTimeUS(args[6]), false, 0);
    if (list.ibtList.InTransaction()) list.ibtList.Commit();
    if (!r.Posted) {
        std::printf("posted=0 %s\n", r.Reason.c_str());
        return 1;
    }
    std::printf("posted=1 payment=%d income=%s days=%d\n", r.PaymentID, r.Income.ToFixed(2).c_str(), r.TermDays);
    return 0;
}

// One month of the income book closed and committed.
int CloseMonth(TPdmList& list, const std::vector<std::string>& args)
{
    TPdmUEIncm income(list);
    IncomeContext& context = TheIncomeContext();
    std::string period = args[3], month = args[4];
    bool corrected = false;
    list.ibtList.StartTransaction();
    int result = 0;
    try {
        result = CloseIssueIncome(context, args[2], period, month, corrected);
    } catch (const EIncomeMonthClosed& e) {
        list.ibtList.Rollback();
        std::printf("refused: %s\n", e.what());
        return 1;
    }
    list.ibtList.Commit();
    std::printf("result=%d period=%s month=%s corrected=%d\n", result, period.c_str(), month.c_str(), corrected ? 1 : 0);
    if (context.InvalidPayments)
        for (const std::string& line : *context.InvalidPayments) std::printf("%s\n", line.c_str());
    context.InvalidPayments.reset();
    return 0;
}

int SetUp(TPdmList& list, const std::string& dateText)
{
    TPdmUEIncm income(list);
    const int rows = SetUpEarnedIncome(TheIncomeContext(), list.GetListFileName(), true, false, StrToDateTimeUS(dateText));
    std::printf("rows=%d\n", rows);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    const bool fit = args.size() >= 5 && args.size() <= 6 && args[1] == "fit";
    const bool balance = args.size() == 3 && args[1] == "balance";
    const bool post = args.size() == 7 && args[1] == "post";
    const bool closeMonth = args.size() == 5 && args[1] == "close-month";
    const bool setUp = args.size() == 3 && args[1] == "setup";
    if (!fit && !balance && !post && !closeMonth && !setUp) return Usage();
    if (fit && args.size() == 6 && args[5] != "prorate" && args[5] != "discount") return Usage();
    try {
        TVxToolConfig config(GetProgramDir());
        TPdmList list;
        list.OpenList(args[0]);
        int status = 0;
        if (closeMonth || setUp) {
            status = closeMonth ? CloseMonth(list, args) : SetUp(list, args[2]);
            if (list.ibtList.InTransaction()) list.ibtList.Rollback();
            list.CloseList();
            return status;
        }
        const int id = ParseId(args[2]);
        if (fit) {
            status = Fit(list, id, args[3], args[4], args.size() == 6 ? args[5] : std::string());
        } else if (post) {
            TPdmUEIncm income(list);
            status = Post(list, id, args);
        } else {
            TPdmUEIncm income(list);
            std::printf("balance=%s\n", GetServiceBalance(TheIncomeContext(), id).ToFixed(2).c_str());
        }
        if (list.ibtList.InTransaction()) list.ibtList.Rollback();
        list.CloseList();
        return status;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "subscriber-money: %s\n", e.what());
        return 2;
    }
}
