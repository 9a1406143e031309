// A run that commits once: while its transaction is held no step can end it
// or cut it in two, and a step's savepoint undoes that step alone.
#include "testsupport/VxTempFolder.h"
#include "testsupport/VxTestDatabase.h"

#include "base/VxException.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBSavepoint.h"
#include "platform/fb/TVxFBTransaction.h"
#include "platform/fb/TVxFBTransactionHold.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

class TransactionHoldTest : public ::testing::Test {
protected:
    VxTempFolder tmp;
    std::unique_ptr<TVxFBDatabase> db = CreateTestDatabase(tmp.File("hold.fdb"));
    TVxFBTransaction tr {*db};

    void SetUp() override { ExecTestSql(*db, "create table T (ID integer)"); }

    void Insert(int id)
    {
        TVxFBQuery q(*db, tr);
        q.SetSQL("insert into T (ID) values (" + std::to_string(id) + ")");
        q.ExecQuery();
    }

    // The rows as another transaction sees them: what has been committed.
    int Committed()
    {
        TVxFBTransaction other(*db, TVxFBTransaction::Mode::ReadOnly);
        TVxFBQuery q(*db, other);
        q.SetSQL("select count(*) from T");
        q.ExecQuery();
        return q.Fields(0).AsInteger();
    }

    int Seen()
    {
        TVxFBQuery q(*db, tr);
        q.SetSQL("select count(*) from T");
        q.ExecQuery();
        return q.Fields(0).AsInteger();
    }
};

TEST_F(TransactionHoldTest, AStepsCommitRetainingKeepsTheWorkForTheHoldersOneCommit)
{
    TVxFBTransactionHold hold(tr);
    Insert(1);
    tr.CommitRetaining();  // as a report run inside the close does
    Insert(2);
    EXPECT_EQ(Committed(), 0);
    EXPECT_EQ(Seen(), 2);
    hold.Commit();
    EXPECT_FALSE(tr.InTransaction());
    EXPECT_EQ(Committed(), 2);
}

TEST_F(TransactionHoldTest, NoStepEndsAHeldTransactionAndTheHoldersRollbackLeavesNothing)
{
    TVxFBTransactionHold hold(tr);
    Insert(1);
    EXPECT_THROW(tr.Commit(), EVxException);
    EXPECT_THROW(tr.Rollback(), EVxException);
    EXPECT_THROW(tr.RollbackRetaining(), EVxException);
    EXPECT_THROW(TVxFBTransactionHold second(tr), EVxException);
    EXPECT_TRUE(tr.InTransaction());
    EXPECT_EQ(Seen(), 1);
    hold.Rollback();
    EXPECT_EQ(Committed(), 0);
}

TEST_F(TransactionHoldTest, TheHoldersCommitRetainingCommitsAndKeepsHolding)
{
    TVxFBTransactionHold hold(tr);
    Insert(1);
    hold.CommitRetaining();  // a task plug-in must see the work so far
    EXPECT_EQ(Committed(), 1);
    EXPECT_THROW(tr.Commit(), EVxException);
    Insert(2);
    hold.Rollback();
    EXPECT_EQ(Committed(), 1);
}

TEST_F(TransactionHoldTest, AHoldLeftByAnExceptionLeavesTheTransactionToItsOwner)
{
    try {
        TVxFBTransactionHold hold(tr);
        Insert(1);
        throw std::runtime_error("a step failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(IsHeld(tr));
    EXPECT_TRUE(tr.InTransaction());
    tr.Rollback();
    EXPECT_EQ(Committed(), 0);
}

TEST_F(TransactionHoldTest, ASavepointUndoesItsStepAloneReleasedOrLeftByAnException)
{
    TVxFBTransactionHold hold(tr);
    Insert(1);
    {
        TVxFBSavepoint step(*db, tr, "VX_STEP");
        Insert(2);
        step.RollBack();
    }
    {
        TVxFBSavepoint step(*db, tr, "VX_STEP");
        Insert(3);
        step.Release();
    }
    try {
        TVxFBSavepoint step(*db, tr, "VX_STEP");
        Insert(4);
        throw std::runtime_error("the step failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_THROW(TVxFBSavepoint(*db, tr, "VX STEP; commit"), EVxException);
    hold.Commit();
    TVxFBTransaction read(*db, TVxFBTransaction::Mode::ReadOnly);
    TVxFBQuery q(*db, read);
    q.SetSQL("select list(ID) from (select ID from T order by ID)");
    q.ExecQuery();
    EXPECT_EQ(q.Fields(0).AsString(), "1,3");
}

}  // namespace
