// VxWindows1252: the program's text is 8-bit Windows-1252 (every std::string
// it keeps); text from outside may come as UTF-8 (a file saved by another
// program, libxml2's values). This is the one conversion between the two:
// the record-file reader and the report definitions take UTF-8 through it,
// and a letter that Windows-1252 lacks is refused, never guessed.
//
//   std::string text;
//   if (std::string why = Utf8ToWindows1252("Abonn\xC3\xA9s", text); !why.empty()) refuse(why);
//   // text == "Abonn\xE9s"
#pragma once

#include <string>
#include <string_view>

// The code point of a Windows-1252 byte: 0x80-0x9F the signs and letters
// Windows gives them (the euro sign, quotes, dashes, the trade mark sign,
// S, Z and OE with their marks); the five bytes it leaves undefined their
// C1 control of the same value; every other byte its own value.
char32_t Windows1252CodePoint(unsigned char byte);

// The Windows-1252 byte of a character; false when Windows-1252 has none
// (the C1 controls U+0080-U+009F included: they are no characters of it).
bool Windows1252Byte(char32_t codePoint, char& byte);

// True when `bytes` is well-formed UTF-8 and holds at least one character
// beyond ASCII: text written in UTF-8, not Windows-1252 (whose letters
// beyond ASCII are single bytes, which UTF-8 never leaves alone).
bool IsUtf8Text(std::string_view bytes);

// UTF-8 `text` converted into `converted`. "" when every character has its
// Windows-1252 byte; else why not, with the column of the character (from
// 1, counted in characters): "the bytes in column 4 are no UTF-8 text", "the
// letter U+0142 in column 4 has no Windows-1252 character". `converted`
// then holds the characters before it.
std::string Utf8ToWindows1252(std::string_view text, std::string& converted);

// Windows-1252 text as UTF-8.
std::string Windows1252ToUtf8(std::string_view text);

// The encoding to tell an XML parser for a document the program wrote or
// took in: "WINDOWS-1252" for one that declares no encoding, starts with no
// byte-order mark and no UTF-16, and whose bytes beyond ASCII are no UTF-8
// (the program writes its XML in its own text without declaring it); null
// for any other (the parser's own choice: its declaration, or UTF-8).
const char* UndeclaredXmlEncoding(std::string_view document);
