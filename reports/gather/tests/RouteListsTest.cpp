// The carriers' lists on a real sample list: every select text they give
// opens, and the rows that come back are those the report asks for.
#include "reports/gather/tests/GatherTestList.h"

#include "reports/engine/values/PackedDate.h"
#include "session/tests/SessionConfigSupport.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

using gathertest::GatherListTest;
using ReportImageOffsets::AnswerSlot;

// Runs the gather step for the carrier, contractor and tip reports on the sample list and reads
// back the numbered queries it leaves ready. A test writes its rows with Exec, picks the report by
// the sort field given to Define, puts answers straight into ReportImage, calls Gather and then
// opens the queries through Rows. The source number in the run result tells which report was
// chosen. ReportImage, list_ and the configuration outlast a single Gather, so a second run in the
// same test starts from the answers and settings already made.
class RouteListsTest : public GatherListTest {
protected:
    void SetUp() override
    {
        GatherListTest::SetUp();
        config_ = std::make_unique<sessiontest::TestConfig>();
        // The list is bound once the test configuration exists, and TearDown undoes the two in
        // reverse, so the list is unbound before its configuration goes.
        list_->BindListConfig();
        Exec("update or insert into TBL_CONTRACTOR (CONTRACTOR_ID, NAME_LAST) values (4, 'Carver')");
        Exec("update or insert into TBL_CONTRACTOR (CONTRACTOR_ID, NAME_LAST) values (995, 'Office')");
        // Address, route and contractor form a chain: addresses 1 and 2 point to route 7 and route
        // 7 to contractor 4, which is how the tip list comes to show 'Carver'.
        Exec("update or insert into TBL_DELIVERY_ROUTE (DELIVERY_ROUTE_ID, NAME, CONTRACTOR_ID) values (7, 'East', 4)");
        Exec("update TBL_ADDRESS set NP_CARRIER_ID = 7, NP_DELIVERED_BY_ID = 2, NP_STATUS_ID = 1, NP_PAY_TYPE_ID = 1 "
             "where ADDRESS_ID in (1, 2)");
    }
    void TearDown() override
    {
        list_->UnbindListConfig();
        config_.reset();
        GatherListTest::TearDown();
    }
    void SetKey(const std::string& key, const TVxVariant& value) { config_->Service().SetConfigValue(key, value); }
    std::unique_ptr<sessiontest::TestConfig> config_;

    static void Date(int answer, int year, int month, int day)
    {
        const TPackedDate packed = PackDate(year, month, day);
        // The answer argument counts from 0 while AnswerSlot counts from 1, so Date(4, ...) fills
        // AnswerSlot(5). The slot is a byte position in the image, hence the byte copy instead of
        // an assignment.
        std::memcpy(ReportImage.data() + AnswerSlot(answer + 1), &packed, sizeof packed);
    }
    static void Yes(int answer) { ReportImage[AnswerSlot(answer + 1)] = 1; }
    static void Memo(int address, int part, int route, const char* line1)
    {
        // The fixed date, 5 March 2024, lies inside the March periods the tests ask for. line1
        // goes between quotes as given, so it must hold no apostrophe.
        Exec("insert into TBL_MEMO (MEMO_ID, ADDRESS_ID, RECORD_PART, DELIVERY_ROUTE, MEMO_TYPE, MEMO_DATE, "
             "DELIVERY_TYPE_ID, LINE1) values (gen_id(GEN_TBL_MEMO_ID, 1), " +
             std::to_string(address) + ", " + std::to_string(part) + ", " + std::to_string(route) +
             ", 1, '2024-03-05', 2, '" + line1 + "')");
    }
    static void Payment(int address, int code, double tip)
    {
        Exec("insert into TBL_PAYMENT (ADDRESS_ID, TRANSACTION_DATE, PAYMENT_CODE_ID, TIP, AMOUNT, DELETED) values (" +
             std::to_string(address) + ", '2024-03-05', " + std::to_string(code) + ", " + std::to_string(tip) +
             ", 10, 'F')");
    }
    // One column of every row of a named free query, run as the run left it.
    static std::vector<std::string> Rows(const std::string& query, const std::string& column)
    {
        // The query belongs to the list and may still be open from the run, so it is closed before
        // and after. With no rows the column is never looked up: EXPECT_NO_THROW on an empty
        // result proves only that the statement opens.
        TVxFBQuery& rows = list_->Query(query);
        rows.Close();
        std::vector<std::string> values;
        for (rows.ExecQuery(); !rows.Eof(); rows.Next())
            values.push_back(rows.FieldByName(column).IsNull() ? "(null)" : rows.FieldByName(column).AsString());
        rows.Close();
        return values;
    }
};

TEST_F(RouteListsTest, NewspaperRouteListsGiveEveryQueryItsRows)
{
    Memo(1, 0, 7, "Left gate open");
    Memo(2, 0, 7, "Now Office Pay");
    Memo(3, 0, 9, "Other route");
    // Addresses 3 and 4 both have a memo on route 9, and only the manager's may come back.
    Exec("update TBL_ADDRESS set COUNTRY = 'MANAGER' where ADDRESS_ID = 4");
    Memo(4, 0, 9, "Manager note");
    // The record part decides the query: part 0 is read by ibq_RFile2, part 1 by ibq_RFile3 and
    // part 2 by ibq_RFile8.
    Memo(1, 1, 7, "Part one");
    Memo(1, 2, 7, "Part two");
    Payment(1, 5, 0);
    Payment(2, 1, 0);
    // Both addresses are stopped alike; only address 1 was given a carrier in SetUp, which sends
    // its pack to ibq_RFile9 and that of address 5 to ibq_RFile16.
    Exec("update TBL_ADDRESS set STOP_FLAG = 'T', EXTEND = 'F', EXTEND_TYPE_ID = 1 where ADDRESS_ID in (1, 5)");
    // A marker statement: if it still answers 'kept' after the run, Gather did not touch this
    // query.
    list_->Query("ibq_RFile1").SetSQL("select 'kept' as K from RDB$DATABASE");

    Define("<Sort><Field Name=\"Bundle_srt_np\"/></Sort>");
    Date(4, 2024, 3, 1);
    Date(5, 2024, 3, 31);
    Date(6, 2024, 3, 1);
    Date(7, 2024, 3, 31);
    TRun run = Gather();
    EXPECT_EQ(run.Result, 0);
    EXPECT_EQ(run.Source, 13);
    // Without answer 2 the payment query is left as it was.
    EXPECT_EQ(Rows("ibq_RFile1", "K"), std::vector<std::string> {"kept"});
    // The carrier changes are left out; the manager's memo is in, whatever its route.
    // (ordered by route: the manager's memo, of no route, first)
    EXPECT_EQ(Rows("ibq_RFile2", "LINE1"), (std::vector<std::string> {"Manager note", "Left gate open"}));
    EXPECT_EQ(Rows("ibq_RFile3", "LINE1"), std::vector<std::string> {"Part one"});
    EXPECT_EQ(Rows("ibq_RFile8", "LINE1"), std::vector<std::string> {"Part two"});
    EXPECT_EQ(Rows("ibq_RFile4", "ADDRESS_ID"), std::vector<std::string> {"1"});
    // Packs go to the carrier for a carrier-delivered subscriber, else to the office.
    EXPECT_EQ(Rows("ibq_RFile9", "ADDRESS_ID"), std::vector<std::string> {"1"});
    EXPECT_EQ(Rows("ibq_RFile16", "ADDRESS_ID"), std::vector<std::string> {"5"});
    for (const char* stats : {"ibq_RFile5", "ibq_RFile6", "ibq_RFile7"})
        EXPECT_NO_THROW(Rows(stats, "CLOSE_ISSUE_DATE")) << stats;

    // Held at the office: the carriers get no packs, the office all of them.
    SetKey("List.Newspaper.VacationPackHeldAtOffice", true);
    EXPECT_EQ(Gather().Result, 0);
    EXPECT_TRUE(Rows("ibq_RFile9", "ADDRESS_ID").empty());
    EXPECT_EQ(Rows("ibq_RFile16", "ADDRESS_ID"), (std::vector<std::string> {"5", "1"}));

    // Answer 2 brings in the payment query and answer 10 the carrier changes, so 'Now Office Pay'
    // joins the memos.
    Yes(2);
    Yes(10);
    run = Gather();
    EXPECT_EQ(run.Result, 0);
    // Route payments are codes 2 to 30.
    const std::vector<std::string> codes = Rows("ibq_RFile1", "PAYMENT_CODE_ID");
    // The payment of code 5 must appear once and that of code 1, just below the range, not at all.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "5"), 1);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "1"), 0);
    EXPECT_EQ(Rows("ibq_RFile2", "LINE1"),
              (std::vector<std::string> {"Manager note", "Left gate open", "Now Office Pay"}));
}

TEST_F(RouteListsTest, ShopperRouteListsReadPartsElevenAndTwelveAndSetTheZeroDrawAnswer)
{
    Exec("update TBL_ADDRESS set SHOPPER_CARRIER_ID = 7 where ADDRESS_ID = 1");
    Memo(1, 0, 7, "Shopper note");
    Memo(1, 11, 7, "Part eleven");
    Memo(1, 12, 7, "Part twelve");
    Define("<Sort><Field Name=\"Bundle_srt_tmc\"/></Sort>");
    Date(3, 2024, 3, 1);
    Date(4, 2024, 3, 31);
    // AnswerSlot is used directly here, so 15 is the number counted from 1. The 7 is neither off
    // nor on: finding 0 afterwards shows that the run wrote the slot itself.
    ReportImage[AnswerSlot(15)] = 7;
    const TRun run = Gather();
    EXPECT_EQ(run.Result, 0);
    EXPECT_EQ(run.Source, 14);
    EXPECT_EQ(Rows("ibq_RFile2", "LINE1"), std::vector<std::string> {"Shopper note"});
    EXPECT_EQ(Rows("ibq_RFile3", "LINE1"), std::vector<std::string> {"Part eleven"});
    EXPECT_EQ(Rows("ibq_RFile8", "LINE1"), std::vector<std::string> {"Part twelve"});
    EXPECT_NO_THROW(Rows("ibq_RFile4", "ADDRESS_ID"));
    EXPECT_NO_THROW(Rows("ibq_RFile5", "CLOSE_ISSUE_DATE"));
    EXPECT_EQ(ReportImage[AnswerSlot(15)], 0);  // the list's setting, off
    SetKey("List.Shopper.CreateStatsForZeroDraw", true);
    EXPECT_EQ(Gather().Result, 0);
    EXPECT_EQ(ReportImage[AnswerSlot(15)], 1);
}

TEST_F(RouteListsTest, RouteListsWithoutAnyCarrierAreCancelled)
{
    // Routes, racks and agents are all emptied, so neither carrier list has anyone to list. Both
    // then give 27, the result the contractor bill also gives for a date without statistics.
    Exec("update TBL_ADDRESS set NP_CARRIER_ID = null");
    Exec("delete from TBL_DELIVERY_ROUTE");
    Exec("delete from TBL_RACK");
    Exec("delete from TBL_AGENT");
    for (const char* sort : {"Bundle_srt_np", "Bundle_srt_tmc"}) {
        Define(std::string("<Sort><Field Name=\"") + sort + "\"/></Sort>");
        EXPECT_EQ(Gather().Result, 27) << sort;
    }
}

TEST_F(RouteListsTest, ContractorBillCoversItsPeriodAndLeavesOutTheOffice)
{
    // The row of contractor 0 carries the period: closed on 5 March, with 27 February as the
    // earlier date. Route statistics of 1 March are taken and those of 27 February are not, so the
    // earlier date itself lies outside.
    Exec("insert into TBL_CONTRACTOR_STATS (CONTRACTOR_STATS_ID, CONTRACTOR_ID, CLOSE_DATE, UNKNOWN_DATE) values "
         "(1, 0, '2024-03-05', '2024-02-27')");
    Exec("insert into TBL_CONTRACTOR_STATS (CONTRACTOR_STATS_ID, CONTRACTOR_ID, CLOSE_DATE, DESCRIPTION_CODE, "
         "AMOUNT) values (2, 4, '2024-03-05', 3, 12.5)");
    Exec("insert into TBL_CONTRACTOR_STATS (CONTRACTOR_STATS_ID, CONTRACTOR_ID, CLOSE_DATE, DESCRIPTION_CODE, "
         "AMOUNT) values (3, 4, '2024-03-05', 4, 0)");
    // Same date, code and kind of amount as row 2, so only contractor 995 can be the reason it is
    // left out.
    Exec("insert into TBL_CONTRACTOR_STATS (CONTRACTOR_STATS_ID, CONTRACTOR_ID, CLOSE_DATE, DESCRIPTION_CODE, "
         "AMOUNT) values (4, 995, '2024-03-05', 3, 8)");
    Exec("insert into TBL_DELIVERY_ROUTE_STATS (DELIVERY_ROUTE_STATS_ID, DELIVERY_ROUTE_ID, CONTRACTOR_ID, "
         "CLOSE_ISSUE_DATE) values (1, 7, 4, '2024-03-01')");
    Exec("insert into TBL_DELIVERY_ROUTE_STATS (DELIVERY_ROUTE_STATS_ID, DELIVERY_ROUTE_ID, CONTRACTOR_ID, "
         "CLOSE_ISSUE_DATE) values (2, 7, 4, '2024-02-27')");
    Define("<Sort><Field Name=\"Contractor_srt\"/></Sort>");
    Date(0, 2024, 3, 5);
    const TRun run = Gather();
    ASSERT_EQ(run.Result, 0);
    EXPECT_EQ(run.Source, 16);
    EXPECT_EQ(Rows("ibq_RFile1", "CONTRACTOR_STATS_ID"), std::vector<std::string> {"2"});
    EXPECT_EQ(Rows("ibq_RFile2", "DELIVERY_ROUTE_STATS_ID"), std::vector<std::string> {"1"});

    // No statistics row closes on 12 March, so the bill has no period to cover.
    Date(0, 2024, 3, 12);
    EXPECT_EQ(Gather().Result, 27);
}

TEST_F(RouteListsTest, TipsCountCodeOneButLastPaymentsDoNot)
{
    // Three payments in the period: the one with tip 0 must drop out of the tip list, leaving
    // codes 1 and 5.
    Payment(1, 1, 2.0);
    Payment(1, 5, 0);
    Payment(2, 5, 1.0);
    Define("<Sort><Field Name=\"Tip_sort\"/></Sort>");
    Date(0, 2024, 3, 1);
    Date(1, 2024, 3, 31);
    TRun run = Gather();
    ASSERT_EQ(run.Result, 0);
    EXPECT_EQ(run.Source, 28);
    EXPECT_EQ(Rows("ibq_RFile1", "PAYMENT_CODE_ID"), (std::vector<std::string> {"1", "5"}));
    EXPECT_EQ(Rows("ibq_RFile1", "CN_LN"), (std::vector<std::string> {"Carver", "Carver"}));

    Define("<Sort><Field Name=\"Last_payment\"/></Sort>");
    run = Gather();
    ASSERT_EQ(run.Result, 0);
    EXPECT_EQ(run.Source, 45);
    const std::vector<std::string> codes = Rows("ibq_RFile2", "PAYMENT_CODE_ID");
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "1"), 0);
    // The payment without a tip counts here, so code 5 appears for both addresses.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "5"), 2);
    EXPECT_FALSE(Rows("ibq_RFile1", "ADDRESS_ID").empty());
}

}  // namespace
