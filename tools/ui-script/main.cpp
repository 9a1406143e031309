// ui-script LIST SCRIPT: see TUiScript.h.
#include "platform/os/StandardOutput.h"
#include "shell/start/ProgramMain.h"
#include "tools/ui-script/TUiScript.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

static int RunScript(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s LIST SCRIPT\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[2]);
    if (!in) {
        std::fprintf(stderr, "ui-script: cannot read %s\n", argv[2]);
        return 2;
    }
    std::vector<std::string> steps;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        steps.push_back(line.substr(first));
    }
    // Qt's offscreen screen, as large as a desktop (its default is 800 x 800,
    // below the program's minimum), also when the caller asked for the
    // offscreen platform; a screen the caller configured, or another
    // platform (Xvfb), is kept.
    const std::string platform = std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "";
    const bool offscreen = platform.empty() || platform.rfind("offscreen", 0) == 0;
    if (offscreen && platform.find("configfile=") == std::string::npos) {
        const char* tmp = std::getenv("TMPDIR");
        const std::string screen = std::string(tmp && *tmp ? tmp : "/tmp") + "/ui-script-screen.json";
        std::ofstream(screen) << R"({"screens":[{"name":"ui-script","x":0,"y":0,"width":1280,"height":960,)"
                              << R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})";
        const std::string options = platform.empty() ? std::string("offscreen") : platform;
        ::setenv("QT_QPA_PLATFORM", (options + ":configfile=" + screen).c_str(), 1);
    }
    // The program opens LIST as its command line, as Roriravidev LIST does;
    // a list named relative to where ui-script was started is handed over
    // by its absolute path.
    std::string program = argv[0], list = argv[1];
    std::error_code error;
    if (std::filesystem::exists(list, error)) list = std::filesystem::absolute(list, error).string();
    std::vector<char*> args = {program.data(), list.data(), nullptr};
    int count = 2;
    std::unique_ptr<TUiScript> script;
    const int status = RunRoriravidev(count, args.data(), [&] {
        script = std::make_unique<TUiScript>(steps);
        script->Start();
    });
    if (!script) return 1;
    if (script->ExitCode() != 0) return 1;
    if (!script->AllStepsRan() && !script->OnlyEndsLeft()) {
        std::cout << "ui-script: the program ended before the script did" << std::endl;
        return 1;
    }
    // A session ended by signal n keeps its 128 + n.
    if (status > 128) return status;
    return status == 0 ? 0 : 1;
}

int main(int argc, char** argv)
{
    vxos::OpenStandardDescriptors();
    vxos::CheckStandardOutput();
    return vxos::FinishStandardOutput(RunScript(argc, argv));
}
