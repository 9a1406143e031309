/*
 * Shows the list of one carrier kind in a grid and runs the dialogs that add, edit, remove or
 * toggle a carrier. Button, key and mouse handlers end in the act...Execute methods, which go
 * through RunDialog and then read the grid again. The flag open_ says whether a list is open;
 * actResetExecute sets it and actDoneExecute clears it, possibly while a dialog is still running.
 * The edit data in data_ is made for the first dialog, reused by later ones, and must outlive any
 * dialog working on it.
 */
#include "listconfig/carriers/TPfrCarriers.h"

#include "listconfig/carriers/CarrierRules.h"
#include "listconfig/carriers/TPdgEditCarrier.h"
#include "listconfig/carriers/TPdmEditCarrier.h"
#include "listconfig/editors/ListEditorShape.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"
#include "platform/ui/QtText.h"
#include "session/list/TPdmList.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>

namespace {

// The width of the Active check box column that a click toggles.
constexpr int kToggleColumnWidth = 45;

// A cell that sorts numbers as numbers.
class TKeyItem : public QTableWidgetItem {
public:
    explicit TKeyItem(int key) : QTableWidgetItem(QString::number(key))
    {
        // The number is kept beside its text for comparing, as "10" would sort before "9" as text.
        // CurrentId and LocateId read the key from here too.
        setData(Qt::UserRole, key);
        setTextAlignment(Qt::AlignCenter);
    }
    bool operator<(const QTableWidgetItem& other) const override
    {
        return data(Qt::UserRole).toInt() < other.data(Qt::UserRole).toInt();
    }
};

}  // namespace

TPfrCarriers::TPfrCarriers(TCarrierType type, QWidget* parent) : QWidget(parent), kind_(CarrierKind(type))
{
    // Both arrays are indexed by the value of TCarrierType, so their order has to follow that of
    // the enum.
    const char* names[] = {"PfrRacks", "PfrAgents", "PfrDeliveryRoutes", "PfrContractors"};
    const char* grids[] = {"mdbgRacks", "mdbgAgents", "mdbgDeliveryRoutes", "mdbgContractors"};
    setObjectName(names[static_cast<int>(type)]);
    auto* layout = new QGridLayout(this);
    if (type == TCarrierType::Rack) {
        CheckBox1_ = new QCheckBox("Show NIE", this);
        CheckBox1_->setObjectName("CheckBox1");
        layout->addWidget(CheckBox1_, 0, 0);
        QObject::connect(CheckBox1_, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
    }
    const std::pair<const char*, const char*> actions[] = {
        {"actAdd", "&Add..."}, {"actEdit", "&Edit..."}, {"actRemove", "&Remove..."}};
    int column = 1;
    layout->setColumnStretch(0, 1);
    for (auto [name, text] : actions) {
        auto* button = new QPushButton(text, this);
        // Skips the "act" prefix, so actAdd gives btnAdd; buttons_ itself stays keyed by the full
        // action name.
        button->setObjectName(QString("btn") + (name + 3));
        button->setAutoDefault(false);
        buttons_[name] = button;
        layout->addWidget(button, 0, column++);
    }
    grid_ = new QTableWidget(0, static_cast<int>(kind_.columns.size()), this);
    grid_->setObjectName(grids[static_cast<int>(type)]);
    QStringList titles;
    for (const TGridColumn& c : kind_.columns) titles << c.title;
    grid_->setHorizontalHeaderLabels(titles);
    // A title click sorts by the column's field; the check boxes do not sort.
    for (int c = 0; c < static_cast<int>(kind_.columns.size()); ++c)
        if (!kind_.columns[c].checkBox) SetGridColumnField(*grid_, c, kind_.columns[c].field);
    if (kind_.columns.front().checkBox) grid_->setColumnWidth(0, 48);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(grid_, 1, 0, 1, 4);
    QObject::connect(buttons_["actAdd"], &QPushButton::clicked, this, [this] { actAddExecute(); });
    QObject::connect(buttons_["actEdit"], &QPushButton::clicked, this, [this] { actEditExecute(); });
    QObject::connect(buttons_["actRemove"], &QPushButton::clicked, this, [this] { actRemoveExecute(); });
    QObject::connect(grid_, &QTableWidget::cellClicked, this, [this](int r, int c) { CellClick(r, c); });
    QObject::connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] {
        // The first click of a double click sets cellClicked_, while a press or a title click
        // clears it, so only a double click that began on a cell opens the dialog. In kinds with
        // an Active column, a press within the toggle width is left to CellClick.
        if (cellClicked_ && (!kind_.hasActive || pressX_ > kToggleColumnWidth)) actEditExecute();
    });
    QObject::connect(grid_, &QTableWidget::currentCellChanged, this, [this] { EnableButtons(); });
    QObject::connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this,
                     [this](int c) { TitleClick(c); });
    grid_->installEventFilter(this);
    grid_->viewport()->installEventFilter(this);
    // Gives null unless a list is open. actResetExecute derives open_ from that, and MakeDialog
    // relies on it when it dereferences the result.
    Database = []() -> TVxFBDatabase* { return dmList && dmList->IsListOpen() ? &dmList->dbcList : nullptr; };
    ReadSettings = [] { return ReadCarrierSettings(); };
    EnableButtons();
}

// Defined here, where TPdmEditCarrier is a complete type, as destroying data_ requires.
TPfrCarriers::~TPfrCarriers() = default;

QPushButton* TPfrCarriers::Button(const std::string& name) const
{
    auto found = buttons_.find(name);
    return found == buttons_.end() ? nullptr : found->second;
}

int TPfrCarriers::KeyColumn() const
{
    for (int c = 0; c < static_cast<int>(kind_.columns.size()); ++c)
        if (std::string(kind_.columns[c].field) == kind_.key) return c;
    return 0;
}

int TPfrCarriers::CurrentId() const
{
    const int row = grid_->currentRow();
    return row < 0 || !grid_->item(row, KeyColumn()) ? 0 : grid_->item(row, KeyColumn())->data(Qt::UserRole).toInt();
}

bool TPfrCarriers::LocateId(int id)
{
    // Fails for a carrier that the grid does not show, for example a rack hidden by the "Show NIE"
    // filter; the current row then stays as it is.
    for (int row = 0; row < grid_->rowCount(); ++row)
        if (grid_->item(row, KeyColumn())->data(Qt::UserRole).toInt() == id) {
            grid_->setCurrentCell(row, KeyColumn());
            return true;
        }
    return false;
}

// The list as committed: read in a transaction of its own each time.
void TPfrCarriers::Refresh()
{
    const int current = CurrentId();
    // With sorting on, Qt may move a row as soon as one of its cells is set, and the remaining
    // cells would land in other rows.
    grid_->setSortingEnabled(false);
    grid_->setRowCount(0);
    TVxFBDatabase* db = open_ ? Database() : nullptr;
    if (db) {
        std::string sql = kind_.listSql;
        // Only racks have the check box. The condition is appended as text, so their listSql must
        // name the table TBL and have no where clause of its own.
        if (CheckBox1_ && !CheckBox1_->isChecked()) sql += " where TBL.NIE = 'F'";
        sql += std::string(" order by 1");
        TVxFBTransaction tr(*db, TVxFBTransaction::Mode::ReadOnly);
        TVxFBQuery q(*db, tr);
        q.SetSQL(sql);
        for (q.ExecQuery(); !q.Eof(); q.Next()) {
            const int row = grid_->rowCount();
            grid_->insertRow(row);
            for (int c = 0; c < static_cast<int>(kind_.columns.size()); ++c) {
                auto field = q.FieldByName(kind_.columns[c].field);
                const std::string text = field.IsNull() ? std::string() : field.AsString();
                QTableWidgetItem* item;
                if (c == KeyColumn()) {
                    item = new TKeyItem(field.AsInteger());
                } else if (kind_.columns[c].checkBox) {
                    item = new QTableWidgetItem;
                    item->setCheckState(text == "T" ? Qt::Checked : Qt::Unchecked);
                } else {
                    item = new QTableWidgetItem(vxui::ToQt(text));
                }
                // Without the user-checkable flag a click cannot flip the box by itself; the mark
                // changes only when the list is read again after the toggle.
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
                grid_->setItem(row, c, item);
            }
        }
        q.Close();
        tr.Commit();
    }
    ApplyDataSetSort(sort_, *grid_);
    // Goes back to the carrier that was current before the reload, or to the first row if it is no
    // longer listed.
    if (grid_->rowCount() > 0 && !LocateId(current)) grid_->setCurrentCell(0, KeyColumn());
    EnableButtons();
}

void TPfrCarriers::actResetExecute()
{
    data_.reset();  // a newly opened list brings its own
    open_ = Database() != nullptr;
    // Forgets the chosen sorting before the reload, so a newly opened list appears in the order of
    // its query.
    ClearDataSetSort(sort_, *grid_);
    Refresh();
}

void TPfrCarriers::actDoneExecute()
{
    open_ = false;
    // An edit dialog still open drops its edits now, while the list is
    // open; its data goes once the dialog has returned.
    if (dialog_) dialog_->Abandon();
    ClearDataSetSort(sort_, *grid_);
    grid_->setRowCount(0);
    // A running dialog still uses the data, so in that case RunDialog's cleanup frees it, having
    // found open_ false.
    if (!dialog_) data_.reset();
    EnableButtons();
}

void TPfrCarriers::EnableButtons()
{
    const int rows = grid_->rowCount();
    const bool edit = open_ && rows > 0;
    bool add = open_;
    // Routes and contractors can be added only while the list has fewer rows than kHighestCarrier;
    // the other kinds have no such limit here.
    if (kind_.type == TCarrierType::Route || kind_.type == TCarrierType::Contractor) add = open_ && rows < kHighestCarrier;
    buttons_["actAdd"]->setEnabled(add);
    buttons_["actEdit"]->setEnabled(edit);
    buttons_["actRemove"]->setEnabled(edit && CurrentId() <= kind_.highestEditable);
}

std::unique_ptr<TPdgEditCarrier> TPfrCarriers::MakeDialog()
{
    // Callers must have checked that the list is open, directly or through an enabled button,
    // since Database() is dereferenced without a test.
    if (!data_) data_ = std::make_unique<TPdmEditCarrier>(*Database(), kind_);
    auto dialog = MakeCarrierDialog(*data_, ReadSettings(), this);
    if (PrepareDialog) PrepareDialog(*dialog);
    return dialog;
}

bool TPfrCarriers::RunDialog(const std::function<void(TPdgEditCarrier&)>& operation)
{
    std::unique_ptr<TPdgEditCarrier> dialog = MakeDialog();
    struct TRunning {
        TPfrCarriers& frame;
        std::unique_ptr<TPdgEditCarrier>& dialog;
        // Runs on return and on an exception alike, so dialog_ never points to a destroyed dialog.
        // The data goes only if the list was closed in the meantime.
        ~TRunning()
        {
            frame.dialog_ = nullptr;
            dialog.reset();  // before the data it edits
            if (!frame.open_) frame.data_.reset();
        }
    } running {*this, dialog};
    dialog_ = dialog.get();
    operation(*dialog);
    // False means the list was closed while the dialog was up; the callers then return without
    // touching the grid.
    return open_;
}

void TPfrCarriers::actAddExecute()
{
    // The grid's keys lead here as well as the button, so the button's state serves as the rule
    // for both.
    if (!buttons_["actAdd"]->isEnabled()) return;
    int added = 0;
    if (!RunDialog([&](TPdgEditCarrier& dialog) { added = dialog.AddCarrier(); })) return;
    Refresh();
    if (added > 0) LocateId(added);
    EnableButtons();
}

void TPfrCarriers::actEditExecute()
{
    if (!buttons_["actEdit"]->isEnabled()) return;
    const int id = CurrentId();
    bool saved = false;
    if (!RunDialog([&](TPdgEditCarrier& dialog) { saved = dialog.EditCarrier(id); })) return;
    if (saved) {
        Refresh();
        LocateId(id);
    }
    EnableButtons();
}

void TPfrCarriers::actRemoveExecute()
{
    if (!buttons_["actRemove"]->isEnabled()) return;
    const int id = CurrentId();
    // Starts at -1, which counts as nothing removed and skips the reload. A positive result names
    // the carrier to select afterwards, and 0 leaves the choice to Refresh.
    int current = -1;
    if (!RunDialog([&](TPdgEditCarrier& dialog) { current = dialog.RemoveCarrier(id); })) return;
    if (current < 0) return;
    Refresh();
    if (current > 0) LocateId(current);
    EnableButtons();
}

void TPfrCarriers::actToggleExecute()
{
    // No button stands for this action, so it tests for itself what EnableButtons covers for the
    // others.
    if (!kind_.hasActive || !open_ || grid_->rowCount() == 0) return;
    const int id = CurrentId();
    if (!RunDialog([&](TPdgEditCarrier& dialog) { dialog.ToggleActive(id); })) return;
    Refresh();
    LocateId(id);
}

void TPfrCarriers::CheckBox1Click() { Refresh(); }

void TPfrCarriers::CellClick(int row, int)
{
    if (row < 0) return;
    // The press has already made the clicked row current, so the toggle acts on that row. The
    // position counts from the left edge of the viewport and was noted by eventFilter.
    if (kind_.hasActive && pressX_ >= 0 && pressX_ <= kToggleColumnWidth) actToggleExecute();
    cellClicked_ = true;
    EnableButtons();
}

void TPfrCarriers::TitleClick(int column)
{
    // Keeps a double click from being taken for one on a cell that was clicked before the title.
    cellClicked_ = false;
    if (!open_ || grid_->rowCount() == 0) return;
    if (!SortDataSetByColumn(sort_, column, *grid_)) return;
    grid_->setCurrentCell(0, KeyColumn());
    EnableButtons();
}

bool TPfrCarriers::eventFilter(QObject* watched, QEvent* event)
{
    // Mouse presses arrive at the viewport and keys at the grid itself, which is why the filter is
    // installed on both. The press is only noted and still reaches the grid.
    if (watched == grid_->viewport() && event->type() == QEvent::MouseButtonPress) {
        pressX_ = static_cast<QMouseEvent*>(event)->position().toPoint().x();
        cellClicked_ = false;
        grid_->setFocus();
    }
    if (watched == grid_ && event->type() == QEvent::KeyRelease) EnableButtons();
    // The callbacks go by position: edit, toggle, add, remove. A key that RunGridKey reports as
    // handled is not passed on to the grid.
    if (watched == grid_ && event->type() == QEvent::KeyPress &&
        RunGridKey(static_cast<QKeyEvent*>(event)->key(), {[this] { actEditExecute(); }, [this] { actToggleExecute(); },
                                                          [this] { actAddExecute(); }, [this] { actRemoveExecute(); }}))
        return true;
    return QWidget::eventFilter(watched, event);
}
