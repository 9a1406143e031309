// The list-service jobs: the program's Python module listservice exports a
// list's address data for servicing, updates the list from the service's
// results, or adds the web subscribers and payments. The module opens the
// database itself, so a job runs on a worker thread while the main thread
// shows a progress dialog and keeps the window alive.
//
//   if (ExportServiceListFile(serviceFile)) ... send it ...
//   UpdateListFromServiceResults(resultsFile);   // raises when the job failed
#pragma once

#include "base/VxRecordFile.h"
#include "foundation/system/VxThreadUtil.h"

#include <string>
#include <thread>

// The thread that runs one job. The values belong to the job's runner,
// which makes them before and frees them after the thread.
class TServiceListWorker {
public:
    struct TValues {
        TVxThreadBoolean Active;
        TVxThreadBoolean Success;
        TVxThreadString ExceptionMessage;
        TVxThreadString FilePath;
        TVxThreadString ListPath;
        TVxThreadString LogPath;
        TVxThreadBoolean Update;
        TVxThreadBoolean Web;
        TVxThreadString XmlPath;
    };
    explicit TServiceListWorker(TValues& values) : values_(values) {}
    // Waits for the thread.
    ~TServiceListWorker();
    TServiceListWorker(const TServiceListWorker&) = delete;
    TServiceListWorker& operator=(const TServiceListWorker&) = delete;

    void Start();
    // The thread body: import, create, call web, update or export; Active
    // cleared in every case.
    void Execute();

private:
    TValues& values_;
    std::thread thread_;
};

// The export of the open list into `file` (false at once without a list).
// The list is closed for the job and opened again after it succeeded; a
// failure raises the servicing error and leaves the list closed.
bool ExportServiceListFile(const std::string& file);
// The update of the open list from the service's results file.
bool UpdateListFromServiceResults(const std::string& file);
// The web subscribers and payments of `file` added to the open list, which
// stays open (false at once without a list). The file is read whole or
// refused first (WebDataRule): a damaged one raises the servicing error
// naming its line, and nothing of it is added.
bool ProcessWebData(const std::string& file);
// The web data file: Windows-1252 text of table sections, each a header
// line "#<table>\t<field>..." and rows of as many tab-separated fields.
TVxTextRecordRule WebDataRule();

// The servicing error's text: the two lines, and the hint for a lock
// conflict or a list in use when the list is shared.
std::string ServicingErrorText(const std::string& message, bool multiUser);
