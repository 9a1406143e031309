// The program's text and UTF-8 (see VxWindows1252.h).
#include "base/VxWindows1252.h"

#include <algorithm>
#include <cstdio>

namespace {

// The code points of bytes 0x80-0x9F; the undefined ones keep their value.
constexpr char32_t HighRow[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The stand-ins of the Latin letters beyond Windows-1252, sixteen code
// points a row: each letter less the marks Windows-1252 lacks (its
// canonical decomposition cut back to a letter Windows-1252 has), or the
// letter its name builds on (L with stroke: L; dotless i: i); '?' for a
// sign, a ligature or a letter of no plain Latin letter. The letters of
// these rows that Windows-1252 has (S, Z, Y, OE with their marks) are
// never looked up.
const char* const LatinExtendedRows[] = {
    "AaAaAaCcCcCcCcDd",  // U+0100
    "DdEeEeEeEeEeGgGg",  // U+0110
    "GgGgHhHhIiIiIiIi",  // U+0120
    "Ii??JjKk?LlLlLlL",  // U+0130
    "lLlNnNnNn???OoOo",  // U+0140
    "Oo??RrRrRrSsSsSs",  // U+0150
    "SsTtTtTtUuUuUuUu",  // U+0160
    "UuUuWwYyYZzZzZz?",  // U+0170
    "bBBb???Cc?DDd???",  // U+0180
    "?FfG???IKkl??NnO",  // U+0190
    "Oo??Pp?????tTtTU",  // U+01A0
    "u?VYyZz?????????",  // U+01B0
    "?????D??L??N?AaI",  // U+01C0
    "iOoUu\xDC\xFC\xDC\xFC\xDC\xFC\xDC\xFC?\xC4\xE4",  // U+01D0
    "Aa\xC6\xE6GgGgKkOoOo??",  // U+01E0
    "j?D?Gg??Nn\xC5\xE5\xC6\xE6\xD8\xF8",  // U+01F0
    "AaAaEeEeIiIiOoOo",  // U+0200
    "RrRrUuUuSsTt??Hh",  // U+0210
    "Nd??ZzAaEe\xD6\xF6\xD5\xF5Oo",  // U+0220
    "OoYylntj??ACcLTs",  // U+0230
    "z??B??EeJj?qRrYy",  // U+0240
};
constexpr char32_t LatinExtendedFirst = 0x0100;
const char* const LatinAdditionalRows[] = {
    "AaBbBbBb\xC7\xE7" "DdDdDd",  // U+1E00
    "DdDdEeEeEeEeEeFf",  // U+1E10
    "GgHhHhHhHhHhIi\xCF\xEF",  // U+1E20
    "KkKkKkLlLlLlLlMm",  // U+1E30
    "MmMmNnNnNnNn\xD5\xF5\xD5\xF5",  // U+1E40
    "OoOoPpPpRrRrRrRr",  // U+1E50
    "SsSsSs\x8A\x9ASsTtTtTt",  // U+1E60
    "TtUuUuUuUuUuVvVv",  // U+1E70
    "WwWwWwWwWwXxXxYy",  // U+1E80
    "ZzZzZzhtwya?????",  // U+1E90
    "AaAa\xC2\xE2\xC2\xE2\xC2\xE2\xC2\xE2" "AaAa",  // U+1EA0
    "AaAaAaAaEeEeEe\xCA\xEA",  // U+1EB0
    "\xCA\xEA\xCA\xEA\xCA\xEA" "EeIiIiOoOo",  // U+1EC0
    "\xD4\xF4\xD4\xF4\xD4\xF4\xD4\xF4OoOoOoOo",  // U+1ED0
    "OoOoUuUuUuUuUuUu",  // U+1EE0
    "UuYyYyYyYy????Yy",  // U+1EF0
};
constexpr char32_t LatinAdditionalFirst = 0x1E00;

template <std::size_t Rows>
bool StandInOfBlock(const char* const (&rows)[Rows], char32_t first, char32_t codePoint, char& standIn) {
    if (codePoint < first || codePoint >= first + 16 * Rows) return false;
    standIn = rows[(codePoint - first) / 16][(codePoint - first) % 16];
    return true;
}

// One UTF-8 sequence at the start of `bytes`: its length and code point;
// length 0 when the bytes there are no well-formed sequence (a stray
// continuation byte, a sequence cut short, an overlong form, a surrogate,
// a code point beyond U+10FFFF).
struct Sequence {
    std::size_t Length = 0;
    char32_t CodePoint = 0;
};

// The length of the sequence a lead byte starts; 0 for a byte that starts none.
std::size_t LeadLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

bool Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

Sequence NextSequence(std::string_view bytes) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return {1, lead};
    const std::size_t length = LeadLength(lead);
    if (length == 0 || bytes.size() < length) return {};
    constexpr char32_t Lowest[] = {0, 0, 0x80, 0x800, 0x10000};
    char32_t codePoint = lead & (0xFF >> (length + 1));
    for (std::size_t i = 1; i < length; ++i) {
        if (!Continuation(bytes[i])) return {};
        codePoint = (codePoint << 6) | (byte(i) & 0x3F);
    }
    if (codePoint < Lowest[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return {};
    return {length, codePoint};
}

// True when `bytes` is the beginning of a sequence, cut short before its end.
bool BegunSequence(std::string_view bytes) {
    const std::size_t length = LeadLength(static_cast<unsigned char>(bytes[0]));
    if (length < 2 || bytes.size() >= length) return false;
    for (std::size_t i = 1; i < bytes.size(); ++i)
        if (!Continuation(bytes[i])) return false;
    return true;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";

}  // namespace

char32_t Windows1252CodePoint(unsigned char byte) { return byte >= 0x80 && byte < 0xA0 ? HighRow[byte - 0x80] : byte; }

bool Windows1252Byte(char32_t codePoint, char& byte) {
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) {
        byte = static_cast<char>(codePoint);
        return true;
    }
    for (unsigned i = 0; i < 32; ++i)
        if (HighRow[i] == codePoint && HighRow[i] > 0xFF) {
            byte = static_cast<char>(0x80 + i);
            return true;
        }
    return false;
}

void TVxTextDecision::Add(std::string_view bytes) {
    if (start_.size() < Utf8Mark.size()) {
        start_.append(bytes.substr(0, Utf8Mark.size() - start_.size()));
        marked_ = start_ == Utf8Mark;
    }
    if (!Final()) AddSequences(bytes);
}

void TVxTextDecision::AddSequences(std::string_view bytes) {
    std::size_t at = 0;
    if (!cut_.empty()) {
        const std::size_t length = LeadLength(static_cast<unsigned char>(cut_[0]));
        at = std::min(length - cut_.size(), bytes.size());
        cut_.append(bytes.substr(0, at));
        if (cut_.size() < length) {
            malformed_ = !BegunSequence(cut_);
            return;
        }
        malformed_ = NextSequence(cut_).Length == 0;
        cut_.clear();
        if (malformed_) return;
    }
    while (at < bytes.size()) {
        if (static_cast<unsigned char>(bytes[at]) < 0x80) {
            ++at;
            continue;
        }
        beyondAscii_ = true;
        const std::string_view rest = bytes.substr(at);
        if (const Sequence s = NextSequence(rest); s.Length > 0) {
            at += s.Length;
        } else {
            if (BegunSequence(rest)) cut_ = rest;
            else malformed_ = true;
            return;
        }
    }
}

TVxTextEncoding TVxTextDecision::Encoding() const {
    if (marked_) return TVxTextEncoding::Utf8;
    if (malformed_ || !cut_.empty() || !beyondAscii_) return TVxTextEncoding::Windows1252;
    return TVxTextEncoding::Utf8;
}

TVxTextEncoding TextEncodingOf(std::string_view bytes) {
    TVxTextDecision decision;
    decision.Add(bytes);
    return decision.Encoding();
}

char Windows1252StandIn(char32_t codePoint) {
    char standIn = '?';
    if (!StandInOfBlock(LatinExtendedRows, LatinExtendedFirst, codePoint, standIn))
        StandInOfBlock(LatinAdditionalRows, LatinAdditionalFirst, codePoint, standIn);
    return standIn;
}

std::string LackingLetterText(const TVxLackingLetter& letter) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(letter.CodePoint));
    return std::string("the letter ") + name + " in column " + std::to_string(letter.Column) +
           " has no Windows-1252 character";
}

std::string ReplacedLetterText(const TVxLackingLetter& letter) {
    return LackingLetterText(letter) + "; replaced by \"" + letter.StandIn + "\"";
}

std::string Utf8ToWindows1252(std::string_view text, std::string& converted, std::vector<TVxLackingLetter>* replaced) {
    converted.clear();
    converted.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const Sequence s = NextSequence(text.substr(at));
        const std::size_t column = converted.size() + 1;
        if (s.Length == 0) return "the bytes in column " + std::to_string(column) + " are no UTF-8 text";
        char byte = 0;
        if (!Windows1252Byte(s.CodePoint, byte)) {
            const TVxLackingLetter letter {column, s.CodePoint, Windows1252StandIn(s.CodePoint)};
            if (!replaced) return LackingLetterText(letter);
            replaced->push_back(letter);
            byte = letter.StandIn;
        }
        converted += byte;
        at += s.Length;
    }
    return {};
}

std::string Windows1252ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    for (unsigned char c : text) AppendUtf8(out, Windows1252CodePoint(c));
    return out;
}

const char* UndeclaredXmlEncoding(std::string_view document) {
    for (std::string_view start : {std::string_view("\xEF\xBB\xBF"), std::string_view("\xFE\xFF"),
                                   std::string_view("\xFF\xFE"), std::string_view("<\0", 2), std::string_view("\0<", 2)})
        if (document.starts_with(start)) return nullptr;
    if (document.starts_with("<?xml") &&
        document.substr(0, document.find("?>")).find("encoding") != std::string_view::npos)
        return nullptr;
    TVxTextDecision decision;
    decision.Add(document);
    return decision.BeyondAscii() && decision.Encoding() == TVxTextEncoding::Windows1252 ? "WINDOWS-1252" : nullptr;
}
