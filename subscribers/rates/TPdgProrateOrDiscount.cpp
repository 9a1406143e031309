// The prorate-or-discount question (see TPdgProrateOrDiscount.h).
#include "subscribers/rates/TPdgProrateOrDiscount.h"

#include "platform/ui/QtText.h"
#include "subscribers/record/VxDialogSize.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Asks the user how to settle a payment that fits no term and keeps the answer for the caller. The
// two amounts have to be set before the dialog is shown, because ShowChoices turns them into the
// frame texts and the enabled buttons at that moment. It also puts the answer back to Cancel, so
// closing the window without pressing a button reads as a cancel. A click stores its choice first
// and then ends the dialog, and the caller reads it from Button().
constexpr const char* kProrateNotAllowed =
    "You may not choose to prorate this payment, because at the subscriber's current rate, the lowest cost term "
    "exceeds the amount of the payment.";
constexpr const char* kDiscountNotAllowed =
    "You may not choose to discount this payment, because the payment exceeds the longest subscription term at the "
    "subscriber's current rate.";

// One framed choice: its explanation and its button.
QPushButton* AddChoice(QVBoxLayout* layout, QWidget* parent, const char* frame, const char* button, QLabel*& label,
                       const char* text)
{
    // The box is a child of the dialog, and the label and button are children of the box, so Qt
    // deletes them with the dialog and nothing here is freed by hand.
    auto* box = new QGroupBox(QString::fromLatin1(frame), parent);
    auto* row = new QHBoxLayout(box);
    label = new QLabel(QString::fromLatin1(text), box);
    label->setWordWrap(true);
    auto* pushButton = new QPushButton(QString::fromLatin1(button), box);
    // Stretch 1 gives the spare width to the wrapping text, and the button keeps its own size.
    row->addWidget(label, 1);
    row->addWidget(pushButton);
    layout->addWidget(box);
    return pushButton;
}

}  // namespace

std::string CurrencyToUSText(Currency value)
{
    // The sign is taken off before formatting, so the digit grouping below never meets a minus
    // sign; the parentheses put it back at the end.
    const bool negative = value < Currency();
    const std::string fixed = (negative ? -value : value).ToFixed(2);
    const std::string whole = fixed.substr(0, fixed.size() - 3);
    std::string grouped;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        // A comma goes in where the digits still to come are a multiple of three: for "1234" that
        // is at i = 1 with three left, giving "1,234". The test on i keeps "123" from starting
        // with a comma.
        if (i > 0 && (whole.size() - i) % 3 == 0) grouped += ',';
        grouped += whole[i];
    }
    const std::string text = "$" + grouped + fixed.substr(fixed.size() - 3);
    return negative ? "(" + text + ")" : text;
}

TPdgProrateOrDiscount::TPdgProrateOrDiscount(QWidget* parent) : TPVxDialog(parent)
{
    setObjectName("PdgProrateOrDiscount");
    setWindowTitle("Payment does not match subscription rate");
    // These sentences are kept without an amount, so that each showing can build the label afresh
    // instead of adding a second amount to the old text.
    prorateDesign_ = "You may choose to prorate the subscription by extending it at the rate that best matches the "
                     "payment. The overpayment is:";
    discountDesign_ = "You may choose to discount the subscription by extending it to the next term that is higher "
                      "than the payment. The underpayment is:";
    auto* layout = new QVBoxLayout(this);
    btnProrate_ = AddChoice(layout, this, "Prorate", "&Prorate", lblProrate_, prorateDesign_.c_str());
    btnDiscount_ = AddChoice(layout, this, "Discount", "&Discount", lblDiscount_, discountDesign_.c_str());
    // The cancel frame's text does not change after this, so its label is not kept in a member.
    QLabel* cancelText = nullptr;
    btnCancel_ = AddChoice(layout, this, "Cancel", "&Cancel", cancelText,
                           "You may choose to cancel in order to change payment information.");
    btnProrate_->setObjectName("btnProrate");
    btnDiscount_->setObjectName("btnDiscount");
    btnCancel_->setObjectName("btnCancel");
    connect(btnProrate_, &QPushButton::clicked, this, [this] { btnProrateClick(); });
    connect(btnDiscount_, &QPushButton::clicked, this, [this] { btnDiscountClick(); });
    connect(btnCancel_, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    // The base made the dialog (FormCreate); a second FormCreate narrowed it
    // by the quick-help pane twice.
    FitDialogToContents(*this, 540, 300);
}

void TPdgProrateOrDiscount::showEvent(QShowEvent* event)
{
    TPVxDialog::showEvent(event);
    ShowChoices();
}

void TPdgProrateOrDiscount::FormActivate()
{
    TPVxDialog::FormActivate();
    ShowChoices();
}

void TPdgProrateOrDiscount::ShowChoices()
{
    // Both showEvent and FormActivate come here, and a repeated call does no harm: the texts
    // depend only on the two amounts.
    button_ = TProrateOrDiscountChoice::CancelButton;
    // An amount of zero means the choice is not on offer. A payment above the longest term, for
    // example, has no underpayment, so the discount frame gives the reason and its button is
    // disabled.
    const bool prorate = overPayment_ > Currency();
    const bool discount = underPayment_ > Currency();
    lblProrate_->setText(vxui::ToQt(prorate ? prorateDesign_ + " " + CurrencyToUSText(overPayment_) : kProrateNotAllowed));
    lblDiscount_->setText(
        vxui::ToQt(discount ? discountDesign_ + " " + CurrencyToUSText(underPayment_) : kDiscountNotAllowed));
    btnProrate_->setEnabled(prorate);
    btnDiscount_->setEnabled(discount);
}

void TPdgProrateOrDiscount::btnProrateClick()
{
    // Prorate and Discount both end in accept(), so the result of exec() does not tell them apart;
    // only button_ does.
    button_ = TProrateOrDiscountChoice::ProrateButton;
    accept();
}

void TPdgProrateOrDiscount::btnDiscountClick()
{
    button_ = TProrateOrDiscountChoice::DiscountButton;
    accept();
}

void TPdgProrateOrDiscount::btnCancelClick()
{
    button_ = TProrateOrDiscountChoice::CancelButton;
    reject();
}

std::string TPdgProrateOrDiscount::ProrateText() const { return vxui::FromQt(lblProrate_->text()); }
std::string TPdgProrateOrDiscount::DiscountText() const { return vxui::FromQt(lblDiscount_->text()); }
bool TPdgProrateOrDiscount::ProrateEnabled() const { return btnProrate_->isEnabled(); }
bool TPdgProrateOrDiscount::DiscountEnabled() const { return btnDiscount_->isEnabled(); }
