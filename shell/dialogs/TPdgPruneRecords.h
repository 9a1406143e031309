// TPdgPruneRecords ("Prune Records"): shows what each pruning rule of the
// program database will do to the open list and when the list was last
// pruned, and on Prune runs the rules through TutPruneRecords behind a
// modal progress dialog. Run automatically (Compact List, list servicing)
// it prepares and prunes without showing itself.
//
//   TPdgPruneRecords dialog(mainWindow);
//   dialog.Automatic = true; dialog.Logger = logger;
//   bool pruned = dialog.Execute();
#pragma once

#include "foundation/forms/VxDialog.h"
#include "shell/dialogs/TutPruneRecords.h"

#include <functional>
#include <string>
#include <vector>

class QAction;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class TvxLogger;

class TPdgPruneRecords : public TPVxDialog {
public:
    explicit TPdgPruneRecords(QWidget* parent = nullptr);
    ~TPdgPruneRecords() override;

    bool Automatic = false;
    TvxLogger* Logger = nullptr;
    // Where the rules come from; unset: the program database's fdsPrune.
    std::function<std::vector<TPruneRule>()> LoadRules;
    // Passed to the worker: called after each rule (watchers of a run).
    std::function<void(int, TPVxStatusDialog&)> AfterRule;

    bool Execute();
    void FormActivate() override;
    bool Prepare();
    bool RunPrune();
    void actYesExecute();
    void actNoExecute();

    // The working date-time moved back `months` months, the day clamped
    // to the month; 0 or fewer months: the rule is skipped (0).
    static TDateTime PruneCutoff(int months, TDateTime now);
    // The group box caption for a stored List.Prune.Last.
    static std::string LastPrunedCaption(const std::string& designed, const std::string& last);
    // The rules of fdsPrune, in its order.
    static std::vector<TPruneRule> ReadProgramRules();

    const std::vector<TDateTime>& Cutoffs() const { return cutoffs_; }

    QGroupBox* GroupBox1;
    QPlainTextEdit* Memo1;
    QAction* actYes;
    QAction* actNo;
    QPushButton* btnYes;
    QPushButton* btnNo;

private:
    std::string designedCaption_;
    std::vector<TPruneRule> rules_;
    std::vector<TDateTime> cutoffs_;
    TDateTime preparedAt_ = 0;
    bool prepared_ = false;
};
