// TPdgCloseEarly: asks before an issue is closed while the issue closed
// last has not been published yet. "Close Anyway" records the override in
// the list's change log.
#pragma once

#include "foundation/forms/VxDialog.h"

#include <string>

class QCheckBox;
class QPushButton;
class TPdmList;

class TPdgCloseEarly : public TPVxDialog {
public:
    explicit TPdgCloseEarly(QWidget* parent = nullptr);

    TPdmList* List = nullptr;
    std::string UserName;

    void FormShow();
    void CheckBox1Click();
    void actCloseAnywayExecute();
    void actCancelExecute();

    QCheckBox* CheckBox1 = nullptr;
    QPushButton* btnCloseAnyway = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};
