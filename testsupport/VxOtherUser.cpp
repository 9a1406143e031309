// A program run as another user (see VxOtherUser.h).
#include "testsupport/VxOtherUser.h"

#include <csignal>
#include <filesystem>

#include <fcntl.h>
#include <grp.h>
#include <unistd.h>

namespace vxtest {

namespace {

std::vector<char*> CStrings(std::vector<std::string>& texts)
{
    std::vector<char*> result;
    for (std::string& text : texts) result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

}  // namespace

pid_t StartAsOtherUser(const TOtherUserRun& run)
{
    if (run.Argv.empty()) return -1;
    // Everything the child needs is made before the fork: the test has
    // threads, so the child makes only system calls.
    std::vector<std::string> argv = run.Argv;
    std::vector<std::string> env;
    for (const auto& [name, value] : run.Environment) env.push_back(name + "=" + value);
    std::vector<char*> cArgv = CStrings(argv), cEnv = CStrings(env);
    const int out = ::open(run.Stdout.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    const int err = ::open(run.Stderr.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    pid_t pid = -1;
    if (out >= 0 && err >= 0 && in >= 0) pid = ::fork();
    if (pid == 0) {
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::dup2(in, STDIN_FILENO);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        if (::setgroups(0, nullptr) != 0 || ::setresgid(run.Gid, run.Gid, run.Gid) != 0 ||
            ::setresuid(run.Uid, run.Uid, run.Uid) != 0 || ::getuid() != run.Uid || ::geteuid() != run.Uid ||
            ::chdir(run.WorkingFolder.c_str()) != 0)
            ::_exit(126);
        ::execve(cArgv[0], cArgv.data(), cEnv.data());
        ::_exit(127);
    }
    for (const int fd : {out, err, in})
        if (fd >= 0) ::close(fd);
    return pid;
}

void GiveToUser(const std::string& path, uid_t uid, gid_t gid)
{
    namespace fs = std::filesystem;
    if (::lchown(path.c_str(), uid, gid) != 0) return;
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(path, ec))) return;
    for (fs::recursive_directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
        (void)::lchown(it->path().c_str(), uid, gid);
}

}  // namespace vxtest
