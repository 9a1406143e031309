// Outputs into a folder every user writes, with another user there (a
// child process dropped to an unprivileged user): that user's link, pipe
// or device at the output's name is neither followed nor opened, their lock
// of the folder holds no output, a pipe named like a leftover is never
// opened by the sweep; this user's own link, and the folder owner's, are
// followed as before. A lock wait ends with an end signal.
#include "platform/os/Files.h"
#include "platform/os/OutputGate.h"
#include "platform/os/SharedFolders.h"
#include "platform/os/StagedOutput.h"
#include "base/VxException.h"
#include "testsupport/VxOtherUser.h"
#include "testsupport/VxTempFolder.h"
#include "testsupport/VxTestCommands.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Writes `target` through the staged writer: 0 when put in place, 1 when
// refused with a reason that holds `reason`, 2 otherwise.
int WriteOutput(const std::string& target, const std::string& reason)
{
    try {
        vxos::StagedOutput out(target, vxos::StagedOutput::Access::Private);
        out.Write(std::string("the private backup"));
        out.Commit();
        return 0;
    } catch (const EVxException& e) {
        return std::string(e.what()).find(reason) != std::string::npos ? 1 : 2;
    }
}

class SharedFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!vxtest::CanActAsOtherUser())
            GTEST_SKIP() << vxtest::kNeedsRoot;
        shared = vxtest::MakeSharedFolder(folder.File("shared"));
        ASSERT_FALSE(shared.empty());
        precious = folder.Write("home/precious.zcb", "the user's own backup");
    }

    // Runs as another user; whether it succeeded.
    static bool AsOtherUser(const std::function<bool()>& work)
    {
        return vxtest::AsOtherUser([&] { return work() ? 0 : 1; }) == 0;
    }

    VxTempFolder folder;
    std::string shared, precious;
};

}  // namespace

// Another user's link or pipe at the name of an output into a shared
// folder is refused with the reason: the file it names keeps its bytes, a
// reader of the pipe gets nothing, and the link stays. A link this user or
// the folder's owner made is followed, as the kernel's rule has it.
TEST_F(SharedFolder, AnotherUsersLinkOrPipeAtAnOutputsNameIsRefused)
{
    const std::string target = shared + "/weekly.zcb";
    struct Case {
        const char* name;
        std::function<bool()> plant;  // as another user
        bool folderTheirs;            // the shared folder belongs to the other user
        bool followed;
    };
    const Case cases[] = {
        {"another user's link to this user's file", [&] { return ::symlink(precious.c_str(), target.c_str()) == 0; },
         false, false},
        {"another user's link left dangling", [&] {
             return ::symlink(folder.File("home/new.zcb").c_str(), target.c_str()) == 0;
         }, false, false},
        {"a link of the folder's owner", [&] { return ::symlink(precious.c_str(), target.c_str()) == 0; }, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(target);
        fs::remove(folder.File("home/new.zcb"));
        folder.Write("home/precious.zcb", "the user's own backup");
        ASSERT_EQ(::chown(shared.c_str(), c.folderTheirs ? vxtest::kOtherUid : 0, 0), 0);
        ASSERT_TRUE(AsOtherUser(c.plant));
        EXPECT_EQ(vxos::StagedOutput::CanWrite(target), c.followed);
        EXPECT_EQ(vxtest::RunInChild([&] { return WriteOutput(target, "another user's link"); }).status, c.followed ? 0 : 1);
        EXPECT_TRUE(fs::is_symlink(target));
        EXPECT_EQ(VxReadText(precious), c.followed ? "the private backup" : "the user's own backup");
        EXPECT_FALSE(!c.followed && fs::exists(folder.File("home/new.zcb")));
        EXPECT_EQ(std::distance(fs::directory_iterator(folder.File("home")), {}), 1);
    }
    // This user's own link in the shared folder is followed.
    ASSERT_EQ(::chown(shared.c_str(), 0, 0), 0);
    fs::remove(target);
    fs::create_symlink(precious, target);
    EXPECT_EQ(vxtest::RunInChild([&] { return WriteOutput(target, ""); }).status, 0);
    EXPECT_EQ(VxReadText(precious), "the private backup");

    // Another user's pipe: not opened, though a reader waits at it.
    fs::remove(target);
    ASSERT_TRUE(AsOtherUser([&] { return ::mkfifo(target.c_str(), 0622) == 0; }));
    const int reader = ::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    EXPECT_FALSE(vxos::StagedOutput::CanWrite(target));
    EXPECT_EQ(vxtest::RunInChild([&] { return WriteOutput(target, "a pipe of another user"); }).status, 1);
    char stolen[64];
    EXPECT_LE(::read(reader, stolen, sizeof stolen), 0) << "the other user read the output";
    ::close(reader);
    EXPECT_EQ(std::distance(fs::directory_iterator(shared), {}), 1);
}

// Any user who can read a folder can hold its flock: an output into it
// never waits for that, however long the other user holds it.
TEST_F(SharedFolder, AnotherUsersLockOfTheFolderHoldsNoOutput)
{
    const vxtest::THeldByOtherUser holder([&] {
        const int fd = ::open(shared.c_str(), O_RDONLY | O_DIRECTORY);
        return fd >= 0 && ::flock(fd, LOCK_EX) == 0;
    });
    ASSERT_TRUE(holder.Holds());
    const vxtest::TChildRun run = vxtest::RunInChild([&] { return WriteOutput(shared + "/weekly.zcb", ""); });
    EXPECT_FALSE(run.waitedForALock) << "the output waited for the other user's lock";
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(VxReadText(shared + "/weekly.zcb"), "the private backup");
}

// A pipe named like a staged file of a killed run, another user's or this
// user's own, is no leftover: the sweep of the next output and of the next
// start never opens it, and leaves it. A regular file of this user named
// so, which no run holds, goes.
TEST_F(SharedFolder, ThePipeNamedLikeALeftoverIsNeverOpenedByTheSweep)
{
    const std::string theirs = shared + "/.weekly.zcb.part-AAAAAA", own = shared + "/.weekly.zcb.part-BBBBBB";
    ASSERT_TRUE(AsOtherUser([&] { return ::mkfifo(theirs.c_str(), 0666) == 0; }));
    ASSERT_EQ(::mkfifo(own.c_str(), 0600), 0);
    const std::string killed = folder.Write("shared/.weekly.zcb.part-CCCCCC", "half");
    struct Road {
        const char* name;
        std::function<int()> sweep;
    };
    const Road roads[] = {
        {"the next output", [&] { return WriteOutput(shared + "/weekly.zcb", ""); }},
        {"the next start", [&] { return vxos::ClearStagedLeftoversIn(shared) >= 0 ? 0 : 1; }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        const vxtest::TChildRun run = vxtest::RunInChild(road.sweep, {theirs, own});
        EXPECT_FALSE(run.openedAPipe);
        EXPECT_EQ(run.status, 0);
        EXPECT_TRUE(fs::is_fifo(theirs));
        EXPECT_TRUE(fs::is_fifo(own));
    }
    EXPECT_FALSE(fs::exists(killed));
}

// A list in a shared folder: its hold note (who holds the list) is never
// written through another user's link there, nor read from their pipe,
// which would wait for ever.
TEST_F(SharedFolder, AListsHoldNoteIsNeverAnotherUsersLinkOrPipe)
{
    const std::string linked = shared + "/News.zcl.hold", piped = shared + "/Daily.zcl.hold";
    ASSERT_TRUE(AsOtherUser([&] { return ::symlink(precious.c_str(), linked.c_str()) == 0; }));
    ASSERT_TRUE(AsOtherUser([&] { return ::mkfifo(piped.c_str(), 0666) == 0; }));
    const vxtest::TChildRun run = vxtest::RunInChild(
        [&] {
            const bool refused = vxos::HoldNote(linked, "Close Issue\tjsmith") < 0 &&
                                 vxos::HoldNote(piped, "Close Issue\tjsmith") < 0;
            return refused && !vxos::HeldNoteText(piped) ? 0 : 1;
        },
        {piped});
    EXPECT_FALSE(run.openedAPipe);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(VxReadText(precious), "the user's own backup");
}

// The wait for a lock ends when the run is ended by a signal, and, with a
// limit, when another process has held it that long; the reason says which.
TEST(LockWait, AnEndSignalOrTheLimitEndsTheWaitWithItsReason)
{
    VxTempFolder folder;
    const std::string file = folder.Write("held.lock");
    const int held = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    struct Case {
        const char* name;
        std::chrono::seconds limit;
        bool signalled;
        const char* reason;
    };
    for (const Case& c : {Case {"end signal", vxos::kNoLimit, true, "the run was ended by signal 15."},
                          Case {"limit", std::chrono::seconds(1), false, "another process has held it for 1 seconds."}}) {
        SCOPED_TRACE(c.name);
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
            if (c.signalled)
                std::thread([] {
                    while (!vxtest::WaitsForALock(::getpid()))
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    vxos::NoteEndSignal(SIGTERM);
                }).detach();
            ::_exit(vxos::WaitForLock(fd, c.limit) == c.reason ? 0 : 1);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // A wait that gets the lock holds it.
    ::close(held);
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_EQ(vxos::WaitForLock(fd, std::chrono::seconds(1)), "");
    ::close(fd);
}
