// Driver files, driver finders and page layout drivers on real files.
#include "JobFiles.h"
#include "printengine/core/PrintEngine.h"
#include "printengine/jobs/PageLayoutDriver.h"
#include "printengine/jobs/RawDriverFile.h"
#include "printengine/jobs/RawDriverFinder.h"
#include "testsupport/VxTempFolder.h"

#include <gtest/gtest.h>

namespace {
// Every (section, line) the reader delivers until the end of the input.
std::vector<std::pair<std::string, std::string>> walk(const std::string& path)
{
    // Collects each line with the section the reader is in after reading it. A section header
    // shows up as an entry with empty text under its new section.
    RawDriverFile file(path);
    std::vector<std::pair<std::string, std::string>> seen;
    // The bound of 100 reads keeps a reader that does not reach the end from hanging the test; the
    // longest walk expected here has three entries.
    for (int guard = 0; guard < 100; ++guard) {
        const std::string line = file.readLine();
        // Stored before the end check, so the last entry of a walk is the end of the input
        // together with any text that came with it. The over-long case depends on that.
        seen.emplace_back(file.currentSection(), line);
        if (file.currentSection() == RawDriverFile::endOfFile)
            break;
    }
    return seen;
}

// Drains the finder, so the result shows the order in which it delivers the names. It takes a
// reference because next() moves the finder on.
std::vector<std::string> names(RawDriverFinder& finder)
{
    std::vector<std::string> all;
    while (finder.hasNext())
        all.push_back(finder.next());
    return all;
}
}  // namespace

TEST(RawDriverFile, ReadLineEndsTheInputWhereItMust)
{
    VxTempFolder folder;
    using Walk = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* name;
        std::string text;
        Walk expected;
    };
    // 5002 characters. The reader is expected to hand over the first 4998 of them, "a=" and 4996
    // times x, and to end the input there: later=1 on the line after it does not appear in the
    // walk.
    const std::string longLine = "a=" + std::string(5000, 'x');
    // The cases also fix the trimming: a line loses its CR LF and its outer blanks, but the blanks
    // around the = in "width = 2" stay. A last line without a line end is still delivered before
    // the end is reported.
    const Case cases[] = {
        {"missing", "", {{"*EOF*", ""}}},
        {"empty.dmi", "", {{"*EOF*", ""}}},
        {"no-last-line-end.dmi", "[Page Size]\r\nheight=11", {{"[Page Size]", ""}, {"[Page Size]", "height=11"}, {"*EOF*", ""}}},
        {"blanks.dmi", "  [Page Size]  \n\t width = 2 \n", {{"[Page Size]", ""}, {"[Page Size]", "width = 2"}, {"*EOF*", ""}}},
        {"over-long.dmi", "[Fonts]\n" + longLine + "\nlater=1\n", {{"[Fonts]", ""}, {"*EOF*", longLine.substr(0, 4998)}}},
    };
    for (const Case& c : cases) {
        // The "missing" case only forms a path and writes nothing there. A file that does not
        // exist must read like an empty one.
        const std::string path = std::string(c.name) == "missing" ? folder.File("missing.dmi") : folder.Write(c.name, c.text);
        EXPECT_EQ(walk(path), c.expected) << c.name;
    }
}

TEST(RawDriverFile, KindsByExtension)
{
    // Built without a path: the lookups between kinds and extensions need no open file.
    const RawDriverFile lookups;
    EXPECT_EQ(lookups.kindOfExtension("bci"), BarCode);
    // The lookup is case-sensitive, and 0 is the answer for an extension it does not know.
    // Extensions go in without the dot and come back with it.
    EXPECT_EQ(lookups.kindOfExtension("BCI"), 0);
    EXPECT_EQ(lookups.kindOfExtension("lpi"), LabelPage);
    EXPECT_EQ(lookups.extensionOfKind(TextOutput), ".toi");
    EXPECT_EQ(lookups.extensionOfKind(ReportPage), ".rpi");
}

TEST(RawDriverFinder, DuplicateNamesKeepTheFirstFileInNameOrderAndNameTheLaterOne)
{
    VxTempFolder folder;
    // Written in the opposite order of their names.
    folder.Write("zeta.dmi", "[Alias]\nLX300\n");
    // Only the lines of [Alias] are names, so "not a name" under [Fonts] must stay out of the list
    // below.
    folder.Write("alpha.dmi", "[Alias]\nLX300\nFX890\n\n[Fonts]\nnot a name\n");
    folder.Write("twice.toi", "[Alias]\nPlain\nPlain\n");

    // The capture has to surround the constructor, because the folder is scanned and duplicates
    // are reported there, not in the later lookups.
    testing::internal::CaptureStderr();
    RawDriverFinder finder(folder.Path(), DotMatrix | TextOutput);
    const std::string errors = testing::internal::GetCapturedStderr();

    EXPECT_EQ(finder.findFile("LX300"), folder.Path() + "/alpha.dmi");
    // The messages follow the file names, alpha, twice, zeta, so Plain comes before LX300. A name
    // repeated inside one file is reported in the same way as one repeated across files.
    EXPECT_EQ(errors, "Error: Duplicate driver name \"Plain\" detected\n"
                      "       in driver file \"twice.toi\".\n"
                      "Error: Duplicate driver name \"LX300\" detected\n"
                      "       in driver file \"zeta.dmi\".\n");
    EXPECT_EQ(names(finder), (std::vector<std::string>{"FX890", "LX300", "Plain"}));
}

TEST(RawDriverFinder, MaskPicksKindsAndNamesComeInByteOrder)
{
    VxTempFolder folder;
    folder.Write("labels.bci", "[Alias]\nlq label\nZebra=203 dpi\n");
    folder.Write("text.toi", "[Alias]\nLQ text\n");
    folder.Write("report.dmi", "[Alias]\nDot\n");
    // This file is expected in the result: .bci inside the name is enough, even with another
    // ending after it. UPPER.BCI is left out, because the match is case-sensitive.
    folder.Write("old.bci.bak", "[Alias]\nBackup\n");
    folder.Write("UPPER.BCI", "[Alias]\nUpper\n");
    folder.Write("layout.lpi", "[Label Size]\nwidth=4\n");

    // The folder is given with a trailing slash here and without one elsewhere; the paths from
    // findFile must hold a single slash either way.
    RawDriverFinder finder(folder.Path() + "/", BarCode | TextOutput);  // 36
    // Byte order puts capitals before small letters, so "lq label" comes last. A line with an
    // equals sign is taken whole as a name.
    EXPECT_EQ(names(finder), (std::vector<std::string>{"Backup", "LQ text", "Zebra=203 dpi", "lq label"}));
    EXPECT_EQ(finder.findFile("lq label"), folder.Path() + "/labels.bci");
    EXPECT_EQ(finder.findFile("Zebra=203 dpi"), finder.findFile("lq label"));
    EXPECT_EQ(finder.findFile("LQ TEXT"), "");
    // report.dmi does hold this name, but its kind is not in the mask, so the lookup returns the
    // empty string as for an unknown name.
    EXPECT_EQ(finder.findFile("Dot"), "");

    RawDriverFinder layouts(folder.Path(), LabelPage);
    EXPECT_FALSE(layouts.hasNext()) << "a file without [Alias] is invisible";
    RawDriverFinder nowhere(folder.File("no-such-folder"), BarCode);
    EXPECT_FALSE(nowhere.hasNext());
}

TEST(RawDriverFinder, TheEngineListsTheAuthoredLayoutsAndItsDriverKinds)
{
    installRawDriverFinder();
    PrintEngine engine;
    const std::vector<std::string> listed = engine.getAllPrinterNames(std::string(VX_PROGRAM_DIR) + "/drivers");
    // Only the first four entries are compared; the names that follow them are not checked.
    EXPECT_EQ(std::vector<std::string>(listed.begin(), listed.begin() + 4),
              (std::vector<std::string>{"CSV", "GDI:", "gdi", "Bar Code:"}));
    RawDriverFinder layouts(std::string(VX_PROGRAM_DIR) + "/drivers", LabelPage);
    EXPECT_EQ(names(layouts), (std::vector<std::string>{"Address Labels 30-up 2 5/8 x 1 in", "Shipping Labels 10-up 4 x 2 in"}));
}

TEST(PageLayoutDriver, LengthsAndFractions)
{
    struct Case {
        const char* text;
        double value;
    };
    // "8 1/2" is not read as a mixed number: the leading 8 is divided by 2 and gives 4. "3/4/2"
    // gives 1.5, not the 0.375 of dividing from left to right. A zero divisor and a text without a
    // number give 0, and a unit after the number is ignored.
    const Case cases[] = {{"21/8", 2.625}, {"8 1/2", 4},  {"3/4/2", 1.5}, {"1/0", 0},
                          {" 2.5in", 2.5}, {"inches", 0}, {"3/16", 0.1875}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(PageLayoutDriver::readFraction(c.text), c.value) << c.text;
}

TEST(PageLayoutDriver, OnlySectionsTheFileSetsReachTheEngine)
{
    VxTempFolder folder;
    PrintEngine engine;
    engine.setFontDirectory(std::string(VX_PROGRAM_DIR) + "/fonts");
    ASSERT_EQ(engine.selectPrinter("gdi", "file:" + folder.File("labels.pdf")), 0);
    // Half an inch on each side of the 8.5 in page leaves 7.5 in for the labels.
    engine.setPageMargins(0.5, 0.5, 0.5, 0.5);
    PageLayoutDriver(folder.Write("label.lpi", "[Label Size]\nheight=1\nwidth=21/8\n")).applyTo(&engine);
    EXPECT_DOUBLE_EQ(engine.getPageWidth(), 8.5) << "no [Page Size]: the page stays";
    EXPECT_EQ(engine.duplicateCount(), 1);
    // The labels are 2 5/8 in apart: the label size, which the spacing follows.
    engine.createLabelEngine(across);
    for (const char* text : {"LABELA", "LABELB", "LABELC", "LABELD"}) {
        engine.newTextLabel();
        engine.addTextLine(text);
        engine.addTextLabel(false);
    }
    engine.noMoreLabels();
    engine.endDoc();
    engine.printDoc();
    const std::map<std::string, Word> words = wordsOnPage(folder.File("labels.pdf"), 1);
    ASSERT_TRUE(words.count("LABELA") && words.count("LABELB") && words.count("LABELD"));
    // Word positions are in points, 72 to the inch.
    EXPECT_NEAR((words.at("LABELB").x - words.at("LABELA").x) / 72, 2.625, 0.005);
    EXPECT_NEAR((words.at("LABELD").y - words.at("LABELA").y) / 72, 1.0, 0.005) << "two across 7.5 in: the fourth label starts the second row";
    engine.closePrinter();

    // Key names match in any case, so HEIGHT sets the height, but section names must match
    // exactly, so [page size] is a different section from [Page Size].
    PageLayoutDriver sized(folder.Write("page.lpi", "[Page Size]\nHEIGHT=7\n[page size]\nwidth=2\n[Duplicate]\ncount=3\n"));
    sized.applyTo(&engine);
    EXPECT_DOUBLE_EQ(engine.getPageHeight(), 7);
    EXPECT_DOUBLE_EQ(engine.getPageWidth(), 1.0) << "the width of another section's case falls back to 1 in";
    EXPECT_EQ(engine.duplicateCount(), 3);
    // A null engine must be ignored; the test passes if the call returns.
    sized.applyTo(nullptr);
}

TEST(PageLayoutDriver, PrintOrder)
{
    VxTempFolder folder;
    struct Case {
        const char* text;
        LabelOrder order;
    };
    // Values match in any case, but a blank after the equals sign is kept, so " south" is not
    // south. Only south changes the order, with span choosing between downRun and downPage; the
    // rest falls back to across.
    const Case cases[] = {{"[Print]\ndirection=South\nspan=TRUE\n", downRun},
                          {"[Print]\ndirection=south\n", downPage},
                          {"[Print]\ndirection= south\nspan=true\n", across},
                          {"[Print]\ndirection=east\nspan=true\n", across},
                          {"", across}};
    for (const Case& c : cases)
        EXPECT_EQ(PageLayoutDriver(folder.Write("order.lpi", c.text)).printOrder(), c.order) << c.text;
}
