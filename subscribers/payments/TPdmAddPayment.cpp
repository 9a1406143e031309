// The payment dialog's data module (see TPdmAddPayment.h).
#include "subscribers/payments/TPdmAddPayment.h"

#include "base/VxException.h"
#include "platform/fb/TVxFBDataSet.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"
#include "session/list/TPdmList.h"
#include "subscribers/record/TVxSubscriberRowWrite.h"

#include <iterator>

namespace {

// Drops the time of day and turns NULL into 0, the "no date" value of both record types;
// DateOrNull is the way back, so a missing date survives being read and written again.
TDateTime DateOrZero(const TVxFBField& field) { return field.IsNull() ? 0 : DateOf(field.AsDateTime()); }

// A 0 date must go out as NULL: bound as a date it would be stored as a real day and no longer
// read back as "none".
TVxFBValue DateOrNull(TDateTime date) { return date == 0 ? TVxFBValue::Null() : TVxFBValue::FromDate(date); }

// Empty text is stored as NULL, so the table keeps no difference between the two.
TVxFBValue TextOrNull(const std::string& text) { return text.empty() ? TVxFBValue::Null() : TVxFBValue::FromString(text); }

// Copies the query's current row without moving or closing it; the caller has checked Eof and
// closes the query afterwards. The columns are found by name, so the query has to deliver every
// column used here, which LastPayment and ReadPayment do with "select *".
TPaymentRow ReadRow(TVxFBQuery& q)
{
    TPaymentRow row;
    row.PaymentID = q.FieldByName("PAYMENT_ID").AsInteger();
    row.AddressID = q.FieldByName("ADDRESS_ID").AsInteger();
    row.DateFiled = DateOrZero(q.FieldByName("DATE_FILED"));
    row.TransactionDate = DateOrZero(q.FieldByName("TRANSACTION_DATE"));
    row.PaymentCodeID = q.FieldByName("PAYMENT_CODE_ID").AsInteger();
    row.Description = q.FieldByName("DESCRIPTION").AsString();
    row.CheckReceipt = q.FieldByName("CHECK_RECEIPT").AsString();
    row.Amount = q.FieldByName("AMOUNT").AsCurrency();
    row.Discount = q.FieldByName("DISCOUNT").AsCurrency();
    row.Tax = q.FieldByName("TAX").AsCurrency();
    row.Income = q.FieldByName("INCOME").AsCurrency();
    row.Tip = q.FieldByName("TIP").AsCurrency();
    row.SetDate = DateOrZero(q.FieldByName("SET_DATE"));
    row.Initials = q.FieldByName("INITIALS").AsString();
    // PaymentTerm, like TaxAmount below, stays unset on NULL, so a stored 0 can be told from no
    // value; InsertPayment writes the unset state back as NULL.
    if (!q.FieldByName("PAYMENT_TERM").IsNull()) row.PaymentTerm = q.FieldByName("PAYMENT_TERM").AsInteger();
    row.Deleted = q.FieldByName("DELETED").AsString();
    row.IncomeDate = DateOrZero(q.FieldByName("INCOME_DATE"));
    row.TaxDistrict = q.FieldByName("TAX_DISTRICT").AsString();
    if (!q.FieldByName("TAX_AMOUNT").IsNull()) row.TaxAmount = q.FieldByName("TAX_AMOUNT").AsCurrency();
    row.RateTypeID = q.FieldByName("RATE_TYPE_ID").AsInteger();
    row.RateID = q.FieldByName("RATE_ID").AsInteger();
    row.RateName = q.FieldByName("RATE_NAME").AsString();
    row.TermNumber = q.FieldByName("TERM_NUMBER").AsInteger();
    row.TermName = q.FieldByName("TERM_NAME").AsString();
    row.TermLength = q.FieldByName("TERM_LENGTH").AsInteger();
    row.TermIncome = q.FieldByName("TERM_INCOME").AsCurrency();
    row.TermTax = q.FieldByName("TERM_TAX").AsCurrency();
    row.AgedFlag = q.FieldByName("AGED_FLAG").AsString();
    row.CarrierCredit = q.FieldByName("CARRIER_CREDIT").AsCurrency();
    row.PayTime = q.FieldByName("PAY_TIME").AsInteger();
    return row;
}

// The subscriber columns a payment writes, with the value each takes from
// the subscriber; money columns are recomputed over the row as it stands.
struct TSubscriberColumn {
    // Used both to read the stored value in ReadSubscriber and to name the column in
    // WriteSubscriber, so it must also appear in ReadSubscriber's select list.
    const char* Name;
    // True where WriteSubscriber takes the row read again in the transaction as its base, and
    // where MoneyColumnsDiffer looks; false for columns that are always checked against the first
    // read.
    bool Money;
    // Gives the value in the form it is stored in (a 0 date or empty district as NULL), so two
    // subscribers can be compared column by column with ==.
    TVxFBValue (*Value)(const TPaySubscriber&);
};

// The order is shared with TPaySubscriber::Stored: entry i here describes Stored[i].
// ReadSubscriber fills Stored by walking this table and WriteSubscriber indexes it the same way,
// so a new column needs an entry here and a place in the select there, and nothing else to keep
// the two aligned.
const TSubscriberColumn kWrittenColumns[] = {
    {"RENEWAL_DATE", true, [](const TPaySubscriber& s) { return DateOrNull(s.RenewalDate); }},
    {"INITIAL_START_DATE", true, [](const TPaySubscriber& s) { return DateOrNull(s.InitialStartDate); }},
    {"NP_STATUS_ID", true, [](const TPaySubscriber& s) { return TVxFBValue::FromInt(s.StatusID); }},
    {"NOTICE_TYPE_ID", true, [](const TPaySubscriber& s) { return TVxFBValue::FromInt(s.NoticeTypeID); }},
    {"NP_PAY_TYPE_ID", true, [](const TPaySubscriber& s) { return TVxFBValue::FromInt(s.PayTypeID); }},
    {"NP_DELIVERED_BY_ID", false, [](const TPaySubscriber& s) { return TVxFBValue::FromInt(s.DeliveredByID); }},
    {"E_DELIVERY_TYPE_ID", false, [](const TPaySubscriber& s) { return TVxFBValue::FromInt(s.EDeliveryTypeID); }},
    {"TAX_DISTRICT", false, [](const TPaySubscriber& s) { return TextOrNull(s.TaxDistrict); }},
    {"TAX_AMOUNT", false, [](const TPaySubscriber& s) { return TVxFBValue::FromCurrency(s.TaxAmount); }},
};

// Runs a count statement whose parameters are already bound and closes it again, leaving the kept
// statement ready for its next use.
int CountOf(TVxFBQuery& q)
{
    q.ExecQuery();
    const int count = q.Eof() ? 0 : q.Fields(0).AsInteger();
    q.Close();
    return count;
}

}  // namespace

TPdmAddPayment::TPdmAddPayment(TPdmList* list) : list_(list) {}

// Queries and data sets go first, so none is still open on the module's own transaction when it
// ends. Whatever was not committed on that transaction is rolled back; one handed in through
// UseTransaction is left to its owner.
TPdmAddPayment::~TPdmAddPayment()
{
    rates_.reset();
    promoRateRows_.reset();
    statements_.clear();
    if (own_ && own_->InTransaction()) own_->Rollback();
}

// With no list given, dmList is looked up at each call rather than remembered in the constructor,
// so a list must be open by the time the module is used.
TPdmList& TPdmAddPayment::List() const { return list_ ? *list_ : *dmList; }

TVxFBDatabase& TPdmAddPayment::Database() const { return List().dbcList; }

// Created on first use; as long as another transaction is set and this method is not called
// directly, the module has no transaction of its own.
TVxFBTransaction& TPdmAddPayment::ibtAddPayment()
{
    if (!own_) own_ = std::make_unique<TVxFBTransaction>(Database(), TVxFBTransaction::Mode::ReadWrite);
    return *own_;
}

TVxFBTransaction& TPdmAddPayment::Transaction() { return current_ ? *current_ : ibtAddPayment(); }

// Returns null when the module's own transaction was in use. Handing that null to UseTransaction
// selects the own transaction again, so callers can restore the state without looking at the
// result.
TVxFBTransaction* TPdmAddPayment::UseListTransaction()
{
    TVxFBTransaction* previous = current_;
    current_ = &List().ibtList;
    return previous;
}

// The key holds the transaction as well as the text, because a query is tied to the transaction it
// was created with: the same select used on the own and on the list's transaction gives two
// queries. Callers with the same text share one query and its cursor, so each reader here takes
// what it needs and closes it before returning.
TVxFBQuery& TPdmAddPayment::Statement(const std::string& sql)
{
    std::unique_ptr<TVxFBQuery>& slot = statements_[{&Transaction(), sql}];
    if (!slot) {
        slot = std::make_unique<TVxFBQuery>(Database(), Transaction());
        slot->SetSQL(sql);
    }
    return *slot;
}

// Called first by every method that keeps a lookup. Kept data survives only while KeepLookups is
// set and the transaction is the same; otherwise everything is dropped, so without KeepLookups
// each call reads the tables afresh. The rate data sets are dropped too because they belong to the
// transaction they were opened on.
void TPdmAddPayment::CheckLookups()
{
    if (lookupsOn_ == &Transaction() && KeepLookups) return;
    lookupsOn_ = &Transaction();
    codes_.clear();
    promoRates_.reset();
    rates_.reset();
    promoRateRows_.reset();
    newestIncome_.reset();
}

int TPdmAddPayment::CountUserCodes()
{
    return CountOf(Statement("select count(*) from TBL_PAYMENT_CODE where PAYMENT_CODE_ID between 2 and 30"));
}

// A NULL in DELETED counts as not deleted, hence the coalesce; a bare comparison with 'T' would
// give unknown for such rows and leave them out.
int TPdmAddPayment::CountInvalidPayments(int addressId)
{
    TVxFBQuery& q = Statement(
        "select count(*) from TBL_PAYMENT P where P.ADDRESS_ID = :ADDRESS_ID and coalesce(P.DELETED, 'F') <> 'T' "
        "and (P.PAYMENT_CODE_ID is null or not exists (select 1 from TBL_PAYMENT_CODE C where "
        "C.PAYMENT_CODE_ID = P.PAYMENT_CODE_ID))");
    q.ParamByName("ADDRESS_ID").SetAsInteger(addressId);
    return CountOf(q);
}

// Kept per exact range: 2 to 30 and 5 to 5 are two entries, even though the first contains the
// second. An empty result is kept as well, so a code that does not exist is also looked up once in
// a run.
std::vector<std::pair<int, std::string>> TPdmAddPayment::Codes(int low, int high)
{
    CheckLookups();
    if (!KeepLookups) return ReadCodes(low, high);
    auto kept = codes_.find({low, high});
    if (kept == codes_.end()) kept = codes_.emplace(std::make_pair(low, high), ReadCodes(low, high)).first;
    return kept->second;
}

std::vector<std::pair<int, std::string>> TPdmAddPayment::ReadCodes(int low, int high)
{
    TVxFBQuery& q = Statement("select PAYMENT_CODE_ID, PAYMENT_CODE from TBL_PAYMENT_CODE where PAYMENT_CODE_ID "
                              "between :LOW and :HIGH order by PAYMENT_CODE_ID");
    q.ParamByName("LOW").SetAsInteger(low);
    q.ParamByName("HIGH").SetAsInteger(high);
    q.ExecQuery();
    std::vector<std::pair<int, std::string>> codes;
    for (; !q.Eof(); q.Next()) codes.emplace_back(q.Fields(0).AsInteger(), q.Fields(1).AsString());
    q.Close();
    return codes;
}

// Asks for a range of one code, which lets a run keep each name; an unknown code gives an empty
// string.
std::string TPdmAddPayment::CodeName(int codeId)
{
    const auto codes = Codes(codeId, codeId);
    return codes.empty() ? std::string() : codes.front().second;
}

// The name is put together as "Last, First Company". Each part is tested through coalesce because
// joining a NULL in SQL would make the whole name NULL. The rate, delivery type and pay type names
// are subselects, so a subscriber whose id matches none of them is still found, just without that
// text.
TPaySubscriber TPdmAddPayment::ReadSubscriber(int addressId)
{
    TVxFBQuery& q = Statement("select ADDRESS_ID, trim(case when coalesce(NAME_LAST, '') <> '' then NAME_LAST || ', ' else '' end || "
             "case when coalesce(NAME_FIRST, '') <> '' then NAME_FIRST || ' ' else '' end || "
             "coalesce(NAME_COMPANY, '')) NAME, RENEWAL_DATE, INITIAL_START_DATE, NP_STATUS_ID, NOTICE_TYPE_ID, "
             "NP_PAY_TYPE_ID, NP_DELIVERED_BY_ID, E_DELIVERY_TYPE_ID, AUTOPAY, RATE_ID, FIRM_COUNT, STATE, "
             "TAX_DISTRICT, TAX_AMOUNT, "
             "(select RATE_NAME from TBL_RATE R where R.RATE_ID = A.RATE_ID) RATE_NAME, "
             "(select DESCRIPTION from TBL_DELIVERY_TYPE D where D.DELIVERY_TYPE_ID = A.NP_DELIVERED_BY_ID) "
             "DELIVERY_TYPE, (select DESCRIPTION from TBL_PAY_TYPE P where P.PAY_TYPE_ID = A.NP_PAY_TYPE_ID) PAY_TYPE "
             "from TBL_ADDRESS A where ADDRESS_ID = :ADDRESS_ID");
    q.ParamByName("ADDRESS_ID").SetAsInteger(addressId);
    q.ExecQuery();
    if (q.Eof()) {
        // The query is kept for later calls, so it is closed before the exception leaves.
        q.Close();
        throw EVxException("Subscriber " + std::to_string(addressId) + " does not exist.");
    }
    TPaySubscriber s;
    s.AddressID = q.FieldByName("ADDRESS_ID").AsInteger();
    s.Name = q.FieldByName("NAME").AsString();
    s.RenewalDate = DateOrZero(q.FieldByName("RENEWAL_DATE"));
    s.InitialStartDate = DateOrZero(q.FieldByName("INITIAL_START_DATE"));
    s.StatusID = q.FieldByName("NP_STATUS_ID").AsInteger();
    s.NoticeTypeID = q.FieldByName("NOTICE_TYPE_ID").AsInteger();
    s.PayTypeID = q.FieldByName("NP_PAY_TYPE_ID").AsInteger();
    s.DeliveredByID = q.FieldByName("NP_DELIVERED_BY_ID").AsInteger();
    s.EDeliveryTypeID = q.FieldByName("E_DELIVERY_TYPE_ID").AsInteger();
    s.Autopay = q.FieldByName("AUTOPAY").AsString() == "T";
    s.RateID = q.FieldByName("RATE_ID").AsInteger();
    s.FirmCount = q.FieldByName("FIRM_COUNT").AsInteger();
    s.State = q.FieldByName("STATE").AsString();
    s.TaxDistrict = q.FieldByName("TAX_DISTRICT").AsString();
    s.TaxAmount = q.FieldByName("TAX_AMOUNT").AsCurrency();
    s.RateName = q.FieldByName("RATE_NAME").AsString();
    s.DeliveryTypeText = q.FieldByName("DELIVERY_TYPE").AsString();
    s.PayTypeText = q.FieldByName("PAY_TYPE").AsString();
    // The raw values are kept beside the converted fields because the conversion loses NULL: a
    // NULL status and a stored 0 both give StatusID 0, and the guarded write needs to know which
    // one was there.
    for (const TSubscriberColumn& column : kWrittenColumns) s.Stored.push_back(q.FieldByName(column.Name).Value());
    q.Close();
    return s;
}

void TPdmAddPayment::LockSubscriber(int addressId)
{
    TVxSubscriberRowWrite::Lock(Statement(TVxSubscriberRowWrite::kLockSql), addressId);
}

// Works out per column what changed and hands only those to the guarded write. Example: the dialog
// read delivery type 1 and status 2, the row read again holds status 3, and `wanted` has delivery
// type 4 and status 3. Delivery type is compared with `read` (1 against 4) and written, guarded by
// the stored 1; status is compared with `now` (3 against 3) and left alone.
void TPdmAddPayment::WriteSubscriber(const TPaySubscriber& read, const TPaySubscriber& wanted, const TPaySubscriber* now)
{
    TVxSubscriberRowWrite write(Database(), Transaction(), wanted.AddressID);
    for (std::size_t i = 0; i < std::size(kWrittenColumns); ++i) {
        const TSubscriberColumn& column = kWrittenColumns[i];
        // A money column in `wanted` was computed from `now`, so comparing it with the older
        // `read` would take another user's change for one of this payment. The other columns come
        // from what the dialog first showed and stay guarded by that.
        const TPaySubscriber& base = now && column.Money ? *now : read;
        const TVxFBValue value = column.Value(wanted);
        // Compared as the payment sees them (a null id reads as 0), checked
        // against what is stored.
        if (column.Value(base) == value) continue;
        write.Change(column.Name, base.Stored.at(i), value);
    }
    write.Write();
}

// Compares the values as they would be stored; a difference only in tax district or delivery type
// gives false.
bool TPdmAddPayment::MoneyColumnsDiffer(const TPaySubscriber& a, const TPaySubscriber& b)
{
    for (const TSubscriberColumn& column : kWrittenColumns)
        if (column.Money && !(column.Value(a) == column.Value(b))) return true;
    return false;
}

std::optional<TPaymentRow> TPdmAddPayment::LastPayment(int addressId)
{
    // Newest first, so the row read is the last payment whatever the
    // order rows were stored in.
    TVxFBQuery& q = Statement("select first 1 * from TBL_PAYMENT where ADDRESS_ID = :ADDRESS_ID and PAYMENT_CODE_ID between 2 and 30 "
             "and coalesce(DELETED, 'F') <> 'T' order by TRANSACTION_DATE desc, PAYMENT_ID desc");
    q.ParamByName("ADDRESS_ID").SetAsInteger(addressId);
    q.ExecQuery();
    std::optional<TPaymentRow> row;
    if (!q.Eof()) row = ReadRow(q);
    q.Close();
    return row;
}

// Finds the row by key alone, so a payment marked as deleted is returned too; an unknown key gives
// an empty optional.
std::optional<TPaymentRow> TPdmAddPayment::ReadPayment(int paymentId)
{
    TVxFBQuery& q = Statement("select * from TBL_PAYMENT where PAYMENT_ID = :PAYMENT_ID");
    q.ParamByName("PAYMENT_ID").SetAsInteger(paymentId);
    q.ExecQuery();
    std::optional<TPaymentRow> row;
    if (!q.Eof()) row = ReadRow(q);
    q.Close();
    return row;
}

TDateTime TPdmAddPayment::NewestIncomeDate()
{
    CheckLookups();
    if (KeepLookups && newestIncome_) return *newestIncome_;
    TVxFBQuery& q = Statement("select max(TRANSACTION_DATE) from TBL_INCOME_TRANSACTION");
    q.ExecQuery();
    // max() over an empty table still returns one row, holding NULL, and DateOrZero makes that 0.
    const TDateTime date = q.Eof() ? 0 : DateOrZero(q.Fields(0));
    q.Close();
    // The optional is set even for 0, so in a run an empty income table is read only once.
    newestIncome_ = date;
    return date;
}

std::vector<std::pair<int, std::string>> TPdmAddPayment::PromoRates()
{
    CheckLookups();
    if (KeepLookups && promoRates_) return *promoRates_;
    TVxFBQuery& q = Statement("select RATE_ID, RATE_NAME from TBL_PROMO_RATE order by upper(RATE_NAME), RATE_ID");
    q.ExecQuery();
    std::vector<std::pair<int, std::string>> rates;
    for (; !q.Eof(); q.Next()) rates.emplace_back(q.Fields(0).AsInteger(), q.Fields(1).AsString());
    q.Close();
    promoRates_ = rates;
    return rates;
}

// Goes through PromoRates, so in a run the check costs no further query.
bool TPdmAddPayment::PromoRateExists(int rateId)
{
    for (const auto& [id, name] : PromoRates())
        if (id == rateId) return true;
    return false;
}

// Subscription and promotional rates are kept apart, since their ids come from different tables
// and may be equal. The reference holds until CheckLookups next drops the sets, which without
// KeepLookups is the next lookup of any kind, so use it at once.
TVxFBDataSet& TPdmAddPayment::RatesOf(bool isPromo)
{
    CheckLookups();
    std::unique_ptr<TVxFBDataSet>& rates = isPromo ? promoRateRows_ : rates_;
    if (rates && KeepLookups) return *rates;
    rates = std::make_unique<TVxFBDataSet>(Database(), Transaction());
    rates->SelectSQL = isPromo ? "select * from TBL_PROMO_RATE order by RATE_ID" : "select * from TBL_RATE order by RATE_ID";
    rates->Open();
    // All rows are brought in now, so a search or a walk over the set later in the run needs no
    // further fetch.
    rates->FetchAll();
    return *rates;
}

TRateGroup TPdmAddPayment::LoadGroup(bool isPromo, int rateId, bool useDistricts, Currency taxRate)
{
    TVxFBDataSet& rates = RatesOf(isPromo);
    // Only a promotional rate is looked up here, and a missing one is answered with kRateNotFound
    // before LoadRateGroup is reached. For a subscription rate the set is passed on as it is,
    // together with the id.
    if (isPromo && !rates.Locate("RATE_ID", TVxFBValue::FromInt(rateId))) {
        TRateGroup missing;
        missing.Status = kRateNotFound;
        return missing;
    }
    return LoadRateGroup(isPromo, rateId, useDistricts, taxRate, rates);
}

// The new key is also put into `row`, so the caller's copy matches the stored row. A row that
// already has a key keeps it.
int TPdmAddPayment::InsertPayment(TPaymentRow& row)
{
    // The lock comes before the key and the insert, so a busy subscriber raises before anything
    // has been stored.
    LockSubscriber(row.AddressID);
    if (row.PaymentID == 0) {
        // Firebird generators stand outside transactions: two users never draw the same number,
        // and a rollback does not give it back, so gaps in PAYMENT_ID are normal.
        TVxFBQuery& key = Statement("select gen_id(GEN_TBL_PAYMENT_ID, 1) from RDB$DATABASE");
        key.ExecQuery();
        row.PaymentID = key.Fields(0).AsInteger();
        key.Close();
    }
    TVxFBQuery& q = Statement("insert into TBL_PAYMENT (PAYMENT_ID, ADDRESS_ID, DATE_FILED, TRANSACTION_DATE, PAYMENT_CODE_ID, "
             "DESCRIPTION, CHECK_RECEIPT, AMOUNT, SET_DATE, INITIALS, DISCOUNT, TAX, INCOME, TIP, PAYMENT_TERM, DELETED, "
             "INCOME_DATE, TAX_DISTRICT, TAX_AMOUNT, RATE_TYPE_ID, RATE_ID, RATE_NAME, TERM_NUMBER, TERM_NAME, "
             "TERM_LENGTH, TERM_INCOME, TERM_TAX, AGED_FLAG, CARRIER_CREDIT, PAY_TIME) values (:PAYMENT_ID, :ADDRESS_ID, :DATE_FILED, :TRANSACTION_DATE, "
             ":PAYMENT_CODE_ID, :DESCRIPTION, :CHECK_RECEIPT, :AMOUNT, :SET_DATE, :INITIALS, :DISCOUNT, :TAX, :INCOME, "
             ":TIP, :PAYMENT_TERM, :DELETED, :INCOME_DATE, :TAX_DISTRICT, :TAX_AMOUNT, :RATE_TYPE_ID, :RATE_ID, "
             ":RATE_NAME, :TERM_NUMBER, :TERM_NAME, :TERM_LENGTH, :TERM_INCOME, :TERM_TAX, :AGED_FLAG, :CARRIER_CREDIT, :PAY_TIME)");
    q.ParamByName("PAYMENT_ID").SetAsInteger(row.PaymentID);
    q.ParamByName("ADDRESS_ID").SetAsInteger(row.AddressID);
    q.ParamByName("DATE_FILED").SetValue(DateOrNull(row.DateFiled));
    q.ParamByName("TRANSACTION_DATE").SetValue(DateOrNull(row.TransactionDate));
    q.ParamByName("PAYMENT_CODE_ID").SetAsInteger(row.PaymentCodeID);
    // Cut to its first 20 characters; "Renewal by telephone order" is stored as "Renewal by
    // telephone".
    q.ParamByName("DESCRIPTION").SetValue(TextOrNull(row.Description.substr(0, 20)));
    q.ParamByName("CHECK_RECEIPT").SetValue(TextOrNull(row.CheckReceipt));
    q.ParamByName("AMOUNT").SetAsCurrency(row.Amount);
    q.ParamByName("SET_DATE").SetValue(DateOrNull(row.SetDate));
    q.ParamByName("INITIALS").SetValue(TextOrNull(row.Initials));
    q.ParamByName("DISCOUNT").SetAsCurrency(row.Discount);
    q.ParamByName("TAX").SetAsCurrency(row.Tax);
    q.ParamByName("INCOME").SetAsCurrency(row.Income);
    q.ParamByName("TIP").SetAsCurrency(row.Tip);
    // An unset term becomes NULL while a term of 0 is stored as 0; the rate and term numbers below
    // have no such difference, and their 0 means NULL.
    q.ParamByName("PAYMENT_TERM").SetValue(row.PaymentTerm ? TVxFBValue::FromInt(*row.PaymentTerm) : TVxFBValue::Null());
    q.ParamByName("DELETED").SetValue(TextOrNull(row.Deleted));
    q.ParamByName("INCOME_DATE").SetValue(DateOrNull(row.IncomeDate));
    q.ParamByName("TAX_DISTRICT").SetValue(TextOrNull(row.TaxDistrict));
    q.ParamByName("TAX_AMOUNT").SetValue(row.TaxAmount ? TVxFBValue::FromCurrency(*row.TaxAmount) : TVxFBValue::Null());
    q.ParamByName("RATE_TYPE_ID").SetValue(row.RateTypeID ? TVxFBValue::FromInt(row.RateTypeID) : TVxFBValue::Null());
    q.ParamByName("RATE_ID").SetValue(row.RateID ? TVxFBValue::FromInt(row.RateID) : TVxFBValue::Null());
    q.ParamByName("RATE_NAME").SetValue(TextOrNull(row.RateName));
    q.ParamByName("TERM_NUMBER").SetValue(row.TermNumber ? TVxFBValue::FromInt(row.TermNumber) : TVxFBValue::Null());
    q.ParamByName("TERM_NAME").SetValue(TextOrNull(row.TermName));
    q.ParamByName("TERM_LENGTH").SetValue(row.TermLength ? TVxFBValue::FromInt(row.TermLength) : TVxFBValue::Null());
    q.ParamByName("TERM_INCOME").SetAsCurrency(row.TermIncome);
    q.ParamByName("TERM_TAX").SetAsCurrency(row.TermTax);
    q.ParamByName("AGED_FLAG").SetValue(TextOrNull(row.AgedFlag));
    q.ParamByName("CARRIER_CREDIT").SetAsCurrency(row.CarrierCredit);
    q.ParamByName("PAY_TIME").SetAsInteger(row.PayTime);
    q.ExecQuery();
    q.Close();
    return row.PaymentID;
}

// Removes the row itself instead of marking it DELETED. The subscriber's columns are not touched,
// so changes already written for this payment have to be undone separately.
void TPdmAddPayment::RemovePayment(int paymentId)
{
    TVxFBQuery& q = Statement("delete from TBL_PAYMENT where PAYMENT_ID = :PAYMENT_ID");
    q.ParamByName("PAYMENT_ID").SetAsInteger(paymentId);
    q.ExecQuery();
    q.Close();
}

// A savepoint name is an identifier and cannot be bound, so it is part of the text and each
// different name becomes a statement of its own in the kept map. Reusing a few fixed names keeps
// that map small.
void TPdmAddPayment::Savepoint(const std::string& name)
{
    Statement("savepoint " + name).ExecQuery();
}

// Undoes the work done since the savepoint and leaves the transaction open; the savepoint itself
// remains and can be used again.
void TPdmAddPayment::RollbackToSavepoint(const std::string& name)
{
    Statement("rollback to savepoint " + name).ExecQuery();
}

// Drops the savepoint but keeps the work done since, which then stands or falls with the
// transaction.
void TPdmAddPayment::ReleaseSavepoint(const std::string& name)
{
    Statement("release savepoint " + name).ExecQuery();
}
