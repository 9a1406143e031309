// The one decision between UTF-8 and the program's Windows-1252, and the
// one conversion: every character Windows-1252 defines goes to UTF-8 and
// back to its byte; a text is UTF-8 only when all of it is; the characters
// it lacks are refused with their column, or replaced by their stand-in.
#include "base/VxWindows1252.h"

#include <gtest/gtest.h>

namespace {

bool Undefined(int byte) { return byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D; }

TEST(Windows1252, EveryCharacterGoesToUtf8AndBack) {
    std::string all;
    for (int byte = 1; byte < 256; ++byte)
        if (!Undefined(byte)) all += static_cast<char>(byte);
    const std::string utf8 = Windows1252ToUtf8(all);
    EXPECT_EQ(TextEncodingOf(utf8), TVxTextEncoding::Utf8);
    std::string back;
    EXPECT_EQ(Utf8ToWindows1252(utf8, back), "");
    EXPECT_EQ(back, all);
    // The signs of 0x80-0x9F are Windows's own, not the C1 controls.
    EXPECT_EQ(Windows1252ToUtf8("\x80\x93\x94\x99\x9F"), "\xE2\x82\xAC\xE2\x80\x9C\xE2\x80\x9D\xE2\x84\xA2\xC5\xB8");
}

TEST(Windows1252, Utf8ThatIsNoneOfItsCharactersIsRefusedWithItsColumn) {
    const struct {
        std::string utf8;
        std::string why;
    } cases[] = {
        {"ab\xC5\x82", "the letter U+0142 in column 3 has no Windows-1252 character"},
        {"\xE2\x80\x8B", "the letter U+200B in column 1 has no Windows-1252 character"},
        {"\xC2\x80", "the letter U+0080 in column 1 has no Windows-1252 character"},
        {"\xF0\x9F\x98\x80", "the letter U+1F600 in column 1 has no Windows-1252 character"},
        {"ab\xE9", "the bytes in column 3 are no UTF-8 text"},
        {"\xC3", "the bytes in column 1 are no UTF-8 text"},
        {"\xC0\xAF", "the bytes in column 1 are no UTF-8 text"},       // overlong "/"
        {"\xED\xA0\x80", "the bytes in column 1 are no UTF-8 text"},   // a surrogate
        {"\xC3\xA9\xA9", "the bytes in column 2 are no UTF-8 text"},   // a stray continuation byte
    };
    for (const auto& c : cases) {
        std::string converted;
        EXPECT_EQ(Utf8ToWindows1252(c.utf8, converted), c.why) << c.utf8;
    }
}

// Replaced, each character Windows-1252 lacks becomes its stand-in, one
// character for one (fixed columns keep their place), and is listed.
TEST(Windows1252, ReplacedLettersBecomeTheirStandInsAndAreListed) {
    std::string converted;
    std::vector<TVxLackingLetter> replaced;
    // "Łódź – 3 ễ ж 😀": L with stroke, o acute, d, z acute; e with
    // circumflex and tilde; a Cyrillic letter; a sign beyond the basic plane.
    EXPECT_EQ(Utf8ToWindows1252("\xC5\x81\xC3\xB3" "d\xC5\xBA \xE2\x80\x93 3 \xE1\xBB\x85 \xD0\xB6 \xF0\x9F\x98\x80",
                                converted, &replaced),
              "");
    EXPECT_EQ(converted, "L\xF3" "dz \x96 3 \xEA ? ?");
    ASSERT_EQ(replaced.size(), 5u);
    EXPECT_EQ(ReplacedLetterText(replaced[0]), "the letter U+0141 in column 1 has no Windows-1252 character; replaced by \"L\"");
    EXPECT_EQ(ReplacedLetterText(replaced[1]), "the letter U+017A in column 4 has no Windows-1252 character; replaced by \"z\"");
    EXPECT_EQ(replaced[2].Column, 10u);
    EXPECT_EQ(replaced[4].CodePoint, U'\U0001F600');
    // Malformed bytes are no letter: refused however letters are taken.
    EXPECT_EQ(Utf8ToWindows1252("a\xC3(", converted, &replaced), "the bytes in column 2 are no UTF-8 text");
}

TEST(Windows1252, StandInsAreTheLatinLetterLessTheMarksWindows1252Lacks) {
    const struct {
        char32_t codePoint;
        char standIn;
    } cases[] = {
        {U'\u0100', 'A'}, {U'\u0107', 'c'}, {U'\u0110', 'D'}, {U'\u0131', 'i'}, {U'\u0141', 'L'}, {U'\u0142', 'l'},
        {U'\u0151', 'o'}, {U'\u015F', 's'}, {U'\u0163', 't'}, {U'\u017C', 'z'}, {U'\u01D8', '\xFC'}, {U'\u0219', 's'},
        {U'\u021B', 't'}, {U'\u1EA0', 'A'}, {U'\u1EC5', '\xEA'}, {U'\u1EF3', 'y'},
        // No plain Latin letter: the ligature IJ, eng, a Cyrillic letter, a hyphen, a sign.
        {U'\u0132', '?'}, {U'\u014B', '?'}, {U'\u0436', '?'}, {U'\u2010', '?'}, {U'\U0001F600', '?'},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Windows1252StandIn(c.codePoint), c.standIn) << std::hex << static_cast<unsigned>(c.codePoint);
}

// A text is UTF-8 only when every byte of it is: the first line, or the
// first letter beyond ASCII, decides nothing ("JOSÉ’S" in Windows-1252,
// C9 92, and "JOSÉ–LUIS", C9 96, are well-formed UTF-8 on their own).
TEST(Windows1252, ATextIsUtf8OnlyWhenAllOfItIs) {
    using E = TVxTextEncoding;
    const struct {
        std::string bytes;
        E encoding;
    } cases[] = {
        {"plain", E::Windows1252},
        {"P\xE9riodique", E::Windows1252},
        {"P\xC3\xA9riodique", E::Utf8},
        {"JOS\xC9\x92S BAKERY\nJOS\xC9\x96LUIS\nGARC\xCD" "A\n", E::Windows1252},
        {"JOS\xC3\x89\nGARC\xC3\x8D" "A\n", E::Utf8},
        {"caf\xC3\xA9\xC3", E::Windows1252},       // a sequence cut short by the end
        {"\xEF\xBB\xBF" "ab", E::Utf8},             // the mark, before ASCII
        {"\xEF\xBB\xBF" "P\xE9riodique", E::Utf8},  // the mark decides; the reader refuses the bytes
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextEncodingOf(c.bytes), c.encoding) << c.bytes;
        // Handed over a byte at a time, as a reader's blocks may cut it.
        TVxTextDecision decision;
        for (char byte : c.bytes) decision.Add(std::string_view(&byte, 1));
        EXPECT_EQ(decision.Encoding(), c.encoding) << c.bytes;
    }
    // Final as soon as bytes no UTF-8 holds come: nothing after changes it.
    TVxTextDecision decision;
    decision.Add("GARC\xC3");
    EXPECT_FALSE(decision.Final());
    decision.Add("\x8D" "A JOS\xC9");
    EXPECT_FALSE(decision.Final());
    decision.Add("S");
    EXPECT_TRUE(decision.Final());
    decision.Add("\xC3\xA9");
    EXPECT_EQ(decision.Encoding(), TVxTextEncoding::Windows1252);
}

TEST(Windows1252, AnUndeclaredXmlDocumentIsWindows1252UnlessAllOfItIsUtf8) {
    EXPECT_EQ(UndeclaredXmlEncoding("<a>plain</a>"), nullptr);
    EXPECT_STREQ(UndeclaredXmlEncoding("<a t=\"JOS\xC9\x92S\">GARC\xCD" "A</a>"), "WINDOWS-1252");
    EXPECT_EQ(UndeclaredXmlEncoding("<a t=\"JOS\xC3\x89\">GARC\xC3\x8D" "A</a>"), nullptr);
    EXPECT_EQ(UndeclaredXmlEncoding("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\xE9</a>"), nullptr);
}

}  // namespace
