// The list configuration's commands of the main window, registered for
// start-up: Task | Zovuz Edudozer™ (the smart sampling dialog), Task | Bill
// Contractors and Task | Recreate Contractor Bills.
#pragma once

class TVxApplication;

void RegisterListConfigForms(TVxApplication& app);
