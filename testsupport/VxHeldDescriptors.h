// What another process holds open, read from /proc: the sign that a program
// this one started (or a forked copy of this one) inherited a list, an
// engine's file or a connection.
#pragma once

#include <string>

#include <sys/types.h>

namespace vxtest {

// Every descriptor of `pid` past its standard three, "fd -> target" a line;
// empty when it holds nothing more (or is gone).
std::string HeldBeyondTheStandardThree(pid_t pid);

// The same once `pid` runs `program` (its name as /proc shows it) and
// waits asleep: the system lets the starter go on while a program starting
// still closes what it does not keep, and its loader opens its libraries.
// Waits at most a minute.
std::string HeldOnceRunning(pid_t pid, const std::string& program);

// A copy of this process made by fork that runs on without starting
// anything (as a plug-in's os.fork): it waits until the object goes, which
// kills it. Running() once the copy runs on, past the fork's own handlers.
class TForkedCopy {
public:
    TForkedCopy();
    ~TForkedCopy();
    TForkedCopy(const TForkedCopy&) = delete;
    TForkedCopy& operator=(const TForkedCopy&) = delete;

    pid_t Pid() const { return pid_; }
    bool Running() const { return running_; }

private:
    pid_t pid_ = -1;
    bool running_ = false;
};

}  // namespace vxtest
