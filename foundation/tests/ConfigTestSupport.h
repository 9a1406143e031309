// Shared set-up of the configuration tests: the one embedded engine started
// from the build tree's program folder (our Python modules as the built
// program finds them); log files and both registry hives in a temporary
// folder of the test run; and a test-only storage engine kind "memory" that
// keeps values in a dict.
#pragma once

#include <filesystem>
#include <string>

#include "platform/python/VxPython.h"

namespace configtest {

// The engine, with TMPDIR (the logger), XDG_CONFIG_HOME (the user hive) and
// VX_MACHINE_DIR (the machine hive) below TempFolder().
TVxPythonEngine& Engine();
TVxPythonVar& Exchange();
std::filesystem::path TempFolder();
std::string SchemaFile();  // the program folder's vxConfig.xml

// Runs Python statements and gives the text of an expression's value.
std::string PythonText(const std::string& expression);

}  // namespace configtest
