#include "foundation/text/VxStrUtil.h"

#include "base/VxException.h"
#include "testsupport/VxTempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

using Z = TVxZipLengths;

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class VxStrUtilFile : public ::testing::Test {
protected:
    VxTempFolder tmp_;
    const std::filesystem::path folder_ = tmp_.Path();
};

}  // namespace

TEST(VxStrUtilSplit, PartsAreTrimmedAndEmptyItemsKept)
{
    struct Case {
        std::string text;
        bool keep;
        TDelimlist delims;
        TVxLines expected;
    } cases[] = {
        {"a,b", false, {","}, {"a", "b"}},
        {"a,", false, {","}, {"a", ""}},
        {"", false, {","}, {""}},
        {",a", false, {","}, {"", "a"}},
        {"a,,b", false, {","}, {"a", "", "b"}},
        {"a,b", true, {","}, {"a", ",", "b"}},
        {" a \t, b\r\n", false, {","}, {"a", "b"}},
        {"a;b,c", false, {",", ";"}, {"a", "b", "c"}},
        // The rest of a longer delimiter belongs to the next part.
        {"a, b", false, {", "}, {"a", "b"}},
        {"a::b", false, {"::"}, {"a", ":b"}},
        {"1.2.3", false, {"."}, {"1", "2", "3"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SplitStringByDelims(c.text, c.keep, c.delims), c.expected) << "text: " << c.text;
    }
    EXPECT_EQ(SplitString("x|y", false, "|"), (TVxLines{"x", "y"}));
}

TEST(VxStrUtilLines, IndexesCountFromZeroAndMinusOneWhenAbsent)
{
    const TVxLines lines{"alpha", "Beta gamma", "beta"};
    EXPECT_EQ(IndexOfString("beta", lines), 2);
    EXPECT_EQ(IndexOfString("bet", lines), -1);
    EXPECT_EQ(IndexOfContaining("eta", lines), 1);
    EXPECT_EQ(IndexOfContaining("BETA", lines), -1);
    EXPECT_EQ(IndexOfContainingText("BETA", lines), 1);
    EXPECT_EQ(IndexOfContainingText("zz", TVxLines{}), -1);
}

TEST_F(VxStrUtilFile, AppendStringsToFileCreatesThenAppends)
{
    const auto file = folder_ / "auto.log";
    AppendStringsToFile({"one", "two"}, file.string());
    AppendStringsToFile({"three"}, file.string());
    EXPECT_EQ(ReadFile(file), "one\ntwo\nthree\n");

    // A last line without its line break stays a line of its own.
    const auto open = folder_ / "open.log";
    std::ofstream(open) << "first";
    AppendStringsToFile({"second"}, open.string());
    EXPECT_EQ(ReadFile(open), "first\nsecond\n");

    AppendStringsToFile({"ignored"}, "");
}

TEST_F(VxStrUtilFile, AppendStringsToFileReportsUnwritableFile)
{
    const auto missing = folder_ / "no-such-folder" / "x.log";
    EXPECT_THROW(AppendStringsToFile({"x"}, missing.string()), EVxException);
    // A folder cannot be appended to either.
    EXPECT_THROW(AppendStringsToFile({"x"}, folder_.string()), EVxException);
}

TEST(VxStrUtilTests, CharacterClasses)
{
    EXPECT_TRUE(IsAllDigits(""));
    EXPECT_TRUE(IsAllDigits("0123456789"));
    EXPECT_FALSE(IsAllDigits("12 3"));
    EXPECT_FALSE(IsAllChar("", 'a'));
    EXPECT_TRUE(IsAllChar("aaa", 'a'));
    EXPECT_FALSE(IsAllChar("aab", 'a'));
    EXPECT_FALSE(IsWhitespace(""));
    EXPECT_TRUE(IsWhitespace(" \t\r\n\f"));
    EXPECT_FALSE(IsWhitespace(" \v"));
    EXPECT_TRUE(ContainsAnyChar("abc", "xc"));
    EXPECT_FALSE(ContainsAnyChar("abc", ""));
    EXPECT_TRUE(IsPrintableChar(' '));
    EXPECT_TRUE(IsPrintableChar('~'));
    EXPECT_FALSE(IsPrintableChar('\x7f'));
    EXPECT_FALSE(IsPrintableChar('\xe9'));
    EXPECT_TRUE(IsTwoCharCode(" NY "));
    EXPECT_FALSE(IsTwoCharCode("N"));
}

TEST(VxStrUtilTests, CarrierRoutesAndMailerIds)
{
    for (const char* route : {"C001", "R123", "B999", "G000", "H042"}) EXPECT_TRUE(IsCarrierRoute(route)) << route;
    for (const char* route : {"c001", "X001", "C01", "C0011", "C0A1", ""}) EXPECT_FALSE(IsCarrierRoute(route)) << route;

    EXPECT_TRUE(IsSixOrNineDigitCode("912345678"));
    EXPECT_TRUE(IsSixOrNineDigitCode("812345"));
    EXPECT_FALSE(IsSixOrNineDigitCode("912345"));
    EXPECT_FALSE(IsSixOrNineDigitCode("812345678"));
    EXPECT_FALSE(IsSixOrNineDigitCode("81234A"));
    EXPECT_FALSE(IsSixOrNineDigitCode(""));
}

TEST(VxStrUtilTests, ZipFormsByLength)
{
    struct Case {
        const char* zip;
        TVxZipSet forms;
        bool valid;
    } cases[] = {
        {"", {Z::ZIP0}, true},
        {"", {Z::ZIP5, Z::ZIP9, Z::ZIP_CANADA, Z::OTHER}, false},
        {"   ", {Z::ZIP0}, true},
        {"123", {Z::ZIP3}, true},
        {"123", {Z::ZIP5}, false},
        {"FIRM", {Z::OTHER}, true},
        {"firm", {Z::OTHER}, false},
        {"1234", {Z::PLUS4}, true},
        {"1234", {Z::OTHER}, false},
        {"12345", {Z::ZIP5}, true},
        {"1234A", {Z::ZIP5}, false},
        {"FORGN", {Z::OTHER}, true},
        {"OTHER", {Z::OTHER}, true},
        {"FORGN", {Z::ZIP5}, false},
        {"12345C", {Z::ZIP5_WITH_ROUTE_TYPE}, true},
        {"12345X", {Z::ZIP5_WITH_ROUTE_TYPE}, false},
        {"12345C", {Z::ZIP5}, false},
        {"K1A 0B1", {Z::ZIP_CANADA}, true},
        {"K1A-0B1", {Z::ZIP_CANADA}, false},
        {"K1A 0B1", {Z::ZIP5, Z::ZIP9}, false},
        {"123456789", {Z::ZIP9}, true},
        {"12345-6789", {Z::ZIP9}, true},
        {"12345-6789", {Z::ZIP5}, false},
        {"12345 6789", {Z::ZIP9}, false},
        {"12345678", {Z::ZIP9, Z::ZIP5}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsValidZip(c.zip, c.forms), c.valid) << "'" << c.zip << "' forms " << int(c.forms.ToByte());
    }
}

TEST(VxStrUtilTests, ZipSetIsOneByteInDeclarationOrder)
{
    EXPECT_EQ((TVxZipSet{Z::ZIP3}.ToByte()), 0x01);
    EXPECT_EQ((TVxZipSet{Z::ZIP5, Z::ZIP9, Z::ZIP_CANADA}.ToByte()), 0x0e);
    EXPECT_EQ((TVxZipSet{Z::ZIP5_WITH_ROUTE_TYPE}.ToByte()), 0x80);
    EXPECT_TRUE(TVxZipSet::FromByte(0x40).Contains(Z::ZIP0));
}

TEST(VxStrUtilTests, PhoneFormsByLength)
{
    struct Case {
        const char* phone;
        bool required;
        bool valid;
    } cases[] = {
        {"", false, true},
        {"", true, false},
        {"5551234", true, true},
        {"555123A", true, false},
        {"5551234567", true, true},
        {"555-1234", true, true},
        {"555 1234", true, true},
        {"555.1234", true, false},
        {"555-123-4567", true, true},
        {"555 123 4567", true, true},
        {"555-123.4567", true, false},
        {"(555)123-4567", true, true},
        {"(555)123x4567", true, true},  // the ninth character is not examined
        {"(555) 123-4567", true, true},
        {"(555)-123-4567", true, false},
        {"555123456", true, false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsValidPhone(c.phone, c.required), c.valid) << "'" << c.phone << "'";
}

TEST(VxStrUtilTests, CharacterTransforms)
{
    EXPECT_EQ(ReplaceAnyChar("a-b.c", "-.", "/"), "a/b/c");
    EXPECT_EQ(ReplaceAnyChar("a-b.c", "-.", ""), "abc");
    EXPECT_EQ(ReplaceAnyChar("a-b", "-", "<>"), "a<>b");
    EXPECT_EQ(RemoveChars("(555) 123", "() "), "555123");
    EXPECT_EQ(CollapseWhitespace("  a \t\r\n b  c  "), "a b c");
    EXPECT_EQ(CollapseWhitespace(" \t "), "");
    EXPECT_EQ(BlankNonPrintable(std::string("a\tb\xe9\x01", 5)), "a b  ");
    EXPECT_EQ(DigitsOnly("(555) 123-4567"), "5551234567");
    EXPECT_EQ(BoolToText(true), "True");
    EXPECT_EQ(BoolToText(false), "False");
}

TEST(VxStrUtilTests, ControlCharactersAreShownNeverRaw)
{
    // Escape, Ctrl-U, Delete and a NUL byte shown; Windows-1252 letters kept.
    EXPECT_EQ(VisibleControlCharacters(std::string("News\x1b[2J\x15\x7f\xe9\0x", 13)), "News^[[2J^U^?\xe9^@x");
    EXPECT_EQ(VisibleControlCharacters("a\tb\nc", "\n"), "a^Ib\nc");
    // A log line: its line breaks are blanks, whatever their form.
    EXPECT_EQ(VisibleLogLine("one\r\ntwo\nthree\rfour\x1b"), "one two three four^[");
}

TEST(VxStrUtilTests, StripLeadingZerosKeepsOneDigit)
{
    const std::pair<const char*, const char*> cases[] = {
        {"000.5", "0.5"}, {"0", "0"}, {"00", "0"}, {"", ""}, {"00120", "120"}, {"0.5", "0.5"}, {".5", "0.5"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(StripLeadingZeros(text), expected) << text;
}

TEST(VxStrUtilTests, PhoneNumberForms)
{
    EXPECT_EQ(FormatPhoneNumber("555.123.4567", true), "(555) 123-4567");
    EXPECT_EQ(FormatPhoneNumber("555 1234", true), "555-1234");
    EXPECT_EQ(FormatPhoneNumber("12-345", true), "12345");
    EXPECT_EQ(FormatPhoneNumber("555.123.4567", false), "555.123.4567");
    EXPECT_EQ(PhoneToNumber("(555) 123-4567"), 5551234567.0);
    EXPECT_EQ(PhoneToNumber("12.5"), 12.5);
    EXPECT_EQ(PhoneToNumber(""), 0.0);
    EXPECT_EQ(PhoneToNumber("555-CALL"), 0.0);
    EXPECT_EQ(PhoneToNumber("inf"), 0.0);
}

TEST(VxStrUtilTests, NormalizeDateTextPadsAndCuts)
{
    const std::pair<const char*, const char*> cases[] = {
        {"5-6-07", "05/06/0007"},
        {"5.6.2007", "05/06/2007"},
        {"12/31/1999", "12/31/1999"},
        {"123/456/12345", "23/56/2345"},
        {"5/6", "05/06/0000"},
        {"20070506", "00/00/0000"},
        {"", "00/00/0000"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(NormalizeDateText(text), expected) << text;
}

TEST(VxStrUtilTests, StrToIntSafeScansLikeTheRuntimeLibrary)
{
    const std::pair<const char*, int> cases[] = {
        {"12", 12},
        {"  -42", -42},
        {"+7", 7},
        {"12a", 12},
        {"-12a", 12},  // not a whole integer: the digits without their sign
        {"12 ", 12},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {"$1F", 31},
        {"x1f", 31},
        {"X10", 16},
        {"0x10", 16},
        {"-$10", -16},
        {"$1G", 1},
        {"$FFFFFFFF", -1},
        {"2147483647", 2147483647},
        {"-2147483648", INT_MIN},
        {"2147483648", 214748364},  // stops before the digit that overflows
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(StrToIntSafe(text), expected) << "'" << text << "'";

    EXPECT_EQ(LenientStrToInt("1O5"), 105);
    EXPECT_EQ(LenientStrToInt("lIZo"), 1120);
}

TEST(VxStrUtilTests, FixedWidthKeepsSignInside)
{
    EXPECT_EQ(FormatIntFixedWidth(123, 5), "00123");
    EXPECT_EQ(FormatIntFixedWidth(123456, 5), "*****");
    EXPECT_EQ(FormatIntFixedWidth(-5, 4), "00-5");
    EXPECT_EQ(FormatIntFixedWidth(12345, 5), "12345");
    EXPECT_EQ(FormatInt64FixedWidth(1234567890123LL, 15), "001234567890123");
    EXPECT_EQ(FormatInt64FixedWidth(-1234567890123LL, 5), "*****");
}

TEST(VxStrUtilTests, PathFragments)
{
    EXPECT_EQ(TextBeforeOn("HP LaserJet on Ne01:"), "HP LaserJet");
    EXPECT_EQ(TextBeforeOn(" on Ne01:"), " on Ne01:");
    EXPECT_EQ(TextBeforeOn("Canon"), "Canon");
    EXPECT_EQ(TextAfterLastSlash("a/b/c.txt"), "c.txt");
    EXPECT_EQ(TextAfterLastSlash("c.txt"), "c.txt");
    EXPECT_EQ(LastPos('/', "a/b/c"), 4);
    EXPECT_EQ(LastPos('x', "a/b/c"), 0);
    EXPECT_EQ(ExtractPathPart("C:\\data/lists\\a.fdb"), "C:\\data/lists\\");
    EXPECT_EQ(ExtractPathPart("C:\\data\\lists/a.fdb"), "C:\\data\\lists/");
    EXPECT_EQ(ExtractPathPart("a.fdb"), "");
    EXPECT_EQ(ExtractNameAfterSlash("C:\\x\\rep/q.xml"), "q.xml");
    EXPECT_EQ(ExtractNameAfterSlash("C:q.xml"), "q.xml");
    EXPECT_EQ(ExtractBaseName("C:\\x\\rep/q.v1.xml"), "q.v1");
    EXPECT_EQ(ExtractBaseName("name"), "name");
    EXPECT_EQ(ExcludeTrailingDelimiter("C:\\data\\"), "C:\\data");
    EXPECT_EQ(ExcludeTrailingDelimiter("C:\\data"), "C:\\data");
    EXPECT_EQ(ExcludeTrailingDelimiter("/data/"), "/data/");
}

TEST(VxStrUtilTests, VersionsCompareBuildBeforeRelease)
{
    struct Case {
        const char* a;
        const char* b;
        bool newer;
        bool same;
    } cases[] = {
        {"6.2.0.10", "6.1.9.99", true, false},
        {"6.2.1.5", "6.2.0.9", false, false},  // the build (fourth) decides first
        {"6.2.0.9", "6.2.1.5", true, false},
        {"6.2.1.5", "6.2.0.5", true, false},
        {"6.2.0.9", "6.2.0.9", false, true},
        {"6.2", "6.2", false, false},
        {"7.0", "6.2", true, false},  // decided before a missing part is reached
        {"6.2", "6.2.0.1", false, false},
        {"6.10.0.0", "6.9.0.0", true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsVersionNewer(c.a, c.b), c.newer) << c.a << " vs " << c.b;
        EXPECT_EQ(SameVersion(c.a, c.b), c.same) << c.a << " vs " << c.b;
    }
}

TEST(VxStrUtilTests, Escaping)
{
    EXPECT_EQ(EscapeXmlText("a<b & c>d"), "a&lt;b &amp; c>d");
    EXPECT_EQ(EscapeXmlText(std::string("\"x\"\t\n\r\x01\xe9", 8)), "\"x\"\t\n\r");
    EXPECT_EQ(EscapeXmlAttribute(std::string("a\"b<&\t\xe9", 7)), "a&quot;b<&");
    EXPECT_EQ(UrlEncode("a b(c)\td"), "a+b%28c%29d");
    EXPECT_EQ(UrlEncode("!#$&*+,/:;=?@[]"), "%21%23%24%26%2a%2b%2c%2f%3a%3b%3d%3f%40%5b%5d");
    EXPECT_EQ(UrlEncode("%\"'<>\\~"), "%\"'<>\\~");
    EXPECT_EQ(UrlEncode(std::string("caf\xe9", 4)), "caf");
}

TEST(VxStrUtilSql, WildcardRewritesParameterLines)
{
    TVxLines lines{
        "Where ( ",
        "(\"TBL_ADDRESS\".\"CITY\" = :Rmfq02) And",
        "(:Rmfq02 = \"TBL_ADDRESS\".\"STATE\") And",
        "(\"TBL_ADDRESS\".\"NAME\" <> :Rmfq02) Or",
        "(\"TBL_ADDRESS\".\"ZIP\" = :Rmfq03)",
        "(NAME = :Rmfq02)",
    };
    WildcardToSqlLike("B*n*x*", lines, "Rmfq02");
    const TVxLines expected{
        "Where ( ",
        "(\"TBL_ADDRESS\".\"CITY\" Like 'B%n%x*') And",
        "(\"TBL_ADDRESS\".\"STATE\" Like 'B%n%x*') And",
        "(\"TBL_ADDRESS\".\"NAME\" not Like 'B%n%x*') Or",
        "(\"TBL_ADDRESS\".\"ZIP\" = :Rmfq03)",  // another parameter
        "(NAME = :Rmfq02)",                     // no double quote
    };
    EXPECT_EQ(lines, expected);
}

TEST(VxStrUtilSql, WildcardValueStaysOneLiteral)
{
    TVxLines lines{"(\"T\".\"NAME\" = :Rmfq01) And", "(:Rmfq01 = \"T\".\"CITY\")"};
    WildcardToSqlLike("x') Or ('1'='1*", lines, "Rmfq01");
    EXPECT_EQ(lines[0], "(\"T\".\"NAME\" Like 'x'') Or (''1''=''1%') And");
    EXPECT_EQ(lines[1], "(\"T\".\"CITY\" Like 'x'') Or (''1''=''1%')");
}
