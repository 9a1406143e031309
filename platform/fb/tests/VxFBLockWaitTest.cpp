// The read-modify-write of one row by two attachments of one database: a
// row another transaction holds is waited for and then locked as it now
// stands, a hold past the wait is refused, and the guarded update writes
// only over the value its writer read (never because the row already holds
// the value it wants). Each test commits from a thread of its own while the
// other attachment waits, as a second user would.
#include "testsupport/VxTempFolder.h"
#include "testsupport/VxTestDatabase.h"

#include "platform/fb/EVxFBError.h"
#include "platform/fb/TVxFBGuardedUpdate.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/VxFBLockWait.h"
#include "platform/fb/TVxFBTransaction.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

class LockWaitTest : public ::testing::Test {
protected:
    VxTempFolder tmp;
    std::unique_ptr<TVxFBDatabase> first;
    TVxFBDatabase second;

    void SetUp() override
    {
        first = CreateTestDatabase(tmp.File("lock.fdb"));
        ExecTestSql(*first, "create table T (ID integer not null primary key, V integer, W integer)");
        ExecTestSql(*first, "insert into T values (1, 10, 0)");
        second.DatabaseName = tmp.File("lock.fdb");
        second.Connect();
    }
    void TearDown() override { ::unsetenv("VX_ROW_LOCK_WAIT_MS"); }

    static void Exec(TVxFBDatabase& db, TVxFBTransaction& tr, const std::string& sql)
    {
        TVxFBQuery q(db, tr);
        q.SetSQL(sql);
        q.ExecQuery();
        q.Close();
    }
    static int Read(TVxFBDatabase& db, TVxFBTransaction& tr, const char* column)
    {
        TVxFBQuery q(db, tr);
        q.SetSQL(std::string("select ") + column + " from T where ID = 1");
        q.ExecQuery();
        const int value = q.Fields(0).AsInteger();
        q.Close();
        return value;
    }
    // Commits `tr` on a thread of its own after a while, as the other user
    // does while this one waits.
    static std::thread CommitLater(TVxFBTransaction& tr)
    {
        return std::thread([&tr] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            tr.Commit();
        });
    }
    // Locks row `id` of T in `tr` as the subscriber's write does; false
    // when there is no such row.
    static bool LockRow(TVxFBDatabase& db, TVxFBTransaction& tr, int id)
    {
        TVxFBQuery q(db, tr);
        q.SetSQL("select ID from T where ID = :ID with lock");
        q.ParamByName("ID").SetAsInteger(id);
        VxFBExecuteWaiting(q, "row " + std::to_string(id) + " is busy");
        const bool found = !q.Eof();
        q.Close();
        return found;
    }
    // The stored value, read in a transaction of its own.
    int Stored(const char* column)
    {
        TVxFBTransaction tr(*first, TVxFBTransaction::Mode::ReadOnly);
        const int value = Read(*first, tr, column);
        tr.Commit();
        return value;
    }
};

TEST_F(LockWaitTest, AHeldRowIsWaitedForAndLockedAsItNowStands)
{
    TVxFBTransaction other(*first);
    Exec(*first, other, "update T set V = V + 5 where ID = 1");
    std::thread commitLater = CommitLater(other);
    TVxFBTransaction mine(second);
    mine.StartTransaction();
    const bool locked = LockRow(second, mine, 1);
    commitLater.join();
    ASSERT_TRUE(locked);
    // Read after the lock: the other user's value, to compute from.
    const int now = Read(second, mine, "V");
    EXPECT_EQ(now, 15);
    Exec(second, mine, "update T set V = " + std::to_string(now + 5) + " where ID = 1");
    mine.Commit();
    EXPECT_EQ(Stored("V"), 20);
}

TEST_F(LockWaitTest, AHoldPastTheWaitIsRefusedAndAMissingRowIsSaid)
{
    ::setenv("VX_ROW_LOCK_WAIT_MS", "150", 1);
    EXPECT_EQ(VxFBRowLockWaitMs(), 150);
    TVxFBTransaction other(*first);
    Exec(*first, other, "update T set V = 99 where ID = 1");
    TVxFBTransaction mine(second);
    mine.StartTransaction();
    EXPECT_THROW(LockRow(second, mine, 1), EVxFBRowBusy);
    // The refused lock left the transaction usable.
    EXPECT_FALSE(LockRow(second, mine, 2));
    mine.Commit();
    other.Rollback();
    EXPECT_EQ(Stored("V"), 10);
    for (const char* bad : {"x", "-1", "60001"}) {
        ::setenv("VX_ROW_LOCK_WAIT_MS", bad, 1);
        EXPECT_EQ(VxFBRowLockWaitMs(), 5000) << bad;
    }
}

TEST_F(LockWaitTest, AGuardedUpdateWritesOnlyOverTheValueItsWriterRead)
{
    // Both writers read 10 and want 15: the second is refused although the
    // row already holds 15 (two terms of 5 were taken, one must not vanish).
    TVxFBGuardedUpdate a("T", "ID", TVxFBValue::FromInt(1));
    a.Change("V", TVxFBValue::FromInt(10), TVxFBValue::FromInt(15));
    TVxFBGuardedUpdate b = a;
    {
        TVxFBTransaction tr(*first);
        EXPECT_TRUE(a.Execute(*first, tr));
        tr.Commit();
    }
    TVxFBTransaction tr(second);
    EXPECT_FALSE(b.Execute(second, tr));
    tr.Commit();
    EXPECT_EQ(Stored("V"), 15);
    EXPECT_EQ(b.Sql(), "update T set V = :V0 where ID = :KEY and V is not distinct from :R0");
}

TEST_F(LockWaitTest, AGuardedUpdateChecksTheColumnsItReliesOn)
{
    TVxFBGuardedUpdate change("T", "ID", TVxFBValue::FromInt(1));
    change.Change("V", TVxFBValue::FromInt(10), TVxFBValue::FromInt(11));
    change.Expect("W", TVxFBValue::FromInt(0));
    ExecTestSql(*first, "update T set W = 1 where ID = 1");
    TVxFBTransaction tr(second);
    EXPECT_FALSE(change.Execute(second, tr));
    tr.Commit();
    EXPECT_EQ(Stored("V"), 10);
}

TEST_F(LockWaitTest, AGuardedUpdateWaitsForTheHolderThenSeesItsChange)
{
    // The other user's transaction changes V while this one's write waits:
    // written over 10, the write finds 15 once the lock is taken and refuses.
    TVxFBTransaction other(*first);
    Exec(*first, other, "update T set V = 15 where ID = 1");
    std::thread commitLater = CommitLater(other);
    TVxFBGuardedUpdate mine("T", "ID", TVxFBValue::FromInt(1));
    mine.Change("V", TVxFBValue::FromInt(10), TVxFBValue::FromInt(15));
    TVxFBTransaction tr(second);
    const bool written = mine.Execute(second, tr);
    commitLater.join();
    EXPECT_FALSE(written);
    tr.Commit();
    EXPECT_EQ(Stored("V"), 15);
}

}  // namespace
