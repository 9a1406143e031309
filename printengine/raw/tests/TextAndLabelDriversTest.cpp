// The text-output and bar-code label drivers: fields, padding, fitting, ZIP
// forms, the shared label number, and the bar-code printer's placeholders.
#include "printengine/core/Label.h"
#include "printengine/core/LineEngine.h"
#include "printengine/core/SimpleFont.h"
#include "printengine/raw/RawBarCodeDriver.h"
#include "printengine/raw/RawTextOutputDriver.h"
#include "testsupport/VxTempFolder.h"

#include <gtest/gtest.h>

namespace {
std::string decoded(const std::string& command) { return LineEngine().decode(command); }

// A label whose line at postnetLine (if any) holds POSTNET digits and whose
// line at imbLine (if any) Intelligent Mail digits.
class MailLabel : public Label {
public:
    MailLabel(std::vector<std::string> lines, int postnetLine = -1, int imbLine = -1)
        : postnet_(postnetLine), imb_(imbLine)
    {
        for (const auto& l : lines)
            addLine(l);
    }
    bool isPostnetLine(unsigned i) const override { return static_cast<int>(i) == postnet_; }
    bool isIMbLine(unsigned i) const override { return static_cast<int>(i) == imb_; }

private:
    int postnet_, imb_;
};

const char* const recordFile = R"([Fonts]
Courier="","","","Mono"
Postnet="","",""
IMb="","",""
[Label]
Count=6
Start="`[`"
End="`]`"
Fixed="`(`,T,`)`"
Postnet="`P`,T"
IMb="`I`,T"
)";
}  // namespace

TEST(RawTextOutputDriverTest, RecordsArePaddedToTheirCountAndNeverExceedIt)
{
    VxTempFolder folder;
    RawTextOutputDriver driver(folder.Write("r.toi", recordFile));
    const struct {
        MailLabel label;
        const char* record;
    } cases[] = {
        {MailLabel({"A", "B", "C", "D"}), "[(A)(B)(C)(D)()()]"},
        {MailLabel({"A", "", "B", "C", "12345"}, 4), "[(A)(B)(C)()()P12345]"},
        {MailLabel({"", ""}), "[()()()()()()]"},
        // Both bar codes: the record still holds six fields.
        {MailLabel({"A", "12345", "01234567890123456789"}, 1, 2), "[(A)()()()()P12345]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decoded(driver.printLabel(c.label)), c.record);
}

TEST(RawTextOutputDriverTest, FieldsFitTheirWidthAndZipForms)
{
    VxTempFolder folder;
    RawTextOutputDriver driver(folder.Write("w.toi", "[Line]\nCount=8\nPad=42\n"));
    EXPECT_EQ(driver.fitText("ABC"), "ABC*****");
    EXPECT_EQ(driver.fitText("ABCDEFGHIJ"), "ABCDEFGH");
    RawTextOutputDriver wide(folder.Write("z.toi", ""));
    EXPECT_EQ(wide.fitText("ABCDEFGHIJ"), "ABCDEFGHIJ");

    const BarCodeFontEntry entry;
    const struct {
        const char* pattern;
        const char* text;
        const char* field;
    } cases[] = {
        {"Z-4", "123456789", "12345-6789"}, {"Z-4", "12345", "12345     "}, {"Z-0", "1234567", "12345"},
        {"Z-C", "12345", "123455"},         {"T,`;`", "x", "x;"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decoded("<" + wide.fillTemplate(c.pattern, entry, c.text) + ">"), c.field) << c.pattern;
    // With a text placeholder the ZIP placeholder stays as written.
    EXPECT_EQ(wide.fillTemplate("T,Z-4", entry, "12"), ",49,50,Z-4");
}

TEST(RawTextOutputDriverTest, LabelNumberAndBreakFlagAreSharedByAllDrivers)
{
    VxTempFolder folder;
    RawTextOutputDriver first(folder.Write("a.toi", "[Fonts]\nCourier=\"\"\n[Label]\nFixed=\"L9,P7\"\n"));
    RawTextOutputDriver second(folder.File("a.toi"));
    MailLabel label({"x"});
    label.setNumber(42);
    label.setBreak(true);
    EXPECT_EQ(decoded(first.printLabel(label)), "0000000420000001");
    EXPECT_EQ(decoded("<" + second.fillTemplate("L9,P7", BarCodeFontEntry(), "") + ">"), "0000000420000001");
}

TEST(RawTextOutputDriverTest, SizeListsSnap)
{
    VxTempFolder folder;
    RawTextOutputDriver driver(folder.Write("s.toi", "[Fonts]\nCourier=\"\",\"8,10,12\",\"\"\n"));
    const int cases[][3] = {{11, 10, 0}, {10, 10, 1}, {6, 8, 0}, {14, 12, 0}};
    for (const auto& c : cases) {
        SimpleFont font;
        font.setSize(c[0]);
        EXPECT_EQ(driver.fontSupported(font), c[2] == 1) << c[0];
        EXPECT_EQ(font.getSize(), c[1]);
    }
}

TEST(RawBarCodeDriverTest, PlaceholdersInDots)
{
    VxTempFolder folder;
    const std::string head = "[Printhead]\ndpi=\"203\"\norigin=\"UL\"\n";
    RawBarCodeDriver plain(folder.Write("a.bci", head + "uom=\"dots\",\"1\"\n[Fonts]\nCourier=\"`0`\"\nMono=\"\",\"10x7\",\"\"\n"));
    SimpleFont font;
    font.setSize(10);
    plain.selectFont(font);
    plain.moveTo(Point(0, 0, UNIT_IN), Point(0.5, 1.5, UNIT_IN));
    EXPECT_EQ(decoded("<" + plain.fillTemplate(",h,w,p3,r,c,f", "") + ">"), "28210103051020");
    EXPECT_EQ(plain.origin(), 1);

    SimpleFont mono;
    mono.setStyle(1);
    mono.setSize(10);
    plain.selectFont(mono);
    EXPECT_EQ(plain.fillTemplate("w", ""), "w");
    EXPECT_EQ(decoded("<" + plain.fillTemplate(",w", "") + ">"), "20");

    RawBarCodeDriver mm(folder.Write("b.bci", head + "uom=\"mm\",\"10\"\n"));
    mm.moveTo(Point(0, 0, UNIT_IN), Point(1, 2.5, UNIT_IN));
    EXPECT_EQ(decoded("<" + mm.fillTemplate(",c", "") + ">"), "254");
    RawBarCodeDriver inches(folder.Write("c.bci", "[Printhead]\norigin=\"XX\"\nuom=\"in\",\"100\"\n"));
    inches.moveTo(Point(0, 0, UNIT_IN), Point(1, 2.5, UNIT_IN));
    EXPECT_EQ(decoded("<" + inches.fillTemplate(",r", "") + ">"), "250");
    EXPECT_EQ(inches.origin(), 4);
}
