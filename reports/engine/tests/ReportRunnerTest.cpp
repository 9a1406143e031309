// The report runners: issue dates, automatic answers, archive rows, the
// Print-to-Mail split, statement totals, form print jobs, label narrowing
// and the label driver names, on a sample list.
#include "foundation/text/VxDateTime.h"
#include "reports/engine/catalog/ReportCatalog.h"
#include "reports/engine/definitions/StoredReportDefinitions.h"
#include "reports/engine/program/ReportProgram.h"
#include "reports/engine/runner/AutomaticAnswers.h"
#include "reports/engine/runner/FormPrintJob.h"
#include "reports/engine/runner/PrintArchivedReport.h"
#include "reports/engine/runner/ReportArchiveRows.h"
#include "reports/engine/runner/ReportEntryPoints.h"
#include "reports/engine/runner/ReportPrinting.h"
#include "reports/engine/runner/StatementTotals.h"
#include "reports/engine/runner/TPdmArchivedReports.h"
#include "reports/engine/tests/ReportListFixture.h"
#include "reports/engine/tests/ReportTestFiles.h"
#include "session/seams/VxStatusProgress.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

using namespace reporttest;
namespace fs = std::filesystem;

// Runs the report runners against a sample list and checks what they leave behind: answers in a
// stored definition, rows in the archive table, rewritten print job lines and data files. The
// tests drive free functions through shared state such as ReportExecute, ReportImage, CatalogNames
// and the base fixture's list_ and entry_, so a test sets the parts its call reads before making
// it. In the archive tests ArchivedReport comes first, then Archive runs the archiving, and
// ArchiveRows reads the table back. The tests near the end check text helpers, label driver names
// and the archive module's ID lists.
class ReportRunnerTest : public ReportListTest {
protected:
    // Undoes what a test leaves outside the fixture object. CatalogNames is shared, so lines left
    // in it would serve as the next test's catalog. The base class goes last because the data set
    // is reached through its list_.
    void TearDown() override
    {
        if (list_->DataSet("ridsPostalSortFiles").Active())
            list_->DataSet("ridsPostalSortFiles").Close();
        CatalogNames.clear();
        ReportListTest::TearDown();
    }

    // The entry is a report archived under its own display line, with no
    // rows of its type yet.
    void ArchivedReport(const std::string& id, const std::string& name, const std::string& type)
    {
        // Both IDs are the same, so the report has no separate display report and its own catalog
        // line is the one that matters.
        entry_.AlphaReportID = entry_.SecondReportID = id;
        entry_.Name = name;
        entry_.ArchiveFileName = type;
        // Without the delete, rows already in the sample list would spoil the exact row counts the
        // archive tests assert. The type goes into the SQL as it stands, so it must not contain an
        // apostrophe.
        Exec("delete from TBL_POSTAL_REP_ARCHIVE where REPORT_TYPE = '" + type + "'");
        CatalogNames = {CatalogLine(name, id)};
    }

    // Builds a catalog line by fixed columns: the name fills the first 31 characters, then come
    // the ID and six blanks. For "Route Summary", 13 characters long, 18 blanks follow and "3D"
    // begins at offset 31. A name longer than 31 characters is cut, which keeps the ID in its
    // place.
    static std::string CatalogLine(std::string name, const std::string& id)
    {
        name.resize(31, ' ');
        return name + id + "      ";
    }

    // Reads an answer slot as a packed 32-bit date, so it fits only questions whose answer is a
    // date; text answers go through ReadShortText. It looks at ReportImage as it is now, so the
    // definition must be loaded first.
    static std::int32_t PackedAnswer(int n) { return ReadInt32(ReportImage.data() + ReportImageOffsets::AnswerSlot(n)); }

    // The members stand in the order of the select in ArchiveRows, which fills them by position.
    struct TArchiveRow {
        int ID;
        std::string Name, Data;
    };
    static std::vector<TArchiveRow> ArchiveRows(const std::string& type)
    {
        // The order by makes the row positions the tests use predictable: rows come back by rising
        // ID.
        auto q = Row("select POSTAL_REP_ARCHIVE_ID, DISPLAY_REPORT_NAME, REPORT_DATA from TBL_POSTAL_REP_ARCHIVE "
                     "where REPORT_TYPE = '" + type + "' order by POSTAL_REP_ARCHIVE_ID");
        std::vector<TArchiveRow> rows;
        for (; !q->Eof(); q->Next())
            rows.push_back({q->Fields(0).AsInteger(), q->Fields(1).AsString(), q->Fields(2).AsString()});
        return rows;
    }

    // The archive run of the entry over the given output lines.
    void Archive(const TVxLines& output)
    {
        // The type and the title come from entry_, so ArchivedReport has to run before this. The
        // close date is fixed, which makes two calls in one test count as two runs for the same
        // close.
        ReportExecute.PrintJobLines = output;
        ReportExecute.ArchiveCloseDate = EncodeDate(2024, 6, 12);
        ReportExecute.ArchiveReportType = entry_.ArchiveFileName;
        ReportExecute.ReportTitleLine = entry_.Name;
        TVxPlainProgress progress;
        ArchiveRunOutput(ReportExecute, progress);
    }
};

// Saturday is the only publication day.
TEST_F(ReportRunnerTest, IssueDatesOfASaturdayPaper)
{
    // Zeroing the whole area clears the flags of the other weekdays too, so the one set next is
    // the sole publication day.
    std::memset(ReportArea(3).data(), 0, ReportArea(3).size());
    *FieldByColumn(3, "NP_SAT") = 1;
    // Both dates come back through these two reference arguments, the last issue first, then the
    // issue itself.
    TPackedDate last = 0, issue = 0;
    // A date that is itself a publication day is the issue date: 15 June stays 15 June, and the
    // last issue is the Saturday before it, 8 June.
    ComputeIssueDates(ReportExecute, last, issue, "06/15/2024");  // a Saturday
    EXPECT_EQ(issue, PackDate(2024, 6, 15));
    EXPECT_EQ(last, PackDate(2024, 6, 8));
    // A date between issues moves forward to the next publication day: Wednesday 12 June gives
    // Saturday 15 June. The last issue is counted back from there, so it is again 8 June.
    ComputeIssueDates(ReportExecute, last, issue, "06/12/2024");  // a Wednesday
    EXPECT_EQ(issue, PackDate(2024, 6, 15));
    EXPECT_EQ(last, PackDate(2024, 6, 8));
    // The call also leaves the issue date as text in ReportExecute, month first.
    EXPECT_EQ(ReportExecute.IssueDateText.substr(0, 2), "06");
    *FieldByColumn(3, "NP_SAT") = 0;
    // With no weekday marked there is no day to move to, so both the issue and the last issue are
    // the given date itself.
    ComputeIssueDates(ReportExecute, last, issue, "06/12/2024");
    EXPECT_EQ(issue, PackDate(2024, 6, 12));
    EXPECT_EQ(last, PackDate(2024, 6, 12));
}

// No close date and no last close: the run is dated by the working date.
TEST_F(ReportRunnerTest, ARunWithoutDatesTakesTheWorkingDate)
{
    // An area of zeros holds neither a last close nor a publication day, so nothing in it can
    // supply a date or move one.
    std::memset(ReportArea(3).data(), 0, ReportArea(3).size());
    // Fixes the working date, so that the expected values don't depend on the day the test runs.
    SetWorkingDate(true, EncodeDate(2024, 6, 12));
    ReportExecute.ArchiveCloseDate = 0;
    InitReportDates(ReportExecute);
    // The working date is set through a free function and outlives this test, so it is switched
    // off as soon as InitReportDates has used it. Left on, it would date the runs of later tests.
    SetWorkingDate(false, 0);
    EXPECT_EQ(ReportExecute.IssueDatePacked, PackDate(2024, 6, 12));
    EXPECT_EQ(ReportExecute.TodayYear, 2024);
    EXPECT_EQ(ReportExecute.TodayMonth, 6);
    EXPECT_EQ(ReportExecute.TodayDay, 12);
}

// FillAutomaticAnswers puts its answers into the definition stored in the list, not just into
// memory. The test therefore clears ReportImage, loads the definition back and reads the slots, so
// an expected value can't be a leftover of the fill.
TEST_F(ReportRunnerTest, AutomaticAnswersOfTheRoutineReports)
{
    // One date is written with slashes and the other with dashes; both forms have to be
    // understood.
    ReportExecute.LastIssueDateText = "06/05/2024";
    ReportExecute.IssueDateText = "06-12-2024";
    ReportImage.fill(0);
    ASSERT_EQ(FillAutomaticAnswers(ReportExecute, "16"), kRunOK);
    ReportImage.fill(0);
    LoadReportDefinition(ReportExecute, "LIST", false, false, "16");
    // The period begins the day after the last issue, 5 June + 1 = 6 June, and ends on the issue
    // date, so neighbouring periods don't overlap.
    EXPECT_EQ(PackedAnswer(1), PackDate(2024, 6, 6));
    EXPECT_EQ(PackedAnswer(2), PackDate(2024, 6, 12));

    // The set digit, and a set that is none keeps the stored answer.
    ReportExecute.SetID = "S-3";
    // From the set "S-3" the answer takes just the digit, "3".
    ASSERT_EQ(FillAutomaticAnswers(ReportExecute, "0D"), kRunOK);
    ReportImage.fill(0);
    LoadReportDefinition(ReportExecute, "LIST", false, false, "0D");
    EXPECT_EQ(ReadShortText(ReportImage, ReportImageOffsets::AnswerSlot(3)), "3");
    ReportExecute.SetID.clear();
    ASSERT_EQ(FillAutomaticAnswers(ReportExecute, "0D"), kRunOK);
    LoadReportDefinition(ReportExecute, "LIST", false, false, "0D");
    EXPECT_EQ(ReadShortText(ReportImage, ReportImageOffsets::AnswerSlot(3)), "3");

    // No income books yet: the report has nothing to show.
    Exec("delete from TBL_INCOME_TRANSACTION");
    // Both tables have to be empty for this case, since the sample list may come with rows in
    // them.
    Exec("delete from TBL_CONTRACTOR_STATS");
    // kRunNoRecords is a result of its own, apart from kRunOK, so a caller can tell "nothing to
    // show" from answers that were filled in.
    EXPECT_EQ(FillAutomaticAnswers(ReportExecute, "11"), kRunNoRecords);
    EXPECT_EQ(FillAutomaticAnswers(ReportExecute, "0I"), kRunNoRecords);
    // 31 March is entered twice on purpose. Taking simply the second newest row would give March
    // again, while the answers expected below are February's, so equal dates must count once.
    Exec("insert into TBL_INCOME_TRANSACTION (TRANSACTION_DATE) values ('2024-03-31')");
    Exec("insert into TBL_INCOME_TRANSACTION (TRANSACTION_DATE) values ('2024-03-31')");
    Exec("insert into TBL_INCOME_TRANSACTION (TRANSACTION_DATE) values ('2024-02-29')");
    ASSERT_EQ(FillAutomaticAnswers(ReportExecute, "11"), kRunOK);
    ReportImage.fill(0);
    LoadReportDefinition(ReportExecute, "LIST", false, false, "11");
    // The same month is stored in two forms: slot 2 has it as number and year, slot 6 spelled out
    // for reading.
    EXPECT_EQ(ReadShortText(ReportImage, ReportImageOffsets::AnswerSlot(2)), "02 2024");
    EXPECT_EQ(ReadShortText(ReportImage, ReportImageOffsets::AnswerSlot(6)), "February 2024");
    ASSERT_EQ(FillAutomaticAnswers(ReportExecute, "2I"), kRunOK);
    ReportImage.fill(0);
    LoadReportDefinition(ReportExecute, "LIST", false, false, "2I");
    // Report 2I wants the month as a range of packed dates. 2024 is a leap year, so February ends
    // on the 29th.
    EXPECT_EQ(PackedAnswer(1), PackDate(2024, 2, 1));
    EXPECT_EQ(PackedAnswer(2), PackDate(2024, 2, 29));
}

// Report 3C acts as the source: its four answers are "a1" to "a4", and the copy passes on a
// different selection to each target. 0H receives answer 2, while 0Q receives answer 1 and must
// stay without 2 and 4.
TEST_F(ReportRunnerTest, CopyForwardCarriesOnlyTheListedAnswers)
{
    ReportImage.fill(0);
    for (int n = 1; n <= 4; ++n)
        WriteShortText(ReportImage, ReportImageOffsets::AnswerSlot(n), "a" + std::to_string(n), 40);
    // The copy works on stored definitions, so 3C's answers have to be saved before it runs.
    SaveReportDefinition(ReportExecute, "NORMAL", "3C");
    CopyDefaultAnswersFrom3C(ReportExecute);
    // Clears the image before loading, so an empty result means the stored definition has no such
    // answer and not that an earlier load left something behind.
    const auto answer = [](const std::string& id, int n) {
        ReportImage.fill(0);
        LoadReportDefinition(ReportExecute, "LIST", false, false, id);
        return ReadShortText(ReportImage, ReportImageOffsets::AnswerSlot(n));
    };
    EXPECT_EQ(answer("0H", 2), "a2");
    EXPECT_EQ(answer("0Q", 1), "a1");
    EXPECT_EQ(answer("0Q", 2), "");
    EXPECT_EQ(answer("0Q", 4), "");
}

// Archiving again for the same type and close replaces the row, but just when a new row can be
// written. The first half has a catalog line for the display ID and ends with the second run's
// text; the second half has none and must leave the table as it was.
TEST_F(ReportRunnerTest, ASecondArchiveRunReplacesTheFirstOnlyWithASuccessor)
{
    ArchivedReport("3D", "Route Summary", "RouteSummary");
    Archive({"first"});
    Archive({"second", "line"});
    std::vector<TArchiveRow> rows = ArchiveRows("RouteSummary");
    ASSERT_EQ(rows.size(), 1u);
    // Each output line is stored with a carriage return and line feed after it, the last one
    // included.
    EXPECT_EQ(rows[0].Data, "second\r\nline\r\n");
    // The stored name is filled up to 30 characters: "Route Summary" has 13, so 17 blanks follow.
    // That is one less than the name column of a catalog line.
    EXPECT_EQ(rows[0].Name, std::string("Route Summary").append(17, ' '));

    // No catalog line carries the display ID: the earlier row stays.
    CatalogNames.clear();
    // Neither a replacement nor an additional row may result: the count stays at one and the text
    // is still the second run's.
    Archive({"third"});
    rows = ArchiveRows("RouteSummary");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Data, "second\r\nline\r\n");
}

// Print to Mail: one row per job key, each header with its own row's ID.
TEST_F(ReportRunnerTest, PrintToMailJobsBecomeRowsOfTheirOwn)
{
    // One run's output holds several jobs, and archiving splits it by a key read from fixed
    // columns. The row's ID exists only once the row does, so a header can carry it only after the
    // row has been given its number.
    ArchivedReport("2J", "Print To Mail", "PrintToMail");
    ReportExecute.ListID = 12;
    // Wraps a text the way the runners write output lines, so the split has to look inside the
    // CDATA to find its columns.
    const auto line = [](const std::string& text) { return "<line><![CDATA[" + text + "]]></line>"; };
    // Characters 37 (notice number) and 40 (kind) make the key.
    const auto text = [](char number, char kind, const std::string& rest) {
        // 45 dots reach past both key columns, and the text proper starts after them. The indexes
        // are one less than the column numbers, so column 37 is t[36] and column 40 is t[39].
        std::string t(45, '.');
        t[36] = number;
        t[39] = kind;
        return t + rest;
    };
    // Three jobs of a header and one data line. Notice number 1 occurs under both N and G, so
    // neither the number nor the kind would separate the jobs by itself.
    Archive({"<report>", line(text('1', 'N', "JOBID0000|")), line(text('1', 'N', "data a")),
             line(text('2', 'N', "JOBID0000|")), line(text('2', 'N', "data b")), line(text('1', 'G', "JOBID0000|")),
             line(text('1', 'G', "data c")), "</report>"});
    const std::vector<TArchiveRow> rows = ArchiveRows("PrintToMail");
    // An assertion rather than an expectation, because the loop below indexes three rows.
    ASSERT_EQ(rows.size(), 3u);
    const char* const data[] = {"data a", "data b", "data c"};
    // The key puts the kind before the number, the reverse of their order in the line: number 1
    // and kind N make "N1".
    const char* const keys[] = {"N1", "N2", "G1"};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NE(rows[i].Data.find(data[i]), std::string::npos) << rows[i].Data;
        // Two line ends mean the job's header and its data line and nothing more, so the enclosing
        // report tags are not archived with a job.
        EXPECT_EQ(std::count(rows[i].Data.begin(), rows[i].Data.end(), '\n'), 2) << rows[i].Data;
        char jobID[16];
        // The ID appears in the header with leading zeros to ten digits; row 57 would be looked
        // for as 0000000057.
        std::snprintf(jobID, sizeof jobID, "%010d", rows[i].ID);
        EXPECT_NE(rows[i].Data.find(jobID), std::string::npos) << rows[i].Data;
        // The key stands at offset 27 of the display name and ends it, which lets a user tell the
        // jobs of one run apart.
        EXPECT_EQ(rows[i].Name.substr(27), keys[i]);
    }
}

// Covers three steps on the totals text, a row of PieceCount and TotalPostage pairs whose position
// stands for a form: spreading pairs over list numbers, placing the text in the statistics, and
// dropping the pair of a form that isn't used.
TEST_F(ReportRunnerTest, StatementTotalsFollowTheFormsListNumbers)
{
    // Indexed by list number directly; with 10001 entries the highest usable number is 10000.
    std::array<bool, 10001> marked {};
    marked[1] = marked[3] = true;
    // Lists 1 and 3 are marked, so the first pair goes to 1 and the second to 3. List 2 gets a
    // pair of zeros, since without it the second pair would be read as belonging to list 2. The
    // result ends with a comma even though the input doesn't.
    EXPECT_EQ(SpreadOverListNumbers("PieceCount:10,TotalPostage:1.5,PieceCount:30,TotalPostage:3.5", marked),
              "PieceCount:10,TotalPostage:1.5,PieceCount:0,TotalPostage:0,PieceCount:30,TotalPostage:3.5,");

    // A line that already begins with POSTAGEDUE is replaced where it stands, and the number of
    // lines stays the same.
    TVxLines statistics = {"head", "line 2", "POSTAGEDUE     old", "tail"};
    PutPostageDueLine(statistics, "PieceCount:1,TotalPostage:2,");
    EXPECT_EQ(statistics, (TVxLines {"head", "line 2", "POSTAGEDUE     PieceCount:1,TotalPostage:2,", "tail"}));
    // Without such a line a new one goes in as the third, and the lines behind it move down.
    statistics = {"head", "?", "tail"};
    PutPostageDueLine(statistics, "x");
    EXPECT_EQ(statistics, (TVxLines {"head", "?", "POSTAGEDUE     x", "tail"}));

    // The unused second 3602 form's pair is dropped.
    const TVxLines unused = {"<printjob>", "<layout src=\"/p/forms/USPS_3602r_202401.zcf\"/>   <!-- Yes -->",
                             "<layout src=\"/p/forms/USPS_3602r_202401.zcf\"/>   <!-- No -->",
                             "<layout src=\"/p/forms/USPS_3602r_202401.zcf\"/>   <!-- Yes -->", "</printjob>"};
    // Pairs and layout lines are matched by position: the three layouts are marked Yes, No, Yes,
    // so the second pair goes and the first and third stay. Unlike the spread text above, this
    // result has no comma at the end.
    EXPECT_EQ(DropUnusedFormTotals("PieceCount:1,TotalPostage:1,PieceCount:2,TotalPostage:2,PieceCount:3,"
                                   "TotalPostage:3,",
                                   unused),
              "PieceCount:1,TotalPostage:1,PieceCount:3,TotalPostage:3");
}

// The writer replaces the report lines with a print job in place and moves the fields of each form
// into a numbered data file. The three forms differ on purpose: a 3602R told to forget its totals,
// a 3600, and a 3602N whose fields carry list numbers.
TEST_F(ReportRunnerTest, FormPrintJobsNameTheirPackagesAndDataFiles)
{
    ReportExecute.ListFileName = "L.zcl";
    // The blanks before value= in the samples are not decoration. After the shorter name three
    // blanks put the 3 in column 26, and after the longer one two blanks put the 7 in column 27.
    // One name begins with a small p and the other with a capital, so case must not matter.
    const auto line = [](const std::string& text) { return "<line><![CDATA[" + text + "]]></line>"; };
    // List numbers stand at columns 26 and 27.
    TVxLines lines = {"<report>",
                      line("PS 3602R form 202401"),
                      line("<f>forget totals</f>"),
                      line("PS 3600 form 202307"),
                      line("PS 3602N form 202401"),
                      line("<f id=\"p1lstno\"   value=\"3\"/>"),
                      line("<f id=\"P1listnum\"  value=\"7\"/>"),
                      "</report>"};
    // From here on lines holds the finished print job and no longer the report.
    WriteFormPrintJobXml(ReportExecute, lines, false);
    std::vector<std::string> layouts, data;
    // Collects the layout and the data lines separately, so the n-th entry of either list belongs
    // to the n-th form.
    for (const std::string& l : lines) {
        if (l.rfind("<layout", 0) == 0)
            layouts.push_back(l);
        if (l.rfind("<data", 0) == 0)
            data.push_back(l);
    }
    ASSERT_EQ(layouts.size(), 3u);
    // The "forget totals" field turns this form's remark to No. That remark is what
    // DropUnusedFormTotals looks at to find pairs to drop.
    EXPECT_NE(layouts[0].find("forms/USPS_3602r_202401.zcf\"/>   <!-- No -->"), std::string::npos) << layouts[0];
    // The 3600 layout line ends right after the file name: the Yes or No remark belongs to the
    // 3602 forms.
    EXPECT_NE(layouts[1].find("forms/USPS_3600_202307.zcf\"/>"), std::string::npos) << layouts[1];
    EXPECT_NE(layouts[2].find("USPS_3602n_202401.zcf\"/>   <!-- Yes -->"), std::string::npos) << layouts[2];
    EXPECT_NE(data[2].find("formdata3.txt"), std::string::npos);
    EXPECT_EQ(lines.back(), "</printjob>");
    // Reads a data file back with "|" after each line. getline removes the line feed but leaves a
    // carriage return, so "\r|" in the expected text shows that the lines end in both.
    const auto read = [](int n) {
        std::ifstream in(ReportWorkFolder() + "formdata" + std::to_string(n) + ".txt");
        std::string text, line;
        while (std::getline(in, line))
            text += line + "|";
        return text;
    };
    // The line naming the form is not part of its data; it has already gone into the layout's file
    // name.
    EXPECT_EQ(read(1), "<f>forget totals</f>\r|");
    EXPECT_EQ(read(3), "<f id=\"p1lstno\"   value=\"3\"/>\r|<f id=\"P1listnum\"  value=\"7\"/>\r|");
    // The list numbers found in the fields are remembered as flags, 3 and 7 here. Number 2 stands
    // in no field and must stay unmarked.
    EXPECT_TRUE(ReportExecute.FormListNumbers[3]);
    EXPECT_TRUE(ReportExecute.FormListNumbers[7]);
    EXPECT_FALSE(ReportExecute.FormListNumbers[2]);
}

// Reprinting part of an archived label job: the mode 3 keeps one label, the mode 4 keeps
// everything from the given label on. In both modes the lines that open and close the job remain,
// so the result is still a complete print job.
TEST(ReportArchivedLabels, OneLabelOrARestartPoint)
{
    // 1234 stands before 123 because one ID begins with the other; a comparison that ignores the
    // closing quote would stop at the wrong label. The marker lines sit between labels and must
    // not slip into the single label.
    const TVxLines job = {"<printjob>", "<labels>", "<addresslabel ID=\"1234\">", "a", "</addresslabel>",
                          "<addresslabel ID=\"123\">", "b", "</addresslabel>", "<marker x>", "m",
                          "<addresslabel ID=\"50\">", "c", "</labels>", "</printjob>"};
    TVxLines one = job;
    // The function edits the lines it is given, so each case works on its own copy of the job.
    NarrowToLabels(one, 3, 123);
    EXPECT_EQ(one, (TVxLines {"<printjob>", "<labels>", "<addresslabel ID=\"123\">", "b", "</addresslabel>",
                              "</labels>", "</printjob>"}));
    TVxLines restart = job;
    // Label 50 is the restart point. The two labels and the marker before it go, and its own lines
    // and the end of the job stay.
    NarrowToLabels(restart, 4, 50);
    EXPECT_EQ(restart, (TVxLines {"<printjob>", "<labels>", "<addresslabel ID=\"50\">", "c", "</labels>",
                                  "</printjob>"}));

    // The escaping happens within the line itself, so each sample is a whole line with the element
    // in it.
    TVxLines tags = {"<mailer-area-4>A&B</mailer-area-4> tail that is long", "<a><mailer-area-4>x</mailer-area-4>",
                     "<mailer-area-4>P\xE9riodique \x80\x01\x81</mailer-area-4>"};
    EscapeMailerArea(tags);
    // The ampersand inside the element becomes an entity while the tags stay tags. Of the text
    // behind the closing tag nine characters remain.
    EXPECT_EQ(tags[0], "<mailer-area-4>A&amp;B</mailer-area-4> tail tha");
    // The title keeps its Windows-1252 letters; control and undefined bytes go.
    EXPECT_EQ(tags[2], "<mailer-area-4>P\xE9riodique \x80</mailer-area-4>");
}

// What an archived row holds decides whether it has anything to print: a
// text with a line, a print job, a tag or placard document with a tag.
TEST(ReportArchivedLabels, RowsWithNothingToPrint)
{
    // A document without a single tag still mentions im-container-tag in its root element, its
    // style sheet and its schema name. The check must therefore look for the tag element itself
    // and not for the word.
    const TVxLines head = {"<?xml version=\"1.0\"?><!DOCTYPE im-container-tags []>",
                           "<?xml-stylesheet href=\"im-container-tag.xsl\" type=\"text/xsl\" ?>",
                           "<im-container-tags xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"",
                           "xsi:noNamespaceSchemaLocation=\"reports/im-container-tag.xsd\">",
                           "<report date=\"12/16/2026\" list=\"Closed.zcl\" report=\"Pallet Placards\" site=\"0\" />"};
    // Copies the head and adds the lines of one case, so the cases differ in nothing but their
    // ending.
    const auto with = [&](std::initializer_list<std::string> tail) {
        TVxLines lines = head;
        lines.insert(lines.end(), tail);
        return lines;
    };
    // A blank line doesn't count as content, neither alone in a tag document nor before the text
    // of a report. A print job counts as printable even when nothing stands between its tags.
    const struct {
        TVxLines Lines;
        bool Nothing;
    } cases[] = {
        {{}, true},
        {with({"</im-container-tags>"}), true},
        {with({" ", "</im-container-tags>"}), true},
        {with({"<im-container-tag>", "<zip>10001</zip>", "</im-container-tag>", "</im-container-tags>"}), false},
        {{" ", "2C Mailroom Report - Closed"}, false},
        {{"<printjob>", "</printjob>"}, false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(HoldsNothingToPrint(cases[i].Lines), cases[i].Nothing) << i;
}

// Checks the small helpers behind the renewal files. The write test has to answer whether a file
// can be written without changing anything on disk, which the file checks below confirm from both
// sides.
TEST(ReportRenewalFiles, SetFileNamesAndTheWriteTest)
{
    // The set goes between the name and its extension.
    EXPECT_EQ(RenewalFileOfSet("/out/renew.txt", "007"), "/out/renew007.txt");
    // With no extension the set follows after a blank. The dot in the folder name must not be
    // taken for one, or the set would land inside the path.
    EXPECT_EQ(RenewalFileOfSet("/out.d/renew", "007"), "/out.d/renew 007");
    EXPECT_EQ(RenewalFileOfSet("/out/v1.2/renew", "007"), "/out/v1.2/renew 007") << "a folder's dot is no extension";
    EXPECT_EQ(RenewalFileOfSet("/dev/null", "007"), "") << "no set's file beside a device";
    VxTempFolder folder;
    // The content is what matters here: opening the file for plain writing would empty it.
    const std::string existing = folder.Write("kept.txt", "earlier renewals\n");
    EXPECT_TRUE(CanWriteFile(existing));
    std::ifstream in(existing);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "earlier renewals");
    // A file that isn't there yet is writable too, but the probe must not leave an empty one
    // behind.
    EXPECT_TRUE(CanWriteFile(folder.File("new.txt")));
    EXPECT_FALSE(fs::exists(folder.File("new.txt")));
    // Missing folders are not created; the answer is simply no.
    EXPECT_FALSE(CanWriteFile(folder.File("missing/dir/x.txt")));
    // Blanks go both inside the quotes and between a closing quote and the comma. An empty field
    // keeps its pair of quotes, so the number of columns stays the same.
    EXPECT_EQ(MailMergeLine("\"  Smith \",\"1 Main St\"  ,\"\""), "\"Smith\",\"1 Main St\",\"\"");
    EXPECT_EQ(MonthText("02/29/2024"), "February 2024");
}

// The label engine's driver names as the label writers' codes and back.
class TDriverOnly : public IReportPrinting {
public:
    // Stands in for the printing side with a single driver name shared by all engine kinds. It is
    // public so that the test can set it before a run and read it afterwards.
    std::string Driver;
    std::string PrinterDriver(TReportEngineKind) const override { return Driver; }
    void SetPrinterDriver(TReportEngineKind, const std::string& driver) override { Driver = driver; }
    std::string PrintFile(TReportEngineKind) const override { return {}; }
    // Reports failure for whatever it is given; the driver name test needs no job printed.
    bool PrintJob(TReportEngineKind, bool, const std::string&, const TVxLines&, const std::string&,
                  std::string&) override
    {
        return false;
    }
};

// SetLabelOutputCode turns the driver name a user chose into the short code the label writers
// expect, and RestoreLabelDriverName turns it back. A name that didn't come back would remain the
// chosen driver for the next run.
TEST_F(ReportRunnerTest, LabelDriverNamesComeBackAfterARun)
{
    TDriverOnly printing;
    // Hands out the address of a local object, so it has to be withdrawn before the test returns.
    SetReportPrinting(&printing);
    // 04 is a report whose driver name is translated; the end of the test repeats the call with
    // 02, where it isn't.
    entry_.AlphaReportID = "04";
    // An answer to question 14 adds an N to a known code, so "CSV with Header Row" becomes CSVH or
    // CSVHN, and both must lead back to the same name. A name without a code, such as Zebra,
    // passes through unchanged in both cases.
    struct {
        const char* Driver;
        const char* Code;
        const char* CodeWithQuestion14;
    } const cases[] = {
        {"CSV", "CSV", "CSVN"},
        {"CSV with Header Row", "CSVH", "CSVHN"},
        {"JS2", "JS2", "JS2N"},
        {kLb2WithoutBarcodesDriver, "LB2X", "LB2XN"},
        {kLb2WithBarcodesDriver, "LB2", "LB2N"},
        {"Zebra", "Zebra", "Zebra"},
    };
    for (const auto& c : cases)
        for (bool answered : {false, true}) {
            // The slot's first byte decides: a one there is enough for the question to count as
            // answered, and a zero clears it again for the next driver.
            ReportImage[ReportImageOffsets::AnswerSlot(14)] = answered ? 1 : 0;
            printing.Driver = c.Driver;
            SetLabelOutputCode(ReportExecute);
            EXPECT_EQ(printing.Driver, answered ? c.CodeWithQuestion14 : c.Code);
            RestoreLabelDriverName(ReportExecute);
            EXPECT_EQ(printing.Driver, c.Driver);
        }
    entry_.AlphaReportID = "02";
    printing.Driver = "CSV with Header Row";
    SetLabelOutputCode(ReportExecute);
    EXPECT_EQ(printing.Driver, "CSV with Header Row");
    // Withdraws the pointer while the object still exists; after the return it would point to a
    // dead one.
    SetReportPrinting(nullptr);
}

}  // namespace

namespace {

// The ID lists are not kept by hand but read from the module's own SQL. The test pins their
// content and order, so a changed query shows up here.
TEST(ReportArchiveModule, IdListsComeFromTheQueriesThemselves)
{
    TPdmList list;
    TPdmArchivedReports module(list);
    // Called directly by the test, ahead of the first look at the lists.
    module.DataModuleCreate();
    EXPECT_EQ(module.PerReportIDs,
              (TVxLines {"04", "07", "0K", "0L", "23", "2O", "2P", "32", "35", "37", "38", "1D"}));
    // Has to hold before the entries 13 and 14 are read. With 15 entries they are the last two.
    ASSERT_EQ(module.StdReportIDs.size(), 15u);
    EXPECT_EQ(module.StdReportIDs[13], "39");
    EXPECT_EQ(module.StdReportIDs[14], "1E");
    // The position counts from zero, so the last of 15 entries is 14.
    EXPECT_EQ(IndexOfString("1E", module.StdReportIDs), 14);
    // No ID lines: an empty list; IDs on the marked line itself count not.
    EXPECT_TRUE(ReportIDsOfSelect("select\n  x\nwhere\n  alpha_report_id in\norder by\n  y").empty());
    // The parse goes by whole lines, so the layout of the SQL text is part of the contract: the
    // IDs have to stand on lines below the one with the condition.
    EXPECT_TRUE(ReportIDsOfSelect("where alpha_report_id in ('04')\norder by x").empty());
}

}  // namespace
