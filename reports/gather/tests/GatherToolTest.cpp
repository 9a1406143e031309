// report-tool gather as a user runs it on a list of its own: the result,
// the record source and the gathered rows in order.
#include "platform/fb/TVxFBDatabase.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"
#include "reports/engine/definitions/ReadReportDefinition.h"
#include "reports/engine/definitions/StoredReportDefinitions.h"
#include "reports/engine/values/PackedDate.h"
#include "session/list/TPdmList.h"
#include "testsupport/VxTempFolder.h"
#include "testsupport/VxTestDatabase.h"
#include "tools/make-sample-list/SampleList.h"
#include "testsupport/VxTestCommands.h"
#include "reports/engine/tests/ListQuery.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// Runs the built report-tool program through the shell, as a separate process, and checks its exit
// status, its standard output and its error text. Every test makes a sample list in its own
// temporary folder, changes rows by SQL, writes small report definitions beside it and then calls
// a local run helper. The SQL has to be committed before the first run, because the tool opens the
// list file by itself. What a run printed comes back in a ToolRun: two header lines, result and
// source, then the gathered rows.
struct ToolRun {
    // The exit code of the command, or -1 when the shell did not exit normally, a value none of
    // the checks expects.
    int Status;
    std::string Out, Err;
};

TEST(GatherToolTest, GatherPrintsResultSourceAndRowsInOrder)
{
    VxTempFolder folder;
    TSampleListOptions options;
    options.ListFile = folder.File("Tool.zcl");
    options.TemplateFile = TestProgramDir() + "/listmeta.zcb";
    options.Count = 6;
    MakeSampleList(options);
    {
        // The block destroys query, transaction and database, in that order, before the tool is
        // started on the same list file.
        TVxFBDatabase db;
        db.DatabaseName = options.ListFile;
        db.Connect();
        TVxFBTransaction tr(db);
        TVxFBQuery q(db, tr);
        // The doubled apostrophe is SQL for a single one, so the stored name is O'Brien. The low
        // ZIP Code makes subscriber 4 the first row of the Zip report, and the name makes it the
        // only match of the Name report.
        q.SetSQL("update TBL_ADDRESS set NAME_LAST = 'O''Brien', ZIP = '00001' where ADDRESS_ID = 4");
        q.ExecQuery();
        tr.Commit();
    }
    const std::string header = "File=\"\" Format=\"List\" CharactersPerInch=\"12\" LinesPerInch=\"6\" "
                               "CharactersPerLine=\"80\" LinesPerPage=\"66\" BottomLine=\"60\" "
                               "BlankLabelsPerPackage=\"0\" NumberOfLabelsAcross=\"1\" EachLableDiffernt=\"No\"";
    std::filesystem::create_directories(folder.Path() + "/reports");
    // The file name ends in the report ID that the command line gives, and AlphaReportID repeats
    // it.
    folder.Write("reports/qprprt0Z.xml", "<Report Name=\"Zip\" AlphaReportID=\"0Z\" " + header +
                                             "><Sort><Field Name=\"Af9\"/></Sort></Report>\n");
    // The condition compares Af61 with Rmfq1, so the answer to question 1 decides which rows are
    // gathered.
    folder.Write("reports/qprprt0Y.xml",
                 "<Report Name=\"Name\" AlphaReportID=\"0Y\" " + header +
                     "><Questions><Question Number=\"1\" QuestionString=\"Name\" AnswerType=\"String\" "
                     "LengthOfAnswer=\"20\" DefaultAnswer=\"\"/></Questions><Sort><Field Name=\"Af61\"/></Sort>"
                     "<Select><Item Field1=\"Af61\" Condition=\"=\" Field2=\"Rmfq1\" Continuation=\"End\"/></Select>"
                     "</Report>\n");
    // Folder, list and output paths are quoted here, but the arguments are pasted in as they are,
    // so a caller has to quote its own answers for the shell.
    const auto run = [&](const std::string& arguments) {
        const std::string out = folder.File("stdout"), err = folder.File("stderr");
        const std::string command = std::string(VX_PROGRAM_DIR) + "/report-tool --reports '" + folder.Path() +
                                    "/reports' gather " + arguments + " --list '" + options.ListFile + "' >'" + out +
                                    "' 2>'" + err + "'";
        // std::system returns a wait status, not the exit code, so the code has to be taken out
        // with WEXITSTATUS once WIFEXITED holds.
        const int status = std::system(command.c_str());
        return ToolRun {WIFEXITED(status) ? WEXITSTATUS(status) : -1, VxReadText(out), VxReadText(err)};
    };

    const ToolRun zip = run("0Z --date 03/01/2024");
    ASSERT_EQ(zip.Status, 0) << zip.Err;
    // Both header lines are 9 characters long with their line ends, so the first 18 characters are
    // the header and the rows start at position 18.
    EXPECT_EQ(zip.Out.substr(0, 18), "result 0\nsource 3\n");
    // Two header lines and one line for each of the 6 subscribers make 8.
    EXPECT_EQ(std::count(zip.Out.begin(), zip.Out.end(), '\n'), 8);
    EXPECT_EQ(zip.Out.substr(18, 3), "\t4\n");  // ZIP 00001 first

    // The double quotes carry the apostrophe through the shell. The whole output is compared, so a
    // second gathered row would fail the check.
    EXPECT_EQ(run("0Y --answer \"1=O'Brien\"").Out, "result 0\nsource 3\n\t4\n");
    // An answer with quotes must stay one value. Pasted into the SQL as it stands it would read =
    // 'x' or 'a'='a' and match every row; the expected outcome is result 27 without rows.
    EXPECT_EQ(run("0Y --answer \"1=x' or 'a'='a\"").Out, "result 27\nsource 3\n");
    // An answer numbered 31 ends the tool with 2, while a refused date further down ends it with
    // 1.
    EXPECT_EQ(run("0Y --answer 31=x").Status, 2);
}

TEST(GatherToolTest, PressRunAndAbcCountsOfTheReportDate)
{
    VxTempFolder folder;
    TSampleListOptions options;
    options.ListFile = folder.File("Press.zcl");
    options.TemplateFile = TestProgramDir() + "/listmeta.zcb";
    options.Count = 3;
    MakeSampleList(options);
    {
        TVxFBDatabase db;
        db.DatabaseName = options.ListFile;
        db.Connect();
        TVxFBTransaction tr(db);
        TVxFBQuery q(db, tr);
        // "update or insert" works whether or not the sample list already has zone 3 or category
        // 12. The two statistics rows share date, zone and category and differ in DOW and count,
        // so a report that groups them has something to add up.
        for (const char* sql :
             {"update or insert into TBL_ZONE (ZONE_ID, DESCRIPTION) values (3, 'Downtown')",
              "update or insert into TBL_CATEGORY (CATEGORY_ID, DESCRIPTION) values (12, 'Home Delivery')",
              "insert into TBL_AUDIT_STATS (AUDIT_STATS_ID, CLOSE_ISSUE_DATE, ZONE_ID, CATEGORY_ID, DOW, AUDIT_COUNT, "
              "PRESS_RUN) values (1, '2026-07-01', 3, 12, 3, 100, 'T')",
              "insert into TBL_AUDIT_STATS (AUDIT_STATS_ID, CLOSE_ISSUE_DATE, ZONE_ID, CATEGORY_ID, DOW, AUDIT_COUNT, "
              "PRESS_RUN) values (2, '2026-07-01', 3, 12, 4, 50, 'T')"}) {
            q.SetSQL(sql);
            q.ExecQuery();
        }
        tr.Commit();
    }
    const std::string header = "File=\"\" Format=\"List\" CharactersPerInch=\"12\" LinesPerInch=\"6\" "
                               "CharactersPerLine=\"80\" LinesPerPage=\"66\" BottomLine=\"60\" "
                               "BlankLabelsPerPackage=\"0\" NumberOfLabelsAcross=\"1\" EachLableDiffernt=\"No\"";
    std::filesystem::create_directories(folder.Path() + "/reports");
    folder.Write("reports/qprprt0R.xml", "<Report Name=\"Press Run\" AlphaReportID=\"0R\" " + header +
                                             "><Sort><Field Name=\"Press_run\"/></Sort></Report>\n");
    // The tail shared by both date questions. It closes the element itself, so only the number and
    // the question text go before it.
    const std::string question = "AnswerType=\"Date\" LengthOfAnswer=\"10\" DefaultAnswer=\"\"/>";
    folder.Write("reports/qprprt0A.xml", "<Report Name=\"ABC\" AlphaReportID=\"0A\" " + header +
                                             "><Questions><Question Number=\"1\" QuestionString=\"From\" " +
                                             question + "<Question Number=\"2\" QuestionString=\"To\" " + question +
                                             "</Questions><Sort><Field Name=\"Abc_counts_new\"/></Sort></Report>\n");
    const auto run = [&](const std::string& arguments) {
        const std::string out = folder.File("stdout"), err = folder.File("stderr");
        const std::string command = std::string(VX_PROGRAM_DIR) + "/report-tool --reports '" + folder.Path() +
                                    "/reports' gather " + arguments + " --list '" + options.ListFile + "' >'" + out +
                                    "' 2>'" + err + "'";
        const int status = std::system(command.c_str());
        return ToolRun {WIFEXITED(status) ? WEXITSTATUS(status) : -1, VxReadText(out), VxReadText(err)};
    };
    const ToolRun press = run("0R --date 07/01/2026");
    ASSERT_EQ(press.Status, 0) << press.Err;
    EXPECT_EQ(press.Out.substr(0, 18), "result 0\nsource 9\n");
    // The counts 100 and 50 are added to 0000150. Zone and category are filled with zeros to four
    // and five digits, and each description is padded to 20 characters and followed by a blank.
    EXPECT_NE(press.Out.find("0003 00012 3 Downtown             Home Delivery        0000150\t"), std::string::npos)
        << press.Out;
    // Another report date has no press run.
    EXPECT_EQ(run("0R --date 07/08/2026").Out, "result 27\nsource 9\n");

    // The two answers span June and July 2026, so the rows of July 1 lie inside the range.
    const ToolRun abc = run("0A --answer 1=06/01/2026 --answer 2=07/31/2026");
    ASSERT_EQ(abc.Status, 0) << abc.Err;
    // The leading line end ties the letter to the start of a row. The same statistics must show up
    // under A, B and C; A puts the date first, B and C put it after category and zone.
    EXPECT_NE(abc.Out.find("\nA 2026/07/01 00012 0003 3 Downtown"), std::string::npos) << abc.Out;
    EXPECT_NE(abc.Out.find("\nB 2 00012 0003 2026/07/01 Downtown"), std::string::npos) << abc.Out;
    EXPECT_NE(abc.Out.find("\nC 2 00012 0003 2026/07/01 Downtown"), std::string::npos) << abc.Out;
}

// Date answers are read as the questions dialog reads them, whether they
// come from --answer, a definition's default answer or a list's stored
// copy: a day "m/d/yyyy" selects what the same date selects in SQL; any
// other text is refused naming the question, and nothing is gathered.
TEST(GatherToolTest, DateAnswersAreReadAsTheDialogReadsThemOrRefused)
{
    VxTempFolder folder;
    TSampleListOptions options;
    options.ListFile = folder.File("Dates.zcl");
    options.TemplateFile = TestProgramDir() + "/listmeta.zcb";
    options.Count = 20;
    MakeSampleList(options);
    {
        TVxFBDatabase db;
        db.DatabaseName = options.ListFile;
        db.Connect();
        TVxFBTransaction tr(db);
        TVxFBQuery q(db, tr);
        // Each subscriber gets a date of its own: ID 1 has 2024-12-23, ID 10 has 2025-01-01 and ID
        // 20 has 2025-01-11. The limit of January 1 therefore splits the list between 9 and 10.
        q.SetSQL("update TBL_ADDRESS set RENEWAL_DATE = dateadd(ADDRESS_ID day to date '2024-12-22')");
        q.ExecQuery();
        tr.Commit();
    }
    const std::string header = "File=\"\" Format=\"List\" CharactersPerInch=\"12\" LinesPerInch=\"6\" "
                               "CharactersPerLine=\"80\" LinesPerPage=\"66\" BottomLine=\"60\" "
                               "BlankLabelsPerPackage=\"0\" NumberOfLabelsAcross=\"1\" EachLableDiffernt=\"No\"";
    // Writes the same report under another ID, with its own default answer. The &gt;= is >=
    // escaped for XML, so it selects dates on or after the answer.
    const auto define = [&](const std::string& id, const std::string& defaultAnswer) {
        folder.Write("reports/qprprt" + id + ".xml",
                     "<Report Name=\"Renewals\" AlphaReportID=\"" + id + "\" " + header +
                         "><Questions><Question Number=\"1\" QuestionString=\"Renewals from\" AnswerType=\"Date\" "
                         "LengthOfAnswer=\"10\" DefaultAnswer=\"" + defaultAnswer +
                         "\"/></Questions><Sort><Field Name=\"Af9\"/></Sort><Select><Item Field1=\"Af27\" "
                         "Condition=\"&gt;=\" Field2=\"Rmfq1\" Continuation=\"End\"/></Select></Report>\n");
    };
    define("0X", "");
    // The default is a real day but written year first, a form that is refused below when it comes
    // from --answer too.
    define("0W", "2025-01-01");
    const auto run = [&](const std::string& arguments) {
        const std::string out = folder.File("stdout"), err = folder.File("stderr");
        const std::string command = std::string(VX_PROGRAM_DIR) + "/report-tool --reports '" + folder.Path() +
                                    "/reports' gather " + arguments + " --list '" + options.ListFile + "' >'" + out +
                                    "' 2>'" + err + "'";
        const int status = std::system(command.c_str());
        return ToolRun {WIFEXITED(status) ? WEXITSTATUS(status) : -1, VxReadText(out), VxReadText(err)};
    };
    // The gathered subscribers (in ZIP Code order) in ID order.
    const auto gatheredIds = [](const std::string& out) {
        std::vector<int> numbers;
        std::istringstream lines(out);
        // The header lines have no tab and are skipped; in a row the ID follows the first tab.
        for (std::string line; std::getline(lines, line);)
            if (const std::size_t tab = line.find('\t'); tab != std::string::npos)
                numbers.push_back(std::stoi(line.substr(tab + 1)));
        // Sorted as numbers, not as text, so that 9 comes before 10 as in the SQL order.
        std::sort(numbers.begin(), numbers.end());
        std::string ids;
        for (int id : numbers)
            ids += std::to_string(id) + "\n";
        return ids;
    };
    const std::string since2025 = reporttest::FirstColumnRows(
        options.ListFile, "select ADDRESS_ID from TBL_ADDRESS where RENEWAL_DATE >= '2025-01-01' order by ADDRESS_ID");
    // IDs 10 to 20 are 11 rows. Without this check two empty results would compare equal below and
    // prove nothing.
    ASSERT_EQ(std::count(since2025.begin(), since2025.end(), '\n'), 11);
    for (const char* day : {"1/1/2025", "01/01/2025", "01-01-2025"}) {
        SCOPED_TRACE(day);
        const ToolRun accepted = run(std::string("0X --answer '1=") + day + "'");
        ASSERT_EQ(accepted.Status, 0) << accepted.Err;
        EXPECT_EQ(gatheredIds(accepted.Out), since2025);
    }
    const std::string refusal = "\"Renewals from\" requires a valid date";
    // In order: a two-digit year, the year first, no date at all, a month 13 and a day that
    // February does not have.
    for (const char* text : {"01/01/25", "2025-01-01", "xyz", "13/01/2025", "02/30/2025"}) {
        SCOPED_TRACE(text);
        const ToolRun refused = run(std::string("0X --answer '1=") + text + "'");
        EXPECT_EQ(refused.Status, 1);
        EXPECT_NE(refused.Err.find(refusal), std::string::npos) << refused.Err;
        // Not even the header lines are printed when an answer is refused.
        EXPECT_EQ(refused.Out, "");
    }
    // No --answer is given, so the definition's default is what gets read.
    const ToolRun byDefault = run("0W");
    EXPECT_EQ(byDefault.Status, 1);
    EXPECT_NE(byDefault.Err.find(refusal), std::string::npos) << byDefault.Err;

    // A stored copy holding what "13/45/2025" used to become: month 13 and
    // day 45 of 2025, packed over each other.
    {
        TPdmList list;
        list.OpenList(options.ListFile);
        SetReportsFolder(folder.Path() + "/reports");
        TReportExecute exec;
        // The load, the change and the save all work on the shared ReportImage, so the wrong date
        // has to be written between loading and saving.
        ReportImage.fill(0);
        LoadReportDefinition(exec, "SYSTEM", false, false, "0X");
        // The day has 5 bits and the month sits above it, so 45 spills over: 13 * 32 + 45 = 461 =
        // 14 * 32 + 13, which reads back as month 14, day 13.
        const TPackedDate wrong = 2025 * 512 + 13 * 32 + 45;
        std::memcpy(ReportImage.data() + ReportImageOffsets::AnswerSlot(1), &wrong, sizeof wrong);
        SaveReportDefinition(exec, "NORMAL", "0X");
        list.CloseList();
        SetReportsFolder("");
    }
    // Run without --answer, so that no typed text replaces the stored date.
    const ToolRun stored = run("0X");
    EXPECT_EQ(stored.Status, 1) << stored.Out;
    EXPECT_NE(stored.Err.find(refusal), std::string::npos) << stored.Err;
}

}  // namespace
