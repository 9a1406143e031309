/*
 * Lists the payment codes and edits the description of one. The list dialog is mostly settings and
 * callbacks for TPdgListEditor, which calls back to edit or remove a row. TPdgEditPaymentCode
 * works on the current row of the same data set, held by the list dialog's data_: OK posts the
 * row, and leaving in another way cancels a pending edit in done().
 */
#include "listconfig/tables/TPdgPaymentCodes.h"

#include "foundation/data/TVxDataSource.h"
#include "listconfig/editors/ListEditorShape.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

// ---------------------------------------------------------------- edit dialog

TPdgEditPaymentCode::TPdgEditPaymentCode(TPdmPaymentCodes& data, QWidget* parent) : TPVxDialog(parent), data_(data)
{
    setObjectName("PdgEditPaymentCode");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 9, 9, 32);  // the quick-help switch sits below
    group_ = new QGroupBox(this);
    group_->setObjectName("gbPaymentCode");
    auto* inner = new QVBoxLayout(group_);
    dbePaymentCode_ = new QLineEdit(group_);
    dbePaymentCode_->setObjectName("dbePaymentCode");
    dbePaymentCode_->setMaxLength(20);
    usage_ = new QLabel(group_);
    usage_->setObjectName("lblUsageCount");
    inner->addWidget(dbePaymentCode_);
    inner->addWidget(usage_);
    layout->addWidget(group_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    ok_ = new QPushButton("&OK", this);
    ok_->setObjectName("actOK");
    ok_->setDefault(true);
    auto* cancel = new QPushButton("&Cancel", this);
    cancel->setObjectName("actCancel");
    buttons->addWidget(ok_);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    QObject::connect(ok_, &QPushButton::clicked, this, [this] { actOKExecute(); });
    QObject::connect(cancel, &QPushButton::clicked, this, [this] { actCancelExecute(); });
    QObject::connect(dbePaymentCode_, &QLineEdit::textChanged, this, [this] { dbePaymentCodeChange(); });
    SetDesignSize(400, 160);
}

// Fills the controls once per opening. A further activation while the dialog is open returns
// early, as it would otherwise replace the text being typed with the stored one.
void TPdgEditPaymentCode::FormActivate()
{
    TPVxDialog::FormActivate();
    if (shown_) return;
    shown_ = true;
    auto& codes = data_.fdsPayCodes;
    group_->setTitle(vxui::ToQt("Payment Code #" + codes.FieldByName("PAYMENT_CODE_ID").AsString()));
    // The data set's state tells a new row from an existing one.
    setWindowTitle(codes.State() == TVxDataSetState::dsInsert ? "Add Payment Code" : "Edit Payment Code");
    usage_->setText(vxui::ToQt("Number of payment records that use this code: " + std::to_string(data_.UsageCount())));
    dbePaymentCode_->setText(vxui::ToQt(codes.FieldByName("PAYMENT_CODE").AsString()));
    // Called directly because setText sends no change signal when the text stays the same: a new
    // code with an empty description would otherwise leave OK enabled.
    dbePaymentCodeChange();
    dbePaymentCode_->setFocus();
}

// A description made only of blanks counts as empty and keeps OK disabled.
void TPdgEditPaymentCode::dbePaymentCodeChange()
{
    ok_->setEnabled(!Trim(vxui::FromQt(dbePaymentCode_->text())).empty());
}

void TPdgEditPaymentCode::actOKExecute()
{
    auto& codes = data_.fdsPayCodes;
    // A row that is only being browsed is put into edit first; one already in insert or edit goes
    // on as it is.
    if (codes.State() == TVxDataSetState::dsBrowse) {
        codes.Edit();
        VxDataSetChanged(codes);
    }
    codes.FieldByName("PAYMENT_CODE").SetAsString(vxui::FromQt(dbePaymentCode_->text()));
    codes.Post();
    accept();
}

void TPdgEditPaymentCode::actCancelExecute() { reject(); }

// Qt brings OK, Cancel, Escape and the window's close button through here, so the clean-up stands
// in one place. After OK the row is already posted and nothing is cancelled.
void TPdgEditPaymentCode::done(int result)
{
    // Leaving without OK drops a pending edit of the row.
    auto& codes = data_.fdsPayCodes;
    if (result != Accepted && RowBeingEdited(codes)) codes.Cancel();
    // Lets the next opening of the same dialog object load its row afresh.
    shown_ = false;
    TPVxDialog::done(result);
}

// ---------------------------------------------------------------- list dialog

TPdgPaymentCodes::TPdgPaymentCodes(TVxFBDatabase& list, QWidget* parent)
    : TPdgListEditor("Configure Payment Codes", parent), data_(list)
{
    setObjectName("PdgPaymentCodes");
    // Set in the constructor's body because the base class is constructed before data_ exists.
    Rows = &data_.fdsPayCodes;
    KeyField = "PAYMENT_CODE_ID";
    Columns = {{"PAYMENT_CODE_ID", "Code"}, {"PAYMENT_CODE", "Description"}, {"USAGE_COUNT", "Usage Count"}};
    // Keys 2 to 30 inclusive make 29 codes, the number LimitText names; change them together.
    FirstKey = 2;
    LastKey = 30;
    LimitMessage = LimitText;
    GridKeys = true;
    RowEditable = [](TPdgListEditor& e) { return TPdmPaymentCodes::IsUserCode(e.CurrentKey()); };
    ConfirmRemove = [this](TPdgListEditor&) { return ConfirmRemoval(); };
    OpenWhenFirstActivated = true;
    ShowEditDialog = [this](TPdgListEditor&) {
        // Each edit gets its own dialog on the shared data_. ShowEdit, when set, answers in place
        // of the modal dialog.
        TPdgEditPaymentCode dialog(data_, this);
        return ShowEdit ? ShowEdit(dialog) : dialog.exec() == QDialog::Accepted;
    };
    SetTransaction(&data_.ibtPayCodes);
}

// With no payments using the current code the user decides, and that answer is the result. With
// one or more, say 3, the box only informs and the result is false whichever way it is closed.
bool TPdgPaymentCodes::ConfirmRemoval()
{
    const int usage = data_.UsageCount();
    if (usage < 1)
        return AskToRemove("This record is not referenced by any payment records.\r\n\r\nAre you sure you want to "
                           "remove this payment code?");
    vxui::MessageDlg("This payment code is referenced by " + std::to_string(usage) +
                         " payment records.\r\n\r\nYou are not allowed to remove this payment code.",
                     vxui::MsgDlgType::mtWarning, vxui::mbCancel, this);
    return false;
}
