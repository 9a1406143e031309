// import-qpv2 FOLDER [--lists CODE,...]: imports the lists of a QPv2 folder
// (all of them, or those of the given codes, in the index's order) as the
// import dialog does, into the user's data folder, and prints the result
// lines. An existing list of the same name is never overwritten: that list
// is not imported. It needs no window: its dialogs are offscreen, whatever
// DISPLAY names. A TERM, INT or HUP signal cancels the import like its
// Cancel button (the list in hand is rolled back and nothing of it stays)
// and ends the run; with no list in hand it ends the run at once.
// Exit 0 when every list completed, 1 otherwise, 2 on bad arguments, 128 + n
// when signal n ended it before.
#include "foundation/system/VxOsUtil.h"
#include "import/driver/TQP2Import.h"
#include "import/files/QP2ListIndex.h"
#include "platform/fb/VxFBEngine.h"
#include "platform/os/OutputGate.h"
#include "platform/os/Signals.h"
#include "platform/os/StandardOutput.h"
#include "platform/ui/ApplicationStart.h"
#include "platform/ui/MessageBox.h"
#include "session/backup/TPdmBackup.h"
#include "session/list/TPdmList.h"
#include "session/list/TPdmProgram.h"
#include "session/list/TPdmUser.h"
#include "tools/tool-config/VxToolConfig.h"

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <set>
#include <sstream>
#include <string>

#include <unistd.h>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: import-qpv2 FOLDER [--lists CODE,...]\n");
    return 2;
}

std::set<std::string> SplitCodes(const std::string& text)
{
    std::set<std::string> codes;
    std::stringstream in(text);
    for (std::string code; std::getline(in, code, ',');)
        if (!code.empty()) codes.insert(code);
    return codes;
}

const char* const kTool = "import-qpv2";

// The import in hand, which an end signal cancels.
std::mutex g_runningLock;
TQP2Import* g_running = nullptr;

struct TRunningImport {
    explicit TRunningImport(TQP2Import& import)
    {
        const std::lock_guard<std::mutex> held(g_runningLock);
        g_running = &import;
    }
    ~TRunningImport()
    {
        const std::lock_guard<std::mutex> held(g_runningLock);
        g_running = nullptr;
    }
};

void EndOnSignal(int signal)
{
    vxos::NoteEndSignal(signal);
    const std::lock_guard<std::mutex> held(g_runningLock);
    // The list in hand is rolled back and its work file removed; the run then ends.
    if (g_running) {
        g_running->CancelImport();
        return;
    }
    vxui::ToolStartEnds(kTool).signalled(signal);
    ::_exit(128 + signal);
}

// The run's status: 128 + n when signal n cut it short, said on stderr.
int StatusOfRun(int status)
{
    const int ended = vxos::ExitStatusOfRun(status);
    if (ended > 128) std::fprintf(stderr, "%s: received signal %d and ended.\n", kTool, ended - 128);
    return ended;
}

}  // namespace

static int ImportLists(int argc, char** argv)
{
    // Before any thread: the engine must never see the signals that end us.
    vxos::RouteEndSignals(EndOnSignal);
    PrepareEmbeddedEngine();
    std::string folder;
    std::set<std::string> codes;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--lists" && i + 1 < argc) {
            codes = SplitCodes(argv[++i]);
            if (codes.empty()) return Usage();
        } else if (!arg.empty() && arg[0] != '-' && folder.empty()) {
            folder = arg;
        } else {
            return Usage();
        }
    }
    if (folder.empty()) return Usage();
    const std::string index = ListIndexFileName(folder);
    if (!std::filesystem::exists(index)) {
        std::fprintf(stderr, "import-qpv2: no list index %s\n", index.c_str());
        return 2;
    }
    vxui::TStartedApplication<> started(argc, argv, vxui::TScreenUse::NoWindow, vxui::ToolStartEnds(kTool));

    // Nobody is there to answer: an existing list stays, and boxes are printed.
    vxui::ScopedMessageBoxAnswer answer([](const vxui::MessageBoxRequest& request) {
        std::fprintf(stderr, "%s\n", request.text.c_str());
        return (request.buttons & vxui::mbNo) ? int(vxui::mrNo) : vxui::DefaultResultOf(request.buttons);
    });
    bool completed = true;
    try {
        TVxToolConfig config(GetProgramDir());
        TPdmProgram program;
        program.SetProgramFolder(GetProgramDir());
        program.DataModuleCreate();
        TPdmUser user;
        TPdmBackup backup;
        TPdmList list;
        TQP2Import import;
        import.DataDir = user.GetDataDir();
        import.ShowCancelWarning = [](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); };
        import.BeginRun(folder);
        const TRunningImport running(import);
        bool any = false;
        try {
            for (const TQP2ListEntry& entry : ReadListIndex(index)) {
                if (!codes.empty() && !codes.count(entry.Code)) continue;
                any = true;
                if (import.Cancelled()) {
                    completed = false;
                    break;
                }
                if (!import.ImportList(entry.StoredName, entry.Code)) {
                    completed = false;
                    break;
                }
            }
        } catch (...) {
            import.EndRun();
            for (const std::string& line : import.ImportResults) std::printf("%s\n", line.c_str());
            throw;
        }
        import.EndRun();
        for (const std::string& line : import.ImportResults) {
            std::printf("%s\n", line.c_str());
            if (line.rfind("Import for list ", 0) == 0 && line.find(" completed") == std::string::npos)
                completed = false;
        }
        if (!any) {
            std::fprintf(stderr, "import-qpv2: no list of those codes\n");
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "import-qpv2: %s\n", e.what());
        return StatusOfRun(1);
    }
    return StatusOfRun(completed ? 0 : 1);
}

int main(int argc, char** argv)
{
    vxos::OpenStandardDescriptors();
    vxos::CheckStandardOutput();
    return vxos::FinishStandardOutput(ImportLists(argc, argv));
}
