// TPfrSubDetails: the subscription details beside the subscriber screen's
// tabs: newspaper delivery, subscription, renewal. It changes the record of
// TPdmEditAddress in place; the screen's Apply saves it.
//
// Its rules: the route and sequence only for delivery on a route (2 and
// 3); a printed delivery of "None" (4) needs a digital one; the pay type
// locked while autopay is on, or while a paid-up subscriber of pay type 1
// has unearned service left; notice type 2 not allowed above pay type 2; a
// requester (pay type 5) extends on request instead of paying; switching
// autopay sets the autopay notice, pay type 1 and the first rate of the
// new kind; reactivating an expired subscription moves an old expiration
// to today.
#pragma once

#include "base/VxCalendar.h"

#include <QFrame>

#include <functional>
#include <string>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TvxLogger;

class TPfrSubDetails : public QFrame {
public:
    explicit TPfrSubDetails(QWidget* parent = nullptr);

    void Load(int addressId, bool inserting, bool allowStatusChange, TvxLogger* logger);
    void Unload();
    bool Loaded() const { return loaded_; }
    // Called by the screen after its "Use Autopay:" box changed.
    void SetAutopay(bool on);
    bool HasServiceBalance() const { return hasServiceBalance_; }
    int RateType() const { return rateType_; }

    // ---- handlers ----
    void lcbDeliveredByClick();
    void lcbRouteKeyDown(int key);
    void lcbNPStatusClick();
    void ValidateNoticeType();
    void teBeginDateChange();
    void teBeginDateExit();
    void actChooseGiftGiverExecute();
    void actClearGiftGiverExecute();
    void SetExpireDateValidation();

    // The screen's part: its pending changes applied before a gift giver
    // is chosen, the picker (0 when cancelled), and the payment actions.
    std::function<void()> ApplyPendingChanges;
    std::function<int(int current)> PickGiftGiver;
    std::function<void()> AcceptPayment, ExtendRequest;
    // "Use Autopay:" clicked (the screen decides, then calls SetAutopay).
    std::function<void(bool checked)> OnAutopayClick;
    void SetAutopayBox(bool checked);

    // What the frame shows (for the screen and the tests).
    bool BeginDateReadOnly() const;
    bool ExpireDateReadOnly() const;
    bool PayTypeEnabled() const;
    bool RouteEnabled() const;
    bool AutopayEnabled() const;
    std::string PaymentCaption() const;
    std::string BeginCaption() const;
    std::string ExpireCaption() const;
    std::string GiftGiverText() const;
    bool ClearGiftGiverVisible() const;
    // The lowest expiration date allowed (the begin date), 0 when none.
    TDateTime LowestExpiration() const { return lowestExpiration_; }

protected:
    // Delete on the route combo.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void AssignFromCombo(QComboBox* combo, const char* field);
    void ShowRecord();
    void ReopenRates();
    void RouteRule();
    void DigitalDeliveryRule();
    void PayTypeRule();
    void ShowGiftGiver();

    bool loaded_ = false;
    bool loading_ = false;
    bool beginEdited_ = false;
    bool reactivationHandled_ = false;
    bool autopayShown_ = false;
    bool hasServiceBalance_ = false;
    int statusAtLoad_ = 0;
    int rateType_ = 1;
    std::string beginTextAtLoad_;
    TDateTime lowestExpiration_ = 0;
    TvxLogger* logger_ = nullptr;

    QComboBox* lcbDeliveredBy_ = nullptr;
    QComboBox* lcbRoute_ = nullptr;
    QLabel* lblRoute_ = nullptr;
    QLineEdit* teSequence_ = nullptr;
    QLabel* lblSequence_ = nullptr;
    QComboBox* lcbEDelivery_ = nullptr;
    QLabel* lblBegin_ = nullptr;
    QLineEdit* teBeginDate_ = nullptr;
    QComboBox* lcbNPStatus_ = nullptr;
    QLabel* lblExpire_ = nullptr;
    QLineEdit* teExpireDate_ = nullptr;
    QLineEdit* teCopies_ = nullptr;
    QLabel* lblGiftGiver_ = nullptr;
    QPushButton* btnSetGift_ = nullptr;
    QPushButton* btnClearGift_ = nullptr;
    QComboBox* lcbRate_ = nullptr;
    QCheckBox* cbAutopay_ = nullptr;
    QComboBox* lcbNotice_ = nullptr;
    QComboBox* lcbPayType_ = nullptr;
    QComboBox* lcbNoticeDelivery_ = nullptr;
    QAction* actAddPayment_ = nullptr;
    QAction* actExtendRequest_ = nullptr;
    QPushButton* btnPayment_ = nullptr;
};
