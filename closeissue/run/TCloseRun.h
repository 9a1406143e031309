// TCloseRun: one close of an issue as its steps see it, with no window. It
// holds what the steps share: the list, the settings snapshot, the issue's
// dates and the user's choices (weights, expirations, draw adjustment), the
// log and progress sinks, the run state (the cancel), the hold on the list's
// transaction, the List. keys the run writes in it and the audit and Form
// 3526 lines its counts gather. The close's driver (TCloseIssueDriver) owns
// one; the Close Issue dialog fills it from what the user chose and shows
// its progress; a step reads and writes only its run.
//
// The run state: 0 running, 1 committed, 2 cancelled or failed. Every step
// tests it and may set 2.
#pragma once

#include "base/VxCalendar.h"
#include "closeissue/run/CloseIssueRules.h"
#include "closeissue/run/CloseIssueValues.h"
#include "closeissue/run/TCloseIssueCache.h"
#include "closeissue/sortinput/THeldSubscriberValues.h"
#include "session/seams/VxLogSink.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class IVxStatusProgress;
class QWidget;
class TPdmList;
class TRunKeyWriter;
class TVxFBTransactionHold;

// One "Expire ... through" choice of the renewal step.
struct TExpirationChoice {
    bool checked = false;
    TDateTime through = 0;
};

class TCloseRun {
public:
    TCloseRun();
    ~TCloseRun();
    TCloseRun(const TCloseRun&) = delete;
    TCloseRun& operator=(const TCloseRun&) = delete;

    // ---- what the run works on and reports to ----
    TPdmList* List = nullptr;
    TVxLogSink Logger;
    // No one in front of the run: questions are not asked, their texts logged.
    bool SkipPrompts = false;
    // The window a step's question is shown over; none headless.
    QWidget* Owner = nullptr;
    // The run's progress; none: nothing shown.
    IVxStatusProgress* RunProgress() const { return progress_; }
    void SetRunProgress(IVxStatusProgress* progress) { progress_ = progress; }
    // Reads the settings snapshot again (after a step changed the list's keys).
    std::function<void()> ReloadSettings;

    void LogDebug(const std::string& text);
    void LogError(const std::string& text);
    void LogInfo(const std::string& text);
    void LogWarning(const std::string& text);
    // An information line under the progress's current step, when shown.
    void Information(const std::string& text);

    int RunState() const { return runState_; }
    void SetRunState(int state) { runState_ = state; }
    // False, with the run failed and the step named, when a slot is empty.
    bool StepFilled(const std::string& step, bool filled);
    const std::string& FailureReason() const { return failureReason_; }
    void SetFailureReason(const std::string& text) { failureReason_ = text; }

    // ---- the issue ----
    TCloseIssueCache& Cache() { return cache_; }
    const TCloseIssueCache& Cache() const { return cache_; }
    TDateTime CloseDate() const { return closeDate_; }
    void SetCloseDate(TDateTime date) { closeDate_ = date; }
    const std::string& IssueWeekdayName() const { return issueWeekdayName_; }
    void SetIssueWeekdayName(const std::string& name) { issueWeekdayName_ = name; }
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
    // The run's last-close snapshot is taken (see WriteCloseSnapshots).
    bool SnapshotsWritten = false;
    // The keys of the snapshot rows the run took are above this one; -1
    // before it took them (see KeepWhatTheCloseWrote).
    std::int64_t SnapshotKeysAfter = -1;
    // The keys of the payments the run files are above this one (see
    // KeepWhatTheCloseWrote).
    std::int64_t PaymentKeysAfter = -1;
    // What the address close set (last-close copies, ended stops) and the
    // sort marks and in-county flags the sort runs gave, written after the
    // last run when HoldsSubscriberValues (see THeldSubscriberValues.h);
    // otherwise the address close writes its values as it ends.
    THeldSubscriberValues HeldValues;
    bool HoldsSubscriberValues = false;

    // ---- what the user chose ----
    // Weight of a single copy (lbs.) of the Periodicals sort and of the
    // Marketing Mail sort (its 2ft tray count when it sorts into trays).
    double PeriodicalCopyWeight = 0;
    double MarketingCopyWeight = 0;
    // Current, new, sample, complimentary, requester.
    std::array<TExpirationChoice, 5> Expirations {};
    // The draw adjustment: -1 decrease, 0 unchanged, 1 increase.
    int DrawDirection = 0;
    int DrawPercent = 0;
    int DrawPieces = 0;
    // Which weight groups the issue offered and whether it is a newspaper
    // alone: the other reports' choice of report sets.
    bool PeriodicalGroupEnabled = false;
    bool MarketingGroupEnabled = false;
    bool NewspaperOnly = false;

    // ---- what the run gathers ----
    int FindAuditLine(const std::string& key) { return closeissue::FindAuditLine(auditLines_, key); }
    int FindForm3526Line(const std::string& key) { return closeissue::FindForm3526Line(form3526Lines_, key); }
    std::vector<std::string>& AuditLines() { return auditLines_; }
    std::vector<std::string>& Form3526Lines() { return form3526Lines_; }
    // The List. keys of the run, stored in its transaction.
    TRunKeyWriter& RunKeys();
    void DropRunKeys();

    // ---- the list's transaction, held for the run's one commit ----
    void HoldListTransaction();
    bool HoldsListTransaction() const { return hold_ != nullptr; }
    // Commits the work so far and keeps the hold: code outside the run
    // (a task plug-in) must see it.
    void CommitRetaining();
    // Ends the hold with the run's commit, or rolls the run's work back.
    void EndHold(bool commit);
    // After a failure that could not roll back: the hold goes, the
    // transaction stays for its owner to end.
    void DropHold();

private:
    IVxStatusProgress* progress_ = nullptr;
    int runState_ = 0;
    std::string failureReason_;
    TCloseIssueCache cache_;
    TDateTime closeDate_ = 0;
    std::string issueWeekdayName_;
    std::string nextIssueWeekdayName_;
    bool newspaperIsNewer_ = false;
    bool shopperIsNewer_ = false;
    std::string lastClosingMessage_;
    std::vector<std::string> auditLines_;
    std::vector<std::string> form3526Lines_;
    std::unique_ptr<TRunKeyWriter> runKeys_;
    std::unique_ptr<TVxFBTransactionHold> hold_;
};
