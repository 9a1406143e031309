// TPdgSaturationErrors: lists the shopper bundle routes whose saturation
// count is below the minimum. Continue is offered only when the list
// allows the saturation override.
#pragma once

#include "foundation/forms/VxDialog.h"

#include <string>
#include <vector>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class TPdgSaturationErrors : public TPVxDialog {
public:
    explicit TPdgSaturationErrors(QWidget* parent = nullptr);

    // The caller's lines; the dialog does not own them.
    const std::vector<std::string>* RouteErrors = nullptr;
    // List.Shopper.BundleRoutes.NonLabeled.AllowSaturationOverride.
    bool AllowOverride = false;

    void FormShow();
    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;
    void actContinueExecute() { done(1); }
    void actCancelExecute() { done(2); }

    QGroupBox* group = nullptr;
    QLabel* Label2 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* btnContinue = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};
