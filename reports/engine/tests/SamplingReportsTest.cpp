// The sampling bundle tops over lists the program closed with non-labeled
// sampling on: the close fixture with sampling routes of the test's own,
// `Roriravidev close-issue` in the Burn Test run mode, then `report-tool
// run-all`, which prints the archives the close made.
#include "reports/engine/tests/ClosedListFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace reporttest {
namespace {

struct TRoute {
    std::string zip, carrt;
    bool operator<(const TRoute& o) const { return std::tie(zip, carrt) < std::tie(o.zip, o.carrt); }
    bool operator==(const TRoute& o) const { return zip == o.zip && carrt == o.carrt; }
};

// One bundle top as a report prints it.
struct TTop {
    TRoute route;
    int bundle = 0, bundles = 0, copies = 0;
    bool operator<(const TTop& o) const
    {
        return std::tie(route, bundle, bundles, copies) < std::tie(o.route, o.bundle, o.bundles, o.copies);
    }
    bool operator==(const TTop& o) const { return !(*this < o) && !(o < *this); }
};

std::ostream& operator<<(std::ostream& out, const TRoute& r) { return out << r.zip << " " << r.carrt; }
std::ostream& operator<<(std::ostream& out, const TTop& t)
{
    return out << t.route << " bundle " << t.bundle << " of " << t.bundles << " copies " << t.copies;
}

std::vector<TRoute> RoutesOf(const std::string& rows)
{
    std::vector<TRoute> routes;
    std::istringstream in(rows);
    for (std::string row; std::getline(in, row);)
        if (row.size() > 6)
            routes.push_back({row.substr(0, 5), row.substr(6)});
    return routes;
}

std::set<TRoute> RoutesOf(const std::vector<TTop>& tops)
{
    std::set<TRoute> routes;
    for (const TTop& top : tops)
        routes.insert(top.route);
    return routes;
}

// A page's bundle top, by the page's own words; false on a page without one.
bool ReadTop(const std::string& page, const std::regex& pattern, TTop& top)
{
    std::smatch m;
    if (!std::regex_search(page, m, pattern))
        return false;
    top = {{m[1], m[2]}, std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5])};
    return true;
}

// The bundle tops of a page report, one a page, and its closing totals.
struct TPrintedTops {
    std::vector<TTop> tops;
    std::string heading, totals;
};

TPrintedTops PageTops(const std::string& text)
{
    static const std::regex top("ZIP Code: +([0-9]{5})\\s+Carrier route: +(\\S+)\\s+Bundle: +([0-9]+) +of +([0-9]+)\\s+"
                                "Copies: +([0-9]+)");
    static const std::regex totals("Bundles: +([0-9]+) +Copies: +([0-9]+)");
    TPrintedTops printed;
    for (const std::string& page : reporttest::PdfPages(text)) {
        TTop found;
        std::smatch m;
        if (ReadTop(page, top, found))
            printed.tops.push_back(found);
        else if (std::regex_search(page, m, totals))
            printed.totals = std::string(m[1]) + " " + std::string(m[2]);
        if (printed.heading.empty())
            printed.heading = page.substr(0, page.find('\n'));
    }
    return printed;
}

std::vector<TTop> LargePrintTops(const std::string& text)
{
    static const std::regex top("ZIP ([0-9]{5})\\s+Route (\\S+)\\s+Bundle ([0-9]+) of ([0-9]+)\\s+Copies ([0-9]+)");
    std::vector<TTop> tops;
    for (const std::string& page : reporttest::PdfPages(text)) {
        TTop found;
        if (ReadTop(page, top, found))
            tops.push_back(found);
    }
    return tops;
}

// Each route's bundles are numbered 1..n of n in order, and together they
// carry the route's copies.
std::map<TRoute, int> CheckRouteBundles(const std::vector<TTop>& tops)
{
    std::map<TRoute, int> copies;
    std::map<TRoute, int> next;
    for (const TTop& top : tops) {
        EXPECT_EQ(top.bundle, ++next[top.route]) << top.route;
        EXPECT_GT(top.copies, 0);
        copies[top.route] += top.copies;
    }
    for (const TTop& top : tops)
        EXPECT_EQ(top.bundles, next[top.route]) << top.route;
    return copies;
}

std::multiset<TTop> AsSet(const std::vector<TTop>& tops) { return {tops.begin(), tops.end()}; }

// Makes the close fixture and puts the test's own sampling routes in:
// the three carrier routes with the most addresses, the second of them
// labeled (so never a non-labeled sampling route), the third with its own
// delivery count.
bool MakeSamplingList(ClosedListFixture& list)
{
    if (!list.MakeCloseFixture())
        return false;
    list.SetConfig("List.Newspaper.Sampling.NonLabeled.Enabled", "True");
    const std::vector<TRoute> busiest =
        RoutesOf(list.Query("select substring(ZIP from 1 for 5) || ' ' || CARRT from TBL_ADDRESS "
                            "where CARRT is not null group by 1 order by count(*) desc, 1 rows 3"));
    if (busiest.size() != 3)
        return false;
    list.Execute("delete from TBL_SMART_SAMPLING");
    for (std::size_t i = 0; i < busiest.size(); ++i)
        list.Execute("insert into TBL_SMART_SAMPLING (SMART_SAMPLING_ID, ZIP_5, CARRT, SAMPLING, LABELED, "
                     "DELSTATS_MAX, OVERRIDE) values (" +
                     std::to_string(i + 1) + ", '" + busiest[i].zip + "', '" + busiest[i].carrt + "', 'T', '" +
                     (i == 1 ? "T" : "F") + "', 0, " + (i == 2 ? "300" : "0") + ")");
    return true;
}

// Rows of "ZIP CARRT COUNT" as copies by route.
std::map<TRoute, int> CopiesOf(const std::string& rows)
{
    std::map<TRoute, int> copies;
    std::istringstream in(rows);
    for (std::string zip, carrt; in >> zip >> carrt;)
        in >> copies[{zip, carrt}];
    return copies;
}

// The route that the test gave its own delivery count of 300.
const char* const kOverriddenRoute = "select ZIP_5 || ' ' || CARRT || ' ' || OVERRIDE from TBL_SMART_SAMPLING "
                                     "where OVERRIDE > 0";

std::set<TRoute> NonLabeledSamplingRoutes(const ClosedListFixture& list)
{
    const std::vector<TRoute> routes = RoutesOf(
        list.Query("select ZIP_5 || ' ' || CARRT from TBL_SMART_SAMPLING where SAMPLING = 'T' and LABELED = 'F'"));
    return {routes.begin(), routes.end()};
}

// The close fixture as it comes: a periodical newspaper and a shopper, so
// the shopper's sort is the last one the close writes.
class SamplingReportsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        list_ = std::make_unique<ClosedListFixture>("Sampling");
        made_ = MakeSamplingList(*list_) && list_->Close();
        if (made_)
            list_->RunAll();
    }
    static void TearDownTestSuite() { list_.reset(); }
    void SetUp() override { ASSERT_TRUE(made_) << list_->Log(); }

    static std::string ArchiveTypes(const std::string& id)
    {
        return list_->Query("select REPORT_TYPE from TBL_POSTAL_REP_ARCHIVE where ALPHA_REPORT_ID = '" + id + "'");
    }

    static inline std::unique_ptr<ClosedListFixture> list_;
    static inline bool made_ = false;
};

TEST_F(SamplingReportsTest, TheCloseArchivesAndRunAllPrintsAllFour)
{
    for (const auto& [id, type] : {std::pair {"1I", "PERSAMPLINGBTPS"}, {"1J", "STDBUNDLEBTPS"},
                                   {"2P", "PERSAMPLINGBTPSLGPRNT"}, {"2Q", "STDBUNDLEBTPSLGPRNT"}}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(ArchiveTypes(id), std::string(type) + "\n");
        EXPECT_EQ(list_->Outcome(id).rfind("printed\t", 0), 0u) << list_->Outcome(id);
    }
}

// The periodical bundle tops: a page for every bundle of the close's
// non-labeled sampling routes, headed by the report, the list and the
// page; a last page totals the bundles and copies.
TEST_F(SamplingReportsTest, PeriodicalTopsCoverTheNonLabeledSamplingRoutes)
{
    const std::string text = list_->PdfText("1I");
    const TPrintedTops printed = PageTops(text);
    ASSERT_FALSE(printed.tops.empty()) << text;
    EXPECT_EQ(RoutesOf(printed.tops), NonLabeledSamplingRoutes(*list_));
    const std::map<TRoute, int> copies = CheckRouteBundles(printed.tops);
    for (const auto& [route, count] : CopiesOf(list_->Query(kOverriddenRoute)))
        EXPECT_EQ(copies.at(route), count) << route;
    int total = 0;
    for (const auto& [route, count] : copies)
        total += count;
    EXPECT_EQ(printed.totals, std::to_string(printed.tops.size()) + " " + std::to_string(total));
    EXPECT_TRUE(std::regex_match(printed.heading, std::regex("Sampling Bundle Tops +List: Sampling +"
                                                             "Date: [0-9]{2}-[0-9]{2}-[0-9]{2} +Page +1 *")))
        << printed.heading;
    EXPECT_EQ(list_->Outcome("1I"), "printed\t" + std::to_string(printed.tops.size() + 1));
}

// After the shopper's sort the marketing tops take the saturation
// bundle routes, not the newspaper's sampling routes.
TEST_F(SamplingReportsTest, MarketingTopsAfterTheShopperSortTakeTheSaturationBundles)
{
    const std::string text = list_->PdfText("1J");
    const TPrintedTops printed = PageTops(text);
    ASSERT_FALSE(printed.tops.empty()) << text;
    EXPECT_EQ(CheckRouteBundles(printed.tops),
              CopiesOf(list_->Query("select ZIP_5DIGIT || ' ' || CARRT || ' ' || SATURATION_COUNT "
                                    "from TBL_SAT_SAMP_BUNDLE where BUNDLE_FLAG = 'T'")));
    EXPECT_NE(printed.heading.find("Marketing Bundle Tops"), std::string::npos) << printed.heading;
}

// The large-print tops show the same bundles as their page twins, one a page.
TEST_F(SamplingReportsTest, LargePrintTopsShowTheSameBundles)
{
    for (const auto& [large, page] : {std::pair {"2P", "1I"}, {"2Q", "1J"}}) {
        SCOPED_TRACE(large);
        const std::string text = list_->PdfText(large);
        const std::vector<TTop> tops = LargePrintTops(text);
        ASSERT_FALSE(tops.empty()) << text;
        EXPECT_EQ(AsSet(tops), AsSet(PageTops(list_->PdfText(page)).tops));
        EXPECT_EQ(reporttest::PdfPages(text).size(), tops.size());
        EXPECT_EQ(list_->Outcome(large), "printed\t" + std::to_string(tops.size()));
    }
}

// A newspaper whose copies go as marketing mail and no shopper: the last
// sort the close writes is the newspaper's, so the marketing tops take the
// newspaper's sampling routes.
class NewspaperMarketingSamplingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        list_ = std::make_unique<ClosedListFixture>("MarketingSampling");
        if (!MakeSamplingList(*list_))
            return;
        list_->SetConfig("List.Newspaper.Type", "2");
        list_->SetConfig("List.Shopper.Type", "0");
        // No saturation bundles: the marketing tops can only come from the
        // sampling routes.
        list_->Execute("delete from TBL_SAT_SAMP_BUNDLE");
        made_ = list_->Close();
        if (made_)
            list_->RunAll();
    }
    static void TearDownTestSuite() { list_.reset(); }
    void SetUp() override { ASSERT_TRUE(made_) << list_->Log(); }

    static inline std::unique_ptr<ClosedListFixture> list_;
    static inline bool made_ = false;
};

TEST_F(NewspaperMarketingSamplingTest, MarketingTopsTakeTheSamplingRoutes)
{
    const std::string text = list_->PdfText("1J");
    const TPrintedTops printed = PageTops(text);
    ASSERT_FALSE(printed.tops.empty()) << list_->Outcome("1J") << "\n" << text;
    EXPECT_EQ(RoutesOf(printed.tops), NonLabeledSamplingRoutes(*list_));
    const std::map<TRoute, int> copies = CheckRouteBundles(printed.tops);
    for (const auto& [route, count] : CopiesOf(list_->Query(kOverriddenRoute)))
        EXPECT_EQ(copies.at(route), count) << route;
    EXPECT_EQ(AsSet(LargePrintTops(list_->PdfText("2Q"))), AsSet(printed.tops));
}

}  // namespace
}  // namespace reporttest
