// bench-run-all: every catalog report of a closed list, as a publisher's
// first look at the report set:
//
//   make-sample-list <list> <subscribers>       the sample list with its close fixture
//   Roriravidev close-issue <list>              the close, in the Burn Test run mode
//   report-tool run-all --list <list> --out <folder>
//
//   bench-run-all [subscribers=10000] [work folder=a new one under /tmp]
//
// Prints the time and peak memory of each step, run-all's lines, the five
// slowest reports (the time from the line before to the report's own line;
// the first report's time holds the tool's start) and what printed, what
// found no records and what failed. The work folder is kept when given.
#include "bench/backup/BenchPipe.h"
#include "foundation/system/VxProgramData.h"
#include "foundation/system/VxUserData.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <vector>

namespace fs = std::filesystem;
using namespace benchpipe;

namespace {

struct TReportLine {
    std::string Text;
    double Seconds = 0;
};

// The bench's own home, in the run mode in which the close asks nothing.
void UseBenchHome(const std::string& folder)
{
    for (const auto& [name, sub] : {std::pair {"TMPDIR", "tmp"}, {"XDG_CONFIG_HOME", "config"},
                                    {"XDG_DATA_HOME", "data"}, {"VX_MACHINE_DIR", "machine"}}) {
        fs::create_directories(folder + "/" + sub);
        ::setenv(name, (folder + "/" + sub).c_str(), 1);
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    TPVxUserData().SetRunMode(TPVxUserData::rmBurnTest);
}

// Runs run-all and stamps each line it writes as it comes; gives the peak
// memory in KiB and the exit status.
long RunAll(const std::string& program, const std::string& list, const std::string& out,
            std::vector<TReportLine>& lines, int& status)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) throw EVxException("cannot make a pipe");
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    ::posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<std::string> args {"report-tool", "run-all", "--list", list, "--out", out};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const std::string tool = program + "/report-tool";
    const int spawned = ::posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) throw EVxException("cannot start " + tool);
    std::FILE* in = ::fdopen(pipeFds[0], "r");
    auto last = Clock::now();
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, in)) {
        std::string text(buffer);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        lines.push_back({text, Seconds(last)});
        last = Clock::now();
    }
    std::fclose(in);
    int wait = 0;
    rusage usage {};
    ::wait4(pid, &wait, 0, &usage);
    status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
    return usage.ru_maxrss;
}

std::string Field(const std::string& line, int n)
{
    std::size_t start = 0;
    for (int i = 0; i < n; ++i) {
        start = line.find('\t', start);
        if (start == std::string::npos) return "";
        ++start;
    }
    return line.substr(start, line.find('\t', start) - start);
}

void PrintSummary(std::vector<TReportLine> lines)
{
    std::map<std::string, std::vector<std::string>> byOutcome;
    for (const TReportLine& line : lines) {
        std::printf("  %6.2f s  %s\n", line.Seconds, line.Text.c_str());
        byOutcome[Field(line.Text, 1)].push_back(Field(line.Text, 0));
    }
    std::sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.Seconds > b.Seconds; });
    std::printf("five slowest:");
    for (std::size_t i = 0; i < lines.size() && i < 5; ++i)
        std::printf("  %s %.2f s", Field(lines[i].Text, 0).c_str(), lines[i].Seconds);
    std::printf("\n");
    for (const auto& [outcome, ids] : byOutcome) {
        std::printf("%-10s %zu:", outcome.c_str(), ids.size());
        for (const std::string& id : ids) std::printf(" %s", id.c_str());
        std::printf("\n");
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string count = argc > 1 ? argv[1] : "10000";
    const bool ownFolder = argc <= 2 || std::string(argv[2]).empty();
    std::string folder;
    if (ownFolder) {
        std::string pattern = (fs::temp_directory_path() / "vxrunall-bench-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
    } else {
        folder = fs::absolute(argv[2]).string();
        fs::create_directories(folder);
    }
    const std::string program = TPVxProgramData().GetProgramFolder();
    int rc = 0;
    try {
        UseBenchHome(folder);
        const std::string list = folder + "/Bench.zcl";
        auto start = Clock::now();
        long kib = RunChild(program + "/make-sample-list", {"make-sample-list", list, count}, "make-sample-list");
        std::printf("make-sample-list %s  %.2f s  peak %.1f MiB\n", count.c_str(), Seconds(start), kib / 1024.0);
        start = Clock::now();
        kib = RunChild(program + "/Roriravidev", {"Roriravidev", "close-issue", list}, "Roriravidev close-issue");
        const bool closed = fs::exists(fs::path(list).replace_extension(".ci-ok"));
        std::printf("close-issue      %.2f s  peak %.1f MiB  %s\n", Seconds(start), kib / 1024.0,
                    closed ? "closed" : "NOT closed (see the logs)");
        std::vector<TReportLine> lines;
        int status = 0;
        start = Clock::now();
        kib = RunAll(program, list, folder + "/out", lines, status);
        std::printf("run-all          %.2f s  peak %.1f MiB  exit %d  (%zu reports, output in %s/out)\n",
                    Seconds(start), kib / 1024.0, status, lines.size(), folder.c_str());
        PrintSummary(lines);
        rc = status;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench-run-all: %s\n", e.what());
        rc = 1;
    }
    if (ownFolder) fs::remove_all(folder);
    return rc;
}
