// The electronic documentation of this build, registered for start-up: the
// eDoc dialog, the PostalOne! account dialog behind PostalOne! > Configure
// PostalOne! Account..., the connection test behind PostalOne! > Test
// Connection to PostalOne!, the two Full-Service set-up wizards of the
// PostalOne! menu, the PS Form 3526 dialog the Form 3526 report shows
// first, and the service the main window, the list
// opening, the close of issue and the edoc-test verb reach
// (NeighbourServices().eDoc).
#pragma once

#include <memory>

class TPdgPrintReports;
class TVxApplication;
class TpdgMXEP;

void RegisterEDocForms(TVxApplication& app);

// The eDoc side of the Reports dialog (its Mailings page, Send to USPS...
// and Cancel Sending..., and the edoc-submit and edoc-cancel verbs); made
// with the dialog, gone with it.
std::shared_ptr<void> InstallPrintReportsEDoc(TPdgPrintReports& dialog);

// Test > Test ability to run Java eDoc program (a list is open): the eDoc
// dialog, with the communicator settings of the list, shown while the
// communicator is started, asked for "help" and shut down; it may close
// again afterwards, however the test ended.
void TestEDocCommunicator(TpdgMXEP& session);
