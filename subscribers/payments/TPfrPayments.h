// TPfrPayments: the "Payments" tab of the subscriber screen: the last
// payment, the estimated remaining unearned income, the Autopay settings,
// and the buttons that open the payment dialog for a payment, a refund or
// an adjustment, and the payment history.
#pragma once

#include "subscribers/payments/TPdmPayments.h"
#include "subscribers/payments/VxPaymentEntry.h"

#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLineEdit;
class QGroupBox;
class QLabel;
class QPushButton;

class TPfrPayments : public QWidget {
public:
    explicit TPfrPayments(QWidget* parent = nullptr);
    ~TPfrPayments() override;

    // Binds the frame to the subscriber and sets the buttons; shows the
    // error box when payments are refused.
    void Refresh(int addressId, bool autopay);
    // Disables the transactions and closes the edit controller (asking
    // about unsaved changes).
    void DisableActions();
    // Whether the frame's edit controller (ibtPayments) is open.
    bool GetEditState();
    // Applies the frame's controller; true when nothing is left unsaved.
    bool ApplyChanges();
    // "Estimated Remaining Unearned Income as of" date and amount.
    void SetUnearned(TDateTime asOf, Currency amount);

    void actPaymentExecute();
    void actRefundExecute();
    void actAdjustmentExecute();
    void actHistoryExecute();

    QAction* actPayment() const { return actPayment_; }
    QAction* actRefund() const { return actRefund_; }
    QAction* actAdjustment() const { return actAdjustment_; }
    QAction* actHistory() const { return actHistory_; }
    bool RefundIsAllowed() const { return refundAllowed_; }
    TPdmPayments& DataModule() { return *dm_; }

    // Set by the subscriber screen: saves its pending changes (true when
    // nothing is left unsaved), shows the payment dialog, and refreshes
    // after a transaction.
    std::function<bool()> ApplyPendingChanges;
    std::function<void(TTransactionTypes)> ShowPaymentDialog;
    std::function<void()> AfterTransaction;
    // "Payment &Method...": the Autopay payment method dialog.
    std::function<void()> ShowPaymentMethod;
    // The subscriber's unearned balance; GetServiceBalance by default.
    std::function<Currency(int addressId)> ServiceBalance;

    // The Autopay fields of the subscriber screen's record: shown in
    // Refresh, written into the record as they change.
    void ShowAutopay();
    void dbeAutopayNextExit();

private:
    void Open(TTransactionTypes type);
    void ShowLastPayment(const std::optional<TPaymentRow>& last);
    bool RecordOpen() const;

    std::unique_ptr<TPdmPayments> dm_;
    std::unique_ptr<TPdmAddPayment> counts_;
    int addressId_ = 0;
    bool refundAllowed_ = false;
    // Last Payment, Description, Check #, Amount, Tip, Term, Initials.
    QLabel* lblLast_[7] = {};
    QLabel* lblUnearned_ = nullptr;
    QGroupBox* gbAutopay_ = nullptr;
    QPushButton* btnMethod_ = nullptr;
    QLineEdit* dbeAutopayNext_ = nullptr;
    QComboBox* lcbAutopayCode_ = nullptr;
    QComboBox* lcbAutopayFrequency_ = nullptr;
    bool showingAutopay_ = false;
    QAction* actPayment_ = nullptr;
    QAction* actRefund_ = nullptr;
    QAction* actAdjustment_ = nullptr;
    QAction* actHistory_ = nullptr;
};
