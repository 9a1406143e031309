// The Job ID lines of a statistics text: one entry per list number of the
// sorted sort table, a new Job ID where the group value changes.
#include "reports/gather/statements/JobIdList.h"
#include "reports/gather/run/GatherState.h"
#include "reports/gather/tests/GatherConfigTest.h"

#include "presort/core/VxPSCommon.h"
#include "testsupport/VxTempFolder.h"

#include <fstream>
#include <memory>
#include <sstream>

namespace {

using gathertest::GatherConfigTest;

// A sort-table line of the list number (right-aligned in 3-8), its first
// sort key (10-15) and its group value (704-708).
std::string SortLine(const std::string& list, const std::string& key, const std::string& group)
{
    std::string line(1026, ' ');
    line[0] = '?';
    line.replace(2, 6, std::string(6 - list.size(), ' ') + list);
    line.replace(9, 6, key);
    line.replace(703, 5, group);
    return line;
}

class JobIdListTest : public GatherConfigTest {
protected:
    void SetUp() override
    {
        GatherConfigTest::SetUp();
        SetKey("List.ID", TVxVariant(12));
        saved_ = ReportDebugFolder;
        ReportDebugFolder = folder_->Path() + "/";
    }
    void TearDown() override
    {
        ReportDebugFolder = saved_;
        GatherConfigTest::TearDown();
    }
    // The Job ID's list part of the four digits.
    static std::string ListPart(const std::string& digits)
    {
        return Base36Encode("0012" + FourDigits(GetConfigIntForTest("User.SiteID")) + digits);
    }
    static int GetConfigIntForTest(const std::string& key)
    {
        try {
            return TConfigType(ConfigTree->ConfigService(), key).GetAsInt32();
        } catch (const std::exception&) {
            return 0;
        }
    }
    std::string saved_;
};

TEST(JobIdCompare, SortTableLinesCompareByTheirKeySlicesInOrder)
{
    std::string a(500, ' '), b(500, ' ');
    const TVxLines same {a, b};
    EXPECT_EQ(CompareSortTableLines(same, 0, 1), 0);
    // Columns 10, then 3, 17, 40 and 475 decide.
    for (std::size_t column : {475, 40, 17, 3, 10}) {
        TVxLines lines {a, b};
        lines[0][column - 1] = '2';
        lines[1][column - 1] = '1';
        EXPECT_EQ(CompareSortTableLines(lines, 0, 1), 1) << column;
        EXPECT_EQ(CompareSortTableLines(lines, 1, 0), -1) << column;
        a[column - 1] = '5';
        b[column - 1] = '5';
    }
    EXPECT_EQ(CompareJobIdEntries({"0002 x", "0001 y"}, 0, 1), 1);
}

TEST_F(JobIdListTest, OneEntryPerListAndANewJobIdWhereTheGroupChanges)
{
    TVxLines lines {"@ Version", SortLine("2", "000003", "10001"), SortLine("1", "000001", "10001"),
                    SortLine("1", "000002", "10001"), SortLine("999999", "999999", "99999"), "N trailer"};
    const TVxLines received = lines;
    TReportSort state;
    BuildJobIdList(state, lines);

    // The "?" block is sorted in place; the rest stays.
    EXPECT_EQ(lines[0], "@ Version");
    EXPECT_EQ(lines[1], received[2]);
    EXPECT_EQ(lines[2], received[3]);
    EXPECT_EQ(lines[3], received[1]);
    EXPECT_EQ(lines[5], "N trailer");
    // The lines as received are traced.
    std::ifstream trace(ReportDebugFolder + "bfjidsrt.txt", std::ios::binary);
    std::stringstream text;
    text << trace.rdbuf();
    EXPECT_EQ(text.str(), "@ Version\r\n" + received[1] + "\r\n" + received[2] + "\r\n" + received[3] + "\r\n" +
                              received[4] + "\r\n" + received[5] + "\r\n");

    ASSERT_TRUE(state.JobIdLines);
    const TVxLines& entries = *state.JobIdLines;
    ASSERT_EQ(entries.size(), 2u);
    for (const std::string& entry : entries) {
        EXPECT_EQ(entry.size(), 31u);
        EXPECT_EQ(entry.substr(21, 10), std::string(10, ' '));
    }
    EXPECT_EQ(entries[0].substr(0, 5), "   1 ");
    EXPECT_EQ(entries[0].substr(13, 8), ListPart("0001"));
    // Same group: list 2 shares list 1's Job ID.
    EXPECT_EQ(entries[1].substr(0, 5), "   2 ");
    EXPECT_EQ(entries[1].substr(5), entries[0].substr(5));

    lines = {SortLine("1", "000001", "10001"), SortLine("1", "000002", "10001"), SortLine("2", "000003", "10002"),
             SortLine("999999", "999999", "99999")};
    BuildJobIdList(state, lines);
    ASSERT_EQ(state.JobIdLines->size(), 2u);
    EXPECT_EQ((*state.JobIdLines)[1].substr(13, 8), ListPart("0002"));
}

TEST_F(JobIdListTest, AListWhoseLinesAreApartGetsAnEntryPerRunSortedTogether)
{
    // Sorted by the key at column 10: list 1, list 2, list 1 again.
    TVxLines lines {SortLine("1", "000001", "10001"), SortLine("2", "000002", "10001"),
                    SortLine("1", "000003", "10001"), SortLine("999999", "999999", "99999")};
    TReportSort state;
    BuildJobIdList(state, lines);
    ASSERT_EQ(state.JobIdLines->size(), 3u);
    EXPECT_EQ((*state.JobIdLines)[0].substr(0, 4), "   1");
    EXPECT_EQ((*state.JobIdLines)[1].substr(0, 4), "   1");
    EXPECT_EQ((*state.JobIdLines)[2].substr(0, 4), "   2");
}

}  // namespace
