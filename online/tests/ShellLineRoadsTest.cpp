// The roads of a line into the service's shell: every place in the product
// that hands a command to the shell component, types a line of the set-up
// or writes into the shell gives the program's own text (a literal, a
// variable line made by ExportLine, or a line CommandLine made), its values
// apart, for the one builder (TVxSimpleSSH::CommandLine) to quote. A name
// pasted into the text would reach the shell unquoted, so this check fails
// on any road whose text is anything else, unless the allow list below
// names that call with its reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// (file, call and its command argument) of a road that is the mechanism
// itself or hands on a text that is the program's own.
const std::map<std::pair<std::string, std::string>, std::string> kAllowed = {
    {{"online/channel/VxSimpleSSH.cpp", "CommandLine(command"}, "the builder itself: the command handed to the shell"},
    {{"online/channel/VxSimpleSSH.cpp", "CommandLine(line"}, "a set-up line, checked once more for control bytes"},
    {{"online/channel/VxSimpleSSH.cpp", "SendLine(line"}, "the line CommandLine made before the attempts"},
    {{"online/channel/VxSimpleSSH.cpp", "WriteShell(line + \"\\n\""},
     "the one write into the shell: SendLine's line, made by CommandLine"},
    {{"online/channel/VxSimpleSSH.cpp", "SendSetUpLine(std::string(\"PS1=\\\"\") + kShellPrompt + \"\\\"\""},
     "the prompt the program sets, its own constant"},
    {{"online/channel/VxSimpleSSH.cpp", "SendSetUpLine(\"mkdir --parents -- \" + folder"},
     "the machine's folder, each id in it quoted by MachineFolderWords"},
    {{"online/channel/VxSimpleSSH.cpp", "SendSetUpLine(\"cd -- \" + folder"},
     "the machine's folder, each id in it quoted by MachineFolderWords"},
    {{"online/channel/VxSimpleSSH.cpp",
      "SendSetUpLine(\"echo Connection established in \" + ShortSeconds(connectSeconds) + \" seconds\""},
     "the set-up's own line with a number the program measured"},
    {{"online/tasks/utSecureComm.cpp", "SetCommand(command"}, "RunCommand hands its own argument to the shell"},
    {{"online/tasks/utSecureCommTasks.cpp", "RunCommand(send.notifyCommand"}, "a literal of TVerifiedSend"},
    {{"online/tasks/utSecureCommTasks.cpp", "RunCommand(send.confirmCommand"}, "a literal of TVerifiedSend"},
    {{"reports/engine/program/ReportCommands.cpp", "RunCommand(SymbolNumber(token)"},
     "the report language's own RunCommand, which runs one of its commands by number"},
};

// Folders that hold no product code: tests, test stand-ins and tools,
// benchmarks, build trees.
bool OutsideTheProduct(const fs::path& folder)
{
    const std::string name = folder.filename().string();
    return name == "tests" || name == "tools" || name == "bench" || name == "testsupport" ||
           name.rfind("build", 0) == 0 || name.rfind(".", 0) == 0;
}

// The text without comments; string literals kept.
std::string WithoutComments(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"' || text[i] == '\'') {
            const char quote = text[i];
            out += text[i];
            for (++i; i < text.size() && text[i] != quote; ++i) {
                out += text[i];
                if (text[i] == '\\' && i + 1 < text.size()) out += text[++i];
            }
            if (i < text.size()) out += text[i];
        } else if (text.compare(i, 2, "//") == 0) {
            while (i < text.size() && text[i] != '\n') ++i;
            out += '\n';
        } else if (text.compare(i, 2, "/*") == 0) {
            const std::size_t end = text.find("*/", i + 2);
            for (std::size_t j = i; j < std::min(end, text.size()); ++j)
                if (text[j] == '\n') out += '\n';
            i = end == std::string::npos ? text.size() : end + 1;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The first argument of the call whose "(" is at `open`, trimmed; its
// literals kept whole, nested calls skipped over.
std::string FirstArgument(const std::string& text, std::size_t open)
{
    int depth = 0;
    std::size_t i = open + 1;
    for (; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;
        } else if (ch == '(' || ch == '{' || ch == '[') {
            ++depth;
        } else if (ch == ')' || ch == '}' || ch == ']') {
            if (depth-- == 0) break;
        } else if (ch == ',' && depth == 0) {
            break;
        }
    }
    std::string argument = std::regex_replace(text.substr(open + 1, i - open - 1), std::regex(R"(\s+)"), " ");
    const std::size_t first = argument.find_first_not_of(' '), last = argument.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : argument.substr(first, last - first + 1);
}

// A command text that is the program's own: one or more string literals,
// a line made by ExportLine, or a whole line made by CommandLine.
bool ProgramsOwnText(const std::string& argument)
{
    static const std::regex literals(R"(^("([^"\\]|\\.)*"\s*)+$)");
    return std::regex_match(argument, literals) || argument.rfind("ExportLine(", 0) == 0 ||
           argument.rfind("CommandLine(", 0) == 0;
}

}  // namespace

TEST(SecureChannelRoads, EveryCommandForTheServersShellIsTheProgramsOwnTextWithItsValuesApart)
{
    // The calls that hand a command on, and those that type a line or write
    // bytes into the shell.
    static const std::regex road(
        R"(\b(RunCommand|SetCommand|SendIdleCommand|SendSetUpLine|CommandLine|SendLine|WriteShell)\s*\()");
    const fs::path root = vxtest::SourceFolder();
    int roads = 0, literal = 0, allowed = 0;
    std::set<std::pair<std::string, std::string>> used;
    for (auto entry = fs::recursive_directory_iterator(root); entry != fs::recursive_directory_iterator(); ++entry) {
        if (entry->is_directory() && OutsideTheProduct(entry->path())) {
            entry.disable_recursion_pending();
            continue;
        }
        const std::string ext = entry->path().extension().string();
        if (!entry->is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        std::ifstream in(entry->path(), std::ios::binary);
        std::stringstream read;
        read << in.rdbuf();
        const std::string raw = read.str();
        if (raw.find("Command") == std::string::npos && raw.find("SetUpLine") == std::string::npos) continue;
        const std::string text = WithoutComments(raw);
        const std::string file = fs::relative(entry->path(), root).generic_string();
        for (auto it = std::sregex_iterator(text.begin(), text.end(), road); it != std::sregex_iterator(); ++it) {
            const std::size_t open = std::size_t(it->position(0) + it->length(0) - 1);
            const std::string argument = FirstArgument(text, open);
            // Declarations and definitions name a parameter's type.
            static const std::regex parameter(R"(^(const\s+)?[\w:<>]+(\s*[&*]\s*|\s+)\w+$)");
            if (argument.empty() || std::regex_match(argument, parameter)) continue;
            ++roads;
            if (ProgramsOwnText(argument)) {
                ++literal;
                continue;
            }
            const std::pair<std::string, std::string> call {file, it->str(1) + "(" + argument};
            if (kAllowed.count(call)) {
                ++allowed;
                used.insert(call);
                continue;
            }
            const int line = int(std::count(text.begin(), text.begin() + std::ptrdiff_t(open), '\n')) + 1;
            ADD_FAILURE() << file << ":" << line << ": the command " << argument
                          << " is not the program's own text; give its values apart (the values argument, quoted "
                             "by TVxSimpleSSH::CommandLine) or make the line with ExportLine";
        }
    }
    for (const auto& [key, reason] : kAllowed)
        EXPECT_TRUE(used.count(key)) << "stale allow entry " << key.first << ": " << key.second << " (" << reason << ")";
    std::cout << "Roads into the service's shell: " << roads << ", " << literal << " with the program's own text, "
              << allowed << " allowed\n";
    EXPECT_GT(roads, 20);
}
