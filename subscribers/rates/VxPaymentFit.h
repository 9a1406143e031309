// VxPaymentFit: fitting a payment to a term of a rate. An amount equal to a
// term's price buys that term; an amount between two prices is prorated
// (the lower term plus the extra money in months or weeks and days at the
// term's unit price) or discounted (the higher term for less money); an
// amount above every price is prorated from the longest term it covers.
// The fit gives the new expiration date, the income and tax split and the
// rate and term columns of the payment row. Plain C++: no Qt, no database;
// the payment dialog loads the rate group and shows the question.
//
//   TPaymentFitInput in;
//   in.Amount = Currency::FromString("14.00"); in.FirmCount = 1;
//   in.CalcDate = EncodeDate(2024, 1, 15); in.Group = LoadRateGroup(...);
//   in.Ask = [&](Currency over, Currency under) { return AskTheUser(over, under); };
//   TPaymentFit fit = FitPaymentToRate(in, dialogChoice);   // dialogChoice is remembered
//   if (!fit.Warning.empty()) ShowWarning(fit.Warning);
//   else if (fit.CanApply) WritePaymentRow(fit);
#pragma once

#include "base/Currency.h"
#include "base/VxCalendar.h"
#include "subscribers/rates/TRateGroup.h"

#include <cstdint>
#include <functional>
#include <string>

// The buttons of the prorate-or-discount question, in the dialog's order.
enum class TProrateOrDiscountChoice { CancelButton, DiscountButton, ProrateButton };

// The choice a payment dialog remembers between fits of one amount.
enum class TFitChoice { None, Discount, Prorate, Cancel };

// The most days one payment may add or take away.
inline constexpr int kPaymentTermLimitDays = 32000;

struct TPaymentFitInput {
    Currency Amount;             // signed; a negative payment reverses time
    std::int64_t FirmCount = 1;  // the subscriber's FIRM_COUNT; its absolute value, at least 1, is used
    TDateTime CalcDate = 0;      // the calculation date (its day part)
    TRateGroup Group;            // loaded by LoadRateGroup
    // Interactive fits ask with the whole payment's over- and underpayment
    // (per copy × the count). Unset: a headless posting, which always
    // prorates and ignores any remembered choice.
    std::function<TProrateOrDiscountChoice(Currency overPayment, Currency underPayment)> Ask;
};

struct TPaymentFit {
    bool CanApply = false;       // the fit succeeded and the payment can be posted
    bool Cancelled = false;      // the user chose Cancel: the amount goes back to 0
    std::string Warning;         // a refusal to show (with a Cancel button); empty otherwise
    TRateGroup Group;            // with BestTerm, DiscountTerm, ProrateTerm, Over- and UnderPayment
    TDateTime Expires = 0;       // the calculated expiration date
    int Days = 0;                // PAYMENT_TERM: Expires − CalcDate
    Currency Income, Tax, Discount;
    // The fitted term (BestTerm), for TERM_NUMBER, TERM_NAME, TERM_LENGTH,
    // TERM_INCOME and TERM_TAX of the payment row.
    TRate Term;
};

// Fits the payment. `remembered` is the dialog's remembered choice: an
// interactive fit with None asks and remembers the answer, with Discount or
// Prorate fits without asking. A headless fit neither reads nor changes it.
TPaymentFit FitPaymentToRate(const TPaymentFitInput& input, TFitChoice& remembered);

// The warnings of a fit, as the dialog shows them.
std::string RateNotFoundText();
std::string RateTaxSwappedText();
std::string ZeroValueTermText(int termLength);
std::string PaymentTermLimitText();
