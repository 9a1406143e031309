// The vacation frame (see TPfrStatusSS.h).
#include "subscribers/subscription/TPfrStatusSS.h"

#include "foundation/system/TvxLogger.h"
#include "platform/fb/TVxFBDataSet.h"
#include "platform/ui/QtText.h"
#include "session/list/TPdmList.h"
#include "subscribers/subscription/VxRecordControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

// Edits the temporary stop and the scheduled address swap directly in the subscriber row. Load
// copies the row into the controls and raises loaded_; from then on leaving a date or picking a
// choice writes its field, until Unload. The enabled states follow from the record and the extend
// box, and other code can read them through the getters at the end.
TPfrStatusSS::TPfrStatusSS(QWidget* parent) : QFrame(parent)
{
    setObjectName("frStatusSS");
    auto* layout = new QVBoxLayout(this);
    auto* stop = new QGroupBox("Temporary Stop", this);
    auto* stopRows = new QFormLayout(stop);
    teStopDate_ = new QLineEdit(this);
    teStopDate_->setObjectName("teStopDate");
    stopRows->addRow("Suspend Subscription On:", teStopDate_);
    teRestartDate_ = new QLineEdit(this);
    teRestartDate_->setObjectName("teRestartDate");
    stopRows->addRow("Resume Subscription On:", teRestartDate_);
    cbExtend_ = new QCheckBox("Extend Subscription by Duration of Stop", this);
    cbExtend_->setObjectName("cbExtend");
    stopRows->addRow(cbExtend_);
    lcbExtendType_ = new QComboBox(this);
    lcbExtendType_->setObjectName("lcbExtendType");
    stopRows->addRow("Missed Issues go to:", lcbExtendType_);
    layout->addWidget(stop);
    auto* swap = new QGroupBox("Schedule Address Change", this);
    auto* swapRows = new QFormLayout(swap);
    teSwapDate_ = new QLineEdit(this);
    teSwapDate_->setObjectName("teSwapDate");
    swapRows->addRow("Swap Primary/Alternate Address on:", teSwapDate_);
    layout->addWidget(swap);
    layout->addStretch();

    // editingFinished comes from the user leaving the edit or pressing Enter, not from setText, so
    // filling the edits in Load triggers no write.
    QObject::connect(teStopDate_, &QLineEdit::editingFinished, this, [this] { teStopDateExit(); });
    QObject::connect(teRestartDate_, &QLineEdit::editingFinished, this, [this] { teRestartDateExit(); });
    QObject::connect(teSwapDate_, &QLineEdit::editingFinished, this, [this] {
        if (loaded_) AssignDateField(teSwapDate_, "PA_ADDR_CHANGE_DATE");
    });
    // clicked, unlike toggled, is not emitted by setChecked, so Load can set the box without
    // writing EXTEND.
    QObject::connect(cbExtend_, &QCheckBox::clicked, this, [this] { cbExtendClick(); });
    QObject::connect(lcbExtendType_, qOverload<int>(&QComboBox::activated), this, [this](int) {
        if (loaded_) AssignFieldFromCombo(lcbExtendType_, "EXTEND_TYPE_ID");
    });
}

void TPfrStatusSS::Load(TvxLogger* logger)
{
    // The choices must be in the list before the record's own value can be selected among them.
    FillLookupCombo(lcbExtendType_, "ibtExtendType", "EXTEND_TYPE_ID", "EXTEND_TYPE");
    ShowFieldInCombo(lcbExtendType_, "EXTEND_TYPE_ID");
    teStopDate_->setText(vxui::ToQt(FieldDateText("STOP_DATE")));
    teRestartDate_->setText(vxui::ToQt(FieldDateText("START_DATE")));
    teSwapDate_->setText(vxui::ToQt(FieldDateText("PA_ADDR_CHANGE_DATE")));
    cbExtend_->setChecked(SubscriberField("EXTEND").AsFlag());
    // Load repeats this rule because setting the box from code does not run cbExtendClick.
    lcbExtendType_->setEnabled(!cbExtend_->isChecked());
    DateRule();
    loaded_ = true;
    if (logger) logger->Info("StatusSS: Open Done");
}

void TPfrStatusSS::Unload() { loaded_ = false; }

// A stop in effect keeps its date; the resume date stays open.
void TPfrStatusSS::DateRule()
{
    // Both conditions are needed: a date without the flag is a stop still to come, which can be
    // changed. With STOP_DATE 06/10 and STOP_FLAG set the stop edit is locked; with the flag clear
    // it stays open.
    const bool inEffect = !SubscriberField("STOP_DATE").IsNull() && SubscriberField("STOP_FLAG").AsFlag();
    teStopDate_->setEnabled(!inEffect);
    teRestartDate_->setEnabled(true);
}

void TPfrStatusSS::teStopDateExit()
{
    if (!loaded_) return;
    AssignDateField(teStopDate_, "STOP_DATE");
    // The rule reads the record and not the edit, so it runs after the assignment.
    DateRule();
}

void TPfrStatusSS::teRestartDateExit()
{
    if (!loaded_) return;
    AssignDateField(teRestartDate_, "START_DATE");
    DateRule();
}

void TPfrStatusSS::cbExtendClick()
{
    // Extending the subscription and sending the missed issues elsewhere exclude each other, so
    // ticking the box disables the choice. EXTEND_TYPE_ID itself is left as it was.
    lcbExtendType_->setEnabled(!cbExtend_->isChecked());
    if (!loaded_) return;
    SetDataSetField(SubscriberRow(), "EXTEND", TVxFBValue::FromFlag(cbExtend_->isChecked()));
}

bool TPfrStatusSS::StopDateEnabled() const { return teStopDate_->isEnabled(); }
bool TPfrStatusSS::RestartDateEnabled() const { return teRestartDate_->isEnabled(); }
bool TPfrStatusSS::ExtendTypeEnabled() const { return lcbExtendType_->isEnabled(); }
