// The common shape of the list table editors on a real ordered child table
// of a list (the drops of a district): order values of new rows, Up and Down
// renumbering, the grid's double-click rule, Cancel's question, Apply
// keeping the current row, and the first free small key.
#include "ListSetupFixture.h"

#include "listconfig/editors/ListEditorShape.h"
#include "listconfig/editors/TPdgListEditor.h"
#include "platform/fb/TVxFBDataSet.h"
#include "platform/fb/TVxFBQuery.h"

#include <QPushButton>
#include <QTableWidget>

using namespace listconfigtest;

namespace {

// Puts TPdgListEditor on the drops of route 1. The editor gets raw pointers to two datasets that
// share one transaction, and the edit dialog is a lambda, so the tests drive the editor's actions
// directly. Whether a row was committed is checked through Drops().
class ListEditorTest : public ListFixture {
protected:
    // Declared ahead of the datasets and the editor because members are destroyed in reverse
    // order: the editor goes first, then the datasets it points to, and the transaction they were
    // built on goes last.
    TVxFBTransaction tr {list.dbcList, TVxFBTransaction::Mode::ReadWrite};
    std::unique_ptr<TVxFBDataSet> drops, resequence;
    std::unique_ptr<TPdgListEditor> editor;
    // Counts the calls of ShowEditDialog and also numbers the codes it writes: D1, D2 and so on.
    int edits = 0;

    void SetUp() override
    {
        ListFixture::SetUp();
        Exec("insert into TBL_SD_ROUTE (SD_ROUTE_ID, DISTRICT_NAME) values (1, 'North')");
        drops = MakeDrops("select * from TBL_SD_DROP where SD_ROUTE_ID = :SD_ROUTE_ID order by SD_ORDER, SD_DROP_ID");
        resequence = MakeDrops(
            "select SD_DROP_ID, SD_ORDER from TBL_SD_DROP where SD_ROUTE_ID = :SD_ROUTE_ID order by SD_ORDER, SD_DROP_ID");
        // Replaces the update that MakeDrops set. This select does not fetch DRA_CODE, so
        // renumbering has to write SD_ORDER alone and leave the code as it is.
        resequence->UpdateSQL = "update TBL_SD_DROP set SD_ORDER = :SD_ORDER where SD_DROP_ID = :OLD_SD_DROP_ID";
        editor = std::make_unique<TPdgListEditor>("District Drops");
        editor->Rows = drops.get();
        editor->Resequence = resequence.get();
        editor->KeyField = "SD_DROP_ID";
        editor->OrderField = "SD_ORDER";
        editor->MasterField = "SD_ROUTE_ID";
        editor->MasterKey = 1;
        editor->Columns = {{"SD_ORDER", "Order"}, {"DRA_CODE", "Code"}};
        // Answers the edit dialog. A row in browse state is first put into edit; in another state,
        // as for a row being added, the call to Edit is skipped. Posting leaves the change in the
        // transaction, uncommitted until Apply.
        editor->ShowEditDialog = [this](TPdgListEditor& e) {
            ++edits;
            if (e.Rows->State() == TVxDataSetState::dsBrowse) e.Rows->Edit();
            e.Rows->FieldByName("DRA_CODE").SetAsString("D" + std::to_string(edits));
            e.Rows->Post();
            return true;
        };
        editor->SetTransaction(&tr);
        editor->Events().Open();
        editor->RefreshGrid();
    }

    // Both datasets start from the same statements and are bound to route 1, the value MasterKey
    // has too. They differ in their select, and SetUp then narrows the update of the second.
    std::unique_ptr<TVxFBDataSet> MakeDrops(const std::string& select)
    {
        auto ds = std::make_unique<TVxFBDataSet>(list.dbcList, tr);
        ds->SelectSQL = select;
        ds->InsertSQL = "insert into TBL_SD_DROP (SD_DROP_ID, SD_ROUTE_ID, SD_ORDER, DRA_CODE) "
                        "values (:SD_DROP_ID, :SD_ROUTE_ID, :SD_ORDER, :DRA_CODE)";
        ds->UpdateSQL = "update TBL_SD_DROP set SD_ORDER = :SD_ORDER, DRA_CODE = :DRA_CODE "
                        "where SD_DROP_ID = :OLD_SD_DROP_ID";
        ds->DeleteSQL = "delete from TBL_SD_DROP where SD_DROP_ID = :OLD_SD_DROP_ID";
        ds->SetAutoKey("TBL_SD_DROP", "SD_DROP_ID");
        ds->ParamByName("SD_ROUTE_ID").SetAsInteger(1);
        return ds;
    }

    // Committed rows as "code:order" in order, read on a connection's own transaction.
    std::string Drops()
    {
        TVxFBTransaction t(list.dbcList, TVxFBTransaction::Mode::ReadOnly);
        TVxFBQuery q(list.dbcList, t);
        q.SetSQL("select DRA_CODE, SD_ORDER from TBL_SD_DROP order by SD_ORDER, SD_DROP_ID");
        std::string text;
        // Each row ends with a space, so expected strings do too, and a table without committed
        // rows gives an empty string.
        for (q.ExecQuery(); !q.Eof(); q.Next())
            text += q.Fields(0).AsString() + ":" + std::to_string(q.Fields(1).AsInteger()) + " ";
        return text;
    }

    // Runs the add action count times. Each run goes through ShowEditDialog, so edits rises by
    // count and the codes carry on from the previous call.
    void AddDrops(int count)
    {
        for (int i = 0; i < count; ++i) editor->actAddExecute();
    }
};

}  // namespace

TEST_F(ListEditorTest, AddOnAnEmptyListGivesOrderOneAndApplyCommits)
{
    AddDrops(1);
    // The row is posted but not committed, so a second transaction does not see it yet.
    EXPECT_EQ(Drops(), "");
    ASSERT_TRUE(editor->actApplyExecute());
    EXPECT_EQ(Drops(), "D1:1 ");
    AddDrops(2);
    ASSERT_TRUE(editor->actApplyExecute());
    EXPECT_EQ(Drops(), "D1:1 D2:2 D3:3 ");
}

TEST_F(ListEditorTest, UpOnTheFirstAndDownOnTheLastStillRenumberOneToN)
{
    // The orders 5, 9 and 20 leave gaps, so a move that changes no position still shows whether
    // the rows were renumbered to 1, 2, 3.
    Exec("insert into TBL_SD_DROP (SD_DROP_ID, SD_ROUTE_ID, SD_ORDER, DRA_CODE) values (11, 1, 5, 'A')");
    Exec("insert into TBL_SD_DROP (SD_DROP_ID, SD_ROUTE_ID, SD_ORDER, DRA_CODE) values (12, 1, 9, 'B')");
    Exec("insert into TBL_SD_DROP (SD_DROP_ID, SD_ROUTE_ID, SD_ORDER, DRA_CODE) values (13, 1, 20, 'C')");
    // The rows were inserted outside the open dataset, which has to be reopened before Locate can
    // find them.
    drops->CloseOpen();
    editor->RefreshGrid();

    struct Step {
        int key;
        bool up;
        const char* after;
    };
    // The steps build on each other. A up and C down leave A B C, C up gives A C B, and A down
    // then gives C A B.
    for (const Step& s : {Step {11, true, "A:1 B:2 C:3 "}, Step {13, false, "A:1 B:2 C:3 "},
                          Step {13, true, "A:1 C:2 B:3 "}, Step {11, false, "C:1 A:2 B:3 "}}) {
        ASSERT_TRUE(editor->Locate(s.key));
        editor->MoveUpOrDown(s.up);
        EXPECT_EQ(editor->CurrentKey(), s.key);
        ASSERT_TRUE(editor->actApplyExecute());
        EXPECT_EQ(Drops(), s.after) << s.key << (s.up ? " up" : " down");
    }
}

TEST_F(ListEditorTest, DoubleClickOpensTheRowOnlyAfterACellClick)
{
    AddDrops(1);
    // Adding the row already called the edit dialog once, so the count starts again from zero.
    edits = 0;
    editor->TitleClick();
    editor->DblClick();
    EXPECT_EQ(edits, 0);
    // A mouse press alone does not count as a cell click, so the double-click after it still opens
    // nothing.
    editor->MouseDown();
    editor->DblClick();
    EXPECT_EQ(edits, 0);
    editor->CellClick(0, 0);
    editor->DblClick();
    EXPECT_EQ(edits, 1);
}

TEST_F(ListEditorTest, CancelAfterAChangeAsksAndCancelKeepsTheDialog)
{
    AddDrops(1);
    EXPECT_TRUE(editor->Events().IsOpen());
    EXPECT_TRUE(editor->Events().Modified());
    boxes.answer = [](const vxui::MessageBoxRequest&) { return int(vxui::mrCancel); };
    EXPECT_FALSE(editor->FormCloseQuery());
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, TVxDataEvents::UnsavedQuestion);
    EXPECT_TRUE(editor->Events().Modified());

    // Yes lets the dialog close and commits the pending row; Cancel above did neither.
    boxes.answer = [](const vxui::MessageBoxRequest&) { return int(vxui::mrYes); };
    EXPECT_TRUE(editor->FormCloseQuery());
    EXPECT_EQ(Drops(), "D1:1 ");
}

TEST_F(ListEditorTest, ApplyKeepsTheCurrentRow)
{
    AddDrops(3);
    ASSERT_TRUE(editor->actApplyExecute());
    drops->First();
    drops->Next();
    // The key comes from the auto key, so it is read from the second row instead of being assumed.
    const int second = editor->CurrentKey();
    ASSERT_TRUE(editor->Locate(second));
    editor->actEditExecute();
    ASSERT_TRUE(editor->actApplyExecute());
    EXPECT_EQ(editor->CurrentKey(), second);
    EXPECT_EQ(editor->Grid()->currentRow(), 1);
}

TEST(FirstFreeNumberTest, FirstGapOrZeroWhenFull)
{
    std::vector<int> all;
    // Takes all 29 numbers from 2 to 30. The result 0 can mean "none free" because it lies below
    // the range.
    for (int n = 2; n <= 30; ++n) all.push_back(n);
    EXPECT_EQ(FirstFreeNumber(all, 2, 30), 0);
    // Index 5 holds 2 + 5 = 7, which becomes the one gap.
    all.erase(all.begin() + 5);  // 7
    EXPECT_EQ(FirstFreeNumber(all, 2, 30), 7);
    EXPECT_EQ(FirstFreeNumber({}, 1, 5), 1);
    EXPECT_EQ(FirstFreeNumber({1, 2, 4}, 1, 5), 3);
}
