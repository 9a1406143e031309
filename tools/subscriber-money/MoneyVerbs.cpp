// The verbs of subscriber-money and earned-income (see MoneyVerbs.h).
#include "tools/subscriber-money/MoneyVerbs.h"

#include "base/VxException.h"
#include "foundation/system/VxOsUtil.h"
#include "foundation/text/VxDateTime.h"
#include "platform/fb/TVxFBQuery.h"
#include "session/list/TPdmList.h"
#include "subscribers/income/TPdmUEIncm.h"
#include "subscribers/income/VxEarnedIncomeRun.h"
#include "subscribers/income/VxEarnedIncomeSetUp.h"
#include "subscribers/income/VxServiceBalance.h"
#include "subscribers/payments/TPdmAddPayment.h"
#include "subscribers/payments/VxAmountText.h"
#include "subscribers/payments/VxPaymentEntry.h"
#include "subscribers/rates/TRateGroup.h"
#include "subscribers/rates/VxPaymentFit.h"
#include "tools/tool-config/VxToolConfig.h"

#include <cstdio>
#include <optional>

namespace {

void RequireSubscriber(TPdmList& list, int id)
{
    TVxFBQuery q(list.dbcList, list.ibtList);
    q.SetSQL("select ADDRESS_ID from TBL_ADDRESS where ADDRESS_ID = :ADDRESS_ID");
    q.ParamByName("ADDRESS_ID").SetAsInteger(id);
    q.ExecQuery();
    const bool found = !q.Eof();
    q.Close();
    if (!found) throw EVxException("Subscriber " + std::to_string(id) + " does not exist.");
}

// A whole number written out whole ("12", not "12x" or "x").
std::optional<int> WholeNumber(const std::string& text)
{
    try {
        std::size_t used = 0;
        const int number = std::stoi(text, &used);
        if (used == text.size()) return number;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

}  // namespace

int ParseSubscriberId(const std::string& text)
{
    const std::optional<int> id = WholeNumber(text);
    if (id && *id > 0) return *id;
    throw EVxException("Not a subscriber number: " + text);
}

int FitVerb(TPdmList& list, int id, const std::string& amountText, const std::string& dateText,
            const std::string& choice)
{
    const std::optional<Currency> amount = ReadAmountText(amountText);
    if (!amount) {
        std::printf("refused: %s\n", AmountTextRefusal(amountText).c_str());
        return 1;
    }
    TPaymentFitInput in;
    in.Amount = *amount;
    in.CalcDate = StrToDateTimeUS(dateText);
    TVxFBQuery q(list.dbcList, list.ibtList);
    q.SetSQL("select RATE_ID, FIRM_COUNT, TAX_AMOUNT from TBL_ADDRESS where ADDRESS_ID = :ADDRESS_ID");
    q.ParamByName("ADDRESS_ID").SetAsInteger(id);
    q.ExecQuery();
    if (q.Eof()) throw EVxException("Subscriber " + std::to_string(id) + " does not exist.");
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

int BalanceVerb(TPdmList& list, int id)
{
    RequireSubscriber(list, id);
    TPdmUEIncm income(list);
    std::printf("balance=%s\n", GetServiceBalance(TheIncomeContext(), id).ToFixed(2).c_str());
    return 0;
}

int PostVerb(TPdmList& list, int id, const std::string& codeText, const std::string& amountText,
             const std::string& initials, const std::string& dateText)
{
    const std::optional<Currency> amount = ReadAmountText(amountText);
    if (!amount) {
        std::printf("posted=0 %s\n", AmountTextRefusal(amountText).c_str());
        return 1;
    }
    const std::optional<int> code = WholeNumber(codeText);
    if (!code) throw EVxException("Not a payment code: " + codeText);
    const TDateTime date = StrToDateTimeUS(dateText);
    TPdmUEIncm income(list);
    TPdmAddPayment dm(&list);
    TPaymentEntry entry(dm);
    const TPostPaymentResult r = entry.PostPayment(id, *code, *amount, initials, date, false, 0);
    if (list.ibtList.InTransaction()) list.ibtList.Commit();
    if (!r.Posted) {
        std::printf("posted=0 %s\n", r.Reason.c_str());
        return 1;
    }
    std::printf("posted=1 payment=%d income=%s days=%d\n", r.PaymentID, r.Income.ToFixed(2).c_str(), r.TermDays);
    return 0;
}

int CloseMonthVerb(TPdmList& list, const std::string& runDate, const std::string& periodText,
                   const std::string& monthText)
{
    TPdmUEIncm income(list);
    IncomeContext& context = TheIncomeContext();
    std::string period = periodText, month = monthText;
    bool corrected = false;
    list.ibtList.StartTransaction();
    int result = 0;
    try {
        result = CloseIssueIncome(context, runDate, period, month, corrected);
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

int SetUpVerb(TPdmList& list, const std::string& dateText)
{
    TPdmUEIncm income(list);
    const int rows = SetUpEarnedIncome(TheIncomeContext(), list.GetListFileName(), true, false, StrToDateTimeUS(dateText));
    std::printf("rows=%d\n", rows);
    return 0;
}

int RunOnList(const char* tool, const std::string& listFile, const std::function<int(TPdmList&)>& verb)
{
    try {
        TVxToolConfig config(GetProgramDir());
        TPdmList list;
        list.OpenList(listFile);
        int status = 0;
        try {
            status = verb(list);
        } catch (...) {
            if (list.ibtList.InTransaction()) list.ibtList.Rollback();
            list.CloseList();
            throw;
        }
        if (list.ibtList.InTransaction()) list.ibtList.Rollback();
        list.CloseList();
        return status;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", tool, e.what());
        return 2;
    }
}
