// Pallet exceptions: what the grid shows of the stored value, what Apply
// writes back, and that an entry the grid cannot show is named and kept.
#include "ListSetupFixture.h"

#include "listconfig/tables/TPdgPalletExceptions.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

using namespace listconfigtest;

namespace {

// Writes each row as type:zip and a space. MADOK has no ZIP Code, so it reads "MADOK: ".
std::string Shown(const std::vector<TPalletException>& rows)
{
    std::string text;
    for (const auto& row : rows) text += row.type + ":" + row.zip + " ";
    return text;
}

class PalletExceptionsTest : public ListFixture {
protected:
    // A missing or null key gives an empty string, so a list without exceptions compares the same
    // whether or not the key exists.
    std::string Stored()
    {
        const TVxVariant value = Key(PalletExceptionsKey);
        return value.IsEmpty() || value.IsNull() ? std::string() : value.AsString();
    }
};

}  // namespace

TEST(PalletExceptionEntries, ReadingShowsEveryFormTheEditorAccepts)
{
    struct Case {
        const char* value;
        const char* shown;
        std::vector<std::string> kept;
    };
    // The letters S, D and A and the digit 3 stand for SCF, DDU, ADC and 3DIGIT. A small letter
    // and a space after the comma are accepted. In the fourth case every entry has the wrong
    // length, an unknown letter or digits after MADOK, so no row is shown and all five come back
    // sorted in unreadable.
    const Case cases[] = {
        {"S123,D12345,MADOK", "DDU:12345 MADOK: SCF:123 ", {}},
        {"A123, A12345", "ADC:123 ADC:12345 ", {}},
        {"3123,d54321", "3DIGIT:123 DDU:54321 ", {}},
        {"D123,S12345,X123,MADOK1,A1234", "", {"A1234", "D123", "MADOK1", "S12345", "X123"}},
        {"", "", {}},
    };
    for (const Case& c : cases) {
        const TPalletExceptionValue read = ReadPalletExceptions(c.value);
        EXPECT_EQ(Shown(read.rows), c.shown) << c.value;
        EXPECT_EQ(read.unreadable, c.kept) << c.value;
    }
    // Unreadable entries are put after the rows, so D123 stands last although it would sort before
    // S123.
    EXPECT_EQ(WritePalletExceptions({{"DDU", "12345"}, {"MADOK", ""}, {"SCF", "123"}}, {"D123"}),
              "D12345,MADOK,S123,D123");
}

TEST_F(PalletExceptionsTest, StoredValueIsShownSortedAndWrittenBackSorted)
{
    SetKey(PalletExceptionsKey, TVxVariant(std::string("S123,D12345,MADOK")));
    TPdgPalletExceptions dialog(config.Service());
    dialog.FormShow();
    // The rows are sorted by type name, not by the stored order: DDU, MADOK, SCF.
    EXPECT_EQ(Shown(dialog.Rows()), "DDU:12345 MADOK: SCF:123 ");
    EXPECT_TRUE(boxes.Shown().empty());
    dialog.actApplyExecute();
    EXPECT_EQ(Stored(), "D12345,MADOK,S123");
}

TEST_F(PalletExceptionsTest, FiveDigitAdcAndUnreadableEntriesSurviveAnApply)
{
    SetKey(PalletExceptionsKey, TVxVariant(std::string("D123,A12345")));
    TPdgPalletExceptions dialog(config.Service());
    dialog.FormShow();
    EXPECT_EQ(Shown(dialog.Rows()), "ADC:12345 ");
    // D123 cannot be shown because DDU needs five digits. One message names it, and OK writes it
    // back behind the readable entry.
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_NE(boxes.Shown()[0].text.find(TPdgPalletExceptions::UnreadableWarning), std::string::npos);
    EXPECT_NE(boxes.Shown()[0].text.find("D123"), std::string::npos);
    dialog.actOKExecute();
    EXPECT_EQ(Stored(), "A12345,D123");
}

TEST_F(PalletExceptionsTest, AddAndRemoveRowsWithTheEditDialog)
{
    TPdgPalletExceptions dialog(config.Service());
    dialog.FormShow();
    EXPECT_FALSE(dialog.Button("actEdit")->isEnabled());
    // The second type is typed as just "d", which the edit dialog has to resolve to DDU.
    std::vector<std::pair<std::string, std::string>> typed {{"SCF", "123"}, {"d", "54321"}};
    // Each call uses up the first pair of typed, so the list needs as many pairs as there are
    // calls of actAddExecute.
    dialog.ShowEditDialog = [&typed](TPdgEditPalletException& edit) {
        edit.FormShow();
        edit.TypeList()->setEditText(QString::fromStdString(typed.front().first));
        edit.ZipEdit()->setText(QString::fromStdString(typed.front().second));
        typed.erase(typed.begin());
        edit.actOKExecute();
        return edit.result() == QDialog::Accepted;
    };
    dialog.actAddExecute();
    dialog.actAddExecute();
    // Added rows go to the end; they are not sorted in, as loaded ones are.
    EXPECT_EQ(Shown(dialog.Rows()), "SCF:123 DDU:54321 ");
    dialog.actRemoveExecute();
    dialog.actRemoveExecute();
    EXPECT_EQ(Shown(dialog.Rows()), "");
    // An empty list still has one grid row, so the number of grid rows does not tell the number of
    // exceptions.
    EXPECT_EQ(dialog.Grid()->rowCount(), 1);
    // Stores a value behind the open dialog's back to show that applying an empty list really
    // clears the key.
    SetKey(PalletExceptionsKey, TVxVariant(std::string("S123")));
    dialog.actApplyExecute();
    EXPECT_EQ(Stored(), "");
}

TEST_F(PalletExceptionsTest, EditDialogTakesTheZipFormsOfTheType)
{
    TPdgEditPalletException edit;
    edit.FormShow();
    struct Case {
        const char* type;
        const char* zip;
        bool ok;
    };
    // ADC takes three or five digits, DDU five, SCF and 3DIGIT three, and MADOK none. OK follows
    // each change of the type or the ZIP Code at once.
    const Case cases[] = {{"ADC", "123", true},   {"ADC", "12345", true}, {"ADC", "1234", false},
                          {"DDU", "123", false},  {"DDU", "12345", true}, {"SCF", "12345", false},
                          {"3DIGIT", "123", true}, {"MADOK", "", true},   {"MADOK", "123", false}};
    for (const Case& c : cases) {
        edit.TypeList()->setEditText(c.type);
        edit.ZipEdit()->setText(c.zip);
        EXPECT_EQ(edit.OkButton()->isEnabled(), c.ok) << c.type << " " << c.zip;
    }
}
