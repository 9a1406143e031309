// The subscriber finder frame (see TPfrFindAddress.h).
#include "subscribers/finder/TPfrFindAddress.h"

#include "base/VxException.h"
#include "foundation/config/utConfig.h"
#include "foundation/system/TvxLogger.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/registry/Registry.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"
#include "session/list/TPdmList.h"
#include "session/list/TPdmProgram.h"
#include "session/list/VxMainConfig.h"
#include "subscribers/finder/TFinderModel.h"
#include "subscribers/finder/TPdmFindAddress.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr const char* kViewPath = "Software\\Vextorial\\Roriravidev\\View\\";
constexpr int kPageRows = 18;

// Columns a default layout leaves as the restored layout had them.
const char* const kKeptByDefault[] = {"Shopper Delivered By ID", "Renewal Notice Delivery Type ID",
                                      "Autopay  Payment Type ID", "Web Renewal Date"};

// The values index layoutErrorShown_, so that array needs an entry for each.
enum LayoutOperation { loRestoreCustom, loRestoreDefault, loStoreCustom, loStoreDefault };

bool IsWholeNumber(const std::string& text)
{
    const std::string t = Trim(text);
    // Fewer than 10 digits keeps the later std::stoi in range: 999999999 fits an int, while some
    // 10-digit numbers do not.
    return !t.empty() && t.size() < 10 && t.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

// ---------------------------------------------------------------- creation

TPfrFindAddress::TPfrFindAddress(QWidget* parent) : QFrame(parent)
{
    setObjectName("frFindAddress");
    ListIsOpen = [] { return dmList && dmList->IsListOpen(); };
    BuildControls();
}

TPfrFindAddress::~TPfrFindAddress() = default;

void TPfrFindAddress::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    layout->addLayout(top);

    auto makeAction = [this](const char* name, const char* caption, void (TPfrFindAddress::*handler)()) {
        auto* action = new QAction(QString::fromLatin1(caption), this);
        action->setObjectName(name);
        QObject::connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        return action;
    };
    actFilter_ = makeAction("actFilter", "&Search", &TPfrFindAddress::actFilterExecute);
    actReset_ = makeAction("actReset", "&Reset", &TPfrFindAddress::actResetExecute);
    actAdd_ = makeAction("actAdd", "&Add...", &TPfrFindAddress::actAddExecute);
    actEdit_ = makeAction("actEdit", "&Edit...", &TPfrFindAddress::actEditExecute);
    actChangeLog_ = makeAction("actChangeLog", "&View Change Log...", &TPfrFindAddress::actChangeLogExecute);
    // A button follows its action: a click triggers it, and the action's changed signal copies its
    // enabled and visible state back. DisableActions and UpdateActions therefore touch only the
    // actions.
    auto button = [this](QAction* action, const char* name) {
        auto* b = new QPushButton(action->text(), this);
        b->setObjectName(name);
        QObject::connect(b, &QPushButton::clicked, action, &QAction::trigger);
        QObject::connect(action, &QAction::changed, b, [b, action] {
            b->setEnabled(action->isEnabled());
            b->setVisible(action->isVisible());
        });
        return b;
    };

    auto* label = new QLabel("Find:", this);
    teQuery_ = new QLineEdit(this);
    teQuery_->setObjectName("teQuery");
    teQuery_->installEventFilter(this);
    label->setBuddy(teQuery_);
    QObject::connect(teQuery_, &QLineEdit::textChanged, this, [this] { teQueryChange(); });
    top->addWidget(label);
    top->addWidget(teQuery_, 1);
    auto* search = button(actFilter_, "btnSearch");
    search->setDefault(true);
    top->addWidget(search);
    top->addWidget(button(actReset_, "btnReset"));
    auto* show = new QLabel("Show:", this);
    combo_ = new QComboBox(this);
    combo_->setObjectName("DBLookupComboBox1");
    combo_->setMaxVisibleItems(50);
    combo_->setMinimumWidth(160);
    show->setBuddy(combo_);
    // The activated signal fires for the user's choice only, so refilling the combo or calling
    // ShowFilterInCombo starts no search.
    QObject::connect(combo_, qOverload<int>(&QComboBox::activated), this, [this](int) { DBLookupComboBox1Click(); });
    top->addWidget(show);
    top->addWidget(combo_);
    top->addStretch();
    top->addWidget(button(actChangeLog_, "btnChangeLog"));
    btnAdd_ = button(actAdd_, "btnAdd");
    btnEdit_ = button(actEdit_, "btnEdit");
    top->addWidget(btnAdd_);
    top->addWidget(btnEdit_);

    gbEmptyResultSet_ = new QGroupBox(this);
    gbEmptyResultSet_->setObjectName("gbEmptyResultSet");
    auto* notice = new QVBoxLayout(gbEmptyResultSet_);
    notice->addWidget(new QLabel(" No subscriber records match your current Show filter.", gbEmptyResultSet_));
    gbEmptyResultSet_->hide();
    layout->addWidget(gbEmptyResultSet_);

    model_ = new TFinderModel(this);
    // The proxy does the sorting, so a grid row number is not a result row number; map it with
    // mapToSource before it is used on fds.
    proxy_ = new QSortFilterProxyModel(this);
    proxy_->setSourceModel(model_);
    grid_ = new QTableView(this);
    grid_->setObjectName("cxDBTreeList1");
    grid_->setModel(proxy_);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows come in the search's order until the user sorts by a column.
    grid_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // Enabling sorting sorts at once by the current indicator, which is why its section was set to
    // -1 before.
    grid_->setSortingEnabled(true);
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setDefaultSectionSize(20);
    grid_->horizontalHeader()->setSectionsMovable(true);
    grid_->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    grid_->horizontalHeader()->setSortIndicatorShown(false);
    // Both need the filter: keys and focus changes arrive at the grid, mouse presses and releases
    // at its viewport.
    grid_->installEventFilter(this);
    grid_->viewport()->installEventFilter(this);
    QObject::connect(grid_->horizontalHeader(), &QHeaderView::customContextMenuRequested, this,
                     [this](const QPoint& at) { ShowColumnMenu(at); });
    QObject::connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int) {
        // A header click is no row click; after the user's sort the first row is focused.
        rowClicked_ = false;
        // Stays set until a mouse release on the rows, so a click signal in between is not taken
        // for a row click.
        headerClicked_ = true;
        SetFocusedRow(0);
    });
    QObject::connect(grid_, &QTableView::clicked, this, [this](const QModelIndex&) {
        if (!headerClicked_) rowClicked_ = true;
    });
    QObject::connect(grid_, &QTableView::doubleClicked, this, [this](const QModelIndex&) { dgDblClick(); });
    for (int c = 0; c < model_->columnCount(); ++c)
        grid_->setColumnHidden(c, !TPdmFindAddress::Columns()[c].VisibleAtFirst);
    for (const auto& [column, width] : {std::pair<const char*, int>{"ADDRESS_ID", 70}, {"NAME", 220}, {"ADDR1", 220},
                                        {"CITY", 150}, {"STATE", 40}, {"ZIP", 70}, {"RENEWAL_DATE", 90}})
        grid_->setColumnWidth(TPdmFindAddress::ColumnIndex(column), width);
    // A name shows whole: last and first name of 20 letters each, in capitals.
    grid_->setColumnWidth(TPdmFindAddress::ColumnIndex("NAME"),
                          std::max(220, grid_->fontMetrics().horizontalAdvance(QString(42, 'N')) + 12));
    layout->addWidget(grid_, 1);

    tmrKeyPause_ = new QTimer(this);
    tmrKeyPause_->setObjectName("tmrKeyPause");
    tmrKeyPause_->setSingleShot(true);
    QObject::connect(tmrKeyPause_, &QTimer::timeout, this, [this] { tmrKeyPauseTimer(); });
}

// ---------------------------------------------------------------- binding

void TPfrFindAddress::Initialize(const std::string& layoutName)
{
    Bind(layoutName);
    Search();
}

void TPfrFindAddress::Bind(const std::string& layoutName)
{
    setBanded(false);
    mayStoreDefault_ = true;
    layoutName_ = layoutName;
    tmrKeyPause_->stop();
    bound_ = true;
    model_->SetResult(dataModule_ ? &dataModule_->fds : nullptr);
    // The picker starts with the default filter; the main finder starts with the one ChooseFilter
    // stored last.
    filterId_ = GetConfigInt(pickerMode_ ? "List.Subscriber.Grid.DefaultFilter" : "List.Subscriber.Grid.Filter");
    NameUserDefinedColumns();
    UpdateWebColumn();
}

bool TPfrFindAddress::IsBound() const
{
    return bound_;
}

void TPfrFindAddress::Unbind()
{
    // The reset searches again while the list is open and attaches the result to the model, so the
    // model can be detached only after it.
    actResetExecute();
    bound_ = false;
    model_->SetResult(nullptr);
}

void TPfrFindAddress::NameUserDefinedColumns()
{
    if (!dmList || !dmList->IsListOpen()) return;
    TVxFBTransaction read(dmList->dbcList, TVxFBTransaction::Mode::ReadOnly);
    TVxFBQuery q(dmList->dbcList, read);
    q.SetSQL("select NAME from TBL_UDF where UDF_ID = :UDF_ID");
    const auto& columns = TPdmFindAddress::Columns();
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const std::string caption = columns[c].Caption ? columns[c].Caption : "";
        if (!caption.starts_with("UDF")) continue;
        // The caption's last character is the id: "UDF3" asks for row 3. A single digit is all
        // this can read.
        q.ParamByName("UDF_ID").SetAsInteger(caption.back() - '0');
        q.ExecQuery();
        const bool found = !q.Eof();
        const std::string name = found ? q.Fields(0).AsString() : std::string();
        q.Close();
        // A row named "Route" turns "UDF3" into "UDF3: Route"; without a row the plain caption is
        // set, which also removes a name taken from an earlier list.
        model_->SetCaption(static_cast<int>(c), vxui::ToQt(found ? caption + ": " + name : caption));
    }
    read.Rollback();
}

void TPfrFindAddress::UpdateWebColumn()
{
    if (!ListIsOpen()) return;
    // Only hides. When the setting is on, the column stays as the user or the layout left it.
    if (!GetConfigBool("List.Web.Tab.Show")) grid_->setColumnHidden(TPdmFindAddress::ColumnIndex("WEB_USERNAME"), true);
}

// ---------------------------------------------------------------- actions

void TPfrFindAddress::DisableActions()
{
    // Commands call this on entry: the key and double-click handlers test isEnabled, so a second
    // command cannot start from them while one runs.
    for (QAction* action : {actAdd_, actEdit_, actChangeLog_, actFilter_, actReset_}) action->setEnabled(false);
}

void TPfrFindAddress::UpdateActions()
{
    // Editing needs an active result with at least one row. In picker mode Add and Edit are hidden
    // and disabled, which also turns off Enter, Insert and double-click in the grid.
    const bool hasRows = dataModule_ && dataModule_->fds.Active() && !dataModule_->fds.IsEmpty();
    actAdd_->setVisible(!pickerMode_);
    actAdd_->setEnabled(!pickerMode_);
    actEdit_->setVisible(!pickerMode_);
    actEdit_->setEnabled(hasRows && !pickerMode_);
    for (QAction* action : {actChangeLog_, actFilter_, actReset_}) action->setEnabled(true);
    FocusQuery();
}

void TPfrFindAddress::FocusQuery()
{
    for (QWidget* w = teQuery_; w; w = w->parentWidget())
        if (!w->isVisible() || !w->isEnabled()) return;
    teQuery_->setFocus();
}

int TPfrFindAddress::GetResultCount()
{
    if (!resultCount_) resultCount_ = std::make_unique<TVxThreadInteger>();
    return resultCount_->GetValue();
}

void TPfrFindAddress::Search()
{
    if (!dataModule_ || !ListIsOpen()) return;
    // While busy_ is set a combo choice is ignored. The guard below clears it when the search
    // throws.
    busy_ = true;
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{busy_};
    FillFilterCombo();
    ShowFilterInCombo(filterId_);
    // The module clears and refills fds in place; the model lets go of it first, or the view could
    // ask for rows that are gone.
    model_->SetResult(nullptr);
    try {
        dataModule_->Search(vxui::FromQt(teQuery_->text()), filterId_);
    } catch (...) {
        // Attaches the result again as the failed search left it, then passes the error on.
        model_->SetResult(&dataModule_->fds);
        throw;
    }
    model_->SetResult(&dataModule_->fds);
    gbEmptyResultSet_->setVisible(dataModule_->fds.IsEmpty());
    if (!dataModule_->fds.IsEmpty()) SetFocusedRow(0);
    busy_ = false;
    if (!resultCount_) resultCount_ = std::make_unique<TVxThreadInteger>();
    resultCount_->SetValue(dataModule_->fds.RecordCount());
    UpdateActions();
    if (!pickerMode_ && RefreshStatusBar) RefreshStatusBar();
}

void TPfrFindAddress::SearchAndSelect(bool selectText)
{
    Search();
    const std::string text = vxui::FromQt(teQuery_->text());
    // The search is a contains match, so "12" also brings 112 and street numbers; this moves the
    // focus to subscriber 12 if the result holds him.
    if (IsWholeNumber(text)) GoToAddress(std::stoi(Trim(text)));
    if (selectText) teQuery_->selectAll();
}

void TPfrFindAddress::actFilterExecute()
{
    DisableActions();
    SearchAndSelect();
    UpdateActions();
}

int TPfrFindAddress::KeyPauseInterval(std::size_t length)
{
    // In milliseconds: up to 1 character waits 1500, 2 or 3 wait 1000, 4 or more wait 500.
    return length <= 1 ? 1500 : length <= 3 ? 1000 : 500;
}

void TPfrFindAddress::teQueryChange()
{
    // resetting_ keeps the clear() in actResetExecute from starting the timer, which would run the
    // reset a second time.
    if (resetting_ || !ConfigTree || !GetConfigBool("User.AutoSearch")) return;
    tmrKeyPause_->stop();
    tmrKeyPause_->start(KeyPauseInterval(teQuery_->text().size()));
}

void TPfrFindAddress::tmrKeyPauseTimer()
{
    tmrKeyPause_->stop();
    // The text is left unselected, since selecting it would let the next key typed replace it.
    if (!teQuery_->text().isEmpty())
        SearchAndSelect(false);
    else
        actResetExecute();
}

void TPfrFindAddress::FillFilterCombo()
{
    combo_->clear();
    if (!dmProgram) return;
    TVxFBDataSet& list = dmProgram->DataSet("fdsSubFilterList");
    list.Close();
    list.Open();
    for (list.First(); !list.Eof(); list.Next())
        combo_->addItem(vxui::ToQt(list.FieldByName("FILTER_DESCRIPTION").AsString()),
                        list.FieldByName("SUBSCRIBER_FILTER_ID").AsInteger());
    list.Close();
}

void TPfrFindAddress::ShowFilterInCombo(int filterId)
{
    // An id that is not in the list gives -1 and leaves the combo with nothing chosen.
    combo_->setCurrentIndex(combo_->findData(filterId));
}

void TPfrFindAddress::DBLookupComboBox1Click()
{
    const QVariant chosen = combo_->currentData();
    if (!chosen.isValid() || chosen.toInt() <= 0 || busy_) return;
    ChooseFilter(chosen.toInt());
}

void TPfrFindAddress::ChooseFilter(int filterId)
{
    filterId_ = filterId;
    // The picker's choice is not stored, so it does not change the main finder's filter.
    if (!pickerMode_) {
        try {
            SetConfigInt("List.Subscriber.Grid.Filter", filterId);
        } catch (const std::exception& e) {
            if (!logger_) throw;
            // With a logger a failed save is only logged and the search below still runs; without
            // one the error reaches the caller.
            logger_->Error(std::string("frFindAddress.SaveFilterID: ") + e.what());
        }
    }
    Search();
}

void TPfrFindAddress::actResetExecute()
{
    resetting_ = true;
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{resetting_};
    DisableActions();
    tmrKeyPause_->stop();
    teQuery_->clear();
    if (ListIsOpen()) {
        const int filter = GetConfigInt("List.Subscriber.Grid.DefaultFilter");
        ShowFilterInCombo(filter);
        // ChooseFilter searches too, and outside the picker it stores the default as the current
        // filter. Without a default filter the search keeps the present one.
        if (filter > 0)
            ChooseFilter(filter);
        else
            Search();
    }
    UpdateActions();
}

int TPfrFindAddress::FocusedRow() const
{
    const QModelIndex current = grid_->currentIndex();
    // Gives the row in fds, not the row on screen, so it can go to fds.AddressId() once -1 is
    // ruled out.
    return current.isValid() ? proxy_->mapToSource(current).row() : -1;
}

// Takes a row of fds and finds where the sort has put it. A row out of range is ignored, so 0 on
// an empty grid does nothing.
void TPfrFindAddress::SetFocusedRow(int row)
{
    if (row < 0 || row >= model_->rowCount()) return;
    const QModelIndex at = proxy_->mapFromSource(model_->index(row, 0));
    grid_->setCurrentIndex(at);
    grid_->scrollTo(at);
}

int TPfrFindAddress::FocusedAddressId() const
{
    if (!dataModule_ || !dataModule_->fds.Active()) throw EVxException("No address selected");
    const int row = FocusedRow();
    // No active result is an error, but a result without a focused row gives 0; callers have to
    // test for it.
    return row < 0 ? 0 : dataModule_->fds.AddressId(row);
}

bool TPfrFindAddress::GoToAddress(int addressId)
{
    if (!dataModule_) return false;
    const int row = dataModule_->fds.RowOf(addressId);
    // The focus stays where it is when the result does not hold the subscriber.
    if (row < 0) return false;
    SetFocusedRow(row);
    return true;
}

void TPfrFindAddress::MoveFocusedRow(int delta)
{
    const int rows = proxy_->rowCount();
    if (rows == 0) return;
    const QModelIndex current = grid_->currentIndex();
    const int at = current.isValid() ? current.row() : 0;
    // Steps run in screen order and stop at the ends: from row 20 of 30, counted from 0, a page
    // down aims at 38 and lands on 29.
    const int target = std::clamp(at + delta, 0, rows - 1);
    const QModelIndex index = proxy_->index(target, std::max(0, current.column()));
    grid_->setCurrentIndex(index);
    grid_->scrollTo(index);
}

void TPfrFindAddress::actEditExecute()
{
    DisableActions();
    int id = FocusedAddressId();
    if (id > 0 && EditSubscriber && EditSubscriber(id) == vxui::mrAbort) {
        // The subscriber was deleted: land on the row that followed it.
        const QModelIndex current = grid_->currentIndex();
        // Read before Search replaces the rows, and in screen order. After the last row is deleted
        // the id stays the deleted one; GoToAddress then finds nothing and the first-row focus set
        // by Search remains.
        if (current.isValid() && current.row() + 1 < proxy_->rowCount())
            id = dataModule_->fds.AddressId(proxy_->mapToSource(proxy_->index(current.row() + 1, 0)).row());
    }
    Search();
    GoToAddress(id);
    UpdateActions();
}

void TPfrFindAddress::actAddExecute()
{
    DisableActions();
    const int id = AddSubscriber ? AddSubscriber() : 0;
    actReset_->setEnabled(true);
    // Clears the query and returns to the default filter if one is set, so the old search text
    // cannot hide the new subscriber.
    actResetExecute();
    Search();
    GoToAddress(id);
    UpdateActions();
}

void TPfrFindAddress::actChangeLogExecute()
{
    DisableActions();
    const int id = FocusedAddressId();
    if (ShowChangeLog)
        ShowChangeLog(id);
    else
        vxui::MessageDlg("The change log is not part of this build of Roriravidev.", vxui::MsgDlgType::mtInformation,
                         vxui::mbOK, this);
    UpdateActions();
}

void TPfrFindAddress::dgDblClick()
{
    // rowClicked_ is set by the first click of the pair on a row. The second press arrives as a
    // double-click event, not as a press, so the viewport filter does not clear the flag in
    // between.
    if (rowClicked_ && actEdit_->isEnabled()) actEditExecute();
}

// ---------------------------------------------------------------- keys and mouse

bool TPfrFindAddress::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grid_->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) rowClicked_ = false;
        // The filter sees the release before the grid does, so the flag is already clear when the
        // clicked signal arrives.
        if (event->type() == QEvent::MouseButtonRelease) headerClicked_ = false;
        return false;
    }
    if (event->type() == QEvent::FocusIn && watched == grid_) {
        // In the grid Enter edits a row, so the Search button must not be the default button
        // there; leaving the grid restores it.
        findChild<QPushButton*>("btnSearch")->setDefault(false);
    } else if (event->type() == QEvent::FocusOut && watched == grid_) {
        findChild<QPushButton*>("btnSearch")->setDefault(true);
    }
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == teQuery_) {
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (actFilter_->isEnabled()) actFilterExecute();
            // Consumed even when the action is disabled, so Enter goes no further, for instance to
            // a dialog's default button.
            return true;
        case Qt::Key_PageUp: MoveFocusedRow(-kPageRows); return true;
        case Qt::Key_PageDown: MoveFocusedRow(kPageRows); return true;
        case Qt::Key_Home: MoveFocusedRow(-proxy_->rowCount()); return true;
        case Qt::Key_End: MoveFocusedRow(proxy_->rowCount()); return true;
        case Qt::Key_Up: MoveFocusedRow(-1); return true;
        case Qt::Key_Down: MoveFocusedRow(1); return true;
        default: return false;
        }
    }
    if (watched == grid_) {
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (actEdit_->isEnabled()) actEditExecute();
            // Enter is consumed in picker mode too, where Edit is disabled, so from the grid it
            // does not accept the dialog.
            return true;
        }
        if (key->key() == Qt::Key_Insert) {
            if (actAdd_->isEnabled()) actAddExecute();
            return true;
        }
    }
    return false;
}

void TPfrFindAddress::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
}

// ---------------------------------------------------------------- look and layouts

void TPfrFindAddress::setBanded(bool on)
{
    banded_ = on;
    grid_->setAlternatingRowColors(on);
    grid_->setShowGrid(!on);
}

std::vector<std::string> TPfrFindAddress::GetVisibleFields() const
{
    std::vector<std::string> names;
    const QHeaderView* header = grid_->horizontalHeader();
    // Goes by visual position, so the names come in the order the user has dragged the columns
    // into; the logical index is the index into Columns().
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical)) names.push_back(TPdmFindAddress::Columns()[logical].Name);
    }
    return names;
}

std::string TPfrFindAddress::LayoutPath(const char* kind) const
{
    return kViewPath + layoutName_ + "\\" + kind;
}

bool TPfrFindAddress::StoreLayout(const char* kind)
{
    vxreg::Registry hive(vxreg::RootKey::CurrentUser);
    hive.OpenKey(LayoutPath(kind), true);
    // The header state holds order, widths, hidden sections and the sort indicator. Sections are
    // known by index only, so reordering kColumns changes what a stored layout means.
    const QByteArray state = grid_->horizontalHeader()->saveState();
    hive.WriteBinaryData("Layout", std::vector<std::uint8_t>(state.begin(), state.end()));
    hive.CloseKey();
    return true;
}

bool TPfrFindAddress::RestoreLayout(const char* kind)
{
    vxreg::Registry hive(vxreg::RootKey::CurrentUser);
    // False means nothing is stored yet, and the grid keeps its present layout. Damaged data
    // throws instead.
    if (!hive.OpenKeyReadOnly(LayoutPath(kind))) return false;
    if (!hive.ValueExists("Layout")) return false;
    const auto bytes = hive.ReadBinaryData("Layout");
    hive.CloseKey();
    QByteArray state(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    if (!grid_->horizontalHeader()->restoreState(state)) throw EVxException("The stored grid layout is damaged.");
    // A stored state may show this column, and having no caption it has no menu entry to hide it
    // again.
    grid_->setColumnHidden(TPdmFindAddress::ColumnIndex("DELETE_FLAG"), true);
    return true;
}

void TPfrFindAddress::ReportLayoutError(int operation, const std::string& prefix, const std::string& text)
{
    // Without a logger the error goes on as an exception. With one, each failure is logged, but a
    // message box appears only once per operation for this frame.
    if (!logger_) throw EVxException(text);
    logger_->Error(prefix + text);
    if (!layoutErrorShown_[operation]) {
        layoutErrorShown_[operation] = true;
        vxui::MessageDlg(text, vxui::MsgDlgType::mtError, vxui::mbOK, this);
    }
}

void TPfrFindAddress::LoadCustomLayout()
{
    // From here on the grid holds the user's own arrangement, which SaveDefaultLayout must not
    // store as the default.
    mayStoreDefault_ = false;
    try {
        RestoreLayout("Custom");
    } catch (const std::exception& e) {
        ReportLayoutError(loRestoreCustom, "frFindAddress.RestoreCustom: ", e.what());
    }
    UpdateWebColumn();
}

void TPfrFindAddress::LoadDefaultLayout()
{
    try {
        // The stored default gives order and widths; the loop then resets visibility from the
        // column table, except for the captions in kKeptByDefault. The loop runs with no stored
        // layout too, but not after a restore error.
        RestoreLayout("Default");
        const auto& columns = TPdmFindAddress::Columns();
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const std::string caption = columns[c].Caption ? columns[c].Caption : "";
            // Matched by caption, so the texts must agree to the letter, including the double
            // space in one of them.
            if (std::find(std::begin(kKeptByDefault), std::end(kKeptByDefault), caption) != std::end(kKeptByDefault))
                continue;
            grid_->setColumnHidden(static_cast<int>(c), !columns[c].VisibleAtFirst);
        }
    } catch (const std::exception& e) {
        ReportLayoutError(loRestoreDefault, "frFindAddress.RestoreDefault: ", e.what());
    }
    mayStoreDefault_ = true;
    UpdateWebColumn();
}

void TPfrFindAddress::SaveCustomLayout()
{
    try {
        StoreLayout("Custom");
    } catch (const std::exception& e) {
        ReportLayoutError(loStoreCustom, "frFindAddress.StoreCustom: ", e.what());
    }
}

void TPfrFindAddress::SaveDefaultLayout()
{
    if (!mayStoreDefault_) return;
    try {
        StoreLayout("Default");
    } catch (const std::exception& e) {
        ReportLayoutError(loStoreDefault, "frFindAddress.StoreDefault: ", e.what());
    }
}

void TPfrFindAddress::ShowColumnMenu(const QPoint& at)
{
    // The user customises the grid by showing and hiding columns.
    QMenu menu(this);
    const auto& columns = TPdmFindAddress::Columns();
    // With no list open the setting is not read and the column is offered.
    const bool webShown = !ListIsOpen() || GetConfigBool("List.Web.Tab.Show");
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (!columns[c].Caption) continue;
        if (std::string(columns[c].Name) == "WEB_USERNAME" && !webShown) continue;
        QAction* item = menu.addAction(model_->headerData(static_cast<int>(c), Qt::Horizontal, Qt::DisplayRole).toString());
        item->setCheckable(true);
        // Set before toggled is connected, so building the menu changes no column.
        item->setChecked(!grid_->isColumnHidden(static_cast<int>(c)));
        QObject::connect(item, &QAction::toggled, this,
                         [this, c](bool shown) { grid_->setColumnHidden(static_cast<int>(c), !shown); });
    }
    menu.exec(grid_->horizontalHeader()->mapToGlobal(at));
}
