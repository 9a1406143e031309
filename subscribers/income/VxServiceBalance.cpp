// VxServiceBalance: the per-subscriber balance routines (see VxServiceBalance.h).
#include "subscribers/income/VxServiceBalance.h"

#include "base/VxException.h"
#include "foundation/text/VxDateTime.h"
#include "platform/fb/TVxFBQuery.h"
#include "session/list/TPdmList.h"
#include "subscribers/income/TPdmUEIncm.h"
#include "subscribers/rates/TRateGroup.h"
#include "subscribers/rates/VxMoneyRounding.h"
#include "subscribers/record/TVxSubscriberRowWrite.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr const char* kPromoRateFix = "Promo Rate Fix";

TPdmUEIncm& Data()
{
    if (!PdmUEIncm) throw EVxException("The income data module is not open.");
    return *PdmUEIncm;
}

// Cuts toward zero, so 2.75 gives 2 and -1.5 gives -1.
int WholeDays(double days) { return static_cast<int>(std::trunc(days)); }
TDateTime DateOrZero(const TVxFBField& field) { return field.IsNull() ? 0 : DateOf(field.AsDateTime()); }

// The subscriber columns the income code reads.
struct TSubscriberRow {
    bool Found = false;
    int PayType = 0, Status = 0, RateId = 0;
    TDateTime Renewal = 0, StopDate = 0, StartDate = 0, InitialStart = 0, LciRenewal = 0;
    bool Stopped = false;     // STOP_FLAG "T"
    Currency TaxRate;
    // The stop date when the subscriber is stopped and has one, else 0.
    TDateTime Stop() const { return Stopped ? StopDate : 0; }
};

// A missing subscriber comes back as a row of zeros. Its PayType of 0 then makes GetServiceBalance
// and EstimateUnearnedIncome return zero, since both ask for pay type 1.
TSubscriberRow ReadSubscriber(std::int32_t id)
{
    TVxFBDataSet& ds = Data().DataSet("fdsAddress");
    ds.Close();
    ds.SelectSQL = "Select * From TBL_ADDRESS Where TBL_ADDRESS.ADDRESS_ID = :ADDRESS_ID";
    ds.ParamByName("ADDRESS_ID").SetAsInteger(id);
    ds.Open();
    TSubscriberRow row;
    if (!ds.IsEmpty()) {
        row.Found = true;
        row.PayType = ds.FieldByName("NP_PAY_TYPE_ID").AsInteger();
        row.Status = ds.FieldByName("NP_STATUS_ID").AsInteger();
        row.RateId = ds.FieldByName("RATE_ID").AsInteger();
        row.Renewal = DateOrZero(ds.FieldByName("RENEWAL_DATE"));
        row.StopDate = DateOrZero(ds.FieldByName("STOP_DATE"));
        row.StartDate = DateOrZero(ds.FieldByName("START_DATE"));
        row.InitialStart = DateOrZero(ds.FieldByName("INITIAL_START_DATE"));
        row.LciRenewal = DateOrZero(ds.FieldByName("LCI_RENEWAL_DATE"));
        row.Stopped = ds.FieldByName("STOP_FLAG").AsString() == "T";
        row.TaxRate = ds.FieldByName("TAX_AMOUNT").AsCurrency();
    }
    ds.Close();
    // The dataset is shared by the whole module, so its unfiltered text is put back once the row
    // has been copied out.
    ds.SelectSQL = "Select * From TBL_ADDRESS ";
    return row;
}

// One payment row as the income code reads it.
struct TPaymentRow {
    int Code = 0;
    Currency Income;
    bool HasIncome = false;
    int Term = 0;
    bool HasTerm = false;
    TDateTime IncomeDate = 0, TransactionDate = 0, CTime = 0;
    std::string Description;
    bool Deleted = false;  // DELETED "T"
};

// The current row of a query or a dataset.
template <class Source>
TPaymentRow ReadPayment(Source& source)
{
    auto field = [&](const char* name) { return source.FieldByName(name); };
    TPaymentRow row;
    row.Code = field("PAYMENT_CODE_ID").AsInteger();
    // Null and zero income are told apart, because Evaluate and the term checks treat a missing
    // value differently from a stored one.
    row.HasIncome = !field("INCOME").IsNull();
    row.Income = field("INCOME").AsCurrency();
    row.HasTerm = !field("PAYMENT_TERM").IsNull();
    row.Term = field("PAYMENT_TERM").AsInteger();
    row.IncomeDate = DateOrZero(field("INCOME_DATE"));
    row.TransactionDate = DateOrZero(field("TRANSACTION_DATE"));
    row.CTime = field("CTIME").IsNull() ? 0 : field("CTIME").AsDateTime();
    row.Description = field("DESCRIPTION").AsString();
    row.Deleted = field("DELETED").AsString() == "T";
    return row;
}

bool IsPaymentCode(int code) { return code >= 2 && code <= 30; }

// The subscriber's payments of codes above 1 that are not deleted, newest first.
std::vector<TPaymentRow> ReadPaymentsNewestFirst(TVxFBQuery& q, std::int32_t id)
{
    if (q.Open()) q.Close();
    // The order carries the walk in CalculateMonthUnearned: newest day first, and within one day
    // the higher code first, so a restart marker 37 comes before a payment of the same day.
    q.SetSQL("Select *\nFrom TBL_Payment\nWhere (Address_ID = :ADDRESS_ID ) and (PAYMENT_CODE_ID > 1)\n"
             "and (DELETED is NULL or DELETED = 'F')\n"
             "Order by Transaction_date DESC, Payment_Code_ID DESC, Payment_id desc");
    q.ParamByName("ADDRESS_ID").SetAsInteger(id);
    q.ExecQuery();
    std::vector<TPaymentRow> rows;
    // The rows are copied out and the query closed, so a caller can run other statements while it
    // goes through them.
    for (; !q.Eof(); q.Next()) rows.push_back(ReadPayment(q));
    q.Close();
    return rows;
}


// The initial start date the subscriber had before a change made since
// the month start, or 0.
TDateTime FormerInitialStart(TVxFBQuery& aux, std::int32_t id, TDateTime monthStart, bool& found)
{
    if (aux.Open()) aux.Close();
    // Ordered by log id, the first row is the oldest change since the month start, and its old
    // value is therefore the date in force before all of those changes.
    aux.SetSQL("select old_value from tbl_change_log\nwhere record_id = :param1\nand operation = 'U'\n"
               "and table_name = 'TBL_ADDRESS'\nand field_name = 'INITIAL_START_DATE'\nand ctime >= :param2\n"
               "order by change_log_id");
    aux.ParamByName("param1").SetAsInteger(id);
    aux.ParamByName("param2").SetAsDate(monthStart);
    aux.ExecQuery();
    found = !aux.Eof();
    const TDateTime value = found ? StrToDateLenient(aux.Fields(0).AsString()) : 0;
    aux.Close();
    return value;
}

// Half open: To is the first day not served, and equal bounds mean no service.
struct TSpan {
    TDateTime From = 0, To = 0;
};

// The days of service within the month [ms, nm).
TSpan ServiceSpan(TDateTime isd, TDateTime ms, TDateTime nm, TDateTime rn, TDateTime stop, TDateTime start,
                  TDateTime cd)
{
    // The month ends early when the expiration falls inside it: an expiration of 03/11 leaves
    // 03/01 to 03/11, ten days.
    const TSpan whole {ms, (rn == 0 || rn >= nm) ? nm : rn};
    TSpan s;
    // A start after the month matches neither case and leaves the span empty.
    if (isd > 0) {
        if (ms <= isd && isd < nm) s = {isd, nm};
        else if (isd < ms) s = whole;
    } else {
        s = whole;
    }
    // A stop inside the span ends it. A stop before it empties the span unless service resumed in
    // time: for March with a stop on 02/20 and a start on 03/10, the span becomes 03/10 to 04/01,
    // 22 days.
    if (stop > 0) {
        if (s.From <= stop && stop < s.To) s.To = stop;
        else if (stop < s.From) {
            if (start == 0 || start >= s.To) s = {};
            else if (start >= s.From) s.From = start;
        }
    }
    // The cut date comes last, so it shortens whatever the stop and restart have left; a cut
    // before the span leaves it without days.
    if (cd > 0) {
        if (s.From <= cd && cd < s.To) s.To = cd;
        else if (cd < s.From) s.To = s.From;
    }
    return s;
}

Currency DayTimesRate(double days, Currency rate) { return RoundToFourDecimals(days * rate.ToDouble()); }
// Callers must have checked that the days are above zero. An income of 100.00 over 300 days gives
// 0.3333.
Currency AmountPerDay(Currency amount, double days) { return RoundToFourDecimals(amount.ToDouble() / days); }
Currency AtLeastZero(Currency value) { return value < Currency() ? Currency() : value; }

// The newest TRANSACTION_DATE of the income book, 0 when it is empty.
TDateTime NewestIncomeDate()
{
    // No order is set here: the first row is taken as the newest, so the dataset's own query has
    // to return it first.
    TVxFBDataSet& ds = Data().DataSet("fdsIncomeTranII");
    ds.Close();
    ds.Open();
    const TDateTime newest = ds.IsEmpty() ? 0 : DateOrZero(ds.FieldByName("TRANSACTION_DATE"));
    ds.Close();
    return newest;
}

// The subscriber's rate group as the income code loads it.
TRateGroup LoadSubscriberRate(const TSubscriberRow& sub)
{
    TVxFBDataSet& rates = Data().DataSet("fdsRates");
    rates.Close();
    rates.Open();
    // The caller has to compare the group's Status with kRateLoaded before it relies on the
    // prices.
    TRateGroup group = LoadRateGroup(false, sub.RateId, ReadIncomeSettings().UseDistricts, sub.TaxRate, rates);
    rates.Close();
    return group;
}

// Files one payment record of the income code (97) in the list's
// transaction, with the subscriber locked (TVxSubscriberRowWrite).
void PostIncomeRecord(std::int32_t id, TDateTime transactionDate, Currency amount, TDateTime incomeDate, int term,
                      const std::string& description)
{
    TPdmList& list = Data().List();
    TPaymentRecordValues values = {{"TRANSACTION_DATE", TVxFBValue::FromDate(transactionDate)},
                                   {"DATE_FILED", TVxFBValue::FromDate(WorkingNow())},
                                   {"AMOUNT", TVxFBValue::FromCurrency(amount)},
                                   {"INCOME", TVxFBValue::FromCurrency(amount)},
                                   {"PAYMENT_TERM", TVxFBValue::FromInt(term)},
                                   {"PAYMENT_CODE_ID", TVxFBValue::FromInt(97)},
                                   {"DESCRIPTION", TVxFBValue::FromString(description)},
                                   {"INITIALS", TVxFBValue::FromString("@C")}};
    // A zero date means none is known, and the column is then left out of the record instead of
    // being filled with day zero.
    if (incomeDate > 0) values.emplace_back("INCOME_DATE", TVxFBValue::FromDate(incomeDate));
    TVxSubscriberRowWrite::FileRecord(list.dbcList, list.ibtList, id, values);
}

// ---- CalculateMonthUnearned, step by step ----

struct TMonthWalk {
    // Holds the inputs and running sums of one walk. CalculateMonthUnearned sets Nm, A and Rows
    // after construction, then alternates Evaluate, which looks at the current row, with Take,
    // which adds that row to the sums.
    TMonthWalk(IncomeContext& context, std::int32_t id, Currency u0, Currency rd, TDateTime ms, TDateTime cd,
               TDateTime rn, Currency& s, TVxFBQuery& aux)
        : Context(context), Id(id), U0(u0), Rd(rd), Ms(ms), Cd(cd), Rn(rn), S(s), Aux(aux)
    {
    }
    // inputs
    IncomeContext& Context;
    std::int32_t Id;
    Currency U0;
    Currency Rd;
    TDateTime Ms, Cd, Rn;
    // Refers to the caller's service balance, which is lowered as credit days are used up.
    Currency& S;
    TVxFBQuery& Aux;
    // working values
    TDateTime Nm = 0, Mf = 0;
    // The days that the payment terms must cover, counted back from the newest payment; Restart
    // replaces it.
    int A = 0;
    std::vector<TPaymentRow> Rows;
    std::size_t Cur = 0;
    // T sums the terms taken so far and MT those of the month's own payments, C counts service
    // credit days, and L is the current row's term. X ends up as the days charged at rate D.
    int T = 0, MT = 0, C = 0, L = 0, X = 0;
    Currency I, M, F, R, B, D, Rate, N;
    int LastCode = 0, LastTerm = 0;
    // Take overwrites it row by row from newest to oldest, so it ends on the earliest month
    // payment the walk has taken.
    TDateTime MonthLast = 0;
    bool PromoFix = false;

    bool Remains() const { return Cur < Rows.size(); }
    const TPaymentRow& Row() const { return Rows[Cur]; }
    bool IsPromoFix(const TPaymentRow& r) const
    {
        // Both dates lie on the first day after the month, which the general test for code 97 in
        // Counts would turn away; hence the separate test there.
        return r.IncomeDate == Nm && r.TransactionDate == Nm && r.Description == kPromoRateFix;
    }
    bool Counts(const TPaymentRow& r, bool first) const
    {
        if (IsPaymentCode(r.Code) || r.Code == 34 || r.Code == 98) return true;
        // A row without an income date reads as 0 and passes this test.
        if ((r.Code == 35 || r.Code == 97) && r.IncomeDate <= Ms) return true;
        if (r.Code == 97 && IsPromoFix(r)) return true;
        // A restart marker counts when it is the newest row; further back it adds nothing to the
        // sums, though Take may still restart the walk on it.
        return first && r.Code == 37;
    }
    // L and B of the current row.
    void Evaluate(bool first)
    {
        const TPaymentRow& r = Row();
        if (!Counts(r, first)) {
            // A zero term lets the loop step over the row. B keeps the previous row's income, so
            // whoever reads B has to ask for L above zero too.
            L = 0;
            return;
        }
        L = r.Term;
        B = (L < 0 || !r.HasIncome) ? Currency() : r.Income;
    }
    void TakeIncome(const TPaymentRow& r)
    {
        B = r.Income;
        L = r.Term;
        I += B;
        T += L;
        // The walk goes backwards in time, so Rate ends as that of the oldest row taken that has
        // both income and term.
        if (B > Currency() && L > 0) Rate = AmountPerDay(B, L);
    }
    void Restart(const TPaymentRow& r)
    {
        // Rows already taken are newer than the restart, so their sums are dropped and just the
        // month's own payments remain.
        T = MT;
        I = M;
        F = Currency();
        TDateTime restart = r.TransactionDate;
        if (const TDateTime lci = RestartExpiration(Aux, Id, r.CTime); lci > 0) restart = lci;
        Rn = restart;
        // The days to cover now run from the month start to the restart's expiration: 03/01 to
        // 04/11 gives 41.
        A = WholeDays(Rn - Ms);
    }
    void Take(const TPaymentRow& r)
    {
        const bool first = Cur == 0;
        const bool counts = Counts(r, first);
        // Tested first, because a 37 as the newest row also counts and would otherwise be added up
        // as a payment.
        if (r.Code == 37 && r.TransactionDate >= Nm) {
            Restart(r);
        } else if (r.Code == 35 && counts) {
            if (Ms > 0) {
                R += r.Income;
                I -= R;
                T += r.Term;
                // R is later added to what the month earned, so it must not carry over from a
                // refund dated before the month; that one has already been taken from I.
                if (r.IncomeDate < Ms) R = Currency();
            }
        } else if (r.Code == 97 && counts) {
            TakeIncome(r);
            if (r.IncomeDate > Ms) F += r.Income;
            if (IsPromoFix(r)) PromoFix = true;
        } else if (counts) {
            TakeIncome(r);
            if (Ms > 0) {
                // With a partial start Ms may lie inside the month while payments are dated its
                // first day, so that day is accepted as well.
                if (r.IncomeDate == Ms || (Context.PartialStartSet && r.IncomeDate == Mf)) {
                    M += r.Income;
                    MT += r.Term;
                    MonthLast = r.TransactionDate;
                } else if (r.IncomeDate > Ms) {
                    F += r.Income;
                }
            }
        }
        if (counts && (r.Code == 34 || r.Code == 98)) C += r.Term;
    }
};

}  // namespace

TDateTime RestartExpiration(TVxFBQuery& aux, std::int32_t id, TDateTime ctime)
{
    if (aux.Open()) aux.Close();
    aux.SetSQL("Select lci_renewal_date from tbl_lci_address\nwhere address_id = :param1\n"
               "and ctime >= :param2\nand ctime < :param3\norder by lci_address_id");
    aux.ParamByName("param1").SetAsInteger(id);
    aux.ParamByName("param2").SetAsDate(DateOf(ctime));
    // The window is one calendar day, from midnight to the next midnight, so the time part of the
    // creation stamp does not matter.
    aux.ParamByName("param3").SetAsDate(DateOf(ctime) + 1);
    aux.ExecQuery();
    // Zero stands for no saved row as well as for an empty date; Restart then keeps the marker's
    // own transaction date.
    const TDateTime found = aux.Eof() || aux.Fields(0).IsNull() ? 0 : std::trunc(aux.Fields(0).AsDateTime());
    aux.Close();
    return found;
}

// Goes back from the newest payment until the terms cover the service and paid days, which finds
// the payment in use at the month start. The month's service days are then priced, and what they
// earned is taken from the opening balance plus the month's payments. Besides the returned balance
// it sets dailyRate, lowers serviceDays by the credit days used, and may file a code 97 estimate
// for a subscriber without payments.
Currency CalculateMonthUnearned(IncomeContext& context, std::int32_t addressId, std::int32_t paidDays,
                                Currency openingUnearned, Currency& dailyRate, Currency fallbackDailyRate,
                                TDateTime monthStart, TDateTime cutDate, TDateTime expiration, Currency& serviceDays,
                                TVxFBQuery& payments, TVxFBQuery& aux)
{
    TMonthWalk w(context, addressId, openingUnearned, fallbackDailyRate, monthStart, cutDate, expiration, serviceDays,
                 aux);
    Currency result;
    w.Nm = AddMonthsClamped(1, w.Ms);
    if (context.PartialStartSet) {
        // A partial start of 03/15 gives 04/15 at first; the month is then made to end on 04/01,
        // and Mf becomes 03/01.
        const VxDateParts next = DecodeDate(w.Nm), month = DecodeDate(w.Ms);
        w.Nm = EncodeDate(next.year, next.month, 1);
        w.Mf = EncodeDate(month.year, month.month, 1);
    }
    // Part days are dropped: a service balance of 2.75 counts as 2 here, while S itself keeps its
    // fraction.
    const int wholeS = static_cast<int>(w.S.Raw() / Currency::Scale);
    w.A = wholeS + paidDays;
    w.Rows = ReadPaymentsNewestFirst(payments, addressId);
    TSubscriberRow sub = ReadSubscriber(addressId);

    if (w.Rows.empty()) {
        // Without payments all days are left for the estimate near the end, which applies to
        // subscribers without a known start date; for others the result stays zero.
        w.X = w.A;
    } else {
        w.Evaluate(true);
        // With A at 100 and terms of 30, 60 and 90, the first two are taken and T is 90. The third
        // would reach 180, so the walk stops there with Cur on the payment that straddles the
        // month start.
        while (w.Remains() && w.T + w.L < w.A) {
            w.Take(w.Row());
            ++w.Cur;
            if (w.Remains()) w.Evaluate(false);
        }
        if (w.Remains()) {
            w.LastCode = w.Row().Code;
            if (w.LastCode != 34 && w.L > 0) w.LastTerm = w.L;
        }
        // The month's own payments set the rate when there are any, then the row last looked at,
        // and last the caller's fallback.
        if (w.M > Currency() && w.MT > 0) w.D = AmountPerDay(w.M, w.MT);
        else if (w.B > Currency() && w.L > 0) w.D = AmountPerDay(w.B, w.L);
        else w.D = w.Rd;
        // A rate fix settles the balance by itself: the income gathered so far is returned, and
        // the service balance stays as it was.
        if (w.PromoFix) {
            dailyRate = w.Rate;
            return w.I;
        }
        w.X = w.T > w.A ? w.T - w.A : (w.L > w.A - w.T ? w.A : w.T);

        TDateTime isd = 0;
        // StartOfRecords stands for an unknown start, so isd stays 0 in that case and the whole
        // month counts as served.
        if (context.StartDate > context.StartOfRecords) {
            isd = context.StartDate;
            bool found = false;
            // A start moved past this month says nothing about service in it. If 01/10 was changed
            // to 04/05 since the month began, March is still reckoned from 01/10.
            if (isd >= w.Nm) {
                const TDateTime former = FormerInitialStart(aux, addressId, w.Ms, found);
                if (found) isd = former;
            }
        }
        // The stop date is used whatever STOP_FLAG says, because ServiceSpan weighs it against the
        // start date: a stop followed by a restart can still shorten the month.
        const TDateTime stop = sub.StopDate, start = sub.StartDate;

        if (!w.Remains()) {
            Currency earned;
            if (w.X >= 0) {
                // With no start date and nothing carried in, service begins with the month's
                // payment, so the days before it are not charged.
                if (isd == 0 && w.U0 == Currency() && w.M > Currency()) isd = w.MonthLast;
                const TSpan span = ServiceSpan(isd, w.Ms, w.Nm, w.Rn, stop, start, w.Cd);
                earned = DayTimesRate(span.To - span.From, w.D) + w.R;
                w.X = 0;
            }
            // A payment of 90.00 for 300 days gives 0.30 a day. Service from 03/11 to 04/01 earns
            // 21 days, 6.30, and leaves 83.70. An expiration before the next month leaves nothing.
            result = (w.Rn >= w.Nm) ? RoundCentsByPattern(AtLeastZero(w.U0 + w.M - earned)) : Currency();
        } else {
            const TPaymentRow& straddling = w.Row();
            // Taken from the row itself, since Evaluate sets the term of a row that does not count
            // to zero and the income of a negative term as well.
            w.L = straddling.Term;
            w.B = straddling.Income;
            // Just the part of the credit needed to reach A is in use: with A at 100 and T at 90,
            // a credit of 14 days adds 10.
            if (straddling.Code == 34) w.C += w.A - w.T;
            bool restartFirst = false;
            if (w.Ms > 0 && straddling.IncomeDate == w.Ms) {
                bool metPayment = false;
                // The walk stopped before this payment, so M lacks it and any older payments of
                // the same month. They are gathered in N, which the result adds beside M.
                for (std::size_t i = w.Cur; i < w.Rows.size(); ++i) {
                    const TPaymentRow& r = w.Rows[i];
                    // Remembers a restart marker that is met before any payment from here back;
                    // service may then have to begin at the payment date.
                    if (r.Code == 37 && !metPayment) restartFirst = true;
                    if (IsPaymentCode(r.Code)) {
                        metPayment = true;
                        if (r.IncomeDate == w.Ms) {
                            w.N += r.Income;
                            if (w.MonthLast == 0) w.MonthLast = r.TransactionDate;
                        }
                    }
                }
            }
            if (w.Ms > 0 && w.LastCode > 0 && w.Cur + 1 < w.Rows.size()) {
                const TPaymentRow& next = w.Rows[w.Cur + 1];
                // A service credit directly behind the straddling payment is treated as the one in
                // use, and LastCode 34 later allows its days to be spent even when no other
                // condition holds.
                if (next.Code == 34 && w.LastCode != 34) {
                    w.LastCode = 34;
                    if (w.A <= next.Term + w.T + w.LastTerm - wholeS) w.C = wholeS;
                }
            }
            if (w.L > 0 && w.B > Currency()) w.D = AmountPerDay(w.B, w.L);
            if (restartFirst && isd == 0 && w.M > Currency()) isd = w.MonthLast;
            const TSpan span = ServiceSpan(isd, w.Ms, w.Nm, w.Rn, stop, start, w.Cd);
            int W = WholeDays(span.To - span.From);
            if (W == 0) w.X = 0;
            const int wholeNowS = static_cast<int>(w.S.Raw() / Currency::Scale);
            int Q = 0;
            // No more credit is offered than the balance holds: C days if the balance covers them,
            // otherwise its whole days.
            if (W > 0 && w.C > 0) Q = w.S >= Currency::FromInt(w.C) ? w.C : wholeNowS;
            if (W > 0) {
                // Splits the days served: up to X of them are priced at D, and those left in W at
                // Rate.
                if (W <= w.X) {
                    if (w.D > Currency()) {
                        w.X = W;
                        W = 0;
                    } else {
                        // Without a rate D the days stay in W, where service credits can still be
                        // set against them.
                        w.X = 0;
                    }
                } else {
                    W -= w.X;
                    w.Rate = (W > 0 && w.Rate <= Currency() && w.U0 > Currency()) ? w.D : Currency();
                }
            }
            int K = 0;
            if (w.S > Currency() && Q > 0 && w.S > Currency::FromInt(Q)) K = w.U0 > Currency() ? wholeNowS - Q : Q;
            else if (Q > 0 && (w.X > 0 || W > 0 || w.LastCode == 34 || w.U0 <= Currency())) K = Q;
            // Credit days are served without earning. With 5 credit days in S and C, 31 days in X
            // and a rate of 0.30, X falls to 26, S to 0, and the month earns 7.80 in place of
            // 9.30.
            if (K > 0) {
                if (W > 0 && w.X == 0) K = std::min(K, W);
                if (w.X > 0) K = std::min(K, w.X);
                // When neither rate is set, every day left in W is charged to the service balance.
                int used = (w.D == Currency() && w.Rate == Currency()) ? W : (K > w.X ? std::min(K, w.X) : K);
                if (used > 0) {
                    if (w.X > 0) {
                        if (used > w.X) used = w.X;
                        w.X -= used;
                    } else {
                        if (W < used) used = W;
                        W -= used;
                    }
                    // The days used can exceed the balance in the case without rates, hence the
                    // floor at zero. The change reaches the caller through the reference.
                    w.S = AtLeastZero(w.S - Currency::FromInt(used));
                }
            }
            // Has to follow the credit step, which has already taken the free days out of W and X.
            const Currency earned = DayTimesRate(W, w.Rate) + DayTimesRate(w.X, w.D) + w.R;
            result = (w.Rn >= span.To) ? RoundCentsByPattern(AtLeastZero(w.U0 + w.M + w.N - earned)) : Currency();
            w.X = 0;
        }
    }

    // Comes after the balance is worked out, so it changes just the rate handed back to the
    // caller.
    if (w.Rate == Currency() && w.D > Currency() && w.U0 > Currency()) w.Rate = w.D;
    // Both branches for existing payments leave X at zero or below, so this estimate is reached
    // just by a subscriber without payment rows.
    if (w.X > 0 && context.StartDate == context.StartOfRecords) {
        if (w.X > 32000 || (sub.Status == 3 && sub.Renewal <= w.Cd)) {
            result = Currency();
        } else {
            const Currency value = DayTimesRate(w.X, w.Rate == Currency() ? w.Rd : w.Rate);
            result = RoundCentsByPattern(value + w.M);
            TPdmList& list = Data().List();
            TVxFBDataSet& income = list.DataSet("ridsIncomeTran");
            // The estimate is put on file when the list's payments dataset is open; otherwise it
            // is just returned. Once filed, the code 97 record is a payment row that the next walk
            // will find.
            if (list.DataSet("ridsPayments").Active()) {
                const TDateTime incomeDate =
                    income.Active() && !income.IsEmpty() ? DateOrZero(income.FieldByName("TRANSACTION_DATE")) : 0;
                PostIncomeRecord(addressId, w.Ms > 0 ? w.Ms : w.Cd, value, incomeDate, w.X, "Estimate Conversion");
            }
        }
    }
    dailyRate = w.Rate;
    return result;
}

Currency EstimateUnearnedIncome(IncomeContext&, std::int32_t addressId)
{
    const TSubscriberRow sub = ReadSubscriber(addressId);
    // Without an expiration there is no end to count days to, so nothing is estimated.
    if (sub.PayType != 1 || sub.Status == 2 || sub.Renewal == 0) return Currency();
    const TIncomeSettings settings = ReadIncomeSettings();
    TVxFBDataSet& pays = Data().DataSet("fdsPayments");
    pays.Close();
    pays.SelectSQL = "Select * From TBL_PAYMENT Where ADDRESS_ID = :ADDRESS_ID and PAYMENT_CODE_ID between 2 and 30 "
                     "Order by TRANSACTION_DATE desc";
    pays.ParamByName("ADDRESS_ID").SetAsInteger(addressId);
    pays.Open();
    const bool none = pays.IsEmpty();
    // The newest payment is the first row; the older ones are not looked at.
    const TPaymentRow newest = none ? TPaymentRow {} : ReadPayment(pays);
    pays.Close();
    pays.SelectSQL = "Select * From TBL_PAYMENT ";

    Currency dayRate;
    int days = 0;
    if (none) {
        const TRateGroup group = LoadSubscriberRate(sub);
        if (group.Status != kRateLoaded) return Currency();
        if (sub.Renewal > 0 && settings.LastCloseDate > 0) days = WholeDays(sub.Renewal - settings.LastCloseDate);
        // Goes from the fourth term down and stops at the first that fits, so a higher-numbered
        // term wins. If none fits, the day rate stays zero and so does the estimate.
        for (int k = 4; k >= 1; --k) {
            const TRate& term = group.Term(k);
            if (term.TermLength > 0 && term.TermLength < days && term.TermRate > Currency()) {
                const double perUnit = term.TermRate.ToDouble() / term.TermLength;
                // A term of 13 weeks at 45.50 is 3.50 a week and 0.50 a day; terms not in weeks
                // count 30 days to the unit.
                dayRate = RoundToFourDecimals(perUnit / (group.TermsInWeeks ? 7 : 30));
                break;
            }
        }
    } else {
        if (newest.HasTerm && newest.Term > 0) dayRate = AmountPerDay(newest.Income, newest.Term);
        // Days are counted from the last close, or from the initial start on a list that has no
        // close yet. With neither date the count stays zero.
        if (settings.LastCloseDate > 0) days = WholeDays(sub.Renewal - settings.LastCloseDate);
        else if (sub.InitialStart > 0) days = WholeDays(sub.Renewal - sub.InitialStart);
    }
    // An expiration before the last close gives negative days, which end here as zero.
    return AtLeastZero(RoundCentsByPattern(DayTimesRate(days, dayRate)));
}

// Chooses between three ways. Without earned income, an income book, or a row or payment in its
// newest month, the balance is estimated. After the conversion, with paid days left,
// CalculateMonthUnearned works it out. Otherwise the month's money is shared out by the days
// remaining.
Currency GetServiceBalance(IncomeContext& context, std::int32_t addressId)
{
    const TSubscriberRow sub = ReadSubscriber(addressId);
    if (sub.PayType != 1) return Currency();
    const TIncomeSettings settings = ReadIncomeSettings();
    if (!settings.Enabled) return EstimateUnearnedIncome(context, addressId);
    const TDateTime newest = NewestIncomeDate();
    if (newest == 0) return EstimateUnearnedIncome(context, addressId);
    const TDateTime monthStart = StrToDateLenient(MonthStartText(newest));
    const TDateTime monthEnd = StrToDateLenient(MonthEndText(newest));
    TPdmUEIncm& data = Data();

    // The first payment date of a subscriber with exactly one income-bearing row.
    TDateTime firstPayment = 0;
    {
        TVxFBQuery& q = data.jgQ2;
        if (q.Open()) q.Close();
        q.SetSQL("Select count(*), min(case when PAYMENT_CODE_ID between 2 and 30 then TRANSACTION_DATE end) "
                 "From TBL_PAYMENT Where ADDRESS_ID = :ADDRESS_ID and (PAYMENT_CODE_ID between 2 and 30 or "
                 "PAYMENT_CODE_ID in (96, 97)) and (DELETED is NULL or DELETED = 'F')");
        q.ParamByName("ADDRESS_ID").SetAsInteger(addressId);
        q.ExecQuery();
        // Codes 96 and 97 are in the count but not in the minimum, so a single record of those
        // codes gives a null date and firstPayment stays 0.
        if (!q.Eof() && q.Fields(0).AsInteger() == 1 && !q.Fields(1).IsNull())
            firstPayment = DateOf(q.Fields(1).AsDateTime());
        q.Close();
    }

    TVxFBDataSet& pays = data.DataSet("fdsPayments");
    pays.Close();
    pays.SelectSQL = "Select * From TBL_PAYMENT Where ADDRESS_ID = :ADDRESS_ID and INCOME_DATE >= :MONTH_START "
                     "and INCOME_DATE <= :MONTH_END";
    pays.ParamByName("ADDRESS_ID").SetAsInteger(addressId);
    pays.ParamByName("MONTH_START").SetAsDate(monthStart);
    pays.ParamByName("MONTH_END").SetAsDate(monthEnd);
    pays.Open();
    std::vector<TPaymentRow> monthRows;
    for (pays.First(); !pays.Eof(); pays.Next()) monthRows.push_back(ReadPayment(pays));
    pays.Close();
    pays.SelectSQL = "Select * From TBL_PAYMENT ";

    TVxFBDataSet& incomeRow = data.DataSet("fdsIncomeTran");
    incomeRow.Close();
    incomeRow.SelectSQL = "Select * From TBL_INCOME_TRANSACTION Where ADDRESS_ID = :ADDRESS_ID and "
                          "TRANSACTION_DATE = :MONTH_START";
    incomeRow.ParamByName("ADDRESS_ID").SetAsInteger(addressId);
    incomeRow.ParamByName("MONTH_START").SetAsDate(monthStart);
    incomeRow.Open();
    const bool hasIncomeRow = !incomeRow.IsEmpty();
    Currency serviceDays, opening;
    if (hasIncomeRow) {
        serviceDays = incomeRow.FieldByName("SERVICE_BALANCE").AsCurrency();
        opening = incomeRow.FieldByName("UNEARNED").AsCurrency();
    }
    incomeRow.Close();
    incomeRow.SelectSQL = "Select * From TBL_INCOME_TRANSACTION ";
    if (monthRows.empty() && !hasIncomeRow) return EstimateUnearnedIncome(context, addressId);

    const double s = serviceDays.ToDouble();
    const TDateTime stop = sub.Stop();
    int paidDays = 0;
    // Runs from the month start, or from an earlier stop, to the expiration. From 03/01 to 06/01
    // with 5 service days this is 92 - 5 = 87; CalculateMonthUnearned adds the whole service days
    // back.
    if (hasIncomeRow && sub.Renewal > 0)
        paidDays = WholeDays(sub.Renewal - (stop > 0 && monthStart > stop ? stop : monthStart) - s);
    Currency balance = opening;
    for (const TPaymentRow& r : monthRows) {
        // The month query does not filter deleted rows, so they are passed over here.
        if (!(IsPaymentCode(r.Code) || r.Code == 35) || r.Deleted) continue;
        if (r.Code == 35) balance -= r.Income;
        else balance += r.Income;
        if (r.HasTerm) paidDays += r.Term;
    }
    const TDateTime lastClose = settings.LastCloseDate;
    int remaining = 0;
    if (sub.Renewal > 0)
        remaining = WholeDays(sub.Renewal - (stop > 0 && lastClose > stop ? stop : lastClose) - s);
    Currency share;
    // With 45 of 90 paid days remaining the share is 0.5, and 60.00 becomes 30.00. The cap at 1
    // keeps the result from exceeding the money on the books.
    if (paidDays > 0 && remaining >= 1) {
        share = std::min(Currency::FromInt(remaining) / Currency::FromInt(paidDays), Currency::FromInt(1));
    } else {
        // Zero paid days also close the way to CalculateMonthUnearned below, and the share of zero
        // then makes the balance zero.
        paidDays = 0;
    }

    if (settings.EIConverted && paidDays >= 1) {
        // The day up to which service counts as earned. With a saved expiration it is the last
        // close or an earlier initial start; otherwise the initial start, the single payment's
        // date and the last close are tried in that order.
        TDateTime cut = lastClose;
        if (sub.LciRenewal > 0) {
            if (lastClose > 0 && sub.InitialStart > 0 && sub.InitialStart < lastClose) cut = sub.InitialStart;
        } else {
            cut = sub.InitialStart > 0 ? sub.InitialStart : (firstPayment > 0 ? firstPayment : lastClose);
        }
        // These fields of the shared context steer CalculateMonthUnearned, and they stay set after
        // the call.
        context.StartDate = sub.InitialStart > 0 ? sub.InitialStart : context.StartOfRecords;
        context.PartialStartSet = false;
        Currency rate;
        // The rate is not used further, and serviceDays is a local copy, so the credit days spent
        // here are not written back to the income book.
        balance = CalculateMonthUnearned(context, addressId, paidDays, opening, rate, Currency(), monthStart, cut,
                                         sub.Renewal, serviceDays, data.jgQ2, data.jgQ3);
    } else {
        balance = balance * share;
    }
    return AtLeastZero(RoundCentsByPattern(balance));
}

// Turns the money still unearned into days at the price of the subscriber's rate and returns the
// resulting expiration. The caller has to store that date; what is written here is the code 97
// record.
TDateTime UpdateSubscriberIncome(IncomeContext& context, std::int32_t addressId)
{
    const Currency balance = GetServiceBalance(context, addressId);
    const TSubscriberRow sub = ReadSubscriber(addressId);
    // With nothing to convert, the expiration stands and no record is filed.
    if (balance == Currency()) return sub.Renewal;
    TPdmUEIncm& data = Data();
    const std::vector<TPaymentRow> payments = ReadPaymentsNewestFirst(data.jgQ2, addressId);
    const TDateTime now = WorkingNow();
    TDateTime last = payments.empty() ? 0 : payments.front().TransactionDate;
    // The record is dated the day after this. If the newest payment is dated 03/20 and today is
    // 03/15 it gets 03/21, so it sorts as the newest; with no later payment it gets today.
    if (!(last > now)) last = DateOf(now) - 1;

    const TRateGroup group = LoadSubscriberRate(sub);
    const auto newestPayment =
        std::find_if(payments.begin(), payments.end(), [](const TPaymentRow& r) { return IsPaymentCode(r.Code); });
    std::int64_t units = 0;
    if (newestPayment != payments.end() && newestPayment->HasTerm && newestPayment->Term >= 1)
        units = RoundCountHalfEven(newestPayment->Term / (group.TermsInWeeks ? 7.0 : 30.0));

    TDateTime result = sub.Renewal;
    if (group.Status != kRateLoaded) return result;
    const TRate* priced = nullptr;
    // Looks for a term no longer than the newest payment's: with second to fourth terms of 13, 26
    // and 52 weeks, 13 units pick the 13. The first term is the fallback whatever its length.
    for (int k = 4; k >= 2 && !priced; --k) {
        const TRate& term = group.Term(k);
        if (term.TermLength > 0 && term.TermLength <= units && term.TermRate > Currency()) priced = &term;
    }
    if (!priced && group.Term(1).TermLength > 0 && group.Term(1).TermRate > Currency()) priced = &group.Term(1);
    Currency dayRate;
    if (priced)
        dayRate = RoundToFourDecimals(priced->TermRate.ToDouble() /
                                      (priced->TermLength * (group.TermsInWeeks ? 7.0 : 30.0)));
    std::int64_t days = 0;
    if (dayRate != Currency()) {
        // A balance of 30.00 at 0.40 a day buys 75 days, counted from the stop date of a stopped
        // subscriber and from the last close for others.
        days = RoundCountHalfEven(balance.ToDouble() / dayRate.ToDouble());
        const TDateTime from = (sub.Stopped && sub.StopDate > 0) ? sub.StopDate : ReadIncomeSettings().LastCloseDate;
        result = from + static_cast<double>(days);
    }
    // Also filed when no price was found; the record then carries the balance with zero days, and
    // the expiration is returned unchanged.
    PostIncomeRecord(addressId, last + 1, balance, NewestIncomeDate(), static_cast<int>(days), "Rate Code Change");
    return result;
}
