// Every road that replaces a list's file (a restore to an exact place, a
// restore into the data folder over a list of the same name, a roll-back
// or the schema update's way back, compaction), over a list another
// program has open: refused with the reason, the list's file and rows as
// they were; once that program has left, the road replaces the list, in a
// plain folder and in one whose name holds a colon alike.
#include "session/backup/TPdmBackup.h"
#include "session/list/TPdmList.h"

#include "session/tests/IsqlSession.h"
#include "session/tests/NewTestList.h"
#include "session/tests/SessionListSupport.h"
#include "session/tests/SessionTestSupport.h"
#include "session/list/VxMainConfig.h"
#include "testsupport/FirebirdServer.h"
#include "testsupport/VxTestDatabase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using namespace sessiontest;

namespace {

ino_t FileId(const std::string& file)
{
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 ? st.st_ino : 0;
}

class ListReplacementTest : public ::testing::Test {
protected:
    ListModules modules;
    AnsweredBoxes boxes;  // unset: the default button, Yes to replacing a list
    std::string logged;

    void SetUp() override
    {
        modules.list.Logger = [this](TVxLogLevel, const std::string& text) { logged += text + "\n"; };
        modules.backup.Logger = modules.list.Logger;
    }
};

// The roads that put a whole new file in a list's place.
struct Road {
    const char* name;
    bool restores;  // the list becomes the backup's rows; else keeps its own
    std::function<bool(ListModules&, const std::string& backup, const std::string& list)> run;
};

std::vector<Road> ReplacementRoads()
{
    return {
        {"restore to an exact place (restore-to, restore-auto-backup-as)", true,
         [](ListModules& m, const std::string& backup, const std::string& list) {
             return m.list.RestoreList(backup, list, nullptr, "", true, true) == list;
         }},
        {"restore into the data folder over its namesake (File > Restore List, restore)", true,
         [](ListModules& m, const std::string& backup, const std::string& list) {
             const std::string folder = std::filesystem::path(list).parent_path().string();
             m.user.SetDataDir(folder);
             return m.list.RestoreList(backup, folder, nullptr, "Weekly", false, true) == list;
         }},
        {"roll-back and the schema update's way back", true,
         [](ListModules& m, const std::string& backup, const std::string& list) {
             std::string intermediate;
             return m.backup.RestoreListFrom(backup, list, intermediate, nullptr);
         }},
        {"compaction", false,
         [](ListModules& m, const std::string&, const std::string& list) {
             return m.backup.CompactDatabase(list, nullptr);
         }},
    };
}

}  // namespace

TEST_F(ListReplacementTest, EveryRoadRefusesAListAnotherProgramHasOpenAndReplacesItOnceFree)
{
    const std::vector<Road> roads = ReplacementRoads();
    const std::string backup = modules.home / "Weekly.zcb";
    // The same list, as isql-fb opens it: it would take a colon for "host:path".
    const std::string link = modules.home / "held.zcl";
    // A folder whose name holds a colon, where the engine makes no file.
    for (const std::string place : {"lists", "lists/Issue 3: March"}) {
        const std::string folder = modules.home / place;
        const std::string list = folder + "/Weekly.zcl";
        std::filesystem::create_directories(folder);
        const std::string held = "The list " + list +
                                 " is open in a program (this one or another), so it was not replaced. "
                                 "Close it there and try again.";
        for (const Road& road : roads) {
            SCOPED_TRACE(list + ": " + road.name);
            std::filesystem::remove(list);
            ASSERT_EQ(NewTestList(modules.list, list), list);
            AddSubscribers(list, {"Adams"});
            ASSERT_EQ(modules.backup.BackupList(backup, list), bsBackupOK);
            AddSubscribers(list, {"Baker"});
            const std::vector<std::string> now = {"Adams", "Baker"};
            const ino_t before = FileId(list);
            logged.clear();
            std::filesystem::create_hard_link(list, link);
            {
                IsqlSession other(link, "embedded");
                other.Send("select count(*) from RDB$DATABASE;");
                ASSERT_TRUE(other.HoldsSoon(list));
                EXPECT_FALSE(road.run(modules, backup, list));
                EXPECT_NE(logged.find(held), std::string::npos) << logged;
            }
            std::filesystem::remove(link);
            EXPECT_EQ(FileId(list), before);
            EXPECT_EQ(SubscriberNames(list), now);
            EXPECT_EQ(Listing(folder), "Weekly.zcl\n");
            EXPECT_EQ(("\n" + Listing(modules.home / "lists")).find("\n."), std::string::npos);

            ASSERT_TRUE(road.run(modules, backup, list)) << logged;
            EXPECT_NE(FileId(list), before);
            EXPECT_EQ(SubscriberNames(list), road.restores ? std::vector<std::string> {"Adams"} : now);
            EXPECT_EQ(Listing(folder), "Weekly.zcl\n");
            EXPECT_EQ(("\n" + Listing(modules.home / "lists")).find("\n."), std::string::npos);
        }
    }
}

// A list reached through a symbolic link (the data folder's name for a list
// kept elsewhere): every road replaces the file the link names, and the
// link stays; a link left dangling gets the restored list made where it
// points.
TEST_F(ListReplacementTest, EveryRoadThroughASymbolicLinkReplacesTheListItNames)
{
    namespace fs = std::filesystem;
    const std::string backup = modules.home / "Weekly.zcb";
    const std::string lists = modules.home / "lists";
    const std::string elsewhere = modules.home / "elsewhere";
    const std::string list = elsewhere + "/Weekly.zcl";
    const std::string link = lists + "/Weekly.zcl";
    fs::create_directories(elsewhere);
    fs::create_directory_symlink("../elsewhere", lists + "/shelf");
    fs::create_symlink("shelf/Weekly.zcl", link);  // a link to a link
    for (const Road& road : ReplacementRoads()) {
        SCOPED_TRACE(road.name);
        fs::remove(list);
        ASSERT_EQ(NewTestList(modules.list, list), list);
        AddSubscribers(list, {"Adams"});
        ASSERT_EQ(modules.backup.BackupList(backup, list), bsBackupOK);
        AddSubscribers(list, {"Baker"});
        const ino_t before = FileId(list);
        logged.clear();

        ASSERT_TRUE(road.run(modules, backup, link)) << logged;
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(fs::read_symlink(link), "shelf/Weekly.zcl");
        EXPECT_NE(FileId(list), before);
        const std::vector<std::string> rows = road.restores ? std::vector<std::string> {"Adams"}
                                                            : std::vector<std::string> {"Adams", "Baker"};
        EXPECT_EQ(SubscriberNames(list), rows);
        EXPECT_EQ(Listing(lists), "Weekly.zcl\nshelf\n");
        EXPECT_EQ(Listing(elsewhere), "Weekly.zcl\n");
    }
    fs::remove(list);
    EXPECT_EQ(modules.list.RestoreList(backup, link, nullptr, "", true, true), link) << logged;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(SubscriberNames(list), std::vector<std::string> {"Adams"});
}

// Another program commits a row while the list is compacted: at the first
// line of the compaction's backup and of its restore. The compaction holds
// the list from its first read to the rename, so that program is refused
// then; every row it committed, before or after, is in the compacted list.
TEST_F(ListReplacementTest, ACompactionKeepsEveryRowAnotherProgramCommitted)
{
    const std::string list = modules.home / "lists/Weekly.zcl";
    ASSERT_EQ(NewTestList(modules.list, list), list);
    AddSubscribers(list, {"Adams", "Baker"});
    std::vector<std::string> committed = {"Adams", "Baker"};
    std::vector<std::string> tried;
    RecordingProgress dialog;
    dialog.OnProcessMessages = [&](TVxPlainProgress&) {
        for (const char* phase : {"gbak:writing", "gbak:restoring"}) {
            const bool reached = std::any_of(dialog.all.begin(), dialog.all.end(),
                                             [&](const std::string& line) { return line.rfind(phase, 0) == 0; });
            if (!reached || std::find(tried.begin(), tried.end(), phase) != tried.end()) continue;
            tried.push_back(phase);
            const std::string name = "Writer" + std::to_string(tried.size());
            if (IsqlRun(list, "embedded", "insert into TBL_ADDRESS (NAME_LAST) values ('" + name + "'); commit;") == 0)
                committed.push_back(name);
        }
    };
    ASSERT_TRUE(modules.backup.CompactDatabase(list, &dialog)) << logged;
    EXPECT_EQ(tried.size(), 2u) << ::testing::PrintToString(dialog.all);
    EXPECT_EQ(SubscriberNames(list), committed);
}

// A served list another program is connected to: the restore refuses to
// replace it, and the list keeps its rows; once that program has gone, the
// restore replaces it in place.
TEST(ServedListReplacement, ARestoreOverAServedListInUseChangesNothing)
{
    ASSERT_TRUE(TFirebirdServer::Available()) << "firebird3.0-server is not installed";
    ListModules modules;
    TFirebirdServer server;
    SetConfigString("User.Multiuser.User", "SYSDBA");
    SetConfigString("User.Multiuser.Password", server.Password());
    const std::string file = RestoreTestList(server.File("Shared.zcl"));
    const std::string name = server.Name(file);
    const std::string backup = modules.home / "Shared.zcb";
    ASSERT_EQ(modules.backup.BackupList(backup, name), bsBackupOK);
    modules.list.OpenList(name);
    {
        TVxFBTransaction tr(modules.list.dbcList);
        TVxFBQuery q(modules.list.dbcList, tr);
        q.SetSQL("insert into TBL_ADDRESS (NAME_LAST) values ('Baker')");
        q.ExecQuery();
        tr.Commit();
    }
    modules.list.CloseList();
    const auto names = [&] {
        modules.list.OpenList(name);
        std::vector<std::string> rows;
        TVxFBTransaction tr(modules.list.dbcList, TVxFBTransaction::Mode::ReadOnly);
        TVxFBQuery q(modules.list.dbcList, tr);
        q.SetSQL("select NAME_LAST from TBL_ADDRESS");
        for (q.ExecQuery(); !q.Eof(); q.Next())
            rows.push_back(q.Fields(0).AsString());
        q.Close();
        tr.Commit();
        modules.list.CloseList();
        return rows;
    };
    {
        IsqlSession other(name, server.Password());
        modules.list.OpenList(name);
        vxtest::VxProgressWatch watch(std::chrono::seconds(60));
        watch.Count([&] { return other.Ticks(); });
        watch.WaitUntil([&] { return modules.list.GetConnectedUserCount() >= 2; });
        ASSERT_EQ(modules.list.GetConnectedUserCount(), 2);
        modules.list.CloseList();
        EXPECT_EQ(modules.list.RestoreList(backup, name, nullptr, "", true, true), "");
    }
    EXPECT_EQ(names(), std::vector<std::string> {"Baker"});
    EXPECT_EQ(modules.list.RestoreList(backup, name, nullptr, "", true, true), name);
    EXPECT_TRUE(names().empty());
}
