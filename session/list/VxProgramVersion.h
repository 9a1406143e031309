// The program file's version, four dotted numbers. The build stamps it
// (VX_FILE_VERSION); a developer build carries 32767.32767.32767.32767,
// which the installation check lets pass.
#pragma once

#include <string>

std::string ProgramFileVersion();

// The program runs from a folder whose path holds a "Beta" folder.
bool IsBetaProgramPath();
bool IsBetaProgramPath(const std::string& programPath);
