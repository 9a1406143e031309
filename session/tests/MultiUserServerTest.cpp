// A list on a Firebird server that the test starts itself: two clients
// connected by 127.0.0.1/<port>:<path> see each other's committed changes,
// collide on a row both edit, and the list module counts the programs
// connected.
#include "session/list/VxMainConfig.h"

#include "session/tests/IsqlSession.h"
#include "session/tests/SessionListSupport.h"

#include "testsupport/FirebirdServer.h"
#include "testsupport/VxTestDatabase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace sessiontest;

TEST(MultiUserServer, TwoClientsShareAListOnTheServer)
{
    ASSERT_TRUE(TFirebirdServer::Available()) << "firebird3.0-server is not installed";
    ListModules modules;
    TPdmList& list = modules.list;
    TFirebirdServer server;
    const std::string file = RestoreTestList(server.File("Shared.zcl"));
    SetConfigString("User.Multiuser.User", "SYSDBA");
    SetConfigString("User.Multiuser.Password", server.Password());

    list.OpenList(server.Name(file));
    ASSERT_TRUE(list.IsListOpen());
    EXPECT_TRUE(list.dbcList.IsRemote());

    // This program counts once, however many attachments it holds.
    TVxFBDatabase other;
    other.DatabaseName = server.Name(file);
    other.Login = {"SYSDBA", server.Password()};
    other.Connect();
    EXPECT_EQ(list.GetConnectedUserCount(), 1);
    {
        // A second program on the list: isql-fb, connected while its input is open.
        IsqlSession isql(server.Name(file), server.Password());
        int count = 0;
        for (int tries = 0; tries < 100 && (count = list.GetConnectedUserCount()) < 2; ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(count, 2);
    }

    // A change committed by one client is seen by the other.
    {
        TVxFBTransaction tr(list.dbcList);
        TVxFBQuery q(list.dbcList, tr);
        q.SetSQL("insert into TBL_ADDRESS (ADDRESS_ID, NAME_LAST) values (501, 'Shared')");
        q.ExecQuery();
        tr.Commit();
    }
    {
        TVxFBTransaction tr(other, TVxFBTransaction::Mode::ReadOnly);
        TVxFBQuery q(other, tr);
        q.SetSQL("select NAME_LAST from TBL_ADDRESS where ADDRESS_ID = 501");
        q.ExecQuery();
        ASSERT_FALSE(q.Eof());
        EXPECT_EQ(q.Fields(0).AsString(), "Shared");
        q.Close();
        tr.Commit();
    }

    // A row edited by both: the second edit meets the first one's lock.
    TVxFBTransaction first(list.dbcList);
    TVxFBQuery edit(list.dbcList, first);
    edit.SetSQL("update TBL_ADDRESS set NAME_LAST = 'First' where ADDRESS_ID = 501");
    edit.ExecQuery();
    TVxFBTransaction second(other);
    TVxFBQuery collide(other, second);
    collide.SetSQL("update TBL_ADDRESS set NAME_LAST = 'Second' where ADDRESS_ID = 501");
    try {
        collide.ExecQuery();
        ADD_FAILURE() << "the second edit did not meet the lock";
    } catch (const EVxException& e) {
        EXPECT_NE(std::string(e.what()).find("update conflicts with concurrent update"), std::string::npos) << e.what();
    }
    second.Rollback();
    first.Commit();

    other.Disconnect();
    list.CloseList();
}
