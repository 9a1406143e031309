/*
 * Runs a dialog that lists the rows of a dataset in a grid, and a smaller one that edits the
 * fields of a single row. The grid is a copy: each item carries its row's key, and that key ties
 * the selected cell to the dataset's cursor in both directions. Actions change the dataset first,
 * then RefreshGrid rebuilds the grid and ChangeEvent sets the buttons, while filling_ mutes the
 * grid's handlers. Applying changes and asking about them on closing go through the events
 * controller. The datasets, key field and columns must be set before the grid is first filled.
 */
#include "listconfig/editors/TPdgListEditor.h"

#include "foundation/data/TVxDataSource.h"
#include "foundation/system/EAbort.h"
#include "listconfig/editors/ListEditorShape.h"
#include "platform/fb/TVxFBDataSet.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"
#include "session/seams/VxStatusProgress.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

// ---------------------------------------------------------------- list dialog

TPdgListEditor::TPdgListEditor(const std::string& caption, QWidget* parent) : TPVxDialog(parent)
{
    setWindowTitle(vxui::ToQt(caption));
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(9, 9, 9, 32);  // the quick-help switch sits below
    grid_ = new QTableWidget(this);
    grid_->setObjectName("grid");
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->horizontalHeader()->setSortIndicatorShown(false);
    // Mouse presses arrive at the table's viewport and key presses at the table itself, so the
    // filter is installed on both.
    grid_->viewport()->installEventFilter(this);
    layout->addWidget(grid_, 0, 0, 6, 1);
    const std::pair<const char*, const char*> actions[] = {
        {"actAdd", "&Add..."}, {"actEdit", "&Edit..."}, {"actRemove", "&Remove"}, {"actUp", "&Up"},
        {"actDown", "&Down"},  {"actOK", "&OK"},        {"actCancel", "&Cancel"}, {"actApply", "Appl&y"}};
    int row = 0;
    for (auto [name, text] : actions) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(name);
        // Otherwise Enter could press one of these buttons, as push buttons in a dialog are
        // auto-default.
        button->setAutoDefault(false);
        buttons_[name] = button;
        // The first five buttons go down column 1 beside the grid, and the other three along row
        // 6: the sixth, with row 5, lands in column 1, the next in 2 and the last in 3.
        layout->addWidget(button, row < 5 ? row : 6, row < 5 ? 1 : row - 5 + 1);
        ++row;
    }
    // Adding OK again moves it from column 1 to column 0, under the grid; Cancel and Apply stay
    // where the loop put them.
    layout->addWidget(buttons_["actOK"], 6, 0, Qt::AlignRight);
    QObject::connect(buttons_["actAdd"], &QPushButton::clicked, this, [this] { actAddExecute(); });
    QObject::connect(buttons_["actEdit"], &QPushButton::clicked, this, [this] { actEditExecute(); });
    QObject::connect(buttons_["actRemove"], &QPushButton::clicked, this, [this] { actRemoveExecute(); });
    QObject::connect(buttons_["actUp"], &QPushButton::clicked, this, [this] { actUpExecute(); });
    QObject::connect(buttons_["actDown"], &QPushButton::clicked, this, [this] { actDownExecute(); });
    QObject::connect(buttons_["actOK"], &QPushButton::clicked, this, [this] { actOKExecute(); });
    QObject::connect(buttons_["actCancel"], &QPushButton::clicked, this, [this] { actCancelExecute(); });
    QObject::connect(buttons_["actApply"], &QPushButton::clicked, this, [this] { actApplyExecute(); });
    QObject::connect(grid_, &QTableWidget::cellClicked, this, [this](int r, int c) { CellClick(r, c); });
    QObject::connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this] { TitleClick(); });
    QObject::connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] { DblClick(); });
    // The dataset has to follow the selection first, because ChangeEvent works on the dataset's
    // current row.
    QObject::connect(grid_, &QTableWidget::currentCellChanged, this, [this] {
        SyncDataSetToGrid();
        if (filling_) return;
        ChangeEvent();
        if (RowChanged) RowChanged();
    });
    grid_->installEventFilter(this);
    // This signal does not tell a user's click from a change made by code, so changes during
    // filling are dropped through filling_. What remains matters only in check box columns.
    QObject::connect(grid_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (filling_ || !ToggleCheck || item->column() >= static_cast<int>(Columns.size())) return;
        const TListColumn& column = Columns[static_cast<std::size_t>(item->column())];
        if (!column.checkBox) return;
        // The key is copied out here because RefreshGrid deletes the grid's items, this one
        // included.
        const int key = item->data(Qt::UserRole).toInt();
        if (!Locate(key)) return;
        ToggleCheck(*this, column.field);
        RefreshGrid();
        Locate(key);
    });
    events_.OnChange = [this](TVxDataEvents&) { ChangeEvent(); };
    SetDesignSize(760, 420);
}

TPdgListEditor::~TPdgListEditor() = default;

QPushButton* TPdgListEditor::Button(const std::string& name) const
{
    // Uses find, as indexing the map with an unknown name would add an empty entry.
    auto found = buttons_.find(name);
    return found == buttons_.end() ? nullptr : found->second;
}

void TPdgListEditor::SetTransaction(TVxFBTransaction* transaction)
{
    events_.SetTransaction(transaction);
    // Whether the list is ordered is asked at this point, so the ordering has to be set up before
    // the transaction is handed over.
    buttons_["actUp"]->setVisible(Ordered());
    buttons_["actDown"]->setVisible(Ordered());
}

void TPdgListEditor::RefreshGrid()
{
    filling_ = true;
    // Remembers the current row by key, because its position may change and the walk below moves
    // the cursor. 0 stands for no row.
    const int key = Rows && Rows->Active() && !Rows->IsEmpty() ? CurrentKey() : 0;
    grid_->clear();
    grid_->setColumnCount(static_cast<int>(Columns.size()));
    QStringList titles;
    for (const auto& c : Columns) titles << vxui::ToQt(c.title);
    grid_->setHorizontalHeaderLabels(titles);
    grid_->setRowCount(0);
    int current = -1;
    if (Rows && Rows->Active()) {
        for (Rows->First(); !Rows->Eof(); Rows->Next()) {
            const int row = grid_->rowCount();
            const int rowKey = Rows->FieldByName(KeyField).AsInteger();
            if (rowKey == key) current = row;
            grid_->insertRow(row);
            for (std::size_t c = 0; c < Columns.size(); ++c) {
                auto* item = new QTableWidgetItem;
                item->setData(Qt::UserRole, rowKey);
                // When CellText is set it supplies the text of every column, and a check box
                // column then shows text in place of a box.
                if (CellText) {
                    item->setText(vxui::ToQt(CellText(*this, Columns[c])));
                    grid_->setItem(row, static_cast<int>(c), item);
                    continue;
                }
                auto field = Rows->FieldByName(Columns[c].field);
                if (Columns[c].checkBox) {
                    // Replaces the item's whole set of flags: the box can be ticked, but the cell
                    // cannot be edited as text.
                    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
                    item->setCheckState(field.AsFlag() ? Qt::Checked : Qt::Unchecked);
                } else {
                    item->setText(vxui::ToQt(field.IsNull() ? std::string() : field.AsString()));
                }
                grid_->setItem(row, static_cast<int>(c), item);
            }
        }
    }
    filling_ = false;
    // filling_ is already off, so selecting the cell runs the normal handlers. If the remembered
    // row is gone, the first one is selected. The two calls below also cover an empty grid, where
    // no cell becomes current but the buttons still need setting.
    if (grid_->rowCount() > 0) grid_->setCurrentCell(current < 0 ? 0 : current, 0);
    SyncDataSetToGrid();
    ChangeEvent();
}

void TPdgListEditor::SyncDataSetToGrid()
{
    // A row being added or edited stays where it is until it is posted.
    if (filling_ || !Rows || !Rows->Active() || RowBeingEdited(*Rows) || grid_->currentRow() < 0) return;
    // Every item of a row carries the key, so the first column is enough.
    auto* item = grid_->item(grid_->currentRow(), 0);
    if (item) Rows->Locate(KeyField, TVxFBValue::FromInt(item->data(Qt::UserRole).toInt()));
}

// Gives 0 when the dataset is closed, empty or past its end. Callers treat 0 as "no row to return
// to", so real keys are expected to be above it.
int TPdgListEditor::CurrentKey()
{
    if (!Rows || !Rows->Active() || Rows->IsEmpty() || Rows->Eof()) return 0;
    return Rows->FieldByName(KeyField).AsInteger();
}

// Moves the dataset first and then selects the matching grid row. The result speaks for the
// dataset alone: it is true even if the grid has no such row.
bool TPdgListEditor::Locate(int key)
{
    if (!Rows || !Rows->Active() || !Rows->Locate(KeyField, TVxFBValue::FromInt(key))) return false;
    for (int row = 0; row < grid_->rowCount(); ++row)
        if (grid_->item(row, 0) && grid_->item(row, 0)->data(Qt::UserRole).toInt() == key) {
            // The dataset already stands on the row, so the selection is made silently; neither
            // ChangeEvent nor RowChanged runs because of it.
            filling_ = true;
            grid_->setCurrentCell(row, 0);
            filling_ = false;
        }
    return true;
}

// ---------------------------------------------------------------- entry operations

int TPdgListEditor::AddMaster()
{
    Events().Open();
    if (!AppendNumbered()) {
        // Reached when every number in the range is taken. No row was appended, so the dialog is
        // never shown and 0 tells the caller that nothing was added.
        Events().Cancel();
        FormCloseQuery();
        return 0;
    }
    VxDataSetChanged(*Rows);
    RefreshGrid();
    const bool ok = exec() == QDialog::Accepted;
    // The key is read while the new row is still current, before the close query.
    const int key = ok ? CurrentKey() : 0;
    FormCloseQuery();
    return key;
}

int TPdgListEditor::EditMaster(int key)
{
    Events().Open();
    RefreshGrid();
    Locate(key);
    exec();
    FormCloseQuery();
    // The key is returned however the dialog was left; AddMaster, by contrast, returns 0 unless it
    // was accepted.
    return key;
}

void TPdgListEditor::FormActivate()
{
    TPVxDialog::FormActivate();
    if (!OpenWhenFirstActivated || opened_) return;
    // Set before the rows are opened, so another activation in the meantime returns early.
    opened_ = true;
    // The data module may outlive the dialog: show the rows as they are now.
    if (Rows->Active()) Rows->Close();
    Events().Open();
    RefreshGrid();
    grid_->setFocus();
}

bool TPdgListEditor::AskToRemove(const std::string& question)
{
    return vxui::MessageDlg(question, vxui::MsgDlgType::mtWarning, vxui::mbYes | vxui::mbNo, this) == vxui::mrYes;
}

// Deletes without showing the list. Returns the key of the row that is current after the deletion,
// or 0 if the user declined, the key was not found or no row is left.
int TPdgListEditor::RemoveMaster(int key)
{
    if (!AskToRemove(RemoveQuestion)) return 0;
    Events().Open();
    int current = 0;
    if (Rows->Locate(KeyField, TVxFBValue::FromInt(key))) {
        Rows->Delete();
        current = CurrentKey();
    }
    Events().Apply();
    FormCloseQuery();
    return current;
}

// ---------------------------------------------------------------- actions

bool TPdgListEditor::AppendNumbered()
{
    // A LastKey of 0 or less means that the list has no number range, so the row is appended
    // without a key.
    if (LastKey <= 0) {
        Rows->Append();
        return true;
    }
    // The numbers are collected before Append because the walk moves the cursor off the current
    // row. With a range of 1 to 5 and 1, 2 and 4 in use, the new row gets 3.
    const int key = FirstFreeNumber(ColumnNumbers(*Rows, KeyField), FirstKey, LastKey);
    if (key == 0) {
        vxui::MessageDlg(LimitMessage, vxui::MsgDlgType::mtWarning, vxui::mbOK, this);
        return false;
    }
    Rows->Append();
    Rows->FieldByName(KeyField).SetAsInteger(key);
    return true;
}

void TPdgListEditor::actAddExecute()
{
    // The Insert key also leads here, past the button, so the button's state is checked again.
    if (!buttons_["actAdd"]->isEnabled()) return;
    if (Ordered()) {
        // Must come before Append, since it moves to the last row to read its value: after a last
        // value of 4 the new row gets 5.
        const int order = NextOrderValue(*Rows, OrderField);
        Rows->Append();
        Rows->FieldByName(OrderField).SetAsInteger(order);
        if (!MasterField.empty()) Rows->FieldByName(MasterField).SetAsInteger(MasterKey);
    } else if (!AppendNumbered()) {
        return;
    }
    VxDataSetChanged(*Rows);
    if (ShowEditDialog) ShowEditDialog(*this);
    // The new row is current until the grid shows it.
    const bool added = !RowBeingEdited(*Rows);
    const int key = added ? CurrentKey() : 0;
    VxDataSetChanged(*Rows);
    if (!added) Rows->Cancel();
    RefreshGrid();
    if (added) Locate(key);
}

void TPdgListEditor::actEditExecute()
{
    if (!Rows || Rows->IsEmpty() || !buttons_["actEdit"]->isEnabled()) return;
    const int key = CurrentKey();
    if (ShowEditDialog) ShowEditDialog(*this);
    VxDataSetChanged(*Rows);
    // An edit the dialog left unposted is dropped before the grid is rebuilt.
    if (RowBeingEdited(*Rows)) Rows->Cancel();
    RefreshGrid();
    Locate(key);
}

void TPdgListEditor::actRemoveExecute()
{
    if (!Rows || Rows->IsEmpty() || !buttons_["actRemove"]->isEnabled()) return;
    // Without a ConfirmRemove callback the row is deleted with no question.
    if (ConfirmRemove && !ConfirmRemove(*this)) return;
    Rows->Delete();
    RefreshGrid();
}

void TPdgListEditor::MoveUpOrDown(bool up)
{
    if (!Rows || Rows->IsEmpty() || !Ordered()) return;
    const int key = CurrentKey();
    // The renumbering runs on a dataset of its own, reopened so that it starts from the current
    // order.
    Resequence->CloseOpen();
    if (ResequenceTask.empty()) {
        ResequenceRows(*Resequence, KeyField, OrderField, key, up);
    } else {
        const auto progress = NewStatusProgress();
        progress->SetTask(ResequenceTask);
        // One step for each row read, one for each row written and one for "Done": 10 rows give
        // 21.
        progress->SetMax(2 * Resequence->RecordCount() + 1);
        progress->Show();
        ResequenceRows(*Resequence, KeyField, OrderField, key, up,
                       [&progress](const std::string& line) { progress->AddProgress(line); });
        progress->AddProgress("Done");
        progress->Hide();
    }
    // The order values were written through the other dataset, so the rows are reopened to show
    // them. The key then leads back to the moved row.
    Rows->CloseOpen();
    RefreshGrid();
    Locate(key);
}

void TPdgListEditor::actOKExecute()
{
    // When applying fails the dialog stays open with the changes still pending.
    if (!actApplyExecute()) return;
    accept();
}

void TPdgListEditor::actCancelExecute() { reject(); }

bool TPdgListEditor::actApplyExecute()
{
    // Taken before Apply, so that the same row can be selected again once the grid is rebuilt.
    const int key = CurrentKey();
    if (!Events().Apply()) return false;
    RefreshGrid();
    if (key > 0) Locate(key);
    return true;
}

bool TPdgListEditor::FormCloseQuery()
{
    // An EAbort raised during the query means "do not close" and is turned into false here.
    try {
        return Events().CloseQuery();
    } catch (const EAbort&) {
        return false;
    }
}

void TPdgListEditor::closeEvent(QCloseEvent* event)
{
    if (!FormCloseQuery()) event->ignore();
}

// Both accept and reject end up here, so leaving with Escape passes the same question as the
// Cancel button. Returning early keeps the dialog open.
void TPdgListEditor::done(int result)
{
    // OK has applied already; Cancel lets the controller ask about changes.
    if (result != QDialog::Accepted && Events().Modified() && !FormCloseQuery()) return;
    TPVxDialog::done(result);
}

bool TPdgListEditor::RequiredFilled()
{
    // An empty list passes only if nothing is required. Otherwise the check covers the current row
    // alone, not the whole list.
    if (!Rows || !Rows->Active() || Rows->IsEmpty()) return RequiredFields.empty();
    for (const auto& field : RequiredFields) {
        auto value = Rows->FieldByName(field);
        if (value.IsNull() || value.AsString().empty()) return false;
    }
    return true;
}

void TPdgListEditor::ChangeEvent()
{
    const bool hasRows = Rows && Rows->Active() && !Rows->IsEmpty();
    const bool ok = RequiredFilled();
    buttons_["actOK"]->setEnabled(ok);
    // Apply also needs a pending change, while OK is available without one.
    buttons_["actApply"]->setEnabled(ok && Events().Modified());
    // RowEditable judges the current row, so the dataset is brought to the selected one first.
    // Without that callback every row may be edited.
    if (hasRows && grid_->currentRow() >= 0) SyncDataSetToGrid();
    const bool editable = hasRows && (!RowEditable || RowEditable(*this));
    buttons_["actEdit"]->setEnabled(editable);
    buttons_["actRemove"]->setEnabled(editable);
    buttons_["actUp"]->setEnabled(hasRows);
    buttons_["actDown"]->setEnabled(hasRows);
    // Counting the keys walks the rows: not while a row is being edited,
    // and the current row is found again afterwards.
    if (LastKey > 0 && Rows && Rows->Active() && !RowBeingEdited(*Rows)) {
        const int key = CurrentKey();
        const bool full = FirstFreeNumber(ColumnNumbers(*Rows, KeyField), FirstKey, LastKey) == 0;
        buttons_["actAdd"]->setEnabled(!full);
        if (key > 0) Rows->Locate(KeyField, TVxFBValue::FromInt(key));
    } else if (LastKey <= 0) {
        // Without a number range there is no limit to reach. In a ranged list whose row is being
        // edited neither branch runs, and the button keeps its state.
        buttons_["actAdd"]->setEnabled(true);
    }
}

bool TPdgListEditor::eventFilter(QObject* watched, QEvent* event)
{
    // Only takes note of the press; the event still goes on to the grid.
    if (watched == grid_->viewport() && event->type() == QEvent::MouseButtonPress) MouseDown();
    if (watched == grid_ && GridKeys && event->type() == QEvent::KeyPress) {
        // Returning true keeps these keys from the table's own handling. Other keys pass through.
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: actEditExecute(); return true;
        case Qt::Key_Insert: actAddExecute(); return true;
        case Qt::Key_Delete: actRemoveExecute(); return true;
        default: break;
        }
    }
    return TPVxDialog::eventFilter(watched, event);
}

// A press clears the flag and the click that completes on a cell sets it. The second press of a
// double click arrives as a different event type, so the flag is still set when DblClick runs,
// unless a click on a header has cleared it.
void TPdgListEditor::CellClick(int, int) { cellClicked_ = true; }
void TPdgListEditor::TitleClick() { cellClicked_ = false; }
void TPdgListEditor::MouseDown() { cellClicked_ = false; }

void TPdgListEditor::DblClick()
{
    if (cellClicked_ && buttons_["actEdit"]->isEnabled()) actEditExecute();
}

// ---------------------------------------------------------------- edit dialog

TPdgEditRow::TPdgEditRow(const std::string& caption, TVxFBDataSet& rows, const std::vector<TListColumn>& fields,
                         QWidget* parent)
    : TPVxDialog(parent), designCaption_(caption), rows_(rows), fields_(fields)
{
    // Builds one line edit for each field, in the order given, and files it under the field name,
    // by which filling and saving find it again.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 9, 9, 32);  // the quick-help switch sits below
    auto* form = new QFormLayout;
    for (const auto& f : fields_) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(vxui::ToQt("te" + f.field));
        edits_[f.field] = edit;
        form->addRow(vxui::ToQt(f.title), edit);
    }
    layout->addLayout(form);
    auto* ok = new QPushButton("&OK", this);
    ok->setObjectName("actOK");
    auto* cancel = new QPushButton("&Cancel", this);
    cancel->setObjectName("actCancel");
    layout->addWidget(ok);
    layout->addWidget(cancel);
    QObject::connect(ok, &QPushButton::clicked, this, [this] { actOKExecute(); });
    QObject::connect(cancel, &QPushButton::clicked, this, [this] { actCancelExecute(); });
    // The height grows with the number of fields: three give 120 + 96 = 216.
    SetDesignSize(560, 120 + 32 * static_cast<int>(fields_.size()));
}

QLineEdit* TPdgEditRow::Edit(const std::string& field) const
{
    auto found = edits_.find(field);
    return found == edits_.end() ? nullptr : found->second;
}

void TPdgEditRow::showEvent(QShowEvent* event)
{
    TPVxDialog::showEvent(event);
    // Done on each showing, so the edits always start from the row's present values.
    FormShow();
}

void TPdgEditRow::FormShow()
{
    // A row in insert state is a new one; any other state is titled as an edit. Null fields appear
    // as empty text.
    const bool adding = rows_.State() == TVxDataSetState::dsInsert;
    setWindowTitle(vxui::ToQt((adding ? "Add " : "Edit ") + designCaption_));
    for (const auto& f : fields_) {
        auto field = rows_.FieldByName(f.field);
        edits_[f.field]->setText(vxui::ToQt(field.IsNull() ? std::string() : field.AsString()));
    }
}

bool TPdgEditRow::actOKExecute()
{
    // A row already in insert or edit state is carried on with; only a browsed row has to be put
    // into edit first.
    if (rows_.State() == TVxDataSetState::dsBrowse) {
        rows_.Edit();
        VxDataSetChanged(rows_);
    }
    for (const auto& f : fields_) rows_.FieldByName(f.field).SetAsString(vxui::FromQt(edits_[f.field]->text()));
    try {
        rows_.Post();
    } catch (const std::exception& e) {
        vxui::MessageDlg(e.what(), vxui::MsgDlgType::mtError, vxui::mbOK, this);
        // The dialog stays open with the typed texts in place, so the user can correct them and
        // press OK again.
        return false;
    }
    accept();
    return true;
}

void TPdgEditRow::actCancelExecute() { reject(); }

void TPdgEditRow::FormClose()
{
    TPVxDialog::FormClose();
    // After a successful OK the row is already posted, so this only drops a row left unfinished.
    if (RowBeingEdited(rows_)) rows_.Cancel();
}
