// What the benches measure: wall seconds since a point, the process's peak
// resident memory, and a program's time and peak memory.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace benchclock {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

inline long PeakKilobytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

struct TTimedRun {
    double Seconds = 0;
    double PeakMegabytes = 0;
    int Status = -1;
};

// Runs a program; prints its time and peak memory. A quiet program's own
// output is dropped.
inline TTimedRun TimeProgram(const char* what, std::vector<std::string> args, bool quiet = false)
{
    std::fflush(stdout);
    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        if (quiet)
            std::freopen("/dev/null", "w", stdout);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage {};
    wait4(child, &status, 0, &usage);
    TTimedRun run {Seconds(start), usage.ru_maxrss / 1024.0, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
    std::printf("%-34s %8.2f s   peak memory %7.1f MB\n", what, run.Seconds, run.PeakMegabytes);
    return run;
}

// As TimeProgram; gives the exit status.
inline int RunTimed(const char* what, std::vector<std::string> args, bool quiet = false)
{
    return TimeProgram(what, std::move(args), quiet).Status;
}

// The line every bench ends a comparison with: both times and their ratio.
inline void PrintRatio(const char* what, double ours, double reference, const char* referenceName = "isql-fb")
{
    std::printf("%-34s %8.2f s beside %s %.2f s: %.2f x\n", what, ours, referenceName, reference,
                reference > 0 ? ours / reference : 0.0);
}

// Runs isql-fb on a statement over the list (its rows to /dev/null), after
// the given set commands; prints its time and peak memory; seconds.
inline double IsqlSeconds(const std::string& list, const std::string& sql, const std::string& settings = "")
{
    const std::filesystem::path input = std::filesystem::path(list).parent_path() / "select.sql";
    std::ofstream(input) << "set heading off;\n" << settings << sql << ";\n";
    std::fflush(stdout);
    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        std::freopen("/dev/null", "w", stdout);
        execlp("isql-fb", "isql-fb", "-q", "-user", "SYSDBA", "-i", input.c_str(), list.c_str(), nullptr);
        _exit(127);
    }
    int status = 0;
    rusage usage {};
    wait4(child, &status, 0, &usage);
    const double seconds = Seconds(start);
    std::printf("%-34s %8.2f s   peak memory %7.1f MB\n", "  isql-fb", seconds, usage.ru_maxrss / 1024.0);
    return seconds;
}

}  // namespace benchclock
