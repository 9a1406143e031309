// The payment history and the payment record editor (see TPdgPaymentHistory.h).
#include "subscribers/payments/TPdgPaymentHistory.h"

#include "foundation/system/VxUserData.h"
#include "foundation/text/VxDateTime.h"
#include "platform/fb/EVxFBError.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"
#include "subscribers/record/VxDialogSize.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

std::string DateText(TDateTime date) { return date > 0 ? DateToStrUS(date) : std::string(); }

bool ParseTerm(const std::string& text, int& value)
{
    try {
        std::size_t used = 0;
        value = std::stoi(text, &used);
        return used == text.size();
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

TPdgPaymentHistory::TPdgPaymentHistory(TPdmPayments& dm, QWidget* parent) : TPVxDialog(parent), dm_(dm)
{
    setObjectName("PdgPaymentHistory");
    setWindowTitle("Payment History");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 9, 9, 32);  // the quick-help switch sits below
    lblGroup_ = new QLabel(this);
    layout->addWidget(lblGroup_);
    layout->addWidget(new QLabel("Records with @C represent money and/or time remaining on account at time of Earned "
                                 "Income conversion.",
                                 this));
    grid_ = new QTableWidget(0, 8, this);
    grid_->setObjectName("grid");
    grid_->setHorizontalHeaderLabels({"Date Filed", "Transaction Date", "Description", "Check/Receipt #", "Amount",
                                      "Tip", "Term", "Initials"});
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Every caption and value shows whole: the columns follow their contents.
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grid_->setWordWrap(false);
    layout->addWidget(grid_);
    auto* buttons = new QHBoxLayout;
    btnDelete_ = new QPushButton("&Delete", this);
    btnDelete_->setObjectName("btnDelete");
    btnEdit_ = new QPushButton("&Edit...", this);
    btnEdit_->setObjectName("btnEdit");
    auto* ok = new QPushButton("&OK", this);
    ok->setObjectName("btnOK");
    auto* cancel = new QPushButton("&Cancel", this);
    cancel->setObjectName("btnCancel");
    buttons->addWidget(btnDelete_);
    buttons->addWidget(btnEdit_);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    QObject::connect(btnDelete_, &QPushButton::clicked, this, [this] { actDeleteExecute(); });
    QObject::connect(btnEdit_, &QPushButton::clicked, this, [this] { actEditExecute(); });
    QObject::connect(ok, &QPushButton::clicked, this, [this] { actOKExecute(); });
    QObject::connect(cancel, &QPushButton::clicked, this, [this] { actCancelExecute(); });
    QObject::connect(grid_, &QTableWidget::currentCellChanged, this, [this] { SetButtons(); });
    FitDialogToContents(*this, 1000, 420);
}

void TPdgPaymentHistory::Load(int addressId)
{
    addressId_ = addressId;
    dm_.OpenFor(addressId);
    lblGroup_->setText(vxui::ToQt("Subscriber " + std::to_string(addressId)));
    rows_ = dm_.Payments(addressId);
    grid_->setRowCount(static_cast<int>(rows_.size()));
    for (int r = 0; r < static_cast<int>(rows_.size()); ++r) {
        const TPaymentRow& p = rows_[r];
        const std::string cells[] = {DateText(p.DateFiled), DateText(p.TransactionDate), p.Description,
                                     p.CheckReceipt,        p.Amount.ToFixed(2),         p.Tip.ToFixed(2),
                                     p.PaymentTerm ? std::to_string(*p.PaymentTerm) : std::string(), p.Initials};
        for (int c = 0; c < 8; ++c) grid_->setItem(r, c, new QTableWidgetItem(vxui::ToQt(cells[c])));
    }
    if (!rows_.empty()) grid_->setCurrentCell(0, 0);
    SetButtons();
}

void TPdgPaymentHistory::SelectRow(int row)
{
    grid_->setCurrentCell(row, 0);
    SetButtons();
}

const TPaymentRow* TPdgPaymentHistory::Current() const
{
    const int row = grid_->currentRow();
    return row >= 0 && row < static_cast<int>(rows_.size()) ? &rows_[row] : nullptr;
}

bool TPdgPaymentHistory::DeleteEnabled() const
{
    const TPaymentRow* row = Current();
    return row && CanDeletePayment(row->PaymentCodeID, TPVxUserData().IsSupportMode());
}

bool TPdgPaymentHistory::EditEnabled() const { return DeleteEnabled(); }

void TPdgPaymentHistory::SetButtons()
{
    btnDelete_->setEnabled(DeleteEnabled());
    btnEdit_->setEnabled(EditEnabled());
    btnEdit_->setVisible(TPVxUserData().IsSupportMode());
}

void TPdgPaymentHistory::actDeleteExecute()
{
    const TPaymentRow* row = Current();
    if (!row || !DeleteEnabled()) return;
    const TDateTime renewal = dm_.RenewalDate(addressId_);
    if (renewal == 0) return;
    if (vxui::MessageDlgWithDefault(DeletePaymentQuestion(*row), vxui::MsgDlgType::mtWarning, vxui::mbYesNo,
                                    vxui::mrNo, this) != vxui::mrYes)
        return;
    const int at = grid_->currentRow();
    try {
        dm_.DeletePayment(row->PaymentID, addressId_);
    } catch (const EVxFBRowChanged& e) {
        // Told, and shown as it now stands.
        vxui::MessageDlg(e.what(), vxui::MsgDlgType::mtWarning, vxui::mbOK, this);
        Load(addressId_);
        if (!rows_.empty()) SelectRow(std::min(at, static_cast<int>(rows_.size()) - 1));
        return;
    }
    // A deletion is saved at once, with any term changed before it.
    dm_.Events().Apply();
    Load(addressId_);
    if (!rows_.empty()) SelectRow(std::min(at, static_cast<int>(rows_.size()) - 1));
}

void TPdgPaymentHistory::actOKExecute()
{
    TVxDataEvents& events = dm_.Events();
    if (events.Modified() && !events.Apply()) return;
    done(vxui::mrOk);
}

void TPdgPaymentHistory::actCancelExecute()
{
    TVxDataEvents& events = dm_.Events();
    if (events.Modified()) events.Cancel();
    done(vxui::mrCancel);
}

void TPdgPaymentHistory::actEditExecute()
{
    const TPaymentRow* row = Current();
    if (!row || !EditEnabled()) return;
    TPdgEditPaymentRecord editor(dm_, this);
    editor.Load(*row, dm_.RenewalDate(addressId_));
    // Shown again after a change, and after a refused one as it now stands.
    editor.exec();
    Load(addressId_);
}

TPdgEditPaymentRecord::TPdgEditPaymentRecord(TPdmPayments& dm, QWidget* parent) : TPVxDialog(parent), dm_(dm)
{
    setObjectName("PdgEditPaymentRecord");
    setWindowTitle("Edit Payment Record");
    auto* layout = new QFormLayout(this);
    lblDetails_ = new QLabel(this);
    layout->addRow(lblDetails_);
    dbeTerm_ = new QLineEdit(this);
    dbeTerm_->setObjectName("dbeTerm");
    layout->addRow("Term:", dbeTerm_);
    lblNewExpire_ = new QLabel(this);
    lblNewExpire_->setObjectName("lblNewExpire");
    layout->addRow("Expiration Date:", lblNewExpire_);
    auto* ok = new QPushButton("&OK", this);
    auto* cancel = new QPushButton("&Cancel", this);
    layout->addRow(ok, cancel);
    QObject::connect(dbeTerm_, &QLineEdit::textEdited, this, [this] { SetTermText(vxui::FromQt(dbeTerm_->text())); });
    QObject::connect(ok, &QPushButton::clicked, this, [this] { actOKExecute(); });
    QObject::connect(cancel, &QPushButton::clicked, this, [this] { done(vxui::mrCancel); });
    FitDialogToContents(*this, 560, 371);
}

void TPdgEditPaymentRecord::Load(const TPaymentRow& row, TDateTime renewalDate)
{
    row_ = row;
    renewal_ = renewalDate;
    oldTerm_ = newTerm_ = row.PaymentTerm.value_or(0);
    shift_ = 0;
    lblDetails_->setText(vxui::ToQt(
        "Date Filed: " + DateText(row.DateFiled) + "\nTransaction Date: " + DateText(row.TransactionDate) +
        "\nPayment Code ID: " + std::to_string(row.PaymentCodeID) + "\nDescription: " + row.Description +
        "\nCheck # " + row.CheckReceipt + "\nAmount: " + row.Amount.ToFixed(2) + "\nIncome: " + row.Income.ToFixed(2) +
        "\nTax: " + row.Tax.ToFixed(2) + "\nTip: " + row.Tip.ToFixed(2) + "\nInitials: " + row.Initials +
        "\nIncome Date: " + DateText(row.IncomeDate) + "\nExpiration Date: " + DateText(renewalDate)));
    dbeTerm_->setText(QString::number(oldTerm_));
    lblNewExpire_->setText(vxui::ToQt(NewExpireText()));
}

void TPdgEditPaymentRecord::SetTermText(const std::string& text)
{
    int term = 0;
    if (!ParseTerm(text, term)) term = 0;
    newTerm_ = term;
    shift_ = term - oldTerm_;
    lblNewExpire_->setText(vxui::ToQt(NewExpireText()));
}

std::string TPdgEditPaymentRecord::NewExpireText() const
{
    return renewal_ == 0 ? "n/a" : DateToStrUS(renewal_ + shift_);
}

void TPdgEditPaymentRecord::actOKExecute()
{
    try {
        dm_.ChangeTerm(row_.PaymentID, newTerm_, row_.AddressID);
    } catch (const EVxFBRowChanged& e) {
        vxui::MessageDlg(e.what(), vxui::MsgDlgType::mtWarning, vxui::mbOK, this);
        done(vxui::mrCancel);
        return;
    }
    done(vxui::mrOk);
}
