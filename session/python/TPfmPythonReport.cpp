// The Python task window: the engine's start with the program's module
// path, the task plug-ins and the developer window.
#include "session/python/TPfmPythonReport.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "base/VxException.h"
#include "foundation/forms/VxStatusDialog.h"
#include "foundation/system/TvxLogger.h"
#include "foundation/system/VxFileUtil.h"
#include "foundation/system/VxOsUtil.h"
#include "foundation/system/VxProgramData.h"
#include "foundation/system/VxUserData.h"
#include "foundation/text/VxDateTime.h"
#include "platform/python/VxPython.h"
#include "platform/python/VxVariant.h"
#include "platform/ui/MessageBox.h"
#include "session/list/TPdmList.h"
#include "session/list/TPdmUser.h"
#include "session/list/VxMainConfig.h"
#include "session/python/TPdgPromptUser.h"
#include "session/seams/VxNeighbourServices.h"

// Finds Python plug-ins on disk, runs them on the open list and shows report plug-ins in a small
// Qt window. Construction resolves the module folders, starts the engine with them, creates the
// exchange variable and only then builds the widgets and the report finder. Task calls go through
// CreateFinders and FindTask, which ask the user's finder before the program's, and the Python
// object found is then called with the list's path. Without the plug-in modules the finders stay
// unassigned, so name lists come back empty and every task counts as missing.
TPfmPythonReport* PfmPythonReport = nullptr;

namespace fs = std::filesystem;

namespace {

// Kept apart from 0, which RunTask also returns when no list is open or the user cancels the
// prompt.
constexpr int kTaskMissing = -32767;
// This task needs no list: RunTask hands it "." instead of a list path. Its leading underscore
// keeps it out of GetTaskNames and suppresses the closing message box.
const std::string kUpdatePlugins = "_UpdateTaskPlugins";

void LogInfo(TvxLogger* logger, const std::string& message)
{
    if (logger) logger->Info(message);
}

std::string Lowered(std::string text)
{
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which
    // bytes above 127 become where char is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The object a finder answered; unassigned for None.
TVxPyObject ObjectOf(const TVxVariant& answer)
{
    return answer.Type() == TVarType::Object ? answer.AsObject() : TVxPyObject();
}

// A Python sequence of texts.
std::vector<std::string> Texts(const TVxVariant& answer)
{
    std::vector<std::string> texts;
    const TVxPyObject sequence = ObjectOf(answer);
    if (!sequence.Assigned()) return texts;
    const int count = sequence.Call("__len__").AsInt32();
    for (int i = 0; i < count; ++i) texts.push_back(sequence.Call("__getitem__", {TVxVariant(i)}).AsString());
    return texts;
}

// Stands in for PromptUser in RunTask when no function is set. The caller's value changes only on
// OK; on cancel it keeps what it held.
bool DefaultPrompt(const std::string& prompt, std::string& value, QWidget* owner)
{
    TPdgPromptUser dialog(owner);
    dialog.PromptText = prompt;
    dialog.Value = value;
    if (!dialog.Execute()) return false;
    value = dialog.Value;
    return true;
}

}  // namespace

// Tries the table in order and collects a folder for each module found. Position decides how a gap
// is treated: index 0 or 1 only turns the flag false, while index 2 or higher throws. If just
// index 1 is missing, the folder of index 0 is still returned, but pluginsFound becomes false.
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
    setWindowTitle("PfmPythonReport");
    programFolder_ = programFolder.empty() ? GetProgramDir() : programFolder;
    auto folders = ModuleFolders(programFolder_, &pluginsFound_);
    // The list audit's module, beside the others.
    const std::string audit = programFolder_ + "/lib/auditlist";
    // Optional, so a missing script is passed over here and shows up when the audit worker imports
    // auditlist. The folder has to be added before Start, which takes the finished list.
    if (fs::exists(audit + "/auditlist.py")) folders.push_back(audit);
    engine_ = &TVxPythonEngine::Start(folders);
    pdv_ = std::make_unique<TVxPythonVar>(*engine_, "varname1", "__main__");

    auto* layout = new QVBoxLayout(this);
    auto* execute = new QPushButton("Execute", this);
    execute->setObjectName("Button1");
    connect(execute, &QPushButton::clicked, this, [this] { actExecuteExecute(); });
    auto* print = new QPushButton("Print", this);
    print->setObjectName("Button2");
    connect(print, &QPushButton::clicked, this, [this] { actPrintExecute(); });
    lbReports = new QListWidget(this);
    lbReports->setObjectName("lbReports");
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    layout->addWidget(execute);
    layout->addWidget(print);
    layout->addWidget(lbReports);
    layout->addWidget(Memo1);

    peMainAfterInit();
}

TPfmPythonReport::~TPfmPythonReport()
{
    // Only the instance the global points to clears it, so destroying a second window leaves the
    // registered one reachable.
    if (PfmPythonReport == this) PfmPythonReport = nullptr;
}

void TPfmPythonReport::peMainAfterInit()
{
    if (!pluginsFound_) return;
    // NewFinder evaluates this module name, so the import must come before the first finder is
    // made. The report finder is created here alone: a reports folder that appears later is not
    // picked up by this window, unlike the task folders.
    ExecPythonScript("import vxtl_plugin_finder", *engine_);
    if (fs::is_directory(ReportFolder())) reportFinder_ = NewFinder(ReportFolder());
}

// The folder goes to the finder as an argument, never into Python text.
TVxPyObject TPfmPythonReport::NewFinder(const std::string& folder)
{
    // The expression yields the module object; calling its PlugInFinder with the folder gives the
    // finder. If the answer is no object, the result is unassigned and callers pass over it.
    TVxPyObject module = ExecPythonExpression("vxtl_plugin_finder", *pdv_, *engine_);
    return ObjectOf(module.Call("PlugInFinder", {TVxVariant(folder)}));
}

std::string TPfmPythonReport::UserTaskFolder() const { return dmUser ? dmUser->GetTaskDir() : std::string(); }

std::string TPfmPythonReport::ProgramTaskFolder() const { return programFolder_ + "/tasks"; }

std::string TPfmPythonReport::ReportFolder() const { return programFolder_ + "/reports"; }

// A finder whose folder is missing is tried again on the next call.
void TPfmPythonReport::CreateFinders()
{
    if (!pluginsFound_) return;
    const std::string user = UserTaskFolder();
    if (!userFinder_.Assigned() && !user.empty() && fs::is_directory(user)) userFinder_ = NewFinder(user);
    if (!programFinder_.Assigned() && fs::is_directory(ProgramTaskFolder()))
        programFinder_ = NewFinder(ProgramTaskFolder());
}

std::vector<std::string> TPfmPythonReport::GetTaskNames()
{
    CreateFinders();
    std::vector<std::string> names;
    // The user's finder comes first so that its spelling wins among names differing only in case:
    // with "Sort" from the user and "sort" from the program, only "Sort" is kept. The later sort
    // mixes both sources by name.
    for (const TVxPyObject* finder : {&userFinder_, &programFinder_}) {
        if (!finder->Assigned()) continue;
        for (const std::string& name : Texts(finder->Call("getTaskNames"))) {
            const bool present = std::any_of(names.begin(), names.end(),
                                             [&](const std::string& n) { return Lowered(n) == Lowered(name); });
            if (!present && name.rfind('_', 0) != 0) names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return Lowered(a) < Lowered(b); });
    return names;
}

TVxPyObject TPfmPythonReport::FindTask(const std::string& name)
{
    CreateFinders();
    for (const TVxPyObject* finder : {&userFinder_, &programFinder_}) {
        if (!finder->Assigned()) continue;
        TVxPyObject task = ObjectOf(finder->Call("getTask", {TVxVariant(name)}));
        if (task.Assigned()) return task;
    }
    return {};
}

bool TPfmPythonReport::CheckTaskCondition(const std::string& name, TvxLogger* logger)
{
    TVxPyObject task = FindTask(name);
    if (!task.Assigned()) {
        LogInfo(logger, "Unable to locate task " + name + " in task directory for a conditional check.");
        // A missing task passes the check; RunTask is where it is answered with kTaskMissing.
        return true;
    }
    if (!task.CallOrGet("TestForCondition").AsBoolean()) return true;
    // TestCondition needs a list path, so with no list the condition cannot be tested and counts
    // as not met.
    if (!dmList || !dmList->IsListOpen()) return false;
    const bool result = task.Call("TestCondition", {TVxVariant(dmList->GetListPath())}).AsBoolean();
    LogInfo(logger, "Performed conditional check for " + name + ", which returned a value of " +
                        (result ? "True" : "False") + ".");
    return result;
}

int TPfmPythonReport::RunTask(const std::string& name, TvxLogger* logger)
{
    TPVxStatusDialog dialog;
    dialog.SetTask("Running the " + name + " task on the list.");
    dialog.show();
    // Hides the status dialog on every way out, including the early return and exceptions from the
    // plug-in. As it is declared after the dialog, it is destroyed first and its reference stays
    // valid.
    struct THide {
        TPVxStatusDialog& d;
        ~THide() { d.hide(); }
    } hide{dialog};

    std::string message;
    int result = 0;
    TVxPyObject task = FindTask(name);
    if (!task.Assigned()) {
        message = "Unable to locate task " + name + " in task directory.";
        result = kTaskMissing;
    } else if (name != kUpdatePlugins && (!dmList || !dmList->IsListOpen())) {
        message = "Unable to perform task " + name + ", because list is not open.";
    } else {
        const std::string listPath = name == kUpdatePlugins ? "." : dmList->GetListPath();
        bool run = true;
        TVxVariant count;
        if (task.CallOrGet("PromptForUserInput").AsBoolean()) {
            const std::string prompt = task.CallOrGet("UserPrompt").AsString();
            LogInfo(logger, "Prompting the user before running the " + name + " task.");
            LogInfo(logger, prompt);
            std::string input;
            run = (PromptUser ? PromptUser : DefaultPrompt)(prompt, input, &dialog);
            if (run) {
                LogInfo(logger, "Running task " + name + " with user input \"" + input + "\".");
                count = task.Call("execute", {TVxVariant(listPath), TVxVariant(input)});
            }
        } else {
            LogInfo(logger, "Running task " + name + ".");
            count = task.Call("execute", {TVxVariant(listPath)});
        }
        // Cancelling the prompt ends here with 0: execute was not called, and neither the log line
        // nor the message box below appears.
        if (!run) return 0;
        result = count.AsInt32();
        message = "Performed task " + name + ", which returned a record count of " + std::to_string(result) + ".";
        const bool listOpen = dmList && dmList->IsListOpen();
        // Read after execute, so a value the task sets while running counts. Clearing it before
        // the reports run makes the request one-time, even if they cannot be created.
        if (listOpen && GetConfigBool("List.TaskPlugin.CheckAfterRunning.RecreateEarnedIncome")) {
            SetConfigBool("List.TaskPlugin.CheckAfterRunning.RecreateEarnedIncome", false);
            const TDateTime date =
                StrToDateLenient(GetConfigString("List.TaskPlugin.CheckAfterRunning.EarnedIncomeReportDate"));
            SetWorkingDate(true, date);
            if (!dmList->ibtList.InTransaction()) dmList->ibtList.StartTransaction();
            IReportService* reports = NeighbourServices().reports;
            // False in three cases: no report service, a service that does not run reports, or a
            // run answered with kReportsNotRun. The left-to-right order guards the null pointer.
            const bool ran = reports && reports->RunsReports() &&
                             reports->RunReport("EI_RT", "0", "", date) != IReportService::kReportsNotRun;
            SetWorkingDate(false, 0);
            dmList->ibtList.Commit();
            message += ran ? " The Earned Income and Payments for Earned Income reports for " + DateToStrUS(date) +
                                 " were re-created and you need to print them."
                           : " The Earned Income reports could not be re-created: running reports is not part of "
                             "this build.";
        }
    }
    LogInfo(logger, message);
    if (!TPVxUserData().IsUnattended() && name.rfind('_', 0) != 0)
        vxui::MessageDlg(message, vxui::MsgDlgType::mtInformation, vxui::mbOK);
    return result;
}

// ---- the developer window ----

void TPfmPythonReport::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    FormActivate();
}

void TPfmPythonReport::FormActivate()
{
    // Runs at each show event, so a report text left in the memo is dropped when the window is
    // shown again.
    Memo1->clear();
    lbReports->clear();
    if (!reportFinder_.Assigned()) return;
    for (const std::string& name : Texts(reportFinder_.Call("getReportNames")))
        lbReports->addItem(QString::fromStdString(name));
}

void TPfmPythonReport::actPrintExecute()
{
    if (!PrintJob) {
        vxui::MessageDlg("Print is not available: the printing front end is not part of this build of Roriravidev.",
                         vxui::MsgDlgType::mtInformation, vxui::mbOK);
        return;
    }
    std::vector<std::string> lines;
    // "a\nb" becomes two lines, and an empty memo still gives a job of one empty line.
    for (const QString& line : Memo1->toPlainText().split('\n')) lines.push_back(line.toStdString());
    PrintJob(lines);
}

void TPfmPythonReport::actExecuteExecute()
{
    if (!dmList || !dmList->IsListOpen()) {
        vxui::MessageDlg("You must open a list before your can execute reports.", vxui::MsgDlgType::mtError,
                         vxui::mbOK);
        return;
    }
    if (!lbReports->currentItem() || !reportFinder_.Assigned()) {
        vxui::MessageDlg("You must choose a report to execute.", vxui::MsgDlgType::mtError, vxui::mbOK);
        return;
    }
    Memo1->clear();
    TVxPyObject report =
        ObjectOf(reportFinder_.Call("getReport", {TVxVariant(lbReports->currentItem()->text().toStdString())}));
    // The memo was cleared before the lookup, so an unknown report leaves it empty. Unlike a
    // task's record count, a report's execute answers text.
    if (!report.Assigned()) return;
    Memo1->setPlainText(QString::fromStdString(report.Call("execute", {TVxVariant(dmList->GetListPath())}).AsString()));
}
