// The payments tab of the subscriber screen (see TPfrPayments.h).
#include "subscribers/payments/TPfrPayments.h"

#include "foundation/config/utConfig.h"
#include "foundation/text/VxDateTime.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"
#include "shell/TPdmList.h"
#include "shell/VxMainConfig.h"
#include "subscribers/income/VxServiceBalance.h"
#include "subscribers/payments/TPdgPaymentHistory.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

std::string DateText(TDateTime date) { return date > 0 ? DateToStrUS(date) : std::string(); }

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
    counts_ = std::make_unique<TPdmAddPayment>();
    ServiceBalance = [](int addressId) { return GetServiceBalance(TheIncomeContext(), addressId); };
    auto* layout = new QVBoxLayout(this);
    lblLastPayment_ = new QLabel(this);
    lblLastPayment_->setObjectName("lblLastPayment");
    layout->addWidget(lblLastPayment_);
    lblUnearned_ = new QLabel(this);
    lblUnearned_->setObjectName("lblUnearned");
    layout->addWidget(lblUnearned_);
    auto* buttons = new QHBoxLayout;
    auto makeAction = [&](const char* name, const char* text, void (TPfrPayments::*handler)()) {
        auto* action = new QAction(text, this);
        action->setObjectName(name);
        QObject::connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        auto* button = new QPushButton(text, this);
        QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
        QObject::connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
        buttons->addWidget(button);
        return action;
    };
    actPayment_ = makeAction("actPayment", "Accept &Payment...", &TPfrPayments::actPaymentExecute);
    actRefund_ = makeAction("actRefund", "&Refund...", &TPfrPayments::actRefundExecute);
    actAdjustment_ = makeAction("actAdjustment", "Post &Adjustment...", &TPfrPayments::actAdjustmentExecute);
    actHistory_ = makeAction("actHistory", "&History...", &TPfrPayments::actHistoryExecute);
    layout->addLayout(buttons);
    gbAutopay_ = new QGroupBox("Autopay Payment", this);
    auto* autopay = new QVBoxLayout(gbAutopay_);
    btnMethod_ = new QPushButton("Payment &Method...", gbAutopay_);
    autopay->addWidget(btnMethod_);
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

void TPfrPayments::DisableActions()
{
    actPayment_->setEnabled(false);
    actRefund_->setEnabled(false);
    actAdjustment_->setEnabled(false);
}

void TPfrPayments::Refresh(int addressId, bool autopay)
{
    addressId_ = addressId;
    const auto last = dm_->LastPayment(addressId);
    lblLastPayment_->setText(
        last ? vxui::ToQt("Last Payment: " + DateText(last->TransactionDate) + "  " + last->Description + "  Check # " +
                          last->CheckReceipt + "  Amount: " + last->Amount.ToFixed(2) + "  Tip: " + last->Tip.ToFixed(2) +
                          "  Term: " + std::to_string(last->PaymentTerm.value_or(0)) + "  Initials: " + last->Initials)
             : QString("Last Payment:"));
    refundAllowed_ = RefundAllowed(last, counts_->NewestIncomeDate(), ServiceBalance(addressId));
    if (counts_->Transaction().InTransaction()) counts_->Transaction().Commit();
    const bool autopost = ConfigTree && GetConfigBool("List.Autopay.Autopost");
    const bool incomeEnabled = ConfigTree && GetConfigBool("List.Accounting.EarnedIncome.Enabled");
    const TPaymentActions actions = PaymentActionsFor(counts_->CountUserCodes(), counts_->CountInvalidPayments(addressId),
                                                      incomeEnabled, HasRates(), autopost && autopay);
    actPayment_->setEnabled(actions.Payment);
    actRefund_->setEnabled(actions.Refund);
    actAdjustment_->setEnabled(actions.Adjustment);
    gbAutopay_->setEnabled(autopost && autopay);
    btnMethod_->setVisible(autopost && autopay);
    if (!actions.Error.empty()) vxui::MessageDlg(actions.Error, vxui::MsgDlgType::mtError, vxui::mbOK, this);
}

void TPfrPayments::Open(TTransactionTypes type)
{
    if (ApplyPendingChanges && !ApplyPendingChanges()) return;
    if (ShowPaymentDialog) ShowPaymentDialog(type);
    if (AfterTransaction) AfterTransaction();
}

void TPfrPayments::actPaymentExecute() { Open(TTransactionTypes::PaymentTransaction); }

void TPfrPayments::actAdjustmentExecute() { Open(TTransactionTypes::AdjustmentTransaction); }

void TPfrPayments::actRefundExecute()
{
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
    TPdgPaymentHistory history(*dm_, this);
    history.Load(addressId_);
    history.exec();
    if (AfterTransaction) AfterTransaction();
}
