// VxProgressWatch: tells a run that is slow from one that is hung. A run
// moves while any file it writes changes: a watched file's size or time, or
// any file below a watched folder (one added, removed, grown or touched). A
// run that has not moved for the limit is hung, however long it has run; one
// that moves is not, however busy the machine. The report of a hang names the
// step where the run stood: the last line of its newest log.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace vxtest {

class VxProgressWatch {
public:
    explicit VxProgressWatch(std::chrono::seconds limit);

    // A file or folder whose change is the run's progress.
    VxProgressWatch& Watch(const std::string& path);
    // A log of the run: watched too, and its last line names the step. A
    // folder stands for the newest ".log" file below it.
    VxProgressWatch& Log(const std::string& path);
    // A count of what the run did elsewhere (bytes or lines a stand-in
    // received) whose change is progress.
    VxProgressWatch& Count(std::function<std::size_t()> count);

    // Looks at the watched files again (at most once a second); true when
    // nothing has moved for the limit.
    bool Hung();
    // Calls `done` until it is true (then true) or the run is hung (then false).
    bool WaitUntil(const std::function<bool()>& done);
    // Waits for the process `pid` to end; false when it hung (it then still
    // runs). `status` gets its wait status (WIFEXITED, WEXITSTATUS...).
    bool WaitForExit(pid_t pid, int& status);

    // Where the run stood: "nothing moved for 90 s; last line of <log>: <line>".
    std::string Report() const;

private:
    std::size_t Look() const;
    std::string Step() const;

    std::chrono::seconds limit_;
    std::vector<std::string> watched_, logs_;
    std::vector<std::function<std::size_t()>> counts_;
    std::size_t seen_ = 0;
    std::chrono::steady_clock::time_point moved_, looked_;
};

// Whether the process `pid` reads its end signals itself: its main thread
// holds SIGTERM, SIGINT and SIGHUP blocked (they go to its signal watcher).
bool RoutesEndSignals(pid_t pid);

}  // namespace vxtest
