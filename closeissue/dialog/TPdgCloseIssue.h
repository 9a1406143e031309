// TPdgCloseIssue: the close-issue dialog, one process-wide form that closes
// one issue of the open list. RunCloseIssue prepares it (the settings
// snapshot, the next issue from the schedule, the weights and expirations)
// and shows it, or, headless (SkipPrompts), runs the Close Issue action at
// once. The action checks the list and the entries, backs the list up and
// runs the close (CloseIssueRun) in the list's one transaction: the rows and
// the List. keys of a run are committed together at its end, or rolled back.
//
// What the steps share lives in the dialog's run (TCloseRun): the dialog
// fills it from the user's choices (ReadRunChoices) and hands it to every
// step. The run state is the dialog's modal result: 0 running, 1 committed,
// 2 cancelled or failed.
//
// Its parts live in several files: the dialog and its checks here and in
// TPdgCloseIssue.cpp, the action in TPdgCloseIssueAction.cpp, the run in
// TPdgCloseIssueRun.cpp, the issue dates in TPdgCloseIssueDates.cpp and the
// settings and row builders in TPdgCloseIssueSettings.cpp.
#pragma once

#include "closeissue/run/CloseIssueValues.h"
#include "closeissue/run/TCloseRun.h"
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
class TPVxStatusDialog;
class TVxStatusDialogProgress;


class TPdgCloseIssue : public TPVxDialog {
    // Declared first: the properties below are its own.
    TCloseRun run_;

public:
    explicit TPdgCloseIssue(QWidget* parent = nullptr);
    ~TPdgCloseIssue() override;

    // The run the steps read and write.
    TCloseRun& Run() { return run_; }

    // ---- properties the main window sets and reads (the run's own) ----
    TVxLogSink& Logger = run_.Logger;
    bool& SkipPrompts = run_.SkipPrompts;
    bool ForceService = false;
    bool SpecialFix = false;
    bool IssueClosed() const { return issueClosed_; }
    bool ServiceFailed() const { return serviceFailed_; }
    // The list the dialog closes; the program's dmList unless a test sets one.
    TPdmList*& List = run_.List;
    // The Task menu's plug-ins (the main window's when unset: none).
    std::function<bool(const std::string&)> HasTaskPlugin;
    std::function<void(const std::string&)> RunTaskPlugin;
    // The report type under which the sort archived a report of the catalog
    // ("ZX" Periodicals, "ZY" Marketing Mail postage information); unset or
    // empty: no archived weights, the edits keep their defaults.
    std::function<std::string(const std::string& reportID)> ArchiveReportType;

    // ---- the dialog ----
    bool RunCloseIssue();
    void FormCreate() override;
    void FormShow();
    void FormClose() override;
    bool ReadyToClose(bool show, bool checkService);
    // Names of the list's 8125 entry points that have no entry ZIP Code.
    std::vector<std::string> DropShipmentsWithoutZip() const;
    void actCloseIssueExecute();
    void actCancelExecute();
    void CancelByUser();
    // The support actions (TPdgCloseIssueUndo.cpp), shown in the support run
    // modes only: the undo of the closes after the date typed into ed_rcid
    // (run state 1 committed, 2 cancelled or failed with nothing kept) and
    // the income check of 10/01/2013 against 11/01/2013 (changes nothing).
    void actUndoCloseIssueExecute();
    void UndoCloseIssue();
    void actSpecialFixExecute();
    int RunState() const { return run_.RunState(); }
    void SetRunState(int state) { run_.SetRunState(state); }

    // ---- the run ----
    bool CloseIssueRun();
    void WriteCloseHistory(bool newspaper, bool periodical, bool shopper, TDateTime date);
    void RunListTaskPlugin(const std::string& key);
    bool IsNewIncomeMonth();

    // ---- issue dates ----
    void LoadIssueDates();
    void ShowIssueDates(std::string& newspaperDate, std::string& shopperDate, TDateTime baseDate);
    void SetUpIssue();
    TDateTime SetUpExpirationPicker(QDateEdit* picker, const std::string& frequency, bool& problem,
                                    TDateTime nextIssueDate, TDateTime fallback, TDateTime stored);
    void LoadLastCopyWeights(bool periodical, bool marketing);
    void SaveIssueDates();
    void CancelRun();

    // ---- settings and row builders ----
    void LoadCloseSettings(bool copyToRollback);
    void CloseRunDatasets();
    void PVxDBTextEdit1Exit();
    void PVxDBTextEdit2Exit();
    void PostStopRestartPayment();
    void AddStartStopMemo(const std::string& memoText, int recordPart, int route, bool useAltAddress, bool useIssueDate);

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

    // The user's choices into the run (TPdgCloseIssueChoices.cpp, with the
    // choices of what to close): the draw adjustment, the weights, the
    // expirations and which weight groups the issue offered.
    void ReadDrawAdjustment();
    void ReadRunChoices();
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
    void LoadFirstSerials();
    void ShowServiceAge();
    std::string UserName() const;
    std::string MachineID() const;
    void ShowBox(const std::string& text, int type, unsigned buttons);
    int Ask(const std::string& text, int type, unsigned buttons);
    void FinishRunModal();
    // Action steps (TPdgCloseIssueAction.cpp); false ends the action.
    bool TakeEntries();
    bool CheckPostalTableDates();
    bool CheckEntries();
    bool CheckMailerIDs();
    bool CheckSaturation();
    bool CheckEDoc();
    bool AskHeavyFlats();
    bool BackUpAndClose();
    // The servicing of the list before the close (TPdgCloseIssueService.cpp):
    // its start before the backup, then the servicing on the backup.
    bool PrepareServicing();
    void ServiceBeforeClose();
    // "Service list before closing": checked unless a support run mode
    // does not force it; unchecked and disabled, with the reason, where no
    // online service can be reached.
    void SetUpServiceChoice(bool support);
    // Logs the line and, when the close services the list, sends it to the
    // maker's information log; false when the user cancelled the sending.
    bool LogAndSend(const std::string& text);
    // Run steps (TPdgCloseIssueRun.cpp).
    void ProgressStep(const std::string& text);
    void WriteAuditRows();
    void WriteForm3526Rows();
    void EarnedIncomeStep(int& stepCount);
    void EndRunReport();
    void CommitRetaining(const std::string& before);
    // Ends the run's hold on the list transaction (held from its first step
    // to its one commit in SaveIssueDates or rollback in CancelRun); outside
    // a run (the undo) the list transaction as it is.
    void EndRunHold(bool commit);
    std::string committedBefore_;  // the plug-in before which the run last committed
    // The message of a cancelled or failed close: what happened and what of it was kept.
    std::string ClosingMessage() const;

    bool userCancelled_ = false;
    bool runCancelled_ = false;
    bool issueClosed_ = false;
    bool serviceFailed_ = false;
    bool serviceSucceeded_ = false;  // the servicing of this close ran and succeeded
    bool periodicalAutomationAllowed_ = true;
    bool marketingAutomationAllowed_ = true;
    bool closedNewspaper_ = false;  // the previous run's kinds, read by LoadIssueDates
    bool closedShopper_ = false;
    bool proceed_ = true;
    std::string listPath_;
    std::string workFolder_;
    TDateTime previousIssueDates_[2] = {0, 0};
    // The run's progress window and the run's view of it.
    std::unique_ptr<TPVxStatusDialog> progress_;
    std::unique_ptr<TVxStatusDialogProgress> runProgress_;
    void ShowRunProgress(const std::string& task, int maximum);
    void EndRunProgress();
    bool expirationProblem_ = false;
};

// The one process-wide dialog, made by the service at start-up.
extern TPdgCloseIssue* dgCloseIssue;
