// A child process acting as another user (see VxAnotherUser.h).
#include "testsupport/VxAnotherUser.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace vxtest {

namespace {

// In the child: becomes kAnotherUser for good; false when it cannot.
bool BecomeAnotherUser()
{
    return ::setgroups(0, nullptr) == 0 && ::setresgid(kAnotherUser, kAnotherUser, kAnotherUser) == 0 &&
           ::setresuid(kAnotherUser, kAnotherUser, kAnotherUser) == 0;
}

}  // namespace

bool CanActAsAnotherUser() { return ::geteuid() == 0; }

int AsAnotherUser(const std::function<int()>& work)
{
    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0)
        ::_exit(BecomeAnotherUser() ? work() & 0xff : 125);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) != 125 ? WEXITSTATUS(status) : -1;
}

bool WaitsForALock(pid_t pid)
{
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        std::istringstream fields(line);
        const std::vector<std::string> word {std::istream_iterator<std::string>(fields), {}};
        if (word.size() > 5 && word[1] == "->" && word[5] == std::to_string(pid))
            return true;
    }
    return false;
}

TChildRun RunInChild(const std::function<int()>& work, const std::vector<std::string>& pipes)
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(work());
    TChildRun run;
    for (int status = 0;; std::this_thread::sleep_for(std::chrono::milliseconds(2))) {
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return run;
        }
        if (WaitsForALock(pid)) {
            run.waitedForALock = true;
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return run;
        }
        for (const std::string& pipe : pipes) {
            const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer < 0)
                continue;
            ::close(writer);
            run.openedAPipe = true;
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return run;
        }
    }
}

std::string MakeSharedFolder(const std::string& path, uid_t owner)
{
    std::filesystem::create_directories(path);
    ::chmod(path.c_str(), 01777);
    if (::chown(path.c_str(), owner, owner) != 0)
        return {};
    // The tests' own folders above it (made closed, "vx..." by mkdtemp) are opened for entering.
    for (std::filesystem::path above = std::filesystem::path(path).parent_path(); above.has_relative_path();
         above = above.parent_path()) {
        struct stat status {};
        if (above.filename().string().rfind("vx", 0) == 0 && ::stat(above.c_str(), &status) == 0 &&
            status.st_uid == ::geteuid() && (status.st_mode & 0001) == 0)
            ::chmod(above.c_str(), (status.st_mode & 07777) | 0011);
    }
    return path;
}

THeldByAnotherUser::THeldByAnotherUser(const std::function<bool()>& hold)
{
    int ready[2];
    if (::pipe(ready) != 0)
        return;
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        const char answer = BecomeAnotherUser() && hold() ? 'y' : 'n';
        if (::write(ready[1], &answer, 1) != 1 || answer != 'y')
            ::_exit(1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char answer = 'n';
    if (pid > 0) {
        while (::read(ready[0], &answer, 1) < 0) {
        }
        pid_ = pid;
    }
    ::close(ready[0]);
    holds_ = answer == 'y';
}

THeldByAnotherUser::~THeldByAnotherUser()
{
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
}

}  // namespace vxtest
