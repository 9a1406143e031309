// The Cairo page engine end to end: pages recorded in printer dots, printed
// as PDF to "file:" printers and checked with poppler-utils, previewed into
// an image, and its pen strokes, text placement and underlays looked at dot
// by dot.
#include "PdfTools.h"
#include "printengine/core/CupsPrinters.h"
#include "printengine/core/EngineFonts.h"
#include "printengine/core/GDIPageEngine.h"
#include "printengine/core/PrintEngine.h"
#include "testsupport/VxTempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace {
// A document of `pages` pages with "Page n" near the top-left of each.
void layOutPages(PrintEngine& pe, int pages, const std::string& label = "Page")
{
    PageEngine& e = *pe.pageEngine();
    const double top = pe.pageRectangle().size().height.in(UNIT_IN) - 1;
    for (int p = 1; p <= pages; ++p) {
        e.beginPage();
        e.setFont("Courier", points(12));
        e.placeText(Point(1, top, UNIT_IN), label + " " + std::to_string(p));
        e.endPage();
    }
    pe.endDoc();
}

std::unique_ptr<PrintEngine> fileEngine(const std::string& pdf, double width = 8.5, double height = 11)
{
    auto pe = std::make_unique<PrintEngine>();
    pe->pageRectangle().setSize(Dimension(width, height, UNIT_IN));
    EXPECT_EQ(pe->selectPrinter("gdi", "file:" + pdf), 0);
    return pe;
}

GDIPageEngine& gdi(PrintEngine& pe) { return dynamic_cast<GDIPageEngine&>(*pe.pageEngine()); }
}  // namespace

TEST(GDIPageEngine, LetterAndLandscapeDocumentsPrintAsPdfFiles)
{
    VxTempFolder dir;
    {
        auto pe = fileEngine(dir.File("letter.pdf"));
        layOutPages(*pe, 3);
        EXPECT_EQ(pe->printDoc(), 0);
    }
    {
        auto pe = fileEngine(dir.File("wide.pdf"), 11, 8.5);
        layOutPages(*pe, 2, "Wide");
        EXPECT_EQ(pe->printDoc(), 0);
        EXPECT_TRUE(gdi(*pe).printerSetups().at(0).landscape);
    }
    EXPECT_EQ(pdfInfo(dir.File("letter.pdf"), "Pages"), "3");
    EXPECT_EQ(pdfInfo(dir.File("letter.pdf"), "Page size").substr(0, 14), "612 x 792 pts ");
    EXPECT_EQ(pdfInfo(dir.File("wide.pdf"), "Pages"), "2");
    EXPECT_EQ(pdfInfo(dir.File("wide.pdf"), "Page size").substr(0, 13), "792 x 612 pts");
    const std::string text = pdfText(dir.File("letter.pdf"));
    EXPECT_NE(text.find("Page 1"), std::string::npos);
    EXPECT_NE(text.find("Page 3"), std::string::npos);
    EXPECT_NE(pdfText(dir.File("wide.pdf")).find("Wide 2"), std::string::npos);
}

TEST(GDIPageEngine, PageRangesPrintInTheirOrderAndSkipUnknownPages)
{
    VxTempFolder dir;
    auto pe = fileEngine(dir.File("ranges.pdf"));
    layOutPages(*pe, 5);
    EXPECT_EQ(pe->printPageRanges("3,1"), 0);
    const std::string text = pdfText(dir.File("ranges.pdf"));
    EXPECT_EQ(pdfInfo(dir.File("ranges.pdf"), "Pages"), "2");
    ASSERT_NE(text.find("Page 3"), std::string::npos);
    EXPECT_LT(text.find("Page 3"), text.find("Page 1"));

    fs::remove(dir.File("ranges.pdf"));
    pe->printPageRanges("9");
    EXPECT_FALSE(fs::exists(dir.File("ranges.pdf")));  // no page, no job
    pe->printPageRanges("9,2");
    EXPECT_EQ(pdfInfo(dir.File("ranges.pdf"), "Pages"), "1");
    pe->printPage(4);
    EXPECT_NE(pdfText(dir.File("ranges.pdf")).find("Page 4"), std::string::npos);
}

TEST(GDIPageEngine, EachSectionIsOneJobWithItsOwnPaper)
{
    VxTempFolder dir;
    auto pe = fileEngine(dir.File("mixed.pdf"));
    layOutPages(*pe, 3);
    pe->pageRectangle().setSize(Dimension(11, 8.5, UNIT_IN));
    layOutPages(*pe, 2, "Wide");
    EXPECT_EQ(pe->getPageCount(), 5);
    pe->printDoc();
    EXPECT_EQ(pdfInfo(dir.File("mixed.pdf"), "Pages"), "3");
    EXPECT_EQ(pdfInfo(dir.File("mixed-2.pdf"), "Pages"), "2");
    EXPECT_EQ(pdfInfo(dir.File("mixed-2.pdf"), "Page size").substr(0, 13), "792 x 612 pts");
    const auto& setups = gdi(*pe).printerSetups();
    ASSERT_EQ(setups.size(), 2u);
    EXPECT_FALSE(setups[0].landscape);
    EXPECT_TRUE(setups[1].landscape);
}

TEST(GDIPageEngine, AJobAfterCloseStartsAFreshDocument)
{
    VxTempFolder dir;
    auto pe = fileEngine(dir.File("again.pdf"));
    layOutPages(*pe, 2);
    pe->closePrinter();
    EXPECT_EQ(pe->getPageCount(), 0);
    layOutPages(*pe, 4, "Second");
    pe->printDoc();
    EXPECT_EQ(pdfInfo(dir.File("again.pdf"), "Pages"), "4");
    EXPECT_NE(pdfText(dir.File("again.pdf")).find("Second 4"), std::string::npos);
}

TEST(GDIPageEngine, OrientationFollowsTheWidthRule)
{
    struct Case {
        double width, height;
        int orientation;
        bool landscape;
    } cases[] = {
        {8.5, 11, 1, true}, {11, 8.5, 0, true}, {14, 8.5, 0, false}, {8.5, 11, 0, false}, {8.5, 5, 0, false},
    };
    for (const Case& c : cases) {
        Rectangle r;
        r.setSize(Dimension(c.width, c.height, UNIT_IN));
        r.setOrientation(c.orientation);
        EXPECT_EQ(GDIPageEngine::landscapeFor(r), c.landscape) << c.width << "x" << c.height;
    }
}

TEST(GDIPageEngine, PreviewFitsALetterPageIntoTheBox)
{
    VxTempFolder dir;
    auto pe = fileEngine(dir.File("unused.pdf"));
    PageEngine& e = *pe->pageEngine();
    e.beginPage();
    // A filled inch at the paper's top-left corner.
    e.placeBox(Point(0, 11, UNIT_IN), inches(1), inches(1), true, 0, inches(0.01));
    e.endPage();

    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 800, 600);
    cairo_t* cr = cairo_create(image);
    cairo_set_source_rgb(cr, 0, 0, 0);
    EXPECT_EQ(pe->previewPage(1, cr, 0, 600, 0, 800), 0);
    cairo_destroy(cr);
    cairo_surface_flush(image);
    const std::string png = dir.File("preview.png");
    EXPECT_EQ(cairo_surface_write_to_png(image, png.c_str()), CAIRO_STATUS_SUCCESS);
    fs::create_directories(fs::path(VX_PROGRAM_DIR).parent_path() / "test-output");
    fs::copy_file(png, fs::path(VX_PROGRAM_DIR).parent_path() / "test-output" / "preview-letter.png",
                  fs::copy_options::overwrite_existing);

    auto at = [&](int x, int y) {
        const unsigned char* data = cairo_image_surface_get_data(image);
        return *reinterpret_cast<const unsigned*>(data + y * cairo_image_surface_get_stride(image) + x * 4) & 0xFFFFFF;
    };
    // Paper rectangle (186, 10, 614, 590): gray outside, white inside, the
    // black inch in its top-left corner (428 / 8.5 = 50 pixels per inch).
    EXPECT_EQ(at(100, 300), 0x808080u);
    EXPECT_EQ(at(700, 300), 0x808080u);
    EXPECT_EQ(at(400, 5), 0x808080u);
    EXPECT_EQ(at(400, 595), 0x808080u);
    EXPECT_EQ(at(400, 300), 0xFFFFFFu);
    EXPECT_EQ(at(188, 300), 0xFFFFFFu);
    EXPECT_EQ(at(612, 300), 0xFFFFFFu);
    EXPECT_EQ(at(186 + 25, 10 + 25), 0x000000u);
    EXPECT_EQ(at(186 + 60, 10 + 25), 0xFFFFFFu);
    cairo_surface_destroy(image);

    std::ifstream in(png, std::ios::binary);
    char signature[8] = {};
    in.read(signature, 8);
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
}

TEST(GDIPageEngine, PenStrokesOfBoxesAndLines)
{
    VxTempFolder dir;
    auto pe = fileEngine(dir.File("unused.pdf"));
    PageEngine& e = *pe->pageEngine();
    e.beginPage();
    // Open box 1 x 0.5 in at (1, 10) with 0.005 in edges: 3 dots at 600 dpi.
    e.placeBox(Point(1, 10, UNIT_IN), inches(0.5), inches(1), false, 0, inches(0.005));
    // A horizontal rule (height 0) with thickness 0 still draws one stroke.
    e.placeBox(Point(1, 9, UNIT_IN), inches(0), inches(1), false, 0, inches(0));
    // Filled box in 0x7F7F7F (black) with a 0x7F7F80 (white) box inside.
    e.placeBox(Point(3, 10, UNIT_IN), inches(1), inches(1), true, 0x7F7F7F, inches(0.01));
    e.placeBox(Point(3.25, 9.75, UNIT_IN), inches(0.5), inches(0.5), true, 0x7F7F80, inches(0.01));
    // A line 0.01 in thick: 6 strokes stacked downward.
    e.placeLine(Point(1, 8, UNIT_IN), Point(3, 8, UNIT_IN), inches(0.01));
    e.endPage();

    PageImage page(gdi(*pe), 1, 5100, 6600);
    const int top = 600, left = 600;  // (1, 10) in: 1 in from the left, 1 in from the top
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(page.dark(left + 300, top + i)) << "top edge row " << i;
    EXPECT_FALSE(page.dark(left + 300, top + 3));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(page.dark(left + i, top + 150)) << "left edge column " << i;
    EXPECT_FALSE(page.dark(left + 3, top + 150));
    // The right edge's strokes run down column x1 and the two inside it.
    EXPECT_TRUE(page.dark(left + 600, top + 150));
    EXPECT_TRUE(page.dark(left + 598, top + 150));
    EXPECT_FALSE(page.dark(left + 597, top + 150));
    EXPECT_FALSE(page.dark(left + 601, top + 150));
    EXPECT_FALSE(page.dark(left + 600, top + 1));  // top strokes leave out their end point
    EXPECT_TRUE(page.dark(left + 300, top + 300));   // bottom edge
    EXPECT_FALSE(page.dark(left + 300, top + 301));

    EXPECT_TRUE(page.dark(900, 1200));
    EXPECT_FALSE(page.dark(900, 1201));

    EXPECT_TRUE(page.dark(1900, 700));   // filled black
    EXPECT_FALSE(page.dark(2100, 900));  // the white box painted over it

    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(page.dark(1200, 1800 + i)) << "line stroke " << i;
    EXPECT_FALSE(page.dark(1200, 1806));
}

TEST(GDIPageEngine, TextAlignsAtItsTopCornersAndWrapsInARegion)
{
    VxTempFolder dir;
    auto pe = fileEngine(dir.File("unused.pdf"));
    PageEngine& e = *pe->pageEngine();
    e.setFont("Arial", points(12));
    const LinearScaleableDouble width = e.textWidth("Right aligned");
    e.placeAlignedText(Point(4, 10, UNIT_IN), "Right aligned", 2);
    e.endPage();
    e.beginRegion(inches(1), inches(2), inches(2), inches(3));
    e.beginPage();
    e.placeText(Point(7, 1, UNIT_IN), std::string(30, 'x').replace(5, 1, " ") + " and some more words that wrap");
    e.endPage();

    PageImage first(gdi(*pe), 1, 5100, 6600);
    int rightmost = -1, leftmost = 5100, topmost = 6600;
    for (int y = 550; y < 750; ++y)
        for (int x = 1500; x < 2500; ++x)
            if (first.dark(x, y)) {
                rightmost = std::max(rightmost, x);
                leftmost = std::min(leftmost, x);
                topmost = std::min(topmost, y);
            }
    EXPECT_NEAR(rightmost, 2400, 12);  // the text's top-right corner at x = 4 in
    EXPECT_NEAR(leftmost, 2400 - width.in(UNIT_IN) * 600, 12);
    EXPECT_GE(topmost, 600);           // nothing above the point's y
    EXPECT_LT(topmost, 600 + 40);

    // Region x 1, y 2, width 2, height 3 in from the printable top-left
    // corner (no margins): dots 600..1800 across, 1200..3000 down.
    PageImage second(gdi(*pe), 2, 5100, 6600);
    int inkLeft = 5100, inkRight = -1, inkTop = 6600, inkBottom = -1;
    for (int y = 0; y < 6600; y += 2)
        for (int x = 0; x < 5100; x += 2)
            if (second.dark(x, y)) {
                inkLeft = std::min(inkLeft, x);
                inkRight = std::max(inkRight, x);
                inkTop = std::min(inkTop, y);
                inkBottom = std::max(inkBottom, y);
            }
    EXPECT_GE(inkLeft, 600);
    EXPECT_LE(inkRight, 1800);
    EXPECT_GE(inkTop, 1200);
    EXPECT_GT(inkBottom - inkTop, 300);  // more than two 12 pt lines: it wrapped
}

TEST(GDIPageEngine, UnderlaysPlayUnderTheirPages)
{
    VxTempFolder dir;
    auto svg = [](const char* colour) {
        return std::string("<svg xmlns='http://www.w3.org/2000/svg' width='612pt' height='792pt' viewBox='0 0 612 792'>"
                           "<rect x='0' y='0' width='72' height='72' fill='") + colour + "'/></svg>";
    };
    std::ofstream(dir.File("second.svg")) << svg("#0000ff");
    auto pe = fileEngine(dir.File("under.pdf"));
    GDIPageEngine& e = gdi(*pe);
    const std::string first = svg("#ff0000");
    e.underlayFromMemory(reinterpret_cast<const unsigned char*>(first.data()), first.size());
    e.underlayFromFile(dir.File("second.svg"));
    e.underlayFromFile(dir.File("missing.svg"));
    const std::string junk = "not a picture";
    e.underlayFromMemory(reinterpret_cast<const unsigned char*>(junk.data()), junk.size());
    EXPECT_EQ(e.underlayCount(), 2u);
    layOutPages(*pe, 5);

    auto cornerOf = [&](int page) {
        cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 850, 1100);
        cairo_t* cr = cairo_create(image);
        e.previewPage(page, cr, 0, 1100, 0, 850);
        cairo_destroy(cr);
        cairo_surface_flush(image);
        const unsigned char* data = cairo_image_surface_get_data(image);
        // Inside the paper, inside the underlay's first inch.
        const unsigned colour = *reinterpret_cast<const unsigned*>(data + 40 * cairo_image_surface_get_stride(image) + 40 * 4) & 0xFFFFFF;
        cairo_surface_destroy(image);
        return colour;
    };
    EXPECT_EQ(cornerOf(1), 0xFF0000u);
    for (int p = 2; p <= 5; ++p)
        EXPECT_EQ(cornerOf(p), 0x0000FFu) << p;

    pe->printPage(1);
    EXPECT_EQ(pdfInfo(dir.File("under.pdf"), "Pages"), "1");
}

TEST(GDIPageEngine, FontsRegisterOnceForTheProcess)
{
    // The first document registers; later engines and jobs draw with the
    // same font map, and the fonts stay when the engines are gone. Tests
    // before this one in the process registered already: start fresh.
    removeEngineFonts("");
    VxTempFolder dir;
    auto a = fileEngine(dir.File("a.pdf"));
    EXPECT_FALSE(engineFontsRegistered());
    a->pageEngine()->beginPage();
    ASSERT_TRUE(engineFontsRegistered());
    PangoFontMap* map = engineFontMap();
    a.reset();
    EXPECT_TRUE(engineFontsRegistered());
    for (int job = 0; job < 3; ++job) {
        auto b = fileEngine(dir.File("b.pdf"));
        b->pageEngine()->beginPage();
        b->closePrinter();
        EXPECT_EQ(engineFontMap(), map);
    }
}

TEST(GDIPageEngine, BarcodeFaceWithoutItsFontFileFailsTheJob)
{
    removeEngineFonts("");  // fonts an earlier test registered would stand in
    VxTempFolder dir;
    auto pe = std::make_unique<PrintEngine>();
    pe->setFontDirectory(dir.Path());  // no font files there
    pe->selectPrinter("gdi", "file:" + dir.File("x.pdf"));
    PageEngine& e = *pe->pageEngine();
    e.beginPage();
    EXPECT_THROW(e.setFont("Postnet", points(12)), EngineFontMissingException);
}

TEST(GDIPageEngine, FailedJobsRaiseAndLeaveNoFileBehind)
{
    VxTempFolder dir;
    {
        // A folder that cannot take the file is refused when the printer is chosen.
        PrintEngine pe;
        EXPECT_THROW(pe.selectPrinter("gdi", "file:" + dir.File("missing-folder/x.pdf")), OutputFileException);
    }
    {
        // One that goes away while the job is laid out fails the job.
        fs::create_directories(dir.File("gone"));
        auto pe = fileEngine(dir.File("gone/x.pdf"));
        layOutPages(*pe, 1);
        fs::remove(dir.File("gone"));
        EXPECT_THROW(pe->printDoc(), GDIStartDocException);
        EXPECT_TRUE(fs::is_empty(dir.Path()));
    }
    {
        // A queue CUPS does not know: the job cannot be created. The pages
        // were recorded all the same (at 600 dpi) and can still be previewed.
        auto pe = std::make_unique<PrintEngine>();
        ASSERT_EQ(pe->selectPrinter("gdi", "no-such-queue-on-this-machine"), 0);
        layOutPages(*pe, 1);
        EXPECT_EQ(gdi(*pe).deviceCaps().logPixelsY, 600);
        EXPECT_THROW(pe->printDoc(), GDIStartDocException);
    }
}

// A run's later jobs go to files beside its first: a "file:" printer that
// is a pipe takes one job only, so a run of two is refused before the first
// is written, and no file is made beside it. The pipe is reached through a
// link in a folder of the test's, as a user's own name for it would be.
TEST(GDIPageEngine, ARunOfTwoJobsToAPipeIsRefusedBeforeAnyIsWritten)
{
    VxTempFolder dir;
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::string received;
    std::thread reader([&] {
        char buffer[4096];
        for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;)
            received.append(buffer, static_cast<size_t>(n));
    });
    const std::string link = dir.File("mixed.pdf");
    fs::create_symlink("/proc/self/fd/" + std::to_string(ends[1]), link);
    {
        auto pe = fileEngine(link);
        layOutPages(*pe, 2);
        pe->pageRectangle().setSize(Dimension(11, 8.5, UNIT_IN));
        layOutPages(*pe, 1, "Wide");
        try {
            pe->printDoc();
            ADD_FAILURE() << "a run of two jobs printed to a pipe";
        } catch (const GDIStartDocException& e) {
            EXPECT_NE(std::string(e.what()).find("it is a pipe, a device or an open descriptor"), std::string::npos)
                << e.what();
        }
        // One job alone goes into the pipe.
        EXPECT_EQ(pe->printPageRanges("1,2"), 0);
    }
    ::close(ends[1]);
    reader.join();
    ::close(ends[0]);
    EXPECT_EQ(received.substr(0, 5), "%PDF-");
    EXPECT_EQ(received.find("%PDF-", 1), std::string::npos) << "the refused run wrote a job into the pipe";
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.Path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"mixed.pdf"}) << "a file made beside the pipe";
}

// Finished pages wait in a spool file of the temporary folder: it is gone
// from the folder while the job runs and after it; a folder that cannot take
// it fails the job at its first page and says which folder.
TEST(GDIPageEngine, PagesAreSpooledInTheTemporaryFolderAndLeaveNothingThere)
{
    VxTempFolder dir;
    const std::string spool = dir.File("spool");
    fs::create_directories(spool);
    const char* const previous = std::getenv("TMPDIR");
    const std::string kept = previous ? previous : "";
    setenv("TMPDIR", spool.c_str(), 1);
    // The output's writer may make the program's private folder there (for
    // its folder locks, gone with the run): no file stays in it.
    const auto filesLeft = [&spool] {
        std::string found;
        for (const auto& entry : fs::recursive_directory_iterator(spool))
            if (!entry.is_directory()) found += entry.path().string() + "\n";
        return found;
    };
    {
        auto pe = fileEngine(dir.File("spooled.pdf"));
        layOutPages(*pe, 40);
        EXPECT_TRUE(fs::is_empty(spool));
        EXPECT_GT(gdi(*pe).recordedBytes(), 0u);
        EXPECT_EQ(pe->printPageRanges("40,1"), 0);
    }
    EXPECT_EQ(filesLeft(), "");
    const std::string text = pdfText(dir.File("spooled.pdf"));
    ASSERT_NE(text.find("Page 40"), std::string::npos);
    EXPECT_LT(text.find("Page 40"), text.find("Page 1\n"));

    setenv("TMPDIR", dir.File("no-such-folder").c_str(), 1);
    {
        auto pe = fileEngine(dir.File("unspooled.pdf"));
        try {
            layOutPages(*pe, 1);
            ADD_FAILURE() << "a page without a spool file was taken";
        } catch (const GDIEndPageException& e) {
            EXPECT_NE(std::string(e.what()).find(dir.File("no-such-folder")), std::string::npos) << e.what();
        }
    }
    if (previous)
        setenv("TMPDIR", kept.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

TEST(GDIPageEngine, PrinterDialogTakesTheDefaultQueue)
{
    PrintEngine pe;
    const std::string queue = defaultPrinterName();
    if (queue.empty())
        EXPECT_EQ(pe.selectPrinterDialog("gdi"), 11);
    else
        EXPECT_EQ(pe.selectPrinterDialog("gdi"), 0);
}
