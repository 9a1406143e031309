// TutPruneRecords: the worker of record pruning. It runs the rules' delete
// and clean-up statements on the list's main transaction, one rule after
// the other, reporting into a progress dialog that the main thread shows
// modally; the whole run is one transaction, committed at its end or
// rolled back when it is cancelled or a statement fails. At its end the
// worker closes the dialog's modal loop on the main thread.
//
//   auto worker = StartPruneThread(rules, cutoffs, progress, logger, "Prune Records: ", dmList->ibtList);
//   progress.exec();          // ended by the worker
#pragma once

#include "base/VxCalendar.h"
#include "foundation/system/VxThreadUtil.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class TPVxStatusDialog;
class TVxFBTransaction;
class TvxLogger;

// One pruning rule, a row of the program's TLKP_PRUNE.
struct TPruneRule {
    // The last part of "List.Prune.<config>", the months to keep; none for
    // a rule that only cleans up.
    std::optional<std::string> config;
    std::string description;
    // Deletes what is older than the cutoff, given as :Prune.
    std::string expression;
    // Clean-up after the rule; may take :Prune and :Thirty.
    std::optional<std::string> changeLog;
};

// Cutoffs: 0 skips a rule; 1.0 runs only its clean-up.
constexpr TDateTime kPruneSkipped = 0.0;
constexpr TDateTime kPruneCleanUpOnly = 1.0;

class TutPruneRecords {
public:
    TutPruneRecords(std::vector<TPruneRule> rules, std::vector<TDateTime> cutoffs, TPVxStatusDialog& dialog,
                    TvxLogger* logger, TVxFBTransaction& transaction);
    // Waits for the thread.
    ~TutPruneRecords();
    TutPruneRecords(const TutPruneRecords&) = delete;
    TutPruneRecords& operator=(const TutPruneRecords&) = delete;

    void Start();

    TVxThreadString LogPrefix;
    TVxThreadString LastError;
    TVxThreadString LastInfo;
    // Called on the worker after each rule with its index and the progress
    // dialog (watchers of a run).
    std::function<void(int, TPVxStatusDialog&)> AfterRule;
    // The pauses around the run, so the dialog is seen before the work and
    // after it.
    int PauseMs = 500;

private:
    void Execute();
    void RunRules(std::string& currentSql);
    void AddInformation(const std::string& text);
    void LogOnMainThread(const std::string& text);
    void ShowError(const std::string& message, const std::string& sql);
    void EndDialog();
    bool Cancelled() const;

    std::vector<TPruneRule> rules_;
    std::vector<TDateTime> cutoffs_;
    TPVxStatusDialog& dialog_;
    TvxLogger* logger_;
    TVxFBTransaction& transaction_;
    std::thread thread_;
};

// Makes the worker with copies of its inputs, the log prefix set, and
// starts it.
std::unique_ptr<TutPruneRecords> StartPruneThread(const std::vector<TPruneRule>& rules,
                                                  const std::vector<TDateTime>& cutoffs, TPVxStatusDialog& dialog,
                                                  TvxLogger* logger, const std::string& prefix,
                                                  TVxFBTransaction& transaction,
                                                  std::function<void(int, TPVxStatusDialog&)> afterRule = {});
