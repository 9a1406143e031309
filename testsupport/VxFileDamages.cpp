// Damaged copies of record files (see VxFileDamages.h).
#include "testsupport/VxFileDamages.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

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
        {TFileDamage::CutLastLine, "cut last line", false, {}},
        {TFileDamage::CutMiddleLine, "cut middle line", false, {}},
        {TFileDamage::ByteOrderMark, "byte-order mark", false, {"byte-order mark"}},
        {TFileDamage::Utf16LE, "UTF-16LE", false, {"UTF-16"}},
        {TFileDamage::Utf16BE, "UTF-16BE", false, {"UTF-16"}},
        {TFileDamage::StrayByte, "stray byte", false, {"stray byte"}},
        {TFileDamage::Empty, "empty", false, {"empty"}},
        {TFileDamage::WrongLength, "record of the wrong length", false, {}},
        {TFileDamage::NotANumber, "field not a number", false, {}},
        {TFileDamage::Pipe, "through a pipe", true, {}},
        {TFileDamage::Folder, "a folder in its place", false, {"folder"}},
        {TFileDamage::Unreadable, "unreadable", false, {"Input/output error"}},
        {TFileDamage::Windows1252Letter, "Windows-1252 letter", true, {}},
        {TFileDamage::Utf8Letter, "UTF-8 letter", true, {}},
        {TFileDamage::NoWindows1252Letter, "UTF-8 letter without Windows-1252", false, {"Windows-1252"}},
        {TFileDamage::DecomposedLetter, "decomposed UTF-8 letter", true, {}},
        {TFileDamage::StrayWindows1252Byte, "UTF-8 letter and a Windows-1252 byte", false, {"no UTF-8 text"}},
        {TFileDamage::CutUtf8Letter, "UTF-8 letter and a letter cut short", false, {"no UTF-8 text"}},
        {TFileDamage::EncodedSurrogate, "UTF-8 letter and an encoded surrogate", false, {"no UTF-8 text"}},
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

bool IsLetterDamage(TFileDamage damage) {
    return damage == TFileDamage::Windows1252Letter || damage == TFileDamage::Utf8Letter ||
           damage == TFileDamage::NoWindows1252Letter || damage == TFileDamage::DecomposedLetter ||
           IsStrayUtf8Damage(damage);
}

bool IsStrayUtf8Damage(TFileDamage damage) {
    return damage == TFileDamage::StrayWindows1252Byte || damage == TFileDamage::CutUtf8Letter ||
           damage == TFileDamage::EncodedSurrogate;
}

std::string StrayBytesTaken(TFileDamage damage) {
    switch (damage) {
        case TFileDamage::StrayWindows1252Byte: return "\xE9";
        case TFileDamage::CutUtf8Letter: return "\xC3";
        case TFileDamage::EncodedSurrogate: return "\xED\xA0\x80";
        default: return {};
    }
}

std::string StrayBytesNamed(TFileDamage damage) {
    std::string named;
    for (unsigned char byte : StrayBytesTaken(damage)) {
        char hex[8];
        std::snprintf(hex, sizeof hex, named.empty() ? "0x%02X" : " 0x%02X", byte);
        named += hex;
    }
    return named;
}

namespace {

// The `count` characters from (line, column) replaced by `letter` (any number of bytes).
std::string PutText(const std::string& text, std::size_t line, std::size_t column, const std::string& letter,
                    std::size_t count = 1) {
    const TLine l = Pick(Lines(text), line);
    if (column < 1 || column + count - 1 > l.Length) throw std::invalid_argument("no column " + std::to_string(column));
    return text.substr(0, l.Start + column - 1) + letter + text.substr(l.Start + column - 1 + count);
}

}  // namespace

std::string DamagedText(const std::string& text, TFileDamage damage, std::size_t numberLine, std::size_t numberColumn,
                        std::size_t letterLine, std::size_t letterColumn) {
    if (IsLetterDamage(damage) && letterLine == 0) throw std::invalid_argument("the kind has no text field for a letter");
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
        case TFileDamage::Pipe: case TFileDamage::Folder: case TFileDamage::Unreadable: return text;
        case TFileDamage::Windows1252Letter: return PutText(text, letterLine, letterColumn, "\xE9");
        case TFileDamage::Utf8Letter: return PutText(text, letterLine, letterColumn, "\xC3\xA9");
        case TFileDamage::NoWindows1252Letter: return PutText(text, letterLine, letterColumn, "\xC5\x82");
        case TFileDamage::DecomposedLetter: return PutText(text, letterLine, letterColumn, "e\xCC\x81");
        case TFileDamage::StrayWindows1252Byte: case TFileDamage::CutUtf8Letter: case TFileDamage::EncodedSurrogate: {
            const std::string stray = StrayBytesTaken(damage);
            return PutText(text, letterLine, letterColumn, "\xC3\xA9" + stray, 1 + stray.size());
        }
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
        case TFileDamage::Pipe: case TFileDamage::Folder: case TFileDamage::Unreadable: return bytes;
        case TFileDamage::NotANumber: case TFileDamage::Windows1252Letter: case TFileDamage::Utf8Letter:
        case TFileDamage::NoWindows1252Letter: case TFileDamage::DecomposedLetter:
        case TFileDamage::StrayWindows1252Byte: case TFileDamage::CutUtf8Letter: case TFileDamage::EncodedSurrogate:
            break;
    }
    throw std::invalid_argument("a binary file has no generic number or letter damage");
}

TPlacedFile::TPlacedFile(const std::string& path, TFileDamage damage, const std::string& bytes) {
    namespace fs = std::filesystem;
    fs::remove_all(path);
    fs::create_directories(fs::path(path).parent_path());
    if (damage == TFileDamage::Folder) {
        fs::create_directories(path);
        return;
    }
    if (damage == TFileDamage::Unreadable) {
        fs::create_symlink("/proc/self/mem", path);
        return;
    }
    if (damage != TFileDamage::Pipe) {
        std::ofstream(path, std::ios::binary) << bytes;
        return;
    }
    if (::mkfifo(path.c_str(), 0644) != 0) throw std::runtime_error("cannot make the FIFO " + path);
    writer_ = std::thread([this, path, bytes] {
        // A reader that leaves early ends the writing with EPIPE, not the test with SIGPIPE.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        int fd = -1;
        // Opened without blocking, so the writer can give up when no reader comes.
        while (!stop_ && (fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0 && errno == ENXIO)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (fd < 0) return;
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        for (std::size_t at = 0; at < bytes.size();) {
            const ssize_t put = ::write(fd, bytes.data() + at, bytes.size() - at);
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) break;
            at += static_cast<std::size_t>(put);
        }
        ::close(fd);
    });
}

TPlacedFile::~TPlacedFile() {
    stop_ = true;
    if (writer_.joinable()) writer_.join();
}

}  // namespace vxtest
