// The shell's small dialogs and modules, registered for start-up, with the
// main window's export, download, change-log and status-bar hooks.
#pragma once

class TVxApplication;

void RegisterShellForms(TVxApplication& app);

// The change-log viewer for one subscriber (the finder's and the subscriber
// screen's View Change Log).
void ShowChangeLog(int addressId);
