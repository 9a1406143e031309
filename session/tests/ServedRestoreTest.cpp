// A restore onto a list on a server never destroys it: a backup cut short,
// a Cancel or an end of the server's gbak at any point of the act leaves
// the list's rows as they were and the list open to every program, and the
// user is told the list is unchanged only when it is. The server's gbak is
// the real one, fed its backup through a pipe that stops halfway when the
// test asks, so an end comes after it dropped the list and restored a part.
#include "session/backup/TPdmBackup.h"
#include "session/list/TPdmList.h"
#include "session/list/VxMainConfig.h"
#include "session/seams/VxCommitPoint.h"

#include "session/tests/NewTestList.h"
#include "session/tests/SessionListSupport.h"
#include "session/tests/SessionTestSupport.h"
#include "foundation/system/VxFileUtil.h"
#include "platform/os/OutputGate.h"
#include "platform/os/Processes.h"
#include "platform/os/Signals.h"
#include "testsupport/FirebirdServer.h"
#include "testsupport/StallingGbak.h"
#include "testsupport/VxTestDatabase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iostream>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>

using namespace sessiontest;
namespace fs = std::filesystem;

namespace {

constexpr int kSubscribers = 2000;

// kSubscribers subscribers "<prefix>0" ... in one statement.
std::string FillStatement(const std::string& prefix)
{
    return "insert into TBL_ADDRESS (NAME_LAST) with recursive d (n) as (select 0 from RDB$DATABASE union all "
           "select n + 1 from d where n < 9) select '" + prefix + "' || (a.n * 1000 + b.n * 100 + c.n * 10 + e.n) "
           "from d a, d b, d c, d e where a.n * 1000 + b.n * 100 + c.n * 10 + e.n < " + std::to_string(kSubscribers);
}

class ServedRestoreTest : public ::testing::Test {
public:
    ListModules modules;
    TFirebirdServer server;
    std::string logged;
    std::string tools;  // the stand-in's folder: its runs, stalls and pids

    void SetUp() override
    {
        // The test's own reads of the served list log in as the program does.
        ::setenv("ISC_USER", "SYSDBA", 1);
        ::setenv("ISC_PASSWORD", server.Password().c_str(), 1);
        SetConfigString("User.Multiuser.User", "SYSDBA");
        SetConfigString("User.Multiuser.Password", server.Password());
        modules.list.Logger = [this](TVxLogLevel, const std::string& text) { logged += text + "\n"; };
        modules.backup.Logger = modules.list.Logger;
        modules.backup.ToolFolder = modules.home / "program";
        tools = modules.backup.ToolFolder + "/devdll";
        const std::string gbak = modules.home.Write("program/devdll/gbak", kStallingGbak);
        ::chmod(gbak.c_str(), 0755);
    }
    void TearDown() override
    {
        ::unsetenv("ISC_USER");
        ::unsetenv("ISC_PASSWORD");
    }

    // A new served list of `prefix` subscribers under `name` on the server.
    std::string ServedList(const std::string& name, const std::string& prefix)
    {
        const std::string file = server.File(name);
        fs::remove(file);
        NewTestList(modules.list, file);
        ExecSql(file, {FillStatement(prefix)});
        return server.Name(file);
    }
    // A list backup of `prefix` subscribers, made here.
    std::string BackupOf(const std::string& prefix)
    {
        const std::string list = NewTestList(modules.list, modules.home / ("made-" + prefix + ".zcl"));
        ExecSql(list, {FillStatement(prefix)});
        const std::string backup = modules.home / (prefix + ".zcb");
        EXPECT_EQ(modules.backup.BackupList(backup, list), bsBackupOK);
        return backup;
    }
    // The same backup whose engine stream ends at 60 %, packed whole.
    std::string CutBackupOf(const std::string& whole)
    {
        const std::string unpacked = modules.home / "cut.fbk";
        EXPECT_TRUE(modules.backup.DecompressFile(whole, unpacked, nullptr));
        fs::resize_file(unpacked, fs::file_size(unpacked) * 6 / 10);
        const std::string cut = modules.home / "cut.zcb";
        EXPECT_TRUE(modules.backup.CompressFile(unpacked, cut, nullptr));
        fs::remove(unpacked);
        return cut;
    }
    bool Stalled(int run) const { return Exists(tools + "/stalled-" + std::to_string(run)); }
    void StallRun(int run) const { std::ofstream(tools + "/stall-" + std::to_string(run)); }
    // The server's gbak of a run ended outright, as a crash or the system
    // would end it. (SIGTERM it may outlive: waiting for its input, it
    // takes the signal only at its next step, or finishes the restore.)
    void KillGbak(int run) const
    {
        const pid_t pid = std::stoi(ReadFile(tools + "/gbak-" + std::to_string(run) + ".pid"));
        ::kill(pid, SIGKILL);
    }
    // The end of a desktop session or a shutdown: SIGTERM to the server's
    // gbak, and SIGKILL once the system's grace is over. Whether gbak takes
    // the first while it waits for its input is its own affair.
    void EndGbak(int run) const
    {
        const pid_t pid = GbakOf(run);
        ::kill(pid, SIGTERM);
        const std::string alive = "/proc/" + std::to_string(pid);
        for (int i = 0; i < 100 && Exists(alive); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ::kill(pid, SIGKILL);
    }
    void ForgetRuns() const
    {
        for (const auto& entry : fs::directory_iterator(tools))
            if (entry.path().filename() != "gbak") fs::remove(entry.path());
    }
    // What the restore left in the program's temporary folder (its work
    // files) and beside the lists' backups (the list's own backup, the note
    // of the restore).
    std::string FilesLeft() const
    {
        const std::string restores = modules.home / "data/Vextorial/Roriravidev/Backups/Restores";
        return Listing(GetProgramTempDir()) + (Exists(restores) ? Listing(restores) : std::string());
    }
    // The restore of `backup` onto `list` run by this test program in a
    // process of its own, with the program's routing of end signals.
    pid_t StartRestore(const std::string& backup, const std::string& list)
    {
        const std::vector<std::string> args = {fs::read_symlink("/proc/self/exe").string(),
                                               "--gtest_filter=ServedRestoreChild.DISABLED_RestoresOntoTheList",
                                               "--gtest_also_run_disabled_tests", "--", backup, list,
                                               modules.backup.ToolFolder, server.Password()};
        const int out = ::open((modules.home / "child.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        vxos::SpawnOptions options;
        options.output = out;
        options.errors = out;
        const pid_t pid = vxos::Spawn(args, options);
        ::close(out);
        return pid;
    }
    // Waits while `until` is false and the child runs; the child's exit
    // status once it ended (-1 while it runs).
    int WaitFor(pid_t child, const std::function<bool()>& until = {}) const
    {
        for (int i = 0; i < 6000; ++i) {
            int status = 0;
            if (::waitpid(child, &status, WNOHANG) == child)
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            if (until && until())
                return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ::kill(child, SIGKILL);
        ADD_FAILURE() << "the restore made no progress in 300 s: " << ReadFile(modules.home / "child.txt");
        return -2;
    }
    pid_t GbakOf(int run) const { return std::stoi(ReadFile(tools + "/gbak-" + std::to_string(run) + ".pid")); }
};

// Every program may open it: two at once, which a list left in
// single-user maintenance refuses.
void ExpectOpenToEveryone(const std::string& list)
{
    TVxFBDatabase first, second;
    first.DatabaseName = second.DatabaseName = list;
    first.Connect();
    EXPECT_NO_THROW(second.Connect()) << list;
}

}  // namespace

TEST_F(ServedRestoreTest, AFailureOrCancelAtAnyPointLeavesTheListAsItWas)
{
    const std::string whole = BackupOf("After");
    const std::string cut = CutBackupOf(whole);
    struct Case {
        const char* name;
        bool cutBackup;
        std::function<void(ServedRestoreTest&, RecordingProgress&)> act;  // at each wait of the restore
        bool restored;
        bool midway;  // the act waits for gbak to replace half the list; the list's backup then goes back
    };
    const std::vector<Case> cases = {
        {"a backup whose engine stream ends at 60 %", true, {}, false, false},
        {"Cancel while the backup is proved", false,
         [](ServedRestoreTest&, RecordingProgress& d) {
             if (d.Saw("Checking that the backup restores whole...")) d.Cancel();
         },
         false, false},
        {"Cancel while the list's own backup is received", false,
         [](ServedRestoreTest&, RecordingProgress& d) {
             if (d.Saw("Backing up the list as it is...")) d.Cancel();
         },
         false, false},
        {"Cancel once gbak has replaced half the list", false,
         [](ServedRestoreTest& t, RecordingProgress& d) {
             if (t.Stalled(1)) d.Cancel();
         },
         false, true},
        {"gbak killed once it has replaced half the list", false,
         [killed = false](ServedRestoreTest& t, RecordingProgress&) mutable {
             if (killed || !t.Stalled(1)) return;
             t.KillGbak(1);
             killed = true;
         },
         false, true},
        {"a whole backup", false, {}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string list = ServedList("Shared.zcl", "Before");
        const std::vector<std::string> before = SubscriberNames(list);
        ForgetRuns();
        if (c.midway) StallRun(1);
        logged.clear();
        RecordingProgress dialog;
        if (c.act) dialog.OnProcessMessages = [&](TVxPlainProgress&) { c.act(*this, dialog); };
        const std::string restored =
            modules.list.RestoreList(c.cutBackup ? cut : whole, list, &dialog, "", true, true);

        EXPECT_EQ(restored, c.restored ? list : "") << logged;
        EXPECT_EQ(dialog.Saw("Putting the list back as it was..."), c.midway);
        const std::vector<std::string> after = SubscriberNames(list);
        if (c.restored) {
            EXPECT_EQ(after.size(), std::size_t(kSubscribers));
            EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](const std::string& n) { return n.rfind("After", 0) == 0; }));
        } else {
            EXPECT_EQ(after, before);
            EXPECT_TRUE(dialog.Saw("The list " + list + " is unchanged.")) << ::testing::PrintToString(dialog.all);
        }
        ExpectOpenToEveryone(list);
        EXPECT_EQ(modules.backup.BackupList(modules.home / "later.zcb", list), bsBackupOK);
        EXPECT_EQ(FilesLeft(), "");
    }
}

// Its own backup cannot be put back either (the second gbak is killed
// too): the user is told so, not that the list is unchanged, and told
// where that backup is; restored from there, the list has its rows again.
TEST_F(ServedRestoreTest, AListThatCannotBePutBackIsNotCalledUnchanged)
{
    const std::string whole = BackupOf("After");
    const std::string list = ServedList("Shared.zcl", "Before");
    const std::vector<std::string> before = SubscriberNames(list);
    StallRun(1);
    StallRun(2);
    RecordingProgress dialog;
    int ended = 0;
    dialog.OnProcessMessages = [&](TVxPlainProgress&) {
        if (ended < 2 && Stalled(ended + 1)) KillGbak(++ended);
    };
    EXPECT_EQ(modules.list.RestoreList(whole, list, &dialog, "", true, true), "");
    EXPECT_EQ(ended, 2);
    EXPECT_FALSE(dialog.Saw("The list " + list + " is unchanged."));
    const std::string told = "The list " + list + " could not be put back as it was; its backup from before the "
                             "restore is ";
    const auto line = std::find_if(dialog.all.begin(), dialog.all.end(),
                                   [&](const std::string& l) { return l.rfind(told, 0) == 0; });
    ASSERT_NE(line, dialog.all.end()) << ::testing::PrintToString(dialog.all);
    const std::string kept = line->substr(told.size(), line->size() - told.size() - 1);
    ASSERT_TRUE(Exists(kept)) << kept;

    ForgetRuns();
    EXPECT_EQ(modules.list.RestoreList(kept, list, nullptr, "", true, true), list) << logged;
    EXPECT_EQ(SubscriberNames(list), before);
}

// No list stood under the name: a restore that ends midway leaves none.
TEST_F(ServedRestoreTest, ARestoreToANewNameThatEndsMidwayLeavesNoList)
{
    const std::string whole = BackupOf("After");
    const std::string file = server.File("New.zcl");
    StallRun(1);
    RecordingProgress dialog;
    dialog.OnProcessMessages = [&](TVxPlainProgress& d) {
        if (Stalled(1)) d.Cancel();
    };
    EXPECT_EQ(modules.list.RestoreList(whole, server.Name(file), &dialog, "", true, true), "");
    EXPECT_FALSE(Exists(file));
    EXPECT_TRUE(dialog.Saw("No list was made at " + server.Name(file) + ".")) << logged;
}

// The end of a desktop session or a shutdown: SIGTERM to the program and to
// its gbak once gbak has dropped the list and restored half of it (SIGKILL
// to a gbak that outlives the grace); then,
// while the list's own backup is put back, SIGTERM again to both. The list
// is put back whole, open to every program, and the run ends with the
// signal's status only then.
TEST_F(ServedRestoreTest, EndSignalsToTheRunAndItsGbakLeaveTheListWhole)
{
    const std::string whole = BackupOf("After");
    const struct {
        const char* name;
        bool duringPutBack;  // the second round of signals comes while the list is put back
    } cases[] = {{"SIGTERM while gbak replaces the list", false},
                 {"and again while the list is put back", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string list = ServedList("Shared.zcl", "Before");
        const std::vector<std::string> before = SubscriberNames(list);
        ForgetRuns();
        StallRun(1);
        if (c.duringPutBack) StallRun(2);
        const pid_t child = StartRestore(whole, list);
        ASSERT_GT(child, 0);
        ASSERT_EQ(WaitFor(child, [&] { return Stalled(1); }), -1) << ReadFile(modules.home / "child.txt");
        ::kill(child, SIGTERM);
        EndGbak(1);
        int status = -1;
        if (c.duringPutBack) {
            ASSERT_EQ(WaitFor(child, [&] { return Stalled(2); }), -1) << ReadFile(modules.home / "child.txt");
            ::kill(child, SIGTERM);
            ::kill(GbakOf(2), SIGTERM);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            std::ofstream(tools + "/go-2");
        }
        status = WaitFor(child);
        const std::string told = ReadFile(modules.home / "child.txt");
        EXPECT_EQ(status, 128 + SIGTERM) << told;
        EXPECT_EQ(SubscriberNames(list), before) << told;
        EXPECT_EQ(told.find("could not be put back"), std::string::npos) << told;
        EXPECT_EQ(told.find("was not put in place"), std::string::npos) << told;
        ExpectOpenToEveryone(list);
        EXPECT_EQ(FilesLeft(), "");
    }
}

// Two end signals while gbak replaces the list, and gbak goes on to its
// end: the second waits for the list to be whole, and the replacement that
// stood is the run's outcome, so the run ends as restored.
TEST_F(ServedRestoreTest, ASecondEndSignalDuringAReplacementThatStandsEndsTheRunAsRestored)
{
    const std::string whole = BackupOf("After");
    const std::string list = ServedList("Shared.zcl", "Before");
    // The backup's rows, read from the list it was made of.
    const std::vector<std::string> after = SubscriberNames(modules.home / "made-After.zcl");
    ASSERT_EQ(after.size(), std::size_t(kSubscribers));
    ForgetRuns();
    StallRun(1);
    const pid_t child = StartRestore(whole, list);
    ASSERT_GT(child, 0);
    ASSERT_EQ(WaitFor(child, [&] { return Stalled(1); }), -1) << ReadFile(modules.home / "child.txt");
    // Two kinds: two of one kind sent at once may come as one.
    ::kill(child, SIGTERM);
    ::kill(child, SIGINT);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::ofstream(tools + "/go-1");
    const int status = WaitFor(child);
    const std::string told = ReadFile(modules.home / "child.txt");
    EXPECT_EQ(SubscriberNames(list), after) << told;
    EXPECT_EQ(status, 0) << told;
    ExpectOpenToEveryone(list);
    EXPECT_EQ(FilesLeft(), "");
}

// A restore killed outright (a power cut) with its gbak, once gbak dropped
// the list: the list's own backup and the note of the restore outlast the
// temporary folder, and the next opening names the list as left part
// replaced, with that backup; answered Yes at the screen, it is put back.
TEST_F(ServedRestoreTest, TheNextOpeningNamesAListAKilledRestoreLeftAndPutsItBack)
{
    const std::string whole = BackupOf("After");
    const std::string list = ServedList("Shared.zcl", "Before");
    const std::vector<std::string> before = SubscriberNames(list);
    ForgetRuns();
    StallRun(1);
    const pid_t child = StartRestore(whole, list);
    ASSERT_GT(child, 0);
    ASSERT_EQ(WaitFor(child, [&] { return Stalled(1); }), -1) << ReadFile(modules.home / "child.txt");
    ::kill(child, SIGKILL);
    ::kill(GbakOf(1), SIGKILL);
    WaitFor(child);
    // The reboot empties the program's temporary folder.
    fs::remove_all(GetProgramTempDir());

    AnsweredBoxes boxes;
    std::string refusal;
    boxes.answer = [](const vxui::MessageBoxRequest&) { return int(vxui::mrNo); };
    try {
        modules.list.OpenList(list);
    } catch (const EVxException& e) {
        refusal = e.what();
    }
    EXPECT_FALSE(modules.list.IsListOpen());
    const std::string named = "The list " + list + " was left shut or part replaced by a restore that did not end";
    ASSERT_EQ(refusal.rfind(named, 0), 0u) << refusal;
    const std::string lead = "Its backup from before that restore is ";
    const std::size_t at = refusal.find(lead);
    ASSERT_NE(at, std::string::npos) << refusal;
    const std::string kept = refusal.substr(at + lead.size(), refusal.find(".zcb", at) + 4 - at - lead.size());
    EXPECT_TRUE(Exists(kept)) << kept;
    EXPECT_NE(refusal.find("open the list in Roriravidev at the screen and answer Yes"), std::string::npos);

    ForgetRuns();
    boxes.answer = [](const vxui::MessageBoxRequest&) { return int(vxui::mrYes); };
    modules.list.OpenList(list);
    ASSERT_TRUE(modules.list.IsListOpen()) << logged;
    modules.list.CloseList();
    EXPECT_EQ(SubscriberNames(list), before);
    ExpectOpenToEveryone(list);
    EXPECT_EQ(FilesLeft(), "");
    EXPECT_EQ(boxes.Shown().size(), 2u);
}

// Run only as a child of the tests above: the restore of a backup onto a
// served list, as the program runs it. Arguments after "--": the backup,
// the list, the folder of the server's gbak, the server's password.
TEST(ServedRestoreChild, DISABLED_RestoresOntoTheList)
{
    vxos::RouteEndSignals([](int signal) { vxos::NoteEndSignal(signal); });
    // As the program's verb does: a restore that stood fixes the run's status.
    SetCommitPointObserver([](TCommitPoint) { vxos::FixRunStatus(0); });
    std::vector<std::string> args;
    {
        std::ifstream cmdline("/proc/self/cmdline");
        for (std::string arg; std::getline(cmdline, arg, '\0');)
            args.push_back(arg);
    }
    const auto dashes = std::find(args.begin(), args.end(), "--");
    ASSERT_EQ(args.end() - dashes, 5);
    // The parent's data folder: the list's backups and notes go there.
    const std::string data = std::getenv("XDG_DATA_HOME");
    ListModules modules;
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    SetConfigString("User.Multiuser.User", "SYSDBA");
    SetConfigString("User.Multiuser.Password", dashes[4]);
    modules.backup.ToolFolder = dashes[3];
    modules.backup.Logger = [](TVxLogLevel, const std::string& text) { std::cout << text << std::endl; };
    RecordingProgress dialog;
    const std::string restored = modules.list.RestoreList(dashes[1], dashes[2], &dialog, "", true, true);
    for (const std::string& line : dialog.all)
        std::cout << line << "\n";
    std::cout.flush();
    std::_Exit(vxos::ExitStatusOfRun(restored.empty() ? 1 : 0));
}
