// VxIncomeConversions: the one-time income conversions of a list opening
// (see VxIncomeConversions.h). The income rows, subscribers and payments
// are read as cursors ordered by ADDRESS_ID and merged.
#include "subscribers/income/VxIncomeConversions.h"

#include "foundation/system/TvxLogger.h"
#include "foundation/text/VxDateTime.h"
#include "platform/fb/TVxFBGuardedUpdate.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/ui/MessageBox.h"
#include "session/list/TPdmList.h"
#include "session/list/TPdmProgram.h"
#include "session/list/VxMainConfig.h"
#include "session/seams/VxStatusProgress.h"
#include "subscribers/income/VxIncomeWriter.h"
#include "subscribers/rates/VxMoneyRounding.h"

#include <optional>
#include <vector>

namespace {

const std::string kFlags = "List.Accounting.EarnedIncome.";

TDateTime DateOrZero(const TVxFBField& field) { return field.IsNull() ? 0 : DateOf(field.AsDateTime()); }

TPdmList& OpenList()
{
    if (!dmList || !dmList->IsListOpen()) throw EVxException("No list is open.");
    return *dmList;
}

void LogInfo(IncomeContext& context, const std::string& line)
{
    if (context.Logger) context.Logger->Info(line);
}
void LogError(IncomeContext& context, const std::string& line)
{
    if (context.Logger) context.Logger->Error(line);
}

std::unique_ptr<IVxStatusProgress> ShowProgress(const std::string& task, const std::string& line)
{
    std::unique_ptr<IVxStatusProgress> progress = NewStatusProgress();
    progress->SetSecondLabelVisible(true);
    progress->Show();
    progress->SetTask(task);
    progress->AddProgress(line);
    progress->AddInformation("");
    return progress;
}

// The first value of a one-row select on the list's transaction (0 when none).
TDateTime FirstDate(TPdmList& list, const std::string& sql, TDateTime param = 0)
{
    TVxFBQuery q(list.dbcList, list.ibtList);
    q.SetSQL(sql);
    if (q.FindParam("DAY")) q.ParamByName("DAY").SetAsDate(param);
    q.ExecQuery();
    const TDateTime value = q.Eof() ? 0 : DateOrZero(q.Fields(0));
    q.Close();
    return value;
}

std::int64_t CountRows(TPdmList& list, const std::string& sql, TDateTime param)
{
    TVxFBQuery q(list.dbcList, list.ibtList);
    q.SetSQL(sql);
    q.ParamByName("DAY").SetAsDate(param);
    q.ExecQuery();
    const std::int64_t count = q.Fields(0).AsInteger();
    q.Close();
    return count;
}

TDateTime NewestIncomeDate(TPdmList& list)
{
    return FirstDate(list, "Select max(TRANSACTION_DATE) From TBL_INCOME_TRANSACTION");
}

TDateTime MonthStart(TDateTime date)
{
    const VxDateParts parts = DecodeDate(date);
    return EncodeDate(parts.year, parts.month, 1);
}

// One payment as the conversions read it.
struct TConversionPayment {
    std::int64_t Id = 0;
    int AddressId = 0, Code = 0;
    std::optional<int> Term;
    bool HasSetDate = false;
    Currency Income;
    // The columns a correction changes or relies on, as read.
    TVxFBValue Read[5];
};

// The columns of `TConversionPayment::Read`.
const char* const kCorrected[5] = {"AMOUNT", "INCOME", "PAYMENT_TERM", "PAYMENT_CODE_ID", "DELETED"};

// The payments of one subscriber after another, from a cursor ordered by
// ADDRESS_ID (newest first within a subscriber).
class TPaymentGroups {
public:
    TPaymentGroups(TPdmList& list, TDateTime incomeFrom) : q_(list.dbcList, list.ibtList)
    {
        q_.SetSQL("Select PAYMENT_ID, ADDRESS_ID, PAYMENT_CODE_ID, PAYMENT_TERM, SET_DATE, INCOME, AMOUNT, "
                  "DELETED From "
                  "TBL_PAYMENT "
                  "Where (INCOME_DATE >= :DAY) and ((DELETED is null) or (DELETED <> 'T')) "
                  "Order by ADDRESS_ID, TRANSACTION_DATE DESC, PAYMENT_ID DESC");
        q_.ParamByName("DAY").SetAsDate(incomeFrom);
        q_.ExecQuery();
    }
    ~TPaymentGroups() { q_.Close(); }
    // The subscriber's payments; ids must come in ascending order.
    const std::vector<TConversionPayment>& Of(int id)
    {
        if (id == id_) return rows_;
        id_ = id;
        rows_.clear();
        while (!q_.Eof() && q_.FieldByName("ADDRESS_ID").AsInteger() < id) q_.Next();
        for (; !q_.Eof() && q_.FieldByName("ADDRESS_ID").AsInteger() == id; q_.Next()) {
            TConversionPayment p;
            p.Id = q_.FieldByName("PAYMENT_ID").AsInteger();
            p.AddressId = id;
            p.Code = q_.FieldByName("PAYMENT_CODE_ID").AsInteger();
            if (!q_.FieldByName("PAYMENT_TERM").IsNull()) p.Term = q_.FieldByName("PAYMENT_TERM").AsInteger();
            p.HasSetDate = !q_.FieldByName("SET_DATE").IsNull();
            p.Income = q_.FieldByName("INCOME").AsCurrency();
            for (int k = 0; k < 5; ++k) p.Read[k] = q_.FieldByName(kCorrected[k]).Value();
            rows_.push_back(p);
        }
        return rows_;
    }

private:
    TVxFBQuery q_;
    int id_ = -1;
    std::vector<TConversionPayment> rows_;
};

// The subscriber columns of the conversions, by ADDRESS_ID.
struct TConversionSubscriber {
    TDateTime Renewal = 0, StopDate = 0;
    bool HasRenewal = false, Stopped = false;
};

class TSubscriberCursor {
public:
    explicit TSubscriberCursor(TPdmList& list) : q_(list.dbcList, list.ibtList)
    {
        q_.SetSQL("Select ADDRESS_ID, RENEWAL_DATE, STOP_DATE, STOP_FLAG From TBL_Address Order by ADDRESS_ID");
        q_.ExecQuery();
    }
    ~TSubscriberCursor() { q_.Close(); }
    // The subscriber `id` (ascending calls), none when it has no row.
    std::optional<TConversionSubscriber> Find(int id)
    {
        while (!q_.Eof() && q_.FieldByName("ADDRESS_ID").AsInteger() < id) q_.Next();
        if (q_.Eof() || q_.FieldByName("ADDRESS_ID").AsInteger() != id) return std::nullopt;
        TConversionSubscriber s;
        s.HasRenewal = !q_.FieldByName("RENEWAL_DATE").IsNull();
        s.Renewal = DateOrZero(q_.FieldByName("RENEWAL_DATE"));
        s.StopDate = DateOrZero(q_.FieldByName("STOP_DATE"));
        s.Stopped = q_.FieldByName("STOP_FLAG").AsString() == "T";
        return s;
    }

private:
    TVxFBQuery q_;
};

// The days of the subscriber's unearned balance from the income row's
// month on; false in `ok` when a payment has no known term (logged).
int ConversionDays(IncomeContext& context, const TConversionSubscriber& sub, TDateTime incomeDate,
                   Currency serviceBalance, const std::vector<TConversionPayment>& payments, bool& ok)
{
    double d = sub.StopDate > 0 && sub.Stopped ? sub.Renewal - sub.StopDate + 1 : sub.Renewal - incomeDate + 1;
    for (const TConversionPayment& p : payments) {
        std::optional<int> term = p.Term;
        if (!term && p.Code == 1 && p.HasSetDate) term = 0;
        if (term) {
            if (p.Code < 31 || p.Code == 34 || p.Code == 35) d -= *term;
        } else if (!((p.Code >= 31 && p.Code <= 33) || p.Code > 35)) {
            ok = false;
            LogError(context, "Payment Record with ID " + std::to_string(p.Id) + " for subscriber " +
                                  std::to_string(p.AddressId) + " has a NULL payment term.");
        }
    }
    d -= serviceBalance.ToDouble();
    return static_cast<int>(d);
}

std::string TermText(const std::optional<int>& term) { return term ? std::to_string(*term) : std::string(); }

// The income rows dated `from` or later, by subscriber.
void OpenIncomeRowsFrom(TVxFBQuery& income, TDateTime from)
{
    income.SetSQL("Select * From TBL_INCOME_TRANSACTION Where (TRANSACTION_DATE >= :DAY) "
                  "Order by ADDRESS_ID, INCOME_TRANSACTION_ID");
    income.ParamByName("DAY").SetAsDate(from);
    income.ExecQuery();
}

int WholeDaysOf(Currency days) { return static_cast<int>(RoundWholeDaysByPattern(days)); }

}  // namespace

void ConvertIncomeTransactions(IncomeContext&)
{
    if (GetConfigBool(kFlags + "SCDays")) return;
    TPdmList& list = OpenList();
    auto progress = ShowProgress("Convert Income Tran File", "Convert Income Record");
    progress->SetMax(1);
    const TDateTime a = NewestIncomeDate(list);
    const TDateTime b =
        a > 0 ? FirstDate(list, "Select max(TRANSACTION_DATE) From TBL_INCOME_TRANSACTION Where TRANSACTION_DATE < :DAY",
                          a)
              : 0;
    TIncomeWriter writer(list.dbcList, list.ibtList);
    TVxFBQuery q(list.dbcList, list.ibtList);
    q.SetSQL("Select * From TBL_INCOME_TRANSACTION Where (TRANSACTION_DATE = :A) or (TRANSACTION_DATE = :B) "
             "Order by ADDRESS_ID, transaction_date");
    q.ParamByName("A").SetAsDate(a);
    // Without an older month the second date matches nothing.
    q.ParamByName("B").SetAsDate(b > 0 ? b : EncodeDate(1, 1, 1));
    q.ExecQuery();
    std::int64_t count = 0;
    int previousId = -1;
    Currency g;
    for (; !q.Eof(); q.Next()) {
        if (++count % 100 == 0) progress->AddInformation("Income Record Count: " + std::to_string(count));
        const int id = q.FieldByName("ADDRESS_ID").AsInteger();
        if (id != previousId) g = Currency();
        previousId = id;
        const TDateTime date = DateOrZero(q.FieldByName("TRANSACTION_DATE"));
        const TVxFBField balance = q.FieldByName("SERVICE_BALANCE");
        const bool hasBalance = !balance.IsNull() && balance.AsCurrency() != Currency();
        if (b > 0 && date == b && hasBalance) g = balance.AsCurrency();
        if (date != a || q.FieldByName("UNEARNED").IsNull() || q.FieldByName("DAILY_RATE").IsNull()) continue;
        if (!hasBalance && g == Currency()) continue;
        const Currency serviceBalance = g != Currency() ? g : balance.AsCurrency();
        const Currency r = q.FieldByName("DAILY_RATE").AsCurrency();
        const Currency unearned = q.FieldByName("UNEARNED").AsCurrency();
        const bool priced = r != Currency();
        const int days = priced ? WholeDaysOf(RoundToFourDecimals(serviceBalance.ToDouble() / r.ToDouble())) : 0;
        const int D = priced ? WholeDaysOf(RoundToFourDecimals(unearned.ToDouble() / r.ToDouble())) : 0;
        TColumnValues values = {{"SERVICE_BALANCE", IntValue(days)}};
        if (D - days != 0)
            values.push_back({"DAILY_RATE", MoneyValue(RoundToFourDecimals(unearned.ToDouble() / (D - days)))});
        writer.Update("TBL_INCOME_TRANSACTION", "INCOME_TRANSACTION_ID",
                      q.FieldByName("INCOME_TRANSACTION_ID").AsInteger(), values);
    }
    q.Close();
    list.ibtList.CommitRetaining();
    progress->Hide();
    SetConfigBool(kFlags + "SCDays", true);
}

void AddEarnedIncomePayments(IncomeContext& context)
{
    if (GetConfigBool(kFlags + "EIConverted")) return;
    if (!GetConfigBool(kFlags + "Enabled")) {
        SetConfigBool(kFlags + "EIConverted", true);
        return;
    }
    TPdmList& list = OpenList();
    auto progress = ShowProgress("Convert Income Routine", "Add Payment Records");
    const TDateTime a = NewestIncomeDate(list);
    if (a == 0) {
        SetConfigBool(kFlags + "EIConverted", true);
        progress->Hide();
        return;
    }
    LogInfo(context, "Adding payment records needed by the new Earned Income method.");
    const TDateTime M = MonthStart(a);
    TDateTime cd = FirstDate(list,
                             "Select min(TRANSACTION_DATE) From TBL_PAYMENT Where INCOME_DATE >= :DAY and "
                             "((payment_code_id > 1) and (payment_code_id < 31))",
                             M);
    if (cd > 0) cd -= 1;
    else cd = FirstDate(list, "Select max(TRANSACTION_DATE) From TBL_PAYMENT");
    if (cd == 0) {
        SetConfigBool(kFlags + "EIConverted", true);
        progress->Hide();
        return;
    }

    const std::int64_t incomeRows =
        CountRows(list, "Select count(*) From TBL_INCOME_TRANSACTION Where TRANSACTION_DATE >= :DAY", M);
    const std::int64_t paymentRows = CountRows(
        list, "Select count(*) From TBL_PAYMENT Where (INCOME_DATE >= :DAY) and ((DELETED is null) or (DELETED <> 'T'))",
        M);
    progress->SetMax((incomeRows + paymentRows) / 100);
    bool ok = true;
    int inserted = 0;
    {
        TPaymentGroups payments(list, M);
        TSubscriberCursor subscribers(list);
        TIncomeWriter writer(list.dbcList, list.ibtList);
        TVxFBQuery income(list.dbcList, list.ibtList);
        OpenIncomeRowsFrom(income, M);
        std::int64_t n = 0;
        for (; !income.Eof(); income.Next()) {
            progress->AddProgress("Record Count: " + std::to_string(++n));
            const int id = income.FieldByName("ADDRESS_ID").AsInteger();
            const std::optional<TConversionSubscriber> sub = subscribers.Find(id);
            // An income row without a subscriber has no expiration to convert by.
            if (!sub || !sub->HasRenewal) continue;
            const std::vector<TConversionPayment>& rows = payments.Of(id);
            n += static_cast<std::int64_t>(rows.size());
            const TVxFBField balanceField = income.FieldByName("SERVICE_BALANCE");
            const Currency balance = balanceField.AsCurrency();
            const int d = ConversionDays(context, *sub, DateOrZero(income.FieldByName("TRANSACTION_DATE")), balance,
                                         rows, ok);
            auto post = [&](Currency amount, int term, int code, const char* description) {
                writer.Insert("TBL_PAYMENT", {{"ADDRESS_ID", IntValue(id)},
                                              {"TRANSACTION_DATE", DateValue(cd)},
                                              {"DATE_FILED", DateValue(WorkingNow())},
                                              {"AMOUNT", MoneyValue(amount)},
                                              {"INCOME", MoneyValue(amount)},
                                              {"INCOME_DATE", DateValue(a)},
                                              {"PAYMENT_TERM", IntValue(term)},
                                              {"PAYMENT_CODE_ID", IntValue(code)},
                                              {"DESCRIPTION", TextValue(description)},
                                              {"INITIALS", TextValue("@C")}});
                ++inserted;
            };
            const TVxFBField unearned = income.FieldByName("UNEARNED");
            if (!unearned.IsNull() && unearned.AsCurrency() != Currency())
                post(unearned.AsCurrency(), d, 97, "Amount Conversion");
            if (!balanceField.IsNull() && balance != Currency())
                post(Currency(), WholeDaysOf(balance), 98, "SC Conversion");
        }
        income.Close();
    }
    if (ok) {
        list.ibtList.CommitRetaining();
        SetConfigBool(kFlags + "EIConverted", true);
        SetConfigBool(kFlags + "EIConversionFix", true);
        SetConfigBool(kFlags + "EIConversionFix2", true);
        LogInfo(context, "Added " + std::to_string(inserted) + " payment records needed by the new Earned Income method.");
    } else {
        list.ibtList.RollbackRetaining();
        const std::string text =
            "One or more payments have a NULL payment term. Please send your log files to Vextorial and arrange to "
            "send this list to Vextorial to have the problem corrected. The conversion to the new Earned Income "
            "method has been cancelled.";
        LogError(context, text);
        vxui::MessageDlg(text, vxui::MsgDlgType::mtError, vxui::mbOK);
    }
    for (int i = 0; i < 11; ++i) progress->ProcessMessages();
    progress->Hide();
}

// Corrects a conversion record only while it still holds what was read:
// Payment History may have changed or deleted it meanwhile, and that change
// stands. `wanted` holds AMOUNT, INCOME and PAYMENT_TERM; a null one is left.
void CorrectRecord(IncomeContext& context, TPdmList& list, const TConversionPayment& p, const TVxFBValue (&wanted)[3])
{
    TVxFBGuardedUpdate update("TBL_PAYMENT", "PAYMENT_ID", IntValue(p.Id));
    for (int k = 0; k < 3; ++k)
        if (!wanted[k].IsNull()) update.Change(kCorrected[k], p.Read[k], wanted[k]);
    for (int k = 3; k < 5; ++k) update.Expect(kCorrected[k], p.Read[k]);
    if (!update.Execute(list.dbcList, list.ibtList))
        LogInfo(context, "The conversion record " + std::to_string(p.Id) + " of Address ID " +
                             std::to_string(p.AddressId) + " was changed by another user: left as saved.");
}

void CorrectIncomeConversion(IncomeContext& context)
{
    const bool fixed = GetConfigBool(kFlags + "EIConversionFix");
    if (fixed && GetConfigBool(kFlags + "EIConversionFix2")) return;
    TPdmList& list = OpenList();
    const TDateTime x = FirstDate(list, "Select min(INCOME_DATE) From TBL_PAYMENT Where PAYMENT_CODE_ID = 97");
    if (x == 0) {
        SetConfigBool(kFlags + "EIConversionFix", true);
        SetConfigBool(kFlags + "EIConversionFix2", true);
        return;
    }
    const bool mismatch = x != NewestIncomeDate(list);
    const std::int64_t incomeRows =
        CountRows(list, "Select count(*) From TBL_INCOME_TRANSACTION Where TRANSACTION_DATE >= :DAY", x);
    auto progress = ShowProgress("Correcting the Income Conversion", "Correcting Payment Conversion Records");
    progress->SetMax(incomeRows / 100);
    {
        TPaymentGroups payments(list, MonthStart(x));
        TSubscriberCursor subscribers(list);
        TVxFBQuery income(list.dbcList, list.ibtList);
        OpenIncomeRowsFrom(income, x);
        std::int64_t count = 0;
        int previousId = -1;
        for (; !income.Eof(); income.Next()) {
            const int id = income.FieldByName("ADDRESS_ID").AsInteger();
            if (id == previousId) continue;  // only the subscriber's first row
            previousId = id;
            if (++count % 100 == 0) progress->AddProgress("Record Count: " + std::to_string(count));
            const std::vector<TConversionPayment>& rows = payments.Of(id);
            const std::optional<TConversionSubscriber> sub = subscribers.Find(id);
            if (rows.empty() || !sub || !sub->HasRenewal) continue;
            const Currency unearned = income.FieldByName("UNEARNED").AsCurrency();
            const Currency balance = income.FieldByName("SERVICE_BALANCE").AsCurrency();
            bool ok = true;  // only logged here
            const int d = ConversionDays(context, *sub, DateOrZero(income.FieldByName("TRANSACTION_DATE")), balance,
                                         rows, ok);
            // The oldest record of a code: the last one, the rows being newest first.
            auto oldest = [&rows](int code) -> const TConversionPayment* {
                for (auto it = rows.rbegin(); it != rows.rend(); ++it)
                    if (it->Code == code) return &*it;
                return nullptr;
            };
            if (const TConversionPayment* p = oldest(97); p && p->Term != d) {
                if (!mismatch) {
                    LogInfo(context, "Corrected the type 97 Amount Conversion record for Address ID " + std::to_string(id));
                    LogInfo(context, "The old UEI value was " + p->Income.ToString() + " and the new value is " +
                                         unearned.ToString() + ".");
                    LogInfo(context, "The old payment term was " + TermText(p->Term) + " and the new term is " +
                                         std::to_string(d) + ".");
                }
                CorrectRecord(context, list, *p, {MoneyValue(unearned), MoneyValue(unearned), IntValue(d)});
            }
            const int balanceDays = WholeDaysOf(balance);
            if (const TConversionPayment* p = oldest(98); p && p->Term != balanceDays) {
                if (!mismatch) {
                    LogInfo(context, "Corrected the type 98 Service Credit Conversion record for Address ID " +
                                         std::to_string(id));
                    LogInfo(context, "The old service credit term was " + TermText(p->Term) +
                                         " and the new term is " + balance.ToString() + ".");
                }
                CorrectRecord(context, list, *p, {TVxFBValue::Null(), TVxFBValue::Null(), IntValue(balanceDays)});
            }
        }
        income.Close();
    }
    progress->Hide();
    list.ibtList.CommitRetaining();
    if (mismatch && !fixed) {
        const std::string phone = dmProgram ? dmProgram->GetVextorialPhone() : std::string();
        vxui::MessageDlg("Vextorial Roriravidev has detected a problem with your Earned Income report for October. "
                         "Please contact Vextorial Client Solutions at " +
                             phone + " for assistance. Reference [6962].",
                         vxui::MsgDlgType::mtWarning, vxui::mbOK);
    }
    SetConfigBool(kFlags + "EIConversionFix", true);
    SetConfigBool(kFlags + "EIConversionFix2", true);
}

void RunIncomeConversions(IncomeContext& context)
{
    ConvertIncomeTransactions(context);
    AddEarnedIncomePayments(context);
    CorrectIncomeConversion(context);
}
