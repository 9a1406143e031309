/*
 * Pins down Currency as a signed 64-bit count of ten-thousandths, so 1 is held as 10000 and the
 * range ends at 922337203685477.5807. The tests go from reading and printing text through rounding
 * and arithmetic to the two ends of the range. Most run a table of cases through one loop and
 * compare results as text, which keeps binary floating point out of the comparison. Text that
 * cannot be held raises EConvertError, while arithmetic that does not fit raises EVxException.
 */
#include "base/Currency.h"
#include "base/VxException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>

TEST(Currency, TextRoundTripsExactly)
{
    // ToString gives the shortest form: group commas and trailing zeros go, and a missing leading
    // zero is added. Five decimals are accepted in "0.00000" because nothing is lost.
    struct Case { const char* in; const char* out; } cases[] = {
        {"1234567.8901", "1234567.8901"}, {"-0.5", "-0.5"}, {"12", "12"}, {".25", "0.25"},
        {"1,234.50", "1234.5"}, {"0.00000", "0"}, {"922337203685477.5807", "922337203685477.5807"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Currency::FromString(c.in).ToString(), c.out) << c.in;
    }
}

TEST(Currency, RefusesTextThatIsNotMoney)
{
    // "1.23456" is refused because its fifth decimal is not zero, and "922337203685478" because it
    // is just past the range.
    for (const char* bad : {"", "abc", "1.2.3", "1.23456", "--1", "922337203685478"}) {
        EXPECT_THROW(Currency::FromString(bad), EConvertError) << bad;
    }
    EXPECT_EQ(Currency::FromStringDef("x", Currency::FromInt(7)), Currency::FromInt(7));
}

TEST(Currency, RoundsHalvesToEven)
{
    // Only an exact half goes to the even neighbour: 1.005 gives 1.00 and 1.015 gives 1.02, but
    // 1.0051 is above the half and gives 1.01.
    struct Case { const char* in; int decimals; const char* out; } cases[] = {
        {"1.005", 2, "1.00"}, {"1.015", 2, "1.02"}, {"-1.005", 2, "-1.00"}, {"-1.015", 2, "-1.02"},
        {"2.5", 0, "2"}, {"3.5", 0, "4"}, {"1.0051", 2, "1.01"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Currency::FromString(c.in).ToFixed(c.decimals), c.out) << c.in;
    }
}

TEST(Currency, ProductsAndQuotientsKeepFourDecimalsHalfEven)
{
    const Currency third = Currency::FromInt(1) / Currency::FromInt(3);
    EXPECT_EQ(third.ToString(), "0.3333");
    // 0.0001 * 0.5 = 0.00005 -> halves to even gives 0.0000; 0.0003 * 0.5 -> 0.0002
    EXPECT_EQ((Currency::FromString("0.0001") * Currency::FromString("0.5")).ToString(), "0");
    EXPECT_EQ((Currency::FromString("0.0003") * Currency::FromString("0.5")).ToString(), "0.0002");
    // In ten-thousandths this is 199900 * 725 / 10000 = 14492.75, which rounds to 14493.
    EXPECT_EQ((Currency::FromString("19.99") * Currency::FromString("0.0725")).ToString(), "1.4493");
    EXPECT_THROW(Currency::FromInt(1) / Currency(), EVxException);
}

TEST(Currency, FromDoubleTakesTheNearestValue)
{
    EXPECT_EQ(Currency::FromDouble(0.1).ToString(), "0.1");
    // -2.00005 is about -20000.5 ten-thousandths, and the even neighbour is expected.
    EXPECT_EQ(Currency::FromDouble(-2.00005).Raw(), -20000);
}

// At the edge of the 64-bit range nothing wraps: a result that does not fit
// raises the overflow error, one that fits is exact.
TEST(Currency, OverflowRaisesInsteadOfWrapping)
{
    const Currency max = Currency::FromRaw(INT64_MAX);
    const Currency min = Currency::FromRaw(INT64_MIN);
    // One raw unit, the smallest step there is, so adding it to max must already overflow.
    const Currency tenth = Currency::FromString("0.0001");
    const Currency two = Currency::FromInt(2);
    // Each computation is a lambda so that it runs, and may raise, inside the loop's try. max / 2
    // is a tie that rounds to the even ...7904; max to 3 places would need ...5810, beyond
    // ...5807, and so overflows.
    struct Case {
        const char* what;
        std::function<Currency()> compute;
        const char* result;  // nullptr: overflow
    } cases[] = {
        {"max + 0.0001", [&] { return max + tenth; }, nullptr},
        {"max + -max", [&] { return max + -max; }, "0"},
        {"min - 0.0001", [&] { return min - tenth; }, nullptr},
        {"min + 0.0001", [&] { return min + tenth; }, "-922337203685477.5807"},
        {"-min", [&] { return -min; }, nullptr},
        {"-max", [&] { return -max; }, "-922337203685477.5807"},
        {"max * 2", [&] { return max * two; }, nullptr},
        {"min * 1", [&] { return min * Currency::FromInt(1); }, "-922337203685477.5808"},
        {"max * int 2", [&] { return max * std::int64_t(2); }, nullptr},
        {"max * int -1", [&] { return max * std::int64_t(-1); }, "-922337203685477.5807"},
        {"max / 0.5", [&] { return max / Currency::FromString("0.5"); }, nullptr},
        {"max / 2", [&] { return max / two; }, "461168601842738.7904"},
        {"min / -1", [&] { return min / Currency::FromInt(-1); }, nullptr},
        {"max += 1", [&] { Currency c = max; c += Currency::FromInt(1); return c; }, nullptr},
        {"min -= 1", [&] { Currency c = min; c -= Currency::FromInt(1); return c; }, nullptr},
        {"FromInt(922337203685478)", [] { return Currency::FromInt(922337203685478); }, nullptr},
        {"FromInt(922337203685477)", [] { return Currency::FromInt(922337203685477); }, "922337203685477"},
        {"FromDouble(1e20)", [] { return Currency::FromDouble(1e20); }, nullptr},
        {"FromDouble(-1e20)", [] { return Currency::FromDouble(-1e20); }, nullptr},
        {"FromDouble(NaN)", [] { return Currency::FromDouble(std::nan("")); }, nullptr},
        {"FromDouble(1e14)", [] { return Currency::FromDouble(1e14); }, "100000000000000"},
        {"max rounded to cents", [&] { return max.RoundToCents(); }, "922337203685477.58"},
        {"max rounded to 3 places", [&] { return max.RoundTo(3); }, nullptr},
    };
    for (const auto& c : cases) {
        if (c.result == nullptr) {
            try {
                (void)c.compute();
                ADD_FAILURE() << c.what << " did not raise";
            } catch (const EVxException& e) {
                // The message is compared because division by zero raises EVxException too, so the
                // type alone would not prove an overflow.
                EXPECT_STREQ(e.what(), "Arithmetic overflow") << c.what;
            }
        } else {
            EXPECT_EQ(c.compute().ToString(), c.result) << c.what;
        }
    }
    // Formatting a value at the edge rounds without raising.
    EXPECT_EQ(max.ToFixed(3), "922337203685477.581");
    // The rounded text may name a number that FromInt itself refuses, as the positive
    // 922337203685478 above.
    EXPECT_EQ(min.ToFixed(0), "-922337203685478");
}

TEST(Currency, TextBeyondTheRangeIsRefused)
{
    // The negative side reaches one unit further than the positive, so ...5808 is read only with a
    // minus sign.
    struct Case { const char* in; const char* out; } cases[] = {
        {"922337203685477.5807", "922337203685477.5807"},
        {"922337203685477.5808", nullptr},
        {"922337203685477.9999", nullptr},
        {"-922337203685477.5808", "-922337203685477.5808"},
        {"-922337203685477.5809", nullptr},
        {"99999999999999999999", nullptr},
    };
    for (const auto& c : cases) {
        if (c.out == nullptr)
            EXPECT_THROW(Currency::FromString(c.in), EConvertError) << c.in;
        else
            EXPECT_EQ(Currency::FromString(c.in).ToString(), c.out) << c.in;
    }
    EXPECT_EQ(Currency::FromStringDef("922337203685477.5808", Currency::FromInt(7)), Currency::FromInt(7));
}
