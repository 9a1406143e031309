// VxWindows1252: the program's text is 8-bit Windows-1252 (every std::string
// it keeps); text from outside may come as UTF-8 (a file saved by another
// program, libxml2's values). This is the one decision which of the two a
// text from outside is written in, and the one decoder of text from outside
// into the program's Windows-1252.
//
// The decision looks at every byte of the input, never at its first line or
// its first letter beyond ASCII alone (Windows-1252's "É’" is C9 92, which
// is also well-formed UTF-8). A text is UTF-8 when it starts with the
// byte-order mark of UTF-8, or when its UTF-8 letters outweigh the bytes no
// UTF-8 holds: a UTF-8 export with a stray Windows-1252 byte, a letter cut
// in its middle or an encoded surrogate stays UTF-8, those bytes named; a
// Windows-1252 file, whose letters are UTF-8 only by chance, stays
// Windows-1252.
//
// The decoder composes letters (NFC: "e" and a combining acute are "é")
// before it matches them to Windows-1252. What does not come in as written
// (a letter Windows-1252 lacks, bytes no UTF-8 holds) is refused where the
// text must be exact (presort inputs, rate files, report definitions),
// naming its column; where the list takes the text (imports, web data), a
// letter is replaced by the closest Windows-1252 letter and stray bytes are
// taken as the Windows-1252 characters they are, each named, so one foreign
// name does not stop the rest.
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
// when the input starts with UTF-8's byte-order mark; else UTF-8 when it
// holds a well-formed UTF-8 sequence of two bytes or more and no byte that
// UTF-8 never holds (as always); else UTF-8 when its sequences of letters
// the program can hold (Windows-1252's, their decomposed forms, the Latin
// letters it stands in for) are at least as many as its runs of bytes no
// UTF-8 holds; Windows-1252 otherwise. A text of ASCII alone reads alike in
// both.
class TVxTextDecision {
public:
    void Add(std::string_view bytes);
    // True once no later byte can change the encoding: the mark was met.
    bool Final() const { return marked_; }
    // True once a byte beyond ASCII was added.
    bool BeyondAscii() const { return beyondAscii_; }
    // The encoding of the bytes added so far, taken as the whole input (a
    // UTF-8 sequence cut short by its end is bytes no UTF-8 holds).
    TVxTextEncoding Encoding() const;

private:
    void AddSequences(std::string_view bytes);
    void Count(std::string_view sequence);
    void Stray();

    std::string start_;  // the first bytes, up to the mark's length
    std::string cut_;    // a sequence begun at the end of the bytes added, not yet whole
    bool marked_ = false, beyondAscii_ = false;
    bool inStray_ = false;  // the last byte added was no UTF-8: a run goes on
    std::uint64_t letters_ = 0, others_ = 0, strays_ = 0;
};

// The encoding of a whole input in memory.
TVxTextEncoding TextEncodingOf(std::string_view bytes);

// ---- what does not come in as written ----

// A place in a text from outside that does not come in as written: a
// character Windows-1252 lacks, or bytes no UTF-8 holds in a UTF-8 text.
// Its column counts characters of the converted text, from 1.
struct TVxTextNote {
    std::size_t Column = 0;
    // The character Windows-1252 lacks and what is put in its place; 0 for
    // bytes no UTF-8 holds.
    char32_t CodePoint = 0;
    char StandIn = '?';
    // The bytes no UTF-8 holds (a run of them: a stray byte, a letter cut in
    // its middle, an encoded surrogate, an overlong form), taken as the
    // Windows-1252 characters they are.
    std::string Bytes;
};

// What stands for a character Windows-1252 lacks: for a Latin letter, the
// same letter less the marks Windows-1252 lacks (L with stroke, U+0141: "L";
// o with double acute: "o"; e with circumflex and tilde: e with circumflex);
// '?' for any other character. A name stays readable on a label and found
// by a search; the log names what was replaced.
char Windows1252StandIn(char32_t codePoint);

// Why a text is refused at the note: "the letter U+0141 in column 3 has no
// Windows-1252 character", "the byte 0xE9 in column 4 is no UTF-8 text",
// "the bytes 0xED 0xA0 0x80 in column 2 are no UTF-8 text".
std::string RefusedTextNote(const TVxTextNote& note);
// The same, and what came in instead: "; replaced by \"L\"", "; taken as
// Windows-1252 \"\xE9\"".
std::string TakenTextNote(const TVxTextNote& note);

// UTF-8 `text` into the program's Windows-1252 in `converted`, its letters
// composed first (NFC). "" when it converted; else why not
// (RefusedTextNote of the first place that does not come in as written);
// `converted` then holds the characters before it. With `noted`, nothing is
// refused: each character Windows-1252 lacks is replaced by its stand-in and
// bytes no UTF-8 holds are taken as Windows-1252, each added there.
std::string Utf8ToWindows1252(std::string_view text, std::string& converted,
                              std::vector<TVxTextNote>* noted = nullptr);

// Windows-1252 text as UTF-8.
std::string Windows1252ToUtf8(std::string_view text);

// The encoding to tell an XML parser for a document the program wrote or
// took in: "WINDOWS-1252" for one that declares no encoding, starts with no
// byte-order mark and no UTF-16, and is Windows-1252 text by the decision
// above (the program writes its XML in its own text without declaring it);
// null for any other (the parser's own choice: its declaration, or UTF-8).
const char* UndeclaredXmlEncoding(std::string_view document);
