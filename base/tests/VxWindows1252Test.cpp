// The one conversion between UTF-8 and the program's Windows-1252: every
// character Windows-1252 defines goes to UTF-8 and back to its byte, the
// characters it lacks and malformed UTF-8 are refused with their column.
#include "base/VxWindows1252.h"

#include <gtest/gtest.h>

namespace {

bool Undefined(int byte) { return byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D; }

TEST(Windows1252, EveryCharacterGoesToUtf8AndBack) {
    std::string all;
    for (int byte = 1; byte < 256; ++byte)
        if (!Undefined(byte)) all += static_cast<char>(byte);
    const std::string utf8 = Windows1252ToUtf8(all);
    EXPECT_TRUE(IsUtf8Text(utf8));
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
    // Text written in UTF-8 holds a character beyond ASCII and is well formed.
    EXPECT_FALSE(IsUtf8Text("plain"));
    EXPECT_FALSE(IsUtf8Text("P\xE9riodique"));
    EXPECT_TRUE(IsUtf8Text("P\xC3\xA9riodique"));
}

}  // namespace
