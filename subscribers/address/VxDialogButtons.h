// The OK and Cancel buttons of the subscribers' small dialogs (btnOK,
// btnCancel): OK runs the dialog's own OK step, Cancel closes with mrCancel.
#pragma once

#include <functional>

class QBoxLayout;
class QDialog;

void AddOkCancelButtons(QDialog* dialog, QBoxLayout* layout, std::function<void()> onOk);
