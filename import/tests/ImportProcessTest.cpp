// tools/import-qpv2 as a process, killed or told to stop while it converts
// the addresses: no half list stays under the list's name, a stop ends the
// program by itself, and the import run again makes the whole list, row
// for row as an import that was never interrupted. It needs no window: a
// display that goes away or never answers is never touched.
#include "foundation/text/VxStrUtil.h"
#include "session/backup/VxSafeFiles.h"
#include "session/list/TPdmUser.h"
#include "session/tests/SessionConfigSupport.h"
#include "session/tests/SessionTestSupport.h"
#include "testsupport/VxPrivateDisplay.h"
#include "testsupport/VxProgressWatch.h"
#include "tools/make-qpv2-folder/QP2Folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace sessiontest;

// Longer than any step of an import stands still: an import whose files
// have not moved for it hangs.
constexpr auto kHangLimit = std::chrono::seconds(60);

struct TEnded {
    bool exited = false;  // ended by itself (not by a signal)
    int status = -1;      // exit status, or 128 + the signal that ended it
};

class ImportProcess : public ::testing::Test {
protected:
    TempHome home;
    TestConfig config;
    TPdmUser user;
    std::string qpFolder = home / "QPV2", dataDir = home / "lists";
    std::string listFile = dataDir + "/Daily Herald.zcl", logFile = dataDir + "/Daily Herald_cnv.log";

    void SetUp() override
    {
        fs::create_directories(dataDir);
        user.SetDataDir(dataDir);
        // Enough addresses that their conversion lasts while the test acts.
        MakeQP2Folder({qpFolder, 4000, 1});
    }

    // import-qpv2 on list AA; its standard error goes to `err`. With a
    // `display`, DISPLAY names it and the platform is left to Qt.
    pid_t Start(const std::string& display = "") const
    {
        const std::string program = ProgramFile("import-qpv2"), err = home / "stderr.txt";
        std::vector<std::string> args = {program, qpFolder, "--lists", "AA"};
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (display.empty() || (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("QT_QPA_PLATFORM=", 0) != 0))
                env.push_back(entry);
        }
        if (!display.empty()) env.push_back("DISPLAY=" + display);
        std::vector<char*> envp;
        for (std::string& entry : env) envp.push_back(entry.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }

    // What shows that an import moves: the lists it makes, its log and stderr.
    vxtest::VxProgressWatch Watch() const
    {
        vxtest::VxProgressWatch watch(kHangLimit);
        watch.Watch(dataDir).Log(logFile).Log(home / "stderr.txt");
        return watch;
    }

    // The end of the import; a hung one is killed and fails the test.
    TEnded Wait(pid_t pid) const
    {
        vxtest::VxProgressWatch watch = Watch();
        int status = 0;
        if (!watch.WaitForExit(pid, status)) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            ADD_FAILURE() << "the import hung: " << watch.Report();
            return {};
        }
        return {WIFEXITED(status), WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)};
    }

    // Waits until the conversion log says the addresses are under way.
    bool WaitForTheAddresses() const
    {
        vxtest::VxProgressWatch watch = Watch();
        const bool under = watch.WaitUntil([&] {
            return ReadFile(logFile).find("Now setting up the address file") != std::string::npos;
        });
        EXPECT_TRUE(under) << watch.Report();
        return under;
    }

    // Every list table with its row count, as isql-fb counts them (this
    // process never opens a list that the program makes again).
    std::map<std::string, std::string> TableRows(const std::string& file) const
    {
        const std::string isql = "isql-fb -user SYSDBA -q '" + file + "' -i ";
        const std::string tables = home.Write(
            "tables.sql", "set heading off;\nselect 'select ''' || trim(RDB$RELATION_NAME) || ' '' || count(*) from ' "
                          "|| trim(RDB$RELATION_NAME) || ';' from RDB$RELATIONS where RDB$SYSTEM_FLAG = 0 and "
                          "RDB$VIEW_BLR is null;\n");
        const std::string counts = home.Write("counts.sql", "set heading off;\n" + Capture(isql + "'" + tables + "'"));
        std::map<std::string, std::string> rows;
        std::istringstream lines(Capture(isql + "'" + counts + "'"));
        for (std::string table, count; lines >> table >> count;) rows[table] = count;
        return rows;
    }
};

TEST_F(ImportProcess, TheImportedListWritesItsPagesThroughAsTheTemplateDoes)
{
    // The import fills its work file without forced writes; the list it
    // leaves has them on again, in the header every later attachment reads.
    ASSERT_EQ(Wait(Start()).status, 0) << ReadFile(home / "stderr.txt");
    const std::string sql = home.Write("forced.sql", "set heading off;\nselect 'forced ' || MON$FORCED_WRITES "
                                                     "from MON$DATABASE;\n");
    EXPECT_EQ(Trim(Capture("isql-fb -user SYSDBA -q '" + listFile + "' -i '" + sql + "'")), "forced 1");
    EXPECT_EQ(Listing(dataDir), "Daily Herald.zcl\nDaily Herald_cnv.log\n");
}

TEST_F(ImportProcess, AnInterruptedImportLeavesNoListAndARerunMakesItWhole)
{
    // The list as an import that was never interrupted makes it.
    ASSERT_EQ(Wait(Start()).status, 0) << ReadFile(home / "stderr.txt");
    const std::map<std::string, std::string> whole = TableRows(listFile);
    ASSERT_GT(std::stoi(whole.at("TBL_ADDRESS")), 3000);
    fs::remove(listFile);
    fs::remove(logFile);

    // A killed import's work file goes at the program's next start (its
    // clean-up of the data folder), or with the next import into the folder.
    const struct {
        int signal;
        bool startCleansUp;
    } rounds[] = {{SIGTERM, false}, {SIGKILL, true}, {SIGKILL, false}};
    for (const auto& round : rounds) {
        const int signal = round.signal;
        SCOPED_TRACE(std::string(strsignal(signal)) + (round.startCleansUp ? ", then a start" : ""));
        const pid_t pid = Start();
        ASSERT_TRUE(WaitForTheAddresses());
        ::kill(pid, signal);
        const TEnded ended = Wait(pid);
        if (signal == SIGTERM) {
            // A stop is a cancel: the program rolls back and ends by itself, saying so.
            EXPECT_TRUE(ended.exited);
            EXPECT_EQ(ended.status, 128 + SIGTERM);
            const std::string said = ReadFile(home / "stderr.txt");
            EXPECT_EQ(said.find("terminate called"), std::string::npos) << said;
            EXPECT_NE(said.find("import-qpv2: received signal 15 and ended."), std::string::npos) << said;
            EXPECT_EQ(Listing(dataDir), "");
        } else {
            const std::string workFile = ".Daily Herald.zcl.~" + std::to_string(pid) + "-";
            EXPECT_NE(Listing(dataDir).find(workFile), std::string::npos) << Listing(dataDir);
            if (round.startCleansUp) {
                RemoveLeftoversOfEndedRuns({dataDir});
                EXPECT_EQ(Listing(dataDir).find(workFile), std::string::npos) << Listing(dataDir);
            }
        }
        EXPECT_FALSE(Exists(listFile));

        // Run again, the import makes the whole list and leaves nothing else.
        ASSERT_EQ(Wait(Start()).status, 0) << ReadFile(home / "stderr.txt");
        EXPECT_EQ(TableRows(listFile), whole);
        EXPECT_EQ(Listing(dataDir), "Daily Herald.zcl\nDaily Herald_cnv.log\n");
        fs::remove(listFile);
        fs::remove(logFile);
    }
}

// DISPLAY names a display that goes away in the middle of the addresses:
// the import goes on to its end as without one.
TEST_F(ImportProcess, ADisplayThatGoesAwayIsNoneOfTheImportsConcern)
{
    vxtest::TPrivateDisplay display;
    const pid_t pid = Start(display.Name());
    ASSERT_TRUE(WaitForTheAddresses());
    display.Kill();
    const TEnded ended = Wait(pid);
    EXPECT_TRUE(ended.exited);
    EXPECT_EQ(ended.status, 0) << ReadFile(home / "stderr.txt");
    EXPECT_GT(std::stoi(TableRows(listFile).at("TBL_ADDRESS")), 3000);
    EXPECT_EQ(Listing(dataDir), "Daily Herald.zcl\nDaily Herald_cnv.log\n");
}

// DISPLAY names a display that takes the connection and never answers:
// the import never waits on it, and one end signal ends it, at its start or
// in the middle of the addresses, with 128 + n and the reason; nothing of
// the list stays.
TEST_F(ImportProcess, OneEndSignalEndsTheImportBesideADisplayThatNeverAnswers)
{
    for (const bool underWay : {false, true}) {
        SCOPED_TRACE(underWay ? "in the middle of the addresses" : "as it starts");
        vxtest::TSilentDisplay display(vxtest::TSilentDisplay::TakesAndNeverAnswers);
        const pid_t pid = Start(display.Name());
        if (underWay) {
            ASSERT_TRUE(WaitForTheAddresses());
        } else {
            vxtest::VxProgressWatch watch = Watch();
            ASSERT_TRUE(watch.WaitUntil([&] { return vxtest::RoutesEndSignals(pid); })) << watch.Report();
        }
        ::kill(pid, SIGTERM);
        const TEnded ended = Wait(pid);
        EXPECT_TRUE(ended.exited);
        EXPECT_EQ(ended.status, 128 + SIGTERM);
        const std::string said = ReadFile(home / "stderr.txt");
        EXPECT_NE(said.find("import-qpv2: received signal 15 and ended."), std::string::npos) << said;
        EXPECT_EQ(Listing(dataDir), "");
    }
}

}  // namespace
