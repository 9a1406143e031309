// The one decision between UTF-8 and the program's Windows-1252, and the
// one decoder: every character Windows-1252 defines goes to UTF-8 and back
// to its byte; a text is UTF-8 when its letters outweigh its bytes no UTF-8
// holds; letters are composed first; the characters it lacks and the bytes
// no UTF-8 holds are refused with their column, or come in and are listed.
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
        {"ab\xE9", "the byte 0xE9 in column 3 is no UTF-8 text"},
        {"\xC3", "the byte 0xC3 in column 1 is no UTF-8 text"},
        {"\xC0\xAF", "the bytes 0xC0 0xAF in column 1 are no UTF-8 text"},          // overlong "/"
        {"\xC3\xA9\xED\xA0\x80", "the bytes 0xED 0xA0 0x80 in column 2 are no UTF-8 text"},  // a surrogate
        {"\xC3\xA9\xA9", "the byte 0xA9 in column 2 is no UTF-8 text"},             // a stray continuation byte
        {"\xE2\x82(", "the bytes 0xE2 0x82 in column 1 are no UTF-8 text"},          // a letter cut in its middle
    };
    for (const auto& c : cases) {
        std::string converted;
        EXPECT_EQ(Utf8ToWindows1252(c.utf8, converted), c.why) << c.utf8;
    }
}

// Taken, each character Windows-1252 lacks becomes its stand-in and each
// run of bytes no UTF-8 holds the Windows-1252 characters it is, one
// character for one (fixed columns keep their place), and each is listed.
TEST(Windows1252, LettersAndBytesThatDoNotComeInAsWrittenAreTakenAndListed) {
    std::string converted;
    std::vector<TVxTextNote> noted;
    // "Łódź – 3 ễ ж 😀": L with stroke, o acute, d, z acute; e with
    // circumflex and tilde; a Cyrillic letter; a sign beyond the basic plane.
    EXPECT_EQ(Utf8ToWindows1252("\xC5\x81\xC3\xB3" "d\xC5\xBA \xE2\x80\x93 3 \xE1\xBB\x85 \xD0\xB6 \xF0\x9F\x98\x80",
                                converted, &noted),
              "");
    EXPECT_EQ(converted, "L\xF3" "dz \x96 3 \xEA ? ?");
    ASSERT_EQ(noted.size(), 5u);
    EXPECT_EQ(TakenTextNote(noted[0]), "the letter U+0141 in column 1 has no Windows-1252 character; replaced by \"L\"");
    EXPECT_EQ(TakenTextNote(noted[1]), "the letter U+017A in column 4 has no Windows-1252 character; replaced by \"z\"");
    EXPECT_EQ(noted[2].Column, 10u);
    EXPECT_EQ(noted[4].CodePoint, U'\U0001F600');
    // Bytes no UTF-8 holds, among UTF-8 letters: a stray Windows-1252
    // letter, a letter cut in its middle, an encoded surrogate.
    noted.clear();
    EXPECT_EQ(Utf8ToWindows1252("Jos\xC3\xA9\tP\xE9rez\tZo\xC3\tH\xC3\xA9\xED\xA0\x80", converted, &noted), "");
    EXPECT_EQ(converted, "Jos\xE9\tP\xE9rez\tZo\xC3\tH\xE9\xED\xA0\x80");
    ASSERT_EQ(noted.size(), 3u);
    EXPECT_EQ(TakenTextNote(noted[0]), "the byte 0xE9 in column 7 is no UTF-8 text; taken as Windows-1252 \"\xE9\"");
    EXPECT_EQ(TakenTextNote(noted[1]), "the byte 0xC3 in column 14 is no UTF-8 text; taken as Windows-1252 \"\xC3\"");
    EXPECT_EQ(TakenTextNote(noted[2]),
              "the bytes 0xED 0xA0 0x80 in column 18 are no UTF-8 text; taken as Windows-1252 \"\xED\xA0\x80\"");
}

// Letters are composed (NFC) before they are matched to Windows-1252: a
// decomposed letter Windows-1252 has is that letter, unnamed; marks in any
// order compose as they would; a mark that composes with nothing stays a
// character Windows-1252 lacks.
TEST(Windows1252, LettersAreComposedBeforeTheyAreMatched) {
    const struct {
        std::string utf8;
        std::string converted;
        std::vector<std::string> noted;
    } cases[] = {
        {"Jose\xCC\x81", "Jos\xE9", {}},
        {"Zoe\xCC\x88 Mu\xCC\x88ller", "Zo\xEB M\xFCller", {}},
        {"\xE2\x84\xAB" "ngstr\xC3\xB6m", "\xC5ngstr\xF6m", {}},  // the Angstrom sign is A with ring
        {"Nguye\xCC\xA3\xCC\x82n", "Nguyen",                        // e, dot below, circumflex: U+1EC7
         {"the letter U+1EC7 in column 5 has no Windows-1252 character; replaced by \"e\""}},
        {"x\xCC\x81", "x?", {"the letter U+0301 in column 2 has no Windows-1252 character; replaced by \"?\""}},
    };
    for (const auto& c : cases) {
        std::string converted;
        std::vector<TVxTextNote> noted;
        EXPECT_EQ(Utf8ToWindows1252(c.utf8, converted, &noted), "") << c.utf8;
        EXPECT_EQ(converted, c.converted) << c.utf8;
        std::vector<std::string> texts;
        for (const TVxTextNote& note : noted) texts.push_back(TakenTextNote(note));
        EXPECT_EQ(texts, c.noted) << c.utf8;
    }
    std::string converted;
    EXPECT_EQ(Utf8ToWindows1252("Jose\xCC\x81", converted), "");
    EXPECT_EQ(converted, "Jos\xE9");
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

// A text is UTF-8 when its UTF-8 letters outweigh its bytes no UTF-8
// holds, over the whole of it: the first line, or the first letter beyond
// ASCII, decides nothing. Windows-1252 stays Windows-1252 ("JOSÉ’S" in
// Windows-1252, C9 92, and "JOSÉ–LUIS", C9 96, are well-formed UTF-8 of
// no letter the list holds); a UTF-8 text with a stray byte, a letter cut
// in its middle or an encoded surrogate stays UTF-8.
TEST(Windows1252, ATextIsUtf8WhenItsLettersOutweighItsStrayBytes) {
    using E = TVxTextEncoding;
    const struct {
        std::string bytes;
        E encoding;
    } cases[] = {
        {"plain", E::Windows1252},
        {"P\xE9riodique", E::Windows1252},
        {"P\xC3\xA9riodique", E::Utf8},
        {"JOS\xC9\x92S BAKERY\nJOS\xC9\x96LUIS\nGARC\xCD" "A\n", E::Windows1252},
        {"JOS\xC9\x92S", E::Utf8},  // all of it UTF-8, as always
        {"P\xE9riodique\nCAF\xC9\x94\n", E::Windows1252},
        {"JOS\xC3\x89\nGARC\xC3\x8D" "A\n", E::Utf8},
        {"Jos\xC3\xA9\tZo\xC3\xAB\tP\xE9rez\n", E::Utf8},   // a stray byte
        {"H\xC3\xA9rald\nP\xE9riodique\n", E::Utf8},           // one letter, one stray byte
        {"H\xC3\xA9rald \xED\xA0\x80\n", E::Utf8},            // an encoded surrogate: one run
        {"caf\xC3\xA9\xC3", E::Utf8},                          // a letter cut short by the end
        {"caf\xC3", E::Windows1252},                             // no letter: "cafÃ"
        {"Jose\xCC\x81 P\xE9rez", E::Utf8},                     // a combining mark is a letter's
        {"\xE9t\xE9 \xC3\xA9", E::Windows1252},                // two strays outweigh one letter
        {"\xEF\xBB\xBF" "ab", E::Utf8},                         // the mark, before ASCII
        {"\xEF\xBB\xBF" "P\xE9riodique", E::Utf8},              // the mark decides
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextEncodingOf(c.bytes), c.encoding) << c.bytes;
        // Handed over a byte at a time, as a reader's blocks may cut it.
        TVxTextDecision decision;
        for (char byte : c.bytes) decision.Add(std::string_view(&byte, 1));
        EXPECT_EQ(decision.Encoding(), c.encoding) << c.bytes;
    }
    // Only the mark makes it final: any later byte may still tip it.
    TVxTextDecision decision;
    decision.Add("GARC\xCD" "A JOS\xC9");
    EXPECT_FALSE(decision.Final());
    EXPECT_EQ(decision.Encoding(), TVxTextEncoding::Windows1252);
    decision.Add("\x89 \xC3\xA9 \xC3\x8D");
    EXPECT_EQ(decision.Encoding(), TVxTextEncoding::Utf8);
}

// A document of UTF-8 letters and a stray byte is UTF-8: its parser then
// refuses the byte, naming its line.
TEST(Windows1252, AnUndeclaredXmlDocumentIsWindows1252UnlessItIsUtf8) {
    EXPECT_EQ(UndeclaredXmlEncoding("<a>plain</a>"), nullptr);
    EXPECT_STREQ(UndeclaredXmlEncoding("<a t=\"JOS\xC9\x92S\">GARC\xCD" "A</a>"), "WINDOWS-1252");
    EXPECT_EQ(UndeclaredXmlEncoding("<a t=\"JOS\xC3\x89\">GARC\xC3\x8D" "A</a>"), nullptr);
    EXPECT_EQ(UndeclaredXmlEncoding("<a t=\"H\xC3\xA9rald\">P\xE9riodique</a>"), nullptr);
    EXPECT_EQ(UndeclaredXmlEncoding("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\xE9</a>"), nullptr);
}

}  // namespace
