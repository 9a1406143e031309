// The rate choice of the expiration-date recalculation (see TPdgChooseRate.h).
#include "subscribers/expiration/TPdgChooseRate.h"

#include "platform/fb/TVxFBQuery.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"
#include "session/list/TPdmList.h"
#include "subscribers/record/VxDialogSize.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Lets the user pick one rate or all rates, and keeps the choice in result_, where 0 stands for
// all. Prepare fills the list before the dialog is shown, and each showing starts again in
// all-rates mode. The check box and the list then update result_ through their handlers. OK closes
// the dialog only when the box and result_ together make a valid choice.
TPdgChooseRate::TPdgChooseRate(QWidget* parent) : TPVxDialog(parent)
{
    setObjectName("PdgChooseRate");
    setWindowTitle("Choose a Rate");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 9, 9, 32);
    auto* group = new QGroupBox(" Rate to Recalculate Expiration Dates for ", this);
    auto* rows = new QVBoxLayout(group);
    auto* single = new QHBoxLayout;
    lblRate_ = new QLabel("Single Rate:", group);
    cmbRate_ = new QComboBox(group);
    cmbRate_->setObjectName("cmbRate");
    cmbRate_->setMinimumWidth(200);
    single->addWidget(lblRate_);
    single->addWidget(cmbRate_, 1);
    rows->addLayout(single);
    cbAllRates_ = new QCheckBox("All rates", group);
    cbAllRates_->setObjectName("cbAllRates");
    rows->addWidget(cbAllRates_);
    layout->addWidget(group);
    // The clicked signal comes from the user and not from setChecked, so the setChecked calls in
    // the handlers do not call back into them. The list's activated signal likewise stays silent
    // while Prepare refills it.
    QObject::connect(cbAllRates_, &QCheckBox::clicked, this, [this](bool checked) { cbAllRatesClick(checked); });
    QObject::connect(cmbRate_, &QComboBox::activated, this, [this](int) { cmbRateChange(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* actOK = new QAction("&OK", this);
    actOK->setObjectName("actOK");
    QObject::connect(actOK, &QAction::triggered, this, [this] { actOKExecute(); });
    auto* ok = new QPushButton("&OK", this);
    ok->setObjectName("btnOK");
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, actOK, &QAction::trigger);
    auto* cancel = new QPushButton("&Cancel", this);
    cancel->setObjectName("btnCancel");
    QObject::connect(cancel, &QPushButton::clicked, this, [this] { done(vxui::mrCancel); });
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // Must follow the creation of the label, list and check box, which it uses without a null
    // test.
    AllRatesMode();
    FitDialogToContents(*this, 560, 371);
}

void TPdgChooseRate::Prepare()
{
    // Cleared first so that a second call does not list the rates twice. Without an open list it
    // stays empty.
    cmbRate_->clear();
    if (dmList && dmList->IsListOpen()) {
        TVxFBTransaction tr(dmList->dbcList, TVxFBTransaction::Mode::ReadOnly);
        TVxFBQuery q(dmList->dbcList, tr);
        q.SetSQL("select RATE_ID, RATE_NAME from TBL_RATE where RATE_TYPE_ID = 1 order by upper(RATE_NAME), RATE_ID");
        q.ExecQuery();
        // The name is shown and RATE_ID travels as the item's data, which CurrentKey reads back.
        for (; !q.Eof(); q.Next())
            cmbRate_->addItem(vxui::ToQt(q.Fields(1).AsString()), q.Fields(0).AsInteger());
        q.Close();
        tr.Commit();
    }
    AllRatesMode();
}

void TPdgChooseRate::showEvent(QShowEvent* event)
{
    TPVxDialog::showEvent(event);
    AllRatesMode();
}

void TPdgChooseRate::AllRatesMode()
{
    // The list keeps its current item while disabled; only the result goes back to 0.
    result_ = 0;
    lblRate_->setEnabled(false);
    cmbRate_->setEnabled(false);
    cbAllRates_->setChecked(true);
}

int TPdgChooseRate::CurrentKey() const
{
    bool ok = false;
    // An empty list has no current data, so the conversion fails and the key is 0.
    const int key = cmbRate_->currentData().toInt(&ok);
    return ok ? key : 0;
}

void TPdgChooseRate::cbAllRatesClick(bool checked)
{
    // Needed when the method is called directly; after a real click the box already has this
    // state.
    cbAllRates_->setChecked(checked);
    if (checked) {
        AllRatesMode();
        return;
    }
    lblRate_->setEnabled(true);
    cmbRate_->setEnabled(true);
    // Qt selects the first item added to an empty list, so clearing the box takes the rate on
    // display without a further pick.
    result_ = CurrentKey();
}

void TPdgChooseRate::cmbRateChange()
{
    result_ = CurrentKey();
}

void TPdgChooseRate::actOKExecute()
{
    // A result of 0 means either all rates or no choice, so the box has to tell them apart. After
    // the warning the dialog stays open.
    if (cbAllRates_->isChecked() || result_ != 0) {
        done(vxui::mrOk);
        return;
    }
    vxui::MessageDlg("You unchecked the \"All rates\" check box but you haven't chosen a rate from the drop-down list.",
                     vxui::MsgDlgType::mtWarning, vxui::mbOK, this);
}
