/*
 * Picks out of one parsed source the calls and constructions that start another program, and marks
 * as raw those that go past the spawner. ProgramStarts chooses by language: Python goes to
 * PythonStarts, SQL gives nothing, and C++ is searched first for QProcess objects and then for
 * calls by name. The patterns are matched against whole names, so a longer name that merely
 * contains one is no hit.
 */
#include "testsupport/VxProgramStarts.h"

#include <regex>
#include <set>
#include <string>

namespace vxtest {
namespace {

const std::regex kThroughTheSpawner(R"((vxos::)?(Spawn|StartProgram|RunProgramAndWait|ReadProgramOutput))");
// The C library's starts, called bare, with "::" or "std::".
const std::regex kCStarter(
    R"((std)?(::)?(posix_spawnp?|v?fork|execv|execvp|execve|execvpe|execl|execlp|execle|fexecve|system|popen|g_spawn\w*))");
const std::regex kQtStarter(R"(QProcess::(startDetached|execute)|QDesktopServices::openUrl)");
const std::regex kPythonStarter(
    R"(os\.(system|popen|fork|forkpty|exec\w*|spawn\w*|posix_spawnp?|startfile)|subprocess\.\w+|pty\.(spawn|fork)|webbrowser\.\w+)");
const std::regex kStartingModule(
    R"((subprocess|pty|webbrowser)(\..*)?|os\.(system|popen|fork|forkpty|exec\w*|spawn\w*|posix_spawnp?|startfile))");

std::vector<TProgramStart> PythonStarts(const TVxSource& source)
{
    std::vector<TProgramStart> starts;
    // The import is itself listed as a start. This also catches `from os import system`, which
    // arrives as "os.system", though a later bare `system(...)` has no receiver to match below.
    for (const auto& [module, at] : source.Imports())
        if (std::regex_match(module, kStartingModule))
            starts.push_back({{source.File(), source.LineOf(at), "import " + module, "starts a program"}, true});
    for (const TCall& call : source.Calls())
        if (std::regex_match(call.Receiver + "." + call.Name, kPythonStarter))
            starts.push_back({{source.File(), call.Line, call.Text, "starts a program"}, true});
    return starts;
}

}  // namespace

std::vector<TProgramStart> ProgramStarts(const TVxSource& source)
{
    if (source.Python()) return PythonStarts(source);
    std::vector<TProgramStart> starts;
    if (source.Sql()) return starts;
    // A QProcess is made to start a program: its making is the start, wherever it is started.
    std::set<std::size_t> made;
    // The offsets of these constructions are kept because Calls() gives the same ones again;
    // without the set each QProcess would be listed twice.
    for (const TCall& process : source.Constructions("QProcess")) {
        made.insert(process.At);
        starts.push_back({{source.File(), process.Line, process.Text, "starts a program"}, true});
    }
    for (const TCall& call : source.Calls()) {
        if (made.count(call.At)) continue;
        const bool member = !call.Receiver.empty();
        // `QProcess::startDetached` is one word to the reader and has no receiver, while
        // `process.startDetached()` has one, hence the two ways to be raw.
        const bool raw = (!member && (std::regex_match(call.Name, kCStarter) || std::regex_match(call.Name, kQtStarter))) ||
                         (member && call.Name == "startDetached");
        if (raw || (!member && std::regex_match(call.Name, kThroughTheSpawner)))
            starts.push_back({{source.File(), call.Line, call.Text, "starts a program"}, raw});
    }
    return starts;
}

}  // namespace vxtest
