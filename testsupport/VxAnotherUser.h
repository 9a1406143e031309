// Another user of the machine, as a test acts for one: the tests run as
// root (CI does), and a child process that drops to an unprivileged user
// (its group too, and no supplementary groups) does what that user would:
// plant a link or a pipe in a shared folder, hold a lock, take a name.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace vxtest {

// The user the tests act as: nobody.
inline constexpr uid_t kAnotherUser = 65534;

// Whether this process can act as another user (it runs as root); a test
// that needs one skips with this reason otherwise.
bool CanActAsAnotherUser();
inline const char* const kNeedsRoot = "acting as another user needs root";

// Runs `work` as kAnotherUser in a child process and waits for it; what
// `work` returns, or -1 when the child did not get there or did not exit.
int AsAnotherUser(const std::function<int()>& work);

// Makes a folder every user may write (mode 1777, a sticky folder as /tmp),
// owned by `owner`, and opens the way down to it for every user (the
// tests' own folders above it); its path, empty on failure.
std::string MakeSharedFolder(const std::string& path, uid_t owner = 0);

// Whether process `pid` waits for a file lock (/proc/locks lists each
// waiter after "->", with its process).
bool WaitsForALock(pid_t pid);

// What a run of `work` in a child process came to, with another user's
// lock or pipe in its way: its exit status, or that it waited for a lock
// or opened one of `pipes` (the test found a reader there when it tried
// to write); the child is then killed.
// A wait or an open is seen as it happens, not by a clock.
struct TChildRun {
    int status = -1;
    bool waitedForALock = false;
    bool openedAPipe = false;
};
TChildRun RunInChild(const std::function<int()>& work, const std::vector<std::string>& pipes = {});

// A process of kAnotherUser that holds something while the object lives:
// `hold` runs in it (it opens and locks what it holds, and answers whether
// it could), then the process waits until the object goes, which kills it.
class THeldByAnotherUser {
public:
    explicit THeldByAnotherUser(const std::function<bool()>& hold);
    ~THeldByAnotherUser();
    THeldByAnotherUser(const THeldByAnotherUser&) = delete;
    THeldByAnotherUser& operator=(const THeldByAnotherUser&) = delete;

    // Whether `hold` succeeded and the process holds it now.
    bool Holds() const { return holds_; }
    pid_t Pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    bool holds_ = false;
};

}  // namespace vxtest
