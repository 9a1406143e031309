// TPfrStatusShopper ("Shopper" tab): how the shopper is delivered, whether
// it is active (when the list runs a shopper status) and its copies (when
// the list has no newspaper). A shopper never delivered is inactive.
#pragma once

#include <QFrame>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;

class TPfrStatusShopper : public QFrame {
public:
    explicit TPfrStatusShopper(QWidget* parent = nullptr);

    void Load();
    void Unload();
    bool Loaded() const { return loaded_; }
    void lcbShopperDeliveredByClick();
    // "Never Deliver Shopper" clicked or a key released on it.
    void CheckBox1Click();

    bool NeverDeliver() const;
    bool StatusGroupEnabled() const;
    bool RouteEnabled() const;
    bool ShopperActive() const;

private:
    void DeliveredByRule();
    void Deactivate();

    bool loaded_ = false;
    bool statusApplies_ = false;
    QComboBox* lcbDeliveredBy_ = nullptr;
    QCheckBox* cbNeverDeliver_ = nullptr;
    QComboBox* lcbRoute_ = nullptr;
    QLineEdit* teSequence_ = nullptr;
    QGroupBox* gbStatus_ = nullptr;
    QCheckBox* cbActive_ = nullptr;
    QGroupBox* gbOptions_ = nullptr;
    QLineEdit* teCopies_ = nullptr;
};
