// The data modules a test of a list needs: a temporary home with a lists
// folder as the user's data folder, the configuration, and the program,
// user, backup and list modules.
#pragma once

#include "shell/TPdmBackup.h"
#include "shell/TPdmList.h"
#include "shell/TPdmProgram.h"
#include "shell/TPdmUser.h"

#include "ShellConfigSupport.h"
#include "ShellTestSupport.h"

#include <filesystem>

namespace shelltest {

struct ListModules {
    TempHome home;
    TestConfig config;
    TPdmProgram program;
    TPdmUser user;
    TPdmBackup backup;
    TPdmList list;

    ListModules()
    {
        program.SetProgramFolder(VX_PROGRAM_DIR);
        user.SetDataDir(home / "lists");
        std::filesystem::create_directories(home / "lists");
    }
};

}  // namespace shelltest
