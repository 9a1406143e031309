// A restore onto a list on a server never destroys it: a backup cut short,
// a Cancel or an end of the server's gbak at any point of the act leaves
// the list's rows as they were and the list open to every program, and the
// user is told the list is unchanged only when it is. The server's gbak is
// the real one, fed its backup through a pipe that stops halfway when the
// test asks, so an end comes after it dropped the list and restored a part.
#include "session/backup/TPdmBackup.h"
#include "session/list/TPdmList.h"
#include "session/list/VxMainConfig.h"

#include "session/tests/NewTestList.h"
#include "session/tests/SessionListSupport.h"
#include "session/tests/SessionTestSupport.h"
#include "foundation/system/VxFileUtil.h"
#include "testsupport/FirebirdServer.h"
#include "testsupport/VxTestDatabase.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <fstream>

#include <sys/stat.h>

using namespace sessiontest;
namespace fs = std::filesystem;

namespace {

constexpr int kSubscribers = 2000;

// The server's gbak, fed its backup through a pipe that stops halfway on
// the runs the test names (a file "stall-<run>"), until the test lets it go
// on ("go-<run>") or gbak has ended.
const char* const kStallingGbak = R"sh(#!/bin/bash
dir=$(dirname "$0")
run=$(( $(cat "$dir/runs" 2>/dev/null || echo 0) + 1 )); echo $run > "$dir/runs"
[ -e "$dir/stall-$run" ] || exec /usr/bin/gbak "$@"
args=("$@"); at=$(( ${#args[@]} - 2 )); backup=${args[$at]}; args[$at]=stdin
half=$(( $(stat -c %s "$backup") / 2 ))
{ head -c $half "$backup"; : > "$dir/stalled-$run"
  while [ ! -e "$dir/go-$run" ] && [ -e "/proc/$(cat "$dir/gbak-$run.pid" 2>/dev/null)" ]; do sleep 0.05; done
  tail -c +$(( half + 1 )) "$backup"; } |
{ echo $BASHPID > "$dir/gbak-$run.pid"; exec /usr/bin/gbak "${args[@]}"; }
)sh";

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
    void ForgetRuns() const
    {
        for (const auto& entry : fs::directory_iterator(tools))
            if (entry.path().filename() != "gbak") fs::remove(entry.path());
    }
    // What the restore left in the program's temporary folder: its work
    // files, the list's own backup.
    static std::string FilesLeft() { return Listing(GetProgramTempDir()); }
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
