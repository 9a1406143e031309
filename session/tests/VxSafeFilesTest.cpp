// The program's note of the folders where killed runs may have left files,
// and the sweep of those files at the next start, with another user in the
// temporary folder every user shares: nothing that user puts there (a link,
// a pipe at the note's old name, files named like the program's) is
// written, opened or removed; the note still leads the next start to a
// killed run's leftovers. Each run is a process of its own.
#include "session/backup/VxSafeFiles.h"
#include "testsupport/VxOtherUser.h"
#include "testsupport/VxTempFolder.h"
#include "testsupport/VxTestCommands.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class SharedTemporaryFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!vxtest::CanActAsOtherUser())
            GTEST_SKIP() << vxtest::kNeedsRoot;
        shared = vxtest::MakeSharedFolder(folder.File("tmp"));
        ASSERT_FALSE(shared.empty());
        precious = folder.Write("home/precious.txt", "the user's own file");
    }

    // A run of the program in a process of its own, its temporary folder
    // the shared one; 0 when `work` returned.
    vxtest::TChildRun Run(const std::function<void()>& work, const std::vector<std::string>& pipes = {}) const
    {
        return vxtest::RunInChild(
            [&] {
                ::setenv("TMPDIR", shared.c_str(), 1);
                ::setenv("XDG_STATE_HOME", folder.File("home/state").c_str(), 1);
                work();
                return 0;
            },
            pipes);
    }

    VxTempFolder folder;
    std::string shared, precious;
};

}  // namespace

TEST_F(SharedTemporaryFolder, AnotherUsersLinkOrPipeAtTheNotesNameIsNeitherWrittenNorOpened)
{
    const std::string oldName = shared + "/VextorialRoriravidev-temporary-folders.txt";
    const std::string out = folder.File("home/out");
    fs::create_directories(out);
    const auto noteAndStart = [&] {
        NoteTemporaryFolder(out);
        RemoveLeftoversOfEndedRuns({});
    };
    ASSERT_EQ(vxtest::AsOtherUser([&] { return ::symlink(precious.c_str(), oldName.c_str()); }), 0);
    vxtest::TChildRun run = Run(noteAndStart);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(VxReadText(precious), "the user's own file");
    EXPECT_TRUE(fs::is_symlink(oldName));

    fs::remove(oldName);
    ASSERT_EQ(vxtest::AsOtherUser([&] { return ::mkfifo(oldName.c_str(), 0666); }), 0);
    run = Run(noteAndStart, {oldName});
    EXPECT_FALSE(run.openedAPipe) << "a start opened the other user's pipe";
    EXPECT_EQ(run.status, 0);
}

// A killed run's staged file beside its target goes at the next start,
// found by the note; files named like the program's in a shared folder it
// writes to, which another user made, stay.
TEST_F(SharedTemporaryFolder, TheNextStartClearsAKilledRunsFilesButNoOtherUsers)
{
    const std::string out = folder.File("home/out");
    const std::string killed = folder.Write("home/out/.weekly.zcb.part-AAAAAA", "half");
    const std::string dead = "~999999999-0123456789abcdef";  // a process that ended
    const std::string theirs = shared + "/." + "weekly.zcb." + dead + ".part";
    const std::string theirStaged = shared + "/.weekly.zcb.part-BBBBBB";
    ASSERT_EQ(vxtest::AsOtherUser([&] {
                  std::ofstream(theirs) << "theirs\n";
                  std::ofstream(theirStaged) << "theirs\n";
                  return fs::exists(theirs) && fs::exists(theirStaged) ? 0 : 1;
              }),
              0);
    EXPECT_EQ(Run([&] {
                  NoteTemporaryFolder(out);
                  NoteTemporaryFolder(shared);
              }).status,
              0);
    EXPECT_EQ(Run([] { RemoveLeftoversOfEndedRuns({}); }).status, 0);
    EXPECT_FALSE(fs::exists(killed));
    EXPECT_EQ(VxReadText(theirs), "theirs\n");
    EXPECT_EQ(VxReadText(theirStaged), "theirs\n");
}
