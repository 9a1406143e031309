// The status totals and cross tabs on a real sample list: the lines of each
// row and column kind, "Pay Type by Zip" with city names, ZIP sub-totals and
// page padding, the address-code work table, the report's selection, and a
// cancelled dialog. Whole reports are compared with the goldens in
// testdata/reports (VX_UPDATE_GOLDENS=1 writes them anew).
#include "reports/gather/totals/TotalsCrossTabs.h"
#include "reports/gather/tests/GatherGoldens.h"
#include "reports/gather/tests/GatherTestList.h"

#include "presort/core/VxPostalSort.h"
#include "presort/core/VxPostalTables.h"

namespace {

using gathertest::GatherListTest;

using gathertest::ExpectGolden;
using gathertest::TPostalFolder;

// The dialog is replaced by a hook that answers with choice_ and confirm_, and the sample
// subscribers are made alike. A test then changes just the columns it counts, so its expected
// numbers follow from its own updates.
class TotalsCrossTabsTest : public GatherListTest {
protected:
    void SetUp() override
    {
        GatherListTest::SetUp();
        SetPostalDataFolder(TPostalFolder::Path());
        // The hook holds this fixture's address, which is why TearDown has to clear it before the
        // fixture goes away.
        AskTotalsCrossTabs = [this](TTotalsChoice& choice) {
            choice = choice_;
            return confirm_;
        };
        // Every subscriber the same, but what a test sets.
        std::string codes;
        // Each piece starts with a comma because the string is appended to the end of the update's
        // column list.
        for (int n = 1; n <= 30; ++n)
            codes += ", ADDRESS_CODE_" + std::to_string(n) + " = 'F'";
        // REPORT_SORT gets a value here so that the address code test can see the report clear it.
        Exec("update TBL_ADDRESS set NP_STATUS_ID = 1, NP_DELIVERED_BY_ID = 1, E_DELIVERY_TYPE_ID = 5, "
             "NP_PAY_TYPE_ID = 1, USER_DEFINED_3 = null, STATE = 'IL', COUNTY_CODE = 113, ZIP = '61701', "
             "CARRT = 'C001', RENEWAL_DATE = '2026-07-15', REPORT_SORT = 'x'" + codes);
    }
    void TearDown() override
    {
        AskTotalsCrossTabs = nullptr;
        SetPostalDataFolder("");
        GatherListTest::TearDown();
    }

    // Runs the totals report with the row and column kinds.
    TVxLines Run(int rowKind, int columnKind, int dateDefinition = 0, const std::string& select = "")
    {
        // The choice is filled as the dialog would fill it, captions included, since the first
        // heading line is made from the captions.
        choice_.RowKind = rowKind;
        choice_.ColumnKind = columnKind;
        choice_.DateDefinition = dateDefinition;
        choice_.RowCaption = TotalsRowCaption(rowKind);
        choice_.ColumnCaption = TotalsColumnCaption(columnKind);
        Define("<Sort><Field Name=\"Tct_sort\"/></Sort>" + select);
        // With the old lines gone, a run that hands over nothing returns an empty list instead of
        // the previous report.
        engine_.FormDataLines.reset();
        run_ = Gather();
        return engine_.FormDataLines ? *engine_.FormDataLines : TVxLines {};
    }
    // The group lines: after the six heading lines, up to the end lines.
    static TVxLines Groups(const TVxLines& lines)
    {
        // The walk stops at the first single-blank line. That is the line before the rule in the
        // ordinary layout, but the one after the first ZIP's sub-total in "Pay Type by Zip", so
        // that report is checked line by line instead.
        TVxLines groups;
        for (std::size_t i = 6; i < lines.size() && lines[i] != " "; ++i)
            groups.push_back(lines[i]);
        return groups;
    }
    static std::string Row(const std::string& label, int c1, int c2, int c3, int c4, int c5)
    {
        // Mirrors the writer's ordinary group line: a label cut or padded to 19, then five counts
        // six wide with six blanks between them, 19 + 30 + 24 = 73 characters.
        char text[128];
        std::snprintf(text, sizeof text, "%-19.19s%6d      %6d      %6d      %6d      %6d", label.c_str(), c1, c2, c3,
                      c4, c5);
        return text;
    }
    static std::string Zip(std::size_t i) { return TPostalFolder::Zip(i); }

    TTotalsChoice choice_;
    bool confirm_ = true;
    TRun run_;
};

TEST_F(TotalsCrossTabsTest, NpStatusByNpStatusCountsEachStatusAndTheTotal)
{
    // For IDs 1 to 20 the remainder is 0 six times and 1 and 2 seven times each, so statuses 1, 2
    // and 3 get 6, 7 and 7 subscribers.
    Exec("update TBL_ADDRESS set NP_STATUS_ID = mod(ADDRESS_ID, 3) + 1");
    const TVxLines lines = Run(0, 1);
    EXPECT_EQ(run_.Result, 0);
    EXPECT_EQ(run_.Source, 22);
    ExpectGolden(lines, "totals-np-status.txt");
    EXPECT_EQ(Groups(lines), (TVxLines {Row("Active", 6, 0, 0, 0, 6), Row("Expired", 0, 7, 0, 0, 7),
                                        Row("Inactive", 0, 0, 7, 0, 7)}));
    // The report ends with a blank, the rule, a blank and the total, so the rule is third from the
    // end; the size is checked first because the index is unsigned.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[lines.size() - 3], std::string(19, ' ') + "------      ------      ------      ------      ------");
    EXPECT_EQ(lines.back(), Row("  ****** Total", 6, 7, 7, 0, 20));
    EXPECT_EQ(CurrentReport->LinesPerPage, 66);
    EXPECT_FALSE(CurrentReport->WidePage);
}

TEST_F(TotalsCrossTabsTest, RowAndColumnKinds)
{
    // One run of the report: the updates made on the uniform list, the kinds to choose, and the
    // group lines expected from them.
    struct Case {
        const char* Name;
        int RowKind, ColumnKind, DateDefinition;
        std::vector<std::string> Sql;
        TVxLines Groups;
    };
    // A county key is two letters of state and three digits of county code; the case below splits
    // it into those two columns.
    const std::string county = SyntheticCountyKey(TPostalFolder::Get().Tables, Zip(0));
    // Group lines follow the order of the key columns, with nulls first. Electronic type 14 gives
    // key 004014 and the tenth electronic label, while a null type gives 004000 and a blank one.
    // In the date case July 1 and July 15 both become 07/2026, so 1 + 15 = 16 subscribers share
    // one line.
    const std::vector<Case> cases = {
        {"column NONE counts in the first field", 4, 0, 0,
         {"update TBL_ADDRESS set NP_PAY_TYPE_ID = 9 where ADDRESS_ID <= 5"},
         {Row("Office", 15, 0, 0, 0, 0), Row("Gift", 5, 0, 0, 0, 0)}},
        {"user field 3: N, Y, the rest unknown", 14, 8, 0,
         {"update TBL_ADDRESS set USER_DEFINED_3 = 'N' where ADDRESS_ID <= 4",
          "update TBL_ADDRESS set USER_DEFINED_3 = 'Y' where ADDRESS_ID between 5 and 6",
          "update TBL_ADDRESS set USER_DEFINED_3 = 'Q' where ADDRESS_ID = 7"},
         {Row("IL", 4, 2, 14, 0, 20)}},
        {"NP Delivery: mail and electronic type 14", 1, 2, 0,
         {"update TBL_ADDRESS set NP_DELIVERED_BY_ID = 4, E_DELIVERY_TYPE_ID = 14 where ADDRESS_ID <= 2",
          "update TBL_ADDRESS set NP_DELIVERED_BY_ID = 4, E_DELIVERY_TYPE_ID = null where ADDRESS_ID = 3"},
         {Row("Mail", 17, 0, 0, 0, 17), Row("", 0, 0, 0, 1, 1), Row("Web+Email+Mobile", 0, 0, 0, 2, 2)}},
        {"expire dates grouped by month and year", 19, 0, 1,
         {"update TBL_ADDRESS set RENEWAL_DATE = '2026-08-02' where ADDRESS_ID <= 3",
          "update TBL_ADDRESS set RENEWAL_DATE = '2026-07-01' where ADDRESS_ID = 4",
          "update TBL_ADDRESS set RENEWAL_DATE = null where ADDRESS_ID = 5"},
         {Row("NULL", 1, 0, 0, 0, 0), Row("07/2026", 16, 0, 0, 0, 0), Row("08/2026", 3, 0, 0, 0, 0)}},
        {"State County: a null county is unknown", 31, 5, 0,
         {"update TBL_ADDRESS set STATE = '" + county.substr(0, 2) + "', COUNTY_CODE = " + county.substr(2, 3),
          "update TBL_ADDRESS set COUNTY_CODE = null, INCOUNTY_FLAG = 'T' where ADDRESS_ID <= 2",
          "update TBL_ADDRESS set INCOUNTY_FLAG = 'F' where ADDRESS_ID > 2"},
         {Row("Unkown", 0, 2, 0, 0, 2),
          Row(county.substr(0, 2) + " " + county.substr(2, 3) + " " + SyntheticCountyName(county), 18, 0, 0, 0, 18)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        for (const std::string& sql : c.Sql)
            Exec(sql);
        EXPECT_EQ(Groups(Run(c.RowKind, c.ColumnKind, c.DateDefinition)), c.Groups);
        EXPECT_EQ(run_.Result, 0);
        // Puts the uniform values back, since the next case counts on them and sets just its own
        // differences.
        SetUp();
    }
}

TEST_F(TotalsCrossTabsTest, TheReportsSelectionChoosesTheCountedSubscribers)
{
    // Three of the twenty subscribers match the selection, so both the group and the total must
    // show 3 rather than 20.
    Exec("update TBL_ADDRESS set STATE = 'MA' where ADDRESS_ID <= 3");
    const std::string select = "<Select><Item Field1=\"Af8\" Condition=\"=\" Field2=\"{MA}\" Continuation=\"End\"/></Select>";
    const TVxLines lines = Run(14, 0, 0, select);
    EXPECT_EQ(Groups(lines), (TVxLines {Row("MA", 3, 0, 0, 0, 0)}));
    EXPECT_EQ(lines.back(), Row("  ****** Total", 3, 0, 0, 0, 0));
}

TEST_F(TotalsCrossTabsTest, AnEmptySelectionGivesOneNullGroupOfZeros)
{
    const std::string select =
        "<Select><Item Field1=\"Af8\" Condition=\"=\" Field2=\"{ZZ}\" Continuation=\"End\"/></Select>";
    // No row reaches the writer, so finishing writes the key it started with. That key has no
    // status label, hence the blank label above the zeros.
    const TVxLines lines = Run(0, 1, 0, select);
    EXPECT_EQ(run_.Result, 0);
    EXPECT_EQ(Groups(lines), (TVxLines {Row("", 0, 0, 0, 0, 0)}));
    EXPECT_EQ(lines.back(), Row("  ****** Total", 0, 0, 0, 0, 0));
}

TEST_F(TotalsCrossTabsTest, AddressCodesCountEverySubscriberUnderEachOfItsCodes)
{
    // Subscriber 4 has two codes and subscriber 9 one, so code 1 counts 1 and code 3 counts 2: the
    // report counts three memberships of two subscribers.
    Exec("update TBL_ADDRESS set ADDRESS_CODE_1 = 'T', ADDRESS_CODE_3 = 'T' where ADDRESS_ID = 4");
    // Just this subscriber is in MA; were the selection applied, subscriber 4 would drop out and
    // "Donor" would have no line.
    Exec("update TBL_ADDRESS set ADDRESS_CODE_3 = 'T', STATE = 'MA' where ADDRESS_ID = 9");
    Exec("update or insert into TBL_ADDRESS_CODE (ADDRESS_CODE_ID, ADDRESS_CODE) values (1, 'Donor') matching "
         "(ADDRESS_CODE_ID)");
    Exec("update or insert into TBL_ADDRESS_CODE (ADDRESS_CODE_ID, ADDRESS_CODE) values (3, 'Board member') "
         "matching (ADDRESS_CODE_ID)");
    // The report's selection does not apply to this row kind.
    const std::string select = "<Select><Item Field1=\"Af8\" Condition=\"=\" Field2=\"{MA}\" Continuation=\"End\"/></Select>";
    const TVxLines lines = Run(11, 0, 0, select);
    EXPECT_EQ(Groups(lines), (TVxLines {Row("Donor", 1, 0, 0, 0, 0), Row("Board member", 2, 0, 0, 0, 0)}));
    // The work rows are numbered by subscriber and then code: 4 with code 1, 4 with code 3, 9 with
    // code 3. One-digit codes carry a leading blank so that they sort as numbers would.
    EXPECT_EQ(Column("select SORT_KEY || '/' || AGENT_REC_ID || '/' || SORT_ID from TBL_SORT order by SORT_ID"),
              (std::vector<std::string> {" 1/4/1", " 3/4/2", " 3/9/3"}));
    // SetUp stored 'x' in every REPORT_SORT, so zero rows left proves that seeding the work table
    // cleared the column.
    EXPECT_EQ(Column("select count(*) from TBL_ADDRESS where REPORT_SORT is not null"),
              (std::vector<std::string> {"0"}));
}

TEST_F(TotalsCrossTabsTest, PayTypeByZipNamesCitiesSubTotalsEachZipAndPadsItsPages)
{
    // Twenty ZIP codes, the first with three routes (one of them null): the
    // sub-totals bring the page past 55 lines.
    for (int id = 1; id <= 20; ++id)
        Exec("update TBL_ADDRESS set ZIP = '" + Zip(static_cast<std::size_t>(id - 1)) + "-1234', CARRT = 'C00" +
             std::to_string(id % 3 + 1) + "', NP_PAY_TYPE_ID = " + std::to_string(id % 11 + 1) +
             " where ADDRESS_ID = " + std::to_string(id));
    // Together with subscriber 1 on C002, these two rows give the first ZIP three groups: null,
    // C002 and C003. The ZIP+4 endings written above must not split a ZIP, since the report groups
    // by its first five characters.
    Exec("insert into TBL_ADDRESS (ADDRESS_ID, ZIP, CARRT, NP_PAY_TYPE_ID) values (1001, '" + Zip(0) + "', null, 10)");
    Exec("insert into TBL_ADDRESS (ADDRESS_ID, ZIP, CARRT, NP_PAY_TYPE_ID) values (1002, '" + Zip(0) + "', 'C003', 2)");
    const TVxLines lines = Run(32, 3);
    EXPECT_EQ(run_.Result, 0);
    ExpectGolden(lines, "totals-pay-type-by-zip.txt");
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[0], "Pay Type by Zip     ");
    EXPECT_EQ(lines[2].size(), 40u);
    // A full line is a 45 character label, ten counts of 6 + 3, nine blanks and a six wide total:
    // 45 + 90 + 9 + 6 = 150.
    for (std::size_t i = 6; i < lines.size(); ++i)
        EXPECT_TRUE(lines[i] == " " || lines[i].size() == 150u) << "line " << i + 1 << ": " << lines[i];
    // The ZIP's first group names its city; its second does not.
    std::string city;
    // The expected city comes from the same postal tables the report reads, so the test holds no
    // city name of its own.
    TVxPostalSort tables;
    tables.GetCityForZip(Zip(0).c_str(), city);
    city.resize(20, ' ');
    // The null route is written as five blanks, so this key is 11 characters long and the compared
    // part 20 + 2 + 11 + 10 = 43. The routes below have four characters, which makes theirs 42.
    EXPECT_EQ(lines[6].substr(0, 43), city + "  " + Zip(0) + " " + "     " + std::string(10, ' '));
    EXPECT_EQ(lines[7].substr(0, 42), std::string(22, ' ') + Zip(0) + " C002" + std::string(10, ' '));
    EXPECT_EQ(lines[8].substr(0, 42), std::string(22, ' ') + Zip(0) + " C003" + std::string(10, ' '));
    EXPECT_EQ(lines[9].substr(0, 31), std::string(22, ' ') + "Sub Total");
    EXPECT_EQ(lines[10], " ");
    // The 19th ZIP starts past line 55: blank lines fill the page to 58.
    std::size_t padded = 0;
    // Looks for three blank lines in a row: the one after a sub-total and two of padding. The
    // first ZIP takes 3 lines and each later one 3 more with the sub-total before it, so 54 lines
    // stand after the 18th, and its sub-total and blank make 56. Two blanks then reach 58.
    for (std::size_t i = 8; i + 2 < lines.size(); ++i)
        if (lines[i] == " " && lines[i + 1] == " " && lines[i + 2] == " ")
            padded = i;
    ASSERT_NE(padded, 0u);
    EXPECT_NE(lines[padded + 3].find(Zip(18)), std::string::npos);
    // The landscape values are set after the lines are made, both in the report record and in the
    // report image.
    EXPECT_EQ(CurrentReport->LinesPerPage, 70);
    EXPECT_EQ(CurrentReport->CharactersPerInch, 15);
    EXPECT_TRUE(CurrentReport->WidePage);
    EXPECT_EQ(ReportImage[ReportImageOffsets::CharactersPerLine], 150);
    EXPECT_EQ(ReportImage[ReportImageOffsets::BottomLine], 65);
}

TEST_F(TotalsCrossTabsTest, ACancelledDialogEndsWith27AndNoLines)
{
    // The hook still fills in row kind 32, but its refusal makes the report drop that choice. The
    // page therefore stays portrait, with 66 lines.
    confirm_ = false;
    const TVxLines lines = Run(32, 0);
    EXPECT_EQ(run_.Result, 27);
    EXPECT_TRUE(lines.empty());
    EXPECT_FALSE(engine_.FormDataLines.has_value());
    EXPECT_EQ(CurrentReport->LinesPerPage, 66);
}

}  // namespace
