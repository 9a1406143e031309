// The program's command line: the start-up switches of the arguments the
// process was started with. The arguments arrive as the system's argument
// vector and stay whole: blanks, double quotes, colons and any other
// character belong to the argument they are in. "-NORT" is accepted and
// ignored, "-DEBUG" and "-INFO" set the log level (the later one wins),
// "debug" and "donotprint" as the first or second argument are the report
// switches, every other argument is queued, in order, for the heartbeat to
// run. Comparisons are exact and case-sensitive.
#pragma once

#include <string>
#include <vector>

// The arguments after the program of a process started with argv.
std::vector<std::string> ArgumentsOf(int argc, const char* const* argv);

// The running program's own file (read from the system).
std::string ProgramFileName();

// Log levels of the main window's log-level command.
enum TMainLogLevel { llDebug = 0, llInfo = 1, llWarning = 2, llError = 3, llCritical = 4 };

struct TStartupSwitches {
    std::vector<std::string> queued;  // every argument that is not a switch
    int logLevel = -1;                // the last of -DEBUG / -INFO; -1 when neither
    // "debug": the report gatherers write their debug files; "donotprint":
    // report runs print nothing (their print jobs stay in the work folder).
    bool debugReports = false;
    bool printingEnabled = true;
};

TStartupSwitches ParseStartupSwitches(const std::vector<std::string>& arguments);

// "delaystart" anywhere in the arguments, even inside a longer word.
bool HasDelayStart(const std::vector<std::string>& arguments);
