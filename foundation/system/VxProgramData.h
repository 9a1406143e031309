// VxProgramData: the program folder and the module search path of the
// embedded Python interpreter.
//
// The path holds, in this order, the folders of the modules vxtl_plugin,
// updatelist, vx_config and vx_logger. Each is the first folder of its list
// in PythonModuleTable() that holds the module as ".py" or ".pyc":
// relative entries are taken below the program folder (".." climbing up to
// three folders higher), absolute ones are the installation folders.
#pragma once

#include <array>
#include <string>
#include <vector>

struct TVxPythonModule {
    const char* moduleName;
    const char* notFoundMessage;        // raised when no folder holds it
    std::array<const char*, 7> folders; // searched in order
};

using TVxPythonModuleTable = std::array<TVxPythonModule, 4>;

// The program's four modules and their folders.
const TVxPythonModuleTable& PythonModuleTable();

// The folder of each module of `table` below `programFolder`, in table
// order. Raises EVxException with the module's "Unable to locate ..." text
// for the first module found nowhere.
std::vector<std::string> FindPythonModuleFolders(const std::string& programFolder, const TVxPythonModuleTable& table);

// The program data module; the base of the program's own data module.
class TPVxProgramData {
public:
    virtual ~TPVxProgramData() = default;

    // The folder of the running program file, without a trailing "/".
    std::string GetProgramFolder() const;

    // The module folders for the interpreter, as a list: what the Python
    // start hands to sys.path before the first import.
    std::vector<std::string> BuildPythonPathFolders() const;

    // The same folders joined by ":", the path separator of this system's
    // Python. Raises EVxException "Unable to locate the Python plug-in
    // class!", "... update list class!", "... configuration class!" or
    // "... logger class!" for the first module found nowhere.
    std::string BuildPythonPath() const;
};
