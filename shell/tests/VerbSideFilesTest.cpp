// A verb's own files (its automation log beside the list, the close's
// mark) are never written onto a list: a list whose log or mark would be
// itself (M.ci-ok, N.log), or whose log or mark is another list by its name
// or through a link, is refused before anything is written, with the
// reason on stderr, and every list keeps its bytes and its rows.
#include "shell/tests/ProgramRunSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace shelltest;
namespace fs = std::filesystem;

namespace {

constexpr int kSubscribers = 12;


// The list's subscribers read back; -1 when it no longer opens.
int Subscribers(const std::string& list)
{
    try {
        return std::stoi(sessiontest::Column(list, "select count(*) from TBL_ADDRESS").at(0));
    } catch (const std::exception&) {
        return -1;
    }
}

TEST(VerbSideFiles, ARunWhoseLogOrMarkWouldBeAListIsRefusedAndEveryListStaysWhole)
{
    TempHome home;
    const std::string master = home / "master/News.zcl";
    MakeSampleListFile(master, kSubscribers);

    struct TCase {
        const char* what;
        const char* list;  // the list the verb runs on, in lists/
        // The verb and its arguments: "@list" the list, "@/name" a file of the run's home.
        std::vector<std::string> args;
        std::function<void(const std::string& lists)> beside;  // other lists beside it
        const char* refusal;
    };
    const auto otherList = [&](const std::string& name) {
        return [&master, name](const std::string& lists) { fs::copy_file(master, lists + "/" + name); };
    };
    const TCase cases[] = {
        {"the close's mark is the list", "M.ci-ok", {"close-issue", "@list"}, {},
         "close-issue was not begun: its mark of success "},
        {"the close's log is the list", "N.log", {"close-issue", "@list"}, {},
         "close-issue was not begun: its automation log "},
        {"the backup's log is the list", "N.log", {"backup-to", "@list", "@/N.zcb"}, {},
         "backup-to was not begun: its automation log "},
        {"the fetched backup's log is the list it replaces", "N.log",
         {"restore-auto-backup-as", "News 2024-01-08.zcb", "@list"}, {},
         "restore-auto-backup-as was not begun: its automation log "},
        {"the close's log is another list", "L.zcl", {"close-issue", "@list"}, otherList("L.log"),
         "cannot be written: it is a list (a Firebird database)"},
        {"the close's mark links to another list", "L.zcl", {"close-issue", "@list"},
         [&](const std::string& lists) {
             fs::copy_file(master, lists + "/Other.zcl");
             fs::create_symlink(lists + "/Other.zcl", lists + "/L.ci-ok");
         },
         "cannot be written: it is a list (a Firebird database)"},
    };
    int cell = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = home / ("runs/" + std::to_string(cell++));
        TProgramRuns runs(folder);
        runs.SetRunMode("Burn Test");
        const std::string lists = folder + "/lists";
        fs::create_directories(lists);
        const std::string list = lists + "/" + c.list;
        fs::copy_file(master, list);
        if (c.beside) c.beside(lists);
        std::map<std::string, std::string> before;
        for (const auto& entry : fs::directory_iterator(lists)) before[entry.path().string()] = ReadFile(entry.path());
        std::vector<std::string> args;
        for (const std::string& arg : c.args)
            args.push_back(arg == "@list" ? list : arg[0] == '@' ? folder + arg.substr(1) : arg);

        const TEnded ended = runs.Run(args);
        ASSERT_TRUE(ended.ended) << ended.hang;
        EXPECT_EQ(ended.status, 1) << runs.Stderr();
        EXPECT_NE(runs.Stderr().find(c.refusal), std::string::npos) << runs.Stderr();
        for (const auto& [file, bytes] : before) {
            EXPECT_TRUE(ReadFile(file) == bytes) << file << " changed";
            if (!fs::is_symlink(file)) {
                EXPECT_EQ(Subscribers(file), kSubscribers) << file;
            }
        }
        EXPECT_FALSE(fs::exists(folder + "/N.zcb"));
    }
}

}  // namespace
