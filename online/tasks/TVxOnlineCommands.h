// The main window's commands that hand a list or a backup to the maker's
// service, or take one back: Send List to Vextorial, Send Last AutoBackup
// to Vextorial, Restore List from Vextorial, and the locked list's Fetch
// and Cancel of the list opening. Each pauses the heartbeat
// (when there is a main window), runs its task on the service's runner and
// waits for it, then reports a task error as the run mode asks.
//
//   SendListToVextorial(online);   // Tools > Send List to Vextorial
#pragma once

#include <string>

class TVxOnlineService;

bool SendListToVextorial(TVxOnlineService& service);
bool SendLastAutoBackup(TVxOnlineService& service);
bool RestoreListFromVextorial(TVxOnlineService& service);
// A locked list: its serviced copy fetched back (`listName`, the list as it
// was opened), or the support request cancelled; true when the task
// neither failed nor was cancelled.
bool FetchListFromVextorial(TVxOnlineService& service, const std::string& listName);
bool CancelListAtVextorial(TVxOnlineService& service, bool verbRunning);

// The local automatic backup Send Last AutoBackup offers: the last backup
// made of the open list, else the newest of every kind; empty when none.
std::string LastAutoBackupOfList();
