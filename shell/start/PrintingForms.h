// The printing front end's data module and forms, registered for start-up,
// with the main window's printer hooks and the report service's printer
// operations.
#pragma once

class TVxApplication;

void RegisterPrintingForms(TVxApplication& app);
