// The archived postal report data: PS 3553 markers, the mailing's Job ID
// rows, the contingency reason, the sampled routes of a close and the
// rotation marks of the archived bundle reports.
#include "reports/gather/archive/ArchivedPostalData.h"
#include "reports/gather/archive/ArchiveRows.h"
#include "reports/gather/run/GatherAnswers.h"
#include "reports/gather/tests/GatherConfigTest.h"

#include "foundation/text/VxDateTime.h"
#include "reports/engine/run/TextReportRun.h"

#include <algorithm>
#include <memory>

namespace {

using gathertest::GatherConfigTest;

// A sort-table line of a route: list number, ZIP, route, the four counts
// (the first holds `count`), container, sampled flag, sequence, bundle.
std::string SortLine(const std::string& zip, const std::string& route, int count, const std::string& bundle,
                     bool sampled, const std::string& sequence)
{
    // The offsets below count from 0. Each replace keeps the line at 1026 characters only while
    // the new text is as long as the one it replaces: 5 for the ZIP, 4 for the route, 9 for the
    // sequence and 6 for the bundle. A text of another length would shift all later fields.
    std::string line(1026, ' ');
    line[0] = '?';
    line.replace(2, 6, "     7");
    line.replace(143, 5, zip);
    line.replace(149, 4, route);
    char six[8];
    std::snprintf(six, sizeof six, "%6d", count);
    // The count has to be right-aligned in exactly six characters, so values up to 999999 keep the
    // layout.
    line.replace(163, 6, six);
    for (std::size_t at : {170, 208, 215})
        line.replace(at, 6, "     0");
    line.replace(567, 6, "000012");
    line[671] = sampled ? 'T' : 'F';
    line.replace(676, 9, sequence);
    line.replace(965, 6, bundle);
    return line;
}

TEST(Ps3553Markers, ListNameAnswerAndDatesFillTheirMarkers)
{
    // The marker is replaced by a date computed from the one earlier in the text, and that date
    // may have a one-digit day. 10/30/2024 is 180 days after 05/3/2024.
    EXPECT_EQ(FillPs3553Marker("Processed 05/3/2024 valid until *11 end", "List", ""),
              "Processed 05/3/2024 valid until 10/30/2024 end");
    EXPECT_EQ(FillPs3553Marker("Date 01/15/2026 *12", "", ""), "Date 01/15/2026 01/15/2027");
    // 04/15/2026 is 90 days and also three calendar months after 01/15/2026, so this case fits
    // either way of counting.
    EXPECT_EQ(FillPs3553Marker("Date 01/15/2026 *13", "", ""), "Date 01/15/2026 04/15/2026");
    // A ten-character name overwrites the marker and the next eight characters.
    EXPECT_EQ(FillPs3553Marker("Name: *2abcdefghXYZ", "TenLetters", ""), "Name: TenLettersXYZ");
    // The answer overwrites the text in place: marker and dots take 8 characters, Smith covers 5
    // of them and 3 dots remain, so the bar keeps its column.
    EXPECT_EQ(FillPs3553Marker("Job: *6......|", "", "Smith"), "Job: Smith...|");
    EXPECT_EQ(FillPs3553Marker("no marker here", "x", "y"), "no marker here");
}

TEST(BundleRotations, GroupsOfEnoughLinesGetTheirMarks)
{
    // The filler puts an X in column 7, where the rotation mark goes, and the group code in
    // columns 15-20.
    const auto group = [](const char* code, int n) {
        TVxLines lines;
        for (int i = 0; i < n; ++i)
            lines.push_back("line  X       " + std::string(code) + " rest");
        return lines;
    };
    const auto marked = [](const TVxLines& lines) {
        std::string marks;
        // The length test keeps a line such as "short", with its five characters, from being read
        // at offset 6.
        for (const std::string& line : lines)
            marks += line.size() >= 7 && line[6] == 'R' ? 'R' : '.';
        return marks;
    };
    // Builds the expected picture from line numbers that count from 1, one character for each
    // line.
    const auto at = [](std::size_t size, std::initializer_list<std::size_t> marks) {
        std::string text(size, '.');
        for (std::size_t m : marks)
            text[m - 1] = 'R';
        return text;
    };
    TVxLines lines = group("000002", 4);
    const TVxLines twelve = group("000001", 12);
    lines.insert(lines.end(), twelve.begin(), twelve.end());
    lines.push_back("short");
    // The group of four is too small; the last line counts with the twelve:
    // d = 13 / 3 = 4, its 4th and 8th lines.
    MarkBundleRotations(lines, 5, 2, true);
    EXPECT_EQ(marked(lines), at(17, {8, 12}));
    // Without the answer every mark is cleared.
    MarkBundleRotations(lines, 5, 2, false);
    EXPECT_EQ(marked(lines), at(17, {}));

    TVxLines plain = group("000003", 12);
    MarkBundleRotations(plain, 5, 2, true);
    EXPECT_EQ(marked(plain), at(12, {4, 8}));
    // Six rotations still mark at most four lines: d = 35 / 7 = 5.
    TVxLines many = group("000003", 35);
    MarkBundleRotations(many, 5, 6, true);
    EXPECT_EQ(marked(many), at(35, {5, 10, 15, 20}));
}

TEST(Sampling, DetailKeysCountBundlesAndRoutes)
{
    // Only the first line of route C002 has the sampled flag, and that is enough to bring in the
    // whole route with its unflagged lines. C001 and C003 have no flagged line and give no key.
    const TVxLines lines {"0 flags", SortLine("10001", "C001", 7, "000100", false, "000000001"),
                          SortLine("10002", "C002", 10, "000101", true, "000000002"),
                          SortLine("10002", "C002", 10, "000101", false, "000000003"),
                          SortLine("10002", "C002", 5, "000102", false, "000000004"),
                          SortLine("10003", "C003", 4, "000103", false, "000000005"), "LASTZ"};
    const TVxLines keys = SamplingDetailKeys(lines);
    ASSERT_EQ(keys.size(), 2u);
    // Bundle 000101 has two lines of 10, so its count is 20, and the route has 10 + 10 + 5 = 25.
    // The 1 and 2 say that it is the first of two bundles. The sequence is that of the bundle's
    // first line.
    EXPECT_EQ(keys[0], "000000002 * 000012 * 000101 *     20 *     25 * 000102 *      1 *      2 * L 7    * 10002 * C002");
    // The second bundle repeats the route total of 25 but has its own count of 5 and its own first
    // sequence; 000102 stands in both keys as the bundle of the route's last line.
    EXPECT_EQ(keys[1], "000000004 * 000012 * 000102 *      5 *     25 * 000102 *      2 *      2 * L 7    * 10002 * C002");
}

TEST(Contingency, ReasonAndEscapedComment)
{
    TVxLines lines {"<a>", "<mln05e>old</mln05e>", "<mln05c>old comment</mln05c>"};
    // The first and third answers are both given here, yet a single reason is written. The old
    // texts between the tags are replaced, not extended.
    SetContingencyReason(lines, "x", "", "y", "Tom & <Jerry>");
    EXPECT_EQ(lines[1], "<mln05e>Delay</mln05e>");
    // The ampersand and the opening bracket are escaped while the closing bracket stays as typed.
    // The ampersand has to be escaped first, or the one in &lt; would be escaped again.
    EXPECT_EQ(lines[2], "<mln05c>Tom &amp; &lt;Jerry></mln05c>");
    SetContingencyReason(lines, "", "x", "", "");
    EXPECT_EQ(lines[1], "<mln05e>Mailer Error</mln05e>");
    // An empty comment clears the text of the previous call and leaves the tags standing.
    EXPECT_EQ(lines[2], "<mln05c></mln05c>");
}

// Gives each test empty archive and sampling tables, a fixed working date of 07/01/2026 and its
// own sort state, which the global GatherRun points to while the test runs.
class ArchivedPostalDataTest : public GatherConfigTest {
protected:
    void SetUp() override
    {
        GatherConfigTest::SetUp();
        Exec("delete from TBL_POSTAL_REP_ARCHIVE");
        Exec("delete from TBL_SMART_SAMPLING");
        SetWorkingDate(true, EncodeDate(2026, 7, 1));
        GatherRun.Engine = &engine_;
        GatherRun.State = &state_;
        state_.Silent = state_.NoMessages = true;
    }
    void TearDown() override
    {
        // The working date is set outside the fixture, so it has to be switched off here or it
        // would carry over to later tests.
        SetWorkingDate(false, 0);
        // state_ is destroyed with the fixture, so the global pointer must go back to the shared
        // object before that.
        GatherRun.State = &ReportSort;
        GatherConfigTest::TearDown();
    }
    // Reads the text by plain SQL, so that what was written is checked without ReadArchiveLines.
    // The row must exist, because the first result is taken without a test.
    static TVxLines Stored(std::int64_t id)
    {
        return LinesOfText(Column("select REPORT_DATA from TBL_POSTAL_REP_ARCHIVE where POSTAL_REP_ARCHIVE_ID = " +
                                  std::to_string(id))[0]);
    }
    // The column counts from 1, as in the statement layouts. A text that runs past the given
    // length makes the line longer.
    static std::string Line(std::size_t column, const std::string& text, std::size_t length = 160)
    {
        std::string line(length, ' ');
        line.replace(column - 1, text.size(), text);
        return line;
    }
    TReportSort state_;
};

// Archived texts are split and joined as the blob streams by: a CR LF cut
// by a segment's end, lines of many segments, bare LF endings, empty lines
// and a last line without an ending read as the whole text would be.
TEST_F(ArchivedPostalDataTest, LongArchivedTextsAreReadAndWrittenLineByLine)
{
    // The CR is byte 32768 and its LF byte 32769, so a cut after 32768 bytes separates them. The
    // run of c has exactly 32768 characters, and the two bare endings after the long b line give
    // two empty lines, for seven lines in all.
    const std::string raw = std::string(32767, 'a') + "\r\n" + std::string(70000, 'b') + "\n\r\n\nshort\r\n" +
                            std::string(32768, 'c') + "\r\nlast";
    const std::int64_t id = ArchiveRow("ZX", "PERINFO", {});
    {
        // The blob is written directly because the mixed line endings have to reach the database
        // unchanged. The block ends the query object before the row is read back.
        TVxFBQuery q(list_->dbcList, list_->ibtList);
        q.SetSQL("update TBL_POSTAL_REP_ARCHIVE set REPORT_DATA = :R where POSTAL_REP_ARCHIVE_ID = :ID");
        q.ParamByName("R").SetAsBlob(raw);
        q.ParamByName("ID").SetAsInt64(id);
        q.ExecQuery();
        q.Close();
    }
    TVxLines lines = ReadArchiveLines(id);
    EXPECT_EQ(lines, LinesOfText(raw));
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0].size(), 32767u);
    EXPECT_EQ(lines[6], "last");

    // The last line is asked for once the lines are written; it may sort
    // them without changing what was written.
    const std::string written = TextOfLines(lines);
    WriteArchiveLines(id, lines, [&] {
        std::sort(lines.begin(), lines.end());
        return std::string("JobID 1");
    });
    EXPECT_EQ(Column("select REPORT_DATA from TBL_POSTAL_REP_ARCHIVE where POSTAL_REP_ARCHIVE_ID = " +
                     std::to_string(id))[0],
              written + "JobID 1\r\n");
    // An empty text from the callback adds no line, while an empty line in the list itself is
    // kept.
    WriteArchiveLines(id, {"one", ""}, [] { return std::string(); });
    EXPECT_EQ(Stored(id), (TVxLines {"one", ""}));
    // A row archived without lines reads as no lines at all, not as one empty line.
    EXPECT_EQ(ReadArchiveLines(ArchiveRow("ZX", "PERINFO", {})), TVxLines());
}

TEST_F(ArchivedPostalDataTest, JobInfoRowsOfASentAndAnUnsentMailing)
{
    Define("<Sort><Field Name=\"Jobid_sort\"/></Sort>");
    state_.CloseDate = EncodeDate(2026, 7, 1);
    // The close writes the issue date in columns 25-34 and the mailing date in 85-94.
    std::string line3 = Line(25, "07/01/2026");
    // Offset 84 is column 85. These are the two date ranges, 25-34 and 85-94, that
    // RebuildPeriodicalInfoLine also keeps from the stored line.
    line3.replace(84, 10, "07/03/2026");
    const std::string xmlmail = "XMLMAIL JOB-0001             GROUP-77            x";
    ArchiveRow("ZX", "PERSTATS", {"0", Line(120, "Weekly Herald"), line3, "?", xmlmail});
    std::uint8_t result = 0;
    GatherMailingJobInfo(result);
    EXPECT_EQ(result, 0);
    // The exact comparison covers the order too: the entries are read by SORT_ID, and a row with a
    // single blank stands between them.
    EXPECT_EQ(Column("select SORT_KEY from TBL_SORT order by SORT_ID"),
              (std::vector<std::string> {"List Name: Weekly Herald", " ", "Close Issue Date: 07/01/2026", " ",
                                         "Mailing Date: 07/03/2026", " ", "Job ID: JOB-0001", " ",
                                         "Mailer Group ID: GROUP-77"}));

    // The first mailing is removed so that the Marketing Mail row is the only candidate. The
    // second exact comparison also shows that no sort rows of the first call remain.
    Exec("delete from TBL_POSTAL_REP_ARCHIVE");
    // A Marketing Mail row has its mailing date in column 87 and gives no issue date line. An
    // XMLMAIL line filled with x counts as not sent.
    ArchiveRow("ZY", "STDSTATS", {"0", Line(120, "Shopper"), Line(87, "07/02/2026"), "XMLMAIL " + std::string(40, 'x')});
    GatherMailingJobInfo(result);
    EXPECT_EQ(Column("select SORT_KEY from TBL_SORT order by SORT_ID"),
              (std::vector<std::string> {"List Name: Shopper", " ", "Mailing Date: 07/02/2026", " ",
                                         "This mailing has not been sent to the USPS via Edoc."}));
}

// Run from the report list (no close date chosen) the Job ID report shows
// the newest mailing; a chosen date still shows that date's mailing.
TEST_F(ArchivedPostalDataTest, JobInfoWithoutAChosenDateShowsTheNewestMailing)
{
    Define("<Sort><Field Name=\"Jobid_sort\"/></Sort>");
    const std::int64_t older = ArchiveRow("ZX", "PERSTATS", {"0", Line(120, "Older Issue"), Line(25, "06/01/2026")});
    // The row is moved back a month by hand, so the two mailings differ in close date and not only
    // in their order of insertion.
    Exec("update TBL_POSTAL_REP_ARCHIVE set CLOSE_DATE = '2026-06-01' where POSTAL_REP_ARCHIVE_ID = " +
         std::to_string(older));
    ArchiveRow("ZY", "STDSTATS", {"0", Line(120, "Newest Mailing"), Line(87, "07/01/2026")});
    std::uint8_t result = 0;
    // A close date of 0 means that none was chosen. The two mailings are of different row types,
    // so the newest one has to be found across both.
    const std::pair<TDateTime, const char*> cases[] = {{0, "Newest Mailing"}, {EncodeDate(2026, 6, 1), "Older Issue"}};
    for (const auto& [chosen, name] : cases) {
        state_.CloseDate = chosen;
        GatherMailingJobInfo(result);
        EXPECT_EQ(result, 0);
        const std::vector<std::string> keys = Column("select SORT_KEY from TBL_SORT order by SORT_ID");
        ASSERT_FALSE(keys.empty());
        EXPECT_EQ(keys[0], std::string("List Name: ") + name);
    }
}

TEST_F(ArchivedPostalDataTest, ContingencyReasonIsWrittenIntoThePrintedRow)
{
    Define("<Sort><Field Name=\"Contengency_sor\"/></Sort>");
    const std::int64_t id = ArchiveRow("3T", "CONTINGENCY", {"<x>", "<mln05e></mln05e>", "<mln05c>-</mln05c>"});
    // The row to be rewritten is taken from the engine, so its number has to be set before the
    // call.
    engine_.CurrentArchiveRowID = static_cast<int>(id);
    SetReportAnswer(1, "Y");
    SetReportAnswer(4, "Outage at 5 & 6");
    // The result starts at 27, the value other tests expect when there is nothing to print, so the
    // 0 below proves that the call sets it.
    std::uint8_t result = 27;
    MarkContingencyReasons(result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Stored(id), (TVxLines {"<x>", "<mln05e>PostalOne! Outage</mln05e>",
                                     "<mln05c>Outage at 5 &amp; 6</mln05c>"}));
}

TEST_F(ArchivedPostalDataTest, SampledRoutesOfTheClose)
{
    Define("<Sort><Field Name=\"Sampling\"/></Sort>");
    entry_.AlphaReportID = "1I";
    ArchiveRow("ZX", "PERSTATS",
            {"0", SortLine("10002", "C002", 10, "000101", true, "000000002"),
             SortLine("10002", "C002", 5, "000102", false, "000000004"),
             SortLine("10003", "C003", 4, "000103", false, "000000005"), "LASTZ"});
    // More rows than any fixed page: every one is looked up.
    for (int i = 1; i <= 200; ++i)
        Exec("insert into TBL_SMART_SAMPLING (SMART_SAMPLING_ID, ZIP_5, CARRT) values (" + std::to_string(i) + ", '" +
             (i == 200 ? "10003" : "10009") + "', 'C00" + (i == 200 ? "3" : "9") + "')");
    // Route C002 is stored after the 200 others and is also flagged in the close, while C003 is
    // found through table row 200 alone.
    Exec("insert into TBL_SMART_SAMPLING (SMART_SAMPLING_ID, ZIP_5, CARRT) values (201, '10002', 'C002')");
    SetReportAnswer(1, "Y");
    const TRun summary = Gather();
    EXPECT_EQ(summary.Result, 0);
    EXPECT_EQ(summary.Source, 23);
    // The summary has one key for each route, with the sequence of the route's first line. C002
    // therefore appears once although it has two bundles.
    EXPECT_EQ(Gathered("SORT_KEY"), (std::vector<std::string> {"000000002", "000000005"}));
    // Each key also holds the number of its sampling row, which shows that the lookup went as far
    // as rows 200 and 201.
    EXPECT_EQ(Gathered("AGENT_REC_ID"), (std::vector<std::string> {"201", "200"}));

    // The second answer changes the run from routes to bundles. Both keys now belong to the
    // flagged route C002, and C003 drops out.
    SetReportAnswer(2, "Y");
    const TRun detail = Gather();
    EXPECT_EQ(detail.Result, 0);
    const std::vector<std::string> keys = Gathered("SORT_KEY");
    ASSERT_EQ(keys.size(), 2u);
    // Bundle 000101 has 10 and the route 10 + 5 = 15. The 46 characters end just after the route
    // total.
    EXPECT_EQ(keys[0].substr(0, 46), "000000002 * 000012 * 000101 *     10 *     15 ");

    // Printed on a later day, the run still reads the close it was started for...
    engine_.ArchiveCloseDate = EncodeDate(2026, 7, 1);
    // The working date now lies a month after the close, so the same keys can only come from
    // ArchiveCloseDate taking precedence.
    SetWorkingDate(true, EncodeDate(2026, 8, 1));
    const TRun later = Gather();
    EXPECT_EQ(later.Result, 0);
    EXPECT_EQ(Gathered("SORT_KEY"), keys);
    // ...and a report date without an archived close has nothing to print.
    engine_.ArchiveCloseDate = EncodeDate(2026, 7, 8);
    EXPECT_EQ(Gather().Result, 27);
}

TEST_F(ArchivedPostalDataTest, RotationMarksAreStoredInThePrintedRow)
{
    Define("<Sort><Field Name=\"3541_sort\"/></Sort>");
    // With one rotation, the four lines and the closing line give d = 5 / 2 = 2, so the second
    // line is marked. The old mark on the first line has to disappear.
    SetKey("List.PostalSort.Periodical.Rotate.SmallestBundleSize", TVxVariant(2));
    SetKey("List.PostalSort.Periodical.Rotate.NumberOfRotations", TVxVariant(1));
    const std::int64_t id = ArchiveRow("36", "PERBUNDLES", {"a     R       000001", "b             000001",
                                                         "c             000001", "d             000001", "end"});
    engine_.CurrentArchiveRowID = static_cast<int>(id);
    SetReportAnswer(6, "Y");
    EXPECT_EQ(Gather().Result, 0);
    EXPECT_EQ(Stored(id), (TVxLines {"a             000001", "b     R       000001", "c             000001",
                                     "d             000001", "end"}));
}

TEST_F(ArchivedPostalDataTest, Ps3553TextOfTheNewestClose)
{
    Define("<Sort><Field Name=\"3553_report\"/></Sort>");
    // Folder and extension are dropped from the file name. Weekly then covers 6 of the 8
    // characters of marker and dots, which leaves two dots.
    engine_.ListFileName = "/lists/Weekly.zcl";
    ArchiveRow("3K", "USPS3553", {"List *2......", "Valid 05/3/2024 to *11"});
    EXPECT_EQ(Gather().Result, 0);
    // This has to stop the test when no text was delivered, because the next line dereferences the
    // pointer.
    ASSERT_TRUE(engine_.FormDataLines);
    EXPECT_EQ(*engine_.FormDataLines, (TVxLines {"List Weekly..", "Valid 05/3/2024 to 10/30/2024"}));
}

}  // namespace
