// The dialog of one row of a list (see RowEditDialog.h).
#include "subscribers/userfields/RowEditDialog.h"

#include "foundation/data/VxFBDataSource.h"
#include "foundation/forms/TPVxDBTextEdit.h"
#include "platform/ui/MessageBox.h"
#include "subscribers/address/VxDialogButtons.h"
#include "subscribers/userfields/TPdmUserDefined.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

// Gives the one-row dialogs their shared ending. A derived dialog builds its edit on the data
// source and passes it to AddOKCancel, which must run before OK can be used because it sets the
// edit and the action. OK then posts the row and Cancel drops its changes, each before the dialog
// closes.
TRowEditDialog::TRowEditDialog(TVxFBDataSource& source, QWidget* parent) : TPVxDialog(parent), source_(source) {}

void TRowEditDialog::AddOKCancel(QVBoxLayout* layout, TPVxDBTextEdit* edit)
{
    edit_ = edit;
    auto* row = new QHBoxLayout;
    row->addStretch();
    actOK_ = AddActionButton(this, row, "actOK", "&OK", [this] { actOKExecute(); });
    // Relies on the button for actOK having been named btnOK.
    findChild<QPushButton*>("btnOK")->setDefault(true);
    AddActionButton(this, row, "actCancel", "&Cancel", [this] { actCancelExecute(); });
    layout->addLayout(row);
}

void TRowEditDialog::actOKExecute()
{
    if (!actOK_->isEnabled()) return;
    // The text has to reach the row before the post, or the row would be saved without what was
    // typed last.
    edit_->UpdateData();
    PostRowIfEditing(source_.DataSet());
    done(vxui::mrOk);
}

void TRowEditDialog::actCancelExecute()
{
    CancelRowIfEditing(source_.DataSet());
    done(vxui::mrCancel);
}

void TRowEditDialog::reject()
{
    // Escape takes the same way as Cancel, so the row is not left in edit or insert state.
    actCancelExecute();
}
