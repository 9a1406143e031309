// The Reports dialog: its form, the report list and the control states
// (see TPdgPrintReports.h).
#include "printing/reports/TPdgPrintReports.h"

#include "foundation/forms/VxFormHelpers.h"
#include "foundation/system/VxUserData.h"
#include "foundation/text/VxDateTime.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/ui/MessageBox.h"
#include "printing/dialogs/TPdgPrintOptions.h"
#include "printing/module/TPdmPrinting.h"
#include "printing/reports/TPdmReports.h"
#include "reports/engine/catalog/ReportCatalog.h"
#include "reports/engine/runner/ReportEntryPoints.h"
#include "reports/engine/runner/TPdmArchivedReports.h"
#include "reports/engine/state/RunSettings.h"
#include "session/list/TPdmList.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

// Builds the Reports dialog and runs it on screen or, unattended, without showing it.
// PrepareReports reads the list's settings, loads the catalog and fills the lists, then opens the
// form, sends or cancels an eDoc, or prints the caller's request. Many form events end in
// EnableDisableControls, which rebuilds PrintChoices from the current page and sets the actions
// from the result. ReportEntries runs parallel to lb_reportnames, so a list row is also an index
// into it. SetButtonsVisible has to run before EnableDisableControls, which reads whether the send
// and cancel buttons are hidden.
TPdgPrintReports* PdgPrintReports = nullptr;
std::int32_t PendingMailLabelArchiveID = -1;

namespace {

std::function<void(QWidget*)> ReportEditorOpener;

constexpr int kLogInfo = 1, kLogError = 3;
// The hidden archive id of an archived grid row.
constexpr int kGridArchiveColumn = 3;

QString Q(const std::string& text) { return QString::fromStdString(text); }

QAction* MakeAction(QWidget* owner, const char* name, const char* caption)
{
    auto* action = new QAction(QString::fromUtf8(caption), owner);
    action->setObjectName(name);
    owner->addAction(action);
    return action;
}

// With an action, the button triggers it on a click and follows its text and enabled state through
// QAction::changed, so the form can switch the action and leave the button alone. Without one, the
// caption is used and the caller connects the click itself, as for Button5. Visibility is not
// carried over; SetButtonsVisible sets that on the buttons.
QPushButton* MakeButton(QWidget* owner, const char* name, QAction* action, const char* caption = nullptr)
{
    auto* button = new QPushButton(owner);
    button->setObjectName(name);
    if (action) {
        button->setText(action->text());
        QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
        QObject::connect(action, &QAction::changed, button, [button, action] {
            button->setEnabled(action->isEnabled());
            button->setText(action->text());
        });
    } else {
        button->setText(QString::fromUtf8(caption));
    }
    return button;
}

// A list of one table with no rows.
bool TableEmpty(TPdmList& list, const char* table)
{
    TVxFBQuery query(list.dbcList, list.ibtList);
    // "first 1" limits the answer to one row and the second 1 is the constant selected, since only
    // the presence of a row matters. A table name cannot be a query parameter, so it is joined to
    // the text; PrepareReports passes literals.
    query.SetSQL(std::string("select first 1 1 from ") + table);
    query.ExecQuery();
    const bool empty = query.Eof();
    query.Close();
    return empty;
}

// FULL_SERVICE (and PERIODICAL_PENDING) of the newest close's row of a
// postage information report; false when there is none.
bool NewestCloseFlags(TPdmList& list, const char* reportID, bool& fullService, bool* pending)
{
    TVxFBQuery query(list.dbcList, list.ibtList);
    // The newest close is the first row of the descending order, so no further row is read.
    // PERIODICAL_PENDING is asked for only when the caller gives a place to put it.
    query.SetSQL(std::string("Select CLOSE_DATE, FULL_SERVICE") + (pending ? ", PERIODICAL_PENDING" : "") +
                 " From Tbl_Postal_Rep_Archive Where ALPHA_REPORT_ID = :REPORT_ID Order by CLOSE_DATE desc");
    query.ParamByName("REPORT_ID").SetAsString(reportID);
    query.ExecQuery();
    // With no row, both flags keep what the caller had in them; PrepareReports relies on this to
    // fall back on the list's own settings.
    const bool found = !query.Eof();
    if (found) {
        fullService = query.FieldByName("FULL_SERVICE").AsString() == "T";
        if (pending)
            *pending = query.FieldByName("PERIODICAL_PENDING").AsString() == "T";
    }
    query.Close();
    return found;
}

}  // namespace

void SetReportEditorOpener(std::function<void(QWidget*)> opener)
{
    ReportEditorOpener = std::move(opener);
}

TPdgPrintReports::TPdgPrintReports(QWidget* owner) : TPVxDialog(owner)
{
    // FormCreate runs before BuildForm has made the controls, so it may set plain members but not
    // touch a widget.
    FormCreate();
    BuildForm();
}

TPdgPrintReports::~TPdgPrintReports()
{
    // Only the dialog the global points to clears it, so destroying another instance leaves the
    // current one reachable.
    if (PdgPrintReports == this)
        PdgPrintReports = nullptr;
}

void TPdgPrintReports::BuildForm()
{
    setObjectName("PdgPrintReports");
    setWindowTitle("Reports");
    actPrint = MakeAction(this, "actPrint", "Print &All...");
    actCancel = MakeAction(this, "actCancel", "&Close");
    actSettings = MakeAction(this, "actSettings", "Change Printer &Settings...");
    actUseAdvanced = MakeAction(this, "actUseAdvanced", "Use Advanced Dialogs");
    actUseAdvanced->setCheckable(true);
    actSpecialPrint = MakeAction(this, "actSpecialPrint", "&Print Special...");
    actSendPostalOne = MakeAction(this, "actSendPostalOne", "Send to USPS...");
    actCancelPostalOne = MakeAction(this, "actCancelPostalOne", "Cancel Sending...");

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    TabSheet3 = new QWidget;
    TabSheet3->setObjectName("TabSheet3");
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName("TabSheet1");
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName("TabSheet2");
    PageControl1->addTab(TabSheet3, "Mailings");
    PageControl1->addTab(TabSheet1, "Current Reports");
    PageControl1->addTab(TabSheet2, "Archived Reports");

    cxTreeList1 = new QTreeWidget(TabSheet3);
    cxTreeList1->setObjectName("cxTreeList1");
    cxTreeList1->setHeaderLabels({"Mailing > Reports", "Close Date", "Submitted on", "Archive ID", "Report ID"});
    // The archive id travels in the row as hidden text, from which CountCheckedMailingReports
    // reads it back.
    cxTreeList1->setColumnHidden(mcArchiveID, true);
    cxTreeList1->setColumnHidden(mcReportID, true);
    cxTreeList1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The mailing and report names take the room the two dates leave.
    cxTreeList1->header()->setStretchLastSection(false);
    cxTreeList1->header()->setSectionResizeMode(mcName, QHeaderView::Stretch);
    cxTreeList1->header()->setSectionResizeMode(mcCloseDate, QHeaderView::ResizeToContents);
    cxTreeList1->header()->setSectionResizeMode(mcSubmitted, QHeaderView::ResizeToContents);
    (new QVBoxLayout(TabSheet3))->addWidget(cxTreeList1);

    auto* categories = new QGroupBox("Categories", TabSheet1);
    lb_categories = new QListWidget(categories);
    lb_categories->setObjectName("lb_categories");
    (new QVBoxLayout(categories))->addWidget(lb_categories);
    auto* reports = new QGroupBox("Reports", TabSheet1);
    lb_reportnames = new QListWidget(reports);
    lb_reportnames->setObjectName("lb_reportnames");
    // Qt sends a list's mouse events to its viewport and its key events to the list itself, so the
    // filter has to be installed on both.
    lb_reportnames->viewport()->installEventFilter(this);
    lb_reportnames->installEventFilter(this);
    (new QVBoxLayout(reports))->addWidget(lb_reportnames);
    auto* current = new QHBoxLayout(TabSheet1);
    current->addWidget(categories, 1);
    current->addWidget(reports, 2);

    ArchivedReportGrid = new QTreeWidget(TabSheet2);
    ArchivedReportGrid->setObjectName("ArchivedReportGrid");
    ArchivedReportGrid->setHeaderLabels({"Close Date", "Report Name", "First Printed on", "Archive ID"});
    ArchivedReportGrid->setColumnHidden(kGridArchiveColumn, true);
    ArchivedReportGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ArchivedReportGrid->setSortingEnabled(true);
    ArchivedReportGrid->header()->setSortIndicatorShown(true);
    ArchivedReportGrid->header()->setStretchLastSection(false);
    ArchivedReportGrid->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    ArchivedReportGrid->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    ArchivedReportGrid->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    (new QVBoxLayout(TabSheet2))->addWidget(ArchivedReportGrid);

    bbt_Print = MakeButton(this, "bbt_Print", actPrint);
    bbt_Print->setDefault(true);
    bbtn_cancel = MakeButton(this, "bbtn_cancel", actCancel);
    Button1 = MakeButton(this, "Button1", actSettings);
    Button2 = MakeButton(this, "Button2", actSpecialPrint);
    Button3 = MakeButton(this, "Button3", actSendPostalOne);
    Button4 = MakeButton(this, "Button4", actCancelPostalOne);
    Button5 = MakeButton(this, "Button5", nullptr, "Edit Report");
    CheckBox1 = new QCheckBox(actUseAdvanced->text(), this);
    CheckBox1->setObjectName("CheckBox1");
    // Setting the action's check emits toggled but not triggered, so the handler that saves the
    // setting is called here directly. The toggled connection below works the other way and brings
    // the box in line when the action changes, as in FormShow. Checking the box from code emits no
    // clicked, so the two do not chase each other.
    connect(CheckBox1, &QCheckBox::clicked, this, [this](bool on) {
        actUseAdvanced->setChecked(on);
        actUseAdvancedExecute();
    });
    connect(actUseAdvanced, &QAction::toggled, CheckBox1, &QCheckBox::setChecked);

    auto* buttons = new QVBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{bbt_Print, Button2, Button1, Button3, Button4, Button5,
                                                       CheckBox1})
        buttons->addWidget(w);
    buttons->addStretch();
    buttons->addWidget(bbtn_cancel);
    auto* body = new QWidget(this);
    body->setGeometry(8, 8, 584, 440);
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(PageControl1, 1);
    row->addLayout(buttons);
    SetDesignSize(600 + kVxExplanationWidth, 456);

    // The handlers are connected after the pages and lists are built. Adding the first tab emits
    // currentChanged, which would otherwise run PageControl1Change on a half-built form.
    connect(actPrint, &QAction::triggered, this, [this] { actPrintExecute(); });
    connect(actCancel, &QAction::triggered, this, [this] { actCancelExecute(); });
    connect(actSettings, &QAction::triggered, this, [this] { actSettingsExecute(); });
    connect(actSpecialPrint, &QAction::triggered, this, [this] { actSpecialPrintExecute(); });
    connect(actSendPostalOne, &QAction::triggered, this, [this] { actSendPostalOneExecute(); });
    connect(actCancelPostalOne, &QAction::triggered, this, [this] { actCancelPostalOneExecute(); });
    connect(actUseAdvanced, &QAction::triggered, this, [this] { actUseAdvancedExecute(); });
    connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
    connect(lb_categories, &QListWidget::itemClicked, this, [this] { lb_categoriesClick(); });
    connect(lb_reportnames, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { lb_reportnamesClick(lb_reportnames->row(item)); });
    // The buttons follow the chosen mailing however it was chosen: a click or the keys.
    connect(cxTreeList1, &QTreeWidget::currentItemChanged, this, [this] { EnableDisableControls(); });
    // itemChanged reports changes in the other columns too; the check box sits in mcName, so only
    // that column leads to a recount.
    connect(cxTreeList1, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem*, int column) {
        if (column == mcName)
            cxTreeList1NodeCheckChanged();
    });
    connect(ArchivedReportGrid, &QTreeWidget::currentItemChanged, this, [this] { ArchivedReportGridClick(); });
    connect(ArchivedReportGrid->header(), &QHeaderView::sortIndicatorChanged, this,
            [this] { ArchivedReportGridSorted(); });
}

bool TPdgPrintReports::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sees the release before the list does, and itemClicked is emitted after that. The
    // zero timer therefore lowers ListMouseDown only once the event is finished, so that
    // lb_reportnamesClick still finds it set.
    if (watched == lb_reportnames->viewport()) {
        if (event->type() == QEvent::MouseButtonPress)
            ListMouseDown = true;
        else if (event->type() == QEvent::MouseButtonRelease)
            QTimer::singleShot(0, this, [this] { ListMouseDown = false; });
    } else if (watched == lb_reportnames && event->type() == QEvent::KeyPress &&
               static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        // Space toggles the current line here and is swallowed even when no line is current, so
        // the list's own key handling does not see it.
        if (QListWidgetItem* item = lb_reportnames->currentItem()) {
            item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
            lb_reportnamesClickCheck();
        }
        return true;
    }
    return TPVxDialog::eventFilter(watched, event);
}

void TPdgPrintReports::LogLine(int level, const std::string& text)
{
    if (Log)
        Log(level, text);
}

bool TPdgPrintReports::Quiet() const
{
    return ReportExecute.Quiet;
}

int TPdgPrintReports::Page() const
{
    return PageControl1->currentIndex();
}

// ---------------------------------------------------------------- PrepareReports

bool TPdgPrintReports::PrepareReports()
{
    TPVxUserData user;
    TReportExecute& exec = ReportExecute;
    // 1.
    CentreOnMainForm = true;
    // Left over from an earlier call, these would carry an old mail request, title or output ID
    // into this run.
    SubmitPTMRequested = false;
    exec.ReportTitleLine.clear();
    exec.OutputReportID.clear();
    exec.PendingText.clear();
    // 2.
    PeriodicalAuthorized = ReadListFlag([] { return ConfigTree->List.MailXML.Periodical.Authorized.GetAsBoolean(); });
    StandardAuthorized = ReadListFlag([] { return ConfigTree->List.MailXML.Standard.Authorized.GetAsBoolean(); });
    // The two full-service values read here are starting values; step 3 replaces them with the
    // flags of the newest close where there is one.
    PeriodicalFullService =
        ReadListFlag([] { return ConfigTree->List.MailXML.Periodical.UseFullService.GetAsBoolean(); });
    StandardFullService = ReadListFlag([] { return ConfigTree->List.MailXML.Standard.UseFullService.GetAsBoolean(); });
    // The settings above are refreshed even when no list is open; the call then returns false
    // without a message.
    if (!dmList || !dmList->IsListOpen())
        return false;
    // 3.
    TPdmList& list = *dmList;
    // A transaction already in progress is shared, not started a second time.
    if (!list.ibtList.InTransaction())
        list.ibtList.StartTransaction();
    // A ZX row sets PeriodicalFullService and PeriodicalPending, a ZY row StandardFullService.
    // Without such a row the values stay as they are.
    NewestCloseFlags(list, "ZX", PeriodicalFullService, &PeriodicalPending);
    NewestCloseFlags(list, "ZY", StandardFullService, nullptr);
    // 4.
    bool allEmpty = true;
    for (const char* table : {"TBL_ADDRESS", "TBL_AGENT", "TBL_RACK", "TBL_CONTRACTOR", "TBL_DELIVERY_ROUTE"})
        allEmpty = allEmpty && TableEmpty(list, table);
    // Quiet drops only the message box. The error is logged either way, and the call ends before
    // the catalog and the lists are touched.
    if (allEmpty) {
        if (!exec.Quiet)
            vxui::MessageDlg("There is no data for the report(s) to print from.\r\n\nYour print report request is "
                             "cancelled.",
                             vxui::MsgDlgType::mtError, vxui::mbCancel, this);
        LogLine(kLogError, "There is no data for the report(s) to print from.");
        return false;
    }
    // 5.
    if (!ReportCatalog)
        LoadReportCatalog(exec);
    // The catalog above is loaded only when none is there yet, while the run is set up anew on
    // each call that gets this far.
    SetUpReportRun(exec);
    // 6.
    lb_categories->clear();
    lb_reportnames->clear();
    for (const std::string& line : exec.CategoryNames) {
        // The item shows the caption alone and keeps the whole line under UserRole, from which
        // LoadReportList takes the two-character code.
        auto* item = new QListWidgetItem(Q(CategoryCaption(line)));
        item->setData(Qt::UserRole, Q(line));
        lb_categories->addItem(item);
    }
    const bool unattended = user.IsUnattended();
    // LoadReportList walks the catalog with CurrentReport and leaves it on the last entry. An
    // unattended run needs the report it came with, so the pointer is saved here and put back
    // after the load.
    ReportCtrlFlds* remembered = CurrentReport;
    if (lb_categories->count() > 0)
        lb_categories->setCurrentRow(0);
    // Setting the current row emits no itemClicked, so lb_categoriesClick does not run and the
    // list has to be loaded by a direct call.
    LoadReportList();
    if (unattended)
        CurrentReport = remembered;
    // 7.
    exec.RestartRun = false;
    exec.OneLabelRun = false;
    exec.PartialRun = false;
    // 8.
    if (unattended) {
        // The send and cancel actions are enabled only while their buttons are not hidden, so
        // visibility has to be settled even though the form is not shown.
        SetButtonsVisible();
        // PrintUnattended judges the run by the count and the reason, so both start empty.
        PrintedCount = 0;
        NotPrintedReason.clear();
        if (!CallerChoices) {
            // Nothing sent or cancelled is a failure of the verb.
            bool done = false;
            // With the Mailings page current this fills the tree at once. From another page it
            // marks the tree stale, and the page change on the next line fills it through
            // PageControl1Change.
            RefreshPages();
            PageControl1->setCurrentIndex(pgMailings);
            EnableDisableControls();  // the send and cancel states of the newest mailing
            LogLine(kLogInfo, "Made it into the Print Reports module in unattended eDoc mode!");
            // 1 sends and 2 cancels. The handlers return nothing and report through
            // EDocActionDone, so done stays false when the action is disabled, its callback
            // reports failure or the number is a different one.
            switch (EDocAction) {
            case 1:
                if (actSendPostalOne->isEnabled()) {
                    LogLine(kLogInfo, "Submitting eDoc for most recent Close Issue Date.");
                    actSendPostalOneExecute();
                    done = EDocActionDone;
                } else {
                    LogLine(kLogError, "Submitting eDoc is disabled for the most recent Close Issue Date.");
                }
                break;
            case 2:
                if (actCancelPostalOne->isEnabled()) {
                    LogLine(kLogInfo, "Cancelling eDoc for most recent Close Issue Date.");
                    actCancelPostalOneExecute();
                    done = EDocActionDone;
                } else {
                    LogLine(kLogError, "Cancelling eDoc is disabled for the most recent Close Issue Date.");
                }
                break;
            default:
                LogLine(kLogError, "Unknown eDoc action.");
                break;
            }
            CloseArchivedReports();
            setResult(done ? QDialog::Accepted : QDialog::Rejected);
        } else {
            PrintUnattended(*CallerChoices);
        }
        // Both branches leave their outcome in the dialog's result, PrintUnattended by its own
        // setResult calls.
        return result() == QDialog::Accepted;
    }
    // 9.
    if (QWidget* centre = CentreOnMainForm && MainForm ? MainForm : parentWidget())
        move(centre->geometry().center() - rect().center());
    showing_ = true;
    // The class is named because exec is a local reference to ReportExecute here. The Close action
    // ends the dialog with Accepted, so an ordinary Close makes the call return true.
    const int ended = QDialog::exec();
    showing_ = false;
    // 10.
    return ended == QDialog::Accepted;
}

// The unattended print of a caller's request. Printing nothing is a
// failure: the result is Cancel and NotPrintedReason says why.
void TPdgPrintReports::PrintUnattended(TvxPrintChoices& request)
{
    // The result starts as Rejected and turns to Accepted only when PrintedCount shows that
    // something was printed. When the request holds both an archive id and a report ID, the
    // archive id wins.
    setResult(QDialog::Rejected);
    if (request.ArchiveID > 0) {
        RefreshPages();
        PageControl1->setCurrentIndex(pgArchived);
        // active_ points at the caller's request for the length of PrintChosenReport and is
        // cleared again before the request is reset.
        active_ = &request;
        PrintChosenReport(false);
        active_ = nullptr;
        CloseArchivedReports();
        ResetPrintChoices(request);
    } else if (!request.ReportID.empty()) {
        RefreshPages();
        // The search covers the entries of the current category, which PrepareReports has set to
        // the first one. A report listed only under another category counts as not offered.
        const int line = ReportLineOf(request.ReportID);
        if (line >= 0) {
            // Keeps PageControl1Change from running: it can reload the report list, and line is an
            // index into the list as it stands now.
            const QSignalBlocker block(PageControl1);
            PageControl1->setCurrentIndex(pgCurrent);
            lb_reportnames->item(line)->setCheckState(Qt::Checked);
            active_ = &request;
            PrintChosenReport(false);
            active_ = nullptr;
        } else {
            NotPrintedReason = "the report list does not offer it.";
        }
        CloseArchivedReports();
        ResetPrintChoices(request);
    } else {
        NotPrintedReason = "no report was named.";
    }
    // A reason already set is kept; the general one fills in only when there is none.
    if (PrintedCount > 0)
        setResult(QDialog::Accepted);
    else if (NotPrintedReason.empty())
        NotPrintedReason = "there was nothing to print.";
}

// Gives the index of the first entry with this ID, which is also its row in lb_reportnames, or -1
// when the loaded list does not hold it.
int TPdgPrintReports::ReportLineOf(const std::string& reportID) const
{
    for (std::size_t i = 0; i < ReportEntries.size(); ++i)
        if (EntryReportID(ReportEntries[i]) == reportID)
            return static_cast<int>(i);
    return -1;
}

// ---------------------------------------------------------------- the report list

void TPdgPrintReports::LoadReportList()
{
    lb_reportnames->clear();
    ReportEntries.clear();
    // With no current category the code is empty. ReportListedUnder refuses any code that is not
    // two characters long, so the list then stays empty.
    QListWidgetItem* category = lb_categories->currentItem();
    const std::string code = category ? CategoryCode(category->data(Qt::UserRole).toString().toStdString()) : "";
    const bool support = TPVxUserData().IsSupportMode();
    std::vector<std::pair<std::string, std::string>> lines;  // list text, entry text
    if (ReportCatalog)
        for (const auto& entry : *ReportCatalog) {
            CurrentReport = entry.get();
            if (ReportListedUnder(*entry, code, FullService()))
                lines.emplace_back(ReportListLine(*entry, support), ReportEntryText(*entry));
        }
    // Both sorted by their own text, so that line i and entry i still agree
    // (the entry text begins with the name the line shows).
    std::vector<std::string> names, entries;
    for (const auto& [name, entry] : lines) {
        names.push_back(name);
        entries.push_back(entry);
    }
    std::sort(names.begin(), names.end());
    std::sort(entries.begin(), entries.end());
    for (const std::string& name : names) {
        auto* item = new QListWidgetItem(Q(name));
        // Without ItemIsUserCheckable Qt draws the check box but does not toggle it on a click.
        // lb_reportnamesClick and eventFilter do the toggling, so adding the flag here would have
        // one click on the box toggle it twice.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
        lb_reportnames->addItem(item);
    }
    // From here on row i of the list and ReportEntries[i] stand for the same report; code that
    // adds, removes or reorders lines has to change both.
    ReportEntries = entries;
    if (lb_reportnames->count() > 0)
        lb_reportnames->setCurrentRow(0);
}

// Starts with the actions enabled and PrintChoices reset, fills the choices from the current page,
// lets SetUpPrintChoices derive the options and then sets the print actions. The order matters:
// SetUpPrintChoices gives no options while actSettings is disabled, and the reset wipes whatever
// was written to PrintChoices before the call.
void TPdgPrintReports::EnableDisableControls()
{
    TvxPrintChoices& choices = PrintChoices;
    // 1.
    SetActionsEnabled(true);
    ResetPrintChoices(choices);
    switch (Page()) {
    case pgCurrent:  // 2.
        for (int i = 0; i < lb_reportnames->count(); ++i)
            if (lb_reportnames->item(i)->checkState() == Qt::Checked) {
                if (choices.SelectedCount++ == 0 && i < static_cast<int>(ReportEntries.size()))
                    choices.ReportID = EntryReportID(ReportEntries[i]);
            }
        actSendPostalOne->setEnabled(false);
        actCancelPostalOne->setEnabled(false);
        break;
    case pgArchived: {  // 3.
        TVxFBDataSet* archived = PdmArchivedReports ? &PdmArchivedReports->fdsArchivedReports : nullptr;
        if (archived && archived->Active()) {
            // SyncArchivedRow moves the dataset to the row chosen in the grid, so the fields read
            // below belong to that row. When the dataset is not open, the choices stay as the
            // reset left them.
            if (!archived->IsEmpty() && SyncArchivedRow()) {
                choices.SelectedCount = 1;
                choices.ArchiveID = archived->FieldByName("POSTAL_REP_ARCHIVE_ID").AsInteger();
                choices.ReportTitle = archived->FieldByName("REPORT_NAME").AsString();
                choices.ReportID = archived->FieldByName("ALPHA_REPORT_ID").AsString();
                choices.OutputReportID = archived->FieldByName("DISPLAY_ALPHA_REPORT_ID").AsString();
                choices.FromArchive = true;
            } else {
                choices.SelectedCount = 0;
            }
        }
        actSendPostalOne->setEnabled(false);
        actCancelPostalOne->setEnabled(false);
        break;
    }
    default: {  // 4.
        actSendPostalOne->setEnabled(false);
        actCancelPostalOne->setEnabled(false);
        QTreeWidgetItem* node = cxTreeList1->currentItem();
        if (!node) {
            choices.SelectedCount = 0;
            break;
        }
        // The checks are counted over all mailings, whereas the send and cancel states below
        // depend on the current mailing alone.
        choices.SelectedCount = CountCheckedMailingReports();
        // A report row stands under its mailing, so its parent is taken; a mailing row is taken as
        // it is.
        QTreeWidgetItem* mailing = node->parent() ? node->parent() : node;
        const bool submitted = !mailing->text(mcSubmitted).isEmpty();
        // A mailing with a submit date can be cancelled but not sent. One without a date can be
        // sent, and cancelled as well when kOpenGroupsRole is set on it. The tests below ask
        // isHidden because isVisible would be false for both buttons while the form is off screen,
        // as in an unattended run.
        const bool openGroups = mailing->data(mcName, kOpenGroupsRole).toBool();
        if (!submitted && !Button3->isHidden())
            actSendPostalOne->setEnabled(true);
        if ((submitted || openGroups) && !Button4->isHidden())
            actCancelPostalOne->setEnabled(true);
        // ArchiveID was written by CountCheckedMailingReports. With several reports checked it
        // holds just the last one, so the report's details are loaded only for a count of 1.
        if (choices.SelectedCount == 1 && choices.ArchiveID > 0)
            LoadArchivedReportChoice();
        break;
    }
    }
    // 5.
    SetUpPrintChoices();
    // 6.
    actPrint->setEnabled(choices.SelectedCount > 0 && actSettings->isEnabled());
    // Print takes several reports, the special options just one: with three checked,
    // PrintOptionFlags is 0 and actSpecialPrint goes off while actPrint stays on. The options
    // dialog is given the same flags.
    actSpecialPrint->setEnabled(choices.PrintOptionFlags != 0);
    PrintOptionsDialog().AllowedChoices = choices.PrintOptionFlags;
    actUseAdvanced->setEnabled(true);
    actCancel->setEnabled(true);
}

// Writes PrintChoices.ArchiveID as it counts, each checked report replacing the one before it.
// With nothing checked the field is not touched.
int TPdgPrintReports::CountCheckedMailingReports()
{
    int count = 0;
    for (int i = 0; i < cxTreeList1->topLevelItemCount(); ++i) {
        QTreeWidgetItem* mailing = cxTreeList1->topLevelItem(i);
        for (int j = 0; j < mailing->childCount(); ++j)
            if (mailing->child(j)->checkState(mcName) == Qt::Checked) {
                ++count;
                PrintChoices.ArchiveID = mailing->child(j)->text(mcArchiveID).toInt();
            }
    }
    return count;
}

// Works out the printer kind, the layout and the special options of the one selected report. With
// none or several selected, the steps up to 5 are skipped and PrintOptionFlags ends at 0.
void TPdgPrintReports::SetUpPrintChoices()
{
    TvxPrintChoices& choices = Choices();
    bool labels = false, pages = false, bundle = false;
    if (choices.SelectedCount == 1) {
        // 1.
        int kind = 0;
        // The kind comes from the report list now loaded. A report that is not in it, as can
        // happen with an archived one, keeps kind 0 and gets neither label nor page options unless
        // its ID is one of those handled below.
        for (const std::string& entry : ReportEntries)
            if (EntryReportID(entry) == choices.ReportID)
                kind = EntryKind(entry);
        // 2.
        if (choices.OutputReportID.empty())
            choices.OutputReportID = choices.ReportID;
        // The printer kind is looked up by the output ID, which falls back to the report ID when
        // it is empty.
        choices.LabelOutputKind =
            static_cast<std::uint8_t>(TPdmPrinting::GetReportPrinterKind(choices.OutputReportID, kind));
        // 3.
        bool singleItems = false;
        const std::string& id = choices.ReportID;
        // 4 stands for a layout the report's ID has not settled. Step 4 turns it into 0 for label
        // output; for page reports it stays 4.
        choices.LayoutCode = 4;
        if (id == "2L") {
            const int notify = ReadListNumber([] { return ConfigTree->List.Renewal.NotifyReport.GetAsInt32(); });
            // Settings 2, 3 and 4 give layouts 1, 2 and 3, so a setting of 3 is stored as 2. Any
            // other setting leaves 2L to its kind digit.
            if (notify >= 2 && notify <= 4) {
                choices.LayoutCode = static_cast<std::uint8_t>(notify - 1);
                singleItems = true;
            }
        } else if (id == "0C" || id == "0O" || id == "0P") {
            choices.LayoutCode = id == "0C" ? 3 : id == "0O" ? 2 : 1;
            singleItems = true;
        }
        // Kind 1 is treated as single items and kind 2 as pages. A report already settled by its
        // ID gets no page options, whatever its digit says.
        if (!singleItems) {
            singleItems = kind == 1;
            pages = kind == 2;
        }
        // 4.
        if (singleItems) {
            // 01 is left out of the label options and keeps the printer kind and layout found so
            // far, even when its kind is 1.
            if (id != "01") {
                if (choices.LabelOutputKind == 0)
                    choices.LabelOutputKind = 1;
                if (choices.LayoutCode == 4)
                    choices.LayoutCode = 0;
                labels = true;
            }
            bundle = (id == "03" || id == "04") && Page() == pgArchived;
        }
        // 5.
        choices.AdvancedLabelDialogs =
            choices.LabelOutputKind == 1
                ? ReadListFlag([] { return ConfigTree->User.LabelPrinterAdvanced.GetAsBoolean(); })
            : choices.LabelOutputKind == 3
                ? ReadListFlag([] { return ConfigTree->User.RenewalPrinterAdvanced.GetAsBoolean(); })
                : false;
    }
    // 6.
    choices.PrintOptionFlags = 0;
    // For 03 with kind 1 on the Archived Reports page, bundle and labels are both true, giving
    // pcBundle, pcLabel and pcRestartBySubscriber; on the Current Reports page pcBundle drops out.
    // A report with pages set gets the three page flags instead.
    if (actSettings->isEnabled() && choices.SelectedCount == 1) {
        if (bundle)
            choices.PrintOptionFlags |= pcBundle;
        if (labels)
            choices.PrintOptionFlags |= pcLabel | pcRestartBySubscriber;
        if (pages)
            choices.PrintOptionFlags |= pcPage | pcRestartByPage | pcRangeOfPages;
    }
}

// Even with value true the two eDoc actions stay off while their buttons are hidden. actCancel is
// not touched, so its state outlasts a call with false.
void TPdgPrintReports::SetActionsEnabled(bool value)
{
    actSendPostalOne->setEnabled(value && !Button3->isHidden());
    actCancelPostalOne->setEnabled(value && !Button4->isHidden());
    actSettings->setEnabled(value);
    actPrint->setEnabled(value);
    actSpecialPrint->setEnabled(value);
}

// Unlike SetActionsEnabled this also switches off actCancel; EnableDisableControls turns it on
// again.
void TPdgPrintReports::DisableActions()
{
    for (QAction* action : {actCancel, actCancelPostalOne, actPrint, actSettings, actSpecialPrint, actSendPostalOne})
        action->setEnabled(false);
}

// ---------------------------------------------------------------- pages

void TPdgPrintReports::OpenArchivedReports()
{
    if (!PdmArchivedReports)
        return;
    // eventsAR works in the archived reports' transaction, which has to be attached before Open
    // and is attached only once.
    if (!eventsAR.Transaction())
        eventsAR.SetTransaction(&PdmArchivedReports->ibtArchivedReports);
    eventsAR.Open();
    TVxFBDataSet& archived = PdmArchivedReports->fdsArchivedReports;
    if (!archived.Active())
        archived.Open();
    archived.Last();
    // Leaves the cursor on the first row, the position FillArchivedGrid notes and returns to.
    archived.First();
    FillArchivedGrid();
}

// Closes only what is open, so a repeated call does no harm to a dataset already closed. eventsAR
// is applied before its query is closed, the same order as in actCancelExecute.
void TPdgPrintReports::CloseArchivedReports()
{
    if (!PdmArchivedReports)
        return;
    if (PdmArchivedReports->fdsArchivedReports.Active())
        PdmArchivedReports->fdsArchivedReports.Close();
    if (eventsAR.IsOpen()) {
        eventsAR.Apply();
        eventsAR.CloseQuery();
    }
}

void TPdgPrintReports::FillArchivedGrid()
{
    // Clearing the grid changes its current row. The blocker keeps that from running
    // ArchivedReportGridClick, and with it EnableDisableControls, in the middle of the refill.
    const QSignalBlocker block(ArchivedReportGrid);
    // While sorting is on, the grid places new rows by its sort column instead of in the dataset's
    // order, so it is off during the fill.
    ArchivedReportGrid->setSortingEnabled(false);
    ArchivedReportGrid->clear();
    TVxFBDataSet& archived = PdmArchivedReports->fdsArchivedReports;
    const int at = archived.RecNo();
    QTreeWidgetItem* group = nullptr;
    for (archived.First(); !archived.Eof(); archived.Next()) {
        const std::string close = DateToStrUS(archived.FieldByName("CLOSE_DATE").AsDateTime());
        // A new group starts when the date text differs from that of the current group, so rows of
        // one close have to follow one another in the dataset. Dates A, A, B give two groups; A,
        // B, A would give three.
        if (!group || group->text(0) != Q(close)) {
            group = new QTreeWidgetItem(ArchivedReportGrid, {Q(close)});
            group->setData(0, Qt::UserRole, archived.FieldByName("CLOSE_DATE").AsDateTime());
        }
        const TVxFBField printed = archived.FieldByName("PRINTED_DATE");
        new QTreeWidgetItem(group, {QString(), Q(Trim(archived.FieldByName("DISPLAY_REPORT_NAME").AsString())),
                                    printed.IsNull() ? QString() : Q(DateToStrUS(printed.AsDateTime())),
                                    QString::number(archived.FieldByName("POSTAL_REP_ARCHIVE_ID").AsInteger())});
    }
    // The walk above ended past the last row, so the cursor goes back to the first and steps
    // forward to the record number saved in at.
    archived.First();
    while (archived.RecNo() < at && !archived.Eof())
        archived.Next();
    ArchivedReportGrid->setSortingEnabled(true);
}

// Brings the dataset to the grid's current row. A close-date row holds no archive id, so its first
// report stands for it. With no current row the dataset stays where it is, and the answer is true
// unless it is past its end. PdmArchivedReports has to exist, which EnableDisableControls checks
// before calling.
bool TPdgPrintReports::SyncArchivedRow()
{
    QTreeWidgetItem* item = ArchivedReportGrid->currentItem();
    if (item && !item->parent() && item->childCount() > 0)
        item = item->child(0);
    if (!item)
        return !PdmArchivedReports->fdsArchivedReports.Eof();
    return MoveArchivedReportsTo(item->text(kGridArchiveColumn).toInt());
}

bool TPdgPrintReports::MoveArchivedReportsTo(std::int32_t archiveID)
{
    if (!PdmArchivedReports || !PdmArchivedReports->fdsArchivedReports.Active())
        return false;
    TVxFBDataSet& archived = PdmArchivedReports->fdsArchivedReports;
    // A dataset already on the wanted record is left where it is, which spares the search.
    if (!archived.Eof() && archived.FieldByName("POSTAL_REP_ARCHIVE_ID").AsInteger() == archiveID)
        return true;
    return archived.Locate("POSTAL_REP_ARCHIVE_ID", TVxFBValue::FromInt(archiveID));
}

// Refills the archived grid at once but the mailing tree only when its page is current; otherwise
// MailingTreeStale puts the fill off until PageControl1Change. While the form is not visible the
// controls are not updated, so PrepareReports calls EnableDisableControls itself.
void TPdgPrintReports::RefreshPages()
{
    OpenArchivedReports();
    if (Page() != pgMailings)
        MailingTreeStale = true;
    else if (EDoc.PopulateMailingGrid)
        EDoc.PopulateMailingGrid(*this);
    if (isVisible()) {
        ExpandSelectedMailing();
        if (Page() == pgMailings)
            cxTreeList1->setFocus();
        EnableDisableControls();
    }
}

void TPdgPrintReports::ExpandSelectedMailing()
{
    cxTreeList1->collapseAll();
    if (QTreeWidgetItem* node = cxTreeList1->currentItem())
        node->setExpanded(true);
}

void TPdgPrintReports::CountTabUse()
{
    if (!ConfigTree)
        return;
    auto& tabs = ConfigTree->List.Reports.Tabs;
    // The casts give the three branches of the conditional one pointer type.
    const TConfigType* counter = Page() == pgMailings ? static_cast<const TConfigType*>(&tabs.Mailings)
                                 : Page() == pgCurrent ? static_cast<const TConfigType*>(&tabs.Current)
                                                       : static_cast<const TConfigType*>(&tabs.Archive);
    // The count is not worth stopping for: a failed read or write is logged and the tab goes on
    // working.
    try {
        counter->SetAsInt32(counter->GetAsInt32() + 1);
    } catch (const std::exception& e) {
        LogLine(kLogError, std::string("The report tab count could not be saved: ") + e.what());
    }
}

// ---------------------------------------------------------------- form handlers

void TPdgPrintReports::FormCreate()
{
    TPVxDialog::FormCreate();
    MailingTreeRefilled = false;
    CentreOnMainForm = true;
    ReportEntries.clear();
    ResetPrintChoices(PrintChoices);
}

void TPdgPrintReports::showEvent(QShowEvent* event)
{
    TPVxDialog::showEvent(event);
    FormShow();
}

// Runs on each show event, so a dialog shown again starts on the Mailings page with reset choices
// and an emptied tree for RefreshPages to fill.
void TPdgPrintReports::FormShow()
{
    // 1.
    MailingTreeStale = false;
    ResetPrintChoices(PrintChoices);
    cxTreeList1->clear();
    // 2.
    actUseAdvanced->setChecked(ReadListFlag([] { return ConfigTree->List.Reports.Dialogs.Advanced.GetAsBoolean(); }));
    // 3.
    if (ReadListFlag([] { return ConfigTree->User.RenewalPrinterForceCSMRtaskFileName.GetAsBoolean(); }) && dmList) {
        std::string folder = ReadListText([] { return ConfigTree->User.Locations.DataDir.GetAsString(); });
        if (folder.empty() || (folder.back() != '/' && folder.back() != '\\'))
            folder += "/";
        // With the data folder /data and the base name Weekly this gives
        // /data/Renewals/Weekly-.csv. The separator was added above only if the folder did not
        // already end in one.
        const std::string file = folder + "Renewals/" + ExtractBaseName(dmList->GetListFileName()) + "-.csv";
        ConfigTree->User.RenewalPrinterFile.SetAsString(file);
        if (dmPrinting)
            dmPrinting->XMLParser1.SavePrinterDefaultsToList(this, dmPrinting->LabelPrintEngine1,
                                                             dmPrinting->RenewalPrintEngine1,
                                                             dmPrinting->ReportPrintEngine1);
    }
    // 5. (before the pages refresh, which reads the buttons' visibility)
    SetButtonsVisible();
    // 4.
    {
        // The page is changed silently, since PageControl1Change would set the controls before the
        // pages are refreshed below.
        const QSignalBlocker block(PageControl1);
        PageControl1->setCurrentIndex(pgMailings);
    }
    RefreshPages();
    ArchivedReportGrid->sortByColumn(-1, Qt::AscendingOrder);
    cxTreeList1->setFocus();
    cxTreeList1->collapseAll();
    EnableDisableControls();
}

// The send and cancel buttons need at least one authorized mail class and a SendPostalOne
// callback; Edit Report needs support mode. Hiding the first two also keeps their actions
// disabled, because SetActionsEnabled and EnableDisableControls look at it.
void TPdgPrintReports::SetButtonsVisible()
{
    const bool eDoc = (PeriodicalAuthorized || StandardAuthorized) && EDoc.SendPostalOne;
    Button3->setVisible(eDoc);
    Button4->setVisible(eDoc);
    Button5->setVisible(TPVxUserData().IsSupportMode());
}

// A refill of the mailing tree is taken up once, at the next activation: the flag is lowered
// before the current mailing is expanded and the controls are set.
void TPdgPrintReports::FormActivate()
{
    TPVxDialog::FormActivate();
    if (MailingTreeRefilled) {
        MailingTreeRefilled = false;
        ExpandSelectedMailing();
        EnableDisableControls();
    }
}

void TPdgPrintReports::closeEvent(QCloseEvent* event)
{
    FormClose();
    TPVxDialog::closeEvent(event);
}

void TPdgPrintReports::FormClose()
{
    TPVxDialog::FormClose();
    CloseArchivedReports();
}

// FormKeyDown takes the key by reference and sets it to 0 once it has used it; the event then does
// not reach the base class.
void TPdgPrintReports::keyPressEvent(QKeyEvent* event)
{
    int key = event->key();
    FormKeyDown(key, event->modifiers());
    if (key != 0)
        TPVxDialog::keyPressEvent(event);
}

void TPdgPrintReports::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    TPVxDialog::FormKeyDown(key, shift);
    // Goes on only for Ctrl without Shift or Alt, and only if the base class has not used up the
    // key.
    if (key == 0 || (shift & (Qt::ShiftModifier | Qt::AltModifier)) || !(shift & Qt::ControlModifier))
        return;
    // The pages wrap round at both ends. Adding pages before the remainder keeps it from going
    // negative: with three pages, Page Up on page 0 gives (0 + 3 - 1) % 3 = 2, and Page Down on
    // page 2 gives 0.
    const int pages = PageControl1->count();
    if (key == Qt::Key_PageUp)
        PageControl1->setCurrentIndex((Page() + pages - 1) % pages);
    else if (key == Qt::Key_PageDown)
        PageControl1->setCurrentIndex((Page() + 1) % pages);
    else
        return;
    key = 0;
    EnableDisableControls();
}

void TPdgPrintReports::PageControl1Change()
{
    // A page change puts the report list back on the first category. The reload builds unchecked
    // lines, so checks made under another category are dropped, while those under the first one
    // stay.
    if (lb_categories->currentRow() > 0) {
        lb_categories->setCurrentRow(0);
        LoadReportList();
    }
    if (Page() == pgMailings && MailingTreeStale) {
        MailingTreeStale = false;
        if (EDoc.PopulateMailingGrid)
            EDoc.PopulateMailingGrid(*this);
    }
    EnableDisableControls();
    // Set after EnableDisableControls, which resets the choices. From then on it follows the page
    // even when no archived row could be chosen.
    PrintChoices.FromArchive = Page() == pgArchived;
}

// Check marks do not survive a click on a category, since the lines are built anew; the controls
// are set afterwards to match.
void TPdgPrintReports::lb_categoriesClick()
{
    LoadReportList();
    EnableDisableControls();
}

// Toggles the line only while ListMouseDown is set, but passes the report's ID to SubNodeHelp in
// either case.
void TPdgPrintReports::lb_reportnamesClick(int line)
{
    if (line < 0)
        return;
    if (ListMouseDown) {
        QListWidgetItem* item = lb_reportnames->item(line);
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        EnableDisableControls();
    }
    if (line < static_cast<int>(ReportEntries.size()))
        SubNodeHelp(lb_reportnames, EntryReportID(ReportEntries[line]));
}

// The Space handling in eventFilter has already changed the check state, so only the controls are
// left to update.
void TPdgPrintReports::lb_reportnamesClickCheck()
{
    EnableDisableControls();
    ListMouseDown = false;
}

void TPdgPrintReports::cxTreeList1NodeCheckChanged()
{
    CountCheckedMailingReports();
    EnableDisableControls();
}

void TPdgPrintReports::ArchivedReportGridClick()
{
    EnableDisableControls();
}

// Sorting can carry the current row out of view, so the grid is scrolled back to it.
void TPdgPrintReports::ArchivedReportGridSorted()
{
    if (QTreeWidgetItem* item = ArchivedReportGrid->currentItem())
        ArchivedReportGrid->scrollToItem(item);
}

void TPdgPrintReports::actSettingsExecute()
{
    // The actions stay off while the printer dialog is open. EnableDisableControls turns them on
    // again and must follow on every way out.
    SetActionsEnabled(false);
    if (dmPrinting)
        dmPrinting->ChoosePrinters(this, dmList && dmList->IsListOpen(), TPVxUserData().IsSupportMode());
    EnableDisableControls();
}

void TPdgPrintReports::actUseAdvancedExecute()
{
    if (ConfigTree)
        ConfigTree->List.Reports.Dialogs.Advanced.SetAsBoolean(actUseAdvanced->isChecked());
}

void TPdgPrintReports::Button5Click()
{
    SetActionsEnabled(false);
    ReportExecute.ReportTitleLine.clear();
    ReportExecute.OutputReportID.clear();
    // An editor set on this dialog goes before the one installed through SetReportEditorOpener;
    // with neither, a message is shown.
    const auto& editor = ReportEditor ? ReportEditor : ReportEditorOpener;
    if (editor)
        editor(this);
    else
        vxui::MessageDlg("The report definition editor is not part of this build.", vxui::MsgDlgType::mtInformation,
                         vxui::mbOK, this);
    // The editor may have changed report definitions, so the list is rebuilt, which also drops its
    // check marks.
    LoadReportList();
    EnableDisableControls();
}

void TPdgPrintReports::actSendPostalOneExecute()
{
    // With no callback the action counts as not done. PrepareReports reads EDocActionDone right
    // after the call to settle the result of an unattended run.
    EDocActionDone = EDoc.SendPostalOne && EDoc.SendPostalOne(*this);
}

void TPdgPrintReports::actCancelPostalOneExecute()
{
    EDocActionDone = EDoc.CancelPostalOne && EDoc.CancelPostalOne(*this);
}

// In attended use, Close first looks for unsubmitted Print to Mail and asks whether to submit it.
// The answer is only noted in SubmitPTMRequested, and the dialog ends as Accepted either way. Off
// screen there is no modal loop to end, so just the result is set.
void TPdgPrintReports::actCancelExecute()
{
    // 1.
    if (!TPVxUserData().IsUnattended() && PdmReports) {
        if (eventsAR.IsOpen()) {
            eventsAR.Apply();
            eventsAR.CloseQuery();
        }
        TVxFBDataSet& unprinted = PdmReports->fdsUnprintedPTM;
        TVxFBTransaction& transaction = unprinted.Transaction();
        if (!transaction.InTransaction())
            transaction.StartTransaction();
        unprinted.Open();
        const bool pending = !unprinted.IsEmpty();
        unprinted.Close();
        // The commit ends the transaction whether it was started here or was already running, so
        // earlier work open in it is committed too. pending was read beforehand, so the question
        // does not hold the transaction open.
        transaction.Commit();
        if (pending && vxui::MessageDlg("You have unsubmitted Print to Mail. Do you want to submit now?\r\n\n If you "
                                        "choose No, your PTM will remain unsubmitted.",
                                        vxui::MsgDlgType::mtInformation, vxui::mbYesNo, this) == vxui::mrYes)
            SubmitPTMRequested = true;
    }
    // 2.
    if (isVisible())
        done(QDialog::Accepted);
    else
        setResult(QDialog::Accepted);
}
