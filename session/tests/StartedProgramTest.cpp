// A program this one starts (a file manager, a viewer, the program's next
// start) while it has a list open and held holds nothing of the list: not
// the list's file, not the note beside it, not a server connection. Once
// this program lets the list go, another program opens it while the
// started one still runs, on a local list and on a served one.
#include "session/list/TListHold.h"

#include "session/list/VxMainConfig.h"

#include "session/tests/IsqlSession.h"
#include "session/tests/SessionListSupport.h"

#include "foundation/text/VxDateTime.h"
#include "platform/os/Processes.h"
#include "testsupport/FirebirdServer.h"
#include "testsupport/VxTestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <fcntl.h>
#include <sys/wait.h>

using namespace sessiontest;
namespace fs = std::filesystem;

namespace {

// What a process holds beyond its standard three descriptors, one per line.
std::string HeldBeyondTheStandardThree(pid_t pid)
{
    std::string held;
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
        const std::string fd = entry.path().filename().string();
        std::error_code ec;
        if (fd != "0" && fd != "1" && fd != "2") held += fd + " -> " + fs::read_symlink(entry.path(), ec).string() + "\n";
    }
    return held;
}

// A program started through the spawner, ended with the test.
class StartedProgram {
public:
    StartedProgram() : pid_(vxos::StartProgram({"sleep", "300"})) {}
    ~StartedProgram()
    {
        if (pid_ > 0) ::kill(pid_, SIGKILL);
    }
    pid_t Pid() const { return pid_; }

private:
    pid_t pid_;
};

// The subscribers another program (isql-fb) counts in the list; empty when
// it could not open it.
std::string CountedByAnotherProgram(const std::string& name, const std::string& password, const std::string& folder)
{
    const std::string script = folder + "/count.sql";
    std::ofstream(script) << "set heading off;\nselect count(*) from TBL_ADDRESS;\n";
    std::vector<std::string> args = {"isql-fb", "-q", "-user", "SYSDBA"};
    if (!password.empty()) args.insert(args.end(), {"-password", password});
    args.insert(args.end(), {"-i", script, name});
    const std::string counted = folder + "/count.txt";
    const int file = ::open(counted.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    vxos::SpawnOptions options;
    options.output = file;
    const pid_t pid = vxos::Spawn(args, options);
    if (file >= 0) ::close(file);
    if (file < 0 || pid < 0) return {};
    const std::optional<int> status = WaitWhileItMoves(pid);
    if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0) return {};
    std::ifstream in(counted);
    std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    output.erase(std::remove_if(output.begin(), output.end(), ::isspace), output.end());
    return output;
}

}  // namespace

TEST(StartedProgram, HoldsNothingOfAListThisProgramHasOpenAndHeld)
{
    ASSERT_TRUE(TFirebirdServer::Available()) << "firebird3.0-server is not installed";
    TFirebirdServer server;
    for (const bool served : {false, true}) {
        SCOPED_TRACE(served ? "served" : "local");
        ListModules modules;
        std::string name = RestoreTestList(modules.home / "lists/Weekly.zcl");
        const std::string local = name;
        std::string password;
        if (served) {
            fs::copy_file(name, server.File("Weekly.zcl"), fs::copy_options::overwrite_existing);
            name = server.Name(server.File("Weekly.zcl"));
            password = server.Password();
            SetConfigString("User.Multiuser.User", "SYSDBA");
            SetConfigString("User.Multiuser.Password", password);
        }
        modules.list.OpenList(name);
        auto hold = std::make_unique<TListHold>(modules.list.dbcList,
                                                TListHolder {"Close Issue", "jsmith", "WS-12", StrToDateTimeUS("07/09/2026 10:32")});

        const StartedProgram started;
        ASSERT_GT(started.Pid(), 0);
        EXPECT_EQ(HeldBeyondTheStandardThree(started.Pid()), "");

        hold.reset();
        dmList = &modules.list;
        modules.list.CloseList();
        EXPECT_FALSE(HeldLocalListHolder(local));
        EXPECT_EQ(CountedByAnotherProgram(name, password, modules.home.path()), "0")
            << "the list did not open beside the started program";
    }
}
