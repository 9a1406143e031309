// The Prune Records dialog: the plan of the run in the memo, the run behind
// a modal progress dialog.
#include "shell/dialogs/TPdgPruneRecords.h"

#include "foundation/forms/VxStatusDialog.h"
#include "foundation/text/VxDateTime.h"
#include "platform/fb/TVxFBDataSet.h"
#include "platform/ui/QtText.h"
#include "session/list/TPdmList.h"
#include "session/list/TPdmProgram.h"
#include "session/list/VxMainConfig.h"

#include <QAction>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

std::optional<std::string> OptionalText(TVxFBDataSet& data, const char* field)
{
    TVxFBField value = data.FieldByName(field);
    if (value.IsNull()) return std::nullopt;
    return value.AsString();
}

}  // namespace

TPdgPruneRecords::TPdgPruneRecords(QWidget* parent) : TPVxDialog(parent)
{
    setObjectName("PdgPruneRecords");
    setWindowTitle(QStringLiteral("Prune Records"));
    SetDesignSize(560, 300);

    GroupBox1 = new QGroupBox(QStringLiteral("Record Pruning was last done on"), this);
    GroupBox1->setObjectName("GroupBox1");
    GroupBox1->setGeometry(8, 8, 384, 240);
    Memo1 = new QPlainTextEdit(GroupBox1);
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    Memo1->setGeometry(8, 20, 368, 212);

    actYes = new QAction(QStringLiteral("&Prune"), this);
    actYes->setObjectName("actYes");
    actNo = new QAction(QStringLiteral("&Cancel"), this);
    actNo->setObjectName("actNo");
    connect(actYes, &QAction::triggered, this, [this] { actYesExecute(); });
    connect(actNo, &QAction::triggered, this, [this] { actNoExecute(); });
    btnYes = new QPushButton(actYes->text(), this);
    btnYes->setObjectName("btnYes");
    btnYes->setGeometry(232, 256, 75, 25);
    btnYes->setDefault(true);
    connect(btnYes, &QPushButton::clicked, actYes, &QAction::trigger);
    btnNo = new QPushButton(actNo->text(), this);
    btnNo->setObjectName("btnNo");
    btnNo->setGeometry(316, 256, 75, 25);
    connect(btnNo, &QPushButton::clicked, actNo, &QAction::trigger);

    // FormCreate: the caption as designed; no rules yet.
    designedCaption_ = GroupBox1->title().toStdString();
}

TPdgPruneRecords::~TPdgPruneRecords() = default;

bool TPdgPruneRecords::Execute()
{
    if (Automatic) {
        Prepare();
        return RunPrune();
    }
    Prepare();
    prepared_ = true;
    const int result = exec();
    prepared_ = false;
    return result == QDialog::Accepted;
}

void TPdgPruneRecords::FormActivate()
{
    TPVxDialog::FormActivate();
    if (prepared_) return;  // once per showing
    prepared_ = true;
    Prepare();
}

TDateTime TPdgPruneRecords::PruneCutoff(int months, TDateTime now)
{
    if (months <= 0) return kPruneSkipped;
    // The time of day stays: a run at noon keeps what is newer than noon.
    return AddMonthsClamped(-months, now) + TimeOf(now);
}

std::string TPdgPruneRecords::LastPrunedCaption(const std::string& designed, const std::string& last)
{
    if (last.size() <= 9) return "Records have never been pruned";
    return designed + " " + last.substr(5, 2) + "/" + last.substr(8, 2) + "/" + last.substr(0, 4) + " at " +
           (last.size() > 11 ? last.substr(11) : std::string());
}

std::vector<TPruneRule> TPdgPruneRecords::ReadProgramRules()
{
    std::vector<TPruneRule> rules;
    TVxFBDataSet& data = dmProgram->DataSet("fdsPrune");
    data.Open();
    for (data.First(); !data.Eof(); data.Next()) {
        TPruneRule rule;
        rule.config = OptionalText(data, "PRUNE_CONFIG");
        rule.description = data.FieldByName("PRUNE_DESCRIPTION").AsString();
        rule.expression = OptionalText(data, "PRUNE_EXPRESSION").value_or(std::string());
        rule.changeLog = OptionalText(data, "PRUNE_CHANGE_LOG");
        rules.push_back(std::move(rule));
    }
    data.Close();
    return rules;
}

bool TPdgPruneRecords::Prepare()
{
    Memo1->clear();
    rules_ = LoadRules ? LoadRules() : ReadProgramRules();
    cutoffs_.assign(rules_.size(), kPruneSkipped);
    GroupBox1->setTitle(vxui::ToQt(LastPrunedCaption(designedCaption_, GetConfigString("List.Prune.Last"))));
    preparedAt_ = WorkingNow();
    for (std::size_t i = 0; i < rules_.size(); ++i) {
        const TPruneRule& rule = rules_[i];
        std::string line;
        if (!rule.config) {
            cutoffs_[i] = kPruneCleanUpOnly;
            line = rule.description + " will be cleaned up.";
        } else {
            const int months = GetConfigInt("List.Prune." + *rule.config);
            cutoffs_[i] = PruneCutoff(months, preparedAt_);
            line = months <= 0 ? rule.description + " will not be pruned."
                               : rule.description + " older than " + DateToStrUS(cutoffs_[i]) + " will be pruned.";
        }
        Memo1->appendPlainText(vxui::ToQt(line));
    }
    return true;
}

bool TPdgPruneRecords::RunPrune()
{
    TPVxStatusDialog progress(parentWidget());
    progress.SetStatusLine2Visible(true);
    progress.SetStatusLine3Visible(true);
    progress.SetThreadedCall(true);
    auto worker =
        StartPruneThread(rules_, cutoffs_, progress, Logger, "Prune Records: ", dmList->ibtList, AfterRule);
    progress.exec();  // the worker ends it
    worker.reset();
    const bool cancelled = progress.GetIsCancelled();
    done(QDialog::Accepted);
    return !cancelled;
}

void TPdgPruneRecords::actYesExecute()
{
    RunPrune();
}

void TPdgPruneRecords::actNoExecute()
{
    done(QDialog::Rejected);
}
