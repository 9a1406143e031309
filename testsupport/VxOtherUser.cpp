// A program run as another user (see VxOtherUser.h).
#include "testsupport/VxOtherUser.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vxtest {

namespace {

// In a child: becomes the user for good, checked; false when it cannot.
bool BecomeUser(uid_t uid, gid_t gid)
{
    // The order matters: once the uid is given up, the process may no longer change its groups or
    // gid. Real, effective and saved ids are all set, so the child has no id left to switch back
    // to.
    return ::setgroups(0, nullptr) == 0 && ::setresgid(gid, gid, gid) == 0 && ::setresuid(uid, uid, uid) == 0 &&
           ::getuid() == uid && ::geteuid() == uid;
}

// The pointers reach into `texts`, which must outlive the result and stay unchanged; the null at
// the end is what execve stops at.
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
    // Taken only after `env` is full, since a later push_back could move the strings and leave
    // these pointers dangling.
    std::vector<char*> cArgv = CStrings(argv), cEnv = CStrings(env);
    // Opened before the fork, with the test's own rights. The dup2 copies in the child lose
    // O_CLOEXEC, so they stay open across execve.
    const int out = ::open(run.Stdout.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    const int err = ::open(run.Stderr.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    pid_t pid = -1;
    // When an open failed, `pid` stays -1: nothing is forked, and what did open is closed below.
    if (out >= 0 && err >= 0 && in >= 0) pid = ::fork();
    if (pid == 0) {
        sigset_t none;
        // A signal mask survives both fork and execve, so signals blocked in the test would stay
        // blocked in the program.
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::dup2(in, STDIN_FILENO);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        // Nothing else of the test's reaches the other user's program.
        ::close_range(3, ~0U, 0);
        // The chdir comes after the change of user, so a folder that user may not enter ends the
        // child with 126 too.
        if (!BecomeUser(run.Uid, run.Gid) || ::chdir(run.WorkingFolder.c_str()) != 0)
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
    // lchown changes a link itself, not what it points to; symlink_status below likewise keeps a
    // link to a folder from being walked.
    if (::lchown(path.c_str(), uid, gid) != 0) return;
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(path, ec))) return;
    for (fs::recursive_directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
        (void)::lchown(it->path().c_str(), uid, gid);
}

bool CanActAsOtherUser() { return ::geteuid() == 0; }

int AsOtherUser(const std::function<int()>& work)
{
    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    // An exit status holds one byte: -1 from `work` comes back as 255. 125 is kept for a failed
    // change of user, so `work` must not return it.
    if (pid == 0)
        ::_exit(BecomeUser(kOtherUid, kOtherGid) ? work() & 0xff : 125);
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
        // A waiter's line reads "1: -> POSIX ADVISORY WRITE 1234 ...", its pid at word 5; a
        // holder's line lacks the arrow and is passed over.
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
        // Asked first, so a child that has ended is reported by its exit status. The two kill
        // paths below leave `run.status` at -1.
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
            // With O_NONBLOCK, opening a FIFO for writing fails while it has no reader, so success
            // shows that one has it open.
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
        // For /tmp/vxab/shared this looks at /tmp/vxab, then /tmp, and stops at the root. A "vx"
        // folder of mode 0700 becomes 0711: it can be entered, not listed.
        if (above.filename().string().rfind("vx", 0) == 0 && ::stat(above.c_str(), &status) == 0 &&
            status.st_uid == ::geteuid() && (status.st_mode & 0001) == 0)
            ::chmod(above.c_str(), (status.st_mode & 07777) | 0011);
    }
    return path;
}

THeldByOtherUser::THeldByOtherUser(const std::function<bool()>& hold)
{
    int ready[2];
    if (::pipe(ready) != 0)
        return;
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        // `hold` runs after the change of user, so what it opens or locks belongs to the other
        // user; it is not called when that change fails.
        const char answer = BecomeUser(kOtherUid, kOtherGid) && hold() ? 'y' : 'n';
        if (::write(ready[1], &answer, 1) != 1 || answer != 'y')
            ::_exit(1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char answer = 'n';
    if (pid > 0) {
        // Retried when a signal interrupts it. A child that dies without answering closes the
        // pipe's last writing end, so read gives 0 and `answer` stays 'n'.
        while (::read(ready[0], &answer, 1) < 0) {
        }
        pid_ = pid;
    }
    ::close(ready[0]);
    holds_ = answer == 'y';
}

THeldByOtherUser::~THeldByOtherUser()
{
    // Without a child there is nothing to end, and kill with -1 would signal every process this
    // one may reach.
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
}

}  // namespace vxtest
