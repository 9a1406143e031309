// The engine's descriptors stay in this program. A program started past the
// spawner, as a library starts one by its own fork and exec closing
// nothing, holds none of them: not a local database's file nor the engine's
// lock files, not a served database's connection, not what an event
// alerter opened. A copy of the program made by fork that starts nothing
// (a plug-in's os.fork) lets go of the database at once: another program
// opens it while the copy lives.
#include "platform/fb/TVxFBDatabase.h"
#include "platform/fb/TVxFBEventAlerter.h"
#include "session/tests/IsqlSession.h"
#include "testsupport/FirebirdServer.h"
#include "testsupport/VxHeldDescriptors.h"
#include "testsupport/VxTempFolder.h"
#include "testsupport/VxTestDatabase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

// A database of three rows in its table T, made by this program's engine
// and let go.
void MakeDatabase(const std::string& file)
{
    const auto db = CreateTestDatabase(file);
    ExecTestSql(*db, "create table T (ID integer)");
    ExecTestSql(*db, "insert into T select 1 from RDB$DATABASE union all select 2 from RDB$DATABASE "
                     "union all select 3 from RDB$DATABASE");
}

// `sleep` started as a library starts a program: nothing closed.
pid_t StartedPastTheSpawner()
{
    char* const argv[] = {const_cast<char*>("sleep"), const_cast<char*>("300"), nullptr};
    pid_t pid = -1;
    return ::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv, environ) == 0 ? pid : -1;
}

void End(pid_t pid)
{
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

}  // namespace

TEST(EngineDescriptors, AProgramStartedPastTheSpawnerHoldsNoneOfThem)
{
    ASSERT_TRUE(TFirebirdServer::Available()) << "firebird3.0-server is not installed";
    TFirebirdServer server;
    VxTempFolder tmp;
    for (const bool served : {false, true}) {
        SCOPED_TRACE(served ? "served" : "local");
        const std::string file = served ? server.File("T.fdb") : tmp.File("T.fdb");
        MakeDatabase(file);
        TVxFBDatabase db;
        db.DatabaseName = served ? server.Name(file) : file;
        if (served) db.Login = {"SYSDBA", server.Password()};
        db.Connect();
        TVxFBEventAlerter alerter(db);
        alerter.Events = {"T_CHANGED"};
        alerter.RegisterEvents();

        const pid_t started = StartedPastTheSpawner();
        ASSERT_GT(started, 0);
        const std::string held = vxtest::HeldOnceRunning(started, "sleep");
        End(started);
        EXPECT_EQ(held, "");
    }
}

TEST(EngineDescriptors, AForkedCopyOfTheProgramLetsGoOfTheDatabase)
{
    VxTempFolder tmp;
    const std::string file = tmp.File("T.fdb");
    MakeDatabase(file);
    TVxFBDatabase db;
    db.DatabaseName = file;
    db.Connect();

    const vxtest::TForkedCopy copy;
    ASSERT_TRUE(copy.Running());
    const std::string held = vxtest::HeldBeyondTheStandardThree(copy.Pid());
    const char* lock = std::getenv("FIREBIRD_LOCK");
    std::error_code ec;
    const std::string lockFolder = std::filesystem::weakly_canonical(lock && *lock ? lock : "/tmp/firebird", ec);
    EXPECT_EQ(held.find(std::filesystem::canonical(file).string()), std::string::npos) << held;
    EXPECT_EQ(held.find(lockFolder + "/"), std::string::npos) << held;

    db.Disconnect();
    const std::string answered = sessiontest::AnsweredByAnotherProgram(file, "", "select count(*) from T", tmp.Path());
    EXPECT_EQ(answered, "3") << "another program could not open the database beside the copy";
}
