// The electronic documentation of this build, registered for start-up: the
// eDoc dialog, the PostalOne! account dialog behind PostalOne! > Configure
// PostalOne! Account..., the connection test behind PostalOne! > Test
// Connection to PostalOne!, the two Full-Service set-up wizards of the
// PostalOne! menu, the PS Form 3526 dialog the Form 3526 report shows
// first, and the service the main window, the list
// opening, the close of issue and the edoc-test verb reach
// (NeighbourServices().eDoc).
#pragma once

class TVxApplication;

void RegisterEDocForms(TVxApplication& app);
