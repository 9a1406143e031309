// TPdgAddSmartZIP: "Add Smart Sampling ZIP", a five-digit ZIP that is not in
// the sampling table yet.
#pragma once

#include "foundation/forms/VxDialog.h"

#include <functional>
#include <string>

class QLineEdit;
class QPushButton;

class TPdgAddSmartZIP : public TPVxDialog {
public:
    // `zipTab` gives, for a ZIP already in the table, the tab that holds it
    // ("on the Zovuz Edudozer™ tab" ...), or "" when the ZIP is free.
    TPdgAddSmartZIP(std::function<std::string(const std::string&)> zipTab, QWidget* parent = nullptr);

    void FormShow();
    void ZipChange();
    void actOKExecute();

    std::string ChosenZip;
    QLineEdit* edZIP = nullptr;
    QPushButton* btnOK = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::function<std::string(const std::string&)> zipTab_;
};
