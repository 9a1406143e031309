// TPdgProrateOrDiscount ("Payment does not match subscription rate"): asks
// whether a payment that matches no term of the rate is prorated (the
// overpayment extends the lower term), discounted (the higher term for
// less money) or cancelled. Only the choices the amounts allow are enabled.
//
//   dlg.SetOverPayment(over); dlg.SetUnderPayment(under);   // whole payment
//   dlg.exec();
//   switch (dlg.Button()) { ... }
#pragma once

#include "base/Currency.h"
#include "foundation/forms/VxDialog.h"
#include "subscribers/rates/VxPaymentFit.h"

#include <string>

class QLabel;
class QPushButton;

// "$1,234.50" (US English, two decimals, halves to even); "($1.00)" below zero.
std::string CurrencyToUSText(Currency value);

class TPdgProrateOrDiscount : public TPVxDialog {
public:
    explicit TPdgProrateOrDiscount(QWidget* parent = nullptr);

    void SetOverPayment(Currency value) { overPayment_ = value; }
    void SetUnderPayment(Currency value) { underPayment_ = value; }
    Currency OverPayment() const { return overPayment_; }
    Currency UnderPayment() const { return underPayment_; }
    TProrateOrDiscountChoice Button() const { return button_; }

    // The activation step: resets the choice and words the three frames.
    void FormActivate() override;
    void btnProrateClick();
    void btnDiscountClick();
    void btnCancelClick();

    // What the frames say now (for the tests and the quick help).
    std::string ProrateText() const;
    std::string DiscountText() const;
    bool ProrateEnabled() const;
    bool DiscountEnabled() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Resets the choice and words the frames from the two amounts.
    void ShowChoices();

    Currency overPayment_, underPayment_;
    TProrateOrDiscountChoice button_ = TProrateOrDiscountChoice::CancelButton;
    std::string prorateDesign_, discountDesign_;
    QLabel* lblProrate_ = nullptr;
    QLabel* lblDiscount_ = nullptr;
    QPushButton* btnProrate_ = nullptr;
    QPushButton* btnDiscount_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
};
