// The editable dataset on an embedded database: keys drawn when a row is
// begun, writes naming rows by their old key, navigation, locate, and the
// row kept when a post fails.
#include "testsupport/VxTempFolder.h"
#include "testsupport/VxTestDatabase.h"

#include "platform/fb/EVxFBError.h"
#include "platform/fb/TVxFBDataSet.h"
#include "platform/fb/TVxFBTransaction.h"

#include <gtest/gtest.h>

namespace {

// Fixture giving each test its own database with the table TBL_NOTE, one transaction and one
// dataset on it; the dataset is configured but not yet opened.
class DataSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = CreateTestDatabase(tmp.File("dataset.fdb"));
        ExecTestSql(*db, "create table TBL_NOTE (NOTE_ID integer not null primary key, ADDRESS_ID integer, "
                  "LINE1 varchar(40) not null, AMOUNT numeric(18,4), DONE varchar(1), BODY blob sub_type text, "
                  "STATUS varchar(1) default 'N')");
        ExecTestSql(*db, "create generator GEN_TBL_NOTE_ID");
        ExecTestSql(*db, "create trigger TBL_NOTE_BI for TBL_NOTE before insert as "
                  "begin if (new.STATUS is null) then new.STATUS = 'N'; end");
        tr = std::make_unique<TVxFBTransaction>(*db);
        ds = std::make_unique<TVxFBDataSet>(*db, *tr);
        ds->SelectSQL = "select * from TBL_NOTE where ADDRESS_ID = :ADDRESS_ID order by NOTE_ID";
        // STATUS is left out, so the server alone fills it and a test sees its value only once the
        // row is read back.
        ds->InsertSQL = "insert into TBL_NOTE (NOTE_ID, ADDRESS_ID, LINE1, AMOUNT, DONE, BODY) "
                        "values (:NOTE_ID, :ADDRESS_ID, :LINE1, :AMOUNT, :DONE, :BODY)";
        // NOTE_ID is both written and searched for: the new value goes in through :NOTE_ID, while
        // :OLD_NOTE_ID finds the row under the key it had before the edit.
        ds->UpdateSQL = "update TBL_NOTE set NOTE_ID = :NOTE_ID, LINE1 = :LINE1, AMOUNT = :AMOUNT, DONE = :DONE, "
                        "BODY = :BODY where NOTE_ID = :OLD_NOTE_ID";
        ds->DeleteSQL = "delete from TBL_NOTE where NOTE_ID = :OLD_NOTE_ID";
        ds->RefreshSQL = "select * from TBL_NOTE where NOTE_ID = :OLD_NOTE_ID";
        // The generator's name is not passed here, only the table and its key column.
        ds->SetAutoKey("TBL_NOTE", "NOTE_ID");
        // Must be the same ADDRESS_ID that AddNote writes, or the added rows would be missing when
        // the select is run again.
        ds->ParamByName("ADDRESS_ID").SetAsInteger(7);
    }

    // What an independent reader sees after the writes were committed.
    std::vector<std::string> CommittedLines()
    {
        // A transaction apart from the dataset's sees no uncommitted rows, so a post without its
        // commit does not show up here.
        TVxFBTransaction check(*db, TVxFBTransaction::Mode::ReadOnly);
        TVxFBQuery q(*db, check);
        q.SetSQL("select NOTE_ID, LINE1 from TBL_NOTE order by NOTE_ID");
        q.ExecQuery();
        std::vector<std::string> lines;
        for (; !q.Eof(); q.Next()) lines.push_back(q.Fields(0).AsString() + ":" + q.Fields(1).AsString());
        return lines;
    }

    // Posts a row without committing it, and leaves the dataset on that row. The dataset must be
    // open; NOTE_ID is not set because Append has already drawn it.
    void AddNote(const std::string& line)
    {
        ds->Append();
        ds->FieldByName("ADDRESS_ID").SetAsInteger(7);
        ds->FieldByName("LINE1").SetAsString(line);
        ds->Post();
    }

    // Members are destroyed in reverse order: the dataset, its transaction, the database, and last
    // the folder that holds the database's file.
    VxTempFolder tmp;
    std::unique_ptr<TVxFBDatabase> db;
    std::unique_ptr<TVxFBTransaction> tr;
    std::unique_ptr<TVxFBDataSet> ds;
};

}  // namespace

TEST_F(DataSetTest, InsertsWithKeyBegunBeforePostEditsThroughOldKeyAndDeletes)
{
    ds->Open();
    EXPECT_TRUE(ds->IsEmpty());
    ds->Append();
    ASSERT_FALSE(ds->FieldByName("NOTE_ID").IsNull());  // the key exists before the user fills the row
    const int key = ds->FieldByName("NOTE_ID").AsInteger();
    ds->FieldByName("ADDRESS_ID").SetAsInteger(7);
    ds->FieldByName("LINE1").SetAsString("Called about renewal");
    // Uses all four decimals of numeric(18,4), so a value rounded on its way to the database or
    // back fails the comparison further down.
    ds->FieldByName("AMOUNT").SetAsCurrency(Currency::FromString("1234567.8901"));
    ds->FieldByName("BODY").SetAsString("long text");
    ds->Post();
    EXPECT_EQ(ds->State(), TVxDataSetState::dsBrowse);
    EXPECT_EQ(ds->FieldByName("STATUS").AsString(), "N");  // refreshed from the database
    tr->Commit();
    EXPECT_EQ(CommittedLines(), (std::vector<std::string>{std::to_string(key) + ":Called about renewal"}));

    // The update names the row by its old key, so even the key can change.
    ds->Edit();
    // With a drawn key of 1, the update looks for NOTE_ID 1 and writes 1001.
    ds->FieldByName("NOTE_ID").SetAsInteger(key + 1000);
    ds->FieldByName("LINE1").SetAsString("Renewed");
    ds->Post();
    tr->Commit();
    EXPECT_EQ(CommittedLines(), (std::vector<std::string>{std::to_string(key + 1000) + ":Renewed"}));
    // The edit did not touch AMOUNT or BODY, yet UpdateSQL writes both, so the dataset has to send
    // their loaded values along, the blob included.
    EXPECT_EQ(ds->FieldByName("AMOUNT").AsCurrency(), Currency::FromString("1234567.8901"));
    EXPECT_EQ(ds->FieldByName("BODY").AsString(), "long text");

    // The row is now stored under the changed key, so the delete has to use that one as the old
    // key; with the first key it would match nothing.
    ds->Delete();
    EXPECT_TRUE(ds->IsEmpty());
    tr->Commit();
    EXPECT_TRUE(CommittedLines().empty());
}

TEST_F(DataSetTest, AbandonedNewRowLeavesAGapInTheSequence)
{
    ds->Open();
    ds->Append();
    const int first = ds->FieldByName("NOTE_ID").AsInteger();
    ds->Cancel();
    EXPECT_TRUE(ds->IsEmpty());
    ds->Append();
    // A generator's step is not undone by Cancel. If the first key is 1, this row gets 2 and the
    // kept one below gets 3.
    EXPECT_EQ(ds->FieldByName("NOTE_ID").AsInteger(), first + 1);
    ds->Cancel();
    AddNote("kept");
    EXPECT_EQ(ds->FieldByName("NOTE_ID").AsInteger(), first + 2);
}

TEST_F(DataSetTest, FailedPostKeepsTheRowAndItsValues)
{
    ds->Open();
    ds->Append();
    ds->FieldByName("ADDRESS_ID").SetAsInteger(7);
    ds->FieldByName("DONE").SetAsFlag(true);
    EXPECT_THROW(ds->Post(), EVxFBError);  // LINE1 is required
    // Still inserting, so the missing LINE1 can be filled in and the same row posted again; one
    // row is committed in the end, not two.
    EXPECT_EQ(ds->State(), TVxDataSetState::dsInsert);
    EXPECT_EQ(ds->FieldByName("DONE").AsString(), "T");
    ds->FieldByName("LINE1").SetAsString("now complete");
    ds->Post();
    tr->Commit();
    EXPECT_EQ(CommittedLines().size(), 1u);
}

TEST_F(DataSetTest, FieldsChangeOnlyWhileEditingAndFlagsReadFalseWhenMissing)
{
    ds->Open();
    AddNote("first");
    ds->First();
    // AddNote leaves DONE null, and a null flag reads as false.
    EXPECT_FALSE(ds->FieldByName("DONE").AsFlag());
    EXPECT_THROW(ds->FieldByName("LINE1").SetAsString("x"), EVxException);
    EXPECT_THROW(ds->FieldByName("NO_SUCH"), EVxException);
    ds->Edit();
    ds->FieldByName("DONE").SetAsFlag(true);
    EXPECT_TRUE(ds->Modified());
    ds->Cancel();
    EXPECT_FALSE(ds->FieldByName("DONE").AsFlag());
}

TEST_F(DataSetTest, NavigatesAndLocates)
{
    ds->Open();
    for (const char* line : {"Alpha", "Bravo", "Charlie", "bravo two"}) AddNote(line);
    tr->Commit();
    // Reads the rows again from the database, in NOTE_ID order, which is the order they were added
    // in.
    ds->CloseOpen();

    std::vector<std::string> seen;
    for (ds->First(); !ds->Eof(); ds->Next()) seen.push_back(ds->FieldByName("LINE1").AsString());
    EXPECT_EQ(seen, (std::vector<std::string>{"Alpha", "Bravo", "Charlie", "bravo two"}));

    // Matches only because case is ignored and the start of the value is enough: "BRAVO T" against
    // "bravo two".
    EXPECT_TRUE(ds->Locate("LINE1", TVxFBValue::FromString("BRAVO T"), {true, true}));
    EXPECT_EQ(ds->FieldByName("LINE1").AsString(), "bravo two");
    // Without options the whole value must match, so this finds row 2 and not "bravo two" in row
    // 4. RecNo counts from 1.
    EXPECT_TRUE(ds->Locate("line1", TVxFBValue::FromString("Bravo")));
    EXPECT_EQ(ds->RecNo(), 2);
    EXPECT_FALSE(ds->Locate("LINE1", TVxFBValue::FromString("Delta")));
    EXPECT_EQ(ds->RecNo(), 2);  // no move when nothing matches
    const int key = ds->FieldByName("NOTE_ID").AsInteger();
    // Both columns must match. The integer key is given as a string, so values are compared across
    // types.
    EXPECT_TRUE(ds->Locate({"ADDRESS_ID", "NOTE_ID"}, {TVxFBValue::FromInt(7), TVxFBValue::FromString(std::to_string(key))}));
    ds->Last();
    EXPECT_EQ(ds->FieldByName("LINE1").AsString(), "bravo two");
    ds->Prior();
    EXPECT_EQ(ds->FieldByName("LINE1").AsString(), "Charlie");
    EXPECT_EQ(ds->RecordCount(), 4);
}

TEST_F(DataSetTest, StaysBrowsableAfterItsTransactionCommits)
{
    {
        TVxFBTransaction fill(*db);
        TVxFBQuery q(*db, fill);
        q.SetSQL("insert into TBL_NOTE (NOTE_ID, ADDRESS_ID, LINE1) values (:ID, 7, :LINE1)");
        // One query is executed 300 times with only its parameters changed.
        for (int i = 1; i <= 300; ++i) {
            q.ParamByName("ID").SetAsInteger(i);
            q.ParamByName("LINE1").SetAsString("note " + std::to_string(i));
            q.ExecQuery();
        }
        fill.Commit();
    }
    ds->Open();
    EXPECT_EQ(ds->FieldByName("LINE1").AsString(), "note 1");
    tr->Commit();  // the rest is fetched before the cursor closes
    // Had the commit cut the fetch short, the count would be lower and Last would stop before
    // "note 300".
    EXPECT_EQ(ds->RecordCount(), 300);
    ds->Last();
    EXPECT_EQ(ds->FieldByName("LINE1").AsString(), "note 300");
}

TEST_F(DataSetTest, WritesGoThroughTheUpdateTransactionWhenGiven)
{
    TVxFBTransaction writes(*db);
    ds->UpdateTransaction = &writes;
    ds->Open();
    AddNote("through the write transaction");
    // Undoes the post although tr was left alone, which shows that the insert ran in the other
    // transaction.
    writes.Rollback();
    EXPECT_TRUE(CommittedLines().empty());
    AddNote("kept");
    writes.Commit();
    // Only the second note counts, and it is visible without any commit of tr.
    EXPECT_EQ(CommittedLines().size(), 1u);
}

TEST_F(DataSetTest, RefreshDropsARowDeletedElsewhere)
{
    ds->Open();
    AddNote("soon gone");
    // The delete below is not given tr, and it could not see the row while its insert was
    // uncommitted.
    tr->Commit();
    ExecTestSql(*db, "delete from TBL_NOTE");
    // Finds no row under the current key any more, so the row leaves the dataset and no stale copy
    // stays.
    ds->Refresh();
    EXPECT_TRUE(ds->IsEmpty());
}

TEST_F(DataSetTest, FieldsByNameFollowTheSelectOfTheLastOpen)
{
    ds->Open();
    AddNote("kept");
    EXPECT_EQ(ds->FieldIndex("line1"), ds->FieldIndex("LINE1"));
    EXPECT_GE(ds->FieldIndex("LINE1"), 0);
    ds->Close();

    // The alias replaces the column's name, and the positions change: TEXT is 0 and NOTE_ID is 1.
    // An index kept from the first open would now point at another field.
    ds->SelectSQL = "select LINE1 as TEXT, NOTE_ID from TBL_NOTE";
    ds->Open();
    EXPECT_EQ(ds->FieldIndex("text"), 0);
    EXPECT_EQ(ds->FieldIndex("NOTE_ID"), 1);
    // FieldIndex answers -1 for an unknown name, where FieldByName raises.
    EXPECT_EQ(ds->FieldIndex("LINE1"), -1);
    EXPECT_EQ(ds->FieldByName("Text").AsString(), "kept");
    EXPECT_THROW(ds->FieldByName("ADDRESS_ID"), EVxException);
}

TEST_F(DataSetTest, TransactionListsItsLivingDataSetsAndOutlivesNone)
{
    auto second = std::make_unique<TVxFBDataSet>(*db, *tr);
    TVxFBTransaction other(*db);
    TVxFBDataSet elsewhere(*db, other);
    // Listed in the order the datasets were created; the one on the other transaction is not among
    // them.
    EXPECT_EQ(tr->DataSets(), (std::vector<TVxFBDataSet*>{ds.get(), second.get()}));
    EXPECT_EQ(other.DataSets(), std::vector<TVxFBDataSet*>{&elsewhere});
    EXPECT_EQ(tr->Databases(), std::vector<TVxFBDatabase*>{db.get()});

    // A destroyed dataset takes itself off its transaction's list, so no dangling pointer stays
    // there.
    second.reset();
    EXPECT_EQ(tr->DataSets(), std::vector<TVxFBDataSet*>{ds.get()});

    // A dataset whose transaction was freed first says so instead of using it.
    auto orphanTr = std::make_unique<TVxFBTransaction>(*db);
    auto orphan = std::make_unique<TVxFBDataSet>(*db, *orphanTr);
    orphanTr.reset();
    EXPECT_THROW(orphan->Transaction(), EVxException);
    // Destroying the dataset has to work without its transaction too.
    orphan.reset();
}
