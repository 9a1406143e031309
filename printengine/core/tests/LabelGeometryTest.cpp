// Labels as a mailroom scanner sees them: printed to PDF, rasterized by
// poppler at 600 dpi, and read back pixel by pixel. The bars of every bar
// code stay in their own box (never under text, zebra stripes or the next
// label) and still read as zint's symbol of the same data.
#include "PdfTools.h"
#include "ZintDump.h"
#include "printengine/core/PrintEngine.h"
#include "testsupport/VxTempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {
const int dpi = 600;
int dots(double inches) { return static_cast<int>(inches * dpi + 0.5); }

std::unique_ptr<PrintEngine> engineFor(const std::string& pdf)
{
    auto pe = std::make_unique<PrintEngine>();
    pe->setFontDirectory(std::string(VX_PROGRAM_DIR) + "/fonts");
    EXPECT_EQ(pe->selectPrinter("gdi", "file:" + pdf), 0);
    return pe;
}

// Bars and spaces from the first bar to the last, one module for a narrow
// element and three for a wide one, as zint dumps a 3:1 symbol.
std::string modulesOfRuns(const std::vector<std::pair<int, int>>& bars)
{
    int narrow = bars.front().second;
    for (const auto& bar : bars)
        narrow = std::min(narrow, bar.second);
    for (size_t i = 1; i < bars.size(); ++i)
        narrow = std::min(narrow, bars[i].first - bars[i - 1].first - bars[i - 1].second);
    auto modules = [&](int width, char c) { return std::string(width > narrow * 3 / 2 ? 3 : 1, c); };
    std::string text;
    for (size_t i = 0; i < bars.size(); ++i) {
        if (i > 0)
            text += modules(bars[i].first - bars[i - 1].first - bars[i - 1].second, '0');
        text += modules(bars[i].second, '1');
    }
    return text;
}

struct ContainerCase {
    bool tray;
    std::string digits;
};
}  // namespace

TEST(LabelGeometry, ContainerBarCodesReadWithElementsScannersAcceptAndStayClearOfTheText)
{
    // A 4 x 2 in label with 0.05 in margins: bars start 0.215 in from the
    // edge. The sack text starts 1.2 in right of them, the tray's zebra
    // stripes and origin 1.35 in, unless the bars need more room for a
    // narrow element of 0.015 in: then they move right, 0.01 in clear of it.
    const ContainerCase cases[] = {
        {false, "62701123"}, {false, "6270112345"}, {false, "62701123456789"},
        {true, "62701123"},  {true, "6270112345"},  {true, "62701123456789"},
    };
    for (const ContainerCase& c : cases) {
        SCOPED_TRACE((c.tray ? "tray " : "sack ") + c.digits);
        VxTempFolder dir;
        const std::string pdf = dir.File("container.pdf");
        auto pe = engineFor(pdf);
        pe->setPageSize(4, 2);
        pe->setLabelSize(4, 2);
        pe->setLabelMargins(0.05, 0.05, 0.05, 0.05);
        pe->createLabelEngine(across);
        const std::string six[6] = {c.digits, "PER FLTS 5D", "SPRINGFIELD IL 627", "5D 62701 BARCODED",
                                    "ORIGIN 60601 MIXED", "62701"};
        if (c.tray)
            pe->addTrayLabel(six, true, false);
        else
            pe->addSackLabel(six, false);
        pe->noMoreLabels();
        pe->printDoc();
        // Page 1 holds the one space of a label-sized sheet.
        EXPECT_EQ(scannedSymbols(pdf, 2, dpi), "I2/5:" + c.digits + "\n");
        const RenderedPage page(pdf, 2, dpi);
        ASSERT_EQ(page.width, dots(4));

        const int barsLeft = dots(0.215);
        const int barsTop = dots(c.tray ? 0.05 + 0.07 + 0.72 : 0.05 + 0.07);
        const int barsBottom = barsTop + dots(c.tray ? 0.684 : 0.704);
        // A row through the bars (on a tray label through the zebra stripes
        // too): the symbol's bars first, then what stands beside them.
        const int row = c.tray ? dots(0.05 + 1.4) : (barsTop + barsBottom) / 2;
        const std::vector<std::pair<int, int>> runs = page.runs(row, 0, page.width);
        const size_t symbolBars = 4 + 5 * c.digits.size() / 2;
        ASSERT_GE(runs.size(), symbolBars);
        const std::vector<std::pair<int, int>> bars(runs.begin(), runs.begin() + static_cast<long>(symbolBars));
        EXPECT_GE(bars.front().first, barsLeft - 1);
        EXPECT_EQ(modulesOfRuns(bars), zintModules(ZintInterleaved2of5, c.digits));

        // Narrow and wide elements, bars and spaces alike.
        std::vector<int> elements;
        for (size_t i = 0; i < bars.size(); ++i) {
            elements.push_back(bars[i].second);
            if (i > 0)
                elements.push_back(bars[i].first - bars[i - 1].first - bars[i - 1].second);
        }
        const int narrow = *std::min_element(elements.begin(), elements.end());
        const int wide = *std::max_element(elements.begin(), elements.end());
        EXPECT_GE(narrow, dots(0.015)) << "narrow element " << narrow << " dots at " << dpi << " dpi";
        EXPECT_GE(wide, 2.5 * narrow - 1);
        EXPECT_LE(wide, 3.0 * narrow + 1);

        // The strip right of the bars is clear over their whole height, and
        // the text or stripes beside them start no further left than the
        // layout puts them.
        const int barsRight = bars.back().first + bars.back().second;
        const int beside = std::max(dots(0.215 + (c.tray ? 1.35 : 1.2)), barsRight + dots(0.01));
        EXPECT_EQ(page.darkIn(barsRight, barsTop, beside - 1, barsBottom), 0);
        if (runs.size() > symbolBars) {
            EXPECT_GE(runs[symbolBars].first, beside - 2) << "the first mark beside the bars";
        }
        const int column = bars.front().first + bars.front().second / 2;
        int top = barsTop - 20, bottom = barsBottom + 20;
        while (top < barsBottom && !page.dark(column, top))
            ++top;
        while (bottom > barsTop && !page.dark(column, bottom))
            --bottom;
        EXPECT_NEAR(top, barsTop, 2);
        EXPECT_NEAR(bottom, barsBottom, 3);
        // Everything still on the label, inside its margins.
        EXPECT_EQ(page.darkIn(dots(3.95), 0, page.width, page.height), 0);
    }
}

TEST(LabelGeometry, IntelligentMailStartsAtTheTextMarginAndStaysOnItsLabelOnThirtyUpSheets)
{
    // 2.625 x 1 in labels, three across at a 2.75 in pitch, 0.1875 in side
    // margins: the third column ends at the printable edge. From the text
    // margin, 0.12 in, the label leaves 2.505 in: too short for the face's
    // 24 bars an inch (2.69 in), so the bars fill it.
    VxTempFolder dir;
    const std::string pdf = dir.File("labels.pdf");
    auto pe = engineFor(pdf);
    pe->setPageMargins(0.5, 0.5, 0.1875, 0.1875);
    pe->setLabelSize(2.625, 1);
    pe->setLabelSpacing(2.75, 1);
    pe->setLabelMargins(0.06, 0.04, 0.12, 0.08);
    pe->createLabelEngine(across);
    std::vector<std::string> letters;
    for (int i = 1; i <= 30; ++i) {
        char tracking[32];
        std::snprintf(tracking, sizeof tracking, "00270123456%09d", 300000 + i);
        const std::string lines[10] = {"", "Subscriber " + std::to_string(i), std::to_string(100 + i) + " Main Street",
                                       "Springfield IL 62701-1234", "", "", "", "", "",
                                       std::string(tracking) + "62701123401"};
        pe->addAddressLabel(lines, false);
        letters.push_back(zintIntelligentMailLetters(tracking, "62701123401"));
    }
    pe->noMoreLabels();
    pe->printDoc();
    const RenderedPage page(pdf, 1, dpi);
    ASSERT_EQ(page.width, dots(8.5));

    for (int label = 0; label < 30; ++label) {
        SCOPED_TRACE("label " + std::to_string(label + 1));
        // Label edges fall on half dots: the printer dot that holds an edge counts as the label's.
        const int left = dots(0.1875 + (label % 3) * 2.75) - 1, right = dots(0.1875 + (label % 3) * 2.75 + 2.625);
        const int top = dots(0.5 + (label / 3) * 1.0), bottom = top + dots(1.0);
        // The row with the most bars is the tracker's.
        int tracker = top;
        size_t most = 0;
        for (int y = top + dots(0.5); y < bottom; ++y)
            if (page.runs(y, left - dots(0.1), right + dots(0.1)).size() > most) {
                most = page.runs(y, left - dots(0.1), right + dots(0.1)).size();
                tracker = y;
            }
        const auto bars = page.runs(tracker, 0, page.width);
        std::vector<std::pair<int, int>> own;
        for (const auto& bar : bars)
            if (bar.first + bar.second > left - dots(0.1) && bar.first < right + dots(0.1))
                own.push_back(bar);
        ASSERT_EQ(own.size(), 65u);
        EXPECT_NEAR(own.front().first, left + dots(0.12), 2) << "the first bar at the text margin";
        EXPECT_LE(own.back().first + own.back().second, right);
        EXPECT_GE(own.back().first + own.back().second, right - dots(0.015)) << "the widest bars that fit";
        // Nothing at all between this label and the next one.
        EXPECT_EQ(page.darkIn(right, top, std::min(right + dots(0.125) - 1, page.width), bottom), 0);
        const double barsPerInch = 64.0 * dpi / (own.back().first - own.front().first);
        EXPECT_NEAR(barsPerInch, 25.8, 0.2);  // the face's 24 an inch, narrowed to 2.505 in

        // Ascenders and descenders read as zint's symbol: each bar against
        // the shortest one, the tracker.
        int shortestTop = top, shortestBottom = bottom;
        std::vector<std::pair<int, int>> spans;
        for (const auto& bar : own) {
            const int x = bar.first + bar.second / 2;
            int up = tracker, down = tracker;
            while (page.dark(x, up - 1))
                --up;
            while (page.dark(x, down + 1))
                ++down;
            spans.emplace_back(up, down);
            shortestTop = std::max(shortestTop, up);
            shortestBottom = std::min(shortestBottom, down);
        }
        std::string decoded;
        for (const auto& [up, down] : spans) {
            const bool ascender = up < shortestTop - 10, descender = down > shortestBottom + 10;
            decoded += ascender && descender ? 'F' : ascender ? 'A' : descender ? 'D' : 'T';
        }
        EXPECT_EQ(decoded, letters[static_cast<size_t>(label)]);
    }
}

TEST(LabelGeometry, IntelligentMailOnAWideLabelStartsAtTheTextMarginAtMostTwentyFourBarsAnInch)
{
    // A 4 x 1.5 in label with a 0.25 in text margin: room enough.
    VxTempFolder dir;
    const std::string pdf = dir.File("wide.pdf");
    auto pe = engineFor(pdf);
    pe->setPageMargins(0.5, 0.5, 0.5, 0.5);
    pe->setLabelSize(4, 1.5);
    pe->setLabelMargins(0.1, 0.1, 0.25, 0.1);
    pe->createLabelEngine(across);
    const std::string lines[10] = {"", "Subscriber", "1 Main Street", "Springfield IL 62701-1234", "", "", "", "",
                                   "", "0027012345620000100162701123401"};
    pe->addAddressLabel(lines, false);
    pe->noMoreLabels();
    pe->printDoc();
    const RenderedPage page(pdf, 1, dpi);
    std::vector<std::pair<int, int>> bars;
    for (int y = dots(0.5); y < dots(2); ++y)
        if (page.runs(y, 0, dots(4.5)).size() > bars.size())
            bars = page.runs(y, 0, dots(4.5));
    ASSERT_EQ(bars.size(), 65u);
    EXPECT_NEAR(bars.front().first, dots(0.5 + 0.25), 2);
    const double barsPerInch = 64.0 * dpi / (bars.back().first - bars.front().first);
    EXPECT_LE(barsPerInch, 64.0 * dpi / (64 * 25 - 1)) << "24 an inch, within a dot";
    EXPECT_GE(barsPerInch, 20.0);
}
