// TPfrSubscriber: the delivery-address frame of the subscriber screen: the
// name (person or company), the delivery address with its CASS status, the
// e-mail and phone, the zone, and the primary/alternate choice.
#pragma once

#include "subscribers/address/TVxAddressFrame.h"

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class TvxLogger;

class TPfrSubscriber : public TVxAddressFrame {
public:
    explicit TPfrSubscriber(QWidget* parent = nullptr);

    void Load(TvxLogger* logger);
    void ClearDisplay();
    std::string MailingCaption() const override;

    // The name-type handler (on a change of NAME_TYPE_ID).
    void NameTypeChanged();
    // The primary/alternate handler (on a change of PA_FLAG_ID).
    void PrimaryAlternateChanged();
    void actMailToExecute();
    // "Extra Email...": the subscriber's further e-mail addresses.
    std::function<void()> ShowExtraEmail;

private:
    void FillCombo(QComboBox* combo, const char* dataSet, const char* idField, const char* textField);
    void ShowComboValue(QComboBox* combo, const char* field);
    void AssignFromCombo(QComboBox* combo, const char* field);

    TvxLogger* logger_ = nullptr;
    std::optional<int> lastPaFlag_;
    QComboBox* lcbNameType_ = nullptr;
    QComboBox* lcbPaFlag_ = nullptr;
    QComboBox* lcbZone_ = nullptr;
    QCheckBox* cbDoNotCall_ = nullptr;
    TPVxDBTextEdit* tePrefix_ = nullptr;
    TPVxDBTextEdit* teNameFirst_ = nullptr;
    TPVxDBTextEdit* teNameLast_ = nullptr;
    TPVxDBTextEdit* teSuffix_ = nullptr;
    TPVxDBTextEdit* teNameCompany_ = nullptr;
    TPVxDBTextEdit* teEmail_ = nullptr;
    QWidget* personRow_ = nullptr;
    QWidget* companyRow_ = nullptr;
};

// TPfrBillTo: the bill-to twin of the address edits ("BILL_").
class TPfrBillTo : public TVxAddressFrame {
public:
    explicit TPfrBillTo(QWidget* parent = nullptr);

    void Load();
    void Unload();
    std::string MailingCaption() const override;
};
