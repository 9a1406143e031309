// The data modules a test of a list needs: a temporary home with a lists
// folder as the user's data folder, the configuration, and the program,
// user, backup and list modules.
#pragma once

#include "session/backup/TPdmBackup.h"
#include "session/list/TPdmList.h"
#include "session/list/TPdmProgram.h"
#include "session/list/TPdmUser.h"

#include "session/tests/SessionConfigSupport.h"
#include "session/tests/SessionTestSupport.h"

#include <filesystem>

namespace sessiontest {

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

}  // namespace sessiontest
