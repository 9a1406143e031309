/*
 * Runs the list-service jobs from the main thread: two address jobs, which need an open list and
 * hand it over, and the web job, which leaves it open. Each goes through one runner, which fills a
 * set of thread values, starts a worker on them and pumps the event loop until the worker clears
 * Active. The worker calls the Python module and reports through Success and ExceptionMessage,
 * which the runner turns into a reopened list or a servicing error. Web data is checked completely
 * before its job starts.
 */
#include "online/workers/utServiceList.h"

#include "base/VxException.h"
#include "base/VxRecordFile.h"
#include "foundation/forms/VxStatusDialog.h"
#include "foundation/system/VxOsUtil.h"
#include "platform/fb/TVxFBDatabase.h"
#include "platform/python/VxPython.h"
#include "session/list/TPdmList.h"
#include "session/python/TPfmPythonReport.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <memory>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr int kPauseMs = 500;

// Blocks the calling thread; in RunJob that is the main thread, so no events are handled until it
// returns.
void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// What differs between the jobs.
struct TJob {
    std::string task;      // the dialog's task
    std::string working;   // the progress line while the worker runs
    std::string succeeded; // the progress line after success
    bool update = false;
    bool web = false;
};

bool ListConnected() { return dmList && dmList->IsListOpen(); }

// The dialog gets the bare message, while the exception carries the full text with any multi-user
// hint.
[[noreturn]] void RaiseServicingError(TPVxStatusDialog& dialog, const std::string& message, bool multiUser)
{
    dialog.AddInformation("Processing address data for list servicing failed.");
    dialog.AddInformation(message);
    throw EVxException(ServicingErrorText(message, multiUser));
}

// Callers check ListConnected first, since dmList is used here unchecked. The result is true or an
// exception, never false.
bool RunJob(const TJob& job, const std::string& file)
{
    TPVxStatusDialog dialog;
    dialog.SetTask(job.task);
    dialog.SetMax(5);
    dialog.SetEnableCancel(false);
    dialog.show();
    // Lets the dialog paint before the work begins.
    QApplication::processEvents();

    // Declared before the worker, so destroyed after it: the worker holds a reference, and its
    // destructor joins the thread even when an exception leaves this function.
    TServiceListWorker::TValues values;
    const std::string listPath = dmList->GetListPath();
    values.ListPath.SetValue(listPath);
    // The log lies beside the data file: "/tmp/out.txt" gives "/tmp/out.log".
    values.LogPath.SetValue(fs::path(file).replace_extension(".log").string());
    values.Update.SetValue(job.update);
    values.Web.SetValue(job.web);
    values.XmlPath.SetValue(GetProgramDir() + "/vxConfig.xml");
    values.FilePath.SetValue(file);
    // Set before the thread starts; otherwise the wait loop could see false at once and read
    // Success too early.
    values.Active.SetValue(true);
    TServiceListWorker worker(values);

    dialog.AddProgress(job.working);
    // The module attaches to the database itself; the web job adds rows
    // beside the open list, the others need it to themselves.
    if (!job.web) {
        dmList->CloseList();
        Pause(kPauseMs);
    }
    worker.Start();
    while (values.Active.GetValue()) {
        QApplication::processEvents();
        Pause(job.web ? 10 : kPauseMs);
    }
    if (!values.Success.GetValue()) {
        dialog.AddProgress(values.ExceptionMessage.GetValue());
        QApplication::processEvents();
        RaiseServicingError(dialog, values.ExceptionMessage.GetValue(), TVxFBDatabase::IsRemoteName(listPath));
    }
    dialog.AddProgress(job.succeeded);
    // The web job never closed the list, so it is opened here only if it is not open.
    if (!dmList->IsListOpen())
        dmList->OpenList(listPath);
    dialog.AddProgress("The list has been re-opened.");
    return true;
}

TJob AddressJob(bool update)
{
    // The stem takes "ing": "Updat" gives "Updating address data...", "Export" gives "Exporting
    // address data...".
    const std::string word = update ? "Updat" : "Export";
    const std::string name = update ? "update" : "export";
    return {word + "ing address data for list servicing...", word + "ing address data...",
            "List " + name + " succeeded.", update, false};
}

}  // namespace

TServiceListWorker::~TServiceListWorker()
{
    // Destroying a std::thread that is still joinable ends the program; one that was never started
    // is not joinable.
    if (thread_.joinable())
        thread_.join();
}

void TServiceListWorker::Start()
{
    // To be called once per worker: assigning over a running std::thread terminates the program.
    thread_ = std::thread([this] { Execute(); });
}

void TServiceListWorker::Execute()
{
    try {
        if (!PfmPythonReport)
            throw EVxException("The Python engine is not running.");
        TVxPythonEngine& engine = PfmPythonReport->peMain();
        ExecPythonScript("import listservice", engine);
        TVxPyObject service = ExecPythonExpression("listservice.ListService()", PfmPythonReport->pdv(), engine);
        // Web is tested first, so it wins should Update be set as well.
        const std::string method = values_.Web.GetValue() ? "web" : values_.Update.GetValue() ? "update" : "export";
        service.Call(method, {TVxVariant(values_.ListPath.GetValue()), TVxVariant(values_.LogPath.GetValue()),
                              TVxVariant(values_.XmlPath.GetValue()), TVxVariant(values_.FilePath.GetValue())});
        values_.Success.SetValue(true);
    } catch (const std::exception& error) {
        values_.ExceptionMessage.SetValue(error.what());
        values_.Success.SetValue(false);
    }
    // Cleared last, after Success and the message are set, because the runner reads those as soon
    // as it sees false.
    values_.Active.SetValue(false);
}

bool ExportServiceListFile(const std::string& file)
{
    if (!ListConnected())
        return false;
    return RunJob(AddressJob(false), file);
}

bool UpdateListFromServiceResults(const std::string& file)
{
    if (!ListConnected())
        return false;
    return RunJob(AddressJob(true), file);
}

TVxTextRecordRule WebDataRule()
{
    // Shared, because the rule outlives this function and copies of its Line must go on with the
    // same count. The state runs from line to line, so each reading of a file needs a fresh rule.
    auto fields = std::make_shared<std::size_t>(0);  // of the current section; 0 before the first header
    TVxTextRecordRule rule;
    rule.MayBeEmpty = true;
    // The list takes its text: the job's read replaces a letter
    // Windows-1252 lacks, takes bytes no UTF-8 holds in a UTF-8 file as
    // Windows-1252, and names each in the job's log.
    rule.Lacking = TVxLacking::Replaced;
    rule.Line = [fields](std::string_view line, std::int64_t) -> std::string {
        // An empty answer accepts the line. A row of nothing but tabs counts as blank too and
        // skips the field check.
        if (line.find_first_not_of(" \t") == std::string_view::npos) return {};
        // Fields are tabs plus one: "#pay\tid\tsum" counts 3, which leaves 2 fields after the
        // table name, so each row below it needs exactly one tab.
        const std::size_t count = static_cast<std::size_t>(std::count(line.begin(), line.end(), '\t')) + 1;
        if (line[0] == '#') {
            if (count < 2) return "the table header names no field";
            *fields = count - 1;
            return {};
        }
        if (*fields == 0) return "a row stands before any table header";
        if (count != *fields)
            return "the row has " + std::to_string(count) + " of the " + std::to_string(*fields) + " fields its header names";
        return {};
    };
    return rule;
}

bool ProcessWebData(const std::string& file)
{
    if (!ListConnected())
        return false;
    // Read whole or refused before the job adds anything; the job reads it
    // again, so it must be a file, not a pipe.
    try {
        // Thrown inside the try, so that this refusal gets the servicing text like a damaged line.
        if (const std::string other = NotAFileDamage(file); !other.empty())
            throw EVxDamagedFile(file, EVxDamagedFile::Place::File, 0, other + "; the web data is read twice");
        CheckTextRecordFile(file, WebDataRule());
    } catch (const EVxException& e) {
        throw EVxException(ServicingErrorText(e.what(), TVxFBDatabase::IsRemoteName(dmList->GetListPath())));
    }
    return RunJob({"Setting up to process web data...", "Processing web data...", "Web update succeeded.", false, true},
                  file);
}

std::string ServicingErrorText(const std::string& message, bool multiUser)
{
    // At most one hint is added, and the lock conflict goes first. The search is case-sensitive,
    // and a list that is not shared gets no hint.
    std::string text = "Processing address data for list servicing failed.\n\n" + message;
    if (multiUser && message.find("lock conflict") != std::string::npos)
        text += "\n\nThis error could be the result of a conflict with changes made by another user.";
    else if (multiUser && message.find("is in use") != std::string::npos)
        text += "\n\nThis error could be the result of trying to open the list in single user mode.";
    return text;
}
