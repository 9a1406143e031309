// TPdgWeights2c: "Periodical Mail Weights", asked by the Periodicals postage
// statement run for each list's weights. The run passes a fixed-column
// record (list number 1-6, weight 8-13, ride-along weight 15-20,
// advertising % 22-26, notes flag 28, deflection flag 30, customer
// reference 32-71) and gets back the answer record:
//   "aaaaa wwwwww 0.0000 0.0000 rrrrrr N D " + customer reference (40).
// Unattended runs take the list's Form 3541 defaults instead of asking.
#pragma once

#include "foundation/forms/VxDialog.h"

#include <string>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class TPVxDBTextEdit;

// Set by the insert weighting of a statement run: the entered weight is the
// base weight of a piece without inserts.
extern bool InsertWeightsByRoute;

class TPdgWeights2c : public TPVxDialog {
public:
    explicit TPdgWeights2c(QWidget* parent = nullptr);

    bool Execute(std::string& record, const std::string& caption, bool unattended, bool statementPrinted,
                 bool baseWeightOnly);

    // Steps of Execute, for the form and for tests.
    void Prepare(const std::string& record, const std::string& caption, bool statementPrinted, bool baseWeightOnly);
    std::string ResultRecord() const;
    // The record of an unattended run, from the list's defaults.
    static std::string UnattendedRecord();
    static constexpr const char* kCancelledRecord = "00.00 0.0000 0.0000 0.0000 0.0000 F T ";

    // OK: checks the values; closes the dialog when they are accepted.
    void actOKExecute();
    void actCancelExecute();
    // The checks of OK; true when the dialog may close.
    bool ValuesAccepted();

    QGroupBox* gbWeights = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label6 = nullptr;
    TPVxDBTextEdit* ed_adprcnt = nullptr;
    TPVxDBTextEdit* ed_weight = nullptr;
    TPVxDBTextEdit* ed_raweight = nullptr;
    TPVxDBTextEdit* ed_custrefid = nullptr;
    QCheckBox* cbRN = nullptr;
    QCheckBox* mds_cb = nullptr;
    QAction* actOK = nullptr;
    QAction* actCancel = nullptr;
    QPushButton* bbtn_ok = nullptr;
    QPushButton* bbtn_Cancel = nullptr;

private:
    void SetMode(bool baseWeightOnly);
    bool baseWeightOnly_ = false;
};

// The program's one dialog, made on first use.
TPdgWeights2c& Weights2c();
