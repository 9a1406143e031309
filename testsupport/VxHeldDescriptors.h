// What another process holds open, read from /proc: the sign that a program
// this one started (or a forked copy of it) inherited a list, an engine's
// file or a connection.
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

}  // namespace vxtest
