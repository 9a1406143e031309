// Command-line splitting. Separators are the characters 1 to 32; a pair of
// double quotes at the start of an argument is skipped; inside an argument a
// double quote switches quoting on and off and is not part of the text. An
// empty argument ends the list.
#include "shell/VxCommandLine.h"

#include <climits>
#include <unistd.h>

namespace {

bool IsSeparator(char ch)
{
    auto code = static_cast<unsigned char>(ch);
    return code >= 1 && code <= 32;
}

// Reads the argument that starts at or after `pos`; moves `pos` past it.
std::string NextParam(const std::string& text, size_t& pos)
{
    for (;;) {
        while (pos < text.size() && IsSeparator(text[pos])) ++pos;
        if (pos + 1 < text.size() && text[pos] == '"' && text[pos + 1] == '"')
            pos += 2;
        else
            break;
    }
    std::string param;
    while (pos < text.size() && text[pos] != '\0' && !IsSeparator(text[pos])) {
        if (text[pos] == '"') {
            ++pos;
            while (pos < text.size() && text[pos] != '\0' && text[pos] != '"') param += text[pos++];
            if (pos < text.size() && text[pos] == '"') ++pos;
        } else {
            param += text[pos++];
        }
    }
    return param;
}

std::string ProgramFileName()
{
    char path[261] = {0};
    ssize_t len = ::readlink("/proc/self/exe", path, 260);
    return len > 0 ? std::string(path, static_cast<size_t>(len)) : std::string();
}

}  // namespace

int ParamCountOf(const std::string& commandLine)
{
    size_t pos = 0;
    NextParam(commandLine, pos);  // the program
    int count = 0;
    while (!NextParam(commandLine, pos).empty()) ++count;
    return count;
}

std::string ParamStrOf(int index, const std::string& commandLine)
{
    if (index == 0) return ProgramFileName();
    size_t pos = 0;
    std::string param;
    for (int i = 0; i <= index; ++i) {
        param = NextParam(commandLine, pos);
        if (param.empty() && i > 0) return {};
    }
    return param;
}

std::string JoinCommandLine(int argc, const char* const* argv)
{
    std::string line;
    for (int i = 0; i < argc; ++i) {
        std::string arg = argv[i];
        bool quote = arg.empty();
        for (char ch : arg) quote = quote || IsSeparator(ch);
        if (i > 0) line += ' ';
        line += quote ? "\"" + arg + "\"" : arg;
    }
    return line;
}

TStartupSwitches ParseStartupSwitches(const std::string& commandLine)
{
    TStartupSwitches switches;
    int count = ParamCountOf(commandLine);
    for (int i = 1; i <= count; ++i) {
        std::string param = ParamStrOf(i, commandLine);
        if (param == "-NORT") continue;
        if (param == "-DEBUG")
            switches.logLevel = llDebug;
        else if (param == "-INFO")
            switches.logLevel = llInfo;
        else
            switches.queued.push_back(param);
    }
    return switches;
}

bool HasDelayStart(const std::string& commandLine)
{
    return commandLine.find("delaystart") != std::string::npos;
}
