// The electronic documentation of this build, registered for start-up: the
// eDoc dialog, the PostalOne! account dialog behind PostalOne! > Configure
// PostalOne! Account..., the connection test behind PostalOne! > Test
// Connection to PostalOne!, and the service the main window, the list
// opening, the close of issue and the edoc-test verb reach
// (NeighbourServices().eDoc).
#pragma once

#include <memory>

class TPdgPrintReports;
class TVxApplication;

void RegisterEDocForms(TVxApplication& app);

// The eDoc side of the Reports dialog (its Mailings page, Send to USPS...
// and Cancel Sending..., and the edoc-submit and edoc-cancel verbs); made
// with the dialog, gone with it.
std::shared_ptr<void> InstallPrintReportsEDoc(TPdgPrintReports& dialog);
