// TPdmAddPayment: what the payment dialog reads and writes on the list: the
// subscriber's money columns, the payment codes, the last payment, the
// newest income transaction date, the promotional rates, and the new
// TBL_PAYMENT row. Every statement runs on one transaction: the module's
// own (ibtAddPayment) for the dialog, or the list's main transaction for a
// headless posting (UseTransaction). Values are always bound, and each
// statement is prepared once for the module's life.
#pragma once

#include "base/Currency.h"
#include "base/VxCalendar.h"
#include "platform/fb/TVxFBValue.h"
#include "subscribers/rates/TRateGroup.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class TPdmList;
class TVxFBDataSet;
class TVxFBDatabase;
class TVxFBQuery;
class TVxFBTransaction;

// The subscriber columns a payment reads and changes.
struct TPaySubscriber {
    int AddressID = 0;
    std::string Name;
    TDateTime RenewalDate = 0;       // 0: none
    TDateTime InitialStartDate = 0;  // 0: none
    int StatusID = 0;                // NP_STATUS_ID
    int NoticeTypeID = 0;
    int PayTypeID = 0;               // NP_PAY_TYPE_ID
    int DeliveredByID = 0;           // NP_DELIVERED_BY_ID
    int EDeliveryTypeID = 0;
    bool Autopay = false;
    int RateID = 0;
    int FirmCount = 0;
    std::string State;
    std::string TaxDistrict;
    Currency TaxAmount;
    // Shown beside the numbers: the rate's name and the descriptions of
    // the delivery and pay types.
    std::string RateName, DeliveryTypeText, PayTypeText;
    // The columns a payment writes as they were read, stored values (nulls
    // kept), in the module's order: what its guarded write checks.
    std::vector<TVxFBValue> Stored;
};

// One TBL_PAYMENT row as the dialog fills it; 0 dates are NULL.
struct TPaymentRow {
    int PaymentID = 0;
    int AddressID = 0;
    TDateTime DateFiled = 0;
    TDateTime TransactionDate = 0;
    int PaymentCodeID = 0;
    std::string Description;
    std::string CheckReceipt;
    Currency Amount, Discount, Tax, Income, Tip;
    TDateTime SetDate = 0;
    std::string Initials;
    std::optional<int> PaymentTerm;
    std::string Deleted = "F";
    TDateTime IncomeDate = 0;
    std::string TaxDistrict;
    std::optional<Currency> TaxAmount;
    int RateTypeID = 0, RateID = 0;
    std::string RateName;
    int TermNumber = 0;
    std::string TermName;
    int TermLength = 0;
    Currency TermIncome, TermTax;
    std::string AgedFlag;
    Currency CarrierCredit;
    int PayTime = 0;
};

class TPdmAddPayment {
public:
    // Works on `list`, or on the program's open list when none is given.
    explicit TPdmAddPayment(TPdmList* list = nullptr);
    ~TPdmAddPayment();
    TPdmAddPayment(const TPdmAddPayment&) = delete;
    TPdmAddPayment& operator=(const TPdmAddPayment&) = delete;

    // The module's own transaction.
    TVxFBTransaction& ibtAddPayment();
    // The transaction statements run on: ibtAddPayment, or the one given
    // (the list's main transaction of a headless posting); null returns.
    void UseTransaction(TVxFBTransaction* transaction) { current_ = transaction; }
    TVxFBTransaction& Transaction();
    // Moves the statements onto the list's main transaction; gives the one
    // used before, for UseTransaction afterwards.
    TVxFBTransaction* UseListTransaction();

    // A run of postings (the web posting, the close's Autopay) sets this: the
    // payment codes, the rates, the promotional rates and the newest income
    // date are then read once for the run instead of for every posting.
    bool KeepLookups = false;

    // The list's payment codes 2 to 30.
    int CountUserCodes();
    // The subscriber's payments that are not deleted and whose code is empty
    // or missing from the code table.
    int CountInvalidPayments(int addressId);
    // Codes in [low, high] with their names, by code.
    std::vector<std::pair<int, std::string>> Codes(int low, int high);
    std::string CodeName(int codeId);

    // Raises when the subscriber does not exist.
    TPaySubscriber ReadSubscriber(int addressId);
    // Locks the subscriber in the current transaction until it ends
    // (TVxSubscriberRowWrite::Lock): a payment reads the row it recomputes
    // from, and writes its rows, only after this. Raises EVxSubscriberBusy
    // when another user's transaction still holds it after the wait.
    void LockSubscriber(int addressId);
    // Writes the columns `wanted` changed of `read`, guarded by what was
    // read (TVxSubscriberRowWrite); `now`, when given, is the row read again
    // in the transaction and stands for `read` in the money columns
    // (expiration, initial start, status, notice and pay type) a payment
    // recomputed from it. Raises EVxFBRowChanged when another user changed
    // a column it writes.
    void WriteSubscriber(const TPaySubscriber& read, const TPaySubscriber& wanted, const TPaySubscriber* now = nullptr);
    // Whether the money columns of `a` and `b` differ.
    static bool MoneyColumnsDiffer(const TPaySubscriber& a, const TPaySubscriber& b);

    // The newest payment with a code 2 to 30 that is not deleted, by
    // TRANSACTION_DATE then PAYMENT_ID.
    std::optional<TPaymentRow> LastPayment(int addressId);
    std::optional<TPaymentRow> ReadPayment(int paymentId);
    // The newest TRANSACTION_DATE of TBL_INCOME_TRANSACTION; 0 when none.
    TDateTime NewestIncomeDate();

    // TBL_PROMO_RATE by upper-case name, then id.
    std::vector<std::pair<int, std::string>> PromoRates();
    bool PromoRateExists(int rateId);
    // The group of a subscription rate (TBL_RATE) or a promotional rate.
    TRateGroup LoadGroup(bool isPromo, int rateId, bool useDistricts, Currency taxRate);

    // Stores the row with its subscriber locked, taking its key from
    // GEN_TBL_PAYMENT_ID when it has none.
    int InsertPayment(TPaymentRow& row);
    // Takes back a payment this transaction stored and has not committed.
    void RemovePayment(int paymentId);

    // Savepoints inside the current transaction.
    void Savepoint(const std::string& name);
    void RollbackToSavepoint(const std::string& name);
    void ReleaseSavepoint(const std::string& name);

private:
    TPdmList& List() const;
    TVxFBDatabase& Database() const;
    // The statement of that text on the current transaction, prepared once.
    TVxFBQuery& Statement(const std::string& sql);
    // Forgets the lookups kept for a run when the transaction changed.
    void CheckLookups();
    std::vector<std::pair<int, std::string>> ReadCodes(int low, int high);
    TVxFBDataSet& RatesOf(bool isPromo);

    TPdmList* list_;
    std::unique_ptr<TVxFBTransaction> own_;
    TVxFBTransaction* current_ = nullptr;
    std::map<std::pair<TVxFBTransaction*, std::string>, std::unique_ptr<TVxFBQuery>> statements_;
    // What a run keeps (KeepLookups), read on the transaction named here.
    TVxFBTransaction* lookupsOn_ = nullptr;
    std::map<std::pair<int, int>, std::vector<std::pair<int, std::string>>> codes_;
    std::optional<std::vector<std::pair<int, std::string>>> promoRates_;
    std::unique_ptr<TVxFBDataSet> rates_, promoRateRows_;
    std::optional<TDateTime> newestIncome_;
};
