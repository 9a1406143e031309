// The main window's commands that hand a list or a backup to the maker's
// service, or take one back: Send List to Vextorial, Send Last AutoBackup
// to Vextorial and Restore List from Vextorial. Each pauses the heartbeat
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

// The local automatic backup Send Last AutoBackup offers: the last backup
// made of the open list, else the newest of every kind; empty when none.
std::string LastAutoBackupOfList();
