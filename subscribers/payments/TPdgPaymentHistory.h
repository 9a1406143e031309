// TPdgPaymentHistory ("Payment History"): the subscriber's payments, one
// of which can be deleted (logically: the row stays with DELETED "T" and
// the expiration date moves back by its term), or, in the support run
// modes, have its term changed (TPdgEditPaymentRecord).
#pragma once

#include "foundation/forms/VxDialog.h"
#include "subscribers/payments/TPdmPayments.h"

#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class TPdgPaymentHistory : public TPVxDialog {
public:
    explicit TPdgPaymentHistory(TPdmPayments& dm, QWidget* parent = nullptr);

    // Fills the grid for the subscriber and sets the buttons.
    void Load(int addressId);
    const std::vector<TPaymentRow>& Rows() const { return rows_; }
    void SelectRow(int row);
    bool DeleteEnabled() const;
    bool EditEnabled() const;
    void actDeleteExecute();
    void actEditExecute();
    // OK saves the term changes (Events().Apply), Cancel drops them.
    void actOKExecute();
    void actCancelExecute();

protected:
    // Escape and the window's close button cancel.
    void reject() override { actCancelExecute(); }

private:
    void SetButtons();
    const TPaymentRow* Current() const;

    TPdmPayments& dm_;
    int addressId_ = 0;
    std::vector<TPaymentRow> rows_;
    QLabel* lblGroup_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QPushButton* btnDelete_ = nullptr;
    QPushButton* btnEdit_ = nullptr;
};

// TPdgEditPaymentRecord ("Edit Payment Record"): one payment's term, the
// subscriber's expiration moving by the difference.
class TPdgEditPaymentRecord : public TPVxDialog {
public:
    explicit TPdgEditPaymentRecord(TPdmPayments& dm, QWidget* parent = nullptr);

    void Load(const TPaymentRow& row, TDateTime renewalDate);
    // A new text in "Term:".
    void SetTermText(const std::string& text);
    int Shift() const { return shift_; }
    // "mm/dd/yyyy", or "n/a" without an expiration date.
    std::string NewExpireText() const;
    void actOKExecute();

private:
    TPdmPayments& dm_;
    TPaymentRow row_;
    TDateTime renewal_ = 0;
    int oldTerm_ = 0;
    int newTerm_ = 0;
    int shift_ = 0;
    QLineEdit* dbeTerm_ = nullptr;
    QLabel* lblDetails_ = nullptr;
    QLabel* lblNewExpire_ = nullptr;
};
