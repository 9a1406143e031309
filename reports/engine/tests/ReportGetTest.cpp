// Get over a sample list through the text report run: the gathered query
// walked to its end, a run without a query, and the messages.
#include "reports/engine/program/ReportCommands.h"
#include "reports/engine/program/ReportProgram.h"
#include "reports/engine/records/ReportGet.h"
#include "reports/engine/records/ReportGetRel.h"
#include "reports/engine/run/TextReportRun.h"
#include "reports/engine/tests/ReportListFixture.h"
#include "reports/engine/tests/ReportRunFixture.h"

#include <functional>
#include <regex>
#include <tuple>

namespace reporttest {
namespace {

class ReportGetTest : public ReportListTest {
protected:
    // Runs the program over the rows of `sql` as gathered records of `kind`.
    std::vector<std::string> RunOver(const std::string& sql, int kind, const std::vector<std::string>& logic,
                                     const std::string& fields = Field(1, 1, "Rmf61", "", 7),
                                     const std::function<void()>& answer = {}, int lineWidth = 20)
    {
        LoadReport(*folder_, entry_, Sections({std::string(static_cast<std::size_t>(lineWidth), '.')}, fields, logic));
        if (answer) answer();
        GatheredRecordKind = kind;
        list_->Query("ibq_RFile1").SetSQL(sql);
        ReportExecute.PrintJobLines = {PrintJobStartLine()};
        std::uint8_t result = 0;
        TvxPrintChoices choices;
        EXPECT_TRUE(RunTextReport(result, choices));
        EXPECT_EQ(result, 0);
        EndTextReportRun(ReportExecute);
        return PrintedLines(ReportExecute.PrintJobLines);
    }

    static std::vector<std::string> Numbers(const std::vector<std::string>& lines)
    {
        std::vector<std::string> numbers;
        const std::regex number(R"(CDATA\[[\s.]*(\d+))");
        for (const std::string& line : lines) {
            std::smatch match;
            numbers.push_back(std::regex_search(line, match, number) ? match[1].str() : "-");
        }
        return numbers;
    }

    // The text a printed line holds.
    static std::string Printed(const std::string& line)
    {
        std::smatch text;
        return std::regex_search(line, text, std::regex(R"(CDATA\[(.*)\]\])")) ? text[1].str() : line;
    }

    static std::vector<std::string> Ids(const std::string& order)
    {
        std::vector<std::string> ids;
        auto rows = Row("select ADDRESS_ID from TBL_ADDRESS order by " + order);
        for (; !rows->Eof(); rows->Next())
            ids.push_back(rows->Fields(0).AsString());
        return ids;
    }
};

TEST_F(ReportGetTest, RepeatGetReadsEveryRowOnceAndEndsAfterTheLast)
{
    const auto lines = RunOver("select * from TBL_ADDRESS order by ZIP, ADDRESS_ID", 3,
                               {"Repeat. Get Address. Print 1. Until Rmf12 1."});
    EXPECT_EQ(Numbers(lines), Ids("ZIP, ADDRESS_ID"));
    // The run put the gathered query back.
    EXPECT_EQ(list_->Query("ibq_RFile1").SQL(), "");
    for (int file = 1; file <= 50; ++file)
        EXPECT_TRUE(EndOfFile(file)) << file;
}

TEST_F(ReportGetTest, WithoutAQueryTheFileEndsAtOnce)
{
    const auto lines = RunOver("", 0, {"Repeat. Get Address. Print 1. Until Rmf12 1."});
    EXPECT_EQ(lines.size(), 1u);
}

TEST_F(ReportGetTest, NoSortReadsNothing)
{
    const auto lines = RunOver("select * from TBL_ADDRESS", 26, {"Get Address. Print 1."});
    EXPECT_EQ(Numbers(lines), std::vector<std::string> {"0"});
}

TEST_F(ReportGetTest, MessagesFillTheirSlots)
{
    const std::string twelve = "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n12";
    Exec("insert into TBL_MSG (MSG_ID, MSG_TYPE_ID, MSG_NO, MSG) values (901, 2, 3, 'First' || ascii_char(13) || "
         "ascii_char(10) || '   ' || ascii_char(13) || ascii_char(10) || '" + std::string(120, 'x') + "')");
    Exec("insert into TBL_MSG (MSG_ID, MSG_TYPE_ID, MSG_NO, MSG) values (902, 7, 1, 'ignored')");
    Exec("insert into TBL_MSG (MSG_ID, MSG_TYPE_ID, MSG_NO, MSG) values (903, 1, 1, '" + twelve + "')");
    Exec("update TBL_MSG set MSG = null where MSG_ID not in (901, 902, 903)");
    RunOver("", 0, {"Get Messages."});
    // Type 2 number 3 is message 9: lines 80..89.
    EXPECT_EQ(MessageLine(80), "First");
    EXPECT_EQ(MessageLine(81), " ");
    EXPECT_EQ(MessageLine(82), std::string(96, 'x'));
    EXPECT_EQ(MessageLine(89), " ");
    // Twelve lines keep their first ten.
    EXPECT_EQ(MessageLine(0), "1");
    EXPECT_EQ(MessageLine(9), "10");
}

TEST_F(ReportGetTest, HomeDeliveryByTheShopperCarrier)
{
    Exec("update TBL_ADDRESS set NP_CARRIER_ID = 4, NP_CARRIER_SEQ = 5, SHOPPER_CARRIER_ID = 9, "
         "SHOPPER_CARRIER_SEQ = 11, REPORT_SORT = 'xx1S' where ADDRESS_ID = 1");
    const auto lines = RunOver("select * from TBL_ADDRESS where ADDRESS_ID = 1", 31,
                               {"Get Address. Print 1."},
                               Field(1, 1, "Af20", "", 5) + Field(1, 7, "Af21", "", 5) + Field(1, 13, "Rmf3", "25", 1));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("    9.   11.S"), std::string::npos) << lines[0];
}

// A route without a saturation count takes it from the newest archived
// postage information of its statement: columns 575-579, or 248-252 when
// column 581 is "N".
TEST_F(ReportGetTest, RouteCountsFallBackToThePostageLines)
{
    const auto line = [](const std::string& zip, const std::string& route, char mark, const std::string& count,
                         const std::string& other) {
        std::string text(600, ' ');
        text[0] = '?';
        text.replace(143, 5, zip);
        text.replace(149, 4, route);
        text.replace(247, 5, other);
        text.replace(574, 5, count);
        text[580] = mark;
        return text;
    };
    const auto archive = [](int id, const char* date, const std::string& data) {
        TVxFBQuery q(list_->dbcList, list_->ibtList);
        q.SetSQL("insert into TBL_POSTAL_REP_ARCHIVE (POSTAL_REP_ARCHIVE_ID, CLOSE_DATE, ALPHA_REPORT_ID, REPORT_DATA) "
                 "values (:ID, :CLOSED, 'ZY', :DATA)");
        q.ParamByName("ID").SetAsInteger(id);
        q.ParamByName("CLOSED").SetAsString(date);
        q.ParamByName("DATA").SetAsBlob(data);
        q.ExecQuery();
    };
    archive(9001, "2024-01-01", "old\r\n" + line("12345", "C001", 'Y', "  999", "  999") + "\r\n");
    archive(9002, "2024-02-01", "new\r\n" + line("12345", "C001", 'Y', "  123", "   99") + "\r\n" +
                                    line("12346", "C002", 'N', "  555", " 7 7 ") + "\r\n");
    SetZipCityLookup([](const std::string&) { return std::string(); });
    const auto lines = RunOver("select '12345' as ZIP_5DIGIT, 'C001' as CARRT, 0 as SATURATION_COUNT, 'a' as SORT_KEY "
                               "from RDB$DATABASE union all select '12346', 'C002', 0, 'b' from RDB$DATABASE "
                               "union all select '12347', 'C003', 5, 'c' from RDB$DATABASE",
                               19, {"Repeat. Get Address. Print 1. Until Rmf12 1.", "Get-rel File-2 Rmf3 5."},
                               Field(1, 1, "Gif15", "", 6));
    SetZipCityLookup(nullptr);
    // Blanks inside the count read as zeros: " 7 7 " is 07070.
    EXPECT_EQ(Numbers(lines), (std::vector<std::string> {"123", "7070", "5"}));
}

TEST_F(ReportGetTest, SampledBundleKeysFeedTheRouteCountsWhenTheFirstTwoAnswersAreGiven)
{
    // A sampled bundle's key: container at 13, route count at 31, bundle
    // numbers at 58 and 67, section at 76, ZIP at 85, carrier route at 93.
    std::string key(100, ' ');
    const auto put = [&](std::size_t column, const std::string& text) { key.replace(column - 1, text.size(), text); };
    put(13, "000012");
    put(31, "    25");
    put(58, "     1");
    put(67, "     2");
    put(76, "L 7");
    put(85, "10002");
    put(93, "C002");
    const std::string rows = "select '" + key + "' as SORT_KEY, '10002' as ZIP_5, 'C002' as CARRT, 0 as OVERRIDE, "
                             "0 as DELSTATS_MAX from RDB$DATABASE";
    const std::string fields = Field(1, 1, "Rmf3", "34", 20);
    const std::vector<std::string> logic {"Repeat. Get Address. Print 1. Until Rmf12 1."};
    enum TAnswer { kEmpty, kYes, kText };  // a YesNo answer keeps its Yes in the slot's first byte
    const auto answer = [](int n, TAnswer how) {
        const std::size_t slot = ReportImageOffsets::AnswerSlot(n);
        std::fill_n(ReportImage.begin() + static_cast<std::ptrdiff_t>(slot), 41, std::uint8_t(0));
        if (how == kYes) ReportImage[slot] = 1;
        if (how == kText) WriteShortText(ReportImage, slot, "Y", 40);
    };
    const struct {
        const char* name;
        TAnswer first, second;
        bool fromKey;
    } cases[] = {
        {"two Yes answers", kYes, kYes, true},
        {"two texts", kText, kText, true},
        {"second answer empty", kYes, kEmpty, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto lines = RunOver(rows, 23, logic, fields, [&] {
            answer(1, c.first);
            answer(2, c.second);
        });
        const std::string text = ::testing::PrintToString(lines);
        EXPECT_EQ(text.find("Container 000012") != std::string::npos, c.fromKey) << text;
    }
}

TEST_F(ReportGetTest, AbcCountLinesAndZoneNames)
{
    const std::string key = "A 2024-01-01 00012 0034 7 First name           Second name          0001.50 Tail      ";
    RunOver("select '" + key + "' as SORT_KEY from RDB$DATABASE", 33, {"Get Address."});
    EXPECT_EQ(ReadAreaText(MemoryFieldAddress(63, 18, 3)), "2024-01-01");
    EXPECT_DOUBLE_EQ(ReadDouble(MemoryFieldAddress(62, 16, 32)), 12);
    EXPECT_DOUBLE_EQ(ReadDouble(MemoryFieldAddress(62, 16, 31)), 34);
    EXPECT_EQ(ReadInt16(MemoryFieldAddress(64, 20, 1)), 7);
    EXPECT_EQ(ReadAreaText(MemoryFieldAddress(63, 18, 1)), "First name          ");
    EXPECT_DOUBLE_EQ(ReadDouble(MemoryFieldAddress(62, 16, 33)), 1.5);

    Exec("delete from TBL_ZONE");
    Exec("insert into TBL_ZONE (ZONE_ID, DESCRIPTION) values (1, 'North')");
    Exec("insert into TBL_ZONE (ZONE_ID, DESCRIPTION) values (2, 'South')");
    RunOver("select 'C' as SORT_KEY from RDB$DATABASE", 33, {"Get Address."});
    EXPECT_EQ(ReadAreaText(MemoryFieldAddress(63, 18, 21)), "North");
    EXPECT_EQ(ReadAreaText(MemoryFieldAddress(63, 18, 22)), "South");
    EXPECT_EQ(ReadAreaText(MemoryFieldAddress(63, 18, 25)), "South");
}

TEST_F(ReportGetTest, ContractorChargesMergeWithRouteStatistics)
{
    Exec("insert into TBL_CONTRACTOR (CONTRACTOR_ID, NAME_TYPE_ID, NAME_COMPANY) values (3, 2, 'Carrier Co')");
    list_->Query("ibq_RFile2").SetSQL("select c.*, s.DELIVERY_ROUTE_ID, s.CLOSE_ISSUE_DATE, s.NP_EXTRAS, "
                                      "s.NP_CARRIER_COLLECT, s.NP_CHARGE, s.NP_COMP, s.NP_OFFICE_PAY, s.NP_CREDIT, "
                                      "s.NP_FREE, s.SHOPPER_BULK, s.SHOPPER_CREDIT from TBL_CONTRACTOR c, "
                                      "(select 12 as DELIVERY_ROUTE_ID, date '2014-02-03' as CLOSE_ISSUE_DATE, "
                                      "5 as NP_EXTRAS, 0 as NP_CARRIER_COLLECT, 0 as NP_CHARGE, 0 as NP_COMP, "
                                      "0 as NP_OFFICE_PAY, 0 as NP_CREDIT, 0 as NP_FREE, 0 as SHOPPER_BULK, "
                                      "0 as SHOPPER_CREDIT from RDB$DATABASE) s where c.CONTRACTOR_ID = 3");
    const auto lines = RunOver("select c.*, date '2014-02-03' as CLOSE_DATE, 1 as DESCRIPTION_CODE, 'Fee' as "
                               "DESCRIPTION, 2.5 as AMOUNT from TBL_CONTRACTOR c where c.CONTRACTOR_ID = 3",
                               16, {"Repeat. Get Cdra. Print 1. Until Rmf12 1."},
                               Field(1, 1, "Csf4", "", 3) + Field(1, 5, "Csdf1", "", 5) + Field(1, 11, "Cscf2", "", 10) +
                                   Field(1, 22, "Cscf3", "", 8, 2),
                               {}, 30);
    // The route's statistics row of the same contractor comes first (kind
    // 4, its extras, no charge), then the charge (kind 3, its description
    // and amount).
    ASSERT_EQ(lines.size(), 2u);
    const std::string route = Printed(lines[0]), charge = Printed(lines[1]);
    ASSERT_EQ(route.size(), 30u) << lines[0];
    ASSERT_EQ(charge.size(), 30u) << lines[1];
    EXPECT_EQ(route.substr(0, 3), "  4") << route;
    EXPECT_EQ(route.substr(4, 5), "    5") << route;
    EXPECT_EQ(route.substr(10, 10), std::string(10, ' ')) << route;
    EXPECT_EQ(route.substr(21, 8), "    0.00") << route;
    EXPECT_EQ(charge.substr(0, 3), "  3") << charge;
    EXPECT_EQ(charge.substr(10, 10), "Fee       ") << charge;
    EXPECT_EQ(charge.substr(21, 8), "    2.50") << charge;
}

// The messages of MSG_TYPE_ID t and MSG_NO n, message (t - 1) * 6 + n, each
// of two lines.
class NoticeMessagesTest : public ReportGetTest {
protected:
    void SetUp() override
    {
        ReportGetTest::SetUp();
        Exec("delete from TBL_MSG");
        int id = 900;
        for (const auto& [type, number, text] : {std::tuple {1, 1, "One"}, {1, 2, "Two"}, {2, 1, "Seven"},
                                                 {4, 1, "Nineteen"}, {5, 6, "Thirty"}, {6, 6, "Thirty-six"}})
            Exec("insert into TBL_MSG (MSG_ID, MSG_TYPE_ID, MSG_NO, MSG) values (" + std::to_string(++id) + ", " +
                 std::to_string(type) + ", " + std::to_string(number) + ", '" + text + "' || ascii_char(13) || "
                 "ascii_char(10) || 'and " + text + "')");
    }

    // The text without its trailing blanks.
    static std::string Printed(const std::string& line)
    {
        std::string text = ReportGetTest::Printed(line);
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }
};

// Every message of the area is there to read, up to the last (36).
TEST_F(NoticeMessagesTest, AReportReadsAnyOfTheThirtySixMessages)
{
    for (const auto& [message, text] : {std::pair {1, "One"}, {19, "Nineteen"}, {30, "Thirty"}, {36, "Thirty-six"}}) {
        const auto lines = RunOver("", 0, {"Get Messages. Set_array Mf1 " + std::to_string(message) + ". Print 1."},
                                   Field(1, 1, "Mf2", "2", 20));
        ASSERT_EQ(lines.size(), 1u) << message;
        EXPECT_EQ(Printed(lines[0]), std::string("and ") + text) << message;
    }
}

// A notice report prints each notice's own message, chosen by the kind and
// the message number of its key: in its print fields (with no other
// reference to the messages) and in its program.
TEST_F(NoticeMessagesTest, EachNoticePrintsItsOwnMessage)
{
    entry_.AlphaReportID = "0C";
    std::string notices;
    for (const char* kindAndMessage : {"11", "12", "21", "12", "56", "11"})
        notices += std::string(notices.empty() ? "" : " union all ") + "select 1 as AGENT_REC_ID, cast('" +
                   std::string(14, ' ') + kindAndMessage + "' as varchar(40)) as SORT_KEY from RDB$DATABASE";
    const struct {
        const char* Program;
        std::string Fields;
        std::vector<std::string> Printed;
    } cases[] = {
        {"Repeat. Get Address. Print 1. Until Rmf12 1.", Field(1, 1, "Mf2", "1", 20),
         {"One", "Two", "Seven", "Two", "Thirty", "One"}},
        {"Repeat. Get Address. Move Mf2 2 To Rmf3 1. Print 1. Until Rmf12 1.", Field(1, 1, "Rmf3", "1", 20),
         {"and One", "and Two", "and Seven", "and Two", "and Thirty", "and One"}},
    };
    for (const auto& c : cases) {
        const auto lines = RunOver(notices, 17, {"Get Messages.", c.Program}, c.Fields);
        std::vector<std::string> printed;
        for (const std::string& line : lines)
            printed.push_back(Printed(line));
        EXPECT_EQ(printed, c.Printed) << c.Program;
    }
}

TEST(MessageSlotTest, TheBreakOfTheFirstMessageSplitsEveryMessage)
{
    LoadMessageSlot("a\n\rb\n\rc", 0, false);
    EXPECT_EQ(MessageLine(0), "a");
    EXPECT_EQ(MessageLine(2), "c");
    EXPECT_EQ(MessageLine(3), " ");
    LoadMessageSlot("", 10, true);
    for (int line = 10; line < 20; ++line)
        EXPECT_EQ(MessageLine(line), " ");
}

}  // namespace
}  // namespace reporttest
