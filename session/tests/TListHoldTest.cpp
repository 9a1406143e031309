// A list held to one program: the opening of the list data module refuses
// it with a message that names the work under way, on a list served by a
// Firebird server and on a local one, and lets it in again once the holder
// has let go, or has ended as a kill ends it.
#include "session/list/TListHold.h"

#include "session/list/VxMainConfig.h"
#include "session/tests/IsqlSession.h"
#include "session/tests/SessionListSupport.h"

#include "foundation/text/VxDateTime.h"
#include "testsupport/FirebirdServer.h"
#include "testsupport/VxTestDatabase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace sessiontest;

namespace {

const std::string kRefusal = "Close Issue is under way on this list (started by jsmith on WS-12 at 07/09/2026 10:32). "
                             "It holds the list to itself until it has finished, so the list cannot be opened now.\r\n\n"
                             "Please try again when Close Issue has finished.";

// The opening's refusal; empty when the list opened (it is closed again).
std::string Refusal(TPdmList& list, const std::string& name)
{
    try {
        list.OpenList(name);
    } catch (const EListHeld& e) {
        EXPECT_FALSE(list.IsListOpen());
        return e.what();
    }
    list.CloseList();
    return {};
}

// Waits (up to a minute) until the opening gives `wanted` (empty: it opens).
std::string RefusalOnceItIs(TPdmList& list, const std::string& name, bool refused)
{
    std::string found = Refusal(list, name);
    for (int tries = 0; tries < 600 && found.empty() == refused; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        found = Refusal(list, name);
    }
    return found;
}

}  // namespace

TEST(ListHold, AServedListHeldByAnotherProgramIsRefusedUntilItsHolderIsKilled)
{
    ASSERT_TRUE(TFirebirdServer::Available()) << "firebird3.0-server is not installed";
    ListModules modules;
    TFirebirdServer server;
    const std::string name = server.Name(RestoreTestList(server.File("Held.zcl")));
    SetConfigString("User.Multiuser.User", "SYSDBA");
    SetConfigString("User.Multiuser.Password", server.Password());

    // Another program on the server holds the list, as a close does.
    IsqlSession holder(name, server.Password());
    holder.Send("select rdb$set_context('USER_SESSION', 'VX_LIST_HOLD', 'Close Issue' || ascii_char(9) || 'jsmith' || "
                "ascii_char(9) || 'WS-12' || ascii_char(9) || '2026-07-09T10:32:00.000') from rdb$database;");
    EXPECT_EQ(RefusalOnceItIs(modules.list, name, true), kRefusal);
    // The refused opening bound nothing: the List. keys are still no list's.
    EXPECT_FALSE(modules.list.IsListOpen());

    // Killed, the holder's attachment goes with the connection, and its hold with it.
    holder.Kill();
    EXPECT_EQ(RefusalOnceItIs(modules.list, name, false), "");
}

TEST(ListHold, ALocalListHeldInThisProgramIsRefusedToAnotherOpeningUntilTheHoldEnds)
{
    ListModules modules;
    const std::string path = RestoreTestList(modules.home / "lists/Weekly.zcl");
    modules.list.OpenList(path);
    TListHolder holder {"Close Issue", "jsmith", "WS-12", StrToDateTimeUS("07/09/2026 10:32")};
    auto hold = std::make_unique<TListHold>(modules.list.dbcList, holder);
    EXPECT_FALSE(hold->WithoutNote());

    {
        // A second opening in this program: the engine lets it attach, the hold turns it away.
        TPdmList other;
        EXPECT_EQ(Refusal(other, path), kRefusal);
        // Other programs on this computer read the note beside the list.
        const std::optional<TListHolder> noted = HeldLocalListHolder(path);
        ASSERT_TRUE(noted);
        EXPECT_EQ(HeldListMessage(*noted), kRefusal);

        hold->Release();
        EXPECT_FALSE(HeldLocalListHolder(path));
        EXPECT_FALSE(std::filesystem::exists(path + ".hold"));
        EXPECT_EQ(Refusal(other, path), "");
    }
    dmList = &modules.list;
    hold.reset();
    modules.list.CloseList();
}

// The holder's own list closed and opened again while it holds, as the
// servicing before a close does: it opens, and every other opening is
// refused throughout, on a local list and on a served one.
TEST(ListHold, TheHoldersOwnListOpensAgainWhileEveryOtherOpeningIsStillRefused)
{
    ASSERT_TRUE(TFirebirdServer::Available()) << "firebird3.0-server is not installed";
    TFirebirdServer server;
    for (const bool served : {false, true}) {
        SCOPED_TRACE(served ? "served" : "local");
        ListModules modules;
        std::string name = RestoreTestList(modules.home / "lists/Weekly.zcl");
        if (served) {
            std::filesystem::copy_file(name, server.File("Weekly.zcl"), std::filesystem::copy_options::overwrite_existing);
            name = server.Name(server.File("Weekly.zcl"));
            SetConfigString("User.Multiuser.User", "SYSDBA");
            SetConfigString("User.Multiuser.Password", server.Password());
        }
        modules.list.OpenList(name);
        TListHolder holder {"Close Issue", "jsmith", "WS-12", StrToDateTimeUS("07/09/2026 10:32")};
        auto hold = std::make_unique<TListHold>(modules.list.dbcList, holder);
        TPdmList other;
        modules.list.CloseList();
        EXPECT_EQ(Refusal(other, name), kRefusal) << "while the holder's list is closed";
        modules.list.OpenList(name);
        EXPECT_TRUE(modules.list.IsListOpen());
        EXPECT_EQ(Refusal(other, name), kRefusal) << "once the holder's list is open again";
        hold.reset();
        EXPECT_EQ(Refusal(other, name), "");
        dmList = &modules.list;
        modules.list.CloseList();
    }
}

// The note a killed holder left beside the list holds nothing: the list opens.
TEST(ListHold, ANoteLeftByAKilledHolderHoldsNothing)
{
    ListModules modules;
    const std::string path = RestoreTestList(modules.home / "lists/Weekly.zcl");
    std::ofstream(path + ".hold") << "Close Issue\tjsmith\tWS-12\t2026-07-09T10:32:00.000";
    EXPECT_FALSE(HeldLocalListHolder(path));
    EXPECT_EQ(Refusal(modules.list, path), "");
}

// What is held on a server has no note: its file is the server's.
TEST(ListHold, AServedListHasNoNote)
{
    EXPECT_FALSE(HeldLocalListHolder("127.0.0.1/3050:/srv/lists/Weekly.zcl"));
}
