// The close-issue service (see TCloseIssueService.h).
#include "closeissue/dialog/TCloseIssueService.h"

#include "closeissue/dialog/TPdgCloseIssue.h"
#include "closeissue/run/TCloseIssueDriver.h"
#include "foundation/forms/VxStatusDialog.h"
#include "session/list/TPdmList.h"
#include "session/seams/TVxStatusDialogProgress.h"
#include "session/seams/VxLogSink.h"
#include "session/seams/VxWindowSeams.h"

#include <QPointer>

namespace {

// The main window owns the dialog and frees it with its other children.
QPointer<TPdgCloseIssue> g_dialog;

// What the main window gives every close: its log and its task plug-ins.
void HookMainWindow(TCloseIssueDriver& driver)
{
    if (!MainWindowWidget()) return;
    if (TvxLogger* logger = MainWindowLogger()) driver.Run().Logger = LogSinkOf(*logger);
    driver.HasTaskPlugin = [](const std::string& name) { return MainWindowHasTaskPlugin(name); };
    driver.RunTaskPlugin = [](const std::string& name) { MainWindowRunTaskPlugin(name); };
}

}  // namespace

void HookCloseWindows(TCloseIssueDriver& driver, QWidget* owner)
{
    driver.MakeProgress = [] {
        std::unique_ptr<IVxStatusProgress> progress = TVxStatusDialogProgress::Create();
        TPVxStatusDialog& dialog = static_cast<TVxStatusDialogProgress&>(*progress).Dialog();
        dialog.SetStatusLine2Visible(true);
        dialog.SetStatusLine3Visible(true);
        return progress;
    };
    driver.ServiceBackup = [&driver, owner](const std::string& backupFile) {
        TPVxStatusDialog status(owner);
        status.SetTask("Servicing list " + driver.Run().List->GetListFileName() + "...");
        status.SetIsCancelled(false);
        if (owner) status.move(owner->geometry().center() - status.rect().center());
        return NeighbourServices().online->ServiceListBeforeClose(backupFile, status);
    };
}

TCloseIssueService::TCloseIssueService() = default;
TCloseIssueService::~TCloseIssueService()
{
    if (NeighbourServices().closeIssue == this) NeighbourServices().closeIssue = nullptr;
}

// Made on first use, under the main window; it lives as long as the window.
TPdgCloseIssue& TCloseIssueService::Dialog() const
{
    if (!g_dialog) {
        g_dialog = new TPdgCloseIssue(MainWindowWidget());
        dgCloseIssue = g_dialog.data();
    }
    HookMainWindow(g_dialog->Driver());
    return *g_dialog;
}

TCloseIssueDriver& TCloseIssueService::Headless()
{
    if (!headless_) {
        headless_ = std::make_unique<TCloseIssueDriver>();
        HookCloseWindows(*headless_, nullptr);
    }
    HookMainWindow(*headless_);
    return *headless_;
}

void TCloseIssueService::SetSkipPrompts(bool value)
{
    skipPrompts_ = value;
}

void TCloseIssueService::SetForceService(bool value)
{
    forceService_ = value;
}

void TCloseIssueService::SetSpecialFix(bool value)
{
    specialFix_ = value;
}

// Headless a close runs on its own driver; the prompts and the special fix
// are asked for one run only, as the dialog forgets them after it.
bool TCloseIssueService::RunCloseIssue()
{
    const bool headless = skipPrompts_;
    const bool specialFix = specialFix_;
    skipPrompts_ = specialFix_ = false;
    if (headless) {
        TCloseIssueDriver& driver = Headless();
        driver.Run().List = nullptr;  // the program's list of the moment
        driver.Run().SkipPrompts = true;
        driver.ForceService = forceService_;
        driver.SpecialFix = specialFix;
        lastHeadless_ = true;
        return driver.RunCloseIssue();
    }
    TPdgCloseIssue& dialog = Dialog();
    dialog.ForceService = forceService_;
    dialog.SpecialFix = specialFix;
    lastHeadless_ = false;
    return dialog.RunCloseIssue();
}

const TCloseIssueDriver* TCloseIssueService::LastDriver() const
{
    if (lastHeadless_) return headless_.get();
    return g_dialog ? &g_dialog->Driver() : nullptr;
}

bool TCloseIssueService::IssueClosed() const
{
    const TCloseIssueDriver* driver = LastDriver();
    return driver && driver->IssueClosed();
}

bool TCloseIssueService::ServiceFailed() const
{
    const TCloseIssueDriver* driver = LastDriver();
    return driver && driver->ServiceFailed();
}

void TCloseIssueService::LoadIssueDates()
{
    TCloseIssueDriver& driver = Headless();
    if (!driver.Run().List) driver.Run().List = dmList;
    driver.LoadIssueDates();
}

bool TCloseIssueService::UndoCloseIssue(const std::string& resetDate, bool goOnOverOlderCloses)
{
    TCloseIssueDriver& driver = Headless();
    driver.Run().List = dmList;
    driver.Run().SkipPrompts = true;
    driver.UndoOlderCloses = goOnOverOlderCloses;
    lastHeadless_ = true;
    driver.UndoCloseIssue(resetDate);
    driver.UndoOlderCloses = false;
    driver.Run().SkipPrompts = false;
    return driver.RunState() == 1;
}

void RegisterCloseIssueService(TCloseIssueService& service)
{
    NeighbourServices().closeIssue = &service;
}
