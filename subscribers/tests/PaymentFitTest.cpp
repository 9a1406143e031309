// The payment fit on a rate of 6 months at 10.00, 12 at 18.00 and 24 at
// 32.00, calculated on 01/15/2024, and on a weekly rate.
#include "subscribers/rates/VxPaymentFit.h"

#include "foundation/text/VxDateTime.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// Tests FitPaymentToRate, which turns an amount, a number of copies and a rate into an expiration,
// income, tax and discount, with no database involved. An exact price gives its term; for an
// amount in between, the Ask callback or a remembered choice decides whether to prorate or to
// discount, and without a callback the fit prorates. The remembered choice is passed by reference
// and outlives a call, so a test that expects a question starts with None. Refusals come back as
// CanApply false, with or without a warning.
Currency C(const char* text) { return Currency::FromString(text); }

// Longer terms cost less per month, so the term a payment is prorated on changes the resulting
// date. Terms are numbered from 1, and each is given as number, name, length, price and tax.
TRateGroup MonthlyRate()
{
    TRateGroup group;
    group.RateID = 1;
    group.RateName = "Standard";
    group.RateTypeID = kSubscriptionRate;
    group.Term(1) = {1, "6 Months", 6, C("10.00"), C("0")};
    group.Term(2) = {2, "1 Year", 12, C("18.00"), C("0")};
    group.Term(3) = {3, "2 Years", 24, C("32.00"), C("0")};
    return group;
}

// The amount is the whole payment for all copies, not the price of one. Ask stays unset, so
// without further setup the input is a headless posting.
TPaymentFitInput Input(const char* amount, std::int64_t count = 1, TRateGroup group = MonthlyRate())
{
    TPaymentFitInput in;
    in.Amount = C(amount);
    in.FirmCount = count;
    in.CalcDate = EncodeDate(2024, 1, 15);
    in.Group = std::move(group);
    return in;
}

// One payment with its expected fit. The discount carries the sign of the payment, and TermNumber
// is the term the fit settled on.
struct TGolden {
    const char* Amount;
    std::int64_t Count;
    std::optional<TProrateOrDiscountChoice> Answer;  // none: a headless posting
    const char* Expires;
    const char* Income;
    const char* Discount;
    int TermNumber;
};

TEST(PaymentFitTest, GoldenTable)
{
    using enum TProrateOrDiscountChoice;
    // 14.00 prorated on the 6 month term buys 14 ÷ 10 × 6 = 8.4 months: eight months lead to
    // 09/15/2024 and the rest adds 12 days. 40.00 is prorated on the 24 month term, 40 ÷ 32 × 24 =
    // 30 months. Discounted, 14.00 buys the full year with 4.00 let off. Negative amounts run the
    // same way backwards in time.
    const std::vector<TGolden> cases = {
        {"18.00", 1, DiscountButton, "01/15/2025", "18", "0", 2},   // exact: nothing asked
        {"14.00", 1, DiscountButton, "01/15/2025", "14", "4", 2},
        {"14.00", 1, ProrateButton, "09/27/2024", "14", "0", 1},
        {"14.00", 1, std::nullopt, "09/27/2024", "14", "0", 1},
        {"5.00", 1, ProrateButton, "04/15/2024", "5", "0", 1},
        {"40.00", 1, ProrateButton, "07/15/2026", "40", "0", 3},
        {"-18.00", 1, std::nullopt, "01/15/2023", "-18", "0", 2},
        {"54.00", 3, std::nullopt, "01/15/2025", "54", "0", 2},
        {"-14.00", 1, DiscountButton, "01/15/2023", "-14", "-4", 2},
    };
    for (const TGolden& g : cases) {
        TPaymentFitInput in = Input(g.Amount, g.Count);
        int asked = 0;
        // The callback is set only when the case has an answer; its absence is what makes the fit
        // headless.
        if (g.Answer) in.Ask = [&](Currency, Currency) { ++asked; return *g.Answer; };
        TFitChoice remembered = TFitChoice::None;
        const TPaymentFit fit = FitPaymentToRate(in, remembered);
        SCOPED_TRACE(g.Amount);
        ASSERT_TRUE(fit.CanApply) << fit.Warning;
        EXPECT_EQ(DateToStrUS(fit.Expires), g.Expires);
        // Days must agree with the dates, since both are handed on.
        EXPECT_EQ(fit.Days, static_cast<int>(fit.Expires - in.CalcDate));
        EXPECT_EQ(fit.Income, C(g.Income));
        EXPECT_EQ(fit.Tax, Currency());
        EXPECT_EQ(fit.Discount, C(g.Discount));
        EXPECT_EQ(fit.Term.TermNumber, g.TermNumber);
        // The fit returns the term at its list price, even when the payment was prorated or
        // discounted.
        EXPECT_EQ(fit.Term.TermRate, MonthlyRate().Term(g.TermNumber).TermRate);
    }
}

TEST(PaymentFitTest, QuestionShowsTheWholePaymentsAmountsAndIsRemembered)
{
    std::vector<std::pair<Currency, Currency>> asked;
    // Each copy is 4.00 above the 6 month price and 4.00 below the yearly one; times three copies,
    // the question shows 12.00 both ways.
    TPaymentFitInput in = Input("42.00", 3);  // 14.00 a copy
    in.Ask = [&](Currency over, Currency under) {
        asked.emplace_back(over, under);
        return TProrateOrDiscountChoice::DiscountButton;
    };
    TFitChoice remembered = TFitChoice::None;
    EXPECT_EQ(FitPaymentToRate(in, remembered).Discount, C("12.00"));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], std::make_pair(C("12.00"), C("12.00")));
    EXPECT_EQ(remembered, TFitChoice::Discount);
    // A new calculation date fits with the remembered choice, unasked.
    in.CalcDate = EncodeDate(2024, 2, 1);
    // The discounted year now runs from 02/01/2024, and the count below confirms that the question
    // did not come up again.
    EXPECT_EQ(DateToStrUS(FitPaymentToRate(in, remembered).Expires), "02/01/2025");
    EXPECT_EQ(asked.size(), 1u);

    // Above every price only a proration is offered; below the cheapest both.
    for (const auto& [amount, over, under] : std::vector<std::tuple<const char*, const char*, const char*>> {
             {"40.00", "8.00", "0"}, {"5.00", "5.00", "5.00"}}) {
        asked.clear();
        TPaymentFitInput more = Input(amount);
        // The copied callback still writes to the same list, which is why that list is cleared for
        // each amount.
        more.Ask = in.Ask;
        TFitChoice none = TFitChoice::None;
        FitPaymentToRate(more, none);
        ASSERT_EQ(asked.size(), 1u);
        // 40.00 is 8.00 over the dearest term, with no higher price to fall short of, hence 0.
        // 5.00 lies below the cheapest term, so all of it counts as over, and it is 5.00 short of
        // 10.00.
        EXPECT_EQ(asked[0], std::make_pair(C(over), C(under))) << amount;
    }
}

TEST(PaymentFitTest, HeadlessPostingProratesWhateverTheDialogRemembered)
{
    TFitChoice remembered = TFitChoice::Discount;
    // This input has no Ask, so the remembered discount is neither used nor changed; the dialog
    // finds its choice as it was.
    const TPaymentFit fit = FitPaymentToRate(Input("14.00"), remembered);
    EXPECT_EQ(DateToStrUS(fit.Expires), "09/27/2024");
    EXPECT_EQ(fit.Discount, Currency());
    EXPECT_EQ(remembered, TFitChoice::Discount);
}

TEST(PaymentFitTest, CancelFitsNothing)
{
    TPaymentFitInput in = Input("14.00");
    in.Ask = [](Currency, Currency) { return TProrateOrDiscountChoice::CancelButton; };
    TFitChoice remembered = TFitChoice::None;
    const TPaymentFit fit = FitPaymentToRate(in, remembered);
    // Cancelled tells a caller that the user backed out, apart from a refusal, which also leaves
    // CanApply false.
    EXPECT_TRUE(fit.Cancelled);
    EXPECT_FALSE(fit.CanApply);
}

TEST(PaymentFitTest, WeeklyRateProratesInWeeksAndDays)
{
    TRateGroup weekly;
    // With this set, the term length of 13 below counts weeks instead of months.
    weekly.TermsInWeeks = true;
    weekly.Term(1) = {1, "13 Weeks", 13, C("6.50"), C("0")};
    TFitChoice remembered = TFitChoice::None;
    const TPaymentFit fit = FitPaymentToRate(Input("8.00", 1, weekly), remembered);
    ASSERT_TRUE(fit.CanApply);
    // 6.50 for 13 weeks is 0.50 a week, so 8.00 buys 16 weeks.
    EXPECT_EQ(fit.Days, 112);
    // 7.25 is 14 weeks at 0.50 a week and half a week more: 3 days.
    EXPECT_EQ(FitPaymentToRate(Input("7.25", 1, weekly), remembered).Days, 14 * 7 + 3);
}

TEST(PaymentFitTest, TaxIsSplitByTheTermsOwnRatio)
{
    TRateGroup taxed = MonthlyRate();
    // The exact price of the year is now 18.00 + 1.26 = 19.26 a copy.
    taxed.Term(2).TermTax = C("1.26");  // 7 % of 18.00
    TFitChoice remembered = TFitChoice::None;
    const TPaymentFit between = FitPaymentToRate(Input("19.26", 2, taxed), remembered);
    // 9.63 a copy lies below the cheapest term: prorated on term 1, which has no tax.
    EXPECT_EQ(between.Income, C("19.26"));
    // 38.52 is two copies at 19.26, an exact match of the taxed year. Income and tax are given for
    // both copies, while the term keeps its tax per copy.
    const TPaymentFit year = FitPaymentToRate(Input("38.52", 2, taxed), remembered);
    EXPECT_EQ(year.Income, C("36.00"));
    EXPECT_EQ(year.Tax, C("2.52"));
    EXPECT_EQ(year.Term.TermTax, C("1.26"));
}

TEST(PaymentFitTest, Refusals)
{
    TFitChoice remembered = TFitChoice::None;
    // Beyond 32,000 days.
    const TPaymentFit huge = FitPaymentToRate(Input("1500.00"), remembered);  // 1,125 months
    EXPECT_FALSE(huge.CanApply);
    EXPECT_EQ(huge.Warning, "The Subscription Amount exceeds the payment term limit of 32,000 days.");
    // A far larger amount must end in the same orderly refusal, not in an overflow of the day
    // count.
    EXPECT_FALSE(FitPaymentToRate(Input("99999999.00"), remembered).CanApply);
    // A rate that is missing or has its tax and price swapped.
    TRateGroup missing;
    missing.Status = kRateNotFound;
    EXPECT_EQ(FitPaymentToRate(Input("18.00", 1, missing), remembered).Warning,
              "Unable to locate the subscriber's rate.");
    TRateGroup swapped = MonthlyRate();
    swapped.Status = kRateTaxSwapped;
    EXPECT_EQ(FitPaymentToRate(Input("18.00", 1, swapped), remembered).Warning,
              "The rate's amount and tax values appear to be swapped.");
    // A free term the payment would be prorated on.
    TRateGroup free = MonthlyRate();
    // 5.00 falls below the yearly price, so it would be prorated on this term, and a price of zero
    // gives nothing to divide by.
    free.Term(1).TermRate = C("0");
    free.Term(1).TermTax = C("0");
    EXPECT_EQ(FitPaymentToRate(Input("5.00", 1, free), remembered).Warning,
              "The term that best fits this payment (6 months) has a zero dollar value, which means that it cannot "
              "be used to apply payments.");
    // No amount, or no term at all: nothing to apply, nothing said.
    for (const TPaymentFit& fit : {FitPaymentToRate(Input("0"), remembered),
                                   FitPaymentToRate(Input("5.00", 1, TRateGroup {}), remembered)}) {
        EXPECT_FALSE(fit.CanApply);
        // An empty warning alone does not mean success; callers have to look at CanApply.
        EXPECT_TRUE(fit.Warning.empty());
    }
}

}  // namespace
