// The one-time conversions of an imported list at opening: each runs once
// while its flag is set and clears it after its last commit; a failing one
// leaves its flag set. The report refresh keeps the list's answers.
#include "import/tests/ImportFixture.h"

#include "import/conversions/TListOpenConversions.h"
#include "reports/engine/definitions/ReadReportDefinition.h"
#include "reports/engine/definitions/ReportImage.h"
#include "session/list/VxMainConfig.h"

namespace importtest {
namespace {

namespace fs = std::filesystem;

// Imports list AA afresh for a test, opens the resulting file and runs the opening conversions on
// it. A test first changes rows with SQL through Exec, sets the flags it needs in the
// configuration, calls the conversions and then compares the resulting rows. Exec and StoredData
// use the open list's connection, so they work only after SetUp has reached OpenList; both commit
// before returning, so no transaction of theirs is still open when a conversion starts. Rows is
// given the path of the list file instead.
class ListOpenConversionsTest : public ImportFixture {
protected:
    TListOpenConversions conversions;
    std::string file;

    void SetUp() override
    {
        ImportFixture::SetUp();
        SetReportsFolder(std::string(VX_PROGRAM_DIR) + "/reports");
        // Each call hands its caller a new TVxPlainProgress to own. It has to be in place before a
        // test calls a conversion.
        conversions.MakeStatusDialog = [] { return std::make_unique<TVxPlainProgress>(); };
        Run({"AA"});
        file = dataDir + "/Daily Herald.zcl";
        // A fatal failure here ends SetUp before OpenList, and GoogleTest then skips the test body
        // but still runs TearDown. The import results are printed because a missing file says
        // nothing about its cause.
        ASSERT_TRUE(fs::exists(file)) << testing::PrintToString(import.ImportResults);
        list.OpenList(file);
    }

    void TearDown() override
    {
        // Undone before the base class cleans up, the reverse of the order in SetUp.
        SetReportsFolder("");
        ImportFixture::TearDown();
    }

    // Runs the statements in order in one transaction and commits once at the end. If one throws,
    // the commit is not reached. A statement that relies on committed work of another therefore
    // belongs in a later call.
    void Exec(const std::vector<std::string>& statements)
    {
        TVxFBTransaction t(list.dbcList, TVxFBTransaction::Mode::ReadWrite);
        for (const std::string& sql : statements) {
            TVxFBQuery q(list.dbcList, t);
            q.SetSQL(sql);
            q.ExecQuery();
            q.Close();
        }
        t.Commit();
    }

    std::string StoredData(const std::string& id)
    {
        TVxFBTransaction t(list.dbcList, TVxFBTransaction::Mode::ReadOnly);
        TVxFBQuery q(list.dbcList, t);
        q.SetSQL("select DATA from TBL_REPORT where ALPHA_REPORT_ID = :id");
        q.ParamByName("id").SetValue(TVxFBValue::FromString(id));
        q.ExecQuery();
        // A report that is not in the table gives an empty string, the same as an empty blob, so
        // callers check the size or read at an offset that an empty string lacks.
        std::string data = q.Eof() ? std::string() : q.Fields(0).AsBlob();
        q.Close();
        t.Commit();
        return data;
    }

    void SetFlags(bool on)
    {
        for (const char* flag : {"List.Update.PayTypeDeliveredByTypeTables", "List.Update.MemoTable",
                                 "List.Update.IncomeTranTable"})
            SetConfigBool(flag, on);
    }

    // Gives a fixed position to each flag and a word to one still set, so a failed comparison
    // names the conversion: {"-", "memo", "-"} means the memo flag was left. The names must match
    // those in SetFlags.
    std::vector<std::string> Flags()
    {
        return {GetConfigBool("List.Update.PayTypeDeliveredByTypeTables") ? "audit" : "-",
                GetConfigBool("List.Update.MemoTable") ? "memo" : "-",
                GetConfigBool("List.Update.IncomeTranTable") ? "income" : "-"};
    }

    void RunAll()
    {
        conversions.ConvertAuditTables();
        conversions.ConvertMemos();
        conversions.ConvertIncome();
    }
};

TEST_F(ListOpenConversionsTest, FlaggedConversionsRunOnceAndClearTheirFlags)
{
    // The seeds are chosen to be traceable in the results. January 7, 2024 is a Sunday, day 1 in
    // the statistics. Route 995 has zone 1 and 4 NP_COMP copies, and MAIL_COMP_CATEGORY is 7,
    // which gives the row 1|1|7|4; its zero NP_EXTRAS adds no row. Agent 1 has zone 2 and category
    // 3, so its 5 + 3 - 2 copies give 2|1|3|6. Memos and income transactions are deleted first
    // because their checks list the whole table; the statistics tables keep their imported rows,
    // which also appear in the expected list.
    Exec({"update TBL_AUDIT_REPORTING set ABC_ZONE_DESC_1 = '  ', AGENT_RETURNS_CATEGORY = null, "
          "MAIL_COMP_CATEGORY = 7, ABC_CATEGORY_DESC_20 = 'Twenty'",
          "update TBL_AGENT set ABC_ZONE_CODE = 2, ABC_CATEGORY = 3 where AGENT_ID = 1",
          "insert into TBL_DELIVERY_ROUTE (DELIVERY_ROUTE_ID, ABC_ZONE_CODE) values (995, 1)",
          "insert into TBL_AGENT_STATS (AGENT_STATS_ID, AGENT_ID, CLOSE_ISSUE_DATE, NP_DRAW, NP_RETURNS) values "
          "(9001, 1, '2024-01-07', 5, 0)",
          "insert into TBL_AGENT_STATS (AGENT_STATS_ID, AGENT_ID, CLOSE_ISSUE_DATE, NP_DRAW, NP_RETURNS) values "
          "(9002, 1, '2024-01-07', 3, 2)",
          "insert into TBL_DELIVERY_ROUTE_STATS (DELIVERY_ROUTE_STATS_ID, DELIVERY_ROUTE_ID, CLOSE_ISSUE_DATE, "
          "NP_COMP, NP_EXTRAS) values (9001, 995, '2024-01-07', 4, 0)",
          "delete from TBL_MEMO",
          "insert into TBL_MEMO (MEMO_ID, ADDRESS_ID, MEMO_TYPE, RECORD_PART, LINE1, MEMO_DATE) values "
          "(9001, 1, 1, 13, 'Carrier complaint', '2023-06-01')",
          "insert into TBL_MEMO (MEMO_ID, ADDRESS_ID, MEMO_TYPE, RECORD_PART, LINE1, MEMO_DATE) values "
          "(9002, 1, 1, 4, 'Start by mail', '2023-06-02')",
          "insert into TBL_MEMO (MEMO_ID, ADDRESS_ID, MEMO_TYPE, RECORD_PART, LINE1, MEMO_DATE) values "
          "(9003, 1, 2, 6, 'Note', '2023-06-03')",
          "update TBL_ADDRESS set NP_DELIVERED_BY_ID = 2 where ADDRESS_ID = 1",
          "delete from TBL_INCOME_TRANSACTION",
          "insert into TBL_INCOME_TRANSACTION (INCOME_TRANSACTION_ID, ADDRESS_ID, TRANSACTION_DATE) values "
          "(9001, 1, '2024-01-07')"});
    SetFlags(true);
    RunAll();
    EXPECT_EQ(Flags(), (std::vector<std::string> {"-", "-", "-"}));

    // Zones and categories from the audit reporting row; pay type 10 is
    // the hidden "Extra" the audit detail counts in.
    EXPECT_EQ(Rows(file, "select ZONE_ID, DESCRIPTION from TBL_ZONE where ZONE_ID in (1, 3) order by 1"),
              (std::vector<std::string> {"1|n/a", "3|Retail Zone"}));
    // The text put in ABC_CATEGORY_DESC_20 must arrive as category 20, the highest id, so a
    // conversion that stopped one column early would fail here.
    EXPECT_EQ(Rows(file, "select count(*), max(CATEGORY_ID) from TBL_CATEGORY"), std::vector<std::string> {"20|20"});
    EXPECT_EQ(Rows(file, "select DESCRIPTION from TBL_CATEGORY where CATEGORY_ID in (1, 20) order by CATEGORY_ID"),
              (std::vector<std::string> {"Home delivery", "Twenty"}));
    EXPECT_EQ(Rows(file, "select PAY_TYPE_ID, DESCRIPTION, VEXTORIAL_HIDDEN, CALCULATE_EI from TBL_PAY_TYPE where "
                         "PAY_TYPE_ID in (1, 2, 10) order by 1"),
              (std::vector<std::string> {"1|Paid|F|T", "2|Carrier Collect|F|F", "10|Extra|T|F"}));
    // AGENT_RETURNS_CATEGORY was set to null above, and category 1 is expected in its place. The
    // two returned copies of agent 1 follow it: they are counted as 2|1|1|2.
    EXPECT_EQ(Rows(file, "select DESCRIPTION, CATEGORY_ID from TBL_AUDIT_OTHER order by AUDIT_OTHER_ID"),
              (std::vector<std::string> {"Rack Returns|3", "Dealer Returns|1"}));
    // This pair uses the hidden pay type 10, so it is not among the 36 pairs of visible pay types.
    // That is why the total is 13 + 36 - 12 = 37.
    EXPECT_EQ(Rows(file, "select DELIVERY_TYPE_ID, PAY_TYPE_ID from TBL_AUDIT_DETAIL where AUDIT_DETAIL_ID = 13"),
              std::vector<std::string> {"2|10"});
    // The thirteen rows above, and every printed delivery type (1 to 4)
    // with every visible pay type (1 to 9): 36 pairs, 12 of them above.
    EXPECT_EQ(Rows(file, "select count(*) from TBL_AUDIT_DETAIL"), std::vector<std::string> {"37"});

    // Dealer draws 5 and 3 with returns 2: 6 copies and 2 returns; route
    // 995 counts in the mail categories. The imported carrier statistics
    // of the folder count beside them.
    EXPECT_EQ(Rows(file, "select ZONE_ID, DOW, CATEGORY_ID, AUDIT_COUNT from TBL_AUDIT_STATS order by AUDIT_STATS_ID"),
              (std::vector<std::string> {"2|5|3|17", "2|5|1|3", "2|1|3|6", "2|1|1|2", "2|1|3|8", "2|1|3|2",
                                         "2|5|1|4", "2|5|1|110", "2|5|1|2", "2|5|3|5", "2|5|2|1", "1|5|1|4",
                                         "1|5|2|110", "1|5|7|2", "1|5|2|5", "1|5|2|1", "1|1|7|4"}));

    // Memo record part 13 without "START": part 12, carrier delivery.
    EXPECT_EQ(Rows(file, "select MEMO_ID, RECORD_PART, DELIVERY_TYPE_ID, STATUS from TBL_MEMO order by MEMO_ID"),
              (std::vector<std::string> {"9001|12|2|C", "9002|1|1|C", "9003|6|null|null"}));
    // The value comes from NP_DELIVERED_BY_ID of address 1, set to 2 above; the failure test below
    // uses 3 in the same way.
    EXPECT_EQ(Rows(file, "select DELIVERY_TYPE_ID from TBL_INCOME_TRANSACTION"), std::vector<std::string> {"2"});

    // Cleared flags: a second opening changes nothing.
    Exec({"update TBL_MEMO set RECORD_PART = 13 where MEMO_ID = 9001", "delete from TBL_AUDIT_STATS"});
    RunAll();
    // A repeated memo conversion would turn 13 into 12 again, and a repeated audit conversion
    // would refill the emptied statistics, so both values show that the work was skipped.
    EXPECT_EQ(Rows(file, "select RECORD_PART from TBL_MEMO where MEMO_ID = 9001"), std::vector<std::string> {"13"});
    EXPECT_EQ(Rows(file, "select count(*) from TBL_AUDIT_STATS"), std::vector<std::string> {"0"});
}

TEST_F(ListOpenConversionsTest, AFailingConversionLeavesItsFlagSet)
{
    Exec({"update TBL_ADDRESS set NP_DELIVERED_BY_ID = 3 where ADDRESS_ID = 1", "delete from TBL_INCOME_TRANSACTION",
          "insert into TBL_INCOME_TRANSACTION (INCOME_TRANSACTION_ID, ADDRESS_ID, TRANSACTION_DATE) values "
          "(9001, 1, '2024-01-07')",
          "create exception E_NOT_NOW 'not now'"});
    // Created in a second Exec so that the exception it names is already committed. The trigger
    // makes any update of the table fail, which stops the conversion at its own update.
    Exec({"create trigger T_NOT_NOW for TBL_INCOME_TRANSACTION before update as begin exception E_NOT_NOW; end"});
    SetConfigBool("List.Update.IncomeTranTable", true);
    EXPECT_ANY_THROW(conversions.ConvertIncome());
    // The throw can leave the list's transaction open. It is ended here so that dropping the
    // trigger and the second attempt start without it.
    if (list.ibtList.InTransaction()) list.ibtList.Rollback();
    EXPECT_TRUE(GetConfigBool("List.Update.IncomeTranTable"));

    Exec({"drop trigger T_NOT_NOW"});
    // The retry depends on the flag having survived: had the failed run cleared it, this call
    // would do nothing and the delivery type 3 expected below would be missing.
    conversions.ConvertIncome();
    EXPECT_FALSE(GetConfigBool("List.Update.IncomeTranTable"));
    EXPECT_EQ(Rows(file, "select DELIVERY_TYPE_ID from TBL_INCOME_TRANSACTION"), std::vector<std::string> {"3"});
}

TEST_F(ListOpenConversionsTest, TheReportRefreshKeepsTheListsAnswers)
{
    // The stored copy of the first report with a question gets its own answer
    // (not one that takes its answers over from another report after the refresh).
    const std::vector<std::string> ids = Rows(file, "select first 1 ALPHA_REPORT_ID from TBL_REPORT r where "
                                                    "ascii_val(cast(substring(DATA from 81 for 1) as char(1) "
                                                    "character set octets)) > 0 and ALPHA_REPORT_ID not in "
                                                    "('0G', '0H', '0Q', '0R', '2P', '2Q') order by 1");
    ASSERT_EQ(ids.size(), 1u);
    std::string data = StoredData(ids[0]);
    // The answer offsets hold for a definition of full size, and replace would throw if the offset
    // lay beyond the data.
    ASSERT_EQ(data.size(), kStoredDefinitionSize);
    // Four bytes replace four, so the size and the positions of all later fields stay the same.
    data.replace(ReportImageOffsets::AnswerSlot(1), 4, "KEPT");
    {
        // Written out here because the blob has to be bound as a parameter and Exec takes plain
        // SQL text. NORTH_SOUTH_LABELS is changed too, as a setting kept in its own column outside
        // DATA.
        TVxFBTransaction t(list.dbcList, TVxFBTransaction::Mode::ReadWrite);
        TVxFBQuery q(list.dbcList, t);
        q.SetSQL("update TBL_REPORT set DATA = :data, NORTH_SOUTH_LABELS = 'X' where ALPHA_REPORT_ID = :id");
        q.ParamByName("data").SetValue(TVxFBValue::FromBlob(data));
        q.ParamByName("id").SetValue(TVxFBValue::FromString(ids[0]));
        q.ExecQuery();
        q.Close();
        t.Commit();
    }
    // The edited report must be a different one from 01, or the row with the kept answers would be
    // deleted here.
    Exec({"delete from TBL_REPORT where ALPHA_REPORT_ID = '01'"});
    conversions.UpdateReportSettings(false);
    // substr throws when the stored data is shorter than the offset, so a report lost or cut short
    // by the refresh fails here as well.
    EXPECT_EQ(StoredData(ids[0]).substr(ReportImageOffsets::AnswerSlot(1), 4), "KEPT");
    EXPECT_EQ(Rows(file, "select NORTH_SOUTH_LABELS from TBL_REPORT where ALPHA_REPORT_ID = '" + ids[0] + "'"),
              std::vector<std::string> {"X"});
    // A report the list lacked is added from its definition.
    EXPECT_EQ(Rows(file, "select count(*) from TBL_REPORT where ALPHA_REPORT_ID = '01'"),
              std::vector<std::string> {"1"});
}

}  // namespace
}  // namespace importtest
