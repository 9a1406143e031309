// TPfmPythonReport: the Python task window, created in the first half of
// start-up. It owns the one embedded Python engine of the process (peMain)
// and its exchange variable (pdv), on which the configuration service and
// the logger live. Task plug-ins (the Task menu's extra items) belong to
// the online services; while they are not part of the build the window
// offers none.
#pragma once

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class TVxPythonEngine;
class TVxPythonVar;
class TvxLogger;

class TPfmPythonReport : public QWidget {
public:
    // Starts the engine with the module folders found below the program
    // folder (the running program's own folder when empty).
    explicit TPfmPythonReport(const std::string& programFolder = {}, QWidget* parent = nullptr);
    ~TPfmPythonReport() override;

    TVxPythonEngine& peMain() const { return *engine_; }
    TVxPythonVar& pdv() const { return *pdv_; }

    // Sorted task plug-in names; none without the plug-in finder.
    std::vector<std::string> GetTaskNames() const;
    bool CheckTaskCondition(const std::string& name) const;

    // The module folders for the engine below `programFolder`: those of the
    // plug-ins, the list update, the configuration and the logger. The last
    // two must exist; the first two belong to the online services and are
    // left out when that part is not installed.
    static std::vector<std::string> ModuleFolders(const std::string& programFolder, bool* pluginsFound = nullptr);

private:
    TVxPythonEngine* engine_ = nullptr;
    std::unique_ptr<TVxPythonVar> pdv_;
    bool pluginsFound_ = false;
};

extern TPfmPythonReport* PfmPythonReport;
