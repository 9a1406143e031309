// The totals dialog under the offscreen platform: its lists, "OK" and
// "Cancel", the lists back at their first items on every showing, and a
// totals report run driven through the dialog itself.
#include "reports/gather/totals/TPdgTotalsCrossTabs.h"
#include "reports/gather/tests/GatherTestList.h"

#include "platform/ui/tests/QtTestApp.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {

using gathertest::GatherListTest;

// Runs `step` on the totals dialog as soon as it is the modal one (the
// run's progress window may come first).
void WhenShown(std::function<void(TPdgTotalsCrossTabs&)> step, int tries = 500)
{
    // The step is queued before Execute blocks, so it fires inside the dialog's own event loop,
    // and it must click a button or Execute does not return. Each miss queues another look with
    // one try fewer; 500 tries at 10 ms wait about five seconds before the failure is recorded.
    QTimer::singleShot(10, [step, tries] {
        if (auto* dialog = dynamic_cast<TPdgTotalsCrossTabs*>(QApplication::activeModalWidget()))
            step(*dialog);
        else if (tries > 0)
            WhenShown(step, tries - 1);
        else
            ADD_FAILURE() << "the totals dialog was not shown";
    });
}

// Qt must be running before a widget is made, so the application comes first. The tests run either
// on a dialog of their own or through the report's AskTotalsCrossTabs hook.
class TotalsCrossTabsDialogTest : public GatherListTest {
protected:
    void SetUp() override
    {
        EnsureQtApp();
        GatherListTest::SetUp();
    }
    void TearDown() override
    {
        // The hook is global and outlives the test that installed it; left in place, a later
        // totals run would open a modal dialog.
        AskTotalsCrossTabs = nullptr;
        GatherListTest::TearDown();
    }
};

TEST_F(TotalsCrossTabsDialogTest, OkHandsBackTheChoiceAndCancelNothing)
{
    TPdgTotalsCrossTabs dialog;
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Totals / Cross Tabs ");
    EXPECT_EQ(dialog.ReportOptions->title().toStdString(), "Report Options");
    ASSERT_EQ(dialog.CB_ROW->count(), 33);
    ASSERT_EQ(dialog.CB_COLUMN->count(), 14);
    ASSERT_EQ(dialog.CB_DATE_DEF->count(), 3);
    EXPECT_EQ(dialog.CB_ROW->itemText(32).toStdString(), "Pay Type by Zip");
    EXPECT_EQ(dialog.CB_COLUMN->itemText(8).toStdString(), "User Def Field 3");
    EXPECT_EQ(dialog.CB_DATE_DEF->itemText(1).toStdString(), "Month Year");
    EXPECT_TRUE(dialog.Button1->isDefault());

    // Queued ahead of Execute, which does not return until the step has clicked a button.
    WhenShown([](TPdgTotalsCrossTabs& shown) {
        shown.CB_ROW->setCurrentIndex(19);
        shown.CB_COLUMN->setCurrentIndex(3);
        shown.CB_DATE_DEF->setCurrentIndex(1);
        shown.Button1->click();
    });
    // The kinds are zero-based list positions, so item 19 of the row list is "Expire Date" and
    // item 3 of the column list is "Shopper Status".
    TTotalsChoice choice;
    ASSERT_TRUE(dialog.Execute(choice));
    EXPECT_EQ(choice.RowKind, 19);
    EXPECT_EQ(choice.RowCaption, "Expire Date");
    EXPECT_EQ(choice.ColumnKind, 3);
    EXPECT_EQ(choice.ColumnCaption, "Shopper Status");
    EXPECT_EQ(choice.DateDefinition, 1);

    // The next showing starts from the first items again.
    int rowAtStart = -1, columnAtStart = -1, dateAtStart = -1;
    // The -1 starting values show whether the step ran at all. Row 5 is chosen before "Cancel" to
    // prove that a cancelled choice is not handed back.
    WhenShown([&](TPdgTotalsCrossTabs& shown) {
        rowAtStart = shown.CB_ROW->currentIndex();
        columnAtStart = shown.CB_COLUMN->currentIndex();
        dateAtStart = shown.CB_DATE_DEF->currentIndex();
        shown.CB_ROW->setCurrentIndex(5);
        shown.Button2->click();
    });
    // The choice still holds 19 and 3 from the first showing, so the zeros below come from Execute
    // overwriting it.
    EXPECT_FALSE(dialog.Execute(choice));
    EXPECT_EQ(rowAtStart, 0);
    EXPECT_EQ(columnAtStart, 0);
    EXPECT_EQ(dateAtStart, 0);
    EXPECT_EQ(choice.RowKind, 0);
    EXPECT_EQ(choice.ColumnKind, 0);
    EXPECT_TRUE(choice.RowCaption.empty());
    EXPECT_TRUE(choice.ColumnCaption.empty());
}

TEST_F(TotalsCrossTabsDialogTest, TheReportRunsOnWhatTheDialogChose)
{
    // Five of the twenty sample subscribers are stopped, which gives 15 "No" and 5 "Yes".
    Exec("update TBL_ADDRESS set STOP_FLAG = case when ADDRESS_ID <= 5 then 'T' else 'F' end");
    InstallTotalsCrossTabsDialog();
    Define("<Sort><Field Name=\"Tct_sort\"/></Sort>");
    WhenShown([](TPdgTotalsCrossTabs& shown) {
        shown.CB_ROW->setCurrentIndex(21);  // Stopped
        shown.Button1->click();
    });
    const TRun run = Gather();
    EXPECT_EQ(run.Result, 0);
    ASSERT_TRUE(engine_.FormDataLines.has_value());
    const TVxLines& lines = *engine_.FormDataLines;
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(lines[0], "Stopped              X NONE");
    EXPECT_EQ(lines[6], "No                     15           0           0           0           0");
    EXPECT_EQ(lines[7], "Yes                     5           0           0           0           0");

    WhenShown([](TPdgTotalsCrossTabs& shown) { shown.Button2->click(); });
    // The lines of the first run are dropped, so a value found after the cancelled run could not
    // be left over from it.
    engine_.FormDataLines.reset();
    EXPECT_EQ(Gather().Result, 27);
    EXPECT_FALSE(engine_.FormDataLines.has_value());
}

}  // namespace
