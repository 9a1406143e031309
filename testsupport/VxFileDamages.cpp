// Damaged copies of record files (see VxFileDamages.h).
#include "testsupport/VxFileDamages.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vxtest {

namespace {

struct TLine {
    std::size_t Start, Length;  // of the line's text, without its end
};

std::vector<TLine> Lines(const std::string& text) {
    std::vector<TLine> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::size_t length = end - start;
        if (length > 0 && text[start + length - 1] == '\r') --length;
        lines.push_back({start, length});
        start = end + 1;
    }
    return lines;
}

TLine Pick(const std::vector<TLine>& lines, std::size_t line) {
    if (lines.empty()) throw std::invalid_argument("no line to damage");
    const std::size_t index = line == 0 ? lines.size() / 2 : line - 1;
    if (index >= lines.size()) throw std::invalid_argument("no line " + std::to_string(line));
    return lines[index];
}

}  // namespace

const std::vector<TDamageCase>& FileDamages() {
    static const std::vector<TDamageCase> damages = {
        {TFileDamage::CutLastLine, "cut last line", {}},
        {TFileDamage::CutMiddleLine, "cut middle line", {}},
        {TFileDamage::ByteOrderMark, "byte-order mark", {"byte-order mark"}},
        {TFileDamage::Utf16LE, "UTF-16LE", {"UTF-16"}},
        {TFileDamage::Utf16BE, "UTF-16BE", {"UTF-16"}},
        {TFileDamage::StrayByte, "stray byte", {"stray byte"}},
        {TFileDamage::Empty, "empty", {"empty"}},
        {TFileDamage::WrongLength, "record of the wrong length", {}},
        {TFileDamage::NotANumber, "field not a number", {}},
    };
    return damages;
}

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool NamesTheDamage(const TDamageCase& damage, const std::string& reason) {
    if (damage.Reasons.empty()) return true;
    for (const std::string& words : damage.Reasons)
        if (reason.find(words) != std::string::npos) return true;
    return false;
}

std::string CutLastLine(const std::string& text) {
    const std::vector<TLine> lines = Lines(text);
    std::size_t last = lines.size();
    while (last > 0 && lines[last - 1].Length == 0) --last;
    if (last == 0) throw std::invalid_argument("no line to cut");
    const TLine& line = lines[last - 1];
    return text.substr(0, line.Start + line.Length / 2);
}

std::string CutLine(const std::string& text, std::size_t line) {
    const TLine l = Pick(Lines(text), line);
    return text.substr(0, l.Start + l.Length / 2) + text.substr(l.Start + l.Length);
}

std::string WidenLine(const std::string& text, std::size_t line) {
    const TLine l = Pick(Lines(text), line);
    return text.substr(0, l.Start + l.Length) + "x" + text.substr(l.Start + l.Length);
}

std::string PutLetter(const std::string& text, std::size_t line, std::size_t column, char letter) {
    const TLine l = Pick(Lines(text), line);
    if (column < 1 || column > l.Length) throw std::invalid_argument("no column " + std::to_string(column));
    std::string damaged = text;
    damaged[l.Start + column - 1] = letter;
    return damaged;
}

std::string CutLastRecord(const std::string& bytes, std::size_t recordSize) {
    return bytes.substr(0, bytes.size() - recordSize / 2);
}

std::string CutMiddleRecord(const std::string& bytes, std::size_t recordSize) {
    const std::size_t records = bytes.size() / recordSize;
    const std::size_t half = (records / 2) * recordSize + recordSize / 2;
    return bytes.substr(0, half) + bytes.substr(half + (recordSize - recordSize / 2));
}

std::string WidenRecords(const std::string& bytes, std::size_t recordSize) {
    std::string wider;
    for (std::size_t at = 0; at < bytes.size(); at += recordSize) wider += bytes.substr(at, recordSize) + '\0';
    return wider;
}

std::string ByteOrderMarked(const std::string& bytes) { return "\xEF\xBB\xBF" + bytes; }

std::string Utf16(const std::string& bytes, bool bigEndian) {
    std::string units;
    units.reserve(bytes.size() * 2);
    for (char c : bytes) {
        if (bigEndian) units += '\0';
        units += c;
        if (!bigEndian) units += '\0';
    }
    return units;
}

std::string StrayByte(const std::string& bytes) { return "x" + bytes; }

std::string DamagedText(const std::string& text, TFileDamage damage, std::size_t numberLine, std::size_t numberColumn) {
    switch (damage) {
        case TFileDamage::CutLastLine: return CutLastLine(text);
        case TFileDamage::CutMiddleLine: return CutLine(text);
        case TFileDamage::ByteOrderMark: return ByteOrderMarked(text);
        case TFileDamage::Utf16LE: return Utf16(text, false);
        case TFileDamage::Utf16BE: return Utf16(text, true);
        case TFileDamage::StrayByte: return StrayByte(text);
        case TFileDamage::Empty: return {};
        case TFileDamage::WrongLength: return WidenLine(text);
        case TFileDamage::NotANumber: return PutLetter(text, numberLine, numberColumn);
    }
    return text;
}

std::string DamagedRecords(const std::string& bytes, TFileDamage damage, std::size_t recordSize) {
    switch (damage) {
        case TFileDamage::CutLastLine: return CutLastRecord(bytes, recordSize);
        case TFileDamage::CutMiddleLine: return CutMiddleRecord(bytes, recordSize);
        case TFileDamage::ByteOrderMark: return ByteOrderMarked(bytes);
        case TFileDamage::Utf16LE: return Utf16(bytes, false);
        case TFileDamage::Utf16BE: return Utf16(bytes, true);
        case TFileDamage::StrayByte: return StrayByte(bytes);
        case TFileDamage::Empty: return {};
        case TFileDamage::WrongLength: return WidenRecords(bytes, recordSize);
        case TFileDamage::NotANumber: break;
    }
    throw std::invalid_argument("a binary file has no generic number damage");
}

}  // namespace vxtest
