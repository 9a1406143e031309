// TPfrSalesTax: the "Sales Tax" tab of the subscriber screen: the tax
// district and rate, and "Tax Exempt", which stores district "TAXEX" and
// rate 0 and gives back the district and rate it replaced when cleared.
// TPdgAutoPaymentMethod ("Choose AutoPay Payment Method"): how an Autopay
// subscriber pays: bank draft (routing and account number), credit card
// (token) or none. Both edit the subscriber record of the screen.
#pragma once

#include "foundation/forms/VxDialog.h"

#include <QWidget>

#include <string>

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QGroupBox;
class TVxFBDataSet;

class TPfrSalesTax : public QWidget {
public:
    explicit TPfrSalesTax(QWidget* parent = nullptr);

    void SetRecord(TVxFBDataSet* record) { record_ = record; }
    // The frame from the record; a new subscriber forgets the saved values.
    void ShowState();
    void RememberSubscriber();
    // "Tax Exempt" ticked or cleared.
    void SetExempt(bool exempt);
    bool Exempt() const;
    bool DistrictEnabled() const;
    bool RateEnabled() const;

private:
    std::string Text(const char* field) const;

    TVxFBDataSet* record_ = nullptr;
    int noted_ = 0, shownFor_ = 0;
    bool saved_ = false;
    std::string savedDistrict_, savedRate_;
    QLineEdit* edDistrict_ = nullptr;
    QLineEdit* edRate_ = nullptr;
    QCheckBox* cbExempt_ = nullptr;
};

class TPdgAutoPaymentMethod : public TPVxDialog {
public:
    explicit TPdgAutoPaymentMethod(TVxFBDataSet& record, QWidget* parent = nullptr);

    // The showing's step: the record's values and its type (1 when empty).
    void Prepare();
    // 1 none, 2 bank draft, 3 credit card.
    void Choose(int type);
    int CurrentType() const { return current_; }
    // A typed routing number, account number or token (stored as typed).
    void SetField(const char* field, const std::string& text);
    // Exactly nine digits.
    static bool ValidRouting(const std::string& text);
    void actOKExecute();
    void actCancelExecute();

private:
    void Redraw();

    TVxFBDataSet& record_;
    int opening_ = 1, current_ = 1;
    QGroupBox* group_ = nullptr;
    QRadioButton* rbACH_ = nullptr;
    QRadioButton* rbCard_ = nullptr;
    QRadioButton* rbNone_ = nullptr;
    QLineEdit* edRouting_ = nullptr;
    QLineEdit* edAccount_ = nullptr;
    QLineEdit* edToken_ = nullptr;
};
