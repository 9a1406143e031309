// Bar-code font texts: Code 128 (set B and automatic sets), the mod-10 and
// POSTNET check digits, the POSTNET/PLANET and Interleaved 2 of 5 texts.
#include "printengine/core/BarcodeFontText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Codes = std::vector<int>;

Codes codesOf(const char* buffer)
{
    Codes codes;
    for (const char* p = buffer; *p; ++p)
        codes.push_back(static_cast<unsigned char>(*p));
    return codes;
}

Codes setB(const char* text)
{
    char out[512] = {};
    EXPECT_EQ(code128Text(text, out, sizeof out), 0);
    return codesOf(out);
}

Codes automatic(const char* text, bool escapes = false)
{
    char out[512] = {};
    EXPECT_EQ(code128AutoText(text, escapes ? &escapes : nullptr, out, sizeof out), 0);
    return codesOf(out);
}

} // namespace

TEST(Code128Text, EncodesInSetBWithCheckCharacter)
{
    EXPECT_EQ(setB("ABC"), (Codes{204, 65, 66, 67, 33, 206}));
    EXPECT_EQ(setB(" "), (Codes{204, 194, 33, 206}));
    EXPECT_EQ(setB("A B"), (Codes{204, 65, 194, 66, 65, 206})); // 104+33+0+34*3 = 239 -> 33
    EXPECT_EQ(setB("\x86"), (Codes{204, 134, 194, 206}));       // check value 0 -> 194
    EXPECT_EQ(setB("~"), (Codes{204, 126, 195, 206}));          // check value 95 -> 195
    EXPECT_EQ(setB("\xe9"), (Codes{204, 233, 63, 206}));        // 233 counts 133
}

TEST(Code128Text, RefusesWhatItCannotEncodeAndLeavesTheBufferAlone)
{
    char out[8];
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(code128Text(nullptr, out, sizeof out), 1);
    EXPECT_EQ(code128Text("", out, sizeof out), 1);
    EXPECT_EQ(code128AutoText(nullptr, nullptr, out, sizeof out), 1);
    EXPECT_EQ(code128AutoText("", nullptr, out, sizeof out), 1);
    // "ABCD" needs 7 bytes and a terminator: does not fit in 7
    EXPECT_EQ(code128Text("ABCD", out, 7), 1);
    EXPECT_EQ(code128AutoText("ABCD", nullptr, out, 7), 1);
    EXPECT_EQ(std::string(out, sizeof out), std::string(8, 'x'));
    EXPECT_EQ(code128Text("ABCD", out, 8), 0);
}

TEST(Code128AutoText, ChoosesSets)
{
    struct Case {
        const char* text;
        Codes codes;
    };
    const Case cases[] = {
        // 105 + 12 + 34*2 + 56*3 = 353 -> 44
        {"123456", {205, 44, 66, 88, 76, 206}},
        // pairs 12 and 34, then set B for the 5: 105+12+68+100*3+21*4 = 569 -> 54
        {"12345", {205, 44, 66, 200, 53, 86, 206}},
        // B for the first digit of an odd run, then C: 104+33+17*2+99*3+23*4+45*5 = 785 -> 64
        {"A12345", {204, 65, 49, 199, 55, 77, 96, 206}},
        // short digit runs stay in set B: 104+33+17*2+18*3 = 225 -> 19
        {"A12", {204, 65, 49, 50, 51, 206}},
        // control character: start A, written as code + 96; 103+73+33*2 = 242 -> 36
        {"\tA", {203, 105, 65, 68, 206}},
        // 00 is written as 194; 105+0+0 = 105 -> 2
        {"0000", {205, 194, 194, 34, 206}},
        // FNC1 in front of digits: start C, 202, pairs; 105+102+12*2+34*3 = 333 -> 24
        {"\xca" "1234", {205, 202, 44, 66, 56, 206}},
        // a lower-case letter in set A switches to B: 103+65+33*2+100*3+65*4 = 794 -> 73
        {"\x01" "Aa", {203, 97, 65, 200, 97, 105, 206}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(automatic(c.text), c.codes) << '"' << c.text << '"';
}

TEST(Code128AutoText, DropsCharactersWithoutSymbol)
{
    // 0xE9 has no symbol; a trailing FNC1 marker has nothing to mark
    EXPECT_EQ(automatic("A\xe9" "B"), automatic("AB"));
    EXPECT_EQ(automatic("AB\xca"), automatic("AB"));
}

TEST(Code128AutoText, EscapesOnlyWhenSwitchedOn)
{
    // ~~ is one ~; ~009 a tab; ~500 stays ordinary
    EXPECT_EQ(automatic("AB~~C", true), automatic("AB~C"));
    EXPECT_EQ(automatic("AB~009C", true), automatic("AB\tC"));
    EXPECT_EQ(automatic("AB~500C", true), automatic("AB~500C"));
    EXPECT_EQ(automatic("AB~~C"), automatic("AB~~C", false));
    EXPECT_NE(automatic("AB~~C"), automatic("AB~C"));
    // ~m05 inserts the mod-10 check digit of the five characters before it:
    // 12345 weighted 3,1,3,1,3 from the right gives 33 -> 7
    EXPECT_EQ(automatic("X12345~m05Y", true), automatic("X123457Y"));
    // only the digits among those characters count: 1245 -> 26 -> 4
    EXPECT_EQ(automatic("X12A45~m05Y", true), automatic("X12A454Y"));
    // fewer characters before the ~ than asked for: the ~ is ordinary
    EXPECT_EQ(automatic("X1~m05YZ", true), automatic("X1~m05YZ"));
}

TEST(BarcodeCheckDigits, Mod10AndPostnet)
{
    EXPECT_EQ(mod10CheckChar("12345"), '7');
    EXPECT_EQ(mod10CheckChar("0"), '0');
    EXPECT_EQ(mod10CheckChar(""), '0');
    EXPECT_EQ(mod10CheckChar("03600029145"), '2'); // a UPC-A number
    EXPECT_EQ(mod10CheckChar("1A"), mod10CheckChar("10"));
    EXPECT_EQ(postnetCheckDigit("12345"), "5");
    EXPECT_EQ(postnetCheckDigit("55555"), "5");
    EXPECT_EQ(postnetCheckDigit(""), "0");
    EXPECT_EQ(postnetCheckDigit("9"), "1");
}

TEST(BarcodeFontText, PostnetAndInterleaved2of5)
{
    EXPECT_EQ(postnetFontText("12345"), "(123455)");
    EXPECT_EQ(postnetFontText("123456789"), "(1234567895)");
    // pairs 12 and 30 (odd count padded with 0)
    EXPECT_EQ(interleaved2of5FontText("123"), std::string("\xcb") + char(12 + 33) + char(30 + 33) + "\xcc");
    // 93 is the last pair below 94; 94 and 99 move to 197 and 202
    EXPECT_EQ(interleaved2of5FontText("939499"), "\xcb~\xc5\xca\xcc");
    EXPECT_EQ(interleaved2of5FontText(""), "\xcb\xcc");
}
