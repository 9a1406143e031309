// Postal exception tables: which entries each table's flags accept, the
// tables a page's types show, group breaks kept as "*" and shown as words,
// and the order numbers an inserted group break leaves.
#include "ListSetupFixture.h"

#include "listconfig/tables/TPdgExceptionTable.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

using namespace listconfigtest;

namespace {

class ExceptionTableTest : public ListFixture {
protected:
    std::unique_ptr<TPdmExceptionTables> data;
    std::unique_ptr<TPdgExceptionTable> dialog;

    void SetUp() override
    {
        ListFixture::SetUp();
        data = std::make_unique<TPdmExceptionTables>(list.dbcList, program.DataSet("fdsLookupPostalException"));
        dialog = std::make_unique<TPdgExceptionTable>(*data);
    }

    void Open(std::set<int> types, int tab)
    {
        dialog->TypeSet = std::move(types);
        dialog->FormShow();
        dialog->Tabs()->setCurrentIndex(tab);
    }

    // Adds an entry through the edit dialog, typing the ZIP and choosing the destination.
    void AddEntry(const std::string& zip, char destination = 0)
    {
        dialog->ShowDatumDialog = [zip, destination](TPdgEditDatum& edit) {
            edit.FormShow();
            edit.Destination(destination)->setChecked(true);
            edit.ZipEdit()->setText(QString::fromStdString(zip));
            return edit.actOKExecute();
        };
        dialog->actAddExecute();
    }

    std::string GridText()
    {
        std::string text;
        QTableWidget* grid = dialog->Grid();
        for (int r = 0; r < grid->rowCount(); ++r) {
            for (int c = 0; c < grid->columnCount(); ++c) text += (c ? "|" : "") + grid->item(r, c)->text().toStdString();
            text += "\n";
        }
        return text;
    }
};

}  // namespace

TEST(ExceptionDatum, EntriesAcceptedByTheTableFlags)
{
    TExceptionTableFlags zip3Prefix {"Destination", true, false, false, false, true, false};
    TExceptionTableFlags zip3Only {"ZIP Code", true, false, false, false, false, false};
    TExceptionTableFlags zip5Route {"ZIP Code", false, true, true, false, false, false};
    TExceptionTableFlags zip5 {"ZIP Code", false, true, false, false, false, false};
    TExceptionTableFlags other {"ZIP Code", false, false, false, true, false, false};
    TExceptionTableFlags order {"Destination", true, true, true, true, true, true};
    struct Case {
        const TExceptionTableFlags* flags;
        const char* entry;
        bool valid;
    };
    const Case cases[] = {
        {&zip3Prefix, "S123", true},  {&zip3Only, "S123", false}, {&zip3Only, "123", true},
        {&zip5Route, "12345C", true}, {&zip5, "12345C", false},   {&zip5Route, "12345X", false},
        {&zip5Route, "123456", false}, {&zip5, "123456", false},  {&other, "FIRM", true},
        {&zip5, "FIRM", false},       {&other, "FORGN", true},    {&other, "*", true},
        {&order, "A12345", true},     {&order, "", false},        {&zip5, "1234", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExceptionDatumFault(*c.flags, c.entry).empty(), c.valid) << c.entry;
    EXPECT_EQ(ExceptionDatumFault(zip5, "1234"), "Invalid ZIP Code value.");
    // A destination, five digits and a route letter is a form the table takes
    // that the entry's six characters cannot hold: refused, saying so.
    const std::string tooLong = ExceptionDatumFault(order, "S12345C");
    EXPECT_NE(tooLong.find("at most 6 characters"), std::string::npos) << tooLong;
}

TEST_F(ExceptionTableTest, PagesShowTheTablesOfTheirTypes)
{
    dialog->TypeSet = {1, 4};
    dialog->FormShow();
    EXPECT_EQ(dialog->TabTables(), (std::vector<int> {1, 3, 4, 6, 8, 10, 11, 12}));
    dialog->FormClose();
    EXPECT_TRUE(dialog->TypeSet.empty());
    dialog->TypeSet = {2, 4};
    dialog->FormShow();
    EXPECT_EQ(dialog->TabTables(), (std::vector<int> {2, 4, 7, 13}));
    dialog->FormClose();
    dialog->TypeSet = {2, 5};
    dialog->FormShow();
    EXPECT_EQ(dialog->TabTables(), (std::vector<int> {2, 5, 7, 13}));
}

TEST_F(ExceptionTableTest, GroupBreakAtTheEndIsStoredAsAStarAndRenumbersEveryRow)
{
    Open({1, 4}, 2);  // the sack order table
    ASSERT_EQ(data->Current().id, 4);
    EXPECT_FALSE(dialog->GroupBreakButton()->isEnabled());
    AddEntry("123", 'S');
    AddEntry("12345", 'A');
    AddEntry("FORGN");
    // Gaps in the order close when the break is inserted after the last row.
    Exec("update TBL_POSTAL_EXCEPTION_DATA set DATUM2 = DATUM2 * 10");
    ASSERT_TRUE(dialog->actApplyExecute());
    data->fdsPostalExceptions.CloseOpen();
    dialog->RefreshGrid();
    dialog->Grid()->setCurrentCell(dialog->Grid()->rowCount() - 1, 0);
    dialog->actGroupBreakExecute();
    ASSERT_TRUE(dialog->actApplyExecute());
    EXPECT_EQ(Rows("select DATUM2, DATUM from TBL_POSTAL_EXCEPTION_DATA where POSTAL_EXCEPTION_ID = 4 order by 1"),
              "1|S123\n2|A12345\n3|FORGN\n4|*\n");
    EXPECT_EQ(GridText(), "1|S123|\n2|A12345|\n3|FORGN|\n4|Group Break|\n");
}

TEST_F(ExceptionTableTest, RefusedEntriesStayInTheDialogAndAreNotSaved)
{
    Open({1, 4}, 0);  // the Periodicals exceptions: 3 or 5 digits, a route letter, the words
    ASSERT_EQ(data->Current().id, 1);
    AddEntry("12345C");
    dialog->ShowDatumDialog = [](TPdgEditDatum& edit) {
        edit.FormShow();
        edit.ZipEdit()->setText("1234");
        EXPECT_FALSE(edit.OkButton()->isEnabled());
        EXPECT_FALSE(edit.actOKExecute());
        return false;
    };
    dialog->actAddExecute();
    ASSERT_TRUE(dialog->actApplyExecute());
    EXPECT_EQ(Rows("select DATUM, DATUM2 from TBL_POSTAL_EXCEPTION_DATA"), "12345C|null\n");

    // A seven-character destination entry is refused with the message, the row kept in the dialog.
    dialog->Tabs()->setCurrentIndex(2);
    ASSERT_EQ(data->Current().id, 4);
    dialog->ShowDatumDialog = [](TPdgEditDatum& edit) {
        edit.FormShow();
        edit.Destination('S')->setChecked(true);
        edit.ZipEdit()->setText("12345C");
        EXPECT_FALSE(edit.actOKExecute());
        return false;
    };
    dialog->actAddExecute();
    ASSERT_FALSE(boxes.Shown().empty());
    EXPECT_NE(boxes.Shown().back().text.find("at most 6 characters"), std::string::npos);
    ASSERT_TRUE(dialog->actApplyExecute());
    EXPECT_EQ(Rows("select count(*) from TBL_POSTAL_EXCEPTION_DATA where POSTAL_EXCEPTION_ID = 4"), "0\n");
}
