// The rounding rules of payments and income, each on its own table with ties.
#include "subscribers/rates/VxMoneyRounding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the rounding rules against tables of input and expected output, most tellingly at exact
// halves, where the rules part ways. Amounts are written as text and converted by this helper, so
// a decimal tie such as 0.125 is not blurred by binary fractions. Rules that take a double are
// given ties that binary holds exactly, such as 2.5 or 1/32.
Currency C(const char* text) { return Currency::FromString(text); }

struct TCurrencyCase {
    const char* In;
    const char* Out;
};

// Takes the rule as a function pointer, so one loop serves the rules that map Currency to
// Currency; the input is printed on failure.
void ExpectEach(Currency (*rule)(Currency), const std::vector<TCurrencyCase>& cases)
{
    for (const auto& c : cases) EXPECT_EQ(rule(C(c.In)), C(c.Out)) << c.In;
}

TEST(MoneyRoundingTest, FourDecimalsHalvesToEven)
{
    struct TCase {
        double In;
        const char* Out;
    };
    for (const TCase& c : std::vector<TCase> {{0.14285714, "0.1429"},
                                              {0.03125, "0.0312"},  // 1/32: an exact tie
                                              {0.09375, "0.0938"},  // 3/32
                                              {-0.14285714, "-0.1429"},
                                              {52.0 / 364.0 * 100, "14.2857"}})
        EXPECT_EQ(RoundToFourDecimals(c.In), C(c.Out)) << c.In;
}

TEST(MoneyRoundingTest, CentsByPatternHalvesAwayFromZero)
{
    ExpectEach(RoundCentsByPattern, {{"14.2857", "14.29"},
                                     {"0.125", "0.13"},
                                     {"0.135", "0.14"},
                                     {"-0.125", "-0.13"},
                                     {"0.1249", "0.12"},
                                     {"60", "60"}});
}

TEST(MoneyRoundingTest, WholeDaysByPatternHalvesAwayFromZero)
{
    for (const auto& [in, out] : std::vector<std::pair<const char*, long>> {
             {"2.5", 3}, {"3.5", 4}, {"-2.5", -3}, {"2.4999", 2}, {"0", 0}})
        EXPECT_EQ(RoundWholeDaysByPattern(C(in)), out) << in;
}

TEST(MoneyRoundingTest, DistrictTaxCentsHalvesToEven)
{
    // 0.525 goes down to 52 cents and 0.535 up to 54, the even neighbour both times.
    ExpectEach(RoundDistrictTaxCents, {{"0.525", "0.52"}, {"0.535", "0.54"}, {"0.8642", "0.86"}, {"-0.525", "-0.52"}});
}

TEST(MoneyRoundingTest, CountsHalvesToEven)
{
    for (const auto& [in, out] :
         std::vector<std::pair<double, long>> {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {12.1667, 12}, {364.0 / 30, 12}})
        EXPECT_EQ(RoundCountHalfEven(in), out) << in;
    // A count too large for the result must throw, not wrap round to a wrong number.
    EXPECT_ANY_THROW(RoundCountHalfEven(1e12));
}

TEST(MoneyRoundingTest, RefundCentsHalvesUp)
{
    // Halves go towards the larger value, so -0.125 becomes -0.12 where RoundCentsByPattern gives
    // -0.13.
    ExpectEach(RoundRefundCents, {{"0.125", "0.13"}, {"0.135", "0.14"}, {"-0.125", "-0.12"}, {"9.5238", "9.52"}});
}

}  // namespace
