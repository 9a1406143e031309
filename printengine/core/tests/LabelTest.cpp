// The label model and the label widget's fitting and drawing, on the
// recording page engine (characters 0.6 of the size wide, lines 1.2 high).
#include "RecordingPageEngine.h"
#include "printengine/core/LabelWidget.h"

#include <gtest/gtest.h>

namespace {
// Tolerance in inches for positions with fractions such as 13.2 / 72, which need not come back
// digit for digit from the text of a recorded call.
const double eps = 1e-5;

std::shared_ptr<AddressLabel> addressLabel(const std::string& planet, const std::string& postnet, const std::string& imb)
{
    const std::string lines[10] = {planet, "John Doe", "12 Main St", "", "", "", "", "Springfield IL", postnet, imb};
    return std::make_shared<AddressLabel>(lines, false);
}

const std::string imbDigits = "0123456709498765432101234567891";  // 31 digits
}  // namespace

TEST(LabelModel, KindsAndTheirBarcodeLines)
{
    Label plain;
    EXPECT_EQ(plain.lineCount(), 0u);
    EXPECT_FALSE(plain.hasBarcode() || plain.isIMbLine(0) || plain.isI2of5Line(0) || plain.isPlanetLine(0) ||
                 plain.isPostnetLine(0));

    // Empty PLANET and POSTNET lines are left unmarked, while the tenth line is marked even when
    // empty. A mark alone therefore does not mean there are bars to draw.
    auto noPlanet = addressLabel("", "", "");
    EXPECT_EQ(noPlanet->lineCount(), 10u);
    EXPECT_FALSE(noPlanet->isPlanetLine(0));
    EXPECT_FALSE(noPlanet->isPostnetLine(8));
    EXPECT_TRUE(noPlanet->isIMbLine(9));  // always marked

    auto full = addressLabel("12345678901", "62701123401", imbDigits);
    EXPECT_TRUE(full->isPlanetLine(0));
    EXPECT_TRUE(full->isPostnetLine(8));
    EXPECT_TRUE(full->hasBarcode());
    EXPECT_FALSE(addressLabel("", "62701123401", "")->hasBarcode());  // the tenth line decides
    // Only exactly 31 digits count: 30 and 32 both leave the label without a bar code.
    EXPECT_FALSE(addressLabel("", "", imbDigits.substr(1))->hasBarcode());
    EXPECT_FALSE(addressLabel("", "", imbDigits + "1")->hasBarcode());

    // A label built line by line is marked by hand. Unlike the ten-line label above, whose POSTNET
    // digits alone do not count, the marked line here makes hasBarcode true.
    AddressLabel postal;
    postal.addLine("62701123401");
    postal.markPostnetLine();
    EXPECT_TRUE(postal.isPostnetLine(0));
    EXPECT_TRUE(postal.hasBarcode());

    const std::string six[6] = {"12345", "SACK", "DEST", "SORT", "ORIGIN", "62701"};
    EXPECT_EQ(SackLabel(six, true).lineCount(), 6u);
    EXPECT_TRUE(SackLabel(six, true).isBreak());
    // The stripe choice travels as a seventh text line, "1" or "0", so a tray label has one line
    // more than the six it is given.
    const TrayLabel striped(six, true, false), plainTray(six, false, false);
    EXPECT_EQ(striped.lineCount(), 7u);
    EXPECT_EQ(striped.getLine(6), "1");
    EXPECT_EQ(plainTray.getLine(6), "0");
    EXPECT_TRUE(striped.isI2of5Line(0));
    EXPECT_FALSE(striped.isI2of5Line(1));
    EXPECT_FALSE(full->isI2of5Line(0));
}

TEST(LabelWidget, HoldersShareOneLabel)
{
    // The count covers widgets only. The test's own shared pointer is not in it, so it drops to 0
    // when both widgets are gone although the label still exists.
    auto label = std::make_shared<Label>();
    {
        LabelWidget a(Dimension(2.625, 1, UNIT_IN), Margin(), label);
        LabelWidget b(Dimension(2.625, 1, UNIT_IN), Margin(), label);
        EXPECT_EQ(label->holderCount(), 2);
    }
    EXPECT_EQ(label->holderCount(), 0);
}

TEST(LabelWidget, FittingLinesAreDrawnUpperCasedAtElevenPoints)
{
    Rectangle r;
    RecordingPageEngine e(r);
    auto label = std::make_shared<Label>();
    label->addLine("john doe");
    label->addLine("");
    label->addLine("12 main st");
    // Text starts inside the margins: 1 + 0.1 = 1.1 in across and 10 - 0.05 = 9.95 in up.
    LabelWidget w(Dimension(2.625, 1, UNIT_IN), Margin(0.05, 0.05, 0.1, 0.1, UNIT_IN), label);
    w.draw(e, Point(1, 10, UNIT_IN));
    EXPECT_EQ(w.fontSize(), points(11));
    const auto texts = e.callsStartingWith("text ");
    ASSERT_EQ(texts.size(), 2u);  // the empty line draws nothing and does not move the pen
    EXPECT_EQ(texts[0], "text 1.1,9.95 a0|JOHN DOE");
    // One line down is 11 pt x 1.2 = 13.2 pt, and y grows upwards, so it is subtracted.
    EXPECT_NEAR(RecordingPageEngine::where(texts[1]).second, 9.95 - 13.2 / 72, eps);
}

TEST(LabelWidget, LongLinesShrinkLeadingThenFontDownToTheFloor)
{
    Rectangle r;
    RecordingPageEngine e(r);
    auto label = std::make_shared<Label>();
    label->addLine(std::string(40, 'x'));  // 40 x 0.6 x 11 pt = 264 pt, the label is 2.425 in = 174.6 pt inside
    LabelWidget w(Dimension(2.625, 1, UNIT_IN), Margin(0.05, 0.05, 0.1, 0.1, UNIT_IN), label);
    w.draw(e, Point(1, 10, UNIT_IN));
    // 40 characters fit at 7.275 pt and below: the loop ends under the 8 pt floor and draws at 8 pt.
    EXPECT_EQ(w.fontSize(), points(8));

    auto narrow = std::make_shared<Label>();
    // At 11 pt the line needs 198 pt and at 10 pt 180 pt, both more than the 174.6 pt inside; 9 pt
    // is the first whole size that fits.
    narrow->addLine(std::string(30, 'x'));  // fits at 9 pt (162 pt)
    LabelWidget fits(Dimension(2.625, 1, UNIT_IN), Margin(0.05, 0.05, 0.1, 0.1, UNIT_IN), narrow);
    fits.draw(e, Point(1, 10, UNIT_IN));
    EXPECT_EQ(fits.fontSize(), points(9));

    // This label with its 31-digit line may shrink to 6 pt instead of 8 pt. Its long line would
    // still need 60 x 0.6 x 6 = 216 pt, so the floor, not the fit, ends the search.
    auto barcoded = addressLabel("", "", imbDigits);
    barcoded->addLine(std::string(60, 'x'));
    LabelWidget floor6(Dimension(2.625, 1, UNIT_IN), Margin(0.05, 0.05, 0.1, 0.1, UNIT_IN), barcoded);
    floor6.draw(e, Point(1, 10, UNIT_IN));
    EXPECT_EQ(floor6.fontSize(), points(6));
}

TEST(LabelWidget, BarLinesBeforeTextGoOnTopAndAfterTextByTheBottomRule)
{
    Rectangle r;
    RecordingPageEngine e(r);
    auto label = addressLabel("12345678901", "62701123401", imbDigits);
    // The bar positions below are in inches, with point sizes divided by 72. PLANET hangs from the
    // top margin at 9.95. POSTNET and Intelligent Mail are measured up from the bottom instead:
    // 8.5 + 12/72 + 0.05 = 8.7167 and 8.5 + 16/72 + 0.03 = 8.7522. The text above them does not
    // enter into either sum.
    const double top = 0.05, bottom = 0.05, height = 1.5;
    LabelWidget w(Dimension(4, height, UNIT_IN), Margin(top, bottom, 0.1, 0.1, UNIT_IN), label);
    w.draw(e, Point(1, 10, UNIT_IN));
    const auto planet = e.callsStartingWith("planet ");
    const auto postnet = e.callsStartingWith("postnet ");
    const auto imb = e.callsStartingWith("usps4cb ");
    ASSERT_EQ(planet.size(), 1u);
    ASSERT_EQ(postnet.size(), 1u);
    ASSERT_EQ(imb.size(), 1u);
    EXPECT_NEAR(RecordingPageEngine::where(planet[0]).second, 10 - top, eps);
    EXPECT_NEAR(RecordingPageEngine::where(postnet[0]).second, 10 - top - height + bottom + 12.0 / 72 + 0.05, eps);
    EXPECT_NEAR(RecordingPageEngine::where(imb[0]).second, 10 - top - height + bottom + 16.0 / 72 + 0.03, eps);
    // The first text line starts below the PLANET bars.
    const auto texts = e.callsStartingWith("text ");
    // The text gives way to the bars by 12 pt and a further 0.075 in: 9.95 - 0.1667 - 0.075 =
    // 9.7083.
    EXPECT_NEAR(RecordingPageEngine::where(texts[0]).second, 10 - top - 12.0 / 72 - 0.075, eps);
}

TEST(LabelWidget, TrayLabelWithZebraStripes)
{
    Rectangle r;
    RecordingPageEngine e(r);
    const std::string six[6] = {"12345678", "TRAY 1", "DEST", "SORT", "ORIGIN", "62701"};
    LabelWidget striped(Dimension(4, 2, UNIT_IN), Margin(), std::make_shared<TrayLabel>(six, true, false));
    striped.setFace("SwitzerlandNarrow");
    striped.draw(e, Point(0, 11, UNIT_IN));
    const auto lines = e.callsStartingWith("line ");
    // Must stop the test on a wrong count, since lines[20] is read below.
    ASSERT_EQ(lines.size(), 80u);  // four stripes of twenty lines
    // Each stripe is a bundle of slanted lines, rising 0.3 in while moving 0.2 in to the right.
    // The next stripe begins twenty lines later and 0.4 in further right, which leaves a gap as
    // wide as that slant between their starting edges.
    EXPECT_EQ(lines[0], "line 1.515,9.52 1.715,9.82");
    EXPECT_EQ(lines[20], "line 1.915,9.52 2.115,9.82");
    const auto bars = e.callsStartingWith("i2of5 ");
    ASSERT_EQ(bars.size(), 1u);
    // The bars sit 0.79 in below the label's top, under the tray text, whereas a sack label has
    // them only 0.07 in down.
    EXPECT_EQ(bars[0], "i2of5 0.165,10.21|12345678");
    const auto texts = e.callsStartingWith("text ");
    EXPECT_EQ(texts.at(1), "text 0.165,10.9 a0|TRAY 1");  // after the digits under the bars
    EXPECT_NE(std::find(texts.begin(), texts.end(), "text 0.565,9.41 a0|12345678"), texts.end());
    EXPECT_NE(std::find(e.calls.begin(), e.calls.end(), "font SwitzerlandNarrow Bold 18"), e.calls.end());

    RecordingPageEngine plain(r);
    LabelWidget unstriped(Dimension(4, 2, UNIT_IN), Margin(), std::make_shared<TrayLabel>(six, false, false));
    unstriped.draw(plain, Point(0, 11, UNIT_IN));
    // The "0" in the seventh line suppresses the stripes entirely; no other part of a tray label
    // draws lines.
    EXPECT_TRUE(plain.callsStartingWith("line ").empty());
}

TEST(LabelWidget, SackLabelFixedLayout)
{
    Rectangle r;
    RecordingPageEngine e(r);
    const std::string six[6] = {"12345678", "SACK 3", "DEST", "SORT", "ORIGIN", "62701"};
    LabelWidget w(Dimension(4, 2, UNIT_IN), Margin(), std::make_shared<SackLabel>(six, false));
    w.setFace("SwitzerlandNarrow");
    w.draw(e, Point(0, 11, UNIT_IN));
    EXPECT_EQ(e.callsStartingWith("i2of5 ").at(0), "i2of5 0.165,10.93|12345678");
    const auto texts = e.callsStartingWith("text ");
    // Six lines give five texts, because the first is drawn as bars and, unlike on the tray label,
    // its digits are not repeated as text.
    ASSERT_EQ(texts.size(), 5u);
    // The text column starts 1.2 in right of the bars: 0.165 + 1.2 = 1.365.
    EXPECT_EQ(texts[0], "text 1.365,10.8 a0|SACK 3");
    EXPECT_EQ(texts[4], "text 2.615,10.8 a0|62701");  // the ZIP at the top, further right
}

TEST(LabelWidget, WithoutTheI2of5FaceASackLabelIsPlainText)
{
    struct NoBarcodeFaces : RecordingPageEngine {
        using RecordingPageEngine::RecordingPageEngine;
        // Denies just the one face, so whatever changes in the drawing comes from the missing bar
        // font. The widget has to ask before it draws, as no i2of5 call may be recorded.
        bool hasFont(const std::string& face, const LinearScaleableDouble&) override { return face != "I2of5"; }
    };
    Rectangle r;
    NoBarcodeFaces e(r);
    const std::string six[6] = {"12345678", "SACK 3", "DEST", "SORT", "ORIGIN", "62701"};
    LabelWidget w(Dimension(4, 2, UNIT_IN), Margin(), std::make_shared<SackLabel>(six, false));
    w.draw(e, Point(0, 11, UNIT_IN));
    EXPECT_TRUE(e.callsStartingWith("i2of5 ").empty());
    const auto texts = e.callsStartingWith("text ");
    ASSERT_EQ(texts.size(), 6u);
    // Without bars the fixed offsets are dropped as well: the first line starts right at the draw
    // position, 0 in across and 11 in up, since the default margin adds nothing.
    EXPECT_EQ(texts[0], "text 0,11 a0|12345678");  // the digits as the first text line
    EXPECT_EQ(RecordingPageEngine::where(texts[5]).first, 0);  // no fixed layout: all at the left margin
}

TEST(LabelWidget, BarCodePrinterMakesTheFontNoLargerThanItsLeading)
{
    // A raw bar-code label printer (driver kind 4) whose lines are 0.9 of the size.
    struct TightPrinter : RecordingPageEngine {
        using RecordingPageEngine::RecordingPageEngine;
        int driverKind() const override { return 4; }
        LinearScaleableDouble measureLineIn(const std::string&, const LinearScaleableDouble& size) override
        {
            return points(0.9 * size.in(UNIT_PT));
        }
    };
    // Same tight line height but another driver kind, so any difference between the two results
    // comes from the kind alone.
    struct TightPage : TightPrinter {
        using TightPrinter::TightPrinter;
        int driverKind() const override { return 0; }
    };
    Rectangle r;
    // Takes the base class, so both engines go through the same label and widget, and gives the
    // size the widget settled on in points. A new widget each time keeps one fit from affecting
    // the other.
    auto fitted = [](PageEngine& e) {
        auto label = std::make_shared<Label>();
        label->addLine(std::string(29, 'x'));  // 29 x 0.6 x 11 pt = 191.4 pt; 174.6 pt inside
        LabelWidget w(Dimension(2.625, 1, UNIT_IN), Margin(0.05, 0.05, 0.1, 0.1, UNIT_IN), label);
        w.draw(e, Point(1, 10, UNIT_IN));
        return w.fontSize().in(UNIT_PT);
    };
    // The leading shrinks from 9.9 to 9.15 pt, then the font steps to 10 pt
    // with a 9 pt line, where 29 characters fit (174 pt). On the bar-code
    // printer the font follows its 9 pt line down to 9 pt.
    TightPrinter printer(r);
    TightPage page(r);
    EXPECT_EQ(fitted(printer), 9);
    EXPECT_EQ(fitted(page), 10);
}
