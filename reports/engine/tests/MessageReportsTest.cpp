// The message reports of the bundle route sets: the sample list (two sets
// over its carriers) closed by the program, then run-all, which prints the
// newest archive of each, set 2's.
#include "reports/engine/tests/ClosedListFixture.h"
#include "testsupport/VxTestCommands.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace reporttest {
namespace {

class MessageReportsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        list_ = std::make_unique<ClosedListFixture>("Carriers");
        made_ = list_->MakeSampleList(60);
        if (made_) {
            // A company's and a person's rack name.
            list_->Execute("update TBL_RACK set NAME_TYPE_ID = 2, NAME_COMPANY = 'Depot Box' where RACK_ID = 1");
            list_->Execute("update TBL_RACK set NAME_TYPE_ID = 1, NAME_FIRST = 'Lou', NAME_LAST = 'Rivera' "
                           "where RACK_ID = 2");
            made_ = list_->Close();
        }
        if (made_)
            list_->RunAll();
    }
    static void TearDownTestSuite() { list_.reset(); }
    void SetUp() override { ASSERT_TRUE(made_) << list_->Log(); }

    // The numbers that follow `label` in the lines of `text` that begin
    // (after blanks) with it.
    static std::multiset<std::string> Numbers(const std::string& text, const std::string& label)
    {
        std::multiset<std::string> found;
        const std::regex line("^ *" + label + " .* ID +([0-9]+) ");
        std::istringstream in(text);
        for (std::string row; std::getline(in, row);) {
            std::smatch m;
            if (std::regex_search(row, m, line))
                found.insert(m[1]);
        }
        return found;
    }
    // The line of the drop, without its trailing blanks ("" when absent).
    static std::string DropLine(const std::string& text, const std::string& code)
    {
        std::istringstream in(text);
        for (std::string row; std::getline(in, row);)
            if (row.find("Drop " + code + " ") != std::string::npos) {
                row.erase(row.find_last_not_of(' ') + 1);
                return row.substr(row.find("Drop "));
            }
        return "";
    }
    static std::multiset<std::string> Rows(const std::string& lines)
    {
        std::multiset<std::string> rows;
        std::istringstream in(lines);
        for (std::string row; std::getline(in, row);)
            if (!row.empty())
                rows.insert(row);
        return rows;
    }

    static std::unique_ptr<ClosedListFixture> list_;
    static bool made_;
};

std::unique_ptr<ClosedListFixture> MessageReportsTest::list_;
bool MessageReportsTest::made_ = false;

// The home delivery routes among the drops of bundle route set 2.
const char* const kSetTwoRoutes = "(select cast(substring(d.DRA_CODE from 2) as integer) from TBL_BDR_DROP d "
                                  "join TBL_BDR_ROUTE r on r.BDR_ROUTE_ID = d.BDR_ROUTE_ID "
                                  "where r.BDR_SET_ID = 2 and d.DRA_CODE starting with 'H')";

TEST_F(MessageReportsTest, TheCloseArchivesOneReportPerSetInUse)
{
    EXPECT_EQ(list_->Query("select REPORT_TYPE from TBL_POSTAL_REP_ARCHIVE where ALPHA_REPORT_ID = '0R' "
                           "order by REPORT_TYPE"),
              "MESSAGEREPORTNP-SET1\nMESSAGEREPORTNP-SET2\n");
    EXPECT_EQ(list_->Query("select REPORT_TYPE from TBL_POSTAL_REP_ARCHIVE where ALPHA_REPORT_ID = '0Q' "
                           "order by REPORT_TYPE"),
              "MESSAGEREPORTSHPPR-SET1\nMESSAGEREPORTSHPPR-SET2\n");
    EXPECT_EQ(list_->Outcome("0R"), "printed\t1");
    EXPECT_EQ(list_->Outcome("0Q"), "printed\t1");
}

// Set 2 prints its driver's route and its default route; the drops of an
// inactive dealer or rack are left out.
TEST_F(MessageReportsTest, BothReportsListTheSetsRoutesAndActiveDrops)
{
    std::string drops = list_->Query(
        "select count(*) from TBL_BDR_DROP d join TBL_BDR_ROUTE r on r.BDR_ROUTE_ID = d.BDR_ROUTE_ID "
        "where r.BDR_SET_ID = 2 "
        "and not exists (select 1 from TBL_AGENT a where d.DRA_CODE starting with 'D' "
        "and a.AGENT_ID = d.BDR_AGENT_ID and a.ACTIVE_FLAG <> 'T') "
        "and not exists (select 1 from TBL_RACK k where d.DRA_CODE starting with 'R' "
        "and k.RACK_ID = d.BDR_RACK_ID and k.ACTIVE_FLAG <> 'T')");
    drops.erase(drops.find_last_not_of('\n') + 1);
    for (const char* id : {"0R", "0Q"}) {
        const std::string text = list_->PdfText(id);
        SCOPED_TRACE(id);
        EXPECT_NE(text.find(id == std::string("0R") ? "Message Report NP" : "Message Report Shopper"),
                  std::string::npos) << text;
        EXPECT_NE(text.find("Bundle route set: 2"), std::string::npos);
        EXPECT_TRUE(std::regex_search(text, std::regex("Route +1 +Driver: Kim West")));
        EXPECT_TRUE(std::regex_search(text, std::regex("Route +99 +Driver: ")));
        EXPECT_TRUE(std::regex_search(text, std::regex("Drop H006 +Carrier: ")));
        EXPECT_EQ(text.find("Drop D003"), std::string::npos);
        EXPECT_EQ(text.find("Drop R003"), std::string::npos);
        EXPECT_TRUE(std::regex_search(text, std::regex("Totals: +2 routes +" + drops + " drops"))) << text;
    }
}

// The starts and stops of the issue on the set's home delivery routes:
// one line per memo, each with its subscriber; the totals count them.
TEST_F(MessageReportsTest, NewspaperReportListsTheRoutesStartsAndStops)
{
    const std::string text = list_->PdfText("0R");
    const struct {
        const char* Label;
        int Part;
    } kinds[] = {{"Start", 1}, {"Stop", 2}};
    for (const auto& kind : kinds) {
        const std::string expected = list_->Query(
            "select ADDRESS_ID from TBL_MEMO where MEMO_TYPE = 1 and DELIVERY_TYPE_ID = 2 and RECORD_PART = " +
            std::to_string(kind.Part) + " and DELIVERY_ROUTE in " + kSetTwoRoutes);
        EXPECT_EQ(Numbers(text, kind.Label), Rows(expected)) << kind.Label << "\n" << text;
        const std::string count = std::to_string(Rows(expected).size());
        const std::string total = count + " " + (kind.Part == 1 ? "starts" : "stops");
        EXPECT_TRUE(std::regex_search(text, std::regex("Totals: .* " + total))) << total;
    }
    EXPECT_FALSE(Numbers(text, "Start").empty());
}

// Every drop shows its own carrier: the mail zone routes, which have no
// contractor, their own name as carrier and route (not the drop before
// theirs); racks the name of their name columns.
TEST_F(MessageReportsTest, EveryDropShowsItsOwnCarrierAndRouteName)
{
    const struct {
        const char* Code;
        const char* Line;
    } drops[] = {
        {"H995", "Drop H995 Carrier: Mail zone 1 Route: Mail zone 1"},
        {"H997", "Drop H997 Carrier: Mail zone 3 Route: Mail zone 3"},
        {"H999", "Drop H999 Carrier: Mail zone 5 Route: Mail zone 5"},
        {"H006", "Drop H006 Carrier: Pat Baker Route: Route 6"},
        {"R001", "Drop R001 Carrier: Depot Box"},
        {"R002", "Drop R002 Carrier: Lou Rivera"},
    };
    for (const char* id : {"0R", "0Q"}) {
        const std::string text = list_->PdfText(id);
        for (const auto& drop : drops) {
            const std::string line = std::regex_replace(DropLine(text, drop.Code), std::regex(" {2,}"), " ");
            EXPECT_EQ(line, drop.Line) << id << "\n" << text;
        }
    }
}

// report-tool series runs a close's routine series on a later day as the
// close does, with the list's settings: the reports of set 1 (subdivision
// 9) archive again.
TEST_F(MessageReportsTest, ASeriesOfTheSetsRoutineArchivesItsMessageReports)
{
    const auto value = [](std::string text) { return text.erase(text.find_last_not_of('\n') + 1); };
    const std::string date = value(list_->Query(
        "select first 1 lpad(extract(month from CLOSE_DATE), 2, '0') || '/' || lpad(extract(day from CLOSE_DATE), 2, "
        "'0') || '/' || extract(year from CLOSE_DATE) from TBL_POSTAL_REP_ARCHIVE where ALPHA_REPORT_ID = '0R'"));
    ASSERT_TRUE(list_->RunTool("report-tool series '" + list_->ListFile() + "' CI_RT 9 " + date + " S-1", "series"))
        << date << "\n" << list_->Log();
    const std::string out = VxReadText(list_->File("series"));
    EXPECT_EQ(out.find("result"), std::string::npos) << out << list_->Log();
    // One row of the set's report, the one the series wrote.
    const std::string newest = value(list_->Query(
        "select max(POSTAL_REP_ARCHIVE_ID) || ' ' || count(*) from TBL_POSTAL_REP_ARCHIVE "
        "where REPORT_TYPE = 'MESSAGEREPORTNP-SET1'"));
    ASSERT_EQ(newest.substr(newest.find(' ')), " 1");
    EXPECT_NE(out.find(newest.substr(0, newest.find(' ')) + "\tMESSAGEREPORTNP-SET1\t"), std::string::npos)
        << out << list_->Log();
}

}  // namespace
}  // namespace reporttest
