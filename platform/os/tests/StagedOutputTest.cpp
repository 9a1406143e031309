// The staged writer and the output gate against the real file system: an
// output takes its target's place only whole; a failed, dropped or
// refused one leaves the target byte for byte and nothing beside it; a
// device is written in place; an end signal refuses what is not in place
// yet and ends a tool's run with 128 + n. Runs that change the process
// (its signals, its file size limit, its gate) run in a child.
#include "platform/os/OutputGate.h"
#include "platform/os/Signals.h"
#include "platform/os/StagedOutput.h"
#include "platform/os/StandardOutput.h"
#include "base/VxException.h"
#include "testsupport/VxTempFolder.h"
#include "testsupport/VxTestCommands.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

mode_t ModeOf(const std::string& path)
{
    struct stat status {};
    ::stat(path.c_str(), &status);
    return status.st_mode & 07777;
}

// Runs `work` in a child process; its wait status. The child's exit status
// is what `work` returns.
int InChild(const std::function<int()>& work)
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(work());
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

int ExitOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

// Whether process `pid` waits for a file lock it holds itself (/proc/locks
// lists the holder and, after "->", each waiter, by process and inode): a
// wait that can never end, told at once instead of by a time limit.
bool WaitsForItsOwnLock(pid_t pid)
{
    std::ifstream locks("/proc/locks");
    std::set<std::string> held, awaited;
    for (std::string line; std::getline(locks, line);) {
        std::istringstream fields(line);
        std::vector<std::string> word {std::istream_iterator<std::string>(fields), {}};
        const bool waiting = word.size() > 1 && word[1] == "->";
        const std::size_t at = waiting ? 5 : 4;  // the process, then device:inode
        if (word.size() > at + 1 && word[at] == std::to_string(pid))
            (waiting ? awaited : held).insert(word[at + 1]);
    }
    return std::any_of(awaited.begin(), awaited.end(), [&](const std::string& inode) { return held.count(inode) > 0; });
}

// InChild for work that might wait on itself: its wait status, or -1 when
// it waited for its own lock (it is then killed).
int InChildThatMustEnd(const std::function<int()>& work)
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(work());
    for (int status = 0;; std::this_thread::sleep_for(std::chrono::milliseconds(5))) {
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return status;
        if (WaitsForItsOwnLock(pid)) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
    }
}

}  // namespace

TEST(StagedOutput, AWholeOutputTakesItsTargetsPlaceWithTheTargetsMode)
{
    VxTempFolder folder;
    const std::string target = folder.Write("out.txt", "the old bytes");
    ::chmod(target.c_str(), 0640);
    {
        vxos::StagedOutput out(target);
        EXPECT_NE(out.Path(), target);
        EXPECT_EQ(fs::path(out.Path()).parent_path(), fs::path(target).parent_path());
        out.Stream() << "the new ";
        out.Write(std::string("bytes"));
        EXPECT_EQ(VxReadText(target), "the old bytes") << "nothing reaches the target before the commit";
        out.Commit();
    }
    EXPECT_EQ(VxReadText(target), "the new bytes");
    EXPECT_EQ(ModeOf(target), 0640u);
    EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{"out.txt"});

    // A new file takes the umask's mode, a private one its owner's alone.
    const mode_t mask = ::umask(022);
    for (const auto& [name, access, mode] : {std::tuple{"shared.txt", vxos::StagedOutput::Access::AsBefore, 0644u},
                                              std::tuple{"private.zcb", vxos::StagedOutput::Access::Private, 0600u}}) {
        vxos::StagedOutput out(folder.File(name), access);
        out.Write(std::string("x"));
        out.Commit();
        EXPECT_EQ(ModeOf(folder.File(name)), mode) << name;
    }
    ::umask(mask);
}

// A name as long as the folder takes still has its staged file beside it,
// the target's name cut short in it.
TEST(StagedOutput, ATargetWithTheLongestNameIsStagedBesideIt)
{
    VxTempFolder folder;
    const std::string target = folder.Write(std::string(250, 'n') + ".zcb", "old");
    vxos::StagedOutput out(target);
    EXPECT_LE(fs::path(out.Path()).filename().string().size(), 255u);
    out.Write(std::string("new"));
    out.Commit();
    EXPECT_EQ(VxReadText(target), "new");
    EXPECT_EQ(Names(folder.Path()).size(), 1u);
}

// A link stays a link: the file it names is replaced, or made when the
// link is left dangling.
TEST(StagedOutput, ALinkKeepsItselfAndTheFileItNamesIsWritten)
{
    struct Case {
        const char* name;
        const char* names;  // what the link holds; relative to the link's folder unless absolute
        bool exists;
    };
    for (const Case& c : {Case {"to a file", "", true}, Case {"left dangling", "", false},
                          Case {"left dangling, relative", "real/report.pdf", false}}) {
        SCOPED_TRACE(c.name);
        VxTempFolder folder;
        const std::string real = folder.File("real/report.pdf");
        fs::create_directories(folder.File("real"));
        if (c.exists)
            folder.Write("real/report.pdf", "old");
        const std::string link = folder.File("report.pdf");
        fs::create_symlink(*c.names ? std::string(c.names) : real, link);
        vxos::StagedOutput out(link);
        out.Write(std::string("new"));
        out.Commit();
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(VxReadText(real), "new");
        EXPECT_EQ(Names(folder.File("real")), std::vector<std::string>{"report.pdf"});
        EXPECT_EQ(Names(folder.Path()), (std::vector<std::string> {"real", "report.pdf"}));
    }
}

// Whatever ends an output before it is whole, the target keeps its bytes
// and nothing is left beside it; the failure names the target and why.
TEST(StagedOutput, AnOutputThatFailsOrIsDroppedLeavesTheTargetByteForByte)
{
    VxTempFolder folder;
    const std::string target = folder.Write("out/labels.csv", "the old labels");
    const std::string big(1 << 20, 'x');
    struct Case {
        const char* name;
        std::function<int()> run;  // 0 when the output failed as it should
    };
    const Case cases[] = {
        {"dropped", [&] {
             vxos::StagedOutput out(target);
             out.Write(big);
             return 0;
         }},
        {"abandoned", [&] {
             vxos::StagedOutput out(target);
             out.Write(big);
             out.Abandon();
             return out.IsOpen() ? 1 : 0;
         }},
        {"past the file size limit", [&] {
             std::signal(SIGXFSZ, SIG_IGN);
             const rlimit limit {256 * 1024, 256 * 1024};
             ::setrlimit(RLIMIT_FSIZE, &limit);
             try {
                 vxos::StagedOutput out(target);
                 out.Stream() << big;
                 out.Commit();
             } catch (const EVxException& e) {
                 const std::string why = e.what();
                 return why.find(target) != std::string::npos && why.find("File too large") != std::string::npos ? 0 : 2;
             }
             return 1;
         }},
        {"refused after an end signal", [&] {
             vxos::NoteEndSignal(SIGTERM);
             try {
                 vxos::StagedOutput out(target);
                 out.Write(big);
                 out.Commit();
             } catch (const EVxException& e) {
                 const std::string why = e.what();
                 return why.find("the run was ended by signal 15") != std::string::npos ? 0 : 2;
             }
             return 1;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ExitOf(InChild(c.run)), 0);
        EXPECT_EQ(VxReadText(target), "the old labels");
        EXPECT_EQ(Names(folder.File("out")), std::vector<std::string>{"labels.csv"});
    }
}

// Outputs put in place together: all of them and the stale files' removal,
// or, when one fails, none of it.
TEST(StagedOutput, OutputsPutTogetherTakeTheirPlacesAllOrNone)
{
    VxTempFolder folder;
    const std::string a = folder.Write("run/a.txt", "old a"), b = folder.Write("run/b.txt", "old b");
    const std::string stale = folder.Write("run/stale.txt", "old stale");
    auto putTogether = [&] {
        vxos::StagedOutput first(a), second(b);
        first.Write(std::string("new a"));
        second.Write(std::string("new b"));
        vxos::StagedOutput::PutTogether({&first, &second}, {stale});
    };
    EXPECT_EQ(ExitOf(InChild([&] {
                  vxos::NoteEndSignal(SIGHUP);
                  try {
                      putTogether();
                  } catch (const EVxException&) {
                      return 0;
                  }
                  return 1;
              })),
              0);
    EXPECT_EQ(VxReadText(a), "old a");
    EXPECT_EQ(VxReadText(b), "old b");
    EXPECT_EQ(VxReadText(stale), "old stale");
    EXPECT_EQ(Names(folder.File("run")), (std::vector<std::string> {"a.txt", "b.txt", "stale.txt"}));
    putTogether();
    EXPECT_EQ(VxReadText(a), "new a");
    EXPECT_EQ(VxReadText(b), "new b");
    EXPECT_EQ(Names(folder.File("run")), (std::vector<std::string> {"a.txt", "b.txt"}));
}

// A run's new files are named by their absolute names, its stale ones as
// the caller gave them: however a folder is named, it is locked once, and
// the run never waits for itself.
TEST(StagedOutput, AFolderNamedTwiceIsLockedOnceAndTheRunEnds)
{
    struct Case {
        const char* name;
        const char* stale;  // the stale file's name, from the run's working folder
    };
    for (const Case& c : {Case {"relative", "run/stale.txt"}, Case {"bare name", "stale.txt"},
                          Case {"through a link", "link/stale.txt"}, Case {"with dots", "run/../run/./stale.txt"}}) {
        SCOPED_TRACE(c.name);
        VxTempFolder folder;
        const std::string a = folder.Write("run/a.txt", "old a");
        folder.Write("run/stale.txt", "old stale");
        fs::create_symlink(folder.File("run"), folder.File("link"));
        const std::string working = std::string(c.stale) == "stale.txt" ? folder.File("run") : folder.Path();
        const int status = InChildThatMustEnd([&] {
            if (::chdir(working.c_str()) != 0)
                return 3;
            vxos::StagedOutput first(a);
            first.Write(std::string("new a"));
            vxos::StagedOutput::PutTogether({&first}, {c.stale});
            return 0;
        });
        ASSERT_NE(status, -1) << "the run waits for its own lock of the folder";
        EXPECT_EQ(ExitOf(status), 0);
        EXPECT_EQ(VxReadText(a), "new a");
        EXPECT_EQ(Names(folder.File("run")), std::vector<std::string>{"a.txt"});
    }
}

// A device or a pipe is no file to replace: written in place, its node
// kept, and a write that fails fails the output.
TEST(StagedOutput, ADeviceOrAPipeIsWrittenInPlaceAndItsWriteErrorFails)
{
    {
        vxos::StagedOutput out("/dev/full");
        EXPECT_TRUE(out.InPlace());
        out.Write(std::string("x"));
        try {
            out.Commit();
            ADD_FAILURE() << "a write to /dev/full succeeded";
        } catch (const EVxException& e) {
            EXPECT_NE(std::string(e.what()).find("No space left on device"), std::string::npos) << e.what();
        }
    }
    VxTempFolder folder;
    const std::string fifo = folder.File("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string read;
    std::thread reader([&] { read = VxReadText(fifo); });
    {
        vxos::StagedOutput out(fifo);
        out.Write(std::string("through the pipe"));
        out.Commit();
    }
    reader.join();
    EXPECT_EQ(read, "through the pipe");
    EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{"pipe"});
}

// A pipe is opened once, for the real write: asking whether it can be
// written opens nothing (an open and a close would end its reader with
// nothing, and an open waits for a reader), and a reader that leaves
// early fails the write with its reason instead of ending the process.
TEST(StagedOutput, APipeIsOpenedOnceAndAReaderThatLeftFailsTheWrite)
{
    VxTempFolder folder;
    const std::string fifo = folder.File("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    EXPECT_TRUE(vxos::StagedOutput::CanWrite(fifo));
    pollfd seen {reader, POLLIN, 0};
    EXPECT_EQ(::poll(&seen, 1, 0), 0) << "a writer came and went: the reader would end with nothing";
    // The child opens the pipe while its copy of the reader holds it open,
    // then both readers leave.
    const pid_t pid = ::fork();
    if (pid == 0) {
        vxos::FailWritesWithoutSignals();
        vxos::StagedOutput out(fifo);
        ::close(reader);
        try {
            out.Write(std::string(1 << 20, 'x'));
            out.Commit();
        } catch (const EVxException& e) {
            const std::string why = e.what();
            ::_exit(why.find(fifo) != std::string::npos && why.find("Broken pipe") != std::string::npos ? 0 : 2);
        }
        ::_exit(1);
    }
    ::close(reader);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_EQ(ExitOf(status), 0) << (WIFSIGNALED(status) ? "ended by signal " + std::to_string(WTERMSIG(status)) : "");
}

// The header page a list's file begins with (page type 1, page size
// 8192, on-disk structure 12 with the Firebird flag), then the rest of it.
std::string ListBytes()
{
    std::string page(1024, '\0');
    page[0] = 1;
    page[17] = 0x20;
    page[18] = 0x0C;
    page[19] = static_cast<char>(0x80);
    return page + "the subscribers";
}

// Whether the output to `name` is refused as a list before anything is
// written.
::testing::AssertionResult RefusedAsAList(const std::string& name)
{
    if (vxos::StagedOutput::CanWrite(name))
        return ::testing::AssertionFailure() << "it can be written";
    try {
        vxos::StagedOutput out(name);
        out.Write(std::string("a report"));
        out.Commit();
    } catch (const EVxException& e) {
        if (std::string(e.what()).find("it is a list (a Firebird database)") != std::string::npos)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << e.what();
    }
    return ::testing::AssertionFailure() << "it was written";
}

// No output lands on a list, whatever name reaches it: the output is
// refused before anything is written, the list stays byte for byte and
// nothing is left beside it. What the file is decides, not its name: a
// text named like a list is replaced as any file.
TEST(StagedOutput, AListIsNoTargetByWhateverNameReachesIt)
{
    VxTempFolder folder;
    const std::string list = folder.Write("lists/News.zcl", ListBytes());
    fs::create_directories(folder.File("out"));
    fs::create_symlink(list, folder.File("out/news.pdf"));
    fs::create_hard_link(list, folder.File("out/news-copy.csv"));
    const int open = ::open(list.c_str(), O_RDWR | O_CLOEXEC);
    std::vector<std::string> names = {list, folder.File("out/../lists/News.zcl"), folder.File("out/news.pdf"),
                                      folder.File("out/news-copy.csv"), "/proc/self/fd/" + std::to_string(open)};
    fs::create_directories(folder.File("mounted"));
    const bool mounted = ::mount(folder.File("lists").c_str(), folder.File("mounted").c_str(), nullptr, MS_BIND, nullptr) == 0;
    if (mounted)
        names.push_back(folder.File("mounted/News.zcl"));
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(RefusedAsAList(name));
        EXPECT_EQ(VxReadText(list), ListBytes());
    }
    if (mounted)
        ::umount2(folder.File("mounted").c_str(), MNT_DETACH);
    ::close(open);
    EXPECT_EQ(Names(folder.File("lists")), std::vector<std::string> {"News.zcl"});
    EXPECT_EQ(Names(folder.File("out")), (std::vector<std::string> {"news-copy.csv", "news.pdf"}));

    const std::string notes = folder.Write("lists/Notes.zcl", "notes, not a list");
    vxos::StagedOutput out(notes);
    out.Write(std::string("a report"));
    out.Commit();
    EXPECT_EQ(VxReadText(notes), "a report");
}

// A list that comes while an output is written, in the target's place or
// among the files an earlier run left, is not replaced nor removed: the
// run puts nothing in place.
TEST(StagedOutput, AListThatComesMeanwhileIsNeitherReplacedNorRemoved)
{
    VxTempFolder folder;
    const std::string target = folder.Write("run/report.pdf", "the previous report");
    const std::string other = folder.Write("run/other.txt", "old other");
    const std::string list = folder.Write("lists/News.zcl", ListBytes());
    struct Case {
        const char* name;
        std::string listAt;  // where the list comes
    };
    for (const Case& c : {Case {"in the target's place", target}, Case {"where an earlier run left a file",
                                                                       folder.File("run/stale.txt")}}) {
        SCOPED_TRACE(c.name);
        vxos::StagedOutput report(target), second(other);
        report.Write(std::string("a new report"));
        second.Write(std::string("new other"));
        const std::string before = VxReadText(c.listAt);
        fs::copy_file(list, c.listAt, fs::copy_options::overwrite_existing);
        try {
            vxos::StagedOutput::PutTogether({&report, &second}, {folder.File("run/stale.txt")});
            ADD_FAILURE() << "the outputs were put in place";
        } catch (const EVxException& e) {
            EXPECT_NE(std::string(e.what()).find("it is a list (a Firebird database)"), std::string::npos) << e.what();
        }
        EXPECT_EQ(VxReadText(c.listAt), ListBytes());
        EXPECT_EQ(VxReadText(other), "old other");
        if (before.empty())
            fs::remove(c.listAt);
        else
            folder.Write("run/report.pdf", before);
        EXPECT_EQ(Names(folder.File("run")), (std::vector<std::string> {"other.txt", "report.pdf"}));
    }
}

// An output named /dev/stdout goes to the standard output, also where a
// tool set it aside so that descriptor 1 carries standard error; the
// standard error is never an output, by its name or its file's; a pipe
// the shell names (/dev/fd/N) is written in place.
TEST(StagedOutput, TheStandardOutputByNameIsWrittenThereAndTheStandardErrorNever)
{
    VxTempFolder folder;
    const std::string out = folder.File("out.txt"), log = folder.Write("my.log", "the log before\n");
    int pipe[2];
    ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
    const int status = InChild([&] {
        ::dup2(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644), STDOUT_FILENO);
        ::dup2(::open(log.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC), STDERR_FILENO);
        vxos::StandardOutputAside();
        for (const std::string& name : {std::string("/dev/stderr"), std::string("/proc/self/fd/2"), log}) {
            try {
                vxos::StagedOutput refused(name);
                return 1;
            } catch (const EVxException& e) {
                if (std::string(e.what()).find("it is the standard error") == std::string::npos)
                    return 2;
            }
        }
        for (const auto& [name, text] : {std::pair {std::string("/dev/stdout"), "the job\n"},
                                         std::pair {"/dev/fd/" + std::to_string(pipe[1]), "through the pipe"}}) {
            vxos::StagedOutput written(name);
            if (!written.InPlace())
                return 3;
            written.Write(std::string(text));
            written.Commit();
        }
        return 0;
    });
    ::close(pipe[1]);
    char piped[64] = {};
    const ssize_t got = ::read(pipe[0], piped, sizeof piped - 1);
    ::close(pipe[0]);
    EXPECT_EQ(ExitOf(status), 0);
    EXPECT_EQ(VxReadText(out), "the job\n");
    EXPECT_EQ(VxReadText(log), "the log before\n");
    EXPECT_EQ(std::string(piped, got > 0 ? static_cast<std::size_t>(got) : 0), "through the pipe");
}

// A run killed outright leaves its staged file; the next output to the
// same target removes it, but never the file of a run still alive.
TEST(StagedOutput, TheNextOutputClearsAKilledRunsFileButNotALiveOnes)
{
    VxTempFolder folder;
    const std::string target = folder.Write("out.txt", "old");
    const std::string dead = folder.Write(".out.txt.part-AAAAAA", "half"), live = folder.Write(".out.txt.part-BBBBBB", "half");
    const int held = ::open(live.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    // The lock is another process's: a child holds it over its own open file.
    const int status = InChild([&] {
        vxos::StagedOutput out(target);
        out.Write(std::string("new"));
        out.Commit();
        return 0;
    });
    ::close(held);
    EXPECT_EQ(ExitOf(status), 0);
    EXPECT_EQ(VxReadText(target), "new");
    EXPECT_FALSE(fs::exists(dead));
    EXPECT_TRUE(fs::exists(live));
}

// The program notes the folder of every staged file so its next start
// clears what a killed run left there: the folder is told before the file
// exists, so no kill falls between the two.
TEST(StagedOutput, TheFolderIsToldBeforeTheStagedFileIsMade)
{
    VxTempFolder folder;
    const int status = InChild([&] {
        std::vector<std::string> told;
        bool fileFirst = false;
        vxos::SetStagedFolderObserver([&](const std::string& where) {
            told.push_back(where);
            fileFirst = fileFirst || !Names(where).empty();
        });
        vxos::StagedOutput out(folder.Path() + "/out.txt");
        if (told != std::vector<std::string> {folder.Path()})
            return 1;
        return fileFirst ? 2 : 0;
    });
    EXPECT_EQ(ExitOf(status), 0);
}

// A private output has no name anywhere: it is read back whole.
TEST(StagedOutput, AnUnnamedOutputLeavesNoNameAndReadsBackWhole)
{
    VxTempFolder folder;
    const int status = InChild([&] {
        ::setenv("TMPDIR", folder.Path().c_str(), 1);
        vxos::StagedOutput job {vxos::StagedOutput::Unnamed {}};
        job.Stream() << "a whole job";
        if (!Names(folder.Path()).empty())
            return 1;
        char bytes[64] = {};
        return ::read(job.ReadBack(), bytes, sizeof bytes) == 11 && std::string(bytes) == "a whole job" ? 0 : 2;
    });
    EXPECT_EQ(ExitOf(status), 0);
    EXPECT_TRUE(Names(folder.Path()).empty());
}

// Run only as a child of the test below, a process of its own (a run's
// gate counts what the process put in place): a tool's run that writes
// VX_GATE_TARGET, puts it in place when VX_GATE_COMMIT says so, then is
// sent SIGTERM.
TEST(OutputGateChild, DISABLED_WritesAndIsEnded)
{
    vxos::EndRunOnEndSignals();
    vxos::StagedOutput out(std::getenv("VX_GATE_TARGET"));
    out.Write(std::string("new"));
    if (std::getenv("VX_GATE_COMMIT"))
        out.Commit();
    ::kill(::getpid(), SIGTERM);
    // The watcher ends the run, or, the output in place, notes the signal.
    while (vxos::NotedEndSignal() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ::_exit(vxos::ExitStatusOfRun(0));
}

// A tool's end signal before any output is in place ends the run at once
// with 128 + n, its staged files gone; after one is in place the run goes
// on to its end and its own status.
TEST(OutputGate, AToolsEndSignalEndsTheRunUnlessItsOutputIsInPlace)
{
    VxTempFolder folder;
    const std::string target = folder.Write("out.txt", "old");
    for (const bool commit : {false, true}) {
        SCOPED_TRACE(commit ? "after its output is in place" : "before");
        const int status = InChild([&] {
            ::setenv("VX_GATE_TARGET", target.c_str(), 1);
            if (commit)
                ::setenv("VX_GATE_COMMIT", "1", 1);
            ::execl("/proc/self/exe", "vx_platform_os_tests", "--gtest_filter=OutputGateChild.DISABLED_WritesAndIsEnded",
                    "--gtest_also_run_disabled_tests", nullptr);
            return 127;
        });
        EXPECT_EQ(ExitOf(status), commit ? 0 : 128 + SIGTERM);
        EXPECT_EQ(VxReadText(target), commit ? "new" : "old");
        EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{"out.txt"});
    }
    EXPECT_EQ(ExitOf(InChild([] {
                  vxos::NoteEndSignal(SIGHUP);
                  return vxos::ExitStatusOfRun(1);
              })),
              128 + SIGHUP);
}

// Run only as a child of the test below: a run that, like the program,
// only notes its first end signal; it writes VX_GATE_TARGET and is sent
// two signals.
TEST(OutputGateChild, DISABLED_WritesAndIsEndedTwice)
{
    vxos::RouteEndSignals([](int signal) { vxos::NoteEndSignal(signal); });
    vxos::StagedOutput out(std::getenv("VX_GATE_TARGET"));
    out.Write(std::string("new"));
    ::kill(::getpid(), SIGTERM);
    while (vxos::NotedEndSignal() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ::kill(::getpid(), SIGINT);
    for (;;)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// A second end signal ends the run at once, and takes its staged files
// with it: nothing is left beside the target.
TEST(OutputGate, ASecondSignalEndsTheRunAndLeavesNothingBeside)
{
    VxTempFolder folder;
    const std::string target = folder.Write("out.txt", "old");
    const int status = InChild([&] {
        ::setenv("VX_GATE_TARGET", target.c_str(), 1);
        ::execl("/proc/self/exe", "vx_platform_os_tests", "--gtest_filter=OutputGateChild.DISABLED_WritesAndIsEndedTwice",
                "--gtest_also_run_disabled_tests", nullptr);
        return 127;
    });
    EXPECT_EQ(ExitOf(status), 128 + SIGINT);
    EXPECT_EQ(VxReadText(target), "old");
    EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{"out.txt"});
}

// Run only as a child of the test below: a tool's run whose hand-over (a
// job sent to a queue) is under way when an end signal comes. Exits 0 when
// the signal stopped the hand-over instead of ending the run, and a later
// hand-over is refused.
TEST(OutputGateChild, DISABLED_HandsOverAndIsEnded)
{
    vxos::EndRunOnEndSignals();
    std::atomic<bool> stopped {false};
    try {
        vxos::HandOver(
            "The job",
            [&] {
                ::kill(::getpid(), SIGTERM);
                while (!stopped)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                throw EVxException("the send was cut short");
            },
            [&] { stopped = true; });
    } catch (const EVxException&) {
    }
    std::string refusal;
    try {
        vxos::HandOver("The next job", [] {}, [] {});
    } catch (const EVxException& e) {
        refusal = e.what();
    }
    ::_exit(vxos::NotedEndSignal() == SIGTERM &&
                    refusal == "The next job was not sent: the run was ended by signal 15."
                ? 0
                : 1);
}

// An end signal during a hand-over is answered at once: the send is
// stopped and the run goes on to say how it ended; nothing is sent after.
TEST(OutputGate, AnEndSignalStopsAHandOverUnderWay)
{
    const int status = InChild([] {
        ::execl("/proc/self/exe", "vx_platform_os_tests", "--gtest_filter=OutputGateChild.DISABLED_HandsOverAndIsEnded",
                "--gtest_also_run_disabled_tests", nullptr);
        return 127;
    });
    EXPECT_EQ(ExitOf(status), 0) << "128 + 15: the signal ended the run before the send could say how it went";
}
