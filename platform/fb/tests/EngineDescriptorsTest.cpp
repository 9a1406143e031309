// The engine's descriptors stay in this program. A program started past the
// spawner, as a library starts one by its own fork and exec closing
// nothing, holds none of them: not a local database's file nor the engine's
// lock files, not a served database's connection, not what an event
// alerter opened. A copy of the program made by fork that starts nothing
// (a plug-in's os.fork) lets go of the database at once: another program
// opens it while the copy lives, and the copy holds no connection to the
// server of a served one (it would keep the attachment after the program's
// death).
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
#include <fstream>
#include <sstream>
#include <string>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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

// The connections of this process to `port` on this machine, as the
// socket names /proc gives its descriptors ("socket:[inode]"), one a line.
std::string ConnectionsTo(int port)
{
    std::string found;
    const std::string held = vxtest::HeldBeyondTheStandardThree(::getpid());
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line);  // the heading
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, skip, inode;
            fields >> slot >> local >> remote;
            for (int i = 0; i < 6; ++i) fields >> skip;  // state .. timeout
            fields >> inode;
            const std::string socket = "socket:[" + inode + "]";
            if (std::stoi(remote.substr(remote.rfind(':') + 1), nullptr, 16) == port &&
                held.find(socket + "\n") != std::string::npos)
                found += socket + "\n";
        }
    }
    return found;
}

void End(pid_t pid)
{
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// A database made here, local or on the test's server, and `db` attached
// to it.
class EngineDescriptors : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(TFirebirdServer::Available()) << "firebird3.0-server is not installed"; }

    // Gives the database's file.
    std::string Attach(TVxFBDatabase& db, bool served)
    {
        const std::string file = served ? server.File("T.fdb") : tmp.File("T.fdb");
        MakeDatabase(file);
        db.DatabaseName = served ? server.Name(file) : file;
        if (served) db.Login = {"SYSDBA", server.Password()};
        db.Connect();
        return file;
    }

    TFirebirdServer server;
    VxTempFolder tmp;
};

}  // namespace

TEST_F(EngineDescriptors, AProgramStartedPastTheSpawnerHoldsNoneOfThem)
{
    for (const bool served : {false, true}) {
        SCOPED_TRACE(served ? "served" : "local");
        TVxFBDatabase db;
        Attach(db, served);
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

TEST_F(EngineDescriptors, AForkedCopyOfTheProgramLetsGoOfTheDatabase)
{
    for (const bool served : {false, true}) {
        SCOPED_TRACE(served ? "served" : "local");
        TVxFBDatabase db;
        const std::string file = Attach(db, served);
        const std::string connections = served ? ConnectionsTo(server.Port()) : "";
        EXPECT_EQ(served, !connections.empty()) << "the attachment's connection was not found";

        const vxtest::TForkedCopy copy;
        ASSERT_TRUE(copy.Running());
        const std::string held = vxtest::HeldBeyondTheStandardThree(copy.Pid());
        const char* lock = std::getenv("FIREBIRD_LOCK");
        std::error_code ec;
        const std::string lockFolder = std::filesystem::weakly_canonical(lock && *lock ? lock : "/tmp/firebird", ec);
        EXPECT_EQ(held.find(std::filesystem::canonical(file).string()), std::string::npos) << held;
        EXPECT_EQ(held.find(lockFolder + "/"), std::string::npos) << held;
        std::istringstream lines(connections);
        for (std::string connection; std::getline(lines, connection);) {
            EXPECT_EQ(held.find(connection + "\n"), std::string::npos) << held;
        }

        db.Disconnect();
        if (!served) {
            EXPECT_EQ(sessiontest::AnsweredByAnotherProgram(file, "", "select count(*) from T", tmp.Path()), "3")
                << "another program could not open the database beside the copy";
        }
    }
}
