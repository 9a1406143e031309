// The pruning worker: the statements of the rules on the list's main
// transaction, with the dialog's cancel checked between steps.
#include "shell/dialogs/TutPruneRecords.h"

#include "foundation/forms/VxStatusDialog.h"
#include "foundation/system/TvxLogger.h"
#include "foundation/system/VxUserData.h"
#include "foundation/text/VxDateTime.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"
#include "platform/ui/Forms.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/MessageBox.h"
#include "session/list/TPdmList.h"
#include "session/list/TPdmProgram.h"
#include "session/list/VxMainConfig.h"

#include <chrono>

namespace {

void Wait(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

TutPruneRecords::TutPruneRecords(std::vector<TPruneRule> rules, std::vector<TDateTime> cutoffs,
                                 TPVxStatusDialog& dialog, TvxLogger* logger, TVxFBTransaction& transaction)
    : rules_(std::move(rules)), cutoffs_(std::move(cutoffs)), dialog_(dialog), logger_(logger),
      transaction_(transaction)
{
    cutoffs_.resize(rules_.size(), kPruneSkipped);
}

TutPruneRecords::~TutPruneRecords()
{
    if (thread_.joinable()) thread_.join();
}

void TutPruneRecords::Start()
{
    thread_ = std::thread([this] { Execute(); });
}

bool TutPruneRecords::Cancelled() const
{
    return dialog_.GetIsCancelled();
}

void TutPruneRecords::AddInformation(const std::string& text)
{
    LastInfo.SetValue(text);
    dialog_.AddInformation(text);
}

void TutPruneRecords::LogOnMainThread(const std::string& text)
{
    if (!logger_) return;
    TvxLogger* logger = logger_;
    vxui::RunOnMainThreadAndWait([logger, text] { logger->Info(text); });
}

void TutPruneRecords::Execute()
{
    Wait(PauseMs);
    dialog_.SetTask("Pruning Records");
    // The cancel handler: say so, then let the run see it between steps.
    dialog_.SetOnCancel([](TPVxStatusDialog* dialog) {
        dialog->AddInformation("Cancelling...");
        std::this_thread::yield();
        dialog->SetIsCancelled(true);
    });
    std::string sql;
    try {
        RunRules(sql);
    } catch (const std::exception& error) {
        try {
            if (transaction_.InTransaction()) transaction_.Rollback();
        } catch (const std::exception&) {
            // The failure being reported is the one that matters.
        }
        LastError.SetValue(error.what());
        const std::string prefix = LogPrefix.GetValue();
        LogOnMainThread(prefix + error.what());
        LogOnMainThread(prefix + sql);
        dialog_.SetIsCancelled(true);
        const int mode = TPVxUserData().GetRunMode();
        if (mode != TPVxUserData::rmUnattended && mode != TPVxUserData::rmBurnTest) ShowError(error.what(), sql);
    }
    Wait(PauseMs);
    EndDialog();
}

void TutPruneRecords::RunRules(std::string& currentSql)
{
    TVxFBQuery query(transaction_.Database(), transaction_);
    auto setSql = [&](const std::string& text) {
        currentSql = text;
        query.SetSQL(text);
    };
    const TDateTime cutoff30 = Now() - 30;
    if (!transaction_.InTransaction()) transaction_.StartTransaction();
    dialog_.SetMax(2 * static_cast<std::int64_t>(rules_.size()) + 2);
    dialog_.AddProgress("Start pruning.");
    for (std::size_t i = 0; i < rules_.size() && !Cancelled(); ++i) {
        const TPruneRule& rule = rules_[i];
        const TDateTime cutoff = cutoffs_[i];
        if (cutoff > 0) {
            if (cutoff > 1) {
                setSql(rule.expression);
                query.Prepare();
                // A statement without the cutoff would delete without limit.
                if (TVxFBParam* prune = query.FindParam("Prune")) {
                    AddInformation("Pruning " + rule.description + "...");
                    prune->SetAsDateTime(cutoff);
                    query.ExecQuery();
                    query.Close();
                    dialog_.AddProgress("Pruned " + rule.description);
                }
            }
            if (rule.changeLog && !Cancelled()) {
                AddInformation("Cleaning up for " + rule.description + "...");
                setSql(*rule.changeLog);
                if (TVxFBParam* prune = query.FindParam("Prune")) prune->SetAsDateTime(cutoff);
                if (TVxFBParam* thirty = query.FindParam("Thirty")) thirty->SetAsDateTime(cutoff30);
                query.ExecQuery();
                query.Close();
                dialog_.AddProgress("Cleaned up for " + rule.description);
            }
        }
        if (!Cancelled() && cutoff == kPruneSkipped) dialog_.AddProgress("Skipped " + rule.description);
        if (AfterRule) AfterRule(static_cast<int>(i), dialog_);
    }
    if (Cancelled()) {
        transaction_.Rollback();
        dialog_.AddProgress("Pruning cancelled.");
        return;
    }
    transaction_.Commit();
    dialog_.AddProgress("Done pruning.");
    Wait(50);
    SetConfigString("List.Prune.Last", DateTimeToISO(WorkingNow()));
    Wait(50);
    LogOnMainThread(LogPrefix.GetValue() + "Pruned " + (dmList ? dmList->GetListFileName() : std::string()));
}

void TutPruneRecords::ShowError(const std::string& message, const std::string& sql)
{
    const std::string phone = dmProgram ? dmProgram->GetVextorialPhone() : std::string();
    const std::string text = "An error occurred while pruning records. Please call Vextorial at " + phone +
                             " to report the following error:\r\n\n" + message + "\r\n\n" + sql;
    vxui::RunOnMainThreadAndWait(
        [text] { vxui::MessageDlg(text, vxui::MsgDlgType::mtError, vxui::mbCancel, vxui::MainForm()); });
}

void TutPruneRecords::EndDialog()
{
    TPVxStatusDialog& dialog = dialog_;
    vxui::RunOnMainThreadAndWait([&dialog] {
        dialog.hide();
        dialog.SetOnCancel({});
        dialog.SetEnableCancel(true);
        dialog.done(QDialog::Accepted);
    });
}

std::unique_ptr<TutPruneRecords> StartPruneThread(const std::vector<TPruneRule>& rules,
                                                  const std::vector<TDateTime>& cutoffs, TPVxStatusDialog& dialog,
                                                  TvxLogger* logger, const std::string& prefix,
                                                  TVxFBTransaction& transaction, std::function<void(int, TPVxStatusDialog&)> afterRule)
{
    auto worker = std::make_unique<TutPruneRecords>(rules, cutoffs, dialog, logger, transaction);
    worker->LogPrefix.SetValue(prefix);
    worker->AfterRule = std::move(afterRule);
    worker->Start();
    return worker;
}
