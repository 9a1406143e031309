// A display that answers the program's check and then stalls: it serves the
// check's connection and holds the toolkit's. The run ends by itself within
// the connection's limit, with 1 and the reason; one end signal while the
// toolkit waits ends it at once with 128 + n. Either way before any work:
// the list is not opened, no backup is made.
#include "session/tests/SessionTestSupport.h"
#include "shell/start/VxProgramEntry.h"
#include "shell/tests/ProgramRunSupport.h"
#include "testsupport/VxPrivateDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>

using namespace sessiontest;
using namespace shelltest;
namespace fs = std::filesystem;

namespace {

TEST(ProgramDisplayStall, ADisplayThatStallsAfterItsCheckEndsTheRunWithItsReason)
{
    TempHome home;
    const std::string master = home / "master/News.zcl";
    fs::create_directories(home / "master");
    ASSERT_EQ(std::system(("'" + ProgramFile("make-sample-list") + "' '" + master + "' 12 > /dev/null").c_str()), 0);
    const struct {
        const char* mode;
        bool verb;    // backup-to; else a plain session on the list
        int signal;   // sent while the toolkit's connection is held; 0: none
    } cases[] = {
        {"Burn Test", true, 0},
        {"On", false, 0},
        {"Burn Test", true, SIGTERM},
        {"On", false, SIGINT},
    };
    int cell = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + (c.verb ? ", backup-to" : ", a session") +
                     (c.signal ? std::string(", ") + strsignal(c.signal) : ", no signal"));
        vxtest::TStallingDisplay display;
        const std::string folder = home / ("runs/" + std::to_string(cell++));
        TProgramRuns runs(folder);
        runs.SetRunMode(c.mode);
        runs.environment["QT_QPA_PLATFORM"] = "";
        runs.environment["DISPLAY"] = display.Name();
        const std::string list = folder + "/News.zcl";
        fs::copy_file(master, list);
        const std::string backup = folder + "/News.zcb";
        const pid_t pid = runs.Start(c.verb ? std::vector<std::string> {"backup-to", list, backup}
                                            : std::vector<std::string> {list});
        ASSERT_GT(pid, 0);
        TEnded ended;
        if (c.signal) {
            // The check's connection was served; the toolkit's is held.
            vxtest::VxProgressWatch watch = runs.Watch();
            watch.Count([&display] { return static_cast<std::size_t>(display.Connections()); });
            ASSERT_TRUE(watch.WaitUntil([&] { return display.Connections() >= 2; })) << watch.Report();
            ::kill(pid, c.signal);
        }
        // Far past the connection's limit: a run still going then hangs.
        ended = runs.WaitAtMost(pid, std::chrono::seconds(120));
        ASSERT_TRUE(ended.ended) << ended.hang << "\n" << runs.Stderr();
        const std::string reason = c.signal ? "Roriravidev received signal " + std::to_string(c.signal) +
                                                  " during its start and ended: nothing was done."
                                            : StalledDisplayText(display.Name());
        EXPECT_EQ(ended.status, c.signal ? 128 + c.signal : 1) << runs.Stderr();
        EXPECT_NE(runs.Stderr().find(reason), std::string::npos) << runs.Stderr();
        EXPECT_NE(runs.ProgramLog().find(reason), std::string::npos) << Tail(runs.ProgramLog());
        EXPECT_GE(display.Connections(), 2) << "the toolkit never connected";
        EXPECT_FALSE(Exists(backup));
        EXPECT_EQ(ReadFile(folder + "/News.log").find(" is open."), std::string::npos);
    }
}

}  // namespace
