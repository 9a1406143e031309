// The shipped listing reports on a list made by make-sample-list, printed
// by report-tool run-all as a user would: every page heads with the
// report's name, the list name and the working date, and each report
// shows the rows of its family with the totals the list's rows give.
#include "foundation/text/VxDateTime.h"
#include "platform/fb/TVxFBDatabase.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"
#include "reports/engine/tests/ListQuery.h"
#include "testsupport/VxTempFolder.h"
#include "testsupport/VxTestCommands.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A pattern that the output of report `id` must hold.
struct TExpected {
    const char* id;
    std::string pattern;
};

int Status(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

// The working date as the page heading prints it (mm-dd-yy).
std::string HeadingDate()
{
    const std::string us = DateToStrUS(WorkingToday());  // mm/dd/yyyy
    return us.substr(0, 2) + "-" + us.substr(3, 2) + "-" + us.substr(8, 2);
}

class ListingReportsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder_ = new VxTempFolder;
        list_ = folder_->File("Weekly.zcl");
        fs::create_directories(folder_->File("tmp"));
        const std::string make = Tool("make-sample-list") + " '" + list_ + "' 40 >'" +
                                 folder_->File("make.txt") + "' 2>&1";
        // A failure here fails every test (a fatal one would only skip them).
        if (Status(std::system(make.c_str())) != 0) {
            setupError_ = "make-sample-list failed: " + VxReadText(folder_->File("make.txt"));
            return;
        }
        fs::create_directories(folder_->File("reports"));
        for (const char* id : kReports)
            fs::copy_file(std::string(VX_SOURCE_DIR) + "/runtime/reports/qprprt" + id + ".xml",
                          folder_->File(std::string("reports/qprprt") + id + ".xml"));
        dateBefore_ = HeadingDate();
        const std::string run = Tool("report-tool") + " --reports '" + folder_->File("reports") + "' run-all --list '" +
                                list_ + "' --out '" + folder_->File("out") + "' >'" +
                                folder_->File("run.txt") + "' 2>/dev/null";
        runStatus_ = Status(std::system(run.c_str()));
        dateAfter_ = HeadingDate();
    }
    static void TearDownTestSuite()
    {
        delete folder_;
        folder_ = nullptr;
    }

    // A program tool run with the suite's own temporary folder: the work
    // files of runs going on at once in other tests stay apart.
    static std::string Tool(const std::string& name)
    {
        return "TMPDIR='" + folder_->File("tmp") + "' '" + std::string(VX_PROGRAM_DIR) + "/" + name + "'";
    }
    // report-tool run of one report on `list` with the answers given as
    // " --answer n=text" options; the text of its print job ("" when the
    // run fails).
    static std::string RunOne(const std::string& id, const std::string& list, const std::string& answers = "")
    {
        const std::string job = folder_->File(fs::path(list).stem().string() + "-" + id + ".xml");
        const std::string run = Tool("report-tool") + " --reports '" + folder_->File("reports") + "' run " + id +
                                " --list '" + list + "'" + answers + " --out '" + job + "' >/dev/null 2>&1";
        return Status(std::system(run.c_str())) == 0 ? VxReadText(job) : "";
    }
    static std::string PdfText(const std::string& id)
    {
        const std::string pdf = folder_->File("out/" + id + ".pdf");
        const std::string text = folder_->File(id + ".txt");
        return std::system(("pdftotext -layout '" + pdf + "' '" + text + "' 2>/dev/null").c_str()) == 0 ? VxReadText(text)
                                                                                                       : "";
    }
    // The first column of the query's first row.
    static std::string Query(const std::string& sql)
    {
        TVxFBDatabase db;
        db.DatabaseName = list_;
        db.Connect();
        TVxFBTransaction tr(db, TVxFBTransaction::Mode::ReadOnly);
        TVxFBQuery q(db, tr);
        q.SetSQL(sql);
        q.ExecQuery();
        const std::string value = q.Eof() || q.Fields(0).IsNull() ? std::string() : q.Fields(0).AsString();
        q.Close();
        tr.Commit();
        db.Disconnect();
        return value;
    }

    static constexpr const char* kReports[] = {"02", "0M", "10", "1M", "0V", "13", "1K", "0A", "12", "1H", "2G",
                                               "2H", "1N", "1Q", "0E", "0F", "1R", "1S", "1O", "1P", "0S", "01", "2R"};
    static inline VxTempFolder* folder_ = nullptr;
    static inline std::string list_, dateBefore_, dateAfter_;
    static inline int runStatus_ = -1;
    static inline std::string setupError_;
};

TEST_F(ListingReportsTest, EveryReportPrintsWithoutAnError)
{
    ASSERT_EQ(setupError_, "");
    EXPECT_EQ(runStatus_, 0);
    const std::string lines = VxReadText(folder_->File("run.txt"));
    for (const char* id : kReports)
        EXPECT_TRUE(std::regex_search(lines, std::regex(std::string("(^|\\n)") + id + "\\tprinted\\t[1-9]")))
            << id << "\n" << lines;
}

// Every page of every listing: name, list name, date and page number.
TEST_F(ListingReportsTest, EveryPageHeadsWithNameListDateAndPage)
{
    ASSERT_EQ(setupError_, "");
    const struct {
        const char* id;
        const char* name;
    } reports[] = {
        {"02", "Subscriber List"},        {"0M", "Subscribers by ZIP Code"},   {"1M", "Subscribers by Expiration"},
        {"0A", "Payments by Date"},       {"1N", "Start and Stop Memos"},      {"0E", "Home Delivery Route List"},
        {"1O", "Dealer Draw and Returns"}, {"2H", "Income and Tax by Rate"},
    };
    for (const auto& report : reports) {
        const std::string text = PdfText(report.id);
        const std::regex heading(std::string(report.name) + " +List: Weekly +Date: (" + dateBefore_ + "|" + dateAfter_ +
                                 ") +Page +([0-9]+)\\n");
        int pages = 0;
        for (auto m = std::sregex_iterator(text.begin(), text.end(), heading); m != std::sregex_iterator(); ++m)
            EXPECT_EQ(std::stoi((*m)[2].str()), ++pages) << report.id;
        EXPECT_GE(pages, 1) << report.id << "\n" << text;
        EXPECT_EQ(pages, std::count(text.begin(), text.end(), '\f')) << report.id;
    }
}

// What each family's report shows of the list: a known row and the totals
// the list's own rows give.
TEST_F(ListingReportsTest, EachReportShowsItsRowsAndTotals)
{
    ASSERT_EQ(setupError_, "");
    const std::string subscribers = Query("select count(*) from TBL_ADDRESS");
    const std::string payments = Query("select count(*) from TBL_PAYMENT");
    const std::string amount = Query("select cast(sum(AMOUNT) as numeric(18,2)) from TBL_PAYMENT");
    const std::string tax = Query("select cast(sum(TAX) as numeric(18,2)) from TBL_PAYMENT");
    const std::string memos = Query("select count(*) from TBL_MEMO");
    const std::string route1 = Query("select count(*) from TBL_MEMO where DELIVERY_ROUTE = 1");
    const std::string lastName = Query("select NAME_LAST from TBL_ADDRESS order by ADDRESS_ID");
    const std::string phone = Query("select PHONE from TBL_ADDRESS order by ADDRESS_ID");
    const std::string billing = Query("select count(*) from TBL_ADDRESS where BILL_CITY is not null");
    const std::string alternate = Query("select count(*) from TBL_ADDRESS where ALT_RECORD = 'T'");
    const std::string billed = Query("select min(ADDRESS_ID) from TBL_ADDRESS where BILL_CITY is not null");
    const std::string routeCharge =
        Query("select cast(sum(NP_CHARGE) as numeric(18,2)) from TBL_DELIVERY_ROUTE_STATS where DELIVERY_ROUTE_ID < 995");
    const std::string rackCharge = Query("select cast(sum(NP_CHARGE) as numeric(18,2)) from TBL_RACK_STATS");
    ASSERT_FALSE(payments.empty());
    const TExpected cases[] = {
        {"02", "Total subscribers: +" + subscribers + "\\n"},
        {"02", lastName},
        {"1K", "Total billing addresses: +" + billing + " +alternate addresses: +" + alternate + "\\n"},
        {"1K", "\\n +" + billed + " .* Billing +[0-9]+ Billing Way +ACCOUNTS CITY +NY 10001\\n"},
        {"0V", phone.substr(0, 3) + "-" + phone.substr(3, 3) + "-" + phone.substr(6, 4)},
        {"13", "Route C001 +subscribers: +[1-9]"},
        {"0A", "Total payments: +" + payments + " +Amount: +" + amount + "\\n"},
        {"12", "Subscriber +1 +payments: +1 +54\\.00"},
        {"1H", "Total payments: +" + payments + " +Tax: +" + tax + " +Amount: +" + amount + "\\n"},
        {"2G", "Payment code 2 +payments: +" + payments + " +" + amount},
        {"2H", "Rate Standard +payments: +" + payments},
        {"1N", "Total memos: +" + memos + "\\n"},
        {"1N", "Start delivery"},
        {"1Q", "Route 1 +memos: +" + route1 + "\\n"},
        {"0E", "\\n +3 Route 3 +Pat Baker +2 *\\n"},
        {"0E", "Total routes: +11\\n"},
        {"0F", "\\n +2 Pat Carter"},
        {"1R", "Corner Store 2"},
        {"1S", "Total racks: +3\\n"},
        {"1O", "\\n +2 Corner Store 2 +06-24-2026 +20 +2 +10\\.00 +8\\.00 +2\\.00\\n"},
        {"1P", "Total issues: +4 +Charge: +" + rackCharge},
        {"0S", "\\n +3 Route 3 +06-24-2026 +1 +23 +1 +3\\.45 +0\\.00\\n"},
        {"0S", "Total issues: +12 +Charge: +" + routeCharge},
    };
    for (const auto& c : cases) {
        const std::string text = PdfText(c.id);
        EXPECT_TRUE(std::regex_search(text, std::regex(c.pattern))) << c.id << ": " << c.pattern << "\n" << text;
    }
}

// The route statistics between the two dates the questions ask.
TEST_F(ListingReportsTest, RouteStatisticsKeepToTheAskedIssues)
{
    ASSERT_EQ(setupError_, "");
    const std::string text = RunOne("0S", list_, " --answer 1=06/30/2026 --answer 2=07/31/2026");
    ASSERT_NE(text, "");
    EXPECT_NE(text.find("07-01-2026"), std::string::npos) << text;
    EXPECT_EQ(text.find("06-24-2026"), std::string::npos) << text;
    EXPECT_TRUE(std::regex_search(text, std::regex("Total issues: +6 "))) << text;
}

// Issue counts are INTEGER columns: a count above 32,767 prints whole in
// the route, dealer and rack statistics listings.
TEST_F(ListingReportsTest, StatisticsCountsAboveSixteenBitsPrintWhole)
{
    ASSERT_EQ(setupError_, "");
    const std::string list = folder_->File("Wide.zcl");
    fs::copy_file(list_, list);
    reporttest::ExecuteOnList(
        list, {"update TBL_DELIVERY_ROUTE_STATS set NP_CARRIER_COLLECT = 40001, NP_OFFICE_PAY = 40000 "
               "where DELIVERY_ROUTE_ID = 3 and CLOSE_ISSUE_DATE = '2026-06-24'",
               "update TBL_AGENT_STATS set NP_DRAW = 40000 where AGENT_ID = 2 and CLOSE_ISSUE_DATE = '2026-06-24'",
               "update TBL_RACK_STATS set NP_DRAW = 65536"});
    // 0S asks for every issue again (another test stores a narrower range).
    const struct {
        const char* id;
        const char* answers;
        std::string pattern;
    } cases[] = {
        {"0S", " --answer 1=01/01/2000 --answer 2=12/31/2099",
         " 3 Route 3 +06-24-2026 +1 +40001 +40000 +3\\.45 +0\\.00"},
        {"1O", "", " 2 Corner Store 2 +06-24-2026 +40000 +2 +10\\.00 +8\\.00 +2\\.00"},
        {"1P", "", "-20[0-9][0-9] +65536 "},
    };
    for (const auto& c : cases) {
        const std::string text = RunOne(c.id, list, c.answers);
        ASSERT_NE(text, "") << c.id;
        EXPECT_TRUE(std::regex_search(text, std::regex(c.pattern))) << c.id << ": " << c.pattern << "\n" << text;
    }
}

// Carrier Tips: each contractor's tips close with their own subtotal,
// in contractor order, and the report with the total of them all.
TEST_F(ListingReportsTest, CarrierTipsCloseEachContractorWithItsTips)
{
    ASSERT_EQ(setupError_, "");
    const std::string list = folder_->File("Tips.zcl");
    fs::copy_file(list_, list);
    // A tip of the route number on the payments of each route's subscribers:
    // contractor 1 has route 3, 2 has routes 1 and 4, 3 has routes 2 and 5.
    reporttest::ExecuteOnList(list, {"update TBL_PAYMENT p set TIP = (select NP_CARRIER_ID from TBL_ADDRESS a "
                                     "where a.ADDRESS_ID = p.ADDRESS_ID) where exists (select 1 from TBL_ADDRESS a "
                                     "where a.ADDRESS_ID = p.ADDRESS_ID and a.NP_CARRIER_ID between 1 and 5)"});
    fs::copy_file(std::string(VX_SOURCE_DIR) + "/runtime/reports/qprprt3E.xml", folder_->File("reports/qprprt3E.xml"),
                  fs::copy_options::overwrite_existing);
    const std::string text = RunOne("3E", list, " --answer 1=01/01/2000 --answer 2=12/31/2099");
    ASSERT_NE(text, "");
    std::vector<std::string> subtotals;
    static const std::regex subtotal("tips: +([0-9.]+)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), subtotal); it != std::sregex_iterator(); ++it)
        subtotals.push_back((*it)[1]);
    EXPECT_EQ(subtotals, (std::vector<std::string> {"3.00", "5.00", "7.00", "15.00"})) << text;
}

// The labels go to the label engine's CSV file: one label a subscriber,
// with the name, the address block and, on the mailing labels, the route.
TEST_F(ListingReportsTest, LabelsHoldEverySubscribersAddress)
{
    ASSERT_EQ(setupError_, "");
    const std::string subscribers = Query("select count(*) from TBL_ADDRESS");
    const std::string name = Query("select NAME_FIRST || ' ' || NAME_LAST from TBL_ADDRESS order by ADDRESS_ID");
    const std::string city = Query("select CITY || ' ' || STATE || ' ' || ZIP from TBL_ADDRESS order by ADDRESS_ID");
    const std::string route = Query("select CARRT from TBL_ADDRESS order by ADDRESS_ID");
    const TExpected cases[] = {
        {"01", "\"" + name + "\",\"[^\"]*\",(\"[^\"]*\",)?\"" + city + "\""},
        {"2R", "\"\\*\\*" + route + "\",\"1 " + route + "\",\"" + name + "\""},
    };
    for (const auto& c : cases) {
        const std::string csv = VxReadText(folder_->File("out/" + std::string(c.id) + ".csv"));
        EXPECT_EQ(std::to_string(std::count(csv.begin(), csv.end(), '\n')), subscribers) << c.id;
        EXPECT_TRUE(std::regex_search(csv, std::regex(c.pattern))) << c.id << ": " << c.pattern << "\n" << csv;
    }
}

// Report 09 counts its addresses by the first five characters of the ZIP
// Code: the ZIP+4 addresses of one 5-digit ZIP make one group, with the
// counts isql-fb gives for the list's own GROUP BY of the same selection.
TEST_F(ListingReportsTest, AddressesWithoutRouteCountByFiveDigitZip)
{
    ASSERT_EQ(setupError_, "");
    const std::string list = folder_->File("Zip4.zcl");
    fs::copy_file(list_, list, fs::copy_options::overwrite_existing);
    reporttest::ExecuteOnList(list, {"update TBL_ADDRESS set CARRT = null, ZIP = case mod(ADDRESS_ID, 4) "
                                     "when 0 then '22864-' || (1000 + ADDRESS_ID) "
                                     "when 1 then '22864-' || (5000 + ADDRESS_ID) "
                                     "when 2 then '30301-' || (2000 + ADDRESS_ID) else '30302' end"});
    fs::copy_file(std::string(VX_SOURCE_DIR) + "/runtime/reports/qprprt09.xml", folder_->File("reports/qprprt09.xml"),
                  fs::copy_options::overwrite_existing);
    const std::string pdf = folder_->File("Zip4-09.pdf");
    ASSERT_EQ(Status(std::system((Tool("report-tool") + " --reports '" + folder_->File("reports") + "' run 09 --list '" +
                                  list + "' --printer 'file:" + pdf + "' >/dev/null 2>&1")
                                     .c_str())),
              0);
    const std::string text = folder_->File("Zip4-09.txt");
    ASSERT_EQ(std::system(("pdftotext -layout '" + pdf + "' '" + text + "' 2>/dev/null").c_str()), 0);
    const std::string printed = VxReadText(text);
    std::string groups;
    const std::regex group("ZIP Code +([0-9]+) +addresses: +([0-9]+)");
    for (auto m = std::sregex_iterator(printed.begin(), printed.end(), group); m != std::sregex_iterator(); ++m)
        groups += (*m)[1].str() + " " + (*m)[2].str() + "\n";

    const std::string sql = folder_->File("zip5.sql");
    std::ofstream(sql) << "set heading off;\n"
                          "select substring(ZIP from 1 for 5) || ' ' || count(*) from TBL_ADDRESS "
                          "where NP_STATUS_ID = 1 and CARRT is null "
                          "group by substring(ZIP from 1 for 5) order by 1;\n";
    const std::string rows = folder_->File("zip5.txt");
    ASSERT_EQ(std::system(("isql-fb -q -user SYSDBA -i '" + sql + "' '" + list + "' >'" + rows + "' 2>&1").c_str()), 0);
    std::string expected;
    std::istringstream lines(VxReadText(rows));
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_search(line, m, std::regex("^ *([0-9]{5}) ([0-9]+) *$")))
            expected += m[1].str() + " " + m[2].str() + "\n";
    }
    ASSERT_EQ(std::count(expected.begin(), expected.end(), '\n'), 3) << VxReadText(rows);
    EXPECT_EQ(groups, expected) << printed;
}

}  // namespace
