// The record-file rule on its own: line ends, the bytes of Windows-1252
// text, UTF-8 text converted to it, a stray byte before the first record, a
// last line without its end, whole binary records and UTF-16 renderings of
// them, and inputs that are pipes, folders or fail to read. The readers'
// tables of every file kind and damage are in their own folders' tests.
#include "base/VxRecordFile.h"
#include "testsupport/VxFileDamages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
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

// A FIFO whose writer (a thread) writes `bytes` once a reader opens it.
struct Fifo {
    std::string Path = (fs::temp_directory_path() / ("vx-record-fifo-" + std::to_string(::getpid()))).string();
    std::thread Writer;
    explicit Fifo(const std::string& bytes) {
        ::mkfifo(Path.c_str(), 0600);
        Writer = std::thread([this, bytes] {
            const int fd = ::open(Path.c_str(), O_WRONLY);
            for (std::size_t at = 0; fd >= 0 && at < bytes.size();) {
                const ssize_t put = ::write(fd, bytes.data() + at, bytes.size() - at);
                if (put <= 0) break;
                at += static_cast<std::size_t>(put);
            }
            ::close(fd);
        });
    }
    ~Fifo() {
        Writer.join();
        fs::remove(Path);
    }
};

// What reading `path` gives: the lines, or "refused: <what()>" with the
// path itself shown as "<path>".
std::vector<std::string> ReadPath(const std::string& path, const TVxTextRecordRule& rule = {}) {
    try {
        return ReadTextRecordFile(path, rule);
    } catch (const EVxException& e) {
        std::string text = e.what();
        if (const std::size_t at = text.find(path); at != std::string::npos) text.replace(at, path.size(), "<path>");
        return {"refused: " + text};
    }
}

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
        {"\xEF\xBB\xBF" "a\x80\n", ":1: the byte 0x80 in column 2 is no UTF-8 text (the file is UTF-8 text: it starts with the "
                               "byte-order mark of UTF-8 text)"},
        {"\xFE\xFF\0a\0\n", ": it starts with the byte-order mark of UTF-16 text (big-endian): it was saved in another encoding"},
        {std::string("a\0\x20\x20\n\0", 6), ": it is UTF-16 text (little-endian) without a byte-order mark, not Windows-1252 text"},
        {"ab\ncd\x07" "e\n", ":2: the control byte 0x07 in column 3"},
        {"ab\ncd\x9D\n", ":2: the byte 0x9D in column 3, which is no Windows-1252 character"},
        {"ab\x0C\n", ":1: the control byte 0x0C in column 3"},
        {"\x01" "ab\n", ":1: a stray byte (0x01) stands before the first record"},
        {"", ": it is empty"},
    };
    for (const auto& c : cases) EXPECT_EQ(Read(c.bytes), Lines{"refused: " + c.refusal}) << c.bytes;
    // The mark of UTF-8 is no damage: the text after it is UTF-8 (above: but for its line 1).
    EXPECT_EQ(Read("\xEF\xBB\xBF" "a\nb\n"), (Lines{"a", "b"}));
    TVxTextRecordRule report;
    report.FormFeeds = true;
    EXPECT_EQ(Read("page 1\n\x0Cpage 2 \x80 \xE9\n", report), (Lines{"page 1", "\x0Cpage 2 \x80 \xE9"}));
}

// UTF-8 text becomes the program's Windows-1252: decided by the mark, or by
// the whole file (VxWindows1252Test); a letter Windows-1252 lacks refuses the file
// naming the line, or, where the reader takes it so, is replaced and handed
// over with its line. The line checks see the converted text (a fixed
// column stays in its place).
TEST(RecordFile, Utf8TextIsConvertedToWindows1252OrRefusedNamingTheLine) {
    const struct {
        std::string bytes;
        Lines read;
    } cases[] = {
        {"P\xC3\xA9riodique\nH\xC3\xA9rald \xE2\x82\xAC 5 \xE2\x80\x9Cquoted\xE2\x80\x9D\n",
         {"P\xE9riodique", "H\xE9rald \x80 5 \x93quoted\x94"}},
        {"\xEF\xBB\xBF" "ab\nAbonn\xC3\xA9s\n", {"ab", "Abonn\xE9s"}},
        // Windows-1252 text stays as it is, whichever of its lines happens
        // to be well-formed UTF-8 ("\xC9\x92", "\xC9\x96": a capital E acute
        // and a quote, a dash), the first of them too.
        {"P\xE9riodique\nCAF\xC9\x94\n", {"P\xE9riodique", "CAF\xC9\x94"}},
        {"JOS\xC9\x92S BAKERY\nJOS\xC9\x96LUIS\nGARC\xCD" "A\n",
         {"JOS\xC9\x92S BAKERY", "JOS\xC9\x96LUIS", "GARC\xCD" "A"}},
        {"ab\nW\xC5\x82" "adys\xC5\x82" "aw\n",
         {"refused: :2: the letter U+0142 in column 2 has no Windows-1252 character"}},
        {"\xEF\xBB\xBF" "ab\nP\xE9riodique\n",
         {"refused: :2: the byte 0xE9 in column 2 is no UTF-8 text (the file is UTF-8 text: it starts with the byte-order "
          "mark of UTF-8 text)"}},
        // A C1 control written as UTF-8 is no Windows-1252 character either.
        {"a\xC2\x85" "b\n", {"refused: :1: the letter U+0085 in column 2 has no Windows-1252 character"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Read(c.bytes), c.read) << c.bytes;
    TVxTextRecordRule width;
    width.Line = [](std::string_view line, std::int64_t) { return line.size() == 6 ? "" : "not 6 columns"; };
    EXPECT_EQ(Read("H\xC3\xA9rald\nAbonn\xC3\xA9\n", width), (Lines{"H\xE9rald", "Abonn\xE9"}));

    // Replaced: the rest comes in, and each letter is handed over with its
    // line, after the line was found whole.
    Lines replaced;
    TVxTextRecordRule list;
    list.Lacking = TVxLacking::Replaced;
    list.Line = width.Line;
    list.Replaced = [&](std::int64_t line, const TVxTextNote& note) {
        replaced.push_back(std::to_string(line) + ": " + TakenTextNote(note));
    };
    EXPECT_EQ(Read("H\xC3\xA9rald\n\xC5\x81\xC3\xB3" "d\xC5\xBAka\n", list), (Lines{"H\xE9rald", "L\xF3" "dzka"}));
    EXPECT_EQ(replaced, (Lines{"2: the letter U+0141 in column 1 has no Windows-1252 character; replaced by \"L\"",
                               "2: the letter U+017A in column 4 has no Windows-1252 character; replaced by \"z\""}));
    // A line refused for its own damage hands over none of its letters.
    replaced.clear();
    EXPECT_EQ(Read("H\xC3\xA9rald\n\xC5\x81\xC3\xB3" "d\xC5\xBA\n", list), Lines{"refused: :2: not 6 columns"});
    EXPECT_EQ(replaced, Lines{});
}

// A UTF-8 text keeps its UTF-8 letters whatever bytes no UTF-8 holds stand
// among them (a stray Windows-1252 letter, a letter cut in its middle, an
// encoded surrogate): a reader that must be exact refuses the file naming
// the line, the column and the bytes; one that takes the text takes them as
// Windows-1252 and hands each over with its line. Decomposed letters are
// composed. Fixed columns keep their place either way, from a file or a pipe.
TEST(RecordFile, AUtf8TextKeepsItsLettersAndNamesTheBytesNoUtf8Holds) {
    const std::string bytes = "Jos\xC3\xA9 x\r\n"
                              "Ann   \r\n"
                              "Zo\xC3\xAB  x\r\n"
                              "P\xE9rez \r\n"                 // a Windows-1252 letter
                              "Zo\xC3" "abc\r\n"              // a letter cut in its middle
                              "H\xC3\xA9\xED\xA0\x80x\r\n"    // an encoded surrogate
                              "Jose\xCC\x81 x\r\n";           // a decomposed letter
    TVxTextRecordRule exact;
    exact.Line = [](std::string_view line, std::int64_t) { return line.size() == 6 ? "" : "not 6 columns"; };
    Lines noted;
    TVxTextRecordRule taken = exact;
    taken.Lacking = TVxLacking::Replaced;
    taken.Replaced = [&](std::int64_t line, const TVxTextNote& note) {
        noted.push_back(std::to_string(line) + ": " + TakenTextNote(note));
    };
    const TempFile file(bytes);
    for (const bool pipe : {false, true}) {
        SCOPED_TRACE(pipe ? "pipe" : "file");
        auto read = [&](const TVxTextRecordRule& rule) {
            if (!pipe) return ReadPath(file.Path, rule);
            Fifo fifo(bytes);
            return ReadPath(fifo.Path, rule);
        };
        EXPECT_EQ(read(exact),
                  Lines{"refused: <path>:4: the byte 0xE9 in column 2 is no UTF-8 text (the rest of the file is UTF-8 text)"});
        noted.clear();
        EXPECT_EQ(read(taken), (Lines{"Jos\xE9 x", "Ann   ", "Zo\xEB  x", "P\xE9rez ", "Zo\xC3" "abc", "H\xE9\xED\xA0\x80x",
                                      "Jos\xE9 x"}));
        EXPECT_EQ(noted, (Lines{"4: the byte 0xE9 in column 2 is no UTF-8 text; taken as Windows-1252 \"\xE9\"",
                                "5: the byte 0xC3 in column 3 is no UTF-8 text; taken as Windows-1252 \"\xC3\"",
                                "6: the bytes 0xED 0xA0 0x80 in column 3 are no UTF-8 text; taken as Windows-1252 "
                                "\"\xED\xA0\x80\""}));
    }
    // A letter cut at the end of a field, refused with its byte.
    EXPECT_EQ(Read("Jos\xC3\xA9\tZo\xC3\n", exact),
              Lines{"refused: :1: the byte 0xC3 in column 8 is no UTF-8 text (the rest of the file is UTF-8 text)"});
    // Windows-1252 stays Windows-1252: its letters are no UTF-8 by chance.
    EXPECT_EQ(Read("P\xE9rez \nCAF\xC9\x94 \n", exact), (Lines{"P\xE9rez ", "CAF\xC9\x94 "}));
}

// The encoding is the whole input's, however far into it the bytes that
// decide it stand and however it arrives: lines that read alike in both
// encodings for several blocks, then the one line that decides.
TEST(RecordFile, TheEncodingIsDecidedOverTheWholeInputFromFilesAndPipes) {
    std::string utf8Lines, lastUtf8, asciiLines;
    int count = 0;
    for (; utf8Lines.size() < (3u << 16); ++count) {
        lastUtf8 = "JOS\xC3\x89 " + std::to_string(count);
        utf8Lines += lastUtf8 + "\r\n";
        asciiLines += "JOSE " + std::to_string(count) + "\r\n";
    }
    const std::string strayLine = std::to_string(count + 2);
    // A sequence cut by the end of the first block a file gives after the probe.
    const std::string xs((1 << 16) + 4096 - 1, 'x');
    const struct {
        const char* name;
        std::string bytes;
        std::string first, last;
    } cases[] = {
        {"Windows-1252, decided by its last line", "JOS\xC9\x92S BAKERY\r\n" + asciiLines + "GARC\xCD" "A\r\n",
         "JOS\xC9\x92S BAKERY", "GARC\xCD" "A"},
        {"UTF-8 with a stray byte in its last line", "JOS\xC3\x89\r\n" + utf8Lines + "GARC\xCD" "A\r\n",
         "refused: <path>:" + strayLine + ": the byte 0xCD in column 5 is no UTF-8 text (the rest of the file is UTF-8 text)",
         ""},
        {"UTF-8 throughout", "JOS\xC3\x89\r\n" + utf8Lines, "JOS\xC9", "JOS\xC9" + lastUtf8.substr(5)},
        {"a sequence across blocks", xs + "\xC3\xA9x\n", xs + "\xE9x", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TempFile file(c.bytes);
        const std::string pipePath = file.Path + ".fifo";
        const vxtest::TPlacedFile pipe(pipePath, vxtest::TFileDamage::Pipe, c.bytes);
        for (const std::string& path : {file.Path, pipePath}) {
            const Lines lines = ReadPath(path);
            EXPECT_EQ(lines.front(), c.first) << path;
            if (!c.last.empty()) {
                EXPECT_EQ(lines.back(), c.last) << path;
            }
        }
    }
}

// Inputs are read from whatever they are, front to back: a pipe gives all
// its writer wrote (past the first block and the probe), a folder and an
// input whose read fails are refused by name, never read as empty.
TEST(RecordFile, InputsAreReadWholeFromPipesAndRefusedWhenNoFile) {
    std::string many;
    for (int n = 0; n < 20000; ++n) many += "line " + std::to_string(n) + "\r\n";
    {
        Fifo pipe(many);
        const Lines lines = ReadPath(pipe.Path);
        ASSERT_EQ(lines.size(), 20000u);
        EXPECT_EQ(lines.back(), "line 19999");
    }
    {
        Fifo pipe("\xEF\xBB\xBF" "Abonn\xC3\xA9s\n");
        EXPECT_EQ(ReadPath(pipe.Path), Lines{"Abonn\xE9s"});
    }
    const std::string folder = fs::temp_directory_path() / ("vx-record-folder-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    EXPECT_EQ(ReadPath(folder), Lines{"refused: <path>: it is a folder, not a file"});
    TVxBinaryRecordRule records;
    records.RecordSize = 4;
    try {
        CheckBinaryRecordFile(folder, records);
        ADD_FAILURE() << "a folder read as records";
    } catch (const EVxDamagedFile& e) {
        EXPECT_EQ(e.Reason, "it is a folder, not a file");
    }
    fs::remove(folder);
    // The process's own memory at offset 0 opens and cannot be read.
    EXPECT_EQ(ReadPath("/proc/self/mem"), Lines{"refused: cannot read <path>: Input/output error"});
    EXPECT_THROW(ReadInputBytes("/proc/self/mem"), EVxException);
    EXPECT_THROW(ReadTextRecordFile("/no/such/file", {}), EVxInputNotOpened);
    // Binary records from a pipe, checked in their one pass.
    const std::string bytes = std::string("AB\x01\x00" "CD\x02\x00", 8);
    {
        Fifo pipe(bytes);
        EXPECT_NO_THROW(CheckBinaryRecordFile(pipe.Path, records));
    }
    {
        Fifo pipe(bytes + "E");
        EXPECT_THROW(CheckBinaryRecordFile(pipe.Path, records), EVxDamagedFile);
    }
    {
        Fifo pipe(bytes);
        EXPECT_EQ(ReadInputBytes(pipe.Path), bytes);
        // A reader that must read its input twice is told what it is (the
        // FIFO's writer is given its reader above).
        EXPECT_EQ(NotAFileDamage(pipe.Path), "it is a pipe, not a file");
    }
    EXPECT_EQ(NotAFileDamage("/dev/null"), "it is a device, not a file");
    TempFile file("a\n");
    EXPECT_EQ(NotAFileDamage(file.Path), "");
}

TEST(RecordFile, QuotedTextIsCutToAReadableLength) {
    EXPECT_EQ(vxrecord::Quoted("[Sorting Flags"), "\"[Sorting Flags\"");
    EXPECT_EQ(vxrecord::Quoted("[" + std::string(1 << 20, 'x'), 8), "\"[xxxxxxx...\" (1048577 characters)");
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
