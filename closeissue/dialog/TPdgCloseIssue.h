// TPdgCloseIssue: the close-issue dialog, one process-wide form that closes
// one issue of the open list. RunCloseIssue prepares it (the settings
// snapshot, the next issue from the schedule, the weights and expirations)
// and shows it, or, headless (SkipPrompts), runs the Close Issue action at
// once. The action checks the list and the entries, backs the list up and
// runs the close (CloseIssueRun) in the list's one transaction: the rows and
// the List. keys of a run are committed together at its end, or rolled back.
//
// The run state is the dialog's modal result: 0 running, 1 committed, 2
// cancelled or failed. Every step tests it and may set 2.
//
// Its parts live in several files: the dialog and its checks here and in
// TPdgCloseIssue.cpp, the action in TPdgCloseIssueAction.cpp, the run in
// TPdgCloseIssueRun.cpp, the issue dates in TPdgCloseIssueDates.cpp and the
// settings and row builders in TPdgCloseIssueSettings.cpp.
#pragma once

#include "closeissue/run/CloseIssueRules.h"
#include "closeissue/run/TCloseIssueCache.h"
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
class TRunKeyWriter;
class TVxFBTransactionHold;

// Process-wide values of the close that other parts read while it runs.
namespace closeissue {
extern TDateTime CurrentIssueDate;   // 01/01/0001 outside a close
extern TDateTime PreviousCloseDate;
extern std::string NewspaperCloseDate;  // "mm/dd/yyyy", empty: not closed in this run
extern std::string ShopperCloseDate;
extern std::string MailingDate;
extern TDateTime LastIncomeDate;
// Expiration dates of the renewal step: current, new, sample, complimentary, requester.
extern TDateTime ExpirationDates[5];
}  // namespace closeissue

class TPdgCloseIssue : public TPVxDialog {
public:
    explicit TPdgCloseIssue(QWidget* parent = nullptr);
    ~TPdgCloseIssue() override;

    // ---- properties the main window sets and reads ----
    TVxLogSink Logger;
    bool SkipPrompts = false;
    bool ForceService = false;
    bool SpecialFix = false;
    bool IssueClosed() const { return issueClosed_; }
    bool ServiceFailed() const { return serviceFailed_; }
    // The list the dialog closes; the program's dmList unless a test sets one.
    TPdmList* List = nullptr;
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
    int RunState() const { return runState_; }
    void SetRunState(int state) { runState_ = state; }

    void LogDebug(const std::string& text);
    void LogError(const std::string& text);
    void LogInfo(const std::string& text);
    void LogWarning(const std::string& text);

    // ---- the run ----
    bool CloseIssueRun();
    void WriteCloseHistory(bool newspaper, bool periodical, bool shopper, TDateTime date);
    void RunListTaskPlugin(const std::string& key);
    bool IsNewIncomeMonth();
    int FindAuditLine(const std::string& key) { return closeissue::FindAuditLine(auditLines_, key); }
    int FindForm3526Line(const std::string& key) { return closeissue::FindForm3526Line(form3526Lines_, key); }
    std::vector<std::string>& AuditLines() { return auditLines_; }
    std::vector<std::string>& Form3526Lines() { return form3526Lines_; }
    TPVxStatusDialog* RunProgress() const { return progress_.get(); }
    // The List. keys of the run, stored in its transaction.
    TRunKeyWriter& RunKeys();
    // False, with the run failed and the step named, when a slot is empty.
    bool StepFilled(const std::string& step, bool filled);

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

    TCloseIssueCache& Cache() { return cache_; }
    TDateTime CloseDate() const { return closeDate_; }
    void SetCloseDate(TDateTime date) { closeDate_ = date; }
    const std::string& IssueWeekdayName() const { return issueWeekdayName_; }
    bool NewspaperIssueIsNewer() const { return newspaperIsNewer_; }
    bool ShopperIssueIsNewer() const { return shopperIsNewer_; }
    // Set by the run before the carrier steps (a test sets them itself).
    void SetIssueIsNewer(bool newspaper, bool shopper)
    {
        newspaperIsNewer_ = newspaper;
        shopperIsNewer_ = shopper;
    }
    // The weekday of the issue the close found ("Mon" ... "Sun").
    const std::string& NextIssueWeekdayName() const { return nextIssueWeekdayName_; }
    void SetNextIssueWeekdayName(const std::string& name) { nextIssueWeekdayName_ = name; }
    std::int64_t NextSerialNumbers[6] = {-1, -1, -1, -1, -1, -1};
    const std::string& LastClosingMessage() const { return lastClosingMessage_; }
    void SetLastClosingMessage(const std::string& text) { lastClosingMessage_ = text; }
    // The month the earned-income step calculates ("mm/dd/yyyy"), from the
    // last income date to a month later; read by the CloseIssueIncome slot.
    std::string IncomeFromText;
    std::string IncomeThroughText;
    bool IncomeNewMonth = false;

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

    // The draw adjustment the run reads: -1 decrease, 0 unchanged, 1 increase
    // (TPdgCloseIssueChoices.cpp, with the choices of what to close).
    int DrawDirection = 0;
    int DrawPercent = 0;
    int DrawPieces = 0;
    void ReadDrawAdjustment();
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
    void Information(const std::string& text);
    void WriteAuditRows();
    void WriteForm3526Rows();
    void EarnedIncomeStep(int& stepCount);
    void EndRunReport();
    void CommitRetaining(const std::string& before);
    // The run's hold on the list transaction, from its first step to its
    // one commit (SaveIssueDates) or rollback (CancelRun).
    std::unique_ptr<TVxFBTransactionHold> runHold_;
    void EndRunHold(bool commit);
    std::string committedBefore_;  // the plug-in before which the run last committed
    std::string failureReason_;    // why the run failed, for the closing message
    // The message of a cancelled or failed close: what happened and what of it was kept.
    std::string ClosingMessage() const;

    TCloseIssueCache cache_;
    int runState_ = 0;
    bool userCancelled_ = false;
    bool runCancelled_ = false;
    bool issueClosed_ = false;
    bool serviceFailed_ = false;
    bool serviceSucceeded_ = false;  // the servicing of this close ran and succeeded
    bool periodicalAutomationAllowed_ = true;
    bool marketingAutomationAllowed_ = true;
    bool closedNewspaper_ = false;  // the previous run's kinds, read by LoadIssueDates
    bool closedShopper_ = false;
    bool newspaperIsNewer_ = false;
    bool shopperIsNewer_ = false;
    bool proceed_ = true;
    std::string listPath_;
    std::string lastClosingMessage_;
    std::string workFolder_;
    TDateTime closeDate_ = 0;
    TDateTime previousIssueDates_[2] = {0, 0};
    std::string issueWeekdayName_;
    std::string nextIssueWeekdayName_;
    std::vector<std::string> auditLines_;
    std::vector<std::string> form3526Lines_;
    std::unique_ptr<TPVxStatusDialog> progress_;
    std::unique_ptr<TRunKeyWriter> runKeys_;
    bool expirationProblem_ = false;
};

// The one process-wide dialog, made by the service at start-up.
extern TPdgCloseIssue* dgCloseIssue;
