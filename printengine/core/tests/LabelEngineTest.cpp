// Grid orders, blank padding and placing of the label engine, on the
// recording page engine. Each label holds one line, its number.
#include "RecordingPageEngine.h"
#include "printengine/core/LabelEngine.h"
#include "printengine/core/PrintEngineExceptions.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {
struct Sheet {
    Rectangle paper;
    RecordingPageEngine engine{paper};
    std::unique_ptr<LabelEngine> labels;

    Sheet(double labelWidth, double labelHeight, int order, double paperWidth = 8.5, double paperHeight = 11)
    {
        paper.setSize(Dimension(paperWidth, paperHeight, UNIT_IN));
        paper.setMargins(Margin(0, 0, 0, 0, UNIT_IN));
        const Dimension size(labelWidth, labelHeight, UNIT_IN);
        labels = std::make_unique<LabelEngine>(engine, size, Margin(), size, order);
    }
    void add(int count)
    {
        for (int i = 1; i <= count; ++i) {
            auto label = std::make_shared<Label>();
            label->addLine(std::to_string(i));
            labels->addTextLabel(label);
        }
    }
    std::vector<std::vector<std::string>> pages()
    {
        labels->layOutLabels();
        return engine.pageTexts();
    }
};
using Pages = std::vector<std::vector<std::string>>;
}  // namespace

TEST(LabelEngine, AcrossFillsRowsInQueueOrder)
{
    Sheet s(2.625, 1, across);  // 3 columns, 11 rows
    s.add(7);
    EXPECT_EQ(s.pages(), (Pages{{"1", "2", "3", "4", "5", "6", "7"}}));
    const auto texts = s.engine.callsStartingWith("text ");
    EXPECT_EQ(RecordingPageEngine::where(texts[3]), std::make_pair(0.0, 10.0));  // row two, column one
}

TEST(LabelEngine, DownRunCutsTheRunIntoColumnShares)
{
    Sheet two(4.25, 1, downRun);
    two.add(5);
    EXPECT_EQ(two.pages(), (Pages{{"1", "4", "2", "5", "3"}}));

    Sheet three(2.625, 1, downRun);
    three.add(4);
    EXPECT_EQ(three.pages(), (Pages{{"1", "3", "2", "4"}}));  // 1, 3, blank / 2, 4
    EXPECT_EQ(three.engine.callsStartingWith("text ").size(), 4u);
}

TEST(LabelEngine, DownPageFillsEachPageColumnByColumn)
{
    Sheet s(4.25, 5.5, downPage);  // 2 x 2
    s.add(5);
    EXPECT_EQ(s.pages(), (Pages{{"1", "3", "2", "4"}, {"5"}}));  // three blanks pad page two

    Sheet one(8.5, 1, downPage);  // a single column: no padding, as across
    one.add(3);
    EXPECT_EQ(one.pages(), (Pages{{"1", "2", "3"}}));
}

// Across and down a page, each sheet is drawn as soon as its labels are
// queued, in the order the whole run would give it; down the run waits for
// the run's end.
TEST(LabelEngine, FullSheetsAreDrawnAsTheirLabelsArrive)
{
    Sheet acrossRun(4.25, 5.5, across);  // 2 x 2
    acrossRun.add(9);
    EXPECT_EQ(acrossRun.engine.pageTexts(), (Pages{{"1", "2", "3", "4"}, {"5", "6", "7", "8"}}));
    EXPECT_EQ(acrossRun.labels->queuedCount(), 9u) << "the run is not finished";
    EXPECT_EQ(acrossRun.pages(), (Pages{{"1", "2", "3", "4"}, {"5", "6", "7", "8"}, {"9"}}));

    Sheet downPageRun(4.25, 5.5, downPage);
    downPageRun.add(9);
    EXPECT_EQ(downPageRun.engine.pageTexts(), (Pages{{"1", "3", "2", "4"}, {"5", "7", "6", "8"}}));
    EXPECT_EQ(downPageRun.pages(), (Pages{{"1", "3", "2", "4"}, {"5", "7", "6", "8"}, {"9"}}));

    Sheet downRunRun(4.25, 5.5, downRun);
    downRunRun.add(9);
    EXPECT_TRUE(downRunRun.engine.calls.empty());
    EXPECT_EQ(downRunRun.pages(), (Pages{{"1", "6", "2", "7"}, {"3", "8", "4", "9"}, {"5"}}));
}

TEST(LabelEngine, UnknownOrderDrawsNothingAndKeepsTheQueue)
{
    Sheet s(2.625, 1, 3);
    s.add(2);
    try {
        s.labels->layOutLabels();
        FAIL();
    } catch (const PrintEngineLogicException& e) {
        EXPECT_STREQ(e.what(), "unknown label order");
    }
    EXPECT_TRUE(s.engine.calls.empty());
    EXPECT_EQ(s.labels->queuedCount(), 2u);
}

TEST(LabelEngine, OneLabelPerSheetStartsOnTheNextPage)
{
    Sheet s(4, 6, across, 4, 6);
    s.add(3);
    EXPECT_EQ(s.pages(), (Pages{{" "}, {"1"}, {"2"}, {"3"}}));
}

TEST(LabelEngine, GridCountsAndRowTolerance)
{
    struct Case {
        double printableWidth, labelWidth;
        unsigned columns;
    } cases[] = {{7.9, 2.65, 3}, {7.8, 2.65, 2}, {8.5, 9, 0}};
    for (const Case& c : cases) {
        Rectangle r;
        r.setSize(Dimension(c.printableWidth, 11, UNIT_IN));
        RecordingPageEngine e(r);
        GridLayoutManager g(Dimension(c.labelWidth, 1, UNIT_IN), Dimension(c.labelWidth, 1, UNIT_IN));
        EXPECT_EQ(g.columnCount(e), c.columns) << c.printableWidth;
    }
    // A label exactly as wide as the printable width fits on its row.
    Sheet exact(8.5, 1, across);
    exact.add(2);
    const Pages pages = exact.pages();
    const auto texts = exact.engine.callsStartingWith("text ");
    EXPECT_EQ(RecordingPageEngine::where(texts[1]), std::make_pair(0.0, 10.0));
    EXPECT_EQ(pages.size(), 1u);
}

TEST(LabelEngine, NoLabelsDrawNothingButEndTheDocument)
{
    Sheet s(2.625, 1, across);
    EXPECT_TRUE(s.pages().empty());
    EXPECT_FALSE(s.engine.isDocumentOpen());
}
