// The payment codes of a list: codes 2 to 30 are the user's to name, the
// others come with the system and can be neither edited nor removed. A code
// that payments use cannot be removed. The list dialog works on its own
// transaction and commits on OK or Apply.
#pragma once

#include "foundation/forms/VxDialog.h"
#include "listconfig/editors/TPdgListEditor.h"
#include "subscribers/payments/TPdmPaymentCodes.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TVxFBDatabase;

class TPdgEditPaymentCode : public TPVxDialog {
public:
    TPdgEditPaymentCode(TPdmPaymentCodes& data, QWidget* parent = nullptr);

    void FormActivate() override;
    void dbePaymentCodeChange();
    void actOKExecute();
    void actCancelExecute();
    QLineEdit* PaymentCode() const { return dbePaymentCode_; }
    QPushButton* OK() const { return ok_; }

protected:
    void done(int result) override;

private:
    TPdmPaymentCodes& data_;
    QGroupBox* group_ = nullptr;
    QLabel* usage_ = nullptr;
    QLineEdit* dbePaymentCode_ = nullptr;
    QPushButton* ok_ = nullptr;
    bool shown_ = false;
};

class TPdgPaymentCodes : public TPdgListEditor {
public:
    TPdgPaymentCodes(TVxFBDatabase& list, QWidget* parent = nullptr);

    // The edit dialog: shown modally unless a test answers it.
    std::function<bool(TPdgEditPaymentCode&)> ShowEdit;

    static constexpr const char* LimitText = "There is a limit of 29 user defined payment codes.";

private:
    bool ConfirmRemoval();

    TPdmPaymentCodes data_;
};
