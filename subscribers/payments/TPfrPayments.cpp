// The payments tab of the subscriber screen (see TPfrPayments.h).
#include "subscribers/payments/TPfrPayments.h"

#include "foundation/config/utConfig.h"
#include "foundation/system/EAbort.h"
#include "foundation/text/VxDateTime.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"
#include "platform/ui/Forms.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"
#include "session/list/TPdmList.h"
#include "session/list/TPdmProgram.h"
#include "session/list/VxMainConfig.h"
#include "subscribers/income/VxServiceBalance.h"
#include "subscribers/payments/TPdgPaymentHistory.h"
#include "subscribers/record/TPdmEditAddress.h"
#include "subscribers/record/VxSubscriberFieldLabels.h"
#include "subscribers/subscription/VxRecordControls.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLineEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Shows one subscriber's last payment, unearned income and Autopay settings, and starts payments,
// refunds, adjustments and the payment history. Refresh is the entry point: it binds the data
// module to the subscriber, reads what the buttons depend on and sets their state, and the button
// handlers then work with the subscriber and refund answer it stored. Each handler first has the
// screen's pending changes applied, then opens its dialog, then calls AfterTransaction. The
// Autopay controls edit the subscriber screen's own record rather than the payments, and a flag
// keeps their filling from being taken for user input.
std::string DateText(TDateTime date) { return date > 0 ? DateToStrUS(date) : std::string(); }

// Reads in a short read-only transaction of its own, so asking does not touch the payment changes
// pending in the data module.
bool HasRates()
{
    TVxFBTransaction tr(dmList->dbcList, TVxFBTransaction::Mode::ReadOnly);
    TVxFBQuery q(dmList->dbcList, tr);
    q.SetSQL("select count(*) from TBL_RATE");
    q.ExecQuery();
    const bool any = q.Fields(0).AsInteger() > 0;
    q.Close();
    tr.Commit();
    return any;
}

}  // namespace

TPfrPayments::TPfrPayments(QWidget* parent) : QWidget(parent)
{
    dm_ = std::make_unique<TPdmPayments>();
    // A second reader, apart from the one inside dm_. It is not given dm_'s transaction, so
    // Refresh can commit after its reads without committing pending payment changes.
    counts_ = std::make_unique<TPdmAddPayment>();
    // Refresh calls this without testing it, so whatever replaces the default must be callable.
    ServiceBalance = [](int addressId) { return GetServiceBalance(TheIncomeContext(), addressId); };
    auto* layout = new QVBoxLayout(this);
    auto* last = new QFormLayout;
    // The captions, the object names, lblLast_ and the texts in ShowLastPayment are matched by
    // position; a new or moved entry has to change in all of them, along with the two loop bounds.
    const char* captions[] = {"Last Payment", "Description", "Check #", "Amount", "Tip", "Term", "Initials"};
    const char* names[] = {"lblLastDate", "lblLastDescription", "lblLastCheck", "lblLastAmount",
                           "lblLastTip",  "lblLastTerm",        "lblLastInitials"};
    for (int i = 0; i < 7; ++i) {
        lblLast_[i] = new QLabel(this);
        lblLast_[i]->setObjectName(names[i]);
        last->addRow(captions[i], lblLast_[i]);
    }
    layout->addLayout(last);
    lblUnearned_ = new QLabel(this);
    lblUnearned_->setObjectName("lblUnearned");
    lblUnearned_->setWordWrap(true);
    layout->addWidget(lblUnearned_);
    // Two rows of two buttons: the tab is narrow.
    auto* buttons = new QGridLayout;
    // The action holds the state and the button follows it: a click triggers the action, and a
    // change of the action copies its enabled state to the button. Code therefore enables or
    // disables the action, never the button.
    auto makeAction = [&](const char* name, const char* text, void (TPfrPayments::*handler)()) {
        auto* action = new QAction(text, this);
        action->setObjectName(name);
        QObject::connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        auto* button = new QPushButton(text, this);
        QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
        QObject::connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
        // The count before adding gives the cell: buttons 0 and 1 go to row 0, buttons 2 and 3 to
        // row 1, alternating between columns 0 and 1.
        buttons->addWidget(button, buttons->count() / 2, buttons->count() % 2);
        return action;
    };
    actPayment_ = makeAction("actPayment", "Accept &Payment...", &TPfrPayments::actPaymentExecute);
    actRefund_ = makeAction("actRefund", "&Refund...", &TPfrPayments::actRefundExecute);
    actAdjustment_ = makeAction("actAdjustment", "Post &Adjustment...", &TPfrPayments::actAdjustmentExecute);
    actHistory_ = makeAction("actHistory", "&History...", &TPfrPayments::actHistoryExecute);
    layout->addLayout(buttons);
    gbAutopay_ = new QGroupBox(kAutopayPaymentGroup, this);
    gbAutopay_->setObjectName("gbAutopay");
    auto* autopay = new QFormLayout(gbAutopay_);
    dbeAutopayNext_ = new QLineEdit(gbAutopay_);
    dbeAutopayNext_->setObjectName("dbeAutopayNext");
    autopay->addRow(vxui::ToQt(SubscriberFieldCaption("AUTOPAY_PAYMENT_DATE")), dbeAutopayNext_);
    lcbAutopayCode_ = new QComboBox(gbAutopay_);
    lcbAutopayCode_->setObjectName("lcbAutopayCode");
    autopay->addRow(vxui::ToQt(SubscriberFieldCaption("AUTOPAY_PAYMENT_CODE_ID")), lcbAutopayCode_);
    lcbAutopayFrequency_ = new QComboBox(gbAutopay_);
    lcbAutopayFrequency_->setObjectName("lcbAutopayFrequency");
    lcbAutopayFrequency_->setAccessibleName(vxui::ToQt(SubscriberFieldLabel("AUTOPAY_FREQUENCY_ID")));
    autopay->addRow(lcbAutopayFrequency_);
    btnMethod_ = new QPushButton("Payment &Method...", gbAutopay_);
    autopay->addRow(btnMethod_);
    QObject::connect(dbeAutopayNext_, &QLineEdit::editingFinished, this, [this] { dbeAutopayNextExit(); });
    // The activated signal comes from a choice by the user, not from setting the index in code.
    // The handler also tests showingAutopay_ and the open record before it writes to a field.
    for (auto [combo, field] : {std::pair{lcbAutopayCode_, "AUTOPAY_PAYMENT_CODE_ID"},
                                std::pair{lcbAutopayFrequency_, "AUTOPAY_FREQUENCY_ID"}})
        QObject::connect(combo, qOverload<int>(&QComboBox::activated), this, [this, combo, field](int) {
            if (!showingAutopay_ && RecordOpen()) AssignFieldFromCombo(combo, field);
        });
    QObject::connect(btnMethod_, &QPushButton::clicked, this, [this] {
        if (ShowPaymentMethod) ShowPaymentMethod();
    });
    layout->addWidget(gbAutopay_);
    layout->addStretch();
}

TPfrPayments::~TPfrPayments() = default;

void TPfrPayments::SetUnearned(TDateTime asOf, Currency amount)
{
    lblUnearned_->setText(vxui::ToQt("Estimated Remaining Unearned Income as of " + DateText(asOf) + ": $" +
                                     amount.ToFixed(2)));
}

// Payment, refund and adjustment are switched off, while the history stays available. Refresh is
// what sets the three again.
void TPfrPayments::DisableActions()
{
    actPayment_->setEnabled(false);
    actRefund_->setEnabled(false);
    actAdjustment_->setEnabled(false);
    TVxDataEvents& events = dm_->Events();
    if (!events.IsOpen()) return;
    try {
        // An EAbort from the query is absorbed, so the caller carries on while the controller may
        // still be open; GetEditState tells whether it is.
        events.CloseQuery();
    } catch (const EAbort&) {
        // The user keeps the unsaved changes for now.
    }
}

bool TPfrPayments::GetEditState() { return dm_->Events().IsOpen(); }

// With nothing modified there is nothing to apply and the answer is true. After an apply, the
// state is asked again rather than assuming that it succeeded.
bool TPfrPayments::ApplyChanges()
{
    TVxDataEvents& events = dm_->Events();
    if (events.Modified()) events.Apply();
    return !events.Modified();
}

// Without a last payment every label is blanked, so the previous subscriber's values do not
// linger. A payment without a term leaves only that label empty.
void TPfrPayments::ShowLastPayment(const std::optional<TPaymentRow>& last)
{
    const std::string texts[] = {
        last ? DateText(last->TransactionDate) : "",
        last ? last->Description : "",
        last ? last->CheckReceipt : "",
        last ? last->Amount.ToFixed(2) : "",
        last ? last->Tip.ToFixed(2) : "",
        last && last->PaymentTerm ? std::to_string(*last->PaymentTerm) : "",
        last ? last->Initials : "",
    };
    for (int i = 0; i < 7; ++i) lblLast_[i]->setText(vxui::ToQt(texts[i]));
}

bool TPfrPayments::RecordOpen() const
{
    // The order matters: the pointer is tested before SubscriberRow is used, and the row must be
    // active before it is asked whether it is empty.
    return PdmEditAddress && SubscriberRow().Active() && !SubscriberRow().IsEmpty();
}

void TPfrPayments::ShowAutopay()
{
    if (!RecordOpen()) return;
    // Tells the change handlers that the controls are being filled from the record, so they do not
    // write the values back and mark the record as changed.
    showingAutopay_ = true;
    // The lists are filled once, while still empty. The frequency list also waits for dmProgram;
    // if that is missing now, a later call fills it.
    if (lcbAutopayCode_->count() == 0) FillLookupCombo(lcbAutopayCode_, "fdsPaymentCodes", "PAYMENT_CODE_ID", "PAYMENT_CODE");
    if (lcbAutopayFrequency_->count() == 0 && dmProgram)
        FillLookupCombo(lcbAutopayFrequency_, dmProgram->DataSet("fdsLookupAutopayFrequency"), "AUTOPAY_FREQUENCY_ID",
                        "AUTOPAY_FREQUENCY");
    dbeAutopayNext_->setText(vxui::ToQt(FieldDateText("AUTOPAY_PAYMENT_DATE")));
    ShowFieldInCombo(lcbAutopayCode_, "AUTOPAY_PAYMENT_CODE_ID");
    ShowFieldInCombo(lcbAutopayFrequency_, "AUTOPAY_FREQUENCY_ID");
    showingAutopay_ = false;
}

void TPfrPayments::dbeAutopayNextExit()
{
    if (showingAutopay_ || !RecordOpen()) return;
    // Qt sends editingFinished on leaving the box even when nothing was typed, so unchanged text
    // is left alone and does not put the record into edit.
    if (dbeAutopayNext_->text().trimmed() == vxui::ToQt(FieldDateText("AUTOPAY_PAYMENT_DATE"))) return;
    // A date that is not accepted is replaced by the one the record still holds.
    if (!AssignDateField(dbeAutopayNext_, "AUTOPAY_PAYMENT_DATE"))
        dbeAutopayNext_->setText(vxui::ToQt(FieldDateText("AUTOPAY_PAYMENT_DATE")));
}

void TPfrPayments::Refresh(int addressId, bool autopay)
{
    addressId_ = addressId;
    // Must come before LastPayment and the counts; for another subscriber it drops payment changes
    // still pending for the previous one.
    dm_->OpenFor(addressId);
    const auto last = dm_->LastPayment(addressId);
    ShowLastPayment(last);
    // The answer is kept for the refund button and not used to disable it: a click can then
    // explain the refusal.
    refundAllowed_ = RefundAllowed(last, counts_->NewestIncomeDate(), ServiceBalance(addressId));
    if (counts_->Transaction().InTransaction()) counts_->Transaction().Commit();
    const bool autopost = ConfigTree && GetConfigBool("List.Autopay.Autopost");
    const bool incomeEnabled = ConfigTree && GetConfigBool("List.Accounting.EarnedIncome.Enabled");
    // Autopay locks manual entry only when the list setting and the subscriber's flag are both on;
    // the same pair enables the Autopay group below. A subscriber with the flag in a list without
    // autopost can still be given payments by hand.
    const TPaymentActions actions = PaymentActionsFor(counts_->CountUserCodes(), counts_->CountInvalidPayments(addressId),
                                                      incomeEnabled, HasRates(), autopost && autopay);
    actPayment_->setEnabled(actions.Payment);
    actRefund_->setEnabled(actions.Refund);
    actAdjustment_->setEnabled(actions.Adjustment);
    ShowAutopay();
    gbAutopay_->setEnabled(autopost && autopay);
    btnMethod_->setVisible(autopost && autopay);
    // Shown last, when the buttons and the Autopay fields already match the subscriber behind the
    // box.
    if (!actions.Error.empty()) vxui::MessageDlg(actions.Error, vxui::MsgDlgType::mtError, vxui::mbOK, this);
}

void TPfrPayments::Open(TTransactionTypes type)
{
    // If the screen's changes cannot be saved, the dialog does not open. An unset callback counts
    // as nothing to save.
    if (ApplyPendingChanges && !ApplyPendingChanges()) return;
    if (ShowPaymentDialog) ShowPaymentDialog(type);
    // Runs however the dialog ended, since ShowPaymentDialog returns no result.
    if (AfterTransaction) AfterTransaction();
}

void TPfrPayments::actPaymentExecute() { Open(TTransactionTypes::PaymentTransaction); }

void TPfrPayments::actAdjustmentExecute() { Open(TTransactionTypes::AdjustmentTransaction); }

void TPfrPayments::actRefundExecute()
{
    // Uses the answer from the last Refresh, so it is only as current as that call.
    if (!refundAllowed_) {
        vxui::MessageDlg("You are not allowed to refund a subscriber with no remaining unearned income and no recent "
                         "payment.",
                         vxui::MsgDlgType::mtWarning, vxui::mbOK, this);
        return;
    }
    Open(TTransactionTypes::RefundTransaction);
}

void TPfrPayments::actHistoryExecute()
{
    if (ApplyPendingChanges && !ApplyPendingChanges()) return;
    // The dialog works on this frame's own data module, so its changes are made in the same
    // transaction and controller that ApplyChanges and DisableActions deal with.
    TPdgPaymentHistory history(*dm_, this);
    history.Load(addressId_);
    vxui::CenterOn(&history, window());
    history.exec();
    if (AfterTransaction) AfterTransaction();
}
