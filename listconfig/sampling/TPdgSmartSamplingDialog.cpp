/*
 * Builds the smart sampling dialog and turns clicks in it into statements on TBL_SMART_SAMPLING.
 * Route and count edits are written to the database as they are made, inside the transaction of
 * data_, while the options stay in memory; Apply and OK commit and save both, and Cancel can undo
 * both. The database stays the source of truth: after an edit the handlers call ReloadTree, which
 * reads the rows into rows_ again and rebuilds the tree and the sums from them.
 * routines_.CurrentTab decides which rows are shown, which mode option is meant and which LABELED
 * value a check mark writes. The flags loading_ and closing_ keep the dialog's own changes from
 * being taken for the user's.
 */
#include "listconfig/sampling/TPdgSmartSamplingDialog.h"

#include "foundation/text/VxDateTime.h"
#include "listconfig/sampling/TPdgAddSmartZIP.h"
#include "listconfig/sampling/TPdgEditSaturation.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"
#include "presort/core/VxPostalTables.h"
#include "session/list/TPdmProgram.h"
#include "session/list/VxMainConfig.h"
#include "session/seams/VxStatusProgress.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <map>

namespace {

const char* const kIgnoreWarningKey = "List.Newspaper.Sampling.NonLabeled.IgnoreAdressingWarning";
// A lone 0x86 byte is not valid UTF-8, which is what QString's own const char* constructor reads,
// so this text has to go through vxui::ToQt. The same holds for the literals with \x99 below.
const char* const kDagger = "\x86";  // Windows-1252 dagger

// The table keeps its yes/no columns as the letters T and F, so written values must match what the
// row tests in this code compare with.
std::string Flag(bool value) { return value ? "T" : "F"; }

// Standard items are editable by default; without setEditable(false) a double click would open a
// text editor in the cell. The caller owns the item until it is appended to the model.
QStandardItem* TextItem(const std::string& text, bool right = false)
{
    auto* item = new QStandardItem(vxui::ToQt(text));
    item->setEditable(false);
    if (right) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

}  // namespace

// Picks the routes that get a dagger instead of a check box on the first tab: automatically added
// and chosen, but not as labeled. For example, autoAdded T, sampling T and labeled F gives true;
// with labeled T the route has a normal box.
bool IsSimplifiedOnLabeledTab(const TSamplingRow& row)
{
    return !row.IsZip() && row.autoAdded == "T" && row.sampling == "T" && row.labeled != "T";
}

// ZIP rows feed only the base, and route rows feed the other three sums, so nothing is counted
// twice. A ZIP with 100 subscribers and 400 possible samples adds 500 to base; a route in it with
// 40 subscribers and 160 chosen samples adds 40, 160 and 200 to subscribers, samples and total.
// The penetration shown is then worked out from total 200 against base 500.
TSamplingSums SamplingSums(const std::vector<TSamplingRow>& rows, int tab)
{
    TSamplingSums sums;
    for (const TSamplingRow& row : rows) {
        if (row.IsZip()) {
            sums.base += row.subscribers + PossibleSamples(row, false);
            continue;
        }
        sums.subscribers += row.subscribers;
        // On the first tab a daggered route still counts its subscribers, but its samples belong
        // to the other tab, so it adds nothing to samples or total.
        if (tab == 0 && IsSimplifiedOnLabeledTab(row)) continue;
        const long long chosen = PossibleSamples(row, true);
        sums.samples += chosen;
        sums.total += row.subscribers + chosen;
    }
    return sums;
}

// routines_ keeps a reference to data_, so data_ has to be declared before routines_ in the class:
// members are built in declaration order, whatever the order written here. Signals are connected
// after the widgets exist, since the handlers use many of them.
TPdgSmartSamplingDialog::TPdgSmartSamplingDialog(TVxFBDatabase& db, const TVxPostalTables& tables, QWidget* parent)
    : TPVxDialog(parent), data_(db), routines_(data_, tables, this), tables_(tables)
{
    setObjectName("PdgSmartSampling");
    setWindowTitle(vxui::ToQt(kCaption));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 9, 9, 32);
    TabControl1 = new QTabBar(this);
    TabControl1->setObjectName("TabControl1");
    TabControl1->addTab(vxui::ToQt(kCaption));
    TabControl1->addTab(kSimplifiedTab);
    layout->addWidget(TabControl1);
    pnlInformation = new QLabel(this);
    pnlInformation->setObjectName("pnlInformation");
    pnlInformation->setWordWrap(true);
    // Keep a character that is not a hex digit after \x99: a hex escape takes in all the hex
    // digits that follow it.
    pnlInformation->setText(vxui::ToQt(
        "To use Zovuz Edudozer\x99 with your newspaper subscriber list, a current official USPS address list must "
        "be added to it.\nAsk Vextorial for the address list of the ZIP codes you want to sample; the USPS web pages "
        "of delivery statistics show how many possible addresses each ZIP code has."));
    layout->addWidget(pnlInformation);

    gbGrid = new QGroupBox(this);
    gbGrid->setObjectName("gbGrid");
    auto* grid = new QVBoxLayout(gbGrid);
    cxDBTreeList1 = new QTreeView(gbGrid);
    cxDBTreeList1->setObjectName("cxDBTreeList1");
    // The seven columns must stay in step with the header texts here, the cells ReloadTree appends
    // and the col constants.
    model_ = new QStandardItemModel(0, 7, cxDBTreeList1);
    model_->setHorizontalHeaderLabels({"Target Area", "Enable", "Active Subscribers", "Possible Samples",
                                       "Estimated Total", "Subscriber Penetration", "Last Sampled"});
    cxDBTreeList1->setModel(model_);
    cxDBTreeList1->setSelectionMode(QAbstractItemView::SingleSelection);
    cxDBTreeList1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxDBTreeList1->header()->setStretchLastSection(false);
    grid->addWidget(cxDBTreeList1);
    auto* sums = new QGridLayout;
    auto addSum = [&](const char* caption, QLabel*& value, const char* name, int column) {
        sums->addWidget(new QLabel(caption, gbGrid), 0, column);
        value = new QLabel(gbGrid);
        value->setObjectName(name);
        sums->addWidget(value, 0, column + 1);
    };
    addSum("Total Active Subs:", lblTotalSubs, "lblTotalSubs", 0);
    addSum("Selected Samples:", lblSelectedSamples, "lblSelectedSamples", 2);
    addSum("Total:", lblTotal, "lblTotal", 4);
    addSum("Overall Penetration:", lblPenetration, "lblPenetration", 6);
    grid->addLayout(sums);
    auto* buttons = new QHBoxLayout;
    auto button = [&](const char* caption, const char* name) {
        auto* b = new QPushButton(caption, gbGrid);
        b->setObjectName(name);
        buttons->addWidget(b);
        return b;
    };
    btnAdd = button("&Add ZIP...", "actAdd");
    // The mark and its footnote take the place of the Add ZIP button on the first tab.
    lblDagger = new QLabel(vxui::ToQt(kDagger), gbGrid);
    lblDagger->setObjectName("lblDagger");
    buttons->addWidget(lblDagger);
    lblDaggerNote = new QLabel("This route has been enabled for Simplified Address Sampling", gbGrid);
    lblDaggerNote->setObjectName("lblDaggerNote");
    buttons->addSpacing(3);
    buttons->addWidget(lblDaggerNote);
    btnRemove = button("&Remove", "actRemove");
    buttons->addStretch();
    btnClearAll = button("C&lear All", "actClearAll");
    btnEdit = button("&Edit Count...", "actEdit");
    grid->addLayout(buttons);
    layout->addWidget(gbGrid, 1);

    auto* lower = new QHBoxLayout;
    gbOptions = new QGroupBox("Options", this);
    gbOptions->setObjectName("gbOptions");
    auto* options = new QVBoxLayout(gbOptions);
    cbSpecialInsert = new QCheckBox("Include Special Insert", gbOptions);
    cbSpecialInsert->setObjectName("actIncludeSpecialInsertOnLabeledRoutes");
    cbResidentialOnly = new QCheckBox("Include Residential Counts Only", gbOptions);
    cbResidentialOnly->setObjectName("actIncludeResidentialCountsOnly");
    cbAddressCorrections = new QCheckBox("Receive Address Corrections", gbOptions);
    cbAddressCorrections->setObjectName("actReceiveAddressCorrections");
    for (QCheckBox* box : {cbSpecialInsert, cbResidentialOnly, cbAddressCorrections}) options->addWidget(box);
    lower->addWidget(gbOptions);
    auto* status = new QGroupBox("Status", this);
    auto* statusLayout = new QVBoxLayout(status);
    cbUseSmartSampling = new QCheckBox(status);
    cbUseSmartSampling->setObjectName("actUseSmartSampling");
    statusLayout->addWidget(cbUseSmartSampling);
    lower->addWidget(status);
    layout->addLayout(lower);

    auto* closing = new QHBoxLayout;
    closing->addStretch();
    btnOK = new QPushButton("&OK", this);
    btnOK->setObjectName("actOK");
    btnCancel = new QPushButton("&Cancel", this);
    btnCancel->setObjectName("actCancel");
    btnApply = new QPushButton("Appl&y", this);
    btnApply->setObjectName("actApply");
    for (QPushButton* b : {btnOK, btnCancel, btnApply}) closing->addWidget(b);
    layout->addLayout(closing);

    // Connected after the tabs are added, because QTabBar emits currentChanged when its first tab
    // goes in, at a time when the labels and the tree do not exist yet.
    QObject::connect(TabControl1, &QTabBar::currentChanged, this, [this](int tab) {
        if (!loading_) TabControl1Change(tab);
    });
    // itemChanged reports changes to cells of other columns too, so only a checkable Enable cell
    // outside a reload counts as a user's choice. The row id is kept on the first column's item.
    // SamplingChanged rebuilds the tree and so deletes the item passed in; nothing here may use it
    // after that call.
    QObject::connect(model_, &QStandardItemModel::itemChanged, this, [this](QStandardItem* item) {
        if (loading_ || item->column() != colEnable || !item->isCheckable()) return;
        const int id = model_->itemFromIndex(item->index().siblingAtColumn(colTargetArea))->data().toInt();
        SamplingChanged(id, item->checkState() == Qt::Checked);
    });
    // Must follow setModel, which gives the view a new selection model; a connection to the
    // earlier one would hear nothing.
    QObject::connect(cxDBTreeList1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                     [this] { EnableControls(); });
    // The open ZIPs are remembered by row id, not by index, because ReloadTree removes the rows
    // and uses the ids to open the same ZIPs again.
    QObject::connect(cxDBTreeList1, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        expanded_.insert(model_->itemFromIndex(index.siblingAtColumn(colTargetArea))->data().toInt());
    });
    QObject::connect(cxDBTreeList1, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        expanded_.erase(model_->itemFromIndex(index.siblingAtColumn(colTargetArea))->data().toInt());
    });
    auto click = [this](QPushButton* b, void (TPdgSmartSamplingDialog::*handler)()) {
        QObject::connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    click(btnAdd, &TPdgSmartSamplingDialog::actAddExecute);
    click(btnRemove, &TPdgSmartSamplingDialog::actRemoveExecute);
    click(btnClearAll, &TPdgSmartSamplingDialog::actClearAllExecute);
    click(btnEdit, &TPdgSmartSamplingDialog::actEditExecute);
    click(btnOK, &TPdgSmartSamplingDialog::actOKExecute);
    click(btnCancel, &TPdgSmartSamplingDialog::actCancelExecute);
    click(btnApply, &TPdgSmartSamplingDialog::actApplyExecute);
    auto toggle = [this](QCheckBox* box, void (TPdgSmartSamplingDialog::*handler)()) {
        // Uses clicked rather than toggled: clicked is not emitted by setChecked, so the code can
        // set these boxes from the options without running their handlers.
        QObject::connect(box, &QCheckBox::clicked, this, [this, handler] { (this->*handler)(); });
    };
    toggle(cbUseSmartSampling, &TPdgSmartSamplingDialog::actUseSmartSamplingExecute);
    toggle(cbResidentialOnly, &TPdgSmartSamplingDialog::actIncludeResidentialCountsOnlyExecute);
    toggle(cbSpecialInsert, &TPdgSmartSamplingDialog::actIncludeSpecialInsertOnLabeledRoutesExecute);
    toggle(cbAddressCorrections, &TPdgSmartSamplingDialog::actReceiveAddressCorrectionsExecute);
    cxDBTreeList1->installEventFilter(this);
    SetDesignSize(1000, 600);
}

// Lets Space switch the current row's mark whichever column is current. The key is consumed even
// when there is nothing to switch, so the tree does not handle it as well. A partly checked ZIP
// becomes checked. Setting the state runs the itemChanged handler, just as a mouse click does.
bool TPdgSmartSamplingDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cxDBTreeList1 && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        const QModelIndex current = cxDBTreeList1->currentIndex();
        QStandardItem* enable = current.isValid() ? model_->itemFromIndex(current.siblingAtColumn(colEnable)) : nullptr;
        if (enable && enable->isCheckable() && cxDBTreeList1->isEnabled())
            enable->setCheckState(enable->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        return true;
    }
    return TPVxDialog::eventFilter(watched, event);
}

TPdgSmartSamplingDialog::~TPdgSmartSamplingDialog()
{
    // Nothing the user did not save outlives the dialog.
    if (data_.ibtSmartSampling.InTransaction()) data_.ibtSmartSampling.Rollback();
}

// The load is skipped once closing has begun, so a late show event does not start the work again.
void TPdgSmartSamplingDialog::showEvent(QShowEvent* event)
{
    TPVxDialog::showEvent(event);
    if (!closing_) FormShow();
}

// The entries and the log function are handed over before UpdateSampling, so that the routines
// work with this dialog's values. Everything below depends on the table being up to date by then.
void TPdgSmartSamplingDialog::FormShow()
{
    closing_ = false;
    routines_.Busy = false;
    std::string caption = std::string(kCaption) + " - " + ListFileName;
    if (const int listId = GetConfigInt("List.ID"); listId > 0) caption += " (List ID:" + std::to_string(listId) + ")";
    setWindowTitle(vxui::ToQt(caption));
    cbSpecialInsert->setEnabled(!CDSEntries.empty());
    routines_.CDSEntries = CDSEntries;
    routines_.LogWarning = LogWarning;
    routines_.UpdateSampling();
    // Taken after UpdateSampling, so that the options as the update leaves them are the baseline
    // and are not seen as the user's unsaved change.
    RememberOptions();
    // The tab signal is muted and the handler called by hand, because setCurrentIndex emits
    // nothing when tab 0 is already current. This way the page is filled exactly once in both
    // cases.
    loading_ = true;
    TabControl1->setCurrentIndex(0);
    loading_ = false;
    TabControl1Change(0);
    routines_.PendingChange = false;
    UpdateOptionControls();
    // The first activation applies once: a mode without routes is switched off at once.
    actApplyExecute();
    EnableControls();
}

// CurrentTab is set first because ModeOption, ReloadTree and EnableControls read it. Changing tabs
// does not save or discard anything; unsaved edits stay in the open transaction.
void TPdgSmartSamplingDialog::TabControl1Change(int tab)
{
    routines_.CurrentTab = tab;
    for (QLabel* value : {lblTotalSubs, lblSelectedSamples, lblTotal, lblPenetration}) value->clear();
    const bool labeled = tab == 0;
    pnlInformation->setVisible(labeled && CDSEntries.empty());
    gbGrid->setTitle(vxui::ToQt(labeled ? "Zovuz Edudozer\x99 Routes"
                                        : "Simplified Address Sampling Routes (an * indicates an edited count)"));
    cbUseSmartSampling->setText(vxui::ToQt(labeled ? "Use Zovuz Edudozer\x99" : "Use Simplified Address Sampling"));
    // One check box serves both modes, so its state has to be loaded again from the option of the
    // tab now shown.
    cbUseSmartSampling->setChecked(ModeOption());
    cbSpecialInsert->setVisible(labeled);
    cbAddressCorrections->setVisible(labeled);
    for (QPushButton* b : {btnAdd, btnRemove, btnEdit}) b->setVisible(!labeled);
    lblDagger->setVisible(labeled);
    lblDaggerNote->setVisible(labeled);
    cbResidentialOnly->setChecked(routines_.Options.residentialOnly);
    cbSpecialInsert->setChecked(routines_.Options.useSpecialInsert);
    cbAddressCorrections->setChecked(routines_.Options.receiveAddressCorrections);
    CurrentHelpKey = labeled ? "PdgSmartSampling.0" : "PdgSmartSampling.1";
    ReloadTree();
    UpdateOptionControls();
    EnableControls();
}

bool TPdgSmartSamplingDialog::ModeOption() const
{
    return routines_.CurrentTab == 0 ? routines_.Options.smartEnabled : routines_.Options.nonLabeledEnabled;
}

// The conditional expression yields the chosen field itself, not a copy, so the assignment writes
// to the option of the current tab. The parentheses are needed: without them the value would be
// assigned within the last branch only.
void TPdgSmartSamplingDialog::SetModeOption(bool value)
{
    (routines_.CurrentTab == 0 ? routines_.Options.smartEnabled : routines_.Options.nonLabeledEnabled) = value;
}

// Replaces rows_ and all tree items. Pointers from Row() or Cell() and model indexes taken earlier
// are dead afterwards, which is why the selection is carried across as an id.
void TPdgSmartSamplingDialog::ReloadTree()
{
    const int selected = SelectedId();
    // The first tab shows every CDS row; the second the user's rows and the CDS rows not labeled.
    rows_ = routines_.CurrentTab == 0 ? data_.ReadView("T", "T") : data_.ReadView("F", "-");
    loading_ = true;
    model_->removeRows(0, model_->rowCount());
    // Maps a ZIP row's id to its tree item. A route finds its parent here by parentId, so the view
    // has to deliver a ZIP row before its routes.
    std::map<int, QStandardItem*> zips;
    const bool labeledTab = routines_.CurrentTab == 0;
    for (const TSamplingRow& row : rows_) {
        QList<QStandardItem*> cells;
        auto* area = TextItem(DescriptionText(row));
        area->setData(row.id);
        cells << area;
        auto* enable = TextItem("");
        if (labeledTab && IsSimplifiedOnLabeledTab(row)) {
            enable->setText(vxui::ToQt(kDagger));
            enable->setTextAlignment(Qt::AlignCenter);
        } else {
            enable->setCheckable(true);
            enable->setUserTristate(false);
            // T is checked and F is unchecked. An empty value is shown as partly checked on a ZIP
            // row, but as unchecked on a route. Since user tristate is off, a click on a partly
            // checked box makes it checked and cannot bring the partial state back.
            enable->setCheckState(row.sampling == "T" ? Qt::Checked
                                  : row.sampling.empty() && row.IsZip() ? Qt::PartiallyChecked
                                                                        : Qt::Unchecked);
        }
        cells << enable << TextItem(FormatThousands(row.subscribers), true)
              << TextItem(ChosenSamplesText(row), true) << TextItem(TotalText(row), true)
              << TextItem(PenetrationText(row.subscribers, row.delstatsMax), true)
              << TextItem(row.lastSampled > 0 ? DateToStrUS(row.lastSampled) : "");
        auto parent = zips.find(row.parentId);
        if (row.IsZip()) {
            model_->appendRow(cells);
            zips[row.id] = area;
        } else if (parent != zips.end()) {
            parent->second->appendRow(cells);
        }
    }
    for (const auto& [id, item] : zips)
        if (expanded_.count(id)) cxDBTreeList1->expand(item->index());
    loading_ = false;
    for (int c = 0; c < model_->columnCount(); ++c) cxDBTreeList1->resizeColumnToContents(c);
    // The row may be gone, for instance after a ZIP was removed or the tab changed; SelectRow then
    // leaves nothing selected.
    if (selected) SelectRow(selected);
    ShowSums();
}

void TPdgSmartSamplingDialog::ShowSums()
{
    sums_ = SamplingSums(rows_, routines_.CurrentTab);
    lblTotalSubs->setText(vxui::ToQt(FormatThousands(sums_.subscribers)));
    lblSelectedSamples->setText(vxui::ToQt(FormatThousands(sums_.samples)));
    lblTotal->setText(vxui::ToQt(FormatThousands(sums_.total)));
    lblPenetration->setText(vxui::ToQt(PenetrationText(sums_.total, sums_.base)));
}

// Looks the id up under Qt::UserRole + 1, the role that setData and data use when none is given.
// The search is recursive because routes are children of their ZIP rows. The result is null when
// the row is not in the tree.
QStandardItem* TPdgSmartSamplingDialog::Cell(int id, int column) const
{
    const QModelIndexList found =
        model_->match(model_->index(0, colTargetArea), Qt::UserRole + 1, id, 1, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : model_->itemFromIndex(found.front().siblingAtColumn(column));
}

// The parent ZIP is opened first so that a route is visible. The row is made current as well as
// selected, because the Space key works from the current index and the buttons from the selection.
// Returns false, changing nothing, when the id is not shown.
bool TPdgSmartSamplingDialog::SelectRow(int id)
{
    QStandardItem* item = Cell(id, colTargetArea);
    if (!item) return false;
    if (item->parent()) cxDBTreeList1->expand(item->parent()->index());
    cxDBTreeList1->selectionModel()->select(item->index(),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    cxDBTreeList1->setCurrentIndex(item->index());
    return true;
}

// Returns 0 when no row is selected; callers treat that as no selection.
int TPdgSmartSamplingDialog::SelectedId() const
{
    const QModelIndexList rows = cxDBTreeList1->selectionModel()->selectedRows(colTargetArea);
    return rows.size() == 1 ? model_->itemFromIndex(rows.front())->data().toInt() : 0;
}

// The pointer leads into rows_ and is valid only until the next ReloadTree. Handlers that need the
// row after a reload must copy it first.
const TSamplingRow* TPdgSmartSamplingDialog::Row(int id) const
{
    for (const TSamplingRow& row : rows_)
        if (row.id == id) return &row;
    return nullptr;
}

// Unsaved work has two sources: statements flagged by PendingChange, and options that differ from
// the remembered ones. Switching address corrections on and off again therefore leaves nothing
// unsaved, while doing the same to a route stays flagged.
bool TPdgSmartSamplingDialog::HasUnsavedChanges() const
{
    return routines_.PendingChange || !(routines_.Options == remembered_);
}

// Works from rows_ and the selection, so it belongs after ReloadTree. Remove needs a row the user
// added (autoAdded F); Edit needs a route on the second tab.
void TPdgSmartSamplingDialog::EnableControls()
{
    btnApply->setEnabled(HasUnsavedChanges());
    const bool treeEnabled = ModeOption();
    cxDBTreeList1->setEnabled(treeEnabled);
    const TSamplingRow* row = Row(SelectedId());
    btnRemove->setEnabled(treeEnabled && row && row->autoAdded == "F");
    btnEdit->setEnabled(treeEnabled && row && routines_.CurrentTab == 1 && !row->IsZip());
    btnAdd->setEnabled(treeEnabled);
    // Tests both columns, as Clear All does, because unchecking a route on the first tab leaves
    // SAMPLING F with LABELED T.
    const bool marks = std::any_of(rows_.begin(), rows_.end(),
                                   [](const TSamplingRow& r) { return r.sampling == "T" || r.labeled == "T"; });
    btnClearAll->setEnabled(treeEnabled && marks);
}

// Reads the check box, not the option, so callers must bring the box up to date first. Clearing
// the selection triggers EnableControls through the selection signal.
void TPdgSmartSamplingDialog::UpdateOptionControls()
{
    const bool on = cbUseSmartSampling->isChecked();
    gbOptions->setEnabled(on);
    gbGrid->setEnabled(on);
    if (!on) cxDBTreeList1->selectionModel()->clearSelection();
    cxDBTreeList1->viewport()->update();
}

// LABELED records the tab on which the choice was made, even when a mark is taken away: unchecking
// a route writes F/T for SAMPLING/LABELED on the first tab and F/F on the second. The change stays
// in the transaction until Apply, OK or a Yes to the save question.
void TPdgSmartSamplingDialog::SamplingChanged(int id, bool checked)
{
    const TSamplingRow* found = Row(id);
    if (!found) return;
    // A copy, because ReloadTree below replaces the rows that found points into.
    const TSamplingRow row = *found;
    const bool labeledTab = routines_.CurrentTab == 0;
    const std::string value = Flag(checked);
    routines_.Busy = true;
    if (!row.IsZip()) {
        data_.Exec("update TBL_SMART_SAMPLING set SAMPLING = :S, LABELED = :L where SMART_SAMPLING_ID = :ID",
                   {{"S", value}, {"L", Flag(labeledTab)}, {"ID", std::to_string(id)}});
    } else {
        const std::vector<TSamplingRow> zipRows = data_.ZipRows(row.zip);
        const auto progress = NewStatusProgress();
        progress->SetTask("Marking all routes for this ZIP to match...");
        progress->SetMax(static_cast<std::int64_t>(zipRows.size()) + 2);
        progress->Show();
        // On the second tab the ZIP row chooses all its routes while one is unchosen, else none.
        std::string give = value;
        // Here the box's own new state is ignored and the routes decide. With routes T, T, F the
        // ZIP gives T and fills the gap; with T, T, T it gives F and clears them. On the first tab
        // the box's state is used as it is.
        if (!labeledTab)
            give = std::any_of(zipRows.begin(), zipRows.end(),
                               [](const TSamplingRow& r) { return !r.IsZip() && r.sampling == "F"; })
                       ? "T"
                       : "F";
        for (const TSamplingRow& r : zipRows) {
            progress->AddProgress("*");
            // On the second tab a route not marked F in LABELED is left alone, so one chosen as
            // labeled (T/T) keeps its choice. The exception is an unchosen route while give is T:
            // F/T becomes T/F and moves to simplified addressing. The ZIP row itself is not
            // skipped.
            if (!labeledTab && !r.IsZip() && r.labeled != "F" && !(give == "T" && r.sampling == "F")) continue;
            data_.Exec("update TBL_SMART_SAMPLING set SAMPLING = :S, LABELED = :L where SMART_SAMPLING_ID = :ID",
                       {{"S", give}, {"L", Flag(labeledTab)}, {"ID", std::to_string(r.id)}});
        }
        progress->Hide();
    }
    routines_.PendingChange = true;
    routines_.Busy = false;
    // Runs after the route rows are written and before the tree is read again, so that the ZIP row
    // shows a summary of the new choices.
    routines_.UpdateZipSummary(row.zip);
    ReloadTree();
    SelectRow(id);
    EnableControls();
}

// Gives the add dialog a phrase for where a ZIP is already used, or an empty string when it is
// free. It relies on ZipRows putting the ZIP row first.
std::string TPdgSmartSamplingDialog::ZipInUseTab(const std::string& zip)
{
    const std::vector<TSamplingRow> rows = data_.ZipRows(zip);
    if (rows.empty() || !rows.front().IsZip()) return "";
    // A ZIP the user added is on the simplified tab; one the service's CDS
    // entries added is on the labeled one.
    const int tab = rows.front().autoAdded != "T" ? 1 : 0;
    return "on the " + vxui::FromQt(TabControl1->tabText(tab)) + " tab";
}

// The new routes come from the postal tables. When these have none for the ZIP, the user is told
// and nothing is added.
void TPdgSmartSamplingDialog::actAddExecute()
{
    TPdgAddSmartZIP add([this](const std::string& zip) { return ZipInUseTab(zip); }, this);
    if (add.exec() != QDialog::Accepted) return;
    routines_.Busy = true;
    const auto progress = NewStatusProgress();
    progress->SetTask("Adding Non-Labeled ZIP Sampling Data");
    progress->SetMax(3);
    progress->Show();
    const std::vector<std::string> routes = tables_.GetCarrierRoutes(add.ChosenZip);
    progress->AddProgress("*");
    if (routes.empty()) routines_.ShowZipNotAdded(add.ChosenZip, "Adding a ZIP Code for non-Labeled Routes");
    else routines_.UpdateZipRoutes(add.ChosenZip, false, routes);
    progress->AddProgress("Done");
    progress->Hide();
    routines_.Busy = false;
    ReloadTree();
    EnableControls();
}

// A selected route stands for its whole ZIP: the delete goes by ZIP_5 and takes the ZIP row with
// its routes. The ZIP row is read again and must not be automatically added, even if the selected
// route passes the test.
void TPdgSmartSamplingDialog::actRemoveExecute()
{
    const TSamplingRow* row = Row(SelectedId());
    if (!row || row->autoAdded != "F") return;
    const std::string zip = row->zip;
    const std::vector<TSamplingRow> zipRows = data_.ZipRows(zip);
    if (zipRows.empty() || !zipRows.front().IsZip() || zipRows.front().autoAdded == "T") return;
    if (vxui::MessageDlg("Are you sure you want to remove non-CDS ZIP " + zip + "?", vxui::MsgDlgType::mtWarning,
                         vxui::mbYesNo, this) != vxui::mrYes)
        return;
    data_.Exec("delete from TBL_SMART_SAMPLING where ZIP_5 = :ZIP_5", {{"ZIP_5", zip}});
    routines_.PendingChange = true;
    ReloadTree();
    UpdateOptionControls();
    EnableControls();
}

void TPdgSmartSamplingDialog::actClearAllExecute()
{
    if (vxui::MessageDlg("Are you sure you want to clear all check marks from all routes?",
                         vxui::MsgDlgType::mtWarning, vxui::mbYesNo, this) != vxui::mrYes)
        return;
    // There is no condition on the tab, so marks made on the other tab are cleared too. Like the
    // other edits, this can still be rolled back until it is committed.
    data_.Exec("update TBL_SMART_SAMPLING set SAMPLING = 'F', LABELED = 'F' where SAMPLING = 'T' or LABELED = 'T'");
    routines_.PendingChange = true;
    ReloadTree();
    EnableControls();
}

void TPdgSmartSamplingDialog::actEditExecute()
{
    const int id = SelectedId();
    const TSamplingRow* found = Row(id);
    if (!found || found->IsZip() || routines_.CurrentTab != 1) return;
    // Copied because the ZIP is still needed after the edit dialog and the statement, and rows_ is
    // replaced by the reload.
    const TSamplingRow row = *found;
    TPdgEditSaturation edit(this);
    edit.FormShow(row);
    if (edit.exec() != QDialog::Accepted) return;
    data_.Exec("update TBL_SMART_SAMPLING set OVERRIDE = :O where SMART_SAMPLING_ID = :ID",
               {{"O", std::to_string(edit.Override)}, {"ID", std::to_string(id)}});
    routines_.PendingChange = true;
    // The override is written first, so that the refresh of the ZIP's routes can take it into
    // account. Without routes from the postal tables the refresh is skipped and the override
    // stays.
    const std::vector<std::string> routes = tables_.GetCarrierRoutes(row.zip);
    if (!routes.empty()) routines_.UpdateZipRoutes(row.zip, routines_.IsCDS(row.zip), routes);
    ReloadTree();
    SelectRow(id);
    EnableControls();
}

// Changes the option in memory only. Whether the mode may stay on is decided in actApplyExecute,
// which looks for chosen routes.
void TPdgSmartSamplingDialog::actUseSmartSamplingExecute()
{
    SetModeOption(cbUseSmartSampling->isChecked());
    UpdateOptionControls();
    EnableControls();
}

void TPdgSmartSamplingDialog::actIncludeResidentialCountsOnlyExecute()
{
    if (routines_.Busy) return;
    routines_.Busy = true;
    // The option is set before UpdateCounts, which works from routines_.Options; the tree is
    // reloaded afterwards to show the new counts.
    routines_.Options.residentialOnly = cbResidentialOnly->isChecked();
    routines_.UpdateCounts();
    routines_.Busy = false;
    ReloadTree();
    EnableControls();
}

void TPdgSmartSamplingDialog::actIncludeSpecialInsertOnLabeledRoutesExecute()
{
    if (routines_.CurrentTab != 0) return;
    routines_.Options.useSpecialInsert = cbSpecialInsert->isChecked();
    routines_.UpdateSpecialInsert();
    cbSpecialInsert->setChecked(routines_.Options.useSpecialInsert);  // no free sublist turns it off
    EnableControls();
}

void TPdgSmartSamplingDialog::actReceiveAddressCorrectionsExecute()
{
    routines_.Options.receiveAddressCorrections = cbAddressCorrections->isChecked();
    EnableControls();
}

// The condition becomes part of the statement as it stands, so pass fixed SQL text and not user
// input.
long long TPdgSmartSamplingDialog::CountRows(const std::string& condition)
{
    return data_.Count("select count(*) from TBL_SMART_SAMPLING where " + condition);
}

void TPdgSmartSamplingDialog::RememberOptions() { remembered_ = routines_.Options; }

void TPdgSmartSamplingDialog::SaveOptions() { SaveSamplingOptions(routines_.Options); }

// The order matters: edits are committed, the summaries are brought up to date and committed, and
// only then are the chosen rows counted. A mode that is on with a count of 0 is switched off with
// a message, and the options are saved after that, so that the saved state includes the
// switch-off.
void TPdgSmartSamplingDialog::actApplyExecute()
{
    const int focused = SelectedId();
    TVxFBTransaction& tr = data_.ibtSmartSampling;
    if (tr.InTransaction()) tr.Commit();
    routines_.UpdateAllZipSummaries();
    if (tr.InTransaction()) tr.Commit();
    const bool labeledTab = routines_.CurrentTab == 0;
    if (routines_.Options.smartEnabled && CountRows("LABELED = 'T' and SAMPLING = 'T'") == 0) {
        routines_.Options.smartEnabled = false;
        // The check box shows the current tab's mode only, so it is touched just when that is the
        // mode being switched off.
        if (labeledTab) cbUseSmartSampling->setChecked(false);
        vxui::MessageDlg(kSmartDisabled, vxui::MsgDlgType::mtWarning, vxui::mbOK, this);
    }
    if (routines_.Options.nonLabeledEnabled && CountRows("LABELED = 'F' and SAMPLING = 'T'") == 0) {
        routines_.Options.nonLabeledEnabled = false;
        if (!labeledTab) cbUseSmartSampling->setChecked(false);
        vxui::MessageDlg(kSimplifiedDisabled, vxui::MsgDlgType::mtWarning, vxui::mbOK, this);
    }
    if (tr.InTransaction()) tr.Commit();
    SaveOptions();
    // Makes the options just saved the new baseline; together with clearing PendingChange this
    // leaves HasUnsavedChanges false and Apply disabled.
    RememberOptions();
    routines_.PendingChange = false;
    ReloadTree();
    if (focused) SelectRow(focused);
    UpdateOptionControls();
    EnableControls();
}

// Called after the apply step, so a simplified mode that was just switched off for lack of routes
// gives no warning. Ignore stores a setting that suppresses the message from then on; Yes opens
// the page only if OpenOnDesktop is set. Without dmProgram the phone number is left blank.
void TPdgSmartSamplingDialog::WarnSimplifiedAddressing()
{
    if (!routines_.Options.nonLabeledEnabled || GetConfigBool(kIgnoreWarningKey)) return;
    const std::string text =
        "Routes enabled for simplified addressing will not have labels printed for the route addresses. Address "
        "wording such as \"Postal Customer\" must appear in place of the usual address.\r\n\nDMM 602.3 explains the "
        "requirements for mailing using simplified addressing.\r\n\nCall " +
        (dmProgram ? dmProgram->GetVextorialPhone() : std::string()) + " for Vextorial assistance.\r\n\n" +
        "Would you like to open the DMM reference in your browser now? " +
        "To prevent this message from appearing again, click [Ignore].";
    const int answer = vxui::MessageDlg(text, vxui::MsgDlgType::mtWarning, vxui::mbYes | vxui::mbNo | vxui::mbIgnore, this);
    if (answer == vxui::mrIgnore) SetConfigBool(kIgnoreWarningKey, true);
    else if (answer == vxui::mrYes && OpenOnDesktop) OpenOnDesktop(kDmmPage);
}

void TPdgSmartSamplingDialog::actOKExecute()
{
    routines_.Busy = false;
    actApplyExecute();
    WarnSimplifiedAddressing();
    routines_.Busy = true;
    // Set before accept so that a close event or reject arriving from here on does not ask about
    // saving.
    closing_ = true;
    accept();
}

void TPdgSmartSamplingDialog::actCancelExecute()
{
    routines_.Busy = true;
    // The statements' changes count as unsaved: No rolls them back.
    if (!AskSaveChanges()) {
        routines_.Busy = false;
        return;
    }
    closing_ = true;
    TPVxDialog::reject();
}

// Returns true when the dialog may close. Yes commits the edits and saves the options, No restores
// the remembered options and rolls back, and Cancel returns false with everything left as it was.
bool TPdgSmartSamplingDialog::AskSaveChanges()
{
    TVxFBTransaction& tr = data_.ibtSmartSampling;
    if (HasUnsavedChanges()) {
        const int answer =
            vxui::MessageDlg(kUnsaved, vxui::MsgDlgType::mtWarning, vxui::mbYesNoCancel, this);
        if (answer == vxui::mrCancel) return false;
        if (answer == vxui::mrYes) {
            if (tr.InTransaction()) tr.Commit();
            routines_.PendingChange = false;
            RememberOptions();
            SaveOptions();
            return true;
        }
        routines_.PendingChange = false;
        routines_.Options = remembered_;
    }
    // Reached after No, and also when there was nothing unsaved; in the second case it merely ends
    // a transaction that is still open.
    if (tr.InTransaction()) tr.Rollback();
    return true;
}

void TPdgSmartSamplingDialog::closeEvent(QCloseEvent* event)
{
    if (closing_ || AskSaveChanges()) {
        // QDialog's closeEvent calls the virtual reject(). With closing_ already set, that call
        // goes straight to the base class instead of asking a second time.
        closing_ = true;
        TPVxDialog::closeEvent(event);
    } else {
        event->ignore();
    }
}

// Escape arrives here in a QDialog, so it is sent through the same save question as the Cancel
// button.
void TPdgSmartSamplingDialog::reject()
{
    if (closing_) TPVxDialog::reject();
    else actCancelExecute();
}
