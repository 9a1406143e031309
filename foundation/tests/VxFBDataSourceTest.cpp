// The edit controls bound to a real dataset on an embedded database: what
// the user types reaches the table through the dataset's own statements.
#include "foundation/data/VxFBDataSource.h"

#include "EditTestForm.h"
#include "foundation/forms/TPVxDBDateEdit.h"
#include "foundation/forms/TPVxDBPhoneEdit.h"
#include "foundation/forms/TPVxDBTextEdit.h"
#include "platform/fb/TVxFBDataSet.h"
#include "platform/fb/TVxFBTransaction.h"
#include "testsupport/VxTempFolder.h"
#include "testsupport/VxTestDatabase.h"

#include <gtest/gtest.h>

namespace {

// Gives each test a new database file with one known row and an open dataset on it. The edits
// under test change that row through the dataset, and Committed looks at the outcome from outside.
class VxFBDataSourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = CreateTestDatabase(tmp.File("edits.fdb"));
        ExecTestSql(*db, "create table TBL_ADDRESS (ADDRESS_ID integer not null primary key, NAME_LAST varchar(20), "
                  "PHONE varchar(14), EXPIRE_DATE date, COPIES integer)");
        ExecTestSql(*db, "insert into TBL_ADDRESS values (1, 'Smith', '6175550000', '2009-07-23', 1)");
        tr = std::make_unique<TVxFBTransaction>(*db);
        ds = std::make_unique<TVxFBDataSet>(*db, *tr);
        ds->SelectSQL = "select * from TBL_ADDRESS where ADDRESS_ID = 1";
        // OLD_ADDRESS_ID is the key as it was read, so the update still finds its row whatever the
        // edited fields hold.
        ds->UpdateSQL = "update TBL_ADDRESS set NAME_LAST = :NAME_LAST, PHONE = :PHONE, "
                        "EXPIRE_DATE = :EXPIRE_DATE, COPIES = :COPIES where ADDRESS_ID = :OLD_ADDRESS_ID";
        ds->RefreshSQL = "select * from TBL_ADDRESS where ADDRESS_ID = :OLD_ADDRESS_ID";
        ds->Open();
        source = std::make_unique<TVxFBDataSource>(*ds);
    }

    // Reads in a transaction of its own, so it sees only what tr has committed. A null comes back
    // as "<null>", which keeps it apart from an empty string.
    std::string Committed(const std::string& column)
    {
        TVxFBTransaction check(*db, TVxFBTransaction::Mode::ReadOnly);
        TVxFBQuery q(*db, check);
        q.SetSQL("select " + column + " from TBL_ADDRESS where ADDRESS_ID = 1");
        q.ExecQuery();
        return q.Fields(0).IsNull() ? "<null>" : q.Fields(0).AsString();
    }

    VxTempFolder tmp;
    // The order matters: members are destroyed from last to first, so the source goes before its
    // dataset, and the dataset before the transaction and database it was built on.
    std::unique_ptr<TVxFBDatabase> db;
    std::unique_ptr<TVxFBTransaction> tr;
    std::unique_ptr<TVxFBDataSet> ds;
    std::unique_ptr<TVxFBDataSource> source;
};

}  // namespace

TEST_F(VxFBDataSourceTest, TypedTextAndPhoneReachTheTable)
{
    EditTestForm<TPVxDBTextEdit> name;
    name.edit->SetDataSource(source.get());
    name.edit->SetDataField("NAME_LAST");
    EditTestForm<TPVxDBPhoneEdit> phone;
    phone.edit->SetDataSource(source.get());
    phone.edit->SetDataField("PHONE");
    EXPECT_EQ("Smith", name.edit->GetText());
    // The phone edit shows ten stored digits with punctuation and strips it again on the way back:
    // "555-123-4567" is stored as "5551234567". The length limit of 20 comes from the column,
    // varchar(20).
    EXPECT_EQ("(617) 555-0000", phone.edit->GetText());
    EXPECT_EQ(20, source->FindField("NAME_LAST")->MaxLength());

    name.Type("Jones");
    name.Leave();
    phone.Type("555-123-4567");
    phone.Leave();
    source->Post();
    tr->Commit();
    EXPECT_EQ("Jones", Committed("NAME_LAST"));
    EXPECT_EQ("5551234567", Committed("PHONE"));
    name.edit->SetDataSource(nullptr);
    phone.edit->SetDataSource(nullptr);
}

TEST_F(VxFBDataSourceTest, DateEditPostsAndReadsTheRowBack)
{
    EditTestForm<TPVxDBDateEdit> f;
    f.edit->SetDataSource(source.get());
    f.edit->SetDataField("EXPIRE_DATE");
    EXPECT_EQ("07/23/2009", f.edit->GetText());
    vxui::FocusControl(f.edit);
    // Selects the old date so that the typed digits replace it. The edit reads 12312010 as month,
    // day and year.
    f.edit->selectAll();
    f.Type("12312010");
    f.Leave();
    EXPECT_FALSE(source->IsEditing());  // posted at once
    // Leaving the edit posted the row but did not commit it, and Committed would not see it
    // without this.
    tr->Commit();
    EXPECT_EQ("12/31/2010", f.edit->GetText());
    EXPECT_EQ("12/31/2010", Committed("EXPIRE_DATE"));
    f.edit->SetDataSource(nullptr);
}

TEST_F(VxFBDataSourceTest, NumberColumnsRefuseLettersAtTheKeyboard)
{
    EditTestForm<TPVxDBTextEdit> f;
    f.edit->SetDataSource(source.get());
    f.edit->SetDataField("COPIES");
    // Type returns how many characters were accepted: the 4 is taken, the x refused because COPIES
    // is an integer column.
    EXPECT_EQ(1, f.Type("4x"));
    EXPECT_EQ("4", f.edit->GetText());
    f.edit->SetDataSource(nullptr);
}
