// Shared set-up of the configuration tests: the one embedded engine started
// from the build tree's program folder (our Python modules as the built
// program finds them), log files in a temporary folder of the test run, and
// a test-only storage engine kind "memory" that keeps values in a dict.
#pragma once

#include <filesystem>
#include <string>

#include "platform/python/VxPython.h"

namespace configtest {

// The engine, with TMPDIR pointing at TempFolder() for the logger.
TVxPythonEngine& Engine();
TVxPythonVar& Exchange();
std::filesystem::path TempFolder();
std::string SchemaFile();  // the program folder's vxConfig.xml

// Runs Python statements and gives the text of an expression's value.
std::string PythonText(const std::string& expression);

}  // namespace configtest
