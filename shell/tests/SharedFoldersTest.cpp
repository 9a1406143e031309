// The real program beside another user (a child process dropped to an
// unprivileged user) in folders every user writes: that user's link or
// pipe at an output's name takes no backup or report, their lock of the
// folder holds no output, and their taking the program's temporary folder
// names stops no run. Reports printed to a file and backups are readable
// by their owner alone.
#include "shell/tests/ProgramRunSupport.h"
#include "testsupport/VxOtherUser.h"
#include "tools/make-sample-list/SampleList.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace shelltest;

namespace {

mode_t ModeOf(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

class SharedFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!vxtest::CanActAsOtherUser())
            GTEST_SKIP() << vxtest::kNeedsRoot;
        runs.SetRunMode("Burn Test");
        fs::create_directories(home / "lists");
        TSampleListOptions options;
        options.ListFile = list;
        options.TemplateFile = ProgramFile("listmeta.zcb");
        options.Count = 20;
        MakeSampleList(options);
        shared = vxtest::MakeSharedFolder(home / "shared");
        ASSERT_FALSE(shared.empty());
        precious = home.Write("mine/precious.zcb", "the user's own backup");
        // Outputs are made as a user's umask would make them.
        mask = ::umask(022);
    }
    void TearDown() override { ::umask(mask); }

    // What the run said: its standard error and its list's log.
    std::string Said() const { return runs.Stderr() + ReadFile(home / "lists/News.log"); }

    TempHome home;
    TProgramRuns runs {home};
    const std::string list = home / "lists/News.zcl";
    std::string shared, precious;
    mode_t mask = 022;
};

struct TRoad {
    const char* name;
    const char* file;  // the output's name in the shared folder
    std::function<std::vector<std::string>(const std::string& list, const std::string& target)> args;
};

const TRoad kRoads[] = {
    {"backup-to", "weekly.zcb",
     [](const std::string& list, const std::string& target) { return std::vector<std::string> {"backup-to", list, target}; }},
    {"print-report", "subscribers.pdf",
     [](const std::string& list, const std::string& target) {
         return std::vector<std::string> {"print-report", list, "02", "file:" + target};
     }},
};

}  // namespace

// `ln -s ~user/precious.zcb S/weekly.zcb` or `mkfifo S/weekly.zcb` by
// another user: the run is refused with the reason, the user's file keeps
// its bytes and the other user's reader of the pipe gets nothing.
TEST_F(SharedFolders, AnotherUsersLinkOrPipeTakesNoBackupOrReport)
{
    for (const TRoad& road : kRoads) {
        const std::string target = shared + "/" + road.file;
        for (const bool pipe : {false, true}) {
            SCOPED_TRACE(std::string(road.name) + (pipe ? " to another user's pipe" : " through another user's link"));
            fs::remove(target);
            ::truncate((home / "stderr.txt").c_str(), 0);
            ASSERT_EQ(vxtest::AsOtherUser([&] {
                          return pipe ? ::mkfifo(target.c_str(), 0622) : ::symlink(precious.c_str(), target.c_str());
                      }),
                      0);
            const int reader = pipe ? ::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
            const TEnded ended = runs.Run(road.args(list, target));
            EXPECT_TRUE(ended.ended && ended.status == 1) << ended.status << "\n" << Tail(Said());
            EXPECT_NE(Said().find(pipe ? "a pipe of another user" : "another user's link"), std::string::npos)
                << Tail(Said());
            EXPECT_EQ(ReadFile(precious), "the user's own backup");
            if (pipe) {
                char stolen[64];
                EXPECT_LE(::read(reader, stolen, sizeof stolen), 0) << "the other user read the list's data";
                ::close(reader);
            }
        }
    }
}

// `flock S sleep 120` by another user: the run never waits for it; its
// backup and report are its owner's alone.
TEST_F(SharedFolders, AnotherUsersLockOfTheFolderHoldsNoRunAndTheOutputsAreTheOwnersAlone)
{
    const vxtest::THeldByOtherUser holder([&] {
        const int fd = ::open(shared.c_str(), O_RDONLY | O_DIRECTORY);
        return fd >= 0 && ::flock(fd, LOCK_EX) == 0;
    });
    ASSERT_TRUE(holder.Holds());
    for (const TRoad& road : kRoads) {
        SCOPED_TRACE(road.name);
        const std::string target = shared + "/" + road.file;
        const pid_t pid = runs.Start(road.args(list, target));
        TEnded ended;
        vxtest::VxProgressWatch watch = runs.Watch();
        ASSERT_TRUE(watch.WaitUntil([&] { return TProgramRuns::Ended(pid, ended) || vxtest::WaitsForALock(pid); }))
            << watch.Report();
        if (!ended.ended) {
            TProgramRuns::Stop(pid);
            FAIL() << "the run waits for the other user's lock of the folder";
        }
        EXPECT_EQ(ended.status, 0) << Tail(Said());
        EXPECT_EQ(ModeOf(target), 0600u);
    }
}

// Another user who makes `VextorialRoriravidev` and
// `VextorialRoriravidev-<uid>` in the temporary folder first stops no run:
// its folder is made anew, private, and no crash report lands beside it.
TEST_F(SharedFolders, AnotherUserHoldingTheTemporaryFolderNamesStopsNoRun)
{
    const std::string uid = std::to_string(::getuid());
    for (const std::string& name : {std::string("VextorialRoriravidev"), "VextorialRoriravidev-" + uid})
        ASSERT_EQ(vxtest::AsOtherUser([&] { return ::mkdir((shared + "/" + name).c_str(), 0777); }), 0);
    runs.environment["TMPDIR"] = shared;
    const TEnded ended = runs.Run({"backup-to", list, home / "mine/weekly.zcb"});
    EXPECT_TRUE(ended.ended && ended.status == 0) << ended.status << "\n" << Tail(Said());
    EXPECT_EQ(ModeOf(home / "mine/weekly.zcb"), 0600u);
    std::vector<std::string> own;
    for (const auto& entry : fs::directory_iterator(shared)) {
        const std::string name = entry.path().filename().string();
        EXPECT_NE(name.rfind("crash-", 0), 0u) << ReadFile(entry.path().string());
        if (name.rfind("VextorialRoriravidev-" + uid + "-", 0) == 0)
            own.push_back(entry.path().string());
    }
    ASSERT_EQ(own.size(), 1u) << "no private folder was made anew";
    EXPECT_EQ(ModeOf(own.front()), 0700u);
    EXPECT_TRUE(fs::exists(own.front() + "/roriravidev.log"));
}
