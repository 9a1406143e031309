// The print-report verb of the program, run as a calling tool runs it: a
// sample list, the Burn Test run mode (no box waits for an answer), a
// `file:` printer. What it prints is read back from the PDF; what it could
// not print is in the list's log.
#include "foundation/system/VxUserData.h"
#include "reports/engine/definitions/ReadReportDefinition.h"
#include "reports/engine/definitions/StoredReportDefinitions.h"
#include "reports/engine/tests/ListQuery.h"
#include "session/list/TPdmList.h"
#include "session/tests/SessionTestSupport.h"
#include "testsupport/QProcessWatch.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace {

class PrintReportVerb : public ::testing::Test {
protected:
    sessiontest::TempHome home;

    std::string RunProgram(const std::string& program, const QStringList& arguments)
    {
        QProcess run;
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QString::fromStdString(std::string(VX_PROGRAM_DIR) + "/" + program), arguments);
        vxtest::VxProgressWatch watch(std::chrono::seconds(180));
        watch.Watch(home.path()).Log(home.path());
        const std::string hang = vxtest::WaitForProcess(run, watch);
        if (!hang.empty())
            ADD_FAILURE() << program << " hung: " << hang;
        return run.readAll().toStdString();
    }

    // The text of a PDF, through pdftotext.
    static std::string PdfText(const std::string& pdf)
    {
        std::string text;
        if (FILE* pipe = popen(("pdftotext -layout '" + pdf + "' - 2>/dev/null").c_str(), "r")) {
            char buffer[4096];
            for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
                text.append(buffer, n);
            pclose(pipe);
        }
        return text;
    }

    void SetUp() override
    {
        std::filesystem::create_directories(home / "lists");
        list = home / "lists/Demo.zcl";
        RunProgram("make-sample-list", {QString::fromStdString(list), "25"});
        ASSERT_TRUE(std::filesystem::exists(list));
        TPVxUserData().SetRunMode(TPVxUserData::rmBurnTest);
    }

    // print-report of one report to a `file:` printer. The program leaves
    // the support run modes when it ends, so each run is set up anew.
    std::string PrintReport(const std::string& id, const std::string& pdf)
    {
        TPVxUserData().SetRunMode(TPVxUserData::rmBurnTest);
        std::filesystem::create_directories(std::filesystem::path(pdf).parent_path());
        return RunProgram("Roriravidev", {"print-report", QString::fromStdString(list), QString::fromStdString(id),
                                          QString::fromStdString("file:" + pdf)});
    }

    // The list's own answers of a report: its definition's with these given.
    void StoreAnswers(const std::string& id, const std::vector<std::pair<int, std::string>>& answers)
    {
        TPdmList open;
        open.OpenList(list);
        SetReportsFolder(std::string(VX_PROGRAM_DIR) + "/reports");
        TReportExecute exec;
        ReportImage.fill(0);
        LoadReportDefinition(exec, "SYSTEM", false, false, id);
        for (const auto& [n, text] : answers)
            StoreDefaultAnswer(n, text);
        SaveReportDefinition(exec, "NORMAL", id);
        open.CloseList();
        SetReportsFolder("");
    }

    void SetListConfig(const std::string& key, const std::string& value)
    {
        reporttest::ExecuteOnList(list, {("update or insert into TBL_CONFIG (KEY_NAME, KEY_VALUE) values ('" + key +
                                          "', '" + value + "') matching (KEY_NAME)")
                                             .c_str()});
    }

    std::string list;
};

TEST_F(PrintReportVerb, PrintsTheSubscriberListToAFilePrinter)
{
    const std::string pdf = home / "out/02.pdf";
    std::filesystem::create_directories(home / "out");
    const std::string output =
        RunProgram("Roriravidev", {"print-report", QString::fromStdString(list), "02", QString::fromStdString("file:" + pdf)});
    ASSERT_TRUE(std::filesystem::exists(pdf)) << output << sessiontest::ReadFile(home / "lists/Demo.log");
    EXPECT_NE(PdfText(pdf).find("Total subscribers:"), std::string::npos);
    const std::string log = sessiontest::ReadFile(home / "lists/Demo.log");
    EXPECT_NE(log.find("Running print-report"), std::string::npos) << log;
    EXPECT_EQ(log.find("was not printed"), std::string::npos) << log;
}

// "debug" and "donotprint" before the verb: the Subscriber List's gathering
// writes its debug files into the program's temporary folder, or the run
// prints nothing and keeps its print job there; neither without them.
TEST_F(PrintReportVerb, TheReportSwitchesDebugAndDoNotPrint)
{
    struct Case {
        const char* word;  // the first argument, "" for none
        bool printed;
        bool debugFiles;
    } cases[] = {{"", true, false}, {"donotprint", false, false}, {"debug", true, true}};
    const std::string work = home / "tmp/VextorialRoriravidev";
    std::filesystem::create_directories(home / "out");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        std::filesystem::remove_all(work);
        const std::string pdf = home / ("out/02-" + std::string(c.word) + ".pdf");
        TPVxUserData().SetRunMode(TPVxUserData::rmBurnTest);
        QStringList arguments = {"print-report", QString::fromStdString(list), "02", QString::fromStdString("file:" + pdf)};
        if (*c.word)
            arguments.prepend(c.word);
        const std::string output = RunProgram("Roriravidev", arguments);
        const std::string log = sessiontest::ReadFile(work + "/roriravidev.log");
        EXPECT_NE(sessiontest::ReadFile(home / "lists/Demo.log").find("Running print-report"), std::string::npos)
            << output;
        ASSERT_EQ(std::filesystem::exists(pdf), c.printed) << output << log;
        if (c.printed) {
            EXPECT_NE(PdfText(pdf).find("Total subscribers:"), std::string::npos);
        }
        // The print job stays in the work folder, printed or not.
        EXPECT_NE(sessiontest::ReadFile(work + "/xmlfile02.txt").find("Total subscribers:"), std::string::npos);
        EXPECT_EQ(log.find("Printing is off (donotprint)") != std::string::npos, !c.printed) << log;
        // The selection lines of the address gathering, as it built them.
        EXPECT_EQ(std::filesystem::exists(work + "/wherea.txt"), c.debugFiles);
        EXPECT_EQ(std::filesystem::exists(work + "/selectsqla.txt"), c.debugFiles);
        if (c.debugFiles) {
            EXPECT_EQ(sessiontest::ReadFile(work + "/wherea.txt").substr(0, 2), "( ");
        }
    }
}

// The verb prints as the Reports dialog does, and sets its runs up as
// report-tool run does: both name the list in every page header.
TEST_F(PrintReportVerb, EveryPageHeaderNamesTheListOnBothRoads)
{
    std::filesystem::create_directories(home / "out");
    for (const char* id : {"02", "0A", "13"}) {
        SCOPED_TRACE(id);
        const std::string verb = home / ("out/" + std::string(id) + "-verb.pdf");
        const std::string output = PrintReport(id, verb);
        const std::string tool = home / ("out/" + std::string(id) + "-tool.pdf");
        const std::string toolOutput =
            RunProgram("report-tool", {"run", id, "--list", QString::fromStdString(list), "--printer",
                                       QString::fromStdString("file:" + tool)});
        for (const std::string& pdf : {verb, tool}) {
            SCOPED_TRACE(pdf);
            const std::string text = PdfText(pdf);
            int pages = 0;
            std::size_t from = 0;
            for (std::size_t at; (at = text.find('\f', from)) != std::string::npos; from = at + 1) {
                const std::string page = text.substr(from, at - from);
                if (page.find_first_not_of(" \n") == std::string::npos)
                    continue;
                ++pages;
                EXPECT_TRUE(std::regex_search(page, std::regex("List: +Demo "))) << "page " << pages << "\n" << page;
            }
            EXPECT_GE(pages, 1) << output << toolOutput << sessiontest::ReadFile(home / "lists/Demo.log");
        }
    }
}

TEST_F(PrintReportVerb, AnUnknownReportPrintsNothingAndSaysSo)
{
    const std::string pdf = home / "out/9Z.pdf";
    const std::string output =
        RunProgram("Roriravidev", {"print-report", QString::fromStdString(list), "9Z", QString::fromStdString("file:" + pdf)});
    EXPECT_FALSE(std::filesystem::exists(pdf));
    const std::string log = sessiontest::ReadFile(home / "lists/Demo.log");
    EXPECT_NE(log.find("Running print-report"), std::string::npos) << output << log;
    EXPECT_NE(log.find("Report 9Z was not printed"), std::string::npos) << output << log;
}

// Archive requests on a list with nothing archived print nothing and give
// their reason on the error output, where a calling tool reads it, and in
// the list's log: the sample list's close archived nothing; a list never
// closed has no close to look in.
TEST_F(PrintReportVerb, ArchiveRequestsWithNothingArchivedSayWhy)
{
    const std::string neverClosed =
        "Report * was not printed: no issue of this list has been closed, so no reports are archived.";
    const struct {
        bool closed;
        const char* id;
        std::string reason;
    } cases[] = {
        {true, "*", "Unable to locate any archived reports for close issue date 07/01/2026."},
        {true, "*", "Unable to locate an archived 1V report."},
        {true, "1VA", "Unable to locate any archived 1V reports."},
        {true, "PS", "Report PS was not printed: the close of 07/01/2026 archived no postage information."},
        {false, "*", neverClosed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + c.reason);
        if (!c.closed)
            SetListConfig("List.LastCloseIssueDate", "");
        std::filesystem::remove(home / "lists/Demo.log");
        const std::string output = PrintReport(c.id, home / "out/archived.pdf");
        EXPECT_NE(output.find(c.reason + "\n"), std::string::npos) << output;
        EXPECT_NE(sessiontest::ReadFile(home / "lists/Demo.log").find(c.reason), std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(home / "out/archived.pdf"));
    }
}

// The Renewal Notice Schedule (2L) from the verb: the list's answers set
// the window (March 2030, message 1, renewals); the subscribers who renew in
// it, and only they, get an invoice and a notice row (payment code 36).
TEST_F(PrintReportVerb, TheRenewalScheduleNoticesTheSubscribersOfItsWindow)
{
    reporttest::ExecuteOnList(
        list, {"update TBL_ADDRESS set STOP_FLAG = 'F', EXTEND = 'F', NOTICE_TYPE_ID = 1, NOTICE_DELIVERY_TYPE_ID = 1, "
               "NP_STATUS_ID = 1, NP_PAY_TYPE_ID = 1, AUTOPAY = 'F', GIFT_FROM = null, RENEWAL_DATE = '2030-06-01'",
               "update TBL_ADDRESS set RENEWAL_DATE = '2030-03-15' where ADDRESS_ID in (3, 7, 11)",
               "update TBL_ADDRESS set RENEWAL_DATE = '2030-04-01' where ADDRESS_ID = 12"});
    StoreAnswers("2L", {{1, "3/1/2030"}, {2, "03/31/2030"}, {3, "1"}, {4, "Yes"}});
    SetListConfig("List.Renewal.NotifyReport", "4");  // invoices
    const std::string pdf = home / "out/2L.pdf";
    const std::string output = PrintReport("2L", pdf);
    const std::string log = sessiontest::ReadFile(home / "lists/Demo.log");
    EXPECT_EQ(log.find("was not printed"), std::string::npos) << output << log;
    EXPECT_EQ(reporttest::FirstColumnRows(list, "select ADDRESS_ID || ' ' || DESCRIPTION from TBL_PAYMENT where "
                                                "PAYMENT_CODE_ID = 36 order by ADDRESS_ID"),
              "3 Rnwl MSg 1\n7 Rnwl MSg 1\n11 Rnwl MSg 1\n");
    ASSERT_TRUE(std::filesystem::exists(pdf)) << output << log;
    const std::string text = PdfText(pdf);
    for (const char* id : {"3", "7", "11"})
        EXPECT_TRUE(std::regex_search(text, std::regex(std::string("Account: +") + id + "\\b"))) << id << text;
    for (const char* id : {"1", "12"})
        EXPECT_FALSE(std::regex_search(text, std::regex(std::string("Account: +") + id + "\\b"))) << id;
}

// An ID the catalog holds is that report, even when it ends in "A" (0A
// Payments by Date, 2A Payment Journal); an ID it does not hold, ended by
// "A", still asks for the newest archived row of the ID before it.
TEST_F(PrintReportVerb, CatalogIDsEndingInAPrintThoseReports)
{
    for (const char* id : {"0A", "2A"}) {
        SCOPED_TRACE(id);
        const std::string pdf = home / (std::string("out/") + id + ".pdf");
        const std::string output = PrintReport(id, pdf);
        ASSERT_TRUE(std::filesystem::exists(pdf)) << output << sessiontest::ReadFile(home / "lists/Demo.log");
        EXPECT_NE(PdfText(pdf).find("Total payments:"), std::string::npos);
    }
    const std::string pdf = home / "out/1VA.pdf";
    PrintReport("1VA", pdf);
    EXPECT_FALSE(std::filesystem::exists(pdf));
    EXPECT_NE(sessiontest::ReadFile(home / "lists/Demo.log").find("Unable to locate any archived 1V reports."),
              std::string::npos);
}

}  // namespace
