// The subscribers' forms and data modules, registered for start-up, with
// the main window's subscriber service and the CASS lookup's HTTP thread.
#pragma once

class TVxApplication;

void RegisterSubscriberForms(TVxApplication& app);
