// The list audit: the program's Python audit module checks the whole list
// database. The module opens the database file itself, so a run closes the
// list, runs the module on a worker thread while the main thread shows a
// progress dialog and keeps the window alive, and opens the list again,
// also after a failure. A failed audit raises EVxException with the text
// the caller shows.
//
//   if (AuditListOnOpen(logFile)) CheckVersionHistory();
#pragma once

#include "foundation/system/VxThreadUtil.h"

#include <string>
#include <thread>

class TPVxStatusDialog;

// The thread that runs the module. The six values belong to the runner of
// the audit, which makes them before and frees them after the thread.
class TAuditListWorker {
public:
    struct TValues {
        TVxThreadBoolean Active;
        TVxThreadBoolean AuditPassed;
        TVxThreadString ExceptionMessage;
        TVxThreadString ListPath;
        TVxThreadString LogFile;
        TVxThreadString XmlFile;
    };
    explicit TAuditListWorker(TValues& values) : values_(values) {}
    // Waits for the thread.
    ~TAuditListWorker();
    TAuditListWorker(const TAuditListWorker&) = delete;
    TAuditListWorker& operator=(const TAuditListWorker&) = delete;

    void Start();
    // The thread body: import, create, call; Active cleared in every case.
    void Execute();

private:
    TValues& values_;
    std::thread thread_;
};

// The entry points of the opening road, the List Service task and the
// import; each is AuditListWithRetries.
bool AuditListOnOpen(const std::string& logFile);
bool AuditListForService(const std::string& logFile);
bool AuditListAfterImport(const std::string& logFile);
// Up to seven runs, 250 ms apart after a failure; the last failure raises.
bool AuditListWithRetries(const std::string& logFile);
// One run: false when no list is open, true without doing anything when
// List.Audit.Run is false.
bool RunListAudit(const std::string& logFile);
// Adds the failure to the dialog and raises it, with the hint the message
// calls for.
[[noreturn]] void ReportAuditFailure(TPVxStatusDialog& dialog, const std::string& message);
