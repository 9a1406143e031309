// Verbs as a scheduler runs them. Every verb of the program's table of
// verbs (a verb added to it later is in this table too) runs in every run
// mode, with no display, on Qt's small offscreen screen, on a desktop-sized
// one and with a DISPLAY where no X server answers, on each kind of list: a local one; one served by a
// Firebird server the test starts ("host/port:path"); one in a folder this
// user cannot write; a local one run from a current folder this user cannot
// write. Whatever the user's hive holds, each run ends within its limit: it
// does its work (exit status 0, its output made) or ends with status 1 and
// its reason on stderr; no run waits for an answer, aborts or leaves a
// crash report. The run mode is written afresh for each run without
// "Vextorial Mode Allowed", as a scheduler finds it after the program's
// first run put it back to Off. Run as root, the test runs the program of
// the two unwritable kinds as another user, in folders root owns. The runs
// of a kind go side by side, as many as the cores the test may use, each in
// a home of its own; a run hangs when its files have stood still for the
// limit, however long a busy machine makes it. A mistyped verb runs beside
// them where no one chose the screen (no display, a dead one).
// A verb's automation log keeps its work and failures, not every line of
// the engines: it stays small run after run. A list deep in its folders is
// worked on by verb with a log of its own in the user's Logs folder.
#include "session/tests/SessionTestSupport.h"
#include "shell/tests/ProgramRunSupport.h"
#include "shell/verbs/VxAutomationCommand.h"
#include "testsupport/FirebirdServer.h"
#include "testsupport/VxProgressWatch.h"
#include "testsupport/VxTestCores.h"
#include "tools/make-sample-list/SampleList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

using namespace sessiontest;
using namespace shelltest;
namespace fs = std::filesystem;

namespace {

enum class TDisplay { None, SmallOffscreen, LargeOffscreen, Unreachable };
enum class TListKind { Local, Served, UnwritableFolder, UnwritableCurrentFolder };

const char* DisplayName(TDisplay display)
{
    switch (display) {
    case TDisplay::None: return "no display";
    case TDisplay::SmallOffscreen: return "offscreen 800 x 800";
    case TDisplay::LargeOffscreen: return "offscreen 1280 x 1024";
    case TDisplay::Unreachable: return "a display no X server answers";
    }
    return "";
}

const char* const kRunModes[] = {"Off", "Unattended", "On", "Burn Test", "Debug", "Test"};
constexpr TDisplay kDisplays[] = {TDisplay::None, TDisplay::SmallOffscreen, TDisplay::LargeOffscreen,
                                  TDisplay::Unreachable};
const char* const kDeadDisplay = ":87";
const TAutomationVerb kMistypedVerb {"close-isue", {"list file"}, 1, false};
// Longer than any step of a run stands still, its files and logs unmoved.
constexpr auto kCellLimit = std::chrono::seconds(90);
constexpr uid_t kAnotherUser = 65534;

// What a run must end with: its status and, for a failure, what stderr
// tells; for a success the name (or the end of the name) of the file the
// verb makes.
struct TOutcome {
    int status = 0;
    std::string said;
    std::string made;
};

const std::string kNoService = "Unable to connect to Vextorial: the connection's Secret is not set up.";

// What each verb does when it runs, in Burn Test, on a new sample list of
// twelve subscribers, on a machine with no online service and no PostalOne!
// account set up. A verb without a line here fails the table.
std::optional<TOutcome> WhenItRuns(const std::string& verb)
{
    const std::pair<const char*, TOutcome> outcomes[] = {
        {"backup-to", {0, "", "News.zcb"}},
        {"print-report", {0, "", "02.pdf"}},
        {"restore-to", {0, "", "listmeta.zcl"}},
        {"close-issue", {0, "", "News.ci-ok"}},
        {"special-fix", {0, "", "News.ci-ok"}},
        {"undo-close-issue", {0, "", ""}},
        {"service-list", {1, kNoService, ""}},
        {"get-backup-list", {1, kNoService, ""}},
        {"restore-auto-backup-as", {1, kNoService, ""}},
        {"edoc-submit", {1, "Submitting eDoc is disabled for the most recent Close Issue Date.", ""}},
        {"edoc-cancel", {1, "Cancelling eDoc is disabled for the most recent Close Issue Date.", ""}},
        {"edoc-test", {1, "Java helper failed to start.", ""}},
        {"restore", {0, "", "listmeta.zcl"}},
        {"do-not-restore", {0, "", "listmeta.zcl"}},
    };
    for (const auto& [word, outcome] : outcomes)
        if (verb == word) return outcome;
    return std::nullopt;
}

std::optional<TOutcome> Expected(const TAutomationVerb& verb, const std::string& mode, TDisplay display)
{
    const bool unattended = mode == "Unattended" || mode == "Burn Test";
    const bool support = mode != "Off" && mode != "Unattended";
    // The verbs of the support run modes are refused elsewhere, before any window.
    if (verb.supportOnly && !support && verb.word != "do-not-restore")
        return TOutcome {1, verb.word + " runs in the run modes On, Burn Test, Debug and Test only; this user's run "
                                        "mode is " + mode + ": nothing was done.",
                         ""};
    // Only the unattended run modes go offscreen when the display does not answer.
    if (!unattended && display == TDisplay::Unreachable)
        return TOutcome {1, "Unable to reach the display " + std::string(kDeadDisplay) + " named by DISPLAY", ""};
    // Outside the unattended run modes the warning about a screen below
    // 1024 x 720 cannot be answered.
    if (!unattended && display != TDisplay::LargeOffscreen)
        return TOutcome {1, "The screen of 800 x 800 is below 1024 x 720: Roriravidev ended.", ""};
    // There, with no screen, a word that is no verb ends before any window.
    if (verb.word == kMistypedVerb.word) return TOutcome {1, verb.word + " is not a verb; the verbs are ", ""};
    // Elsewhere do-not-restore refuses the backup with a box no one reads.
    // restore opens the list it restored only once the user confirms it:
    // the restore stands, and the run ends without opening it.
    if (verb.word == "do-not-restore" && !support)
        return TOutcome {1, "you must specifically request to restore a List Backup", ""};
    // print-report shows its Reports window there, for someone to print from.
    if (verb.word == "print-report" && !unattended)
        return TOutcome {1, "No one can answer the window \"Reports\": print-report ended without doing its work.",
                         ""};
    return WhenItRuns(verb.word);
}

// Every file below `folder` whose name ends with `name`.
std::vector<fs::path> Made(const std::string& folder, const std::string& name)
{
    std::vector<fs::path> found;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const std::string file = it->path().filename().string();
        if (file.size() >= name.size() && file.compare(file.size() - name.size(), name.size(), name) == 0)
            found.push_back(it->path());
    }
    return found;
}

// Gives a folder and all in it to `uid`.
void GiveTo(const std::string& path, uid_t uid)
{
    ASSERT_EQ(::lchown(path.c_str(), uid, uid), 0) << path;
    if (!fs::is_directory(path)) return;
    for (const auto& entry : fs::recursive_directory_iterator(path))
        ASSERT_EQ(::lchown(entry.path().c_str(), uid, uid), 0) << entry.path();
}

// One run of the table: a verb in a run mode on a display, in a home of its own.
struct TCell {
    TAutomationVerb verb;
    std::string mode;
    TDisplay display = TDisplay::None;
    std::string folder;
    std::string list;      // the list it works on
    std::string listCopy;  // that list's file, removed after the run
    std::unique_ptr<TProgramRuns> runs;
    pid_t pid = -1;
    std::optional<vxtest::VxProgressWatch> watch;  // its home, its list and its logs
    TEnded ended;

    std::string Trace() const { return verb.word + ", " + mode + ", " + DisplayName(display); }
};

class VerbTable : public ::testing::TestWithParam<TListKind> {
protected:
    void SetUp() override
    {
        ::chmod(home.path().c_str(), 0755);
        // A list a close of issue closes as it comes, with reports to print.
        master = home / "master/News.zcl";
        fs::create_directories(home / "master");
        ASSERT_EQ(std::system(("'" + ProgramFile("make-sample-list") + "' '" + master + "' 12 > /dev/null").c_str()), 0);
        large = home.Write("screen.json", R"({"screens":[{"name":"s","x":0,"y":0,"width":1280,"height":1024,)"
                                          R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
        if (GetParam() == TListKind::Served) {
            ASSERT_TRUE(TFirebirdServer::Available()) << "firebird3.0-server is not installed";
            server.emplace();
        }
        unwritable = GetParam() == TListKind::UnwritableFolder || GetParam() == TListKind::UnwritableCurrentFolder;
        asAnotherUser = unwritable && ::geteuid() == 0;
    }

    // The verb's arguments by their names in its usage line, on this kind
    // of list: the list to work on, a backup to restore (a backup file
    // after a list file is the one the verb writes), files and folders the
    // verb writes in its home.
    std::vector<std::string> Arguments(const TCell& cell, const std::string& backup) const
    {
        std::vector<std::string> args = {cell.verb.word};
        const std::string out = cell.folder + "/out";
        bool afterList = false;
        for (std::size_t i = 0; i < cell.verb.arguments.size(); ++i) {
            const std::string& name = cell.verb.arguments[i];
            std::string value;
            if (name == "list file")
                value = cell.list;
            else if (name == "backup file")
                value = afterList ? out + "/News.zcb" : backup;
            else if (name == "target folder")
                value = out;
            else if (name == "report name")
                value = "02";
            else if (name == "printer name")
                value = "file:" + out + "/02.pdf";
            else if (name == "list name")
                value = "Weekly";
            else if (name == "backup name")
                value = "Weekly.zcb";
            else if (name == "reset date")
                value = "07/01/2026";
            if (value.empty()) {
                // An argument this table does not know: a new verb's.
                EXPECT_GE(i, static_cast<std::size_t>(cell.verb.required))
                    << cell.verb.word << ": the table has no value for <" << name << ">";
                break;
            }
            afterList = afterList || name == "list file";
            args.push_back(value);
        }
        return args;
    }

    // The cell's home, list and hive, as the kind of list asks; started.
    void Start(TCell& cell, int number)
    {
        cell.folder = home / ("cells/" + std::to_string(number));
        for (const char* sub : {"out", "lists", "backups"}) fs::create_directories(cell.folder + "/" + sub);
        cell.runs = std::make_unique<TProgramRuns>(cell.folder);
        TProgramRuns& runs = *cell.runs;
        std::string login;
        std::string inputs = cell.folder + "/backups";  // where the list and the backup to restore lie
        switch (GetParam()) {
        case TListKind::Served:
            cell.listCopy = server->File("cell" + std::to_string(number) + "/News.zcl");
            fs::create_directories(fs::path(cell.listCopy).parent_path());
            cell.list = server->Name(cell.listCopy);
            login = "\n[SOFTWARE\\Vextorial\\Roriravidev\\Multiuser]\nUser=sz:SYSDBA\nPassword=sz:" +
                    server->Password() + "\n";
            break;
        case TListKind::UnwritableFolder:
            inputs = cell.folder + "/locked";
            fs::create_directories(inputs);
            cell.listCopy = cell.list = inputs + "/News.zcl";
            break;
        case TListKind::Local:
        case TListKind::UnwritableCurrentFolder:
            cell.listCopy = cell.list = cell.folder + "/lists/News.zcl";
            break;
        }
        fs::copy_file(master, cell.listCopy);
        const std::string backup = inputs + "/listmeta.zcb";
        fs::copy_file(ProgramFile("listmeta.zcb"), backup);
        if (GetParam() == TListKind::UnwritableCurrentFolder) {
            runs.workingFolder = cell.folder + "/here";
            fs::create_directories(runs.workingFolder);
        }
        runs.SetRunMode(cell.mode, false, login);
        const bool small = cell.display == TDisplay::SmallOffscreen, desktop = cell.display == TDisplay::LargeOffscreen;
        runs.environment["QT_QPA_PLATFORM"] = small ? "offscreen" : desktop ? "offscreen:configfile=" + large : "";
        if (cell.display == TDisplay::Unreachable) runs.environment["DISPLAY"] = kDeadDisplay;
        std::vector<std::string> prefix;
        if (asAnotherUser) {
            // The user owns its home and its list; root owns the folder of
            // the list and the current folder.
            GiveTo(cell.folder, kAnotherUser);
            for (const char* rootOwns : {"locked", "here"})
                if (Exists(cell.folder + "/" + rootOwns)) GiveTo(cell.folder + "/" + rootOwns, 0);
            if (GetParam() == TListKind::UnwritableFolder) GiveTo(cell.listCopy, kAnotherUser);
            prefix = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
        } else if (unwritable) {
            for (const char* locked : {"locked", "here"})
                if (Exists(cell.folder + "/" + locked)) fs::permissions(cell.folder + "/" + locked, fs::perms(0555));
        }
        cell.watch.emplace(runs.Watch(kCellLimit));
        cell.watch->Watch(cell.listCopy).Log(fs::path(cell.listCopy).replace_extension(".log").string());
        cell.watch->Log(cell.folder + "/data");
        cell.pid = runs.Start(Arguments(cell, backup), prefix);
        ASSERT_GT(cell.pid, 0) << cell.Trace();
    }

    // The outcome of an ended run, asserted; its home goes after.
    void Check(TCell& cell)
    {
        SCOPED_TRACE(cell.Trace());
        const TProgramRuns& runs = *cell.runs;
        ASSERT_TRUE(cell.ended.ended) << "hung: " << cell.ended.hang << "\n" << runs.Stderr() << Tail(runs.ProgramLog());
        const std::optional<TOutcome> expected = Expected(cell.verb, cell.mode, cell.display);
        ASSERT_TRUE(expected) << "the table does not say what " << cell.verb.word << " does when it runs";
        const std::string said = runs.Stderr();
        EXPECT_EQ(cell.ended.status, expected->status) << said << Tail(runs.ProgramLog());
        if (expected->status == 0 && !expected->made.empty()) {
            EXPECT_FALSE(Made(cell.folder, expected->made).empty()) << expected->made << " was not made\n" << said;
        }
        if (expected->status != 0) {
            EXPECT_NE(said.find(expected->said), std::string::npos) << said;
            EXPECT_FALSE(said.empty());
        }
        const std::vector<fs::path> crashes = Made(cell.folder + "/tmp/VextorialRoriravidev", ".log");
        for (const fs::path& crash : crashes)
            EXPECT_NE(crash.filename().string().rfind("crash-", 0), 0u) << ReadFile(crash.string());
        // A list elsewhere keeps its automation log in the user's data folder, named after it.
        const bool elsewhere = GetParam() == TListKind::Served || GetParam() == TListKind::UnwritableFolder;
        const bool onTheList = !cell.verb.arguments.empty() && cell.verb.arguments[0] == "list file";
        if (elsewhere && onTheList && expected->status == 0 && cell.mode == "Burn Test") {
            const std::vector<fs::path> logs = Made(cell.folder + "/data", "News.log");
            ASSERT_EQ(logs.size(), 1u);
            EXPECT_EQ(logs[0].parent_path().filename(), "Logs");
            EXPECT_NE(ReadFile(logs[0].string()).find(" is open."), std::string::npos);
        }
        std::error_code ignored;
        for (const char* locked : {"locked", "here"})
            fs::permissions(cell.folder + "/" + locked, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(cell.folder, ignored);
        if (GetParam() == TListKind::Served) fs::remove_all(fs::path(cell.listCopy).parent_path(), ignored);
        cell.runs.reset();
    }

    TempHome home;
    std::string master;
    std::string large;
    std::optional<TFirebirdServer> server;
    bool unwritable = false;
    bool asAnotherUser = false;
};

TEST_P(VerbTable, EveryVerbInEveryRunModeOnEveryDisplayEndsAndSaysWhy)
{
    std::vector<TAutomationVerb> verbs = AutomationVerbs();
    verbs.push_back(kMistypedVerb);
    std::vector<TCell> cells;
    for (const TAutomationVerb& verb : verbs)
        for (const char* mode : kRunModes)
            for (TDisplay display : kDisplays) {
                // A screen someone chose keeps a mistyped verb's window for them.
                const bool chosen = display == TDisplay::SmallOffscreen || display == TDisplay::LargeOffscreen;
                if (verb.word == kMistypedVerb.word && chosen) continue;
                TCell cell;
                cell.verb = verb;
                cell.mode = mode;
                cell.display = display;
                cells.push_back(std::move(cell));
            }

    const auto began = std::chrono::steady_clock::now();
    const std::size_t sideBySide = vxtest::TestCores();
    std::vector<TCell*> running;
    std::size_t next = 0;
    while (next < cells.size() || !running.empty()) {
        while (next < cells.size() && running.size() < sideBySide) {
            TCell& cell = cells[next];
            Start(cell, static_cast<int>(next++));
            if (cell.pid > 0) running.push_back(&cell);
        }
        for (auto it = running.begin(); it != running.end();) {
            TCell& cell = **it;
            if (!TProgramRuns::Ended(cell.pid, cell.ended) && !cell.watch->Hung()) {
                ++it;
                continue;
            }
            if (!cell.ended.ended) {
                TProgramRuns::Stop(cell.pid);
                cell.ended.hang = cell.watch->Report();
            }
            Check(cell);
            it = running.erase(it);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - began;
    std::printf("%zu runs: %zu verbs x %zu run modes x %zu displays, %zu side by side, in %.0f s\n", cells.size(),
                verbs.size(), std::size(kRunModes), std::size(kDisplays), sideBySide, took.count());
}

INSTANTIATE_TEST_SUITE_P(ListKinds, VerbTable,
                         ::testing::Values(TListKind::Local, TListKind::Served, TListKind::UnwritableFolder,
                                           TListKind::UnwritableCurrentFolder),
                         [](const auto& info) {
                             switch (info.param) {
                             case TListKind::Local: return std::string("LocalList");
                             case TListKind::Served: return std::string("ServedList");
                             case TListKind::UnwritableFolder: return std::string("ListInAnUnwritableFolder");
                             case TListKind::UnwritableCurrentFolder:
                                 return std::string("RunFromAnUnwritableCurrentFolder");
                             }
                             return std::string();
                         });

// The automation log of a list in a folder this user can write, beside it.
class VerbLog : public ::testing::Test {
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
        fs::create_directories(home / "out");
    }

    TempHome home;
    TProgramRuns runs {home};
    std::string lists;
    std::string list;
};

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

// A list on a server deep in its folders keeps its files in the user's
// Logs folder under names the folder takes (cut to its longest file name,
// with a digest of the whole name): its backup and its close of issue run,
// and two such lists whose names differ only where the cut drops keep a log
// and a close's mark each.
TEST(DeepListLogs, AListDeepInItsFoldersIsWorkedOnByVerbWithLogsOfItsOwn)
{
    ASSERT_TRUE(TFirebirdServer::Available()) << "firebird3.0-server is not installed";
    TFirebirdServer server;
    TempHome home;
    TProgramRuns runs(home);
    const std::string login =
        "\n[SOFTWARE\\Vextorial\\Roriravidev\\Multiuser]\nUser=sz:SYSDBA\nPassword=sz:" + server.Password() + "\n";
    runs.SetRunMode("Burn Test", true, login);
    runs.environment["QT_QPA_PLATFORM"] = "";
    std::string deep;
    for (int i = 0; i < 8; ++i) deep += "/lists_of_the_publisher_" + std::to_string(i);
    const std::string master = home / "News.zcl";
    ASSERT_EQ(std::system(("'" + ProgramFile("make-sample-list") + "' '" + master + "' 12 > /dev/null").c_str()), 0);
    for (const char* start : {"a", "b"}) {
        SCOPED_TRACE(start);
        const std::string file = server.File(start + deep + "/News.zcl");
        fs::create_directories(fs::path(file).parent_path());
        fs::copy_file(master, file);
        const std::string list = server.Name(file);
        const std::string backup = home / (std::string(start) + ".zcb");
        const TEnded backedUp = runs.Run({"backup-to", list, backup});
        ASSERT_TRUE(backedUp.ended);
        EXPECT_EQ(backedUp.status, 0) << runs.Stderr();
        EXPECT_TRUE(Exists(backup));
        const TEnded closed = runs.Run({"close-issue", list});
        ASSERT_TRUE(closed.ended);
        EXPECT_EQ(closed.status, 0) << runs.Stderr();
    }
    const std::vector<fs::path> logs = Made(home / "data", ".log"), marks = Made(home / "data", ".ci-ok");
    ASSERT_EQ(logs.size(), 2u);
    ASSERT_EQ(marks.size(), 2u);
    for (const fs::path& log : logs) {
        EXPECT_EQ(log.parent_path().filename(), "Logs");
        EXPECT_LE(log.filename().string().size(), 255u);
        const std::string text = ReadFile(log.string());
        EXPECT_NE(text.find(" is open."), std::string::npos) << text;
        EXPECT_NE(text.find(" Running close-issue on "), std::string::npos) << text;
    }
    for (const fs::path& file : Made(home / "tmp/VextorialRoriravidev", ".log"))
        EXPECT_NE(file.filename().string().rfind("crash-", 0), 0u) << ReadFile(file.string());
}

}  // namespace
