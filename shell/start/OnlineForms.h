// The online services of this build, registered for start-up: the service
// object the main window reaches (NeighbourServices().online) with its
// secure-communication runner, and the Print-to-Mail submission dialog
// behind Task > Submit Print to Mail.
#pragma once

class TVxApplication;

void RegisterOnlineForms(TVxApplication& app);
