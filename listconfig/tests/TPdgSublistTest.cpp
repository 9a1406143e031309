// Sublists on a real list: the first free number, the conditions that are
// refused before anything runs, the sampling and activity switches, smart
// sampling's own sublists, and the removal of a sublist's insert coverage.
#include "ListSetupFixture.h"

#include "listconfig/tables/TPdgSublist.h"
#include "listconfig/tables/TPdmSublist.h"

#include <QLineEdit>
#include <QPlainTextEdit>

using namespace listconfigtest;

namespace {

// Each test gets its own data module on the fixture's list; the sublists are added by the tests.
class SublistTest : public ListFixture {
protected:
    std::unique_ptr<TPdmSublist> data;

    void SetUp() override
    {
        ListFixture::SetUp();
        data = std::make_unique<TPdmSublist>(list.dbcList);
    }

    // Writes a sublist straight into the table, past the dialog and its checks. The doubled quotes
    // are SQL escapes, so the stored condition reads ZIP = '12345'. The row starts with its
    // activity and shopper flags off.
    void AddRow(int id, const char* name, const char* sampling = "F", const char* smart = "F")
    {
        Exec("insert into TBL_SUBLIST (SUBLIST_ID, NAME, WHERE_CLAUSE, ACTIVE_FLAG, SHOPPER_FLAG, SAMPLING_FLAG, "
             "SMART_SAMPLE) values (" + std::to_string(id) + ", '" + name + "', 'ZIP = ''12345''', 'F', 'F', '" +
             sampling + "', '" + smart + "')");
    }

    // The dialog answered with a name and a condition, then OK; a refused
    // condition keeps it open, so the answer then cancels it.
    void Answer(TPdgSublist& dialog, const std::string& name, const std::string& condition)
    {
        // Name and condition are captured by value, because the callback runs later, when
        // AddSublist or EditSublist opens the dialog.
        dialog.ShowDialog = [name, condition](TPdgSublist& d) {
            d.FormShow();
            d.NameEdit()->setText(QString::fromStdString(name));
            d.ConditionMemo()->setPlainText(QString::fromStdString(condition));
            d.actOKExecute();
            // Without the cancel a refused dialog would be left open; the result is then read
            // again for the return value.
            if (d.result() != QDialog::Accepted) d.actCancelExecute();
            return d.result() == QDialog::Accepted;
        };
    }
};

}  // namespace

TEST_F(SublistTest, AddTakesTheFirstFreeNumberAndSavesAWorkingCondition)
{
    // Numbers 1, 2 and 4 are taken, so the new sublist must get 3.
    AddRow(1, "One");
    AddRow(2, "Two");
    AddRow(4, "Four");
    TPdgSublist dialog(*data);
    Answer(dialog, "Carrier C001", "CARRT = 'C001'");
    EXPECT_EQ(dialog.AddSublist(), 3);
    EXPECT_EQ(Rows("select SUBLIST_ID, NAME, WHERE_CLAUSE, SMART_SAMPLE from TBL_SUBLIST where SUBLIST_ID = 3"),
              "3|Carrier C001|CARRT = 'C001'|F\n");
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(SublistTest, RefusedConditionsAreNeverRunNorSaved)
{
    // A step of 0 reads the generator without moving it. Generators stand outside transactions in
    // Firebird, so a condition that had run gen_id with 1000 would show here even after a
    // rollback.
    const std::string generator = "select gen_id(GEN_TBL_ADDRESS_ID, 0) from RDB$DATABASE";
    const std::string before = Rows(generator);
    const std::string rates = Rows("select count(*) from TBL_RATE");
    // Three kinds of refusal: a condition that would change a generator, one that closes the
    // parenthesis to append a second statement, and one that names an unknown column.
    for (const char* condition : {"gen_id(GEN_TBL_ADDRESS_ID, 1000) > 0", "ZIP = '1'); delete from TBL_RATE where (1=1",
                                  "NO_SUCH_COLUMN = 1"}) {
        TPdgSublist dialog(*data);
        Answer(dialog, "Refused", condition);
        // The boxes add up over the loop, so the count is taken anew to prove one error box for
        // each condition.
        const std::size_t shown = boxes.Shown().size();
        EXPECT_EQ(dialog.AddSublist(), 0) << condition;
        ASSERT_EQ(boxes.Shown().size(), shown + 1) << condition;
        const auto box = boxes.Shown().back();
        EXPECT_EQ(box.type, vxui::MsgDlgType::mtError);
        EXPECT_EQ(box.buttons, vxui::mbCancel);
        EXPECT_TRUE(dialog.PreviewFailed());
    }
    EXPECT_EQ(Rows(generator), before);
    EXPECT_EQ(Rows("select count(*) from TBL_SUBLIST"), "0\n");
    EXPECT_EQ(Rows("select count(*) from TBL_RATE"), rates);
}

TEST_F(SublistTest, SamplingIsHeldByOneSublistAtMost)
{
    AddRow(1, "One", "T");
    AddRow(2, "Two");
    TPdgSublist dialog(*data);
    // Switching sampling on for 2 takes it away from 1. Switching it again turns it off and does
    // not hand it back, so no sublist holds it.
    dialog.ToggleSublistSampling(2);
    EXPECT_EQ(Rows("select SUBLIST_ID from TBL_SUBLIST where SAMPLING_FLAG = 'T'"), "2\n");
    dialog.ToggleSublistSampling(2);
    EXPECT_EQ(Rows("select SUBLIST_ID from TBL_SUBLIST where SAMPLING_FLAG = 'T'"), "");
    dialog.ToggleSublistActive(1);
    dialog.ToggleSublistShopper(2);
    EXPECT_EQ(Rows("select SUBLIST_ID, ACTIVE_FLAG, SHOPPER_FLAG from TBL_SUBLIST order by 1"), "1|T|F\n2|F|T\n");
}

TEST_F(SublistTest, SmartSamplingSublistsIgnoreTheSwitchesAndKeepTheirCondition)
{
    AddRow(5, "Smart", "F", "T");
    TPdgSublist dialog(*data);
    // A smart sampling sublist takes none of the three switches, so its flags all stay F.
    dialog.ToggleSublistActive(5);
    dialog.ToggleSublistShopper(5);
    dialog.ToggleSublistSampling(5);
    EXPECT_EQ(Rows("select ACTIVE_FLAG, SHOPPER_FLAG, SAMPLING_FLAG from TBL_SUBLIST"), "F|F|F\n");
    dialog.ShowDialog = [](TPdgSublist& d) {
        d.FormShow();
        EXPECT_TRUE(d.ConditionMemo()->isReadOnly());
        EXPECT_FALSE(d.ConditionMemo()->isEnabled());
        return false;
    };
    // The callback returned false, yet the number of the edited sublist comes back; AddSublist
    // gives 0 in that case.
    EXPECT_EQ(dialog.EditSublist(5), 5);
}

TEST_F(SublistTest, RemovingASublistRemovesItsInsertCoverage)
{
    AddRow(7, "Seven");
    Exec("insert into TBL_INSERT (INSERT_ID, NAME, WEIGHT) values (1, 'Flyer', 0)");
    // The route code is S and the sublist number in three digits: S007 belongs to sublist 7 and
    // must go with it, while S008 belongs to another sublist and must stay.
    Exec("insert into TBL_INSERT_ROUTE (INSERT_ROUTE_ID, ROUTE_CODE, INSERT_ID) values (1, 'S007', 1)");
    Exec("insert into TBL_INSERT_ROUTE (INSERT_ROUTE_ID, ROUTE_CODE, INSERT_ID) values (2, 'S008', 1)");
    TPdgSublist dialog(*data);
    boxes.answer = [](const vxui::MessageBoxRequest&) { return vxui::mrYes; };
    EXPECT_EQ(dialog.RemoveSublist(7), 0);
    EXPECT_EQ(Rows("select count(*) from TBL_SUBLIST"), "0\n");
    EXPECT_EQ(Rows("select ROUTE_CODE from TBL_INSERT_ROUTE"), "S008\n");
}

TEST_F(SublistTest, AddIsRefusedWhenAllSeventyFiveNumbersAreTaken)
{
    // Fills each number from 1 to 75, so the search for a free one finds none. AddSublist must
    // then return 0 with the limit message before any dialog is opened.
    for (int id = 1; id <= 75; ++id) AddRow(id, "Full");
    TPdgSublist dialog(*data);
    dialog.ShowDialog = [](TPdgSublist&) {
        ADD_FAILURE() << "no dialog when the sublists are full";
        return false;
    };
    EXPECT_EQ(dialog.AddSublist(), 0);
    ASSERT_FALSE(boxes.Shown().empty());
    EXPECT_EQ(boxes.Shown().back().text, TPdgSublist::LimitMessage);
}
