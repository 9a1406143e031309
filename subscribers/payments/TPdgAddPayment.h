// TPdgAddPayment ("Add Payment"): one payment, refund or adjustment for the
// subscriber open on the subscriber screen, or a run of payments for
// subscribers typed in one after another (batch). The boxes feed one
// TPaymentEntry; Apply stores the payment row and the subscriber's new
// expiration date, status and types in the dialog's transaction and
// commits them together.
//
//   dlg.TransactionType = TTransactionTypes::PaymentTransaction;
//   dlg.ShowFor(addressId);          // batch: ShowFor(0)
#pragma once

#include "foundation/forms/VxDialog.h"
#include "subscribers/payments/TPdmAddPayment.h"
#include "subscribers/payments/VxPaymentEntry.h"

#include <functional>
#include <memory>
#include <string>

class QAction;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TPfrSubStatus;
class TVxInitialsEdit;
class TvxLogger;

class TPdgAddPayment : public TPVxDialog {
public:
    explicit TPdgAddPayment(QWidget* parent = nullptr);
    ~TPdgAddPayment() override;

    TTransactionTypes TransactionType = TTransactionTypes::PaymentTransaction;
    void SetLogger(TvxLogger* logger) { logger_ = logger; }

    // Prepares the dialog as showing it does, for `addressId` (ignored for
    // batch payments), and shows it modally; gives the modal result.
    int ShowFor(int addressId);
    // The showing's steps, without the modal loop.
    void Prepare(int addressId);

    // The headless postings (no box is shown).
    TPostPaymentResult PostPayment(int addressId, int paymentCodeId, Currency amount, const std::string& initials,
                                   TDateTime transactionDate, bool usePromoRate, int promoRateId);
    int PostRequesterExtension(int addressId, const std::string& initials, TDateTime newExpireDate, TDateTime baseDate,
                               std::optional<TDateTime> shownExpireDate = std::nullopt);

    // ---- the handlers ----
    void teIDEnter();
    void teIDExit();
    void dbePaymentChange();
    void dbePaymentExit();
    void dtpTransactionChange();
    void dtpCalcChange();
    void cbCodeChange();
    void cbPromoChange();
    void dbeDaysChange();
    void dtpChangeExpireChange();
    void dbeInitialsChange();
    void actApplyExecute();
    void actOKExecute();
    void actCancelExecute();
    bool FormCloseQuery();

    // Ready to apply: the last fit or check succeeded, initials and the
    // subscriber number are given.
    bool Ready() const;
    bool PaymentGroupEnabled() const;
    bool AutopayLocked() const;
    TPaymentEntry& Entry() { return *entry_; }
    TPdmAddPayment& DataModule() { return *dm_; }
    int LastPaymentID() const { return lastPaymentId_; }
    // Runs after a posting was committed (the subscriber screen refreshes).
    std::function<void()> AfterPost;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void hideEvent(QHideEvent* event) override;

private:
    void BuildControls();
    void SetupTransaction(Currency amount);
    void ShowSubscriber();
    void ShowEntry();
    void FitPayment();
    void AutopayLock();
    void UpdateButtons();
    void ShowWarning();
    // The warning of a box whose text is no amount; the box keeps the focus.
    void RefuseAmountText(QLineEdit* box);
    void Log(const std::string& line, bool error);
    void CancelPending();
    bool Batch() const { return TransactionType == TTransactionTypes::BatchPaymentTransaction; }

    std::unique_ptr<TPdmAddPayment> dm_;
    std::unique_ptr<TPaymentEntry> entry_;
    TvxLogger* logger_ = nullptr;
    bool paymentChanged_ = false;  // FPaymentChanged
    bool posting_ = false;
    bool filling_ = false;
    bool open_ = false;            // a transaction is set up and not yet posted or cancelled
    bool modified_ = false;
    // The amount and tip boxes hold amounts (not text such as "30,00").
    bool amountValid_ = true;
    bool tipValid_ = true;
    std::string lastSetUp_;
    int lastPaymentId_ = 0;

    QGroupBox* gbSubscriber_ = nullptr;
    QGroupBox* gbPayment_ = nullptr;
    QLineEdit* teID_ = nullptr;
    QLabel* lblName_ = nullptr;
    QLabel* lblStatus_ = nullptr;
    QLabel* lblExpires_ = nullptr;
    QLabel* lblRate_ = nullptr;
    QLabel* lblCount_ = nullptr;
    QLabel* lblDeliveryType_ = nullptr;
    QLabel* lblPayType_ = nullptr;
    QLabel* lblTaxDistrictCaption_ = nullptr;
    QLabel* lblTaxDistrict_ = nullptr;
    QLabel* lblDistrictCaption_ = nullptr;
    QLabel* lblDistrict_ = nullptr;
    TPfrSubStatus* frStatus_ = nullptr;
    QDateEdit* dtpTransaction_ = nullptr;
    QLabel* imgDateWarning_ = nullptr;
    QDateEdit* dtpCalc_ = nullptr;
    QComboBox* cbCode_ = nullptr;
    QLineEdit* dbeCheck_ = nullptr;
    QLabel* lblAmount_ = nullptr;
    QLineEdit* dbePayment_ = nullptr;
    QLineEdit* dbeTip_ = nullptr;
    QComboBox* cbPromo_ = nullptr;
    QLabel* lblCalculated_ = nullptr;
    QDateEdit* dtpChangeExpire_ = nullptr;
    QLineEdit* dbeDays_ = nullptr;
    TVxInitialsEdit* dbeInitials_ = nullptr;
    QLabel* pnlAutopay_ = nullptr;
    QAction* actOK_ = nullptr;
    QAction* actApply_ = nullptr;
    QAction* actCancel_ = nullptr;
    QPushButton* btnOK_ = nullptr;
    QPushButton* btnApply_ = nullptr;
};

// The one payment dialog of the run; made with the subscriber screen.
extern TPdgAddPayment* dgAddPayment;
