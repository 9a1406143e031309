// The main window's commands that service a list at the maker: the web
// updates of a list (check, offer and fetch, claim), Send Log Files, Service
// List, and the information messages to the maker's log. Each holds the
// heartbeat from its start to its end, runs its task on the service's runner
// and waits for it, then does what the task's end asks on the main thread.
//
//   CheckWebUpdates(online);     // the heartbeat, Task > Check for Web Updates
//   ServiceListCommand(online);  // Task > Service List, the service-list verb
#pragma once

#include "base/VxCalendar.h"
#include "session/seams/VxNeighbourServices.h"

#include <string>
#include <vector>

class TPVxStatusDialog;
class TVxOnlineService;

// True when the list's web updates were asked for.
bool CheckWebUpdates(TVxOnlineService& service);
// The offer of waiting web updates; true when they were fetched.
bool FetchWebUpdates(TVxOnlineService& service);
bool ClaimWebUpdates(TVxOnlineService& service);

// "log-files-<ISO time, every ':' as '.'>.txt.bz2".
std::string LogFilesArchiveName(TDateTime when);
// The files of the folder (not of its subfolders) the archive holds, in the
// order of their masks.
std::vector<std::string> CollectLogFiles(const std::string& folder);
// Send Log Files to Vextorial (also after a failed servicing); true when
// the archive was sent.
bool SendLogFiles(TVxOnlineService& service);
// The Help menu's command: the same, and a sending that failed says so,
// with the reason the sending gave.
bool SendLogFilesCommand(TVxOnlineService& service);
// One file to the maker; a log-files archive is deleted when the sending ends.
bool SendFileToService(TVxOnlineService& service, const std::string& file);

// Task > Service List; true when the servicing succeeded.
bool ServiceListCommand(TVxOnlineService& service);

// The servicing of the close of issue: the automatic pruning before it
// (true when it succeeded or there is no window to prune), and the
// list-service task on the close's backup, shown modally in `dialog` (the
// close dialog's own) while the no-list panel is hidden.
bool PruneBeforeServicing(TVxOnlineService& service);
TListServicing ServiceListBeforeClose(TVxOnlineService& service, const std::string& backupFile,
                                      TPVxStatusDialog& dialog);

// One line into the maker's service log, waited for in its own modal
// dialog; false when the user cancelled it.
bool SendInfoLog(TVxOnlineService& service, const std::string& text);
