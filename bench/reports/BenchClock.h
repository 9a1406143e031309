// What the report benches measure: wall seconds since a point and the
// process's peak resident memory.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace benchclock {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

inline long PeakKilobytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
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
