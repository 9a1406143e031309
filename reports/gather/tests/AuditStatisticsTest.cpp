// The press run and ABC counts on a real sample list: the rows of
// TBL_AUDIT_STATS summed per group into the work table's fixed-layout keys.
#include "reports/gather/tests/GatherTestList.h"

#include "foundation/text/VxDateTime.h"
#include "reports/engine/values/PackedDate.h"

#include <cstring>

namespace {

using gathertest::GatherListTest;
using ReportImageOffsets::AnswerSlot;

// Starts each test with an empty statistics table and known names for zone 3 and category 12,
// since those names are part of the expected keys.
class AuditStatisticsTest : public GatherListTest {
protected:
    void SetUp() override
    {
        GatherListTest::SetUp();
        Exec("delete from TBL_AUDIT_STATS");
        // The sample list may already have this zone, so the statement overwrites its name where a
        // plain insert could collide with the existing key.
        Exec("update or insert into TBL_ZONE (ZONE_ID, DESCRIPTION) values (3, 'North Side')");
        Exec("update or insert into TBL_CATEGORY (CATEGORY_ID, DESCRIPTION) values (12, 'Single Copy Sales')");
    }
    void TearDown() override
    {
        SetWorkingDate(false, 0);
        GatherListTest::TearDown();
    }
    // Each call adds a row with a new generated number, so several rows can fall into the same
    // group and be summed. The press run flag is set unless a test passes another value.
    static void Stat(const char* date, int zone, int category, int day, int count, const char* pressRun = "T")
    {
        Exec(std::string("insert into TBL_AUDIT_STATS (AUDIT_STATS_ID, CLOSE_ISSUE_DATE, ZONE_ID, CATEGORY_ID, DOW, "
                         "AUDIT_COUNT, PRESS_RUN) values (gen_id(GEN_TBL_AUDIT_STATS_ID, 1), '") +
             date + "', " + std::to_string(zone) + ", " + std::to_string(category) + ", " + std::to_string(day) +
             ", " + std::to_string(count) + ", '" + pressRun + "')");
    }
    // Puts the packed date straight into the answer slot of the global report image, as bytes, so
    // the slot needs no particular alignment.
    static void AnswerDate(int question, int year, int month, int day)
    {
        const TPackedDate packed = PackDate(year, month, day);
        std::memcpy(ReportImage.data() + AnswerSlot(question), &packed, sizeof packed);
    }
};

TEST_F(AuditStatisticsTest, PressRunSumsTheDaysOfOneZoneAndCategory)
{
    // The first two rows differ only in the day and are summed to 100 + 50 = 150. The two rows
    // with 999 would show at once in the total if the flag or the close date were ignored.
    Stat("2024-03-05", 3, 12, 1, 100);
    Stat("2024-03-05", 3, 12, 2, 50);
    Stat("2024-03-05", 7, 1, 1, 30);
    Stat("2024-03-05", 7, 1, 2, -30);             // sums to 0: no row
    Stat("2024-03-05", 3, 12, 1, 999, "F");       // not of the press run
    Stat("2024-03-12", 3, 12, 1, 999);            // another close
    SetWorkingDate(true, EncodeDate(2024, 3, 5));
    Define("<Sort><Field Name=\"Press_run\"/></Sort>");
    const TRun run = Gather();
    ASSERT_EQ(run.Result, 0);
    EXPECT_EQ(run.Source, 9);
    const std::vector<std::string> keys = Gathered("SORT_KEY");
    ASSERT_EQ(keys.size(), 1u);
    // Zone and category are filled with zeros to 4 and 5 digits, the names are padded to 20 and
    // the count to 7 digits.
    EXPECT_EQ(keys[0], "0003 00012 1 North Side           Single Copy Sales    0000150");
    // The parts add up to 13 for the leading numbers, 42 for the two names with their blanks and 7
    // for the count.
    EXPECT_EQ(keys[0].size(), 62u);
}

TEST_F(AuditStatisticsTest, PressRunPrintedOnALaterDayReadsTheCloseOfItsReportDate)
{
    Stat("2024-03-05", 3, 12, 1, 100);
    Stat("2024-03-12", 3, 12, 1, 999);
    SetWorkingDate(true, EncodeDate(2024, 3, 12));
    // The close of the working date has rows too, so a run that ignored ArchiveCloseDate would
    // give 999 instead of 100.
    engine_.ArchiveCloseDate = EncodeDate(2024, 3, 5);
    Define("<Sort><Field Name=\"Press_run\"/></Sort>");
    ASSERT_EQ(Gather().Result, 0);
    EXPECT_EQ(Gathered("SORT_KEY"),
              std::vector<std::string> {"0003 00012 1 North Side           Single Copy Sales    0000100"});
}

TEST_F(AuditStatisticsTest, PressRunWithoutRowsHasNothingToPrint)
{
    SetWorkingDate(true, EncodeDate(2024, 3, 5));
    Define("<Sort><Field Name=\"Press_run\"/></Sort>");
    EXPECT_EQ(Gather().Result, 27);
    // The table is checked as well as the result, so that no leftover row could be printed.
    EXPECT_TRUE(Column("select SORT_KEY from TBL_SORT").empty());
}

TEST_F(AuditStatisticsTest, AbcCountsWriteFormsAThenBThenTheLastKey)
{
    // These two rows share date, zone, category and day, and become one count of 25 + 15 = 40.
    Stat("2024-03-05", 3, 12, 6, 25);
    Stat("2024-03-05", 3, 12, 6, 15);
    Stat("2024-03-12", 3, 12, 1, 7);
    Stat("2024-03-19", 3, 12, 1, 9);  // outside the range
    Define("<Sort><Field Name=\"Abc_counts_new\"/></Sort>");
    AnswerDate(1, 2024, 3, 1);
    // The end date is the close date of the third row, which is expected in the result, so the
    // range includes its last day.
    AnswerDate(2, 2024, 3, 12);
    const TRun run = Gather();
    ASSERT_EQ(run.Result, 0);
    EXPECT_EQ(run.Source, 33);
    const std::string names = "North Side           Single Copy Sales    ";
    // Form A is ordered by date first and form B by its leading number, which turns the two closes
    // around: day 1 of 03/12 comes before day 6 of 03/05. The last key repeats the first B row
    // under the letter C.
    const std::vector<std::string> expected = {
        "A 2024/03/05 00012 0003 6 " + names + "0000040 03/05/2024 ",
        "A 2024/03/12 00012 0003 1 " + names + "0000007 03/12/2024 ",
        "B 1 00012 0003 2024/03/12 " + names + "0000007 03/12/2024 ",
        "B 2 00012 0003 2024/03/05 " + names + "0000040 03/05/2024 ",
        "C 1 00012 0003 2024/03/12 " + names + "0000007 03/12/2024 ",
    };
    EXPECT_EQ(Gathered("SORT_KEY"), expected);
    // The leading part has 26 characters, the names 42, the count with its blank 8 and the date
    // with its blank 11.
    EXPECT_EQ(expected[0].size(), 87u);
}

TEST_F(AuditStatisticsTest, AbcCountsWithoutRowsInTheRangeWriteNoRowAtAll)
{
    Stat("2024-03-19", 3, 12, 1, 9);
    Define("<Sort><Field Name=\"Abc_counts_new\"/></Sort>");
    AnswerDate(1, 2024, 3, 1);
    AnswerDate(2, 2024, 3, 12);
    EXPECT_EQ(Gather().Result, 27);
    // Without rows in the range not even the closing C key may be written.
    EXPECT_TRUE(Column("select SORT_KEY from TBL_SORT").empty());
}

}  // namespace
