// A run's own files (its logs, its mark of success) against the real file
// system: appended and written whole as a log and a mark are, and never
// onto a list (a real one, restored from the program's template) by
// whatever name reaches it, nor onto a pipe or a folder, which are refused
// at once rather than waited on.
#include "platform/os/SideFiles.h"
#include "base/VxException.h"
#include "testsupport/VxTempFolder.h"
#include "testsupport/VxTestDatabase.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string Read(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The reason `write` raised, "" when it wrote.
std::string Refusal(const std::function<void()>& write)
{
    try {
        write();
    } catch (const EVxException& e) {
        return e.what();
    }
    return "";
}

TEST(SideFiles, LogsAreAppendedAndMarksWrittenWhole)
{
    VxTempFolder folder;
    const std::string log = folder.File("News.log");
    vxos::AppendToSideFile(log, "first\r\n");
    vxos::AppendToSideFile(log, "second\r\n");
    EXPECT_EQ(Read(log), "first\r\nsecond\r\n");
    // A last line cut short gets its break before the next line.
    const std::string cut = folder.Write("Cut.log", "half a line");
    vxos::AppendToSideFile(cut, "next\n");
    EXPECT_EQ(Read(cut), "half a line\nnext\n");

    const std::string mark = folder.Write("News.ci-ok", "an earlier close's mark, longer than the new one\r\n");
    vxos::WriteSideFile(mark, "Success\r\n");
    EXPECT_EQ(Read(mark), "Success\r\n");
    EXPECT_EQ(vxos::RemoveSideFile(mark), "");
    EXPECT_FALSE(fs::exists(mark));
    EXPECT_EQ(vxos::RemoveSideFile(mark), "") << "a mark that is not there is gone";
    EXPECT_NE(Refusal([&] { vxos::AppendToSideFile(folder.File("no folder/News.log"), "x"); }), "");
}

// The list reached as itself, through a link and through a hard link: no
// log is appended to it, no mark written over it or removed in its place;
// the list stays byte for byte. A link named like the mark goes, the list
// it names stays.
TEST(SideFiles, NoSideFileIsWrittenOntoOrRemovedFromUnderAList)
{
    VxTempFolder folder;
    const std::string list = RestoreTestList(folder.File("M.ci-ok"));
    const std::string before = Read(list);
    ASSERT_GT(before.size(), 8192u);
    fs::create_symlink(list, folder.File("News.log"));
    fs::create_hard_link(list, folder.File("Other.ci-ok"));
    for (const std::string& name : {list, folder.File("News.log"), folder.File("Other.ci-ok")}) {
        SCOPED_TRACE(name);
        EXPECT_NE(vxos::WhyNoSideFile(name).find("it is a list (a Firebird database)"), std::string::npos);
        EXPECT_NE(Refusal([&] { vxos::AppendToSideFile(name, "a log line\r\n"); }).find("it is a list"), std::string::npos);
        EXPECT_NE(Refusal([&] { vxos::WriteSideFile(name, "Success\r\n"); }).find("it is a list"), std::string::npos);
        EXPECT_EQ(Read(list), before);
    }
    EXPECT_NE(vxos::RemoveSideFile(list), "");
    EXPECT_NE(vxos::RemoveSideFile(folder.File("Other.ci-ok")), "");
    EXPECT_EQ(vxos::RemoveSideFile(folder.File("News.log")), "");
    EXPECT_FALSE(fs::is_symlink(folder.File("News.log")));
    EXPECT_EQ(Read(list), before);
    EXPECT_EQ(Read(folder.File("Other.ci-ok")), before);
}

TEST(SideFiles, APipeOrAFolderIsRefusedAtOnce)
{
    VxTempFolder folder;
    const std::string pipe = folder.File("News.log");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    fs::create_directory(folder.File("Weekly.ci-ok"));
    for (const std::string& name : {pipe, folder.File("Weekly.ci-ok")}) {
        SCOPED_TRACE(name);
        EXPECT_NE(Refusal([&] { vxos::AppendToSideFile(name, "x\n"); }), "");
        EXPECT_NE(Refusal([&] { vxos::WriteSideFile(name, "x\n"); }), "");
        EXPECT_NE(vxos::RemoveSideFile(name), "");
        EXPECT_TRUE(fs::exists(name));
    }
}

}  // namespace
