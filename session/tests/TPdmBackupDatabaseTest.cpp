// Backing up, restoring and compacting real list databases with gbak:
// round trips, cancelling, damaged and unusable backups, missing tool.
#include "session/backup/Bzip2File.h"
#include "session/backup/TPdmBackup.h"

#include "session/tests/IsqlSession.h"
#include "session/tests/SessionTestSupport.h"
#include "foundation/system/VxRegistry.h"
#include "testsupport/FirebirdServer.h"
#include "testsupport/VxTestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace sessiontest;

namespace {

class BackupDatabaseTest : public ::testing::Test {
protected:
    TempHome home;
    TPdmBackup backup;
    std::vector<std::string> log;
    std::string list;

    void SetUp() override
    {
        backup.Logger = [this](TVxLogLevel, const std::string& text) { log.push_back(text); };
        list = home / "lists/Weekly.zcl";
        std::filesystem::create_directories(home / "lists");
        ASSERT_TRUE(backup.RestoreList(ProgramFile("listmeta.zcb"), list));
        AddSubscribers(list, {"Adams", "Baker", "Clark"});
    }

    bool Logged(const std::string& text) const { return std::find(log.begin(), log.end(), text) != log.end(); }
    std::string Log() const
    {
        std::string text;
        for (const std::string& line : log) text += line + "\n";
        return text;
    }
    std::string TempFolder() const { return home / "tmp/VextorialRoriravidev"; }
    // The temporary folder holds nothing once an operation has ended.
    bool TempFolderClean() const { return !Exists(TempFolder()) || Listing(TempFolder()).empty(); }
};

}  // namespace

TEST_F(BackupDatabaseTest, BackupAndRestoreUnderAnotherNameKeepRows)
{
    const std::string zcb = home / "backups/Weekly.zcb";
    std::filesystem::create_directories(home / "backups");
    ASSERT_EQ(backup.BackupList(zcb, list), bsBackupOK) << Log();
    EXPECT_EQ(Listing(home / "backups"), "Weekly.zcb\n");
    EXPECT_TRUE(TempFolderClean());

    // Unpacked by the bzip2 tool it is a gbak backup with nothing around it.
    const std::string fbk = home / "plain.fbk";
    ASSERT_EQ(std::system(("bzip2 -dc '" + zcb + "' > '" + fbk + "'").c_str()), 0);
    ASSERT_EQ(std::system(("gbak -rep '" + fbk + "' '" + (home / "bygbak.fdb") + "' > /dev/null 2>&1").c_str()), 0);
    EXPECT_EQ(SubscriberNames(home / "bygbak.fdb"), (std::vector<std::string> {"Adams", "Baker", "Clark"}));

    const std::string other = home / "lists/Other.zcl";
    TVxPlainProgress dialog;
    std::string via;
    ASSERT_TRUE(backup.RestoreListFrom(zcb, other, via, &dialog));
    EXPECT_EQ(SubscriberNames(other), (std::vector<std::string> {"Adams", "Baker", "Clark"}));
    EXPECT_EQ(via, zcb);  // unpacked straight into the engine, no intermediate file
    EXPECT_EQ(Listing(home / "lists"), "Other.zcl\nWeekly.zcl\n");
    EXPECT_TRUE(TempFolderClean());

    // A hidden name, as a temporary file beside another one has: restored
    // beside it too (the engine reads a leading ".." as the parent folder).
    const std::string hidden = home / "lists/.Hidden.zcl";
    ASSERT_TRUE(backup.RestoreListFrom(zcb, hidden, via, &dialog));
    EXPECT_EQ(SubscriberNames(hidden), (std::vector<std::string> {"Adams", "Baker", "Clark"}));
    EXPECT_EQ(Listing(home / "lists"), ".Hidden.zcl\nOther.zcl\nWeekly.zcl\n");
}

TEST_F(BackupDatabaseTest, CancelledBackupLeavesNoBackupFile)
{
    const std::string zcb = home / "Weekly.zcb";
    for (int cancelAt : {1, 40}) {  // during gbak, and while packing
        SCOPED_TRACE(cancelAt);
        TVxPlainProgress dialog;
        int calls = 0;
        dialog.OnProcessMessages = [&](TVxPlainProgress& d) {
            if (++calls == cancelAt)
                d.Cancel();
        };
        EXPECT_EQ(backup.BackupDatabase(zcb, list, true, &dialog), bsBackupCancelled);
        EXPECT_FALSE(Exists(zcb));
        EXPECT_EQ(dialog.Lines().back(), "Backup cancelled.");
        EXPECT_TRUE(TempFolderClean());
    }
    EXPECT_EQ(Listing(home.path()), "config\ndata\nlists\nmachine\ntmp\n");
}

TEST_F(BackupDatabaseTest, DamagedBackupIsRefusedAndTheListStaysUntouched)
{
    ASSERT_EQ(backup.BackupList(home / "good.zcb", list), bsBackupOK);
    std::string bytes = ReadFile(home / "good.zcb");
    const std::string damaged = home.Write("damaged.zcb", bytes.substr(0, bytes.size() - 100));
    const std::string before = ReadFile(list);

    std::string via;
    EXPECT_THROW(backup.RestoreListFrom(damaged, list, via, nullptr), EBzip2Damaged);
    EXPECT_EQ(ReadFile(list), before);
    EXPECT_EQ(SubscriberNames(list).size(), 3u);
    EXPECT_EQ(Listing(home / "lists"), "Weekly.zcl\n");
    EXPECT_TRUE(TempFolderClean());
}

TEST_F(BackupDatabaseTest, BackupThatGbakCannotReadFailsAndKeepsTheList)
{
    // A whole bzip2 stream that holds no Firebird backup.
    ASSERT_TRUE(backup.CompressFile(home.Write("notes.txt", std::string(5000, 'x')), home / "notes.zcb", nullptr));
    const std::string before = ReadFile(list);
    TVxPlainProgress dialog;
    std::string via;
    EXPECT_FALSE(backup.RestoreListFrom(home / "notes.zcb", list, via, &dialog));
    EXPECT_TRUE(Logged("dmBackup: Restore failed."));
    EXPECT_EQ(ReadFile(list), before);
    EXPECT_EQ(Listing(home / "lists"), "Weekly.zcl\n");
    EXPECT_TRUE(TempFolderClean());
}

TEST_F(BackupDatabaseTest, BackupOfAMissingDatabaseFails)
{
    TVxPlainProgress dialog;
    EXPECT_EQ(backup.BackupDatabase(home / "x.zcb", home / "lists/None.zcl", true, &dialog), bsBackupFailed);
    EXPECT_EQ(dialog.Lines().back(), "Backup failed.");
    EXPECT_TRUE(Logged("dmBackup: Backup failed."));
    EXPECT_FALSE(Exists(home / "x.zcb"));
    EXPECT_TRUE(TempFolderClean());
}

// A database with nothing in it backs up to a few hundred bytes: too small
// to be a list's backup, so the backup fails, packed or not, and the backup
// already there stays as it was.
TEST_F(BackupDatabaseTest, ABackupUnder1KBFailsAndKeepsThePreviousBackup)
{
    const std::string empty = home / "lists/Empty.fdb";
    CreateTestDatabase(empty).reset();
    const std::string previous = home.Write("Empty.zcb", std::string(4096, 'p'));
    for (const bool compress : {true, false}) {
        SCOPED_TRACE(compress);
        log.clear();
        TVxPlainProgress dialog;
        EXPECT_EQ(backup.BackupDatabase(previous, empty, compress, &dialog), bsBackupFailed);
        const std::string message =
            compress ? "The compressed backup file is under 1KB in size." : "The backup file is under 1KB in size.";
        const std::vector<std::string> lines = dialog.Lines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), message), lines.end());
        EXPECT_EQ(lines.back(), "Backup failed.");
        EXPECT_TRUE(Logged("dmBackup: " + message)) << Log();
        EXPECT_EQ(ReadFile(previous), std::string(4096, 'p'));
        EXPECT_TRUE(TempFolderClean());
    }
}

TEST_F(BackupDatabaseTest, MissingServerToolIsReported)
{
    // A restore onto a server goes through gbak, looked for beside the program and along PATH.
    ASSERT_TRUE(TFirebirdServer::Available()) << "firebird3.0-server is not installed";
    TFirebirdServer server;
    const char* key = "SOFTWARE\\Vextorial\\Roriravidev";
    TVxRegString(vxreg::RootKey::LocalMachine, false, std::string(), "MultiuserFallbackUser", key).SetValue("SYSDBA");
    TVxRegString(vxreg::RootKey::LocalMachine, false, std::string(), "MultiuserFallbackPassword", key)
        .SetValue(server.Password());
    const std::string path = std::getenv("PATH");
    ::setenv("PATH", (home / "nothing").c_str(), 1);
    backup.ToolFolder = home / "nothing";
    std::string via;
    const std::string served = server.File("New.zcl");
    const bool restored = backup.RestoreDatabase(ProgramFile("listmeta.zcb"), server.Name(served), true, via, nullptr);
    ::setenv("PATH", path.c_str(), 1);

    EXPECT_FALSE(restored);
    EXPECT_TRUE(Logged("dmBackup: Unable to locate gbak to perform the list restore.")) << Log();
    EXPECT_FALSE(Exists(served));
}

// A list on a server is backed up by that server's services manager and
// received over the connection, with no program started for it (a gbak
// beside the program only marks that it ran): packed, the backup restores
// to the list's rows; unpacked, it is a plain gbak backup. A served list
// that is not there, or a server that refuses the login, fails and leaves
// nothing; a cancelled backup leaves nothing either.
TEST_F(BackupDatabaseTest, AServedListIsBackedUpByItsServer)
{
    ASSERT_TRUE(TFirebirdServer::Available()) << "firebird3.0-server is not installed";
    TFirebirdServer server;
    const std::string served = server.File("Weekly.zcl");
    std::filesystem::copy_file(list, served);
    const char* key = "SOFTWARE\\Vextorial\\Roriravidev";
    TVxRegString(vxreg::RootKey::LocalMachine, false, std::string(), "MultiuserFallbackUser", key).SetValue("SYSDBA");
    TVxRegString password(vxreg::RootKey::LocalMachine, false, std::string(), "MultiuserFallbackPassword", key);
    password.SetValue(server.Password());
    const std::string path = std::getenv("PATH");
    ::setenv("PATH", (home / "nothing").c_str(), 1);
    backup.ToolFolder = home / "program";
    const std::string ran = home / "gbak-ran";
    ::chmod(home.Write("program/devdll/gbak", "#!/bin/sh\n: > '" + ran + "'\nexit 1\n").c_str(), 0755);

    const std::vector<std::string> rows = {"Adams", "Baker", "Clark"};
    TVxPlainProgress dialog;
    const int packed = backup.BackupDatabase(home / "Weekly.zcb", server.Name(served), true, &dialog);
    const int plain = backup.BackupDatabase(home / "Weekly.fbk", server.Name(served), false, &dialog);
    const int missing = backup.BackupDatabase(home / "None.zcb", server.Name(server.File("None.zcl")), true, &dialog);
    TVxPlainProgress cancelling;
    cancelling.OnProcessMessages = [](TVxPlainProgress& d) { d.Cancel(); };
    const int cancelled = backup.BackupDatabase(home / "Cancelled.zcb", server.Name(served), true, &cancelling);
    password.SetValue("wrong");
    const int refused = backup.BackupDatabase(home / "Refused.zcb", server.Name(served), true, &dialog);
    ::setenv("PATH", path.c_str(), 1);

    EXPECT_FALSE(Exists(ran));
    ASSERT_EQ(packed, bsBackupOK) << Log();
    ASSERT_EQ(plain, bsBackupOK) << Log();
    std::string via;
    ASSERT_TRUE(backup.RestoreListFrom(home / "Weekly.zcb", home / "lists/FromPacked.zcl", via, nullptr)) << Log();
    EXPECT_EQ(SubscriberNames(home / "lists/FromPacked.zcl"), rows);
    ASSERT_EQ(std::system(("gbak -rep '" + (home / "Weekly.fbk") + "' '" + (home / "lists/FromPlain.zcl") +
                           "' > /dev/null 2>&1").c_str()), 0);
    EXPECT_EQ(SubscriberNames(home / "lists/FromPlain.zcl"), rows);
    EXPECT_EQ(missing, bsBackupFailed);
    EXPECT_EQ(refused, bsBackupFailed);
    EXPECT_EQ(cancelled, bsBackupCancelled);
    EXPECT_FALSE(Exists(home / "Cancelled.zcb"));
    EXPECT_FALSE(Exists(home / "None.zcb"));
    EXPECT_FALSE(Exists(home / "Refused.zcb"));
    EXPECT_TRUE(TempFolderClean());
}

// A served list with a page the server cannot read: the server breaks its
// backup off midway, and that is a failed backup with no file, never a good one.
TEST_F(BackupDatabaseTest, AServedBackupTheServerBreaksOffFailsAndLeavesNothing)
{
    ASSERT_TRUE(TFirebirdServer::Available()) << "firebird3.0-server is not installed";
    TFirebirdServer server;
    const std::string served = server.File("Damaged.zcl");
    std::filesystem::copy_file(std::string(VX_PROGRAM_DIR) + "/TestList.zcl", served);
    {
        // Page 50 overwritten: the server has sent part of the backup
        // (about 256 KB of its 467 KB) when it reaches it.
        std::fstream file(served, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(50 * 8192);
        file << '\x05' << std::string(8191, '\xaa');
    }
    const char* key = "SOFTWARE\\Vextorial\\Roriravidev";
    TVxRegString(vxreg::RootKey::LocalMachine, false, std::string(), "MultiuserFallbackUser", key).SetValue("SYSDBA");
    TVxRegString(vxreg::RootKey::LocalMachine, false, std::string(), "MultiuserFallbackPassword", key)
        .SetValue(server.Password());

    TVxPlainProgress dialog;
    EXPECT_EQ(backup.BackupDatabase(home / "Damaged.zcb", server.Name(served), true, &dialog), bsBackupFailed)
        << Log();
    EXPECT_FALSE(Exists(home / "Damaged.zcb"));
    EXPECT_TRUE(TempFolderClean());
}

// A restore over a list another program has open would leave that program
// writing into the file taken away: the list stays, and the restore fails
// with the reason. Once the list is closed there, the restore takes its place.
TEST_F(BackupDatabaseTest, ARestoreOverAListAnotherProgramHasOpenLeavesTheList)
{
    const std::string saved = home / "Weekly.zcb";
    ASSERT_EQ(backup.BackupList(saved, list), bsBackupOK) << Log();
    AddSubscribers(list, {"Davis"});
    const std::vector<std::string> now = {"Adams", "Baker", "Clark", "Davis"};
    {
        IsqlSession other(list, "embedded");  // no password is asked of a local file
        other.Send("select count(*) from RDB$DATABASE;");
        ASSERT_TRUE(other.HoldsSoon(list));
        EXPECT_FALSE(backup.RestoreList(saved, list));
        EXPECT_TRUE(Logged("dmBackup: The list " + list + " is open in a program (this one or another), so it was not "
                           "replaced. Close it there and try again."))
            << Log();
    }
    EXPECT_EQ(SubscriberNames(list), now);
    EXPECT_EQ(Listing(home / "lists"), "Weekly.zcl\n");
    ASSERT_TRUE(backup.RestoreList(saved, list)) << Log();
    EXPECT_EQ(SubscriberNames(list), (std::vector<std::string> {"Adams", "Baker", "Clark"}));
}

TEST_F(BackupDatabaseTest, CompactionKeepsRowsAndLeavesNothingBehind)
{
    TVxPlainProgress dialog;
    ASSERT_TRUE(backup.CompactDatabase(list, &dialog));
    EXPECT_EQ(SubscriberNames(list), (std::vector<std::string> {"Adams", "Baker", "Clark"}));
    EXPECT_EQ(Listing(home / "lists"), "Weekly.zcl\n");
    EXPECT_TRUE(TempFolderClean());
    EXPECT_FALSE(backup.CompactDatabase("server:/lists/Weekly.zcl", &dialog));
}

TEST_F(BackupDatabaseTest, FailedCompactionLeavesTheDatabaseAsItWas)
{
    // A database gbak cannot back up is never replaced.
    const std::string notDatabase = home.Write("lists/Broken.zcl", std::string(4096, 'z'));
    EXPECT_FALSE(backup.CompactDatabase(notDatabase, nullptr));
    EXPECT_EQ(ReadFile(notDatabase), std::string(4096, 'z'));
    EXPECT_EQ(Listing(home / "lists"), "Broken.zcl\nWeekly.zcl\n");
    EXPECT_TRUE(TempFolderClean());
}
