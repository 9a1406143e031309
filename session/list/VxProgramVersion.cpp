// The program file's version and the beta-folder test.
#include "session/list/VxProgramVersion.h"

#include "foundation/system/VxOsUtil.h"

#ifndef VX_FILE_VERSION
// Supplies the version text fixed at compile time and recognises a beta installation by its
// folder.
#define VX_FILE_VERSION "32767.32767.32767.32767"
#endif

std::string ProgramFileVersion()
{
    return VX_FILE_VERSION;
}

bool IsBetaProgramPath(const std::string& programPath)
{
    return programPath.find("/Beta/") != std::string::npos || programPath.find("\\Beta\\") != std::string::npos;
}

bool IsBetaProgramPath()
{
    // The added slash lets a final folder match: "/opt/Beta" becomes "/opt/Beta/".
    return IsBetaProgramPath(GetProgramDir() + "/");
}
