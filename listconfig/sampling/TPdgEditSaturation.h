// TPdgEditSaturation: "Edit Saturation Count", the user's own delivery count
// of a route in place of the USPS count (0: the USPS count).
#pragma once

#include "foundation/forms/VxDialog.h"
#include "listconfig/sampling/SmartSamplingValues.h"

class QLabel;
class QLineEdit;
class QRadioButton;

class TPdgEditSaturation : public TPVxDialog {
public:
    explicit TPdgEditSaturation(QWidget* parent = nullptr);

    // Shows the route's ZIP, route, USPS count and its override.
    void FormShow(const TSamplingRow& row);
    void CountChange();
    void actOKExecute();

    // The override to store after OK (0: the USPS count).
    long long Override = 0;

    QLabel* lblZip = nullptr;
    QLabel* lblRoute = nullptr;
    QRadioButton* rbUSPS = nullptr;
    QLabel* lblUSPS = nullptr;
    QRadioButton* rbYours = nullptr;
    QLineEdit* edOverride = nullptr;
};
