// Jobs through the print engine and parser components on the built print
// library: label files, failures reported or raised, the temporary files of
// every way out, and raw output copied to a print queue.
#include "printing/engine/TPrintEngine.h"
#include "printing/engine/TXMLParser.h"
#include "printing/module/TPdmPrinting.h"
#include "printing/module/TRAWPrinter.h"
#include "testsupport/PrivateCups.h"

#include "PrintingTestSupport.h"

#include <gtest/gtest.h>

using namespace printingtest;

namespace {

const std::string kData = std::string(VX_SOURCE_DIR) + "/printing/tests/data/";
const std::string kDrivers = std::string(VX_PROGRAM_DIR) + "/drivers";

// One engine with its raw printer and an XML parser attached, as the data
// module holds them.
struct Job {
    TRAWPrinter raw;
    TPrintEngine engine;
    TXMLParser parser;
    Job()
    {
        engine.RawPrinter = &raw;
        engine.DriverPath = kDrivers;
        engine.FontPath = std::string(VX_PROGRAM_DIR) + "/fonts";
        engine.PopUpErrors = false;
        parser.Establish(nullptr, engine, engine, engine);
        parser.SetPrintEngine(&engine);
    }
    // Open, parse, end: the report runner's order.
    void Run(const std::string& jobFile)
    {
        ASSERT_TRUE(engine.OpenPrinter());
        try {
            parser.ParseFile(jobFile);
        } catch (...) {
            engine.EndDocument();
            throw;
        }
        engine.EndDocument();
    }
};

// The first driver of a class of the library's list ("Text Output:").
std::string FirstDriverOf(TPrintEngine& engine, const std::string& header)
{
    bool inClass = false;
    for (const std::string& line : engine.PrinterClassList()) {
        if (!line.empty() && line[0] != '\t')
            inClass = line == header;
        else if (inClass)
            return line.substr(1);
    }
    return {};
}

}  // namespace

TEST(PrintEngineJob, ACsvLabelJobWritesTheGoldenLabelFile)
{
    TempHome home;
    AnsweredBoxes boxes;
    Job job;
    job.engine.PrinterDriver = "CSV";
    job.engine.SetPrintFile(home.Write("labels.csv", "an older label file"));
    job.Run(kData + "labels.xml");
    EXPECT_TRUE(boxes.texts.empty()) << "an old file is replaced without a question";
    EXPECT_EQ(ReadBytes(home.File("labels.csv")), ReadBytes(kData + "labels.csv"));
    EXPECT_EQ(job.parser.ParseError(), "");
    EXPECT_EQ(job.engine.PrintFile(), home.File("labels.csv")) << "a user's file stays named after the job";
    EXPECT_TRUE(home.LeftPrintFiles().empty());
}

TEST(PrintEngineJob, BadXmlRaisesTheLibrarysTextAndLeavesNoTemporaryFiles)
{
    TempHome home;
    Job job;
    job.engine.PrinterDriver = FirstDriverOf(job.engine, "Text Output:");
    ASSERT_FALSE(job.engine.PrinterDriver.empty());
    job.raw.PrinterName = "file:" + home.File("raw.txt");
    ASSERT_TRUE(job.engine.OpenPrinter());
    EXPECT_TRUE(job.engine.isTempFile());
    EXPECT_EQ(home.LeftPrintFiles().size(), 1u) << "the TPE file while the job is open";
    try {
        job.parser.Parse({"<printjob><report>", "not closed"});
        FAIL() << "no exception";
    } catch (const EvxPrintEngineException& e) {
        EXPECT_EQ(std::string(e.what()), job.parser.ParseError());
        EXPECT_NE(std::string(e.what()).find("no element found"), std::string::npos) << e.what();
    }
    EXPECT_EQ(job.engine.LastError, 0) << "a raised failure does not set LastError";
    job.engine.EndDocument();
    EXPECT_TRUE(home.LeftPrintFiles().empty());
}

TEST(PrintEngineJob, AFailureShownInABoxPrintsNothingAndClearsForTheNextJob)
{
    TempHome home;
    Job job;
    job.engine.PopUpErrors = true;
    job.engine.PrinterDriver = FirstDriverOf(job.engine, "Text Output:");
    job.raw.PrinterName = "file:" + home.File("out.txt");
    AnsweredBoxes boxes;
    ASSERT_TRUE(job.engine.OpenPrinter());
    job.parser.ParseFile(home.File("missing.xml"));
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0].rfind("The following error occurred while printing:\r\n\n", 0), 0u);
    EXPECT_NE(boxes.texts[0].find(job.parser.ParseError()), std::string::npos);
    EXPECT_EQ(job.engine.LastError, -1);
    job.engine.EndDocument();
    EXPECT_EQ(job.engine.LastError, 0);
    EXPECT_FALSE(std::filesystem::exists(home.File("out.txt")));
    EXPECT_TRUE(home.LeftPrintFiles().empty());

    // The next job prints.
    job.Run(home.Write("ok.xml", ReportJob(1)));
    EXPECT_EQ(boxes.texts.size(), 1u);
    EXPECT_FALSE(ReadBytes(home.File("out.txt")).empty());
    EXPECT_TRUE(home.LeftPrintFiles().empty());
}

TEST(PrintEngineJob, ARawCopyThatFailsIsReportedAndLeavesNoTemporaryFile)
{
    TempHome home;
    Job job;
    job.engine.PrinterDriver = FirstDriverOf(job.engine, "Text Output:");
    job.raw.PrinterName = "file:" + home.File("no/such/folder/out.txt");
    ASSERT_TRUE(job.engine.OpenPrinter());
    job.parser.ParseFile(home.Write("ok.xml", ReportJob(1)));
    EXPECT_THROW(job.engine.EndDocument(), EvxPrintEngineException);
    EXPECT_EQ(job.engine.LastError, 0);
    EXPECT_TRUE(home.LeftPrintFiles().empty());
}

TEST(PrintEngineJob, RawOutputReachesAPrivateQueueByteForByte)
{
    TempHome home;
    privatecups::PrivateCups cups(privatecups::PrivateCups::LoopbackPort);
    ASSERT_TRUE(cups.ready()) << cups.log();
    const std::string jobFile = home.Write("job.xml", ReportJob(3));

    Job toFile;
    toFile.engine.PrinterDriver = FirstDriverOf(toFile.engine, "Text Output:");
    toFile.engine.SetPrintFile(home.File("expected.txt"));
    toFile.Run(jobFile);

    Job toQueue;
    toQueue.engine.PrinterDriver = toFile.engine.PrinterDriver;
    toQueue.raw.PrinterName = "vxtest";
    toQueue.Run(jobFile);
    const auto arrived = cups.arrived(1);
    ASSERT_EQ(arrived.size(), 1u) << cups.log();
    EXPECT_EQ(privatecups::run({"/usr/bin/cmp", home.File("expected.txt"), arrived[0]}), 0);
    EXPECT_GT(ReadBytes(arrived[0]).size(), 0u);
    EXPECT_TRUE(home.LeftPrintFiles().empty());
}

TEST(PrintEngineJob, AnOutputFileThatCannotBeReplacedAsksAndNoEndsTheOpen)
{
    TempHome home;
    Job job;
    TPrintEngine::RewriteWaitMilliseconds = 1;
    job.engine.PrinterDriver = "CSV";
    home.Write("held.csv/inside", "a folder in the file's place");
    job.engine.SetPrintFile(home.File("held.csv"));
    std::vector<std::string> asked;
    vxui::ScopedMessageBoxAnswer no([&](const vxui::MessageBoxRequest& box) {
        asked.push_back(box.text);
        return asked.size() < 2 ? int(vxui::mrYes) : int(vxui::mrNo);
    });
    EXPECT_FALSE(job.engine.OpenPrinter());
    ASSERT_EQ(asked.size(), 2u) << "Yes tries again";
    EXPECT_EQ(asked[0], RewriteFileQuestion(home.File("held.csv")));
    EXPECT_EQ(asked[0].rfind("Unable to rewrite file " + home.File("held.csv") + "\r\n\nPausing", 0), 0u);
    EXPECT_EQ(job.engine.LastError, 0) << "no driver selected";
    TPrintEngine::RewriteWaitMilliseconds = 250;
}

TEST(PrintEngineJob, PrinterListsKeepOrDropTheClassLines)
{
    TempHome home;
    Job job;
    const std::vector<std::string> classes = job.engine.PrinterClassList();
    ASSERT_GE(classes.size(), 5u);
    EXPECT_EQ(classes[0], "\tCSV");
    EXPECT_EQ(classes[1], "GDI:");
    EXPECT_EQ(classes[2], "\tgdi");
    const std::vector<std::string> names = job.engine.PrinterList();
    size_t headers = 0;
    for (const std::string& line : classes)
        headers += line.empty() || line[0] != '\t';
    EXPECT_EQ(names.size(), classes.size() - headers);
    EXPECT_EQ(names[0], "CSV");
    EXPECT_EQ(names[1], "gdi");
}

TEST(PrintEngineJob, PageLayoutsStartWithTheEmptyChoice)
{
    TempHome home;
    TXMLParser alone;
    EXPECT_EQ(alone.GetPageLayouts(1), std::vector<std::string>{""}) << "without an engine";
    Job job;
    const std::vector<std::string> layouts = job.parser.GetPageLayouts(1);
    ASSERT_GE(layouts.size(), 2u) << "the program folder's drivers hold label layouts";
    EXPECT_EQ(layouts[0], "");
}

TEST(PrintEngineJob, ParserOperationsAndHelpers)
{
    TempHome home;
    Job job;
    EXPECT_FALSE(job.parser.SetTestMode(true));
    EXPECT_TRUE(job.parser.SetTestMode(true));
    job.parser.SetTestMode(false);
    EXPECT_EQ(job.parser.GetProgressText(7, 12), "Printed page 12");

    TXMLParser unattached;
    unattached.SetPrintEngine(&job.engine);
    EXPECT_EQ(unattached.PrintEngine(), &job.engine);
    EXPECT_EQ(unattached.Handle(), nullptr) << "before Establish only the engine is kept";

    TFoParser fo;
    EXPECT_THROW(fo.GetPageLayouts(1), EAbstractError);
    EXPECT_THROW(fo.StampForm("a", "b"), EAbstractError);

    const std::pair<std::string, std::string> lines[] = {
        {"<name>A & B <x></name>", "<name>A &amp; B <x></name>"},
        {"no element here", "no element here"},
        {"<open>text without close", "<open>text without close"},
    };
    for (const auto& [line, encoded] : lines)
        EXPECT_EQ(TvxParser::EncodeElementData(line), encoded) << line;
}

TEST(PrintEngineJob, ADriverTheLibraryRefusesIsReportedAndLeavesNoTemporaryFile)
{
    TempHome home;
    Job job;
    job.engine.PrinterDriver = "No such driver";
    EXPECT_THROW(job.engine.OpenPrinter(), EvxPrintEngineException);
    EXPECT_TRUE(home.LeftPrintFiles().empty());
    EXPECT_FALSE(job.engine.isTempFile());

    job.engine.PopUpErrors = true;
    AnsweredBoxes boxes;
    EXPECT_TRUE(job.engine.OpenPrinter());
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_NE(boxes.texts[0].find("No such driver"), std::string::npos) << boxes.texts[0];
    EXPECT_EQ(job.engine.LastError, -1);
    job.engine.EndDocument();
    EXPECT_EQ(job.engine.LastError, 0);
    EXPECT_TRUE(home.LeftPrintFiles().empty());
}
