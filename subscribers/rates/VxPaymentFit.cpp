// VxPaymentFit: the term scan, the offered choices and the three ways a
// payment buys time (see VxPaymentFit.h).
#include "subscribers/rates/VxPaymentFit.h"

#include "foundation/text/VxDateTime.h"
#include "subscribers/rates/VxMoneyRounding.h"

#include <cmath>
#include <cstdlib>

namespace {

// More months than this are always more than the payment term limit.
constexpr std::int64_t kMonthsBeyondLimit = 1200;

Currency Price(const TRateGroup& group, int position)
{
    // The price includes the tax and is for one copy, so it is compared with the payment per copy,
    // not with the whole amount.
    const TRate& term = group.Term(position);
    return term.TermRate + term.TermTax;
}

// What the term scan found and the choices it offers.
struct TOffer {
    int Best = 0;        // the first term whose price covers the payment
    int Exact = 0;       // the term whose price equals it
    int Discount = 0;    // D: the term a discount takes whole
    int Prorate = 0;     // R: one above the base term of a proration
    bool Any() const { return Discount > 0 || Prorate > 0; }
};

TOffer ScanTerms(const TRateGroup& group, Currency perCopy)
{
    TOffer offer;
    // The last filled term too cheap for the payment; it is used only when no term covers the
    // payment, and is then the longest one.
    int last = 0;
    for (int k = 1; k <= 4; ++k) {
        const int length = group.Term(k).TermLength;
        if (offer.Exact == 0 && length > 0 && perCopy <= Price(group, k)) {
            if (offer.Best == 0) offer.Best = k;
            // An exact price wins even over an earlier term that already covered the payment,
            // which can happen when a longer term costs less than a shorter one.
            if (perCopy == Price(group, k)) offer.Exact = offer.Best = k;
        } else if (length > 0) {
            last = k;
        }
    }
    if (offer.Best == 0) {
        // With prices 10, 18 and 34, a payment of 40 gives Prorate 4, one above base term 3. With
        // four filled terms it is 5, which is not a valid position, so the base has to be worked
        // out before a term is read.
        if (last > 0) offer.Prorate = last + 1;
    } else if (perCopy < Price(group, offer.Best)) {
        // With the same prices, 20 offers term 3 for both choices: a discount takes term 3 whole,
        // a proration starts from term 2. A payment of 18 matches exactly and offers nothing.
        offer.Discount = offer.Prorate = offer.Best;
    }
    return offer;
}

// The day a whole term reaches from `from`, backwards when negative; 0 when
// no calendar date lies there.
TDateTime AddTerm(const TRateGroup& group, TDateTime from, std::int64_t length)
{
    if (group.TermsInWeeks) return from + static_cast<double>(length * 7);
    // 1200 months are about 36,500 days. Stopping here also keeps the cast to int below in range.
    if (std::llabs(length) > kMonthsBeyondLimit) return 0;
    return AddMonthsClamped(static_cast<int>(length), from);
}

// INCOME and TAX of an amount under a term: the tax share taken from the
// term's own tax-to-price ratio, unrounded.
void SplitIncome(const TRate& term, Currency amount, TPaymentFit& fit)
{
    // This divides by TermRate, so the caller must have refused a term without a price first. For
    // a price of 20.00 with 1.45 tax the ratio is 0.0725, and 10.725 splits into 10.00 and 0.725.
    const double ratio = term.TermTax.ToDouble() / term.TermRate.ToDouble();
    fit.Income = RoundToFourDecimals(amount.ToDouble() / (ratio + 1));
    // Taking the tax as the remainder makes income and tax add up to the amount exactly.
    fit.Tax = amount - fit.Income;
}

// The extra money of a proration turned into whole units and days.
TDateTime ProratedExpiry(const TRateGroup& group, const TPaymentFitInput& in, Currency perCopy, int r, bool negative)
{
    const Currency price = Price(group, r);
    const std::int64_t length = group.Term(r).TermLength;
    // At position 1 the whole payment is priced by the unit, whether it lies below or above that
    // term's price. Above it, only what goes beyond the base term's price is.
    const Currency extra = r == 1 ? perCopy : (negative ? perCopy + price : perCopy - price);
    const std::int64_t base = r == 1 ? 0 : (negative ? -length : length);
    const Currency unit = price / Currency::FromInt(length);
    // Take 6 months for 48.00 and a payment of 60.00: the extra 12.00 at 8.00 a month is one whole
    // month with half a month left. Truncation goes toward zero, so a negative payment gives the
    // same counts with the sign reversed.
    const std::int64_t units = (extra / unit).Raw() / Currency::Scale;
    const Currency rest = (extra - unit * units) / unit;
    // The raw value 32000 is 3.2, so a full month counts as 31.25 days and the half month left
    // over gives 15.625, cut to 15 days. The example ends 7 months and 15 days after the
    // calculation date.
    const Currency days = group.TermsInWeeks ? rest * Currency::FromInt(7)
                                             : rest * Currency::FromInt(100) / Currency::FromRaw(32000);
    const std::int64_t extraDays = days.Raw() / Currency::Scale;
    const TDateTime from = DateOf(in.CalcDate);
    if (group.TermsInWeeks) return from + static_cast<double>((base + units) * 7 + extraDays);
    const TDateTime reached = AddTerm(group, from, base + units);
    // The 0 of an unreachable date is passed on as it is; adding days to it would hide it from the
    // limit check.
    return reached == 0 ? 0 : reached + static_cast<double>(extraDays);
}

// The dialog's choice for an offer: asked, remembered, or Prorate headless.
TFitChoice ChoiceFor(const TPaymentFitInput& in, Currency count, TFitChoice& remembered, const TRateGroup& group)
{
    // Without a question to ask, the remembered choice is neither read nor changed.
    if (!in.Ask) return TFitChoice::Prorate;
    // The question comes up once, and later fits reuse the answer, a cancel included, until the
    // caller sets it back to None.
    if (remembered == TFitChoice::None) {
        const Currency whole = Currency::FromInt(count.Raw() / Currency::Scale);
        // The group holds amounts per copy while the question shows the whole payment: 2.00 over
        // on each of 3 copies is shown as 6.00.
        switch (in.Ask(group.OverPayment * whole, group.UnderPayment * whole)) {
        case TProrateOrDiscountChoice::DiscountButton: remembered = TFitChoice::Discount; break;
        case TProrateOrDiscountChoice::ProrateButton: remembered = TFitChoice::Prorate; break;
        case TProrateOrDiscountChoice::CancelButton: remembered = TFitChoice::Cancel; break;
        }
    }
    return remembered;
}

}  // namespace

std::string RateNotFoundText() { return "Unable to locate the subscriber's rate."; }
std::string RateTaxSwappedText() { return "The rate's amount and tax values appear to be swapped."; }
std::string ZeroValueTermText(int termLength)
{
    return "The term that best fits this payment (" + std::to_string(termLength) +
           " months) has a zero dollar value, which means that it cannot be used to apply payments.";
}
std::string PaymentTermLimitText() { return "The Subscription Amount exceeds the payment term limit of 32,000 days."; }

TPaymentFit FitPaymentToRate(const TPaymentFitInput& in, TFitChoice& remembered)
{
    TPaymentFit fit;
    // The fit works on its own copy of the group, so the caller's terms and fit fields stay as
    // they were.
    fit.Group = in.Group;
    TRateGroup& group = fit.Group;
    // A zero amount is no error: the result has no warning, but CanApply stays false, as it does
    // on every early return below.
    if (in.Amount == Currency()) return fit;
    if (group.Status == kRateNotFound) {
        fit.Warning = RateNotFoundText();
        return fit;
    }
    if (group.Status == kRateTaxSwapped) {
        fit.Warning = RateTaxSwappedText();
        return fit;
    }
    const bool negative = in.Amount < Currency();
    const std::int64_t firms = std::llabs(in.FirmCount);
    // A firm count of 0 is taken as one copy, and a negative count by its size.
    const Currency count = Currency::FromInt(firms < 1 ? 1 : firms);
    // The scan compares sizes only; the sign comes back when the date and the money are worked
    // out.
    const Currency amount = negative ? -in.Amount : in.Amount;
    const Currency perCopy = amount / count;

    const TOffer offer = ScanTerms(group, perCopy);
    group.BestTerm = offer.Best;
    group.CanDiscount = offer.Discount > 0;
    group.CanProrate = offer.Prorate > 0;
    // The overpayment is measured from the base term and the underpayment from the term above it:
    // with prices 10, 18 and 34, a payment of 20 is 2 over and 14 under.
    if (offer.Prorate > 1) group.OverPayment = perCopy - Price(group, offer.Prorate - 1);
    else if (offer.Prorate == 1) group.OverPayment = perCopy;
    if (offer.Discount > 0) group.UnderPayment = Price(group, offer.Discount) - perCopy;

    TFitChoice choice = TFitChoice::None;
    if (offer.Any()) {
        choice = ChoiceFor(in, count, remembered, group);
        switch (choice) {
        case TFitChoice::Discount:
            group.BestTerm = group.DiscountTerm = offer.Discount;
            break;
        case TFitChoice::Prorate:
            group.BestTerm = group.ProrateTerm = offer.Prorate > 1 ? offer.Prorate - 1 : offer.Prorate;
            break;
        default:
            // A cancel is reported by its own flag and not by a warning, and no chosen term is
            // left in the group.
            group.BestTerm = group.DiscountTerm = group.ProrateTerm = 0;
            fit.Cancelled = true;
            return fit;
        }
    }
    if (group.BestTerm == 0) return fit;  // no term at all
    const TRate& best = group.Term(group.BestTerm);
    // Both choices go on to divide by this term's price. An exact match only multiplies, so it is
    // not tested.
    if (choice != TFitChoice::None && best.TermRate <= Currency()) {
        fit.Warning = ZeroValueTermText(best.TermLength);
        return fit;
    }

    // The time of day is dropped so that the term is counted in whole days.
    const TDateTime from = DateOf(in.CalcDate);
    const std::int64_t sign = negative ? -1 : 1;
    if (group.DiscountTerm > 0) {
        fit.Expires = AddTerm(group, from, sign * best.TermLength);
        SplitIncome(best, in.Amount, fit);
        fit.Discount = count * group.UnderPayment;
        if (negative) fit.Discount = -fit.Discount;
    } else if (group.ProrateTerm > 0) {
        // The signed amount is divided again here because perCopy has lost its sign, and
        // ProratedExpiry needs it to count backwards.
        fit.Expires = ProratedExpiry(group, in, in.Amount / count, group.ProrateTerm, negative);
        SplitIncome(best, in.Amount, fit);
    } else {
        fit.Expires = AddTerm(group, from, sign * best.TermLength);
        // An exact match takes the term's own price and tax instead of a ratio: 2 copies of 16.50
        // plus 1.50 give 33.00 and 3.00, or the same figures below zero for a payment of -36.00.
        fit.Income = count * best.TermRate;
        fit.Tax = count * best.TermTax;
        if (negative && fit.Income > Currency()) {
            fit.Income = -fit.Income;
            fit.Tax = -fit.Tax;
        }
    }

    // An unreachable date is given one day more than the limit, so it ends in the same warning as
    // a term that is too long.
    const double days = fit.Expires == 0 ? kPaymentTermLimitDays + 1.0 : std::trunc(fit.Expires - from);
    if (days > kPaymentTermLimitDays || days < -kPaymentTermLimitDays) {
        fit.Warning = PaymentTermLimitText();
        // Only the date is cleared; income, tax and discount keep their values, so CanApply
        // decides whether the result may be used.
        fit.Expires = 0;
        return fit;
    }
    fit.Days = static_cast<int>(days);
    fit.Term = best;
    fit.CanApply = true;
    return fit;
}
