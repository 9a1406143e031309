// The Python task window: the engine's start with the program's module path.
#include "shell/TPfmPythonReport.h"

#include <filesystem>

#include "foundation/system/VxFileUtil.h"
#include "foundation/system/VxOsUtil.h"
#include "foundation/system/VxProgramData.h"
#include "base/VxException.h"
#include "platform/python/VxPython.h"

TPfmPythonReport* PfmPythonReport = nullptr;

std::vector<std::string> TPfmPythonReport::ModuleFolders(const std::string& programFolder, bool* pluginsFound)
{
    std::vector<std::string> found;
    bool plugins = true;
    const auto& table = PythonModuleTable();
    for (size_t i = 0; i < table.size(); ++i) {
        const auto& module = table[i];
        std::vector<std::string> folders(module.folders.begin(), module.folders.end());
        std::string folder;
        if (FindModuleFolder(folders, programFolder, folder, module.moduleName)) {
            found.push_back(folder);
            continue;
        }
        // The plug-in finder and the list update (the first two) come with
        // the online services; the configuration and logger classes must be here.
        if (i >= 2) throw EVxException(module.notFoundMessage);
        plugins = false;
    }
    if (pluginsFound) *pluginsFound = plugins;
    return found;
}

TPfmPythonReport::TPfmPythonReport(const std::string& programFolder, QWidget* parent) : QWidget(parent)
{
    setObjectName("PfmPythonReport");
    setWindowTitle("Python Reporting");
    const std::string folder = programFolder.empty() ? GetProgramDir() : programFolder;
    auto folders = ModuleFolders(folder, &pluginsFound_);
    // The list audit's module, beside the others.
    const std::string audit = folder + "/lib/auditlist";
    if (std::filesystem::exists(audit + "/auditlist.py")) folders.push_back(audit);
    engine_ = &TVxPythonEngine::Start(folders);
    pdv_ = std::make_unique<TVxPythonVar>(*engine_, "varname1", "__main__");
}

TPfmPythonReport::~TPfmPythonReport()
{
    if (PfmPythonReport == this) PfmPythonReport = nullptr;
}

std::vector<std::string> TPfmPythonReport::GetTaskNames() const
{
    return {};
}

bool TPfmPythonReport::CheckTaskCondition(const std::string&) const
{
    return false;
}
