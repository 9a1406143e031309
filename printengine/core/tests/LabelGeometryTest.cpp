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

TEST(LabelGeometry, ContainerBarCodesEndBeforeTheTextAndTheZebraStripes)
{
    // A 4 x 2 in label with 0.05 in margins: bars start 0.215 in from the
    // edge; the sack text starts 1.2 in right of them, the tray's zebra
    // stripes 1.35 in right of them.
    const ContainerCase cases[] = {
        {false, "6270112345"}, {false, "62701123"}, {true, "6270112345"}, {true, "62701123"}, {true, "1234567890"},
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
        const RenderedPage page(pdf, 2, dpi);  // page 1 holds the one space of a label-sized sheet
        ASSERT_EQ(page.width, dots(4));

        const int barsLeft = dots(0.215);
        const int barsTop = dots(c.tray ? 0.05 + 0.07 + 0.72 : 0.05 + 0.07);
        const int barsBottom = barsTop + dots(c.tray ? 0.684 : 0.704);
        const int limit = dots(0.05 + 0.165 + (c.tray ? 1.35 : 1.2));  // text or stripes start here
        // A row through the bars (on a tray label through the zebra stripes too).
        const int row = c.tray ? dots(0.05 + 1.4) : (barsTop + barsBottom) / 2;
        std::vector<std::pair<int, int>> bars;
        for (const auto& run : page.runs(row, 0, page.width)) {
            EXPECT_FALSE(run.first < limit && run.first + run.second > limit) << "a bar crosses " << limit;
            if (run.first < limit)
                bars.push_back(run);
        }
        ASSERT_FALSE(bars.empty());
        EXPECT_GE(bars.front().first, barsLeft - 1);
        EXPECT_EQ(modulesOfRuns(bars), zintModules(ZintInterleaved2of5, c.digits));
        const int narrow = std::min_element(bars.begin(), bars.end(), [](auto& a, auto& b) {
                               return a.second < b.second;
                           })->second;
        EXPECT_GE(narrow, 8) << "narrow bars of at least 0.0133 in";
        // The strip before the text or stripes is clear over the bars' whole
        // height, and the bars stand where the layout puts them.
        EXPECT_EQ(page.darkIn(limit - dots(0.01), barsTop, limit, barsBottom), 0);
        const int column = bars.front().first + bars.front().second / 2;
        int top = barsTop - 20, bottom = barsBottom + 20;
        while (top < barsBottom && !page.dark(column, top))
            ++top;
        while (bottom > barsTop && !page.dark(column, bottom))
            --bottom;
        EXPECT_NEAR(top, barsTop, 2);
        EXPECT_NEAR(bottom, barsBottom, 3);
    }
}

TEST(LabelGeometry, IntelligentMailStaysOnItsLabelOnThirtyUpSheets)
{
    // 2.625 x 1 in labels, three across at a 2.75 in pitch, 0.1875 in side
    // margins: the third column ends at the printable edge.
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
        EXPECT_GE(own.front().first, left);
        EXPECT_LE(own.back().first + own.back().second, right);
        // Nothing at all between this label and the next one.
        EXPECT_EQ(page.darkIn(right, top, std::min(right + dots(0.125) - 1, page.width), bottom), 0);
        const double barsPerInch = 64.0 * dpi / (own.back().first - own.front().first);
        EXPECT_GE(barsPerInch, 20.0);
        EXPECT_LE(barsPerInch, 24.7);  // the face's 24 per inch, narrowed to the 2.625 in label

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
