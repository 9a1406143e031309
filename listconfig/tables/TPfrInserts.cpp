/*
 * Shows the open list's inserts in a grid and turns clicks, keys and buttons into calls on a
 * dialog made for that one action. actResetExecute opens the tab and fills it; actDoneExecute
 * empties it and must run before another list is used, because the data object stays bound to the
 * list it was made for. An action takes the insert's id from the current row, passes it to the
 * dialog, and has RefreshInserts rebuild the rows. EnableButtons holds the rules for what is
 * allowed, and several handlers test their button's state before acting.
 */
#include "listconfig/tables/TPfrInserts.h"

#include "listconfig/editors/ListEditorShape.h"
#include "listconfig/tables/TPdgInsertRoute.h"
#include "listconfig/tables/TPdmInsertRoutes.h"
#include "platform/ui/QtText.h"
#include "session/list/TPdmList.h"
#include "session/list/TPdmProgram.h"
#include "session/list/VxMainConfig.h"
#include "session/seams/VxStatusProgress.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>

#include <tuple>

namespace {

// A check-box cell that sorts by its state.
class TFlagItem : public QTableWidgetItem {
public:
    // The item is not user-checkable, so Qt does not flip the box on a click. CellClick makes the
    // change through the dialog, and the box is redrawn from the data read back.
    explicit TFlagItem(bool on)
    {
        setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    bool operator<(const QTableWidgetItem& other) const override { return checkState() < other.checkState(); }
};

// A weight sorts by its value, not by its text ("10.0000" after "9.0000").
class TWeightItem : public QTableWidgetItem {
public:
    // The cell shows four decimals while the user role keeps the full value, so weights that look
    // alike still sort by their real difference.
    explicit TWeightItem(double weight) : QTableWidgetItem(QString::number(weight, 'f', 4))
    {
        setData(Qt::UserRole, weight);
    }
    bool operator<(const QTableWidgetItem& other) const override
    {
        return data(Qt::UserRole).toDouble() < other.data(Qt::UserRole).toDouble();
    }
};

}  // namespace

TPfrInserts::TPfrInserts(QWidget* parent) : QWidget(parent)
{
    setObjectName("PfrInserts");
    auto* layout = new QGridLayout(this);
    mdbgInserts_ = new QTableWidget(0, 4, this);
    mdbgInserts_->setObjectName("mdbgInserts");
    mdbgInserts_->setHorizontalHeaderLabels({"Newspaper Active", "Shopper Active", "Name", "Weight"});
    // The order must match the header labels above and the columns RefreshInserts fills.
    const char* const fields[] = {"NP_ACTIVE_FLAG", "SHOPPER_ACTIVE_FLAG", "NAME", "WEIGHT"};
    for (int column = 0; column < 4; ++column) SetGridColumnField(*mdbgInserts_, column, fields[column]);
    mdbgInserts_->setColumnWidth(0, 96);
    mdbgInserts_->setColumnWidth(1, 96);
    mdbgInserts_->setSelectionBehavior(QAbstractItemView::SelectRows);
    mdbgInserts_->setSelectionMode(QAbstractItemView::SingleSelection);
    mdbgInserts_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(mdbgInserts_, 0, 0, 1, 6);
    // The buttons' own names differ from the main window's actions of the same names.
    const std::tuple<const char*, const char*, const char*> actions[] = {
        {"actDeactivate", "btnDeactivate", "&Deactivate All Newspaper Inserts..."},
        {"actSHOPPERDeactivate", "btnSHOPPERDeactivate", "Deactivate All &Shopper Inserts..."},
        {"actAdd", "btnAddInsert", "&Add..."},
        {"actEdit", "btnEditInsert", "&Edit..."},
        {"actRemove", "btnRemoveInsert", "&Remove..."}};
    int column = 0;
    for (auto [name, objectName, text] : actions) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(objectName);
        // Keyed by the action name, not the object name. The other methods use buttons_[...] and
        // dereference the result at once; a misspelt key there would insert a null pointer.
        buttons_[name] = button;
        layout->addWidget(button, 1, column == 2 ? 3 : column, column >= 2 ? Qt::AlignRight : Qt::Alignment());
        ++column;
    }
    QObject::connect(buttons_["actDeactivate"], &QPushButton::clicked, this, [this] { actDeactivateExecute(); });
    QObject::connect(buttons_["actSHOPPERDeactivate"], &QPushButton::clicked, this,
                     [this] { actSHOPPERDeactivateExecute(); });
    QObject::connect(buttons_["actAdd"], &QPushButton::clicked, this, [this] { actAddExecute(); });
    QObject::connect(buttons_["actEdit"], &QPushButton::clicked, this, [this] { actEditExecute(); });
    QObject::connect(buttons_["actRemove"], &QPushButton::clicked, this, [this] { actRemoveExecute(); });
    QObject::connect(mdbgInserts_, &QTableWidget::cellClicked, this, [this](int r, int c) { CellClick(r, c); });
    // The check-box columns 0 and 1 are left out because a click there already switches a flag; a
    // double click on Name or Weight edits.
    QObject::connect(mdbgInserts_, &QTableWidget::cellDoubleClicked, this, [this](int, int c) {
        if (c >= 2) actEditExecute();
    });
    QObject::connect(mdbgInserts_, &QTableWidget::currentCellChanged, this, [this] { EnableButtons(); });
    QObject::connect(mdbgInserts_->horizontalHeader(), &QHeaderView::sectionClicked, this,
                     [this](int column) { TitleClick(column); });
    // The filter lets this widget see the grid's key presses before the grid handles them.
    mdbgInserts_->installEventFilter(this);
    // The configuration is read again at each call, so a changed setting takes effect the next
    // time buttons are enabled or a dialog is made.
    ReadSettings = [] {
        TInsertSettings settings;
        settings.newspaper = GetConfigInt("List.Newspaper.Type") > 0;
        settings.shopper = GetConfigBool("List.Shopper.Enabled");
        return settings;
    };
    EnableButtons();
}

// Defined here, where TPdmInsertRoutes is a complete type, because the unique_ptr member needs
// that to delete it.
TPfrInserts::~TPfrInserts() = default;

QPushButton* TPfrInserts::Button(const std::string& name) const
{
    auto found = buttons_.find(name);
    return found == buttons_.end() ? nullptr : found->second;
}

// Returns null while no list is open. Otherwise the object is made on first use and kept until
// actDoneExecute resets it. Without dmProgram it is built with a null lookup dataset.
TPdmInsertRoutes* TPfrInserts::Data()
{
    if (!dmList || !dmList->IsListOpen()) return nullptr;
    if (!data_)
        data_ = std::make_unique<TPdmInsertRoutes>(dmList->dbcList,
                                                   dmProgram ? &dmProgram->DataSet("fdsLkInsertRouteType") : nullptr);
    return data_.get();
}

// Dereferences Data(), so a list must be open; the actions make sure of this through open_, an
// enabled button or a current insert. PrepareDialog runs last and can therefore replace the
// settings just assigned.
std::unique_ptr<TPdgInsertRoute> TPfrInserts::MakeDialog()
{
    auto dialog = std::make_unique<TPdgInsertRoute>(*Data(), this);
    dialog->Settings = ReadSettings();
    if (PrepareDialog) PrepareDialog(*dialog);
    return dialog;
}

// Gives 0 when there is no current row or its Name cell is not filled yet. Callers treat 0 as no
// insert.
int TPfrInserts::CurrentInsert() const
{
    const int row = mdbgInserts_->currentRow();
    return row < 0 || !mdbgInserts_->item(row, 2) ? 0 : mdbgInserts_->item(row, 2)->data(Qt::UserRole).toInt();
}

// Searches by id because row numbers change with sorting and refreshing. If the insert is not
// there, the cursor stays where it was.
bool TPfrInserts::LocateInsert(int insert)
{
    for (int row = 0; row < mdbgInserts_->rowCount(); ++row)
        if (mdbgInserts_->item(row, 2)->data(Qt::UserRole).toInt() == insert) {
            mdbgInserts_->setCurrentCell(row, 2);
            return true;
        }
    return false;
}

void TPfrInserts::RefreshInserts()
{
    if (!open_ || !Data()) return;
    // Must be read before the rows are cleared, since the id is stored in the grid itself.
    const int current = CurrentInsert();
    mdbgInserts_->setRowCount(0);
    for (const TInsertRow& insert : Data()->ReadInsertsGrid()) {
        const int row = mdbgInserts_->rowCount();
        mdbgInserts_->insertRow(row);
        mdbgInserts_->setItem(row, 0, new TFlagItem(insert.newspaper));
        mdbgInserts_->setItem(row, 1, new TFlagItem(insert.shopper));
        auto* name = new QTableWidgetItem(vxui::ToQt(insert.name));
        // CurrentInsert and LocateInsert read the id from this cell, and EnableButtons reads the
        // smart sample flag from the next role.
        name->setData(Qt::UserRole, insert.id);
        name->setData(Qt::UserRole + 1, insert.smartSample);
        mdbgInserts_->setItem(row, 2, name);
        mdbgInserts_->setItem(row, 3, new TWeightItem(insert.weight));
    }
    // Sorting comes before the cursor is placed, so the fallback to row 0 means the first row as
    // displayed. The fallback applies when the former insert is gone or none was current.
    ApplyDataSetSort(sort_, *mdbgInserts_);
    if (mdbgInserts_->rowCount() > 0 && !LocateInsert(current)) mdbgInserts_->setCurrentCell(0, 2);
    EnableButtons();
}

void TPfrInserts::actResetExecute()
{
    open_ = Data() != nullptr;
    ClearDataSetSort(sort_, *mdbgInserts_);
    RefreshInserts();
}

void TPfrInserts::actDoneExecute()
{
    // Cleared first, so that a cell change signalled while the rows go away finds the tab closed
    // and leaves the buttons disabled.
    open_ = false;
    ClearDataSetSort(sort_, *mdbgInserts_);
    mdbgInserts_->setRowCount(0);
    data_.reset();  // the next list brings its own
    EnableButtons();
}

void TPfrInserts::EnableButtons()
{
    const int row = mdbgInserts_->currentRow();
    const bool edit = open_ && row >= 0;
    buttons_["actAdd"]->setEnabled(open_);
    buttons_["actEdit"]->setEnabled(edit);
    // An insert with the smart sample flag can be edited but not removed.
    const bool smartSample = edit && mdbgInserts_->item(row, 2) &&
                             mdbgInserts_->item(row, 2)->data(Qt::UserRole + 1).toBool();
    buttons_["actRemove"]->setEnabled(edit && !smartSample);
    bool anyNewspaper = false, anyShopper = false;
    // Testing edit in the loop condition skips the scan when no row is current. Each deactivate
    // button needs its kind enabled in the settings and at least one checked box in its column.
    for (int r = 0; edit && r < mdbgInserts_->rowCount(); ++r) {
        anyNewspaper = anyNewspaper || mdbgInserts_->item(r, 0)->checkState() == Qt::Checked;
        anyShopper = anyShopper || mdbgInserts_->item(r, 1)->checkState() == Qt::Checked;
    }
    // Without a current row the settings are not read at all; the defaults are harmless because
    // edit is tested first below.
    const TInsertSettings settings = edit ? ReadSettings() : TInsertSettings();
    buttons_["actDeactivate"]->setEnabled(edit && settings.newspaper && anyNewspaper);
    buttons_["actSHOPPERDeactivate"]->setEnabled(edit && settings.shopper && anyShopper);
}

void TPfrInserts::actAddExecute()
{
    if (!open_) return;
    const int added = MakeDialog()->AddInsert();
    // Runs after a cancelled Add as well; RefreshInserts then keeps the former row current. A
    // positive result moves the cursor to the new insert.
    RefreshInserts();
    if (added > 0) LocateInsert(added);
}

void TPfrInserts::actEditExecute()
{
    if (!buttons_["actEdit"]->isEnabled()) return;
    if (MakeDialog()->EditInsert(CurrentInsert())) RefreshInserts();
}

void TPfrInserts::actRemoveExecute()
{
    if (!buttons_["actRemove"]->isEnabled()) return;
    // A negative result means there is nothing to refresh. A positive one is the insert to select
    // next, and with 0 the row chosen by RefreshInserts stands.
    const int current = MakeDialog()->RemoveInsert(CurrentInsert());
    if (current < 0) return;
    RefreshInserts();
    if (current > 0) LocateInsert(current);
}

// Does nothing when no insert is current or the settings have that kind switched off, so a click
// in a disabled column has no effect.
void TPfrInserts::Toggle(bool shopper)
{
    const int insert = CurrentInsert();
    const TInsertSettings settings = ReadSettings();
    if (insert == 0 || !(shopper ? settings.shopper : settings.newspaper)) return;
    const std::string name = vxui::FromQt(mdbgInserts_->item(mdbgInserts_->currentRow(), 2)->text());
    const auto progress = NewStatusProgress();
    progress->SetTask(std::string(shopper ? "Changing the active status for shopper insert "
                                          : "Changing the active status for newspaper insert ") +
                      std::to_string(insert) + " (" + name + ")");
    // Two steps, matching the two AddProgress calls: one before the change and one after it.
    progress->SetMax(2);
    progress->Show();
    progress->AddProgress("*");
    auto dialog = MakeDialog();
    shopper ? dialog->ToggleShopperActive(insert) : dialog->ToggleNewspaperActive(insert);
    progress->AddProgress("*");
    RefreshInserts();
    // Found by id again, since in a sorted grid the changed flag may have moved the row.
    LocateInsert(insert);
    progress->Hide();
}

void TPfrInserts::actToggleExecute() { Toggle(false); }
void TPfrInserts::actToggleSHOPPERExecute() { Toggle(true); }

void TPfrInserts::actDeactivateExecute()
{
    if (!buttons_["actDeactivate"]->isEnabled()) return;
    MakeDialog()->DeactivateAllNewspaperInserts();
    RefreshInserts();
}

void TPfrInserts::actSHOPPERDeactivateExecute()
{
    if (!buttons_["actSHOPPERDeactivate"]->isEnabled()) return;
    MakeDialog()->DeactivateAllShopperInserts();
    RefreshInserts();
}

bool TPfrInserts::eventFilter(QObject* watched, QEvent* event)
{
    // The four handlers are passed in the order edit, toggle, add, remove; the toggle is the
    // newspaper one. Returning true consumes the key, so the grid does not act on it too.
    if (watched == mdbgInserts_ && event->type() == QEvent::KeyPress &&
        RunGridKey(static_cast<QKeyEvent*>(event)->key(), {[this] { actEditExecute(); }, [this] { actToggleExecute(); },
                                                          [this] { actAddExecute(); }, [this] { actRemoveExecute(); }}))
        return true;
    return QWidget::eventFilter(watched, event);
}

void TPfrInserts::TitleClick(int column)
{
    if (!open_ || mdbgInserts_->rowCount() == 0) return;
    // Reset reads the inserts in key order again.
    if (!SortDataSetByColumn(sort_, column, *mdbgInserts_)) return;
    mdbgInserts_->setCurrentCell(0, 2);
}

void TPfrInserts::CellClick(int row, int column)
{
    if (row < 0) return;
    // The clicked row must become current first, because Toggle works on the current insert and
    // not on a row number.
    mdbgInserts_->setCurrentCell(row, 2);
    if (column == 0) actToggleExecute();
    if (column == 1) actToggleSHOPPERExecute();
    EnableButtons();
}
