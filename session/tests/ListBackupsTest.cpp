// A list's automatic backups are its own and outlast the temporary folder:
// two lists of one file name (apart, or one a copy of the other's file)
// never take each other's backups, whatever their times, and backups an
// older version left in the temporary folder are taken only by the list
// they were made of. The backups live in the user's data folder, owner
// only, and are found after the temporary folder is emptied.
#include "session/backup/TPdmBackup.h"
#include "session/list/TPdmList.h"

#include "foundation/system/VxFileUtil.h"
#include "session/tests/NewTestList.h"
#include "session/tests/SessionListSupport.h"
#include "session/tests/SessionTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include <sys/stat.h>

using namespace sessiontest;
namespace fs = std::filesystem;

namespace {

class ListBackupsTest : public ::testing::Test {
public:
    ListModules modules;

    std::string ListOf(const std::string& file, const std::vector<std::string>& names)
    {
        fs::create_directories(fs::path(file).parent_path());
        NewTestList(modules.list, file);
        AddSubscribers(file, names);
        return file;
    }
    // An automatic backup of the list, `age` from now.
    std::string AutoBackup(const std::string& list, TListBackupKind kind, std::chrono::hours age)
    {
        modules.list.OpenList(list);
        EXPECT_EQ(modules.list.BackupList(kind, "", false), bsBackupOK);
        const std::string file = modules.list.GetLastBackupFile();
        modules.list.CloseList();
        fs::last_write_time(file, fs::file_time_type::clock::now() + age);
        return file;
    }
    std::string Latest(const std::string& list, TListBackupKind kind = lbkCloseIssue)
    {
        modules.list.OpenList(list);
        const std::string found = modules.list.FindLatestBackup(kind);
        modules.list.CloseList();
        return found;
    }
    // The list rolled back onto `backup`: its subscribers then.
    std::vector<std::string> RolledBack(const std::string& list, const std::string& backup)
    {
        std::string intermediate;
        EXPECT_TRUE(modules.backup.RestoreListFrom(backup, list, intermediate, nullptr));
        return SubscriberNames(list);
    }
};

}  // namespace

TEST_F(ListBackupsTest, ARollBackTakesOnlyTheListsOwnCloseIssueBackup)
{
    const struct {
        const char* name;
        bool copy;  // B/L.zcl is a copy of A/L.zcl's file, made after A's first backup
    } cases[] = {{"two lists of one file name", false}, {"one a copy of the other's file", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string a = ListOf(modules.home / (std::string(c.name) + "/A/L.zcl"), {"Adams"});
        const std::string b = modules.home / (std::string(c.name) + "/B/L.zcl");
        if (c.copy) {
            AutoBackup(a, lbkRollback, std::chrono::hours(-3));
            fs::create_directories(fs::path(b).parent_path());
            fs::copy_file(a, b);
            ExecSql(b, {"delete from TBL_ADDRESS"});
            AddSubscribers(b, {"Baker"});
        } else {
            ListOf(b, {"Baker"});
        }
        // Close B, then A: A's backup is the newer one.
        const std::string ofB = AutoBackup(b, lbkCloseIssue, std::chrono::hours(-2));
        const std::string ofA = AutoBackup(a, lbkCloseIssue, std::chrono::hours(-1));
        EXPECT_EQ(fs::path(ofA).filename(), fs::path(ofB).filename());
        EXPECT_EQ(Latest(b), ofB);
        EXPECT_EQ(Latest(a), ofA);
        EXPECT_EQ(RolledBack(b, Latest(b)), std::vector<std::string>{"Baker"});
        // An older version's backup of A in the temporary folder, newer than
        // all: A's own, none of B's.
        modules.list.OpenList(a);
        const std::string former = GetProgramTempDir() + "/L close-issue 2020-01-01 1.zcb";
        ASSERT_EQ(modules.list.BackupListTo(former), bsBackupOK);
        modules.list.CloseList();
        EXPECT_EQ(Latest(a), former);
        EXPECT_EQ(Latest(b), ofB);
        fs::remove(former);
    }
}

TEST_F(ListBackupsTest, BackupsLiveInTheUsersDataFolderAndOutlastTheTemporaryFolder)
{
    const std::string list = ListOf(modules.home / "lists/Weekly.zcl", {"Adams", "Baker"});
    const std::string backup = AutoBackup(list, lbkCloseIssue, std::chrono::hours(0));
    const std::string folder = modules.home / "data/Vextorial/Roriravidev/Backups";
    EXPECT_EQ(backup.rfind(folder + "/", 0), 0u) << backup;
    for (const std::string& made : {folder, fs::path(backup).parent_path().string()}) {
        struct stat info {};
        ASSERT_EQ(::stat(made.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u) << made;
    }
    // A reboot empties the temporary folder.
    fs::remove_all(modules.home / "tmp");
    fs::create_directories(modules.home / "tmp");
    EXPECT_EQ(Latest(list), backup);
    AddSubscribers(list, {"Clark"});
    EXPECT_EQ(RolledBack(list, backup), (std::vector<std::string>{"Adams", "Baker"}));
    // The rolled-back list is still the list its backups belong to.
    EXPECT_EQ(Latest(list), backup);
}
