// The rule of folders other users write, and opens and lock waits that
// keep it (see SharedFolders.h).
#include "platform/os/SharedFolders.h"

#include "platform/os/OutputGate.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace vxos {

namespace {

// The folder `path` stands in, as named: "." for a bare name.
std::string FolderOf(const std::string& path)
{
    std::string name = path;
    while (name.size() > 1 && name.back() == '/')
        name.pop_back();
    const std::size_t slash = name.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : name.substr(0, slash);
}

// Whether `folder` is a sticky folder every user may write (as /tmp), and
// its owner.
bool IsSharedFolder(const std::string& folder, uid_t& owner)
{
    struct stat status {};
    constexpr mode_t kShared = S_ISVTX | S_IWOTH;
    if (::stat(folder.c_str(), &status) != 0 || (status.st_mode & kShared) != kShared)
        return false;
    owner = status.st_uid;
    return true;
}

// Whether `entry` (lstat of a name in `folder`) is another user's in a
// sticky folder every user may write: neither this user's nor the folder
// owner's. The folder's owner may put anything there; so may this user.
bool OthersInSharedFolder(const struct stat& entry, const std::string& folder)
{
    uid_t owner = 0;
    return entry.st_uid != ::geteuid() && IsSharedFolder(folder, owner) && entry.st_uid != owner;
}

const char* NodeKind(mode_t mode)
{
    if (S_ISFIFO(mode))
        return "a pipe";
    if (S_ISSOCK(mode))
        return "a socket";
    return "a device";
}

}  // namespace

std::string WhyLinkNotFollowed(const std::string& link)
{
    struct stat entry {};
    if (::lstat(link.c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode) || !OthersInSharedFolder(entry, FolderOf(link)))
        return {};
    return "it is another user's link in a folder every user may write (" + FolderOf(link) +
           "), which is not followed.";
}

std::string WhyNodeNotOpened(const std::string& node)
{
    struct stat entry {};
    if (::lstat(node.c_str(), &entry) != 0 || S_ISREG(entry.st_mode) || S_ISDIR(entry.st_mode) ||
        S_ISLNK(entry.st_mode) || !OthersInSharedFolder(entry, FolderOf(node)))
        return {};
    return std::string("it is ") + NodeKind(entry.st_mode) + " of another user in a folder every user may write (" +
           FolderOf(node) + "), which is not opened.";
}

int NoFollowWhereShared(const std::string& name)
{
    uid_t owner = 0;
    if (!IsSharedFolder(FolderOf(name), owner))
        return 0;
    struct stat entry {};
    const bool followed =
        ::lstat(name.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode) && WhyLinkNotFollowed(name).empty();
    return followed ? 0 : O_NOFOLLOW;
}

std::string WhyNotWrittenThere(int fd, const std::string& path)
{
    struct stat named {}, opened {};
    if (::lstat(path.c_str(), &named) != 0 || S_ISLNK(named.st_mode) || ::fstat(fd, &opened) != 0 ||
        !OthersInSharedFolder(opened, FolderOf(path)))
        return {};
    return "it is another user's file in a folder every user may write (" + FolderOf(path) + "), which is not written.";
}

int OpenRegularFile(const std::string& path, int flags, TFileOwner owner)
{
    // What stands there is not opened at all unless it is such a file.
    struct stat named {};
    if (::lstat(path.c_str(), &named) == 0) {
        int refusal = 0;
        if (S_ISLNK(named.st_mode))
            refusal = ELOOP;
        else if (!S_ISREG(named.st_mode))
            refusal = EINVAL;
        else if (owner == TFileOwner::ThisUser && named.st_uid != ::geteuid())
            refusal = EPERM;
        if (refusal != 0) {
            errno = refusal;
            return -1;
        }
    } else if (errno != ENOENT || (flags & O_CREAT) == 0) {
        return -1;
    }
    // Non-blocking: a pipe put there meanwhile is opened without a wait,
    // then refused as no regular file.
    const int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    struct stat status {};
    int refusal = 0;
    if (::fstat(fd, &status) != 0)
        refusal = errno;
    else if (!S_ISREG(status.st_mode))
        refusal = EINVAL;
    else if (owner == TFileOwner::ThisUser && status.st_uid != ::geteuid())
        refusal = EPERM;
    if (refusal == 0 && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0)
        return fd;
    if (refusal == 0)
        refusal = errno;
    ::close(fd);
    errno = refusal;
    return -1;
}

std::string WaitForLock(int fd, std::chrono::seconds limit)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return {};
    if (errno != EWOULDBLOCK)
        return std::strerror(errno);
    // The wait runs on a thread of its own, on a copy of the descriptor (one
    // lock for both), so an end signal or the limit can end it here: a lock
    // taken after that is let go at once.
    struct TWait {
        std::mutex lock;
        std::condition_variable changed;
        bool taken = false, stopped = false, left = false;
        int error = 0;
    };
    const auto wait = std::make_shared<TWait>();
    int stopId = 0;
    if (!StopOnEndSignal(
            [wait] {
                const std::lock_guard<std::mutex> held(wait->lock);
                wait->stopped = true;
                wait->changed.notify_all();
            },
            stopId))
        return "the run was ended by signal " + std::to_string(NotedEndSignal()) + ".";
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) {
        const int error = errno;
        ForgetStop(stopId);
        return std::strerror(error);
    }
    std::thread([wait, copy] {
        int error = 0;
        while (::flock(copy, LOCK_EX) != 0)
            if (errno != EINTR) {
                error = errno;
                break;
            }
        {
            const std::lock_guard<std::mutex> held(wait->lock);
            if (wait->left && error == 0)
                ::flock(copy, LOCK_UN);
            wait->taken = error == 0;
            wait->error = error;
            wait->changed.notify_all();
        }
        ::close(copy);
    }).detach();
    std::unique_lock<std::mutex> held(wait->lock);
    const auto ended = [&] { return wait->taken || wait->error != 0 || wait->stopped; };
    if (limit == kNoLimit)
        wait->changed.wait(held, ended);
    else
        wait->changed.wait_for(held, limit, ended);
    const bool taken = wait->taken;
    const bool stopped = wait->stopped;
    const int error = wait->error;
    wait->left = !taken;
    held.unlock();
    ForgetStop(stopId);
    if (taken)
        return {};
    if (error != 0)
        return std::strerror(error);
    if (stopped)
        return "the run was ended by signal " + std::to_string(NotedEndSignal()) + ".";
    return "another process has held it for " + std::to_string(limit.count()) + " seconds.";
}

}  // namespace vxos
