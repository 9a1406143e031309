// Runtime semantics the engine relies on: short strings, copies, number
// reading, rounding and "%u".
#include <gtest/gtest.h>

#include "presort/core/VxRuntime.h"

using namespace vxrt;

TEST(Runtime, ShortStringsKeepTheirFirstCharacters) {
    ShortString<5> s = "1234567";
    // The type holds five characters, so the sixth and seventh are dropped without an error.
    EXPECT_EQ(s.View(), "12345");
    s = "ab";
    EXPECT_EQ(s.Length(), 2u);
    // Position 3 held a digit of the earlier text; after the shorter assignment it reads as a null
    // character, not as a leftover.
    EXPECT_EQ(s.At(3), '\0');
    EXPECT_LT(ShortString<5>("ab"), ShortString<5>("abc"));  // a prefix sorts first
}

TEST(Runtime, CopyNeverRunsOffTheText) {
    // Positions count from 1: position 4 of "hello" is the second l, so a count of 10 yields just
    // "lo". Position 0 starts at the first character too.
    EXPECT_EQ(Copy("hello", 0, 2), "he");
    EXPECT_EQ(Copy("hello", 4, 10), "lo");
    EXPECT_EQ(Copy("hello", 6, 1), "");
    EXPECT_EQ(Copy("hello", 2, -1), "");
    EXPECT_EQ(Columns("abc", 2, 9), "bc");
    EXPECT_EQ(ColumnChar("abc", 4), ' ');
}

TEST(Runtime, StrictAndLenientIntegers) {
    struct Case {
        const char* text;
        bool ok;
        int value;
    } cases[] = {{"12", true, 12},   {"  12", true, 12},  {"12 ", false, 0}, {"-0042", true, -42},
                 {"$1F", true, 31},  {"", false, 0},      {"1 2", false, 0}, {"2147483648", false, 0},
                 {"0012", true, 12}, {"12AB", false, 0}};
    for (const Case& c : cases) {
        std::int32_t v = 0;
        EXPECT_EQ(TryStrToInt(c.text, v), c.ok) << c.text;
        if (c.ok) EXPECT_EQ(v, c.value) << c.text;
        else EXPECT_THROW(StrToInt(c.text), EConvertError) << c.text;
        // The safe reader answers 0 for refused text, so its result alone cannot tell "12 " from a
        // real zero.
        EXPECT_EQ(StrToIntSafe(c.text), c.ok ? c.value : 0);
    }
    EXPECT_DOUBLE_EQ(StrToFloat(" 0.4 "), 0.4);
    EXPECT_THROW(StrToFloat("0,4"), EConvertError);
    EXPECT_THROW(StrToFloat("nan"), EConvertError);
}

TEST(Runtime, RoundingAndFormatting) {
    // A half goes to the even neighbour, so 2.5 falls to 2 and 3.5 rises to 4.
    EXPECT_EQ(Round(2.5L), 2);
    EXPECT_EQ(Round(3.5L), 4);
    EXPECT_EQ(Round(-2.5L), -2);
    EXPECT_EQ(Trunc(-2.7L), -2);
    EXPECT_EQ(Round(Quotient(20, 0.4L)), 50);
    // -1 prints as its unsigned 32-bit reading, 2^32 - 1, while -2^32 below is refused.
    EXPECT_EQ(FormatU(-1), "4294967295");
    EXPECT_EQ(FormatU(7, 4), "   7");
    EXPECT_EQ(FormatU(7, 6, 6), "000007");
    // A 64-bit value keeps every digit: two serials never print alike.
    EXPECT_EQ(FormatU(104294967296, 12, 12), "104294967296");
    EXPECT_EQ(FormatU(100000000000, 12, 12), "100000000000");
    EXPECT_THROW(FormatU(-4294967296LL), EConvertError);
    EXPECT_GT(StrToDateLenient("07/12/2026"), StrToDateLenient("2026-07-11"));
    EXPECT_EQ(StrToDateLenient("not a date"), 0);
}
