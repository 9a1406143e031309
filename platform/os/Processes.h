// The process list (read from /proc) and starting other programs with an
// argument vector. No shell is ever involved: arguments reach the program
// exactly as given.
//
// Every program this one starts is started by Spawn: the started program
// gets its standard input, output and error and nothing else. No list file,
// engine file, server connection or other descriptor of this program
// crosses into it, so nothing it holds outlives this program's own hold
// (a list a file manager would keep locked, a hold a backup tool would
// keep alive on the server). A program another road starts (a library's own
// fork and exec, a plug-in's Python) finds them close-on-exec instead
// (Descriptors.h).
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

// What a started program gets besides its arguments.
struct SpawnOptions {
    // Descriptors that become its standard input, output and error; -1
    // passes on this program's own.
    int input = -1;
    int output = -1;
    int errors = -1;
    // Its environment ("NAME=value" each); unset: this program's.
    const std::vector<std::string>* environment = nullptr;
    // Its working folder; empty: this program's.
    std::string workingFolder;
    // A process group of its own, so a signal to the group reaches every
    // program it starts in turn.
    bool ownProcessGroup = false;
    // The end signals (SIGTERM, SIGINT, SIGHUP) held blocked in it, for a
    // program that must run to its end: the putting back of a list.
    bool holdEndSignals = false;
};

// Starts args[0] (looked up on PATH when it holds no '/') with `args` as its
// argument vector; descriptors 0 to 2 as `options` say, every other
// descriptor closed. The process id (the caller waits for it), or -1 when
// it could not be started (errno says why).
pid_t Spawn(const std::vector<std::string>& args, const SpawnOptions& options = {});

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

// Runs the program and reads its standard output (its errors go nowhere)
// for at most `timeoutMs`: false when it could not be started, did not end
// in time (it is then killed) or did not exit with 0.
bool ReadProgramOutput(const std::vector<std::string>& args, int timeoutMs, std::string& output);

}  // namespace vxos
