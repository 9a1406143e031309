// TVxGbakRunner: gbak started by the one spawner from an argument vector,
// its login in the environment, its merged output read through a pipe (see
// TVxGbakRunner.h).
#include "platform/fb/TVxGbakRunner.h"

#include "platform/os/Processes.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int kPollMs = 50;

bool IsExecutable(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
}

std::string Trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// The caller's environment without any login of its own, plus the job's.
std::vector<std::string> ChildEnvironment(const TVxBackupJob& job)
{
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        const std::string entry(*e);
        if (entry.rfind("ISC_USER=", 0) == 0 || entry.rfind("ISC_PASSWORD=", 0) == 0)
            continue;
        env.push_back(entry);
    }
    if (!job.UserName.empty())
        env.push_back("ISC_USER=" + job.UserName);
    if (!job.Password.empty())
        env.push_back("ISC_PASSWORD=" + job.Password);
    return env;
}

// Ends the tool's whole process group: politely first, then for good.
int EndProcess(pid_t pid)
{
    ::kill(-pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 100; ++i) {  // up to 5 s
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return status;
        ::usleep(kPollMs * 1000);
    }
    ::kill(-pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return status;
}

}  // namespace

std::string TVxGbakRunner::LocateTool(const std::string& programFolder)
{
    const std::string dev = programFolder + "/devdll/gbak";
    if (IsExecutable(dev))
        return dev;
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= folders.size()) {
        const std::size_t end = folders.find(':', start);
        std::string folder = folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!folder.empty() && IsExecutable(folder + "/gbak"))
            return folder + "/gbak";
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return {};
}

std::vector<std::string> TVxGbakRunner::Arguments(const TVxBackupJob& job)
{
    // Replace an existing database, create one when there is none.
    std::vector<std::string> args = {"-rep", "-v"};
    if (job.PageBuffers > 0) {
        args.push_back("-bu");
        args.push_back(std::to_string(job.PageBuffers));
    }
    args.push_back(job.BackupFile);
    args.push_back(job.Database);
    return args;
}

TVxBackupRunResult TVxGbakRunner::Run(const TVxBackupJob& job)
{
    TVxBackupRunResult result;
    if (job.Operation != TVxBackupJob::Restore) {
        result.Error = "gbak runs restores only: a backup goes through the services manager";
        return result;
    }
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        result.Error = std::strerror(errno);
        return result;
    }

    const int nothing = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    vxos::SpawnOptions options;
    options.input = nothing;
    options.output = fds[1];
    options.errors = fds[1];
    options.workingFolder = job.WorkingDir;
    // Its own process group, so a cancel reaches every process it starts.
    options.ownProcessGroup = true;
    options.holdEndSignals = job.HoldEndSignals;
    const std::vector<std::string> env = ChildEnvironment(job);
    options.environment = &env;
    std::vector<std::string> argv = Arguments(job);
    argv.insert(argv.begin(), job.Tool);

    const pid_t pid = vxos::Spawn(argv, options);
    const int spawnError = errno;
    ::close(fds[1]);
    if (nothing >= 0)
        ::close(nothing);
    if (pid < 0) {
        ::close(fds[0]);
        result.Error = std::strerror(spawnError);
        return result;
    }
    result.Started = true;

    try {
        std::string buffer;
        char chunk[4096];
        bool open = true;
        while (open) {
            if (OnIdle && OnIdle()) {
                result.Cancelled = true;
                break;
            }
            pollfd pfd {fds[0], POLLIN, 0};
            const int ready = ::poll(&pfd, 1, kPollMs);
            if (ready < 0 && errno != EINTR)
                break;
            if (ready <= 0)
                continue;
            const ssize_t got = ::read(fds[0], chunk, sizeof chunk);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                open = false;
            } else {
                buffer.append(chunk, static_cast<std::size_t>(got));
            }
            std::size_t nl;
            while ((nl = buffer.find('\n')) != std::string::npos) {
                const std::string line = Trim(buffer.substr(0, nl));
                buffer.erase(0, nl + 1);
                if (!line.empty() && OnLine)
                    OnLine(line);
            }
            if (!open && OnLine && !Trim(buffer).empty())
                OnLine(Trim(buffer));
        }
    } catch (...) {
        // A caller's handler failed: the tool must not run on unwatched.
        ::close(fds[0]);
        EndProcess(pid);
        throw;
    }
    ::close(fds[0]);

    int status = 0;
    if (result.Cancelled)
        status = EndProcess(pid);
    else
        ::waitpid(pid, &status, 0);
    if (WIFEXITED(status))
        result.ExitCode = WEXITSTATUS(status);
    result.Succeeded = !result.Cancelled && WIFEXITED(status) && result.ExitCode == 0;
    return result;
}
