// The edit controller over a real embedded database: linking the datasets
// of a transaction, Modified and the Apply action, apply with commit,
// cancel with rollback, the close question answered by the test, a failed
// apply that keeps the user's edits, and the connections it opens.
#include "foundation/system/EAbort.h"
#include "foundation/data/TVxDataSource.h"
#include "foundation/data/VxDataEvents.h"
#include "foundation/data/VxFBDataSource.h"
#include "platform/fb/TVxFBDatabase.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"
#include "platform/ui/MessageBox.h"
#include "testsupport/VxTempFolder.h"
#include "testsupport/VxTestDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdlib.h>

namespace {

// A data module's dataset over one subscriber's notes.
std::unique_ptr<TVxFBDataSet> NoteDataSet(TVxFBDatabase& db, TVxFBTransaction& tr, const char* name)
{
    auto ds = std::make_unique<TVxFBDataSet>(db, tr);
    ds->Name = name;
    ds->SelectSQL = "select * from TBL_NOTE where ADDRESS_ID = 7 order by NOTE_ID";
    ds->InsertSQL = "insert into TBL_NOTE (NOTE_ID, ADDRESS_ID, LINE1) values (:NOTE_ID, 7, :LINE1)";
    ds->UpdateSQL = "update TBL_NOTE set LINE1 = :LINE1 where NOTE_ID = :OLD_NOTE_ID";
    ds->DeleteSQL = "delete from TBL_NOTE where NOTE_ID = :OLD_NOTE_ID";
    ds->RefreshSQL = "select * from TBL_NOTE where NOTE_ID = :OLD_NOTE_ID";
    ds->SetAutoKey("TBL_NOTE", "NOTE_ID");
    return ds;
}

// A memo dialog's data: a database, its transaction, one notes dataset,
// the dialog's own data source over it and the dialog's controller with
// its Apply action.
class DataEventsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        file = tmp.File("list.fdb");
        {
            auto setupDb = CreateTestDatabase(file);
            TVxFBDatabase& setup = *setupDb;
            ExecTestSql(setup, "create table TBL_NOTE (NOTE_ID integer not null primary key, ADDRESS_ID integer, "
                        "LINE1 varchar(40) not null unique)");
            ExecTestSql(setup, "create generator GEN_TBL_NOTE_ID");
            ExecTestSql(setup, "set generator GEN_TBL_NOTE_ID to 10");
            ExecTestSql(setup, "insert into TBL_NOTE values (1, 7, 'Called about renewal')");
            ExecTestSql(setup, "insert into TBL_NOTE values (2, 7, 'Paid by check')");
        }
        db.DatabaseName = file;
        tr = std::make_unique<TVxFBTransaction>(db);
        notes = NoteDataSet(db, *tr, "dsNotes");
        form.SetDataSet(notes.get());
        events.SetTransaction(tr.get());
        events.OnChange = [this](TVxDataEvents& sender) { applyEnabled = sender.Modified(); };
        events.AfterApply = [this](TVxDataEvents&) { ++afterApply; };
    }

    // The notes as another user sees them once committed.
    std::vector<std::string> Committed()
    {
        TVxFBDatabase reader;
        reader.DatabaseName = file;
        reader.Connect();
        TVxFBTransaction check(reader, TVxFBTransaction::Mode::ReadOnly);
        TVxFBQuery q(reader, check);
        q.SetSQL("select NOTE_ID, LINE1 from TBL_NOTE order by NOTE_ID");
        q.ExecQuery();
        std::vector<std::string> lines;
        for (; !q.Eof(); q.Next()) lines.push_back(q.Fields(0).AsString() + ":" + q.Fields(1).AsString());
        return lines;
    }

    std::string Line() { return notes->FieldByName("LINE1").AsString(); }

    void EditLine(const std::string& text)
    {
        form.Edit();
        form.SetFieldValue("LINE1", TVxFBValue::FromString(text));
    }

    VxTempFolder tmp;
    std::string file;
    TVxFBDatabase db;
    std::unique_ptr<TVxFBTransaction> tr;
    std::unique_ptr<TVxFBDataSet> notes;
    TVxDataSource form;
    TVxDataEvents events;
    bool applyEnabled = false;
    int afterApply = 0;
};

// Records every box and answers with one button.
struct BoxLog {
    explicit BoxLog(int answer)
        : scoped([this, answer](const vxui::MessageBoxRequest& r) {
              boxes.push_back(r);
              return answer;
          })
    {
    }
    std::vector<vxui::MessageBoxRequest> boxes;
    vxui::ScopedMessageBoxAnswer scoped;
};

}  // namespace

TEST_F(DataEventsTest, LinksEveryDataSetOfItsTransaction)
{
    auto second = NoteDataSet(db, *tr, "dsMore");
    auto third = NoteDataSet(db, *tr, "dsOther");
    TVxFBTransaction elsewhere(db);
    auto foreign = NoteDataSet(db, elsewhere, "dsForeign");

    TVxDataEvents& controller = events;
    controller.SetTransaction(tr.get());
    ASSERT_EQ(controller.DataSetCount(), 3);
    EXPECT_EQ(controller.DataSets(0), notes.get());
    EXPECT_EQ(controller.DataSets(2), third.get());
    // An index never written reads as none and grows the list.
    EXPECT_EQ(controller.DataSets(4), nullptr);
    EXPECT_EQ(controller.DataSetCount(), 5);

    try {
        controller.SetDataSet(5, nullptr);
        FAIL();
    } catch (const EVxException& e) {
        EXPECT_STREQ(e.what(), "Invalid (nil) dataset");
    }
    foreign->AfterDelete = [](TVxFBDataSet&) {};
    try {
        controller.SetDataSet(5, foreign.get());
        FAIL();
    } catch (const EVxException& e) {
        EXPECT_STREQ(e.what(), "dsForeign already has an AfterDelete method,  DataEvents transaction control will be incomplete");
    }
    EXPECT_EQ(controller.DataSets(5), foreign.get());

    // A freed dataset leaves its link, and the controller no longer touches it.
    third.reset();
    EXPECT_EQ(controller.DataSets(2), nullptr);
    EXPECT_EQ(controller.DataSets(1), second.get());
}

TEST_F(DataEventsTest, ApplyIsEnabledOnlyWhileModifiedAndCommits)
{
    events.Open();
    EXPECT_TRUE(events.IsOpen());
    EXPECT_FALSE(events.Modified());
    EXPECT_FALSE(applyEnabled);

    EditLine("Called twice");
    EXPECT_TRUE(applyEnabled);
    // Moving to another record posts the edit but keeps it unsaved.
    form.Next();
    EXPECT_TRUE(applyEnabled);
    EXPECT_EQ(Committed(), (std::vector<std::string>{"1:Called about renewal", "2:Paid by check"}));

    EXPECT_TRUE(events.Apply());
    EXPECT_FALSE(applyEnabled);
    EXPECT_FALSE(events.Modified());
    EXPECT_EQ(afterApply, 1);
    EXPECT_EQ(Committed(), (std::vector<std::string>{"1:Called twice", "2:Paid by check"}));

    // A row begun and applied straight from the edit state is posted first.
    form.Append();
    form.SetFieldValue("LINE1", TVxFBValue::FromString("Moved in May"));
    EXPECT_TRUE(applyEnabled);
    EXPECT_TRUE(events.Apply());
    EXPECT_EQ(Committed().back(), "11:Moved in May");
}

TEST_F(DataEventsTest, DeletingOutsideTheFormCountsAsModified)
{
    events.Open();
    notes->Delete();  // straight on the dataset: no data source saw it
    EXPECT_TRUE(events.Modified());
    EXPECT_TRUE(applyEnabled);
    events.Cancel();
    EXPECT_FALSE(events.Modified());
    EXPECT_EQ(notes->RecordCount(), 2);  // read again after the rollback
}

TEST_F(DataEventsTest, CancelDiscardsEditsAndRollsBack)
{
    events.Open();
    EditLine("Wrong note");
    form.Post();
    form.Last();
    form.Append();
    form.SetFieldValue("LINE1", TVxFBValue::FromString("Half typed"));
    events.Cancel();

    EXPECT_FALSE(events.Modified());
    EXPECT_FALSE(applyEnabled);
    EXPECT_TRUE(events.IsOpen());
    EXPECT_EQ(notes->State(), TVxDataSetState::dsBrowse);
    EXPECT_EQ(notes->RecordCount(), 2);
    notes->First();
    EXPECT_EQ(Line(), "Called about renewal");
    EXPECT_EQ(Committed(), (std::vector<std::string>{"1:Called about renewal", "2:Paid by check"}));
}

TEST_F(DataEventsTest, CloseQueryAsksAboutUnsavedChanges)
{
    // Never opened: nothing is asked or touched.
    {
        BoxLog log(vxui::mrYes);
        EXPECT_TRUE(events.CloseQuery());
        EXPECT_TRUE(log.boxes.empty());
        EXPECT_FALSE(db.Connected());
    }
    events.Open();
    EditLine("Kept while deciding");
    {
        BoxLog log(vxui::mrCancel);
        EXPECT_THROW(events.CloseQuery(), EAbort);
        ASSERT_EQ(log.boxes.size(), 1u);
        EXPECT_EQ(log.boxes[0].text, TVxDataEvents::UnsavedQuestion);
        EXPECT_EQ(log.boxes[0].type, vxui::MsgDlgType::mtWarning);
        EXPECT_EQ(log.boxes[0].buttons, vxui::mbYesNoCancel);
    }
    // The dialog stays open with its edits.
    EXPECT_TRUE(events.IsOpen());
    EXPECT_TRUE(events.Modified());
    EXPECT_EQ(notes->State(), TVxDataSetState::dsEdit);
    EXPECT_EQ(Line(), "Kept while deciding");
    {
        BoxLog log(vxui::mrYes);
        EXPECT_TRUE(events.CloseQuery());
    }
    EXPECT_FALSE(events.IsOpen());
    EXPECT_FALSE(notes->Active());
    EXPECT_EQ(Committed().front(), "1:Kept while deciding");

    events.Open();
    EditLine("Thrown away");
    {
        BoxLog log(vxui::mrNo);
        EXPECT_TRUE(events.CloseQuery());
    }
    EXPECT_EQ(Committed().front(), "1:Kept while deciding");
}

TEST_F(DataEventsTest, ClosingDisconnectsOnlyWhatItConnected)
{
    events.Open();
    EXPECT_TRUE(db.Connected());
    EXPECT_TRUE(events.CloseQuery());
    EXPECT_FALSE(db.Connected());

    db.Connect();
    events.Open();
    EXPECT_TRUE(events.CloseQuery());
    EXPECT_TRUE(db.Connected());
}

TEST_F(DataEventsTest, DataThatCannotOpenLeavesNoConnectionBehind)
{
    notes->SelectSQL = "select * from NO_SUCH_TABLE";
    EXPECT_THROW(events.Open(), EVxException);
    EXPECT_FALSE(events.IsOpen());
    EXPECT_FALSE(db.Connected());
}

TEST_F(DataEventsTest, AFailedApplyReportsAndKeepsTheEdits)
{
    events.Open();
    // Another user holds an uncommitted change of the same note.
    TVxFBDatabase other;
    other.DatabaseName = file;
    other.Connect();
    TVxFBTransaction otherTr(other);
    TVxFBQuery q(other, otherTr);
    q.SetSQL("update TBL_NOTE set LINE1 = 'Their change' where NOTE_ID = 1");
    q.ExecQuery();

    EditLine("My change");
    {
        BoxLog log(vxui::mrCancel);
        EXPECT_FALSE(events.Apply());
        ASSERT_EQ(log.boxes.size(), 1u);
        EXPECT_EQ(log.boxes[0].text, TVxDataEvents::ApplyFailedMessage);
        EXPECT_EQ(log.boxes[0].type, vxui::MsgDlgType::mtError);
        EXPECT_EQ(log.boxes[0].buttons, vxui::mbCancel);
    }
    EXPECT_EQ(afterApply, 1);
    EXPECT_TRUE(events.Modified());
    EXPECT_TRUE(applyEnabled);
    EXPECT_EQ(Committed().front(), "1:Called about renewal");
    EXPECT_EQ(notes->State(), TVxDataSetState::dsEdit);
    EXPECT_EQ(Line(), "My change");
    // Saving and closing with the box's Yes fails the same way: the dialog stays.
    {
        BoxLog log(vxui::mrYes);
        EXPECT_THROW(events.CloseQuery(), EAbort);
        EXPECT_TRUE(events.IsOpen());
    }

    otherTr.Rollback();
    EXPECT_TRUE(events.Apply());
    EXPECT_FALSE(events.Modified());
    EXPECT_EQ(Committed().front(), "1:My change");
}

// What the transaction held before a failed apply (a deleted record, a row
// posted earlier) is still there for the next apply, which writes all of it.
TEST_F(DataEventsTest, AFailedApplyKeepsDeletesAndEarlierPostsForTheNextApply)
{
    {
        TVxFBDatabase setup;
        setup.DatabaseName = file;
        setup.Connect();
        ExecTestSql(setup, "insert into TBL_NOTE values (3, 7, 'Moved house')");
    }
    auto second = NoteDataSet(db, *tr, "dsSecond");
    events.SetTransaction(tr.get());
    events.Open();

    ASSERT_TRUE(notes->Locate("NOTE_ID", TVxFBValue::FromInt(2)));
    notes->Delete();   // "Paid by check" goes
    // The dialog's other dataset posts a change before the apply.
    ASSERT_TRUE(second->Locate("NOTE_ID", TVxFBValue::FromInt(3)));
    TVxDataSource secondForm(second.get());
    secondForm.Edit();
    secondForm.SetFieldValue("LINE1", TVxFBValue::FromString("Moved to Ohio"));
    secondForm.Post();

    // Another user holds the first note while the user edits it.
    TVxFBDatabase other;
    other.DatabaseName = file;
    other.Connect();
    TVxFBTransaction otherTr(other);
    TVxFBQuery q(other, otherTr);
    q.SetSQL("update TBL_NOTE set LINE1 = 'Their change' where NOTE_ID = 1");
    q.ExecQuery();
    ASSERT_TRUE(notes->Locate("NOTE_ID", TVxFBValue::FromInt(1)));
    EditLine("My change");
    {
        BoxLog log(vxui::mrCancel);
        EXPECT_FALSE(events.Apply());
        EXPECT_EQ(log.boxes.size(), 1u);
    }
    EXPECT_TRUE(events.Modified());
    EXPECT_EQ(notes->RecordCount(), 2);
    EXPECT_EQ(Committed(), (std::vector<std::string>{"1:Called about renewal", "2:Paid by check", "3:Moved house"}));

    otherTr.Rollback();
    EXPECT_TRUE(events.Apply());
    EXPECT_EQ(Committed(), (std::vector<std::string>{"1:My change", "3:Moved to Ohio"}));
}

TEST_F(DataEventsTest, AFailedApplyRestoresRowsPostedBeforeTheFailure)
{
    auto second = NoteDataSet(db, *tr, "dsSecond");
    TVxDataEvents& controller = events;
    controller.SetTransaction(tr.get());
    controller.Open();
    // The first dataset's edit posts; the second's new row breaks the unique line.
    EditLine("Edited first");
    TVxDataSource secondForm(second.get());
    secondForm.Append();
    secondForm.SetFieldValue("LINE1", TVxFBValue::FromString("Paid by check"));
    {
        BoxLog log(vxui::mrCancel);
        EXPECT_FALSE(controller.Apply());
    }
    EXPECT_EQ(notes->State(), TVxDataSetState::dsEdit);
    EXPECT_EQ(Line(), "Edited first");
    EXPECT_EQ(second->State(), TVxDataSetState::dsInsert);
    EXPECT_EQ(Committed(), (std::vector<std::string>{"1:Called about renewal", "2:Paid by check"}));

    // The user mends the new row and saves everything.
    secondForm.SetFieldValue("LINE1", TVxFBValue::FromString("Paid in cash"));
    EXPECT_TRUE(controller.Apply());
    const std::vector<std::string> saved = Committed();
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_EQ(saved[0], "1:Edited first");
    EXPECT_EQ(saved[2].substr(saved[2].find(':')), ":Paid in cash");
}

TEST_F(DataEventsTest, AFailedInsertPostedBeforeTheFailureIsBegunAgain)
{
    auto second = NoteDataSet(db, *tr, "dsSecond");
    TVxDataEvents& controller = events;
    controller.SetTransaction(tr.get());
    controller.Open();
    form.Append();
    form.SetFieldValue("LINE1", TVxFBValue::FromString("New and fine"));
    TVxDataSource secondForm(second.get());
    secondForm.Edit();
    secondForm.SetFieldValue("LINE1", TVxFBValue::FromString("New and fine"));
    {
        BoxLog log(vxui::mrCancel);
        EXPECT_FALSE(controller.Apply());
    }
    EXPECT_EQ(notes->State(), TVxDataSetState::dsInsert);
    EXPECT_EQ(Line(), "New and fine");
    EXPECT_EQ(notes->RecordCount(), 2);
    EXPECT_EQ(Committed().size(), 2u);
}

namespace {

// What a control bound to the form's data source hears.
struct HeardLink : IVxDataLink {
    void DataChange(IVxField*) override { ++changes; }
    void EditingChanged() override { ++editing; }
    void UpdateData() override {}
    void DataSourceGone() override {}
    int changes = 0;
    int editing = 0;
};

}  // namespace

TEST_F(DataEventsTest, EditsMadeThroughTheControlsDataSourceReachTheController)
{
    events.Open();
    TVxFBDataSource controls(*notes);
    HeardLink control;
    controls.AddLink(&control);

    controls.Edit();
    controls.FindField("LINE1")->SetEditText("Typed in the dialog");
    EXPECT_TRUE(events.Modified());
    EXPECT_TRUE(applyEnabled);

    // The controller's cancel reaches the controls, which show the stored row again.
    control.changes = control.editing = 0;
    events.Cancel();
    EXPECT_GT(control.editing, 0);
    EXPECT_GT(control.changes, 0);
    EXPECT_FALSE(controls.IsEditing());
    EXPECT_EQ(controls.FindField("LINE1")->GetEditText(), "Called about renewal");
    controls.RemoveLink(&control);
}
