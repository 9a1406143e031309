// The insert reports on a real sample list: the insert route lookup, the
// coverage rows of every kind of delivery unit (45-character keys, the ALL
// inserts, the closing row 500), the bundle and sampling routes counted as
// wholes, and the insert lists of the main list and a sub-list. Whole
// outputs are compared with the goldens in testdata/reports
// (VX_UPDATE_GOLDENS=1 writes them anew).
#include "reports/gather/inserts/InsertReports.h"
#include "reports/gather/run/GatherAnswers.h"
#include "reports/gather/run/GatherReportData.h"
#include "reports/gather/run/GatherState.h"
#include "reports/gather/tests/GatherGoldens.h"
#include "reports/gather/tests/GatherTestList.h"

#include "closeissue/counts/InsertsPerRoute.h"
#include "foundation/text/VxDateTime.h"
#include "presort/core/VxPostalSort.h"
#include "presort/core/VxPostalTables.h"
#include "session/tests/SessionConfigSupport.h"

#include <algorithm>
#include <memory>
#include <regex>

namespace {

using gathertest::GatherListTest;

using gathertest::ExpectGolden;
using gathertest::TPostalFolder;

class InsertReportsTest : public GatherListTest {
protected:
    void SetUp() override
    {
        GatherListTest::SetUp();
        config_ = std::make_unique<sessiontest::TestConfig>();
        list_->BindListConfig();
        for (const char* table : {"TBL_INSERT_ROUTE", "TBL_INSERT", "TBL_DELIVERY_ROUTE", "TBL_AGENT", "TBL_RACK",
                                  "TBL_SAT_SAMP_BUNDLE", "TBL_SMART_SAMPLING", "TBL_SUBLIST"})
            Exec(std::string("delete from ") + table);
        // Newspaper and shopper by mail, one copy, in two ZIP codes.
        Exec("update TBL_ADDRESS set STOP_FLAG = 'F', NP_STATUS_ID = 1, NP_DELIVERED_BY_ID = 1, NP_CARRIER_ID = null, "
             "SHOPPER_STATUS_ID = 1, SHOPPER_DELIVERED_BY_ID = 1, SHOPPER_CARRIER_ID = null, FIRM_COUNT = 0, "
             "CARRT = 'C001', ZIP = case when ADDRESS_ID <= 10 then '61701-0001' else '62702' end");
        Exec("update TBL_ADDRESS set FIRM_COUNT = -3 where ADDRESS_ID = 3");
        Exec("update TBL_ADDRESS set FIRM_COUNT = null where ADDRESS_ID = 4");
        Exec("update TBL_ADDRESS set NP_DELIVERED_BY_ID = 2, NP_CARRIER_ID = 5 where ADDRESS_ID = 5");
        Exec("update TBL_ADDRESS set STOP_FLAG = 'T' where ADDRESS_ID = 6");
        Exec("update TBL_ADDRESS set ZIP = '' where ADDRESS_ID = 7");
        // The ALL insert, one on a 3-digit prefix, one on carrier 5, one on a route.
        Insert(1, "Weekly Flyer", {{"ALL", ""}});
        Insert(2, "Grocer", {{"617", ""}});
        Insert(3, "Hardware", {{"D005", ""}});
        Insert(4, "Bakery", {{"62702", "C001"}, {"S002", ""}});
        Exec("insert into TBL_DELIVERY_ROUTE (DELIVERY_ROUTE_ID, NP_DRAW_SUN, NP_DRAW_MON, NP_DRAW_TUE, NP_DRAW_WED, "
             "NP_DRAW_THU, NP_DRAW_FRI, NP_DRAW_SAT) values (12, 40, 40, 40, 40, 40, 40, 40)");
        Exec("insert into TBL_AGENT (AGENT_ID, ACTIVE_FLAG, NP_DRAW_SUN, NP_DRAW_MON, NP_DRAW_TUE, NP_DRAW_WED, "
             "NP_DRAW_THU, NP_DRAW_FRI, NP_DRAW_SAT) values (7, 'T', 9, 9, 9, 9, 9, 9, 9)");
        Exec("insert into TBL_AGENT (AGENT_ID, ACTIVE_FLAG, NP_DRAW_MON) values (8, 'F', 4)");
        Exec("insert into TBL_RACK (RACK_ID, ACTIVE_FLAG, NP_DRAW_SUN, NP_DRAW_MON, NP_DRAW_TUE, NP_DRAW_WED, "
             "NP_DRAW_THU, NP_DRAW_FRI, NP_DRAW_SAT) values (3, 'T', 6, 6, 6, 6, 6, 6, 6)");
    }
    void TearDown() override
    {
        list_->UnbindListConfig();
        config_.reset();
        SetPostalDataFolder("");
        SetWorkingDate(false, 0);
        GatherListTest::TearDown();
    }
    void SetKey(const std::string& key, const TVxVariant& value) { config_->Service().SetConfigValue(key, value); }

    static void Insert(int id, const std::string& name, const std::vector<std::pair<std::string, std::string>>& routes)
    {
        Exec("insert into TBL_INSERT (INSERT_ID, NAME, WEIGHT, NP_ACTIVE_FLAG, SHOPPER_ACTIVE_FLAG) values (" +
             std::to_string(id) + ", '" + name + "', 0.1, 'T', 'T')");
        for (const auto& [code, carrt] : routes)
            Exec("insert into TBL_INSERT_ROUTE (ROUTE_CODE, CARRT, INSERT_ID) values ('" + code + "', " +
                 (carrt.empty() ? "null" : "'" + carrt + "'") + ", " + std::to_string(id) + ")");
    }
    // The insert route table the report run builds before gathering.
    void AssignInserts(bool newspaper) { inserts::AssignInsertsToRoutes(list_->dbcList, list_->ibtList, newspaper, 0, false); }

    TRun Coverage(bool newspaper, bool wholeBundles = false, bool wholeSampling = false)
    {
        AssignInserts(newspaper);
        Define("<Sort><Field Name=\"Insert_sort\"/></Sort>");
        SetReportAnswer(1, wholeBundles ? "Y" : "");
        SetReportAnswer(2, wholeSampling ? "Y" : "");
        SetReportAnswer(3, newspaper ? "Y" : "");
        return Gather();
    }
    static std::vector<std::string> Keys() { return Column("select SORT_KEY from TBL_SORT order by SORT_KEY"); }
    // The keys of one insert number.
    static std::vector<std::string> KeysOf(int insert)
    {
        std::vector<std::string> keys;
        for (const std::string& key : Keys())
            if (std::stoi(key.substr(0, 5)) == insert)
                keys.push_back(key.substr(0, 35));
        return keys;
    }
    static std::string Counts(int insert, int c1, int c2, int c3, int c4, int c5, int c6)
    {
        return InsertCoverageKey(insert, {c1, c2, c3, c4, c5, c6}, 0).substr(0, 35);
    }

    std::unique_ptr<sessiontest::TestConfig> config_;
};

TEST_F(InsertReportsTest, RouteLookupTakesTheRouteItsCodeOrItsPrefix)
{
    AssignInserts(true);
    struct Case {
        const char* Code;
        const char* Route;
        TInsertMask Mask;
    } cases[] = {
        {"62702", "C001", {4, 0}},  // Bakery, the route's own entry
        {"62702", "C009", {0, 0}},  // no entry of the ZIP, none of its prefix
        {"61799", "C001", {1, 0}},  // Grocer, by the prefix 617
        {"61701", "", {1, 0}},
        {"D005", "C001", {2, 0}},   // a carrier code ignores the carrier route
        {"D006", "", {0, 0}},
        {"", "", {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindRouteInserts(c.Code, c.Route), c.Mask) << c.Code << " " << c.Route;
}

TEST_F(InsertReportsTest, InsertNameLinesHoldFiveNamesALine)
{
    struct Case {
        TVxLines Names;
        bool AddLast;
        TVxLines Lines;
    } cases[] = {
        {{"A"}, false, {"Insert:  A                "}},
        {{}, false, {}},
        {{}, true, {"Insert:  "}},
        {{"A", "B", "C", "D", "E"}, true,
         {"Insert:  A                B                C                D                E                ",
          "         "}},
        {{"A", "B", "C", "D", "E"}, false,
         {"Insert:  A                B                C                D                E                "}},
        {{"A very long insert name"}, false, {"Insert:  A very long inser"}},
    };
    for (const Case& c : cases) {
        TVxLines lines;
        AddInsertNameLines(lines, c.Names, c.AddLast);
        EXPECT_EQ(lines, c.Lines);
    }
}

TEST_F(InsertReportsTest, NewspaperCoverageRowsOfEveryDeliveryUnit)
{
    const TRun run = Coverage(true);
    ASSERT_EQ(run.Result, 0);
    EXPECT_EQ(run.Source, 20);
    const std::vector<std::string> keys = Keys();
    ExpectGolden(keys, "insert-coverage-newspaper.txt");
    // Each row's running number is its place in key order, and its work row ID.
    const std::vector<std::string> ids = Column("select SORT_ID from TBL_SORT order by SORT_KEY");
    ASSERT_EQ(ids.size(), keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i].size(), 45u) << keys[i];
        EXPECT_EQ(std::stoi(keys[i].substr(35)), static_cast<int>(i + 1)) << keys[i];
        EXPECT_EQ(ids[i], std::to_string(i + 1));
    }
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys.back().substr(0, 35), Counts(500, 0, 0, 0, 0, 0, 0));
    // Grocer covers the mail subscribers of 617..: copies 1, 3 for -3, 1
    // for a missing firm count; not the stopped one, not the one without
    // a ZIP code, not the carrier-delivered one.
    EXPECT_EQ(KeysOf(1), (std::vector<std::string> {Counts(1, 1, 0, 0, 0, 0, 0), Counts(1, 1, 0, 0, 0, 0, 0),
                                                    Counts(1, 1, 0, 0, 0, 0, 0), Counts(1, 1, 0, 0, 0, 0, 0),
                                                    Counts(1, 1, 0, 0, 0, 0, 0), Counts(1, 1, 0, 0, 0, 0, 0),
                                                    Counts(1, 3, 0, 0, 0, 0, 0)}));
    // Hardware: the subscriber of carrier 5, by carrier.
    EXPECT_EQ(KeysOf(2), (std::vector<std::string> {Counts(2, 0, 0, 1, 0, 0, 0)}));
    // The ALL insert: a row for every subscriber, route, dealer and rack
    // (20 + 1 + 2 + 1), the stopped subscriber and inactive dealer with zeros.
    const std::vector<std::string> all = KeysOf(101);
    EXPECT_EQ(all.size(), 24u);
    EXPECT_EQ(std::count(all.begin(), all.end(), Counts(101, 0, 0, 0, 0, 0, 0)), 2);
    EXPECT_EQ(std::count(all.begin(), all.end(), Counts(101, 0, 0, 40, 0, 0, 0)), 1);
    EXPECT_EQ(std::count(all.begin(), all.end(), Counts(101, 0, 0, 0, 0, 0, 9)), 1);
    EXPECT_EQ(std::count(all.begin(), all.end(), Counts(101, 0, 0, 0, 0, 6, 0)), 1);
}

TEST_F(InsertReportsTest, RouteDrawIsTheOneOfTheReportDatesWeekday)
{
    Exec("update TBL_DELIVERY_ROUTE set NP_DRAW_SUN = 10, NP_DRAW_MON = 11, NP_DRAW_TUE = 12, NP_DRAW_WED = 13, "
         "NP_DRAW_THU = 14, NP_DRAW_FRI = 15, NP_DRAW_SAT = 16 where DELIVERY_ROUTE_ID = 12");
    SetWorkingDate(true, EncodeDate(2024, 3, 8));  // a Friday
    struct Case {
        TDateTime ReportDate;
        int Draw;
    } cases[] = {
        {EncodeDate(2024, 3, 5), 12},   // Tuesday
        {EncodeDate(2024, 3, 10), 10},  // Sunday
        {EncodeDate(2024, 3, 9), 16},   // Saturday
        {0, 15},                        // no date: today's
    };
    for (const Case& c : cases) {
        engine_.ArchiveCloseDate = c.ReportDate;
        ASSERT_EQ(Coverage(true).Result, 0);
        const std::vector<std::string> all = KeysOf(101);
        EXPECT_EQ(std::count(all.begin(), all.end(), Counts(101, 0, 0, c.Draw, 0, 0, 0)), 1) << c.Draw;
    }
}

TEST_F(InsertReportsTest, ShopperCoverageCountsBundleRoutesAsWholes)
{
    SetPostalDataFolder(TPostalFolder::Path());
    const std::string zip_ = TPostalFolder::Zip(0);
    SetKey("List.Shopper.Type", 2);
    // 62702 C001 is a bundle route of 25; a flagged route without a count
    // takes its deliveries; an unflagged one makes no row.
    Exec("insert into TBL_SAT_SAMP_BUNDLE (SAT_SAMP_BUNDLE_ID, ZIP_5DIGIT, CARRT, BUNDLE_FLAG, SATURATION_COUNT) "
         "values (1, '62702', 'C001', 'T', 25)");
    Exec("insert into TBL_SAT_SAMP_BUNDLE (SAT_SAMP_BUNDLE_ID, ZIP_5DIGIT, CARRT, BUNDLE_FLAG, SATURATION_COUNT) "
         "values (2, '" + zip_ + "', 'C001', 'T', null)");
    Exec("insert into TBL_SAT_SAMP_BUNDLE (SAT_SAMP_BUNDLE_ID, ZIP_5DIGIT, CARRT, BUNDLE_FLAG, SATURATION_COUNT) "
         "values (3, '61701', 'C001', 'F', 30)");
    const TRun run = Coverage(false, true);
    ASSERT_EQ(run.Result, 0);
    TVxPostalSort tables;
    const int deliveries = tables.GetDelStatLine((zip_ + "C001").c_str(), false);
    ASSERT_GT(deliveries, 0);
    // Bakery: the bundle route as a whole; its mail subscribers are not
    // counted on their own.
    EXPECT_EQ(KeysOf(3), (std::vector<std::string> {Counts(3, 0, 25, 0, 0, 0, 0)}));
    const std::vector<std::string> all = KeysOf(101);
    EXPECT_EQ(std::count(all.begin(), all.end(), Counts(101, 0, 25, 0, 0, 0, 0)), 1);
    EXPECT_EQ(std::count(all.begin(), all.end(), Counts(101, 0, deliveries, 0, 0, 0, 0)), 1);
    EXPECT_EQ(std::count(all.begin(), all.end(), Counts(101, 0, 30, 0, 0, 0, 0)), 0);
    // Shopper mail in 617..: Grocer; dealers and racks with zeros.
    EXPECT_EQ(KeysOf(1).size(), 8u);
    EXPECT_EQ(std::count(all.begin(), all.end(), Counts(101, 0, 0, 0, 0, 0, 9)), 0);
}

TEST_F(InsertReportsTest, NewspaperCoverageTakesEverySamplingRoute)
{
    // More sampling routes than the old limit of 179, each counted whole.
    for (int n = 1; n <= 200; ++n)
        Exec("insert into TBL_SMART_SAMPLING (SMART_SAMPLING_ID, ZIP_5, CARRT, SAMPLING, LABELED, OVERRIDE, "
             "DELSTATS_MAX) values (" + std::to_string(n) + ", '61701', 'R" + std::to_string(100 + n).substr(0, 3) +
             "', 'T', 'F', 0, 7)");
    Exec("insert into TBL_SMART_SAMPLING (SMART_SAMPLING_ID, ZIP_5, CARRT, SAMPLING, LABELED, OVERRIDE, DELSTATS_MAX) "
         "values (300, '61701', 'C001', 'T', 'F', 12, 7)");
    const TRun run = Coverage(true, false, true);
    ASSERT_EQ(run.Result, 0);
    const std::vector<std::string> grocer = KeysOf(1);
    EXPECT_EQ(std::count(grocer.begin(), grocer.end(), Counts(1, 7, 0, 0, 0, 0, 0)), 200);
    EXPECT_EQ(std::count(grocer.begin(), grocer.end(), Counts(1, 12, 0, 0, 0, 0, 0)), 1);
    // The mail subscribers of 61701 C001 are in the sampling route.
    EXPECT_EQ(std::count(grocer.begin(), grocer.end(), Counts(1, 1, 0, 0, 0, 0, 0)), 0);
}

TEST_F(InsertReportsTest, NoActiveInsertsEndsWith27)
{
    Exec("update TBL_INSERT set NP_ACTIVE_FLAG = 'F'");
    const TRun run = Coverage(true);
    EXPECT_EQ(run.Result, 27);
    EXPECT_TRUE(Keys().empty());
}

TEST_F(InsertReportsTest, InsertListsOfTheMainListAndASubList)
{
    Exec("insert into TBL_SUBLIST (SUBLIST_ID, NAME, ACTIVE_FLAG, SHOPPER_FLAG, SAMPLING_FLAG, SMART_SAMPLE) values "
         "(2, 'North', 'T', 'T', 'F', 'F')");
    Exec("insert into TBL_SUBLIST (SUBLIST_ID, NAME, ACTIVE_FLAG, SHOPPER_FLAG, SAMPLING_FLAG, SMART_SAMPLE) values "
         "(3, 'Idle', 'F', 'F', 'F', 'F')");
    Define("<Sort><Field Name=\"Insert-zips\"/></Sort>");
    engine_.FormDataLines.reset();
    const TRun run = Gather();
    EXPECT_EQ(run.Result, 0);
    EXPECT_EQ(run.Source, 25);
    ASSERT_TRUE(engine_.FormDataLines.has_value());
    const TVxLines& lines = *engine_.FormDataLines;
    ExpectGolden(lines, "insert-lists.txt");
    ASSERT_GE(lines.size(), 11u);
    EXPECT_EQ(lines[0], "Main List   ");
    EXPECT_EQ(lines[4], "ALL");
    EXPECT_EQ(lines[5], "!@#$%^&*()_+");
    EXPECT_EQ(lines[6], "Main List   -   Insert list number:  2");
    EXPECT_EQ(lines[10], "617            ");
}

// The run's paper side picks the sub-lists: the paper's active ones, or
// the ones the shopper goes to.
TEST_F(InsertReportsTest, InsertListsFollowTheRunsPaperSide)
{
    Exec("insert into TBL_SUBLIST (SUBLIST_ID, NAME, ACTIVE_FLAG, SHOPPER_FLAG, SAMPLING_FLAG, SMART_SAMPLE) values "
         "(2, 'Paper', 'T', 'F', 'F', 'F')");
    Exec("insert into TBL_SUBLIST (SUBLIST_ID, NAME, ACTIVE_FLAG, SHOPPER_FLAG, SAMPLING_FLAG, SMART_SAMPLE) values "
         "(3, 'Shopper', 'F', 'T', 'F', 'F')");
    Insert(5, "Coupon", {{"S003", ""}});
    Define("<Sort><Field Name=\"Insert-zips\"/></Sort>");
    for (const bool paper : {true, false}) {
        engine_.PaperFlag = paper;
        const TGatheredRecords records = GatherRecordsForReport(engine_, true);
        ASSERT_EQ(records.Result, 0) << paper;
        ASSERT_TRUE(records.TextLines.has_value()) << paper;
        const TVxLines& lines = *records.TextLines;
        std::string text;
        for (const std::string& line : lines)
            text += line + "\n";
        const auto listed = [&](const std::string& number) {
            return std::regex_search(text, std::regex("(^|\n)Sub List +- +" + number + "( |\n)"));
        };
        EXPECT_EQ(listed("2"), paper) << text;
        EXPECT_EQ(listed("3"), !paper) << text;
    }
}

}  // namespace
