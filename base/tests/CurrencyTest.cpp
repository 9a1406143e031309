#include "base/Currency.h"
#include "base/VxException.h"

#include <gtest/gtest.h>

TEST(Currency, TextRoundTripsExactly)
{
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
    for (const char* bad : {"", "abc", "1.2.3", "1.23456", "--1", "922337203685478"}) {
        EXPECT_THROW(Currency::FromString(bad), EConvertError) << bad;
    }
    EXPECT_EQ(Currency::FromStringDef("x", Currency::FromInt(7)), Currency::FromInt(7));
}

TEST(Currency, RoundsHalvesToEven)
{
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
    EXPECT_EQ((Currency::FromString("19.99") * Currency::FromString("0.0725")).ToString(), "1.4493");
    EXPECT_THROW(Currency::FromInt(1) / Currency(), EVxException);
}

TEST(Currency, FromDoubleTakesTheNearestValue)
{
    EXPECT_EQ(Currency::FromDouble(0.1).ToString(), "0.1");
    EXPECT_EQ(Currency::FromDouble(-2.00005).Raw(), -20000);
}
