// bench-edoc: one Full-Service Periodicals eDoc session of N pieces (50,000
// by default) against tools/communicator-stand-in, timed, with its command
// rate, its peak memory and the time it spends in the fixed pauses of the
// protocol's pacing; beside it the same command stream replayed by a bare
// Python socket client against a fresh stand-in.
#include "PeriodicalFixture.h"

#include "edoc/session/TpdgMXEP.h"
#include "platform/ui/ApplicationStart.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Plays one session twice against a local Python server and compares the times. main starts the
// server with StartStandIn, lets a TpdgMXEP send the fixture's postage and label lines to its
// port, and ends it with Stop. The record kept of that session then serves twice: its line count
// gives the number of commands, and the replay client takes it as input against a second server.
// The files made here lie in one temporary folder, removed at the end.
const char* const kScenario = "get Mailinggroupid MG0001\nget statementID 12345\nget totalPostageDue 12.5\n";

// Starts the stand-in; gives its pid and port.
pid_t StartStandIn(const std::string& folder, const std::string& record, int& port)
{
    const std::string scenario = folder + "/scenario.txt";
    // The temporary stream is closed at the end of this statement, so the scenario is complete on
    // disk before the child can read it.
    std::ofstream(scenario) << kScenario;
    int out[2];
    if (::pipe(out) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        const std::string script = std::string(VX_SOURCE_DIR) + "/tools/communicator-stand-in/communicator-stand-in.py";
        ::execl("/usr/bin/python3", "python3", script.c_str(), "--port", "0", "--scenario", scenario.c_str(),
                "--record", record.c_str(), "--stay", nullptr);
        ::_exit(127);
    }
    ::close(out[1]);
    // The parent's copy of the write end is closed above, so a child that dies early gives end of
    // file here instead of a wait without end.
    FILE* lines = ::fdopen(out[0], "r");
    char buffer[64] = {};
    // Waits for the child's first line and skips its first five characters to reach the number;
    // without a line the port is 0.
    port = std::fgets(buffer, sizeof buffer, lines) ? std::atoi(buffer + 5) : 0;
    std::fclose(lines);
    return pid;
}

// Returns once the process has ended, so its record file is no longer being written when the
// caller reads it.
void Stop(pid_t pid)
{
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
}

long LineCount(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    long count = 0;
    for (std::string line; std::getline(in, line);) ++count;
    return count;
}

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv)
{
    const int pieces = argc > 1 ? std::atoi(argv[1]) : 50000;
    vxui::TStartedApplication<> started(argc, argv, vxui::TScreenUse::NoWindow, vxui::ToolStartEnds("bench-edoc"));
    const std::string folder = std::filesystem::temp_directory_path() / ("bench-edoc-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);

    int port = 0;
    const std::string record = folder + "/session.txt";
    const pid_t standIn = StartStandIn(folder, record, port);
    TpdgMXEP d;
    d.UseTEM = true;
    d.TemPort = port;
    d.CRID = "1234567";
    d.MailerID6 = "123456";
    d.PublicationNumber = "123";
    d.CustomerGroupID = "CG0001";
    d.MailPieceSplit = 10;
    d.LogFolder = folder + "/";
    d.CommandLogFileName = "zPerPasCommands.log";
    fixture::TMailing mailing;
    mailing.Flags = {{458, "Y"}};
    mailing.Sort = {fixture::TSortLine{}};
    mailing.Sort[0].Pieces = pieces;
    mailing.Sort[0].FullService = 'T';
    d.PostageLines = fixture::PostageLines(mailing);
    d.LabelLines = fixture::FullServiceLabels(pieces, 10);
    d.FormShow();
    // The clock starts after the fixture is built and the form shown, and covers the shutdown as
    // well as the sending.
    const auto start = std::chrono::steady_clock::now();
    d.SendPeriodicals();
    d.SaveLogAndShutdown();
    const double session = Seconds(start);
    Stop(standIn);
    // RUSAGE_SELF leaves the Python processes out; Linux gives ru_maxrss in KiB, hence the
    // division by 1024 below.
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const long commands = LineCount(record);
    const bool failed = d.OpenFailed || d.QualificationFailed || d.ContainerBundleFailed || d.BundleFailed ||
                        d.MailPieceFailed || d.StatementFailed;

    // The replay gets a server, a port and a record file of its own, because the first record is
    // its input.
    int replayPort = 0;
    const pid_t replayStandIn = StartStandIn(folder, folder + "/replay.txt", replayPort);
    const std::string client = std::string("/usr/bin/python3 ") + VX_SOURCE_DIR + "/bench/edoc/replay-client.py " +
                               std::to_string(replayPort) + " " + record;
    const auto replayStart = std::chrono::steady_clock::now();
    const int replayStatus = std::system(client.c_str());
    const double replay = Seconds(replayStart);
    Stop(replayStandIn);

    std::printf("pieces %d, commands %ld%s\n", pieces, commands, failed ? " (the session FAILED)" : "");
    std::printf("edoc session:   %.2f s, %.0f commands/s, of it %.2f s in fixed pauses; peak %ld MB\n", session,
                commands / session, d.PausedSeconds, usage.ru_maxrss / 1024);
    std::printf("bare client:    %.2f s, %.0f commands/s%s\n", replay, commands / replay,
                replayStatus == 0 ? "" : " (the replay FAILED)");
    // A 30 s session with 10 s of pauses against a 4 s replay prints (30 - 10) / 4 = 5.00.
    std::printf("ratio (session without pauses / bare client): %.2f\n", (session - d.PausedSeconds) / replay);
    std::filesystem::remove_all(folder);
    return failed || replayStatus != 0 ? 1 : 0;
}
