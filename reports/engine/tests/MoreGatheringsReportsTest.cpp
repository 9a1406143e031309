// The reports of the home delivery carrier lists, the insert lists and the
// mailing's eDoc Job ID over a list the program closed: the sample list,
// `Roriravidev close-issue` in the Burn Test run mode, a few subscribers the
// shopper's own carriers deliver to and a vacation hold, then
// `report-tool run-all`.
#include "reports/engine/tests/ClosedListFixture.h"
#include "testsupport/VxTestCommands.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One printed subscriber line: carrier, sequence, subscriber ID, and the
// rest of the line (name, address, city, marks).
struct TListedLine {
    int Carrier = 0, Sequence = 0, Id = 0;
    std::string Rest;
};

// What a home delivery list printed: its subscriber lines in order, the
// count closing each carrier and the closing total (-1 when missing).
struct TDeliveryList {
    std::vector<TListedLine> Lines;
    std::vector<int> CarrierCounts;
    int Total = -1;
};

TDeliveryList ReadDeliveryList(const std::string& text)
{
    static const std::regex line(R"(^\s*(\d+)\s+(\d+)\s+(\d+)\s+(\S.*)$)");
    static const std::regex carrierCount(R"(Subscribers of the carrier:\s+(\d+))");
    static const std::regex total(R"(Total subscribers:\s+(\d+))");
    TDeliveryList list;
    std::istringstream in(text);
    std::smatch m;
    for (std::string row; std::getline(in, row);) {
        if (std::regex_search(row, m, carrierCount))
            list.CarrierCounts.push_back(std::stoi(m[1]));
        else if (std::regex_search(row, m, total))
            list.Total = std::stoi(m[1]);
        else if (std::regex_match(row, m, line))
            list.Lines.push_back({std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), m[4]});
    }
    return list;
}

// Subscriber ID to carrier, from "ID CARRIER" rows of a query.
std::map<int, int> CarrierOfSubscriber(const std::string& rows)
{
    std::map<int, int> carriers;
    std::istringstream in(rows);
    for (int id = 0, carrier = 0; in >> id >> carrier;)
        carriers[id] = carrier;
    return carriers;
}

constexpr int kVacationRoute = 9;
constexpr int kShopperCarrier = 7;

class MoreGatheringsReportsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        list_ = std::make_unique<reporttest::ClosedListFixture>("MoreGatherings");
        made_ = list_->MakeSampleList(60) && list_->Close();
        if (!made_)
            return;
        // Three subscribers of the shopper's own carrier, the first of them
        // also a paper subscriber of a carrier, and one newspaper vacation
        // hold, which the lists show under the vacation pack route.
        list_->SetConfig("List.Newspaper.VacationPackRoute", std::to_string(kVacationRoute));
        list_->Execute("update TBL_ADDRESS set SHOPPER_STATUS_ID = 1, SHOPPER_DELIVERED_BY_ID = 2, "
                       "SHOPPER_CARRIER_ID = " + std::to_string(kShopperCarrier) +
                       ", SHOPPER_CARRIER_SEQ = ADDRESS_ID where ADDRESS_ID in (" + Shoppers() + ")");
        list_->Execute("update TBL_ADDRESS set STOP_FLAG = 'T', EXTEND = 'F', EXTEND_TYPE_ID = 1 where ADDRESS_ID = " +
                       std::to_string(Held()));
        // The shopper's inserts: one for every route, one on two carrier
        // routes, one on the second of them only; no sub-list takes them.
        list_->Execute("delete from TBL_INSERT_ROUTE");
        list_->Execute("delete from TBL_INSERT");
        list_->Execute("update TBL_SUBLIST set SHOPPER_FLAG = 'F'");
        const char* inserts[][2] = {{"1", "WEEKLY GUIDE"}, {"2", "FLYER A"}, {"3", "COUPON B"}};
        for (const auto& [id, name] : inserts)
            list_->Execute(std::string("insert into TBL_INSERT (INSERT_ID, NAME, WEIGHT, NP_ACTIVE_FLAG, "
                                       "SHOPPER_ACTIVE_FLAG) values (") +
                           id + ", '" + name + "', 0.125, 'F', 'T')");
        const char* routes[][4] = {{"1", "ALL", "", "1"}, {"2", "14850", "C001", "2"}, {"3", "14850", "C002", "2"},
                                   {"4", "14850", "C002", "3"}};
        for (const auto& [row, code, carrt, insert] : routes)
            list_->Execute(std::string("insert into TBL_INSERT_ROUTE (INSERT_ROUTE_ID, ROUTE_CODE, CARRT, INSERT_ID) "
                                       "values (") +
                           row + ", '" + code + "', " + (*carrt ? std::string("'") + carrt + "'" : "null") + ", " +
                           insert + ")");
        list_->RunAll();
    }
    static void TearDownTestSuite() { list_.reset(); }

    void SetUp() override { ASSERT_TRUE(made_) << list_->Log(); }

    // The first subscriber a carrier delivers the paper to, and two that no
    // carrier delivers to.
    static std::string Shoppers()
    {
        return Csv(list_->Query("select first 1 ADDRESS_ID from TBL_ADDRESS where NP_DELIVERED_BY_ID = 2 and "
                                "NP_STATUS_ID = 1 order by ADDRESS_ID")) +
               "," +
               Csv(list_->Query("select first 2 ADDRESS_ID from TBL_ADDRESS where NP_DELIVERED_BY_ID is distinct "
                                "from 2 and NP_STATUS_ID = 1 order by ADDRESS_ID desc"));
    }
    // An active subscriber no carrier delivers to.
    static int Held()
    {
        return std::stoi(list_->Query("select first 1 ADDRESS_ID from TBL_ADDRESS where NP_DELIVERED_BY_ID is distinct "
                                      "from 2 and NP_STATUS_ID = 1 and SHOPPER_DELIVERED_BY_ID is distinct from 2 "
                                      "order by ADDRESS_ID"));
    }
    static std::string Csv(std::string rows)
    {
        while (!rows.empty() && rows.back() == '\n')
            rows.pop_back();
        for (char& ch : rows)
            if (ch == '\n')
                ch = ',';
        return rows;
    }
    static void ExpectPrinted(const std::string& id)
    {
        EXPECT_EQ(list_->Outcome(id).rfind("printed\t", 0), 0u) << id << ": " << list_->Outcome(id) << list_->Log();
    }

    static inline std::unique_ptr<reporttest::ClosedListFixture> list_;
    static inline bool made_ = false;
};

// Checks a printed list against the subscribers and carriers expected: each
// once, carrier by carrier in ascending order and by sequence within one,
// each carrier closed by its count and the list by the total.
void ExpectDeliveryList(const TDeliveryList& list, const std::map<int, int>& expected, const std::string& id)
{
    SCOPED_TRACE(id);
    std::map<int, int> printed;
    std::vector<int> counts;
    for (std::size_t i = 0; i < list.Lines.size(); ++i) {
        const TListedLine& line = list.Lines[i];
        EXPECT_TRUE(printed.emplace(line.Id, line.Carrier).second) << "listed twice: " << line.Id;
        if (i == 0 || line.Carrier != list.Lines[i - 1].Carrier) {
            counts.push_back(0);
        } else {
            EXPECT_GT(line.Carrier, 0);
            EXPECT_LE(list.Lines[i - 1].Sequence, line.Sequence) << line.Id;
        }
        if (i > 0) {
            EXPECT_LE(list.Lines[i - 1].Carrier, line.Carrier) << line.Id;
        }
        ++counts.back();
    }
    EXPECT_EQ(printed, expected);
    EXPECT_EQ(list.CarrierCounts, counts);
    EXPECT_EQ(list.Total, static_cast<int>(expected.size()));
}

// The newspaper list: the paper's carriers with their active subscribers in
// delivery sequence, the vacation hold under the vacation pack route.
TEST_F(MoreGatheringsReportsTest, NewspaperListShowsEachCarriersSubscribersAndTheVacationHold)
{
    ExpectPrinted("3I");
    const std::string text = list_->PdfText("3I");
    EXPECT_NE(text.find("Newspaper Home Delivery List"), std::string::npos) << text;
    std::map<int, int> expected = CarrierOfSubscriber(
        list_->Query("select ADDRESS_ID || ' ' || NP_CARRIER_ID from TBL_ADDRESS where NP_STATUS_ID < 2 and "
                     "NP_DELIVERED_BY_ID = 2 and NP_CARRIER_ID <> 0"));
    ASSERT_GT(expected.size(), 3u);
    expected[Held()] = kVacationRoute;
    ExpectDeliveryList(ReadDeliveryList(text), expected, "3I");
}

// The shopper list: only the shopper carrier's subscribers.
TEST_F(MoreGatheringsReportsTest, ShopperListShowsOnlyTheShopperCarriersSubscribers)
{
    ExpectPrinted("3J");
    std::map<int, int> expected;
    for (const auto& [id, carrier] : CarrierOfSubscriber(list_->Query(
             "select ADDRESS_ID || ' ' || SHOPPER_CARRIER_ID from TBL_ADDRESS where SHOPPER_DELIVERED_BY_ID = 2")))
        expected[id] = carrier;
    ASSERT_EQ(expected.size(), 3u);
    ExpectDeliveryList(ReadDeliveryList(list_->PdfText("3J")), expected, "3J");
}

// Newspaper and shopper together: a subscriber of both is listed once, under
// the paper's carrier; the shopper's own subscribers carry the shopper mark.
TEST_F(MoreGatheringsReportsTest, CombinedListMarksTheShopperCarriersSubscribers)
{
    ExpectPrinted("3F");
    std::map<int, int> expected = CarrierOfSubscriber(
        list_->Query("select ADDRESS_ID || ' ' || NP_CARRIER_ID from TBL_ADDRESS where NP_STATUS_ID < 2 and "
                     "NP_DELIVERED_BY_ID = 2 and NP_CARRIER_ID <> 0 and STOP_FLAG is distinct from 'T'"));
    const std::map<int, int> shoppers = CarrierOfSubscriber(list_->Query(
        "select ADDRESS_ID || ' ' || SHOPPER_CARRIER_ID from TBL_ADDRESS where SHOPPER_DELIVERED_BY_ID = 2"));
    for (const auto& [id, carrier] : shoppers)
        expected.emplace(id, carrier);
    expected[Held()] = kVacationRoute;
    const TDeliveryList list = ReadDeliveryList(list_->PdfText("3F"));
    ExpectDeliveryList(list, expected, "3F");
    for (const TListedLine& line : list.Lines)
        EXPECT_EQ(std::regex_search(line.Rest, std::regex(" S$")), line.Carrier == kShopperCarrier)
            << line.Id << " " << line.Rest;
}

// The insert lists: the inserts of every route first, then one page per
// group of routes that get the same inserts, naming the inserts and the
// routes.
TEST_F(MoreGatheringsReportsTest, InsertListsGiveEachGroupOfRoutesItsInserts)
{
    ExpectPrinted("3K");
    const std::vector<std::string> pages = reporttest::PdfPages(list_->PdfText("3K"));
    ASSERT_EQ(pages.size(), 3u) << list_->PdfText("3K");
    for (const std::string& page : pages)
        EXPECT_NE(page.find("Insert Lists"), std::string::npos) << page;
    EXPECT_TRUE(std::regex_search(pages[0], std::regex(R"(Main List\s+Insert:\s+WEEKLY GUIDE\s+ALL)"))) << pages[0];
    // Which group comes first is the numbering's business; each names its own.
    const std::regex one(R"(Insert list number:\s+\d+\s+Insert:\s+WEEKLY GUIDE\s+FLYER A\s+14850 C001\s*$)");
    const std::regex two(
        R"(Insert list number:\s+\d+\s+Insert:\s+WEEKLY GUIDE\s+FLYER A\s+COUPON B\s+14850 C002\s*$)");
    const bool oneFirst = std::regex_search(pages[1], one);
    EXPECT_TRUE(oneFirst ? std::regex_search(pages[2], two)
                         : std::regex_search(pages[1], two) && std::regex_search(pages[2], one))
        << pages[1] << pages[2];
}

// The Job ID report run without a date: the list, the dates and the Job ID
// of the newest mailing as its statistics hold them.
TEST_F(MoreGatheringsReportsTest, JobIdReportShowsTheMailingsJobAndGroup)
{
    ExpectPrinted("3L");
    // The close's mailing, then sent by eDoc, whose line ends its statistics
    // (run-all's statements made them again without it). Run without a date,
    // the Job ID report shows the newest mailing.
    list_->Execute("update TBL_POSTAL_REP_ARCHIVE set REPORT_DATA = REPORT_DATA || "
                   "ascii_char(13) || ascii_char(10) || 'XMLMAIL JOB-000417           GRP-2026-07         ' "
                   "where ALPHA_REPORT_ID = 'ZX'");
    const std::string pdf = list_->File("3L-sent.pdf");
    ASSERT_TRUE(list_->RunTool("report-tool run 3L --list '" + list_->ListFile() + "' --printer 'file:" + pdf + "'"))
        << list_->Log();
    const std::string text = list_->PdfFileText(pdf);
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(Mailing eDoc Job ID\s+List: MoreGatherings)"))) << text;
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(List Name: MoreGatherings\s+Close Issue Date:\s+07/08/2026\b)")))
        << text;
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(Mailing Date:\s+07/08/2026\b)"))) << text;
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(Job ID: JOB-000417\s+Mailer Group ID: GRP-2026-07)"))) << text;
}

// One report run on its own reads the list's settings as run-all does (the
// vacation pack route is one of them).
TEST_F(MoreGatheringsReportsTest, OneReportRunOnItsOwnReadsTheListsSettings)
{
    const std::string job = list_->File("3I-alone.xml");
    ASSERT_TRUE(list_->RunTool("report-tool run 3I --list '" + list_->ListFile() + "' --out '" + job + "'"))
        << list_->Log();
    const std::string text = VxReadText(job);
    EXPECT_NE(text.find("Total subscribers:"), std::string::npos) << text;
}

// Without an insert for every route the main list prints no lines of its
// own: the first page holds the first group, no page is left empty.
TEST_F(MoreGatheringsReportsTest, InsertListsLeaveNoPageEmpty)
{
    list_->Execute("update TBL_INSERT_ROUTE set ROUTE_CODE = '14850', CARRT = 'C001' where INSERT_ROUTE_ID = 1");
    const std::string job = list_->File("3K-alone.xml");
    const bool ran = list_->RunTool("report-tool run 3K --list '" + list_->ListFile() + "' --out '" + job + "'");
    list_->Execute("update TBL_INSERT_ROUTE set ROUTE_CODE = 'ALL', CARRT = null where INSERT_ROUTE_ID = 1");
    ASSERT_TRUE(ran) << list_->Log();
    const std::string text = VxReadText(job);
    static const std::regex printed(R"(<line><!\[CDATA\[(.*)\]\]></line>)");
    std::vector<std::string> lines;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), printed); it != std::sregex_iterator(); ++it)
        lines.push_back((*it)[1]);
    // A new page is the rest of the page in blank lines, then its heading.
    int pages = 0, printedOnPage = 0;
    for (const std::string& line : lines) {
        if (line.rfind("Insert Lists", 0) == 0) {
            if (pages > 0) {
                EXPECT_GT(printedOnPage, 0) << "page " << pages << "\n" << text;
            }
            ++pages;
            printedOnPage = 0;
        } else if (line.find_first_not_of(' ') != std::string::npos) {
            ++printedOnPage;
        }
    }
    EXPECT_GT(printedOnPage, 0) << "page " << pages << "\n" << text;
    EXPECT_GE(pages, 2) << text;
}

}  // namespace
