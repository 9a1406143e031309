// Form packages stamped with data: through the engine in the process and
// through make-form-package and print-job --stamp, read from the PDF.
#include "JobFiles.h"
#include "printengine/core/PrintEngine.h"
#include "printengine/jobs/FormPackageEngine.h"
#include "printengine/jobs/XMLParser.h"
#include "printengine/jobs/vxPrintJobs.h"
#include "testsupport/VxTempFolder.h"

#include <gtest/gtest.h>

namespace {
const std::string fontFolder = std::string(VX_PROGRAM_DIR) + "/fonts";

// A letter-size page image: a light gray band across the upper half and
// its own caption.
std::string pageSvg(const std::string& caption)
{
    // The view box has 100 units to the inch, so the band runs from 0.5 to 5.5 in down the page,
    // behind the fields at 2 to 4.5 in. The caption sits 10 in down, clear of the band and the
    // fields.
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8.5in\" height=\"11in\" viewBox=\"0 0 850 1100\">"
           "<rect x=\"0\" y=\"50\" width=\"850\" height=\"500\" fill=\"#c0c0c0\"/>"
           "<text x=\"400\" y=\"1000\" font-family=\"DejaVu Sans\" font-size=\"20\">" + caption + "</text></svg>";
}

// Three pages: a name on page 1 (returned), amounts, a formula and a check
// box on page 2, a note on page 3.
const std::string threePageLayout =
    "<layout printEmpty=\"PRINTEMPTY\">"
    "<field name=\"name\" page=\"1\" top=\"1\" bottom=\"1.2\" left=\"1\" right=\"4\" return=\"who\"/>"
    "<field name=\"amount\" page=\"2\" top=\"2\" bottom=\"2.2\" left=\"1\" right=\"1.3\"/>"
    "<field name=\"total\" page=\"2\" top=\"3\" bottom=\"3.2\" left=\"1\" right=\"3\" value=\"=@ROUND(a*b,2)\" "
    "return=\"total\"/>"
    "<field name=\"check\" page=\"2\" top=\"4\" bottom=\"4.5\" left=\"5\" right=\"6\"/>"
    "<field name=\"note\" page=\"3\" top=\"1\" bottom=\"1.2\" left=\"1\" right=\"4\"/>"
    "</layout>";

// The temporary folder holds the package sources, the packages, the data files and the PDFs of one
// test, so a test that needs a clean start makes a new Forms.
struct Forms {
    VxTempFolder folder;

    // A package made by make-form-package from a folder of files.
    std::string package(const std::string& name, const std::string& layout, int pages)
    {
        const std::string dir = folder.File(name);
        folder.Write(name + "/layout.xml", layout);
        // Pages count from 1, and each image carries its own caption, IMAGE1 and so on, so that
        // the text of the PDF tells which images were printed.
        for (int p = 1; p <= pages; ++p)
            folder.Write(name + "/page" + std::to_string(p) + ".svg", pageSvg("IMAGE" + std::to_string(p)));
        const std::string out = folder.File(name + ".zcf");
        EXPECT_EQ(runTool(std::string(VX_PROGRAM_DIR) + "/make-form-package '" + dir + "' '" + out + "'").status, 0);
        return out;
    }
    std::string data(const std::string& name, const std::string& datums)
    {
        // The caller passes the datum elements ready-made. Text values stand in double quotes
        // inside the element, numbers stand bare.
        return folder.Write(name, "<?xml version=\"1.0\"?><data>" + datums + "</data>");
    }
    // print-job --stamp: its three result lines.
    RunResult stamp(const std::string& package, const std::string& data, const std::string& pdf)
    {
        // Standard error is dropped, so that the result holds only standard output, which the
        // tests compare to the letter.
        return runTool(printJobTool() + " --output 'file:" + folder.File(pdf) + "' --fonts '" + fontFolder +
                       "' --stamp '" + package + "' --data '" + data + "' 2>/dev/null");
    }
};

// Fills in the layout's printEmpty value and adds extra fields before the closing tag. It works on
// a copy, so the shared layout keeps its marker for the next call.
std::string layoutWith(bool printEmpty, const std::string& extra = "")
{
    std::string layout = threePageLayout;
    // The marker is 10 characters long and in capitals, so the search finds the value and not the
    // attribute name printEmpty before it.
    layout.replace(layout.find("PRINTEMPTY"), 10, printEmpty ? "yes" : "no");
    layout.insert(layout.find("</layout>"), extra);
    return layout;
}

// Every value here belongs to page 2. The fields a and b are not in the layout; they only feed the
// formula for total, 1.5 * 3 = 4.5, rounded to two places and shown as 4.50. Pages 1 and 3 stay
// without data.
const std::string pageTwoData = "<datum name=\"amount\">1234.50</datum><datum name=\"a\">1.5</datum>"
                                "<datum name=\"b\">3</datum><datum name=\"check\">\"X\"</datum>";
}  // namespace

TEST(FormJob, DataForOnePageStampsThatPageOverItsImage)
{
    Forms forms;
    const std::string package = forms.package("f3", layoutWith(false), 3);
    const RunResult result = forms.stamp(package, forms.data("d.xml", pageTwoData), "out.pdf");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "SUCCESS.\npages: 1\nreturn: \n") << "values are returned from a page 1 with data only";
    const std::string pdf = forms.folder.File("out.pdf");
    const std::string text = pdfText(pdf);
    EXPECT_NE(text.find("IMAGE2"), std::string::npos);
    EXPECT_EQ(text.find("IMAGE1"), std::string::npos);
    EXPECT_NE(text.find("4.50"), std::string::npos);
    EXPECT_NE(text.find("1234.50"), std::string::npos) << "every digit of an amount wider than its box";

    // The amount ends at the box's right edge; the check mark is centred.
    const std::map<std::string, Word> words = wordsOnPage(pdf, 1);
    // Checked with ASSERT because the lookups with at() below throw for a word that is not on the
    // page.
    ASSERT_TRUE(words.count("1234.50") && words.count("X"));
    EXPECT_GE(words.at("1234.50").x, 72.0 - 0.5) << "drawn smaller, it fits from the box's left edge";
    // The box runs from 5 to 6 in, so its middle is at 5.5 in, or 396 points; 4 points are allowed
    // either way.
    EXPECT_NEAR(words.at("X").x, 5.5 * 72, 4.0);

    // The gray band of the image lies under the amount: dark text pixels
    // inside the band, gray around them.
    const RenderedPage page(pdf, 1, 100);
    int dark = 0, gray = 0;
    // At 100 dots to the inch these bounds are the amount's own box, 2 to 2.2 in down and 1 to 1.3
    // in across, 600 pixels in all.
    for (int y = 200; y < 220; ++y)
        for (int x = 100; x < 130; ++x) {
            const unsigned char g = static_cast<unsigned char>(page.gray[static_cast<size_t>(y) * page.width + x]);
            dark += g < 0x80;
            // The band's colour c0 lies in the middle of this range. An image drawn over the text
            // would leave too few dark pixels, and a white box behind the text too few gray ones.
            gray += g >= 0xA0 && g <= 0xE0;
        }
    EXPECT_GT(dark, 10);
    EXPECT_GT(gray, 100);
}

TEST(FormJob, PrintEmptyAndPageSwitches)
{
    struct Case {
        bool printEmpty;
        std::string extraLayout;
        std::string extraData;
        int pages;
        const char* what;
    };
    // A page switch can come from either side: print2 is a datum, print3 a field of the layout
    // with a fixed value. Both are combined with the data for page 2, so each count starts from
    // that page.
    const Case cases[] = {
        {true, "", "", 3, "print empty: every image, pages 1 and 3 bare"},
        {true, "", "<datum name=\"print2\">0</datum>", 2, "print2 of 0 suppresses a page with data"},
        {false, "<field name=\"print3\" value=\"1\"/>", "", 2, "print3 above 0 prints a page with fields, no data"},
        {false, "", "<datum name=\"note\">\"n\"</datum>", 2, "data on pages 2 and 3"},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so that neither the package nor the PDF of the case before
        // can be picked up.
        Forms forms;
        const std::string package = forms.package("f", layoutWith(c.printEmpty, c.extraLayout), 3);
        const RunResult result = forms.stamp(package, forms.data("d.xml", pageTwoData + c.extraData), "out.pdf");
        // The line end belongs to the search text, so that a count of 2 does not also match 20 or
        // more.
        EXPECT_NE(result.out.find("pages: " + std::to_string(c.pages) + "\n"), std::string::npos) << c.what << result.out;
    }
}

TEST(FormJob, PagesAreNumberedInArchiveOrder)
{
    Forms forms;
    forms.folder.Write("pages/layout.xml", "<layout><field name=\"t\" page=\"1\" top=\"1\" bottom=\"1.2\" left=\"1\" "
                                           "right=\"3\"/></layout>");
    forms.folder.Write("pages/page_a.svg", pageSvg("PAGEA"));
    forms.folder.Write("pages/page_b.svg", pageSvg("PAGEB"));
    const std::string package = forms.folder.File("order.zcf");
    // The archive is written by a script instead of make-form-package, because the test needs
    // entries in an order of its own. Python's zipfile stores them in the order of the write
    // calls: page_b, the layout, page_a.
    const std::string script = forms.folder.Write(
        "zip.py", "import zipfile,sys\nz=zipfile.ZipFile(sys.argv[2],'w')\n"
                  "for n in ['page_b.svg','layout.xml','page_a.svg']: z.write(sys.argv[1]+'/'+n,n)\n");
    ASSERT_EQ(runTool("python3 '" + script + "' '" + forms.folder.File("pages") + "' '" + package + "'").status, 0);
    const RunResult result = forms.stamp(package, forms.data("d.xml", "<datum name=\"t\">\"T\"</datum>"), "out.pdf");
    EXPECT_EQ(result.out, "SUCCESS.\npages: 1\nreturn: \n");
    const std::string text = pdfText(forms.folder.File("out.pdf"));
    // The only field with data is on page 1, and the image printed with it is PAGEB: the first
    // image in the archive is page 1, although page_a comes first by name.
    EXPECT_NE(text.find("PAGEB"), std::string::npos);
    EXPECT_EQ(text.find("PAGEA"), std::string::npos);
}

TEST(FormJob, TwoFormsInOneJobEachWithItsOwnData)
{
    Forms forms;
    const std::string package = forms.package("f", layoutWith(false), 3);
    // Both forms use the same package, and only the first has settings. The data is given inside
    // the job, not as a file.
    const std::string job =
        "<?xml version=\"1.0\"?><printjob>"
        "<form><settings><pagesize height=\"11\" width=\"8.5\"/></settings><layout src=\"" + package + "\"/>"
        "<data><datum name=\"name\">\"FIRST\"</datum></data></form>"
        "<form><layout src=\"" + package + "\"/><data><datum name=\"note\">\"SECOND\"</datum></data></form>"
        "</printjob>";
    PrintEngine engine;
    engine.setFontDirectory(fontFolder);
    ASSERT_EQ(engine.selectPrinter("gdi", "file:" + forms.folder.File("two.pdf")), 0);
    // Installed before the job is parsed, because Parse stamps the forms as it reads them.
    installFormPackageEngine();
    // Declared after the engine it is given, so it is destroyed first.
    XMLParser parser;
    parser.SetPrintEngine(&engine);
    parser.Parse(forms.folder.Write("job.xml", job));
    EXPECT_EQ(parser.GetErrorCode(), 0);
    // Page 1 of the first form, page 3 of the second: the first form's
    // datum does not reach the second. Each stamping is a document of its
    // own, printed to its own file.
    ASSERT_EQ(engine.getPageCount(), 2);
    engine.printDoc();
    const std::string second = pdfText(forms.folder.File("two-2.pdf"));
    EXPECT_NE(second.find("SECOND"), std::string::npos);
    EXPECT_EQ(second.find("FIRST"), std::string::npos);
    EXPECT_NE(second.find("IMAGE3"), std::string::npos);
    // A value is returned under the name in the field's return attribute, so the field name gives
    // who. The total is returned although its page 2 is not printed, and as 0.00 because a and b
    // have no data here.
    EXPECT_EQ(parser.GetReturnValues(), "who:FIRST,total:0.00") << "the second form returns nothing: no data on its page 1";
}

TEST(FormJob, ReturnValuesGrowOverStampings)
{
    Forms forms;
    const std::string package = forms.package("f", layoutWith(false), 3);
    PrintEngine engine;
    engine.setFontDirectory(fontFolder);
    ASSERT_EQ(engine.selectPrinter("gdi", "file:" + forms.folder.File("r.pdf")), 0);
    installFormPackageEngine();
    XMLParser parser;
    parser.SetPrintEngine(&engine);
    // StampForm takes the data as XML text, not as the name of a file. The datum is for page 1,
    // which is what makes a stamping return values.
    parser.StampForm(package, "<data><datum name=\"name\">\"ONE\"</datum></data>");
    parser.StampForm(package, "<data><datum name=\"name\">\"TWO\"</datum></data>");
    // The second stamping adds to the list and replaces nothing, so the same names appear twice,
    // in the order of the calls.
    EXPECT_EQ(parser.GetReturnValues(), "who:ONE,total:0.00,who:TWO,total:0.00");
}

TEST(FormJob, MissingFilesAreNamed)
{
    Forms forms;
    const std::string package = forms.package("f", layoutWith(false), 1);
    // Only a path is formed here; nothing is written to it, so opening the data file must fail.
    const std::string missing = forms.folder.File("nodata.xml");
    RunResult result = forms.stamp(package, missing, "out.pdf");
    EXPECT_EQ(result.status, 1);
    // Only the first result line is compared. The text must match to the letter, the spelling
    // XLMParser included, and it names the data file first and then the package.
    EXPECT_EQ(result.out.substr(0, result.out.find('\n')),
              "vxPrintEngine.XLMParser.PARSER_ERROR.UNABLE TO OPEN THE FORM DATA FILE." + missing + "." + package + ".");
    // Here the data file exists and the package does not, so the message names the package alone.
    result = forms.stamp(forms.folder.File("none.zcf"), forms.data("d.xml", pageTwoData), "out.pdf");
    EXPECT_EQ(result.out.substr(0, result.out.find('\n')),
              "vxPrintEngine.XLMParser.PARSER_ERROR.UNABLE TO OPEN THE FORM FIELDS FILE." + forms.folder.File("none.zcf") + ".");
}

TEST(FormJob, AMetafilePageIsDrawnUnderTheFields)
{
    Forms forms;
    // An enhanced metafile of a letter page at 100 dots an inch: a black
    // rectangle from (1 in, 1 in) to (3 in, 2 in).
    const std::string script = forms.folder.Write(
        "emf.py",
        "import struct,sys\n"
        "recs=[struct.pack('<IIIIII',39,24,1,0,0,0),struct.pack('<III',37,12,1),\n"
        "      struct.pack('<IIiiii',43,24,100,100,300,200),struct.pack('<IIIII',14,20,0,16,20)]\n"
        "body=b''.join(recs)\n"
        "hdr=struct.pack('<II4i4iIIIIHHIIIiiii',1,88,0,0,849,1099,0,0,21590,27940,0x464D4520,0x10000,\n"
        "                88+len(body),len(recs)+1,2,0,0,0,0,850,1100,216,279)\n"
        "open(sys.argv[1],'wb').write(hdr+body)\n");
    // The field lies 5 in down the page, well below the rectangle, so its text cannot touch the
    // pixels tested at the end.
    forms.folder.Write("emf/layout.xml",
                       "<layout><field name=\"t\" page=\"1\" top=\"5\" bottom=\"5.2\" left=\"1\" right=\"3\"/></layout>");
    // The metafile has to exist before the package is made. It is stored as page1.emf, where the
    // other tests have page1.svg.
    ASSERT_EQ(runTool("python3 '" + script + "' '" + forms.folder.File("emf/page1.emf") + "'").status, 0);
    const std::string package = forms.folder.File("emf.zcf");
    ASSERT_EQ(runTool(std::string(VX_PROGRAM_DIR) + "/make-form-package '" + forms.folder.File("emf") + "' '" +
                      package + "'").status, 0);
    const RunResult result = forms.stamp(package, forms.data("d.xml", "<datum name=\"t\">\"HELLO\"</datum>"), "out.pdf");
    EXPECT_EQ(result.out, "SUCCESS.\npages: 1\nreturn: \n");
    EXPECT_NE(pdfText(forms.folder.File("out.pdf")).find("HELLO"), std::string::npos);
    // Rendered at 100 dots to the inch, so pixels match the metafile's units and the rectangle
    // covers x 100 to 300 and y 100 to 200.
    const RenderedPage page(forms.folder.File("out.pdf"), 1, 100);
    EXPECT_TRUE(page.dark(200, 150)) << "inside the rectangle";
    // A point near the lower left corner, 10 pixels inside both edges, so a rectangle that is
    // shifted or scaled noticeably fails even if it still covers the middle.
    EXPECT_TRUE(page.dark(110, 190));
    EXPECT_FALSE(page.dark(400, 150)) << "right of it";
    EXPECT_FALSE(page.dark(200, 250)) << "below it";
}
