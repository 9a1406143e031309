// The carrier and district reports over a list the program closed: the
// sample list, `Roriravidev close-issue` in the Burn Test run mode, the
// contractor billing's report series, then `report-tool run-all` as a
// publisher's first look at them.
#include "reports/engine/tests/ClosedListFixture.h"
#include "testsupport/VxTestCommands.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <regex>
#include <sstream>
#include <vector>

namespace {

// The text without its last line break.
std::string Chomp(std::string text)
{
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

// A number as the reports print money: two decimals.
std::string Money(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

class CarrierReportsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        list_ = std::make_unique<reporttest::ClosedListFixture>("Carriers");
        made_ = list_->MakeSampleList(60) && list_->Close();
        // The contractor billing of the sample's bill date runs its reports.
        series_ = list_->RunTool("report-tool series '" + list_->ListFile() + "' BC_RT 2 07/01/2026", "series");
        list_->RunAll();
    }
    static void TearDownTestSuite() { list_.reset(); }

    void SetUp() override { ASSERT_TRUE(made_) << list_->Log(); }

    static std::string Query(const std::string& sql) { return Chomp(list_->Query(sql)); }
    static std::string PdfText(const std::string& id) { return list_->PdfText(id); }
    static void ExpectPrinted(const std::string& id)
    {
        EXPECT_EQ(list_->Outcome(id).rfind("printed\t", 0), 0u) << id << ": " << list_->Outcome(id);
    }
    static bool Holds(const std::string& text, const std::string& pattern)
    {
        return std::regex_search(text, std::regex(pattern));
    }

    static inline std::unique_ptr<reporttest::ClosedListFixture> list_;
    static inline bool made_ = false, series_ = false;
};

// The contractor billing archives its pay list and bills under their archive
// names, and the Reports dialog prints them from there.
TEST_F(CarrierReportsTest, ContractorBillingArchivesThePayListAndTheBills)
{
    ASSERT_TRUE(series_) << VxReadText(list_->File("series"));
    for (const auto& [id, name] : {std::pair {"1A", "CONTRACTORPAYLIST"}, {"0I", "BILLCONTRACTOR"}}) {
        EXPECT_EQ(Query(std::string("select REPORT_TYPE from TBL_POSTAL_REP_ARCHIVE where ALPHA_REPORT_ID = '") + id +
                        "'"),
                  name);
        ExpectPrinted(id);
    }
}

// The pay list: every contractor of the bill with the routes' issues of the
// billed period, each charge, the contractor's pay and the total.
TEST_F(CarrierReportsTest, PayListShowsEachContractorsChargesAndTheTotal)
{
    const std::string text = PdfText("1A");
    EXPECT_NE(text.find("Contractor Pay List"), std::string::npos) << text;
    const int contractors = std::stoi(Query("select count(distinct CONTRACTOR_ID) from TBL_CONTRACTOR_STATS where "
                                            "CONTRACTOR_ID > 0 and CLOSE_DATE = '2026-07-01' and AMOUNT <> 0"));
    ASSERT_GT(contractors, 1);
    EXPECT_TRUE(Holds(text, "Contractors: +" + std::to_string(contractors) + " ")) << text;
    const double total = std::stod(Query("select sum(AMOUNT) from TBL_CONTRACTOR_STATS where CONTRACTOR_ID > 0 and "
                                         "CLOSE_DATE = '2026-07-01' and DESCRIPTION_CODE between 1 and 30"));
    EXPECT_TRUE(Holds(text, "Total pay: +" + Money(total))) << text;
    std::istringstream pays(list_->Query(
        "select sum(AMOUNT) from TBL_CONTRACTOR_STATS where CONTRACTOR_ID > 0 and CLOSE_DATE = '2026-07-01' "
               "group by CONTRACTOR_ID order by CONTRACTOR_ID"));
    std::size_t from = 0;
    for (std::string pay; std::getline(pays, pay);) {
        const std::size_t at = text.find("Contractor's pay:", from);
        ASSERT_NE(at, std::string::npos) << pay;
        EXPECT_TRUE(Holds(text.substr(at, text.find('\n', at) - at), Money(std::stod(pay)))) << pay;
        from = at + 1;
    }
    // Each route's issues of the billed period (after 06/01, through 07/01).
    const std::string routeIssues = Query("select count(*) from TBL_DELIVERY_ROUTE_STATS where CONTRACTOR_ID between 1 "
                                          "and 994 and CLOSE_ISSUE_DATE > '2026-06-01' and "
                                          "CLOSE_ISSUE_DATE <= '2026-07-01'");
    const std::regex issueDate("\\b0[67]-\\d\\d-2026\\b");
    EXPECT_EQ(std::to_string(std::distance(std::sregex_iterator(text.begin(), text.end(), issueDate),
                                           std::sregex_iterator())),
              routeIssues);
}

// The bills: one page a contractor, with the name and the amount due.
TEST_F(CarrierReportsTest, EachContractorGetsABillPage)
{
    const std::string text = PdfText("0I");
    std::istringstream rows(list_->Query(
        "select s.CONTRACTOR_ID || '|' || c.NAME_LAST || '|' || sum(s.AMOUNT) from TBL_CONTRACTOR_STATS s join "
               "TBL_CONTRACTOR c on c.CONTRACTOR_ID = s.CONTRACTOR_ID where s.CLOSE_DATE = '2026-07-01' "
               "group by s.CONTRACTOR_ID, c.NAME_LAST order by s.CONTRACTOR_ID"));
    std::vector<std::string> pages;
    std::istringstream split(text);
    for (std::string page; std::getline(split, page, '\f');)
        if (page.find_first_not_of(" \n") != std::string::npos)
            pages.push_back(page);
    std::size_t page = 0;
    for (std::string row; std::getline(rows, row); ++page) {
        ASSERT_LT(page, pages.size()) << row;
        const std::string name = row.substr(row.find('|') + 1, row.rfind('|') - row.find('|') - 1);
        EXPECT_NE(pages[page].find(name), std::string::npos) << pages[page];
        EXPECT_TRUE(Holds(pages[page], "Amount due: +" + Money(std::stod(row.substr(row.rfind('|') + 1)))))
            << pages[page];
    }
    EXPECT_EQ(page, pages.size());
}

// The close runs the local delivery reports and archives the starts and
// stops of the issue; the Reports dialog prints them route by route.
TEST_F(CarrierReportsTest, TheCloseArchivesTheIssuesStartsAndStops)
{
    EXPECT_EQ(Query("select REPORT_TYPE from TBL_POSTAL_REP_ARCHIVE where ALPHA_REPORT_ID = '16'"), "STARTSTOP");
    ExpectPrinted("16");
    const std::string text = PdfText("16");
    std::smatch total;
    ASSERT_TRUE(std::regex_search(text, total, std::regex("Total starts and stops: +(\\d+)"))) << text;
    int routes = 0, listed = 0;
    const std::regex routeCount("Starts and stops on the route: +(\\d+)");
    for (std::sregex_iterator it(text.begin(), text.end(), routeCount), end; it != end; ++it, ++routes)
        listed += std::stoi((*it)[1]);
    EXPECT_EQ(listed, std::stoi(total[1]));
    EXPECT_GT(routes, 0);
}

// The statistics reports over the default window: every issue of each
// dealer, rack and route, with the totals the list's rows give.
TEST_F(CarrierReportsTest, StatisticsByIssueTotalTheListsRows)
{
    struct TCase {
        const char* id;
        const char* name;
        const char* table;
        const char* sum;
    };
    const TCase cases[] = {
        {"14", "Dealer Statistics by Issue", "TBL_AGENT_STATS", "TOTAL_CHARGE"},
        {"17", "Rack Statistics by Issue", "TBL_RACK_STATS", "NP_CHARGE"},
        {"34", "Contractor Route Statistics", "TBL_DELIVERY_ROUTE_STATS", "NP_CHARGE"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.id);
        ExpectPrinted(c.id);
        const std::string text = PdfText(c.id);
        EXPECT_NE(text.find(c.name), std::string::npos);
        const std::string issues = Query(std::string("select count(*) from ") + c.table);
        const double charges = std::stod(Query(std::string("select coalesce(sum(") + c.sum + "), 0) from " + c.table));
        EXPECT_TRUE(Holds(text, "Total issues: +" + issues + " .* " + Money(charges) + " ")) << text;
    }
}

// A statement a page for each dealer: the balance due is the one its newest
// issue left.
TEST_F(CarrierReportsTest, DealerStatementsEndWithTheNewestBalance)
{
    ExpectPrinted("0J");
    const std::string text = PdfText("0J");
    std::istringstream balances(list_->Query(
        "select s.BALANCE from TBL_AGENT_STATS s join TBL_AGENT a on a.AGENT_ID = s.AGENT_ID where "
               "s.CLOSE_ISSUE_DATE = (select max(CLOSE_ISSUE_DATE) from TBL_AGENT_STATS n where n.AGENT_ID = "
               "s.AGENT_ID) order by s.AGENT_ID"));
    std::size_t from = 0;
    int dealers = 0;
    for (std::string balance; std::getline(balances, balance); ++dealers) {
        const std::size_t at = text.find("Balance due:", from);
        ASSERT_NE(at, std::string::npos) << balance;
        EXPECT_TRUE(Holds(text.substr(at, text.find('\n', at) - at), Money(std::stod(balance)))) << balance;
        from = at + 1;
    }
    EXPECT_GT(dealers, 1);
    EXPECT_EQ(text.find("Balance due:", from), std::string::npos);
}

}  // namespace
