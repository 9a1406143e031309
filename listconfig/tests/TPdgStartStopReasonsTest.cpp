// Start and stop reasons: the first free number up to 15, the program's
// reasons 1 and 2 locked, and a removed reason's memo records set back to
// reason 1 together with the removal: saved by Apply, undone by Cancel.
#include "ListSetupFixture.h"

#include "listconfig/tables/TPdgStartStopReasons.h"
#include "listconfig/tables/TPdmStartStop.h"
#include "platform/fb/TVxFBDataSet.h"

#include <QPushButton>
#include <QTableWidget>

using namespace listconfigtest;

namespace {

// Empties both reason tables before the data module is created, so each test decides by itself
// which numbers are taken.
class StartStopReasonsTest : public ListFixture {
protected:
    std::unique_ptr<TPdmStartStop> data;

    void SetUp() override
    {
        ListFixture::SetUp();
        Exec("delete from TBL_START_REASON");
        Exec("delete from TBL_STOP_REASON");
        data = std::make_unique<TPdmStartStop>(list.dbcList);
    }

    // Inserts the reasons from first to last, both included. The statement names no columns, so it
    // relies on the tables having just the number and the text, in that order.
    void AddReasons(const char* table, int first, int last)
    {
        for (int n = first; n <= last; ++n)
            Exec(std::string("insert into ") + table + " values (" + std::to_string(n) + ", 'Reason " +
                 std::to_string(n) + "')");
    }

    // The record part decides whether a memo is a start or a stop memo, and so which reason table
    // its number refers to.
    void AddMemo(int id, int part, int reason)
    {
        Exec("insert into TBL_MEMO (MEMO_ID, ADDRESS_ID, RECORD_PART, START_STOP_REASON) values (" +
             std::to_string(id) + ", 1, " + std::to_string(part) + ", " + std::to_string(reason) + ")");
    }

    // Type 1 opens the start reasons, type 2 the stop reasons.
    std::unique_ptr<TPdgStartStopReasons> Open(int type)
    {
        auto dialog = std::make_unique<TPdgStartStopReasons>(*data, type);
        dialog->FormActivate();
        return dialog;
    }

    // Moves to the reason and refreshes the buttons for that row. A failed ASSERT leaves only this
    // helper, not the test that called it.
    void Select(TPdgStartStopReasons& dialog, int reason)
    {
        ASSERT_TRUE(dialog.Locate(reason));
        dialog.EnableButtons();
    }
};

}  // namespace

TEST_F(StartStopReasonsTest, AddTakesTheFirstFreeNumberUpToFifteen)
{
    // Numbers 1 to 14 are taken, so 15 is the one number left; once it is used, Add must be
    // disabled.
    AddReasons("TBL_START_REASON", 1, 14);
    auto dialog = Open(1);
    dialog->ShowEditDialog = [](TPdgListEditor& e) {
        e.Rows->FieldByName("START_REASON").SetAsString("Gift");
        e.Rows->Post();
        return true;
    };
    EXPECT_TRUE(dialog->Button("actAdd")->isEnabled());
    dialog->actAddReason();
    EXPECT_FALSE(dialog->Button("actAdd")->isEnabled());
    ASSERT_TRUE(dialog->actApplyExecute());
    EXPECT_EQ(Rows("select START_REASON from TBL_START_REASON where START_REASON_ID = 15"), "Gift\n");

    // Leaves a gap at 3 among 1 to 15. The next Add must fill the gap, not look for a number after
    // the highest.
    Exec("delete from TBL_START_REASON where START_REASON_ID = 3");
    // Copied before the reset, because the callback is a member of the dialog that is about to be
    // destroyed.
    const auto answer = dialog->ShowEditDialog;
    dialog.reset();
    auto again = Open(1);
    again->ShowEditDialog = answer;
    again->actAddReason();
    ASSERT_TRUE(again->actApplyExecute());
    EXPECT_EQ(Rows("select START_REASON from TBL_START_REASON where START_REASON_ID = 3"), "Gift\n");
}

TEST_F(StartStopReasonsTest, ReasonsOneAndTwoAreLocked)
{
    AddReasons("TBL_STOP_REASON", 1, 3);
    auto dialog = Open(2);
    dialog->ShowEditDialog = [](TPdgListEditor&) {
        ADD_FAILURE() << "a locked reason was edited";
        return false;
    };
    for (int reason : {1, 2}) {
        Select(*dialog, reason);
        EXPECT_FALSE(dialog->Button("actEdit")->isEnabled()) << reason;
        EXPECT_FALSE(dialog->Button("actRemove")->isEnabled()) << reason;
        // Called directly, past the disabled buttons: the actions have to refuse a locked reason
        // themselves, without opening the editor or showing a box.
        dialog->actEditReason();
        dialog->actRemoveReason();
    }
    // Reason 3 shows that the lock follows the selected row and does not cover the whole table.
    Select(*dialog, 3);
    EXPECT_TRUE(dialog->Button("actRemove")->isEnabled());
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(Rows("select count(*) from TBL_STOP_REASON"), "3\n");
}

TEST_F(StartStopReasonsTest, RemovalCountsTheTypesMemosAndResetsThemWithTheDialog)
{
    AddReasons("TBL_START_REASON", 1, 5);
    AddMemo(1, 1, 5);   // a start memo
    AddMemo(2, 14, 5);  // a start memo
    AddMemo(3, 2, 5);   // a stop memo with the same number: not counted
    boxes.answer = [](const vxui::MessageBoxRequest&) { return vxui::mrYes; };

    // First pass: the removal is confirmed, then cancelled. Both the reason and the memos must be
    // as before.
    auto cancelled = Open(1);
    Select(*cancelled, 5);
    cancelled->actRemoveReason();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text,
              "This record is referenced by 2 memo records. Are you sure you want to remove this record?\r\n\n"
              "If you choose Yes, then the reason code for all 2 memo records will be set to 1.");
    cancelled->Events().Cancel();
    cancelled.reset();
    EXPECT_EQ(Rows("select MEMO_ID, START_STOP_REASON from TBL_MEMO order by 1"), "1|5\n2|5\n3|5\n");
    EXPECT_EQ(Rows("select count(*) from TBL_START_REASON"), "5\n");

    auto applied = Open(1);
    Select(*applied, 5);
    applied->actRemoveReason();
    // The removal is confirmed but not applied, so the query still finds reason 5 in all the
    // memos.
    EXPECT_EQ(Rows("select MEMO_ID, START_STOP_REASON from TBL_MEMO order by 1"), "1|5\n2|5\n3|5\n");
    ASSERT_TRUE(applied->actApplyExecute());
    // Memos 1 and 2 go to reason 1. Memo 3 keeps 5, since its number belongs to the stop reasons.
    EXPECT_EQ(Rows("select MEMO_ID, START_STOP_REASON from TBL_MEMO order by 1"), "1|1\n2|1\n3|5\n");
    EXPECT_EQ(Rows("select count(*) from TBL_START_REASON where START_REASON_ID = 5"), "0\n");

    // The same dialog goes on working after Apply. No memo uses reason 4, so the question comes
    // without a count and without the notice about setting codes to 1.
    Select(*applied, 4);
    applied->actRemoveReason();
    EXPECT_EQ(boxes.Shown().back().text,
              "This record is not referenced by any memo records.\r\n\nAre you sure you want to remove this record?");
}
