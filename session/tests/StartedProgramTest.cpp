// A program this one starts (a file manager, a viewer, the program's next
// start) while it has a list open and held holds nothing of the list: not
// the list's file, not the note beside it, not a server connection. Once
// this program lets the list go, another program opens it while the
// started one still runs, on a local list and on a served one. The same
// holds for a program a library starts by its own fork and exec, for the
// databases the engine opens later than the list.
#include "session/list/TListHold.h"

#include "session/list/VxMainConfig.h"

#include "session/tests/IsqlSession.h"
#include "session/tests/SessionListSupport.h"

#include "foundation/text/VxDateTime.h"
#include "platform/os/Processes.h"
#include "testsupport/FirebirdServer.h"
#include "testsupport/VxHeldDescriptors.h"
#include "testsupport/VxTestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

using namespace sessiontest;
namespace fs = std::filesystem;

namespace {

// A program started through the spawner, or as a library starts one, by
// its own fork and exec with nothing closed; ended with the test.
class StartedProgram {
public:
    enum TRoad { ThroughTheSpawner, PastTheSpawner };
    explicit StartedProgram(TRoad road = ThroughTheSpawner)
    {
        if (road == ThroughTheSpawner) {
            pid_ = vxos::StartProgram({"sleep", "300"});
            return;
        }
        char* const argv[] = {const_cast<char*>("sleep"), const_cast<char*>("300"), nullptr};
        if (::posix_spawnp(&pid_, argv[0], nullptr, nullptr, argv, environ) != 0) pid_ = -1;
        reap_ = true;
    }
    ~StartedProgram()
    {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        if (reap_) ::waitpid(pid_, nullptr, 0);
    }
    pid_t Pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    bool reap_ = false;  // StartProgram collects its own
};

// The subscribers another program (isql-fb) counts in the list; empty when
// it could not open it.
std::string CountedByAnotherProgram(const std::string& name, const std::string& password, const std::string& folder)
{
    return AnsweredByAnotherProgram(name, password, "select count(*) from TBL_ADDRESS", folder);
}

}  // namespace

TEST(StartedProgram, HoldsNothingOfAListThisProgramHasOpenAndHeld)
{
    ASSERT_TRUE(TFirebirdServer::Available()) << "firebird3.0-server is not installed";
    TFirebirdServer server;
    for (const bool served : {false, true}) {
        SCOPED_TRACE(served ? "served" : "local");
        ListModules modules;
        std::string name = RestoreTestList(modules.home / "lists/Weekly.zcl");
        const std::string local = name;
        std::string password;
        if (served) {
            fs::copy_file(name, server.File("Weekly.zcl"), fs::copy_options::overwrite_existing);
            name = server.Name(server.File("Weekly.zcl"));
            password = server.Password();
            SetConfigString("User.Multiuser.User", "SYSDBA");
            SetConfigString("User.Multiuser.Password", password);
        }
        modules.list.OpenList(name);
        auto hold = std::make_unique<TListHold>(modules.list.dbcList,
                                                TListHolder {"Close Issue", "jsmith", "WS-12", StrToDateTimeUS("07/09/2026 10:32")});

        const StartedProgram started;
        ASSERT_GT(started.Pid(), 0);
        EXPECT_EQ(vxtest::HeldOnceRunning(started.Pid(), "sleep"), "");

        hold.reset();
        dmList = &modules.list;
        modules.list.CloseList();
        EXPECT_FALSE(HeldLocalListHolder(local));
        EXPECT_EQ(CountedByAnotherProgram(name, password, modules.home.path()), "0")
            << "the list did not open beside the started program";
    }
}

// The databases the engine opens after the first (the program database, a
// list restored by the engine's own services and opened then, a second
// attachment to it) reach no program either, even one a library starts by
// its own fork and exec, closing nothing.
TEST(StartedProgram, PastTheSpawnerHoldsNothingOfTheDatabasesOpenedLater)
{
    ListModules modules;
    modules.program.DataModuleCreate();
    ASSERT_TRUE(modules.program.dbcProgram.Connected());
    const std::string list = modules.home / "lists/Weekly.zcl";
    ASSERT_EQ(modules.list.RestoreList(ProgramFile("listmeta.zcb"), list, nullptr, "", true, true), list);
    modules.list.OpenList(list);
    TVxFBDatabase second;
    second.DatabaseName = list;
    second.Connect();

    const StartedProgram started(StartedProgram::PastTheSpawner);
    ASSERT_GT(started.Pid(), 0);
    EXPECT_EQ(vxtest::HeldOnceRunning(started.Pid(), "sleep"), "");

    second.Disconnect();
    dmList = &modules.list;
    modules.list.CloseList();
    EXPECT_EQ(CountedByAnotherProgram(list, "", modules.home.path()), "0")
        << "the list did not open beside the started program";
}
