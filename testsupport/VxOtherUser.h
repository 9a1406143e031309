// VxOtherUser: a program run as another user, as tests need one while CI
// runs as root: the test forks, the child drops to the user's uid and gid
// (setgroups, setresgid, setresuid, checked) and runs the program with an
// environment of the test's choosing. Folders the user must write are
// handed over with GiveToUser.
//
//   vxtest::TOtherUserRun run;
//   run.Argv = {ProgramFile("make-sample-list"), list};
//   run.Environment = {{"HOME", home}, {"TMPDIR", home + "/tmp"}};
//   run.Stderr = home + "/stderr.txt";
//   const pid_t pid = vxtest::StartAsOtherUser(run);
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <sys/types.h>

namespace vxtest {

// The user "nobody" of Debian: no home, no group of anyone else's.
inline constexpr uid_t kOtherUid = 65534;
inline constexpr gid_t kOtherGid = 65534;

struct TOtherUserRun {
    uid_t Uid = kOtherUid;
    gid_t Gid = kOtherGid;
    // The program (an absolute path) and its arguments.
    std::vector<std::string> Argv;
    // The program's whole environment: nothing of the test's own is passed on.
    std::map<std::string, std::string> Environment;
    std::string WorkingFolder = "/";
    // Where its output goes (appended); made by the test, so a user who
    // cannot write anywhere still reports.
    std::string Stdout = "/dev/null";
    std::string Stderr = "/dev/null";
};

// Starts the run; the child's pid, or -1 when it could not be started. A
// child that cannot become the user ends with 126 before the program runs.
pid_t StartAsOtherUser(const TOtherUserRun& run);

// Makes `path` and everything below it the user's.
void GiveToUser(const std::string& path, uid_t uid = kOtherUid, gid_t gid = kOtherGid);

// The other user acting in the test's own code, not a program: a forked
// child drops to kOtherUid as StartAsOtherUser's does, then plants a link
// or a pipe in a shared folder, holds a lock, takes a name.
//
// Whether this process can act as another user (it runs as root); a test
// that needs one skips with this reason otherwise.
bool CanActAsOtherUser();
inline const char* const kNeedsRoot = "acting as another user needs root";

// Runs `work` as the other user in a child process and waits for it;
// what `work` returns, or -1 when the child did not get there or did not
// exit.
int AsOtherUser(const std::function<int()>& work);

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
// to write); the child is then killed. A wait or an open is seen as it
// happens, not by a clock.
struct TChildRun {
    int status = -1;
    bool waitedForALock = false;
    bool openedAPipe = false;
};
TChildRun RunInChild(const std::function<int()>& work, const std::vector<std::string>& pipes = {});

// A process of the other user that holds something while the object lives:
// `hold` runs in it (it opens and locks what it holds, and answers whether
// it could), then the process waits until the object goes, which kills it.
class THeldByOtherUser {
public:
    explicit THeldByOtherUser(const std::function<bool()>& hold);
    ~THeldByOtherUser();
    THeldByOtherUser(const THeldByOtherUser&) = delete;
    THeldByOtherUser& operator=(const THeldByOtherUser&) = delete;

    // Whether `hold` succeeded and the process holds it now.
    bool Holds() const { return holds_; }
    pid_t Pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    bool holds_ = false;
};


}  // namespace vxtest
