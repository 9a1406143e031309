// Every output road of the system against every fault that can stop it:
// print-job to a PDF, a raw file and a queue, report-tool print and run,
// print-report, label files (one and one a list section), a postage
// statement form, run-all, presort-run and presort-replay, backup-to, and
// the list export to CSV and to a workbook; each cut or fed bad input, run
// with its output named relative to its working folder, held to a file
// size limit (RLIMIT_FSIZE), given a full file system (a small tmpfs), a
// pipe in its output's place whose reader leaves early, killed (SIGKILL)
// and ended (SIGTERM) at several points, and, where it sends to a print
// queue, refused by the queue, sent to a stopped spooler and to one that
// never answers. Whatever happens: the previous output stays byte for
// byte, or the new one is whole; a failure exits nonzero with a message;
// an end signal gives 128 + 15 with the previous output or 0 with the new
// one; nothing is left beside the output after the next run. The roads
// run as parallel tests; each runs its faults in turn. Standard output is
// an output too: the tools that write to it fail with the reason when it
// cannot take their bytes.
#include "platform/os/OutputGate.h"
#include "platform/os/Signals.h"
#include "session/tests/SessionListSupport.h"
#include "shell/dialogs/VxListExport.h"
#include "shell/tests/OutputTestSupport.h"
#include "shell/tests/ProgramRunSupport.h"
#include "testsupport/PrivateCups.h"
#include "tools/make-sample-list/SampleList.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace shelltest;

namespace {

const std::string kBin = VX_PROGRAM_DIR;
const std::string kQueue = "vxtest", kRefusingQueue = "refusing";

// A road's output: the bytes of its file ("" the name), or of each file of
// its folder. A file that is not there is not in it.
using TOutput = std::map<std::string, std::string>;

// How a file of the new output is known whole: the same bytes as the
// reference run's, or, for files that carry their time (PDFs, backups,
// workbooks), a whole file of their kind checked by an independent tool.
bool WholeAs(const std::string& file, const std::string& reference)
{
    const std::string extension = fs::path(reference).extension().string();
    const auto quiet = [&](const std::string& command) {
        return VxRunCommand(command + " '" + file + "' > /dev/null 2>&1") == 0;
    };
    if (extension == ".pdf") {
        const auto pages = [](const std::string& pdf) {
            return sessiontest::Capture("pdfinfo '" + pdf + "' 2>/dev/null | grep '^Pages:'");
        };
        return quiet("pdfinfo") && pages(file) == pages(reference);
    }
    if (extension == ".zcb")
        return quiet("bzip2 -tq");
    if (extension == ".xlsx")
        return quiet("unzip -tq");
    return ReadFile(file) == ReadFile(reference);
}

// One road: how it runs (the program or a tool, with its arguments), what
// it writes (a file or a folder), and the run that gets input it must
// refuse.
struct TRoad {
    const char* name;
    bool folder = false;       // the output is a folder of files
    bool program = false;      // a verb of the program (Burn Test, no screen)
    bool queue = false;        // it sends its output to a queue too
    const char* extension = "";
};

const TRoad kRoads[] = {
    {"PrintJobPdf", false, false, false, ".pdf"},
    {"PrintJobRaw", false, false, false, ".txt"},
    {"PrintJobRawToAQueue", false, false, true, ".txt"},
    {"ReportToolPrintRaw", false, false, false, ".txt"},
    {"ReportToolRun", false, false, false, ".pdf"},
    {"PrintReport", false, true, false, ".pdf"},
    {"Labels", false, false, false, ".csv"},
    {"LabelsBySection", true},
    {"PostageStatementForm", false, false, false, ".pdf"},
    {"RunAll", true},
    {"PresortRun", true},
    {"PresortReplay", true},
    {"BackupTo", false, true, false, ".zcb"},
    {"ExportCsv", false, false, false, ".csv"},
    {"ExportWorkbook", false, false, false, ".xlsx"},
};

// The files presort-run and presort-replay write into their folder.
const char* const kRunOutputs[] = {"sorttable.txt", "bundles.txt",  "containers.txt", "labels.txt",
                                   "address-labels.txt", "stats.txt", "qualification.txt", "mailroom.txt",
                                   "traytags.xml", "placards.xml", "statement.txt"};

// A print spooler on 127.0.0.1 that takes every byte sent to it and never
// answers.
class SilentSpooler {
public:
    SilentSpooler()
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(listener_, 8) == 0 &&
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port_ = ntohs(address.sin_port);
        taker_ = std::thread([this] {
            for (int connection; (connection = ::accept(listener_, nullptr, nullptr)) >= 0;) {
                char buffer[65536];
                for (ssize_t got; (got = ::read(connection, buffer, sizeof buffer)) > 0;)
                    taken_ += static_cast<std::size_t>(got);
                ::close(connection);
            }
        });
    }
    ~SilentSpooler()
    {
        ::shutdown(listener_, SHUT_RDWR);
        taker_.join();
        ::close(listener_);
    }
    std::string server() const { return "127.0.0.1:" + std::to_string(port_); }
    // Waits until `bytes` have come while `pid` runs; false when it ended
    // first, or nothing more came for a minute.
    bool WaitForBytes(std::size_t bytes, pid_t pid) const
    {
        vxtest::VxProgressWatch watch(std::chrono::seconds(60));
        watch.Count([this] { return taken_.load(); });
        TEnded ended;
        return watch.WaitUntil([&] { return taken_ >= bytes || TProgramRuns::Ended(pid, ended); }) && taken_ >= bytes;
    }

private:
    int listener_ = -1, port_ = 0;
    std::atomic<std::size_t> taken_ {0};
    std::thread taker_;
};

std::string LabelJob(int labels)
{
    std::string job = "<?xml version=\"1.0\"?><printjob><labels><settings><pagesize height=\"11\" width=\"8.5\"/>"
                      "<labelsize width=\"2.625\" height=\"1\"/></settings>";
    for (int i = 1; i <= labels; ++i)
        job += "<addresslabel><line>SUBSCRIBER " + std::to_string(i) + "</line><line>" + std::to_string(i) +
               " MAIN ST</line><line>SPRINGFIELD IL 62701</line></addresslabel>\n";
    return job + "</labels></printjob>\n";
}

class OutputFaults : public ::testing::TestWithParam<TRoad> {
protected:
    TempHome home;
    TProgramRuns runs {home};
    std::unique_ptr<privatecups::PrivateCups> cups;
    const TRoad& road = GetParam();
    std::string outFolder, target, reference, list, badList;
    std::map<std::string, std::string> inputs;  // the road's input files by role
    TOutput old;
    std::size_t newSize = 0, largest = 0;  // of the new output, all of it and its largest file

    void SetUp() override
    {
        outFolder = home / "out";
        fs::create_directories(outFolder);
        target = road.folder ? outFolder : outFolder + "/output" + road.extension;
        runs.SetRunMode("Burn Test");
        badList = home.Write("lists/Bad.zcl", "no database, a page of text");
        MakeInputs();
        // The new output, as a whole run writes it.
        reference = home / "reference";
        const std::string refTarget = road.folder ? reference : reference + road.extension;
        if (road.folder)
            fs::create_directories(refTarget);
        const TEnded made = Run(Arguments(refTarget));
        ASSERT_TRUE(made.ended && made.status == 0) << road.name << ": " << made.status << "\n" << Messages();
        for (const auto& [name, bytes] : OutputOf(refTarget)) {
            newSize += bytes.size();
            largest = std::max(largest, bytes.size());
        }
        ASSERT_GT(newSize, 0u);
        reference = refTarget;
        PlaceOld();
    }

    void TearDown() override
    {
        // A tmpfs a failed assertion left mounted goes with the test.
        ::umount2(outFolder.c_str(), MNT_DETACH);
    }

    // ---- the road's inputs and runs ----

    void MakeInputs()
    {
        const std::string name = road.name;
        if (name.rfind("PrintJob", 0) == 0 || name == "ReportToolPrintRaw") {
            inputs["job"] = home.Write("jobs/long.xml", LongReportJob(60000));
            inputs["cut"] = home.Write("jobs/cut.xml", LongReportJob(200).substr(0, 5000));
        } else if (name == "Labels") {
            inputs["job"] = home.Write("jobs/labels.xml", LabelJob(20000));
            inputs["cut"] = home.Write("jobs/cut.xml", LabelJob(200).substr(0, 5000));
        } else if (name == "LabelsBySection") {
            inputs["job"] = home.Write("jobs/sections.xml", SectionLabelJob(6000));
            inputs["cut"] = home.Write("jobs/cut.xml", SectionLabelJob(200).substr(0, 5000));
        } else if (name == "PostageStatementForm") {
            std::string data = "<data><datum name=\"P1listnum\">\"12345\"</datum>"
                               "<datum name=\"p1pubtitlownrl1\">\"Weekly News\"</datum></data>";
            inputs["data"] = home.Write("jobs/statement.xml", data);
            inputs["cut"] = home.Write("jobs/cut.xml", data.substr(0, data.size() / 2));
        } else if (name == "PresortRun" || name == "PresortReplay") {
            const std::string tables = home / "tables";
            ASSERT_EQ(RunTool({kBin + "/make-postal-tables", tables, "300", "20000"}), 0);
            inputs["tables"] = tables;
            const std::string whole = ReadFile(tables + "/mailing.addresses");
            inputs["cut"] = home.Write("jobs/cut.addresses", whole.substr(0, whole.size() - 100) + "\n");
            if (name == "PresortReplay") {
                ASSERT_EQ(RunTool({kBin + "/presort-run", "--tables", tables, "--options", tables + "/mailing.options",
                                   "--addresses", tables + "/mailing.addresses", "--out", home / "sort", "--now",
                                   "07/15/2026 09:30:00"}),
                          0);
                inputs["stats"] = home / "sort/stats.txt";
                const std::string stats = ReadFile(inputs["stats"]);
                inputs["cut"] = home.Write("jobs/cut.stats", stats.substr(0, stats.size() / 2) + "\nnot a line\n");
            }
        } else {
            // A list with the subscribers the reports, the backup and the export read.
            list = home / "lists/News.zcl";
            TSampleListOptions options;
            options.ListFile = list;
            options.TemplateFile = ProgramFile("listmeta.zcb");
            options.Count = road.program || name == "RunAll" ? 300 : 3000;
            MakeSampleList(options);
        }
        if (road.queue) {
            cups = std::make_unique<privatecups::PrivateCups>();
            ASSERT_TRUE(cups->ready()) << cups->log();
            ASSERT_TRUE(cups->addQueue(kRefusingQueue, "testfile:" + home / "refused"));
            ASSERT_EQ(privatecups::run({"/usr/sbin/cupsreject", "-h", cups->server(), kRefusingQueue}), 0);
            runs.environment["CUPS_SERVER"] = cups->server();
        }
    }

    // The tool or the program with the arguments that write `output`; bad:
    // the same run on input it must refuse.
    std::vector<std::string> Arguments(const std::string& output, bool bad = false,
                                       const std::string& queue = kQueue) const
    {
        const std::string name = road.name;
        const auto input = [&](const char* role) { return bad ? inputs.at("cut") : inputs.at(role); };
        const std::string listFile = bad ? badList : list;
        if (name == "PrintJobPdf")
            return {kBin + "/print-job", "--output", "file:" + output, input("job")};
        if (name == "PrintJobRaw")
            return {kBin + "/print-job", "--driver", "Plain Text Report Output", "--output", output, input("job")};
        if (name == "PrintJobRawToAQueue")
            return {kBin + "/print-job", "--driver", "Plain Text Report Output", "--output", output, "--queue", queue,
                    input("job")};
        if (name == "ReportToolPrintRaw")
            return {kBin + "/report-tool", "print", input("job"), "--engine", "report", "--printer", "file:" + output,
                    "--driver", "Plain Text Report Output", "--output", output};
        if (name == "ReportToolRun")
            return {kBin + "/report-tool", "run", "02", "--list", listFile, "--printer", "file:" + output};
        if (name == "PrintReport")
            return {ProgramFile("Roriravidev"), "print-report", listFile, "02", "file:" + output};
        if (name == "Labels")
            return {kBin + "/print-job", "--driver", "CSV", "--output", output, input("job")};
        if (name == "LabelsBySection")
            return {kBin + "/print-job", "--driver", "CSVHN", "--output", output + "/labels.csv", input("job")};
        if (name == "PostageStatementForm")
            return {kBin + "/print-job", "--output", "file:" + output, "--stamp", kBin + "/forms/USPS_3541_202301.zcf",
                    "--data", input("data")};
        if (name == "RunAll")
            return {kBin + "/report-tool", "run-all", "--list", listFile, "--out", output};
        if (name == "PresortRun")
            return {kBin + "/presort-run", "--tables", inputs.at("tables"), "--options",
                    inputs.at("tables") + "/mailing.options", "--addresses",
                    bad ? inputs.at("cut") : inputs.at("tables") + "/mailing.addresses", "--out", output, "--now",
                    "07/15/2026 09:30:00"};
        if (name == "PresortReplay")
            return {kBin + "/presort-replay", "--tables", inputs.at("tables"), "--stats", input("stats"), "--out", output,
                    "--forms", std::string(VX_SOURCE_DIR) + "/testdata/statements/forms"};
        if (name == "BackupTo")
            return {ProgramFile("Roriravidev"), "backup-to", listFile, output};
        // The export runs in a child of this test program, as the program's
        // own export does, with the program's end of session on a signal.
        return {fs::read_symlink("/proc/self/exe").string(), "--gtest_filter=OutputFaultsChild.DISABLED_ExportsTheList",
                "--gtest_also_run_disabled_tests", "--", listFile, output, name == "ExportCsv" ? "csv" : "xlsx"};
    }

    pid_t Start(const std::vector<std::string>& arguments, const std::vector<std::string>& prefix = {})
    {
        for (const std::string& file : {home / "stderr.txt", home / "stdout.txt",
                                        list.empty() ? std::string() : fs::path(list).replace_extension(".log").string()})
            ::truncate(file.c_str(), 0);
        const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
        return runs.Start(rest, prefix, arguments.front(), home / "stdout.txt");
    }
    TEnded Run(const std::vector<std::string>& arguments, const std::vector<std::string>& prefix = {})
    {
        return runs.Wait(Start(arguments, prefix), std::chrono::seconds(120));
    }
    // What the run said: its output and errors, and a verb's automation log.
    std::string Messages() const
    {
        const std::string log = list.empty() ? "" : fs::path(list).replace_extension(".log").string();
        return ReadFile(home / "stdout.txt") + ReadFile(home / "stderr.txt") + (road.program ? ReadFile(log) : "");
    }

    int RunTool(const std::vector<std::string>& arguments)
    {
        const TEnded ended = Run(arguments);
        return ended.ended ? ended.status : -1;
    }

    // ---- outputs ----

    TOutput OutputOf(const std::string& where) const
    {
        TOutput files;
        std::error_code ec;
        if (!road.folder) {
            if (fs::exists(where, ec))
                files[""] = ReadFile(where);
            return files;
        }
        for (const auto& entry : fs::directory_iterator(where, ec))
            if (entry.path().filename().string().find(".part-") == std::string::npos)
                files[entry.path().filename().string()] = ReadFile(entry.path());
        return files;
    }

    // The previous output: other bytes under the names the road writes, and
    // in a folder a file of the user's that no run may touch.
    void PlaceOld()
    {
        if (!road.folder) {
            home.Write(target.substr(home.path().size() + 1), "the previous output\n");
        } else {
            for (const auto& entry : fs::directory_iterator(target))
                fs::remove_all(entry.path());
            for (const auto& [name, bytes] : OutputOf(reference))
                home.Write("out/" + name, "the previous " + name + "\n");
            home.Write("out/letter.txt", "a file of the user's\n");
        }
        old = OutputOf(target);
    }

    // Each file of the output the previous one or the new one, whole; all
    // of them the new ones when `allNew`.
    ::testing::AssertionResult OldOrNew(bool allNew = false) const
    {
        const TOutput found = OutputOf(target);
        if (!allNew && found == old)
            return ::testing::AssertionSuccess();
        for (const auto& [name, bytes] : old) {
            if (!found.count(name))
                return ::testing::AssertionFailure() << name << " is gone";
            const bool same = found.at(name) == bytes;
            if (name == "letter.txt" ? !same : (same ? allNew : !WholeAs(road.folder ? target + "/" + name : target,
                                                                        road.folder ? reference + "/" + name : reference)))
                return ::testing::AssertionFailure() << (name.empty() ? target : name) << " is neither the previous nor a whole new output";
        }
        return found.size() == old.size() ? ::testing::AssertionSuccess()
                                           : ::testing::AssertionFailure() << "the files are not those of a run";
    }

    bool NothingBeside() const { return StagedIn(outFolder).empty(); }

    // A file an earlier run of the road wrote that this one does not: the
    // run removes it as it puts its own files in place.
    std::string StaleRunFile() const
    {
        const std::string name = road.name;
        if (name == "LabelsBySection")
            return "labels-7.csv";
        if (name == "PresortRun" || name == "PresortReplay")
            for (const char* file : kRunOutputs)
                if (!old.count(file))
                    return file;
        return "";
    }

    // Runs the road into a pipe in its output's place whose reader takes
    // `take` bytes and leaves; the run's end.
    TEnded RunIntoAPipe(std::size_t take, std::size_t& taken)
    {
        fs::remove(target);
        if (::mkfifo(target.c_str(), 0600) != 0)
            return {};
        std::atomic<bool> left {false};
        std::thread reader([&] {
            const int fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
            char buffer[4096];
            for (ssize_t got; fd >= 0 && taken < take && (got = ::read(fd, buffer, sizeof buffer)) > 0;)
                taken += static_cast<std::size_t>(got);
            if (fd >= 0)
                ::close(fd);
            left = true;
        });
        const TEnded run = Run(Arguments(target));
        // A reader still waiting for a writer that never came is let go.
        while (!left) {
            const int release = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (release >= 0)
                ::close(release);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        reader.join();
        fs::remove(target);
        return run;
    }

    // run-all puts each report in place as it is printed: a run stopped half
    // way leaves the reports before new, the others as they were.
    bool SeveralOutputs() const { return std::string(road.name) == "RunAll"; }

    // The next whole run clears what a killed one left, and the previous
    // output comes back for the next fault.
    void RunWholeAndPlaceOld()
    {
        const TEnded next = Run(Arguments(target));
        EXPECT_TRUE(next.ended && next.status == 0) << next.status << "\n" << Messages();
        EXPECT_TRUE(OldOrNew(true));
        EXPECT_TRUE(NothingBeside()) << StagedIn(outFolder).size() << " files left beside the output";
        PlaceOld();
    }

    // Starts a whole run and signals it at `point`: "start" (a moment in),
    // "writing" (its staged output has appeared), "placed" (the new output
    // has taken its place); the run's end.
    TEnded SignalAt(int signal, const std::string& point)
    {
        const pid_t pid = Start(Arguments(target));
        vxtest::VxProgressWatch watch = runs.Watch(std::chrono::seconds(60));
        const auto reached = [&] {
            if (point == "start")
                return true;
            if (point == "writing")
                return !NothingBeside();
            return OutputOf(target) != old;
        };
        if (point == "start")
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        int status = 0;
        pid_t ended = 0;
        while (!reached() && !watch.Hung() && (ended = ::waitpid(pid, &status, WNOHANG)) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (ended == pid)  // done before the point was reached
            return {true, WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), ""};
        ::kill(pid, signal);
        return runs.Wait(pid, std::chrono::seconds(120));
    }

    // A tmpfs over the output folder with the previous output and room for
    // less than half the new one; false when this machine refuses the mount.
    bool MountFullFileSystem()
    {
        std::size_t oldSize = 0;
        for (const auto& [name, bytes] : old)
            oldSize += bytes.size();
        const std::size_t size = (oldSize + newSize / 2) / 4096 * 4096 + 65536;
        if (::mount("tmpfs", outFolder.c_str(), "tmpfs", 0, ("size=" + std::to_string(size)).c_str()) != 0)
            return false;
        for (const auto& [name, bytes] : old)
            home.Write(name.empty() ? target.substr(home.path().size() + 1) : "out/" + name, bytes);
        // Filled (the filler is the test's own) to leave room for less than
        // half the new output.
        const std::size_t room = std::max<std::size_t>(newSize / 2, 4096);
        struct statvfs space {};
        ::statvfs(outFolder.c_str(), &space);
        const std::size_t available = static_cast<std::size_t>(space.f_bavail) * space.f_frsize;
        if (available > room)
            home.Write("out/filler", std::string(available - room, '\0'));
        old = OutputOf(target);
        old.erase("filler");
        return true;
    }
};

}  // namespace

TEST_P(OutputFaults, ThePreviousOutputStaysOrTheNewOneIsWhole)
{
    SCOPED_TRACE(road.name);
    // Cut or bad input: refused with a message, nothing written.
    {
        SCOPED_TRACE("bad input");
        const TEnded run = Run(Arguments(target, true));
        EXPECT_TRUE(run.ended && run.status != 0 && run.status < 128) << run.status;
        EXPECT_NE(Messages(), "");
        EXPECT_EQ(OutputOf(target), old);
        EXPECT_TRUE(NothingBeside());
    }
    // Named relative to the working folder, over a file of an earlier run
    // that this one does not write: the run ends, its outputs whole and new,
    // the earlier file gone.
    {
        SCOPED_TRACE("relative names");
        const std::string stale = StaleRunFile();
        if (!stale.empty())
            home.Write("out/" + stale, "an earlier run's " + stale + "\n");
        runs.workingFolder = home.path();
        const TEnded run = Run(Arguments(target.substr(home.path().size() + 1)));
        runs.workingFolder.clear();
        EXPECT_TRUE(run.ended && run.status == 0) << run.status << "\n" << Messages();
        EXPECT_TRUE(OldOrNew(true));
        EXPECT_TRUE(NothingBeside());
        PlaceOld();
    }
    // A write past the file size limit: the output fails with the reason.
    {
        SCOPED_TRACE("file size limit");
        const std::size_t limit = std::max<std::size_t>(largest / 2, 8192);
        const TEnded run = Run(Arguments(target), {"prlimit", "--fsize=" + std::to_string(limit)});
        EXPECT_TRUE(run.ended && run.status != 0 && run.status < 128) << run.status << "\n" << Messages();
        // The workbook library loses what its working files cannot take
        // without a word: the export finds it out, not the reason.
        const std::string reason = std::string(road.name) == "ExportWorkbook" ? "file size limit" : "File too large";
        EXPECT_NE(Messages().find(reason), std::string::npos) << Messages();
        EXPECT_TRUE(SeveralOutputs() ? OldOrNew() : ::testing::AssertionResult(OutputOf(target) == old));
        EXPECT_TRUE(NothingBeside());
        PlaceOld();
    }
    // A full file system.
    if (MountFullFileSystem()) {
        SCOPED_TRACE("full file system");
        const TEnded run = Run(Arguments(target));
        const TOutput found = [&] {
            TOutput files = OutputOf(target);
            files.erase("filler");
            return files;
        }();
        const bool left = StagedIn(outFolder).empty();
        ::umount2(outFolder.c_str(), 0);
        EXPECT_TRUE(run.ended && run.status != 0 && run.status < 128) << run.status << "\n" << Messages();
        EXPECT_NE(Messages().find("No space left on device"), std::string::npos) << Messages();
        if (!SeveralOutputs()) {
            EXPECT_EQ(found, old);
        }
        EXPECT_TRUE(left);
        PlaceOld();
    } else {
        std::cout << road.name << ": the full file system was left out (a tmpfs cannot be mounted here)" << std::endl;
    }
    // A pipe in the output's place, whose reader leaves early: the output is
    // written into it and its write fails with the reason, never a signal,
    // never "SUCCESS.". (A workbook is a zip file written with seeks, which
    // no pipe takes; a queue's job is read back from its output.)
    if (!road.folder && !road.queue && std::string(road.name) != "ExportWorkbook" && newSize < 256 * 1024) {
        std::cout << road.name << ": the pipe was left out (an output of " << newSize
                  << " bytes, too few to outrun a pipe's buffer once its reader leaves)" << std::endl;
    } else if (!road.folder && !road.queue && std::string(road.name) != "ExportWorkbook") {
        SCOPED_TRACE("pipe whose reader leaves");
        std::size_t taken = 0;
        const TEnded run = RunIntoAPipe(newSize / 4, taken);
        EXPECT_TRUE(run.ended && run.status != 0 && run.status < 128) << run.status << "\n" << Messages();
        EXPECT_NE(Messages().find("Broken pipe"), std::string::npos) << Messages();
        EXPECT_EQ(ReadFile(home / "stdout.txt").find("SUCCESS."), std::string::npos) << ReadFile(home / "stdout.txt");
        EXPECT_GE(taken, newSize / 4) << "the pipe's reader was cut short before the run wrote its output";
        EXPECT_TRUE(NothingBeside());
        PlaceOld();
    }
    // Killed outright: the previous output or the new one, and the next run
    // clears what the killed one left.
    for (const char* point : {"start", "writing"}) {
        SCOPED_TRACE(std::string("SIGKILL at ") + point);
        const TEnded run = SignalAt(SIGKILL, point);
        EXPECT_TRUE(run.ended);
        EXPECT_TRUE(OldOrNew());
        RunWholeAndPlaceOld();
    }
    // Ended: 128 + 15 with the previous output, or 0 with the new one,
    // nothing left beside it.
    for (const char* point : {"start", "writing", "placed"}) {
        SCOPED_TRACE(std::string("SIGTERM at ") + point);
        const TEnded run = SignalAt(SIGTERM, point);
        ASSERT_TRUE(run.ended) << "still running after SIGTERM";
        if (run.status == 0) {
            EXPECT_TRUE(OldOrNew(true));
        } else if (SeveralOutputs()) {
            EXPECT_TRUE(OldOrNew());  // the reports printed before the signal are new
        } else {
            EXPECT_EQ(OutputOf(target), old) << run.status;
        }
        EXPECT_TRUE(run.status == 0 || run.status == 128 + SIGTERM) << run.status << "\n" << Messages();
        if (std::string(point) == "placed" && !road.folder) {
            EXPECT_EQ(run.status, 0) << "ended after its output was in place";
        }
        EXPECT_TRUE(NothingBeside());
        PlaceOld();
    }
    // A queue that refuses the job: the run fails, the file and the queue
    // get nothing.
    if (road.queue) {
        SCOPED_TRACE("refusing queue");
        const TEnded run = Run(Arguments(target, false, kRefusingQueue));
        EXPECT_TRUE(run.ended && run.status == 1) << run.status;
        EXPECT_NE(Messages().find(kRefusingQueue), std::string::npos) << Messages();
        EXPECT_EQ(OutputOf(target), old);
        EXPECT_EQ(sessiontest::Capture("lpstat -h '" + cups->server() + "' -o " + kRefusingQueue), "");
    }
    // A stopped spooler takes the connection and then no more bytes: an end
    // signal still ends the run at once, the file as it was; the job, never
    // whole, does not print once the spooler goes on, and a retry prints once.
    if (road.queue) {
        SCOPED_TRACE("stopped spooler");
        const std::size_t before = cups->arrived(0).size();
        cups->pause();
        const pid_t pid = Start(Arguments(target));
        // Every job printed into the staged output, whole: the run sends it next.
        vxtest::VxProgressWatch watch = runs.Watch(std::chrono::seconds(120));
        EXPECT_TRUE(watch.WaitUntil([&] {
            std::error_code ec;
            for (const std::string& name : StagedIn(outFolder))
                if (fs::file_size(outFolder + "/" + name, ec) == newSize)
                    return true;
            return false;
        }));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ::kill(pid, SIGTERM);
        const TEnded run = runs.Wait(pid, std::chrono::seconds(60));
        cups->resume();
        EXPECT_TRUE(run.ended) << "still sending after SIGTERM";
        EXPECT_EQ(run.status, 128 + SIGTERM) << Messages();
        EXPECT_EQ(Messages().find("Success."), std::string::npos) << Messages();
        EXPECT_EQ(OutputOf(target), old);
        EXPECT_TRUE(NothingBeside());
        const bool mayPrint = Messages().find("the job may print") != std::string::npos;
        const TEnded retry = Run(Arguments(target));
        EXPECT_TRUE(retry.ended && retry.status == 0) << retry.status << "\n" << Messages();
        const std::size_t expected = before + 1 + (mayPrint ? 1 : 0);
        EXPECT_EQ(cups->arrived(expected).size(), expected);
        EXPECT_EQ(sessiontest::Capture("lpstat -h '" + cups->server() + "' -W not-completed -o"), "");
        EXPECT_EQ(cups->arrived(0).size(), expected) << "a job cut short printed";
        PlaceOld();
    }
    // A spooler that takes the whole job and never answers: an end signal
    // ends the run at once, which says that the job may print.
    if (road.queue) {
        SCOPED_TRACE("silent spooler");
        SilentSpooler silent;
        runs.environment["CUPS_SERVER"] = silent.server();
        const pid_t pid = Start(Arguments(target));
        const bool whole = silent.WaitForBytes(largest, pid);
        ::kill(pid, SIGTERM);
        const TEnded run = runs.Wait(pid, std::chrono::seconds(60));
        runs.environment["CUPS_SERVER"] = cups->server();
        ASSERT_TRUE(whole) << Messages();
        EXPECT_TRUE(run.ended) << "still waiting for the spooler after SIGTERM";
        EXPECT_EQ(run.status, 128 + SIGTERM) << Messages();
        EXPECT_NE(Messages().find("the spooler did not answer: the job may print; check the queue before sending it again"),
                  std::string::npos)
            << Messages();
        EXPECT_EQ(Messages().find("Success."), std::string::npos) << Messages();
        EXPECT_EQ(OutputOf(target), old);
        EXPECT_TRUE(NothingBeside());
    }
}

INSTANTIATE_TEST_SUITE_P(EachRoad, OutputFaults, ::testing::ValuesIn(kRoads),
                         [](const ::testing::TestParamInfo<TRoad>& info) { return std::string(info.param.name); });

// A job for a queue, killed while it is made or sent, or refused, leaves
// no job on the queue; one that ends arrives whole.
TEST(OutputQueueFaults, AKilledOrRefusedPdfJobLeavesNoJobQueued)
{
    TempHome home;
    privatecups::PrivateCups cups;
    ASSERT_TRUE(cups.ready()) << cups.log();
    ASSERT_TRUE(cups.addQueue(kRefusingQueue, "testfile:" + home / "refused"));
    ASSERT_EQ(privatecups::run({"/usr/sbin/cupsreject", "-h", cups.server(), kRefusingQueue}), 0);
    TProgramRuns runs {home};
    runs.environment["CUPS_SERVER"] = cups.server();
    const std::string job = home.Write("long.xml", LongReportJob(60000));
    const std::string notCompleted = "lpstat -h '" + cups.server() + "' -W not-completed -o";
    std::size_t arrived = 0;
    for (const int wait : {20, 80, 200, 400}) {
        SCOPED_TRACE(wait);
        const pid_t pid = runs.Start({"--output", kQueue, job}, {}, kBin + "/print-job");
        std::this_thread::sleep_for(std::chrono::milliseconds(wait));
        ::kill(pid, SIGKILL);
        runs.Wait(pid);
        // Nothing half sent waits on the queue; what arrived is whole.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(sessiontest::Capture(notCompleted), "");
        const std::vector<std::string> jobs = cups.arrived(0);
        for (std::size_t i = arrived; i < jobs.size(); ++i)
            EXPECT_EQ(VxRunCommand("pdfinfo '" + jobs[i] + "' > /dev/null 2>&1"), 0) << jobs[i];
        arrived = jobs.size();
    }
    const TEnded refused = runs.Wait(runs.Start({"--output", kRefusingQueue, job}, {}, kBin + "/print-job"));
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(sessiontest::Capture(notCompleted), "");
    EXPECT_FALSE(fs::exists(home / "refused.1"));
}

// Standard output against the faults that stop a write: a tool whose
// output is standard output (presort-run's dump, print-job's driver list,
// report-tool's symbols) into /dev/full, a file past the file size limit,
// a full file system, and a pipe whose reader left. Each fails with status
// 2 and the reason, never 0 with its output cut short.
TEST(StandardOutputFaults, AToolWhoseStandardOutputFailsSaysWhyAndFails)
{
    TempHome home;
    TProgramRuns runs {home};
    const std::string tables = home / "tables";
    ASSERT_EQ(runs.Wait(runs.Start({tables, "300", "2000"}, {}, kBin + "/make-postal-tables")).status, 0);
    struct Road {
        const char* name;
        std::vector<std::string> arguments;
    };
    const Road roads[] = {
        {"presort-run", {kBin + "/presort-run", "--tables", tables, "--options", tables + "/mailing.options",
                         "--addresses", tables + "/mailing.addresses", "--now", "07/15/2026 09:30:00"}},
        {"print-job", {kBin + "/print-job", "--list"}},
        {"report-tool", {kBin + "/report-tool", "symbols"}},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        const std::vector<std::string> rest(road.arguments.begin() + 1, road.arguments.end());
        const auto run = [&](const std::string& out, const std::vector<std::string>& prefix = {}) {
            ::truncate((home / "stderr.txt").c_str(), 0);
            return runs.Wait(runs.Start(rest, prefix, road.arguments.front(), out), std::chrono::seconds(120));
        };
        const std::string whole = home / "whole.txt";
        fs::remove(whole);
        ASSERT_EQ(run(whole).status, 0) << runs.Stderr();
        const std::size_t size = fs::file_size(whole);
        ASSERT_GT(size, 100u);
        const auto failsWith = [&](const TEnded& ended, const std::string& reason) {
            EXPECT_TRUE(ended.ended && ended.status == 2) << ended.status << "\n" << runs.Stderr();
            EXPECT_NE(runs.Stderr().find("Unable to write the standard output: " + reason), std::string::npos)
                << runs.Stderr();
        };
        {
            SCOPED_TRACE("/dev/full");
            failsWith(run("/dev/full"), "No space left on device");
        }
        {
            SCOPED_TRACE("file size limit");
            const std::string cut = home / "cut.txt";
            fs::remove(cut);
            failsWith(run(cut, {"prlimit", "--fsize=" + std::to_string(size / 2)}), "File too large");
            EXPECT_LE(fs::file_size(cut), size / 2);
        }
        {
            SCOPED_TRACE("pipe whose reader left");
            const std::string fifo = home / "pipe";
            fs::remove(fifo);
            ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
            // The reader meets the tool's end of the pipe and leaves at once.
            std::thread reader([&] { ::close(::open(fifo.c_str(), O_RDONLY | O_CLOEXEC)); });
            const TEnded ended = run(fifo);
            reader.join();
            failsWith(ended, "Broken pipe");
        }
        const std::string full = home / "full";
        fs::create_directories(full);
        if (::mount("tmpfs", full.c_str(), "tmpfs", 0, "size=65536") == 0) {
            SCOPED_TRACE("full file system");
            struct statvfs space {};
            ::statvfs(full.c_str(), &space);
            const std::size_t available = static_cast<std::size_t>(space.f_bavail) * space.f_frsize;
            const std::size_t room = size / 2 / 4096 * 4096;
            if (available > room)
                home.Write("full/filler", std::string(available - room, '\0'));
            const TEnded ended = run(full + "/out.txt");
            ::umount2(full.c_str(), MNT_DETACH);
            failsWith(ended, "No space left on device");
        } else {
            std::cout << road.name << ": the full file system was left out (a tmpfs cannot be mounted here)" << std::endl;
        }
    }
}

// Run only as a child of the export road above: the list export of the
// program to a file, as the program runs it (an end signal ends the session
// once the work under way is done; an output not in place by then is not
// put in place). Arguments after "--": the list, the file, csv or xlsx.
TEST(OutputFaultsChild, DISABLED_ExportsTheList)
{
    std::signal(SIGXFSZ, SIG_IGN);
    vxos::RouteEndSignals([](int signal) { vxos::NoteEndSignal(signal); });
    std::vector<std::string> args;
    {
        std::ifstream cmdline("/proc/self/cmdline");
        for (std::string arg; std::getline(cmdline, arg, '\0');)
            args.push_back(arg);
    }
    const auto dashes = std::find(args.begin(), args.end(), "--");
    ASSERT_EQ(args.end() - dashes, 4);
    sessiontest::ListModules modules;
    int status = 0;
    try {
        modules.list.OpenList(dashes[1]);
        TListExport run(modules.list);
        run.Choice = 0;
        struct : IExportProgress {
            void Task(const std::string&, int) override {}
            void Line(const std::string&) override {}
            bool RowFailed(const std::string& message) override
            {
                std::cerr << message << std::endl;
                return false;
            }
        } progress;
        std::unique_ptr<TExportWriter> writer;
        if (dashes[3] == "csv")
            writer = std::make_unique<TCsvExportWriter>(dashes[2]);
        else
            writer = std::make_unique<TXlsxExportWriter>(dashes[2]);
        run.Run(*writer, progress);
    } catch (const std::exception& e) {
        std::cerr << "The export failed: " << e.what() << std::endl;
        status = 1;
    }
    std::cout.flush();
    std::_Exit(vxos::ExitStatusOfRun(status));
}
