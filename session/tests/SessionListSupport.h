// The data modules a test of a list needs: a temporary home with a lists
// folder as the user's data folder, the configuration, and the program,
// user, backup and list modules.
#pragma once

#include "session/backup/TPdmBackup.h"
#include "session/list/TListHold.h"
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

// The refusal another opening of the list `name` in this program meets (a
// held list's message); empty when it opened (it is closed again). `own`
// stays the program's list, its List keys bound to it.
inline std::string AnotherOpeningsRefusal(const std::string& name, TPdmList& own)
{
    std::string refusal;
    {
        TPdmList other;
        try {
            other.OpenList(name);
            other.CloseList();
        } catch (const EListHeld& e) {
            refusal = e.what();
        }
    }
    dmList = &own;
    // The other opening's end unbound the List keys from the open list.
    if (refusal.empty() && own.IsListOpen()) own.ReregisterList();
    return refusal;
}

}  // namespace sessiontest
