// The bundle route reports over a list the program closed: the sample list
// with its two bundle route sets, `Roriravidev close-issue` in the Burn Test
// run mode, which runs the load listing and the bundle tops of each set in
// use, then `report-tool run-all`, which prints each report's newest set.
#include "reports/engine/run/TextReportRun.h"
#include "reports/engine/tests/ClosedListFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The routes of the sample's sets as the drivers load them: the inactive
// dealer D003 and rack R003 are left off, and only set 2 prints its
// default route 99 (the drops no driver has taken).
struct TRoute {
    int number;
    std::string driver;
    std::vector<std::string> drops;
};

const std::vector<TRoute> kSet1 = {{1, "Sam North", {"H001", "D001", "H002", "R001"}},
                                   {2, "Lee South", {"H003", "H004", "R002"}}};
const std::vector<TRoute> kSet2 = {
    {1, "Kim West", {"H006", "D002"}},
    {99, "Default Route",
     {"D001", "H001", "H002", "H003", "H004", "H005", "H995", "H996", "H997", "H998", "H999", "R001", "R002"}}};

std::vector<std::string> DropsOf(const std::vector<TRoute>& routes)
{
    std::vector<std::string> drops;
    for (const TRoute& route : routes)
        drops.insert(drops.end(), route.drops.begin(), route.drops.end());
    return drops;
}

// The printed lines of an archived page report (its print job's line elements).
std::vector<std::string> PrintedLines(const std::string& printJob)
{
    static const std::regex line("^<line><!\\[CDATA\\[(.*)\\]\\]></line>$");
    std::vector<std::string> printed;
    std::smatch m;
    for (const std::string& l : LinesOfText(printJob))
        if (std::regex_match(l, m, line))
            printed.push_back(m[1]);
    return printed;
}

// The words of a line, blanks collapsed.
std::string Words(const std::string& line)
{
    std::istringstream in(line);
    std::string word, words;
    while (in >> word)
        words += (words.empty() ? "" : " ") + word;
    return words;
}

class RouteReportsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        list_ = std::make_unique<reporttest::ClosedListFixture>("Routes");
        made_ = list_->MakeSampleList(60);
        // A carrier's name with a character that XML reserves.
        list_->Execute("update TBL_AGENT set NAME_COMPANY = 'Corner & Sons' where AGENT_ID = 2");
        made_ = made_ && list_->Close();
        list_->RunAll();
    }
    static void TearDownTestSuite() { list_.reset(); }

    void SetUp() override { ASSERT_TRUE(made_) << list_->Log(); }

    static std::string Archive(const std::string& type)
    {
        return list_->Query("select REPORT_DATA from TBL_POSTAL_REP_ARCHIVE where REPORT_TYPE = '" + type +
                            "' order by POSTAL_REP_ARCHIVE_ID desc rows 1");
    }
    static int Number(const std::string& sql)
    {
        const std::string value = list_->Query(sql);
        return value.empty() || value == "\n" ? 0 : std::stoi(value);
    }
    // A drop's draw of the sample's issue (Wednesday 07/08/2026), newspaper
    // or shopper, from its carrier's row.
    static int Draw(const std::string& drop, bool shopper)
    {
        const std::string id = std::to_string(std::stoi(drop.substr(1)));
        const std::string column = shopper ? "SHOPPER_DRAW_WED" : "NP_DRAW_WED";
        switch (drop[0]) {
        case 'H': return Number("select " + column + " from TBL_DELIVERY_ROUTE where DELIVERY_ROUTE_ID = " + id);
        case 'D': return Number("select " + column + " from TBL_AGENT where AGENT_ID = " + id);
        default: return shopper ? 0 : Number("select NP_DRAW_WED from TBL_RACK where RACK_ID = " + id);
        }
    }
    // What the listing prints of a drop's carrier: its name and drop location.
    static std::string Carrier(const std::string& drop)
    {
        const std::string id = std::to_string(std::stoi(drop.substr(1)));
        if (drop[0] == 'H')
            return Words(list_->Query(
                "select coalesce(c.NAME_FIRST || ' ' || c.NAME_LAST, r.NAME) || ' ' || "
                "coalesce(r.DROP_LOCATION, c.DROP_LOCATION, '') from TBL_DELIVERY_ROUTE r "
                "left join TBL_CONTRACTOR c on c.CONTRACTOR_ID = r.CONTRACTOR_ID where r.DELIVERY_ROUTE_ID = " + id));
        return Words(list_->Query("select coalesce(NAME_COMPANY, '') || ' ' || coalesce(DROP_LOCATION, '') from " +
                                  std::string(drop[0] == 'D' ? "TBL_AGENT where AGENT_ID = " : "TBL_RACK where RACK_ID = ") +
                                  id));
    }
    static int SetDraw(const std::vector<TRoute>& routes, bool shopper)
    {
        int total = 0;
        for (const std::string& drop : DropsOf(routes))
            total += Draw(drop, shopper);
        return total;
    }

    static inline std::unique_ptr<reporttest::ClosedListFixture> list_;
    static inline bool made_ = false;
};

// Each set's load listing: every route with its driver, its drops in load
// order with their carrier's newspaper and shopper draws, the route's drops
// and draws, and the set's totals.
TEST_F(RouteReportsTest, LoadListingListsEachRouteWithItsDropsAndDraws)
{
    for (const auto& [type, routes] : {std::pair {"ROUTELOADLISTING-SET1", kSet1}, {"ROUTELOADLISTING-SET2", kSet2}}) {
        SCOPED_TRACE(type);
        const std::vector<std::string> printed = PrintedLines(Archive(type));
        ASSERT_FALSE(printed.empty());
        EXPECT_EQ(Words(printed[0]).rfind("Bundle Route Load Listing List: Routes Date:", 0), 0u) << printed[0];
        std::vector<std::string> expected;
        int drops = 0;
        for (const TRoute& route : routes) {
            expected.push_back("Route " + std::to_string(route.number) + " Driver: " + route.driver);
            int np = 0, shopper = 0, stop = 0;
            for (const std::string& drop : route.drops) {
                const std::string carrier = Carrier(drop);
                np += Draw(drop, false), shopper += Draw(drop, true);
                expected.push_back(std::to_string(++stop) + " " + drop + " " + carrier + " " +
                                   std::to_string(Draw(drop, false)) + " " + std::to_string(Draw(drop, true)));
            }
            drops += stop;
            expected.push_back("Drops on the route: " + std::to_string(stop) + " Route draw: " + std::to_string(np) +
                               " " + std::to_string(shopper));
        }
        expected.push_back("Routes: " + std::to_string(routes.size()) + " Drops: " + std::to_string(drops) +
                           " Total draw: " + std::to_string(SetDraw(routes, false)) + " " +
                           std::to_string(SetDraw(routes, true)));
        std::vector<std::string> body;
        for (const std::string& line : printed) {
            const std::string words = Words(line);
            if (!words.empty() && words.rfind("Bundle Route Load Listing", 0) != 0 && words.rfind("Stop Drop", 0) != 0)
                body.push_back(words);
        }
        EXPECT_EQ(body, expected);
    }
    // The catalog prints the newest set: the second, with its default route.
    EXPECT_EQ(list_->Outcome("0D"), "printed\t1");
    EXPECT_NE(list_->PdfText("0D").find("Driver: Default Route"), std::string::npos);
}

// The bundle tops: one page for each drop of the set, with the stop, the
// drop and its newspaper (0G) or shopper (0H) draw; each route and the set
// closed with their bundles and draw.
TEST_F(RouteReportsTest, BundleTopsGiveEachDropAPageWithItsDraw)
{
    struct TCase {
        const char* type;
        const std::vector<TRoute>& routes;
        int set;
        bool shopper;
    };
    static const std::regex dropPage("^Stop (\\d+) Drop: (\\S+) Carrier:.* \\| Drop location:.* Draw: (-?\\d+)$");
    for (const TCase& c : {TCase {"BUNDLETOPSNP-SET1", kSet1, 1, false}, TCase {"BUNDLETOPSNP-SET2", kSet2, 2, false},
                           TCase {"BUNDLETOPSSHPPR-SET1", kSet1, 1, true},
                           TCase {"BUNDLETOPSSHPPR-SET2", kSet2, 2, true}}) {
        SCOPED_TRACE(c.type);
        const std::vector<std::string> printed = PrintedLines(Archive(c.type));
        std::vector<std::string> pages, routeLines;
        std::string setLine;
        int headings = 0;
        for (const std::string& line : printed) {
            const std::string words = Words(line);
            std::smatch m;
            if (words.rfind("Stop ", 0) == 0)
                pages.push_back(words);
            else if (words.rfind("Drop location:", 0) == 0 && !pages.empty())
                pages.back() += " | " + words;
            else if (words.find(" bundles: ") != std::string::npos)
                routeLines.push_back(words);
            else if (words.rfind("Set ", 0) == 0)
                setLine = words;
            headings += words.find(" List: Routes Date: ") != std::string::npos;
        }
        for (std::string& page : pages) {
            std::smatch m;
            page = std::regex_match(page, m, dropPage) ? m[1].str() + " " + m[2].str() + " " + m[3].str() : page;
        }
        std::vector<std::string> expectedPages, expectedRoutes;
        for (const TRoute& route : c.routes) {
            int draw = 0;
            for (std::size_t stop = 0; stop < route.drops.size(); ++stop) {
                const std::string& drop = route.drops[stop];
                draw += Draw(drop, c.shopper);
                expectedPages.push_back(std::to_string(stop + 1) + " " + drop + " " +
                                        std::to_string(Draw(drop, c.shopper)));
            }
            expectedRoutes.push_back("Route " + std::to_string(route.number) + " bundles: " +
                                     std::to_string(route.drops.size()) + " draw: " + std::to_string(draw));
        }
        EXPECT_EQ(pages, expectedPages);
        EXPECT_EQ(headings, static_cast<int>(expectedPages.size()));
        EXPECT_EQ(routeLines, expectedRoutes);
        EXPECT_EQ(setLine, "Set " + std::to_string(c.set) + " bundle tops: " + std::to_string(expectedPages.size()) +
                               " routes: " + std::to_string(c.routes.size()) +
                               " draw: " + std::to_string(SetDraw(c.routes, c.shopper)));
    }
    EXPECT_EQ(list_->Outcome("0G"), "printed\t" + std::to_string(DropsOf(kSet2).size()));
    EXPECT_EQ(list_->Outcome("0H"), "printed\t" + std::to_string(DropsOf(kSet2).size()));
}

// The large-print bundle tops go through their stylesheet: a page for each
// drop with the drop, its draw, its carrier and its route, then a page with
// the set's bundles and draw.
TEST_F(RouteReportsTest, LargePrintBundleTopsPrintAPageForEachDrop)
{
    for (const auto& [id, shopper] : {std::pair {"2T", false}, {"3C", true}}) {
        SCOPED_TRACE(id);
        const std::vector<std::string> drops = DropsOf(kSet2);
        EXPECT_EQ(list_->Outcome(id), "printed\t" + std::to_string(drops.size() + 1));
        std::vector<std::string> pages;
        std::istringstream in(list_->PdfText(id));
        for (std::string page; std::getline(in, page, '\f');)
            if (!Words(page).empty())
                pages.push_back(Words(page));
        ASSERT_EQ(pages.size(), drops.size() + 1);
        const std::string title = shopper ? "Shopper Bundle Top Routes Issue 07-08-2026"
                                          : "Newspaper Bundle Top Routes Issue 07-08-2026";
        std::size_t page = 0;
        for (const TRoute& route : kSet2)
            for (std::size_t stop = 0; stop < route.drops.size(); ++stop, ++page) {
                const std::string& drop = route.drops[stop];
                EXPECT_EQ(pages[page].rfind(title + " " + drop + " Draw " + std::to_string(Draw(drop, shopper)), 0), 0u)
                    << pages[page];
                EXPECT_NE(pages[page].find("Route " + std::to_string(route.number) + " Stop " +
                                           std::to_string(stop + 1) + " " + route.driver),
                          std::string::npos)
                    << pages[page];
            }
        EXPECT_EQ(pages.back(), title + " Bundle tops: " + std::to_string(drops.size()) +
                                    " Draw: " + std::to_string(SetDraw(kSet2, shopper)));
    }
    // The large print keeps a name with a character XML reserves as text.
    EXPECT_NE(list_->PdfText("2T").find("Corner & Sons"), std::string::npos);
    // Each set has its own archive.
    EXPECT_NE(Archive("BUNDLETOPSNPLP-SET1").find("<drop>R002</drop>"), std::string::npos);
    EXPECT_NE(Archive("BUNDLETOPSSHPPRLP-SET1").find("<drop>H003</drop>"), std::string::npos);
}

}  // namespace
