// The rules of a submission that need no communicator: the list summary
// lines and the record orders, the result line, the time-out text, the
// contact phone, the refusals, and the Job ID and contingency documents.
#include "CommunicatorStandIn.h"
#include "PeriodicalFixture.h"

#include "edoc/session/EDocText.h"
#include "edoc/submission/EDocReports.h"
#include "edoc/submission/MailingRecords.h"
#include "edoc/submission/TPrintReportsPostalOne.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace edoc;
using fixture::Line;

namespace {

// A sort-table record of `list` with its Job ID and entry point.
std::string Record(const std::string& list, const std::string& container, const std::string& jobID,
                   const std::string& entryZip, const std::string& entryKey = "    0")
{
    // Columns count from 1. The default entry key matches no "E" record in these tests, so the
    // entry office name then comes from column 96 of the "8" record. A key such as 42 ties the
    // record to the "E" line with that key in column 11.
    return Line('?', {{3, list}, {10, "999999"}, {17, container}, {600, entryKey}, {704, entryZip},
                      {997, "DDU"}, {1002, jobID}},
                1026);
}

const std::string kOptions = Line('0', {{120, "WEEKLY GAZETTE"}}, 600);
const std::string kStatement =
    Line('8', {{9, "000123"}, {25, "07/10/2026"}, {85, "07/15/2026"}, {96, "GAZETTE CITY PO"}, {260, "Gazette & Co"}},
         650);

int Count(const TEDocLines& lines, const std::string& text)
{
    // Counts lines, not occurrences: a line holding the text twice adds one.
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(text) != std::string::npos;
    }));
}

}  // namespace

TEST(EDocSubmissionRules, TheSummaryLineHoldsItsColumns)
{
    // The records go in out of order, list 2 first and list 1 twice, because the call does two
    // jobs: it writes one summary per list and sorts the piece records inside `lines` in place.
    TEDocLines lines = {"@ Version", kOptions, kStatement,
                        Line('E', {{11, "   42"}, {51, "N"}, {53, "DDU NORTH STATION"}}, 300),
                        Record(fixture::Six(2), "000005", "JOB-TWO", "10002", "   42"),
                        Record(fixture::Six(1), "000001", "JOB-ONE", "10001"), Record(fixture::Six(1), "000002", "JOB-ONE", "10001"),
                        Record("999999", "999999", "", "10001"), "XMLMAIL"};
    TEDocLines summaries;
    BuildListSummaries(lines, summaries, false, 431);
    ASSERT_EQ(summaries.size(), 2u);  // list 999999 has none, list 1 one
    const std::string& one = summaries[0];
    EXPECT_EQ(one.size(), kSummaryWidth);
    struct Field {
        int from, count;
        const char* text;
    };
    // One blank separates the fields: the 30 characters from column 6 end at 35, and 37 opens the
    // next. Only the last differs, 138 plus 35 running straight into 173. Columns 106 to 125 are
    // blank here; a send puts the mailing group ID there.
    for (const Field& f : {Field {1, 4, "   1"}, {5, 1, " "}, {6, 30, "WEEKLY GAZETTE                "},
                           {37, 15, "000123         "}, {53, 10, "07/10/2026"}, {64, 10, "07/15/2026"},
                           {75, 30, "JOB-ONE                       "}, {106, 20, "                    "},
                           {127, 10, "10001 DDU "}, {138, 35, "GAZETTE CITY PO                    "},
                           {173, 4, "   1"}})
        EXPECT_EQ(Cols(one, f.from, f.count), f.text) << "column " << f.from;
    // A record with an entry key takes the name of its "E" record.
    EXPECT_EQ(ColsTrim(summaries[1], 138, 35), "DDU NORTH STATION");
    EXPECT_EQ(SummaryEntryKey(summaries[1]), "10002 DDU ");
    // The records end in submission order, list 1 first.
    EXPECT_EQ(Cols(lines[3], 1, 1), "E");
    EXPECT_EQ(Cols(lines[4], 3, 6), "     1");
    EXPECT_EQ(Cols(lines[7], 3, 6), "999999");
    EXPECT_EQ(lines.back(), "XMLMAIL");
}

TEST(EDocSubmissionRules, LongLabelsMoveTheLabelAndPieceKeys)
{
    // Labels of 414 characters (key position 415) use column 15; of 415, column 415.
    struct Case {
        std::size_t length;
        int keyColumn;
    };
    for (const Case c : {Case {414, 15}, Case {415, 415}}) {
        // The key position is one past the label text. The two lengths sit on either side of the
        // switch: position 415 still selects the early column, 416 the late one.
        const int keyPosition = static_cast<int>(c.length) + 1;
        std::string a = Line(' ', {{22, "001"}, {69, "001"}, {346, "000001"}}, c.length);
        std::string b = a;
        SetCols(a, c.keyColumn, "000002");
        SetCols(b, c.keyColumn, "000001");
        a += "      0";
        b += "      1";
        // The two labels differ only in key and appended position. The position favours a, so b
        // can come first only through its smaller key, 000001 against 000002.
        TEDocLines labels = {a, b};
        SortLabelLines(labels, keyPosition);
        EXPECT_EQ(labels[0], b) << c.length;
        // Equal labels keep the order of their appended positions.
        EXPECT_EQ(CompareLabelLines(a.substr(0, c.length) + "      3", a.substr(0, c.length) + "      4", keyPosition), -1);
        // The submission order's piece key: column 966, or 40 for long labels.
        const std::string early = Line('?', {{40, "000001"}, {966, "000009"}}, 1026);
        const std::string late = Line('?', {{40, "000009"}, {966, "000001"}}, 1026);
        // The two columns are set against each other so that reading the wrong one flips the sign:
        // column 966 compares 000009 with 000001 and gives 1, column 40 compares 000001 with
        // 000009 and gives -1.
        EXPECT_EQ(ComparePieceRecordsForSubmission(early, late, keyPosition), c.keyColumn == 15 ? 1 : -1) << c.length;
    }
}

TEST(EDocSubmissionRules, TimeoutTextsAndContactPhones)
{
    // Times are counted in days, so a second is 1/86400. The fractions keep each sum clear of a
    // whole second, where floating-point rounding could tip it. They are cut off, not rounded:
    // 59.5 seconds reads as 59.
    const double second = 1.0 / 86400;
    EXPECT_EQ(TimeoutText(100, 100 + 65.5 * second), "over 1 minute and 5 seconds");
    EXPECT_EQ(TimeoutText(100, 100 + 121.2 * second), "over 2 minutes and 1 second");
    EXPECT_EQ(TimeoutText(100, 100 + 59.5 * second), "over 59 seconds");
    EXPECT_EQ(TimeoutText(100, 100 + 1.5 * second), "over 1 second");
    EXPECT_EQ(TimeoutText(0, 0), "an unknown amount of time");

    struct Phone {
        const char* text;
        const char *area, *prefix, *last4;
    };
    // The area code may be missing, but 5551-2345 does not split into three and four digits, so
    // all three parts come back empty instead of a partial number.
    for (const Phone& p : {Phone {"(608) 555-1234", "608", "555", "1234"}, Phone {"555-1234", "", "555", "1234"},
                           Phone {"5551-2345", "", "", ""}, Phone {"", "", "", ""}}) {
        const TPhoneParts parts = SplitContactPhone(p.text);
        EXPECT_EQ(parts.AreaCode, p.area) << p.text;
        EXPECT_EQ(parts.Prefix, p.prefix) << p.text;
        EXPECT_EQ(parts.Last4, p.last4) << p.text;
    }
}

TEST(EDocSubmissionRules, TheResultLineAndTheJobIDOfAList)
{
    // The session is a Qt widget, and Qt needs its application object before the first widget is
    // constructed.
    EnsureQtApplication();
    TpdgMXEP d;
    d.StatementKeys = {"L 1", "L 12"};
    d.StatementIDs = {"12345", "67890"};
    d.StatementPostage = {"12.50", "1.00"};
    d.StatementNumbers = {std::string(26, '9'), std::string(26, '8')};
    const std::string line = MailXMLLine("JOB-ONE", "MG0001", d);
    // The head takes 49 characters: 8 for the tag and a blank, 20 for the right-aligned Job ID, a
    // blank, and 20 for the right-aligned group ID. A longer value widens the line, so a Job ID of
    // 25 gives 8 + 25 + 1 + 20 = 54.
    EXPECT_EQ(line.substr(0, 49), "MAILXML              JOB-ONE               MG0001");
    EXPECT_EQ(ColsTrim(line, 9, 20), "JOB-ONE");
    EXPECT_EQ(ColsTrim(line, 30, 20), "MG0001");
    EXPECT_EQ(line.substr(49, 69), "   L 1           12345           12.50" + std::string(5, ' ') + std::string(26, '9'));
    // Each statement adds 69 characters: 6 for the key, 16 for the ID, 16 for the postage and 31
    // for the number.
    EXPECT_EQ(line.size(), 49u + 2 * 69u);
    // A padded field is never cut.
    EXPECT_EQ(MailXMLLine(std::string(25, 'J'), "M", TpdgMXEP()).size(), 54u);

    const TEDocLines statistics = {"@", kOptions, Record(fixture::Six(1), "000001", "JOB-ONE", "10001"),
                                   Record(fixture::Six(12), "000002", " JOB-12 ", "10001"), "XMLMAIL"};
    // The list numbers share digits on purpose: list 1 must not pick up the record of list 12, and
    // list 2, which has no record, must give an empty text. The Job ID comes back without its
    // surrounding blanks.
    EXPECT_EQ(TPrintReportsPostalOne::FindJobID(statistics, 12), "JOB-12");
    EXPECT_EQ(TPrintReportsPostalOne::FindJobID(statistics, 1), "JOB-ONE");
    EXPECT_EQ(TPrintReportsPostalOne::FindJobID(statistics, 2), "");
}

TEST(EDocSubmissionRules, MailingsThatCannotBePreparedAreRefused)
{
    const TEDocLines labels = {Line(' ', {{69, "001"}}, 430)};
    const TEDocLines good = {"@", kOptions, Record(fixture::Six(1), "000001", "J", "10001"), "XMLMAIL"};
    // An empty text means the mailing may go; any other text is the reason for refusing it.
    EXPECT_EQ(MailingRefusal(good, labels), "");
    TEDocLines big = good;
    // The smallest refused number, one digit wider than the four columns a summary line gives the
    // list number.
    big[2] = Record(fixture::Six(10000), "000001", "J", "10001");
    EXPECT_NE(MailingRefusal(big, labels).find("List number 10000 of this mailing is 10,000 or more"),
              std::string::npos);
    EXPECT_NE(MailingRefusal(good, {}).find("has no address labels"), std::string::npos);
}

TEST(EDocSubmissionRules, PostageDueItemsAreReadWithoutRegardToCase)
{
    const TEDocLines lines = {"@", "postagedue     PieceCount:10,TotalPostage:12.50,PIECECOUNT:4,totalpostage:3.00,"};
    const TPostageDue due = ReadPostageDue(lines, false);
    EXPECT_EQ(due.PiecesOf(0), "10");
    EXPECT_EQ(due.TotalOf(1), "3.00");
    // Lists past the line's pairs read as empty.
    EXPECT_EQ(due.PiecesOf(2), "");
    EXPECT_EQ(due.TotalOf(7), "");
    // With true the total comes from TotalPPPostage; with false that item is passed over, so the
    // same line yields an empty total.
    const TPostageDue pending =
        ReadPostageDue({"POSTAGEDUE     PieceCount:10,TotalPPPostage:9.25,"}, true);
    EXPECT_EQ(pending.TotalOf(0), "9.25");
    EXPECT_EQ(ReadPostageDue({"POSTAGEDUE     PieceCount:10,TotalPPPostage:9.25,"}, false).TotalOf(0), "");
    // A 3541 statement: in-county and outside-county postage with the copy count between.
    const TPostageDue periodical = ReadPostageDue(
        {"POSTAGEDUE     PieceCount:40,TotalPostage:0.00,CopyCount:40,TotalPostage:11.25,"
         "PieceCount:30,TotalPostage:1.50,CopyCount:31,TotalPostage:8.05,PieceCount:5,TotalPostage:,CopyCount:5,TotalPostage:,"},
        false);
    EXPECT_EQ(periodical.Pieces, (std::vector<std::string> {"40", "30", "5"}));
    // Each PieceCount opens a statement, and the TotalPostage items after it are added up: 0.00 +
    // 11.25 = 11.25 and 1.50 + 8.05 = 9.55. CopyCount opens none. Two empty amounts stay empty and
    // do not become 0.00.
    EXPECT_EQ(periodical.Totals, (std::vector<std::string> {"11.25", "9.55", ""}));
}

TEST(EDocSubmissionRules, EightStatementsOfOneEntryPointGiveTwoJobIDPages)
{
    TEDocLines lines = {"@", kOptions, kStatement};
    std::string due = "POSTAGEDUE     ";
    TStatementResults results;
    for (int list = 1; list <= 8; ++list) {
        lines.push_back(Record(fixture::Six(list), "00000" + std::to_string(list),
                               "JOB" + std::to_string(list), "10001"));
        results.Keys.push_back("L " + std::to_string(list));
        results.IDs.push_back(std::to_string(100 + list));
        // These amounts are compared, list by list, with those put into `due` below. List 3 is
        // 5.00 too low and list 4 is 1.01 too high, so the dollar check has to work in both
        // directions.
        results.Postage.push_back(list == 3 ? "5.00" : list == 4 ? "16.01" : "10.00");
        results.Numbers.push_back(std::string(26, char('0' + list)));
        // Whatever its name suggests, Lists carries the value the report prints as "Weight of 1
        // piece".
        results.Lists.push_back("0.25");
        due += "PieceCount:" + std::to_string(list * 10) + ",TotalPostage:" + (list == 2 ? "9.00" : list == 4 ? "15.00" : list == 5 ? "" : "10.00") + ",";
    }
    lines.push_back(due);
    lines.push_back("XMLMAIL");
    TEDocLines summaries;
    BuildListSummaries(lines, summaries, false, 431);
    ASSERT_EQ(summaries.size(), 8u);
    TEDocReportHeading heading {"07/20/2026", "Gazette & Sons.zcl", "7", true};
    TEDocLines boxes;
    const TEDocLines report = JobIDReportLines(heading, summaries, results, ReadPostageDue(lines, false), "Weekly <Gazette>",
                                               [&](const std::string& text) { boxes.push_back(text); });
    EXPECT_EQ(report[0], "FO");
    EXPECT_EQ(report[5], "<report date=\"07/20/2026\" list=\"Gazette &amp; Sons.zcl\" report= \"Periodical eDoc Job ID "
                         "Report - New\" site=\"7\" />");
    // All eight share one entry point, so only the count splits the pages: seven statements fill
    // the first.
    EXPECT_EQ(Count(report, "<JobIDpg>"), 2);
    EXPECT_EQ(Count(report, "</JobIDpg>"), 2);
    EXPECT_EQ(report.back(), "</JobIDpgs>");
    EXPECT_EQ(Count(report, "<mln38>"), 1);  // the seventh slot of the first page
    EXPECT_EQ(Count(report, "<mln08>"), 2);  // the eighth statement opens page two
    EXPECT_EQ(Count(report, "<mln07>List Name: Weekly &lt;Gazette></mln07>"), 2);
    EXPECT_EQ(Count(report, "<mln06>Job ID: JOB1</mln06>"), 1);
    EXPECT_EQ(Count(report, "<mln06>Job ID: JOB8</mln06>"), 1);
    EXPECT_EQ(Count(report, "<mln12>Vextorial List Number: L 1</mln12>"), 1);
    EXPECT_EQ(Count(report, "<mln12a>Weight of 1 piece: 0.25</mln12a>"), 2);  // each page's first slot
    EXPECT_EQ(Count(report, "<dtln708>" + std::string(26, '1') + "</dtln708>"), 1);
    EXPECT_EQ(Count(report, "<dtln709>" + std::string(26, '1') + "</dtln709>"), 1);
    // List 5 has no postage in the line: two blanks and no piece count.
    EXPECT_EQ(Count(report, "<mln30>  </mln30>"), 1);
    // The tag numbers step by five per slot: mln08 in the first becomes mln38 (8 + 6 x 5) in the
    // seventh. By the same step the first slot's piece count, mln11, is mln31 in the fifth, which
    // is list 5.
    EXPECT_EQ(Count(report, "<mln31>"), 0);
    EXPECT_EQ(Count(report, "<mln11>Vextorial Piece Count: 10</mln11>"), 1);
    // 10.00 against 9.00 differs by exactly a dollar: no box; 5.00 against
    // 10.00 and 16.01 against 15.00 do.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "There is more than a dollar difference between the PostalOne! postage and Vextorial's "
                        "postage.\n\rVextorial List Number: 3\n\rPostalOne! Postage Due: 5.00\n\rVextorial Postage Due: "
                        "10.00\n\r");
    EXPECT_NE(boxes[1].find("Vextorial List Number: 4"), std::string::npos);
}

TEST(EDocSubmissionRules, TheContingencyReportHasAPagePerEntryPoint)
{
    // Lists 1 and 3 share an entry point with list 2 between them, so the grouping has to reach
    // past list 2. Postage pairs go by list, not by row on the page: the second row of the first
    // page is list 3, and must not show list 2's 20 and 2.00.
    TEDocLines lines = {"@", kOptions, kStatement,
                        Record(fixture::Six(1), "000001", "JOB1", "10001"), Record(fixture::Six(2), "000002", "JOB2", "10002"),
                        Record(fixture::Six(3), "000003", "JOB3", "10001"),
                        "POSTAGEDUE     PieceCount:10,TotalPostage:1.00,PieceCount:20,TotalPostage:2.00,", "XMLMAIL"};
    TEDocLines summaries;
    BuildListSummaries(lines, summaries, false, 431);
    // Kept to show that the report groups by entry point without reordering or changing the
    // summaries it was given.
    const TEDocLines kept = summaries;
    TEDocReportHeading heading {"07/20/2026", "Gazette.zcl", "7", true};
    // A failure before any statement lists every list.
    const TEDocLines report = ContingencyReportLines(heading, lines, summaries, {}, ReadPostageDue(lines, false), true);
    EXPECT_EQ(summaries, kept);
    EXPECT_EQ(report[0], "<?xml version=\"1.0\"?><!DOCTYPE ContingencyReport []>");
    EXPECT_EQ(report[3], "xsi:noNamespaceSchemaLocation=\"reports/POCHD.xsd\">");
    EXPECT_EQ(Count(report, "<CtgRptpg>"), 2);
    EXPECT_EQ(Count(report, "<mln01b>10001 DDU</mln01b>"), 1);
    EXPECT_EQ(Count(report, "<mln03a>WEEKLY GAZETTE</mln03a> <mln03c>Mailing Date 07/15/2026</mln03c>"), 2);
    EXPECT_EQ(Count(report, "<mln07e>Pub Number</mln07e>"), 2);
    EXPECT_EQ(Count(report, "<mln09a>Gazette &amp; Co</mln09a> <mln09e>000123</mln09e> <mln09b>10</mln09b> "
                            "<mln09c>1.00</mln09c> <mln09d>JOB1</mln09d> <mln09f> Y </mln09f> <mln09g>1</mln09g>"),
              1);
    // List 3 shares the first page; list 2 heads the second; list 3 has no pair: empty values.
    EXPECT_EQ(Count(report, "<mln10b></mln10b> <mln10c></mln10c> <mln10d>JOB3</mln10d>"), 1);
    // Row tags start over on each page, so list 2 gets the first row's mln09d although it is the
    // second list.
    EXPECT_EQ(Count(report, "<mln09d>JOB2</mln09d>"), 1);
}
