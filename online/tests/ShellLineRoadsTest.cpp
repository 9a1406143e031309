// The roads of a line into the service's shell: every place in the product
// that hands a command to the shell component, types a line of the set-up
// or writes into the shell gives the program's own text (literals and named
// constants, a variable line made by ExportLine, or a whole line
// CommandLine made), its values apart, for the one builder
// (TVxSimpleSSH::CommandLine) to quote. A name pasted into the text would
// reach the shell unquoted, so this check fails on any road whose text is
// anything else, and on every raw write into a channel or command run on
// the server, unless the allow list below names that call with its reason.
#include "testsupport/VxSourceReader.h"
#include "testsupport/VxTempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <set>
#include <string>

namespace fs = std::filesystem;
using vxtest::TAllowed;

namespace {

// Roads that are the mechanism itself or hand on a text that is the program's own.
const TAllowed kAllowed[] = {
    {"online/channel/VxSimpleSSH.cpp", "CommandLine(command, remote, arguments)",
     "the builder itself: the command handed to the shell, its values quoted"},
    {"online/channel/VxSimpleSSH.cpp", "CommandLine(command)",
     "SendIdleCommand's command, checked for control bytes; each call of SendIdleCommand is a road read here"},
    {"online/channel/VxSimpleSSH.cpp", "CommandLine(line)", "a set-up line, checked once more for control bytes"},
    {"online/channel/VxSimpleSSH.cpp", "SendLine(CommandLine(line) + (logged ? kLogSuffix : \"\"))",
     "a set-up line CommandLine checked, with the program's own log suffix"},
    {"online/channel/VxSimpleSSH.cpp", "SendLine(line", "the line CommandLine made before the attempts"},
    {"online/channel/VxSimpleSSH.cpp", "WriteShell(line + \"\\n\"",
     "the one write into the shell: SendLine's line, made by CommandLine"},
    {"online/channel/VxSimpleSSH.cpp", "SendSetUpLine(std::string(\"PS1=\\\"\") + kShellPrompt + \"\\\"\"",
     "the prompt the program sets, its own constant"},
    {"online/channel/VxSimpleSSH.cpp", "SendSetUpLine(\"mkdir --parents -- \" + folder",
     "the machine's folder, each id in it quoted by MachineFolderWords"},
    {"online/channel/VxSimpleSSH.cpp", "SendSetUpLine(\"cd -- \" + folder",
     "the machine's folder, each id in it quoted by MachineFolderWords"},
    {"online/channel/VxSimpleSSH.cpp",
     "SendSetUpLine(\"echo Connection established in \" + ShortSeconds(connectSeconds) + \" seconds\"",
     "the set-up's own line with a number the program measured"},
    {"online/tasks/utSecureComm.cpp", "SetCommand(command", "RunCommand hands its own argument to the shell"},
    {"online/tasks/utSecureCommTasks.cpp", "RunCommand(send.notifyCommand", "a literal of TVerifiedSend"},
    {"online/tasks/utSecureCommTasks.cpp", "RunCommand(send.confirmCommand", "a literal of TVerifiedSend"},
    {"reports/engine/program/ReportCommands.cpp", "RunCommand(SymbolNumber(token)",
     "the report language's own RunCommand, which runs one of its commands by number"},
    {"tools/report-tool/main.cpp", "RunCommand(std::vector<std::string>(argv + 1, argv + argc))",
     "the report tool's own RunCommand, which runs the verb its command line names in the tool itself"},
    {"platform/ssh/SshSession.cpp", "ssh_channel_write(impl_->shell",
     "WriteShell itself: the one write into the shell, whose callers this check reads"},
    {"platform/ssh/SshSession.cpp", "ssh_channel_write(sftp_->channel",
     "the SFTP channel's packets: file transfers, no shell reads them"},
};

// The calls that hand a command on, type a line or write into the shell;
// and the raw calls that reach the server's shell or run a command there.
const std::regex kRoad(R"(RunCommand|SetCommand|SendIdleCommand|SendSetUpLine|CommandLine|SendLine|WriteShell)");
const std::regex kRaw(R"(ssh_channel_(write|write_stderr|request_exec|request_subsystem|request_shell_exec))");

std::string BaseName(const std::string& name) { return name.substr(name.rfind(':') + 1); }

// A whole call of `maker` and nothing after it.
bool OneCallOf(const std::string& argument, const char* maker)
{
    const std::string start = std::string(maker) + "(";
    if (argument.rfind(start, 0) != 0 || argument.back() != ')') return false;
    int depth = 0;
    for (std::size_t i = start.size() - 1; i < argument.size(); ++i) {
        if (argument[i] == '"') {
            for (++i; i < argument.size() && argument[i] != '"'; ++i)
                if (argument[i] == '\\') ++i;
        } else if (argument[i] == '(') {
            ++depth;
        } else if (argument[i] == ')' && --depth == 0) {
            return i + 1 == argument.size();
        }
    }
    return false;
}

// The program's own text: its pieces all known (literals, named constants),
// a line made by ExportLine, or a whole line made by CommandLine.
bool ProgramsOwnText(const vxtest::TCall& call)
{
    return call.ArgumentValues[0].find(vxtest::kUnknownPiece) == std::string::npos ||
           OneCallOf(call.Arguments[0], "ExportLine") || OneCallOf(call.Arguments[0], "CommandLine");
}

struct TScan {
    int Roads = 0, Own = 0;
    vxtest::TRoadsVerdict Verdict;
};

TScan ScanShellRoads(const fs::path& root)
{
    TScan scan;
    std::vector<vxtest::TRoad> roads;
    for (const std::string& file : vxtest::ProductSources(root)) {
        const vxtest::TVxSource source = vxtest::ReadSource(root, file);
        if (source.Python() || source.Sql()) continue;
        for (const vxtest::TCall& call : source.Calls()) {
            const std::string name = BaseName(call.Name);
            const bool raw = std::regex_match(name, kRaw);
            if (call.Construction || call.Arguments.empty() || (!raw && !std::regex_match(name, kRoad))) continue;
            ++scan.Roads;
            if (!raw && ProgramsOwnText(call)) {
                ++scan.Own;
                continue;
            }
            roads.push_back({file, call.Line, call.Text,
                             raw ? "reaches the server's shell past the builder"
                                 : "the command is not the program's own text"});
        }
    }
    scan.Verdict = vxtest::JudgeRoads(roads, kAllowed);
    return scan;
}

}  // namespace

TEST(SecureChannelRoads, EveryCommandForTheServersShellIsTheProgramsOwnTextWithItsValuesApart)
{
    const TScan scan = ScanShellRoads(VX_SOURCE_DIR);
    EXPECT_EQ(vxtest::Joined(scan.Verdict.Bypasses), "")
        << "give the command's values apart (the values argument, quoted by TVxSimpleSSH::CommandLine) or make the "
           "line with ExportLine";
    EXPECT_EQ(vxtest::Joined(scan.Verdict.Stale), "") << "allow entries that name nothing any more";
    std::cout << "Roads into the service's shell: " << scan.Roads << ", " << scan.Own
              << " with the program's own text, " << scan.Verdict.Allowed << " allowed\n";
    EXPECT_GT(scan.Roads, 20);
}

TEST(SecureChannelRoads, EveryBypassADeveloperWouldWriteIsNamed)
{
    const VxTempFolder scratch;
    vxtest::CopyProductSources(VX_SOURCE_DIR, scratch.Path());
    // (file, line added at its end): each a road past the builder.
    const vxtest::TBypassLine bypasses[] = {
        {"online/tasks/utSecureCommTasks.cpp", "void Copy() { SendLine(CommandLine(\"cp\", name) + \" \" + target); }"},
        {"online/tasks/utSecureCommTasks.cpp", "void Move() { RunCommand(\"mv \" + name + \" done/\"); }"},
        {"platform/ssh/SshSession.cpp", "void Raw(TSshSession& s, const std::string& n) { s.WriteShell(\"rm \" + n + \"\\n\"); }"},
        {"platform/ssh/SshSession.cpp", "int Exec(ssh_channel c, const char* line) { return ssh_channel_request_exec(c, line); }"},
        {"platform/ssh/SshSession.cpp", "void Write(ssh_channel c, const std::string& l) { ssh_channel_write(c, l.data(), 1); }"},
    };
    const std::set<std::string> expected = vxtest::AddBypassLines(scratch.Path(), bypasses);
    const TScan scan = ScanShellRoads(scratch.Path());
    EXPECT_EQ(vxtest::NamedPlaces(scan.Verdict), expected) << vxtest::Joined(scan.Verdict.Bypasses);
}
