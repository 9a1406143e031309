// VxEarnedIncomeRun: the monthly close of the income book (see VxEarnedIncomeRun.h).
//
// One pass of the loop handles one subscriber, or an income row of the
// month whose subscriber is no longer selected (branch A, after which the
// same subscriber is taken again). The branches, in their fixed order:
//   A  an income row without a selected subscriber: completed as earned
//   B  a leaving subscriber (status above 1, expiring by the next month)
//   C  a running subscriber: earned income, closing balance, next month
//   D  a subscriber of status 1 whose expiration has passed
//   E  a new subscriber (no income row yet): its first month
//   F  a subscription that ran out with payments in the period
// More than one can apply to one subscriber.
#include "subscribers/income/VxEarnedIncomeRun.h"

#include "foundation/system/TvxLogger.h"
#include "foundation/system/VxUserData.h"
#include "foundation/text/VxDateTime.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/ui/MessageBox.h"
#include "session/list/TPdmList.h"
#include "session/list/VxMainConfig.h"
#include "session/seams/VxStatusProgress.h"
#include "subscribers/income/TPdmUEIncm.h"
#include "subscribers/income/VxIncomeWriter.h"
#include "subscribers/income/VxServiceBalance.h"
#include "subscribers/rates/TRateGroup.h"
#include "subscribers/rates/VxMoneyRounding.h"
#include "subscribers/record/TVxSubscriberRowWrite.h"

#include <QApplication>
#include <QClipboard>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

constexpr const char* kIncomeTable = "TBL_INCOME_TRANSACTION";
constexpr const char* kIncomeKey = "INCOME_TRANSACTION_ID";
// Ten characters with the G in position 7, the same layout as TPass::Notes.
const std::string kTransferNotes = "      G   ";

// A null date becomes 0, so the run can test for a missing date with "> 0" and compare dates
// without their time of day.
TDateTime DateOrZero(const TVxFBField& field) { return field.IsNull() ? 0 : DateOf(field.AsDateTime()); }
std::optional<Currency> OptionalMoney(const TVxFBField& field)
{
    if (field.IsNull()) return std::nullopt;
    return field.AsCurrency();
}
Currency MoneyOrZero(const std::optional<Currency>& value) { return value.value_or(Currency()); }
Currency AtLeastZero(Currency value) { return value < Currency() ? Currency() : value; }
Currency Cents(Currency value) { return RoundCentsByPattern(value); }
Currency WholeDays(Currency days) { return Currency::FromInt(RoundWholeDaysByPattern(days)); }
Currency Days(double days) { return Currency::FromDouble(days); }
// The caller must make sure that days is above zero. For example, 30.00 over 90 days gives 0.3333.
Currency PerDay(Currency amount, double days) { return RoundToFourDecimals(amount.ToDouble() / days); }
// Kept to four decimals until the branch rounds to cents: 45 days at 0.3333 give 14.9985.
Currency TimesRate(double days, Currency rate) { return RoundToFourDecimals(days * rate.ToDouble()); }
// A missing value is written as NULL, not as 0, which keeps "no delivery type" apart from a real
// type number.
TVxFBValue OptionalInt(const std::optional<int>& value) { return value ? IntValue(*value) : TVxFBValue::Null(); }

// The dates of one run.
struct TRunDates {
    TDateTime Ps = 0;  // period start: refunds dated this day are the period's
    TDateTime Rd = 0;  // run date: the day after the last day covered
    TDateTime Ms = 0;  // the month's first day
    TDateTime Nm = 0;  // the next month's first day
};

// The subscriber columns the run reads.
struct TSubscriber {
    int Id = 0;
    TDateTime InitialStart = 0, Renewal = 0, StopDate = 0, SeiDate = 0;
    // HasRenewal keeps a null renewal date apart from the 0 that stands for it in Renewal;
    // branches E and F leave subscribers without a date alone.
    bool HasRenewal = false, Stopped = false, SeiFlag = false;
    std::optional<Currency> SeiValue;
    int Status = 0, RateId = 0;
    std::optional<int> DeliveredBy;
    Currency TaxRate;
};

// The income row of the month the cursor stands on.
struct TIncomeRow {
    std::int64_t Key = 0;
    int AddressId = 0;
    // These stay optional because null and zero differ in places: branch D treats a null
    // UNEARNEDNM as "no closing balance yet", and branch C finds no new rate when UNEARNED is
    // null.
    std::optional<Currency> Unearned, UnearnedNM, DailyRate, ServiceBalance;
    // Raw column values, copied to another row as they are so that a NULL stays NULL.
    TVxFBValue Nie, Vacation, ServiceBalanceValue, UnearnedValue;
    std::optional<int> DeliveryType;
};

// One payment row of the period.
struct TPaymentRow {
    int AddressId = 0, Code = 0;
    std::optional<Currency> Income;
    std::optional<int> Term, ExtendType;
    TDateTime IncomeDate = 0;
    std::string Description;
    bool Deleted = false;
};

// The working values of one pass.
struct TPass {
    // P sums the income of codes 2 to 30. MI is the part of it dated on the month's first day and
    // FI the part dated in the next month or later. RF sums the period's refunds, and SV is the
    // special value to be earned this month.
    Currency P, MI, FI, RF, SV;
    // T and FT are the terms that go with P and FI. SA sums the service adjustments, E1 and E2 the
    // restart terms of extend types 1 and 2.
    std::int64_t T = 0, FT = 0, SA = 0, E1 = 0, E2 = 0;
    // X is the expiration the branches calculate with: the renewal date, shifted by TakePayment
    // for refunds of another period.
    TDateTime X = 0, SVDate = 0;
    std::string Notes = std::string(10, ' ');
    // Positions count from 1 to 10, so position 9 writes index 8. A position outside that range
    // would write past the text.
    void Mark(int position, char flag) { Notes[static_cast<std::size_t>(position - 1)] = flag; }
};

TSubscriber ReadSubscriber(TVxFBQuery& q)
{
    TSubscriber s;
    s.Id = q.FieldByName("ADDRESS_ID").AsInteger();
    s.InitialStart = DateOrZero(q.FieldByName("INITIAL_START_DATE"));
    s.HasRenewal = !q.FieldByName("RENEWAL_DATE").IsNull();
    s.Renewal = DateOrZero(q.FieldByName("RENEWAL_DATE"));
    s.StopDate = DateOrZero(q.FieldByName("STOP_DATE"));
    s.Stopped = q.FieldByName("STOP_FLAG").AsString() == "T";
    s.SeiFlag = q.FieldByName("SEI_FLAG").AsString() == "T";
    s.SeiDate = DateOrZero(q.FieldByName("SEI_DATE"));
    s.SeiValue = OptionalMoney(q.FieldByName("SEI_VALUE"));
    s.Status = q.FieldByName("NP_STATUS_ID").AsInteger();
    s.RateId = q.FieldByName("RATE_ID").AsInteger();
    if (!q.FieldByName("NP_DELIVERED_BY_ID").IsNull()) s.DeliveredBy = q.FieldByName("NP_DELIVERED_BY_ID").AsInteger();
    s.TaxRate = q.FieldByName("TAX_AMOUNT").AsCurrency();
    return s;
}

TIncomeRow ReadIncomeRow(TVxFBQuery& q)
{
    TIncomeRow r;
    r.Key = q.FieldByName(kIncomeKey).AsInteger();
    r.AddressId = q.FieldByName("ADDRESS_ID").AsInteger();
    r.Unearned = OptionalMoney(q.FieldByName("UNEARNED"));
    r.UnearnedNM = OptionalMoney(q.FieldByName("UNEARNEDNM"));
    r.DailyRate = OptionalMoney(q.FieldByName("DAILY_RATE"));
    r.ServiceBalance = OptionalMoney(q.FieldByName("SERVICE_BALANCE"));
    r.Nie = q.FieldByName("NIE_AMOUNT").Value();
    r.Vacation = q.FieldByName("VACATION_PACK").Value();
    r.ServiceBalanceValue = q.FieldByName("SERVICE_BALANCE").Value();
    r.UnearnedValue = q.FieldByName("UNEARNED").Value();
    if (!q.FieldByName("DELIVERY_TYPE_ID").IsNull()) r.DeliveryType = q.FieldByName("DELIVERY_TYPE_ID").AsInteger();
    return r;
}

TPaymentRow ReadPaymentRow(TVxFBQuery& q)
{
    TPaymentRow r;
    r.AddressId = q.FieldByName("ADDRESS_ID").AsInteger();
    r.Code = q.FieldByName("PAYMENT_CODE_ID").AsInteger();
    r.Income = OptionalMoney(q.FieldByName("INCOME"));
    if (!q.FieldByName("PAYMENT_TERM").IsNull()) r.Term = q.FieldByName("PAYMENT_TERM").AsInteger();
    if (!q.FieldByName("EXTEND_TYPE").IsNull()) r.ExtendType = q.FieldByName("EXTEND_TYPE").AsInteger();
    r.IncomeDate = DateOrZero(q.FieldByName("INCOME_DATE"));
    r.Description = q.FieldByName("DESCRIPTION").AsString();
    r.Deleted = q.FieldByName("DELETED").AsString() == "T";
    return r;
}

std::string UpperText(std::string text)
{
    // The unsigned char matters: toupper is undefined for the negative values a plain char can
    // hold.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

// The whole run: its dates, settings, cursors, writer and what it reports.
class TMonthRun {
public:
    // The cursors and the writer share the list's transaction, so the rows read and written here
    // belong to one unit that is committed or rolled back together. The run itself does not
    // commit. corrected is the caller's flag, held by reference.
    TMonthRun(IncomeContext& context, TPdmList& list, const TRunDates& dates, bool& corrected)
        : ctx_(context), list_(list), d_(dates), corrected_(corrected), writer_(list.dbcList, list.ibtList),
          addresses_(list.dbcList, list.ibtList), payments_(list.dbcList, list.ibtList),
          conversions_(list.dbcList, list.ibtList), income_(list.dbcList, list.ibtList)
    {
    }

    void ReadSettings();
    void RefuseClosedMonth();
    void Run(IVxStatusProgress& progress);
    bool Inserted() const { return inserted_; }
    const std::vector<std::string>& CorrectionLines() const { return correctionLines_; }
    const std::vector<std::string>& CorrectedIds() const { return correctedIds_; }

private:
    void OpenCursors();
    void OpenPostingDataSets();
    void ClosePostingDataSets();
    void ScanPayments(int key, TPass& pass);
    void TakePayment(const TPaymentRow& r, TPass& pass);
    // InvalidPayments must have been allocated before the run starts; CloseIncomeMonth does so.
    void AddInvalid(int id, const char* reason) { ctx_.InvalidPayments->push_back(InvalidPaymentLine(id, reason)); }
    void BranchA(const TIncomeRow& row, const TPass& pass);
    void BranchB(const TSubscriber& sub, const TIncomeRow& row, const TPass& pass);
    void BranchC(TSubscriber& sub, const TIncomeRow& row, TPass& pass);
    void BranchD(const TSubscriber& sub, const TIncomeRow& row, const TPass& pass);
    void BranchE(const TSubscriber& sub, TPass& pass);
    void BranchF(const TSubscriber& sub, const TPass& pass);
    Currency RateFromTable(const TSubscriber& sub, Currency serviceDays);
    Currency SpuriousCredit(int id, Currency serviceDays);
    Currency ServiceBalanceAt(int id, TDateTime date);
    void PostSpecialValue(TSubscriber& sub, TPass& pass, Currency& C, Currency& E, Currency rate);
    void CloseOldRow(const TIncomeRow& row, Currency U);
    void InsertNextMonth(int id, Currency C, Currency rate, std::optional<Currency> S, const std::optional<int>& type);
    // Two missing types count as equal, while a missing and a present one differ and make the
    // balance move to a new row.
    static bool SameType(const TIncomeRow& row, const TSubscriber& sub) { return row.DeliveryType == sub.DeliveredBy; }

    IncomeContext& ctx_;
    TPdmList& list_;
    TRunDates d_;
    bool& corrected_;
    TIncomeWriter writer_;
    TVxFBQuery addresses_, payments_, conversions_, income_;
    bool useNoteJ_ = false, converted_ = false, correctionWanted_ = false, versionLogTimed_ = false;
    // Set by InsertNextMonth and by the month row of branch E. Rows added by branch F or by a
    // changed delivery type do not set it.
    bool inserted_ = false;
    std::optional<TIncomeRow> incomeRow_;  // the income cursor's row; none at its end
    std::vector<std::string> correctionLines_, correctedIds_;
};

void TMonthRun::ReadSettings()
{
    const std::string prefix = "List.Accounting.EarnedIncome.";
    useNoteJ_ = GetConfigBool(prefix + "UseNoteJ");
    converted_ = GetConfigBool(prefix + "EIConverted");
    const std::string partial = GetConfigString(prefix + "PartialStartDate");
    // With an empty setting PartialStart keeps whatever it held before, so it has to be read
    // together with this flag.
    ctx_.PartialStartSet = !partial.empty();
    if (ctx_.PartialStartSet) ctx_.PartialStart = StrToDateLenient(partial);
    correctionWanted_ = !GetConfigBool(prefix + "Corrections.May2017");
    // Lists whose version log carries no time stamps cannot date the
    // service credit fault; the correction then finds nothing to do.
    TVxFBQuery q(list_.dbcList, list_.ibtList);
    q.SetSQL("select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = 'TBL_VERSION_LOG' and "
             "RDB$FIELD_NAME = 'CTIME'");
    q.ExecQuery();
    versionLogTimed_ = q.Fields(0).AsInteger() > 0;
    q.Close();
}

// InsertNextMonth dates its rows on the next month's first day, so a row from that day on shows
// that the close has run before. Closing March therefore stops if a row dated April 1 or later
// exists. It must run before the first write.
void TMonthRun::RefuseClosedMonth()
{
    TVxFBQuery q(list_.dbcList, list_.ibtList);
    q.SetSQL("select count(*) from TBL_INCOME_TRANSACTION where TRANSACTION_DATE >= :NEXT_MONTH");
    q.ParamByName("NEXT_MONTH").SetAsDate(d_.Nm);
    q.ExecQuery();
    const bool closed = q.Fields(0).AsInteger() > 0;
    q.Close();
    if (closed)
        throw EIncomeMonthClosed("The earned income of " + FormatDateTimeUS("mm/yyyy", d_.Ms) +
                                 " has already been calculated: the list has income records dated " +
                                 DateToStrUS(d_.Nm) + " or later.");
}

// Opens the four cursors that Run walks side by side. All are ordered by ADDRESS_ID, and the
// forward-only merge depends on it: a cursor in another order would skip rows without a sign.
void TMonthRun::OpenCursors()
{
    const TDateTime before = d_.Ms - 1;  // PE: the last day before the month
    // Selects subscribers whose pay type takes part in earned income and who have not run out
    // before the month, plus extended ones that are stopped, whatever their date. Others are
    // reached through branch A if they hold an income row of the month.
    addresses_.SetSQL("Select TBL_ADDRESS.* From TBL_ADDRESS join TBL_PAY_TYPE on TBL_ADDRESS.NP_PAY_TYPE_ID = "
                      "TBL_PAY_TYPE.PAY_TYPE_ID Where (Calculate_EI = 'T') and ((RENEWAL_DATE > :PE) or "
                      "((Extend = 'T') and (STOP_FLAG = 'T'))) Order by ADDRESS_ID");
    addresses_.ParamByName("PE").SetAsDate(before);
    // INCOME_DATE has no upper bound, so payments dated in later months arrive as well;
    // TakePayment keeps them apart in FI and FT.
    payments_.SetSQL("Select ADDRESS_ID, PAYMENT_CODE_ID, INCOME, PAYMENT_TERM, EXTEND_TYPE, INCOME_DATE, "
                     "DESCRIPTION, DELETED From TBL_PAYMENT Where ((INCOME_DATE > :PE) and (PAYMENT_CODE_ID <= 35)) "
                     "Or ((TRANSACTION_DATE > :PE) and (PAYMENT_CODE_ID = 37)) "
                     "Order by ADDRESS_ID, TRANSACTION_DATE DESC");
    payments_.ParamByName("PE").SetAsDate(before);
    conversions_.SetSQL("Select ADDRESS_ID, PAYMENT_CODE_ID From TBL_PAYMENT Where ((INCOME_DATE < :NX) and "
                        "(INCOME_DATE > :PE)) and (PAYMENT_CODE_ID = 97) Order by ADDRESS_ID, TRANSACTION_DATE DESC");
    conversions_.ParamByName("NX").SetAsDate(d_.Nm);
    conversions_.ParamByName("PE").SetAsDate(before);
    // Rows of one subscriber come in key order. The first goes through the subscriber's own
    // branches; a second is below the next subscriber's id and is then completed by branch A.
    income_.SetSQL("Select * From TBL_INCOME_TRANSACTION Where (TRANSACTION_DATE > :PE) and (TRANSACTION_DATE < :NX) "
                   "Order by ADDRESS_ID, INCOME_TRANSACTION_ID");
    income_.ParamByName("PE").SetAsDate(before);
    income_.ParamByName("NX").SetAsDate(d_.Nm);
    for (TVxFBQuery* q : {&addresses_, &payments_, &conversions_, &income_}) q->ExecQuery();
    // Loads the first row in advance, because Run compares its subscriber with the first address
    // before it moves a cursor.
    if (!income_.Eof()) incomeRow_ = ReadIncomeRow(income_);
}

// The balance routine posts its estimate records while the run has the
// payments open, dated by the month's income row; both stand open, empty
// of rows the run would have to fetch, for the length of the run.
void TMonthRun::OpenPostingDataSets()
{
    TVxFBDataSet& payments = list_.DataSet("ridsPayments");
    // Closed first, so that the new select text takes effect when the dataset opens.
    payments.Close();
    payments.SelectSQL = "Select * From TBL_PAYMENT Where PAYMENT_ID is null";
    payments.Open();
    TVxFBDataSet& income = list_.DataSet("ridsIncomeTran");
    income.Close();
    income.SelectSQL = "Select first 1 * From TBL_INCOME_TRANSACTION Where (TRANSACTION_DATE > :PE) and "
                       "(TRANSACTION_DATE < :NX) Order by TRANSACTION_DATE";
    income.ParamByName("PE").SetAsDate(d_.Ms - 1);
    income.ParamByName("NX").SetAsDate(d_.Nm);
    income.Open();
}

// Closed again with their plain selects (not reopened: a reopened dataset
// would fetch the whole table when the caller commits).
void TMonthRun::ClosePostingDataSets()
{
    TVxFBDataSet& payments = list_.DataSet("ridsPayments");
    payments.Close();
    payments.SelectSQL = "Select * From TBL_PAYMENT ";
    TVxFBDataSet& income = list_.DataSet("ridsIncomeTran");
    income.Close();
    income.SelectSQL = "Select * From TBL_INCOME_TRANSACTION ";
}

// Adds one payment to the totals of the pass, depending on its code. A row that lacks a value its
// code needs is noted through AddInvalid and leaves the totals unchanged, so one bad payment does
// not stop the run.
void TMonthRun::TakePayment(const TPaymentRow& r, TPass& pass)
{
    const int id = r.AddressId;
    if (r.Code == 1) {
        if (r.IncomeDate == d_.Ms) pass.Mark(9, 'i');
    } else if (r.Code >= 2 && r.Code <= 30) {
        // Amount and term are both required, since the daily rate is later found from money and
        // days together.
        if (!r.Income || !r.Term) {
            AddInvalid(id, "   Invalid Payment");
            return;
        }
        pass.P += *r.Income;
        pass.T += *r.Term;
        // MI counts the exact first day of the month; Run turns it into HasMonthIncome for the
        // branches.
        if (r.IncomeDate == d_.Ms) pass.MI += *r.Income;
        if (*r.Income < Currency() && r.IncomeDate == d_.Ms) pass.Mark(5, 'e');
        // Later payments are in P and again in FI, so a branch can take them out. With 30.00 dated
        // March 1 and 40.00 dated April 1 in a March close, P is 70.00, FI is 40.00, and branch C
        // works with 30.00.
        if (r.IncomeDate >= d_.Nm) {
            pass.FI += *r.Income;
            pass.FT += *r.Term;
        }
    } else if (r.Code == 35 && r.IncomeDate == d_.Ps) {
        if (!r.Income) {
            AddInvalid(id, "   Invalid Refund");
            return;
        }
        pass.RF += *r.Income;
        pass.Mark(1, 'a');
    } else if (r.Code == 35) {
        // A refund of another period: its term is negative, so both grow.
        const int term = r.Term.value_or(0);
        // A term of -30 adds 30 to both, which undoes the refund's shortening for this
        // calculation. A missing term counts as 0 and is not reported.
        pass.T -= term;
        pass.X -= term;
    } else if (r.Code == 34) {
        if (!r.Term) {
            AddInvalid(id, "   Invalid Service Adjustment");
            return;
        }
        // Positive and negative adjustments are summed together but leave separate marks, so the
        // notes can show both b and f while SA is zero.
        pass.SA += *r.Term;
        pass.Mark(*r.Term < 0 ? 6 : 2, *r.Term < 0 ? 'f' : 'b');
    } else if (r.Code == 31 && !r.Description.empty() && r.ExtendType) {
        // A description that starts with EXTEND in upper or lower case belongs to an extension,
        // not a restart, and adds nothing.
        if (UpperText(r.Description.substr(0, 6)) == "EXTEND") return;
        if (!r.Term) {
            AddInvalid(id, "   Invalid Restart Transaction");
        } else if (*r.ExtendType == 2) {
            // Branch C values E2 for NIE_AMOUNT and E1 for VACATION_PACK. Other extend types add
            // nothing and are not reported.
            pass.E2 += *r.Term;
            pass.Mark(4, 'd');
        } else if (*r.ExtendType == 1) {
            pass.E1 += *r.Term;
            pass.Mark(8, 'h');
        }
    } else if (r.Code == 31) {
        // Reached when the description or the extend type is missing. The one text accepted
        // without a report is "EXTEND EXPIRATION".
        if (UpperText(Trim(r.Description)) != "EXTEND EXPIRATION") AddInvalid(id, "   Invalid Restart Transaction");
    }
}

// Moves the payment cursor forward to key and takes that subscriber's rows. Payments of lower ids
// are passed over for good, so key must not fall from one call to the next. The first row of a
// higher id stays under the cursor for a later pass.
void TMonthRun::ScanPayments(int key, TPass& pass)
{
    while (!payments_.Eof() && payments_.FieldByName("ADDRESS_ID").AsInteger() < key) payments_.Next();
    for (; !payments_.Eof() && payments_.FieldByName("ADDRESS_ID").AsInteger() == key; payments_.Next()) {
        const TPaymentRow row = ReadPaymentRow(payments_);
        if (!row.Deleted) TakePayment(row, pass);
    }
}

// No selected subscriber carries the balance on, so the opening balance and the payments are
// earned in full: 12.00 unearned and 5.00 paid give 17.00. FI is not taken out, so payments dated
// later count too.
void TMonthRun::BranchA(const TIncomeRow& row, const TPass& pass)
{
    const Currency U = MoneyOrZero(row.Unearned);
    TColumnValues values = {{"TRANSACTION_DATE", DateValue(d_.Ms)},
                            {"EARNED", MoneyValue(pass.P != Currency() ? U + pass.P : U)},
                            {"REFUND", MoneyValue(pass.RF)},
                            {"PAY_TM", MoneyValue(pass.P)},
                            {"NOTES", TextValue(pass.Notes)}};
    // Fills a missing delivery type with 1; an existing one is left as it is.
    if (!row.DeliveryType) values.push_back({"DELIVERY_TYPE_ID", IntValue(1)});
    writer_.Update(kIncomeTable, kIncomeKey, row.Key, values);
}

void TMonthRun::BranchB(const TSubscriber& sub, const TIncomeRow& row, const TPass& pass)
{
    const Currency U = MoneyOrZero(row.Unearned);
    // With an unchanged delivery type the row is completed in place: balance and payments are
    // earned and nothing is carried to the next month.
    if (SameType(row, sub)) {
        writer_.Update(kIncomeTable, kIncomeKey, row.Key,
                       {{"TRANSACTION_DATE", DateValue(d_.Ms)},
                        {"EARNED", MoneyValue(U + pass.P)},
                        {"REFUND", MoneyValue(pass.RF)},
                        {"PAY_TM", MoneyValue(pass.P)},
                        {"DELIVERY_TYPE_ID", OptionalInt(sub.DeliveredBy)},
                        {"UNEARNEDNM", MoneyValue(Currency())},
                        {"NOTES", TextValue(pass.Notes)}});
        return;
    }
    // With a changed type the balance moves between two rows. The old row gets a transfer of -U
    // and the new one +U, so the transfers cancel out over the month.
    writer_.Update(kIncomeTable, kIncomeKey, row.Key,
                   {{"TRANSACTION_DATE", DateValue(d_.Ms)},
                    {"EARNED", MoneyValue(Currency())},
                    {"REFUND", MoneyValue(Currency())},
                    {"PAY_TM", MoneyValue(Currency())},
                    {"TRANSFER_AMOUNT", MoneyValue(-U)},
                    {"NIE_AMOUNT", MoneyValue(Currency())},
                    {"VACATION_PACK", MoneyValue(Currency())},
                    {"SERVICE_BALANCE", MoneyValue(Currency())},
                    {"NOTES", TextValue(kTransferNotes)},
                    {"UNEARNEDNM", MoneyValue(Currency())}});
    // UNEARNED is zero here because the opening balance stays on the old row and arrives as a
    // transfer; writing it in both would count it twice.
    writer_.Insert(kIncomeTable, {{"ADDRESS_ID", IntValue(row.AddressId)},
                                  {"UNEARNED", MoneyValue(Currency())},
                                  {"TRANSFER_AMOUNT", MoneyValue(U)},
                                  {"TRANSACTION_DATE", DateValue(d_.Ms)},
                                  {"EARNED", MoneyValue(U)},
                                  {"REFUND", MoneyValue(pass.RF)},
                                  {"PAY_TM", MoneyValue(pass.P)},
                                  {"DELIVERY_TYPE_ID", OptionalInt(sub.DeliveredBy)},
                                  {"NIE_AMOUNT", row.Nie},
                                  {"VACATION_PACK", row.Vacation},
                                  {"SERVICE_BALANCE", row.ServiceBalanceValue},
                                  {"NOTES", TextValue(kTransferNotes)},
                                  {"UNEARNEDNM", MoneyValue(Currency())}});
}

// Empties the row of the former delivery type. UNEARNED is left standing, so opening balance U
// plus transfer -U comes to the closing balance of zero. Each caller then inserts the row that
// receives U.
void TMonthRun::CloseOldRow(const TIncomeRow& row, Currency U)
{
    writer_.Update(kIncomeTable, kIncomeKey, row.Key,
                   {{"TRANSACTION_DATE", DateValue(d_.Ms)},
                    {"TRANSFER_AMOUNT", MoneyValue(-U)},
                    {"UNEARNEDNM", MoneyValue(Currency())},
                    {"EARNED", MoneyValue(Currency())},
                    {"VACATION_PACK", MoneyValue(Currency())},
                    {"NIE_AMOUNT", MoneyValue(Currency())},
                    {"PAY_TM", MoneyValue(Currency())},
                    {"SERVICE_USED", MoneyValue(Currency())},
                    {"SERVICE_BALANCE", MoneyValue(Currency())},
                    {"REFUND", MoneyValue(Currency())},
                    {"NOTES", TextValue(kTransferNotes)},
                    {"DAILY_RATE", MoneyValue(Currency())},
                    {"FROM_OLD_REC", TextValue("F")}});
}

// Writes the opening row of the next month, whose UNEARNED is this month's closing balance.
// RefuseClosedMonth recognises a finished month by such rows.
void TMonthRun::InsertNextMonth(int id, Currency C, Currency rate, std::optional<Currency> S,
                                const std::optional<int>& type)
{
    TColumnValues values = {{"ADDRESS_ID", IntValue(id)},
                            {"TRANSACTION_DATE", DateValue(d_.Nm)},
                            {"UNEARNED", MoneyValue(C)},
                            {"DAILY_RATE", MoneyValue(rate)}};
    // Without a value the column is left out of the insert; branch E uses this.
    if (S) values.push_back({"SERVICE_BALANCE", MoneyValue(*S)});
    values.push_back({"FROM_OLD_REC", TextValue("F")});
    values.push_back({"DELIVERY_TYPE_ID", OptionalInt(type)});
    writer_.Insert(kIncomeTable, values);
    inserted_ = true;
}

// The amounts of a completed month row.
struct TMonthAmounts {
    // Branches C and E fill this struct by position, so a changed field order would put amounts
    // into the wrong columns without a compile error.
    Currency Closing, Earned, Vacation, Extension, Paid, ServiceDays, Refund, Rate;
};

// The columns of a month row completed by branches C and E.
TColumnValues MonthRowValues(TDateTime ms, const TMonthAmounts& a, const std::string& notes,
                             const std::optional<int>& type)
{
    return {{"TRANSACTION_DATE", DateValue(ms)},
            {"UNEARNEDNM", MoneyValue(a.Closing)},
            {"EARNED", MoneyValue(a.Earned)},
            {"VACATION_PACK", MoneyValue(a.Vacation)},
            {"NIE_AMOUNT", MoneyValue(a.Extension)},
            {"PAY_TM", MoneyValue(a.Paid)},
            {"SERVICE_USED", MoneyValue(Currency())},
            {"SERVICE_BALANCE", MoneyValue(a.ServiceDays)},
            {"REFUND", MoneyValue(a.Refund)},
            {"NOTES", TextValue(notes)},
            {"DAILY_RATE", MoneyValue(a.Rate)},
            {"FROM_OLD_REC", TextValue("F")},
            {"DELIVERY_TYPE_ID", OptionalInt(type)}};
}

// A row of a changed delivery type: the same-type values on a new row.
TColumnValues TransferredRow(int id, Currency U, TDateTime ms, TColumnValues values)
{
    // The date is put back at the front below; leaving the old entry in would name the column
    // twice in one insert. Branch D's values carry no date, and then nothing is removed.
    std::erase_if(values, [](const auto& value) { return value.first == "TRANSACTION_DATE"; });
    values.insert(values.begin(), {{"ADDRESS_ID", IntValue(id)},
                                   {"UNEARNED", MoneyValue(Currency())},
                                   {"TRANSFER_AMOUNT", MoneyValue(U)},
                                   {"TRANSACTION_DATE", DateValue(ms)}});
    return values;
}

// The notes with position 7 "G": the balance moved to this row.
std::string TransferNotes(std::string notes)
{
    // Index 6 is position 7. The text must have at least seven characters; the pass notes have
    // ten.
    notes[6] = 'G';
    return notes;
}

// Returns the SERVICE_BALANCE of the income row dated exactly on that day, or zero if there is
// none. The query is closed before returning, because SpuriousCredit uses the query of the same
// name between two calls.
Currency TMonthRun::ServiceBalanceAt(int id, TDateTime date)
{
    TVxFBQuery& q = list_.Query("jgQ3");
    q.SetSQL("select * from tbl_income_transaction where address_id = :address_id and transaction_date = :day");
    q.ParamByName("address_id").SetAsInteger(id);
    q.ParamByName("day").SetAsDate(date);
    q.ExecQuery();
    const Currency value = q.Eof() ? Currency() : q.FieldByName("SERVICE_BALANCE").AsCurrency();
    q.Close();
    return value;
}

// Finds service days that appeared in the balance without an adjustment to explain them. It walks
// month by month from before the logged version up to the closing month, adds up the unexplained
// rises and returns at most serviceDays. A result above zero is also recorded for the report.
Currency TMonthRun::SpuriousCredit(int id, Currency serviceDays)
{
    // Set as soon as the search is tried, also when it ends up finding nothing.
    corrected_ = true;
    if (!versionLogTimed_) return Currency();
    TVxFBQuery& q = list_.Query("jgQ3");
    // Takes the first 2.5 entry by version text among those stamped since the start of 2017.
    // Without such an entry, or with a null stamp, the credit is zero.
    q.SetSQL("select version_text, ctime from tbl_version_log where version_text like '2.5.%' and ctime >= :since "
             "order by version_text");
    q.ParamByName("since").SetAsDate(EncodeDate(2017, 1, 1));
    q.ExecQuery();
    const TDateTime c = q.Eof() || q.FieldByName("CTIME").IsNull() ? 0 : q.FieldByName("CTIME").AsDateTime();
    q.Close();
    if (c == 0) return Currency();
    const VxDateParts parts = DecodeDate(c);
    // Starts one month before the month of the version, to have a balance to compare with: a stamp
    // of June 15, 2017 starts at May 1, and the first comparison is for June 1.
    TDateTime d = AddMonthsClamped(-1, EncodeDate(parts.year, parts.month, 1));
    Currency prev = ServiceBalanceAt(id, d), spurious;
    // The date is advanced before it is used, so the last month compared is the closing month
    // itself.
    while (d < d_.Ms) {
        d = AddMonthsClamped(1, d);
        const Currency cur = ServiceBalanceAt(id, d);
        // ServiceBalanceAt has just replaced this query's text, so the select and its parameters
        // must be set again on each round.
        q.SetSQL("select payment_code_id, income, payment_term from tbl_payment where address_id = :address_id and "
                 "income_date = :day and payment_code_id = 34 and (deleted is null or deleted = 'F')");
        q.ParamByName("address_id").SetAsInteger(id);
        q.ParamByName("day").SetAsDate(d);
        q.ExecQuery();
        Currency adj;
        for (; !q.Eof(); q.Next()) adj += Currency::FromInt(q.FieldByName("PAYMENT_TERM").AsInteger());
        q.Close();
        // With 5 days before, an adjustment of 2 and 10 days now, 3 are unexplained. A balance at
        // or below the expected one adds nothing and does not offset an earlier rise.
        if (prev + adj < cur) spurious += cur - (prev + adj);
        prev = cur;
    }
    // Capped at the days still held, so the subtraction in branch C cannot go below zero.
    spurious = std::min(spurious, serviceDays);
    if (spurious <= Currency()) return Currency();
    correctedIds_.push_back(std::to_string(id));
    correctionLines_.push_back(SpuriousCreditLine(id, spurious));
    return spurious;
}

// Moves the special value from the closing balance C to the earned income E, so their sum stays
// the same. It then files a payment record for it and shortens the subscription by the days it is
// worth. Without a special value or a positive balance nothing happens.
void TMonthRun::PostSpecialValue(TSubscriber& sub, TPass& pass, Currency& C, Currency& E, Currency rate)
{
    if (pass.SV == Currency() || C <= Currency()) return;
    // No more than the balance can be earned: with C at 10.00 and a special value of 15.00, 10.00
    // moves and C becomes zero.
    if (C <= pass.SV) {
        pass.SV = C;
        E += pass.SV;
        C = Currency();
    } else {
        C -= pass.SV;
        E += pass.SV;
    }
    // At a rate of 0.50, 10.00 is worth 20 days. Without a positive rate there is nothing to
    // divide by, and the value takes no days.
    const std::int64_t days = rate > Currency() ? RoundCountHalfEven(pass.SV.ToDouble() / rate.ToDouble()) : 0;
    try {
        TVxSubscriberRowWrite::FileRecord(list_.dbcList, list_.ibtList, sub.Id,
                                          {{"TRANSACTION_DATE", DateValue(pass.SVDate)},
                                           {"DATE_FILED", DateValue(WorkingNow())},
                                           {"AMOUNT", MoneyValue(pass.SV)},
                                           {"INCOME", MoneyValue(pass.SV)},
                                           {"INCOME_DATE", DateValue(d_.Ms)},
                                           {"PAYMENT_TERM", IntValue(-days)},
                                           {"PAYMENT_CODE_ID", IntValue(96)},
                                           {"DESCRIPTION", TextValue("Special EI Value")},
                                           {"INITIALS", TextValue("@S")}});
        // The record is filed in any case; with no days there is no date to move.
        if (days == 0) return;
        // Moved back from the expiration as it is stored, with the
        // subscriber locked: another user's payment since the run read it stays.
        if (const std::optional<TDateTime> moved = TVxSubscriberRowWrite::MoveExpiration(
                list_.dbcList, list_.ibtList, sub.Id, -static_cast<int>(days))) {
            // Run tests Renewal for branch D after branch C returns, so the copy in memory has to
            // follow the stored date. pass.X keeps the date the amounts were calculated with.
            sub.Renewal = *moved;
            sub.HasRenewal = true;
        }
    } catch (const EVxSubscriberBusy& e) {
        // Ends the whole run. The error goes on to the caller with an advice the user can act on.
        throw e.Telling("the income was not calculated. Run Calculate Income again.");
    }
}

// Completes the month row of a subscriber whose subscription reaches the run date. It finds a
// daily rate, values the days left as closing balance C, and takes the rest of opening balance and
// payments as earned E. It then opens the next month.
void TMonthRun::BranchC(TSubscriber& sub, const TIncomeRow& row, TPass& pass)
{
    // Payments dated in later months do not belong to this month's balance. They are added back at
    // the end, for the branches that follow in the same pass.
    pass.P -= pass.FI;
    pass.T -= pass.FT;
    const Currency Rs = MoneyOrZero(row.DailyRate);
    const Currency U = MoneyOrZero(row.Unearned);
    const TDateTime X = pass.X;
    const TDateTime monthFrom = ctx_.PartialStartSet ? ctx_.StartDate : d_.Ms;
    // The stored service days plus this period's adjustments; a larger negative adjustment leaves
    // zero, not a debt.
    Currency S = AtLeastZero(MoneyOrZero(row.ServiceBalance) + Currency::FromInt(pass.SA));
    Currency rate, C;
    TVxFBQuery& q2 = list_.Query("jgQ2");
    TVxFBQuery& q3 = list_.Query("jgQ3");
    if (sub.Stopped && sub.StopDate > 0 && sub.StopDate < d_.Rd) {
        // Days not yet used at the stop, less service days. With X at day 100, a stop on day 69
        // and no service days t is 30, and 15.00 gives a rate of 0.50. With t at zero or below,
        // the rate stays zero.
        const double t = X - sub.StopDate - 1 - S.ToDouble();
        const int days = t <= 0 ? 0 : static_cast<int>(std::trunc(t));
        if (t > 0) rate = PerDay(U + pass.P, t);
        C = converted_ ? CalculateMonthUnearned(ctx_, sub.Id, days, U, rate, Rs, monthFrom, 0, X, S, q2, q3)
                       : U + pass.P;
        pass.Mark(3, 'c');
    } else {
        if (pass.P != Currency()) {
            // Payments spread the money anew over the period start to X, both included. With Ps at
            // day 30, X at day 119 and no service days d is 90; 15.00 unearned and 30.00 paid then
            // give a rate of 0.50.
            const double d = X - (ctx_.PartialStartSet ? ctx_.PartialStart : d_.Ps) + 1 - S.ToDouble();
            rate = d > 0 && row.Unearned ? PerDay(*row.Unearned + pass.P, d) : Currency();
        } else {
            // Without payments the stored rate goes on unchanged.
            rate = Rs;
        }
        // The days from the run date to X. Continuing the example with Rd at day 61, R is 59, C is
        // 29.50 and 15.50 of the 45.00 is earned, which is 31 days at 0.50.
        const double R = X - d_.Rd + 1 - S.ToDouble();
        // Service days are not taken off here; CalculateMonthUnearned gets them separately as S.
        const int days = std::max(0, static_cast<int>(std::trunc(X - d_.Rd + 1)));
        // The plain product of days and rate serves unconverted lists, and also a partial start
        // whose month has both a payment and a conversion record.
        if (!converted_ || (ctx_.PartialStartSet && ctx_.HasMonthIncome && ctx_.HasMonthConversion)) {
            C = TimesRate(R, rate);
        } else {
            // Taken off before the unearned amount is calculated, so that balance and service days
            // both rest on the corrected count.
            if (correctionWanted_ && S > Currency()) S -= SpuriousCredit(sub.Id, S);
            C = CalculateMonthUnearned(ctx_, sub.Id, days, U, rate, Rs, monthFrom, 0, X, S, q2, q3);
        }
    }
    C = AtLeastZero(C);
    // This first E, refund included, serves the check below and limits V1 and V2. The stored
    // figure is calculated again after rounding.
    Currency E = pass.P + pass.RF + U - C;
    if (E < Currency() && !converted_) {
        E = Currency();
        C = U + pass.P - pass.RF;
    }
    // On an unconverted list a balance of zero turns the days left into service days, so the
    // subscriber keeps them without money behind them.
    if (C == Currency() && !converted_) S = Days(std::max(0.0, X - d_.Rd + 1));
    // Restart days are valued at the daily rate, 7 days at 0.50 being 3.50. V1 may take up to E
    // and V2 what V1 leaves, so together they do not exceed the earned amount.
    Currency V1 = std::min(TimesRate(static_cast<double>(pass.E1), rate), E);
    Currency V2 = std::min(TimesRate(static_cast<double>(pass.E2), rate), E - V1);
    C = Cents(C);
    V1 = Cents(V1);
    V2 = Cents(V2);
    pass.P = Cents(pass.P);
    pass.RF = Cents(pass.RF);
    S = WholeDays(S);
    // Taken from the rounded amounts, so that opening balance plus payments less earned gives
    // exactly the closing balance stored beside it.
    E = U + pass.P - C;
    // Changes C and E, so it has to run before the column values are built from them.
    PostSpecialValue(sub, pass, C, E, rate);

    const TColumnValues values =
        MonthRowValues(d_.Ms, {C, E, V1, V2, pass.P, S, pass.RF, rate}, pass.Notes, sub.DeliveredBy);
    if (SameType(row, sub)) {
        writer_.Update(kIncomeTable, kIncomeKey, row.Key, values);
    } else {
        // The old row is emptied, and the calculated amounts go to a new row whose notes carry the
        // G of a transfer.
        CloseOldRow(row, U);
        TColumnValues moved = TransferredRow(row.AddressId, U, d_.Ms, values);
        for (auto& [column, value] : moved)
            if (column == "NOTES") value = TextValue(TransferNotes(pass.Notes));
        writer_.Insert(kIncomeTable, moved);
    }
    // A next-month row is also opened when the balance is zero but service days or a payment of
    // this month remain.
    if (C != Currency() || S > Currency() || pass.P != Currency()) InsertNextMonth(sub.Id, C, rate, S, sub.DeliveredBy);
    pass.P += pass.FI;
    pass.T += pass.FT;
}

// Completes the row of a subscriber of status 1 that has run out, in one of three ways: stopped
// before the period, with payments in it, or neither.
void TMonthRun::BranchD(const TSubscriber& sub, const TIncomeRow& row, const TPass& pass)
{
    const Currency U = MoneyOrZero(row.Unearned);
    const bool same = SameType(row, sub);
    const TVxFBValue type = OptionalInt(sub.DeliveredBy);
    const std::string movedNotes = TransferNotes(pass.Notes);
    // Each case passes two sets of values: one for updating the row in place, one for a new row
    // after a change of delivery type. The second lacks the date, which TransferredRow adds.
    auto write = [&](TColumnValues sameValues, TColumnValues movedValues) {
        if (same) {
            writer_.Update(kIncomeTable, kIncomeKey, row.Key, sameValues);
        } else {
            CloseOldRow(row, U);
            writer_.Insert(kIncomeTable, TransferredRow(row.AddressId, U, d_.Ms, movedValues));
        }
    };
    // Stopped before the period began, so nothing was delivered and nothing is earned. An unearned
    // 8.00 and a payment of 4.00 go to the next month as 12.00, with the stored rate and service
    // days.
    if (sub.Stopped && sub.StopDate > 0 && sub.StopDate < d_.Ps) {
        const Currency C = U + pass.P;
        const Currency S = MoneyOrZero(row.ServiceBalance);
        const Currency rate = MoneyOrZero(row.DailyRate);
        auto values = [&](const std::string& notes) {
            return TColumnValues {{"UNEARNEDNM", MoneyValue(C)},          {"EARNED", MoneyValue(Currency())},
                                  {"PAY_TM", MoneyValue(pass.P)},         {"SERVICE_USED", MoneyValue(Currency())},
                                  {"REFUND", MoneyValue(Currency())},     {"NOTES", TextValue(notes)},
                                  {"FROM_OLD_REC", TextValue("F")},       {"DELIVERY_TYPE_ID", type}};
        };
        TColumnValues sameValues = values(pass.Notes);
        sameValues.insert(sameValues.begin(), {"TRANSACTION_DATE", DateValue(d_.Ms)});
        write(sameValues, values(movedNotes));
        InsertNextMonth(sub.Id, C, rate, S, sub.DeliveredBy);
    } else if (pass.P != Currency()) {
        // A closing balance already on the row is kept out of the earned amount: 10.00 unearned,
        // 20.00 paid and 5.00 closing give 25.00. Without one all 30.00 is earned.
        const Currency E = row.UnearnedNM ? U + pass.P - *row.UnearnedNM : U + pass.P;
        auto values = [&](const std::string& notes) {
            return TColumnValues {{"EARNED", MoneyValue(E)},
                                  {"REFUND", MoneyValue(pass.RF)},
                                  {"PAY_TM", MoneyValue(pass.P)},
                                  {"NOTES", TextValue(notes)},
                                  {"DELIVERY_TYPE_ID", type}};
        };
        TColumnValues sameValues = values(pass.Notes);
        sameValues.insert(sameValues.begin(), {"TRANSACTION_DATE", DateValue(d_.Ms)});
        // The balance's service days move with it to the new row.
        TColumnValues movedValues = values(movedNotes);
        movedValues.push_back({"SERVICE_BALANCE", MoneyValue(MoneyOrZero(row.ServiceBalance))});
        write(sameValues, movedValues);
    } else {
        // No payment and no stop before the period: what is left of the balance is earned and the
        // service days end.
        TColumnValues sameValues = {{"TRANSACTION_DATE", DateValue(d_.Ms)}, {"EARNED", MoneyValue(U)},
                                    {"REFUND", MoneyValue(pass.RF)},        {"PAY_TM", MoneyValue(pass.P)},
                                    {"NOTES", TextValue(pass.Notes)},       {"SERVICE_BALANCE", MoneyValue(Currency())},
                                    {"DELIVERY_TYPE_ID", type}};
        TColumnValues movedValues = {{"EARNED", row.UnearnedValue},          {"REFUND", MoneyValue(pass.RF)},
                                     {"PAY_TM", MoneyValue(pass.P)},         {"SERVICE_BALANCE", MoneyValue(Currency())},
                                     {"NOTES", TextValue(movedNotes)},       {"DELIVERY_TYPE_ID", type}};
        write(sameValues, movedValues);
    }
}

// Finds a daily rate for a new subscriber without a usable payment, from the subscriber's rate
// group. Returns zero if no term fits.
Currency TMonthRun::RateFromTable(const TSubscriber& sub, Currency serviceDays)
{
    TVxFBDataSet& rates = list_.DataSet("ridsRates");
    // Opened at the first need and left open for later subscribers; CloseIncomeMonth closes it
    // after the run.
    if (!rates.Active()) rates.Open();
    const bool districts = GetConfigBool("List.Tax.UseDistricts");
    TRateGroup group = LoadRateGroup(false, sub.RateId, districts, sub.TaxRate, rates);
    // If the subscriber's own rate does not load, rate 1 is tried in its place.
    if (group.Status != kRateLoaded) group = LoadRateGroup(false, 1, districts, sub.TaxRate, rates);
    const double span = sub.Renewal - d_.Ps + 1 - serviceDays.ToDouble();
    // The span in weeks or in months of 30 days: 90 days are 3 monthly units.
    const std::int64_t units = RoundCountHalfEven(span / (group.TermsInWeeks ? 7.0 : 30.0));
    // Takes the highest-numbered term that is shorter than the span, and skips empty terms and
    // those without a price. With lengths 1, 3, 6 and 12 and a span of 12 units, the 12 is passed
    // over and the 6 is used.
    for (int k = 4; k >= 1; --k) {
        const TRate& term = group.Term(k);
        if (term.TermLength < 1 || term.TermLength >= units || term.TermRate <= Currency()) continue;
        // Rounded at the week and again at the day: 26.00 for 13 weeks is 2.0000 a week and 0.2857
        // a day.
        if (group.TermsInWeeks)
            return RoundToFourDecimals(RoundToFourDecimals(term.TermRate.ToDouble() / term.TermLength).ToDouble() / 7);
        // The day count depends on today's date, so the same term can give a slightly different
        // rate on another day.
        return RoundToFourDecimals(term.TermRate.ToDouble() / DaysInMonthsBefore(term.TermLength, WorkingToday()));
    }
    return Currency();
}

// Sets up the first month of a subscriber without an income row. The rate comes from the payments
// or else from the rate table, the days left give closing balance C, and a second row opens the
// next month.
void TMonthRun::BranchE(const TSubscriber& sub, TPass& pass)
{
    Currency rate;
    Currency S = AtLeastZero(Currency::FromInt(pass.SA));
    pass.P -= pass.FI;
    pass.T -= pass.FT;
    if (pass.P != Currency() && pass.T != 0) {
        // A subscription that began after the period start is counted from its own start: from day
        // 50 to X at day 119 are 70 days, whatever terms the payments carry.
        if (ctx_.StartDate > d_.Ps) pass.T = static_cast<std::int64_t>(std::trunc(pass.X - ctx_.StartDate + 1));
        if (pass.T > 0) rate = PerDay(pass.P, static_cast<double>(pass.T));
    } else {
        rate = RateFromTable(sub, S);
        // The j records that the rate came from the table and not from a payment; it decides below
        // whether rows are written.
        pass.Mark(10, 'j');
    }
    const double R = std::max(0.0, pass.X - d_.Rd + 1);
    const int days = static_cast<int>(std::trunc(R));
    Currency U;
    pass.RF = Cents(pass.RF);
    // The rate just found stands in for the stored rate a new subscriber lacks.
    const Currency fallback = rate;
    Currency C = converted_ ? CalculateMonthUnearned(ctx_, sub.Id, days, Currency(), rate, fallback, d_.Ms, 0, pass.X,
                                                     S, list_.Query("jgQ2"), list_.Query("jgQ3"))
                            : TimesRate(R, rate);
    // With no term behind it the balance was not bought this month. It is entered as opening
    // balance, so that without payments the earned amount comes to zero.
    if (pass.T == 0) U = C;
    C = Cents(C);
    pass.P = Cents(pass.P);
    S = WholeDays(S);
    U = Cents(U);
    const Currency E = U + pass.P - C;
    // A month based on a table rate is stored only if the list's UseNoteJ setting is on; otherwise
    // this subscriber gets neither row.
    if (pass.Notes.find('j') == std::string::npos || useNoteJ_) {
        TColumnValues values =
            MonthRowValues(d_.Ms, {C, E, Currency(), Currency(), pass.P, S, pass.RF, rate}, pass.Notes, sub.DeliveredBy);
        // MonthRowValues leaves out these two columns, because an update keeps them as they are; a
        // new row needs both.
        values.insert(values.begin(), {{"ADDRESS_ID", IntValue(sub.Id)}, {"UNEARNED", MoneyValue(U)}});
        writer_.Insert(kIncomeTable, values);
        inserted_ = true;
        // The service days stay on this month's row; the next month's row is opened without them.
        if (C > Currency()) InsertNextMonth(sub.Id, C, rate, std::nullopt, sub.DeliveredBy);
    }
    pass.P += pass.FI;
}

// The subscription is over and has no income row, so its payments are earned at once in a single
// row and nothing is carried on. P still includes payments dated in later months.
void TMonthRun::BranchF(const TSubscriber& sub, const TPass& pass)
{
    const Currency P = Cents(pass.P);
    writer_.Insert(kIncomeTable, {{"ADDRESS_ID", IntValue(sub.Id)},
                                  {"TRANSACTION_DATE", DateValue(d_.Ms)},
                                  {"UNEARNEDNM", MoneyValue(Currency())},
                                  {"EARNED", MoneyValue(P)},
                                  {"VACATION_PACK", MoneyValue(Currency())},
                                  {"NIE_AMOUNT", MoneyValue(Currency())},
                                  {"PAY_TM", MoneyValue(P)},
                                  {"SERVICE_USED", MoneyValue(Currency())},
                                  {"SERVICE_BALANCE", MoneyValue(Currency())},
                                  {"REFUND", MoneyValue(pass.RF)},
                                  {"NOTES", TextValue(pass.Notes)},
                                  {"DAILY_RATE", MoneyValue(Currency())},
                                  {"FROM_OLD_REC", TextValue("F")},
                                  {"DELIVERY_TYPE_ID", OptionalInt(sub.DeliveredBy)}});
}

// Walks subscribers, income rows, payments and conversions side by side in order of ADDRESS_ID.
// Each pass takes the lower id of the current subscriber and the current income row, collects its
// payments into a new TPass and lets the fitting branches write. Then it moves on the cursors it
// has used up.
void TMonthRun::Run(IVxStatusProgress& progress)
{
    OpenCursors();
    OpenPostingDataSets();
    std::int64_t count = 0;  // a list may hold far more than 32,767 subscribers
    std::optional<TSubscriber> sub;
    if (!addresses_.Eof()) sub = ReadSubscriber(addresses_);
    while (sub) {
        if (++count % 100 == 0) progress.AddInformation("Address Count: " + std::to_string(count));
        // Set for each subscriber, since CalculateMonthUnearned is given the context. A missing
        // start date falls back to the start of records, and a partial start raises an earlier
        // date.
        ctx_.StartDate = sub->InitialStart > 0 ? sub->InitialStart : ctx_.StartOfRecords;
        if (ctx_.PartialStartSet && ctx_.StartDate < ctx_.PartialStart) ctx_.StartDate = ctx_.PartialStart;

        TPass pass;
        int key = sub->Id;
        // The special value counts if its date lies in the closing month: a date of March 20
        // applies to the March close and to no other.
        if (sub->SeiFlag && sub->SeiDate > 0) {
            pass.SVDate = sub->SeiDate;
            const VxDateParts parts = DecodeDate(sub->SeiDate);
            if (EncodeDate(parts.year, parts.month, 1) == d_.Ms && sub->SeiValue) pass.SV = *sub->SeiValue;
        }
        // An income row with a lower id belongs to nobody selected; its payments must be read
        // first, as the payment cursor cannot go back.
        if (incomeRow_ && incomeRow_->AddressId < key) key = incomeRow_->AddressId;
        // Must be set before ScanPayments, which shifts it for refunds of another period.
        pass.X = sub->Renewal;
        ScanPayments(key, pass);
        while (!conversions_.Eof() && conversions_.FieldByName("ADDRESS_ID").AsInteger() < key) conversions_.Next();
        ctx_.HasMonthConversion = !conversions_.Eof() && conversions_.FieldByName("ADDRESS_ID").AsInteger() == key &&
                                  conversions_.FieldByName("PAYMENT_CODE_ID").AsInteger() == 97;
        ctx_.HasMonthIncome = pass.MI != Currency();

        // Exactly one of these three holds in a pass, and fresh also covers the end of the income
        // cursor.
        const bool orphan = incomeRow_ && incomeRow_->AddressId < sub->Id;
        const bool owned = incomeRow_ && incomeRow_->AddressId == sub->Id;
        const bool fresh = !incomeRow_ || incomeRow_->AddressId > sub->Id;
        if (orphan) BranchA(*incomeRow_, pass);
        if (owned && sub->Status > 1 && pass.X <= d_.Nm) BranchB(*sub, *incomeRow_, pass);
        if (owned && pass.X >= d_.Rd) BranchC(*sub, *incomeRow_, pass);
        // Tests the renewal date and not pass.X. Branch C may have just moved that date, and a
        // refund may have lengthened X, so both branches can run for one subscriber.
        if (owned && sub->Status == 1 && sub->Renewal < d_.Rd) BranchD(*sub, *incomeRow_, pass);
        // A renewal date after the run date leads to branch E, one on or before it to branch F,
        // which also needs payments.
        if (fresh && sub->HasRenewal && sub->Renewal > d_.Rd) BranchE(*sub, pass);
        if (fresh && pass.P != Currency() && sub->HasRenewal && sub->Renewal <= d_.Rd) BranchF(*sub, pass);

        auto nextIncome = [this] {
            income_.Next();
            // Cleared first, so that the end of the cursor reads as "no row" and not as the last
            // row again.
            incomeRow_.reset();
            if (!income_.Eof()) incomeRow_ = ReadIncomeRow(income_);
        };
        if (orphan) {
            // The address cursor stays where it is; the next pass takes the same subscriber with
            // the following income row and an empty TPass.
            nextIncome();  // the same subscriber again
            continue;
        }
        // When the subscriber was fresh, the current row belongs to a higher id and has to wait
        // for it.
        if (owned) nextIncome();
        addresses_.Next();
        sub.reset();
        if (!addresses_.Eof()) sub = ReadSubscriber(addresses_);
    }
    for (TVxFBQuery* q : {&addresses_, &payments_, &conversions_, &income_}) q->Close();
    ClosePostingDataSets();
}

// The lines of the corrections, as logged and shown.
std::vector<std::string> CorrectionReport(const TMonthRun& run, TDateTime ms)
{
    const VxDateParts parts = DecodeDate(ms);
    std::vector<std::string> lines = {"Corrections for spurious service credit days have been made to the " +
                                          FormatIntFixedWidth(parts.month, 2) + " " + std::to_string(parts.year) +
                                          " beginning service credits as follows:",
                                      ""};
    lines.insert(lines.end(), run.CorrectionLines().begin(), run.CorrectionLines().end());
    std::string ids;
    for (const std::string& id : run.CorrectedIds()) ids += (ids.empty() ? "" : ", ") + id;
    lines.push_back("");
    lines.push_back(ids);
    return lines;
}

void ReportCorrections(IncomeContext& context, const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    if (context.Logger) context.Logger->Warning(text);
    // The box and the clipboard are for attended runs in support mode; other runs leave the report
    // in the log.
    if (!TPVxUserData().IsSupportMode() || context.Unattended) return;
    std::string shown = text + "\r\n" +
                        "The preceding text will be saved to your clipboard for easy pasting when this dialog closes.";
    vxui::MessageDlg(shown, vxui::MsgDlgType::mtInformation, vxui::mbOK);
    // The cast gives null when the program has no QApplication, and the clipboard is then left
    // alone.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        app->clipboard()->setText(QString::fromLatin1(text.c_str()));
}

TDateTime MonthStartOf(const std::string& monthText)
{
    const std::string padded = PadDateText(monthText);
    // The cuts below need all ten characters, so a shorter text is refused here.
    if (padded.size() < 10) throw EConvertError("'" + monthText + "' is not a valid date");
    // Replaces the day by 01: "03/15/2024" is joined from "03/", "01" and "/2024".
    return StrToDateLenient(padded.substr(0, 3) + "01" + padded.substr(5, 5));
}

}  // namespace

std::string InvalidPaymentLine(std::int64_t addressId, const std::string& reason)
{
    char id[32];
    // The id is set right-aligned in ten places, so the reasons line up below each other.
    std::snprintf(id, sizeof id, "%10u", static_cast<unsigned>(addressId));
    return id + reason;
}

std::string SpuriousCreditLine(std::int64_t addressId, Currency days)
{
    // The whole part chooses the ending: 1 day is reported with "day.", 3 days with "days."
    const bool one = days.Raw() / Currency::Scale == 1;
    return "Subscriber " + std::to_string(addressId) + ": remaining service credits were adjusted downward by " +
           days.ToString() + " spurious service credit day" + (one ? "." : "s.");
}

int CloseIssueIncome(IncomeContext& context, const std::string& runDate, std::string& period, std::string& month,
                     bool& corrected)
{
    const int result = CloseIncomeMonth(context, runDate, period, month, corrected);
    // Must follow the close, which reads this setting. If the close throws, the line is not
    // reached and the partial start stays for the next try.
    SetConfigString("List.Accounting.EarnedIncome.PartialStartDate", "");
    return result;
}

// Closes one income month and moves period and month on for the next. Both are rewritten after the
// run has finished, so an exception leaves them as the caller passed them. The writes stay in the
// list's transaction for the caller to commit or roll back.
int CloseIncomeMonth(IncomeContext& context, const std::string& runDate, std::string& period, std::string& month,
                     bool& corrected)
{
    if (!dmList || !dmList->IsListOpen()) throw EVxException("No list is open.");
    TPdmList& list = *dmList;
    std::unique_ptr<TPdmUEIncm> ownIncomeData;
    // Creates the income module if none is published. It then lives until this function ends and
    // withdraws itself, also when an exception is thrown.
    if (!PdmUEIncm) ownIncomeData = std::make_unique<TPdmUEIncm>(list);

    TRunDates dates;
    dates.Ps = StrToDateLenient(period);
    dates.Rd = StrToDateLenient(runDate);
    dates.Ms = MonthStartOf(month);
    dates.Nm = AddMonthsClamped(1, dates.Ms);
    corrected = false;
    TMonthRun run(context, list, dates, corrected);
    run.ReadSettings();
    run.RefuseClosedMonth();
    // Allocated before the run because AddInvalid writes through the pointer. It is released below
    // when it stayed empty, so a null afterwards means no invalid payments.
    context.InvalidPayments = std::make_unique<std::vector<std::string>>();

    std::unique_ptr<IVxStatusProgress> progress = NewStatusProgress();
    progress->SetSecondLabelVisible(true);
    progress->Show();
    progress->SetTask("Calculating Earned Income");
    progress->SetMax(2);
    progress->AddProgress("Calculating Earned Income");
    progress->AddInformation("");
    run.Run(*progress);
    TVxFBDataSet& rates = list.DataSet("ridsRates");
    // RateFromTable may have left the rates open; once closed, they are read again at the next
    // use.
    if (rates.Active()) rates.Close();
    progress->Hide();

    if (context.InvalidPayments->empty()) context.InvalidPayments.reset();
    // After a March close with run date 04/01/2024, both texts read 04/01/2024: the new period
    // starts on the run date, and the new month is the one just opened.
    period = DateToStrUS(dates.Rd);
    month = DateToStrUS(dates.Nm);
    int result = kIncomeNothingInserted;
    if (run.Inserted()) {
        result = kIncomeRowsInserted;
        // Corrections are reported only if the run also inserted rows.
        if (!run.CorrectionLines().empty()) ReportCorrections(context, CorrectionReport(run, dates.Ms));
    }
    return result;
}
