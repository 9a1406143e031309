// The process list (read from /proc) and starting other programs with an
// argument vector. No shell is ever involved: arguments reach the program
// exactly as given.
#pragma once

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace vxos {

struct ProcessInfo {
    pid_t pid = 0;
    // File name of the process's program, without its folder.
    std::string programName;
};

// Every process visible in /proc. False when /proc cannot be read.
bool ListProcesses(std::vector<ProcessInfo>& processes);

// Starts args[0] (looked up on PATH when it holds no '/') with `args` as its
// argument vector, without waiting for it; its exit is collected in the
// background, so the caller must not wait for it. The process id, or -1 when
// it could not be started.
pid_t StartProgram(const std::vector<std::string>& args);
// The same; `onExit` gets the program's exit code (-1 when it did not end
// normally) on the thread that collects it. Not called when the program
// could not be started.
pid_t StartProgram(const std::vector<std::string>& args, std::function<void(int exitCode)> onExit);

// Starts the program and waits for it: its exit code, or -1 when it could
// not be started or did not end normally.
int RunProgramAndWait(const std::vector<std::string>& args);

}  // namespace vxos
