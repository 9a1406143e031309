// Where an output may land, through the real program and tools: an output
// named as a list (by its name, another path, a link, a hard link, a bind
// mount) is refused with the reason and the list keeps its rows; an output
// named /dev/stdout goes to the standard output, and the standard error's
// file is never written as one; pipes named by a path are written in
// place; a tool started without its standard output still works and
// answers its end signal; no job says "SUCCESS." before its bytes reached
// their output; two runs into one folder leave the files of one of them;
// split label files reach the print queue.
#include "platform/os/StagedOutput.h"
#include "session/tests/SessionListSupport.h"
#include "shell/dialogs/VxListExport.h"
#include "shell/tests/OutputTestSupport.h"
#include "shell/tests/ProgramRunSupport.h"
#include "testsupport/PrivateCups.h"
#include "testsupport/VxOtherUser.h"
#include "tools/make-sample-list/SampleList.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace shelltest;

namespace {

const std::string kBin = VX_PROGRAM_DIR;
const std::string kPrintJob = kBin + "/print-job", kPresortRun = kBin + "/presort-run";
const std::string kRawDriver = "Plain Text Report Output";

// What the reason of a refused list says.
const std::string kListRefused = "it is a list (a Firebird database), which no output replaces";

int Subscribers(const std::string& list)
{
    return std::stoi(sessiontest::Column(list, "select count(*) from TBL_ADDRESS").at(0));
}

ino_t InodeOf(const std::string& path)
{
    struct stat status {};
    ::stat(path.c_str(), &status);
    return status.st_ino;
}

// The files of a folder, by name, with their bytes.
std::map<std::string, std::string> FilesIn(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] = ReadFile(entry.path());
    return files;
}

// The list export of the program, run in this process as the program runs
// it; its status (1 when it failed), its reason in `said`.
int ExportList(const std::string& list, const std::string& file, std::string& said)
{
    sessiontest::ListModules modules;
    try {
        modules.list.OpenList(list);
        TCsvExportWriter writer(file);
        TListExport run(modules.list);
        struct : IExportProgress {
            void Task(const std::string&, int) override {}
            void Line(const std::string&) override {}
            bool RowFailed(const std::string&) override { return false; }
        } progress;
        run.Run(writer, progress);
    } catch (const std::exception& e) {
        said = e.what();
        return 1;
    }
    return 0;
}

// A folder mounted again at `at` (a bind mount) while it lives.
struct TBindMount {
    TBindMount(const std::string& folder, const std::string& at)
        : at(at), made(::mount(folder.c_str(), at.c_str(), nullptr, MS_BIND, nullptr) == 0)
    {
    }
    ~TBindMount()
    {
        if (made)
            ::umount2(at.c_str(), MNT_DETACH);
    }
    std::string at;
    bool made;
};

// A tool run through bash: `script` gets the tool as $0 and `arguments`
// as "$@", and starts it as a shell user would (redirections, pipes,
// process substitution); its standard output goes to `out`.
pid_t StartInShell(TProgramRuns& runs, const std::string& tool, const std::string& script,
                   const std::vector<std::string>& arguments, const std::string& out)
{
    return runs.Start(arguments, {"/bin/bash", "-c", script}, tool, out);
}

}  // namespace

// A list is no output's target, open or not, by whatever name reaches it:
// print-report and backup-to (which hold the list open), print-job (which
// does not) and the list export are refused with the reason before they
// write, and the list opens with its rows, the same file as before.
TEST(OutputTargets, AnOutputNamedAsAListIsRefusedAndTheListKeepsItsRows)
{
    TempHome home;
    TProgramRuns runs {home};
    runs.SetRunMode("Burn Test");
    const std::string list = home / "lists/News.zcl";
    fs::create_directories(home / "lists");
    TSampleListOptions options;
    options.ListFile = list;
    options.TemplateFile = ProgramFile("listmeta.zcb");
    options.Count = 300;
    MakeSampleList(options);
    const int rows = Subscribers(list);
    ASSERT_EQ(rows, 300);
    const ino_t inode = InodeOf(list);
    const std::string job = home.Write("job.xml", LongReportJob(100));
    fs::create_directories(home / "out");
    fs::create_symlink(list, home / "out/news-link.pdf");
    fs::create_hard_link(list, home / "out/news-copy.pdf");
    // Names of the list as the runs see them, from the home folder.
    std::vector<std::string> names = {"lists/News.zcl", "out/../lists/News.zcl", "out/news-link.pdf",
                                      "out/news-copy.pdf"};
    fs::create_directories(home / "mounted");
    const TBindMount mounted(home / "lists", home / "mounted");
    if (mounted.made)
        names.push_back("mounted/News.zcl");
    else
        std::cout << "the bind mount was left out (it needs root)" << std::endl;
    struct Road {
        const char* name;
        std::function<TEnded(const std::string& target, std::string& said)> run;
    };
    const Road roads[] = {
        {"print-report", [&](const std::string& target, std::string&) {
             return runs.Run({"print-report", list, "02", "file:" + target});
         }},
        {"backup-to", [&](const std::string& target, std::string&) { return runs.Run({"backup-to", list, target}); }},
        {"print-job", [&](const std::string& target, std::string&) {
             return runs.Wait(runs.Start({"--driver", kRawDriver, "--output", target, job}, {}, kPrintJob));
         }},
        {"export", [&](const std::string& target, std::string& said) {
             return TEnded {true, ExportList(list, home / target, said), ""};
         }},
    };
    for (const Road& road : roads) {
        for (const std::string& name : names) {
            SCOPED_TRACE(std::string(road.name) + " to " + name);
            ::truncate((home / "stderr.txt").c_str(), 0);
            ::truncate((home / "lists/News.log").c_str(), 0);
            std::string said;
            const TEnded ended = road.run(name, said);
            said += runs.Stderr() + ReadFile(home / "lists/News.log");
            EXPECT_TRUE(ended.ended && ended.status != 0) << ended.status << "\n" << said;
            EXPECT_NE(said.find(kListRefused), std::string::npos) << said;
            EXPECT_EQ(Subscribers(list), rows);
            EXPECT_EQ(InodeOf(list), inode);
            EXPECT_TRUE(StagedIn(home / "lists").empty() && StagedIn(home / "out").empty());
        }
    }
}

// /dev/stdout is the standard output, though print-job sets it aside from
// the library's notes; the standard error (by its name or its file's) is
// never an output: `print-job --output /dev/stdout job > out 2>> my.log`
// puts the job and its result lines in out, and my.log keeps its lines.
TEST(OutputTargets, DevStdoutIsTheStandardOutputAndTheStandardErrorKeepsItsFile)
{
    TempHome home;
    TProgramRuns runs {home};
    const std::string report = home.Write("report.xml", LongReportJob(20));
    const std::string labels = home.Write("labels.xml", SectionLabelJob(20, {"1"}));
    const std::string myLog = home / "stderr.txt";  // where the runs' standard error is appended
    const auto run = [&](const std::vector<std::string>& arguments) {
        fs::remove(home / "out.txt");
        std::ofstream(myLog, std::ios::binary) << "the log before\n";
        return runs.Wait(runs.Start(arguments, {}, kPrintJob, home / "out.txt"));
    };
    // What a run to a file writes there and on its standard output.
    const auto reference = [&](const std::string& driver, const std::string& job) {
        const TEnded ended = run({"--driver", driver, "--output", home / "reference", job});
        EXPECT_EQ(ended.status, 0) << ReadFile(myLog);
        return ReadFile(home / "reference") + ReadFile(home / "out.txt");
    };
    const std::string rawOutput = reference(kRawDriver, report), csvOutput = reference("CSV", labels);
    struct Case {
        const char* name;
        std::string driver, job, output;
        std::string standardOutput;  // empty: refused
    };
    const Case cases[] = {
        {"raw bytes to /dev/stdout", kRawDriver, report, "/dev/stdout", rawOutput},
        {"label file to /proc/self/fd/1", "CSV", labels, "/proc/self/fd/1", csvOutput},
        {"raw bytes to /dev/stderr", kRawDriver, report, "/dev/stderr", ""},
        {"label file to /dev/fd/2", "CSV", labels, "/dev/fd/2", ""},
        {"raw bytes to the standard error's file", kRawDriver, report, myLog, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TEnded ended = run({"--driver", c.driver, "--output", c.output, c.job});
        const std::string log = ReadFile(myLog);
        EXPECT_EQ(log.rfind("the log before\n", 0), 0u) << log;
        if (c.standardOutput.empty()) {
            EXPECT_TRUE(ended.ended && ended.status != 0) << ended.status;
            EXPECT_NE((log + ReadFile(home / "out.txt")).find("it is the standard error"), std::string::npos) << log;
        } else {
            EXPECT_EQ(ended.status, 0) << log;
            EXPECT_EQ(ReadFile(home / "out.txt"), c.standardOutput);
        }
    }
}

// A pipe named by a path is written in place: presort-run's dump and
// print-job's output into `>(cat)` and into `/dev/stdout | cat` arrive
// whole, as a file would hold them.
TEST(OutputTargets, APipeNamedByAPathIsWrittenInPlace)
{
    TempHome home;
    TProgramRuns runs {home};
    const std::string tables = home / "tables";
    ASSERT_EQ(runs.Wait(runs.Start({tables, "300", "2000"}, {}, kBin + "/make-postal-tables")).status, 0);
    const std::vector<std::string> sort = {"--tables",    tables, "--options", tables + "/mailing.options", "--addresses",
                                           tables + "/mailing.addresses", "--now", "07/15/2026 09:30:00"};
    const std::string job = home.Write("job.xml", LongReportJob(3000));
    const std::vector<std::string> print = {"--driver", kRawDriver, job};
    const auto with = [](std::vector<std::string> arguments, const std::vector<std::string>& more) {
        arguments.insert(arguments.end(), more.begin(), more.end());
        return arguments;
    };
    ASSERT_EQ(runs.Wait(runs.Start(with(sort, {"--dump", home / "dump"}), {}, kPresortRun)).status, 0) << runs.Stderr();
    const std::string dump = ReadFile(home / "dump");
    ASSERT_GT(dump.size(), 100000u);
    ASSERT_EQ(runs.Wait(runs.Start(with(print, {"--output", home / "printed"}), {}, kPrintJob, home / "lines")).status, 0);
    const std::string printed = ReadFile(home / "printed"), lines = ReadFile(home / "lines");
    const std::string substituted = R"("$0" "$@" >(cat > piped); status=$?; wait $!; exit $status)";
    const std::string piped = R"("$0" "$@" /dev/stdout | cat > piped; exit ${PIPESTATUS[0]})";
    struct Case {
        const char* name;
        std::string tool, script;
        std::vector<std::string> arguments;
        std::string expected;  // what reaches the pipe
    };
    const Case cases[] = {
        {"presort-run --dump >(cat)", kPresortRun, substituted, with(sort, {"--dump"}), dump},
        {"presort-run --dump /dev/stdout | cat", kPresortRun, piped, with(sort, {"--dump"}), dump},
        {"print-job --output >(cat)", kPrintJob, substituted, with(print, {"--output"}), printed},
        {"print-job --output /dev/stdout | cat", kPrintJob, piped, with(print, {"--output"}), printed + lines},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(home / "piped");
        ::truncate((home / "stderr.txt").c_str(), 0);
        const TEnded ended = runs.Wait(StartInShell(runs, c.tool, c.script, c.arguments, home / "out.txt"));
        EXPECT_EQ(ended.status, 0) << runs.Stderr();
        EXPECT_TRUE(ReadFile(home / "piped") == c.expected) << ReadFile(home / "piped").size() << " bytes, not "
                                                            << c.expected.size() << "\n" << runs.Stderr();
    }
}

// A tool started without its standard output (`>&-`) gets /dev/null
// there: it writes its output, and an end signal still ends it at once,
// its output as it was. (Else its first descriptor, the signal watcher's,
// would take the number and be lost to it.)
TEST(OutputTargets, AToolStartedWithoutItsStandardOutputWorksAndAnswersItsEndSignal)
{
    TempHome home;
    TProgramRuns runs {home};
    const std::string closed = R"(exec "$0" "$@" >&-)";
    const std::string shortJob = home.Write("short.xml", LongReportJob(100)),
                      longJob = home.Write("long.xml", LongReportJob(60000));
    const std::string target = home / "out/report.txt";
    {
        SCOPED_TRACE("a whole run");
        ASSERT_EQ(runs.Wait(runs.Start({"--driver", kRawDriver, "--output", home / "reference", shortJob}, {}, kPrintJob))
                      .status,
                  0);
        fs::create_directories(home / "out");
        const TEnded ended = runs.Wait(StartInShell(runs, kPrintJob, closed, {"--driver", kRawDriver, "--output", target,
                                                                              shortJob}, home / "out.txt"));
        EXPECT_EQ(ended.status, 0) << runs.Stderr();
        EXPECT_EQ(ReadFile(target), ReadFile(home / "reference"));
    }
    {
        SCOPED_TRACE("ended while it writes");
        home.Write("out/report.txt", "the previous report\n");
        const pid_t pid =
            StartInShell(runs, kPrintJob, closed, {"--driver", kRawDriver, "--output", target, longJob}, home / "out.txt");
        vxtest::VxProgressWatch watch = runs.Watch();
        TEnded ended;
        ASSERT_TRUE(watch.WaitUntil([&] { return !StagedIn(home / "out").empty() || TProgramRuns::Ended(pid, ended); }));
        ASSERT_FALSE(ended.ended) << "it ended before it wrote: " << ended.status << "\n" << runs.Stderr();
        ::kill(pid, SIGTERM);
        ended = runs.Wait(pid);
        EXPECT_EQ(ended.status, 128 + SIGTERM) << runs.Stderr();
        EXPECT_EQ(ReadFile(target), "the previous report\n");
        EXPECT_TRUE(StagedIn(home / "out").empty());
    }
}

// print-job says "SUCCESS." for a job only once its bytes are in their
// output: a job smaller than the writer's buffer into /dev/full, or into
// a pipe whose reader left, fails with the reason and 0 pages.
TEST(OutputOutcome, NoJobSaysSuccessBeforeItsBytesReachedTheOutput)
{
    TempHome home;
    TProgramRuns runs {home};
    const std::string job = home.Write("job.xml", LongReportJob(20));
    const std::string fifo = home / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::string output, reason;
    };
    for (const Case& c : {Case {"/dev/full", "/dev/full", "No space left on device"},
                          Case {"a pipe whose reader left", fifo, "Broken pipe"}}) {
        SCOPED_TRACE(c.name);
        fs::remove(home / "out.txt");
        // The reader meets print-job's end of the pipe and leaves at once.
        std::thread reader;
        if (c.output == fifo)
            reader = std::thread([&] { ::close(::open(fifo.c_str(), O_RDONLY | O_CLOEXEC)); });
        const TEnded ended =
            runs.Wait(runs.Start({"--driver", kRawDriver, "--output", c.output, job}, {}, kPrintJob, home / "out.txt"));
        if (reader.joinable())
            reader.join();
        const std::string out = ReadFile(home / "out.txt");
        EXPECT_EQ(ended.status, 1) << out << runs.Stderr();
        EXPECT_EQ(out.find("SUCCESS."), std::string::npos) << out;
        EXPECT_NE(out.find(c.reason), std::string::npos) << out;
        EXPECT_NE(out.find("pages: 0\n"), std::string::npos) << out;
    }
}

namespace {

// Waits until `pid` has stopped (SIGSTOP): it then waits for no lock.
bool Stopped(pid_t pid, vxtest::VxProgressWatch& watch)
{
    return watch.WaitUntil([&] {
        const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
        const std::size_t name = stat.rfind(')');
        return name != std::string::npos && stat.compare(name + 1, 3, " T ") == 0;
    });
}

// Lets the run `pid` make its files in `folder` under the folder's lock,
// which the test holds (`lock`), one lock at a time, until it waits for the
// lock with all `files` of its own made: then it waits to put them in
// place. On a busy machine the run may take the lock twice while the test
// lets it go once, and end without waiting: that meeting was missed.
enum class TMeeting { Held, Missed, Hung };
TMeeting HeldAtItsCommit(pid_t pid, const std::string& folder, std::size_t files,
                         std::optional<vxos::TOutputFolderLock>& lock, vxtest::VxProgressWatch& watch)
{
    for (TEnded ended;;) {
        if (!watch.WaitUntil([&] { return vxtest::WaitsForALock(pid) || TProgramRuns::Ended(pid, ended); }))
            return TMeeting::Hung;
        if (ended.ended)
            return TMeeting::Missed;
        if (StagedIn(folder).size() == files)
            return TMeeting::Held;
        lock.reset();
        std::this_thread::yield();
        lock.emplace(folder);
    }
}

}  // namespace

// Two runs into one folder leave the files of one run only, however they
// meet: the first has written its files and waits for the folder while
// the second puts its own in place (presort-run's sort outputs, print-job's
// label files by list section). The first, writing fewer files (a sort
// that fails writes its result line alone), then takes away what the
// second left that is no file of its own.
TEST(OutputFolders, TwoRunsIntoOneFolderLeaveTheFilesOfOneRun)
{
    TempHome home;
    TProgramRuns runs {home};
    const std::string tables = home / "tables";
    ASSERT_EQ(runs.Wait(runs.Start({tables, "300", "2000"}, {}, kBin + "/make-postal-tables")).status, 0);
    // A sort of too few addresses fails and writes its result line alone.
    const std::string none = home.Write("none.addresses", "");
    const auto sortOf = [&](const std::string& addresses, const std::string& folder) {
        return std::vector<std::string> {"--tables", tables, "--options", tables + "/mailing.options", "--addresses",
                                         addresses, "--now", "07/15/2026 09:30:00", "--out", folder};
    };
    const std::string fewer = home.Write("fewer.xml", SectionLabelJob(4000, {"1", "2"}));
    const std::string other = home.Write("other.xml", SectionLabelJob(40, {"3"}));
    struct Road {
        const char* name;
        std::string tool;
        std::function<std::vector<std::string>(const std::string& folder)> first, second;
    };
    const Road roads[] = {
        {"presort-run", kPresortRun, [&](const std::string& folder) { return sortOf(none, folder); },
         [&](const std::string& folder) { return sortOf(tables + "/mailing.addresses", folder); }},
        {"print-job's label files", kPrintJob,
         [&](const std::string& folder) {
             return std::vector<std::string> {"--driver", "CSVHN", "--output", folder + "/labels.csv", fewer};
         },
         [&](const std::string& folder) {
             return std::vector<std::string> {"--driver", "CSVHN", "--output", folder + "/labels.csv", other};
         }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        const std::string reference = home / "reference", folder = home / "out";
        fs::remove_all(reference);
        fs::create_directories(reference);
        const TEnded firstAlone = runs.Wait(runs.Start(road.first(reference), {}, road.tool));
        const std::map<std::string, std::string> firstFiles = FilesIn(reference);
        std::set<std::string> secondNames;
        {
            ASSERT_EQ(runs.Wait(runs.Start(road.second(reference), {}, road.tool)).status, 0) << runs.Stderr();
            for (const auto& [name, bytes] : FilesIn(reference))
                secondNames.insert(name);
        }
        ASSERT_TRUE(std::any_of(secondNames.begin(), secondNames.end(), [&](const std::string& name) {
            return !firstFiles.count(name);
        })) << "the second run writes no file the first does not";
        pid_t first = 0;
        for (int attempt = 1;; ++attempt) {
            fs::remove_all(folder);
            fs::create_directories(folder);
            // The lock the runs of this user take, in their private folder.
            std::optional<vxos::TOutputFolderLock> lock(std::in_place, folder);
            first = runs.Start(road.first(folder), {}, road.tool);
            vxtest::VxProgressWatch watch = runs.Watch();
            const TMeeting meeting = HeldAtItsCommit(first, folder, firstFiles.size(), lock, watch);
            if (meeting == TMeeting::Held) {
                // Stopped before the folder is let go: it cannot take it meanwhile.
                ::kill(first, SIGSTOP);
                EXPECT_TRUE(Stopped(first, watch)) << runs.Stderr();
            }
            lock.reset();
            ASSERT_NE(meeting, TMeeting::Hung) << watch.Report() << runs.Stderr();
            if (meeting == TMeeting::Held)
                break;
            ASSERT_LT(attempt, 20) << "the first run never waited to put its files in place";
        }
        const TEnded second = runs.Wait(runs.Start(road.second(folder), {}, road.tool));
        ::kill(first, SIGCONT);
        const TEnded ended = runs.Wait(first);
        EXPECT_EQ(second.status, 0) << runs.Stderr();
        EXPECT_EQ(ended.status, firstAlone.status) << runs.Stderr();
        EXPECT_TRUE(FilesIn(folder) == firstFiles) << FilesIn(folder).size() << " files, not the first run's "
                                                   << firstFiles.size();
    }
}

// Split label files with --queue reach the queue, each as a job of its
// own with the bytes of its file.
TEST(OutputQueue, SplitLabelFilesReachTheQueue)
{
    TempHome home;
    TProgramRuns runs {home};
    privatecups::PrivateCups cups;
    ASSERT_TRUE(cups.ready()) << cups.log();
    runs.environment["CUPS_SERVER"] = cups.server();
    const std::string job = home.Write("labels.xml", SectionLabelJob(200, {"1", "2"}));
    fs::create_directories(home / "out");
    const TEnded ended = runs.Wait(runs.Start(
        {"--driver", "CSVHN", "--output", home / "out/labels.csv", "--queue", "vxtest", job}, {}, kPrintJob, home / "out.txt"));
    ASSERT_EQ(ended.status, 0) << ReadFile(home / "out.txt") << runs.Stderr();
    std::multiset<std::string> written, queued;
    for (const auto& [name, bytes] : FilesIn(home / "out"))
        written.insert(bytes);
    ASSERT_EQ(written.size(), 2u);
    for (const std::string& arrived : cups.arrived(2))
        queued.insert(ReadFile(arrived));
    EXPECT_EQ(queued, written);
}
