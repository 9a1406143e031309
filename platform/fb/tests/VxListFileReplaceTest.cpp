// Replacing a list's file: refused, with both files as they were, while a
// program (another one, or this one) has the list open; done whole once
// nobody has it, whatever colons the list's path holds.
#include "platform/fb/VxListFileReplace.h"

#include "base/VxException.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"
#include "session/tests/IsqlSession.h"
#include "testsupport/VxTempFolder.h"
#include "testsupport/VxTestDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

// A database holding `rows` rows in its table T.
void MakeDatabase(const std::string& file, int rows)
{
    // Made under a plain name: the engine creates no file through a colon.
    const std::string made = fs::path(file).parent_path() / "made.fdb";
    fs::create_directories(fs::path(file).parent_path());
    {
        auto db = CreateTestDatabase(made);
        ExecTestSql(*db, "create table T (ID integer)");
        for (int i = 0; i < rows; ++i)
            ExecTestSql(*db, "insert into T values (" + std::to_string(i) + ")");
    }
    fs::rename(made, file);
}

int Rows(const std::string& file)
{
    TVxFBDatabase db;
    db.DatabaseName = file;
    db.Connect();
    TVxFBTransaction tr(db);
    TVxFBQuery q(db, tr);
    q.SetSQL("select count(*) from T");
    q.ExecQuery();
    const int n = q.Fields(0).AsInteger();
    q.Close();
    tr.Commit();
    db.Disconnect();
    return n;
}

std::string HeldMessage(const std::string& list)
{
    return "The list " + list + " is open in a program (this one or another), so it was not replaced. "
           "Close it there and try again.";
}

}  // namespace

TEST(ListFileReplace, AListOpenInAProgramIsRefusedAndBothFilesStay)
{
    enum class Holder { AnotherProgram, ThisProgram };
    for (const Holder holder : {Holder::AnotherProgram, Holder::ThisProgram}) {
        SCOPED_TRACE(holder == Holder::AnotherProgram ? "isql-fb" : "this program's engine");
        VxTempFolder tmp;
        const std::string list = tmp.File("lists/Issue 3: March.zcl");
        const std::string restored = tmp.File("lists/.restored.zcl");
        MakeDatabase(list, 3);
        MakeDatabase(restored, 1);
        {
            std::unique_ptr<sessiontest::IsqlSession> other;
            TVxFBDatabase mine;
            if (holder == Holder::AnotherProgram) {
                // isql-fb takes a colon for "host:path": it opens the same file by another name.
                const std::string link = tmp.File("lists/link.zcl");
                fs::create_hard_link(list, link);
                other = std::make_unique<sessiontest::IsqlSession>(link, "embedded");
                other->Send("select count(*) from T;");
                ASSERT_TRUE(other->HoldsSoon(list));
            } else {
                mine.DatabaseName = list;
                mine.Connect();
            }
            try {
                ReplaceListFile(restored, list);
                ADD_FAILURE() << "replaced a list open in a program";
            } catch (const EVxException& e) {
                EXPECT_EQ(std::string(e.what()), HeldMessage(list));
            }
            if (mine.Connected())
                mine.Disconnect();
        }
        EXPECT_EQ(Rows(list), 3);
        EXPECT_EQ(Rows(restored), 1);

        // Once nobody has it, the replacement takes its place whole.
        ReplaceListFile(restored, list);
        EXPECT_EQ(Rows(list), 1);
        EXPECT_FALSE(fs::exists(restored));
    }
}

TEST(ListFileReplace, WhatIsNotALocalListFileIsRefusedWithTheReason)
{
    VxTempFolder tmp;
    const std::string restored = tmp.File("restored.zcl");
    MakeDatabase(restored, 1);
    const std::string list = tmp.File("Weekly.zcl");
    MakeDatabase(list, 2);
    const struct {
        const char* name;
        std::string replacement;
        std::string list;
        std::string message;
    } cases[] = {
        {"a served list", restored, "127.0.0.1/3050:" + list,
         "The list 127.0.0.1/3050:" + list + " is on a server, so it is replaced there, not as a file."},
        {"no replacement", tmp.File("missing.zcl"), list,
         "Unable to put " + tmp.File("missing.zcl") + " in the place of the list " + list +
             ": No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            ReplaceListFile(c.replacement, c.list);
            ADD_FAILURE() << "replaced";
        } catch (const EVxException& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        EXPECT_EQ(Rows(list), 2);
        EXPECT_EQ(Rows(restored), 1);
    }

    // A list not there yet: the replacement takes its name.
    ReplaceListFile(restored, tmp.File("New.zcl"));
    EXPECT_EQ(Rows(tmp.File("New.zcl")), 1);
}
