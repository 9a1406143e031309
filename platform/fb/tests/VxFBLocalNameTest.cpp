// Local files whose path holds a colon open in the embedded engine: in the
// file name, in a folder name, in both; what is written through the
// colon-free link is in the file itself, and no link stays behind.
#include "testsupport/VxTempFolder.h"
#include "testsupport/VxTestDatabase.h"

#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) names.push_back(fs::relative(entry.path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

int Rows(TVxFBDatabase& db)
{
    TVxFBTransaction tr(db);
    TVxFBQuery q(db, tr);
    q.SetSQL("select count(*) from T");
    q.ExecQuery();
    const int n = q.Fields(0).AsInteger();
    q.Close();
    tr.Commit();
    return n;
}

}  // namespace

TEST(LocalNameWithAColon, OpensInTheFileAndFolderNamesAndLeavesNoLink)
{
    for (const std::string name : {"a: b.fdb", "Issue 3: March/News.fdb", "Issue 3: March/Part 2: April/c: d.fdb",
                                   "Plain/News: 5.fdb"}) {
        SCOPED_TRACE(name);
        VxTempFolder tmp;
        {
            auto made = CreateTestDatabase(tmp.File("made.fdb"));
            ExecTestSql(*made, "create table T (ID integer)");
        }
        const std::string path = tmp.File(name);
        fs::create_directories(fs::path(path).parent_path());
        fs::rename(tmp.File("made.fdb"), path);

        TVxFBDatabase db;
        db.DatabaseName = path;
        ASSERT_NO_THROW(db.Connect());
        ExecTestSql(db, "insert into T values (1)");
        EXPECT_EQ(Rows(db), 1);
        db.Disconnect();
        EXPECT_EQ(Entries(tmp.Path()), std::vector<std::string> {name});

        // The row is in the file: a copy without colons reads it.
        fs::copy_file(path, tmp.File("copy.fdb"));
        TVxFBDatabase copy;
        copy.DatabaseName = tmp.File("copy.fdb");
        copy.Connect();
        EXPECT_EQ(Rows(copy), 1);
        copy.Disconnect();
    }
}

TEST(LocalNameWithAColon, ARelativePathWhoseFirstFolderIsHereIsAFileNotAServer)
{
    VxTempFolder tmp;
    {
        auto made = CreateTestDatabase(tmp.File("made.fdb"));
        ExecTestSql(*made, "create table T (ID integer)");
    }
    fs::create_directories(tmp.File("Week:27"));
    fs::rename(tmp.File("made.fdb"), tmp.File("Week:27/News.fdb"));
    const fs::path before = fs::current_path();
    fs::current_path(tmp.Path());
    // No folder "Week:28" here: a server "Week" as before.
    EXPECT_TRUE(TVxFBDatabase::IsRemoteName("Week:28/News.fdb"));
    EXPECT_FALSE(TVxFBDatabase::IsRemoteName("Week:27/News.fdb"));
    TVxFBDatabase db;
    db.DatabaseName = "Week:27/News.fdb";
    EXPECT_NO_THROW(db.Connect());
    if (db.Connected()) {
        ExecTestSql(db, "insert into T values (1)");
        EXPECT_EQ(Rows(db), 1);
        db.Disconnect();
    }
    fs::current_path(before);
}
