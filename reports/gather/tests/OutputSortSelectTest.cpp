// The sort and select dialog under the offscreen platform: what Continue
// writes into the definition, byte for byte, what the gathering then
// selects, and the dialog's loading, reset and refusal rules.
#include "reports/gather/dialog/TPdgOutputSortSelect.h"
#include "reports/gather/tests/GatherTestList.h"

#include "platform/ui/MessageBox.h"
#include "platform/ui/tests/QtTestApp.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>
#include <cstring>

namespace {

using namespace ReportImageOffsets;
using gathertest::GatherListTest;

class OutputSortSelectTest : public GatherListTest {
protected:
    void SetUp() override
    {
        EnsureQtApp();
        GatherListTest::SetUp();
    }
    static int ItemOf(QComboBox* box, const std::string& text)
    {
        return box->findText(QString::fromStdString(text));
    }
};

TEST_F(OutputSortSelectTest, ContinueWritesTheBostonSelectAndTheGatheringHonoursIt)
{
    Exec("update TBL_ADDRESS set CITY = 'Boston' where ADDRESS_ID in (6, 10)");
    Define("<Sort><Field Name=\"Af9\"/></Sort>");
    TPdgOutputSortSelect dialog;
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Sort Select - Zip Report");
        // The sort slot shows the report's own field.
        EXPECT_EQ(dialog.ComboBox[8]->currentText().toStdString(), "Zip   {Af9}");
        const int city = ItemOf(dialog.ComboBox[0], "City   {Af7}");
        ASSERT_GT(city, 0);
        dialog.ComboBox[0]->setCurrentIndex(city);
        dialog.ed_select[0]->setText("{Boston}");
        dialog.cb_AndOrEnd[0]->setCurrentIndex(ItemOf(dialog.cb_AndOrEnd[0], "End"));
        if (const char* shot = std::getenv("VX_DIALOG_SHOT"))
            dialog.grab().save(shot);
        dialog.bttn_continue->click();
    });
    ASSERT_TRUE(dialog.Execute(engine_, "Zip Report", true, true));

    std::string expected;
    const auto code = [&](TSymbolCode c) { expected += char(c & 0xFF), expected += char(c >> 8); };
    code(FindReportSymbolCode("Af7"));
    code(FindReportSymbolCode("="));
    code(kCodeBrace);
    expected += char(8);
    expected += "{Boston}";
    code(FindReportSymbolCode("End"));
    for (int row = 2; row <= 8; ++row) {
        code(0);
        code(FindReportSymbolCode("="));
        code(0);
        code(0);
    }
    expected.resize(UserSelectSize, '\0');
    EXPECT_EQ(std::memcmp(ReportImage.data() + UserSelect, expected.data(), UserSelectSize), 0);
    EXPECT_EQ(ReadCode(ReportImage, SortField(1)), FindReportSymbolCode("Af9"));

    const TRun run = Gather();
    ASSERT_EQ(run.Result, 0);
    std::vector<std::string> ids = Gathered("ADDRESS_ID");
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::string> {"10", "6"}));
}

TEST_F(OutputSortSelectTest, LoadsTheRecordAndRefusesAnEmptySort)
{
    Define("<Sort><Field Name=\"Af9\"/><Field Name=\"Af7\"/></Sort>"
           "<Select><Item Field1=\"Af7\" Condition=\"=\" Field2=\"{Erie}\" Continuation=\"End\"/></Select>");
    // A user select whose first row has a literal: the second row loads
    // from after the literal's text; "~" is not in the operator list.
    std::string items;
    const auto code = [&](TSymbolCode c) { items += char(c & 0xFF), items += char(c >> 8); };
    code(FindReportSymbolCode("Af8"));
    code(FindReportSymbolCode("<>"));
    code(kCodeBrace);
    items += char(4);
    items += "{PA}";
    code(FindReportSymbolCode("Or"));
    code(FindReportSymbolCode("Af9"));
    code(FindReportSymbolCode("~"));
    code(FindReportSymbolCode("Rmfq3"));
    code(FindReportSymbolCode("Eog"));
    WriteUserSelectItems(ReportImage, items);

    TPdgOutputSortSelect dialog;
    dialog.Prepare(engine_, "Two", true, true);
    EXPECT_EQ(dialog.ComboBox[9]->currentText().toStdString(), "City   {Af7}");
    EXPECT_EQ(dialog.ComboBox[0]->currentText().toStdString(), "State   {Af8}");
    EXPECT_EQ(dialog.cb_condition[0]->currentText().toStdString(), "<>");
    EXPECT_EQ(dialog.ed_select[0]->text().toStdString(), "{PA}");
    EXPECT_EQ(dialog.cb_AndOrEnd[0]->currentText().toStdString(), "Or");
    EXPECT_EQ(dialog.ComboBox[1]->currentText().toStdString(), "Zip   {Af9}");
    EXPECT_EQ(dialog.cb_condition[1]->currentText().toStdString(), "=");
    EXPECT_EQ(dialog.ed_select[1]->text().toStdString(), "Rmfq3");
    EXPECT_EQ(dialog.cb_AndOrEnd[1]->currentText().toStdString(), "EOG");

    // F3 clears the select rows, not the sort.
    int key = Qt::Key_F3;
    dialog.FormKeyDown(key, Qt::NoModifier);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(dialog.ComboBox[0]->currentIndex(), 0);
    EXPECT_EQ(dialog.ComboBox[9]->currentText().toStdString(), "City   {Af7}");

    // Every sort box empty: OK shows the dialog again, Cancel cancels; the
    // record is not written.
    for (int n = 8; n < 15; ++n)
        dialog.ComboBox[static_cast<std::size_t>(n)]->setCurrentIndex(0);
    const std::vector<std::uint8_t> before(ReportImage.begin(), ReportImage.begin() + kStoredDefinitionSize);
    for (const auto& [button, answer] : {std::pair {vxui::mrOk, 2}, {vxui::mrCancel, 1}}) {
        vxui::ScopedMessageBoxAnswer box([&](const vxui::MessageBoxRequest& request) {
            EXPECT_EQ(request.text.substr(0, 38), "You must specify a field for the sort.");
            return static_cast<int>(button);
        });
        EXPECT_EQ(dialog.StoreChoices(), answer);
    }
    EXPECT_TRUE(std::equal(before.begin(), before.end(), ReportImage.begin()));

    // Page Up stores like Continue and leaves the step mark "P".
    dialog.ComboBox[8]->setCurrentIndex(ItemOf(dialog.ComboBox[8], "City   {Af7}"));
    key = Qt::Key_PageUp;
    dialog.FormKeyDown(key, Qt::NoModifier);
    EXPECT_EQ(engine_.RunStepMark, 'P');
    EXPECT_EQ(ReadCode(ReportImage, SortField(1)), FindReportSymbolCode("Af7"));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(OutputSortSelectTest, SortNotAllowedHidesTheSortAndLeavesItsSlots)
{
    Define("<Sort><Field Name=\"Tct_sort\"/></Sort>");
    TPdgOutputSortSelect dialog;
    dialog.Prepare(engine_, "Totals", false, true);
    EXPECT_TRUE(dialog.gbSort->isHidden());
    EXPECT_EQ(dialog.StoreChoices(), 0);
    EXPECT_EQ(ReadCode(ReportImage, SortField(1)), FindReportSymbolCode("Tct_sort"));

    // A named sort routine keeps the other sort boxes out of the tab order.
    dialog.Prepare(engine_, "Totals", true, true);
    EXPECT_EQ(dialog.ComboBox[9]->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(dialog.ComboBox[9]->currentIndex(), 0);
}

TEST(OutputSortSelectItemsTest, ItemTextsWithAndWithoutShowAll)
{
    ReportSymbol symbol {"Af5", 7, 4, "ADDR1", true, "Address Line 1", true, true, true};
    EXPECT_EQ(TPdgOutputSortSelect::FieldItemText(symbol, false), "Address Line 1   {Af5}");
    EXPECT_EQ(TPdgOutputSortSelect::FieldItemText(symbol, true), "Adr.Address Line 1   {Af5}");
    ReportSymbol payment {"Axfp6", 4, 31, "AMOUNT", false, "", false, true, true};
    EXPECT_EQ(TPdgOutputSortSelect::FieldItemText(payment, true), "AlAdr.Pym.AMOUNT   {Axfp6}.");
}

}  // namespace
