// The program's text and UTF-8 (see VxWindows1252.h).
#include "base/VxWindows1252.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <unicode/unorm2.h>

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

// The first byte beyond ASCII at or after `at` (the size when none): eight
// bytes a step, for the long runs of ASCII that most inputs are.
std::size_t SkipAscii(std::string_view bytes, std::size_t at) {
    for (; at + 8 <= bytes.size(); at += 8) {
        std::uint64_t eight;
        std::memcpy(&eight, bytes.data() + at, 8);
        if (eight & 0x8080808080808080ULL) break;
    }
    while (at < bytes.size() && static_cast<unsigned char>(bytes[at]) < 0x80) ++at;
    return at;
}

// `letters` composed (NFC) by ICU; left as they are should ICU fail.
void Compose(std::u32string& letters) {
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
    if (U_FAILURE(status)) return;
    std::u16string units;
    for (char32_t c : letters) {
        if (c >= 0x10000) {
            units += static_cast<char16_t>(0xD7C0 + (c >> 10));
            units += static_cast<char16_t>(0xDC00 | (c & 0x3FF));
        } else {
            units += static_cast<char16_t>(c);
        }
    }
    // NFC lengthens a text three times at most.
    std::u16string composed(units.size() * 3, u'\0');
    const int32_t length = unorm2_normalize(nfc, units.data(), static_cast<int32_t>(units.size()), composed.data(),
                                            static_cast<int32_t>(composed.size()), &status);
    if (U_FAILURE(status)) return;
    composed.resize(static_cast<std::size_t>(length));
    letters.clear();
    for (std::size_t i = 0; i < composed.size(); ++i) {
        const char16_t unit = composed[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < composed.size()) {
            letters += static_cast<char32_t>(0x10000 + ((unit - 0xD800) << 10) + (composed[++i] - 0xDC00));
        } else {
            letters += unit;
        }
    }
}

// The combining marks of Latin letters, which NFC composes with them.
bool CombiningMark(char32_t codePoint) { return codePoint >= 0x0300 && codePoint <= 0x036F; }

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

void TVxTextDecision::Count(std::string_view sequence) {
    inStray_ = false;
    const Sequence s = NextSequence(sequence);
    char byte = 0;
    if (Windows1252Byte(s.CodePoint, byte) || Windows1252StandIn(s.CodePoint) != '?' || CombiningMark(s.CodePoint))
        ++letters_;
    else
        ++others_;
}

void TVxTextDecision::Stray() {
    if (!inStray_) ++strays_;
    inStray_ = true;
}

void TVxTextDecision::AddSequences(std::string_view bytes) {
    if (!cut_.empty()) {
        const std::size_t length = LeadLength(static_cast<unsigned char>(cut_[0]));
        const std::size_t take = std::min(length - cut_.size(), bytes.size());
        cut_.append(bytes.substr(0, take));
        bytes.remove_prefix(take);
        if (cut_.size() < length && BegunSequence(cut_)) return;
        if (NextSequence(cut_).Length == length) {
            Count(cut_);
            cut_.clear();
        } else {
            // The lead byte starts no letter: it is a stray byte, and the
            // bytes after it are read again.
            Stray();
            const std::string again = cut_.substr(1);
            cut_.clear();
            AddSequences(again);
            if (!bytes.empty()) AddSequences(bytes);
            return;
        }
    }
    for (std::size_t at = 0; at < bytes.size();) {
        if (static_cast<unsigned char>(bytes[at]) < 0x80) {
            inStray_ = false;
            at = SkipAscii(bytes, at + 1);
            continue;
        }
        beyondAscii_ = true;
        const std::string_view rest = bytes.substr(at);
        if (const Sequence s = NextSequence(rest); s.Length > 0) {
            Count(rest.substr(0, s.Length));
            at += s.Length;
        } else if (BegunSequence(rest)) {
            cut_ = rest;
            return;
        } else {
            Stray();
            ++at;
        }
    }
}

TVxTextEncoding TVxTextDecision::Encoding() const {
    if (marked_) return TVxTextEncoding::Utf8;
    // A sequence cut short by the end is a run of bytes no UTF-8 holds.
    const std::uint64_t strays = strays_ + (!cut_.empty() && !inStray_ ? 1 : 0);
    if (letters_ + others_ == 0) return TVxTextEncoding::Windows1252;
    if (strays == 0 || (letters_ > 0 && strays <= letters_)) return TVxTextEncoding::Utf8;
    return TVxTextEncoding::Windows1252;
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

std::string RefusedTextNote(const TVxTextNote& note) {
    const std::string column = " in column " + std::to_string(note.Column);
    if (note.Bytes.empty()) {
        char name[16];
        std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(note.CodePoint));
        return std::string("the letter ") + name + column + " has no Windows-1252 character";
    }
    std::string bytes;
    for (unsigned char byte : note.Bytes) {
        char hex[8];
        std::snprintf(hex, sizeof hex, bytes.empty() ? "0x%02X" : " 0x%02X", byte);
        bytes += hex;
    }
    return (note.Bytes.size() == 1 ? "the byte " : "the bytes ") + bytes + column +
           (note.Bytes.size() == 1 ? " is" : " are") + " no UTF-8 text";
}

std::string TakenTextNote(const TVxTextNote& note) {
    if (note.Bytes.empty()) return RefusedTextNote(note) + "; replaced by \"" + note.StandIn + "\"";
    return RefusedTextNote(note) + "; taken as Windows-1252 \"" + note.Bytes + "\"";
}

namespace {

// The characters of one stretch of well-formed UTF-8, composed (NFC), into
// Windows-1252 after `converted`; false at a character Windows-1252 lacks
// when nothing may stand in for it (`noted` null), `refused` then saying why.
bool ComposedIntoWindows1252(std::u32string& letters, std::string& converted, std::vector<TVxTextNote>* noted,
                             std::string& refused) {
    // Below the combining marks every character is composed already.
    if (std::any_of(letters.begin(), letters.end(), [](char32_t c) { return c >= 0x0300; })) Compose(letters);
    for (char32_t letter : letters) {
        char byte = 0;
        if (!Windows1252Byte(letter, byte)) {
            TVxTextNote note;
            note.Column = converted.size() + 1;
            note.CodePoint = letter;
            note.StandIn = Windows1252StandIn(letter);
            if (!noted) {
                refused = RefusedTextNote(note);
                return false;
            }
            byte = note.StandIn;
            noted->push_back(std::move(note));
        }
        converted += byte;
    }
    letters.clear();
    return true;
}

}  // namespace

std::string Utf8ToWindows1252(std::string_view text, std::string& converted, std::vector<TVxTextNote>* noted) {
    // Most texts are ASCII alone, which reads alike in both.
    if (SkipAscii(text, 0) == text.size()) {
        converted.assign(text);
        return {};
    }
    converted.clear();
    converted.reserve(text.size());
    std::u32string letters;
    std::string refused;
    for (std::size_t at = 0; at < text.size();) {
        if (const Sequence s = NextSequence(text.substr(at)); s.Length > 0) {
            letters += s.CodePoint;
            at += s.Length;
            continue;
        }
        // A run of bytes no UTF-8 holds ends the stretch of letters before it
        // and is taken as Windows-1252 characters, each byte one.
        if (!ComposedIntoWindows1252(letters, converted, noted, refused)) return refused;
        TVxTextNote note;
        note.Column = converted.size() + 1;
        for (; at < text.size() && NextSequence(text.substr(at)).Length == 0; ++at) note.Bytes += text[at];
        if (!noted) return RefusedTextNote(note);
        converted += note.Bytes;
        noted->push_back(std::move(note));
    }
    if (!ComposedIntoWindows1252(letters, converted, noted, refused)) return refused;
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
