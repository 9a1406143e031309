// The controls the two drop dialogs (bundle and district routes) share: the
// location type list, the location list, OK and Cancel.
#pragma once

class QComboBox;
class QLabel;
class QPushButton;
class QWidget;

struct TDropDialogControls {
    QComboBox* type = nullptr;      // "lcbType", one entry per location type
    QComboBox* location = nullptr;  // "lcbLocation"
    QPushButton* ok = nullptr;      // "btnOK"
    QPushButton* cancel = nullptr;  // "btnCancel"
};

// Lays the controls out on `dialog`, under a "Name:" row for `name` when given.
TDropDialogControls BuildDropDialogControls(QWidget& dialog, QLabel* name = nullptr);
