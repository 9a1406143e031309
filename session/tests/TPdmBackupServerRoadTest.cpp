// The road to a list on a server: gbak started from an argument vector with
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
    // Writes 4000 random bytes to the backup file it was given (its last argument).
    StandInGbak("for last; do :; done\nhead -c 4000 /dev/urandom > \"$last\"\nexit 0\n");
    RecordingProgress dialog;
    const std::string database = "dbhost:/lists/Weekly News.zcl";
    ASSERT_EQ(backup.BackupDatabase(home / "news.zcb", database, true, &dialog), bsBackupOK);
    EXPECT_EQ(Capture("bzip2 -dc '" + (home / "news.zcb") + "'").size(), 4000u);

    std::vector<std::string> args;
    for (const auto& line : dialog.all)
        if (line.rfind("gbak:arg ", 0) == 0)
            args.push_back(line.substr(9));
    ASSERT_EQ(args.size(), 4u);
    EXPECT_EQ(args[0], "-b");
    EXPECT_EQ(args[1], "-v");
    EXPECT_EQ(args[2], database);  // one argument, blanks and all
    for (const auto& a : args)
        EXPECT_EQ(a.find("Pa55"), std::string::npos) << a;
    EXPECT_TRUE(dialog.Saw("gbak:user CLERK"));
    EXPECT_TRUE(dialog.Saw("gbak:password Pa55 word; rm -rf ~"));
}

TEST_F(ServerRoadTest, ErrorLinesFailTheRunAndAreLogged)
{
    StandInGbak("echo 'gbak:opened file'\necho 'gbak: ERROR:Your user name and password are not defined.'\nexit 1\n");
    TVxPlainProgress dialog;
    EXPECT_EQ(backup.BackupDatabase(home / "x.zcb", "dbhost:/lists/x.zcl", true, &dialog), bsBackupFailed);
    EXPECT_FALSE(Exists(home / "x.zcb"));
    EXPECT_NE(std::find(log.begin(), log.end(), "dmBackup: gbak: ERROR:Your user name and password are not defined."),
              log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "dmBackup: gbak:opened file"), log.end());
    EXPECT_EQ(log.back(), "dmBackup: Backup failed.");
}

TEST_F(ServerRoadTest, CancelEndsTheToolAndLeavesNoBackup)
{
    StandInGbak("echo 'gbak:readied database for backup'\nsleep 60\n");
    TVxPlainProgress dialog;
    dialog.OnProcessMessages = [](TVxPlainProgress& d) {
        const auto lines = d.Lines();
        if (std::find(lines.begin(), lines.end(), "gbak:readied database for backup") != lines.end())
            d.Cancel();
    };
    EXPECT_EQ(backup.BackupDatabase(home / "x.zcb", "dbhost:/lists/x.zcl", true, &dialog), bsBackupCancelled);
    EXPECT_FALSE(Exists(home / "x.zcb"));
    const auto lines = dialog.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Waiting for backup to be cancelled..."), lines.end());
    EXPECT_EQ(lines.back(), "Backup cancelled.");
}

TEST_F(ServerRoadTest, BackupUnder1KBFailsAndReplacesNothing)
{
    StandInGbak("for last; do :; done\nhead -c 900 /dev/urandom > \"$last\"\nexit 0\n");
    home.Write("older.fbk", "an older backup");
    RecordingProgress dialog;
    EXPECT_EQ(backup.BackupDatabase(home / "older.fbk", "dbhost:/lists/x.zcl", false, &dialog), bsBackupFailed);
    EXPECT_TRUE(dialog.Saw("The backup file is under 1KB in size."));
    EXPECT_EQ(ReadFile(home / "older.fbk"), "an older backup");
    EXPECT_EQ(log.back(), "dmBackup: Backup failed.");
}

TEST_F(ServerRoadTest, OnlyAHostNameBeforeTheColonMeansAServer)
{
    StandInGbak("exit 1\n");
    for (const char* database : {"C:/Data/x.zcl", "/data/x.zcl"}) {
        RecordingProgress dialog;
        EXPECT_EQ(backup.BackupDatabase(home / "x.zcb", database, true, &dialog), bsBackupFailed);
        EXPECT_FALSE(dialog.Saw("gbak:user CLERK")) << database;  // the engine here, not gbak
    }
    RecordingProgress dialog;
    EXPECT_EQ(backup.BackupDatabase(home / "x.zcb", "srv:C:/Data/x.zcl", true, &dialog), bsBackupFailed);
    EXPECT_TRUE(dialog.Saw("gbak:arg srv:C:/Data/x.zcl"));
}
