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

}  // namespace vxtest
