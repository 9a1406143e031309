// The program run as a scheduler runs it: the real executable as a process
// in the Burn Test run mode, with no one at the screen. Every run must end
// by itself with the right exit status and say why in its logs; signals end
// the session cleanly; a second start ends at once; an installation the
// user cannot write to still starts; odd list paths open the right file.
#include "session/list/TPdmProgram.h"
#include "session/tests/SessionTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace sessiontest;
namespace fs = std::filesystem;

namespace {

// Longer than any of these runs may take: a run still going then hangs.
constexpr auto kHangLimit = std::chrono::seconds(30);

struct TEnded {
    bool ended = false;  // false: still running after kHangLimit (then killed)
    int status = -1;     // exit status, or 128 + the signal that ended it
};

class ProgramProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        lists = home / "lists";
        fs::create_directories(lists);
        // Burn Test, allowed to stay on: the support verbs, no message boxes.
        home.Write("config/Vextorial/user-hive.ini",
                   "[Software\\Vextorial]\nVextorialMode=sz:Burn Test\n\n"
                   "[SOFTWARE\\Vextorial\\Roriravidev]\nVextorial Mode Allowed=sz:True\n");
        environment = {{"HOME", home.path()},
                       {"QT_QPA_PLATFORM", "offscreen"},
                       {"DISPLAY", ""},
                       {"XDG_RUNTIME_DIR", ""},
                       {"FIREBIRD_LOCK", ""}};
    }

    // Starts the program (or `prefix` then the program) with `args`.
    pid_t Start(const std::vector<std::string>& args, const std::vector<std::string>& prefix = {},
                const std::string& program = ProgramFile("Roriravidev"))
    {
        std::vector<std::string> argv = prefix;
        argv.push_back(program);
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (!environment.count(entry.substr(0, entry.find('=')))) env.push_back(entry);
        }
        for (const auto& [name, value] : environment)
            if (!value.empty()) env.push_back(name + "=" + value);
        auto cArgv = CStrings(argv);
        auto cEnv = CStrings(env);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string err = home / "stderr.txt";
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0666);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        const int rc = posix_spawnp(&pid, cArgv[0], &actions, nullptr, cArgv.data(), cEnv.data());
        posix_spawn_file_actions_destroy(&actions);
        return rc == 0 ? pid : -1;
    }

    static TEnded Wait(pid_t pid)
    {
        TEnded ended;
        const auto limit = std::chrono::steady_clock::now() + kHangLimit;
        int status = 0;
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > limit) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                return ended;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ended.ended = true;
        ended.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return ended;
    }

    TEnded Run(const std::vector<std::string>& args) { return Wait(Start(args)); }

    // Waits until `file` holds `text`; false after kHangLimit.
    static bool WaitForText(const std::string& file, const std::string& text)
    {
        const auto limit = std::chrono::steady_clock::now() + kHangLimit;
        while (ReadFile(file).find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > limit) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return true;
    }

    // A list restored from the template by the program itself.
    std::string MakeList(const std::string& name)
    {
        const TEnded made = Run({"restore-to", ProgramFile("listmeta.zcb"), lists});
        EXPECT_TRUE(made.ended && made.status == 0) << ReadFile(home / "stderr.txt");
        const std::string list = lists + "/" + name;
        fs::rename(lists + "/listmeta.zcl", list);
        return list;
    }

    std::string ProgramLog() const { return ReadFile(home / "tmp/VextorialRoriravidev/roriravidev.log"); }

    static std::vector<char*> CStrings(std::vector<std::string>& texts)
    {
        std::vector<char*> result;
        for (auto& t : texts) result.push_back(t.data());
        result.push_back(nullptr);
        return result;
    }

    TempHome home;
    std::string lists;
    std::map<std::string, std::string> environment;  // "" removes the variable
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

TEST_F(ProgramProcess, SignalEndsTheSessionAndASecondStartEndsAtOnce)
{
    const std::string list = MakeList("News.zcl");
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        fs::remove(lists + "/News.log");
        const pid_t first = Start({list});
        ASSERT_TRUE(WaitForText(lists + "/News.log", list + " is open."));

        // The machine runs one program at a time: the second one says so.
        const TEnded second = Run({list});
        ASSERT_TRUE(second.ended);
        EXPECT_EQ(second.status, 1);
        EXPECT_NE(ReadFile(home / "stderr.txt").find("Roriravidev is already running on this computer."),
                  std::string::npos);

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

TEST_F(ProgramProcess, AnInstallationTheUserCannotWriteStartsForAnotherUser)
{
    // A copy of the program folder, owned by root and read-only, run by an
    // ordinary user with a home of its own.
    const std::string program = home / "opt";
    fs::create_directories(program);
    for (const char* entry : {"Roriravidev", "Roriravidev.fdb", "listmeta.zcb", "sysmeta.zcb", "vxConfig.xml",
                              "libvxPrintEngine.so", "lib", "fonts", "xmlhelp"})
        if (Exists(ProgramFile(entry)))
            fs::copy(ProgramFile(entry), program + "/" + entry, fs::copy_options::recursive);
    ASSERT_EQ(std::system(("chmod -R a-w '" + program + "'").c_str()), 0);
    std::vector<std::string> prefix;
    if (::geteuid() == 0) {
        prefix = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
        // The user's own folders are the user's.
        ASSERT_EQ(std::system(("chown -R 65534:65534 '" + home.path() + "/tmp' '" + home.path() + "/config' '" +
                               home.path() + "/data' '" + home.path() + "/machine' '" + lists + "'")
                                  .c_str()),
                  0);
        ::chmod(home.path().c_str(), 0755);
    }
    const TEnded run = Wait(Start({"restore-to", program + "/listmeta.zcb", lists}, prefix, program + "/Roriravidev"));
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.status, 0) << ReadFile(home / "stderr.txt") << ProgramLog();
    EXPECT_TRUE(Exists(lists + "/listmeta.zcl"));
    EXPECT_EQ(Column(program + "/Roriravidev.fdb", "select MON$READ_ONLY from MON$DATABASE"),
              std::vector<std::string> {"1"});
}

}  // namespace

TEST_F(ProgramProcess, TwoEnginesWithOtherLockFoldersUseTheProgramDatabaseAtOnce)
{
    // The program runs with its engine's lock files in its own temporary
    // folder; this test process is another engine (another user, or a test
    // run beside `make run`), with other lock files.
    const std::string list = MakeList("News.zcl");
    const pid_t running = Start({list});
    ASSERT_TRUE(WaitForText(lists + "/News.log", list + " is open."));

    TPdmProgram program;
    program.SetProgramFolder(VX_PROGRAM_DIR);
    ASSERT_NO_THROW(program.DataModuleCreate());
    EXPECT_GT(program.GetSchemaNumber(), 0);
    // Neither engine holds the installed file itself.
    EXPECT_NE(program.dbcProgram.DatabaseName, ProgramFile("Roriravidev.fdb"));
    program.dbcProgram.Disconnect();

    ::kill(running, SIGTERM);
    const TEnded ended = Wait(running);
    ASSERT_TRUE(ended.ended);
    EXPECT_EQ(ended.status, 128 + SIGTERM) << ProgramLog();
    EXPECT_EQ(ProgramLog().find("incompatible"), std::string::npos) << ProgramLog();
}
