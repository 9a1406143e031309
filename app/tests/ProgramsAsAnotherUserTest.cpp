// The program and its tools as an ordinary user on a machine with a
// Firebird server, whose lock folder (the embedded engine's own default,
// /tmp/firebird) is the server's, 0770: each sets the engine up as the
// program does, in a lock folder of the user's own, and works; a tool that
// cannot make its list says why in the engine's words.
#include "session/tests/SessionTestSupport.h"
#include "testsupport/VxOtherUser.h"
#include "testsupport/VxProgressWatch.h"
#include "tools/make-qpv2-folder/QP2Folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace sessiontest;
namespace fs = std::filesystem;

namespace {

constexpr const char* kEngineLockFolder = "/tmp/firebird";

// The engine's default lock folder as the server's package leaves it: the
// server user's, 0770. Made when the machine has none (removed again);
// one that lets the other user in cannot stand for it.
class TServerLockFolder {
public:
    TServerLockFolder()
    {
        struct stat info {};
        if (::lstat(kEngineLockFolder, &info) == 0) {
            shutOut_ = S_ISDIR(info.st_mode) && info.st_uid != vxtest::kOtherUid && info.st_gid != vxtest::kOtherGid &&
                       (info.st_mode & 0007) == 0;
            return;
        }
        const passwd* server = ::getpwnam("firebird");
        // Once made it is the test's, and goes with it whatever else fails.
        made_ = ::mkdir(kEngineLockFolder, 0770) == 0;
        shutOut_ = made_ && ::chmod(kEngineLockFolder, 0770) == 0 &&
                   ::chown(kEngineLockFolder, server ? server->pw_uid : 1, server ? server->pw_gid : 1) == 0;
    }
    ~TServerLockFolder()
    {
        std::error_code ignored;
        if (made_) fs::remove_all(kEngineLockFolder, ignored);
    }
    TServerLockFolder(const TServerLockFolder&) = delete;
    TServerLockFolder& operator=(const TServerLockFolder&) = delete;

    bool ShutsTheUserOut() const { return shutOut_; }

private:
    bool made_ = false;
    bool shutOut_ = false;
};

TEST(ProgramsAsAnotherUser, EveryProgramSetsTheEngineUpInTheUsersOwnLockFolder)
{
    if (!vxtest::CanActAsOtherUser())
        GTEST_SKIP() << vxtest::kNeedsRoot;
    const TServerLockFolder lockFolder;
    ASSERT_TRUE(lockFolder.ShutsTheUserOut()) << kEngineLockFolder << " lets uid " << vxtest::kOtherUid << " in";
    TempHome test;
    fs::permissions(test.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
    // The user's home, with the folders of a desktop session.
    const std::string home = test / "user";
    for (const char* sub : {"config/Vextorial", "data", "tmp", "machine", "runtime"})
        fs::create_directories(home + "/" + sub);
    fs::permissions(home + "/runtime", fs::perms::owner_all);
    // A support run mode, whose verbs run without a screen.
    std::ofstream(home + "/config/Vextorial/user-hive.ini")
        << "[Software\\Vextorial]\nVextorialMode=sz:Burn Test\n\n[SOFTWARE\\Vextorial\\Roriravidev]\n"
           "Vextorial Mode Allowed=sz:True\n";
    vxtest::GiveToUser(home);
    // A folder the user may read but not write.
    const std::string closed = test / "closed";
    fs::create_directories(closed);
    const std::string qpFolder = test / "QPV2";
    MakeQP2Folder({qpFolder, 200, 1});

    const std::string lists = home + "/data/My Roriravidev";
    const std::string weekly = lists + "/Weekly News.zcl";
    const struct {
        const char* what;
        std::vector<std::string> argv;
        int status;
        std::string said;   // what its output or error holds
        std::string made;   // a file it makes
    } cases[] = {
        // The tour's first `make run`, then its first step.
        {"the sample list of make run", {ProgramFile("vxSampleList")}, 0, lists + "/Sample List.zcl",
         lists + "/Sample List.zcl"},
        {"the tour's first step", {ProgramFile("make-sample-list"), weekly, "30"}, 0, " 30 subscribers in ", weekly},
        {"a tool on the list", {ProgramFile("subscriber-money"), weekly, "balance", "1"}, 0, "balance=", ""},
        {"the import", {ProgramFile("import-qpv2"), qpFolder, "--lists", "AA"}, 0, " completed",
         lists + "/Daily Herald.zcl"},
        {"a verb of the program", {ProgramFile("Roriravidev"), "backup-to", weekly, home + "/Weekly.zcb"}, 0, "",
         home + "/Weekly.zcb"},
        {"a list the user cannot make", {ProgramFile("make-sample-list"), closed + "/Closed.zcl", "30"}, 1,
         "Unable to create " + closed + "/Closed.zcl from " + ProgramFile("listmeta.zcb") + ":\nI/O error", ""},
    };
    int cell = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string output = test / ("out-" + std::to_string(cell++) + ".txt");
        vxtest::TOtherUserRun run;
        run.Argv = c.argv;
        run.Environment = {{"HOME", home},
                           {"XDG_CONFIG_HOME", home + "/config"},
                           {"XDG_DATA_HOME", home + "/data"},
                           {"XDG_RUNTIME_DIR", home + "/runtime"},
                           {"TMPDIR", home + "/tmp"},
                           {"VX_MACHINE_DIR", home + "/machine"},
                           {"VX_POSTAL_DATA_DIR", std::getenv("VX_POSTAL_DATA_DIR") ? std::getenv("VX_POSTAL_DATA_DIR") : ""},
                           {"QT_QPA_PLATFORM", "offscreen"},
                           {"PATH", "/usr/bin:/bin"}};
        run.WorkingFolder = home;
        run.Stdout = run.Stderr = output;
        const pid_t pid = vxtest::StartAsOtherUser(run);
        ASSERT_GT(pid, 0);
        vxtest::VxProgressWatch watch(std::chrono::seconds(60));
        watch.Watch(home).Log(output);
        int status = 0;
        if (!watch.WaitForExit(pid, status)) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            FAIL() << "hung: " << watch.Report();
        }
        const std::string said = ReadFile(output);
        ASSERT_TRUE(WIFEXITED(status)) << said;
        EXPECT_EQ(WEXITSTATUS(status), c.status) << said;
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        if (!c.made.empty()) {
            EXPECT_TRUE(Exists(c.made)) << said;
        }
    }
    EXPECT_EQ(Column(weekly, "select count(*) from TBL_ADDRESS"), std::vector<std::string> {"30"});
    // Each engine of the user's kept its locks in the user's own folder.
    EXPECT_TRUE(fs::is_directory(home + "/runtime/roriravidev-firebird"));
}

}  // namespace
