// The program's text and UTF-8 (see VxWindows1252.h).
#include "base/VxWindows1252.h"

#include <cstdio>

namespace {

// The code points of bytes 0x80-0x9F; the undefined ones keep their value.
constexpr char32_t HighRow[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// One UTF-8 sequence at the start of `bytes`: its length and code point;
// length 0 when the bytes there are no well-formed sequence (a stray
// continuation byte, a sequence cut short, an overlong form, a surrogate,
// a code point beyond U+10FFFF).
struct Sequence {
    std::size_t Length = 0;
    char32_t CodePoint = 0;
};

Sequence NextSequence(std::string_view bytes) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return {1, lead};
    std::size_t length = 0;
    char32_t codePoint = 0, lowest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2, codePoint = lead & 0x1F, lowest = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, codePoint = lead & 0x0F, lowest = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, codePoint = lead & 0x07, lowest = 0x10000;
    else return {};
    if (bytes.size() < length) return {};
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return {};
        codePoint = (codePoint << 6) | (byte(i) & 0x3F);
    }
    if (codePoint < lowest || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return {};
    return {length, codePoint};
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

bool IsUtf8Text(std::string_view bytes) {
    bool beyondAscii = false;
    for (std::size_t at = 0; at < bytes.size();) {
        if (static_cast<unsigned char>(bytes[at]) < 0x80) {
            ++at;
            continue;
        }
        const Sequence s = NextSequence(bytes.substr(at));
        if (s.Length == 0) return false;
        beyondAscii = true;
        at += s.Length;
    }
    return beyondAscii;
}

std::string Utf8ToWindows1252(std::string_view text, std::string& converted) {
    converted.clear();
    converted.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const Sequence s = NextSequence(text.substr(at));
        const std::string column = std::to_string(converted.size() + 1);
        if (s.Length == 0) return "the bytes in column " + column + " are no UTF-8 text";
        char byte = 0;
        if (!Windows1252Byte(s.CodePoint, byte)) {
            char name[16];
            std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(s.CodePoint));
            return std::string("the letter ") + name + " in column " + column + " has no Windows-1252 character";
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
    for (char c : document)
        if (static_cast<unsigned char>(c) >= 0x80) return IsUtf8Text(document) ? nullptr : "WINDOWS-1252";
    return nullptr;
}
