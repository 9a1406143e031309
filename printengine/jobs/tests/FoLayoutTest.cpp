// The XSL-FO page layout on real documents: pages, the text helpers and the
// bar-code font texts, and the foParser's error texts.
#include "LibraryParser.h"
#include "printengine/core/BarcodeFontText.h"
#include "printengine/core/PrintEngine.h"
#include "printengine/core/tests/PdfTools.h"
#include "printengine/jobs/FoPageLayout.h"
#include "printengine/jobs/foParser.h"
#include "printengine/jobs/vxPrintJobs.h"
#include "testsupport/VxTempFolder.h"

#include <gtest/gtest.h>

namespace {
// Wraps the given page masters and flows in one layout-master-set and one page-sequence. Empty
// masters leave the set in place but without a page master, which is the case for error code 4
// below.
std::string foDocument(const std::string& master, const std::string& flows)
{
    return "<?xml version=\"1.0\"?><fo:root xmlns:fo=\"http://www.w3.org/1999/XSL/Format\"><fo:layout-master-set>" +
           master + "</fo:layout-master-set><fo:page-sequence>" + flows + "</fo:page-sequence></fo:root>";
}

// The order of the members matters. The parser keeps a plain pointer to the engine, so it is
// declared after it and destroyed first, and the folder outlives both because the engine prints
// into it.
struct FoJob {
    VxTempFolder folder;
    PrintEngine engine;
    foParser parser;
    FoJob()
    {
        engine.setFontDirectory(std::string(VX_PROGRAM_DIR) + "/fonts");
        EXPECT_EQ(engine.selectPrinter("gdi", "file:" + folder.File("out.pdf")), 0);
        parser.SetPrintEngine(&engine);
    }
    // Parse only lays the document out on the engine. The PDF is read after printDoc, which prints
    // it to the file.
    std::string printed(const std::string& document)
    {
        parser.Parse(folder.Write("doc.fo", document));
        engine.printDoc();
        return pdfText(folder.File("out.pdf"));
    }
};
}  // namespace

TEST(FoPageLayout, ALetterPageMasterGivesAPagePerFlow)
{
    FoJob job;
    // Blocks placed directly in a flow win: once a flow has them, a block-container beside them is
    // not laid out.
    const std::string flow = "<fo:flow><fo:block space-before=\"0.25in\">Page text</fo:block>"
                             "<fo:block-container><fo:block>not laid out after blocks</fo:block></fo:block-container></fo:flow>";
    const std::string text = job.printed(foDocument("<fo:simple-page-master page-width=\"8.5in\"/>", flow + flow + flow));
    EXPECT_EQ(job.engine.getPageCount(), 3);
    EXPECT_DOUBLE_EQ(job.engine.getPageHeight(), 11) << "page-height defaults to 11in";
    EXPECT_NE(text.find("Page text"), std::string::npos);
    EXPECT_EQ(text.find("not laid out"), std::string::npos);
    EXPECT_EQ(job.parser.GetErrorCode(), 0);
}

TEST(FoPageLayout, MissingPartsRaiseBeforeAnythingIsDrawn)
{
    struct Case {
        std::string document;
        int code;
    };
    // Each document lacks one part, checked in this order: the layout-master-set gives 3, the
    // simple-page-master 4, the page-sequence 5. Two of them bind the fo prefix to "x", and their
    // elements are still found, so the namespace address does not decide the match.
    const Case cases[] = {
        {"<?xml version=\"1.0\"?><fo:root xmlns:fo=\"x\"><fo:page-sequence/></fo:root>", 3},
        {foDocument("", "<fo:flow/>"), 4},
        {"<?xml version=\"1.0\"?><fo:root xmlns:fo=\"x\"><fo:layout-master-set><fo:simple-page-master/>"
         "</fo:layout-master-set></fo:root>",
         5},
    };
    for (const Case& c : cases) {
        // A new job for each case, so that neither an error code nor a report engine can carry
        // over from the case before.
        FoJob job;
        // The expected class is the common base of the three missing-part exceptions; the error
        // code below tells them apart.
        EXPECT_THROW(job.parser.Parse(job.folder.Write("doc.fo", c.document)), foParsingException);
        EXPECT_EQ(job.parser.GetErrorCode(), c.code);
        EXPECT_EQ(job.parser.GetErrorType(), 1);
        EXPECT_FALSE(job.engine.hasReportEngine());
    }
}

TEST(FoPageLayout, NumberGroupsAndBlanks)
{
    struct Case {
        std::string in, out;
    };
    // The first four are the number patterns that get widened, by group length 9-9-6, 9-6-9,
    // 2-1-9-9 and 2-1-6-12: each single blank between groups becomes two. Other text comes back
    // unchanged.
    const Case cases[] = {
        {"123456789 123456789 123456", "123456789  123456789  123456"},
        {"123456789 123456 123456789", "123456789  123456  123456789"},
        {"12 3 123456789 123456789", "12  3  123456789  123456789"},
        {"12 3 123456 123456789012", "12  3  123456  123456789012"},
        {"not a number", "not a number"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(widenNumberGroups(c.in), c.out) << c.in;
    EXPECT_EQ(normalizeSpace("\n  two \t words  \n"), "two words");
    EXPECT_EQ(countDigits("a1b22"), 3u);
}

TEST(FoPageLayout, Code128BlocksAreEncodedForTheFont)
{
    FoJob job;
    // One block of digits only and one with letters, because the layout encodes them differently:
    // the first must match code128AutoText, the second code128Text.
    const std::string blocks = "<fo:flow><fo:block font-family=\"IDAutomationC128L\" font-size=\"24pt\">12345678</fo:block>"
                               "<fo:block font-family=\"IDAutomationC128L\" font-size=\"24pt\">ABC123</fo:block></fo:flow>";
    job.printed(foDocument("<fo:simple-page-master/>", blocks));
    // Compared with the page drawn from the encoder's own texts.
    char digits[512] = {}, letters[512] = {};
    const bool escapes = false;
    // The literal is split after \xCA on purpose. A hex escape takes in every hex digit that
    // follows, so 1 to 8 here, and ABC123 below, would become part of the escape if written in one
    // piece.
    code128AutoText("\xCA" "12345678", &escapes, digits, sizeof digits);
    code128Text("\xCA" "ABC123", letters, sizeof letters);
    FoJob reference;
    // The page is set up by hand as the layout does it for an empty page master: 8.5 by 11 in, its
    // margins, and Arial 12 before the report engine is created. If those defaults change in the
    // layout, they must change here too.
    reference.engine.setPageSize(8.5, 11);
    reference.engine.setPageMargins(0.25, 0.25, 1, 1);
    reference.engine.setFontFaceAndSize("Arial", 12);
    reference.engine.createReportEngine();
    reference.engine.setFontFaceAndSize("IDAutomationC128L", 24);
    reference.engine.addAlignedLine(digits, "left");
    reference.engine.addAlignedLine(letters, "left");
    reference.engine.endDoc();
    // Both pages are rendered to gray pixels and hashed, so the comparison is of what is drawn and
    // not of the bytes of the two PDF files.
    const std::string a = runCommand("pdftoppm -r 72 -gray '" + job.folder.File("out.pdf") + "' | md5sum");
    reference.engine.printDoc();
    const std::string b = runCommand("pdftoppm -r 72 -gray '" + reference.folder.File("out.pdf") + "' | md5sum");
    EXPECT_EQ(a, b);
}

TEST(foParser, FlatFunctions)
{
    LibraryFoParser made;
    foParser& parser = *made;
    // Room for nine characters and the terminator: a longer message must be cut to fit and still
    // be terminated.
    char small[10];
    fo_GetErrorMessage(&parser, 8, 1, small, sizeof small);
    EXPECT_STREQ(small, "vxPrintEn");
    char buffer[200];
    fo_GetErrorMessage(&parser, 8, 1, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "vxPrintEngine.foParser.PARSER_ERROR.UNKNOWN ERROR CODE:.8.");
    fo_GetLastErrorMessage(&parser, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "SUCCESS.");
    // Keeps what the parser prints while test mode is switched out of the test's own output.
    testing::internal::CaptureStdout();
    EXPECT_EQ(fo_SetTestMode(&parser, 5), 0);
    // The mode is held as a bool, so 5 reads back as 1.
    EXPECT_EQ(fo_GetTestMode(&parser), 1);
    fo_SetTestMode(&parser, 0);
    testing::internal::GetCapturedStdout();
    // A backslash counts as a folder separator like a slash, so this is not a bare name and stays
    // as written.
    EXPECT_EQ(foParser::stylesheetPath("a\\traytag.xsl"), "a\\traytag.xsl");
    EXPECT_EQ(foParser::stylesheetPath("dir/traytag.xsl"), "dir/traytag.xsl");
    // Only the last 20 characters, the length of "/reports/traytag.xsl", are compared, because the
    // program folder before them depends on the installation.
    EXPECT_EQ(foParser::stylesheetPath("traytag.xsl").substr(foParser::stylesheetPath("traytag.xsl").size() - 20),
              "/reports/traytag.xsl");
}
