// Record files and the list index.
#include "import/files/QP2ListIndex.h"
#include "import/files/QP2RecordFile.h"
#include "testsupport/VxTempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

void Write(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(QP2RecordFile, ReadsWholeRecordsFromOneAndRefusesAShortLast)
{
    VxTempFolder folder;
    const std::string file = folder.File("qpaddrAA.dat");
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
    EXPECT_FALSE(empty.ReadNext(record));
}

TEST(QP2ListIndex, ListsEveryWholeRecordAndIgnoresARaggedEnd)
{
    VxTempFolder folder;
    std::filesystem::create_directories(folder.File("QPDATA"));
    const std::string index = ListIndexFileName(folder.Path());
    EXPECT_EQ(index, folder.Path() + "/QPDATA/QPLIST.SYS");
    Write(index, "");
    EXPECT_TRUE(ReadListIndex(index).empty());

    std::string bytes = "Daily Herald                  AA";
    bytes += "Weekly: Shopper?              AB";
    bytes += "Partial";
    Write(index, bytes);
    const auto entries = ReadListIndex(index);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(ListLine(entries[0]), "Daily Herald                    AA");
    EXPECT_EQ(ListLine(entries[0]).size(), 34u);
    EXPECT_EQ(ListLineName(ListLine(entries[1])), "Weekly: Shopper?");
    EXPECT_EQ(ListLineCode(ListLine(entries[1])), "AB");
    EXPECT_EQ(ImportFileBaseName("Weekly: Shopper?"), "Weekly  Shopper");
    EXPECT_EQ(ImportFileBaseName(" /.\\ "), "");
}

}  // namespace
