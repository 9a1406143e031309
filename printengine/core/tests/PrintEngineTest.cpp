// Output selection, the page engine's life and closing of the engine object.
// Raw drivers come in through the raw-output seam, here with a finder over a
// fixed name table and the recording page engine.
#include "RawSeam.h"
#include "RecordingPageEngine.h"
#include "printengine/core/PrintEngine.h"
#include "testsupport/VxTempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace fs = std::filesystem;

TEST(PrintEngineOutput, PrinterListWithoutRawDriversIsTheHeadingsAlone)
{
    PrintEngine pe;
    EXPECT_EQ(pe.getAllPrinterNames("/nonexistent"),
              (std::vector<std::string>{"CSV", "GDI:", "gdi", "Bar Code:", "Dot Matrix:", "Text Output:"}));
}

TEST(PrintEngineOutput, PrinterListNamesRawDriversUnderTheirHeadings)
{
    RawSeam seam;
    PrintEngine pe;
    EXPECT_EQ(pe.getAllPrinterNames("drivers"),
              (std::vector<std::string>{"CSV", "GDI:", "gdi", "Bar Code:", "LB2X-like", "Zebra", "Dot Matrix:", "LQ",
                                        "lq", "Text Output:", "Text"}));
    // The flag turns the grouped list into a flat one without headings. It sorts by character
    // code, so capitals come before lower case and "Zebra" precedes "gdi".
    EXPECT_EQ(pe.getAllPrinterNames("drivers", true),
              (std::vector<std::string>{"CSV", "LB2X-like", "LQ", "Text", "Zebra", "gdi", "lq"}));
}

TEST(PrintEngineOutput, LabelFileKindsMakeNoPageEngineAndNoFile)
{
    VxTempFolder dir;
    PrintEngine pe;
    // Selecting this kind only records the mode. Printing is then a successful no-op, while calls
    // that need pages raise because there is no page engine.
    EXPECT_EQ(pe.selectPrinter("LB2X", dir.File("labels.lb2")), 0);
    EXPECT_TRUE(pe.isLabelFileMode());
    EXPECT_FALSE(fs::exists(dir.File("labels.lb2")));
    EXPECT_EQ(pe.printDoc(), 0);
    EXPECT_THROW(pe.getPageCount(), PageEngineMissingException);

    // The comparison is exact: lower case goes to the driver finders.
    EXPECT_THROW(pe.selectPrinter("lb2x", dir.File("other.out")), DriverFinderMissingException);
    // A selection that throws has already ended the mode of the one before it.
    EXPECT_FALSE(pe.isLabelFileMode());
    // The output is written beside its name: nothing printed, nothing there.
    EXPECT_FALSE(fs::exists(dir.File("other.out")));
}

// A selection that prints nothing leaves the old file as it was, and
// nothing beside it once the engine is gone.
TEST(PrintEngineOutput, PdflibLeavesTheOldFileAndReturnsFour)
{
    VxTempFolder dir;
    // The temporary stream closes at the end of this statement, so the contents are on disk before
    // the engine sees the file.
    std::ofstream(dir.File("old.out")) << "old contents";
    {
        // The inner scope destroys the engine before the folder is counted, so that anything it
        // keeps beside the output name is gone by then.
        PrintEngine pe;
        EXPECT_EQ(pe.selectPrinter("pdflib", dir.File("old.out")), 4);
        EXPECT_EQ(pe.pageEngine(), nullptr);
        pe.closePrinter();
    }
    std::ifstream in(dir.File("old.out"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old contents");
    // One directory entry means that old.out is alone in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

TEST(PrintEngineOutput, MissingDestinationsAndDriversRaise)
{
    RawSeam seam;
    {
        PrintEngine pe;
        EXPECT_THROW(pe.selectPrinter("gdi", ""), OutputDestinationMissingException);
        // No driver names have been listed for this engine, yet the empty destination is what is
        // reported: it is checked before the driver is looked up.
        EXPECT_THROW(pe.selectPrinter("Zebra", ""), OutputDestinationMissingException);
    }
    VxTempFolder dir;
    PrintEngine pe;
    pe.getAllPrinterNames("drivers");
    EXPECT_THROW(pe.selectPrinter("Nobody", dir.File("a.out")), NoSuchDriverException);
    EXPECT_THROW(pe.selectPrinter("", dir.File("a.out")), NoSuchDriverException);  // file already open
    pe.closePrinter();
    // A known raw driver whose output file cannot be opened.
    EXPECT_THROW(pe.selectPrinter("Zebra", dir.File("no-folder/z.out")), OutputFileException);
}

TEST(PrintEngineOutput, RawDriversSelectedByNameOrListLine)
{
    RawSeam seam;
    VxTempFolder dir;
    PrintEngine pe;
    pe.getAllPrinterNames("drivers");
    // Blanks around the name are ignored, so a line taken from a printer list can be passed as it
    // is.
    EXPECT_EQ(pe.selectPrinter("\tZebra\n", dir.File("z.out")), 0);
    ASSERT_NE(pe.pageEngine(), nullptr);
    EXPECT_FALSE(pe.isLineMode());

    EXPECT_EQ(pe.selectPrinter("Text", dir.File("t.out")), 0);
    EXPECT_TRUE(pe.isLineMode());
    EXPECT_EQ(pe.selectPrinter("Zebra", dir.File("z.out")), 0);
    EXPECT_TRUE(pe.isLineMode());  // only closePrinter clears it
    pe.closePrinter();
    EXPECT_FALSE(pe.isLineMode());
}

TEST(PrintEngineOutput, SettingsRefusedWhileAPageEngineExists)
{
    RawSeam seam;
    VxTempFolder dir;
    PrintEngine pe;
    pe.getAllPrinterNames("drivers");
    // The font directory must be set before selectPrinter. Once a page engine exists, the setters
    // return 6 and leave the old value alone.
    EXPECT_EQ(pe.setFontDirectory("fonts-a"), 0);
    EXPECT_EQ(pe.selectPrinter("Zebra", dir.File("z.out")), 0);
    EXPECT_EQ(pe.setFontDirectory("fonts-b"), 6);
    EXPECT_EQ(pe.fontDirectory(), "fonts-a");
    EXPECT_EQ(pe.enableDebugMode(), 6);
    EXPECT_EQ(pe.disableDebugMode(), 6);
    EXPECT_EQ(pe.setTopBarCode(), 6);
    EXPECT_FALSE(pe.isTopBarCode());
}

TEST(PrintEngineOutput, DocumentNameDropsSpoolerUnsafeCharacters)
{
    PrintEngine pe;
    // Inner spaces stay and trailing ones go, while the colon and the slash vanish without a
    // replacement.
    pe.setDocumentName("Renewals: May/June  ");
    EXPECT_EQ(pe.documentName(), "Renewals MayJune");
    // Thirteen different dropped characters stand between fourteen letters, so a character that
    // got through would show up between its two neighbours.
    pe.setDocumentName("a'b\"c%d:e/f\\g?h*i;j<k>l|m\tn");
    EXPECT_EQ(pe.documentName(), "abcdefghijklmn");
}

TEST(PrintEngineOutput, CloseKeepsThePageEngineButDropsItsPages)
{
    RawSeam seam;
    VxTempFolder dir;
    PrintEngine pe;
    pe.getAllPrinterNames("drivers");
    pe.selectPrinter("Zebra", dir.File("z.out"));
    pe.beginPage();
    pe.endPage();
    // The second page stays open on purpose: the count includes a page that is begun but not
    // ended.
    pe.beginPage();
    EXPECT_EQ(pe.getPageCount(), 2);
    EXPECT_EQ(pe.closePrinter(), 0);
    // Closing twice is allowed and returns 0 again.
    EXPECT_EQ(pe.closePrinter(), 0);
    // The page engine and its driver name survive closing, and only the page count falls back to
    // zero.
    ASSERT_NE(pe.pageEngine(), nullptr);
    EXPECT_EQ(pe.getPageCount(), 0);
    EXPECT_EQ(pe.getDriverName(), "Zebra");
}

TEST(PrintEngineOutput, PageEngineCallsWithoutOneRaise)
{
    PrintEngine pe;
    EXPECT_THROW(pe.getPageCount(), PageEngineMissingException);
    EXPECT_THROW(pe.printPage(1), PageEngineMissingException);
    EXPECT_THROW(pe.printPageRanges("1"), PageEngineMissingException);
    EXPECT_THROW(pe.endDoc(), PageEngineMissingException);
    EXPECT_THROW(pe.cancel(), PageEngineMissingException);
    // Unlike the calls above, endPage has nothing to do without a page engine and returns 0. The
    // page size comes from the engine object's own rectangle, which starts at 8.5 x 11 inches.
    EXPECT_EQ(pe.endPage(), 0);
    EXPECT_EQ(pe.getPageWidth(), 8.5);
    EXPECT_EQ(pe.getPageHeight(), 11.0);
}
