// The payment dialog (see TPdgAddPayment.h).
#include "subscribers/payments/TPdgAddPayment.h"

#include "foundation/config/utConfig.h"
#include "foundation/system/TvxLogger.h"
#include "foundation/text/VxDateTime.h"
#include "platform/fb/EVxFBError.h"
#include "platform/fb/TVxFBTransaction.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"
#include "session/list/VxMainConfig.h"
#include "subscribers/payments/VxAmountText.h"
#include "subscribers/payments/VxInitialsEdit.h"
#include "subscribers/rates/TPdgProrateOrDiscount.h"
#include "subscribers/subscription/TPfrSubStatus.h"
#include "subscribers/subscription/VxRecordControls.h"
#include "subscribers/record/VxDialogSize.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

TPdgAddPayment* dgAddPayment = nullptr;

namespace {

QDate ToQDate(TDateTime date)
{
    if (date <= 0) return QDate();
    const VxDateParts p = DecodeDate(date);
    return QDate(p.year, p.month, p.day);
}

TDateTime FromQDate(const QDate& date) { return date.isValid() ? EncodeDate(date.year(), date.month(), date.day()) : 0; }

std::string DateText(TDateTime date) { return date > 0 ? DateToStrUS(date) : std::string(); }

const char* const kNoCodesText =
    "You have not defined any payment codes in the range 2-30.\r\n\nYou will not be able to make any payments.";
const char* const kInvalidPaymentText =
    "That subscriber has an invalid payment record.\r\n\nYou will not be able to make payments for this subscriber.";
const char* const kNotPostedText =
    "You have not posted the current transaction.\r\n\nWould you like to post the transaction before exiting?";

}  // namespace

TPdgAddPayment::TPdgAddPayment(QWidget* parent) : TPVxDialog(parent)
{
    if (!dgAddPayment) dgAddPayment = this;
    dm_ = std::make_unique<TPdmAddPayment>();
    entry_ = std::make_unique<TPaymentEntry>(*dm_);
    entry_->Debug = [this](const std::string& line) { Log(line, false); };
    entry_->Error = [this](const std::string& line) { Log(line, true); };
    setObjectName("PdgAddPayment");
    setWindowTitle("Add Payment");
    BuildControls();
    FitDialogToContents(*this, 640, 600);
}

TPdgAddPayment::~TPdgAddPayment()
{
    if (dgAddPayment == this) dgAddPayment = nullptr;
}

void TPdgAddPayment::BuildControls()
{
    auto* outer = new QVBoxLayout(this);
    gbSubscriber_ = new QGroupBox("Subscriber Information", this);
    auto* sub = new QFormLayout(gbSubscriber_);
    teID_ = new QLineEdit(gbSubscriber_);
    teID_->setObjectName("teID");
    teID_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), teID_));
    sub->addRow("Subscriber Address ID:", teID_);
    lblName_ = new QLabel(gbSubscriber_);
    sub->addRow(lblName_);
    lblStatus_ = new QLabel(gbSubscriber_);
    lblStatus_->setObjectName("lblSubscriberStatus");
    sub->addRow("Status:", lblStatus_);
    lblExpires_ = new QLabel(gbSubscriber_);
    lblExpires_->setObjectName("lblExpires");
    sub->addRow("Expires:", lblExpires_);
    lblRate_ = new QLabel(gbSubscriber_);
    lblRate_->setObjectName("lblRate");
    sub->addRow("Rate:", lblRate_);
    lblDeliveryType_ = new QLabel(gbSubscriber_);
    lblDeliveryType_->setObjectName("lblDeliveryType");
    sub->addRow("Delivery Type:", lblDeliveryType_);
    lblPayType_ = new QLabel(gbSubscriber_);
    lblPayType_->setObjectName("lblPayType");
    sub->addRow("Pay Type:", lblPayType_);
    lblTaxDistrict_ = new QLabel(gbSubscriber_);
    lblTaxDistrictCaption_ = new QLabel("State Sales Tax District:", gbSubscriber_);
    sub->addRow(lblTaxDistrictCaption_, lblTaxDistrict_);
    lblDistrict_ = new QLabel(gbSubscriber_);
    lblDistrictCaption_ = new QLabel("District Sales Tax:", gbSubscriber_);
    sub->addRow(lblDistrictCaption_, lblDistrict_);
    lblCount_ = new QLabel(gbSubscriber_);
    sub->addRow("Paid Subscription Count:", lblCount_);
    outer->addWidget(gbSubscriber_);
    frStatus_ = new TPfrSubStatus(this);
    frStatus_->ClearStatus();
    outer->addWidget(frStatus_);

    gbPayment_ = new QGroupBox("Payment Information", this);
    auto* pay = new QFormLayout(gbPayment_);
    auto makeDate = [this](const char* name) {
        auto* edit = new QDateEdit(gbPayment_);
        edit->setObjectName(name);
        edit->setDisplayFormat("MM/dd/yyyy");
        edit->setCalendarPopup(true);
        return edit;
    };
    dtpTransaction_ = makeDate("dtpTransaction");
    imgDateWarning_ = new QLabel("!", gbPayment_);
    imgDateWarning_->setToolTip("This payment date is a memorized value from the last time you entered a payment, "
                                "refund, or adjustment.");
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(dtpTransaction_);
    dateRow->addWidget(imgDateWarning_);
    pay->addRow("Payment Date:", dateRow);
    dtpCalc_ = makeDate("dtpCalc");
    pay->addRow("Calculation Date:", dtpCalc_);
    cbCode_ = new QComboBox(gbPayment_);
    cbCode_->setObjectName("cbCode");
    pay->addRow("Payment Type:", cbCode_);
    dbeCheck_ = new QLineEdit(gbPayment_);
    dbeCheck_->setObjectName("dbeCheck");
    dbeCheck_->setMaxLength(10);
    pay->addRow("Check / Receipt #:", dbeCheck_);
    lblAmount_ = new QLabel("Subscription Amount:", gbPayment_);
    dbePayment_ = new QLineEdit(gbPayment_);
    dbePayment_->setObjectName("dbePayment");
    // The amount boxes take any text: what is typed is read by the amount
    // parser, which refuses what it cannot read, rather than a validator
    // silently dropping a comma (30,00 would become 3000).
    pay->addRow(lblAmount_, dbePayment_);
    dbeTip_ = new QLineEdit(gbPayment_);
    dbeTip_->setObjectName("dbeTip");
    pay->addRow("Tip Amount:", dbeTip_);
    cbPromo_ = new QComboBox(gbPayment_);
    cbPromo_->setObjectName("cbPromo");
    pay->addRow("Promotional Rate:", cbPromo_);
    lblCalculated_ = new QLabel(gbPayment_);
    lblCalculated_->setObjectName("lblCalculated");
    pay->addRow("Calculated Expire Date:", lblCalculated_);
    dtpChangeExpire_ = makeDate("dtpChangeExpire");
    pay->addRow("Change Expire Date:", dtpChangeExpire_);
    dbeDays_ = new QLineEdit(gbPayment_);
    dbeDays_->setObjectName("dbeDays");
    pay->addRow("Days to Credit:", dbeDays_);
    dbeInitials_ = new TVxInitialsEdit(gbPayment_);
    dbeInitials_->setObjectName("dbeInitials");
    pay->addRow("Initials", dbeInitials_);
    outer->addWidget(gbPayment_);

    pnlAutopay_ = new QLabel("DISABLED DUE TO AUTOPAY SETTING", this);
    pnlAutopay_->setObjectName("pnlAutopay");
    pnlAutopay_->setStyleSheet("background-color: red; color: white; font-weight: bold;");
    pnlAutopay_->setAlignment(Qt::AlignCenter);
    pnlAutopay_->hide();
    outer->addWidget(pnlAutopay_);

    auto* buttons = new QHBoxLayout;
    btnOK_ = new QPushButton("&OK", this);
    auto* btnCancel = new QPushButton("&Cancel", this);
    btnApply_ = new QPushButton("Appl&y", this);
    buttons->addStretch();
    buttons->addWidget(btnOK_);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnApply_);
    outer->addLayout(buttons);
    auto makeAction = [this](const char* name, const char* text, void (TPdgAddPayment::*handler)()) {
        auto* action = new QAction(text, this);
        action->setObjectName(name);
        QObject::connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        addAction(action);
        return action;
    };
    actOK_ = makeAction("actOK", "&OK", &TPdgAddPayment::actOKExecute);
    actApply_ = makeAction("actApply", "Appl&y", &TPdgAddPayment::actApplyExecute);
    actCancel_ = makeAction("actCancel", "&Cancel", &TPdgAddPayment::actCancelExecute);
    QObject::connect(btnOK_, &QPushButton::clicked, actOK_, &QAction::trigger);
    QObject::connect(btnApply_, &QPushButton::clicked, actApply_, &QAction::trigger);
    QObject::connect(btnCancel, &QPushButton::clicked, actCancel_, &QAction::trigger);
    QObject::connect(actOK_, &QAction::changed, btnOK_, [this] { btnOK_->setEnabled(actOK_->isEnabled()); });
    QObject::connect(actApply_, &QAction::changed, btnApply_, [this] { btnApply_->setEnabled(actApply_->isEnabled()); });

    for (QWidget* box : std::initializer_list<QWidget*>{teID_, dtpTransaction_, dtpCalc_, cbCode_, dbeCheck_,
                                                         dbePayment_, dbeTip_, cbPromo_, dtpChangeExpire_, dbeDays_,
                                                         dbeInitials_})
        box->installEventFilter(this);
    QObject::connect(teID_, &QLineEdit::editingFinished, this, [this] { teIDExit(); });
    QObject::connect(dbePayment_, &QLineEdit::textEdited, this, [this] { dbePaymentChange(); });
    QObject::connect(dbePayment_, &QLineEdit::editingFinished, this, [this] { dbePaymentExit(); });
    QObject::connect(dtpTransaction_, &QDateEdit::dateChanged, this, [this] { dtpTransactionChange(); });
    QObject::connect(dtpCalc_, &QDateEdit::dateChanged, this, [this] { dtpCalcChange(); });
    QObject::connect(cbCode_, &QComboBox::currentIndexChanged, this, [this] { cbCodeChange(); });
    QObject::connect(cbPromo_, &QComboBox::currentIndexChanged, this, [this] { cbPromoChange(); });
    QObject::connect(dbeDays_, &QLineEdit::textEdited, this, [this] { dbeDaysChange(); });
    QObject::connect(dtpChangeExpire_, &QDateEdit::dateChanged, this, [this] { dtpChangeExpireChange(); });
    QObject::connect(dbeInitials_, &QLineEdit::textEdited, this, [this] { dbeInitialsChange(); });
    QObject::connect(dbeCheck_, &QLineEdit::textEdited, this, [this] {
        entry_->Row.CheckReceipt = vxui::FromQt(dbeCheck_->text());
        modified_ = true;
        UpdateButtons();
    });
    QObject::connect(dbeTip_, &QLineEdit::textEdited, this, [this] {
        const std::optional<Currency> tip = ReadAmountText(vxui::FromQt(dbeTip_->text()));
        tipValid_ = tip.has_value();
        entry_->Row.Tip = tip.value_or(Currency());
        modified_ = true;
        UpdateButtons();
    });
    QObject::connect(dbeTip_, &QLineEdit::editingFinished, this, [this] {
        if (!tipValid_) RefuseAmountText(dbeTip_);
    });
}

// Enter in a box moves to the next box, Shift+Enter to the previous one.
bool TPdgAddPayment::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            const bool back = key->modifiers() & Qt::ShiftModifier;
            if (back) focusPreviousChild();
            else focusNextChild();
            return true;
        }
    }
    return TPVxDialog::eventFilter(watched, event);
}

void TPdgAddPayment::Log(const std::string& line, bool error)
{
    if (!logger_) return;
    if (error) logger_->Error(line);
    else logger_->Debug(line);
}

int TPdgAddPayment::ShowFor(int addressId)
{
    Prepare(addressId);
    return exec();
}

void TPdgAddPayment::Prepare(int addressId)
{
    gbPayment_->setEnabled(false);
    frStatus_->ClearStatus();
    entry_->Restart();
    entry_->Ask = [this](Currency over, Currency under) {
        TPdgProrateOrDiscount question(this);
        question.SetOverPayment(over);
        question.SetUnderPayment(under);
        question.exec();
        return question.Button();
    };
    entry_->TransactionType = TransactionType;
    teID_->clear();
    teID_->setEnabled(Batch());
    lastSetUp_.clear();
    btnApply_->setDefault(Batch());
    btnOK_->setDefault(!Batch());
    open_ = modified_ = paymentChanged_ = false;
    if (Batch()) {
        if (ConfigTree) SetConfigString("List.Batch Name", "Batch Payments");
        actOK_->setEnabled(false);
        actApply_->setEnabled(false);
        teID_->setFocus();
        return;
    }
    if (ConfigTree) SetConfigString("List.Batch Name", "Single Payment");
    teID_->setText(QString::number(addressId));
    SetupTransaction(Currency());
    AutopayLock();
    FitPayment();
}

void TPdgAddPayment::SetupTransaction(Currency amount)
{
    const int id = teID_->text().toInt();
    entry_->TransactionType = TransactionType;
    entry_->SetupTransaction(id, amount);
    lastSetUp_ = std::to_string(entry_->AddressID());
    teID_->setText(QString::fromStdString(lastSetUp_));
    open_ = true;
    // The new transaction is itself the change to post: Apply and OK post
    // it once the dialog is ready (a refund of the whole balance as offered).
    modified_ = true;
    gbPayment_->setEnabled(true);
    lblAmount_->setText(TransactionType == TTransactionTypes::RefundTransaction ? "Refund Amount:"
                                                                                : "Subscription Amount:");
    const bool payment = TransactionType == TTransactionTypes::PaymentTransaction || Batch();
    const bool refund = TransactionType == TTransactionTypes::RefundTransaction;
    dbePayment_->setEnabled(payment || refund);
    dbeTip_->setEnabled(payment);
    dbeCheck_->setEnabled(payment);
    cbPromo_->setEnabled(payment && entry_->PromoEnabled());
    ShowSubscriber();
    ShowEntry();
    dbeInitials_->setFocus();
    if (!dbeInitials_->text().trimmed().isEmpty() && payment) dbeCheck_->setFocus();
}

void TPdgAddPayment::ShowSubscriber()
{
    const TPaySubscriber& s = entry_->Subscriber();
    lblName_->setText(vxui::ToQt(s.Name));
    lblStatus_->setText(vxui::ToQt(ProgramLookupText("ibtNPStatus", "NP_STATUS_ID", "NP_STATUS", s.StatusID)));
    lblExpires_->setText(vxui::ToQt(DateText(s.RenewalDate)));
    lblRate_->setText(vxui::ToQt(s.RateName));
    lblDeliveryType_->setText(vxui::ToQt(s.DeliveryTypeText));
    lblPayType_->setText(vxui::ToQt(s.PayTypeText));
    lblCount_->setText(QString::number(s.FirmCount < 0 ? -s.FirmCount : s.FirmCount));
    lblTaxDistrict_->setText(vxui::ToQt(s.TaxDistrict));
    lblDistrict_->setText(vxui::ToQt(s.TaxAmount.ToFixed(5)));
    // The tax lines count only while districts are in use.
    const bool districts = ConfigTree && GetConfigBool("List.Tax.UseDistricts");
    for (QLabel* label : {lblTaxDistrictCaption_, lblTaxDistrict_, lblDistrictCaption_, lblDistrict_})
        label->setEnabled(districts);
    frStatus_->ShowStatusOf(s.AddressID, logger_);
}

// The boxes from the entry, without running their change handlers.
void TPdgAddPayment::ShowEntry()
{
    filling_ = true;
    const TPaymentEntry& e = *entry_;
    cbCode_->clear();
    for (const auto& [code, name] : e.CodeList()) cbCode_->addItem(vxui::ToQt(name), code);
    cbCode_->setCurrentIndex(cbCode_->findData(e.Row.PaymentCodeID));
    cbPromo_->clear();
    cbPromo_->addItem("", 0);
    for (const auto& [id, name] : dm_->PromoRates()) cbPromo_->addItem(vxui::ToQt(name), id);
    cbPromo_->setCurrentIndex(std::max(0, cbPromo_->findData(e.PromoRateID)));
    dtpTransaction_->setDate(ToQDate(e.Row.TransactionDate));
    imgDateWarning_->setVisible(e.Row.TransactionDate != WorkingToday());
    dtpCalc_->setDate(ToQDate(e.CalcDate));
    dtpChangeExpire_->setDate(ToQDate(e.ChangeExpireDate));
    lblCalculated_->setText(vxui::ToQt(DateText(e.Calculated)));
    dbeDays_->setText(vxui::ToQt(e.DaysToCredit));
    dbeInitials_->setText(vxui::ToQt(e.Row.Initials));
    dbePayment_->setText(vxui::ToQt(e.Row.Amount.ToFixed(2)));
    dbeTip_->setText(vxui::ToQt(e.Row.Tip.ToFixed(2)));
    amountValid_ = tipValid_ = true;
    dbeCheck_->setText(vxui::ToQt(e.Row.CheckReceipt));
    dtpChangeExpire_->setEnabled(e.ChangeExpireEnabled());
    dbeDays_->setEnabled(e.DaysToCreditEnabled());
    filling_ = false;
    UpdateButtons();
}

void TPdgAddPayment::AutopayLock()
{
    const bool locked = AutopayLocked();
    if (locked) gbPayment_->setEnabled(false);
    pnlAutopay_->setVisible(locked);
    if (locked) UpdateButtons();
}

bool TPdgAddPayment::AutopayLocked() const { return open_ && entry_->Subscriber().Autopay; }

bool TPdgAddPayment::PaymentGroupEnabled() const { return gbPayment_->isEnabled(); }

void TPdgAddPayment::FitPayment()
{
    if (posting_ || !open_ || AutopayLocked()) return;
    entry_->FitPayment();
    ShowWarning();
    if (entry_->FitCancelled()) dbePayment_->setFocus();
    ShowEntry();
}

void TPdgAddPayment::ShowWarning()
{
    if (!entry_->Warning().empty()) vxui::MessageDlg(entry_->Warning(), vxui::MsgDlgType::mtWarning, vxui::mbCancel, this);
}

bool TPdgAddPayment::Ready() const
{
    return open_ && !AutopayLocked() && entry_->CanApply() && amountValid_ && tipValid_ &&
           !dbeInitials_->text().trimmed().isEmpty() && !teID_->text().trimmed().isEmpty();
}

void TPdgAddPayment::RefuseAmountText(QLineEdit* box)
{
    UpdateButtons();
    vxui::MessageDlg(AmountTextRefusal(vxui::FromQt(box->text())), vxui::MsgDlgType::mtWarning, vxui::mbOK, this);
    box->setFocus();
    box->selectAll();
}

void TPdgAddPayment::UpdateButtons()
{
    actApply_->setEnabled(modified_ && Ready());
    actOK_->setEnabled(Ready());
}

void TPdgAddPayment::teIDEnter()
{
    if (open_) {
        if (actApply_->isEnabled()) actApplyExecute();
        else CancelPending();
    }
    teID_->selectAll();
}

void TPdgAddPayment::teIDExit()
{
    if (!Batch()) return;
    const std::string text = vxui::FromQt(teID_->text().trimmed());
    if (text.empty() || text == lastSetUp_) return;
    gbPayment_->setEnabled(false);
    lastSetUp_ = text;
    try {
        const char* refusal = nullptr;
        if (dm_->CountUserCodes() == 0) refusal = kNoCodesText;
        else if (dm_->CountInvalidPayments(std::stoi(text)) > 0) refusal = kInvalidPaymentText;
        if (refusal) {
            open_ = false;
            vxui::MessageDlg(refusal, vxui::MsgDlgType::mtError, vxui::mbCancel, this);
            teID_->setFocus();
            UpdateButtons();
            return;
        }
        SetupTransaction(Currency());
        AutopayLock();
    } catch (const std::exception& e) {
        Log(std::string("TPdgAddPayment.teIDExit: ") + e.what(), true);
        frStatus_->ClearStatus();
        open_ = false;
        gbPayment_->setEnabled(false);
        teID_->setFocus();
        UpdateButtons();
    }
}

void TPdgAddPayment::dbePaymentChange()
{
    if (filling_) return;
    paymentChanged_ = true;
    modified_ = true;
    const std::optional<Currency> amount = ReadAmountText(vxui::FromQt(dbePayment_->text()));
    amountValid_ = amount.has_value();
    entry_->Row.Amount = amount.value_or(Currency());
    if (TransactionType == TTransactionTypes::RefundTransaction)
        Log("FPaymentChanged set to True in action TPdgAddPayment.dbePaymentChange.", false);
}

void TPdgAddPayment::dbePaymentExit()
{
    const bool refund = TransactionType == TTransactionTypes::RefundTransaction;
    if (refund) Log("Checking FPaymentChanged in action TPdgAddPayment.dbePaymentExit:", false);
    if (!paymentChanged_) {
        if (refund) Log("The value was and remains False.", false);
        return;
    }
    if (refund) Log("The value was True.", false);
    if (!amountValid_) {
        // Nothing is fitted to an amount that could only be guessed at.
        paymentChanged_ = false;
        RefuseAmountText(dbePayment_);
        return;
    }
    entry_->ForgetChoice();
    FitPayment();
    paymentChanged_ = false;
    if (refund) Log("FPaymentChanged set to False in action TPdgAddPayment.dbePaymentChange.", false);
}

void TPdgAddPayment::dtpTransactionChange()
{
    if (filling_ || !open_) return;
    const TDateTime picked = FromQDate(dtpTransaction_->date());
    if (!entry_->SetTransactionDate(picked)) {
        vxui::MessageDlg(TPaymentEntry::PaymentDateText(), vxui::MsgDlgType::mtWarning, vxui::mbCancel, this);
        filling_ = true;
        dtpTransaction_->setDate(ToQDate(entry_->Row.TransactionDate));
        filling_ = false;
    } else {
        modified_ = true;
    }
    imgDateWarning_->setVisible(entry_->Row.TransactionDate != WorkingToday());
    UpdateButtons();
}

void TPdgAddPayment::dtpCalcChange()
{
    if (filling_ || !open_) return;
    entry_->CalcDate = FromQDate(dtpCalc_->date());
    modified_ = true;
    FitPayment();
}

void TPdgAddPayment::cbCodeChange()
{
    if (filling_ || !open_) return;
    entry_->SetCode(cbCode_->currentData().toInt());
    modified_ = true;
    ShowEntry();
}

void TPdgAddPayment::cbPromoChange()
{
    if (filling_ || !open_) return;
    entry_->PromoRateID = cbPromo_->currentData().toInt();
    entry_->UsePromoRate = entry_->PromoRateID > 0;
    modified_ = true;
    FitPayment();
}

void TPdgAddPayment::dbeDaysChange()
{
    if (filling_ || !open_) return;
    entry_->DaysToCredit = vxui::FromQt(dbeDays_->text());
    modified_ = true;
    entry_->FitPayment();
    lblCalculated_->setText(vxui::ToQt(DateText(entry_->Calculated)));
    UpdateButtons();
}

void TPdgAddPayment::dtpChangeExpireChange()
{
    if (filling_ || !open_) return;
    entry_->ChangeExpireDate = FromQDate(dtpChangeExpire_->date());
    modified_ = true;
    entry_->FitPayment();
    lblCalculated_->setText(vxui::ToQt(DateText(entry_->Calculated)));
    UpdateButtons();
}

void TPdgAddPayment::dbeInitialsChange()
{
    if (filling_ || !open_) return;
    entry_->Row.Initials = vxui::FromQt(dbeInitials_->text().toUpper());
    modified_ = true;
    FitPayment();
}

void TPdgAddPayment::actApplyExecute()
{
    // The amount box not left yet: its amount is fitted first.
    if (paymentChanged_) {
        if (TransactionType == TTransactionTypes::RefundTransaction) {
            Log("Calling SetupTransaction for refund for subscriber " + lastSetUp_ +
                    " from within actApplyExecute, because FPaymentChanged is True",
                false);
        }
        dbePaymentExit();
    }
    if (!Ready()) return;
    posting_ = true;
    TVxFBTransaction& tr = dm_->Transaction();
    try {
        if (!entry_->FinalizePayment()) {
            posting_ = false;
            ShowWarning();
            UpdateButtons();
            return;
        }
        if (!tr.InTransaction()) tr.StartTransaction();
        entry_->Store();
        tr.Commit();
    } catch (const EVxFBRowChanged& e) {
        // Told, and set up again over the subscriber as it now stands.
        if (tr.InTransaction()) tr.Rollback();
        posting_ = false;
        vxui::MessageDlg(e.what(), vxui::MsgDlgType::mtWarning, vxui::mbOK, this);
        SetupTransaction(Currency());
        FitPayment();
        UpdateButtons();
        return;
    } catch (const std::exception& e) {
        if (tr.InTransaction()) tr.Rollback();
        posting_ = false;
        vxui::MessageDlg(e.what(), vxui::MsgDlgType::mtError, vxui::mbOK, this);
        return;
    }
    entry_->Remember();
    lastPaymentId_ = entry_->Row.PaymentID;
    if (TransactionType == TTransactionTypes::RefundTransaction) entry_->CheckSavedRefund();
    if (tr.InTransaction()) tr.Commit();
    posting_ = false;
    open_ = modified_ = false;
    if (AfterPost) AfterPost();
    if (Batch()) {
        gbPayment_->setEnabled(false);
        frStatus_->ClearStatus();
        lastSetUp_.clear();
        teID_->setFocus();
        teID_->selectAll();
        UpdateButtons();
    } else {
        // A fresh transaction for the same subscriber; Apply waits for a change.
        SetupTransaction(Currency());
        AutopayLock();
        FitPayment();
        modified_ = false;
        UpdateButtons();
    }
}

void TPdgAddPayment::actOKExecute()
{
    if (actApply_->isEnabled()) actApplyExecute();
    CancelPending();
    done(vxui::mrOk);
}

void TPdgAddPayment::CancelPending()
{
    TVxFBTransaction& tr = dm_->Transaction();
    if (tr.InTransaction()) tr.Rollback();
    open_ = modified_ = false;
}

void TPdgAddPayment::actCancelExecute()
{
    CancelPending();
    done(vxui::mrCancel);
}

bool TPdgAddPayment::FormCloseQuery()
{
    if (open_ && modified_ && actOK_->isEnabled()) {
        switch (vxui::MessageDlg(kNotPostedText, vxui::MsgDlgType::mtConfirmation, vxui::mbYesNoCancel, this)) {
        case vxui::mrYes: actApplyExecute(); break;
        case vxui::mrNo: break;
        default: return false;
        }
    }
    CancelPending();
    return true;
}

void TPdgAddPayment::closeEvent(QCloseEvent* event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    pnlAutopay_->hide();
    TPVxDialog::closeEvent(event);
}

void TPdgAddPayment::reject()
{
    if (FormCloseQuery()) TPVxDialog::reject();
}

void TPdgAddPayment::hideEvent(QHideEvent* event)
{
    if (ConfigTree) SetConfigString("List.Batch Name", "");
    TPVxDialog::hideEvent(event);
}

TPostPaymentResult TPdgAddPayment::PostPayment(int addressId, int paymentCodeId, Currency amount,
                                               const std::string& initials, TDateTime transactionDate,
                                               bool usePromoRate, int promoRateId)
{
    return entry_->PostPayment(addressId, paymentCodeId, amount, initials, transactionDate, usePromoRate, promoRateId);
}

int TPdgAddPayment::PostRequesterExtension(int addressId, const std::string& initials, TDateTime newExpireDate,
                                           TDateTime baseDate, std::optional<TDateTime> shownExpireDate)
{
    return entry_->PostRequesterExtension(addressId, initials, newExpireDate, baseDate, shownExpireDate);
}
