// TRowEditDialog: the dialog of one row that the extra e-mail and the
// user-defined field lists open: a text edit on the row, OK and Cancel. OK
// hands the edit's text to the row and posts it; Cancel (and Escape, and
// the window's close button) drops the row's changes. Either way the row
// stays pending in the list dialog's transaction until that one applies.
#pragma once

#include "foundation/forms/VxDialog.h"

class QAction;
class QVBoxLayout;
class TPVxDBTextEdit;
class TVxFBDataSource;

class TRowEditDialog : public TPVxDialog {
public:
    // OK does nothing while its action is disabled.
    void actOKExecute();
    void actCancelExecute();
    QAction* OKAction() const { return actOK_; }

protected:
    TRowEditDialog(TVxFBDataSource& source, QWidget* parent);
    // OK (the default button) and Cancel below the dialog's content; OK
    // hands `edit`'s text to the row.
    void AddOKCancel(QVBoxLayout* layout, TPVxDBTextEdit* edit);
    void reject() override;

    TVxFBDataSource& source_;

private:
    TPVxDBTextEdit* edit_ = nullptr;
    QAction* actOK_ = nullptr;
};
