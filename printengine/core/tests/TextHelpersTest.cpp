// Text and number helpers: conversions, file reading, replacement, padding,
// the rotating substring buffer and the arithmetic evaluator.
#include "printengine/core/TextHelpers.h"
#include "testsupport/VxTempFolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

// Pins down the exact results of the small text and number helpers, above all for odd input. Most
// cases are tables or direct calls on fixed values; file reading works on a real file in a
// temporary folder. The helpers tested here answer bad input with a fallback value, such as 0 or
// an empty text, instead of an error. Only the rotating buffer test depends on call order, since
// its slots are shared between calls.
TEST(TextHelpers, ParseBoolAcceptsExactlyThreeTexts)
{
    for (const char* yes : {"1", "yes", "true"})
        EXPECT_TRUE(parseBool(yes)) << yes;
    for (const char* no : {"", "0", "Yes", "TRUE", " 1", "1 ", "no", "truex"})
        EXPECT_FALSE(parseBool(no)) << no;
}

TEST(TextHelpers, NumbersFollowStrtolAndStrtod)
{
    EXPECT_EQ(stringToInt("12abc"), 12);
    EXPECT_EQ(stringToInt("abc"), 0);
    EXPECT_EQ(stringToInt(" -7"), -7);
    EXPECT_EQ(stringToInt("+15"), 15);
    // Out-of-range values stop at the int limits. Where long has 64 bits, strtol alone would
    // return this number whole, so the limit must be applied to int.
    EXPECT_EQ(stringToInt("99999999999"), INT_MAX);
    EXPECT_EQ(stringToInt("-99999999999"), INT_MIN);
    EXPECT_DOUBLE_EQ(stringToDouble("2.5in"), 2.5);
    EXPECT_DOUBLE_EQ(stringToDouble(" -1.25e2"), -125.0);
    EXPECT_DOUBLE_EQ(stringToDouble("in"), 0.0);
}

TEST(TextHelpers, ReadFileTextReadsWholeFilesWithLineFeeds)
{
    namespace fs = std::filesystem;
    const VxTempFolder tmp;
    const fs::path dir = tmp.Path();
    std::string big(10000, 'x'); // more than two read blocks
    {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // it is read. Binary mode keeps the carriage returns exactly as written.
        std::ofstream(dir / "crlf.txt", std::ios::binary) << "one\r\ntwo\r\n\rthree\r" << big;
    }
    // Only a carriage return directly before a line feed is removed; the ones before "three" and
    // after it stay.
    EXPECT_EQ(readFileText((dir / "crlf.txt").string()), "one\ntwo\n\rthree\r" + big);
    EXPECT_EQ(readFileText((dir / "missing.txt").string()), "");
}

TEST(TextHelpers, ReplaceAllDoesNotRescanItsReplacement)
{
    struct Case {
        std::string text, search, replacement, expected;
    };
    const Case cases[] = {
        {"aaa", "a", "aa", "aaaaaa"},
        {"A1B1C", "1", "", "ABC"},
        {"ATDF", "A", "1", "1TDF"},
        {"abcabc", "bc", "x", "axax"},
        {"abc", "", "x", "abc"},
    };
    // Taken by copy, because replaceAll changes its text in place and the table is const.
    for (Case c : cases) {
        replaceAll(c.text, c.search, c.replacement);
        EXPECT_EQ(c.text, c.expected);
    }
}

TEST(TextHelpers, ToUpperCaseTouchesOnlyAsciiLetters)
{
    // 0xE9 is an accented small letter in Windows-1252; it must come through unchanged.
    EXPECT_EQ(toUpperCase("abc Z1-\xe9"), "ABC Z1-\xe9");
}

TEST(TextHelpers, ZeroPaddedInt)
{
    EXPECT_EQ(zeroPaddedInt(42, 5), "00042");
    EXPECT_EQ(zeroPaddedInt(42, 0), "42");
    EXPECT_EQ(zeroPaddedInt(123456, 3), "123456");
    // Zeros go in front of the whole number text, sign included: "-5" padded to 4 gives "00-5".
    EXPECT_EQ(zeroPaddedInt(-5, 4), "00-5");
    // The width is capped at 32 characters, so asking for 40 gives 31 zeros and the digit.
    EXPECT_EQ(zeroPaddedInt(7, 40), std::string(31, '0') + "7");
    EXPECT_EQ(zeroPaddedInt(INT_MIN, 0), "-2147483648");
}

TEST(TextHelpers, MidToBufferCopiesIntoRotatingSlots)
{
    EXPECT_STREQ(midToBuffer("ABC", 2, 1), "B");
    EXPECT_STREQ(midToBuffer("ABC", 2, 10), "BC");
    EXPECT_STREQ(midToBuffer("ABC", 3, 1), "C");
    EXPECT_STREQ(midToBuffer("ABC", 4, 1), "");
    EXPECT_STREQ(midToBuffer("", 1, 1), "");
    std::string longText(300, 'x');
    // One slot holds at most 256 characters of text; longer requests are cut.
    EXPECT_EQ(std::strlen(midToBuffer(longText.c_str(), 1, 1000)), 256u);

    const char* first = midToBuffer("first", 1, 5);
    // With the first call, these 63 fill all 64 slots, so the next call lands on the first slot
    // again, wherever the rotation stood before.
    for (int i = 0; i < 63; ++i)
        midToBuffer("other", 1, 5);
    EXPECT_STREQ(first, "first"); // 63 later calls leave it alone
    const char* reused = midToBuffer("65th", 1, 4);
    EXPECT_EQ(reused, first);
    EXPECT_STREQ(first, "65th");
}

TEST(TextHelpers, FirstCharCodeIsUnsigned)
{
    EXPECT_EQ(firstCharCode("A"), 65);
    // As a signed char this byte would be -50; the result must be 206.
    EXPECT_EQ(firstCharCode("\xce"), 206);
    EXPECT_EQ(firstCharCode(""), 0);
}

TEST(TextHelpers, EvaluateArithmetic)
{
    struct Case {
        const char* expression;
        double value;
    };
    // Division by zero gives 0, and letters are skipped, so "1e-5" is 1 - 5 = -4 and not an
    // exponent. Operators of equal rank work from the left: 8-2-1 is 5. Unbalanced brackets still
    // return a number.
    const Case cases[] = {
        {"1+2*3", 7},     {"(1+2)*3", 9},    {"10/0", 0},         {"8-2-1", 5},
        {"8/2/2", 2},     {"2*(3+4)-5", 9},  {"", 0},             {"abc", 0},
        {"-5", -5},       {"-(2+3)", -5},    {"2*-3", -3},        {"1e-5", -4},
        {" 2 + 3 ", 5},   {"((2))", 2},      {"2.5*4", 10},       {"7-(3-1)", 5},
        {"(1+2", 2},      {"(", 0},          {"1+2)", 1},         {"12/4*3", 9},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(evaluateArithmetic(c.expression), c.value) << '"' << c.expression << '"';
}
