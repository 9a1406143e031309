// The print options dialog: what it offers for a report's allowed choices
// and the page ranges it gives the three print engines.
#include "printing/dialogs/TPdgPrintOptions.h"
#include "printing/module/TPdmPrinting.h"

#include "PrintingTestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

using namespace printingtest;

namespace {

// Members are built from top to bottom and destroyed in reverse, so the printing module exists
// before the dialog and outlives it.
struct Options : ::testing::Test {
    TempHome home;
    AnsweredBoxes boxes;
    TPdmPrinting printing;  // its engines take the page ranges
    TPdgPrintOptions dialog;
};

}  // namespace

// All rows run on the same dialog and module, so each row starts from what the previous one left
// behind.
TEST_F(Options, PageChoicesBecomeThePageRangesOfAllThreeEngines)
{
    // choice is a pointer to member, applied to the fixture's dialog in the loop; to is null where
    // one number is enough. The range 3 to 5 gives "3-5", equal ends shrink to "6", and a restart
    // at 4 under mask 64 gives "4-0", while mask 32 leaves the ranges empty.
    const struct {
        std::uint16_t allowed;
        QRadioButton* TPdgPrintOptions::*choice;
        const char *from, *to;
        int mode;
        const char* ranges;
    } cases[] = {
        {336, &TPdgPrintOptions::rbRange, "3", "5", 8, "3-5"},
        {336, &TPdgPrintOptions::rbRange, "6", "6", 8, "6"},
        {336, &TPdgPrintOptions::rbPage, "7", nullptr, 4, "7"},
        {64, &TPdgPrintOptions::rbRestart, "4", nullptr, 6, "4-0"},
        {32, &TPdgPrintOptions::rbRestart, "1234", nullptr, 5, ""},
        {4, &TPdgPrintOptions::rbLabel, "1234", nullptr, 2, ""},
    };
    for (const auto& c : cases) {
        // A leftover value makes the rows that expect "" meaningful: the click has to overwrite
        // the old range with an empty one.
        printing.ReportPrintEngine1.PageRanges = "stale";
        dialog.AllowedChoices = c.allowed;
        dialog.ItemKind = 4;
        dialog.FormActivate();
        (dialog.*c.choice)->click();
        // Any choice not named here falls through to edLabel, so a row for another radio button
        // needs its own branch.
        QLineEdit* first = c.choice == &TPdgPrintOptions::rbRange     ? dialog.edFrom
                           : c.choice == &TPdgPrintOptions::rbRestart ? dialog.edRestart
                           : c.choice == &TPdgPrintOptions::rbPage    ? dialog.edPage
                                                                      : dialog.edLabel;
        first->setText(c.from);
        if (c.to) {
            EXPECT_FALSE(dialog.Button1->isEnabled()) << "a range needs both numbers";
            dialog.edTo->setText(c.to);
        }
        // ASSERT stops the test here because Qt ignores click() on a disabled button, and the
        // checks below would then read the previous row's result.
        ASSERT_TRUE(dialog.Button1->isEnabled()) << c.ranges;
        dialog.Button1->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.PrintMode, c.mode) << c.ranges;
        for (const TPrintEngine* engine :
             {&printing.LabelPrintEngine1, &printing.RenewalPrintEngine1, &printing.ReportPrintEngine1})
            EXPECT_EQ(engine->PageRanges, c.ranges);
    }
    // These values come from the last row: the single number typed into edLabel becomes both ends,
    // although the page ranges stay empty.
    EXPECT_EQ(dialog.FromNumber, 1234);
    EXPECT_EQ(dialog.ToNumber, 1234);
}

TEST_F(Options, TheAllowedChoicesAndItemKindShapeTheDialog)
{
    dialog.AllowedChoices = 336;
    dialog.ItemKind = 4;
    dialog.FormActivate();
    EXPECT_FALSE(dialog.rbLabel->isEnabled());
    EXPECT_FALSE(dialog.rbBundle->isEnabled());
    EXPECT_TRUE(dialog.rbPage->isEnabled());
    EXPECT_TRUE(dialog.rbOne->isEnabled());
    EXPECT_EQ(dialog.lblRestart->text(), "From Page:");
    EXPECT_EQ(dialog.lblRangeHelp->text(), "(Page Numbers)");

    // This mask is 164 and shares no bit with 336 (256 + 64 + 16), so the second activation has to
    // turn off rbPage, which the first one enabled.
    dialog.AllowedChoices = 4 | 32 | 128;
    dialog.ItemKind = 3;
    dialog.FormActivate();
    EXPECT_EQ(dialog.lblRestart->text(), "From Invoice:");
    EXPECT_EQ(dialog.rbLabel->text(), "Invoice");
    EXPECT_EQ(dialog.lblRestartHelp->text(), "(Subscriber ID)");
    EXPECT_EQ(dialog.lblRangeHelp->text(), "(Subscriber IDs)");
    EXPECT_EQ(dialog.lblRangeFrom->text(), "From Invoice:");
    EXPECT_FALSE(dialog.rbPage->isEnabled());
}

TEST_F(Options, CancelWritesNothing)
{
    // The preset "2" differs from the typed "9", so a write on cancel would show.
    printing.LabelPrintEngine1.PageRanges = "2";
    dialog.AllowedChoices = 336;
    dialog.FormActivate();
    dialog.rbPage->click();
    dialog.edPage->setText("9");
    dialog.Button2->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(printing.LabelPrintEngine1.PageRanges, "2");
}
