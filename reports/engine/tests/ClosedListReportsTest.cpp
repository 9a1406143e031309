// The shipped reports over a list the program itself closed: the sample
// list, `Roriravidev close-issue` in the Burn Test run mode, then
// `report-tool run-all` with the shipped definitions, as a publisher's first
// look at the report set.
#include "foundation/system/VxUserData.h"
#include "reports/engine/tests/ClosedListFixture.h"
#include "testsupport/VxTestCommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <sstream>

namespace {

// One report page of an archived text: its first and last printed lines.
struct TTextPage {
    std::string First, Last;
};

// The report pages of a text the close archived, as its sort wrote them:
// 88 lines a page, 68 after a "[LANDSCAPE]" line and 88 again after a
// "[PORTRAIT]" one, each marker starting a page.
std::vector<TTextPage> ArchivedPages(const std::string& text)
{
    std::vector<TTextPage> pages;
    std::size_t length = 88, count = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const bool landscape = line.find("[LANDSCAPE]") != std::string::npos;
        if (landscape || line.find("[PORTRAIT]") != std::string::npos) {
            length = landscape ? 68 : 88;
            count = 0;
            continue;
        }
        if (count == 0)
            pages.emplace_back();
        if (line.find_first_not_of(' ') != std::string::npos) {
            if (pages.back().First.empty())
                pages.back().First = line;
            pages.back().Last = line;
        }
        if (++count == length)
            count = 0;
    }
    return pages;
}

// Blanks collapsed and trimmed: the PDF's text sets its own spacing.
std::string Words(const std::string& text)
{
    std::istringstream in(text);
    std::string words;
    for (std::string word; in >> word;)
        words += (words.empty() ? "" : " ") + word;
    return words;
}

// The sheets of a PDF's text, blank ones counted: pdftotext ends each
// sheet with a form feed.
std::vector<std::string> Sheets(const std::string& text)
{
    std::vector<std::string> sheets;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find('\f', from)) != std::string::npos; from = at + 1)
        sheets.push_back(Words(text.substr(from, at - from)));
    return sheets;
}

class ClosedListReportsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        list_ = std::make_unique<reporttest::ClosedListFixture>("Closed");
        made_ = list_->MakeSampleList(60) && list_->Close();
        list_->RunAll();
    }
    static void TearDownTestSuite() { list_.reset(); }

    void SetUp() override { ASSERT_TRUE(made_) << list_->Log(); }

    static std::string Query(const std::string& sql) { return list_->Query(sql); }
    static std::string PdfText(const std::string& id) { return list_->PdfText(id); }

    static inline std::unique_ptr<reporttest::ClosedListFixture> list_;
    static inline bool made_ = false;
};

// The close's archive rows carry the archive names the reports look them up by.
TEST_F(ClosedListReportsTest, TheClosesArchiveRowsCarryTheReportsArchiveNames)
{
    const std::map<std::string, std::string> names {{"03", "STDMAILLBLS\n"}, {"04", "PERMAILLBLS\n"},
                                                    {"07", "PERSTATS\n"},    {"ZX", "PERSORTTBL\n"},
                                                    {"ZY", "STDSORTTBL\n"}};
    for (const auto& [id, name] : names)
        EXPECT_EQ(Query("select REPORT_TYPE from TBL_POSTAL_REP_ARCHIVE where ALPHA_REPORT_ID = '" + id + "'"), name)
            << id;
}

// The close's mail labels reprint as labels: one CSV row for each archived
// label line with an address, with the name and ZIP Code of its subscriber.
TEST_F(ClosedListReportsTest, ArchivedMailLabelsReprintAsLabelFiles)
{
    for (const char* id : {"03", "04"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(list_->Outcome(id), "printed\t1");
        const std::string archived =
            Query(std::string("select REPORT_DATA from TBL_POSTAL_REP_ARCHIVE where ALPHA_REPORT_ID = '") + id + "'");
        std::istringstream lines(archived);
        std::string labels = VxReadText(list_->Output(std::string(id) + ".csv"));
        int count = 0;
        for (std::string line; std::getline(lines, line);) {
            // Sampling lines and lines without a street address are no labels.
            if (line.size() < 399 || line.substr(395, 4) == "SMPL" ||
                line.substr(156, 85).find_first_not_of(' ') == std::string::npos)
                continue;
            ++count;
            const auto trimmed = [&](std::size_t from, std::size_t size) {
                std::string text = line.substr(from - 1, size);
                return text.erase(text.find_last_not_of(' ') + 1);
            };
            const std::string row = "\"" + trimmed(95, 30) + "\",";
            EXPECT_NE(labels.find(row), std::string::npos) << row;
            EXPECT_NE(labels.find("\"" + trimmed(243, 5) + "\",\"" + trimmed(249, 4) + "\""), std::string::npos);
        }
        EXPECT_GT(count, 0);
        EXPECT_EQ(std::count(labels.begin(), labels.end(), '\n'), count);
    }
}

// The listings run over the closed list's records: Last Payments lists every
// active subscriber who pays, with the total.
TEST_F(ClosedListReportsTest, LastPaymentsListEveryActivePayingSubscriber)
{
    const std::string payers =
        Query("select count(*) from TBL_ADDRESS where NP_STATUS_ID = 1 and NP_PAY_TYPE_ID = 1");
    const std::string name = Query("select first 1 NAME_LAST from TBL_ADDRESS where NP_STATUS_ID = 1 and "
                                   "NP_PAY_TYPE_ID = 1 and NAME_LAST > '' order by ADDRESS_ID desc");
    ASSERT_NE(payers, "0\n");
    EXPECT_EQ(list_->Outcome("3D").rfind("printed\t", 0), 0u) << list_->Outcome("3D");
    const std::string text = PdfText("3D");
    EXPECT_TRUE(std::regex_search(text, std::regex("Total subscribers: +" + payers.substr(0, payers.size() - 1) + " ")))
        << text;
    EXPECT_NE(text.find(name.substr(0, name.size() - 1)), std::string::npos) << name;
}

// Every report of the close prints or has nothing to print: run-all ends
// well, the postage statements of the close among the printed.
TEST_F(ClosedListReportsTest, RunAllEndsWellWithTheClosesStatements)
{
    EXPECT_TRUE(list_->RunAllSucceeded()) << list_->Log();
    for (const char* id : {"0K", "0U"})
        EXPECT_EQ(list_->Outcome(id).rfind("printed\t", 0), 0u) << id << ": " << list_->Outcome(id);
    EXPECT_NE(PdfText("0K").find("Periodicals Postage Statement"), std::string::npos);
}

// report-tool run of a close's report prints the close's archived print job,
// as run-all and the Reports dialog print it, from any folder: its lines,
// not its markup. A tool run leaves the row's printed date alone.
TEST_F(ClosedListReportsTest, RunPrintsTheClosesArchivedPrintJobs)
{
    for (const char* id : {"0N", "16", "0D", "0G"}) {
        SCOPED_TRACE(id);
        const std::string row = std::string("(select max(POSTAL_REP_ARCHIVE_ID) from TBL_POSTAL_REP_ARCHIVE where "
                                            "ALPHA_REPORT_ID = '") + id + "')";
        const std::string job = Query("select REPORT_DATA from TBL_POSTAL_REP_ARCHIVE where POSTAL_REP_ARCHIVE_ID = " + row);
        ASSERT_EQ(job.rfind("<printjob", 0), 0u) << job;
        const std::string pdf = list_->File(std::string(id) + "-run.pdf");
        ASSERT_TRUE(list_->RunTool("report-tool run " + std::string(id) + " --list '" + list_->ListFile() +
                                   "' --printer 'file:" + pdf + "'"))
            << list_->Log();
        const std::string text = list_->PdfFileText(pdf);
        EXPECT_EQ(text.find("<printjob"), std::string::npos) << text;
        EXPECT_EQ(text.find("CDATA"), std::string::npos);
        // Every word of the job's first lines is on the page.
        const std::regex line("<!\\[CDATA\\[([^\\]]*)\\]\\]>");
        int lines = 0;
        for (auto it = std::sregex_iterator(job.begin(), job.end(), line); it != std::sregex_iterator() && lines < 5;
             ++it, ++lines) {
            std::istringstream words((*it)[1].str());
            for (std::string word; words >> word;)
                EXPECT_NE(text.find(word), std::string::npos) << word;
        }
        EXPECT_EQ(lines, 5);
        EXPECT_EQ(Query("select PRINTED_DATE from TBL_POSTAL_REP_ARCHIVE where POSTAL_REP_ARCHIVE_ID = " + row), "\n");
    }
}

// Every text the close archives prints one report page a sheet, through
// run-all and through print-report (the Reports dialog's printing): a
// sheet holds its page's title and its version footer, and nothing of the
// next page.
TEST_F(ClosedListReportsTest, ArchivedTextsPrintOneReportPageASheet)
{
    int archived = 0;
    for (const char* id : {"07", "08", "23", "24"}) {
        SCOPED_TRACE(id);
        // The newest row; the query ends it with a line break of its own.
        std::string text = Query(std::string("select first 1 REPORT_DATA from TBL_POSTAL_REP_ARCHIVE where "
                                             "ALPHA_REPORT_ID = '") + id + "' order by POSTAL_REP_ARCHIVE_ID desc");
        if (text.find_first_not_of('\n') == std::string::npos)
            continue;
        text.pop_back();
        ++archived;
        const std::vector<TTextPage> pages = ArchivedPages(text);
        const std::string verb = list_->File(std::string(id) + "-verb.pdf");
        // The program leaves the support run modes when it ends.
        TPVxUserData().SetRunMode(TPVxUserData::rmBurnTest);
        ASSERT_TRUE(list_->RunTool("Roriravidev print-report '" + list_->ListFile() + "' " + id + " 'file:" + verb + "'"))
            << list_->Log();
        for (const std::string& pdf : {list_->Output(std::string(id) + ".pdf"), verb}) {
            SCOPED_TRACE(pdf);
            // A turn of the page starts a further file: "<name>-2.pdf" and on.
            std::vector<std::string> sheets = Sheets(list_->PdfFileText(pdf));
            const std::string stem = pdf.substr(0, pdf.size() - 4);
            for (int n = 2; std::filesystem::exists(stem + "-" + std::to_string(n) + ".pdf"); ++n)
                for (const std::string& sheet : Sheets(list_->PdfFileText(stem + "-" + std::to_string(n) + ".pdf")))
                    sheets.push_back(sheet);
            ASSERT_EQ(sheets.size(), pages.size());
            for (std::size_t i = 0; i < pages.size(); ++i) {
                EXPECT_EQ(sheets[i].find(Words(pages[i].First)), 0u) << "sheet " << i + 1 << ": " << sheets[i];
                const std::string last = Words(pages[i].Last);
                EXPECT_EQ(sheets[i].rfind(last), sheets[i].size() - last.size()) << "sheet " << i + 1 << ": " << sheets[i];
            }
        }
    }
    EXPECT_GE(archived, 2);
}

// A close without placards archives a placard document without a placard:
// the placards have nothing to print, and say so as the other reports do:
// run-all and report-tool run print no page, print-report fails naming it.
TEST_F(ClosedListReportsTest, PlacardsOfACloseWithoutPalletsHaveNothingToPrint)
{
    const std::string document =
        Query("select first 1 REPORT_DATA from TBL_POSTAL_REP_ARCHIVE where ALPHA_REPORT_ID = '32' "
              "order by POSTAL_REP_ARCHIVE_ID desc");
    ASSERT_NE(document.find("xsi:noNamespaceSchemaLocation"), std::string::npos) << document;
    ASSERT_EQ(document.find("<palletplacard>"), std::string::npos);
    ASSERT_EQ(document.find("<im-container-tag>"), std::string::npos);
    // The placards are the list's reports once its Periodicals go on pallets.
    list_->SetConfig("List.PostalSort.Periodical.Pallet.Enabled", "True");
    const std::string pdf = list_->File("32-run.pdf");
    ASSERT_TRUE(list_->RunTool("report-tool run 32 --list '" + list_->ListFile() + "' --printer 'file:" + pdf + "'",
                               "32-run.txt"))
        << list_->Log();
    EXPECT_EQ(VxReadText(list_->File("32-run.txt")), "result -1\n");
    EXPECT_FALSE(std::filesystem::exists(pdf));

    const std::string verb = list_->File("32-verb.pdf");
    TPVxUserData().SetRunMode(TPVxUserData::rmBurnTest);
    EXPECT_FALSE(list_->RunTool("Roriravidev print-report '" + list_->ListFile() + "' 32 'file:" + verb + "'"));
    EXPECT_FALSE(std::filesystem::exists(verb));
    EXPECT_NE(list_->Log().find("Report 32 was not printed: the archived report has nothing to print."),
              std::string::npos)
        << list_->Log();
    list_->SetConfig("List.PostalSort.Periodical.Pallet.Enabled", "False");
}

}  // namespace
