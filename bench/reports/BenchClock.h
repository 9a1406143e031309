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

// Runs a program; prints its time and peak memory; gives its exit status.
// A quiet program's own output is dropped.
inline int RunTimed(const char* what, std::vector<std::string> args, bool quiet = false)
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
    std::printf("%-34s %8.2f s   peak memory %7.1f MB\n", what, Seconds(start), usage.ru_maxrss / 1024.0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs isql-fb on a statement over the list (its rows to /dev/null), after
// the given set commands; seconds.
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
    waitpid(child, &status, 0);
    return Seconds(start);
}

}  // namespace benchclock
