// TCommunicatorStandIn: tools/communicator-stand-in serving one test on a
// free loopback port with a scenario; stopped with the object. `Received`
// gives the lines it recorded.
#pragma once

#include "testsupport/VxTempFolder.h"

#include <string>
#include <vector>

#include <sys/types.h>

// The tests' one Qt application (offscreen).
void EnsureQtApplication();

class TCommunicatorStandIn {
public:
    // Starts serving at once unless `serve` is false (then only the files exist).
    explicit TCommunicatorStandIn(const std::string& scenario, bool serve = true);
    ~TCommunicatorStandIn();
    TCommunicatorStandIn(const TCommunicatorStandIn&) = delete;
    TCommunicatorStandIn& operator=(const TCommunicatorStandIn&) = delete;

    VxTempFolder folder;
    int port = 0;
    std::string scenarioFile, recordFile, groupsFile;

    std::vector<std::string> Received() const;
    // The mailing groups open at the stand-in's PostalOne!: "CUSTOMER MAILING" each.
    std::vector<std::string> OpenGroups() const;
    // Writes a launcher "java" into `dir` that starts the stand-in on `port`.
    void MakeLauncher(const std::string& dir, int launchPort) const;
    static std::string Script();
    // A loopback port that nothing listens on right now.
    static int FreePort();

private:
    pid_t pid_ = -1;
};

#include <memory>

class TpdgMXEP;

// A dialog aimed at the stand-in's port in the TEM environment, with the
// fixed pauses cut to a millisecond so that a test waits for nothing.
std::unique_ptr<TpdgMXEP> DialogFor(const TCommunicatorStandIn& standIn);
// The same for a stand-in on `port` run by another process; logs into `logFolder`.
std::unique_ptr<TpdgMXEP> DialogForPort(int port, const std::string& logFolder);
// Lines of the command log that hold `text`.
int CountLogLines(const std::vector<std::string>& log, const std::string& text);
