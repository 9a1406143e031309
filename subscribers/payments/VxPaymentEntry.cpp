// One payment, refund or adjustment from set-up to the stored row (see
// VxPaymentEntry.h).
#include "subscribers/payments/VxPaymentEntry.h"

#include "foundation/config/utConfig.h"
#include "foundation/text/VxDateTime.h"
#include "platform/fb/EVxFBError.h"
#include "platform/fb/TVxFBTransaction.h"
#include "session/list/VxMainConfig.h"
#include "subscribers/income/VxIncomeModel.h"
#include "subscribers/income/VxServiceBalance.h"
#include "subscribers/rates/VxMoneyRounding.h"
#include "subscribers/record/TVxSubscriberRowWrite.h"

#include <cmath>
#include <stdexcept>

namespace {

constexpr const char* kPostingSavepoint = "POST_PAYMENT";

bool ParseInt(const std::string& text, int& value)
{
    try {
        std::size_t used = 0;
        value = std::stoi(text, &used);
        return used == text.size();
    } catch (const std::exception&) {
        return false;
    }
}

bool Configured() { return ConfigTree != nullptr; }

}  // namespace

int TransactionTypeCode(TTransactionTypes type)
{
    switch (type) {
    case TTransactionTypes::AdjustmentTransaction: return 1;
    case TTransactionTypes::PaymentTransaction: return 2;
    case TTransactionTypes::RefundTransaction: return 3;
    case TTransactionTypes::BatchPaymentTransaction: return 4;
    }
    return 0;
}

TPaymentEntry::TPaymentEntry(TPdmAddPayment& dm) : dm_(dm)
{
    ServiceBalance = [](int addressId) { return GetServiceBalance(TheIncomeContext(), addressId); };
}

bool TPaymentEntry::IsPayment() const
{
    return TransactionType == TTransactionTypes::PaymentTransaction ||
           TransactionType == TTransactionTypes::BatchPaymentTransaction;
}

std::string TPaymentEntry::Money(Currency value) { return value.ToFixed(2); }

void TPaymentEntry::Trace(const std::string& line) const
{
    if (Debug) Debug(line);
}

void TPaymentEntry::LoadCodes()
{
    codes_.clear();
    if (IsPayment()) {
        codes_ = dm_.Codes(kFirstUserCode, kLastUserCode);
    } else if (IsRefund()) {
        codes_ = dm_.Codes(kRefundCode, kRefundCode);
    } else {
        if (settings_.AllowSetExpireDate) codes_ = dm_.Codes(kSetExpireDateCode, kSetExpireDateCode);
        for (auto& code : dm_.Codes(kCreditDaysCode, kCreditDaysCode)) codes_.push_back(code);
    }
}

void TPaymentEntry::Restart()
{
    choice_ = TFitChoice::None;
    deliveryTypeID_ = eDeliveryTypeID_ = 0;
    balanceTaken_ = false;
}

void TPaymentEntry::ReadSettings()
{
    // A run of postings reads them once (the list is not configured meanwhile).
    if (settingsRead_ && dm_.KeepLookups) return;
    settingsRead_ = true;
    settings_.Income = ReadIncomeSettings();
    settings_.LastCloseText = Configured() ? GetConfigString("List.LastCloseIssueDate") : std::string();
    settings_.AllowSetExpireDate = Configured() && GetConfigBool("List.Payments.AllowSetExpireDate");
}

void TPaymentEntry::SetupTransaction(int addressId, Currency amount)
{
    Setup(addressId, amount, true);
}

void TPaymentEntry::Setup(int addressId, Currency amount, bool userMemory)
{
    termDays_ = 0;
    canApply_ = false;
    warning_.clear();
    ReadSettings();
    useDistricts_ = settings_.Income.UseDistricts;
    lastCloseDate_ = settings_.Income.LastCloseDate;
    lastCloseText_ = settings_.LastCloseText;

    const bool sameSubscriber = subscriber_.AddressID == addressId;
    subscriber_ = original_ = dm_.ReadSubscriber(addressId);
    if (!sameSubscriber) balanceTaken_ = false;
    if (useDistricts_ && subscriber_.State != "KS") {
        subscriber_.TaxDistrict.clear();
        subscriber_.TaxAmount = Currency();
    }
    prepared_ = subscriber_;
    LoadCodes();
    if (IsPayment()) {
        PromoRateID = 0;
        promoEnabled_ = dm_.PromoRates().size() >= 2;
    } else {
        promoEnabled_ = false;
    }
    if (!IsRefund()) {
        const TDateTime from =
            subscriber_.StatusID == 1 && subscriber_.RenewalDate != 0 ? subscriber_.RenewalDate : WorkingToday();
        CalcDate = ChangeExpireDate = Calculated = DateOf(from);
    } else {
        CalcDate = ChangeExpireDate = Calculated = subscriber_.RenewalDate;
    }
    DaysToCredit = "0";
    Row = TPaymentRow();
    Row.PaymentCodeID = codes_.empty() ? 0 : codes_.front().first;
    Row.AddressID = addressId;
    if (Configured() && userMemory) {
        Row.Initials = GetConfigString("User.Initials");
        const TDateTime remembered = StrToDateLenient(GetConfigString("User.LastPaymentDate"));
        if (!SetTransactionDate(remembered > 0 ? remembered : WorkingToday())) SetTransactionDate(WorkingToday());
        const int promo = GetConfigInt("User.LastPromotionalRateID");
        if (promo > 0 && dm_.PromoRateExists(promo)) PromoRateID = promo;
        if (GetConfigInt("User.LastPaymentType") == TransactionTypeCode(TransactionType))
            Row.PaymentCodeID = GetConfigInt("User.LastRate");
    } else {
        Row.TransactionDate = WorkingToday();
    }
    if (IsRefund()) SetupRefund(amount);
    if (IsAdjustment()) FitAdjustment();
}

std::string TPaymentEntry::PaymentDateText() { return "The payment date is limited to the current, previous, or next month."; }

bool TPaymentEntry::SetTransactionDate(TDateTime date)
{
    if (!WithinMonths(1, DateOf(date), WorkingToday())) return false;
    Row.TransactionDate = DateOf(date);
    return true;
}

void TPaymentEntry::SetCode(int codeId)
{
    Row.PaymentCodeID = codeId;
    if (IsAdjustment()) FitAdjustment();
}

void TPaymentEntry::FitPayment()
{
    warning_.clear();
    fitCancelled_ = false;
    if (IsRefund()) {
        SetupRefund(Row.Amount);
        canApply_ = Row.Amount > Currency();
    } else if (IsAdjustment()) {
        FitAdjustment();
    } else {
        FitPaymentAmount();
    }
}

void TPaymentEntry::FitPaymentAmount()
{
    canApply_ = false;
    TPaymentFitInput in;
    in.Amount = Row.Amount;
    in.FirmCount = subscriber_.FirmCount;
    in.CalcDate = CalcDate;
    const bool promo = UsePromoRate && PromoRateID > 0;
    in.Group = dm_.LoadGroup(promo, promo ? PromoRateID : subscriber_.RateID, useDistricts_, subscriber_.TaxAmount);
    in.Ask = Ask;
    const TPaymentFit fit = FitPaymentToRate(in, choice_);
    if (fit.Cancelled) {
        fitCancelled_ = true;
        Row.Amount = Currency();
        return;
    }
    warning_ = fit.Warning;
    if (!fit.CanApply) return;
    Calculated = fit.Expires;
    Row.Income = fit.Income;
    Row.Tax = fit.Tax;
    Row.Discount = fit.Discount;
    Row.PaymentTerm = fit.Days;
    termDays_ = fit.Days;
    Row.AgedFlag = "F";
    Row.CarrierCredit = Currency();
    Row.Deleted = "F";
    Row.PayTime = 0;
    Row.RateTypeID = promo ? kPromotionalRate : fit.Group.RateTypeID;
    Row.RateID = fit.Group.RateID;
    Row.RateName = fit.Group.RateName;
    Row.TermNumber = fit.Term.TermNumber;
    Row.TermName = fit.Term.TermName;
    Row.TermLength = fit.Term.TermLength;
    Row.TermIncome = fit.Term.TermRate;
    Row.TermTax = fit.Term.TermTax;
    deliveryTypeID_ = fit.Group.DeliveryTypeID;
    eDeliveryTypeID_ = fit.Group.EDeliveryTypeID;
    canApply_ = true;
}

void TPaymentEntry::FitAdjustment()
{
    canApply_ = false;
    if (Row.PaymentCodeID == kSetExpireDateCode) {
        Calculated = DateOf(ChangeExpireDate);
        canApply_ = Calculated != subscriber_.RenewalDate;
    } else if (Row.PaymentCodeID == kCreditDaysCode) {
        int days = 0;
        if (!ParseInt(DaysToCredit, days)) return;
        Calculated = DateOf(CalcDate) + days;
        canApply_ = days != 0;
    }
}

void TPaymentEntry::SetupRefund(Currency amount)
{
    const auto last = dm_.LastPayment(subscriber_.AddressID);
    lastPayment_ = last ? *last : TPaymentRow();
    ratio_ = Currency();
    if (lastPayment_.Tax > Currency() && lastPayment_.Income > Currency())
        ratio_ = RoundToFourDecimals(lastPayment_.Tax.ToDouble() / lastPayment_.Income.ToDouble());
    if (!balanceTaken_) {
        balance_ = ServiceBalance(subscriber_.AddressID);
        balanceTaken_ = true;
    }
    Currency income, tax;
    if (amount > Currency()) {
        income = amount;
        if (ratio_ > Currency()) {
            income = RoundRefundCents(RoundToFourDecimals(amount.ToDouble() / (1 + ratio_.ToDouble())));
        }
        tax = amount - income;
        canApply_ = true;
    } else {
        income = balance_;
        canApply_ = balance_ > Currency();
        tax = RoundRefundCents(RoundToFourDecimals(income.ToDouble() * ratio_.ToDouble()));
    }
    if (income != balance_) {
        if (subscriber_.RenewalDate != 0 && lastPayment_.PaymentTerm.value_or(0) != 0 && lastPayment_.Amount != Currency()) {
            const double back = *lastPayment_.PaymentTerm * income.ToDouble() / lastPayment_.Amount.ToDouble();
            Calculated = std::floor(subscriber_.RenewalDate - back);
        }
    } else {
        const TDateTime start = subscriber_.InitialStartDate;
        Calculated = start != 0 && start >= lastCloseDate_ ? start : lastCloseDate_;
    }
    Trace("Setting up a refund for subscriber " + std::to_string(subscriber_.AddressID) + ":");
    Trace("    The intended refund amount is $" + Money(income + tax));
    Trace("    The intended refund income is $" + Money(income));
    Trace("    The intended refund tax is $" + Money(tax));
    Row.Income = income;
    Row.Amount = income + tax;
    Row.Tax = tax;
    Trace("    The actual refund amount is $" + Money(Row.Amount));
    Trace("    The actual refund income is $" + Money(Row.Income));
    Trace("    The actual refund tax is $" + Money(Row.Tax));
}

bool TPaymentEntry::MoveExpiration()
{
    if (Calculated == subscriber_.RenewalDate) return true;
    const double days = std::trunc(Calculated - DateOf(CalcDate));
    if (days < -kPaymentTermLimitDays || days > kPaymentTermLimitDays) return false;
    Row.PaymentTerm = static_cast<int>(days);
    termDays_ = static_cast<int>(days);
    subscriber_.RenewalDate = Calculated;
    if (deliveryTypeID_ > 0) subscriber_.DeliveredByID = deliveryTypeID_;
    if (eDeliveryTypeID_ >= 1) subscriber_.EDeliveryTypeID = eDeliveryTypeID_;
    return true;
}

bool TPaymentEntry::FinalizeRefund()
{
    Trace("Finalizing a refund for subscriber " + std::to_string(subscriber_.AddressID) + ":");
    Trace("    The refund amount is $" + Money(Row.Amount));
    Trace("    The refund income is $" + Money(Row.Income));
    Trace("    The refund tax is $" + Money(Row.Tax));
    const bool whole = Row.Amount >= balance_;
    if (whole)
        Trace("    The refund is large enough to flag the subscription as being inactive.");
    else
        Trace("    The refund is too small to flag the subscription as being inactive.");
    const double days = std::trunc(Calculated - DateOf(original_.RenewalDate));
    if (days < -kPaymentTermLimitDays || days > kPaymentTermLimitDays) {
        Trace("    The refund term exceeds a SMALLINT.");
        return false;
    }
    // Only a refund that passed its checks changes the subscription.
    if (whole) subscriber_.StatusID = 3;
    subscriber_.RenewalDate = Calculated;
    Row.PaymentTerm = static_cast<int>(days);
    termDays_ = static_cast<int>(days);
    Trace("    The refund term is " + std::to_string(termDays_) + " days.");
    return true;
}

bool TPaymentEntry::FinalizePayment()
{
    warning_.clear();
    // Each finalisation starts from the subscriber as set up: one that was
    // refused leaves nothing behind for the next.
    subscriber_ = prepared_;
    Row.DateFiled = WorkingNow();
    Row.Description = dm_.CodeName(Row.PaymentCodeID);
    if (settings_.Income.Enabled) Row.IncomeDate = dm_.NewestIncomeDate();
    const bool moved = IsRefund() ? FinalizeRefund() : MoveExpiration();
    if (moved && useDistricts_ && !IsAdjustment()) {
        Row.TaxDistrict = subscriber_.TaxDistrict;
        Row.TaxAmount = subscriber_.TaxAmount;
    }
    if (moved && IsAdjustment()) {
        if (Row.PaymentCodeID == kSetExpireDateCode) Row.SetDate = DateOf(ChangeExpireDate);
        if (Row.PaymentCodeID == kCreditDaysCode) {
            int days = 0;
            termDays_ = ParseInt(DaysToCredit, days) ? days : 0;
            Row.PaymentTerm = termDays_;
        }
    }
    if (!moved) {
        std::string text = PaymentTermLimitText();
        if (IsRefund()) text.replace(text.find("Subscription Amount"), 19, "Refund Amount");
        warning_ = text;
        return false;
    }
    MarkPaid();
    return true;
}

void TPaymentEntry::MarkPaid()
{
    if (!IsPayment()) return;
    subscriber_.StatusID = 1;
    if (subscriber_.NoticeTypeID == 2) subscriber_.NoticeTypeID = 1;
    subscriber_.PayTypeID = 1;
}

bool TPaymentEntry::Rebasable() const
{
    return IsPayment() || (IsAdjustment() && Row.PaymentCodeID == kCreditDaysCode);
}

TDateTime TPaymentEntry::BaseDate(const TPaySubscriber& s)
{
    return DateOf(s.StatusID == 1 && s.RenewalDate != 0 ? s.RenewalDate : WorkingToday());
}

void TPaymentEntry::Rebase(const TPaySubscriber& now)
{
    // The same term, from the expiration as it now stands.
    const double shift = BaseDate(now) - BaseDate(original_);
    const bool moved = subscriber_.RenewalDate != prepared_.RenewalDate;
    subscriber_.RenewalDate = moved ? subscriber_.RenewalDate + shift : now.RenewalDate;
    subscriber_.InitialStartDate = now.InitialStartDate;
    subscriber_.StatusID = now.StatusID;
    subscriber_.NoticeTypeID = now.NoticeTypeID;
    subscriber_.PayTypeID = now.PayTypeID;
    MarkPaid();
    CalcDate += shift;
    Calculated += shift;
}

std::string TPaymentEntry::NotPostedText() const
{
    if (IsRefund()) return "the refund was not posted. Post it again.";
    if (IsPayment()) return "the payment was not posted. Post it again.";
    if (Row.PaymentCodeID == kExtensionCode) return "the extension was not posted. Post it again.";
    return "the adjustment was not posted. Post it again.";
}

void TPaymentEntry::Store()
{
    // Another user may have changed the subscriber since it was read: the
    // row is locked, so no other change can come between, and read again in
    // this transaction; a payment moves the expiration from where it now
    // stands, any other change is written only over what was read.
    try {
        dm_.LockSubscriber(subscriber_.AddressID);
        const TPaySubscriber now = dm_.ReadSubscriber(subscriber_.AddressID);
        const bool rebased = Rebasable() && TPdmAddPayment::MoneyColumnsDiffer(now, original_);
        if (rebased) Rebase(now);
        dm_.InsertPayment(Row);
        dm_.WriteSubscriber(original_, subscriber_, rebased ? &now : nullptr);
    } catch (const EVxSubscriberBusy& e) {
        throw e.Telling(NotPostedText());
    }
}

void TPaymentEntry::Remember() const
{
    if (!Configured()) return;
    SetConfigString("User.Initials", Row.Initials);
    SetConfigString("User.LastPaymentDate", DateToStrUS(Row.TransactionDate));
    if (PromoRateID > 0) SetConfigInt("User.LastPromotionalRateID", PromoRateID);
    SetConfigInt("User.LastRate", Row.PaymentCodeID);
    SetConfigInt("User.LastPaymentType", TransactionTypeCode(TransactionType));
}

bool TPaymentEntry::CheckSavedRefund()
{
    const auto saved = dm_.ReadPayment(Row.PaymentID);
    if (!saved) return false;
    Trace("Checking the saved refund values for subscriber " + std::to_string(saved->AddressID) + ":");
    Trace("    The saved refund amount is $" + Money(saved->Amount) + ".");
    Trace("    The saved refund income is $" + Money(saved->Income) + ".");
    Trace("    The saved refund tax is $" + Money(saved->Tax) + ".");
    const bool sound = saved->Amount == saved->Income + saved->Tax;
    if (!sound)
        Trace("There is a discrepancy between the first of the preceding three values and the sum of the last two.");
    return sound;
}

TPostPaymentResult TPaymentEntry::PostPayment(int addressId, int paymentCodeId, Currency amount,
                                              const std::string& initials, TDateTime transactionDate, bool usePromoRate,
                                              int promoRateId)
{
    // The batch name marks the postings; a run of them sets it once.
    if (Configured() && !(dm_.KeepLookups && batchNamed_)) {
        SetConfigString("List.Batch Name", "PostPayment");
        batchNamed_ = true;
    }
    TVxFBTransaction* previous = dm_.UseListTransaction();
    TVxFBTransaction& list = dm_.Transaction();
    if (!list.InTransaction()) list.StartTransaction();
    const auto ask = Ask;
    Ask = nullptr;
    deliveryTypeID_ = eDeliveryTypeID_ = 0;
    TransactionType = TTransactionTypes::PaymentTransaction;
    UsePromoRate = usePromoRate;
    TPostPaymentResult result;
    dm_.Savepoint(kPostingSavepoint);
    try {
        // The posting's own code, date and initials stand for the user's memory.
        Setup(addressId, Currency(), false);
        PromoRateID = usePromoRate ? promoRateId : 0;
        result = PostInListTransaction(paymentCodeId, amount, initials, transactionDate);
    } catch (const EVxSubscriberBusy& e) {
        result = TPostPaymentResult();
        result.Reason = e.what();
        result.Busy = true;
    } catch (const std::exception& e) {
        result = TPostPaymentResult();
        result.Reason = e.what();
        result.Failed = true;
    }
    Ask = ask;
    // A refused posting leaves no row and no subscriber change behind.
    if (result.Posted) dm_.ReleaseSavepoint(kPostingSavepoint);
    else dm_.RollbackToSavepoint(kPostingSavepoint);
    if (!result.Posted && Error) Error("PostPayment for subscriber " + std::to_string(addressId) + ": " + result.Reason);
    if (CommitPosting) list.CommitRetaining();
    dm_.UseTransaction(previous);
    return result;
}

std::string TPaymentEntry::PostingRefusal(int paymentCodeId, Currency amount, const std::string& initials)
{
    bool listed = false;
    for (const auto& [code, name] : codes_) listed = listed || code == paymentCodeId;
    if (!listed)
        return "Payment code " + std::to_string(paymentCodeId) +
               " is not one of the list's payment codes (2 to 30), so the payment was not posted.";
    if (amount < Currency())
        return "The amount " + amount.ToFixed(2) + " is below zero, so the payment was not posted.";
    if (initials.size() > static_cast<std::size_t>(kInitialsLength))
        return "The initials \"" + initials + "\" are longer than " + std::to_string(kInitialsLength) +
               " characters, the most initials may have, so the payment was not posted.";
    return {};
}

TPostPaymentResult TPaymentEntry::PostInListTransaction(int paymentCodeId, Currency amount, const std::string& initials,
                                                        TDateTime transactionDate)
{
    TPostPaymentResult result;
    result.Reason = PostingRefusal(paymentCodeId, amount, initials);
    if (!result.Reason.empty()) {
        result.InputRefused = true;
        return result;
    }
    Row.PaymentCodeID = paymentCodeId;
    Row.Initials = initials;
    Row.Amount = amount;
    Row.TransactionDate = DateOf(transactionDate);
    FitPayment();
    if (!canApply_) {
        result.Reason = warning_.empty() ? "The payment fits no term of the subscriber's rate." : warning_;
        return result;
    }
    if (!FinalizePayment()) {
        result.Reason = warning_;
        return result;
    }
    Store();
    result.Posted = true;
    result.PaymentID = Row.PaymentID;
    result.Income = Row.Income;
    result.TermDays = termDays_;
    return result;
}

int TPaymentEntry::PostRequesterExtension(int addressId, const std::string& initials, TDateTime newExpireDate,
                                          TDateTime baseDate, std::optional<TDateTime> shownExpireDate)
{
    if (Configured()) SetConfigString("List.Batch Name", "Single Payment");
    deliveryTypeID_ = eDeliveryTypeID_ = 0;
    TransactionType = TTransactionTypes::AdjustmentTransaction;
    SetupTransaction(addressId, Currency());
    if (shownExpireDate && DateOf(*shownExpireDate) != DateOf(subscriber_.RenewalDate))
        throw EVxFBRowChanged(SubscriberWriteRefusedText({"RENEWAL_DATE"}));
    Row.PaymentCodeID = kExtensionCode;
    Row.Initials = initials;
    Row.Description = "Extend Requester";
    Row.TransactionDate = baseDate < WorkingToday() ? DateOf(baseDate) : WorkingToday();
    Row.DateFiled = WorkingToday();
    Row.SetDate = DateOf(newExpireDate);
    if (settings_.Income.Enabled) Row.IncomeDate = dm_.NewestIncomeDate();
    const TDateTime start =
        subscriber_.RenewalDate != 0 && subscriber_.RenewalDate >= DateOf(baseDate) ? subscriber_.RenewalDate : baseDate;
    termDays_ = static_cast<int>(std::trunc(DateOf(newExpireDate) - DateOf(start)));
    Row.PaymentTerm = termDays_;
    if (original_.StatusID != 1 && original_.InitialStartDate == 0) subscriber_.InitialStartDate = DateOf(baseDate);
    subscriber_.RenewalDate = DateOf(newExpireDate);
    subscriber_.StatusID = 1;
    TVxFBTransaction& tr = dm_.Transaction();
    if (!tr.InTransaction()) tr.StartTransaction();
    try {
        Store();
    } catch (...) {
        tr.Rollback();
        throw;
    }
    tr.Commit();
    return termDays_;
}
