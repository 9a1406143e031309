// The program folder and the Python module search path.
#include "foundation/system/VxProgramData.h"

#include "foundation/system/VxFileUtil.h"
#include "foundation/system/VxOsUtil.h"
#include "base/VxException.h"

namespace {

// The installation folders of the program's Python library.
constexpr const char* kInstallLib1 = "/opt/Vextorial/Roriravidev/lib";
constexpr const char* kInstallLib2 = "/usr/local/Vextorial/Roriravidev/lib";

// The order of the rows is the order of the folders on the search path. Each row must fill all
// seven folder places: a shorter list would leave null pointers, from which
// FindPythonModuleFolders cannot build its texts.
const TVxPythonModuleTable kPythonModules = {{
    {"vxtl_plugin", "Unable to locate the Python plug-in class!",
     {"lib/vxReportEngine/Python/lib", "../lib/vxReportEngine/Python/lib", "../../lib/vxReportEngine/Python/lib",
      "../../../lib/vxReportEngine/Python/lib", "lib", kInstallLib1, kInstallLib2}},
    {"updatelist", "Unable to locate the Python update list class!",
     {".", "..", "../..", "../../..", "lib", kInstallLib1, kInstallLib2}},
    {"vx_config", "Unable to locate the Python configuration class!",
     {".", "lib/vxConfig/Python", "../lib/vxConfig/Python", "../../lib/vxConfig/Python",
      "../../../lib/vxConfig/Python", kInstallLib1, kInstallLib2}},
    {"vx_logger", "Unable to locate the Python logger class!",
     {".", "lib/vxLogging/Python", "../lib/vxLogging/Python", "../../lib/vxLogging/Python",
      "../../../lib/vxLogging/Python", kInstallLib1, kInstallLib2}},
}};

}  // namespace

const TVxPythonModuleTable& PythonModuleTable() { return kPythonModules; }

std::vector<std::string> FindPythonModuleFolders(const std::string& programFolder, const TVxPythonModuleTable& table)
{
    std::vector<std::string> found;
    for (const TVxPythonModule& module : table) {
        const std::vector<std::string> folders(module.folders.begin(), module.folders.end());
        std::string folder;
        // The first module not found ends the whole search, and the folders found so far are
        // dropped with the exception.
        if (!FindModuleFolder(folders, programFolder, folder, module.moduleName))
            throw EVxException(module.notFoundMessage);
        // Repeats are kept, so the result has one entry per module: if all four lie in one folder,
        // that folder appears four times.
        found.push_back(folder);
    }
    return found;
}

std::string TPVxProgramData::GetProgramFolder() const { return GetProgramDir(); }

std::vector<std::string> TPVxProgramData::BuildPythonPathFolders() const
{
    // Searches the disk on each call; nothing is remembered between calls.
    return FindPythonModuleFolders(GetProgramFolder(), kPythonModules);
}

std::string TPVxProgramData::BuildPythonPath() const
{
    std::string path;
    // The separator is added only once the path holds something, so "a" and "b" give "a:b" with no
    // empty entry at either end.
    for (const std::string& folder : BuildPythonPathFolders())
        path += (path.empty() ? "" : ":") + folder;
    return path;
}
