// Process list over /proc and program start through posix_spawnp.
#include "platform/os/Processes.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <csignal>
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

pid_t Spawn(const std::vector<std::string>& args)
{
    if (args.empty() || args[0].empty())
        return -1;
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    // The started program gets the signals this one may have blocked.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], nullptr, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    return rc == 0 ? pid : -1;
}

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

}  // namespace vxos
