// The program's start and end under AddressSanitizer (Roriravidev-asan), in
// every run mode: the forms and data modules made at the start go at the end,
// the last made first, and nothing that goes touches memory already freed
// (a data module made early that works on the list's connection, made
// later). Two roads to the end: a served list opened and searched, its
// session ended by SIGTERM; a restore that ends by itself. A scheduler's run
// that names no verb ends at its start.
// The run at its edges: an end signal at any step of the start ends it
// with 128 + n, saying so, before any work; a display that goes away while
// the program shows on it (its X server killed) ends the run with 1 and the
// reason, without a crash; a display that takes the connection and never
// answers, or drops it, is given up within a few seconds.
#include "session/tests/SessionTestSupport.h"
#include "shell/tests/PrivateDisplay.h"
#include "shell/tests/ProgramRunSupport.h"
#include "testsupport/FirebirdServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <thread>

#include <unistd.h>

using namespace sessiontest;
using namespace shelltest;
namespace fs = std::filesystem;

namespace {

const char* const kRunModes[] = {"Off", "Unattended", "On", "Burn Test", "Debug", "Test"};
// Subscribers enough that a close of issue and a backup still run a while
// after they begin.
constexpr int kLargeList = 20000;

// The crash reports a run wrote.
std::vector<std::string> CrashReports(const std::string& home)
{
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(home + "/tmp/VextorialRoriravidev", ec))
        if (entry.path().filename().string().rfind("crash-", 0) == 0) found.push_back(entry.path().string());
    return found;
}

// Whether the run of `pid` has its private copy of the program database:
// made by the first form of the start, before the main window.
bool ProgramDatabaseCopied(const std::string& home, pid_t pid)
{
    std::error_code ec;
    const std::string folder = home + "/tmp/roriravidev-program-" + std::to_string(::getuid());
    const std::string tag = ".~" + std::to_string(pid) + "-";
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.find(tag) != std::string::npos && entry.path().extension() == ".fdb") return true;
    }
    return false;
}

TEST(ProgramStartAndEnd, EveryRunModeEndsWithoutTouchingFreedMemory)
{
    ASSERT_TRUE(TFirebirdServer::Available()) << "firebird3.0-server is not installed";
    TFirebirdServer server;
    TempHome home;
    const std::string list = server.File("News.zcl");
    ASSERT_EQ(std::system(("'" + ProgramFile("make-sample-list") + "' '" + list + "' 12 > /dev/null").c_str()), 0);
    const std::string login = "\n[SOFTWARE\\Vextorial\\Roriravidev\\Multiuser]\nUser=sz:SYSDBA\nPassword=sz:" +
                              server.Password() + "\n";
    // A desktop-sized screen: no run mode stops at the screen's warning.
    const std::string screen = home.Write("screen.json", R"({"screens":[{"name":"s","x":0,"y":0,"width":1280,)"
                                                         R"("height":1024,"logicalDpi":96,"logicalBaseDpi":96,)"
                                                         R"("dpr":1}]})");
    const std::string program = ProgramFile("Roriravidev-asan");

    for (const char* mode : kRunModes) {
        for (const bool restore : {false, true}) {
            SCOPED_TRACE(std::string(mode) + (restore ? ", restore" : ", a served list ended by SIGTERM"));
            const std::string folder = home / (std::string(mode) + (restore ? "-restore" : "-served"));
            TProgramRuns runs(folder);
            runs.SetRunMode(mode, false, login);
            runs.environment["QT_QPA_PLATFORM"] = "offscreen:configfile=" + screen;
            // Leaks are not the question: some services live to the process's end by design.
            runs.environment["ASAN_OPTIONS"] = "detect_leaks=0";
            TEnded ended;
            int expected = 0;
            if (restore) {
                ended = runs.Wait(runs.Start({"restore", ProgramFile("listmeta.zcb")}, {}, program));
                // Off asks before it opens the restored list; no one can answer.
                expected = std::string(mode) == "Off" ? 1 : 0;
            } else {
                const pid_t pid = runs.Start({server.Name(list)}, {}, program);
                ASSERT_TRUE(runs.WaitForText(folder + "/tmp/VextorialRoriravidev/roriravidev.log",
                                                      " is open."))
                    << runs.Stderr();
                ::kill(pid, SIGTERM);
                ended = runs.Wait(pid);
                expected = 128 + SIGTERM;
            }
            const std::string said = runs.Stderr();
            ASSERT_TRUE(ended.ended) << said;
            EXPECT_EQ(said.find("AddressSanitizer"), std::string::npos) << "a memory fault:\n" << said;
            EXPECT_EQ(ended.status, expected) << Tail(said);
            EXPECT_NE(runs.ProgramLog().find("Roriravidev is done shutting down."), std::string::npos)
                << Tail(runs.ProgramLog());
        }
    }
}

// A scheduler's run (no display) in the unattended run modes does one verb
// and ends: a command line naming none ends at once, before any window,
// with 1 and the reason, and leaves the list to the next run.
TEST(ProgramStartAndEnd, WithNoDisplayACommandLineNamingNoVerbEndsAtOnce)
{
    TempHome home;
    const std::string list = home / "News.zcl";
    ASSERT_EQ(std::system(("'" + ProgramFile("make-sample-list") + "' '" + list + "' 12 > /dev/null").c_str()), 0);
    const struct {
        const char* mode;
        std::vector<std::string> args;
        std::string said;
    } cases[] = {
        {"Burn Test", {}, "No verb was given; the verbs are restore-to, "},
        {"Burn Test", {list}, list + " is not a verb; the verbs are restore-to, "},
        {"Burn Test", {home / "Missing.zcl"}, home / "Missing.zcl is not a verb; the verbs are restore-to, "},
        {"Unattended", {"-DEBUG", "-INFO", "donotprint", "print-report", list, "02"},
         "donotprint is not a verb (the report switches debug and donotprint come first or second); the verbs are "
         "restore, do-not-restore."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + (c.args.empty() ? "(nothing)" : c.args[0]));
        const std::string folder = home / ("runs/" + std::to_string(&c - cases));
        TProgramRuns runs(folder);
        runs.SetRunMode(c.mode, false);
        runs.environment["QT_QPA_PLATFORM"] = "";
        const TEnded ended = runs.Run(c.args);
        ASSERT_TRUE(ended.ended) << "waited with no one at the screen";
        EXPECT_EQ(ended.status, 1);
        EXPECT_NE(runs.Stderr().find(c.said), std::string::npos) << runs.Stderr();
        const std::string log = runs.ProgramLog();
        EXPECT_NE(log.find(c.said), std::string::npos) << Tail(log);
        EXPECT_EQ(log.find("Startup parameters"), std::string::npos) << "a window was made\n" << Tail(log);
    }
}

// An end signal at a step of the start, before the program would open its
// list: the run ends with 128 + n and says so on stderr and in its log; the
// verb's list is left as it was, nothing was opened, and the list is let go.
TEST(ProgramStartAndEnd, AnEndSignalDuringTheStartEndsTheRunBeforeAnyWork)
{
    TempHome home;
    const std::string master = home / "master/News.zcl";
    MakeSampleListFile(master, 12);
    const std::vector<std::string> closes = Column(master, "select count(*) from TBL_CLOSE_ISSUE_HISTORY");
    // The steps, each before the one the list is opened in: the signals
    // read by the program (before the application object), a moment later,
    // the private copy of the program database made (the first form).
    enum TMoment { WhenRouted, AMomentLater, WhenProgramCopied };
    const char* const names[] = {"signals routed", "300 ms later", "program database copied"};
    int cell = 0;
    for (const int signal : {SIGTERM, SIGINT})
        for (const TMoment moment : {WhenRouted, AMomentLater, WhenProgramCopied})
            for (const bool verb : {true, false}) {
                SCOPED_TRACE(std::string(strsignal(signal)) + " at " + names[moment] +
                             (verb ? ", close-issue" : ", a plain session"));
                const std::string folder = home / ("runs/" + std::to_string(cell++));
                TProgramRuns runs(folder);
                runs.SetRunMode("Burn Test");
                const std::string list = folder + "/News.zcl";
                fs::copy_file(master, list);
                const pid_t pid = runs.Start(verb ? std::vector<std::string> {"close-issue", list}
                                                  : std::vector<std::string> {list});
                ASSERT_GT(pid, 0);
                vxtest::VxProgressWatch watch = runs.Watch();
                ASSERT_TRUE(watch.WaitUntil([&] { return vxtest::RoutesEndSignals(pid); })) << runs.Stderr();
                if (moment == AMomentLater) std::this_thread::sleep_for(std::chrono::milliseconds(300));
                if (moment == WhenProgramCopied) {
                    ASSERT_TRUE(watch.WaitUntil([&] { return ProgramDatabaseCopied(folder, pid); })) << runs.Stderr();
                }
                ::kill(pid, signal);
                const TEnded ended = runs.Wait(pid);
                ASSERT_TRUE(ended.ended) << "the run went on after the signal";
                EXPECT_EQ(ended.status, 128 + signal) << runs.Stderr();
                const std::string said = "Roriravidev received signal " + std::to_string(signal);
                EXPECT_NE(runs.Stderr().find(said), std::string::npos) << runs.Stderr();
                EXPECT_NE(runs.ProgramLog().find(said), std::string::npos) << Tail(runs.ProgramLog());
                const std::string listLog = ReadFile(folder + "/News.log");
                EXPECT_EQ(listLog.find(" is open."), std::string::npos) << listLog;
                EXPECT_EQ(listLog.find("Running close-issue"), std::string::npos) << listLog;
                EXPECT_FALSE(Exists(folder + "/News.ci-ok"));
                EXPECT_EQ(Column(list, "select count(*) from TBL_CLOSE_ISSUE_HISTORY"), closes);
                // The list was let go whole: the engine finds nothing to mend.
                EXPECT_EQ(Capture("gfix -v -full '" + list + "' 2>&1; echo $?"), "0\n");
            }
}

// The X display going away (its server killed) while the program shows on
// it, during a close of issue, a backup and a plain session: the run ends
// with 1, the reason on stderr, in the program's log and as the failure
// line of the list's log; no crash, no crash report.
TEST(ProgramStartAndEnd, ADisplayThatGoesAwayEndsTheRunWithItsReason)
{
    TempHome home;
    const std::string master = home / "master/News.zcl";
    // Enough subscribers that the close and the backup still run when the display goes.
    MakeSampleListFile(master, kLargeList);
    const struct {
        const char* what;
        std::vector<std::string> verb;  // before the list file
        std::string after;              // after it
        const char* goesWhen;           // the display goes when the list's log says this
        std::string failure;            // the list's log says this before the reason
    } cases[] = {
        // Its progress window up, well before its end.
        {"close-issue", {"close-issue"}, "", " Progress: Doing Addresses", " Failure for close-issue: "},
        {"backup-to", {"backup-to"}, home / "News.zcb", " is open.", " Failure for backup-to: "},
        {"a plain session", {}, "", " is open.", " "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = home / (std::string("runs/") + c.what);
        TProgramRuns runs(folder);
        runs.SetRunMode("Burn Test");
        const std::string list = folder + "/News.zcl";
        fs::copy_file(master, list);
        TPrivateDisplay display;
        runs.environment["QT_QPA_PLATFORM"] = "";
        runs.environment["DISPLAY"] = display.Name();
        std::vector<std::string> args = c.verb;
        args.push_back(list);
        if (!c.after.empty()) args.push_back(c.after);
        const pid_t pid = runs.Start(args);
        ASSERT_TRUE(runs.WaitForText(folder + "/News.log", c.goesWhen)) << runs.Stderr();
        display.Kill();
        const TEnded ended = runs.Wait(pid);
        ASSERT_TRUE(ended.ended) << ended.hang;
        EXPECT_EQ(ended.status, 1) << runs.Stderr();
        const std::string reason = "The display " + display.Name() + " went away: Roriravidev ended.";
        EXPECT_NE(runs.Stderr().find(reason), std::string::npos) << runs.Stderr();
        EXPECT_NE(runs.ProgramLog().find(reason), std::string::npos) << Tail(runs.ProgramLog());
        const std::string listLog = ReadFile(folder + "/News.log");
        EXPECT_NE(listLog.find(c.failure + reason), std::string::npos) << listLog;
        EXPECT_EQ(CrashReports(folder), std::vector<std::string> {});
    }
}

// A DISPLAY where something takes the connection and never answers, or
// drops it: the run gives the display up within a few seconds. Where no
// one can see a window it runs its verb without one; elsewhere it ends
// with 1, saying why.
TEST(ProgramStartAndEnd, ADisplayThatNeverAnswersIsGivenUpWithinItsLimit)
{
    TempHome home;
    const std::string master = home / "master/News.zcl";
    MakeSampleListFile(master, 12);
    int cell = 0;
    for (const TSilentDisplay::TKind kind : {TSilentDisplay::TakesAndNeverAnswers, TSilentDisplay::Drops})
        for (const char* mode : {"On", "Burn Test"}) {
            TSilentDisplay display(kind);
            SCOPED_TRACE(std::string(kind == TSilentDisplay::Drops ? "drops" : "never answers") + ", " + mode);
            const std::string folder = home / ("runs/" + std::to_string(cell++));
            TProgramRuns runs(folder);
            runs.SetRunMode(mode);
            runs.environment["QT_QPA_PLATFORM"] = "";
            runs.environment["DISPLAY"] = display.Name();
            const std::string list = folder + "/News.zcl";
            fs::copy_file(master, list);
            // Nothing moves while the display is asked: a run still asking
            // at the limit of the watch hangs.
            const TEnded ended = runs.Run({"backup-to", list, folder + "/News.zcb"});
            ASSERT_TRUE(ended.ended) << "still asking the display";
            if (std::string(mode) == "On") {
                EXPECT_EQ(ended.status, 1);
                EXPECT_NE(runs.Stderr().find("Unable to reach the display " + display.Name() + " named by DISPLAY"),
                          std::string::npos)
                    << runs.Stderr();
                EXPECT_FALSE(Exists(folder + "/News.zcb"));
            } else {
                EXPECT_EQ(ended.status, 0) << runs.Stderr();
                EXPECT_TRUE(Exists(folder + "/News.zcb"));
            }
        }
}

}  // namespace
