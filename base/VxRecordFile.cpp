// Record files read whole or refused (see VxRecordFile.h).
#include "base/VxRecordFile.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace {

constexpr std::size_t kProbeSize = 4096;

std::string Hex(unsigned char byte) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", byte);
    return text;
}

std::string Placed(const std::string& fileName, EVxDamagedFile::Place place, std::int64_t number,
                   const std::string& reason) {
    switch (place) {
        case EVxDamagedFile::Place::Line: return fileName + ":" + std::to_string(number) + ": " + reason;
        case EVxDamagedFile::Place::Record: return fileName + ": record " + std::to_string(number) + ": " + reason;
        case EVxDamagedFile::Place::File: break;
    }
    return fileName + ": " + reason;
}

[[noreturn]] void Refuse(const std::string& path, const std::string& reason) {
    throw EVxDamagedFile(path, EVxDamagedFile::Place::File, 0, reason);
}

std::ifstream Open(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw EVxException("cannot read " + path + ": " + std::strerror(errno));
    return in;
}

// The first bytes of the file, the stream put back at its start.
std::string Probe(std::ifstream& in) {
    std::string start(kProbeSize, '\0');
    in.read(start.data(), static_cast<std::streamsize>(start.size()));
    start.resize(static_cast<std::size_t>(in.gcount()));
    in.clear();
    in.seekg(0);
    return start;
}

// The high byte of a UTF-16 unit of a Windows-1252 character: 0, or the
// page of one of the letters and signs it holds at 0x80 to 0x9F (the euro
// sign, dashes and quotes, the trade mark sign, the Latin letters).
bool Utf16HighByte(char c) { return c == '\0' || c == '\x01' || c == '\x02' || c == '\x20' || c == '\x21'; }

// Watches bytes for the pattern of Windows-1252 text saved as UTF-16:
// every unit's high byte of the pattern above, its low bytes not all NUL.
class Utf16Pattern {
public:
    void Add(std::string_view bytes, std::uint64_t offset) {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const std::size_t parity = (offset + i) % 2;
            high_[parity] = high_[parity] && Utf16HighByte(bytes[i]);
            text_[parity] = text_[parity] || bytes[i] != '\0';
        }
    }
    // "little-endian", "big-endian" or "".
    const char* Order() const {
        if (high_[1] && text_[0]) return "little-endian";
        if (high_[0] && text_[1]) return "big-endian";
        return "";
    }

private:
    bool high_[2] = {true, true}, text_[2] = {false, false};
};

const char* Utf16Order(std::string_view start) {
    if (start.size() < 2) return "";
    Utf16Pattern pattern;
    pattern.Add(start.substr(0, start.size() & ~std::size_t {1}), 0);
    return pattern.Order();
}

}  // namespace

std::string TextEncodingDamage(std::string_view start) {
    if (std::string mark = ByteOrderMarkDamage(start); !mark.empty()) return mark;
    if (start.find('\0') == std::string_view::npos) return {};
    if (const char* order = Utf16Order(start); *order)
        return std::string("it is UTF-16 text (") + order + ") without a byte-order mark, not Windows-1252 text";
    return {};
}

namespace {

// A byte that plain Windows-1252 text never holds: NUL and the other
// control bytes but the tab (CR and LF end lines) (and the form feed of printed reports), and the
// five codes Windows-1252 leaves undefined.
bool ForeignByte(unsigned char c, bool formFeeds) {
    if (c == '\t' || (c == '\f' && formFeeds)) return false;
    if (c < 0x20 || c == 0x7F) return true;
    return c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
}

std::string ByteDamage(std::string_view line, bool formFeeds) {
    // Lines are checked byte by byte: one lookup each.
    static const auto foreign = [] {
        std::array<bool, 256> table {};
        for (int c = 0; c < 256; ++c) table[static_cast<std::size_t>(c)] = ForeignByte(static_cast<unsigned char>(c), false);
        return table;
    }();
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        if (!foreign[c] || (c == '\f' && formFeeds)) continue;
        const std::string where = " in column " + std::to_string(i + 1);
        if (c == 0) return "a NUL byte" + where + ": the file is not plain Windows-1252 text";
        if (c < 0x20 || c == 0x7F) return "the control byte " + Hex(c) + where;
        return "the byte " + Hex(c) + where + ", which is no Windows-1252 character";
    }
    return {};
}

// The lines of a stream, without their ends (CR LF, LF or a lone CR).
// Reads by LF, the common end, and splits at the rare CR.
class LineReader {
public:
    explicit LineReader(std::istream& in) : in_(in) {}
    // The next line, and whether a line end closed it; false at the end.
    bool Next(std::string& line, bool& ended) {
        if (at_ > chunk_.size()) {
            if (!std::getline(in_, chunk_)) return false;
            at_ = 0;
            // A CR that ends the text read is the CR of CR LF, or a lone CR
            // at the file's end: either way the line's end.
            chunkEnded_ = !in_.eof() || (!chunk_.empty() && chunk_.back() == '\r');
            if (!chunk_.empty() && chunk_.back() == '\r') chunk_.pop_back();
        }
        const std::size_t cr = chunk_.find('\r', at_);
        const std::size_t end = cr == std::string::npos ? chunk_.size() : cr;
        line.assign(chunk_, at_, end - at_);
        ended = cr != std::string::npos || chunkEnded_;
        at_ = end + 1;
        return true;
    }

private:
    std::istream& in_;
    std::string chunk_;
    std::size_t at_ = 1;  // past the (empty) chunk: read the next
    bool chunkEnded_ = false;
};

}  // namespace

EVxDamagedFile::EVxDamagedFile(const std::string& fileName, Place place, std::int64_t number, const std::string& reason)
    : EVxException(Placed(fileName, place, number, reason)), FileName(fileName), Where(place), Number(number),
      Reason(reason) {}

std::string ByteOrderMarkDamage(std::string_view start) {
    static const struct {
        std::string_view mark;
        const char* encoding;
    } marks[] = {{"\xEF\xBB\xBF", "UTF-8 text"},
                 {"\xFF\xFE", "UTF-16 text (little-endian)"},
                 {"\xFE\xFF", "UTF-16 text (big-endian)"}};
    for (const auto& m : marks)
        if (start.substr(0, m.mark.size()) == m.mark)
            return std::string("it starts with the byte-order mark of ") + m.encoding +
                   ": it was saved in another encoding";
    return {};
}

void ReadTextRecords(const std::string& path, const TVxTextRecordRule& rule,
                     const std::function<void(std::string_view line, std::int64_t number)>& take) {
    std::ifstream in = Open(path);
    const std::string start = Probe(in);
    if (const std::string damage = TextEncodingDamage(start); !damage.empty()) Refuse(path, damage);
    if (start.empty()) {
        if (!rule.MayBeEmpty) Refuse(path, "it is empty");
        return;
    }
    std::string line;
    std::int64_t number = 0;
    bool ended = false;
    LineReader reader(in);
    while (reader.Next(line, ended)) {
        ++number;
        auto refuse = [&](const std::string& reason) {
            throw EVxDamagedFile(path, EVxDamagedFile::Place::Line, number, reason);
        };
        if (std::string damage = ByteDamage(line, rule.FormFeeds); !damage.empty()) {
            if (number == 1 && ForeignByte(static_cast<unsigned char>(line[0]), rule.FormFeeds) &&
                ByteDamage(std::string_view(line).substr(1), rule.FormFeeds).empty())
                refuse("a stray byte (" + Hex(static_cast<unsigned char>(line[0])) + ") stands before the first record");
            refuse(damage);
        }
        if (rule.Line) {
            if (std::string damage = rule.Line(line, number); !damage.empty()) {
                if (number == 1 && line.size() > 1 && rule.Line(std::string_view(line).substr(1), number).empty())
                    refuse("a stray byte (" + Hex(static_cast<unsigned char>(line[0])) + ") stands before the first record");
                refuse(damage);
            }
        }
        if (!ended && !rule.LastLineEndOptional)
            refuse("the last line has no line end: the file was cut short");
        if (!ended && line.size() < rule.UnendedLastLineWidth)
            refuse("the last line has no line end and " + std::to_string(line.size()) + " of " +
                   std::to_string(rule.UnendedLastLineWidth) + " columns: the file was cut short");
        if (take) take(line, number);
    }
}

void CheckTextRecordFile(const std::string& path, const TVxTextRecordRule& rule) { ReadTextRecords(path, rule, {}); }

std::vector<std::string> ReadTextRecordFile(const std::string& path, const TVxTextRecordRule& rule) {
    std::vector<std::string> lines;
    ReadTextRecords(path, rule, [&](std::string_view line, std::int64_t) { lines.emplace_back(line); });
    return lines;
}

void CheckBinaryRecordFile(const std::string& path, const TVxBinaryRecordRule& rule) {
    std::ifstream in = Open(path);
    in.seekg(0, std::ios::end);
    const auto size = static_cast<std::uint64_t>(in.tellg());
    in.seekg(0);
    const std::size_t recordSize = rule.RecordSize ? rule.RecordSize : 1;
    if (size == 0) {
        if (!rule.MayBeEmpty) Refuse(path, "it is empty");
        return;
    }
    const std::string start = Probe(in);
    if (const std::string mark = ByteOrderMarkDamage(start); !mark.empty()) Refuse(path, mark);
    if (size % recordSize != 0) {
        const std::uint64_t over = size % recordSize;
        Refuse(path, "its " + std::to_string(size) + " bytes are not a whole number of " + std::to_string(recordSize) +
                         "-byte records (" + std::to_string(over) + (over == 1 ? " byte" : " bytes") +
                         " over: a record cut short, or a stray byte)");
    }
    // A file saved as UTF-16 text doubles every byte's room, the added
    // bytes (almost) all NUL; a record file holds texts whose letters stand
    // side by side, so a whole file of that pattern is a rendering, not records.
    Utf16Pattern pattern;
    std::string block(1 << 16, '\0');
    for (std::uint64_t offset = 0; in; offset += static_cast<std::uint64_t>(in.gcount())) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        pattern.Add(std::string_view(block.data(), static_cast<std::size_t>(in.gcount())), offset);
    }
    if (in.bad()) throw EVxException("cannot read " + path + ": " + std::strerror(errno));
    if (const char* order = pattern.Order(); *order && (size / 2) % recordSize == 0)
        Refuse(path, std::string("it is saved as UTF-16 text (") + order + "), not as records");
    if (!rule.Record) return;
    in.clear();
    in.seekg(0);
    std::string record(recordSize, '\0');
    for (std::int64_t number = 1; in.read(record.data(), static_cast<std::streamsize>(recordSize)); ++number)
        if (std::string damage = rule.Record(record, number); !damage.empty())
            throw EVxDamagedFile(path, EVxDamagedFile::Place::Record, number, damage);
    if (in.bad()) throw EVxException("cannot read " + path + ": " + std::strerror(errno));
}

namespace vxrecord {

std::string ShortLine(const std::string& what, std::size_t length, std::size_t width) {
    if (length > width)
        return "the " + what + " has " + std::to_string(length) + " columns, not " + std::to_string(width);
    return "the " + what + " has " + std::to_string(length) + " of " + std::to_string(width) + " columns";
}

bool AllDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

bool Digits(std::string_view text, std::size_t count) { return text.size() == count && AllDigits(text); }

std::string_view Columns(std::string_view line, std::size_t first, std::size_t last) {
    if (first < 1 || line.size() < first) return {};
    return line.substr(first - 1, last - first + 1);
}

}  // namespace vxrecord
