// The restore road onto a server: the server's gbak started from an
// argument vector with the login in its environment, its output reported,
// a cancel that ends it. A stand-in in the program's devdll folder records
// what it was given and then runs the real gbak, or fails, or never ends;
// the list lives on a Firebird server of the test's own.
#include "session/backup/TPdmBackup.h"

#include "session/tests/SessionTestSupport.h"
#include "testsupport/FirebirdServer.h"
#include "testsupport/VxTestDatabase.h"

#include <gtest/gtest.h>

#include <memory>

#include <sys/stat.h>

using namespace sessiontest;

namespace {

class ServerRoadTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(TFirebirdServer::Available()) << "firebird3.0-server is not installed";
        server = std::make_unique<TFirebirdServer>();
    }
    static void TearDownTestSuite() { server.reset(); }

    static std::unique_ptr<TFirebirdServer> server;
    TempHome home;
    TPdmBackup backup;
    std::vector<std::string> log;
    std::string list;  // the served list

    void SetUp() override
    {
        backup.Logger = [this](TVxLogLevel, const std::string& text) { log.push_back(text); };
        backup.ToolFolder = home / "program";
        ::setenv("ISC_USER", "SYSDBA", 1);
        ::setenv("ISC_PASSWORD", server->Password().c_str(), 1);
        const std::string file = server->File(::testing::UnitTest::GetInstance()->current_test_info()->name());
        list = server->Name(RestoreTestList(file + ".zcl"));
    }
    void TearDown() override
    {
        ::unsetenv("ISC_USER");
        ::unsetenv("ISC_PASSWORD");
    }

    // A gbak that prints its arguments and login, then runs `body`.
    void StandInGbak(const std::string& body)
    {
        const std::string tool = home.Write("program/devdll/gbak",
                                            "#!/bin/sh\n"
                                            "for a in \"$@\"; do echo \"gbak:arg $a\"; done\n"
                                            "echo \"gbak:user $ISC_USER\"\n"
                                            "echo \"gbak:password $ISC_PASSWORD\"\n" +
                                                body);
        ::chmod(tool.c_str(), 0755);
    }
    bool Logged(const std::string& line) const
    {
        return std::find(log.begin(), log.end(), "dmBackup: " + line) != log.end();
    }
    static std::string Template() { return ProgramFile("listmeta.zcb"); }
};

std::unique_ptr<TFirebirdServer> ServerRoadTest::server;

}  // namespace

TEST_F(ServerRoadTest, PasswordTravelsInTheEnvironmentNeverOnTheCommandLine)
{
    StandInGbak("exec /usr/bin/gbak \"$@\"\n");
    RecordingProgress dialog;
    std::string via;
    ASSERT_TRUE(backup.RestoreDatabase(Template(), list, true, via, &dialog)) << ::testing::PrintToString(log);

    std::vector<std::string> args;
    for (const auto& line : dialog.all)
        if (line.rfind("gbak:arg ", 0) == 0)
            args.push_back(line.substr(9));
    ASSERT_EQ(args.size(), 6u);
    EXPECT_EQ(args[0], "-rep");
    EXPECT_EQ(args[1], "-v");
    EXPECT_EQ(args[4], via);
    EXPECT_EQ(args[5], list);  // one argument, whatever it holds
    for (const auto& a : args)
        EXPECT_EQ(a.find(server->Password()), std::string::npos) << a;
    EXPECT_TRUE(dialog.Saw("gbak:user SYSDBA"));
    EXPECT_TRUE(dialog.Saw("gbak:password " + server->Password()));
}

TEST_F(ServerRoadTest, ErrorLinesFailTheRunAndAreLogged)
{
    StandInGbak("echo 'gbak:opened file'\necho 'gbak: ERROR:Your user name and password are not defined.'\nexit 1\n");
    TVxPlainProgress dialog;
    std::string via;
    EXPECT_FALSE(backup.RestoreDatabase(Template(), list, true, via, &dialog));
    EXPECT_TRUE(Logged("gbak: ERROR:Your user name and password are not defined."));
    EXPECT_TRUE(Logged("gbak:opened file"));
    EXPECT_TRUE(Logged("Restore failed."));
    EXPECT_EQ(log.back(), "dmBackup: The list " + list + " is unchanged.");
}

TEST_F(ServerRoadTest, CancelEndsTheToolAndLeavesNoIntermediateFile)
{
    StandInGbak("echo 'gbak:readied backup for restore'\nsleep 60\n");
    RecordingProgress dialog;
    dialog.OnProcessMessages = [&dialog](TVxPlainProgress& d) {
        if (dialog.Saw("gbak:readied backup for restore")) d.Cancel();
    };
    std::string via;
    EXPECT_FALSE(backup.RestoreDatabase(Template(), list, true, via, &dialog));
    EXPECT_FALSE(Exists(via));
    EXPECT_TRUE(dialog.Saw("Waiting for restore to be cancelled...")) << ::testing::PrintToString(dialog.all);
    EXPECT_TRUE(dialog.Saw("Restore cancelled."));
    EXPECT_EQ(dialog.all.back(), "The list " + list + " is unchanged.");
}

TEST_F(ServerRoadTest, OnlyAHostNameBeforeTheColonMeansAServer)
{
    StandInGbak("exit 1\n");
    std::string via;
    const struct {
        std::string database;
        bool served;
    } cases[] = {
        {"C:/Data/x.zcl", false},
        {"/data/x.zcl", false},
        {server->Name("C:/Data/x.zcl"), true},  // a drive letter after a host: the server's path
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.database);
        RecordingProgress dialog;
        EXPECT_FALSE(backup.RestoreDatabase(Template(), c.database, true, via, &dialog));
        EXPECT_EQ(dialog.Saw("Checking that the backup restores whole..."), c.served);  // the road onto a server
        EXPECT_FALSE(dialog.Saw("gbak:user SYSDBA"));
    }
}
