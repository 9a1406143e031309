// An input through a pipe takes no more memory than the same input as a
// file: presort-run reads a large address file refused at its line 1 (a
// line beyond ASCII, so the rest of the input decides its encoding first),
// once by its name and once from standard input fed by a pipe, and the
// peak memory of the two runs is compared. The pipe's rest is kept in a
// work file that no one else can open and that nothing leaves behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "presort/core/tests/SharedTables.h"
#include "presort/outputs/tests/FixtureSort.h"
#include "presort/outputs/tests/ToolRun.h"
#include "testsupport/VxTempFolder.h"

namespace {

namespace fs = std::filesystem;

struct TPeak {
    int Status = -1;
    long PeakKb = 0;  // the run's peak resident memory
    std::string Log;
};

// presort-run over `addresses`: its name, or "-" for the bytes of `file`
// given through a pipe on its standard input (`--addresses /dev/stdin`).
TPeak RunMeasured(const VxTempFolder& temp, const std::string& file, bool pipe) {
    const std::string log = temp.File(pipe ? "pipe.log" : "file.log");
    const std::vector<std::string> args = {std::string(VX_PROGRAM_DIR) + "/presort-run",
                                           "--tables", SharedTables::Path(),
                                           "--options", (FixtureFolder() / "firstclass-flats.options").string(),
                                           "--addresses", pipe ? "/dev/stdin" : file,
                                           "--out", temp.File("out")};
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (pipe) posix_spawn_file_actions_adddup2(&actions, ends[0], 0);
    else posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[0]);
    TPeak peak;
    if (spawned != 0) {
        ::close(ends[1]);
        return peak;
    }
    // The writer gives the whole file, or stops when the reader leaves; its
    // end is the input's end.
    std::thread writer([&] {
        const struct Closing {
            int fd;
            ~Closing() { ::close(fd); }
        } closing {ends[1]};
        if (pipe) {
            std::ifstream in(file, std::ios::binary);
            std::vector<char> block(1 << 16);
            while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0) {
                const char* at = block.data();
                for (std::streamsize left = in.gcount(); left > 0;) {
                    const ssize_t put = ::write(ends[1], at, static_cast<std::size_t>(left));
                    if (put < 0 && errno == EINTR) continue;
                    if (put <= 0) return;
                    at += put;
                    left -= put;
                }
            }
        }
    });
    int status = 0;
    rusage usage {};
    const pid_t waited = ::wait4(pid, &status, 0, &usage);
    writer.join();
    if (waited == pid && WIFEXITED(status)) peak.Status = WEXITSTATUS(status);
    peak.PeakKb = usage.ru_maxrss;
    peak.Log = ReadFile(log);
    return peak;
}

std::set<std::string> Names(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

TEST(PipeInputMemory, APipeTakesNoMoreMemoryThanTheSameFile) {
    // A reader that leaves early ends the writing with EPIPE, not the test.
    std::signal(SIGPIPE, SIG_IGN);
    const VxTempFolder temp;
    // 48 MB of address records; the first holds a UTF-8 letter and is a
    // column short.
    const std::string records = ReadFile(FixtureFolder() / "firstclass-flats.addresses");
    const std::string record = records.substr(0, records.find('\n') + 1);
    const std::string file = temp.File("large.addresses");
    {
        std::ofstream out(file, std::ios::binary);
        std::string first = record;
        first.replace(7, 4, "JOS\xC3\x89");  // "JANE" to "JOSÉ" in UTF-8
        first.erase(40, 1);
        out << first;
        for (std::size_t size = first.size(); size < (48u << 20); size += record.size()) out << record;
    }
    const std::string refusal = "large.addresses:1: the address record has 326 of 327 columns";
    const TPeak byFile = RunMeasured(temp, file, false);
    ASSERT_EQ(byFile.Status, 2) << byFile.Log;
    EXPECT_NE(byFile.Log.find(refusal), std::string::npos) << byFile.Log;

    const char* tmp = std::getenv("TMPDIR");
    const std::string workFolder = tmp && *tmp ? tmp : "/tmp";
    const std::set<std::string> before = Names(workFolder);
    const TPeak byPipe = RunMeasured(temp, file, true);
    ASSERT_EQ(byPipe.Status, 2) << byPipe.Log;
    EXPECT_NE(byPipe.Log.find("/dev/stdin:1: the address record has 326 of 327 columns"), std::string::npos)
        << byPipe.Log;
    std::printf("peak memory: %ld kB by file, %ld kB by pipe\n", byFile.PeakKb, byPipe.PeakKb);
    // The pipe is never held whole: a small margin, far below its 48 MB.
    EXPECT_LE(byPipe.PeakKb, byFile.PeakKb + 8 * 1024);
    EXPECT_EQ(Names(workFolder), before) << "the work file of the pipe's rest was left behind";
}

}  // namespace
