// The close-issue service (see TCloseIssueService.h).
#include "closeissue/dialog/TCloseIssueService.h"

#include "closeissue/dialog/TPdgCloseIssue.h"
#include "session/seams/VxLogSink.h"
#include "session/seams/VxWindowSeams.h"

#include <QPointer>

namespace {

// The main window owns the dialog and frees it with its other children.
QPointer<TPdgCloseIssue> g_dialog;

}  // namespace

// Made on first use, under the main window; it lives as long as the window.
TPdgCloseIssue& TCloseIssueService::Dialog() const
{
    if (!g_dialog) {
        g_dialog = new TPdgCloseIssue(MainWindowWidget());
        dgCloseIssue = g_dialog.data();
    }
    TPdgCloseIssue& dialog = *g_dialog;
    if (MainWindowWidget()) {
        if (TvxLogger* logger = MainWindowLogger()) dialog.Logger = LogSinkOf(*logger);
        dialog.HasTaskPlugin = [](const std::string& name) { return MainWindowHasTaskPlugin(name); };
        dialog.RunTaskPlugin = [](const std::string& name) { MainWindowRunTaskPlugin(name); };
    }
    return dialog;
}

void TCloseIssueService::SetSkipPrompts(bool value)
{
    Dialog().SkipPrompts = value;
}

void TCloseIssueService::SetForceService(bool value)
{
    Dialog().ForceService = value;
}

void TCloseIssueService::SetSpecialFix(bool value)
{
    Dialog().SpecialFix = value;
}

bool TCloseIssueService::RunCloseIssue()
{
    return Dialog().RunCloseIssue();
}

bool TCloseIssueService::IssueClosed() const
{
    return Dialog().IssueClosed();
}

bool TCloseIssueService::ServiceFailed() const
{
    return Dialog().ServiceFailed();
}

void TCloseIssueService::LoadIssueDates()
{
    Dialog().LoadIssueDates();
}

void RegisterCloseIssueService()
{
    static TCloseIssueService service;
    NeighbourServices().closeIssue = &service;
}
