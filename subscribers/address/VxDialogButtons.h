// The buttons of the subscribers' dialogs and frames. AddOkCancelButtons:
// the OK and Cancel of the small dialogs (btnOK, btnCancel): OK runs the
// dialog's own OK step, Cancel closes with mrCancel. AddActionButton: an
// action ("actAdd") and its button ("btnAdd") in `row`: the button runs the
// action, by which scripts and keys reach it too, and follows its enabled
// state and caption.
#pragma once

#include <functional>

class QAction;
class QBoxLayout;
class QDialog;
class QWidget;

void AddOkCancelButtons(QDialog* dialog, QBoxLayout* layout, std::function<void()> onOk);
QAction* AddActionButton(QWidget* owner, QBoxLayout* row, const char* name, const char* caption,
                         std::function<void()> handler);
