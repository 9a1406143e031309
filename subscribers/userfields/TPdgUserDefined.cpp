// The user-defined field definition dialogs (see TPdgUserDefined.h).
#include "subscribers/userfields/TPdgUserDefined.h"

#include "foundation/data/TVxDataSource.h"
#include "foundation/data/VxFBDataSource.h"
#include "foundation/forms/TPVxDBTextEdit.h"
#include "foundation/system/EAbort.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/ui/Forms.h"
#include "subscribers/address/VxDialogButtons.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"
#include "subscribers/userfields/TPdmUserDefined.h"
#include "subscribers/record/VxDialogSize.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

// ---------------------------------------------------------------- one definition

TPdgEditUDF::TPdgEditUDF(TVxFBDataSource& source, QWidget* parent) : TRowEditDialog(source, parent)
{
    setObjectName("PdgEditUDF");
    setWindowTitle("Edit User Defined Field");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 9, 9, 32);
    auto* group = new QGroupBox("User Defined Field Details", this);
    auto* form = new QFormLayout(group);
    cmbType_ = new QComboBox(group);
    cmbType_->setObjectName("DBLookupComboBox1");
    form->addRow("Type:", cmbType_);
    edName_ = new TPVxDBTextEdit(group);
    edName_->setObjectName("DBEdit1");
    edName_->setMaxLength(12);
    edName_->SetDataField("NAME");
    edName_->SetDataSource(&source_);
    edName_->OnChange = [this] { EnableDisableControls(); };
    // Typing a name can enable or disable OK before the text is written to the row.
    QObject::connect(edName_, &QLineEdit::textChanged, this, [this] { EnableDisableControls(); });
    form->addRow("Name:", edName_);
    layout->addWidget(group);
    // Qt sends activated only for a choice made by the user, so filling the box and setting its
    // index in FormActivate does not write to the row.
    QObject::connect(cmbType_, &QComboBox::activated, this,
                     [this](int index) { DBLookupComboBox1Click(cmbType_->itemData(index).toInt()); });
    // Must come before the first call of EnableDisableControls, which uses the OK action made
    // here.
    AddOKCancel(layout, edName_);
    FitDialogToContents(*this, 560, 371);
}

void TPdgEditUDF::showEvent(QShowEvent* event)
{
    TPVxDialog::showEvent(event);
    FormActivate();
}

void TPdgEditUDF::FormActivate()
{
    TVxFBDataSet& ds = source_.DataSet();
    cmbType_->clear();
    // The box is refilled at each show, and each item carries its type ID as data; lookups go by
    // that ID and not by position.
    for (const auto& [id, name] : TPdmUserDefined::TypeNames()) cmbType_->addItem(vxui::ToQt(name), id);
    const bool inserting = ds.State() == TVxDataSetState::dsInsert;
    // A new definition starts with type 0, which keeps OK disabled until a real type is picked.
    if (inserting) ds.FieldByName("UDF_TYPE_ID").SetAsInteger(0);
    cmbType_->setCurrentIndex(cmbType_->findData(ds.FieldByName("UDF_TYPE_ID").AsInteger()));
    // The heading follows the row's state: for slot 3 it reads "Add User Defined Field #3" on an
    // insert and "Edit User Defined Field #3" otherwise.
    setWindowTitle(vxui::ToQt(std::string(inserting ? "Add" : "Edit") + " User Defined Field #" +
                              ds.FieldByName("UDF_ID").AsString()));
    VxDataSetChanged(ds);
    EnableDisableControls();
}

void TPdgEditUDF::DBLookupComboBox1Click(int typeId)
{
    // A user's click has already set this, but a direct call with only a type ID needs the box to
    // follow.
    cmbType_->setCurrentIndex(cmbType_->findData(typeId));
    TVxFBDataSet& ds = source_.DataSet();
    // The name typed so far goes to the row first, or rereading it would lose it.
    edName_->UpdateData();
    // Adding and editing both open the dialog with the row already in insert or edit state. Only a
    // row still in browse state is put into edit here, and its change is then announced once the
    // field is set.
    const bool told = ds.State() != TVxDataSetState::dsBrowse;
    if (!told) ds.Edit();
    ds.FieldByName("UDF_TYPE_ID").SetAsInteger(typeId);
    if (!told) VxDataSetChanged(ds);
    EnableDisableControls();
}

void TPdgEditUDF::EnableDisableControls()
{
    // No selection gives index -1 and counts as type 0. OK needs a type above 0 and a name with
    // something besides blanks, so a name of three spaces keeps it disabled.
    const int type = cmbType_->currentIndex() < 0 ? 0 : cmbType_->currentData().toInt();
    OKAction()->setEnabled(type > 0 && !Trim(edName_->GetText()).empty());
}

// ---------------------------------------------------------------- definitions

TPdgUserDefined::TPdgUserDefined(TPdmUserDefined& dm, QWidget* parent) : TPVxDialog(parent), dm_(dm)
{
    setObjectName("PdgUserDefined");
    setWindowTitle("Configure User Defined Fields");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 9, 9, 32);
    auto* group = new QGroupBox("User Defined Fields", this);
    auto* inner = new QHBoxLayout(group);
    grid_ = new QTableWidget(0, 2, group);
    grid_->setObjectName("grid");
    grid_->setHorizontalHeaderItem(0, new QTableWidgetItem("Name"));
    grid_->setHorizontalHeaderItem(1, new QTableWidgetItem("Type"));
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->horizontalHeader()->setStretchLastSection(true);
    inner->addWidget(grid_, 1);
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
    AddActionButton(this, row, "actCancel", "&Cancel", [this] { actCancelExecute(); });
    AddActionButton(this, row, "actApply", "Appl&y", [this] { actApplyExecute(); });
    layout->addLayout(row);
    // Moves the dataset to the row chosen in the grid, since Edit and Remove act on the dataset's
    // current row.
    QObject::connect(grid_, &QTableWidget::currentCellChanged, this, [this](int r, int, int, int) { SelectRow(r); });
    QObject::connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] { actEditExecute(); });
    // Made before the definition dialog, which keeps a reference to it.
    source_ = std::make_unique<TVxFBDataSource>(dm_.fdsUDF());
    definition_ = std::make_unique<TPdgEditUDF>(*source_, this);
    ShowDefinition = [this](TPdgEditUDF& dialog) {
        vxui::CenterOn(&dialog, vxui::MainForm());
        return dialog.exec();
    };
    // Any reported change re-evaluates the buttons, so Apply follows the pending state without
    // each handler having to set it.
    events.OnChange = [this](TVxDataEvents&) { eventsChange(); };
    FitDialogToContents(*this, 560, 371);
}

TPdgUserDefined::~TPdgUserDefined()
{
    // The reverse of the order of creation, because the definition dialog refers to the source.
    definition_.reset();
    source_.reset();
}

QAction* TPdgUserDefined::Action(const char* name) const
{
    return findChild<QAction*>(name);
}

void TPdgUserDefined::showEvent(QShowEvent* event)
{
    TPVxDialog::showEvent(event);
    FormActivate();
}

void TPdgUserDefined::FormActivate()
{
    // FillGrid looks the type names up in this map, so it is loaded before the grid is filled.
    typeNames_ = TPdmUserDefined::TypeNames();
    events.SetTransaction(&dm_.ibtUDF());
    // A show while the list is still open keeps the rows and pending changes as they are.
    if (!events.IsOpen()) events.Open();
    FillGrid();
    eventsChange();
}

void TPdgUserDefined::FillGrid()
{
    TVxFBDataSet& ds = dm_.fdsUDF();
    // Noted before the loop moves the cursor, so that the same definition can be selected again
    // afterwards.
    const TVxFBValue current = ds.Active() && !ds.IsEmpty() ? ds.FieldByName("UDF_ID").Value() : TVxFBValue();
    // Emptying and refilling the grid may change its current cell, and the signal would move the
    // dataset's cursor during the walk.
    grid_->blockSignals(true);
    grid_->setRowCount(0);
    int currentRow = 0;
    if (ds.Active()) {
        for (ds.First(); !ds.Eof(); ds.Next()) {
            const int row = grid_->rowCount();
            grid_->insertRow(row);
            grid_->setItem(row, 0, new QTableWidgetItem(vxui::ToQt(ds.FieldByName("NAME").AsString())));
            const auto type = typeNames_.find(ds.FieldByName("UDF_TYPE_ID").AsInteger());
            // A type ID without a name, such as the 0 of a new definition if the map has no such
            // entry, shows as an empty cell.
            grid_->setItem(row, 1, new QTableWidgetItem(type == typeNames_.end() ? "" : vxui::ToQt(type->second)));
            // The slot number is kept on the name cell, which therefore has to exist by now;
            // SelectRow reads it to find the record.
            grid_->item(row, 0)->setData(Qt::UserRole, ds.FieldByName("UDF_ID").AsInteger());
            if (ds.FieldByName("UDF_ID").Value() == current) currentRow = row;
        }
    }
    grid_->blockSignals(false);
    // The walk ended past the last record, so the cursor is set back here, to the former
    // definition or to the first row if that one is gone.
    if (grid_->rowCount() > 0) SelectRow(currentRow);
}

void TPdgUserDefined::SelectRow(int row)
{
    if (row < 0 || row >= grid_->rowCount()) return;
    // Looks the record up by slot number, so the grid's row order does not have to match record
    // numbers.
    dm_.fdsUDF().Locate("UDF_ID", TVxFBValue::FromInt(grid_->item(row, 0)->data(Qt::UserRole).toInt()));
    // Keeps the grid from reporting this change and calling the method a second time.
    grid_->blockSignals(true);
    grid_->setCurrentCell(row, 0);
    grid_->blockSignals(false);
}

void TPdgUserDefined::eventsChange()
{
    TVxFBDataSet& ds = dm_.fdsUDF();
    const bool open = ds.Active();
    // Add is offered only while fewer than eight definitions exist; Edit and Remove need at least
    // one row.
    Action("actAdd")->setEnabled(open && dm_.DefinitionCount() < 8);
    Action("actEdit")->setEnabled(open && !ds.IsEmpty());
    Action("actRemove")->setEnabled(open && !ds.IsEmpty());
    Action("actApply")->setEnabled(events.Modified() && Action("actOK")->isEnabled());
}

void TPdgUserDefined::actAddExecute()
{
    if (!Action("actAdd")->isEnabled()) return;
    TVxFBDataSet& ds = dm_.fdsUDF();
    int slot = 0;
    // Finds the lowest free number: with 1, 2 and 4 taken, the lookup of 3 fails, slot becomes 3
    // and the loop ends. A removed definition's number is thus used again. The lookups move the
    // cursor, which does no harm because a new row is appended next.
    for (int n = 1; n <= 8 && slot == 0; ++n)
        if (!ds.Locate("UDF_ID", TVxFBValue::FromInt(n))) slot = n;
    // Slot is still 0 when all eight numbers were found. Nothing has been appended at this point,
    // so leaving here needs no clean-up.
    if (slot == 0) {
        vxui::MessageDlg("You are not allowed to define more than 8 fields.", vxui::MsgDlgType::mtWarning, vxui::mbOK,
                         this);
        return;
    }
    ds.Append();
    // The slot is fixed before the dialog opens, which shows it in the title but offers no control
    // to change it.
    ds.FieldByName("UDF_ID").SetAsInteger(slot);
    ds.FieldByName("UDF_TYPE_ID").SetAsInteger(0);
    VxDataSetChanged(ds);
    // The result is not looked at: OK has posted the new row and Cancel has dropped it, and the
    // refill shows whichever happened.
    ShowDefinition(*definition_);
    FillGrid();
    eventsChange();
}

void TPdgUserDefined::actEditExecute()
{
    // Double-clicking the grid comes here without going through the action, so the check is
    // repeated.
    if (!Action("actEdit")->isEnabled()) return;
    TVxFBDataSet& ds = dm_.fdsUDF();
    // Puts the row into edit state before the dialog opens, because FormActivate takes the state
    // to tell an edit from an add.
    ds.Edit();
    VxDataSetChanged(ds);
    ShowDefinition(*definition_);
    FillGrid();
    eventsChange();
}

void TPdgUserDefined::actRemoveExecute()
{
    if (!Action("actRemove")->isEnabled()) return;
    if (vxui::MessageDlg("Are you sure you want to remove this user defined field?", vxui::MsgDlgType::mtWarning,
                         vxui::mbYesNo, this) != vxui::mrYes)
        return;
    TVxFBDataSet& ds = dm_.fdsUDF();
    // The removal stays pending until Apply or OK; the refill then selects the first row, as the
    // removed key is no longer found.
    ds.Delete();
    VxDataSetChanged(ds);
    FillGrid();
    eventsChange();
}

void TPdgUserDefined::actApplyExecute()
{
    events.Apply();
    // Rebuilds the grid from the rows as they stand after the commit, then sets the buttons again.
    FillGrid();
    eventsChange();
}

void TPdgUserDefined::actOKExecute()
{
    actApplyExecute();
    // Applying first leaves the close check nothing to settle. If the check still refuses, the
    // dialog stays open.
    if (FormCloseQuery()) done(vxui::mrOk);
}

void TPdgUserDefined::actCancelExecute()
{
    // Does not drop the changes itself: what happens to pending ones is settled in FormCloseQuery,
    // and the dialog stays open when that returns false.
    if (FormCloseQuery()) done(vxui::mrCancel);
}

bool TPdgUserDefined::FormCloseQuery()
{
    // Nothing is open, so there is nothing to settle and closing may go on.
    if (!events.IsOpen()) return true;
    try {
        // CloseQuery reports a refusal by throwing EAbort, which is turned into false here. Other
        // exceptions are not caught and reach the caller.
        events.CloseQuery();
        return true;
    } catch (const EAbort&) {
        return false;
    }
}

void TPdgUserDefined::reject()
{
    // Escape has to pass the same check as Cancel; the default reject would close the dialog
    // without it.
    actCancelExecute();
}

void TPdgUserDefined::closeEvent(QCloseEvent* event)
{
    if (!FormCloseQuery()) {
        // An ignored close event keeps the window open, so a refusal leaves the user with the
        // pending changes still in the grid.
        event->ignore();
        return;
    }
    TPVxDialog::closeEvent(event);
}
