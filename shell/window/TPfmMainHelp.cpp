// The main window's commands of the list export, the program download and
// the Help menu's contact and about dialogs.
#include "shell/window/TPfmMain.h"

#include "foundation/system/TvxLogger.h"
#include "session/list/TPdmUser.h"
#include "shell/dialogs/TPdgAbout.h"
#include "shell/dialogs/TPdgContactVextorial.h"
#include "shell/start/VxCommandLine.h"

#include <QAction>

void TPfmMain::actExportAsCSVExecute()
{
    Log(llInfo, "User " + UserName() + " chose File > Export List as CSV File");
    if (!ExportList) return ReportNotAvailable("Export List to CSV File", "The subscriber finder");
    THeartbeatPause<TPfmMain> pause(*this);
    ExportList(true);
}

void TPfmMain::actExportListExecute()
{
    Log(llInfo, "User " + UserName() + " chose File > Export List to Excel");
    if (!ExportList) return ReportNotAvailable("Export List to Excel", "The subscriber finder");
    THeartbeatPause<TPfmMain> pause(*this);
    ExportList(false);
}

void TPfmMain::actDownloadUpdateExecute()
{
    Log(llInfo, "User " + UserName() + " chose Tools > Download Program Update");
    if (!DownloadUpdate) return ReportNotAvailable("Download Program Update", "The online service");
    // The window is not closed in the middle of a download.
    THeartbeatPause<TPfmMain> pause(*this);
    DownloadUpdate();
}

void TPfmMain::actPreReleaseDownloadExecute()
{
    Log(llInfo, "User " + UserName() + " chose Tools > Download a Pre-Release Version of Roriravidev");
    if (!PreReleaseDownload) return ReportNotAvailable("Download Pre-release Version", "The online service");
    THeartbeatPause<TPfmMain> pause(*this);
    PreReleaseDownload();
}

void TPfmMain::actContactVextorialExecute()
{
    Log(llInfo, "User " + UserName() + " chose Help > Contact Vextorial");
    if (!dgContactVextorial) return ReportNotAvailable("Contact Vextorial", "The contact dialog");
    THeartbeatPause<TPfmMain> pause(*this);
    dgContactVextorial->OpenOnDesktop = [this](const std::string& address) { OpenOnDesktop(address); };
    dgContactVextorial->Execute();
}

void TPfmMain::actKnowledgeBaseExecute()
{
    Log(llInfo, "User " + UserName() + " chose Help > Knowledge Base");
    OpenOnDesktop(TPdgContactVextorial::kKnowledgeBase);
}

void TPfmMain::actRemoteSupportExecute()
{
    Log(llInfo, "User " + UserName() + " chose Help > Remote Support");
    OpenOnDesktop(kRemoteSupportAddress);
}

void TPfmMain::actHelpAboutExecute()
{
    if (!dgAbout) return ReportNotAvailable("About", "The about dialog");
    THeartbeatPause<TPfmMain> pause(*this);
    dgAbout->Logger = logger_.get();
    dgAbout->OpenOnDesktop = [this](const std::string& address) { OpenOnDesktop(address); };
    dgAbout->Execute();
}
