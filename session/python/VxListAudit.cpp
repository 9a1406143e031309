// One audit run: close, audit on the worker, reopen.
#include "session/python/VxListAudit.h"

#include "base/VxException.h"
#include "foundation/forms/VxStatusDialog.h"
#include "foundation/system/VxOsUtil.h"
#include "platform/python/VxPython.h"
#include "session/list/TPdmList.h"
#include "session/list/VxMainConfig.h"
#include "session/python/TPfmPythonReport.h"

#include <QApplication>

#include <chrono>
#include <vector>

namespace {

constexpr int kAuditAttempts = 7;
constexpr int kAuditRetryMs = 250;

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
        values_.ExceptionMessage.SetValue(error.what());
        values_.AuditPassed.SetValue(false);
    }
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

    TAuditListWorker::TValues values;
    TAuditListWorker worker(values);
    const std::string listPath = dmList->dbcList.DatabaseName;
    dmList->CloseList();
    values.ListPath.SetValue(listPath);
    values.LogFile.SetValue(logFile);
    values.XmlFile.SetValue(GetProgramDir() + "/vxConfig.xml");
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
        if (!values.AuditPassed.GetValue()) ReportAuditFailure(dialog, values.ExceptionMessage.GetValue());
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
