// End to end on the Cairo page engine with the generated bar-code fonts:
// bars drawn from the font texts, a report and a sheet of address labels
// printed to "file:" PDFs, rendered with pdftoppm for a look.
#include "PdfTools.h"
#include "printengine/core/GDIPageEngine.h"
#include "printengine/core/IntelligentMailBarcode.h"
#include "printengine/core/PrintEngine.h"
#include "testsupport/VxTempFolder.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {
const std::string fontFolder = std::string(VX_PROGRAM_DIR) + "/fonts";
// Lies beside the program folder and outside the temporary ones, so the images remain after the
// tests have removed their PDFs.
const fs::path lookFolder = fs::path(VX_PROGRAM_DIR).parent_path() / "test-output";

std::unique_ptr<PrintEngine> engineWithFonts(const std::string& pdf)
{
    auto pe = std::make_unique<PrintEngine>();
    // Has to come before selectPrinter, which creates the page engine; after that the font
    // directory is refused.
    pe->setFontDirectory(fontFolder);
    EXPECT_EQ(pe->selectPrinter("gdi", "file:" + pdf), 0);
    return pe;
}

// Separate dark runs along one row of dots between x0 and x1.
int barsOnRow(const PageImage& page, int y, int x0, int x1)
{
    int bars = 0;
    // Starts as false, so a bar already dark at x0 still counts as one.
    bool inBar = false;
    for (int x = x0; x < x1; ++x) {
        const bool dark = page.dark(x, y);
        if (dark && !inBar)
            ++bars;
        inBar = dark;
    }
    return bars;
}

// Bars in a symbol differ in height, and a row through the tall ones alone counts too few. The
// largest count over the box comes from a row that crosses them all. Text inside the box makes
// dark runs too, so the box has to be chosen with that in mind.
int mostBars(const PageImage& page, int x0, int y0, int x1, int y1)
{
    int most = 0;
    for (int y = y0; y < y1; ++y)
        most = std::max(most, barsOnRow(page, y, x0, x1));
    return most;
}

void keepForALook(const std::string& pdf, const std::string& name)
{
    fs::create_directories(lookFolder);
    // With -singlefile pdftoppm writes just the first page and adds no page number to the file
    // name.
    runCommand("pdftoppm -r 150 -png -singlefile '" + pdf + "' '" + (lookFolder / name).string() + "'");
}
}  // namespace

TEST(PrintedOutput, BarcodeFacesDrawTheirBars)
{
    VxTempFolder dir;
    auto pe = engineWithFonts(dir.File("bars.pdf"));
    PageEngine& e = *pe->pageEngine();
    e.beginPage();
    e.setFont("Postnet", points(12));
    e.placePostnet(Point(1, 10, UNIT_IN), "12345");  // "(123455)": 6 digits of 5 bars and 2 frame bars
    e.setFont("Planet", points(12));
    // Eleven digits are given, and the expected 2 + 12 * 5 bars include a twelfth, the check
    // digit.
    e.placePlanet(Point(1, 9, UNIT_IN), "12345678901");
    e.setFont("usps4cb", points(16));
    // The text has 31 digits, 20 for tracking and 11 for routing, and encodes to 65 bars.
    e.placeUsps4cb(Point(1, 8, UNIT_IN), encodeIntelligentMail("0123456709498765432101234567891"));
    e.setFont("I2of5", inches(0.72));
    e.placeI2of5(Point(1, 7, UNIT_IN), "123456");
    e.endPage();

    // 5100 x 6600 dots are 8.5 x 11 inches at 600 dots per inch. The cast to a reference throws if
    // another kind of page engine was selected.
    PageImage page(dynamic_cast<GDIPageEngine&>(e), 1, 5100, 6600);
    // y = 10 inches lies 1 inch below the top edge, which is row 600, and x = 1 inch is column
    // 600. The box starts 50 dots before both. Six digits of 5 bars and 2 frame bars make 32.
    EXPECT_EQ(mostBars(page, 550, 550, 4000, 700), 32);
    EXPECT_EQ(mostBars(page, 550, 1150, 4000, 1300), 2 + 12 * 5);
    EXPECT_EQ(mostBars(page, 550, 1750, 4500, 1900), 65);
    // Interleaved 2 of 5: start (2 bars), three pairs of 5 bars, stop (2 bars).
    EXPECT_EQ(mostBars(page, 550, 2350, 4500, 2800), 19);
}

TEST(PrintedOutput, FixedReportPrintsWithFooterAndPageNumbers)
{
    VxTempFolder dir;
    auto pe = engineWithFonts(dir.File("report.pdf"));
    pe->setPageMargins(0.5, 0.5, 0.5, 0.5);
    // Selects the fixed layout. This, the header, the footer and the tabs are set before
    // createReportEngine builds the report from them.
    pe->setRowAndColumnCounts(60, 80);
    // %p is replaced by the page number, which is why the text of the PDF is searched for "Page
    // 2".
    pe->createHeader(true, "Subscriber list", "", "Page %p", true);
    pe->createFooter(true, "", "End of page %p", "", false);
    pe->setTabs(1.5, 6, 1.5);
    pe->createReportEngine();
    for (int i = 1; i <= 100; ++i)
        pe->addReportLine("Line " + std::to_string(i) + "\tsubscriber\t" + std::to_string(1000 + i));
    // Finishes the last page. The PDF is examined only after printDoc, which writes it.
    pe->endDoc();
    EXPECT_EQ(pe->getPageCount(), 2);
    pe->printDoc();
    EXPECT_EQ(pdfInfo(dir.File("report.pdf"), "Pages"), "2");
    const std::string text = pdfText(dir.File("report.pdf"));
    EXPECT_NE(text.find("End of page 2"), std::string::npos);
    EXPECT_NE(text.find("Line 56"), std::string::npos);
    EXPECT_NE(text.find("Page 2"), std::string::npos);
    keepForALook(dir.File("report.pdf"), "report-page1");
}

TEST(PrintedOutput, ThirtyAddressLabelsWithIntelligentMailBars)
{
    VxTempFolder dir;
    auto pe = engineWithFonts(dir.File("labels.pdf"));
    pe->setPageMargins(0.5, 0.5, 0.1875, 0.1875);
    pe->setLabelSize(2.625, 1);
    // Spacing is the distance from one label's start to the next. Three columns take 2 * 2.75 +
    // 2.625 = 8.125 inches, exactly what the side margins leave of 8.5, and ten rows of 1 inch
    // fill the 10 inches between top and bottom: 30 labels on one page.
    pe->setLabelSpacing(2.75, 1);
    pe->setLabelMargins(0.06, 0.04, 0.12, 0.08);
    pe->createLabelEngine(across);
    for (int i = 1; i <= 30; ++i) {
        char tracking[32];
        // Eleven fixed digits and nine padded ones give the 20 tracking digits, for i = 1
        // "00270123456000200001". The 11 routing digits are added in the last slot.
        std::snprintf(tracking, sizeof tracking, "00270123456%09d", 200000 + i);
        const std::string lines[10] = {"",
                                       "Subscriber " + std::to_string(i),
                                       std::to_string(100 + i) + " Main Street",
                                       "Springfield IL 62701-1234",
                                       "", "", "", "", "",
                                       std::string(tracking) + "62701123401"};
        pe->addAddressLabel(lines, false);
    }
    pe->noMoreLabels();
    EXPECT_EQ(pe->getPageCount(), 1);
    // The page is kept as its texts and bar letters, a few kilobytes, so a
    // job's memory does not grow by a recording surface a page.
    const size_t recorded = dynamic_cast<GDIPageEngine&>(*pe->pageEngine()).recordedBytes();
    // Thirty labels with 65 bar letters each need more than 1950 bytes, so a smaller figure would
    // mean that bars were not recorded.
    EXPECT_GT(recorded, 30u * 65);
    EXPECT_LT(recorded, 12u * 1024);

    pe->printDoc();
    EXPECT_EQ(pdfInfo(dir.File("labels.pdf"), "Pages"), "1");
    const std::string text = pdfText(dir.File("labels.pdf"));
    // Address lines are printed in capitals, so the search text differs in case from the input.
    EXPECT_NE(text.find("SUBSCRIBER 30"), std::string::npos);
    EXPECT_NE(text.find("130 MAIN STREET"), std::string::npos);
    keepForALook(dir.File("labels.pdf"), "address-labels");
    EXPECT_TRUE(fs::exists(lookFolder / "address-labels.png"));
}

TEST(PrintedOutput, IntelligentMailLineOnAWideLabelHas65Bars)
{
    VxTempFolder dir;
    auto pe = engineWithFonts(dir.File("wide-labels.pdf"));
    pe->setLabelSize(4, 1.5);
    pe->createLabelEngine(across);
    const std::string lines[10] = {"", "Subscriber", "1 Main Street", "Springfield IL 62701-1234", "", "", "", "",
                                   "", "0027012345620000100162701123401"};
    pe->addAddressLabel(lines, false);
    pe->noMoreLabels();
    PageImage page(dynamic_cast<GDIPageEngine&>(*pe->pageEngine()), 1, 5100, 6600);
    // The box is the first label, 4 x 1.5 inches at 600 dots per inch. It covers the address lines
    // as well, so the check relies on rows of text having no more than 65 dark runs.
    EXPECT_EQ(mostBars(page, 0, 0, 2400, 900), 65);
}

TEST(PrintedOutput, TrayLabelWithZebraStripesPrints)
{
    VxTempFolder dir;
    auto pe = engineWithFonts(dir.File("tray.pdf"));
    // The sheet is made the same size as the label, so one label fills a page.
    pe->setPageSize(4, 2);
    pe->setLabelSize(4, 2);
    pe->createLabelEngine(across);
    const std::string six[6] = {"12345678", "PER FLTS 5D", "SPRINGFIELD IL 627", "5D", "ORIGIN 60601", "62701"};
    pe->addTrayLabel(six, true, false);
    pe->noMoreLabels();
    pe->printDoc();
    // One label per sheet: a first page with one space, the label on the next.
    EXPECT_EQ(pdfInfo(dir.File("tray.pdf"), "Pages"), "2");
    // 4 x 2 inches at 72 points per inch are 288 x 144. Thirteen characters cover just that text
    // and cut off a paper name that pdfinfo may add.
    EXPECT_EQ(pdfInfo(dir.File("tray.pdf"), "Page size").substr(0, 13), "288 x 144 pts");
    EXPECT_NE(pdfText(dir.File("tray.pdf")).find("62701"), std::string::npos);
    // Renders page 2, where the label is; keepForALook would have taken the first page.
    runCommand("pdftoppm -r 150 -png -f 2 -singlefile '" + dir.File("tray.pdf") + "' '" +
               (lookFolder / "tray-label").string() + "'");
}
