// Process list over /proc and program start through posix_spawnp, every
// descriptor past the standard three closed in the started program.
#include "platform/os/Processes.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace vxos {

namespace {

std::string BaseName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The program of a process: its executable link when readable (own
// processes), else the first word of its command line (other users').
std::string ProgramNameOf(const std::string& pidDir)
{
    char buffer[PATH_MAX];
    const ssize_t n = readlink((pidDir + "/exe").c_str(), buffer, sizeof buffer - 1);
    if (n > 0) {
        std::string exe(buffer, static_cast<size_t>(n));
        const std::string deleted = " (deleted)";
        if (exe.size() > deleted.size() && exe.ends_with(deleted))
            exe.resize(exe.size() - deleted.size());
        return BaseName(exe);
    }
    std::ifstream cmdline(pidDir + "/cmdline", std::ios::binary);
    std::string first;
    std::getline(cmdline, first, '\0');
    return BaseName(first);
}

}  // namespace

bool ListProcesses(std::vector<ProcessInfo>& processes)
{
    processes.clear();
    DIR* proc = opendir("/proc");
    if (proc == nullptr)
        return false;
    while (const dirent* entry = readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (*end != '\0' || pid <= 0)
            continue;
        const std::string name = ProgramNameOf(std::string("/proc/") + entry->d_name);
        if (!name.empty())
            processes.push_back({static_cast<pid_t>(pid), name});
    }
    closedir(proc);
    return true;
}

namespace {

std::vector<char*> CStrings(const std::vector<std::string>& texts)
{
    std::vector<char*> result;
    result.reserve(texts.size() + 1);
    for (const std::string& text : texts)
        result.push_back(const_cast<char*>(text.c_str()));
    result.push_back(nullptr);
    return result;
}

}  // namespace

pid_t Spawn(const std::vector<std::string>& args, const SpawnOptions& options)
{
    if (args.empty() || args[0].empty()) {
        errno = ENOENT;
        return -1;
    }
    const std::vector<char*> argv = CStrings(args);
    const std::vector<char*> env = options.environment ? CStrings(*options.environment) : std::vector<char*>();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const int standard[] = {options.input, options.output, options.errors};
    for (int target = 0; target < 3; ++target)
        if (standard[target] >= 0)
            posix_spawn_file_actions_adddup2(&actions, standard[target], target);
    if (!options.workingFolder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, options.workingFolder.c_str());
    // Whatever this program has open, whether or not a library marked it
    // close-on-exec, stays here.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    // The started program gets the signals this one may have blocked
    // (the end signals too, unless they are to be held).
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t mask;
    sigemptyset(&mask);
    if (options.holdEndSignals)
        for (const int signal : {SIGTERM, SIGINT, SIGHUP})
            sigaddset(&mask, signal);
    posix_spawnattr_setsigmask(&attr, &mask);
    short flags = POSIX_SPAWN_SETSIGMASK;
    if (options.ownProcessGroup) {
        flags |= POSIX_SPAWN_SETPGROUP;
        posix_spawnattr_setpgroup(&attr, 0);
    }
    posix_spawnattr_setflags(&attr, flags);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(),
                                options.environment ? env.data() : environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        errno = rc;
    return rc == 0 ? pid : -1;
}

namespace {

// Waits for the child; its wait status, or -1 when waiting failed.
int WaitFor(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return status;
}

}  // namespace

pid_t StartProgram(const std::vector<std::string>& args)
{
    return StartProgram(args, {});
}

pid_t StartProgram(const std::vector<std::string>& args, std::function<void(int exitCode)> onExit)
{
    const pid_t pid = Spawn(args);
    // Nobody waits for a program started this way: a thread of its own
    // collects its exit, so it leaves no zombie behind.
    if (pid > 0)
        std::thread([pid, onExit = std::move(onExit)] {
            const int status = WaitFor(pid);
            if (onExit) onExit(status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        }).detach();
    return pid;
}

int RunProgramAndWait(const std::vector<std::string>& args)
{
    const pid_t pid = Spawn(args);
    if (pid < 0)
        return -1;
    const int status = WaitFor(pid);
    // posix_spawnp reports a missing program as exit code 127 from the child.
    return status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool ReadProgramOutput(const std::vector<std::string>& args, int timeoutMs, std::string& output)
{
    output.clear();
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    SpawnOptions options;
    options.output = fds[1];
    options.errors = nowhere;
    const pid_t pid = Spawn(args, options);
    ::close(fds[1]);
    if (nowhere >= 0)
        ::close(nowhere);
    if (pid < 0) {
        ::close(fds[0]);
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool ended = false;
    char chunk[4096];
    while (!ended) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd ready {fds[0], POLLIN, 0};
        const int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
        if (polled < 0 && errno != EINTR)
            break;
        if (polled <= 0)
            continue;
        const ssize_t got = ::read(fds[0], chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            ended = got == 0;
            break;
        }
        output.append(chunk, static_cast<size_t>(got));
    }
    ::close(fds[0]);
    if (!ended)
        ::kill(pid, SIGKILL);
    const int status = WaitFor(pid);
    return ended && status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace vxos
