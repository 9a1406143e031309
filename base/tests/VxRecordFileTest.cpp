// The record-file rule on its own: line ends, the bytes of Windows-1252
// text, a stray byte before the first record, a last line without its end,
// whole binary records and UTF-16 renderings of them. The readers' tables
// of every file kind and damage are in their own folders' tests.
#include "base/VxRecordFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct TempFile {
    std::string Path = (fs::temp_directory_path() / ("vx-record-file-" + std::to_string(::getpid()))).string();
    explicit TempFile(const std::string& bytes) { std::ofstream(Path, std::ios::binary) << bytes; }
    ~TempFile() { fs::remove(Path); }
};

// The lines read, or "refused: <what()>".
std::vector<std::string> Read(const std::string& bytes, const TVxTextRecordRule& rule = {}) {
    TempFile file(bytes);
    try {
        return ReadTextRecordFile(file.Path, rule);
    } catch (const EVxDamagedFile& e) {
        return {"refused: " + std::string(e.what()).substr(file.Path.size())};
    }
}

std::string Binary(const std::string& bytes, TVxBinaryRecordRule rule) {
    TempFile file(bytes);
    try {
        CheckBinaryRecordFile(file.Path, rule);
    } catch (const EVxDamagedFile& e) {
        return std::string(e.what()).substr(file.Path.size());
    }
    return "whole";
}

using Lines = std::vector<std::string>;

TEST(RecordFile, LinesEndAtCrLfLfOrCr) {
    EXPECT_EQ(Read("a\r\nb\nc\rd\n"), (Lines{"a", "b", "c", "d"}));
    EXPECT_EQ(Read("a\r\r\nb\n"), (Lines{"a", "", "b"}));
    EXPECT_EQ(Read("a\n\nb\r"), (Lines{"a", "", "b"}));
    EXPECT_EQ(Read("a\nbc"), Lines{"refused: :2: the last line has no line end: the file was cut short"});
    TVxTextRecordRule free;
    free.LastLineEndOptional = true;
    EXPECT_EQ(Read("a\nbc", free), (Lines{"a", "bc"}));
    free.UnendedLastLineWidth = 3;
    EXPECT_EQ(Read("a\nbcd", free), (Lines{"a", "bcd"}));
    EXPECT_EQ(Read("a\nbc", free),
              Lines{"refused: :2: the last line has no line end and 2 of 3 columns: the file was cut short"});
}

TEST(RecordFile, TextIsPlainWindows1252) {
    const struct {
        std::string bytes;
        std::string refusal;
    } cases[] = {
        {"\xEF\xBB\xBF" "a\n", ": it starts with the byte-order mark of UTF-8 text: it was saved in another encoding"},
        {"\xFE\xFF\0a\0\n", ": it starts with the byte-order mark of UTF-16 text (big-endian): it was saved in another encoding"},
        {std::string("a\0\x20\x20\n\0", 6), ": it is UTF-16 text (little-endian) without a byte-order mark, not Windows-1252 text"},
        {"ab\ncd\x07" "e\n", ":2: the control byte 0x07 in column 3"},
        {"ab\ncd\x9D\n", ":2: the byte 0x9D in column 3, which is no Windows-1252 character"},
        {"ab\x0C\n", ":1: the control byte 0x0C in column 3"},
        {"\x01" "ab\n", ":1: a stray byte (0x01) stands before the first record"},
        {"", ": it is empty"},
    };
    for (const auto& c : cases) EXPECT_EQ(Read(c.bytes), Lines{"refused: " + c.refusal}) << c.bytes;
    TVxTextRecordRule report;
    report.FormFeeds = true;
    EXPECT_EQ(Read("page 1\n\x0Cpage 2 \x80 \xE9\n", report), (Lines{"page 1", "\x0Cpage 2 \x80 \xE9"}));
}

TEST(RecordFile, ALineCheckNamesItsLineAndAStrayByteBeforeTheFirst) {
    TVxTextRecordRule digits;
    digits.Line = [](std::string_view line, std::int64_t) {
        return line.size() == 3 && line.find_first_not_of("0123456789") == std::string_view::npos ? "" : "no three digits";
    };
    EXPECT_EQ(Read("123\n456\n", digits), (Lines{"123", "456"}));
    EXPECT_EQ(Read("123\n45\n789\n", digits), Lines{"refused: :2: no three digits"});
    EXPECT_EQ(Read("x123\n456\n", digits), Lines{"refused: :1: a stray byte (0x78) stands before the first record"});
    EXPECT_EQ(Read("x12\n456\n", digits), Lines{"refused: :1: no three digits"});
}

TEST(RecordFile, BinaryFilesHoldWholeRecordsNoTextRendering) {
    TVxBinaryRecordRule rule;
    rule.RecordSize = 4;
    const std::string records = std::string("AB\x01\x00" "CD\x02\x00" "EF\x80\x9F", 12);
    EXPECT_EQ(Binary(records, rule), "whole");
    EXPECT_EQ(Binary(records.substr(0, 10), rule),
              ": its 10 bytes are not a whole number of 4-byte records (2 bytes over: a record cut short, or a stray byte)");
    EXPECT_EQ(Binary("\xEF\xBB\xBF" + records.substr(0, 9), rule),
              ": it starts with the byte-order mark of UTF-8 text: it was saved in another encoding");
    // Saved as UTF-16 from Windows-1252: 0x80 is the euro sign, U+20AC.
    std::string utf16;
    for (unsigned char c : records) utf16 += c == 0x80 ? std::string("\xAC\x20", 2) : std::string(1, static_cast<char>(c)) + '\0';
    EXPECT_EQ(Binary(utf16, rule), ": it is saved as UTF-16 text (little-endian), not as records");
    rule.Record = [](std::string_view record, std::int64_t) { return record[0] == 'C' ? "a C record" : ""; };
    EXPECT_EQ(Binary(records, rule), ": record 2: a C record");
    rule.MayBeEmpty = false;
    EXPECT_EQ(Binary("", rule), ": it is empty");
}

}  // namespace
