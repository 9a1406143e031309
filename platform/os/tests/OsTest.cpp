// The Linux facilities behind the system helpers, against the real system.
#include "platform/os/Files.h"
#include "platform/os/Links.h"
#include "platform/os/Mounts.h"
#include "platform/os/Paths.h"
#include "platform/os/Processes.h"
#include "platform/os/System.h"
#include "testsupport/VxTempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <chrono>
#include <fstream>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/socket.h>
#include <algorithm>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Makes the file, or cuts an existing one down to the single byte "x". The unnamed stream closes
// at the end of the statement, so the byte is on file before the next line runs.
void Touch(const std::string& path) { std::ofstream(path) << "x"; }

}  // namespace

TEST(ProgramDir, IsTheFolderOfTheRunningExecutable)
{
    // The proof is the test program's own file, which must lie in the folder returned. No closing
    // slash is allowed, so a caller can append "/" and a name.
    const std::string dir = vxos::ProgramDir();
    ASSERT_FALSE(dir.empty());
    EXPECT_NE(dir.back(), '/');
    EXPECT_TRUE(fs::exists(fs::path(dir) / "vx_platform_os_tests"));
}

TEST(ListProcesses, FindsThisProcessByItsProgramName)
{
    std::vector<vxos::ProcessInfo> processes;
    ASSERT_TRUE(vxos::ListProcesses(processes));
    bool found = false;
    // Process id and name must match on one entry: the name alone could be that of a second run of
    // these tests, and the id alone would not prove that the name was read.
    for (const auto& p : processes)
        found = found || (p.pid == getpid() && p.programName == "vx_platform_os_tests");
    EXPECT_TRUE(found);
}

TEST(RunProgram, PassesArgumentsVerbatimWithoutAShell)
{
    // Through a shell the separators and quotes would split the words.
    const std::string tricky = "a b; echo x > /dev/null 'q' $(id)";
    // The program "test" compares its two words and ends with 0 when they are equal, 1 when not.
    // The result 0 therefore shows that each copy of the text arrived whole, as one argument.
    EXPECT_EQ(vxos::RunProgramAndWait({"test", tricky, "=", tricky}), 0);
    EXPECT_EQ(vxos::RunProgramAndWait({"test", "x", "=", "y"}), 1);
    // A program that cannot be found and an empty argument list both give -1, which no exit status
    // of a program that ran to its end can be, as those start at 0.
    EXPECT_EQ(vxos::RunProgramAndWait({"no-such-program-vx"}), -1);
    EXPECT_EQ(vxos::RunProgramAndWait({}), -1);
}

// A started program that ends is collected: no zombie stays in the process
// table once it has exited. (The wait below only bounds a slow machine.)
TEST(StartProgram, LeavesNoZombieBehind)
{
    EXPECT_EQ(vxos::StartProgram({"no-such-program-vx"}), -1);
    const pid_t pid = vxos::StartProgram({"true"});
    ASSERT_GT(pid, 0);
    // A zombie keeps its entry under /proc until its parent collects it. The test never waits for
    // the process itself, so the entry can only go when StartProgram sees to the collecting.
    const std::string entry = "/proc/" + std::to_string(pid);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (fs::exists(entry) && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(fs::exists(entry)) << "the ended program is still in the process table";
}

namespace {

// The descriptors a process holds, each with what it names ("0 -> /dev/pts/1").
std::vector<std::string> DescriptorsOf(pid_t pid)
{
    std::vector<std::string> held;
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
        // With the error code, a link that cannot be read gives an empty target instead of an
        // exception, and the descriptor is still listed and counted.
        std::error_code ec;
        held.push_back(entry.path().filename().string() + " -> " + fs::read_symlink(entry.path(), ec).string());
    }
    // A folder is read in no set order. Sorted as text, the three standard descriptors stand at
    // indexes 0, 1 and 2, where the test below looks for them.
    std::sort(held.begin(), held.end());
    return held;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

}  // namespace

// Whatever this program holds open, marked close-on-exec or not (as the
// database engine and other libraries open their files), stays here: a
// started program holds its standard three and nothing else, and those
// given to it are the ones it gets.
TEST(Spawn, AStartedProgramHoldsOnlyItsStandardDescriptors)
{
    VxTempFolder tmp;
    const std::string listFile = tmp.Path() + "/Weekly.zcl";
    Touch(listFile);
    const int file = ::open(listFile.c_str(), O_RDWR);  // no O_CLOEXEC
    // The socket pair and the pipe are made without close-on-exec too, so a plain fork and exec
    // would hand on all five descriptors opened here.
    int sockets[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
    int output[2];
    ASSERT_EQ(::pipe(output), 0);
    ASSERT_GE(file, 0);

    vxos::SpawnOptions redirected;
    redirected.output = output[1];
    const struct {
        const char* how;
        std::function<pid_t()> start;
        bool outputToPipe;
    } kStarts[] = {
        {"StartProgram", [] { return vxos::StartProgram({"sleep", "30"}); }, false},
        {"Spawn, output to a pipe", [&] { return vxos::Spawn({"sleep", "30"}, redirected); }, true},
    };
    for (const auto& start : kStarts) {
        SCOPED_TRACE(start.how);
        const pid_t pid = start.start();
        ASSERT_GT(pid, 0);
        // Read while "sleep 30" still runs, as an ended process has no descriptors to show. The
        // kill comes before the assertions, so one that fails leaves no sleeper behind.
        const std::vector<std::string> held = DescriptorsOf(pid);
        ::kill(pid, SIGKILL);
        ASSERT_EQ(held.size(), 3u) << Joined(held);
        EXPECT_EQ(held[0].rfind("0 -> ", 0), 0u);
        EXPECT_EQ(held[1].rfind("1 -> ", 0), 0u);
        EXPECT_EQ(held[2].rfind("2 -> ", 0), 0u);
        // Linux names a pipe by its inode, as in "pipe:[1234]", the same text in every process
        // that holds it. Equal texts thus mean the same pipe.
        const std::string ownOutput = fs::read_symlink("/proc/self/fd/" + std::to_string(output[1])).string();
        // Comparing two truths checks both directions: Spawn must have put the pipe on descriptor
        // 1, and StartProgram must not have.
        EXPECT_EQ(held[1] == "1 -> " + ownOutput, start.outputToPipe) << Joined(held);
        // Only the child of Spawn is waited for here; one from StartProgram is collected without
        // the caller, as LeavesNoZombieBehind shows.
        if (start.outputToPipe) ::waitpid(pid, nullptr, 0);
    }
    for (int fd : {file, sockets[0], sockets[1], output[0], output[1]}) ::close(fd);
}

TEST(ReadProgramOutput, GivesTheOutputOfAProgramThatEndsWell)
{
    // The result and the text are judged apart. A program that ends with 3 gives false, yet its
    // "partial" is kept, and "oops" from its standard error is not mixed in.
    const struct {
        std::vector<std::string> args;
        int timeoutMs;
        bool read;
        std::string output;
    } kRuns[] = {
        {{"echo", "a b; $(id)"}, 30000, true, "a b; $(id)\n"},
        {{"sh", "-c", "echo partial; echo oops >&2; exit 3"}, 30000, false, "partial\n"},
        {{"sleep", "30"}, 100, false, ""},  // killed once the time is up
        {{"no-such-program-vx"}, 30000, false, ""},
    };
    for (const auto& run : kRuns) {
        SCOPED_TRACE(run.args[0]);
        // Filled beforehand to show that the old text is dropped in each case, even when no
        // program could be started.
        std::string output = "left over";
        EXPECT_EQ(vxos::ReadProgramOutput(run.args, run.timeoutMs, output), run.read);
        EXPECT_EQ(output, run.output);
    }
}

TEST(Links, TellSymlinksAndFolderLinksAndResolveRelativeTargets)
{
    VxTempFolder tmp;
    const std::string dir = tmp.Path() + "/real";
    fs::create_directory(dir);
    Touch(dir + "/file");
    fs::create_directory_symlink("real", tmp.Path() + "/dirlink");
    fs::create_symlink(dir + "/file", tmp.Path() + "/filelink");

    EXPECT_TRUE(vxos::IsSymlinkToDirectory(tmp.Path() + "/dirlink"));
    EXPECT_FALSE(vxos::IsSymlinkToDirectory(tmp.Path() + "/filelink"));
    EXPECT_TRUE(vxos::IsSymlink(tmp.Path() + "/filelink"));
    EXPECT_FALSE(vxos::IsSymlink(dir));
    // The link holds just "real", which is resolved against the folder the link lies in, not the
    // working folder. A path that is no link gives "".
    EXPECT_EQ(vxos::LinkTarget(tmp.Path() + "/dirlink"), tmp.Path() + "/real");
    EXPECT_EQ(vxos::LinkTarget(tmp.Path() + "/filelink"), dir + "/file");
    EXPECT_EQ(vxos::LinkTarget(dir), "");
}

TEST(Mounts, ParseEscapesAndNameNetworkPathsByTheInnermostMount)
{
    // The mount table writes a space inside a path as the octal escape \040, since spaces part its
    // columns; the parser must turn it back.
    const auto mounts = vxos::ParseMountTable(
        "/dev/sda1 / ext4 rw 0 0\n"
        "//server/share /mnt/office\\040files cifs rw 0 0\n"
        "nas:/export /mnt/nas nfs4 rw 0 0\n"
        "/dev/sdb1 /mnt/nas/local ext4 rw 0 0\n");
    ASSERT_EQ(mounts.size(), 4u);
    EXPECT_EQ(mounts[1].mountPoint, "/mnt/office files");

    struct Case { const char* path; const char* expected; };
    // The mount point is replaced by the share's name and the rest of the path is kept.
    // "/mnt/office filesX" only begins with the same letters and is not below the mount.
    // "/mnt/nas/local" lies inside a network mount but is a local disk itself, so the answer is
    // "".
    const Case cases[] = {
        {"/mnt/office files/lists/a.fdb", "//server/share/lists/a.fdb"},
        {"/mnt/office files", "//server/share"},
        {"/mnt/office filesX/a", ""},
        {"/mnt/nas/lists/b.fdb", "nas:/export/lists/b.fdb"},
        {"/mnt/nas/local/c.fdb", ""},
        {"/home/user/d.fdb", ""},
        {"relative/e.fdb", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vxos::NetworkNameOf(c.path, mounts), c.expected) << c.path;
}

TEST(EnsurePrivateDir, MakesAnOwnFolderAndRefusesALinkInItsPlace)
{
    VxTempFolder tmp;
    const std::string dir = tmp.Path() + "/a/b";
    // Neither "a" nor "a/b" exists yet, so the missing parent must be made as well. The second
    // call below finds the folder there and must succeed too.
    ASSERT_TRUE(vxos::EnsurePrivateDir(dir));
    struct stat st {};
    ASSERT_EQ(stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(vxos::EnsurePrivateDir(dir));
    // An own folder left open to others is closed to them.
    chmod(dir.c_str(), 0755);
    EXPECT_TRUE(vxos::EnsurePrivateDir(dir));
    ASSERT_EQ(stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // The link leads to the very folder accepted above, so the refusal can only come from the link
    // itself.
    fs::create_directory_symlink(dir, tmp.Path() + "/planted");
    EXPECT_FALSE(vxos::EnsurePrivateDir(tmp.Path() + "/planted"));
}

TEST(Files, UniqueFilesAndRenameThatNeverReplaces)
{
    VxTempFolder tmp;
    // The file exists on return, which is what keeps the next call with the same parts from
    // getting the same name.
    const std::string a = vxos::CreateUniqueFile(tmp.Path(), "~", ".tmp");
    const std::string b = vxos::CreateUniqueFile(tmp.Path(), "~", ".tmp");
    ASSERT_FALSE(a.empty());
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.ends_with(".tmp"));
    EXPECT_TRUE(fs::exists(a));

    Touch(tmp.Path() + "/taken");
    // A refused rename must leave the source where it was; the same file then moves to a free
    // name.
    EXPECT_FALSE(vxos::RenameNoReplace(a, tmp.Path() + "/taken"));
    EXPECT_TRUE(fs::exists(a));
    EXPECT_TRUE(vxos::RenameNoReplace(a, tmp.Path() + "/free"));
    EXPECT_FALSE(fs::exists(a));
    EXPECT_TRUE(fs::exists(tmp.Path() + "/free"));
    EXPECT_EQ(vxos::CreateUniqueFile(tmp.Path() + "/missing", "~", ".tmp"), "");

    EXPECT_TRUE(vxos::CanWriteFolder(tmp.Path()));
    EXPECT_FALSE(vxos::CanWriteFolder(tmp.Path() + "/missing"));
    EXPECT_FALSE(vxos::CanWriteFolder(tmp.Path() + "/taken"));  // a file
    // A folder without write rights takes new files from root only.
    const std::string locked = tmp.Path() + "/locked";
    fs::create_directory(locked);
    fs::permissions(locked, fs::perms(0555));
    // Root is not held back by the permission bits, so the expected answer depends on who runs the
    // test.
    EXPECT_EQ(vxos::CanWriteFolder(locked), ::geteuid() == 0);
    fs::permissions(locked, fs::perms(0755));
}

// A note held by another process is read while its holder lives; killed,
// the holder leaves a file that holds nothing, and the next holder takes it.
TEST(Files, ANoteIsHeldWhileItsHolderLivesHoweverItEnds)
{
    VxTempFolder tmp;
    const std::string note = tmp.Path() + "/Weekly.zcl.hold";
    // The child sends one byte once it has tried to take the note. Without it the parent could
    // look before the note is held and fail by chance.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        // The child leaves through _exit or by the signal, so it never returns into the test
        // framework and reports no results of its own.
        const int fd = vxos::HoldNote(note, "Close Issue\tjsmith");
        const char told = fd >= 0 ? 'y' : 'n';
        if (::write(ready[1], &told, 1) != 1) ::_exit(1);
        ::pause();
        ::_exit(0);
    }
    char told = 0;
    ASSERT_EQ(::read(ready[0], &told, 1), 1);
    ASSERT_EQ(told, 'y');
    EXPECT_EQ(vxos::HeldNoteText(note), std::optional<std::string>("Close Issue\tjsmith"));
    // Held by the other process: this one cannot take it.
    EXPECT_EQ(vxos::HoldNote(note, "another"), -1);

    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    // SIGKILL lets the holder run no cleanup, and the wait makes sure it is gone. The file alone
    // is therefore no sign of a hold: it is still there, yet HeldNoteText gives nothing.
    EXPECT_TRUE(fs::exists(note));
    EXPECT_EQ(vxos::HeldNoteText(note), std::nullopt);

    // The leftover file does not stand in the way of a new holder. Release then removes it, so a
    // note given up properly leaves no trace.
    const int fd = vxos::HoldNote(note, "Undo");
    ASSERT_GE(fd, 0);
    EXPECT_EQ(vxos::HeldNoteText(note), std::optional<std::string>("Undo"));
    vxos::ReleaseNote(fd, note);
    EXPECT_FALSE(fs::exists(note));
    EXPECT_EQ(vxos::HeldNoteText(note), std::nullopt);
    EXPECT_EQ(vxos::HoldNote(tmp.Path() + "/missing/x.hold", "Undo"), -1);
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST(System, ResolvesLoopbackAndTellsErrors)
{
    EXPECT_EQ(vxos::FirstIPv4Of("127.0.0.1"), "127.0.0.1");
    EXPECT_EQ(vxos::FirstIPv4Of("localhost"), "127.0.0.1");
    // The top-level name "invalid" is reserved and never resolves, so the failure does not depend
    // on the network.
    EXPECT_EQ(vxos::FirstIPv4Of("no-such-host.invalid"), "");
    EXPECT_EQ(vxos::ErrorText(ENOENT), "No such file or directory");
    EXPECT_FALSE(vxos::IsTraced());
}
