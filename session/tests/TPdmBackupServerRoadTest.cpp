// The restore road onto a server: gbak started from an argument vector with
// the login in its environment, its output reported, a cancel that ends it.
// A stand-in gbak in the program's devdll folder records what it was given.
#include "session/backup/TPdmBackup.h"

#include "session/tests/SessionTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace sessiontest;

namespace {

class ServerRoadTest : public ::testing::Test {
protected:
    TempHome home;
    TPdmBackup backup;
    std::vector<std::string> log;

    void SetUp() override
    {
        backup.Logger = [this](TVxLogLevel, const std::string& text) { log.push_back(text); };
        backup.ToolFolder = home / "program";
        ::setenv("ISC_USER", "CLERK", 1);
        ::setenv("ISC_PASSWORD", "Pa55 word; rm -rf ~", 1);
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
};

}  // namespace

TEST_F(ServerRoadTest, PasswordTravelsInTheEnvironmentNeverOnTheCommandLine)
{
    StandInGbak("exit 0\n");
    RecordingProgress dialog;
    const std::string database = "dbhost:/lists/Weekly News.zcl";
    std::string via;
    ASSERT_TRUE(backup.RestoreDatabase(home.Write("news.fbk", "a backup"), database, false, via, &dialog));

    std::vector<std::string> args;
    for (const auto& line : dialog.all)
        if (line.rfind("gbak:arg ", 0) == 0)
            args.push_back(line.substr(9));
    ASSERT_EQ(args.size(), 6u);
    EXPECT_EQ(args[0], "-rep");
    EXPECT_EQ(args[1], "-v");
    EXPECT_EQ(args[4], home / "news.fbk");
    EXPECT_EQ(args[5], database);  // one argument, blanks and all
    for (const auto& a : args)
        EXPECT_EQ(a.find("Pa55"), std::string::npos) << a;
    EXPECT_TRUE(dialog.Saw("gbak:user CLERK"));
    EXPECT_TRUE(dialog.Saw("gbak:password Pa55 word; rm -rf ~"));
}

TEST_F(ServerRoadTest, ErrorLinesFailTheRunAndAreLogged)
{
    StandInGbak("echo 'gbak:opened file'\necho 'gbak: ERROR:Your user name and password are not defined.'\nexit 1\n");
    TVxPlainProgress dialog;
    std::string via;
    EXPECT_FALSE(backup.RestoreDatabase(home.Write("x.fbk", "a backup"), "dbhost:/lists/x.zcl", false, via, &dialog));
    EXPECT_NE(std::find(log.begin(), log.end(), "dmBackup: gbak: ERROR:Your user name and password are not defined."),
              log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "dmBackup: gbak:opened file"), log.end());
    EXPECT_EQ(log.back(), "dmBackup: Restore failed.");
}

TEST_F(ServerRoadTest, CancelEndsTheToolAndLeavesNoIntermediateFile)
{
    StandInGbak("echo 'gbak:readied backup for restore'\nsleep 60\n");
    ASSERT_TRUE(backup.CompressFile(home.Write("x.fbk", std::string(5000, 'x')), home / "x.zcb", nullptr));
    RecordingProgress dialog;
    dialog.OnProcessMessages = [&dialog](TVxPlainProgress& d) {
        if (dialog.Saw("gbak:readied backup for restore")) d.Cancel();
    };
    std::string via;
    EXPECT_FALSE(backup.RestoreDatabase(home / "x.zcb", "dbhost:/lists/x.zcl", true, via, &dialog));
    EXPECT_FALSE(Exists(via));
    EXPECT_TRUE(dialog.Saw("Waiting for restore to be cancelled...")) << ::testing::PrintToString(dialog.all);
    EXPECT_EQ(dialog.all.back(), "Restore cancelled.");
}

TEST_F(ServerRoadTest, OnlyAHostNameBeforeTheColonMeansAServer)
{
    StandInGbak("exit 1\n");
    const std::string fbk = home.Write("x.fbk", "a backup");
    std::string via;
    for (const char* database : {"C:/Data/x.zcl", "/data/x.zcl"}) {
        RecordingProgress dialog;
        EXPECT_FALSE(backup.RestoreDatabase(fbk, database, false, via, &dialog));
        EXPECT_FALSE(dialog.Saw("gbak:user CLERK")) << database;  // the engine here, not gbak
    }
    RecordingProgress dialog;
    EXPECT_FALSE(backup.RestoreDatabase(fbk, "srv:C:/Data/x.zcl", false, via, &dialog));
    EXPECT_TRUE(dialog.Saw("gbak:arg srv:C:/Data/x.zcl"));
}
