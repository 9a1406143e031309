// TPdgWeights3c: "Marketing Mail Weights", asked by the Marketing Mail
// postage statement run. Record in: list number 1-6, weight 8-13,
// deflection flag 15, notes flag 17, customer reference 19-58. Record out:
// weight (6), deflection flag, notes flag, customer reference (40), blank
// separated. The promotion line in and out is one of tSpecialPromotions'
// lines, or empty for "None".
#pragma once

#include "foundation/forms/VxDialog.h"

#include <string>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class TPVxDBTextEdit;

class TPdgWeights3c : public TPVxDialog {
public:
    explicit TPdgWeights3c(QWidget* parent = nullptr);

    bool Execute(std::string& record, const std::string& caption, bool showExtras, bool unattended,
                 bool weightEditable, const std::string& fixedWeight, bool hasValues, std::string& promotion,
                 const std::string& statementDate);

    // Steps of Execute, for the form and for tests.
    void FillPromotions(const std::string& statementDate, const std::string& promotion);
    void Prepare(const std::string& record, const std::string& caption, bool showExtras, bool weightEditable,
                 const std::string& fixedWeight, bool hasValues);
    std::string ResultRecord() const;
    // The chosen promotion's line, empty for "None".
    std::string ChosenPromotion() const;
    static std::string UnattendedRecord();
    // The trimmed line of the named promotion when it is in force on the
    // date, else empty (what an unattended run claims).
    static std::string PromotionInForce(const std::string& statementDate, const std::string& promotion);
    static constexpr const char* kCancelledRecord = "0.0000 T F";

    void actOKExecute();
    void actCancelExecute();
    bool ValuesAccepted();

    QGroupBox* gbWeight = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    TPVxDBTextEdit* ed_weight = nullptr;
    TPVxDBTextEdit* ed_custrefid = nullptr;
    QCheckBox* mds_cb = nullptr;
    QCheckBox* RPN_cb = nullptr;
    QComboBox* CB_USPS_Promotions = nullptr;
    QAction* actOK = nullptr;
    QAction* actCancel = nullptr;
    QPushButton* bbtn_ok = nullptr;
    QPushButton* bbtn_Cancel = nullptr;

private:
    std::string statementDate_;
};

TPdgWeights3c& Weights3c();
