// A user's task plug-in that leaves programs running (os.system of a program
// in the background, a subprocess that inherits what it may, a forked copy
// of itself) leaves them nothing of the list: ui-script starts the real
// program on the list, a local one and a served one, and runs the task from
// the Task menu; once the program has ended, its children still run, hold
// none of the list's or the engine's descriptors, and another program,
// isql-fb, opens the list beside them.
#include "session/tests/IsqlSession.h"
#include "shell/tests/ProgramRunSupport.h"
#include "testsupport/FirebirdServer.h"
#include "testsupport/VxHeldDescriptors.h"
#include "tools/make-sample-list/SampleList.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

using namespace sessiontest;
using namespace shelltest;
namespace fs = std::filesystem;

namespace {

const char* const kPlugin = R"(import os
import subprocess
import time
from vxtl_plugin import TaskPlugIn

FOLDER = '%s'


def note(name, pid):
    with open(os.path.join(FOLDER, name), 'w') as out:
        out.write(str(pid))


class LeaveChildren(TaskPlugIn):
    Name = 'LeaveChildren'

    def execute(self, listPath, userInput=None):
        os.system("sleep 300 & echo $! > '%%s'" %% os.path.join(FOLDER, 'system.pid'))
        note('subprocess.pid', subprocess.Popen(['sleep', '300'], close_fds=False).pid)
        copy = os.fork()
        if copy == 0:
            time.sleep(300)
            os._exit(0)
        note('fork.pid', copy)
        return 0
)";

// The children the plug-in left, ended with the test.
class LeftChildren {
public:
    explicit LeftChildren(std::string folder) : folder_(std::move(folder)) {}
    ~LeftChildren()
    {
        for (const char* name : kNames)
            if (const pid_t pid = Pid(name); pid > 0) ::kill(pid, SIGKILL);
    }
    pid_t Pid(const std::string& name) const
    {
        const std::string text = ReadFile(folder_ + "/" + name);
        return text.empty() ? -1 : std::stoi(text);
    }
    static constexpr const char* kNames[] = {"system.pid", "subprocess.pid", "fork.pid"};

private:
    std::string folder_;
};

}  // namespace

TEST(TaskPluginChild, HoldsNothingOfTheListOnceTheProgramHasEnded)
{
    ASSERT_TRUE(TFirebirdServer::Available()) << "firebird3.0-server is not installed";
    TFirebirdServer server;
    for (const bool served : {false, true}) {
        SCOPED_TRACE(served ? "served" : "local");
        TempHome home;
        TProgramRuns runs {home};
        const std::string file = served ? server.File("News.zcl") : home / "lists/News.zcl";
        fs::create_directories(fs::path(file).parent_path());
        TSampleListOptions options;
        options.ListFile = file;
        options.TemplateFile = ProgramFile("listmeta.zcb");
        options.Count = 12;
        MakeSampleList(options);
        const std::string list = served ? server.Name(file) : file;
        const std::string password = served ? server.Password() : "";
        if (served)
            runs.SetRunMode("Off", false,
                            "\n[SOFTWARE\\Vextorial\\Roriravidev\\Multiuser]\nUser=sz:SYSDBA\nPassword=sz:" +
                                password + "\n");
        char plugin[2048];
        std::snprintf(plugin, sizeof plugin, kPlugin, home.path().c_str());
        home.Write("data/My Roriravidev/Tasks/leave_children.py", plugin);
        const LeftChildren children(home.path());

        const TEnded run = runs.RunScript(list, {"answer Yes", "answer OK", "click vxtlTask_LeaveChildren",
                                                 "menu actExit", "ends"});
        ASSERT_TRUE(run.ended) << "the script hung";
        ASSERT_EQ(run.status, 0) << Tail(runs.ScriptOutput()) << runs.Stderr();

        const std::string lockFolder = home / "tmp/roriravidev-firebird-";
        for (const char* name : LeftChildren::kNames) {
            SCOPED_TRACE(name);
            const pid_t child = children.Pid(name);
            ASSERT_GT(child, 0) << Tail(runs.ScriptOutput());
            ASSERT_EQ(::kill(child, 0), 0) << "the child did not outlive the program";
            const bool copy = std::string(name) == "fork.pid";
            const std::string held =
                copy ? vxtest::HeldBeyondTheStandardThree(child) : vxtest::HeldOnceRunning(child, "sleep");
            if (copy) {
                // A copy of the program keeps what is its own; nothing of the list or the engine.
                EXPECT_EQ(held.find(file), std::string::npos) << held;
                EXPECT_EQ(held.find(lockFolder), std::string::npos) << held;
                EXPECT_EQ(held.find("Roriravidev.fdb"), std::string::npos) << held;
            } else {
                EXPECT_EQ(held, "");
            }
        }
        EXPECT_EQ(AnsweredByAnotherProgram(list, password, "select count(*) from TBL_ADDRESS", home.path()), "12")
            << "another program did not open the list beside the children";
    }
}
