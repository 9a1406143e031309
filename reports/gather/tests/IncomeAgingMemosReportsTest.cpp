// The shipped definitions of the earned income, dealer aging and churn
// memo reports: each compiles, and run on a list with rows it prints a page
// with its heading, the gathered rows and the totals.
#include "platform/fb/TVxFBDatabase.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"
#include "testsupport/VxTempFolder.h"
#include "testsupport/VxTestDatabase.h"
#include "tools/make-sample-list/SampleList.h"
#include "testsupport/VxTestCommands.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// Runs three shipped report definitions from end to end with the real programs and looks for the
// expected words and amounts in the printed page. The fixture fills a new sample list with a few
// known rows, and its helpers form a chain: Shell runs a command, Tool calls report-tool, Printed
// makes a job and prints it to a PDF, and PdfText turns the PDF into text. Two of the reports go
// through that whole chain. Earned income is archived by the series command and reprinted from
// there, so its test calls Tool step by step.
struct ToolRun {
    int Status;
    std::string Err;
    // Left empty by Shell, which catches only the error text; Tool fills it.
    std::string Out;
};

// The error redirection is added at the end of the command, so the caller redirects standard
// output itself if it wants it. A shell that did not exit normally gives -1.
ToolRun Shell(const std::string& command, const std::string& err)
{
    const int status = std::system((command + " 2>'" + err + "'").c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, VxReadText(err), {}};
}

class IncomeAgingMemosReportsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        options_.ListFile = folder_.File("Reports.zcl");
        options_.TemplateFile = TestProgramDir() + "/listmeta.zcb";
        options_.Count = 6;
        MakeSampleList(options_);
        // The amounts are chosen so that totals can be told from single rows. February's earned
        // amounts are 12.50 + 7.25 = 19.75, and March has a separate row with 15.50. Baker is
        // charged 5 in March and 20 in February, 25 together, and Adams 8. Dealers, their
        // statistics and the memos of the sample list are deleted first, or they would add to the
        // totals and clash with the IDs used here.
        Exec({
            "update TBL_ADDRESS set NAME_TYPE_ID = 1, NAME_LAST = 'Quimby', NAME_FIRST = 'Rosa' where ADDRESS_ID = 2",
            "insert into TBL_INCOME_TRANSACTION (INCOME_TRANSACTION_ID, TRANSACTION_DATE, ADDRESS_ID, UNEARNED, "
            "EARNED, UNEARNEDNM, DELIVERY_TYPE_ID) values (1, '2024-02-01', 2, 60, 12.5, 47.5, 1)",
            "insert into TBL_INCOME_TRANSACTION (INCOME_TRANSACTION_ID, TRANSACTION_DATE, ADDRESS_ID, UNEARNED, "
            "EARNED, UNEARNEDNM, DELIVERY_TYPE_ID) values (2, '2024-02-01', 3, 30, 7.25, 22.75, 1)",
            "insert into TBL_INCOME_TRANSACTION (INCOME_TRANSACTION_ID, TRANSACTION_DATE, ADDRESS_ID, UNEARNED, "
            "EARNED, UNEARNEDNM, DELIVERY_TYPE_ID) values (3, '2024-03-01', 3, 22.75, 7.25, 15.5, 1)",
            "delete from TBL_AGENT_STATS",
            "delete from TBL_AGENT",
            "insert into TBL_AGENT (AGENT_ID, NAME_TYPE_ID, NAME_LAST, NAME_FIRST) values (1, 1, 'Baker', 'Tom')",
            "insert into TBL_AGENT (AGENT_ID, NAME_TYPE_ID, NAME_LAST, NAME_FIRST) values (2, 1, 'Adams', 'Sue')",
            "insert into TBL_AGENT_STATS (AGENT_STATS_ID, AGENT_ID, CLOSE_ISSUE_DATE, TOTAL_CHARGE, PAYMENT, BALANCE) "
            "values (1, 1, '2024-03-15', 5, 0, 0)",
            "insert into TBL_AGENT_STATS (AGENT_STATS_ID, AGENT_ID, CLOSE_ISSUE_DATE, TOTAL_CHARGE, PAYMENT, BALANCE) "
            "values (2, 1, '2024-02-10', 20, 0, 0)",
            "insert into TBL_AGENT_STATS (AGENT_STATS_ID, AGENT_ID, CLOSE_ISSUE_DATE, TOTAL_CHARGE, PAYMENT, BALANCE) "
            "values (3, 2, '2024-03-15', 8, 0, 0)",
            "delete from TBL_MEMO",
            "insert into TBL_MEMO (MEMO_ID, ADDRESS_ID, RECORD_PART, MEMO_TYPE, MEMO_DATE, STATUS, DELIVERY_TYPE_ID, "
            "LINE1) values (1, 2, 1, 1, '2024-03-05', 'S', 2, 'Stopped: moved away')",
            "insert into TBL_MEMO (MEMO_ID, ADDRESS_ID, RECORD_PART, MEMO_TYPE, MEMO_DATE, STATUS, DELIVERY_TYPE_ID, "
            "LINE1) values (2, 3, 0, 1, '2024-03-06', 'S', 1, 'Started by mail')",
        });
        std::filesystem::create_directories(folder_.File("reports"));
        // The definitions are copied from the source tree, so the tests fail when a shipped file
        // itself is broken.
        for (const char* id : {"11", "3G", "3H"})
            std::filesystem::copy_file(std::string(VX_SOURCE_DIR) + "/runtime/reports/qprprt" + id + ".xml",
                                       folder_.File(std::string("reports/qprprt") + id + ".xml"));
    }
    // All statements share one transaction, and the single commit makes them visible to the
    // programs started later. The list must already exist.
    void Exec(const std::vector<std::string>& statements)
    {
        TVxFBDatabase db;
        db.DatabaseName = options_.ListFile;
        db.Connect();
        TVxFBTransaction tr(db);
        TVxFBQuery q(db, tr);
        for (const std::string& sql : statements) {
            q.SetSQL(sql);
            q.ExecQuery();
        }
        tr.Commit();
    }
    // The arguments go to the shell as they are, so callers quote their paths. Each call
    // overwrites the same two output files, which is why both texts are read before it returns.
    ToolRun Tool(const std::string& arguments)
    {
        ToolRun run = Shell(std::string(VX_PROGRAM_DIR) + "/report-tool --reports '" + folder_.Path() + "/reports' " +
                                arguments + " >'" + folder_.File("stdout") + "'",
                            folder_.File("stderr"));
        run.Out = VxReadText(folder_.File("stdout"));
        return run;
    }
    // Needs the pdftotext program; -layout keeps the columns of a line together. The status is
    // checked with EXPECT because ASSERT cannot be used in a function that returns a value, so
    // after a failure the text is still read and returned.
    std::string PdfText(const std::string& pdf)
    {
        const std::string text = folder_.File("pdf.txt");
        const ToolRun convert = Shell("pdftotext -layout '" + pdf + "' '" + text + "'", folder_.File("pdf.err"));
        EXPECT_EQ(convert.Status, 0) << convert.Err;
        return VxReadText(text);
    }
    // Runs the report with its answers and prints its job to a PDF: the
    // page text.
    std::string Printed(const std::string& id, const std::string& answers)
    {
        const std::string job = folder_.File(id + ".xml"), pdf = folder_.File(id + ".pdf");
        // The job file written here is the input of print-job below, so the two commands cannot
        // change places.
        const ToolRun run = Tool("run " + id + " --list '" + options_.ListFile + "' " + answers + " --out '" + job + "'");
        EXPECT_EQ(run.Status, 0) << run.Err;
        const ToolRun print = Shell(std::string(VX_PROGRAM_DIR) + "/print-job --output 'file:" + pdf + "' '" + job +
                                        "' >/dev/null",
                                    folder_.File("print.err"));
        EXPECT_EQ(print.Status, 0) << print.Err;
        return PdfText(pdf);
    }

    VxTempFolder folder_;
    TSampleListOptions options_;
};

TEST_F(IncomeAgingMemosReportsTest, EachDefinitionCompiles)
{
    for (const char* id : {"11", "3G", "3H"}) {
        const ToolRun image = Tool(std::string("image '") + folder_.File(std::string("reports/qprprt") + id + ".xml") +
                                   "' '" + folder_.File("image.bin") + "'");
        EXPECT_EQ(image.Status, 0) << id << ": " << image.Err;
        EXPECT_TRUE(std::filesystem::exists(folder_.File("image.bin"))) << id;
        // The image is removed so that the next definition cannot pass the check on the file of
        // the one before.
        std::filesystem::remove(folder_.File("image.bin"));
    }
}

TEST_F(IncomeAgingMemosReportsTest, ReportsPrintTheirRowsAndTotals)
{
    struct TCase {
        const char* Id;
        const char* Answers;
        std::vector<const char*> Texts;
    };
    // For dealer aging, 20.00 is Baker's February charge, 25.00 is Baker's total of 5 + 20, and
    // 33.00 adds the 8 of Adams. The memo dates, March 5 and 6, lie inside the answered range.
    const TCase cases[] = {
        {"3G", "--answer 1=2 --answer 5=03/31/2024",
         {"Dealer Aging", "List:", "30 Days", "Baker", "Adams", "20.00", "25.00", "Total dealers:", "33.00"}},
        {"3H", "--answer 1=03/01/2024 --answer 2=03/31/2024",
         {"Subscriber Churn", "List:", "Rosa Quimby", "Stopped: moved away", "Started by mail", "Total memos:"}},
    };
    for (const TCase& report : cases) {
        const std::string text = Printed(report.Id, report.Answers);
        // Each text may stand anywhere on the page; neither order nor column is checked. A failure
        // shows the whole page.
        for (const char* expected : report.Texts)
            EXPECT_NE(text.find(expected), std::string::npos) << report.Id << ": " << expected << "\n" << text;
    }
}

// Earned income is a report of the income run: the run archives it with
// the list's answers, and the Reports dialog reprints the archived text.
TEST_F(IncomeAgingMemosReportsTest, EarnedIncomeIsArchivedByTheIncomeRunAndReprinted)
{
    // The month goes into the list's answers; nothing is archived yet.
    const std::string job = folder_.File("11.xml");
    // This has to come before the series command, which is given no month of its own and takes
    // February from the answers kept in the list.
    ASSERT_EQ(Tool("run 11 --list '" + options_.ListFile + "' --answer 2=02/2024 --out '" + job + "'").Status, 0);
    // The run succeeds but leaves no job file, unlike the two reports printed above.
    EXPECT_FALSE(std::filesystem::exists(job));

    const ToolRun series = Tool("series '" + options_.ListFile + "' EI_RT 0 03/01/2024");
    ASSERT_EQ(series.Status, 0) << series.Err;
    // The tabs on both sides make this match a whole field and also ensure that the search for the
    // first tab below finds one.
    ASSERT_NE(series.Out.find("\tEARNEDINCOME\t"), std::string::npos) << series.Out;
    // The first field of the output is the ID under which the report was archived; reprint needs
    // it to find the text.
    const std::string id = series.Out.substr(0, series.Out.find('\t'));
    const std::string pdf = folder_.File("11.pdf");
    const ToolRun reprint = Tool("reprint '" + options_.ListFile + "' " + id + " --printer 'file:" + pdf + "'");
    ASSERT_EQ(reprint.Status, 0) << reprint.Err;
    const std::string text = PdfText(pdf);
    // The last two amounts are February's totals, 12.50 + 7.25 = 19.75 earned and 47.50 + 22.75 =
    // 70.25 still unearned; the others belong to Rosa Quimby's row.
    for (const char* expected : {"Earned Income", "List:", "Page", "Unearned", "Rosa Quimby", "60.00", "12.50",
                                 "47.50", "Total transactions:", "19.75", "70.25"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    // March's transaction is not February's.
    EXPECT_EQ(text.find("15.50"), std::string::npos) << text;
}

}  // namespace
