// TCloseIssueDriver: a close of issue from its preparation to its one
// commit, with no window. Prepare loads the close's settings and finds the
// next issue (dates, weights, expirations, servicing offered); CloseIssue
// checks the list and the entries and asks its questions, then holds the
// list to itself (TListHold: another program's opening is refused with a
// message that names the close) from its count of the other programs
// connected, again under the hold, to its commit, backs the list up (beside
// the close's steps; first when the list is serviced, which services the
// backup), services it when chosen and runs the close's steps
// (CloseIssueRun) in the list's one transaction: the rows and the List.
// keys of a run are committed together at its end, or rolled back. While
// the questions wait, and once the close does not run, no one is refused.
// RunCloseIssue is the whole road of a run no one watches (the close-issue
// and special-fix verbs).
//
// The Close Issue dialog asks its questions before a close and writes the
// user's choices into the driver and its run; what it shows beside them
// (the early-close question, the saturation errors, the progress window,
// the servicing's window) it hands in through the hooks below. Headless a
// question is not asked and its text is logged.
//
// The run state is the driver's result: 0 running, 1 committed, 2 cancelled
// or failed.
#pragma once

#include "closeissue/run/CloseIssueValues.h"
#include "closeissue/run/TCloseRun.h"
#include "session/seams/VxNeighbourServices.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class IVxStatusProgress;
namespace closeissue {
class TCloseBackup;
}

// A date picker of the expirations as the driver offers it: its bounds and
// the date it shows.
struct TExpirationOffer {
    bool enabled = false;
    TDateTime minimum = 0;
    TDateTime maximum = 0;
    TDateTime shown = 0;
};

// "Service list before closing" as the close offers it: checked unless a
// support run mode does not force it; unchecked and disabled, with the
// reason, where no online service can be reached.
struct TServiceOffer {
    bool checked = false;
    bool enabled = true;
    std::string why;
};

class TCloseIssueDriver {
public:
    TCloseIssueDriver();
    ~TCloseIssueDriver();
    TCloseIssueDriver(const TCloseIssueDriver&) = delete;
    TCloseIssueDriver& operator=(const TCloseIssueDriver&) = delete;

    // The run the steps read and write.
    TCloseRun& Run() { return run_; }
    const TCloseRun& Run() const { return run_; }
    int RunState() const { return run_.RunState(); }

    // ---- what the caller sets ----
    bool ForceService = false;
    bool SpecialFix = false;
    // The undo goes on over closes made before the list kept what a close
    // wrote without asking (it still logs that their later work is lost);
    // unset, it asks, and no one to answer means no.
    bool UndoOlderCloses = false;
    // The Task menu's plug-ins (none when unset).
    std::function<bool(const std::string&)> HasTaskPlugin;
    std::function<void(const std::string&)> RunTaskPlugin;
    // The report type under which the sort archived a report of the catalog
    // ("ZX" Periodicals, "ZY" Marketing Mail postage information); unset or
    // empty: no archived weights, the weights keep their defaults.
    std::function<std::string(const std::string& reportID)> ArchiveReportType;
    // The run's progress window; unset: the program's progress window when
    // the program has its windows (NewStatusProgress).
    std::function<std::unique_ptr<IVxStatusProgress>()> MakeProgress;
    // The online service's servicing of the close's backup, shown while it
    // runs; unset: the servicing does not succeed and the close stops.
    std::function<TListServicing(const std::string& backupFile)> ServiceBackup;
    // The shopper routes that are not saturated, shown to the user; true
    // goes on. Unset or headless: logged, and the close goes on.
    std::function<bool(const std::vector<std::string>& routes, bool allowOverride)> AskSaturation;

    // ---- the user's choices (the dialog writes them; Prepare sets the defaults) ----
    bool ServiceList = false;
    // The single-copy weights as typed (the Marketing Mail one a 2ft tray
    // count when MarketingTrays).
    std::string PeriodicalWeightText;
    std::string MarketingWeightText;
    bool MarketingTrays = false;
    // Frequency "O": which of the newspaper and the shopper close, on what
    // close and mailing dates.
    bool CloseNewspaper = false;
    bool CloseShopper = false;
    bool ShopperChecked = false;
    TDateTime PickedCloseDate = 0;
    TDateTime PickedMailingDate = 0;

    // ---- what Prepare found ----
    // Current, new, sample, complimentary, requester (as TCloseRun::Expirations).
    TExpirationOffer ExpirationOffers[5];
    TServiceOffer ServiceOffer;
    // "Newspaper", "Shopper" or both, of the issue the schedule gives.
    std::string IssuePublicationType;
    bool NewspaperOffered() const;
    bool ShopperOffered() const;
    // A newspaper issue is to close before the one closed last was published.
    bool ClosesEarly() const;
    bool IssueClosed() const { return issueClosed_; }
    bool ServiceFailed() const { return serviceFailed_; }
    const std::string& ListPath() const { return listPath_; }
    std::string UserName() const;
    std::string MachineID() const;

    // ---- the road ----
    // A whole run with no one in front of it: prepare, then the special
    // fix or the close; true when it prepared (its outcome: IssueClosed).
    bool RunCloseIssue();
    // Readies a close of the next issue; ends with the defaults of the
    // user's choices.
    void Prepare();
    // After a run or a dialog: the list transaction and the process-wide
    // dates as outside a close.
    void Finish();
    // The Close Issue action; false when it stopped where the user may
    // try again at once (the state stays 0, Close Issue is offered again).
    bool CloseIssue();
    void Cancel();
    void CancelByUser();
    // The message of a cancelled or failed close: what happened and what of it was kept.
    std::string ClosingMessage() const;
    bool UserCancelled() const { return userCancelled_; }
    bool RunCancelled() const { return runCancelled_; }
    bool CommittedBeforeAPlugin() const { return !committedBefore_.empty(); }

    // ---- steps the dialog and the tests reach ----
    bool ReadyToClose(bool show, bool checkService);
    // Names of the list's 8125 entry points that have no entry ZIP Code.
    std::vector<std::string> DropShipmentsWithoutZip() const;
    bool CloseIssueRun();
    void WriteCloseHistory(bool newspaper, bool periodical, bool shopper, TDateTime date);
    void RunListTaskPlugin(const std::string& key);
    bool IsNewIncomeMonth();
    void LoadIssueDates();
    // The issue the schedule gives after `base` (none for frequency "O").
    closeissue::TNextIssue NextIssue(TDateTime base) const;
    void SetUpIssue();
    // The single-copy weights as typed, into the run.
    void ReadWeights();
    // The single-copy weight the last sort of its class archived; empty: none.
    std::string LastPeriodicalWeight();
    std::string LastMarketingWeight(bool trays);
    void SaveIssueDates();
    void CancelRun();
    void LoadCloseSettings(bool copyToRollback);
    // Empties every key LoadCloseSettings copied for a roll-back: a run that
    // ends well leaves none, or the next opening of the list takes them back.
    void ClearRollbackKeys();
    void CloseRunDatasets();
    void PostStopRestartPayment();
    void AddStartStopMemo(const std::string& memoText, int recordPart, int route, bool useAltAddress, bool useIssueDate);
    // The support actions: the undo of the closes after `resetDate`
    // ("mm/dd/yyyy", the day of a close; run state 1 committed, 2 cancelled
    // or failed with nothing kept, 0 when it did not begin or changed
    // nothing: a bad date, a day on which no close was made, closes made
    // before the list kept what they wrote that the undo was not to go on
    // over, a subscriber another user holds) and the income check of
    // 10/01/2013 against 11/01/2013 (changes nothing).
    void UndoCloseIssue(const std::string& resetDate);
    void SpecialFixCheck();

private:
    TCloseRun run_;

    void ShowBox(const std::string& text, int type, unsigned buttons);
    // Before an undo: whether a close was made on the reset date (none: told,
    // false), and whether to go on over the undone closes made before the
    // list kept what a close wrote (none: true).
    bool IsACloseDate(TDateTime reset);
    bool GoOnWithOlderCloses(TDateTime reset);
    int Ask(const std::string& text, int type, unsigned buttons);
    void LoadFirstSerials();
    TServiceOffer ServiceOfferOf(bool support) const;
    // The single-copy weight of a postal information report the sort archived.
    std::string LastPostageLine(const std::string& reportID);
    // Checks of the Close Issue action (TCloseIssueDriverChecks.cpp); false ends it.
    // Another program is connected to the list: told, true.
    bool OtherUsersConnected();
    void TellOtherUsersConnected();
    bool TakeEntries();
    bool CheckPostalTableDates();
    bool CheckEntries();
    bool CheckMailerIDs();
    bool CheckSaturation();
    bool CheckEDoc();
    bool AskHeavyFlats();
    bool BackUpAndClose();
    // The backup before a serviced close: the servicing services it, so it
    // is made first; false when it failed.
    bool BackUpFirst();
    // Waits for the backup made beside the run (none: nothing to wait
    // for); a failed backup fails the run, which then commits nothing.
    void AwaitBackup();
    // The servicing of the list before the close (TCloseIssueDriverServicing.cpp):
    // the names it sends checked before anything connects (refused: told,
    // false), its start before the backup, then the servicing on the backup.
    bool ServicingNamesSendable();
    bool PrepareServicing();
    void ServiceBeforeClose();
    // Logs the line and, when the close services the list, sends it to the
    // maker's information log; false when the user cancelled the sending.
    bool LogAndSend(const std::string& text);
    // Run steps (TCloseIssueDriverRun.cpp).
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
    void ShowRunProgress(const std::string& task, int maximum);
    void EndRunProgress();

    std::string committedBefore_;  // the plug-in before which the run last committed
    bool userCancelled_ = false;
    bool runCancelled_ = false;
    bool issueClosed_ = false;
    bool serviceFailed_ = false;
    bool serviceSucceeded_ = false;  // the servicing of this close ran and succeeded
    bool periodicalAutomationAllowed_ = true;
    bool marketingAutomationAllowed_ = true;
    bool closedNewspaper_ = false;  // the previous run's kinds, read by LoadIssueDates
    bool closedShopper_ = false;
    bool expirationProblem_ = false;
    std::string listPath_;
    std::string workFolder_;
    TDateTime previousIssueDates_[2] = {0, 0};
    std::unique_ptr<IVxStatusProgress> progress_;
    std::unique_ptr<closeissue::TCloseBackup> backup_;  // the close's backup, made beside its steps
};
