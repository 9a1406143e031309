// A restore verb ended by SIGTERM at the moments users meet: the program
// (Burn Test, as a scheduler runs it) holds still (SIGSTOP) at a step it
// shows, gets the signal, and goes on. restore-to restores a local backup
// with the embedded engine; restore-auto-backup-as fetches the service's
// backup and restores it onto a list on a server with the server's gbak,
// whose stand-in stalls halfway through the replacement. Whatever the
// moment, the list is whole: as it was, or the backup's. A restore that
// stood is told as it happened ("... restored <backup> to <list>; then
// Roriravidev received signal 15.") and ends with 0; one that did not ends
// with 143; "was not begun" is said only when nothing was done.
#include "shell/tests/ProgramRunSupport.h"

#include "online/tests/ServiceStandIn.h"
#include "session/tests/SessionConfigSupport.h"
#include "testsupport/FirebirdServer.h"
#include "testsupport/StallingGbak.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include <sys/stat.h>

using namespace shelltest;
using sessiontest::Exists;
namespace fs = std::filesystem;

namespace {

// The list as it was, and the backup restored over it.
constexpr int kBefore = 40, kBackup = 3000;

enum class TMoment {
    BeforeTheRestore,  // the program's first line logged
    WhileFetched,      // served: the service's backup is asked for
    WhileItRuns,       // local: the engine writes the restored list; served: the server's gbak stalls
    AfterItStood,      // the verb's commit logged
};

enum class TOutcome { NotBegun, NotRestored, Restored };

struct TCase {
    const char* what;
    bool served;
    TMoment moment;
    bool gbakToo;  // the server's gbak is ended as well (a desktop's log-out)
    TOutcome outcome;
};

const TCase kCases[] = {
    {"local, before the restore", false, TMoment::BeforeTheRestore, false, TOutcome::NotBegun},
    {"local, while the engine restores", false, TMoment::WhileItRuns, false, TOutcome::NotRestored},
    {"local, after the list is in place", false, TMoment::AfterItStood, false, TOutcome::Restored},
    {"served, before the restore", true, TMoment::BeforeTheRestore, false, TOutcome::NotBegun},
    {"served, while the service's backup is fetched", true, TMoment::WhileFetched, false, TOutcome::NotRestored},
    {"served, while gbak replaces the list", true, TMoment::WhileItRuns, false, TOutcome::Restored},
    {"served, to the program and its gbak while it replaces the list", true, TMoment::WhileItRuns, true,
     TOutcome::NotRestored},
    {"served, after the list is replaced", true, TMoment::AfterItStood, false, TOutcome::Restored},
};

// The list's subscribers read back; -1 when it does not open.
int Subscribers(const std::string& list)
{
    try {
        return std::stoi(sessiontest::Column(list, "select count(*) from TBL_ADDRESS").at(0));
    } catch (const std::exception&) {
        return -1;
    }
}

// The verb's logs in a run's home: beside the list, or in the user's Logs.
// Read while the program runs too: its work files come and go in tmp/,
// which is passed over.
std::string VerbLogs(const std::string& folder)
{
    std::string text;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (it->path() == folder + "/tmp") {
            it.disable_recursion_pending();
            continue;
        }
        if (it->path().extension() == ".log") text += sessiontest::ReadFile(it->path().string());
    }
    return text;
}

bool HasFileOf(const std::string& folder, const std::string& extension)
{
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().extension() == extension && entry.file_size(ec) > 0) return true;
    return false;
}

class RestoreVerbSignals : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TFirebirdServer::Available()) << "firebird3.0-server is not installed";
        MakeSampleListFile(home / "master/Before.zcl", kBefore);
        MakeSampleListFile(home / "master/Weekly.zcl", kBackup);
        const std::string fbk = home / "master/Weekly.fbk";
        ASSERT_EQ(std::system(("gbak -b '" + (home / "master/Weekly.zcl") + "' '" + fbk + "' && bzip2 -c '" + fbk +
                               "' > '" + (home / "master/Weekly.zcb") + "'")
                                  .c_str()),
                  0);
        server.emplace();
        // The test's reads of a served list log in as the program does.
        ::setenv("ISC_USER", "SYSDBA", 1);
        ::setenv("ISC_PASSWORD", server->Password().c_str(), 1);
        service.emplace(home / "service");
        fs::create_directories(service->dir + "/spool/1/backups");
        fs::copy_file(home / "master/Weekly.zcb", service->dir + "/spool/1/backups/Weekly.zcb");
    }
    void TearDown() override
    {
        ::unsetenv("ISC_USER");
        ::unsetenv("ISC_PASSWORD");
    }

    // A run's home of its own, set up as the case asks: the user's hive
    // (and the machine's) reach the server and the service.
    void Home(int cell)
    {
        folder = home / ("runs/" + std::to_string(cell));
        runs.emplace(folder);
        runs->SetRunMode("Burn Test");
        // The hives of that home, written through the program's settings.
        ::setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
        ::setenv("VX_MACHINE_DIR", (folder + "/machine").c_str(), 1);
        {
            sessiontest::TestConfig config;
            service->Configure();
            SetConfigString("User.Multiuser.User", "SYSDBA");
            SetConfigString("User.Multiuser.Password", server->Password());
        }
        ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        ::setenv("VX_MACHINE_DIR", (home / "machine").c_str(), 1);
        // The server's gbak the program finds first.
        tools = folder + "/tools";
        fs::create_directories(tools);
        std::ofstream(tools + "/gbak") << kStallingGbak;
        ::chmod((tools + "/gbak").c_str(), 0755);
        runs->environment["PATH"] = tools + ":" + std::getenv("PATH");
    }

    TempHome home;
    std::optional<TFirebirdServer> server;
    std::optional<onlinetest::TServiceStandIn> service;
    std::optional<TProgramRuns> runs;
    std::string folder, tools;
};

TEST_F(RestoreVerbSignals, AListIsWholeAndTheLogSaysWhatWasDoneWhereverTheSignalCame)
{
    int cell = 0;
    for (const TCase& c : kCases) {
        SCOPED_TRACE(c.what);
        // A run can end before the test holds it at its moment (a short
        // step on a busy machine): the case then runs again, in a new home.
        pid_t pid = -1;
        std::string list;
        std::vector<std::string> args;
        for (int tries = 0; pid < 0 && tries < 5; ++tries) {
            Home(cell);
            if (c.served) {
                const std::string file = server->File("cell" + std::to_string(cell) + "/Weekly.zcl");
                fs::create_directories(fs::path(file).parent_path());
                fs::copy_file(home / "master/Before.zcl", file);
                list = server->Name(file);
                args = {"restore-auto-backup-as", "Weekly.zcb", list};
            } else {
                fs::create_directories(folder + "/lists");
                list = folder + "/lists/Weekly.zcl";
                args = {"restore-to", home / "master/Weekly.zcb", folder + "/lists"};
            }
            ++cell;
            if (c.served && c.moment == TMoment::WhileItRuns) std::ofstream(tools + "/stall-1");

            pid = runs->Start(args);
            vxtest::VxProgressWatch watch = runs->Watch();
            watch.Log(tools);
            const std::string programLog = folder + "/tmp/VextorialRoriravidev/roriravidev.log";
            const auto logSays = [&](const char* text) {
                return [&, text] { return sessiontest::ReadFile(programLog).find(text) != std::string::npos; };
            };
            bool held = false;
            switch (c.moment) {
            case TMoment::BeforeTheRestore:
                held = HoldWhen(pid, watch, logSays("Vextorial Roriravidev Version"));
                break;
            case TMoment::WhileFetched:
                held = HoldWhen(pid, watch, [&] { return VerbLogs(folder).find("Doing auto-restore...") != std::string::npos; });
                break;
            case TMoment::WhileItRuns:
                held = c.served ? HoldWhen(pid, watch, [&] { return Exists(tools + "/stalled-1"); })
                                : HoldWhen(pid, watch, [&] {
                                      return HasFileOf(folder + "/tmp/VextorialRoriravidev", ".zcl") && !Exists(list);
                                  });
                break;
            case TMoment::AfterItStood:
                held = HoldWhen(pid, watch, logSays("committed its work: its outcome stands."));
                break;
            }
            if (!held) {
                ASSERT_FALSE(watch.Hung()) << "the run hung before its moment: " << watch.Report() << "\n"
                                           << runs->Stderr() << Tail(runs->ProgramLog());
                pid = -1;
            }
        }
        ASSERT_GT(pid, 0) << "the run ended before its moment five times";
        const TProgramRuns& run = *runs;
        ::kill(pid, SIGTERM);
        ::kill(pid, SIGCONT);
        if (c.served && c.moment == TMoment::WhileItRuns) {
            if (c.gbakToo) {
                // The system's grace for gbak, then SIGKILL: waiting for
                // its input, gbak may outlive SIGTERM.
                const pid_t gbak = std::stoi(sessiontest::ReadFile(tools + "/gbak-1.pid"));
                ::kill(gbak, SIGTERM);
                const std::string alive = "/proc/" + std::to_string(gbak);
                for (int i = 0; i < 100 && Exists(alive); ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                ::kill(gbak, SIGKILL);
            } else {
                std::ofstream(tools + "/go-1");
            }
        }
        const TEnded ended = run.Wait(pid);
        ASSERT_TRUE(ended.ended) << ended.hang;

        const std::string logs = VerbLogs(folder);
        const std::string said = "status " + std::to_string(ended.status) + "\n" + run.Stderr() + "\n--- verb log\n" +
                                 logs + "\n--- program log\n" + Tail(run.ProgramLog());
        const int rows = c.served || Exists(list) ? Subscribers(list) : 0;
        const std::string restored = args[0] + " restored " + args[1] + " to " + list +
                                     "; then Roriravidev received signal 15.";
        const std::string notBegun = args[0] + " was not begun: Roriravidev received signal 15.";
        switch (c.outcome) {
        case TOutcome::Restored:
            EXPECT_EQ(rows, kBackup) << said;
            EXPECT_EQ(ended.status, 0) << said;
            EXPECT_NE(logs.find(restored), std::string::npos) << said;
            break;
        case TOutcome::NotRestored:
        case TOutcome::NotBegun:
            // As it was: the served list's own rows, no local list at all.
            EXPECT_EQ(rows, c.served ? kBefore : 0) << said;
            if (!c.served) {
                EXPECT_FALSE(Exists(list)) << said;
            }
            EXPECT_EQ(ended.status, 128 + SIGTERM) << said;
            EXPECT_EQ(logs.find(" restored "), std::string::npos) << said;
            if (c.outcome == TOutcome::NotRestored && c.served) {
                EXPECT_NE(logs.find("The list " + list + " is unchanged."), std::string::npos) << said;
            }
            break;
        }
        if (c.outcome == TOutcome::NotBegun) {
            // Told by the verb, or by the start the signal ended.
            EXPECT_TRUE(logs.find(notBegun) != std::string::npos ||
                        run.Stderr().find("during its start and ended: nothing was done.") != std::string::npos)
                << said;
        } else {
            EXPECT_EQ(logs.find("was not begun"), std::string::npos) << said;
        }
        if (c.served && rows >= 0) {
            // Open to every program, not left single-user.
            TVxFBDatabase first, second;
            first.DatabaseName = second.DatabaseName = list;
            EXPECT_NO_THROW(first.Connect(); second.Connect()) << said;
        }
    }
}

}  // namespace
