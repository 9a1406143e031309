// The raw printer drivers and engines on small driver files: the command
// texts each kind builds, and the bytes the line and page engines write.
#include "printengine/core/Label.h"
#include "printengine/core/SimpleFont.h"
#include "printengine/raw/RawDotMatrixDriver.h"
#include "printengine/raw/RawLineEngine.h"
#include "printengine/raw/RawPageEngine.h"
#include "printengine/raw/RawPrintDriver.h"
#include "testsupport/VxTempFolder.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {
// In a command, numbers are byte values, backquotes hold literal characters, and n, n1 and n2 are
// replaced by a number. A pitch entry lists its command, the point size and the lines per inch, so
// the sizes on offer are 12, 10, 8 and 7.
const char* const dotMatrixFile = R"([Alias]
Test DM
[Fonts]
Courier="27,`k`,2","Mono"
[Pitch]
10="18,27,`P`",12,6
12="18,27,`M`",10,6
15="18,27,`g`",8,8
17="27,`P`,15",7,8
[Line Spacing]
6="27,`2`"
8="27,`0`"
[Page Size]
Lines="27,`C`,n"
Reset="27,`@`"
[Paper Feed]
1/180="27,`J`,n"
1/216="27,`3`,n"
[Line Position]
1/60="27,`$`,n1,n2"
[Bar Codes]
usps4cb="27,`B`,n",0,12,0
Postnet="27,`P`,n",1,14,2,"27,`E`"
)";

// Appends byte by byte, so that zero bytes, frequent in these commands, stay in the string; a
// plain C string would end at the first one.
std::string bytes(std::initializer_list<int> values)
{
    std::string text;
    for (int v : values)
        text += static_cast<char>(v);
    return text;
}

// The bytes a command text stands for.
std::string decoded(const std::string& command) { return RawLineEngine().decode(command); }

struct Files {
    VxTempFolder folder;
    std::string write(const std::string& name, const std::string& text) { return folder.Write(name, text); }
};
}  // namespace

TEST(RawDotMatrixDriverTest, NumbersFillTheFirstPlaceholder)
{
    // A pair n1,n2 takes the low byte first: 300 is 1 * 256 + 44, hence 44,1. With n1 alone 300
    // doesn't fit and the whole command is dropped. The a forms write decimal digits as character
    // codes, padded to their width: 7 in a2 is "07", which is 48,55. A command without a
    // placeholder stays unchanged.
    const struct {
        const char* command;
        int number;
        const char* expected;
    } cases[] = {
        {"27,`J`,n", 24, "27,`J`,24"},      {"27,`$`,n1,n2", 300, "27,`$`,44,1"}, {"27,`$`,n1", 300, ""},
        {"27,`X`,a2", 7, "27,`X`,48,55"},   {"a4", 1234, "49,50,51,52"},          {"n", 123456, "12345"},
        {"27,`@`", 5, "27,`@`"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(substituteNumber(c.command, c.number), c.expected) << c.command << " " << c.number;
}

TEST(RawDotMatrixDriverTest, PageLengthBySixOrEightLinesAnInch)
{
    Files files;
    RawDotMatrixDriver driver(files.write("a.dmi", dotMatrixFile));
    // 11 inches at 6 lines an inch are 66 whole lines, so the 6-line spacing is sent ahead of the
    // length.
    EXPECT_EQ(decoded(driver.pageSizeCommand(Dimension(8.5, 11, UNIT_IN))), bytes({27, '2', 27, 'C', 66}));
    EXPECT_EQ(driver.linesPerInch(), 6);
    // 3.125 inches would be 18.75 lines at 6 but are exactly 25 at 8, so the driver changes its
    // spacing.
    EXPECT_EQ(decoded(driver.pageSizeCommand(Dimension(4, 3.125, UNIT_IN))), bytes({27, '0', 27, 'C', 25}));
    EXPECT_EQ(driver.linesPerInch(), 8);

    // No fit: the diagnostic goes to standard error, nothing to the printer.
    testing::internal::CaptureStderr();
    // 3.1 inches give 18.6 lines at 6 and 24.8 at 8, neither of them whole; the spacing of the
    // call before has to survive.
    EXPECT_EQ(decoded(driver.pageSizeCommand(Dimension(4, 3.1, UNIT_IN))), "");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("{page size can't be set using 6 or 8 lpi}"), std::string::npos);
    EXPECT_EQ(driver.linesPerInch(), 8);
}

TEST(RawDotMatrixDriverTest, FeedsUseTheFinestStepAndKeepTheRemainder)
{
    Files files;
    RawDotMatrixDriver driver(files.write("a.dmi", dotMatrixFile));
    const std::string column = bytes({27, '$', 0, 0});
    // Moves straight down at the left edge, so each expected text ends with the command for column
    // 0.
    const auto move = [&](double fromY, double toY) {
        return decoded(driver.moveToCommand(Point(0, fromY, UNIT_IN), Point(0, toY, UNIT_IN)));
    };
    EXPECT_EQ(move(0, 2), std::string(12, '\n') + column);  // 432 steps: twelve line feeds
    // 1.2 inches are 259.2 steps of 1/216 inch. Seven line feeds of 36 steps cover 252, and the
    // command feeds the 7 whole steps that are left.
    EXPECT_EQ(move(2, 3.2), std::string(7, '\n') + bytes({27, '3', 7}) + column);
    EXPECT_EQ(move(3.2, 3.21), bytes({27, '3', 2}) + column);  // 2.16 steps: 0.16 kept
    EXPECT_EQ(move(3.21, 3.22), bytes({27, '3', 2}) + column);  // 2.16 + 0.16
    // Up the page: no feed, the remainder goes.
    EXPECT_EQ(move(3.22, 1), column);
    EXPECT_EQ(move(1, 1.01), bytes({27, '3', 2}) + column);
    // The head column of 1.5 in at 1/60: 90.
    EXPECT_EQ(decoded(driver.moveToCommand(Point(0, 1.01, UNIT_IN), Point(1.5, 1.01, UNIT_IN))), bytes({27, '$', 90, 0}));
}

TEST(RawDotMatrixDriverTest, MissingFeedAndPositionSendNothingAndSayWhy)
{
    Files files;
    // A file with neither a [Paper Feed] nor a [Line Position] section: the move needs both, and
    // each lack is reported by its own message.
    RawDotMatrixDriver driver(files.write("a.dmi", "[Pitch]\n10=\"18\",12,6\n"));
    testing::internal::CaptureStderr();
    EXPECT_EQ(decoded(driver.moveToCommand(Point(0, 0, UNIT_IN), Point(1, 1, UNIT_IN))), "");
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("{no best vfeed}"), std::string::npos);
    EXPECT_NE(said.find("{no best hpos}"), std::string::npos);
}

TEST(RawDotMatrixDriverTest, PitchesBySize)
{
    Files files;
    RawDotMatrixDriver driver(files.write("a.dmi", dotMatrixFile));
    const struct {
        int size;
        int chosen;
        const char* pitch;
        int lpi;
    } cases[] = {{6, 7, "\x1bP\x0f", 8}, {8, 8, "\x12\x1bg", 8}, {10, 10, "\x12\x1bM", 6}, {14, 12, "\x12\x1bP", 6}};
    for (const auto& c : cases) {
        SimpleFont font;
        font.setSize(c.size);
        // The face command comes first and the pitch command after it.
        EXPECT_EQ(decoded(driver.selectFont(font)), bytes({27, 'k', 2}) + c.pitch) << c.size;
        // The driver writes the size it chose back into the caller's font, which is why
        // RawPrintDriver::supportsFont tries with a copy.
        EXPECT_EQ(font.getSize(), c.chosen);
        EXPECT_EQ(driver.linesPerInch(), c.lpi);
    }
}

TEST(RawDotMatrixDriverTest, BitImageFourStateBars)
{
    Files files;
    // Two files that differ in their graphics mode and feed unit: G-9 with steps of 1/216 inch,
    // G-24 with steps of 1/180 inch.
    RawDotMatrixDriver nine(files.write("g9.dmi", "[Paper Feed]\n1/216=\"27,`J`,n\"\n[Line Position]\n1/60=\"27,`$`,n1,n2\"\n"
                                                   "[Bar Codes]\nusps4cb=\"G-9\"\n"));
    RawDotMatrixDriver wide(files.write("g24.dmi", "[Paper Feed]\n1/180=\"27,`J`,n\"\n[Line Position]\n1/60=\"27,`$`,n1,n2\"\n"
                                                    "[Bar Codes]\nusps4cb=\"G-24\"\n"));
    EXPECT_FALSE(wide.printsFourStateText());
    // One-direction printing is switched on, then a bit image of 20 columns begins, its count
    // given low byte first. Four bars of five columns make 20, so the "x" in "AxDFT" is skipped.
    const std::string head24 = bytes({27, 'U', '1', 27, '*', 1, 20, 0});
    // The upper part of the bars A, D, F and T, five columns each: A and F reach up and show two
    // inked columns, D and T leave theirs blank.
    const std::string top24 = bytes({0, 7, 7, 0, 0, 0, 0, 0, 0, 0, 0, 7, 7, 0, 0, 0, 0, 0, 0, 0});
    const std::string bars = decoded(wide.fourStateCommand("AxDFT"));
    EXPECT_EQ(bars.substr(0, head24.size() + top24.size()), head24 + top24);
    EXPECT_NE(bars.find(bytes({27, '(', 'v', 2, 0, 46, 0})), std::string::npos);
    // The closing move undoes the feed of 46: 210 + 127 * 256 is 32722, which is 32768 - 46.
    // One-direction printing is then switched off.
    EXPECT_EQ(bars.substr(bars.size() - 10), bytes({27, '(', 'v', 2, 0, 210, 127, 27, 'U', '0'}));

    const std::string bars9 = decoded(nine.fourStateCommand("ADFT"));
    EXPECT_EQ(bars9.substr(0, 8 + 5), bytes({27, 'U', '1', 27, '*', 1, 20, 0, 0, 15, 15, 0, 0}));
    // The nine-pin form feeds 24 steps down between the parts of the bars and goes back up by the
    // same 24 at the end, so the text position is kept.
    EXPECT_NE(bars9.find(bytes({27, 'J', 24})), std::string::npos);
    EXPECT_EQ(bars9.substr(bars9.size() - 6), bytes({27, 'j', 24, 27, 'U', '0'}));
}

TEST(RawPrintDriverTest, KindByExtension)
{
    Files files;
    // Every file has the same contents, so the name alone decides. The match is case-sensitive and
    // looks at the last extension; a layout file such as "a.lpi" gets kind 0.
    const struct {
        const char* name;
        int kind;
    } cases[] = {{"lq2090.dmi", 1}, {"a.toi", 32}, {"a.bci", 4}, {"noextension", 1}, {"A.DMI", 0}, {"a.dmi.bak", 0}, {"a.lpi", 0}};
    for (const auto& c : cases) {
        const auto driver = RawPrintDriver::load(files.write(c.name, dotMatrixFile));
        EXPECT_EQ(driver->getKind(), c.kind) << c.name;
    }
    // A driver of kind 0 still answers: default line and page ends, Postnet data sent as data, and
    // no text. The "<12>" must come out as four characters, not as a form feed.
    const auto none = RawPrintDriver::load(files.folder.File("A.DMI"));
    EXPECT_EQ(none->getLineEnd(), "<13>");
    EXPECT_EQ(none->getPageEnd(), "<13,12>");
    EXPECT_EQ(decoded(none->startPostnet("<12>")), "<12>");
    EXPECT_EQ(decoded(none->printText("x")), "");
    EXPECT_EQ(RawPrintDriver::load(files.folder.File("lq2090.dmi"))->printLabel(Label()),
              "{The printLabel method is not supported by the current printer driver.}");
}

TEST(RawLineEngineTest, BarLettersBecomeDigitsOnlyForTheNamedDrivers)
{
    Files files;
    const std::string dmi = "[Bar Codes]\nusps4cb=\"27,`B`,n\",0,12,0\n";
    // For the named drivers A, T, D and F become 1, 2, 3 and 0, so "ATDF" is sent as "1230". The
    // file name must match in case too, which the last row shows.
    const struct {
        const char* name;
        const char* sent;
    } cases[] = {{"lq2090.dmi", "1230"}, {"fx890.dmi", "1230"}, {"other.dmi", "ATDF"}, {"LQ2090.DMI", "ATDF"}};
    for (const auto& c : cases) {
        const auto driver = RawPrintDriver::load(files.write(c.name, dmi));
        std::ostringstream out;
        RawLineEngine engine(driver.get(), nullptr);
        engine.setStream(&out);
        // Style 6 marks the text as four-state bar letters; the digits are expected under this
        // style.
        engine.getFont().setStyle(6);
        engine.printText("ATDF");
        EXPECT_NE(out.str().find(c.sent), std::string::npos) << c.name << ": " << out.str();
    }
}

TEST(RawLineEngineTest, DataIsWrittenByteForByte)
{
    Files files;
    for (const char* name : {"a.dmi", "b.toi", "c.bci"}) {
        // One text serves all three kinds: "Fixed" is the template the text-output driver reads,
        // and "ScalableText" is there for the bar-code driver.
        const std::string file = files.write(name, std::string("[Fonts]\nCourier=\"\",\"\",\"\"\n[Label]\nFixed=\"T\"\n"
                                                               "ScalableText=\"`F`,T\"\n"));
        const auto driver = RawPrintDriver::load(file);
        // Each sample holds characters with a meaning in the escape notation. Read as a command,
        // "<65>" would shrink to the single byte for "A".
        for (const std::string text : {"<65>", "a`b`c", "x,y<z>", "<>"}) {
            std::ostringstream out;
            RawLineEngine engine(driver.get(), nullptr);
            engine.setStream(&out);
            engine.printText(text);
            const std::string written = out.str();
            EXPECT_NE(written.find(text), std::string::npos) << name << ": " << written;
        }
    }
}

TEST(RawLineEngineTest, MovesAndLabels)
{
    Files files;
    const auto driver = RawPrintDriver::load(files.write("a.dmi", dotMatrixFile));
    std::ostringstream out;
    RawLineEngine engine(driver.get(), nullptr);
    engine.setStream(&out);
    engine.moveTo(Point(0, 0, UNIT_IN));
    engine.moveTo(Point(0, 72, UNIT_PT));
    const std::string afterFirst = out.str();
    engine.moveTo(Point(0, 1, UNIT_IN));  // the same place in another unit
    EXPECT_EQ(out.str(), afterFirst);

    std::vector<std::unique_ptr<Label>> labels;
    for (int i = 0; i < 3; ++i)
        labels.push_back(std::make_unique<Label>());
    // Static because the callback below captures nothing and so can't reach a local variable of
    // the test.
    static std::vector<int> reported;
    reported.clear();
    std::ostringstream labelsOut;
    engine.setStream(&labelsOut);
    // Code and value are packed into one number, so 701 means code 7 with value 1. The values
    // count the labels from 1.
    engine.printLabels(labels, [](int code, int value) { reported.push_back(code * 100 + value); });
    EXPECT_EQ(reported, (std::vector<int>{701, 702, 703}));
    EXPECT_EQ(labels[2]->getNumber(), 3);
    const std::string notice = "{The printLabel method is not supported by the current printer driver.}";
    // The dot-matrix driver has no label records, so the output is the notice three times, yet the
    // labels are still numbered and reported.
    EXPECT_EQ(labelsOut.str(), notice + notice + notice);

    std::ostringstream textMode;
    engine.setStream(&textMode);
    engine.setTextMode(true);
    engine.endPage();
    // In text mode the escape notation is written as readable text instead of being decoded into
    // the bytes 13 and 12.
    EXPECT_EQ(textMode.str(), "<13,12>");
}

TEST(RawPageEngineTest, EveryPageStartsFromTheTop)
{
    Files files;
    installRawPageEngine();
    Rectangle page;
    page.setSize(Dimension(8.5, 11, UNIT_IN));
    std::ostringstream out;
    {
        RawPageEngine engine(page, false, out, files.write("a.dmi", dotMatrixFile));
        for (int p = 0; p < 2; ++p) {
            engine.beginPage();
            engine.setFont("Courier", LinearScaleableDouble(12, UNIT_PT));
            // Placed against the reading order on purpose. Heights grow up the page, so the text
            // at 10 inches must be printed before the one at 9.
            engine.placeText(Point(1, 9, UNIT_IN), "Last line");
            engine.placeText(Point(1, 10, UNIT_IN), "First line");
            engine.endPage();
        }
        engine.endDoc();
    }
    const std::string written = out.str();
    // What each page opens with: a carriage return, the 6-line spacing and a length of 66 lines.
    // The reset stands before the first page alone.
    const std::string pageStart = bytes({13, 27, '2', 27, 'C', 66});
    EXPECT_EQ(written.substr(0, 2 + pageStart.size()), bytes({27, '@'}) + pageStart);  // reset once
    EXPECT_EQ(written.find(bytes({27, '@'}), 2), std::string::npos);
    // The first page start lies at position 2, right after the reset, so searching from 3 finds
    // the second page.
    const size_t second = written.find(pageStart, 3);
    ASSERT_NE(second, std::string::npos);
    const std::string page1 = written.substr(2, second - 2);
    const std::string page2 = written.substr(second);
    // Only the first page selects the font; the moves are the same.
    const std::string font = bytes({27, 'k', 2, 18, 27, 'P'});
    ASSERT_NE(page1.find(font), std::string::npos);
    // With the font selection cut out, the first page must equal the second byte for byte. A head
    // position or feed remainder carried over from the page before would change the moves and show
    // up here.
    EXPECT_EQ(page1.substr(0, page1.find(font)) + page1.substr(page1.find(font) + font.size()), page2);
    EXPECT_LT(page1.find("First line"), page1.find("Last line"));
    // A carriage return and a form feed end the page.
    EXPECT_EQ(page1.substr(page1.size() - 2), bytes({13, 12}));
}
