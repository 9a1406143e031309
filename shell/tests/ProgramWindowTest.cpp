// The main window's commands on a fresh installation, worked as a new user
// works them: ui-script starts the real program through its own start on a
// new sample list (the Off run mode of a new user) and chooses the
// commands; the tests look at what came of it: the list's rows, the
// backups, the logs and the boxes the script met. A crash box would fail
// the script (no answer waits for it) unless a test expects one.
#include "shell/tests/ProgramRunSupport.h"
#include "tools/make-sample-list/SampleList.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>

using namespace sessiontest;
using namespace shelltest;
namespace fs = std::filesystem;

namespace {

class ProgramWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(home / "lists");
        TSampleListOptions options;
        options.ListFile = list;
        options.TemplateFile = ProgramFile("listmeta.zcb");
        options.Count = 12;
        MakeSampleList(options);
    }

    // Runs the steps after the list's opening (its single-user question
    // answered); true when the script ran whole and the program ended.
    bool RunSteps(std::vector<std::string> steps)
    {
        steps.insert(steps.begin(), "answer Yes");
        steps.push_back("menu actExit");
        steps.push_back("ends");
        const TEnded run = runs.RunScript(list, steps);
        EXPECT_TRUE(run.ended) << "the script hung";
        EXPECT_EQ(run.status, 0) << Tail(runs.ScriptOutput()) << runs.Stderr();
        return run.ended && run.status == 0;
    }

    std::string TempFolder() const { return home / "tmp/VextorialRoriravidev"; }
    bool CrashReported() const
    {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(TempFolder(), ec))
            if (entry.path().filename().string().rfind("crash-", 0) == 0) return true;
        return false;
    }

    TempHome home;
    TProgramRuns runs {home};
    std::string list = home / "lists/Sample.zcl";
};

TEST_F(ProgramWindow, RollBackRestoresTheLastCloseBackupOfAQuarterly)
{
    // The close-issue backup of a quarterly: a close 100 days ago.
    fs::create_directories(TempFolder());
    const std::string backup = TempFolder() + "/Sample close-issue 2025-01-06 1.zcb";
    const std::string unrelated = TempFolder() + "/Other close-issue 2025-01-06 1.zcb";
    ASSERT_EQ(std::system(("gbak -b '" + list + "' stdout | bzip2 -1 > '" + backup + "'").c_str()), 0);
    fs::copy_file(backup, unrelated);
    const auto closed = fs::file_time_type::clock::now() - std::chrono::hours(24 * 100);
    fs::last_write_time(backup, closed);
    fs::last_write_time(unrelated, closed);
    const std::vector<std::string> atClose = SubscriberNames(list);
    AddSubscribers(list, {"Since the close"});

    ASSERT_TRUE(RunSteps({"set List.LastCloseIssueDate 01/06/2025", "answer Yes", "menu actRollback"}));
    // The list is as the backup had it, and the backup is kept as used.
    EXPECT_EQ(SubscriberNames(list), atClose);
    EXPECT_FALSE(Exists(backup));
    EXPECT_TRUE(Exists(fs::path(backup).replace_extension(".zcr").string()));
    // The safety backup was made in the list's own folder of backups, and
    // its clean-up took the other old one.
    std::string kept;
    for (const auto& entry : fs::recursive_directory_iterator(home / "data/Vextorial/Roriravidev/Backups"))
        kept += entry.path().filename().string() + "\n";
    EXPECT_NE(kept.find("Sample rollback "), std::string::npos) << kept;
    EXPECT_FALSE(Exists(unrelated));
}

TEST_F(ProgramWindow, TheDateDialogAndTheTestPaymentAreWiredAtStart)
{
    runs.SetRunMode("Debug");  // a run mode that shows Tools > Force a Specific Date and the Test menu
    const std::string payments = "select count(*) from TBL_PAYMENT where ADDRESS_ID = 1";
    const int before = std::stoi(Column(list, payments).at(0));
    ASSERT_TRUE(RunSteps({"menu actForceDate", "wait PdgPickDate", "key calendar Enter", "closed PdgPickDate",
                          "menu actTestPostPayment"}));
    const std::string log = runs.ProgramLog();
    EXPECT_NE(log.find(" chose to force the date "), std::string::npos) << Tail(log);
    EXPECT_EQ(log.find(" chose to clear the forced date"), std::string::npos) << Tail(log);
    // Posted once, and nothing said it was not available.
    EXPECT_EQ(std::stoi(Column(list, payments).at(0)), before + 1);
    EXPECT_EQ(runs.ScriptOutput().find("not available"), std::string::npos) << Tail(runs.ScriptOutput());
}

TEST_F(ProgramWindow, SignalWithThePrintPreviewUpEndsTheSession)
{
    runs.SetRunMode("Debug");  // a run mode that shows the Test menu
    const pid_t program =
        runs.StartScript(list, {"answer Yes", "menu actPrintTestLabel", "wait PdgPreview", "ends"});
    // The preview is up, modal, and the script only waits for the end.
    ASSERT_TRUE(runs.WaitForText(home / "script.out", "> ends")) << Tail(runs.ScriptOutput());
    ::kill(program, SIGTERM);
    const TEnded ended = runs.WaitAtMost(program, std::chrono::seconds(10));
    ASSERT_TRUE(ended.ended) << "still running 10 s after SIGTERM";
    const std::string log = runs.ProgramLog();
    const auto received = log.rfind("Roriravidev received signal " + std::to_string(SIGTERM) + ".");
    ASSERT_NE(received, std::string::npos) << Tail(log);
    EXPECT_NE(log.find("Roriravidev is done shutting down.", received), std::string::npos) << Tail(log);
    EXPECT_EQ(runs.ScriptOutput().find("FAILED"), std::string::npos) << Tail(runs.ScriptOutput());
}

TEST_F(ProgramWindow, HelpAndToolsNameWhatTheyShow)
{
    ASSERT_TRUE(RunSteps({"answer OK", "menu actSupportedPrinterList", "answer OK", "menu actFullJavaPath"}));
    const std::string out = runs.ScriptOutput();
    // The printer list names the thermal and impact models of the drivers.
    const auto heading = out.find("Thermal and Impact Printer models:");
    ASSERT_NE(heading, std::string::npos) << Tail(out);
    EXPECT_NE(out.find("Thermal Label Printer 203 dpi", heading), std::string::npos) << Tail(out);
    EXPECT_NE(out.find("24-Pin Dot Matrix Printer", heading), std::string::npos) << Tail(out);
    const auto java = out.find("Full path to java is: /");
    EXPECT_NE(java, std::string::npos) << Tail(out);
}

TEST_F(ProgramWindow, ScriptsPrintMemosAndAnswerAFileDialogOpenedAfterTheirFileStep)
{
    const std::string csv = home / "export.csv";
    // The file step comes once the export dialog is up: its Export asks
    // for the file later, and takes that answer. The export is named after
    // its action, as the form's handlers are.
    ASSERT_TRUE(RunSteps({"menu actTaskPruneRecords", "wait PdgPruneRecords", "print Memo1", "click actNo",
                          "closed PdgPruneRecords", "menu actExportAsCSV", "wait PdgExport", "file " + csv,
                          "click actExport", "closed PdgExport"}));
    const std::string out = runs.ScriptOutput();
    const auto memo = out.find("> print Memo1\n");
    ASSERT_NE(memo, std::string::npos) << Tail(out);
    // The memo's text, not an empty line.
    const std::string printed = out.substr(memo + 15, out.find("\n", memo + 15) - memo - 15);
    EXPECT_FALSE(printed.empty()) << Tail(out);
    EXPECT_NE(out.find("file: Export to CSV File"), std::string::npos) << Tail(out);
    EXPECT_TRUE(Exists(csv));
}

TEST_F(ProgramWindow, IgnoreInTheCrashBoxGoesOnWithTheLastList)
{
    runs.SetRunMode("On");  // a run mode that shows the Test menu and asks nothing at the opening
    // The step after Ignore runs only once the program waits with a list
    // open and shown: with none, the script fails there.
    const TEnded run = runs.RunScript(list, {"answer Ignore", "menu actTestThrowException", "menu actExit", "ends"});
    ASSERT_TRUE(run.ended) << "the script hung";
    EXPECT_EQ(run.status, 0) << Tail(runs.ScriptOutput()) << runs.Stderr();
    const std::string out = runs.ScriptOutput();
    EXPECT_NE(out.find("Ignore goes on with your last list."), std::string::npos) << Tail(out);
    // The list, its work cut short by the error, was opened afresh.
    const std::string log = runs.ProgramLog();
    const auto after = log.find("Roriravidev goes on after an error.");
    ASSERT_NE(after, std::string::npos) << Tail(log);
    EXPECT_NE(log.find("Attempting to open list \"" + list + "\"", after), std::string::npos) << Tail(log);
    EXPECT_NE(log.find("List is open.", after), std::string::npos) << Tail(log);
}

// An error that reaches the program's event loop and ends it ends it with
// status 1, whatever ends it: the crash box's Abort, its Retry where the
// run mode restarts nothing, or no box at all in the unattended run modes.
// A fatal signal ends it by that signal. Each says so on stderr and leaves
// its crash report.
TEST_F(ProgramWindow, AnErrorThatEndsTheProgramEndsItWithANonzeroStatus)
{
    struct Case {
        const char* mode;
        std::vector<std::string> steps;
        int status;
        std::string said;
    } cases[] = {
        {"On", {"answer Abort", "menu actTestThrowException", "ends"}, 1,
         "Roriravidev ran into an error: Division by zero (report: "},
        {"Debug", {"answer Retry", "menu actTestThrowException", "ends"}, 1,
         "Roriravidev ran into an error: Division by zero (report: "},
        {"Burn Test", {"menu actTestThrowException", "ends"}, 1,
         "Roriravidev ran into an error: Division by zero (report: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.steps[c.steps.size() - 2]);
        fs::remove_all(TempFolder());
        fs::remove(home / "stderr.txt");
        fs::remove(home / "script.out");
        runs.SetRunMode(c.mode);
        const TEnded run = runs.RunScript(list, c.steps);
        ASSERT_TRUE(run.ended) << "the script hung";
        EXPECT_EQ(run.status, c.status) << Tail(runs.ScriptOutput()) << runs.Stderr();
        // The program ended it, not a step of the script that failed.
        EXPECT_EQ(runs.ScriptOutput().find("ui-script:"), std::string::npos) << Tail(runs.ScriptOutput());
        EXPECT_NE(runs.Stderr().find(c.said), std::string::npos) << runs.Stderr();
        EXPECT_TRUE(CrashReported());
    }

    // A fatal signal, with a list open and no one at the screen.
    fs::remove_all(TempFolder());
    fs::remove(home / "stderr.txt");
    fs::remove(home / "lists/Sample.log");
    runs.SetRunMode("Burn Test");
    const pid_t program = runs.Start({list});
    ASSERT_TRUE(runs.WaitForText(home / "lists/Sample.log", " is open."));
    ::kill(program, SIGSEGV);
    const TEnded killed = runs.Wait(program);
    ASSERT_TRUE(killed.ended);
    EXPECT_EQ(killed.status, 128 + SIGSEGV);
    EXPECT_NE(runs.Stderr().find("Roriravidev ended on fatal signal 11; crash report "), std::string::npos)
        << runs.Stderr();
    EXPECT_TRUE(CrashReported());
}

}  // namespace
