// The program run as a scheduler runs it: the real executable as a process
// in the Burn Test run mode, with no one at the screen. Every run must end
// by itself with the right exit status and say why in its logs, also when a
// box or the screen size would stop it; signals end the session cleanly,
// whatever window is up; a verb and another user's run go on beside an open
// program; an installation the user cannot write to still starts; odd list paths open the right file; a
// killed backup's temporary file goes at the next start; a start without
// room in the temporary folder, or a user whose settings cannot be kept,
// says why; the online
// service-list verb on a new machine fails in its time, without a crash; two
// users of one installation read the program database at once.
#include "platform/fb/TVxFBDatabase.h"
#include "session/list/TPdmProgram.h"
#include "session/tests/SessionTestSupport.h"
#include "shell/tests/ProgramRunSupport.h"
#include "tools/make-sample-list/SampleList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace sessiontest;
using namespace shelltest;
namespace fs = std::filesystem;

namespace {

class ProgramProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        lists = home / "lists";
        fs::create_directories(lists);
        // Burn Test, allowed to stay on: the support verbs, no message boxes.
        runs.SetRunMode("Burn Test");
    }

    pid_t Start(const std::vector<std::string>& args, const std::vector<std::string>& prefix = {},
                const std::string& program = ProgramFile("Roriravidev"))
    {
        return runs.Start(args, prefix, program);
    }
    TEnded Wait(pid_t pid) const { return runs.Wait(pid); }
    TEnded Run(const std::vector<std::string>& args) { return runs.Run(args); }
    bool WaitForText(const std::string& file, const std::string& text) const
    {
        return runs.WaitForText(file, text);
    }

    // A list restored from the template by the program itself.
    std::string MakeList(const std::string& name)
    {
        const TEnded made = Run({"restore-to", ProgramFile("listmeta.zcb"), lists});
        EXPECT_TRUE(made.ended && made.status == 0) << runs.Stderr();
        const std::string list = lists + "/" + name;
        fs::rename(lists + "/listmeta.zcl", list);
        return list;
    }

    std::string ProgramLog() const { return runs.ProgramLog(); }

    // A copy of the program folder, owned by root (the test's user), with
    // `chmod` applied to the whole of it.
    std::string InstallCopy(const std::string& chmod) const
    {
        const std::string program = home / "opt";
        fs::create_directories(program);
        for (const char* entry : {"Roriravidev", "Roriravidev.fdb", "listmeta.zcb", "sysmeta.zcb", "vxConfig.xml",
                                  "libvxPrintEngine.so", "lib", "fonts", "xmlhelp", "reports", "icu-alias"})
            if (Exists(ProgramFile(entry)))
                fs::copy(ProgramFile(entry), program + "/" + entry, fs::copy_options::recursive);
        EXPECT_EQ(std::system(("chmod -R " + chmod + " '" + program + "'").c_str()), 0);
        return program;
    }

    // Run as root, the program runs as an ordinary user who owns the
    // user's own folders (and the lists); else as the test's user.
    std::vector<std::string> AsAnotherUser() const
    {
        if (::geteuid() != 0) return {};
        for (const std::string folder : {"tmp", "config", "data", "machine", "lists"})
            if (Exists(home / folder)) {
                EXPECT_EQ(std::system(("chown -R 65534:65534 '" + (home / folder) + "'").c_str()), 0);
            }
        ::chmod(home.path().c_str(), 0755);
        return {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    }

    TempHome home;
    TProgramRuns runs {home};
    std::string lists;
};

TEST_F(ProgramProcess, AVerbWithWrongArgumentsEndsWithItsUsageAndStatus2)
{
    const TEnded run = Run({"backup-to", lists + "/News.zcl"});
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(ReadFile(home / "stderr.txt"), "usage: Roriravidev backup-to <list file> <backup file>\n");
    EXPECT_FALSE(Exists(lists + "/News.log"));  // nothing ran
}

TEST_F(ProgramProcess, UnattendedFailuresEndWithStatus1AndSayWhy)
{
    const std::string list = MakeList("News.zcl");
    ASSERT_EQ(std::system(("bzip2 -c /etc/hostname > '" + (home / "notgbak.zcb") + "'").c_str()), 0);
    // A gbak backup cut short, packed whole: the engine must refuse it.
    const std::string fbk = home / "whole.fbk";
    ASSERT_EQ(std::system(("gbak -b '" + list + "' '" + fbk + "'").c_str()), 0);
    const std::string cut = home / "cut.zcb";
    ASSERT_EQ(std::system(("head -c 60000 '" + fbk + "' | bzip2 -1 > '" + cut + "'").c_str()), 0);

    struct Case {
        std::vector<std::string> args;
        std::string log;   // where the failure is told
        std::string line;  // what it says
        std::string leftover;  // what must not exist afterwards
    } cases[] = {
        {{"backup-to", list, home / "missing/News.zcb"}, lists + "/News.log", " Failed to back up " + list, ""},
        {{"backup-to", lists + "/Gone.zcl", home / "Gone.zcb"}, lists + "/Gone.log",
         "Unable to open list: " + lists + "/Gone.zcl", home / "Gone.zcb"},
        {{"restore-to", home / "notgbak.zcb", lists}, lists + "/notgbak.log", " Failed to restore ",
         lists + "/notgbak.zcl"},
        {{"restore-to", cut, lists}, lists + "/cut.log", " Failed to restore ", lists + "/cut.zcl"},
        // The log would lie in the missing folder: the program's log gets it.
        {{"restore-to", cut, home / "nowhere"}, "", "No such directory: " + (home / "nowhere"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        const TEnded run = Run(c.args);
        ASSERT_TRUE(run.ended) << "did not end by itself";
        EXPECT_EQ(run.status, 1);
        const std::string told = c.log.empty() ? ProgramLog() : ReadFile(c.log);
        EXPECT_NE(told.find(c.line), std::string::npos) << told.substr(told.size() > 2000 ? told.size() - 2000 : 0);
        if (!c.leftover.empty()) {
            EXPECT_FALSE(Exists(c.leftover));
        }
    }
    EXPECT_EQ(Listing(home / "tmp/VextorialRoriravidev"), "roriravidev.log\n");  // no temporary file stays
}

// restore-to restores into the folder it names in every run mode that has
// the verb, never into the data folder, whose namesake lists stay as they
// were; Unattended has no restore-to and restores nothing anywhere.
TEST_F(ProgramProcess, RestoreToRestoresIntoTheFolderItNamesInEveryRunMode)
{
    // A screen large enough that the attended run modes start.
    const std::string large = home.Write("screen.json",
                                         R"({"screens":[{"name":"s","x":0,"y":0,"width":1280,"height":960,)"
                                         R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
    runs.environment["QT_QPA_PLATFORM"] = "offscreen:configfile=" + large;
    // In the data folders of the run modes (sorted).
    const std::vector<std::string> namesakes = {home / "data/My Roriravidev (Developer)/listmeta.zcl",
                                                home / "data/My Roriravidev/listmeta.zcl"};
    for (const std::string& namesake : namesakes) {
        fs::create_directories(fs::path(namesake).parent_path());
        std::ofstream(namesake) << "namesake";
    }
    const std::pair<const char*, int> cases[] = {
        {"On", 0}, {"Debug", 0}, {"Test", 0}, {"Burn Test", 0}, {"Unattended", 1},
    };
    for (const auto& [mode, status] : cases) {
        SCOPED_TRACE(mode);
        const std::string target = home / (std::string("restored in ") + mode);
        fs::create_directories(target);
        runs.SetRunMode(mode);
        const TEnded run = Run({"restore-to", ProgramFile("listmeta.zcb"), target});
        ASSERT_TRUE(run.ended) << "waited for an answer";
        EXPECT_EQ(run.status, status) << runs.Stderr();
        EXPECT_EQ(Exists(target + "/listmeta.zcl"), status == 0) << Listing(target);
        if (status == 0) {
            TVxFBDatabase restored;
            restored.DatabaseName = target + "/listmeta.zcl";
            EXPECT_NO_THROW(restored.Connect());
            restored.Disconnect();
        }
        for (const std::string& namesake : namesakes)
            EXPECT_EQ(ReadFile(namesake), "namesake");
        std::vector<std::string> dataLists;
        for (const auto& entry : fs::recursive_directory_iterator(home / "data"))
            if (entry.path().extension() == ".zcl") dataLists.push_back(entry.path().string());
        std::sort(dataLists.begin(), dataLists.end());
        EXPECT_EQ(dataLists, namesakes);
    }
}

TEST_F(ProgramProcess, OddListPathsOpenTheRightFile)
{
    const std::string source = MakeList("News.zcl");
    for (const std::string name : {"Issue 3: March.zcl", "The \"Weekly\" News.zcl", "Gazette  Été – Nº 5.zcl",
                                   "a:b.zcl", "Issue 3: March/News.zcl"}) {
        SCOPED_TRACE(name);
        const std::string list = lists + "/" + name;
        fs::create_directories(fs::path(list).parent_path());
        fs::copy_file(source, list);
        const std::string backup = home / ("Backup of " + fs::path(name).filename().string() + ".zcb");
        const TEnded run = Run({"backup-to", list, backup});
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(run.status, 0) << ReadFile(home / "stderr.txt");
        EXPECT_TRUE(Exists(backup));
        fs::remove(list);
    }
}

// A temporary folder with no room (a full file system, or the file size
// limit) ends the start with exit status 1 and the reason on stderr: the
// program database's private copy cannot be made there.
TEST_F(ProgramProcess, AStartWithoutRoomInTheTemporaryFolderEndsWithItsReason)
{
    const std::string list = MakeList("News.zcl");
    struct Case {
        const char* name;
        std::vector<std::string> prefix;
        const char* reason;
    };
    std::vector<Case> cases = {{"file size limit", {"prlimit", "--fsize=65536"}, "File too large"}};
    const std::string full = home / "full";
    fs::create_directories(full);
    const bool mounted = ::mount("tmpfs", full.c_str(), "tmpfs", 0, "size=256k") == 0;
    if (mounted) {
        std::ofstream(full + "/filler") << std::string(256 * 1024, 'x');
        cases.push_back({"full file system", {}, "No space left on device"});
    } else {
        std::cout << "The full file system was left out: a tmpfs cannot be mounted here." << std::endl;
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::truncate((home / "stderr.txt").c_str(), 0);
        if (std::string(c.name) == "full file system") runs.environment["TMPDIR"] = full;
        const TEnded run = Wait(Start({"backup-to", list, home / "News.zcb"}, c.prefix));
        runs.environment.erase("TMPDIR");
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(run.status, 1);
        const std::string said = runs.Stderr();
        EXPECT_NE(said.find("Unable to make a private copy of the program database"), std::string::npos) << said;
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
        EXPECT_FALSE(Exists(home / "News.zcb"));
    }
    if (mounted) ::umount2(full.c_str(), MNT_DETACH);
}

TEST_F(ProgramProcess, SignalEndsTheSession)
{
    const std::string list = MakeList("News.zcl");
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        fs::remove(lists + "/News.log");
        const pid_t first = Start({list});
        ASSERT_TRUE(WaitForText(lists + "/News.log", list + " is open."));

        ::kill(first, signal);
        const TEnded ended = Wait(first);
        ASSERT_TRUE(ended.ended) << "the signal did not end the session";
        EXPECT_EQ(ended.status, 128 + signal);
        const std::string log = ProgramLog();
        const auto received = log.rfind("Roriravidev received signal " + std::to_string(signal) + ".");
        ASSERT_NE(received, std::string::npos);
        EXPECT_NE(log.find("Roriravidev is done shutting down.", received), std::string::npos);
        // The list was closed, not dropped: the engine finds nothing to mend.
        EXPECT_EQ(Capture("gfix -v -full '" + list + "' 2>&1; echo $?"), "0\n");
    }
}

TEST_F(ProgramProcess, AVerbAndAnotherUserRunBesideAnOpenProgram)
{
    // Only a list is a program's own: a window on one list leaves the
    // installation to its user's scheduled verb and to other users.
    const std::string list = MakeList("News.zcl");
    const std::string other = MakeList("Other.zcl");
    const pid_t running = Start({list});
    ASSERT_TRUE(WaitForText(lists + "/News.log", list + " is open."));

    const TEnded verb = Run({"backup-to", other, home / "Other.zcb"});
    ASSERT_TRUE(verb.ended);
    EXPECT_EQ(verb.status, 0) << runs.Stderr();
    EXPECT_TRUE(Exists(home / "Other.zcb"));

    if (::geteuid() == 0) {
        // Another user, with folders and a list of its own.
        const std::string user = home / "user";
        for (const char* sub : {"tmp", "config/Vextorial", "data", "machine", "lists"})
            fs::create_directories(user + "/" + sub);
        fs::copy_file(home / "config/Vextorial/user-hive.ini", user + "/config/Vextorial/user-hive.ini");
        fs::copy_file(other, user + "/lists/Mine.zcl");
        ASSERT_EQ(std::system(("chown -R 65534:65534 '" + user + "'").c_str()), 0);
        ::chmod(home.path().c_str(), 0755);
        TProgramRuns theirs {home};
        theirs.environment["HOME"] = user;
        theirs.environment["TMPDIR"] = user + "/tmp";
        theirs.environment["XDG_CONFIG_HOME"] = user + "/config";
        theirs.environment["XDG_DATA_HOME"] = user + "/data";
        theirs.environment["VX_MACHINE_DIR"] = user + "/machine";
        const TEnded run = Wait(theirs.Start({"backup-to", user + "/lists/Mine.zcl", user + "/Mine.zcb"},
                                             {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"}));
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(run.status, 0) << runs.Stderr();
        EXPECT_TRUE(Exists(user + "/Mine.zcb"));
    }

    ::kill(running, SIGTERM);
    const TEnded ended = Wait(running);
    ASSERT_TRUE(ended.ended);
    EXPECT_EQ(ended.status, 128 + SIGTERM) << ProgramLog();
    // Each run opened a copy of the program database of its own and took it
    // away when it ended.
    EXPECT_EQ(Listing(home / ("tmp/roriravidev-program-" + std::to_string(::getuid()))), "");
}

TEST_F(ProgramProcess, AnInstallationTheUserCannotWriteStartsForAnotherUser)
{
    const std::string program = InstallCopy("a-w");
    const std::vector<std::string> prefix = AsAnotherUser();
    const TEnded run = Wait(Start({"restore-to", program + "/listmeta.zcb", lists}, prefix, program + "/Roriravidev"));
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.status, 0) << ReadFile(home / "stderr.txt") << ProgramLog();
    EXPECT_TRUE(Exists(lists + "/listmeta.zcl"));
    EXPECT_EQ(Column(program + "/Roriravidev.fdb", "select MON$READ_ONLY from MON$DATABASE"),
              std::vector<std::string> {"1"});
}

TEST_F(ProgramProcess, ARootInstallationKeepsAnotherUsersMachineSettingsWithoutACrash)
{
    if (::geteuid() != 0) GTEST_SKIP() << "only root can install the program for another user";
    const std::string list = MakeList("News.zcl");
    // Installed by root as a package would be: folders 0755, no machine/
    // folder, and no machine folder of the test's own.
    const std::string program = InstallCopy("u=rwX,go=rX");
    runs.environment["VX_MACHINE_DIR"] = "";
    const std::vector<std::string> prefix = AsAnotherUser();
    // The online verb makes the machine's identity on its way to the
    // service, which is not set up: the verb fails, nothing crashes.
    const TEnded run = Wait(Start({"service-list", list}, prefix, program + "/Roriravidev"));
    ASSERT_TRUE(run.ended) << "did not end by itself";
    EXPECT_EQ(run.status, 1) << runs.Stderr();
    const std::string told = runs.Stderr() + ProgramLog() + ReadFile(lists + "/News.log");
    EXPECT_EQ(told.find("Failed to set data"), std::string::npos) << Tail(told);
    EXPECT_NE(told.find("The machine settings folder " + program + "/machine cannot be written by this user"),
              std::string::npos)
        << Tail(told);
    for (const auto& entry : fs::directory_iterator(home / "tmp/VextorialRoriravidev"))
        EXPECT_NE(entry.path().filename().string().rfind("crash-", 0), 0u) << ReadFile(entry.path().string());
    EXPECT_FALSE(Exists(program + "/machine"));
    EXPECT_NE(ReadFile(home / "config/Vextorial/machine/machine-hive.ini").find("SystemID=sz:{"), std::string::npos);
}

TEST_F(ProgramProcess, ARunNoOneCanAnswerEndsAtOnceAndSaysWhy)
{
    const std::string list = MakeList("News.zcl");
    const std::string backup = home / "News.zcb";
    // Qt's offscreen screen, 800 x 800 unless configured larger.
    const std::string large = home.Write("screen.json",
                                         R"({"screens":[{"name":"s","x":0,"y":0,"width":1280,"height":960,)"
                                         R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
    struct Case {
        const char* mode;
        std::string platform;
        std::vector<std::string> args;
        int status;
        std::string said;  // on stderr and in the program's log
    } cases[] = {
        // The unattended run modes do not check the screen.
        {"Burn Test", "offscreen", {"backup-to", list, backup}, 0, ""},
        // Elsewhere the small screen's warning cannot be answered.
        {"On", "offscreen", {"backup-to", list, backup}, 1, "is below 1024 x 720: Roriravidev ended."},
        // Nor can the refusal of a backup where a list was expected.
        {"Off", "offscreen:configfile=" + large, {"do-not-restore", backup}, 1,
         "you must specifically request to restore a List Backup"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.args[0]);
        fs::remove(backup);
        fs::remove(home / "stderr.txt");
        runs.SetRunMode(c.mode, false);
        runs.environment["QT_QPA_PLATFORM"] = c.platform;
        const TEnded run = Run(c.args);
        ASSERT_TRUE(run.ended) << "waited for an answer";
        EXPECT_EQ(run.status, c.status) << runs.Stderr();
        EXPECT_EQ(Exists(backup), c.status == 0);
        if (c.said.empty()) continue;
        EXPECT_NE(runs.Stderr().find(c.said), std::string::npos) << runs.Stderr();
        EXPECT_NE(ProgramLog().find(c.said), std::string::npos) << Tail(ProgramLog());
    }
}

TEST_F(ProgramProcess, ServiceVerbsOnANewMachineFailInTheirTimeWithoutACrash)
{
    const std::string list = MakeList("News.zcl");
    // A new machine: not even the machine hive's folder exists; no service
    // is set up for the user.
    const std::string machine = home / "new-machine";
    runs.environment["VX_MACHINE_DIR"] = machine;
    struct Case {
        std::vector<std::string> args;
        std::string log;  // the automation log
    } cases[] = {
        {{"service-list", list}, lists + "/News.log"},
        {{"get-backup-list", "Weekly"}, home / "Weekly.log"},
        {{"restore-auto-backup-as", "Weekly.zcb", lists + "/Restored.zcl"}, lists + "/Restored.log"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        fs::remove(home / "stderr.txt");
        const TEnded run = Run(c.args);
        ASSERT_TRUE(run.ended) << "did not end by itself";
        EXPECT_EQ(run.status, 1) << runs.Stderr();
        EXPECT_NE(runs.Stderr().find(" Failure for " + c.args[0] + " on " + c.args[1]), std::string::npos)
            << runs.Stderr();
        // Its reason is told once.
        const std::string err = runs.Stderr();
        const std::string reason = "Secret is not set up.";
        const auto first = err.find(reason);
        EXPECT_NE(first, std::string::npos) << err;
        EXPECT_EQ(err.find(reason, first + 1), std::string::npos) << err;
        // The automation log tells the failed connection.
        const std::string told = ReadFile(c.log);
        EXPECT_NE(told.find("Unable to connect to Vextorial"), std::string::npos) << Tail(told);
        EXPECT_EQ((told + ProgramLog()).find("Failed to set data"), std::string::npos) << Tail(ProgramLog());
    }
    for (const auto& entry : fs::directory_iterator(home / "tmp/VextorialRoriravidev"))
        EXPECT_NE(entry.path().filename().string().rfind("crash-", 0), 0u) << ReadFile(entry.path().string());
    // The machine's identity was made on the way.
    EXPECT_NE(ReadFile(machine + "/machine-hive.ini").find("SystemID=sz:{"), std::string::npos);
}

TEST_F(ProgramProcess, SignalWithAModalWindowUpEndsTheSession)
{
    // The readiness test bed is modal and runs its tests in it.
    const pid_t bed = Start({"-VXRT"});
    ASSERT_TRUE(WaitForText(home / "tmp/VextorialRoriravidev/roriravidev.log", "Startup parameters:\n-VXRT"));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ::kill(bed, SIGTERM);
    const TEnded ended = runs.WaitAtMost(bed, std::chrono::seconds(10));
    ASSERT_TRUE(ended.ended) << "still running 10 s after SIGTERM";
    EXPECT_EQ(ended.status, 128 + SIGTERM);
    EXPECT_NE(ProgramLog().find("Roriravidev is done shutting down."), std::string::npos) << Tail(ProgramLog());
}

TEST_F(ProgramProcess, AUserWhoseSettingsCannotBeKeptIsToldWhyAndTheRunEndsWith1)
{
    // The settings' folder cannot be made: a file stands where its parent would.
    std::ofstream(home / "not-a-folder") << "a file";
    runs.environment["XDG_CONFIG_HOME"] = home / "not-a-folder/config";
    const TEnded run = Run({"backup-to", lists + "/News.zcl", home / "News.zcb"});
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.status, 1) << runs.Stderr();
    const std::string said = "Unable to keep the program's settings (";
    EXPECT_NE(runs.Stderr().find(said), std::string::npos) << runs.Stderr();
    EXPECT_NE(ProgramLog().find(said), std::string::npos) << Tail(ProgramLog());
}

TEST_F(ProgramProcess, TheTemporaryFileOfAKilledBackupGoesAtTheNextStart)
{
    // Large enough that the backup is caught half-way.
    const std::string list = lists + "/Large.zcl";
    TSampleListOptions options;
    options.ListFile = list;
    options.TemplateFile = ProgramFile("listmeta.zcb");
    options.Count = 20000;
    MakeSampleList(options);
    // Beside a target of the user's choice, and in the program's temporary
    // folder where the close of issue backs the list up.
    for (const std::string& folder : {home / "backups", home / "tmp/VextorialRoriravidev"}) {
        SCOPED_TRACE(folder);
        fs::create_directories(folder);
        const pid_t killed = Start({"backup-to", list, folder + "/Large close-issue 2025-01-06 1.zcb"});
        // The backup staged beside its target.
        auto leftover = [&] {
            for (const auto& entry : fs::directory_iterator(folder))
                if (entry.path().filename().string().find(".zcb.part-") != std::string::npos) return true;
            return false;
        };
        vxtest::VxProgressWatch watch = runs.Watch();
        while (!leftover() && !watch.Hung())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(leftover()) << "the backup was not caught half-way: " << watch.Report();
        ::kill(killed, SIGKILL);
        Wait(killed);
        ASSERT_TRUE(leftover());

        const TEnded next = Run({"backup-to", list, home / "other.zcb"});
        ASSERT_TRUE(next.ended);
        EXPECT_EQ(next.status, 0) << runs.Stderr();
        EXPECT_FALSE(leftover());
    }
}

TEST_F(ProgramProcess, TheColonFreeLinkOfAKilledRunGoesAtTheNextStart)
{
    const std::string list = MakeList("Issue 3: March.zcl");
    const pid_t killed = Start({list});
    ASSERT_TRUE(WaitForText(lists + "/Issue 3: March.log", list + " is open."));
    const std::string mark = ".~" + std::to_string(killed) + "-";
    auto leftover = [&] {
        for (const auto& entry : fs::directory_iterator(lists))
            if (entry.path().filename().string().find(mark) != std::string::npos) return true;
        return false;
    };
    ::kill(killed, SIGKILL);
    Wait(killed);
    ASSERT_TRUE(leftover());

    const TEnded next = Run({"backup-to", MakeList("Other.zcl"), home / "Other.zcb"});
    ASSERT_TRUE(next.ended);
    EXPECT_EQ(next.status, 0) << runs.Stderr();
    EXPECT_FALSE(leftover());
}

TEST_F(ProgramProcess, AListOpenedAgainKeepsItsReportRowsUntilTheCatalogChanges)
{
    const std::string list = MakeList("News.zcl");
    const std::string rewritten = "Updating report settings.", kept = "The report settings are up to date.";
    auto backUp = [&] {
        fs::remove(home / "tmp/VextorialRoriravidev/roriravidev.log");
        const TEnded run = Run({"backup-to", list, home / "News.zcb"});
        EXPECT_TRUE(run.ended && run.status == 0) << runs.Stderr();
        return ProgramLog();
    };
    EXPECT_NE(backUp().find(rewritten), std::string::npos);  // the list's first opening
    const std::string again = backUp();
    EXPECT_NE(again.find(kept), std::string::npos) << Tail(again);
    EXPECT_EQ(again.find(rewritten), std::string::npos) << Tail(again);

    // A copy of the list (a restored backup) put in its place: written again.
    fs::copy_file(list, list + ".copy");
    fs::rename(list + ".copy", list);
    EXPECT_NE(backUp().find(rewritten), std::string::npos);
    EXPECT_NE(backUp().find(kept), std::string::npos);

    // The rows were last brought up to another catalog (as the user's hive
    // records it): they are written again.
    const std::string hive = ReadFile(home / "config/Vextorial/user-hive.ini");
    const auto stamp = hive.find("|", hive.find("News.zcl"));
    ASSERT_NE(stamp, std::string::npos) << hive;
    const auto end = hive.find('\n', stamp);
    home.Write("config/Vextorial/user-hive.ini", hive.substr(0, stamp) + "|another catalog" + hive.substr(end));
    EXPECT_NE(backUp().find(rewritten), std::string::npos);
}

}  // namespace

TEST_F(ProgramProcess, TwoEnginesWithOtherLockFoldersUseTheProgramDatabaseAtOnce)
{
    // The program runs with its engine's lock files in its own temporary
    // folder; this test process is another engine (another user, or a test
    // run beside `make run`), with other lock files, and holds the installed
    // program database itself while the program opens a list: the program
    // and the list's schema check read copies of their own.
    TVxFBDatabase installed;
    installed.DatabaseName = ProgramFile("Roriravidev.fdb");
    ASSERT_NO_THROW(installed.Connect());
    const std::string list = MakeList("News.zcl");
    const pid_t running = Start({list});
    ASSERT_TRUE(WaitForText(lists + "/News.log", list + " is open.")) << ProgramLog();

    TPdmProgram program;
    program.SetProgramFolder(VX_PROGRAM_DIR);
    ASSERT_NO_THROW(program.DataModuleCreate());
    EXPECT_GT(program.GetSchemaNumber(), 0);
    // Neither engine holds the installed file itself.
    EXPECT_NE(program.dbcProgram.DatabaseName, ProgramFile("Roriravidev.fdb"));
    program.dbcProgram.Disconnect();
    installed.Disconnect();

    ::kill(running, SIGTERM);
    const TEnded ended = Wait(running);
    ASSERT_TRUE(ended.ended);
    EXPECT_EQ(ended.status, 128 + SIGTERM) << ProgramLog();
    EXPECT_EQ(ProgramLog().find("incompatible"), std::string::npos) << ProgramLog();
}
