// TPaymentEntry: one payment, refund or adjustment of one subscriber, from
// set-up to the stored row: the code list of the transaction type, the
// payment date rule, the fit of the amount to the subscriber's rate, the
// refund split and the adjustment's date, and the finalisation that moves
// the subscriber's expiration date. The payment dialog drives it from its
// boxes; PostPayment and PostRequesterExtension drive it headless, inside
// the list's main transaction. No Qt: the dialog gives the questions.
//
//   TPdmAddPayment dm(&list);
//   TPaymentEntry entry(dm);
//   TPostPaymentResult r = entry.PostPayment(id, 2, Currency::FromString("25.00"), "@@", WorkingNow(), false, 0);
//   if (!r.Posted) Log(r.Reason);
#pragma once

#include "base/Currency.h"
#include "base/VxCalendar.h"
#include "subscribers/income/VxIncomeModel.h"
#include "subscribers/payments/TPdmAddPayment.h"
#include "subscribers/rates/VxPaymentFit.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

enum class TTransactionTypes { AdjustmentTransaction, PaymentTransaction, RefundTransaction, BatchPaymentTransaction };

// The User.LastPaymentType code of a transaction type (1 to 4).
int TransactionTypeCode(TTransactionTypes type);

struct TPostPaymentResult {
    bool Posted = false;
    int PaymentID = 0;
    Currency Income;
    int TermDays = 0;
    std::string Reason;  // why it was not posted
    // Refused before any fit: a code that is not one of the list's payment
    // codes, or an amount below zero.
    bool InputRefused = false;
    // Not posted now, though nothing is wrong with the payment itself: another
    // user's transaction held the subscriber past the wait (Busy), or another
    // failure came between (Failed: a change of the subscriber the posting
    // cannot merge, a database failure). Posted again later, it may go in.
    bool Busy = false;
    bool Failed = false;
};

// The payment codes of this system.
enum : int {
    kSetExpireDateCode = 1,
    kFirstUserCode = 2,
    kLastUserCode = 30,
    kExtensionCode = 31,
    kCreditDaysCode = 34,
    kRefundCode = 35,
};

// The most characters of a clerk's initials (TBL_PAYMENT.INITIALS).
constexpr int kInitialsLength = 2;

class TPaymentEntry {
public:
    explicit TPaymentEntry(TPdmAddPayment& dm);

    TTransactionTypes TransactionType = TTransactionTypes::PaymentTransaction;
    // Debug and error lines (refund trace, headless refusals); may be unset.
    std::function<void(const std::string&)> Debug, Error;
    // The prorate-or-discount question of an interactive fit; unset headless.
    std::function<TProrateOrDiscountChoice(Currency over, Currency under)> Ask;
    // The refundable balance of a subscriber; GetServiceBalance by default.
    std::function<Currency(int addressId)> ServiceBalance;
    // False: PostPayment leaves the list transaction open and uncommitted for
    // its caller (the close of issue commits its whole run at once).
    bool CommitPosting = true;

    // ---- set-up ----
    // Forgets what one showing of the dialog keeps: the prorate-or-discount
    // choice, the rate's delivery types and the refundable balance.
    void Restart();
    // Prepares a new row for `addressId` (Amount: a refund's typed amount, else 0).
    void SetupTransaction(int addressId, Currency amount);
    int AddressID() const { return subscriber_.AddressID; }
    const TPaySubscriber& Subscriber() const { return subscriber_; }
    const std::vector<std::pair<int, std::string>>& CodeList() const { return codes_; }
    bool PromoEnabled() const { return promoEnabled_; }
    const std::string& LastCloseDateText() const { return lastCloseText_; }

    // ---- the boxes ----
    TPaymentRow Row;
    TDateTime CalcDate = 0;          // "Calculation Date:"
    TDateTime ChangeExpireDate = 0;  // "Change Expire Date:"
    TDateTime Calculated = 0;        // "Calculated Expire Date:"
    std::string DaysToCredit = "0";  // "Days to Credit:"
    int PromoRateID = 0;             // 0: none
    bool UsePromoRate = false;

    // The payment date rule: a date within one calendar month of today is
    // taken; any other is refused (false) and TRANSACTION_DATE kept.
    bool SetTransactionDate(TDateTime date);
    static std::string PaymentDateText();
    // A new code: the adjustment boxes follow it.
    void SetCode(int codeId);
    bool ChangeExpireEnabled() const { return IsAdjustment() && Row.PaymentCodeID == kSetExpireDateCode; }
    bool DaysToCreditEnabled() const { return IsAdjustment() && Row.PaymentCodeID == kCreditDaysCode; }

    // Fits the amount (payments), recomputes the split (refunds) or the
    // date (adjustments). Warning() holds a refusal to show.
    void FitPayment();
    bool CanApply() const { return canApply_; }
    const std::string& Warning() const { return warning_; }
    // Clears the remembered prorate-or-discount choice (a new amount).
    void ForgetChoice() { choice_ = TFitChoice::None; }
    bool FitCancelled() const { return fitCancelled_; }
    int TermDays() const { return termDays_; }

    // Moves the subscriber's date, status and types; false with Warning()
    // when the term passes the limit.
    bool FinalizePayment();
    // Stores the row and the subscriber's changes in the module's current
    // transaction (not committed), over the subscriber as it stands once
    // locked (see TVxSubscriberRowWrite); raises EVxFBRowChanged, with the
    // text to show, when another user changed what this transaction changes,
    // and EVxSubscriberBusy when another user's transaction holds the
    // subscriber past the wait.
    void Store();
    // The User.* memory of a posted transaction.
    void Remember() const;
    // The refund check on the stored row: trace lines, true when the saved
    // amount is the income plus the tax.
    bool CheckSavedRefund();

    // Posts one payment without a dialog in the list's main transaction and
    // commits it retaining (unless CommitPosting is off); a refusal leaves
    // nothing behind.
    TPostPaymentResult PostPayment(int addressId, int paymentCodeId, Currency amount, const std::string& initials,
                                   TDateTime transactionDate, bool usePromoRate, int promoRateId);
    // The requester extension (code 31); gives the term days. With the
    // expiration the user was shown, an expiration another user has moved
    // since refuses it (EVxFBRowChanged): the new date was chosen from it.
    int PostRequesterExtension(int addressId, const std::string& initials, TDateTime newExpireDate, TDateTime baseDate,
                               std::optional<TDateTime> shownExpireDate = std::nullopt);

private:
    // The list's settings a transaction reads.
    struct TEntrySettings {
        TIncomeSettings Income;
        std::string LastCloseText;
        bool AllowSetExpireDate = false;
    };
    void ReadSettings();
    // SetupTransaction's steps; `userMemory`: the dialog's remembered date,
    // code, promotional rate and initials are restored.
    void Setup(int addressId, Currency amount, bool userMemory);
    bool IsAdjustment() const { return TransactionType == TTransactionTypes::AdjustmentTransaction; }
    bool IsRefund() const { return TransactionType == TTransactionTypes::RefundTransaction; }
    bool IsPayment() const;
    void LoadCodes();
    void SetupRefund(Currency amount);
    void FitPaymentAmount();
    void FitAdjustment();
    bool FinalizeRefund();
    bool MoveExpiration();
    // A payment's status, notice type and pay type.
    void MarkPaid();
    // Whether the change is arithmetic: a term added to the expiration,
    // which follows another user's move of it (Rebase) instead of refusing.
    bool Rebasable() const;
    static TDateTime BaseDate(const TPaySubscriber& s);
    void Rebase(const TPaySubscriber& now);
    // What became of this transaction when the subscriber was busy.
    std::string NotPostedText() const;
    void Trace(const std::string& line) const;
    static std::string Money(Currency value);
    // Empty when a headless posting may take this code and amount; else why not.
    std::string PostingRefusal(int paymentCodeId, Currency amount, const std::string& initials);
    TPostPaymentResult PostInListTransaction(int paymentCodeId, Currency amount, const std::string& initials,
                                             TDateTime transactionDate);

    TPdmAddPayment& dm_;
    TEntrySettings settings_;
    bool settingsRead_ = false;
    bool batchNamed_ = false;
    TPaySubscriber subscriber_;
    TPaySubscriber original_;
    // The subscriber as set up (district tax cleared where it does not apply).
    TPaySubscriber prepared_;
    std::vector<std::pair<int, std::string>> codes_;
    bool promoEnabled_ = false;
    bool useDistricts_ = false;
    TDateTime lastCloseDate_ = 0;
    std::string lastCloseText_;
    bool canApply_ = false;
    bool fitCancelled_ = false;
    std::string warning_;
    TFitChoice choice_ = TFitChoice::None;
    int deliveryTypeID_ = 0, eDeliveryTypeID_ = 0;
    int termDays_ = 0;
    Currency balance_;
    bool balanceTaken_ = false;
    Currency ratio_;
    TPaymentRow lastPayment_;
};
