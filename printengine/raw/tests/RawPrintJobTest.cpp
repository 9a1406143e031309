// Raw printing end to end with the authored drivers of the program folder:
// print-job writes report pages as printer bytes, the engine writes text
// labels as driver records, and --list names the drivers under their kinds.
#include "printengine/core/PrintEngine.h"
#include "printengine/jobs/RawDriverFinder.h"
#include "printengine/jobs/tests/JobFiles.h"
#include "printengine/raw/RawPageEngine.h"
#include "testsupport/VxTempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

namespace {
std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string printJob(const std::string& arguments) { return "'" + printJobTool() + "' " + arguments + " 2>/dev/null"; }

// Two pages: a page break after the first two lines.
std::string twoPageReport(const std::string& first = "First, <line>")
{
    return reportJob("<line><![CDATA[" + first + "]]></line><line>Second</line><pagebreak/>"
                     "<line>Third</line><line>Fourth</line>");
}

const std::string reset = "\x1b@";
const std::string pageStart = "\r\x1b" "2\x1b" "C\x42";  // CR, 6 lpi, 66 lines
}  // namespace

TEST(RawPrintJob, DotMatrixReportPlacesEveryPageAlike)
{
    VxTempFolder folder;
    const std::string job = folder.Write("r.xml", twoPageReport());
    const std::string out = folder.File("r.bin");
    const RunResult run = runTool(printJob("--driver '24-Pin Dot Matrix Printer' --output " + out + " " + job));
    EXPECT_EQ(run.out, "SUCCESS.\npages: 2\nreturn: \n");
    const std::string bytes = fileBytes(out);
    ASSERT_EQ(bytes.substr(0, reset.size() + pageStart.size()), reset + pageStart);
    EXPECT_EQ(bytes.find(reset, 1), std::string::npos);
    const size_t second = bytes.find(pageStart, reset.size() + 1);
    ASSERT_NE(second, std::string::npos);
    const std::string page1 = bytes.substr(reset.size(), second - reset.size());
    const std::string page2 = bytes.substr(second);
    for (const std::string& page : {page1, page2})
        EXPECT_EQ(page.substr(page.size() - 2), "\r\f");
    EXPECT_NE(page1.find("First, <line>"), std::string::npos);
    EXPECT_NE(page2.find("Third"), std::string::npos);
    // The first move of each page: the same feed and column from the top.
    const auto firstMove = [](const std::string& page) { return page.substr(0, page.find("\x1b$") + 4); };
    EXPECT_EQ(firstMove(page1), firstMove(page2));
    EXPECT_EQ(firstMove(page1).substr(pageStart.size(), 2), "\x1bJ");
}

TEST(RawPrintJob, PlainTextReportIsALinePerTextAndAFormFeedPerPage)
{
    VxTempFolder folder;
    const std::string job = folder.Write("r.xml", twoPageReport("a`b,c<d>"));
    const std::string out = folder.File("r.txt");
    const RunResult run = runTool(printJob("--driver 'Plain Text Report Output' --output " + out + " " + job));
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(fileBytes(out), "a`b,c<d>\r\nSecond\r\n\fThird\r\nFourth\r\n\f");
}

TEST(RawPrintJob, LabelPrinterFieldPerReportLine)
{
    VxTempFolder folder;
    const std::string job = folder.Write("r.xml", reportJob("<line><![CDATA[Hello, <World> ^`]]></line>"));
    const std::string out = folder.File("r.zpl");
    const RunResult run = runTool(printJob("--driver 'Thermal Label Printer 203 dpi' --output " + out + " " + job));
    EXPECT_EQ(run.status, 0) << run.out;
    const std::string bytes = fileBytes(out);
    std::smatch field;
    ASSERT_TRUE(std::regex_match(bytes, field, std::regex("\\^XA\\^FO([0-9]+),([0-9]+)\\^A0N,([0-9]+),([0-9]+)"
                                                           "\\^FDHello, <World> \\^`\\^FS\r\n\\^XZ\r\n")))
        << bytes;
    // A quarter inch margin at 203 dots an inch; the size in dots.
    EXPECT_EQ(field[1], "51");
    const int height = std::stoi(field[3]);
    const int width = std::stoi(field[4]);
    EXPECT_GT(width, 0);
    EXPECT_LT(width, height);
}

TEST(RawPrintJob, TextLabelsBecomeRecordsPaddedToTheirCount)
{
    installRawDriverFinder();
    installRawPageEngine();
    VxTempFolder folder;
    const std::string out = folder.File("labels.txt");
    {
        PrintEngine engine;
        engine.getAllPrinterNames(std::string(VX_PROGRAM_DIR) + "/drivers/");
        ASSERT_EQ(engine.selectPrinter("JNMS", out), 0);
        const std::vector<std::vector<std::string>> labels = {
            {"MR A SMITH", "1 MAIN ST", "SPRINGFIELD IL 62701"}, {"B,<JONES>`"}, {"C", "", "A LINE LONGER THAN FORTY CHARACTERS CUT HERE"}};
        for (size_t i = 0; i < labels.size(); ++i) {
            engine.newTextLabel();
            for (const auto& line : labels[i])
                engine.addTextLine(line);
            engine.addTextLabel(i == 1);
        }
        engine.noMoreLabels();
        engine.closePrinter();
    }
    const auto record = [](int number, bool isBreak, std::vector<std::string> lines) {
        std::string text = "\x02";
        lines.resize(8);
        char head[32];
        std::snprintf(head, sizeof head, "%09d%s", number, isBreak ? "0000001" : "0000000");
        for (std::string line : lines) {
            line.resize(40, ' ');
            text += head + line + "\r\n";
        }
        return text + "\x03\r\n";
    };
    EXPECT_EQ(fileBytes(out), record(1, false, {"MR A SMITH", "1 MAIN ST", "SPRINGFIELD IL 62701"}) +
                                  record(2, true, {"B,<JONES>`"}) +
                                  record(3, false, {"C", "A LINE LONGER THAN FORTY CHARACTERS CUT"}));
}

TEST(RawPrintJob, ListShowsTheAuthoredDriversUnderTheirKinds)
{
    const RunResult run = runTool(printJob("--list"));
    const std::string& list = run.out;
    for (const char* name : {"9-Pin Dot Matrix Printer", "24-Pin Dot Matrix Printer", "Thermal Label Printer 203 dpi",
                             "JNMS", "Text Labels (no barcodes)", "8 Line Text Labels",
                             "8 Line Text Labels 40 Wide (no barcodes)", "8 Line Text Labels 65 Wide",
                             "Plain Text Report Output"})
        EXPECT_NE(list.find(std::string(name) + "\n"), std::string::npos) << name << "\n" << list;
}
