// The start-up switches of the argument vector (see VxCommandLine.h).
#include "shell/start/VxCommandLine.h"

#include <climits>
#include <unistd.h>

std::vector<std::string> ArgumentsOf(int argc, const char* const* argv)
{
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    return arguments;
}

std::string ProgramFileName()
{
    char path[PATH_MAX] = {0};
    ssize_t len = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return len > 0 ? std::string(path, static_cast<size_t>(len)) : std::string();
}

TStartupSwitches ParseStartupSwitches(const std::vector<std::string>& arguments)
{
    TStartupSwitches switches;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& param = arguments[i];
        if (param == "-NORT") continue;
        const bool firstTwo = i < 2;
        if (firstTwo && param == "debug") {
            switches.debugReports = true;
            continue;
        }
        if (firstTwo && param == "donotprint") {
            switches.printingEnabled = false;
            continue;
        }
        if (param == "-DEBUG")
            switches.logLevel = llDebug;
        else if (param == "-INFO")
            switches.logLevel = llInfo;
        else
            switches.queued.push_back(param);
    }
    return switches;
}

bool HasDelayStart(const std::vector<std::string>& arguments)
{
    for (const std::string& param : arguments)
        if (param.find("delaystart") != std::string::npos) return true;
    return false;
}
