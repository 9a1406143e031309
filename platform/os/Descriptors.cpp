// Descriptors kept from started programs by the close-on-exec mark, and
// from forked copies by a fork handler that points the held ones at
// /dev/null in the copy (see Descriptors.h).
#include "platform/os/Descriptors.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vxos {

namespace {

// One open descriptor and the file it stands for, so a number the engine
// closed and something else took since is told apart.
struct TOpen {
    int fd = -1;
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const TOpen&) const = default;
};

bool Describe(int fd, TOpen& open)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0) return false;
    open = {fd, info.st_dev, info.st_ino};
    return true;
}

// Every descriptor of this process past the standard three.
std::vector<TOpen> OpenDescriptors()
{
    std::vector<TOpen> found;
    DIR* folder = ::opendir("/proc/self/fd");
    if (folder == nullptr) return found;
    while (const dirent* entry = ::readdir(folder)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        TOpen open;
        if (*end == '\0' && fd > 2 && fd != ::dirfd(folder) && Describe(static_cast<int>(fd), open))
            found.push_back(open);
    }
    ::closedir(folder);
    return found;
}

// What this process holds for itself. Read by the fork handler in the copy,
// where no other thread runs; the lock is taken across the fork, so the
// copy never finds it half written.
std::mutex heldLock;
std::vector<TOpen> held;

void LockHeld() { heldLock.lock(); }
void UnlockHeld() { heldLock.unlock(); }

// In the copy: only system calls, as after a fork of a threaded process.
void GiveUpHeldInCopy()
{
    const int nothing = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    for (const TOpen& kept : held) {
        TOpen now;
        if (!Describe(kept.fd, now) || !(now == kept)) continue;
        if (nothing < 0 || ::dup3(nothing, kept.fd, O_CLOEXEC) < 0) ::close(kept.fd);
    }
    if (nothing >= 0) ::close(nothing);
    heldLock.unlock();
}

// What no longer stands open goes, what was opened comes. The fork
// handlers are installed first, outside the lock a fork takes.
void Remember(const std::vector<TOpen>& opened)
{
    static std::once_flag handlers;
    std::call_once(handlers, [] { ::pthread_atfork(LockHeld, UnlockHeld, GiveUpHeldInCopy); });
    const std::lock_guard<std::mutex> guard(heldLock);
    std::erase_if(held, [](const TOpen& kept) {
        TOpen now;
        return !Describe(kept.fd, now) || !(now == kept);
    });
    for (const TOpen& open : opened)
        if (std::find(held.begin(), held.end(), open) == held.end()) held.push_back(open);
}

}  // namespace

void KeepDescriptorsFromStartedPrograms()
{
    if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
    // A kernel without the flag: one by one.
    for (const TOpen& open : OpenDescriptors()) {
        const int flags = ::fcntl(open.fd, F_GETFD);
        if (flags >= 0 && (flags & FD_CLOEXEC) == 0) ::fcntl(open.fd, F_SETFD, flags | FD_CLOEXEC);
    }
}

void HoldWhatItOpens(const std::function<void()>& opening)
{
    const std::vector<TOpen> before = OpenDescriptors();
    // Also when `opening` fails: what it opened before it failed is held.
    struct TAfter {
        const std::vector<TOpen>& before;
        ~TAfter()
        {
            std::vector<TOpen> opened = OpenDescriptors();
            std::erase_if(opened, [&](const TOpen& open) {
                return std::find(before.begin(), before.end(), open) != before.end();
            });
            KeepDescriptorsFromStartedPrograms();
            Remember(opened);
        }
    } after {before};
    opening();
}

void HoldForThisProcess(int fd)
{
    TOpen open;
    if (!Describe(fd, open)) return;
    const int flags = ::fcntl(fd, F_GETFD);
    if (flags >= 0) ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    Remember({open});
}

}  // namespace vxos
