// Record files and the list index.
#include "import/files/QP2ListIndex.h"
#include "import/files/QP2RecordFile.h"
#include "testsupport/VxTempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Writes small files into a temporary folder and checks how the record reader and the list index
// take them, from whole records to damaged ones. Each call replaces the file's earlier contents,
// and the stream closes at the end of the statement, so the bytes are there before a reader opens
// the file. Binary mode keeps them exactly as given, which the size checks depend on.
void Write(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(QP2RecordFile, ReadsWholeRecordsFromOneAndRefusesAShortLast)
{
    VxTempFolder folder;
    const std::string file = folder.File("qpaddrAA.dat");
    // 22 bytes at 10 per record: two whole records, which RecordCount reports, and 2 bytes over,
    // which make the third read throw.
    Write(file, std::string(10, 'a') + std::string(10, 'b') + "cc");
    TQP2RecordFile records(file, 10);
    EXPECT_EQ(records.RecordCount(), 2);
    TQP2Record record;
    ASSERT_TRUE(records.ReadNext(record));
    EXPECT_EQ(record, std::string(10, 'a'));
    ASSERT_TRUE(records.ReadNext(record));
    EXPECT_EQ(records.RecordNumber(), 2);
    EXPECT_THROW(records.ReadNext(record), EInOutError);
}

TEST(QP2RecordFile, AMissingFileOrAShortFirstRecordIsAnInputOutputError)
{
    VxTempFolder folder;
    EXPECT_THROW(TQP2RecordFile(folder.File("none.dat"), 10), EInOutError);
    Write(folder.File("short.dat"), "12345");
    EXPECT_THROW(TQP2RecordFile::ReadFirstRecord(folder.File("short.dat"), 10), EInOutError);
    Write(folder.File("empty.dat"), "");
    TQP2RecordFile empty(folder.File("empty.dat"), 10);
    TQP2Record record;
    // Ending on a record boundary is a normal end and returns false; leftover bytes throw instead.
    EXPECT_FALSE(empty.ReadNext(record));
}

TEST(QP2ListIndex, ListsEveryRecord)
{
    VxTempFolder folder;
    // An output stream does not create folders, so without this the index would never be written.
    std::filesystem::create_directories(folder.File("QPDATA"));
    const std::string index = ListIndexFileName(folder.Path());
    EXPECT_EQ(index, folder.Path() + "/QPDATA/QPLIST.SYS");
    Write(index, "");
    EXPECT_TRUE(ReadListIndex(index).empty());

    // Two records of 32 bytes with no separator: a name padded to 30 characters, then a two-letter
    // code.
    Write(index, "Daily Herald                  AAWeekly: Shopper?              AB");
    const auto entries = ReadListIndex(index);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(ListLine(entries[0]), "Daily Herald                    AA");
    // 30 characters of name, two spaces and the code.
    EXPECT_EQ(ListLine(entries[0]).size(), 34u);
    EXPECT_EQ(ListLineName(ListLine(entries[1])), "Weekly: Shopper?");
    EXPECT_EQ(ListLineCode(ListLine(entries[1])), "AB");
    // The colon turns into a space beside the one already there, hence the double space, and
    // nothing remains of the final question mark. A name made up of such characters alone comes
    // out empty.
    EXPECT_EQ(ImportFileBaseName("Weekly: Shopper?"), "Weekly  Shopper");
    EXPECT_EQ(ImportFileBaseName(" /.\\ "), "");
}

// UTF-16 text of an index (with or without its byte-order mark).
std::string Utf16(const std::string& text, bool mark)
{
    std::string bytes = mark ? "\xFF\xFE" : "";
    // Adds the zero high byte to each character, which is right for ASCII text. The NUL is
    // appended as a char, since a "\0" literal would add nothing.
    for (char c : text) bytes += std::string(1, c) + '\0';
    return bytes;
}

// A damaged index or record file is named with what is wrong with it, not
// read as garbage (the index's lists would then match no code).
TEST(QP2ListIndex, ADamagedIndexIsNamedWithWhatIsWrong)
{
    VxTempFolder folder;
    std::filesystem::create_directories(folder.File("QPDATA"));
    const std::string index = ListIndexFileName(folder.Path());
    const std::string record = "Daily Herald                  AA";
    // The messages also fix which check speaks first. The UTF-8 case has 35 bytes, yet the mark is
    // reported and not the odd size. UTF-16 without a mark has 64 bytes, a whole number of
    // records, so its size alone gives nothing away. The NUL replaces one space and keeps the
    // record at 32 bytes. The last case has 32 + 6 = 38 bytes.
    const struct {
        const char* damage;
        std::string bytes;
        std::string message;
    } cases[] = {
        {"UTF-16 with its mark", Utf16(record, true),
         "The file " + index + " is damaged: it starts with the byte-order mark of UTF-16 text (little-endian): it "
         "was saved in another encoding."},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + record,
         "The file " + index + " is damaged: it starts with the byte-order mark of UTF-8 text: it was saved in "
         "another encoding."},
        {"UTF-16 without a mark", Utf16(record, false),
         "The file " + index + " is damaged: it is saved as UTF-16 text (little-endian), not as records."},
        {"a NUL byte", record.substr(0, 12) + '\0' + record.substr(13),
         "The file " + index + " is damaged: record 1: it holds NUL bytes, as text saved in UTF-16 does."},
        {"cut short", record + "Weekly", "The file " + index + " is damaged: its 38 bytes are not a whole number of "
                                         "32-byte records (6 bytes over: a record cut short, or a stray byte)."},
    };
    for (const auto& c : cases) {
        Write(index, c.bytes);
        try {
            ReadListIndex(index);
            // Reached when the damaged index was read without an error; the failure is not fatal,
            // so the remaining cases still run.
            ADD_FAILURE() << c.damage << ": read";
        } catch (const EInOutError& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.damage;
        }
    }
    Write(index, record);
    EXPECT_EQ(RecordFileDamage(index, 32), "");
    // A missing file counts as having no damage to describe; opening it is what raises the error,
    // as the record file test shows.
    EXPECT_EQ(RecordFileDamage(folder.File("none.dat"), 32), "");
}

}  // namespace
