// TPdgCloseIssue: the close-issue dialog, one form that closes one issue of
// the open list. RunCloseIssue has its driver (TCloseIssueDriver) prepare
// the close (the settings snapshot, the next issue from the schedule, the
// weights and expirations), shows what it found and asks the user; Close
// Issue writes the user's choices into the driver's run and hands the
// action to the driver, whose progress the dialog shows. Headless
// (SkipPrompts) the driver runs the whole close on its own.
//
// Its parts live in several files: the dialog, its preparation and its
// actions here and in TPdgCloseIssue.cpp, the issue dates and expirations
// in TPdgCloseIssueDates.cpp, the user's choices in TPdgCloseIssueChoices.cpp.
#pragma once

#include "closeissue/run/CloseIssueValues.h"
#include "closeissue/run/TCloseIssueDriver.h"
#include "foundation/forms/VxDialog.h"
#include "session/seams/VxLogSink.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TPdmList;

class TPdgCloseIssue : public TPVxDialog {
    // Declared first: the properties below are its own.
    TCloseIssueDriver driver_;

public:
    explicit TPdgCloseIssue(QWidget* parent = nullptr);
    ~TPdgCloseIssue() override;
    // Every dialog made in this process, so a test can tell a road that
    // made none.
    static int MadeCount();

    // The driver of the close and the run the steps read and write.
    TCloseIssueDriver& Driver() { return driver_; }
    TCloseRun& Run() { return driver_.Run(); }

    // ---- properties the main window sets and reads (the driver's own) ----
    TVxLogSink& Logger = driver_.Run().Logger;
    bool& SkipPrompts = driver_.Run().SkipPrompts;
    bool& ForceService = driver_.ForceService;
    bool& SpecialFix = driver_.SpecialFix;
    bool IssueClosed() const { return driver_.IssueClosed(); }
    bool ServiceFailed() const { return driver_.ServiceFailed(); }
    // The list the dialog closes; the program's dmList unless a test sets one.
    TPdmList*& List = driver_.Run().List;
    std::function<bool(const std::string&)>& HasTaskPlugin = driver_.HasTaskPlugin;
    std::function<void(const std::string&)>& RunTaskPlugin = driver_.RunTaskPlugin;
    std::function<std::string(const std::string& reportID)>& ArchiveReportType = driver_.ArchiveReportType;

    // ---- the dialog ----
    bool RunCloseIssue();
    void FormCreate() override;
    void FormShow();
    void FormClose() override;
    void actCloseIssueExecute();
    void actCancelExecute();
    // The support actions, shown in the support run modes only: the undo
    // of the closes after the date typed into ed_rcid and the special
    // income check (see TCloseIssueDriver.h).
    void actUndoCloseIssueExecute();
    void UndoCloseIssue();
    void actSpecialFixExecute();
    int RunState() const { return driver_.RunState(); }

    // ---- issue dates ----
    void SetUpIssue();
    void LoadLastCopyWeights(bool periodical, bool marketing);

    // ---- the draw-adjustment edits ----
    void PVxDBTextEdit1Exit();
    void PVxDBTextEdit2Exit();

    // ---- controls (the system's names) ----
    QAction* actCloseIssue = nullptr;
    QAction* actCancel = nullptr;
    QAction* actServiceList = nullptr;
    QAction* actUndoCloseIssue = nullptr;
    QAction* actSpecialFix = nullptr;
    QWidget* pnlSupport = nullptr;  // "RCID:", ed_rcid, bbtn_uci, bbtn_fi
    QLineEdit* ed_rcid = nullptr;
    QPushButton* bbtn_uci = nullptr;
    QPushButton* bbtn_fi = nullptr;
    QLabel* lblPublicationType = nullptr;
    QLabel* lblCloseIssueDate = nullptr;
    QLabel* lblMailingDate = nullptr;
    QDateEdit* edCloseIssueDate = nullptr;
    QDateEdit* edMailingDate = nullptr;
    QCheckBox* cbNewspaper = nullptr;
    QCheckBox* cbShopper = nullptr;
    QGroupBox* gbPM = nullptr;
    QLineEdit* Edit7 = nullptr;
    QGroupBox* gbSM = nullptr;
    QLabel* Label8 = nullptr;
    QLineEdit* Edit5 = nullptr;
    QLabel* Label6 = nullptr;
    QComboBox* DBLookupComboBox1 = nullptr;
    QLineEdit* teEdition = nullptr;
    QGroupBox* gbDrawAmounts = nullptr;
    QRadioButton* rbIncrease = nullptr;
    QRadioButton* rbDecrease = nullptr;
    QRadioButton* rbUnchanged = nullptr;
    QLineEdit* PVxDBTextEdit1 = nullptr;
    QLineEdit* PVxDBTextEdit2 = nullptr;
    QCheckBox* cbCSExp = nullptr;
    QCheckBox* cbNSExp = nullptr;
    QCheckBox* cbSSExp = nullptr;
    QCheckBox* cbCmpSExp = nullptr;
    QCheckBox* cbRqstrSExp = nullptr;
    QDateEdit* ed_csed = nullptr;
    QDateEdit* ed_nssd = nullptr;
    QDateEdit* ed_SSED = nullptr;
    QDateEdit* ed_CmpSED = nullptr;
    QDateEdit* ed_RqstrSED = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QLabel* imgServiceList = nullptr;
    QLabel* lblServiceListTip = nullptr;
    QPushButton* btnCloseIssue = nullptr;

    // The user's choices into the driver and its run (TPdgCloseIssueChoices.cpp,
    // with the choices of what to close): the draw adjustment, the weights,
    // the expirations, which weight groups the issue offered, what the
    // Close Issue action reads (ReadActionChoices).
    void ReadDrawAdjustment();
    void ReadRunChoices();
    void ReadActionChoices();
    void cbNewspaperClick();
    void cbShopperClick();
    void EnableOrDisableStandardMailGroup();
    void rbIncreaseClick();
    void rbDecreaseClick();
    void rbUnchangedClick();
    void EnableDrawAdjustEdits(bool enabled);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls();
    void ShowServiceAge();
    // "Service list before closing" as the driver offers it.
    void ShowServiceChoice();
    // What the driver's SetUpIssue found: the dates, weights and expirations.
    void ShowIssue();
    void ShowExpirations();
    // What the dialog shows beside its questions, handed to the driver.
    void HookDriver();
};

// The one process-wide dialog, made by the service on first use.
extern TPdgCloseIssue* dgCloseIssue;
