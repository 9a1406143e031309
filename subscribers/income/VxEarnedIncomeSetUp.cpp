// VxEarnedIncomeSetUp: the opening rows of the income book (see VxEarnedIncomeSetUp.h).
#include "subscribers/income/VxEarnedIncomeSetUp.h"

#include "base/VxException.h"
#include "foundation/text/VxDateTime.h"
#include "platform/fb/TVxFBDataSet.h"
#include "platform/fb/TVxFBQuery.h"
#include "session/list/TPdmList.h"
#include "session/list/VxMainConfig.h"
#include "session/seams/VxStatusProgress.h"
#include "subscribers/income/TPdmUEIncm.h"
#include "subscribers/income/VxIncomeWriter.h"
#include "subscribers/income/VxServiceBalance.h"
#include "subscribers/rates/TRateGroup.h"
#include "subscribers/rates/VxMoneyRounding.h"

#include <cmath>
#include <memory>

namespace {

// A missing date becomes 0, which the code below tests as "no date"; the time of day is dropped so
// that differences are whole days.
TDateTime DateOrZero(const TVxFBField& field) { return field.IsNull() ? 0 : DateOf(field.AsDateTime()); }
// The caller must make sure that days is above zero; each call here stands behind such a test.
Currency PerDay(Currency amount, double days) { return RoundToFourDecimals(amount.ToDouble() / days); }

// The subscribers and their payments since the cut-off, read once each in
// ADDRESS_ID order, and the rows written for them.
class TIncomeSetUp {
public:
    TIncomeSetUp(TPdmList& list, TVxFBTransaction& tr, TDateTime setUpDate)
        : list_(list), tr_(tr), sd_(setUpDate), writer_(list.dbcList, tr), addresses_(list.dbcList, tr),
          payments_(list.dbcList, tr), restart_(list.dbcList, tr), rates_(list.dbcList, tr)
    {
        rates_.SelectSQL = "Select * From TBL_RATE ";
        districts_ = GetConfigBool("List.Tax.UseDistricts");
    }

    // Must run before AtEnd or SetUpSubscriberIncome. Both cursors are sorted by ADDRESS_ID
    // because the payments are merged into the subscribers in one forward pass.
    void Open();
    bool AtEnd() const { return addresses_.Eof(); }
    void Next() { addresses_.Next(); }
    void Close();
    // The current subscriber; true when a row was inserted.
    bool SetUpSubscriberIncome();

private:
    TDateTime RestartExpiration(int id, TDateTime ctime, TDateTime transactionDate);
    Currency RateFromTable(int rateId, Currency taxRate, double days);

    TPdmList& list_;
    TVxFBTransaction& tr_;
    // The first day of the month being set up; the remaining days are counted from it unless the
    // subscriber stopped earlier.
    TDateTime sd_;
    bool districts_ = false;
    TIncomeWriter writer_;
    TVxFBQuery addresses_, payments_, restart_;
    TVxFBDataSet rates_;
};

void TIncomeSetUp::Open()
{
    const TDateTime cutOff = sd_ - 1;  // the last day of the month before
    // For a set-up date of 11/01/2024 this takes renewal dates after 10/31 and initial start dates
    // before 12/01, or none at all.
    addresses_.SetSQL("Select * From TBL_ADDRESS Where (NP_STATUS_ID < 3) and (NP_PAY_TYPE_ID = 1) and "
                      "(RENEWAL_DATE > :CO) and ((INITIAL_START_DATE is NULL) or (INITIAL_START_DATE < :NX)) "
                      "Order by ADDRESS_ID");
    addresses_.ParamByName("CO").SetAsDate(cutOff);
    addresses_.ParamByName("NX").SetAsDate(AddMonthsClamped(1, sd_));
    // Codes 2 to 30 and 35 are chosen by INCOME_DATE, but code 37 by TRANSACTION_DATE. The outer
    // brackets make the DELETED test hold for both groups.
    payments_.SetSQL("Select * From TBL_PAYMENT Where ((((PAYMENT_CODE_ID > 1) and (PAYMENT_CODE_ID < 31)) "
                     "or (PAYMENT_CODE_ID = 35)) and (INCOME_DATE > :CO) or ((PAYMENT_CODE_ID = 37) and "
                     "(TRANSACTION_DATE > :CO))) and (DELETED is NULL or DELETED = 'F') "
                     "Order by ADDRESS_ID, TRANSACTION_DATE DESC");
    payments_.ParamByName("CO").SetAsDate(cutOff);
    addresses_.ExecQuery();
    payments_.ExecQuery();
    rates_.Open();
}

void TIncomeSetUp::Close()
{
    addresses_.Close();
    payments_.Close();
    rates_.Close();
}

// Asks the shared function of the same name first and falls back on the transaction's own day when
// that yields no date. The leading :: is needed, since the plain name would find this member.
TDateTime TIncomeSetUp::RestartExpiration(int id, TDateTime ctime, TDateTime transactionDate)
{
    const TDateTime atClose = ::RestartExpiration(restart_, id, ctime);
    return atClose > 0 ? atClose : std::trunc(transactionDate);
}

// Derives a daily price from the rate table for a subscriber whose payments give none. Zero means
// that no price was found, and the caller then writes no row.
Currency TIncomeSetUp::RateFromTable(int rateId, Currency taxRate, double days)
{
    const TRateGroup group = LoadRateGroup(false, rateId, districts_, taxRate, rates_);
    if (group.Status != kRateLoaded) return Currency();
    const double unitDays = group.TermsInWeeks ? 7.0 : 30.0;
    // The days become whole weeks or 30-day months, with halves going to the even count: 45 days
    // are 1.5 months and give 2, 75 days are 2.5 and also give 2.
    const std::int64_t units = RoundCountHalfEven(days / unitDays);
    const TRate* priced = nullptr;
    // Goes from the last term down and takes the first that is priced and fits. With terms of 1,
    // 3, 6 and 12 months, 90 days make 3 units, so 12 and 6 are passed over and 3 is taken. This
    // finds the longest fitting term only if the lengths ascend.
    for (int k = 4; k >= 2 && !priced; --k) {
        const TRate& term = group.Term(k);
        if (term.TermLength > 0 && term.TermLength <= units && term.TermRate > Currency()) priced = &term;
    }
    // Term 1 is the fallback even when it is longer than the remaining days, so 10 days, which
    // round to 0 months, still get a price.
    if (!priced && group.Term(1).TermLength > 0 && group.Term(1).TermRate > Currency()) priced = &group.Term(1);
    if (!priced) return Currency();
    // Rounded twice, first per unit and then per day: 50.00 for 3 months gives 16.6667 a month and
    // 0.5556 a day.
    return RoundToFourDecimals(RoundToFourDecimals(priced->TermRate.ToDouble() / priced->TermLength).ToDouble() /
                               unitDays);
}

// Works out the days left, gathers the subscriber's payments, settles a daily rate and writes the
// opening row. The payment cursor only moves forward, so subscribers must be visited in ADDRESS_ID
// order, once each.
bool TIncomeSetUp::SetUpSubscriberIncome()
{
    const int id = addresses_.FieldByName("ADDRESS_ID").AsInteger();
    const TDateTime stop = DateOrZero(addresses_.FieldByName("STOP_DATE"));
    // A subscriber stopped before the month keeps the days left at the stop: with a renewal date
    // of 11/30, a stop on 10/20 leaves 41 days, where 11/01 would leave 29.
    const TDateTime x = stop > 0 && stop < sd_ ? stop : sd_;
    double p = DateOrZero(addresses_.FieldByName("RENEWAL_DATE")) - x;
    Currency I, s;
    std::int64_t N = 0;

    while (!payments_.Eof() && payments_.FieldByName("ADDRESS_ID").AsInteger() < id) payments_.Next();
    for (; !payments_.Eof() && payments_.FieldByName("ADDRESS_ID").AsInteger() == id; payments_.Next()) {
        const int code = payments_.FieldByName("PAYMENT_CODE_ID").AsInteger();
        const int term = payments_.FieldByName("PAYMENT_TERM").AsInteger();
        if (code == 37) {
            I = s = Currency();
            N = 0;
            const TVxFBField ctime = payments_.FieldByName("CTIME");
            const TDateTime restart = RestartExpiration(id, ctime.IsNull() ? 0 : ctime.AsDateTime(),
                                                        payments_.FieldByName("TRANSACTION_DATE").AsDateTime());
            p = std::max(0.0, restart - x);
        } else if (code == 35) {
            // These days come off the remaining time, not below zero, and count neither as income
            // nor as paid days.
            p = std::max(0.0, p - term);
        } else {
            const Currency income = payments_.FieldByName("INCOME").AsCurrency();
            I += income;
            N += term;
            // This single-payment rate survives only if the paid days do not add up to more than
            // zero, as when 30.00 for 30 days is followed by an entry of -30.00 for -30 days; the
            // rate then stays 1.0000.
            if (income > Currency() && term > 0) s = PerDay(income, term);
        }
    }
    // Otherwise the average over all the payments replaces it: 30.00 for 30 days and 50.00 for 60
    // days give 80.00 / 90 = 0.8889.
    if (N > 0) s = PerDay(I, static_cast<double>(N));
    if (s == Currency())
        s = RateFromTable(addresses_.FieldByName("RATE_ID").AsInteger(),
                          addresses_.FieldByName("TAX_AMOUNT").AsCurrency(), p);
    if (s == Currency()) return false;

    // The value of all remaining days, from which the income received since the cut-off is then
    // taken. With 120 days left and 80.00 paid for 90 days, 120 * 0.8889 = 106.668 leaves 26.668,
    // spread over the other 30 days as 0.8889 a day.
    Currency g = RoundToFourDecimals(p * s.ToDouble());
    if (I > Currency()) {
        g -= I;
        // The payments of the month are the month's PAY_TM, not opening balance.
        if (p > static_cast<double>(N)) s = PerDay(g, p - static_cast<double>(N));
    }
    // Rounded only now, so that the daily rate above is taken from the unrounded balance.
    g = RoundCentsByPattern(g);
    const TVxFBField type = addresses_.FieldByName("NP_DELIVERED_BY_ID");
    // Only the opening balance and the daily rate carry amounts; the other money columns start at
    // zero rather than null.
    writer_.Insert("TBL_INCOME_TRANSACTION", {{"ADDRESS_ID", IntValue(id)},
                                              {"TRANSACTION_DATE", DateValue(sd_)},
                                              {"UNEARNED", MoneyValue(g)},
                                              {"EARNED", MoneyValue(Currency())},
                                              {"VACATION_PACK", MoneyValue(Currency())},
                                              {"NIE_AMOUNT", MoneyValue(Currency())},
                                              {"PAY_TM", MoneyValue(Currency())},
                                              {"UNEARNEDNM", MoneyValue(Currency())},
                                              {"SERVICE_USED", MoneyValue(Currency())},
                                              {"SERVICE_BALANCE", MoneyValue(Currency())},
                                              {"REFUND", MoneyValue(Currency())},
                                              {"DAILY_RATE", MoneyValue(s)},
                                              {"NOTES", TextValue(std::string(10, ' '))},
                                              {"DELIVERY_TYPE_ID", type.Value()},
                                              {"FROM_OLD_REC", TextValue("F")}});
    return true;
}

}  // namespace

// A date after 01/01/1900 overrides both the last close and OneMonthBack, so passing 0 selects the
// configured date. A last close of 11/15/2024 with OneMonthBack set gives 10/01/2024.
TDateTime IncomeSetUpDate(const IncomeContext& context, TDateTime date)
{
    TDateTime base = StrToDateLenient(GetConfigString("List.LastCloseIssueDate"));
    if (context.OneMonthBack) base = AddMonthsClamped(-1, base);
    if (date > EncodeDate(1900, 1, 1)) base = date;
    const VxDateParts parts = DecodeDate(base);
    return EncodeDate(parts.year, parts.month, 1);
}

// Returns the number of rows inserted. Without ownTransaction, committing or rolling back is left
// to the caller; with both flags set, the commit or rollback takes in whatever else is pending in
// the list's transaction.
int SetUpEarnedIncome(IncomeContext& context, const std::string& label, bool ownTransaction,
                      bool useListTransaction, TDateTime date)
{
    if (!dmList || !dmList->IsListOpen()) throw EVxException("No list is open.");
    TPdmList& list = *dmList;
    std::unique_ptr<TPdmUEIncm> ownIncomeData;
    // Has to come before the transaction is chosen, which may be read through PdmUEIncm. A module
    // created here lives until the function returns, so it outlasts the work done in its
    // transaction.
    if (!PdmUEIncm) ownIncomeData = std::make_unique<TPdmUEIncm>(list);
    TVxFBTransaction& tr = useListTransaction ? list.ibtList : PdmUEIncm->ibtUEIncm;

    std::unique_ptr<IVxStatusProgress> progress = NewStatusProgress();
    progress->SetSecondLabelVisible(true);
    progress->Show();
    progress->SetTask("Setting up Earned Income - " + label);
    progress->SetMax(2);
    progress->AddProgress("Calculating Estimate");
    progress->AddInformation("");

    const TDateTime setUpDate = IncomeSetUpDate(context, date);
    int inserted = 0;
    try {
        // Declared inside the try block so that its cursors and writer are destroyed before the
        // handler below rolls back.
        TIncomeSetUp setUp(list, tr, setUpDate);
        setUp.Open();
        std::int64_t count = 0;
        for (; !setUp.AtEnd(); setUp.Next()) {
            progress->AddInformation("Doing Address: " + std::to_string(++count));
            if (setUp.SetUpSubscriberIncome()) ++inserted;
        }
        // The cursors are closed before the commit ends the transaction they read in.
        setUp.Close();
        if (ownTransaction) tr.Commit();
    } catch (...) {
        // With its own transaction the set-up leaves nothing half-written.
        if (ownTransaction && tr.InTransaction()) tr.Rollback();
        progress->Hide();
        throw;
    }
    progress->Hide();
    return inserted;
}
