// The print-job parser in the process: its error model, a parse that starts
// clean after a failed one, page layout overrides and progress.
#include "JobFiles.h"
#include "LibraryParser.h"
#include "printengine/core/PrintEngine.h"
#include "printengine/core/TextHelpers.h"
#include "printengine/core/tests/PdfTools.h"
#include "printengine/jobs/XMLParser.h"
#include "printengine/jobs/vxPrintJobs.h"
#include "testsupport/VxTempFolder.h"

#include <gtest/gtest.h>

namespace {
const std::string fontFolder = std::string(VX_PROGRAM_DIR) + "/fonts";

// Members are built in this order and destroyed in reverse, so the parser goes before the engine
// it points to, and the engine goes before the folder that holds its output. The reference is
// bound to the object in made, so made must stay declared ahead of it.
struct Job {
    VxTempFolder folder;
    PrintEngine engine;
    LibraryXMLParser made;
    XMLParser& parser = *made;
    Job()
    {
        engine.setFontDirectory(fontFolder);
        // An EXPECT rather than an ASSERT, because the fatal kind returns from the function, which
        // a constructor does not allow.
        EXPECT_EQ(engine.selectPrinter("gdi", "file:" + folder.File("out.pdf")), 0);
        parser.SetPrintEngine(&engine);
    }
    // Parses the text as a job file; the last error message.
    std::string parse(const std::string& text)
    {
        // When Parse raises, the message is not read here. A test that expects an exception calls
        // message() itself afterwards.
        parser.Parse(folder.Write("job.xml", text));
        return message();
    }
    // Reads the error through the C function, which accepts only handles on record as live. That
    // is why this struct holds a LibraryXMLParser; the tests that declare a plain XMLParser ask
    // its members directly.
    std::string message()
    {
        char buffer[1024];
        xml_GetLastErrorMessage(&parser, buffer, sizeof buffer);
        return buffer;
    }
};

// The callback receives two numbers and no pointer to an owner, so the pairs are gathered in a
// variable of the file. It outlives a test, so a test using it must clear it first.
std::vector<std::pair<int, int>> progressSeen;
void recordProgress(int code, int value) { progressSeen.emplace_back(code, value); }
}  // namespace

TEST(XMLParser, AMissingJobFileRaisesAndNamesItself)
{
    Job job;
    testing::internal::CaptureStderr();
    EXPECT_THROW(job.parser.Parse(job.folder.File("nowhere.xml")), XMLFileOpenException);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "XML Parser failed to open " + job.folder.File("nowhere.xml") + "\n");
    // Each text of a description gets its own full stop, hence the one between the colon and the
    // number -1.
    EXPECT_EQ(job.message(), "vxPrintEngine.XLMParser.PARSER_ERROR.UNKNOWN ERROR CODE:.-1.");
}

TEST(XMLParser, AJobKeepsItsFirstError)
{
    Job job;
    // The unknown element comes first, so the good lines after it show both that parsing goes on
    // and that they do not reset the error. The page break puts one and two on page 1 and three on
    // page 2.
    const std::string text = reportJob("<bogus/><line>one</line><line>two</line><pagebreak/><line>three</line>");
    EXPECT_EQ(job.parse(text), "vxPrintEngine.XLMParser.PARSER_ERROR.XML TAG IS NOT RECOGNIZED OR IS AT THE WRONG LEVEL.");
    EXPECT_TRUE(job.parser.IsError());
    EXPECT_EQ(job.engine.getPageCount(), 2) << "the good lines still print";
    // The next parse starts clean.
    job.engine.closePrinter();
    EXPECT_EQ(job.parse(reportJob("<line>again</line>")), "SUCCESS.");
}

TEST(XMLParser, ElementsAcceptedAndRefusedByLevelAndJob)
{
    struct Case {
        const char* body;
        const char* settings;
        bool success;
    };
    // The second and fifth rows are refused for their body. The third is refused for its settings:
    // a plain line with only fixed as settings is accepted in the row after it.
    const Case cases[] = {
        {"<marker ID=\"12\" /><line>record</line>", "<fixed rows=\"60\" characters=\"80\"/>", true},
        {"<wrap><line>inside an unknown element</line></wrap>", "<fixed rows=\"60\" characters=\"80\"/>", false},
        {"<line>x</line>", "<labelsize width=\"4\" height=\"2\"/><fixed/>", false},  // a label setting in a report
        {"<line>x</line><settings><fixed/></settings>", "<fixed/>", true},
        {"<heading>Title<line>not a report line here</line></heading><line>x</line>", "<fixed/>", false},
        {"<tabs first=\"1\" last=\"5\" interval=\"1\"/><line>a\tb</line><page number=\"7\"/><columnbreak/>"
         "<clearheading/><tabclear/><tab stop=\"2\"/>",
         "<fixed/><columns count=\"2\" gutter=\"0.5\"/><header left=\"L\" rule=\"TRUE\"/><footer all=\"yes\"/>", true},
    };
    for (const Case& c : cases) {
        // A new parser and engine for each row, so an error or an open page of one row cannot
        // reach the next.
        Job job;
        // Comparing the outcome with the flag lets one check serve accepted and refused rows; the
        // body is printed to tell which row failed.
        EXPECT_EQ(job.parse(reportJob(c.body, c.settings)) == "SUCCESS.", c.success) << c.body;
    }
}

TEST(XMLParser, ABrokenDocumentRaisesAfterActingOnWhatCameBefore)
{
    Job job;
    std::string text = reportJob("<line>kept</line><line>cut");
    // Keeps the text up to and including the three letters of cut, so the document ends inside an
    // open line element with none of its closing tags.
    text.resize(text.find("cut") + 3);
    EXPECT_THROW(job.parse(text), XMLParsingException);
    // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
    // XML library's own wording open.
    EXPECT_EQ(job.message().rfind("vxPrintEngine.XLMParser.PARSER_XML_ERROR.", 0), 0u) << job.message();
    EXPECT_EQ(job.engine.pageEngine()->isPageOpen(), true) << "the first line was drawn";
}

TEST(XMLParser, AHandlerExceptionLeavesParseAndTheNextParseStartsClean)
{
    VxTempFolder folder;
    // This engine is attached but has no printer selected, so the failure comes from inside an
    // element handler, when the line ends, and not from opening the file.
    PrintEngine unselected;
    XMLParser parser;
    parser.SetPrintEngine(&unselected);
    const std::string file = folder.Write("job.xml", reportJob("<line>needs a page engine</line>"));
    testing::internal::CaptureStderr();
    EXPECT_THROW(parser.Parse(file), PrintEngineMissingException);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(
                  "XMLParser::EndHandler(void, const XML_Char) reports reports exception \""),
              std::string::npos);

    PrintEngine engine;
    engine.setFontDirectory(fontFolder);
    ASSERT_EQ(engine.selectPrinter("gdi", "file:" + folder.File("out.pdf")), 0);
    // The same parser and the same file are used again with a working engine, so anything left
    // over from the raised exception would show as an error or a wrong page count.
    parser.SetPrintEngine(&engine);
    parser.Parse(file);
    EXPECT_FALSE(parser.IsError());
    EXPECT_EQ(engine.getPageCount(), 1);
}

TEST(XMLParser, AJobElementWithoutAnEngineIgnoresTheRest)
{
    VxTempFolder folder;
    XMLParser parser;
    // With no engine attached at all, Parse returns normally and the failure is found only in the
    // error code and type. An engine without a printer raises instead, as the test above shows.
    parser.Parse(folder.Write("job.xml", reportJob("<line>x</line>")));
    EXPECT_EQ(parser.GetErrorCode(), 9);
    EXPECT_EQ(parser.GetErrorType(), 3);
    EXPECT_DOUBLE_EQ(parser.GetPageHeight(), 0.0);
}

TEST(XMLParser, ErrorMessagesAreCutToTheBuffer)
{
    LibraryXMLParser made;
    XMLParser& parser = *made;
    // Ten bytes hold nine characters and the closing null, so the message is cut after vxPrintEn.
    char small[10];
    xml_GetErrorMessage(&parser, 1, 1, small, sizeof small);
    EXPECT_STREQ(small, "vxPrintEn");
    char buffer[200];
    // The arguments are code, then type, but the message names the unknown type 7 first and the
    // code -1 after it.
    xml_GetErrorMessage(&parser, -1, 7, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "vxPrintEngine.XLMParser.UNKNOWN ERROR TYPE:.7.ERROR CODE:.-1.");
    xml_GetErrorMessage(&parser, 0, 3, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "SUCCESS.");
    // Setting the mode returns the one before it. A mode of 5 counts as on and reads back as 1,
    // which is also what the next setting returns.
    EXPECT_EQ(xml_SetTestMode(&parser, 5), 0);
    // Capturing starts once the mode is on, because the trace of GetTestMode is written to
    // standard output only then.
    testing::internal::CaptureStdout();
    EXPECT_EQ(xml_GetTestMode(&parser), 1);
    EXPECT_EQ(xml_SetTestMode(&parser, 0), 1);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("XMLParser::GetTestMode() {"), std::string::npos);
}

TEST(XMLParser, ALabelLayoutOverrideTakesThePlaceOfTheJobsSettings)
{
    Job job;
    // The name under [Alias], not the file name, is what the listing returns and what selects the
    // layout.
    job.folder.Write("drivers/small.lpi", "[Alias]\nSmall sheet\n[Page Size]\nwidth=5\nheight=7\n"
                                          "[Label Size]\nwidth=2\nheight=1\n");
    const std::string labels = "<?xml version=\"1.0\"?><printjob><labels><settings>"
                               "<labelsize width=\"4\" height=\"2\"/><duplicate count=\"2\"/></settings></labels></printjob>";
    const char* list = nullptr;
    xml_SetPageLayout(&job.parser, XML_LABEL_LAYOUTS, "Small sheet");  // before any listing: no override
    EXPECT_EQ(job.parse(labels), "SUCCESS.");

    // A kind that is neither labels nor reports gives an empty list and raises nothing.
    xml_GetPageLayouts(&job.parser, job.folder.File("drivers").c_str(), 3, &list);
    EXPECT_STREQ(list, "");
    xml_GetPageLayouts(&job.parser, job.folder.File("drivers").c_str(), XML_LABEL_LAYOUTS, &list);
    EXPECT_STREQ(list, "Small sheet\n");
    xml_SetPageLayout(&job.parser, XML_LABEL_LAYOUTS, "Small sheet");
    job.engine.closePrinter();
    EXPECT_EQ(job.parse(labels), "vxPrintEngine.XLMParser.PARSER_ERROR.XML TAG IS NOT RECOGNIZED OR IS AT THE WRONG LEVEL.")
        << "labelsize arrives at level 3 while settings are skipped";
    // The size is the 5 by 7 of the layout file, while the duplicate count below still comes from
    // the job.
    EXPECT_DOUBLE_EQ(job.engine.getPageWidth(), 5);
    EXPECT_DOUBLE_EQ(job.engine.getPageHeight(), 7);
    EXPECT_EQ(job.engine.duplicateCount(), 2) << "duplicate also stands directly in labels";
}

TEST(XMLParser, ProgressFollowsTheJob)
{
    Job job;
    progressSeen.clear();
    xml_SetProgressCallback(&job.parser, recordProgress);
    job.parse(reportJob("<line>one</line>"));
    job.engine.printDoc();
    // The comparison covers order and number of calls. Codes 1, 2 and 4 come with value 1 and
    // later with value 2, nested so that code 1 is both first and last; codes 3 and 7 come once.
    const std::vector<std::pair<int, int>> expected = {{1, 1}, {2, 1}, {4, 1}, {3, 1}, {7, 1}, {4, 2}, {2, 2}, {1, 2}};
    EXPECT_EQ(progressSeen, expected);
}

TEST(XMLParser, EnginesItSelectsPrintItsJobs)
{
    VxTempFolder folder;
    XMLParser parser;
    parser.SetFontDirectory(fontFolder);
    for (const char* name : {"first.pdf", "second.pdf"}) {
        // The parser takes the output first and the driver second, the reverse of the engine's
        // selectPrinter. The second round selects again on the same parser, which must then print
        // to the new file.
        parser.SelectPrinter("file:" + folder.File(name), "gdi");
        ASSERT_EQ(parser.GetErrorCode(), 0);
        parser.Parse(folder.Write("job.xml", reportJob("<line>one</line><pagebreak/><line>two</line>")));
        parser.PrintAll();
        EXPECT_EQ(pdfInfo(folder.File(name), "Pages"), "2") << name;
    }
    EXPECT_DOUBLE_EQ(parser.GetPageHeight(), 11);
}

TEST(XMLParser, LabelFilesGetTheirHeaderAndAnUnwritableOneStopsTheJob)
{
    VxTempFolder folder;
    const std::string job = folder.Write("job.xml", "<printjob><labels><settings/></labels></printjob>");
    struct Case {
        const char* driver;
        std::string header;
    };
    // The string is split after \x1E because a hexadecimal escape takes in every hex digit that
    // follows, and the zeros would become part of it.
    const Case cases[] = {{"CSV", ""}, {"CSVH", "OEL,KEY,NAME,"}, {"JS2", "\x1E" "0000000000"}};
    for (const Case& c : cases) {
        PrintEngine engine;
        ASSERT_EQ(engine.selectPrinter(c.driver, folder.File("labels.out")), 0);
        XMLParser parser;
        parser.SetPrintEngine(&engine);
        parser.Parse(job);
        EXPECT_FALSE(parser.IsError()) << c.driver;
        EXPECT_EQ(readFileText(folder.File("labels.out")).substr(0, c.header.size()), c.header) << c.driver;
    }
    PrintEngine engine;
    // Selecting the printer succeeds even so; the output is opened during Parse, and the exception
    // comes from there.
    ASSERT_EQ(engine.selectPrinter("CSV", folder.Path()), 0);  // a folder cannot be written as a file
    XMLParser parser;
    parser.SetPrintEngine(&engine);
    testing::internal::CaptureStderr();
    EXPECT_THROW(parser.Parse(job), XMLFileOpenException);
    // Only the start is compared, since the reason after the colon is not fixed by this test.
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("XML Parser failed to open " + folder.Path() + ": ", 0), 0u);
    EXPECT_EQ(parser.GetErrorCode(), -1);
}
