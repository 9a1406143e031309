// A child process acting as another user (see VxAnotherUser.h).
#include "testsupport/VxAnotherUser.h"

#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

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

std::string MakeSharedFolder(const std::string& path, uid_t owner)
{
    std::filesystem::create_directories(path);
    ::chmod(path.c_str(), 01777);
    if (::chown(path.c_str(), owner, owner) != 0)
        return {};
    // The test's own folders above it, below the temporary folder, are opened for entering.
    const std::filesystem::path temporary = std::filesystem::temp_directory_path();
    for (std::filesystem::path above = std::filesystem::path(path).parent_path();
         above.has_relative_path() && above.string().rfind(temporary.string(), 0) == 0 && above != temporary;
         above = above.parent_path()) {
        struct stat status {};
        if (::stat(above.c_str(), &status) == 0 && (status.st_mode & 0001) == 0)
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
