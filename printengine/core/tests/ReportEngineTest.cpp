// Report pages on the recording page engine: breaks, headers and footers,
// page-number texts, tab stops, headings and snaking columns.
#include "RawSeam.h"
#include "RecordingPageEngine.h"
#include "printengine/core/PrintEngine.h"
#include "testsupport/VxTempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {
// An engine object on the recording page engine, letter paper with half-inch margins.
struct ReportJob {
    // Members are destroyed in reverse order, so the engine goes first, then the folder holding
    // its output file, and the raw-output support is removed last. The output path also needs the
    // folder to exist before it.
    RawSeam seam;
    VxTempFolder tmp;
    std::string out = tmp.File("out");
    PrintEngine pe;
    ReportJob()
    {
        // The driver names must be collected before selectPrinter: a raw driver such as "Zebra"
        // cannot be selected until its finder exists.
        pe.getAllPrinterNames("drivers");
        pe.setPageMargins(0.5, 0.5, 0.5, 0.5);
        pe.selectPrinter("Zebra", out);
    }
    // The unchecked cast holds because "Zebra" is a raw driver, and the seam's factory builds a
    // RecordingPageEngine for raw output.
    RecordingPageEngine& page() { return static_cast<RecordingPageEngine&>(*pe.pageEngine()); }
    std::vector<std::string> textsOnPage(size_t n) { return page().pageTexts().at(n - 1); }
};

const double eps = 1e-5;  // the recorder writes six significant digits
}  // namespace

// The number in "%3p" is a minimum width filled with blanks: page 7 gives "  7", while "%1p" does
// not shorten 12. Unknown sequences and a lone percent sign at the end stay as written, and
// expansion goes on after them, so "%2x%p" on page 4 gives "%2x4".
TEST(HeaderFooter, PageNumberSequences)
{
    struct Case {
        const char* text;
        unsigned page;
        const char* expanded;
    } cases[] = {
        {"Page %p", 3, "Page 3"}, {"%3p", 7, "  7"},   {"%1p", 12, "12"},    {"100%%", 1, "100%"},
        {"%x", 1, "%x"},          {"50%", 1, "50%"},   {"%5", 1, "%5"},      {"%2x%p", 4, "%2x4"},
        {"%p of %p", 2, "2 of 2"}, {"", 1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HeaderFooter::expandText(c.text, c.page), c.expanded) << c.text;
    EXPECT_FALSE(HeaderFooter(0, true, "", "", "", true).hasRule());  // absent: no rule either
}

TEST(TabStops, GridAndNextStop)
{
    // The end position is itself a stop: 0.5, 1.0, 1.5 and 2.0.
    const TabStops grid(inches(0.5), inches(2.0), inches(0.5));
    ASSERT_EQ(grid.stops().size(), 4u);
    EXPECT_EQ(grid.stops()[3], inches(2.0));
    // The next stop lies strictly beyond the position, so 1.0 gives 1.5 although 1.0 is a stop.
    // Past the last stop the position comes back unchanged.
    EXPECT_EQ(grid.nextTab(inches(1.0)), inches(1.5));
    EXPECT_EQ(grid.nextTab(inches(2.0)), inches(2.0));
    // A non-positive interval ends at once with the first stop.
    EXPECT_EQ(TabStops(inches(1), inches(3), inches(0)).stops().size(), 1u);
    EXPECT_EQ(TabStops(inches(1), inches(3), inches(-1)).stops().size(), 1u);
    // The start is checked against the end before the first stop is added, so a grid starting
    // beyond its end is empty.
    EXPECT_EQ(TabStops(inches(4), inches(3), inches(0)).stops().size(), 0u);
}

TEST(ReportEngine, FixedLayoutWithFooterKeeps58BodyLinesOfSixty)
{
    ReportJob job;
    job.pe.setRowAndColumnCounts(60, 80);
    job.pe.createFooter(true, "", "Page %p", "", false);
    job.pe.createReportEngine();
    // Recording font: 80 "M" are 48 x size pt wide; 540 pt take 11 pt.
    EXPECT_EQ(job.pe.reportEngine()->fontSize(), points(11));
    // Row height comes from the page, not the font: 11 inches less two half-inch margins, less
    // 0.001, over 60 rows is about 0.16665 inch. The font's own line would be 1.2 x 11 = 13.2 pt,
    // about 0.183 inch.
    EXPECT_NEAR(job.pe.reportEngine()->lineHeight().in(UNIT_IN), (10 - 0.001) / 60, eps);
    // The breaks write nothing to the program's standard output.
    testing::internal::CaptureStdout();
    // The footer takes two of the 60 rows, so 120 lines split into 58, 58 and 4.
    for (int i = 1; i <= 120; ++i)
        job.pe.addReportLine("line " + std::to_string(i));
    job.pe.endDoc();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    const auto pages = job.page().pageTexts();
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0].size(), 59u);  // 58 body lines and the footer
    EXPECT_EQ(pages[0][57], "line 58");
    EXPECT_EQ(pages[0][58], "Page 1");
    EXPECT_EQ(pages[1][0], "line 59");
    // Page 3 holds only four body lines, so its footer comes from endDoc and not from a full page.
    EXPECT_EQ(pages[2].back(), "Page 3");
    EXPECT_EQ(job.page().callsStartingWith("endDevicePage").size(), 3u);
}

TEST(ReportEngine, HeaderLeftOutOnPageOneStillTakesTwoLines)
{
    ReportJob job;
    job.pe.setRowAndColumnCounts(10, 40);
    job.pe.createHeader(false, "Left", "", "%3p", false);
    job.pe.createReportEngine();
    // Sets the number of the first page, which then counts on: the second page shows "  7".
    job.pe.setPageNumber(6);
    // Ten rows less two for the header leave eight, so the ninth line opens a second page.
    for (int i = 1; i <= 9; ++i)
        job.pe.addReportLine("r" + std::to_string(i));
    job.pe.endDoc();
    const double L = job.pe.reportEngine()->lineHeight().in(UNIT_IN);
    const auto first = job.page().callsStartingWith("text ");
    // Page 6 is not page 1: the header shows, right text "  6".
    EXPECT_EQ(first[0].substr(first[0].find('|') + 1), "Left");
    EXPECT_EQ(first[1].substr(first[1].find('|') + 1), "  6");
    // Heights are measured from the bottom edge: 11 inches less the top margin is 10.5, and the
    // first body line sits two line heights below that.
    EXPECT_NEAR(RecordingPageEngine::where(first[2]).second, 10.5 - 2 * L, eps);
    const auto pages = job.page().pageTexts();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].size(), 2u + 8u);  // header texts and rows 3..10
    EXPECT_EQ(pages[1][1], "  7");

    // A new job starts at page 1, where the false passed to createHeader suppresses the header.
    ReportJob firstPage;
    firstPage.pe.setRowAndColumnCounts(10, 40);
    firstPage.pe.createHeader(false, "Left", "", "", false);
    firstPage.pe.createReportEngine();
    firstPage.pe.addReportLine("body");
    // No endDoc is needed here, because addReportLine draws its text at once.
    const auto body = firstPage.page().callsStartingWith("text ");
    ASSERT_EQ(body.size(), 1u);  // no header on page 1 ...
    // L was read from the first job; it fits this one because rows, columns and margins are the
    // same.
    EXPECT_NEAR(RecordingPageEngine::where(body[0]).second, 10.5 - 2 * L, eps);  // ... but its lines stay blank
}

TEST(ReportEngine, TabsMoveToTheNextStopFromTheColumnEdge)
{
    ReportJob job;
    job.pe.setFontFaceAndSize("Mono", 10);
    job.pe.createReportEngine();
    job.pe.addTab(1);
    job.pe.addTab(2);
    // Each piece between tabs becomes its own text call, so two such lines record six.
    job.pe.addReportLine("A\tB\tC");
    job.pe.clearAllTabs();
    job.pe.addTab(1);
    job.pe.addReportLine("A\tB\tC");
    const auto texts = job.page().callsStartingWith("text ");
    ASSERT_EQ(texts.size(), 6u);
    // Stops count from the column edge, not the paper edge: with a 0.5 inch margin, stops 1 and 2
    // land at 1.5 and 2.5.
    EXPECT_NEAR(RecordingPageEngine::where(texts[0]).first, 0.5, eps);
    EXPECT_NEAR(RecordingPageEngine::where(texts[1]).first, 1.5, eps);
    EXPECT_NEAR(RecordingPageEngine::where(texts[2]).first, 2.5, eps);
    // Only the stop at 1 in: C follows B directly (B is 6 pt wide).
    EXPECT_NEAR(RecordingPageEngine::where(texts[5]).first, 1.5 + 6.0 / 72, eps);
}

TEST(ReportEngine, HeadingsRepeatWithTheTabsOfTheirBlock)
{
    ReportJob job;
    job.pe.setFontFaceAndSize("Mono", 10);
    job.pe.createReportEngine();
    job.pe.addTab(1);
    job.pe.addHeadingLine("H\tX");
    job.pe.addReportLine("r1");
    // Replaces the stop after the heading was added. The repeated heading must still use stop 1,
    // while later body lines would use stop 3.
    job.pe.clearAllTabs();
    job.pe.addTab(3);
    job.pe.endSnakingColumnOrPage();  // one column: ends the page
    job.pe.addReportLine("r2");
    const auto pages = job.page().pageTexts();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[1], (std::vector<std::string>{"H", "X", "r2"}));
    const auto texts = job.page().callsStartingWith("text ");
    // The recorded texts are H, X, r1, H, X, r2, so entry 4 is the X repeated on page 2. With the
    // new stop it would be at 3.5.
    EXPECT_NEAR(RecordingPageEngine::where(texts[4]).first, 1.5, eps);  // X at the old stop
}

TEST(ReportEngine, ThreeSnakingColumnsWithAQuarterInchGutter)
{
    ReportJob job;
    job.pe.setFontFaceAndSize("Mono", 10);
    job.pe.setSnakingColumns(3, 0.25);
    job.pe.createReportEngine();
    // Three columns have two gutters between them: (7.5 - 2 x 0.25) / 3 is about 2.3333 inches.
    // The columns therefore start at 0.5, 3.0833 and 5.6667.
    const double width = (7.5 - 0.5) / 3;
    EXPECT_NEAR(job.pe.reportEngine()->columnWidth().in(UNIT_IN), width, eps);
    testing::internal::CaptureStdout();
    job.pe.addReportLine("c1");
    job.pe.endSnakingColumnOrPage();
    job.pe.addReportLine("c2");
    job.pe.endSnakingColumnOrPage();
    job.pe.addReportLine("c3");
    job.pe.endSnakingColumnOrPage();  // last column: the page ends
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // nor do the column breaks
    const auto texts = job.page().callsStartingWith("text ");
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_NEAR(RecordingPageEngine::where(texts[1]).first, 0.5 + (width + 0.25), eps);
    EXPECT_NEAR(RecordingPageEngine::where(texts[2]).first, 0.5 + 2 * (width + 0.25), eps);
    EXPECT_NEAR(RecordingPageEngine::where(texts[2]).second, 10.5, eps);  // each column starts at the top
    // The first two breaks only move to the next column; just the third, in the last column, ends
    // the page.
    EXPECT_EQ(job.page().callsStartingWith("endDevicePage").size(), 1u);
}

TEST(ReportEngine, FooterEndingInPercentIsPrintedAndDrawnOnceAtEndDoc)
{
    ReportJob job;
    job.pe.setFontFaceAndSize("Mono", 10);
    job.pe.createFooter(true, "Done 100%", "", "", true);
    job.pe.createReportEngine();
    job.pe.addReportLine("only line");
    job.pe.endDoc();
    const auto pages = job.page().pageTexts();
    ASSERT_EQ(pages.size(), 1u);
    // A page engine without rules draws the rule as dashes.
    EXPECT_EQ(pages[0].back(), "Done 100%");
    // endDoc closes the part-filled page exactly once, so the footer is not repeated on an extra
    // page.
    EXPECT_EQ(job.page().callsStartingWith("endDevicePage").size(), 1u);
    EXPECT_FALSE(job.page().isDocumentOpen());
}

TEST(ReportEngine, FontLayoutAlignedLinesForTheFoFrontEnd)
{
    ReportJob job;
    job.pe.setFontFaceAndSize("Mono", 12);
    job.pe.createReportEngine();
    job.pe.addAlignedLine("right", "right");
    job.pe.addAlignedLine("mid", "center");
    const auto texts = job.page().callsStartingWith("text ");
    ASSERT_EQ(texts.size(), 2u);
    // Right alignment is recorded as 2 and anchored at the right margin, 8.5 - 0.5 = 8 inches.
    EXPECT_EQ(texts[0], "text 8,10.5 a2|right");
    // Centre is 1, anchored at 8.5 / 2 = 4.25. The line step is the font size, 12 pt or 1/6 inch,
    // so 10.5 becomes 10.3333, not the 10.3 that the recorder's 14.4 pt line would give.
    EXPECT_EQ(texts[1], "text 4.25,10.3333 a1|mid");
}

TEST(ReportEngine, EmptyHeaderWithRuleDrawsNothingAndReservesNoLines)
{
    ReportJob job;
    job.pe.setFontFaceAndSize("Mono", 10);
    job.pe.createHeader(true, "", "", "", true);
    job.pe.createReportEngine();
    job.pe.addReportLine("first");
    const auto calls = job.page().callsStartingWith("text ");
    ASSERT_EQ(calls.size(), 1u);
    // A header that took its two lines would push this text below 10.5. The single text call also
    // rules out a rule drawn as dashes.
    EXPECT_EQ(calls[0], "text 0.5,10.5 a0|first");
    EXPECT_TRUE(job.page().callsStartingWith("box ").empty());
}
