// VxWindows1252: the program's text is 8-bit Windows-1252 (every std::string
// it keeps); text from outside may come as UTF-8 (a file saved by another
// program, libxml2's values). This is the one decision which of the two a
// text from outside is written in, and the one conversion between them.
//
// A text from outside is Windows-1252 unless all of it is UTF-8: the
// decision looks at every byte of the input, never at its first line or its
// first letter beyond ASCII alone (Windows-1252's "É’" is C9 92, which is
// also well-formed UTF-8).
//
// A letter Windows-1252 lacks is refused where the text must be exact
// (presort inputs, rate files, report definitions), naming its column; where
// the list takes the text (imports, web data), it is replaced by the closest
// Windows-1252 letter and named, so one foreign name does not stop the rest.
//
//   TVxTextDecision decision;
//   decision.Add(block1); decision.Add(block2);           // every byte, in order
//   if (decision.Encoding() == TVxTextEncoding::Utf8) ...
//   std::string text;
//   if (std::string why = Utf8ToWindows1252("Abonn\xC3\xA9s", text); !why.empty()) refuse(why);
//   // text == "Abonn\xE9s"
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The code point of a Windows-1252 byte: 0x80-0x9F the signs and letters
// Windows gives them (the euro sign, quotes, dashes, the trade mark sign,
// S, Z and OE with their marks); the five bytes it leaves undefined their
// C1 control of the same value; every other byte its own value.
char32_t Windows1252CodePoint(unsigned char byte);

// The Windows-1252 byte of a character; false when Windows-1252 has none
// (the C1 controls U+0080-U+009F included: they are no characters of it).
bool Windows1252Byte(char32_t codePoint, char& byte);

// ---- which encoding a text from outside is written in ----

enum class TVxTextEncoding { Windows1252, Utf8 };

// The decision over a whole input, handed its bytes in order, in pieces of
// any size (a reader that streams hands it every block it reads): UTF-8
// when the input starts with UTF-8's byte-order mark, or when every byte
// beyond ASCII belongs to well-formed UTF-8 and there is one; Windows-1252
// otherwise. A text of ASCII alone reads alike in both.
class TVxTextDecision {
public:
    void Add(std::string_view bytes);
    // True once no later byte can change the encoding: the mark was met, or
    // bytes that UTF-8 never holds (Windows-1252 whatever follows).
    bool Final() const { return marked_ || malformed_; }
    // True once a byte beyond ASCII was added.
    bool BeyondAscii() const { return beyondAscii_; }
    // The encoding of the bytes added so far, taken as the whole input (a
    // UTF-8 sequence cut short by its end is no UTF-8).
    TVxTextEncoding Encoding() const;

private:
    void AddSequences(std::string_view bytes);

    std::string start_;  // the first bytes, up to the mark's length
    std::string cut_;    // a sequence begun at the end of the bytes added, not yet whole
    bool marked_ = false, malformed_ = false, beyondAscii_ = false;
};

// The encoding of a whole input in memory.
TVxTextEncoding TextEncodingOf(std::string_view bytes);

// ---- letters Windows-1252 lacks ----

// A character of UTF-8 text that Windows-1252 lacks: its column (from 1,
// counted in characters) and the Windows-1252 character put in its place
// where it is replaced.
struct TVxLackingLetter {
    std::size_t Column = 0;
    char32_t CodePoint = 0;
    char StandIn = '?';
};

// What stands for a character Windows-1252 lacks: for a Latin letter, the
// same letter less the marks Windows-1252 lacks (L with stroke, U+0141: "L";
// o with double acute: "o"; e with circumflex and tilde: e with circumflex);
// '?' for any other character. A name stays readable on a label and found
// by a search; the log names what was replaced.
char Windows1252StandIn(char32_t codePoint);

// "the letter U+0141 in column 3 has no Windows-1252 character"
std::string LackingLetterText(const TVxLackingLetter& letter);
// The same, and "; replaced by \"L\"".
std::string ReplacedLetterText(const TVxLackingLetter& letter);

// UTF-8 `text` converted into `converted`. "" when it converted; else why
// not: "the bytes in column 4 are no UTF-8 text", or, without `replaced`, a
// character Windows-1252 lacks (LackingLetterText); `converted` then holds
// the characters before it. With `replaced`, each character Windows-1252
// lacks is replaced by its stand-in and added there.
std::string Utf8ToWindows1252(std::string_view text, std::string& converted,
                              std::vector<TVxLackingLetter>* replaced = nullptr);

// Windows-1252 text as UTF-8.
std::string Windows1252ToUtf8(std::string_view text);

// The encoding to tell an XML parser for a document the program wrote or
// took in: "WINDOWS-1252" for one that declares no encoding, starts with no
// byte-order mark and no UTF-16, and is Windows-1252 text by the decision
// above (the program writes its XML in its own text without declaring it);
// null for any other (the parser's own choice: its declaration, or UTF-8).
const char* UndeclaredXmlEncoding(std::string_view document);
