// The print-job XML the engine writes: settings blocks, report lines, text,
// postal, sack and tray labels, and a whole job of a memory-only program
// against its golden file.
#include "reports/engine/output/PrintJobXml.h"
#include "reports/engine/state/TvxPrintChoices.h"
#include "reports/engine/tests/ReportRunFixture.h"

#include <libxml/parser.h>

#include <fstream>
#include <regex>
#include <sstream>

namespace {

using reporttest::Field;
using reporttest::ReportRunFixture;
using reporttest::Sections;

// Answers yes to each driver question, so a test can drive the settings writer down its
// device-driver path with no real printer. LabelSheetGeometry registers one by address, so it must
// outlive the calls that consult it.
struct AllDevices : IReportPrintDevices {
    bool IsReportDeviceDriver() const override { return true; }
    bool IsLabelDeviceDriver() const override { return true; }
    bool IsRenewalDeviceDriver() const override { return true; }
};

class PrintJobXmlTest : public ReportRunFixture {
protected:
    // A test's registered devices object is a local, already destroyed when this runs. Clearing
    // the pointer ahead of the base teardown keeps later code and the next test from calling
    // through it.
    void TearDown() override
    {
        SetReportPrintDevices(nullptr);
        ReportRunFixture::TearDown();
    }

    // The settings block of the current entry, without the opening line.
    TVxLines Settings()
    {
        TVxLines lines;
        WriteReportSettingsXml(lines);
        // The dropped line is the opening report element, whose list and title attributes have
        // their own test. Index 0 is then `<settings>`, which is why the tests find the page size
        // at 1 and the fixed rows at 4.
        lines.erase(lines.begin());
        return lines;
    }

    // Prints the texts one line each through the line writer.
    void PrintLines(const std::vector<std::string>& texts)
    {
        for (const std::string& text : texts) {
            // CurrentLine is the writer's input, and the XML gathers in
            // ReportExecute.PrintJobLines. The writer keeps its place in a label from one call to
            // the next, so a test must pass a label's lines complete and in order.
            ReportExecute.CurrentLine = text;
            WriteLabelXml();
        }
    }

    // Joins the lines and lets libxml2 judge them: a null document means the parse failed.
    // ISO-8859-1 maps every byte to a character, so letters above 0x7F pass, while a control such
    // as 0x01 would still be refused. The job needs a single closed root element, so callers
    // append the end tags first.
    static bool WellFormed(const TVxLines& lines)
    {
        std::string text;
        for (const std::string& line : lines)
            text += line + "\n";
        // As the print library reads a job: ISO-8859-1.
        xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "job.xml", "ISO-8859-1",
                                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        // xmlFreeDoc accepts null, so a failed parse needs no branch of its own.
        xmlFreeDoc(doc);
        return doc != nullptr;
    }
};

// The widths follow from 40 characters at 10 per inch: a spacing of 4.0000 inches and a label 1/16
// inch narrower, 3.9375. Three labels across take 12 inches, and the two 0.25 margins bring the
// page to 12.5000. Numbers are padded to eight characters, hence the blanks inside the quotes.
TEST_F(PrintJobXmlTest, LabelSheetGeometry)
{
    entry_.Format = "LABELS";
    entry_.OutputReportType = ortTextLabel;
    entry_.CharactersPerLine = 40;
    entry_.CharactersPerInch = 10;
    ReportImage.fill(0);
    ReportImage[ReportImageOffsets::NumberOfLabelsAcross] = 3;
    ReportImage[ReportImageOffsets::LabelsAcrossSwitch] = 1;
    EXPECT_EQ(Settings(), TVxLines({"<settings>", "<duplicate count=\"3\"/>", "<print direction=\"east\" span=\"yes\"/>",
                                    "<pagesize height=\"11.0\" width=\" 12.5000\"/>",
                                    "<pagemargins top=\"0.25\" bottom = \"0.25\" left = \"0.25\" right = \"0.25\"/>",
                                    "<labelspacing width=\"  4.0000\" height=\"1\"/>",
                                    "<labelsize width=\"  3.9375\" height=\"0.9375\"/>", "</settings>"}));
    // With the switch off the count falls to 1 and span to "no", but the page still spans three
    // labels. Under the device drivers the margins are 0, leaving 3 x 4 = 12.0000.
    ReportImage[ReportImageOffsets::LabelsAcrossSwitch] = 0;
    AllDevices devices;
    SetReportPrintDevices(&devices);
    EXPECT_EQ(Settings(), TVxLines({"<settings>", "<duplicate count=\"1\"/>", "<print direction=\"east\" span=\"no\"/>",
                                    "<pagesize height=\"11.0\" width=\" 12.0000\"/>",
                                    "<pagemargins top=\"0\" bottom = \"0\" left = \"0\" right = \"0\"/>",
                                    "<labelspacing width=\"  4.0000\" height=\"1\"/>",
                                    "<labelsize width=\"  3.9375\" height=\"0.9375\"/>", "</settings>"}));
}

TEST_F(PrintJobXmlTest, ReportPages)
{
    entry_.CharactersPerInch = 15;
    entry_.LeftMarginOverride = "0.10";
    entry_.CharactersPerLine = 120;
    EXPECT_EQ(Settings(), TVxLines({"<settings>", "<pagesize height=\"11\" width=\"8.5\"/>",
                                    "<pagemargins top=\"0.25\" bottom = \"0.25\" left = \"0.10\" right = \"0.25\"/>",
                                    "<columns count=\"1\" gutter=\"0.0\"/>", "<fixed rows=\"66\" characters=\"120\"/>",
                                    "</settings>"}));
    // A width of 120 went through unchanged, yet 96 comes out as 133, so the characters attribute
    // is not a plain copy of the entry's value.
    entry_.CharactersPerLine = 96;
    EXPECT_EQ(Settings()[4], "<fixed rows=\"66\" characters=\"133\"/>");

    // The entry keeps its earlier values, so this step and the next build on them. A postcard
    // stays 6 by 4 with 80 characters even when WidePage is set.
    entry_.OutputReportType = ortPostcard;
    entry_.WidePage = true;
    const TVxLines postcard = Settings();
    EXPECT_EQ(postcard[1], "<pagesize height=\"4\" width=\"6\"/>");
    EXPECT_EQ(postcard[4], "<fixed rows=\"66\" characters=\"80\"/>");

    // This report ID outranks the postcard type still set on the entry: the page turns landscape
    // with 172 characters, and the left margin becomes 0.50 in spite of the 0.10 override.
    entry_.AlphaReportID = "1A";
    EXPECT_EQ(Settings(), TVxLines({"<settings>", "<pagesize height=\"8.5\" width=\"11\" orientation=\"landscape\"/>",
                                    "<pagemargins top=\"0.25\" bottom = \"0.25\" left = \"0.50\" right = \"0\"/>",
                                    "<columns count=\"1\" gutter=\"0.0\"/>", "<fixed rows=\"66\" characters=\"172\"/>",
                                    "</settings>"}));
}

TEST_F(PrintJobXmlTest, AttributesAndCDataStayWellFormed)
{
    TReportExecute& x = ReportExecute;
    x.ListFileName = "News&Views \"2\".zcl";
    x.ReportTitleLine = "  A <B> & \"C\"  ";
    x.PrintJobLines = {PrintJobStartLine()};
    WriteReportSettingsXml(x.PrintJobLines);
    // The title loses its outer blanks, and `&`, `<` and the quotes are escaped. `>` stays as it
    // is, which XML allows in an attribute value.
    EXPECT_NE(x.PrintJobLines[1].find("list=\"News&amp;Views &quot;2&quot;.zcl\" report=\"A &lt;B> &amp; &quot;C&quot;\""),
              std::string::npos)
        << x.PrintJobLines[1];
    // A CDATA section cannot contain its own end mark, so the mark is split: one section ends
    // after `]]` and the next starts with `>`. A parser joins the pieces back into the original
    // text.
    EXPECT_EQ(CDataSection("A]]>B]]>"), "<![CDATA[A]]]]><![CDATA[>B]]]]><![CDATA[>]]>");
    // The second text is a placeholder that the writer swaps for ReportInfoElement. Two end tags
    // follow it, so the check below finds it third from the end.
    PrintLines({"A]]>B", "REPORTINFOGOESHERE"});
    x.PrintJobLines.push_back("</report>");
    x.PrintJobLines.push_back("</printjob>");
    EXPECT_TRUE(WellFormed(x.PrintJobLines));
    EXPECT_EQ(x.PrintJobLines[x.PrintJobLines.size() - 3], Line(x.ReportInfoElement));
}

// A page report's line keeps the letters of the program's Windows-1252
// text; control characters and the bytes Windows-1252 leaves undefined
// become blanks. A label's line keeps to ASCII.
TEST_F(PrintJobXmlTest, PageLinesKeepTheirLettersLabelsBlankThem)
{
    TReportExecute& x = ReportExecute;
    x.PrintJobLines = {PrintJobStartLine()};
    WriteReportSettingsXml(x.PrintJobLines);
    // Three bytes here turn into blanks, 0x01, 0x81 and 0x7F, one blank for one byte, so the
    // columns after them do not shift. 0x80 is a defined Windows-1252 character and stays.
    PrintLines({"Abonn\xE9s \x80 M\xFCller\x01|\x81|\x7F|"});
    EXPECT_EQ(x.PrintJobLines.back(), Line("Abonn\xE9s \x80 M\xFCller | | |"));
    x.PrintJobLines.push_back("</report>");
    x.PrintJobLines.push_back("</printjob>");
    EXPECT_TRUE(WellFormed(x.PrintJobLines));

    entry_.OutputReportType = ortTextLabel;
    x.PrintJobLines.clear();
    PrintLines({"M\xFCller"});
    EXPECT_EQ(x.PrintJobLines.back(), Line("M ller"));
}

// Both modes take eight input lines per label. In the seven-line mode the eighth is consumed
// without output, so the second PrintLines starts on a fresh label.
TEST_F(PrintJobXmlTest, TextLabelsOfSevenAndEightLines)
{
    entry_.OutputReportType = ortTextLabel;
    TReportExecute& x = ReportExecute;
    const std::vector<std::string> label = {"1", "2", "3", "4", "5", "6", "7", "8"};
    PrintLines(label);
    TVxLines expected = {"<textlabel >"};
    for (int i = 1; i <= 7; ++i)
        expected.push_back(Line(std::to_string(i)));
    expected.push_back("</textlabel>");
    EXPECT_EQ(x.PrintJobLines, expected);

    x.PrintJobLines.clear();
    x.EightLineLabels = true;
    // The eight-line mode reads the record number from the control block, and 42 shows up both in
    // the marker and in the label's ID.
    WriteInt32(ControlField(ReportControlBlock::RecordID), 42);
    PrintLines(label);
    expected = {"<marker ID=\"42\" />", "<textlabel ID=\"42\">"};
    for (int i = 1; i <= 8; ++i)
        expected.push_back(Line(std::to_string(i)));
    expected.push_back("</textlabel>");
    EXPECT_EQ(x.PrintJobLines, expected);
}

TEST_F(PrintJobXmlTest, PostalLabels)
{
    entry_.OutputReportType = ortMailLabel;
    TReportExecute& x = ReportExecute;
    ReportImage.fill(0);
    WriteInt32(ControlField(ReportControlBlock::RecordID), 0);
    // The `########` line becomes the name, and the lines after it fill the address elements in
    // turn. Blank lines are skipped, so "Box 7" becomes address2 although it stands two lines
    // further down.
    PrintLines({"", "########", "", "Acme Corp", "", "Box 7", "", ""});
    EXPECT_EQ(x.PrintJobLines, TVxLines({"<postallabel> ", "<name><![CDATA[########]]></name>",
                                         "<address><![CDATA[Acme Corp]]></address>",
                                         "<address2><![CDATA[Box 7]]></address2>", "</postallabel>"}));

    x.PrintJobLines.clear();
    // A label count gets an element of its own after an empty one, with its text trimmed. KEY1
    // does not appear in the output.
    PrintLines({"", "", "KEY1", " Label Count 12 ", "", "", "", ""});
    EXPECT_EQ(x.PrintJobLines,
              TVxLines({"<postallabel automation=\"false\" > ", "</postallabel>", "<postallabel automation=\"false\" > ",
                        "<key><![CDATA[Label Count 12]]></key>", "</postallabel>"}));

    x.PrintJobLines.clear();
    // For an ordinary label the printed lines supply just the key, and the address comes from
    // report memory. The ZIP splits at its hyphen into 62701 and 1234, a nonzero county flag
    // prints as T, and 0xF9 in the name becomes a blank.
    WriteAreaText(AddressField("Af3"), "Ann\xF9Lee", 30);
    WriteAreaText(AddressField("ADDR1"), "1 Main St", 30);
    WriteAreaText(AddressField("CITY"), "Springfield", 20);
    WriteAreaText(AddressField("STATE"), "IL", 2);
    WriteAreaText(AddressField("ZIP"), "62701-1234", 10);
    AddressField("INCOUNTY_FLAG")[0] = 1;
    WriteInt16(MemoryFieldAddress(64, 20, 83), 3);
    PrintLines({"", "", "5-DIGIT 62701", "", "", "", "", ""});
    EXPECT_EQ(x.PrintJobLines,
              TVxLines({"<postallabel automation=\"false\"  ID=\"\"> ", "<section><![CDATA[3]]></section>",
                        "<oel><![CDATA[]]></oel>", "<key><![CDATA[5-DIGIT 62701]]></key>", "<rotate></rotate>",
                        "<subscriber><![CDATA[]]></subscriber>", "<expires><![CDATA[00-00-0000]]></expires>",
                        "<package><![CDATA[0]]></package>", "<sack><![CDATA[0]]></sack>", "<requested></requested>",
                        "<name><![CDATA[Ann Lee]]></name>", "<address><![CDATA[1 Main St]]></address>",
                        "<city><![CDATA[Springfield]]></city>", "<state><![CDATA[IL]]></state>",
                        "<zip5><![CDATA[62701]]></zip5>", "<plus4><![CDATA[1234]]></plus4>",
                        "<incounty><![CDATA[T]]></incounty>", "</postallabel>"}));
}

TEST_F(PrintJobXmlTest, SackAndTrayLabels)
{
    entry_.OutputReportType = ortSackLabel;
    TReportExecute& x = ReportExecute;
    // The text in parentheses is the value and the word after it tells which attribute it fills.
    // The title sheds five characters at either end, so `abcdeTITLEfghij` leaves TITLE, and the
    // destination is trimmed and escaped.
    const std::vector<std::string> body = {"(abcdeTITLEfghij) show", "(12345) i2of5", "( DEST & CO ) dest",
                                           "(62701) zip", "(SORT) s", "(ORIGIN) o"};
    // Text ahead of the `/tzbcd` setup line belongs to no label and leaves no trace in the output.
    std::vector<std::string> sack = {"ignored", "/tzbcd 1 setup"};
    sack.insert(sack.end(), body.begin(), body.end());
    sack.push_back("sptoff");
    sack.push_back("showpage");
    PrintLines(sack);
    const TVxLines tail = {"i2of5=\"12345\"", "destination=\"DEST &amp; CO\"", "zip=\"62701\"", "sort=\"SORT\"",
                           "origin=\"ORIGIN\"", "/>"};
    TVxLines expected = {"<sacklabel", "sack=\"(TITLE)\""};
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(x.PrintJobLines, expected);
    // A flag left set would make the writer take the tray label's start below for more sack
    // content.
    EXPECT_FALSE(x.InsideSackTrayLabel);

    x.PrintJobLines.clear();
    entry_.OutputReportType = ortTrayLabel;
    // The same body serves a tray label, whose start and end lines differ. It also carries a
    // zebrastripe attribute that the sack label lacks.
    std::vector<std::string> tray = {"/xzc 1"};
    tray.insert(tray.end(), body.begin(), body.end());
    tray.push_back("tptoff /zbcd 1");
    PrintLines(tray);
    expected = {"<traylabel", "zebrastripe=\"true\"", "tray=\"(TITLE)\""};
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(x.PrintJobLines, expected);
}

TEST_F(PrintJobXmlTest, MemoryProgramGivesTheGoldenJob)
{
    const std::string fields = Field(2, 7, "Rmf4", "1", 3) + Field(3, 1, "Rmf3", "1", 6) + Field(3, 9, "Rmf3", "2", 6) +
                               Field(4, 1, "Rmfq1", "", 10, 0, "R");
    // The loop counts 1, 2, 3: passes 1 and 3 print section 2, and pass 2 links to [Even], which
    // prints section 1 and returns. Halt stands before [Even] so that the program does not run on
    // into the subroutine.
    Load(Sections({"Totals", "Row:         ", "                    ", "Answer:           "}, fields,
                  {"Move {0} To Rmf4 1.", "While Rmf4 1 < {3} Do", "  Increment Rmf4 1.",
                   "  If Rmf4 1 = {2} Then Link [Even]. Else Print 2. End.", "End.",
                   "Move {left} To Rmf3 1. Move {right} To Rmf3 2.", "Printcdl 3.", "New-page.", "Printll 1.",
                   "Print 4.", "Halt.", "[Even] Print 1. Return."}),
         {{"LinesPerPage", "12"}, {"BottomLine", "10"}});
    // The answer is placed in its slot before the run, and its `&` and `<` test the escaping of
    // printed data.
    WriteAreaText(ReportImage.data() + ReportImageOffsets::AnswerSlot(1), "yes & <no>", 40);
    ReportExecute.ListFileName = "News&Views \"2\".zcl";
    Run();
    std::string job;
    for (const std::string& line : ReportExecute.PrintJobLines)
        job += line + "\n";
    // The run date changes daily, so it is replaced by the fixed word the golden file holds.
    job = std::regex_replace(job, std::regex("date=\"[0-9/]*\""), "date=\"DATE\"");
    // If the golden file cannot be opened, the expected text stays empty and the comparison fails,
    // showing the whole job.
    std::ifstream golden(std::string(VX_SOURCE_DIR) + "/reports/engine/tests/golden/MemoryProgram.xml");
    std::ostringstream expected;
    expected << golden.rdbuf();
    EXPECT_EQ(job, expected.str());
    EXPECT_TRUE(WellFormed(ReportExecute.PrintJobLines));
}

}  // namespace
