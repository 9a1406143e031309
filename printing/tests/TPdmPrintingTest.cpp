// The printing data module: the driver and font folders it finds, the
// printer kinds of reports, and which engines use a device driver.
#include "printing/module/TPdmPrinting.h"

#include "PrintingTestSupport.h"

#include <gtest/gtest.h>

using namespace printingtest;

// Files are added step by step, and each new one may change which folder wins.
TEST(TPdmPrinting, TheDriverFolderIsTheFirstHoldingADotMatrixDriver)
{
    TempHome home;
    AnsweredBoxes boxes;
    const std::string p = home.File("prog/bin");
    home.Write("prog/bin/drivers/fx.dmi", "x");
    home.Write("prog/bin/drivers/readme.txt", "x");
    // A driver in the folder beside bin must lose to the one in bin/drivers.
    home.Write("prog/drivers/other.dmi", "x");
    EXPECT_EQ(TPdmPrinting::FindDriverFolder(p), p + "/drivers");
    home.Write("prog/bin/own.dmi", "x");
    EXPECT_EQ(TPdmPrinting::FindDriverFolder(p), p) << "the program folder itself comes first";
    EXPECT_TRUE(boxes.texts.empty());

    const std::string bare = home.File("bare");
    // Writing inner below x.dmi makes x.dmi a directory, which must not count as a driver. The
    // search then returns the folder it was given and shows one message.
    home.Write("bare/lib/vxPrintEngine/drivers/x.dmi/inner", "a folder named like a driver");
    EXPECT_EQ(TPdmPrinting::FindDriverFolder(bare), bare);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "Unable to locate the advanced printer drivers.\r\n"
                              "You may not be able to print to some of your printers.");
}

TEST(TPdmPrinting, TheFontFolderMayBeTheFarthestCandidate)
{
    TempHome home;
    AnsweredBoxes boxes;
    const std::string p = home.File("prog/bin");
    home.Write("prog/fonts/IDAutomation_PostnetFontAdvantage/IDAutomationPOSTNET.ttf", "x");
    // The nearer fonts folder holds some other font, so it is passed over until the POSTNET file
    // is written there too. The expected path keeps its "/../" because the result is not
    // normalized.
    home.Write("prog/bin/fonts/other.ttf", "x");
    EXPECT_EQ(TPdmPrinting::FindFontFolder(p), p + "/../fonts/IDAutomation_PostnetFontAdvantage");
    home.Write("prog/bin/fonts/IDAutomationPOSTNET.ttf", "x");
    EXPECT_EQ(TPdmPrinting::FindFontFolder(p), p + "/fonts");
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_EQ(TPdmPrinting::FindFontFolder(home.File("none")), home.File("none"));
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "Unable to locate the bar code fonts.\r\nSome of your reports may not print correctly.");
}

TEST(TPdmPrinting, ReportPrinterKinds)
{
    // "2J" and "0C" give kind 3 with types 2 and 0, whereas "01" follows the type: 1 gives 1, 2
    // gives 2 and 5 gives 0.
    const struct {
        const char* id;
        int type, kind;
    } cases[] = {{"2J", 2, 3}, {"0C", 0, 3}, {"01", 1, 1}, {"01", 2, 2}, {"01", 5, 0}, {"2M", 1, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(TPdmPrinting::GetReportPrinterKind(c.id, c.type), c.kind) << c.id << " " << c.type;
}

TEST(TPdmPrinting, CreationFindsTheProgramFoldersAndServesTheDeviceQuestions)
{
    TempHome home;
    AnsweredBoxes boxes;
    TPdmPrinting printing;
    printing.DataModuleCreate(VX_PROGRAM_DIR);
    // The streamed front() is evaluated only when the expectation fails, and then the list has an
    // element.
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
    EXPECT_EQ(printing.LabelPrintEngine1.DriverPath, std::string(VX_PROGRAM_DIR) + "/drivers");
    EXPECT_EQ(printing.RenewalPrintEngine1.FontPath, std::string(VX_PROGRAM_DIR) + "/fonts");
    EXPECT_EQ(ReportPrintDevices(), &printing);
    const struct {
        const char* driver;
        bool device;
    } cases[] = {{"gdi", false}, {"pdflib", false}, {"CSV with Header Row", true}, {"* Zebra 203", true}};
    for (const auto& c : cases) {
        // IsLabelDeviceDriver takes no argument, so the driver has to be set on the label engine
        // before each question.
        printing.LabelPrintEngine1.PrinterDriver = c.driver;
        EXPECT_EQ(IsLabelDeviceDriver(), c.device) << c.driver;
    }
    printing.SetPopUpErrors(false);
    EXPECT_FALSE(printing.RenewalPrintEngine1.PopUpErrors);
}

TEST(TPdmPrinting, TheRawPrinterWritesOnlyWithAnOpenPage)
{
    TempHome home;
    TRAWPrinter raw;
    // Without an open page, bytes are refused but an empty string still succeeds.
    EXPECT_FALSE(raw.WriteString("bytes"));
    EXPECT_TRUE(raw.WriteString(""));
    raw.PrinterName = "file:" + home.File("raw.bin");
    ASSERT_TRUE(raw.BeginDoc());
    EXPECT_EQ(raw.State(), 3);
    // The explicit length 9 covers ESC, @, five letters, the written zero byte and the literal's
    // own terminator; without it the string would end before the first zero.
    EXPECT_TRUE(raw.WriteString(std::string("\x1b@bytes\0", 9)));
    EXPECT_TRUE(raw.EndDoc());
    EXPECT_EQ(raw.State(), 0);
    // The file is compared after EndDoc and must hold the same nine bytes, zeros included.
    EXPECT_EQ(ReadBytes(home.File("raw.bin")), std::string("\x1b@bytes\0", 9));
}
