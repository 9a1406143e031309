// A program Python starts, by any of its roads, inherits none of this
// program's descriptors: one opened without the close-on-exec mark (as the
// database engine opens a list on a plug-in's behalf, or a library does)
// is marked before the program starts.
#include "platform/python/VxPython.h"
#include "testsupport/VxHeldDescriptors.h"
#include "testsupport/VxTempFolder.h"

#include <gtest/gtest.h>

#include <string>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

TEST(PythonProgramStarts, NoRoadHandsOnADescriptorOfTheProgram)
{
    VxTempFolder tmp;
    const std::string list = tmp.Write("Weekly.zcl", "list");
    const std::string pidFile = tmp.File("started.pid");
    TVxPythonEngine& engine = TVxPythonEngine::Start(std::vector<std::string>());
    TVxPythonVar var(engine);
    ExecPythonScript("import os, subprocess\npidFile = '" + pidFile + "'", engine);
    const struct {
        const char* road;
        const char* start;  // sets `started` to the started program's process id
    } kRoads[] = {
        {"os.system", "os.system('sleep 300 & echo $! > ' + pidFile)\nstarted = int(open(pidFile).read())"},
        {"os.popen", "started = int(os.popen('sleep 300 > /dev/null & echo $!').read())"},
        {"subprocess, close_fds=False",
         "child = subprocess.Popen(['sleep', '300'], close_fds=False)\nstarted = child.pid"},
        {"os.posix_spawnp", "started = os.posix_spawnp('sleep', ['sleep', '300'], os.environ)"},
        {"os.spawnvp: fork and exec", "started = os.spawnvp(os.P_NOWAIT, 'sleep', ['sleep', '300'])"},
    };
    for (const auto& road : kRoads) {
        SCOPED_TRACE(road.road);
        const int unmarked = ::open(list.c_str(), O_RDWR);
        ASSERT_GE(unmarked, 0);
        ExecPythonScript(road.start, engine);
        const pid_t started = std::stoi(ExecPythonExpression("started", var, engine).ToString());
        const std::string held = vxtest::HeldOnceRunning(started, "sleep");
        ::kill(started, SIGKILL);
        ::waitpid(started, nullptr, 0);  // a child of the shell's is not this one's to collect
        ::close(unmarked);
        EXPECT_EQ(held.find(list), std::string::npos) << held;
    }
}
