// The sales-tax tab and the Autopay payment method (see TPfrSalesTax.h).
#include "subscribers/payments/TPfrSalesTax.h"

#include "platform/fb/TVxFBDataSet.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"
#include "session/list/TPdmList.h"
#include "subscribers/record/VxSubscriberRowPost.h"
#include "subscribers/record/VxDialogSize.h"
#include "subscribers/record/VxSubscriberFieldLabels.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>

namespace {

// Edits the sales-tax fields and the Autopay payment method of a subscriber row owned elsewhere.
// In the tab, typing goes straight into the row, and the district value below doubles as the
// exempt flag: there is no separate field for it, so ShowState derives the check box from the
// district. Ticking the box replaces district and rate and remembers the old ones for as long as
// the same subscriber is shown. The dialog needs Prepare before it is shown, which loads the row
// and notes the opening type; its account fields are also written as they are typed, while the
// chosen type is held until the dialog closes.
constexpr const char* kExempt = "TAXEX";

}  // namespace

TPfrSalesTax::TPfrSalesTax(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* options = new QGroupBox("Options", this);
    auto* form = new QFormLayout(options);
    edDistrict_ = new QLineEdit(options);
    edDistrict_->setObjectName("edDistrict");
    edDistrict_->setMaxLength(5);
    form->addRow(vxui::ToQt(SubscriberFieldCaption("TAX_DISTRICT")), edDistrict_);
    edRate_ = new QLineEdit(options);
    edRate_->setObjectName("edRate");
    edRate_->setMaxLength(10);
    // Allows digits with an optional point and up to five decimals: 8.25 and 0.12345 pass,
    // 0.123456 does not. Empty text matches too and is stored as null.
    edRate_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*([.][0-9]{0,5})?"), edRate_));
    form->addRow(vxui::ToQt(SubscriberFieldCaption("TAX_AMOUNT")), edRate_);
    cbExempt_ = new QCheckBox("Tax Exempt", options);
    cbExempt_->setObjectName("cbExempt");
    form->addRow(cbExempt_);
    layout->addWidget(options);
    layout->addStretch();
    // The clicked signal comes from the user only, so setChecked in ShowState does not come back
    // into SetExempt. The textEdited signals below are chosen for the same reason: setText does
    // not send them.
    QObject::connect(cbExempt_, &QCheckBox::clicked, this, [this](bool on) { SetExempt(on); });
    QObject::connect(edDistrict_, &QLineEdit::textEdited, this, [this] {
        if (record_) SetDataSetField(*record_, "TAX_DISTRICT", TVxFBValue::FromString(vxui::FromQt(edDistrict_->text())));
    });
    QObject::connect(edRate_, &QLineEdit::textEdited, this, [this] {
        const std::string text = vxui::FromQt(edRate_->text());
        if (record_) SetDataSetField(*record_, "TAX_AMOUNT", text.empty() ? TVxFBValue::Null() : TVxFBValue::FromString(text));
    });
}

std::string TPfrSalesTax::Text(const char* field) const
{
    // Without a record the text is empty, so ShowState can run before a subscriber is bound and
    // simply clears the boxes.
    return record_ ? record_->FieldByName(field).AsString() : std::string();
}

void TPfrSalesTax::RememberSubscriber()
{
    // Marks the subscriber the remembered district and rate belong to; 0 means no record.
    noted_ = record_ ? record_->FieldByName("ADDRESS_ID").AsInteger() : 0;
}

void TPfrSalesTax::ShowState()
{
    const std::string district = Text("TAX_DISTRICT");
    edDistrict_->setText(vxui::ToQt(district));
    const std::string rate = Text("TAX_AMOUNT");
    edRate_->setText(vxui::ToQt(rate));
    // While the district is the exempt code, both boxes are locked, so the code can only be
    // removed through the check box.
    cbExempt_->setChecked(district == kExempt);
    edDistrict_->setEnabled(district != kExempt);
    edRate_->setEnabled(edDistrict_->isEnabled());
    const int current = record_ ? record_->FieldByName("ADDRESS_ID").AsInteger() : 0;
    // The remembered values belong to one subscriber. When another is shown they are forgotten, or
    // removing the exemption there would fill in the wrong district and rate.
    if (current != noted_) {
        saved_ = false;
        savedDistrict_.clear();
        savedRate_.clear();
        noted_ = current;
    }
}

// For a district of D12 and a rate of 7.5, ticking stores both and sets TAXEX and 0; clearing the
// box puts D12 and 7.5 back. A call that asks for the state the record already has changes nothing
// and only redraws.
void TPfrSalesTax::SetExempt(bool exempt)
{
    if (!record_) return;
    const std::string district = Text("TAX_DISTRICT");
    // The test on the district keeps a second tick from overwriting the remembered district with
    // the exempt code itself.
    if (exempt && district != kExempt) {
        savedDistrict_ = district;
        savedRate_ = Text("TAX_AMOUNT");
        saved_ = true;
        SetDataSetField(*record_, "TAX_DISTRICT", TVxFBValue::FromString(kExempt));
        SetDataSetField(*record_, "TAX_AMOUNT", TVxFBValue::FromInt(0));
        // The row goes to PostSubscriberRow at once, unlike text typed in the two boxes, which is
        // only set in the row.
        PostSubscriberRow(*record_, this);
    } else if (!exempt && district == kExempt) {
        // A subscriber who was already exempt when first shown has nothing remembered, so the
        // district becomes null and the rate 0.
        const std::string back = saved_ && savedDistrict_ != kExempt ? savedDistrict_ : std::string();
        SetDataSetField(*record_, "TAX_DISTRICT", back.empty() ? TVxFBValue::Null() : TVxFBValue::FromString(back));
        SetDataSetField(*record_, "TAX_AMOUNT", saved_ && !savedRate_.empty() ? TVxFBValue::FromString(savedRate_)
                                                                              : TVxFBValue::FromInt(0));
        PostSubscriberRow(*record_, this);
    }
    // ShowState may set noted_ to the current subscriber; the earlier value is put back, so a
    // click leaves that mark as it was.
    const int keep = noted_;
    ShowState();
    noted_ = keep;
}

bool TPfrSalesTax::Exempt() const { return cbExempt_->isChecked(); }
bool TPfrSalesTax::DistrictEnabled() const { return edDistrict_->isEnabled(); }
bool TPfrSalesTax::RateEnabled() const { return edRate_->isEnabled(); }

// The dialog keeps a reference to the row, not a copy, so the row must outlive it. The numbers
// passed to Choose are the values of AUTOPAYMENT_TYPE_ID: 1 for none, 2 for bank draft, 3 for
// card.
TPdgAutoPaymentMethod::TPdgAutoPaymentMethod(TVxFBDataSet& record, QWidget* parent)
    : TPVxDialog(parent), record_(record)
{
    setObjectName("PdgAutoPaymentMethod");
    setWindowTitle("Choose AutoPay Payment Method");
    auto* layout = new QVBoxLayout(this);
    group_ = new QGroupBox("AutoPay Payment Details", this);
    auto* form = new QFormLayout(group_);
    rbACH_ = new QRadioButton("&Bank Draft (ACH)", group_);
    rbCard_ = new QRadioButton("&Credit Card", group_);
    rbNone_ = new QRadioButton("&None", group_);
    form->addRow(rbACH_);
    edRouting_ = new QLineEdit(group_);
    edRouting_->setMaxLength(9);
    edRouting_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edRouting_));
    form->addRow("Routing Number:", edRouting_);
    edAccount_ = new QLineEdit(group_);
    edAccount_->setMaxLength(17);
    edAccount_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edAccount_));
    form->addRow("Account Number:", edAccount_);
    form->addRow(rbCard_);
    edToken_ = new QLineEdit(group_);
    edToken_->setMaxLength(25);
    edToken_->setValidator(new QRegularExpressionValidator(QRegularExpression("[A-Za-z0-9]*"), edToken_));
    form->addRow("Token:", edToken_);
    form->addRow(rbNone_);
    layout->addWidget(group_);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton("&OK", this);
    auto* cancel = new QPushButton("&Cancel", this);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    QObject::connect(rbACH_, &QRadioButton::clicked, this, [this] { Choose(2); });
    QObject::connect(rbCard_, &QRadioButton::clicked, this, [this] { Choose(3); });
    QObject::connect(rbNone_, &QRadioButton::clicked, this, [this] { Choose(1); });
    QObject::connect(edRouting_, &QLineEdit::textEdited, this,
                     [this] { SetField("ACH_ROUTING", vxui::FromQt(edRouting_->text())); });
    QObject::connect(edAccount_, &QLineEdit::textEdited, this,
                     [this] { SetField("ACH_ACCOUNT", vxui::FromQt(edAccount_->text())); });
    QObject::connect(edToken_, &QLineEdit::textEdited, this,
                     [this] { SetField("PCI_TOKEN", vxui::FromQt(edToken_->text())); });
    QObject::connect(ok, &QPushButton::clicked, this, [this] { actOKExecute(); });
    QObject::connect(cancel, &QPushButton::clicked, this, [this] { actCancelExecute(); });
    FitDialogToContents(*this, 560, 371);
}

void TPdgAutoPaymentMethod::Prepare()
{
    edRouting_->setText(vxui::ToQt(record_.FieldByName("ACH_ROUTING").AsString()));
    edAccount_->setText(vxui::ToQt(record_.FieldByName("ACH_ACCOUNT").AsString()));
    edToken_->setText(vxui::ToQt(record_.FieldByName("PCI_TOKEN").AsString()));
    const TVxFBField type = record_.FieldByName("AUTOPAYMENT_TYPE_ID");
    // A null type is treated as 1, none. The opening value is kept apart from the current one so
    // that Cancel can write it back.
    opening_ = current_ = type.IsNull() ? 1 : type.AsInteger();
    Redraw();
}

void TPdgAutoPaymentMethod::Choose(int type)
{
    // Changes only the dialog's own state; the row's type is not touched by a click on a radio
    // button.
    current_ = type;
    Redraw();
}

void TPdgAutoPaymentMethod::Redraw()
{
    rbACH_->setChecked(current_ == 2);
    rbCard_->setChecked(current_ == 3);
    // Any value other than 2 or 3 shows as none, so exactly one button is checked even for an
    // unexpected number in the row.
    rbNone_->setChecked(current_ != 2 && current_ != 3);
    edRouting_->setEnabled(current_ == 2);
    edAccount_->setEnabled(current_ == 2);
    edToken_->setEnabled(current_ == 3);
    if (current_ == 2) edRouting_->setFocus();
    if (current_ == 3) edToken_->setFocus();
    // The routing number is judged only while bank draft is chosen; with another type, its text
    // does not tint the box.
    const bool routingOk = current_ != 2 || ValidRouting(vxui::FromQt(edRouting_->text()));
    edRouting_->setStyleSheet(routingOk ? "" : "background-color: rgb(239, 223, 223);");
}

void TPdgAutoPaymentMethod::SetField(const char* field, const std::string& text)
{
    // An emptied box is stored as null rather than as an empty string.
    SetDataSetField(record_, field, text.empty() ? TVxFBValue::Null() : TVxFBValue::FromString(text));
    if (std::string(field) == "ACH_ROUTING") edRouting_->setText(vxui::ToQt(text));
    Redraw();
}

bool TPdgAutoPaymentMethod::ValidRouting(const std::string& text)
{
    // Checks length and digits only: 123456789 passes, 12345678 does not. The unsigned char
    // matters, because std::isdigit is undefined for negative values, which a plain char can hold
    // for non-ASCII text.
    return text.size() == 9 && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

void TPdgAutoPaymentMethod::actOKExecute()
{
    if (record_.State() == TVxDataSetState::dsEdit || record_.State() == TVxDataSetState::dsInsert)
        record_.FieldByName("AUTOPAYMENT_TYPE_ID").SetAsInteger(current_);
    // The row is not posted here; the dialog only sets values in it and reports how it was closed.
    done(vxui::mrOk);
}

void TPdgAutoPaymentMethod::actCancelExecute()
{
    SetDataSetField(record_, "AUTOPAYMENT_TYPE_ID", TVxFBValue::FromInt(opening_));
    done(vxui::mrCancel);
}
