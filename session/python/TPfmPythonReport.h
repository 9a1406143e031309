// TPfmPythonReport: the Python task window, created in the first half of
// start-up. It owns the one embedded Python engine of the process (peMain)
// and its exchange variable (pdv), on which the configuration service and
// the logger live. It also holds the task plug-ins: Python classes found by
// the program's module vxtl_plugin_finder in the user's Tasks folder and in
// the program's tasks folder, listed in the Task menu and run on the open
// list, with a question to the user first when the task wants one. The
// window itself is a small developer window: the report plug-ins of the
// program's reports folder, one executed into the memo.
//
//   for (auto& name : PfmPythonReport->GetTaskNames()) ...
//   int records = PfmPythonReport->RunTask(name, logger);
#pragma once

#include "platform/python/VxPyObject.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QListWidget;
class QPlainTextEdit;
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

    // Sorted task plug-in names (case-insensitive, none beginning with "_"),
    // the user's first; none without the plug-in finder.
    std::vector<std::string> GetTaskNames();
    // True when the task has no condition or is missing; false for a
    // conditional task while no list is open.
    bool CheckTaskCondition(const std::string& name, TvxLogger* logger = nullptr);
    // Runs the task on the open list: its record count, 0 when nothing ran,
    // -32767 when the task is missing.
    int RunTask(const std::string& name, TvxLogger* logger = nullptr);

    // The question before a task: true with `value` set when the user chose
    // OK. Unset: the Prompt User dialog, centred on `owner`.
    std::function<bool(const std::string& prompt, std::string& value, QWidget* owner)> PromptUser;

    // The folders the finders read; by default the user's Tasks folder, the
    // program's tasks and reports folders.
    std::string UserTaskFolder() const;
    std::string ProgramTaskFolder() const;
    std::string ReportFolder() const;

    // ---- the developer window ----
    void FormActivate();
    void actExecuteExecute();
    // The memo's lines as a print job on the report engine.
    void actPrintExecute();
    // Prints job lines; set by the printing front end, empty without it.
    std::function<void(const std::vector<std::string>& lines)> PrintJob;
    QListWidget* lbReports = nullptr;
    QPlainTextEdit* Memo1 = nullptr;

    // The module folders for the engine below `programFolder`: those of the
    // plug-ins, the list update, the configuration and the logger. The last
    // two must exist; the first two belong to the online services and are
    // left out when that part is not installed.
    static std::vector<std::string> ModuleFolders(const std::string& programFolder, bool* pluginsFound = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void peMainAfterInit();
    TVxPyObject NewFinder(const std::string& folder);
    void CreateFinders();
    TVxPyObject FindTask(const std::string& name);

    std::string programFolder_;
    TVxPythonEngine* engine_ = nullptr;
    std::unique_ptr<TVxPythonVar> pdv_;
    bool pluginsFound_ = false;
    TVxPyObject reportFinder_;
    TVxPyObject userFinder_;
    TVxPyObject programFinder_;
};

extern TPfmPythonReport* PfmPythonReport;
