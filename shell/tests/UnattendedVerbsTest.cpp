// Verbs as a scheduler runs them, in every run mode, with no display, on
// Qt's small offscreen screen and on a desktop-sized one. Whatever the
// user's hive holds, a verb either does its work (exit status 0) or ends at
// once with status 1 and its reason on stderr and in the program's log; no
// run waits for an answer, aborts or leaves a crash report. The run mode is
// written afresh for each run without "Vextorial Mode Allowed", as a
// scheduler finds it after the program's first run put it back to Off.
// A verb's automation log keeps its work and failures, not every line of
// the engines: it stays small run after run.
#include "session/tests/SessionTestSupport.h"
#include "shell/tests/ProgramRunSupport.h"
#include "tools/make-sample-list/SampleList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace sessiontest;
using namespace shelltest;
namespace fs = std::filesystem;

namespace {

enum class TDisplay { None, SmallOffscreen, LargeOffscreen };

const char* DisplayName(TDisplay display)
{
    switch (display) {
    case TDisplay::None: return "no display";
    case TDisplay::SmallOffscreen: return "offscreen 800 x 800";
    case TDisplay::LargeOffscreen: return "offscreen 1280 x 1024";
    }
    return "";
}

struct TVerbCase {
    std::vector<std::string> args;
    std::string made;  // the name of the file the verb makes when it runs
};

class UnattendedVerbs : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        lists = home / "lists";
        fs::create_directories(lists);
        list = lists + "/News.zcl";
        TSampleListOptions options;
        options.ListFile = list;
        options.TemplateFile = ProgramFile("listmeta.zcb");
        options.Count = 12;
        MakeSampleList(options);
        large = home.Write("screen.json", R"({"screens":[{"name":"s","x":0,"y":0,"width":1280,"height":1024,)"
                                          R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
        fs::create_directories(home / "out");
    }

    void UseDisplay(TDisplay display)
    {
        runs.environment["QT_QPA_PLATFORM"] = display == TDisplay::None             ? ""
                                              : display == TDisplay::SmallOffscreen ? "offscreen"
                                                                                    : "offscreen:configfile=" + large;
    }

    std::vector<TVerbCase> Verbs() const
    {
        return {
            {{"backup-to", list, home / "out/News.zcb"}, "News.zcb"},
            {{"print-report", list, "02", "file:" + (home / "out/02.pdf")}, "02.pdf"},
            // Into the folder in Burn Test, the user's data folder elsewhere.
            {{"restore-to", ProgramFile("listmeta.zcb"), home / "out"}, "listmeta.zcl"},
        };
    }

    // Every file of that name in the home.
    std::vector<fs::path> Made(const std::string& name) const
    {
        std::vector<fs::path> found;
        for (const auto& entry : fs::recursive_directory_iterator(home.path()))
            if (entry.path().filename() == name) found.push_back(entry.path());
        return found;
    }

    std::vector<std::string> CrashReports() const
    {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(home / "tmp/VextorialRoriravidev"))
            if (entry.path().filename().string().rfind("crash-", 0) == 0) found.push_back(entry.path().string());
        return found;
    }

    TempHome home;
    TProgramRuns runs {home};
    std::string lists;
    std::string list;
    std::string large;
};

// What a run must end with: the status and what it says on stderr and in
// the program's log ("" for nothing in particular).
struct TOutcome {
    int status;
    std::string said;
};

TOutcome Expected(const std::string& mode, TDisplay display, const std::string& verb)
{
    // The verbs belong to the support run modes: elsewhere they are refused.
    if (mode == "Off" || mode == "Unattended")
        return {1, verb + " runs in the run modes On, Burn Test, Debug and Test only; this user's run mode is " +
                       mode + ": nothing was done."};
    if (mode == "Burn Test") return {0, ""};
    // On, Debug and Test expect someone at a screen of at least 1024 x 720:
    // the warning about a smaller one cannot be answered.
    if (display != TDisplay::LargeOffscreen)
        return {1, "The screen of 800 x 800 is below 1024 x 720: Roriravidev ended."};
    // There print-report shows its Reports window for the user to print
    // from: no one can, and the run ends at once.
    if (verb == "print-report")
        return {1, "No one can answer the window \"Reports\": print-report ended without doing its work."};
    return {0, ""};
}

TEST_P(UnattendedVerbs, EveryVerbRunsOrEndsAtOnceAndSaysWhy)
{
    const std::string mode = GetParam();
    for (TDisplay display : {TDisplay::None, TDisplay::SmallOffscreen, TDisplay::LargeOffscreen}) {
        UseDisplay(display);
        for (const TVerbCase& verb : Verbs()) {
            SCOPED_TRACE(mode + ", " + DisplayName(display) + ", " + verb.args[0]);
            for (const fs::path& made : Made(verb.made)) fs::remove(made);
            fs::remove(home / "stderr.txt");
            fs::remove(home / "tmp/VextorialRoriravidev/roriravidev.log");
            runs.SetRunMode(mode, false);

            const TEnded run = runs.Run(verb.args);
            ASSERT_TRUE(run.ended) << "still running at the limit";
            const TOutcome expected = Expected(mode, display, verb.args[0]);
            EXPECT_EQ(run.status, expected.status) << runs.Stderr() << Tail(runs.ProgramLog());
            EXPECT_EQ(Made(verb.made).empty(), expected.status != 0);
            if (!expected.said.empty()) {
                EXPECT_NE(runs.Stderr().find(expected.said), std::string::npos) << runs.Stderr();
                EXPECT_NE(runs.ProgramLog().find(expected.said), std::string::npos) << Tail(runs.ProgramLog());
            }
            EXPECT_EQ(CrashReports(), std::vector<std::string> {});
            // The Debug and Test modes show the list's open transactions when
            // it closes: a box that only tells, noted, and the run goes on.
            if ((mode == "Debug" || mode == "Test") && expected.status == 0 && verb.args[0] == "backup-to") {
                EXPECT_NE(runs.ProgramLog().find("No one saw this box: Active Transactions:"), std::string::npos)
                    << Tail(runs.ProgramLog());
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(RunModes, UnattendedVerbs,
                         ::testing::Values("Off", "Unattended", "On", "Burn Test", "Debug", "Test"),
                         [](const auto& info) {
                             std::string name = info.param;
                             name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
                             return name;
                         });

class VerbLog : public UnattendedVerbs {};

TEST_F(VerbLog, StaysSmallRunAfterRunAndKeepsTheFailuresWithTheirReason)
{
    runs.environment["QT_QPA_PLATFORM"] = "";
    runs.SetRunMode("Burn Test");
    const std::string log = lists + "/News.log";
    for (int run = 0; run < 10; ++run) {
        SCOPED_TRACE(run);
        const TEnded ended = runs.Run({"backup-to", list, home / "out/News.zcb"});
        ASSERT_TRUE(ended.ended && ended.status == 0) << runs.Stderr();
    }
    const std::string text = ReadFile(log);
    // Each run's task and step lines, not the engine's thousands of lines
    // (gbak's, the byte counts).
    EXPECT_LT(text.size(), 20u * 1024) << Tail(text);
    EXPECT_EQ(text.find("gbak:"), std::string::npos) << Tail(text);
    EXPECT_EQ(text.find(" bytes."), std::string::npos) << Tail(text);

    // A failed backup says why in the same log.
    const TEnded failed = runs.Run({"backup-to", list, home / "missing/News.zcb"});
    ASSERT_TRUE(failed.ended);
    EXPECT_EQ(failed.status, 1);
    const std::string after = ReadFile(log).substr(text.size());
    const std::string reason = " Error: dmBackup: Unable to make a file beside " + home / "missing/News.zcb" +
                               ": No such file or directory";
    EXPECT_NE(after.find(reason), std::string::npos) << after;
    EXPECT_NE(after.find(" Error: dmBackup: Backup failed."), std::string::npos) << after;
    EXPECT_NE(after.find(" Failed to back up " + list), std::string::npos) << after;
}

}  // namespace
