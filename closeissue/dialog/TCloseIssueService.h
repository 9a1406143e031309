// The close of issue as the main window and the verbs reach it, behind
// ICloseIssueService. A close with a user in front of it goes through the
// one process-wide Close Issue dialog; a close no one watches (SkipPrompts:
// the close-issue and special-fix verbs) and the undo-close-issue verb run
// on a driver of its own, and no dialog is made for them.
#pragma once

#include "session/seams/VxNeighbourServices.h"

#include <memory>
#include <string>

class IVxStatusProgress;
class QWidget;
class TCloseIssueDriver;
class TPdgCloseIssue;
class TPdmList;

class TCloseIssueService : public ICloseIssueService {
public:
    TCloseIssueService();
    ~TCloseIssueService() override;

    void SetSkipPrompts(bool value) override;
    void SetForceService(bool value) override;
    void SetSpecialFix(bool value) override;
    bool RunCloseIssue() override;
    bool IssueClosed() const override;
    bool ServiceFailed() const override;
    void LoadIssueDates() override;
    bool UndoCloseIssue(const std::string& resetDate, bool goOnOverOlderCloses) override;

private:
    TPdgCloseIssue& Dialog() const;
    TCloseIssueDriver& Headless();

    bool skipPrompts_ = false;
    bool forceService_ = false;
    bool specialFix_ = false;
    std::unique_ptr<TCloseIssueDriver> headless_;
    // The last close ran headless, else in the dialog.
    bool lastHeadless_ = false;
    // The driver of the last close; none when its dialog is gone.
    const TCloseIssueDriver* LastDriver() const;
};

// Registers `service` as NeighbourServices().closeIssue until it goes. Its
// owner makes it after the application object and lets it go before (a
// close it runs owns windows), never as a static object.
void RegisterCloseIssueService(TCloseIssueService& service);

// What a close shows in its own windows, with or without the dialog: the
// run's progress window, and the servicing of the close's backup in a
// status window over `owner`.
void HookCloseWindows(TCloseIssueDriver& driver, QWidget* owner);
