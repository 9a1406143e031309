// One audit run: close, audit on the worker, reopen.
#include "session/python/VxListAudit.h"

#include "base/VxException.h"
#include "foundation/forms/VxStatusDialog.h"
#include "foundation/system/VxOsUtil.h"
#include "platform/python/VxPython.h"
#include "session/backup/VxSafeFiles.h"
#include "session/list/TPdmList.h"
#include "session/list/VxMainConfig.h"
#include "session/python/TPfmPythonReport.h"

#include <QApplication>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// Runs the list audit in a second thread and turns its outcome into a return value or an
// exception. RunListAudit closes the list, fills the shared values, starts the worker and pumps
// window events until Active turns false; then it reads the verdict and reopens the list. Path,
// verdict and error text pass between the threads through those values. AuditListWithRetries wraps
// this run and swallows exceptions until its last attempt.
constexpr int kAuditAttempts = 7;
constexpr int kAuditRetryMs = 250;

std::uintmax_t FileSize(const std::string& file)
{
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    // 0 for a file that is not there yet, so FindingsSince then reads from the start.
    return ec ? 0 : size;
}

// What the audit wrote into its log from `offset` on, its first line (the
// list's name) and the time at the head of each line left out: the
// findings of a failed audit.
std::string FindingsSince(const std::string& logFile, std::uintmax_t offset)
{
    std::ifstream in(logFile, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    std::string text, line;
    for (bool first = true; std::getline(in, line); first = false) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t blank = line.find(' ');
        // The text up to the first blank is cut: "10:15:02 Bad key" becomes "Bad key". A line
        // without a blank is dropped, as is the first.
        if (first || blank == std::string::npos) continue;
        text += (text.empty() ? "" : "\r\n") + line.substr(blank + 1);
    }
    return text;
}

}  // namespace

TAuditListWorker::~TAuditListWorker()
{
    if (thread_.joinable()) thread_.join();
}

void TAuditListWorker::Start()
{
    thread_ = std::thread([this] { Execute(); });
}

void TAuditListWorker::Execute()
{
    try {
        if (!PfmPythonReport) throw EVxException("The Python engine is not running.");
        TVxPythonEngine& engine = PfmPythonReport->peMain();
        ExecPythonScript("import auditlist", engine);
        TVxPyObject audit = ExecPythonExpression("auditlist.AuditList()", PfmPythonReport->pdv(), engine);
        const TVxVariant passed = audit.Call(
            "auditList", {TVxVariant(values_.ListPath.GetValue()), TVxVariant(values_.LogFile.GetValue()),
                          TVxVariant(values_.XmlFile.GetValue())});
        values_.AuditPassed.SetValue(passed.AsBoolean());
    } catch (const std::exception& error) {
        // Caught here because an exception leaving a thread's function ends the process; the text
        // travels to the main thread instead.
        values_.ExceptionMessage.SetValue(error.what());
        values_.AuditPassed.SetValue(false);
    }
    // Must stay last: once Active is false, the waiting loop ends and reads the verdict and
    // message.
    values_.Active.SetValue(false);
}

bool AuditListOnOpen(const std::string& logFile)
{
    return AuditListWithRetries(logFile);
}

bool AuditListForService(const std::string& logFile)
{
    return AuditListWithRetries(logFile);
}

bool AuditListAfterImport(const std::string& logFile)
{
    return AuditListWithRetries(logFile);
}

bool AuditListWithRetries(const std::string& logFile)
{
    bool result = false;
    int attempts = kAuditAttempts;
    do {
        --attempts;
        try {
            result = RunListAudit(logFile);
        } catch (const std::exception&) {
            // With seven failing runs there are six pauses, 6 x 250 = 1500 ms in total, and the
            // seventh exception goes to the caller. A run that returns false is repeated without a
            // pause.
            if (attempts == 0) throw;
            std::this_thread::sleep_for(std::chrono::milliseconds(kAuditRetryMs));
        }
    } while (!result && attempts > 0);
    return result;
}

bool RunListAudit(const std::string& logFile)
{
    // Without a list the list's keys cannot be read: no list comes first.
    if (!dmList || !dmList->IsListOpen()) return false;
    if (!GetConfigBool("List.Audit.Run")) return true;

    TPVxStatusDialog dialog;
    dialog.SetTask("Running audit checks on the list...");
    dialog.SetMax(5);
    dialog.SetEnableCancel(false);
    dialog.show();
    QApplication::processEvents();

    // The findings go only to a log: without the caller's, one of our own.
    const std::string auditLog = logFile.empty() ? UniqueWorkFile(".zsl") : logFile;
    // Taken before the run so that a log with older entries yields only new ones: at 1200 bytes,
    // reading starts at byte 1200.
    const std::uintmax_t logStart = FileSize(auditLog);
    // Holds a name only for our own log, so a caller's file is not deleted. Declared before the
    // worker, it is destroyed after the thread has been joined.
    struct TOwnLog {
        std::string file;
        ~TOwnLog()
        {
            std::error_code ignored;
            if (!file.empty()) std::filesystem::remove(file, ignored);
        }
    } ownLog {logFile.empty() ? auditLog : std::string()};

    TAuditListWorker::TValues values;
    TAuditListWorker worker(values);
    const std::string listPath = dmList->dbcList.DatabaseName;
    dmList->CloseList();
    values.ListPath.SetValue(listPath);
    values.LogFile.SetValue(auditLog);
    values.XmlFile.SetValue(GetProgramDir() + "/vxConfig.xml");
    // Set before Start; otherwise the loop below could see false and end before the audit has run.
    values.Active.SetValue(true);
    dialog.AddProgress("Auditing the list...");

    // The list comes back whichever way the audit ends; when it cannot,
    // the open's exception is the one that goes on.
    auto reopen = [&] {
        dialog.hide();
        if (dmList->IsListOpen()) return;
        dmList->OpenList(listPath);
        dialog.AddProgress("The list has been re-opened.");
    };
    try {
        worker.Start();
        while (values.Active.GetValue()) {
            QApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!values.AuditPassed.GetValue()) {
            const std::string raised = values.ExceptionMessage.GetValue();
            // Always throws, so the line after this block is reached only on a pass. The
            // exception's text has priority; the log is read only when the module failed the list
            // without an error text.
            ReportAuditFailure(dialog, raised.empty() ? FindingsSince(auditLog, logStart) : raised);
        }
        dialog.AddProgress("List audit succeeded.");
    } catch (...) {
        reopen();
        throw;
    }
    reopen();
    return true;
}

void ReportAuditFailure(TPVxStatusDialog& dialog, const std::string& message)
{
    dialog.AddInformation("List audit failed.");
    dialog.AddInformation(message);
    std::vector<std::string> lines = {"List audit failed.", "", message};
    // At most one hint is added, lock conflict first, and the search is case-sensitive.
    if (message.find("lock conflict") != std::string::npos) {
        lines.push_back("");
        lines.push_back("This error could be the result of a conflict with changes made by another user.");
    } else if (message.find("is in use") != std::string::npos) {
        lines.push_back("");
        lines.push_back("This error could be the result of trying to open the list in single user mode.");
    }
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    throw EVxException(text);
}
