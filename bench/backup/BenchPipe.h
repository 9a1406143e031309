// What the list backup, compaction, close and statement benches share: a shell pipe run with
// the files as its positional arguments, the peak memory of a finished
// child, and the median of the rounds.
#pragma once

#include "base/VxException.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace benchpipe {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Starts `program` with `args` (args[0] is the program's name) and waits;
// gives the child's peak resident memory in KiB, with that of the children
// it waited for. A failed run raises.
inline long RunChild(const std::string& program, std::vector<std::string> args, const std::string& what)
{
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        throw EVxException("cannot start " + program);
    int status = 0;
    rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw EVxException("failed: " + what);
    return usage.ru_maxrss;
}

// One shell pipe with the files as its positional arguments (no quoting).
inline long RunPipe(const std::string& script, const std::string& first, const std::string& second)
{
    return RunChild("/bin/sh", {"/bin/sh", "-c", script, "sh", first, second}, script);
}

inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

inline long PeakKiB(int who)
{
    rusage usage {};
    ::getrusage(who, &usage);
    return usage.ru_maxrss;
}

}  // namespace benchpipe
