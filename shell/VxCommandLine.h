// The program's command line: splitting the raw command-line text into
// arguments the way the program has always read it, and the start-up
// switches. "-NORT" is accepted and ignored, "-DEBUG" and "-INFO" set the
// log level (the later one wins), every other argument is queued, in order,
// for the heartbeat to run. Comparisons are exact and case-sensitive.
#pragma once

#include <string>
#include <vector>

// Number of arguments after the program in a command-line text.
int ParamCountOf(const std::string& commandLine);
// Argument n of a command-line text; 0 is the program's own file (read from
// the system, at most 260 characters); "" past the last argument.
std::string ParamStrOf(int index, const std::string& commandLine);

// The raw command-line text of a process started with argv: arguments that
// hold blanks (or are empty) are put in double quotes so ParamStrOf gives
// them back whole.
std::string JoinCommandLine(int argc, const char* const* argv);

// Log levels of the main window's log-level command.
enum TMainLogLevel { llDebug = 0, llInfo = 1, llWarning = 2, llError = 3, llCritical = 4 };

struct TStartupSwitches {
    std::vector<std::string> queued;  // every argument that is not a switch
    int logLevel = -1;                // the last of -DEBUG / -INFO; -1 when neither
};

TStartupSwitches ParseStartupSwitches(const std::string& commandLine);

// "delaystart" anywhere in the text, even inside a longer word.
bool HasDelayStart(const std::string& commandLine);
