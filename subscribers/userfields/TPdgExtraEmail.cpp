// The extra e-mail dialogs (see TPdgExtraEmail.h).
#include "subscribers/userfields/TPdgExtraEmail.h"

#include "foundation/data/TVxDataSource.h"
#include "foundation/data/VxFBDataSource.h"
#include "foundation/forms/TPVxDBTextEdit.h"
#include "platform/ui/Forms.h"
#include "subscribers/address/VxDialogButtons.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"
#include "subscribers/userfields/TPdmUserDefined.h"
#include "subscribers/record/VxDialogSize.h"

#include <QAction>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// ---------------------------------------------------------------- one address

TPdgExtraEmailAddress::TPdgExtraEmailAddress(TVxFBDataSource& source, QWidget* parent)
    : TRowEditDialog(source, parent)
{
    setObjectName("PdgExtraEmailAddress");
    setWindowTitle("Extra Email Address");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 9, 9, 32);
    auto* group = new QGroupBox("Email Address", this);
    auto* inner = new QVBoxLayout(group);
    edit_ = new TPVxDBTextEdit(group);
    edit_->setObjectName("teEmail");
    edit_->setMaxLength(80);
    // An address must be present and well formed; UpdateOK asks the edit for its verdict and
    // enables OK by it.
    edit_->SetRequired(true);
    edit_->MustBeValid = true;
    edit_->SetDataField("EMAIL");
    edit_->SetDataSource(&source_);
    // Both signals lead to UpdateOK. Qt sends textChanged for typing as well as for text set by
    // code, so OK follows each keystroke before the text is handed to the row.
    edit_->OnChange = [this] { UpdateOK(); };
    QObject::connect(edit_, &QLineEdit::textChanged, this, [this] { UpdateOK(); });
    inner->addWidget(edit_);
    layout->addWidget(group);
    // This creates the action that UpdateOK uses, so nothing may change the edit's text between
    // the connections above and this call.
    AddOKCancel(layout, edit_);
    FitDialogToContents(*this, 560, 371);
}

void TPdgExtraEmailAddress::showEvent(QShowEvent* event)
{
    TPVxDialog::showEvent(event);
    // The dialog object is reused for each row, so OK and the focus are set afresh whenever it is
    // shown.
    FormShow();
}

void TPdgExtraEmailAddress::FormShow()
{
    UpdateOK();
    edit_->setFocus();
}

void TPdgExtraEmailAddress::UpdateOK()
{
    OKAction()->setEnabled(edit_->GetValid());
}

// ---------------------------------------------------------------- the list

TPdgExtraEmail::TPdgExtraEmail(TPdmExtraEmail& dm, QWidget* parent) : TPVxDialog(parent), dm_(dm)
{
    setObjectName("PdgExtraEmail");
    setWindowTitle("Extra Email");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 9, 9, 32);
    auto* group = new QGroupBox("Email Addresses", this);
    auto* inner = new QHBoxLayout(group);
    list_ = new QListWidget(group);
    list_->setObjectName("lbEmail");
    inner->addWidget(list_, 1);
    auto* side = new QVBoxLayout;
    AddActionButton(this, side, "actAdd", "&Add", [this] { actAddExecute(); });
    AddActionButton(this, side, "actEdit", "&Edit", [this] { actEditExecute(); });
    AddActionButton(this, side, "actRemove", "&Remove", [this] { actRemoveExecute(); });
    side->addStretch();
    inner->addLayout(side);
    layout->addWidget(group);
    auto* row = new QHBoxLayout;
    row->addStretch();
    AddActionButton(this, row, "actOK", "&OK", [this] { actOKExecute(); });
    findChild<QPushButton*>("btnOK")->setDefault(true);
    AddActionButton(this, row, "actCancel", "&Cancel", [this] { actCancelExecute(); });
    AddActionButton(this, row, "actApply", "Appl&y", [this] { actApplyExecute(); });
    layout->addLayout(row);
    // Keeps the dataset's cursor on the row chosen in the list; the edit dialog and Remove both
    // work on the dataset's current row.
    QObject::connect(list_, &QListWidget::currentRowChanged, this, [this](int r) { SelectRow(r); });
    QObject::connect(list_, &QListWidget::itemDoubleClicked, this, [this] { actEditExecute(); });
    // The source comes first because the address dialog keeps a reference to it.
    source_ = std::make_unique<TVxFBDataSource>(dm_.fdsExtraEmail());
    address_ = std::make_unique<TPdgExtraEmailAddress>(*source_, this);
    ShowAddress = [this](TPdgExtraEmailAddress& dialog) {
        vxui::CenterOn(&dialog, this);
        return dialog.exec();
    };
    // Apply is the one button that depends on pending changes, so it alone is refreshed here; the
    // others follow in EnableActions.
    events.OnChange = [this](TVxDataEvents&) { Action("actApply")->setEnabled(events.Modified()); };
    EnableActions();
    FitDialogToContents(*this, 560, 371);
}

TPdgExtraEmail::~TPdgExtraEmail()
{
    // The address dialog refers to the source and so goes first. Deleting it here also takes it
    // off this window's list of children, which Qt would otherwise delete itself.
    address_.reset();
    source_.reset();
}

QAction* TPdgExtraEmail::Action(const char* name) const
{
    return findChild<QAction*>(name);
}

void TPdgExtraEmail::showEvent(QShowEvent* event)
{
    TPVxDialog::showEvent(event);
    OpenList();
}

void TPdgExtraEmail::OpenList()
{
    TVxFBDataSet& ds = dm_.fdsExtraEmail();
    // The dataset is closed before the parameter is set, so that reopening runs the query for this
    // subscriber and not for the one shown before.
    ds.Close();
    ds.ParamByName("ADDRESS_ID").SetAsInteger(addressId_);
    events.SetTransaction(&dm_.ibtTransaction());
    events.Open();
    // Running to the end and back leaves the cursor on the first row, which FillList then takes as
    // the current one.
    ds.Last();
    ds.First();
    FillList();
    list_->setFocus();
    EnableActions();
}

void TPdgExtraEmail::CloseList()
{
    if (events.IsOpen()) {
        // Pending changes are dropped first, so that CloseQuery finds nothing left to settle.
        if (events.Modified()) events.Cancel();
        events.CloseQuery();
    }
    dm_.fdsExtraEmail().Close();
    list_->clear();
    // With the dataset closed this disables every button until OpenList runs again.
    EnableActions();
}

void TPdgExtraEmail::FillList()
{
    TVxFBDataSet& ds = dm_.fdsExtraEmail();
    // The key is noted before the loop, because walking the rows moves the cursor. An empty or
    // closed dataset gives a null value.
    const TVxFBValue current = ds.Active() && !ds.IsEmpty() ? ds.FieldByName("EMAIL_ID").Value() : TVxFBValue();
    // Clearing the list changes its current row, and the signal would call SelectRow and move the
    // cursor in the middle of the refill.
    list_->blockSignals(true);
    list_->clear();
    int currentRow = 0;
    if (ds.Active()) {
        for (ds.First(); !ds.Eof(); ds.Next()) {
            auto* item = new QListWidgetItem(vxui::ToQt(ds.FieldByName("EMAIL").AsString()), list_);
            // SelectRow finds the row again by this record number, so the list must be refilled
            // after a row is added or removed.
            item->setData(Qt::UserRole, ds.RecNo());
            // If the former row is gone, currentRow stays 0 and the first row is selected.
            if (ds.FieldByName("EMAIL_ID").Value() == current) currentRow = list_->count() - 1;
        }
        // The loop has left the cursor past the last row; this brings it back to a real one.
        if (!ds.IsEmpty()) SelectRow(currentRow);
    }
    list_->blockSignals(false);
}

void TPdgExtraEmail::SelectRow(int row)
{
    TVxFBDataSet& ds = dm_.fdsExtraEmail();
    if (!ds.Active() || row < 0 || row >= list_->count()) return;
    const int recNo = list_->item(row)->data(Qt::UserRole).toInt();
    // Steps forward from the first record until the stored number is reached: for record 3 that
    // takes two moves. The end-of-data test stops the walk if the number no longer exists.
    ds.First();
    while (ds.RecNo() < recNo && !ds.Eof()) ds.Next();
    // Without the block, setting the row would signal the change and call this method again.
    list_->blockSignals(true);
    list_->setCurrentRow(row);
    list_->blockSignals(false);
}

void TPdgExtraEmail::EnableActions()
{
    TVxFBDataSet& ds = dm_.fdsExtraEmail();
    const bool open = ds.Active();
    Action("actAdd")->setEnabled(open);
    Action("actOK")->setEnabled(open);
    Action("actEdit")->setEnabled(open && !ds.IsEmpty());
    Action("actRemove")->setEnabled(open && !ds.IsEmpty());
    Action("actApply")->setEnabled(open && events.Modified());
}

void TPdgExtraEmail::RunAddress()
{
    // The result is not needed: by now OK has posted the row or Cancel has dropped it, and the
    // list is refilled either way.
    ShowAddress(*address_);
    VxDataSetChanged(dm_.fdsExtraEmail());
    FillList();
    list_->setFocus();
    EnableActions();
}

void TPdgExtraEmail::actAddExecute()
{
    TVxFBDataSet& ds = dm_.fdsExtraEmail();
    // The new row stays in insert state while the dialog is open, so cancelling there takes it
    // away again. It gets its subscriber here because the dialog edits only the address.
    ds.Append();
    ds.FieldByName("ADDRESS_ID").SetAsInteger(addressId_);
    VxDataSetChanged(ds);
    RunAddress();
}

void TPdgExtraEmail::actEditExecute()
{
    // A double-click on the list calls this directly, past the action, so the enabled state has to
    // be checked here.
    if (!Action("actEdit")->isEnabled()) return;
    RunAddress();
}

void TPdgExtraEmail::actRemoveExecute()
{
    if (!Action("actRemove")->isEnabled()) return;
    TVxFBDataSet& ds = dm_.fdsExtraEmail();
    // Built before the delete, while the cursor is still on the address being asked about.
    const std::string question = "Are you sure you want to remove this email address?\r\n\r\n" +
                                 ds.FieldByName("EMAIL").AsString() + "\r\n";
    if (vxui::MessageDlg(question, vxui::MsgDlgType::mtWarning, vxui::mbYesNo, this) == vxui::mrYes) {
        ds.Delete();
        VxDataSetChanged(ds);
        FillList();
        EnableActions();
    }
    list_->setFocus();
}

void TPdgExtraEmail::actApplyExecute()
{
    events.Apply();
    // Record numbers may differ after the apply, so the items are rebuilt with current ones.
    FillList();
    EnableActions();
}

void TPdgExtraEmail::actOKExecute()
{
    // Changes are committed before the dialog closes, because hiding it discards whatever is still
    // pending.
    actApplyExecute();
    done(vxui::mrOk);
}

void TPdgExtraEmail::actCancelExecute()
{
    // Drops the pending adds, edits and removals together, not only the selected row.
    events.Cancel();
    FillList();
    done(vxui::mrCancel);
}

void TPdgExtraEmail::reject()
{
    actCancelExecute();
}

void TPdgExtraEmail::closeEvent(QCloseEvent* event)
{
    // Whatever is unsaved goes without a question.
    if (events.IsOpen() && events.Modified()) events.Cancel();
    TPVxDialog::closeEvent(event);
}

void TPdgExtraEmail::hideEvent(QHideEvent* event)
{
    TPVxDialog::hideEvent(event);
    // Each way of closing hides the window and so ends here. The list is opened again, with the
    // address ID set by then, at the next show.
    CloseList();
}
