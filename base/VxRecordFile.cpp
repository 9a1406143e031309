// Record files read whole or refused (see VxRecordFile.h).
#include "base/VxRecordFile.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/VxWindows1252.h"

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

// An input opened for reading front to back; a folder is refused by name.
class InputFile {
public:
    explicit InputFile(const std::string& path) : path_(path) {
        do fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        while (fd_ < 0 && errno == EINTR);
        if (fd_ < 0) throw EVxInputNotOpened(path, errno);
        struct stat info {};
        if (::fstat(fd_, &info) == 0 && S_ISDIR(info.st_mode)) {
            ::close(fd_);
            Refuse(path, "it is a folder, not a file");
        }
        file_ = S_ISREG(info.st_mode);
    }
    ~InputFile() { ::close(fd_); }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Up to `size` bytes into `buffer`: 0 at the input's end, never for a
    // failed read, which raises.
    std::size_t Read(char* buffer, std::size_t size) {
        const std::size_t got = Checked([&] { return ::read(fd_, buffer, size); });
        offset_ += got;
        return got;
    }
    // Appends up to `size` bytes to `bytes`; false at the input's end.
    bool Append(std::string& bytes, std::size_t size) {
        const std::size_t had = bytes.size();
        bytes.resize(had + size);
        const std::size_t got = Read(bytes.data() + had, size);
        bytes.resize(had + got);
        return got > 0;
    }
    // A file (not a pipe or a device): it can be read ahead of the reader.
    bool IsFile() const { return file_; }
    // Up to `size` bytes of a file from `ahead` bytes after those read, the
    // reader's place kept; 0 at the file's end.
    std::size_t ReadAhead(char* buffer, std::size_t size, std::uint64_t ahead) {
        const auto at = static_cast<off_t>(offset_ + ahead);
        return Checked([&] { return ::pread(fd_, buffer, size, at); });
    }
    // The rest of a pipe or a device, read to its end into a work file of
    // this reader's own (unnamed, readable by its owner alone, gone with its
    // descriptor), which is read from then on as a file: the input is never
    // held whole in memory. Each block read is handed to `seen`.
    void SpoolRest(const std::function<void(std::string_view)>& seen) {
        const std::string folder = WorkFolder();
        int spool = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (spool < 0) {
            // A file system without unnamed files: a named one, unnamed at once.
            std::string pattern = folder + "/vx-input-XXXXXX";
            spool = ::mkostemp(pattern.data(), O_CLOEXEC);
            if (spool >= 0) ::unlink(pattern.c_str());
        }
        if (spool < 0) Unkept(folder);
        std::string block(kSpoolBlock, '\0');
        for (std::size_t got; (got = Read(block.data(), block.size())) > 0;) {
            seen(std::string_view(block.data(), got));
            for (std::size_t put = 0; put < got;) {
                const ssize_t wrote = ::write(spool, block.data() + put, got - put);
                if (wrote < 0 && errno == EINTR) continue;
                if (wrote <= 0) {
                    const int error = wrote < 0 ? errno : ENOSPC;
                    ::close(spool);
                    errno = error;
                    Unkept(folder);
                }
                put += static_cast<std::size_t>(wrote);
            }
        }
        ::close(fd_);
        fd_ = spool;
        ::lseek(fd_, 0, SEEK_SET);
        offset_ = 0;
        file_ = true;
    }

private:
    static constexpr std::size_t kSpoolBlock = 1 << 16;

    static std::string WorkFolder() {
        const char* tmp = std::getenv("TMPDIR");
        std::string folder = tmp && *tmp ? tmp : "/tmp";
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        return folder;
    }
    [[noreturn]] void Unkept(const std::string& folder) {
        throw EVxException("cannot read " + path_ + ": its rest cannot be kept in a work file in " + folder + ": " +
                           std::strerror(errno));
    }

    template <class Call>
    std::size_t Checked(Call call) {
        for (;;) {
            const ssize_t got = call();
            if (got >= 0) return static_cast<std::size_t>(got);
            if (errno != EINTR) throw EVxException("cannot read " + path_ + ": " + std::strerror(errno));
        }
    }

    std::string path_;
    int fd_ = -1;
    bool file_ = false;
    std::uint64_t offset_ = 0;
};

// The first bytes of the input (up to kProbeSize, fewer only at its end):
// read, not peeked, so that a pipe loses none; the reader goes on after them.
std::string Probe(InputFile& in) {
    std::string start;
    while (start.size() < kProbeSize && in.Append(start, kProbeSize - start.size())) {}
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

constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";

bool BeyondAscii(std::string_view line) {
    for (char c : line)
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    return false;
}

// The lines of an input, without their ends (CR LF, LF or a lone CR), read
// block by block after the bytes already read; and the encoding of the
// whole input (TVxTextDecision), decided before the first line beyond ASCII
// is handed out. Lines of ASCII read alike in both encodings and go out as
// they come; at the first line beyond ASCII the rest of the input decides:
// a file is read ahead for it (its place kept); the rest of a pipe is first
// kept in a work file, and read from there.
class LineReader {
public:
    LineReader(InputFile& in, std::string start, bool utf8Mark) : in_(in), buffer_(std::move(start)) {
        if (utf8Mark) decision_.Add(Utf8Mark);
        decision_.Add(buffer_);
    }
    // The next line, and whether a line end closed it; false at the end.
    bool Next(std::string& line, bool& ended) {
        for (;;) {
            const std::size_t end = buffer_.find_first_of("\r\n", at_);
            // A CR as the last byte read may be the first of CR LF: read on.
            if (end != std::string::npos && !(buffer_[end] == '\r' && end + 1 == buffer_.size() && !atEnd_)) {
                line.assign(buffer_, at_, end - at_);
                ended = true;
                at_ = end + (buffer_[end] == '\r' && end + 1 < buffer_.size() && buffer_[end + 1] == '\n' ? 2 : 1);
                DecideBefore(line);
                return true;
            }
            if (atEnd_) {
                if (at_ >= buffer_.size()) return false;
                line.assign(buffer_, at_);
                ended = false;
                at_ = buffer_.size();
                DecideBefore(line);
                return true;
            }
            buffer_.erase(0, at_);
            at_ = 0;
            ReadOn();
        }
    }
    // The encoding of the input; decided when a line beyond ASCII came.
    TVxTextEncoding Encoding() const { return encoding_; }

private:
    static constexpr std::size_t kBlockSize = 1 << 16;

    void ReadOn() {
        const std::size_t had = buffer_.size();
        atEnd_ = !in_.Append(buffer_, kBlockSize);
        if (!decided_) decision_.Add(std::string_view(buffer_).substr(had));
    }

    void DecideBefore(std::string_view line) {
        if (decided_ || !BeyondAscii(line)) return;
        if (!in_.IsFile()) {
            if (!atEnd_ && !decision_.Final()) in_.SpoolRest([&](std::string_view block) { decision_.Add(block); });
        } else {
            std::string block(kBlockSize, '\0');
            for (std::uint64_t ahead = 0; !decision_.Final();) {
                const std::size_t got = in_.ReadAhead(block.data(), block.size(), ahead);
                if (got == 0) break;
                decision_.Add(std::string_view(block.data(), got));
                ahead += got;
            }
        }
        encoding_ = decision_.Encoding();
        decided_ = true;
    }

    InputFile& in_;
    std::string buffer_;
    std::size_t at_ = 0;
    bool atEnd_ = false;
    TVxTextDecision decision_;
    bool decided_ = false;
    TVxTextEncoding encoding_ = TVxTextEncoding::Windows1252;
};

}  // namespace

EVxDamagedFile::EVxDamagedFile(const std::string& fileName, Place place, std::int64_t number, const std::string& reason)
    : EVxException(Placed(fileName, place, number, reason)), FileName(fileName), Where(place), Number(number),
      Reason(reason) {}

EVxInputNotOpened::EVxInputNotOpened(const std::string& fileName, int error)
    : EVxException("cannot read " + fileName + ": " + std::strerror(error)), FileName(fileName), Error(error) {}

std::string ReadInputBytes(const std::string& path) {
    InputFile in(path);
    std::string bytes;
    while (in.Append(bytes, 1 << 16)) {}
    return bytes;
}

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

std::string NotAFileDamage(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)) return {};
    if (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)) return "it is a pipe, not a file";
    return "it is a device, not a file";
}

void ReadTextRecords(const std::string& path, const TVxTextRecordRule& rule,
                     const std::function<void(std::string_view line, std::int64_t number)>& take) {
    InputFile in(path);
    std::string start = Probe(in);
    const bool utf8Mark = start.starts_with(Utf8Mark);
    if (utf8Mark) start.erase(0, Utf8Mark.size());
    else if (const std::string damage = TextEncodingDamage(start); !damage.empty()) Refuse(path, damage);
    if (start.empty()) {
        if (!rule.MayBeEmpty) Refuse(path, "it is empty");
        return;
    }
    std::string line, converted;
    std::int64_t number = 0;
    bool ended = false;
    std::vector<TVxTextNote> noted;
    LineReader reader(in, std::move(start), utf8Mark);
    while (reader.Next(line, ended)) {
        ++number;
        auto refuse = [&](const std::string& reason) {
            throw EVxDamagedFile(path, EVxDamagedFile::Place::Line, number, reason);
        };
        noted.clear();
        if (reader.Encoding() == TVxTextEncoding::Utf8 && BeyondAscii(line)) {
            Utf8ToWindows1252(line, converted, &noted);
            if (rule.Lacking == TVxLacking::Refused && !noted.empty()) {
                const TVxTextNote& first = noted.front();
                std::string why = RefusedTextNote(first);
                if (utf8Mark) why += " (the file is UTF-8 text: it starts with the byte-order mark of UTF-8 text)";
                else if (!first.Bytes.empty()) why += " (the rest of the file is UTF-8 text)";
                refuse(why);
            }
            line.swap(converted);
        }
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
        if (rule.Replaced)
            for (const TVxTextNote& note : noted) rule.Replaced(number, note);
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
    InputFile in(path);
    const std::size_t recordSize = rule.RecordSize ? rule.RecordSize : 1;
    // One pass: the file's own damages (its mark, its size, UTF-16) are
    // known at its end and come before the first damaged record.
    std::string start, block(1 << 16, '\0'), record;
    std::uint64_t size = 0;
    Utf16Pattern pattern;
    std::int64_t number = 0, damagedRecord = 0;
    std::string recordDamage;
    for (std::size_t got; (got = in.Read(block.data(), block.size())) > 0;) {
        const std::string_view bytes(block.data(), got);
        if (start.size() < kProbeSize) start.append(bytes.substr(0, kProbeSize - start.size()));
        pattern.Add(bytes, size);
        size += got;
        if (!rule.Record || !recordDamage.empty()) continue;
        for (std::size_t at = 0; at < bytes.size() && recordDamage.empty();) {
            const std::size_t take = std::min(recordSize - record.size(), bytes.size() - at);
            record.append(bytes.substr(at, take));
            at += take;
            if (record.size() < recordSize) break;
            recordDamage = rule.Record(record, ++number);
            if (!recordDamage.empty()) damagedRecord = number;
            record.clear();
        }
    }
    if (size == 0) {
        if (!rule.MayBeEmpty) Refuse(path, "it is empty");
        return;
    }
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
    if (const char* order = pattern.Order(); *order && (size / 2) % recordSize == 0)
        Refuse(path, std::string("it is saved as UTF-16 text (") + order + "), not as records");
    if (!recordDamage.empty()) throw EVxDamagedFile(path, EVxDamagedFile::Place::Record, damagedRecord, recordDamage);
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

std::string Quoted(std::string_view text, std::size_t width) {
    if (text.size() <= width) return "\"" + std::string(text) + "\"";
    return "\"" + std::string(text.substr(0, width)) + "...\" (" + std::to_string(text.size()) + " characters)";
}

std::string_view Columns(std::string_view line, std::size_t first, std::size_t last) {
    if (first < 1 || line.size() < first) return {};
    return line.substr(first - 1, last - first + 1);
}

}  // namespace vxrecord
