// TPdgConfigureRate ("Configure Rate"): one rate's name, description, term
// unit, up to four terms (name, length, amount, tax), weekdays, options and
// delivery-type limits, on the current row of the rates list. Its OK posts
// into the list's pending changes and is offered only for a valid rate.
#pragma once

#include "foundation/forms/VxDialog.h"
#include "listconfig/tables/RateRules.h"

#include <array>
#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TPdmRates;
class TVxFBDataSet;
class TVxVariant;

class TPdgConfigureRate : public TPVxDialog {
public:
    TPdgConfigureRate(TPdmRates& data, QWidget* parent = nullptr);

    bool PromoRates = false;
    bool ReadOnly = false;
    bool Autopay = false;
    // The list's configuration keys (publication days and frequency).
    std::function<TVxVariant(const std::string&)> ConfigValue;
    // Holds the stored rate of that key before OK posts a change of it;
    // false (the user told why) keeps the dialog open. Unset: nothing held.
    std::function<bool(int)> HoldChangedRate;

    void FormShow();
    void dataChange();
    bool Validate();
    void UpdateTermUnitLabels();
    void UpdateTermBoxes(bool add);
    void LoadTerms(int from);
    void SwapTerms(int first);
    void DelTerm(int term);
    void actAddTermExecute();
    bool actOKExecute();
    void actCancelExecute();
    void FormClose() override;

    QLineEdit* RateName() const { return teRateName_; }
    QLineEdit* TermEdit(int term, int part) const { return terms_[term - 1].edits[part]; }
    QGroupBox* TermBox(int term) const { return terms_[term - 1].box; }
    QComboBox* PrintDelivery() const { return lcbPrint_; }
    QComboBox* DigitalDelivery() const { return lcbDigital_; }
    QPushButton* OKButton() const { return btnOK_; }
    QPushButton* AddTermButton() const { return btnAddTerm_; }
    QCheckBox* Day(int index) const { return days_[index]; }

    enum TermPart { Name, Length, Amount, Tax };

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct TTermBox {
        QGroupBox* box = nullptr;
        std::array<QLineEdit*, 4> edits {};
        QLabel* lengthLabel = nullptr;
    };
    TVxFBDataSet& Rates();
    TTermText TermTexts(int term) const;
    void Store(const std::string& field, const std::string& text, int kind);
    void FillDeliveryList(QComboBox* list, bool electronic, const char* field);
    bool ConfigBool(const std::string& key);
    // Whether OK will post a change of a rate already stored.
    bool ChangesStoredRate();

    TPdmRates& data_;
    QLineEdit *teRateName_ = nullptr, *teDescription_ = nullptr;
    QComboBox* lcbTermUnit_ = nullptr;
    std::array<TTermBox, 4> terms_;
    std::array<QCheckBox*, 7> days_ {};
    QCheckBox *cbPaid_ = nullptr, *cbWebPay_ = nullptr;
    QComboBox *lcbPrint_ = nullptr, *lcbDigital_ = nullptr;
    QGroupBox *gbName_ = nullptr, *gbDays_ = nullptr, *gbOptions_ = nullptr, *gbDelivery_ = nullptr;
    QPushButton *btnAddTerm_ = nullptr, *btnOK_ = nullptr;
    int printShown_ = 0, digitalShown_ = 0;
    bool filling_ = false;
};
