// One owner at a time: a connection handed to a worker thread serves that
// thread alone until it comes back; the hander's own calls raise.
#include "testsupport/VxTempFolder.h"
#include "testsupport/VxTestDatabase.h"

#include "platform/fb/EVxFBError.h"
#include "platform/fb/TVxFBConnectionHandOff.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace {

int CountRows(TVxFBDatabase& db, TVxFBTransaction& tr)
{
    TVxFBQuery q(db, tr);
    q.SetSQL("select count(*) from T");
    q.ExecQuery();
    return q.Fields(0).AsInteger();
}

TEST(ConnectionHandOffTest, OnlyTheReceiverUsesTheConnectionUntilItComesBack)
{
    VxTempFolder tmp;
    auto db = CreateTestDatabase(tmp.File("handoff.fdb"));
    ExecTestSql(*db, "create table T (ID integer)");
    TVxFBTransaction tr(*db);
    TVxFBQuery insert(*db, tr);
    insert.SetSQL("insert into T (ID) values (1)");
    insert.ExecQuery();

    std::promise<void> handed;
    std::promise<int> counted;
    std::thread worker([&] {
        handed.get_future().wait();
        TVxFBQuery more(*db, tr);
        more.SetSQL("insert into T (ID) values (2)");
        more.ExecQuery();
        counted.set_value(CountRows(*db, tr));
    });
    {
        TVxFBConnectionHandOff handOff(*db, worker.get_id());
        // The hander may neither read, nor end the transaction, nor draw a
        // generator, nor detach under the worker's writes.
        EXPECT_THROW(CountRows(*db, tr), EVxConnectionOwner);
        EXPECT_THROW(tr.Commit(), EVxConnectionOwner);
        EXPECT_THROW(db->AttachmentCount(), EVxConnectionOwner);
        EXPECT_THROW(db->Disconnect(), EVxConnectionOwner);
        EXPECT_TRUE(db->Connected());
        handed.set_value();
        EXPECT_EQ(counted.get_future().get(), 2);  // the worker's rows in the hander's transaction
        worker.join();
    }
    EXPECT_EQ(CountRows(*db, tr), 2);
    tr.Commit();
}

TEST(ConnectionHandOffTest, OnlyTheOwnerHandsTheConnectionOn)
{
    VxTempFolder tmp;
    auto db = CreateTestDatabase(tmp.File("handoff.fdb"));
    std::thread other([] {});
    TVxFBConnectionHandOff first(*db, other.get_id());
    EXPECT_THROW(TVxFBConnectionHandOff(*db, std::this_thread::get_id()), EVxConnectionOwner);
    other.join();
}

}  // namespace
