/*
 * Lets the user add, edit, remove and switch off the inserts of a list, along with the coverage
 * areas and sublists an insert applies to. An operation opens the shared transaction through
 * events_, positions fdsInserts on one insert, fills the main dialog, shows it, and ends in
 * CloseController, which settles what is still pending. The two small editors write straight into
 * the current row of their dataset: OK checks and posts the row, and FormClose cancels a row still
 * being edited. Grids and datasets are kept on the same row through INSERT_ROUTE_ID, and filling_
 * stops screen updates from being taken for user input.
 */
#include "listconfig/tables/TPdgInsertRoute.h"

#include "foundation/data/TVxDataSource.h"
#include "foundation/system/EAbort.h"
#include "listconfig/editors/ListEditorShape.h"
#include "listconfig/tables/DropLocations.h"
#include "listconfig/tables/InsertCoverage.h"
#include "listconfig/tables/TPdmInsertRoutes.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"
#include "session/list/TPdmList.h"
#include "session/seams/VxStatusProgress.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Folds a closed dataset, an empty one and a null field into the same empty string, so callers can
// compare text without testing for null first. A caller that must tell null from empty cannot use
// it.
std::string TextOf(TVxFBDataSet& rows, const char* field)
{
    if (!rows.Active() || rows.IsEmpty()) return {};
    auto value = rows.FieldByName(field);
    return value.IsNull() ? std::string() : value.AsString();
}

// Only an explicit Yes counts as consent; whatever else the box returns is treated as No.
bool Ask(const std::string& question, QWidget* owner)
{
    return vxui::MessageDlg(question, vxui::MsgDlgType::mtWarning, vxui::mbYes | vxui::mbNo, owner) == vxui::mrYes;
}

void Refuse(const std::string& what, const std::vector<std::string>& reasons, QWidget* owner)
{
    vxui::MessageDlg(UnableToSave(what, reasons), vxui::MsgDlgType::mtWarning, vxui::mbCancel, owner);
}

// Registers the button under its action name; that name is the key by which the handlers,
// EnableDisableControls and Button() find it, so the spelling must agree in all of them.
QPushButton* AddButton(QWidget* owner, QLayout* layout, std::map<std::string, QPushButton*>& buttons, const char* name,
                       const char* text)
{
    auto* button = new QPushButton(text, owner);
    button->setObjectName(name);
    // Without this, Qt would let a button in a dialog become the one that Enter presses while the
    // user is typing in a field.
    button->setAutoDefault(false);
    layout->addWidget(button);
    buttons[name] = button;
    return button;
}

}  // namespace

// ---------------------------------------------------------------- coverage editor

TPdgEditInsertRoute::TPdgEditInsertRoute(TPdmInsertRoutes& data, bool firstRow, bool allCoverage, QWidget* parent)
    : TPVxDialog(parent), data_(data), firstRow_(firstRow), allCoverage_(allCoverage)
{
    setObjectName("PdgEditInsertRoute");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 9, 9, 32);  // the quick-help switch sits below
    auto* group = new QGroupBox("Roriravidev Coverage Details", this);
    auto* form = new QFormLayout(group);
    lkType_ = new QComboBox(group);
    lkType_->setObjectName("lkType");
    teRouteCode_ = new QLineEdit(group);
    teRouteCode_->setObjectName("teRouteCode");
    teCarrierRoute_ = new QLineEdit(group);
    teCarrierRoute_->setObjectName("teCarrierRoute");
    teCarrierRoute_->setMaxLength(4);
    lkID_ = new QComboBox(group);
    lkID_->setObjectName("lkID");
    lblCode_ = new QLabel("ZIP:", group);
    lblRoute_ = new QLabel("Route:", group);
    form->addRow("Type:", lkType_);
    form->addRow(lblCode_, teRouteCode_);
    form->addRow(lblRoute_, teCarrierRoute_);
    form->addRow(lkID_);
    layout->addWidget(group);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton("&OK", this);
    ok->setObjectName("btnOK");
    auto* cancel = new QPushButton("&Cancel", this);
    cancel->setObjectName("btnCancel");
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // QComboBox::activated fires on a user's choice only, even when the same item is picked again.
    // Choices made in code must therefore call the click handler themselves, and lkTypeClick has
    // to test for a real change.
    QObject::connect(lkType_, &QComboBox::activated, this, [this] { lkTypeClick(); });
    QObject::connect(lkID_, &QComboBox::activated, this, [this] { lkIDClick(); });
    QObject::connect(teRouteCode_, &QLineEdit::textEdited, this, [this] { teRouteCodeChange(); });
    // The text is put back in upper case before it is stored. setText does not raise textEdited,
    // so this does not call itself again, but that is also why the change handler is called by
    // hand.
    QObject::connect(teCarrierRoute_, &QLineEdit::textEdited, this, [this] {
        teCarrierRoute_->setText(teCarrierRoute_->text().toUpper());
        teCarrierRouteChange();
    });
    QObject::connect(ok, &QPushButton::clicked, this, [this] { actOKExecute(); });
    QObject::connect(cancel, &QPushButton::clicked, this, [this] { actCancelExecute(); });
    SetDesignSize(420, 200);
}

// Returns the type letter kept as item data, or 0 when nothing is selected, which happens when the
// type list was left empty or the row's type is not in it.
char TPdgEditInsertRoute::ChosenType() const
{
    return lkType_->currentIndex() < 0 ? 0 : lkType_->currentData().toChar().toLatin1();
}

// Selects a type from code and then runs the same path as a user's click. A letter that is not in
// the list clears the selection, so the type becomes 0.
void TPdgEditInsertRoute::ChooseType(char type)
{
    lkType_->setCurrentIndex(lkType_->findData(QChar(type)));
    lkTypeClick();
}

// Loads the current coverage row into the controls. The dataset must already be on the row to
// edit, or in insert state for a new one, because that state decides the title, the type choices
// and whether old values are shown.
void TPdgEditInsertRoute::FormActivate()
{
    TPVxDialog::FormActivate();
    // Filled once: a later activation (after a message box) keeps the choice.
    if (activated_) return;
    activated_ = true;
    TVxFBDataSet& rows = data_.fdsInsertRoutes;
    const bool adding = rows.State() == TVxDataSetState::dsInsert;
    lkType_->clear();
    // When the insert already has full coverage, only its first row may change type; for another
    // row the list stays empty and ChosenType gives 0. Type 'S' is left out because sublists have
    // their own editor.
    if (adding || !allCoverage_ || firstRow_)
        for (const auto& [key, name] : data_.RouteTypes)
            if (key != 'S') lkType_->addItem(vxui::ToQt(name), QChar(key));
    // The starting values are kept so that ReadyToSave can recognise a row the user left as it
    // was.
    oldCode_ = TextOf(rows, "ROUTE_CODE");
    oldRoute_ = TextOf(rows, "CARRT");
    filling_ = true;
    if (adding) {
        setWindowTitle("Add Insert Roriravidev Coverage");
        lkType_->setCurrentIndex(lkType_->count() > 0 ? 0 : -1);
    } else {
        setWindowTitle("Edit Insert Roriravidev Coverage");
        const char type = CoverageType(oldCode_, oldRoute_);
        teRouteCode_->setText(vxui::ToQt(oldCode_.empty() ? "All" : oldCode_));
        teCarrierRoute_->setText(vxui::ToQt(oldRoute_));
        lkType_->setCurrentIndex(lkType_->findData(QChar(type)));
    }
    shownType_ = ChosenType();
    filling_ = false;
    lkType_->setFocus();
    // Arrange comes before the store because it may set the code text itself. A row opened with an
    // empty code, for example, shows "All"; that differs from the empty field, so the store below
    // writes "All" into the row at once.
    Arrange(shownType_);
    teRouteCodeChange();
}

// A code typed for one type has no meaning for another, so both texts are cleared when the type
// really changes. Picking the same type again keeps them. Both fields are then stored by hand,
// since clearing a line edit in code raises no textEdited.
void TPdgEditInsertRoute::lkTypeClick()
{
    const char type = ChosenType();
    if (type != shownType_) {
        shownType_ = type;
        teRouteCode_->clear();
        teCarrierRoute_->clear();
    }
    Arrange(type);
    teRouteCodeChange();
    teCarrierRouteChange();
}

// Shows the inputs that suit the type. '3', '5' and '9' take a typed ZIP, three digits long for
// '3' and five otherwise, and '9' also takes a route. 'D', 'H' and 'R' pick a location from the
// list. Other types need no input and get the code "All". Type 0 means nothing is chosen and
// leaves the texts alone.
void TPdgEditInsertRoute::Arrange(char type)
{
    const bool zip = type == '3' || type == '5' || type == '9';
    const bool location = type == 'D' || type == 'H' || type == 'R';
    teRouteCode_->setVisible(zip);
    lblCode_->setVisible(zip);
    teRouteCode_->setMaxLength(type == '3' ? 3 : 5);
    lblRoute_->setVisible(type == '9');
    teCarrierRoute_->setVisible(type == '9');
    lkID_->setVisible(location);
    lkID_->clear();
    if (location) {
        char codeType = 0;
        int key = 0;
        // The key is read back out of the code text, so a row opened for editing finds its
        // location in the list again. If the key is not listed, findData gives -1 and no location
        // is selected.
        ReadDropCode(vxui::FromQt(teRouteCode_->text()), codeType, key);
        for (const TDropLocation& l : ReadDropLocations(data_.Database(), data_.ibtInserts, type))
            lkID_->addItem(vxui::ToQt(l.nameCombined), l.key);
        const int index = lkID_->findData(key);
        lkID_->setCurrentIndex(index);
    } else if (!zip && type != 0) {
        teRouteCode_->setText("All");
        teCarrierRoute_->clear();
    }
    lkID_->setEnabled(location && lkID_->count() > 0);
}

// Turns the chosen location into a coverage code and puts it in the hidden code field, so
// locations are checked and stored by the same path as typed ZIPs. The route is cleared because
// only type '9' has one.
void TPdgEditInsertRoute::lkIDClick()
{
    if (lkID_->currentIndex() < 0) return;
    teRouteCode_->setText(vxui::ToQt(CoverageCode(ChosenType(), lkID_->currentData().toInt())));
    teCarrierRoute_->clear();
    teRouteCodeChange();
    teCarrierRouteChange();
}

// Writes only when the text differs from the field, so merely opening the editor on an unchanged
// row does not mark it as changed. Nothing is written while the controls are being filled.
void TPdgEditInsertRoute::Store(const char* field, const std::string& text)
{
    if (filling_) return;
    if (TextOf(data_.fdsInsertRoutes, field) != text) StoreText(data_.fdsInsertRoutes, field, text);
}

void TPdgEditInsertRoute::teRouteCodeChange() { Store("ROUTE_CODE", vxui::FromQt(teRouteCode_->text())); }
void TPdgEditInsertRoute::teCarrierRouteChange() { Store("CARRT", vxui::FromQt(teCarrierRoute_->text())); }

// Checks the form of the code first and looks for duplicates only when that passes. An existing
// row with its old code and route skips the duplicate count, because the count would find the row
// itself. With report false the answer is given without a message box.
bool TPdgEditInsertRoute::ReadyToSave(bool report)
{
    const std::string code = vxui::FromQt(teRouteCode_->text()), route = vxui::FromQt(teCarrierRoute_->text());
    std::vector<std::string> reasons = CoverageProblems(ChosenType(), code, route);
    if (reasons.empty()) {
        const bool unchanged = data_.fdsInsertRoutes.State() != TVxDataSetState::dsInsert && code == oldCode_ &&
                               route == oldRoute_;
        const int insert = data_.fdsInsertRoutes.FieldByName("INSERT_ID").AsInteger();
        if (!unchanged && data_.CountCoverage(insert, code, route) > 0) reasons.push_back(DuplicateMessage);
    }
    if (!reasons.empty() && report) Refuse("this insert roriravidev coverage", reasons, this);
    return reasons.empty();
}

// Posts before accepting, so by the time the caller runs FormClose the row is no longer being
// edited and is not cancelled. A refused check leaves the dialog open with the row still pending.
bool TPdgEditInsertRoute::actOKExecute()
{
    if (!ReadyToSave(true)) return false;
    if (RowBeingEdited(data_.fdsInsertRoutes)) data_.fdsInsertRoutes.Post();
    accept();
    return true;
}

void TPdgEditInsertRoute::actCancelExecute() { reject(); }

// Drops whatever was not posted. Cancel and closing the window rely on this to undo the edits that
// were written into the row during typing, and to discard the row appended for an add.
void TPdgEditInsertRoute::FormClose()
{
    TPVxDialog::FormClose();
    if (RowBeingEdited(data_.fdsInsertRoutes)) data_.fdsInsertRoutes.Cancel();
}

// ---------------------------------------------------------------- sublist editor

TPdgEditSublist::TPdgEditSublist(TPdmInsertRoutes& data, QWidget* parent) : TPVxDialog(parent), data_(data)
{
    setObjectName("PdgEditSublist");
    auto* layout = new QFormLayout(this);
    layout->setContentsMargins(9, 9, 9, 32);  // the quick-help switch sits below
    lookup_ = new QComboBox(this);
    lookup_->setObjectName("lkSublist");
    layout->addRow("Sublist:", lookup_);
    auto* ok = new QPushButton("&OK", this);
    ok->setObjectName("btnOK");
    auto* cancel = new QPushButton("&Cancel", this);
    cancel->setObjectName("btnCancel");
    layout->addRow(ok, cancel);
    QObject::connect(ok, &QPushButton::clicked, this, [this] { actOKExecute(); });
    QObject::connect(cancel, &QPushButton::clicked, this, [this] { actCancelExecute(); });
    SetDesignSize(400, 120);
}

// Fills the sublist choice once and selects the one the row already names. As in the coverage
// editor, the row must be current or freshly appended beforehand.
void TPdgEditSublist::FormActivate()
{
    TPVxDialog::FormActivate();
    if (activated_) return;
    activated_ = true;
    TVxFBDataSet& rows = data_.fdsInsertSublists;
    setWindowTitle(rows.State() == TVxDataSetState::dsInsert ? "Add Insert Sublist Application"
                                                              : "Edit Insert Sublist Application");
    lookup_->clear();
    for (const auto& [id, name] : data_.Sublists()) lookup_->addItem(vxui::ToQt(name), id);
    const std::string code = TextOf(rows, "ROUTE_CODE");
    // The sublist id is the last three characters of a code of at least four: "S012" gives "012"
    // and so 12. A shorter code, such as the empty one of a new row, gives 0.
    const int current = code.size() >= 4 ? std::atoi(code.substr(code.size() - 3).c_str()) : 0;
    lookup_->setCurrentIndex(lookup_->findData(current));
    lookup_->setEnabled(lookup_->count() > 0);
}

// Unlike the coverage editor, nothing is stored while the user chooses; this check is also what
// writes the code into the row. An id of 0 stands for no choice.
bool TPdgEditSublist::ReadyToSave(bool report)
{
    std::vector<std::string> reasons;
    const int sublist = lookup_->currentIndex() < 0 ? 0 : lookup_->currentData().toInt();
    TVxFBDataSet& rows = data_.fdsInsertSublists;
    if (sublist == 0) {
        reasons.push_back("You did not choose a sublist.");
    } else {
        const std::string code = CoverageCode('S', sublist);
        // Keeping the row's present sublist leaves the row untouched. Otherwise the row must be in
        // edit or insert state before the field can be set.
        if (TextOf(rows, "ROUTE_CODE") != code) {
            if (!RowBeingEdited(rows)) rows.Edit();
            VxDataSetChanged(rows);
            rows.FieldByName("ROUTE_CODE").SetAsString(code);
            if (data_.CountCoverage(rows.FieldByName("INSERT_ID").AsInteger(), code, {}) > 0)
                reasons.push_back(DuplicateMessage);
        }
    }
    if (!reasons.empty() && report) Refuse("this insert sublist choice", reasons, this);
    return reasons.empty();
}

bool TPdgEditSublist::actOKExecute()
{
    if (!ReadyToSave(true)) return false;
    if (RowBeingEdited(data_.fdsInsertSublists)) data_.fdsInsertSublists.Post();
    accept();
    return true;
}

void TPdgEditSublist::actCancelExecute() { reject(); }

// Reverts a code that ReadyToSave wrote but that was never posted.
void TPdgEditSublist::FormClose()
{
    TPVxDialog::FormClose();
    if (RowBeingEdited(data_.fdsInsertSublists)) data_.fdsInsertSublists.Cancel();
}

// ---------------------------------------------------------------- insert dialog

TPdgInsertRoute::TPdgInsertRoute(TPdmInsertRoutes& data, QWidget* parent) : TPVxDialog(parent), data_(data)
{
    setObjectName("PdgInsertRoute");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 9, 9, 32);  // the quick-help switch sits below
    auto* details = new QGroupBox("Insert Details", this);
    auto* form = new QFormLayout(details);
    edName_ = new QLineEdit(details);
    edName_->setObjectName("edName");
    edName_->setMaxLength(15);
    edWeight_ = new QLineEdit(details);
    edWeight_->setObjectName("edWeight");
    // Six characters are just enough for the largest weight accepted, 9.9999, and for the four
    // decimals that FormShow displays.
    edWeight_->setMaxLength(6);
    lblWeightError_ = new QLabel(details);
    cbNewspaper_ = new QCheckBox("Newspaper Delivery Active", details);
    cbShopper_ = new QCheckBox("Shopper Delivery Active", details);
    form->addRow("Insert Name:", edName_);
    auto* weightRow = new QHBoxLayout;
    weightRow->addWidget(edWeight_);
    weightRow->addWidget(new QLabel("lbs.", details));
    weightRow->addWidget(lblWeightError_);
    form->addRow("Weight:", weightRow);
    form->addRow(cbNewspaper_);
    form->addRow(cbShopper_);
    layout->addWidget(details);
    pages_ = new QTabWidget(this);
    // Both grids select whole rows and refuse typing in the cells; changes go through the editors,
    // which apply the checks.
    auto grid = [this](const char* name, const QStringList& titles) {
        auto* table = new QTableWidget(0, titles.size(), pages_);
        table->setObjectName(name);
        table->setHorizontalHeaderLabels(titles);
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        return table;
    };
    auto* coveragePage = new QWidget(pages_);
    // The box is reached again through the layout's parentWidget, which is how it is added to the
    // page without a variable of its own.
    auto* coverageLayout = new QHBoxLayout(new QGroupBox("Roriravidev Coverage", coveragePage));
    (new QVBoxLayout(coveragePage))->addWidget(coverageLayout->parentWidget());
    grdCoverage_ = grid("grdCoverage", {"Coverage (ALL, 3/5 ZIP, Agents, Racks, HDR)", "Postal Route"});
    coverageLayout->addWidget(grdCoverage_);
    auto* coverageButtons = new QVBoxLayout;
    coverageLayout->addLayout(coverageButtons);
    AddButton(this, coverageButtons, buttons_, "actAddCoverage", "&Add...");
    AddButton(this, coverageButtons, buttons_, "actEditCoverage", "&Edit...");
    AddButton(this, coverageButtons, buttons_, "actRemoveCoverage", "&Remove...");
    pages_->addTab(coveragePage, "Roriravidev Coverage Area");
    auto* sublistPage = new QWidget(pages_);
    auto* sublistLayout = new QHBoxLayout(new QGroupBox("Sublists to apply this insert to", sublistPage));
    (new QVBoxLayout(sublistPage))->addWidget(sublistLayout->parentWidget());
    grdSublists_ = grid("grdSublists", {"Sublist", "Name"});
    sublistLayout->addWidget(grdSublists_);
    auto* sublistButtons = new QVBoxLayout;
    sublistLayout->addLayout(sublistButtons);
    AddButton(this, sublistButtons, buttons_, "actAddSublist", "&Add...");
    AddButton(this, sublistButtons, buttons_, "actEditSublist", "&Edit...");
    AddButton(this, sublistButtons, buttons_, "actRemoveSublist", "&Remove...");
    // The caption stays blank here because it carries the sublist count, which
    // UpdateSublistCaption fills in.
    pages_->addTab(sublistPage, "");
    layout->addWidget(pages_);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    AddButton(this, bottom, buttons_, "actOK", "&OK");
    AddButton(this, bottom, buttons_, "actCancel", "&Cancel");
    AddButton(this, bottom, buttons_, "actApply", "Appl&y");
    layout->addLayout(bottom);

    auto connect = [this](const char* name, void (TPdgInsertRoute::*handler)()) {
        QObject::connect(buttons_[name], &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    connect("actAddCoverage", &TPdgInsertRoute::actAddCoverageExecute);
    connect("actEditCoverage", &TPdgInsertRoute::actEditCoverageExecute);
    connect("actRemoveCoverage", &TPdgInsertRoute::actRemoveCoverageExecute);
    connect("actAddSublist", &TPdgInsertRoute::actAddSublistExecute);
    connect("actEditSublist", &TPdgInsertRoute::actEditSublistExecute);
    connect("actRemoveSublist", &TPdgInsertRoute::actRemoveSublistExecute);
    connect("actOK", &TPdgInsertRoute::actOKExecute);
    connect("actCancel", &TPdgInsertRoute::actCancelExecute);
    // Connected separately because actApplyExecute returns a bool and so does not fit the void
    // handler type of the helper above.
    QObject::connect(buttons_["actApply"], &QPushButton::clicked, this, [this] { actApplyExecute(); });
    QObject::connect(grdCoverage_, &QTableWidget::cellDoubleClicked, this, [this] { actEditCoverageExecute(); });
    QObject::connect(grdSublists_, &QTableWidget::cellDoubleClicked, this, [this] { actEditSublistExecute(); });
    // Moves the dataset along with the grid, since edit and remove act on the dataset's current
    // row. The key comes from the user data of column 0. Row -1, sent when the grid has no current
    // cell, is ignored.
    QObject::connect(grdCoverage_, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (!filling_ && row >= 0)
            data_.fdsInsertRoutes.Locate("INSERT_ROUTE_ID", TVxFBValue::FromInt(grdCoverage_->item(row, 0)->data(Qt::UserRole).toInt()));
    });
    QObject::connect(grdSublists_, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (!filling_ && row >= 0)
            data_.fdsInsertSublists.Locate("INSERT_ROUTE_ID", TVxFBValue::FromInt(grdSublists_->item(row, 0)->data(Qt::UserRole).toInt()));
    });
    QObject::connect(edName_, &QLineEdit::textEdited, this, [this] { NameChange(); });
    QObject::connect(edWeight_, &QLineEdit::textEdited, this, [this] { WeightChange(); });
    // The clicked signal is used because it comes from the user only; setChecked in FormShow must
    // not write to the row. The flags are stored as "T" or "F".
    for (auto [box, field] : {std::pair{cbNewspaper_, "NP_ACTIVE_FLAG"}, {cbShopper_, "SHOPPER_ACTIVE_FLAG"}})
        QObject::connect(box, &QCheckBox::clicked, this, [this, f = field](bool on) {
            TVxFBDataSet& rows = data_.fdsInserts;
            if (!RowBeingEdited(rows)) rows.Edit();
            VxDataSetChanged(rows);
            rows.FieldByName(f).SetAsString(on ? "T" : "F");
            EnableDisableControls();
        });
    events_.SetTransaction(&data_.ibtInserts);
    events_.OnChange = [this](TVxDataEvents&) { EnableDisableControls(); };
    SetDesignSize(620, 560);
}

QPushButton* TPdgInsertRoute::Button(const std::string& name) const
{
    auto found = buttons_.find(name);
    return found == buttons_.end() ? nullptr : found->second;
}

// Gives 0 when there is no current insert, so 0 must not be taken as a real key by callers.
int TPdgInsertRoute::InsertKey()
{
    TVxFBDataSet& rows = data_.fdsInserts;
    return rows.Active() && !rows.IsEmpty() ? rows.FieldByName("INSERT_ID").AsInteger() : 0;
}

// Selects the insert and, through SelectInsert, its detail rows. When the insert is not found, 0
// is passed on so that the previous insert does not stay selected.
bool TPdgInsertRoute::LocateInsert(int insert)
{
    const bool found = data_.fdsInserts.Locate("INSERT_ID", TVxFBValue::FromInt(insert));
    data_.SelectInsert(found ? insert : 0);
    return found;
}

// For such an insert EnableDisableControls locks the name, the coverage and the sublists, while
// the weight and the two delivery flags stay open to change.
bool TPdgInsertRoute::SmartSample() { return TextOf(data_.fdsInserts, "SMART_SAMPLE") == "T"; }

// Closing the query may raise EAbort, which here is an answer from the user and not an error, so
// it must not leave the operation that called this.
void TPdgInsertRoute::CloseController()
{
    try {
        events_.CloseQuery();
    } catch (const EAbort&) {
        // The user kept the changes pending; nothing more is closed.
    }
}

// -- operations of the Inserts tab

int TPdgInsertRoute::AddInsert()
{
    events_.Open();
    TVxFBDataSet& rows = data_.fdsInserts;
    rows.Append();
    VxDataSetChanged(rows);
    rows.FieldByName("NP_ACTIVE_FLAG").SetAsString(Settings.newspaper ? "T" : "F");
    rows.FieldByName("SHOPPER_ACTIVE_FLAG").SetAsString(Settings.shopper ? "T" : "F");
    rows.FieldByName("WEIGHT").SetAsDouble(0);
    // The refresh has to come before InsertKey so that values the database supplied can be read.
    rows.Post();  // pending, and read back with the column defaults
    rows.Refresh();
    const int key = InsertKey();
    LocateInsert(key);
    adding_ = true;
    FormShow();
    const bool ok = ShowDialog(*this);
    CloseController();
    return ok ? key : 0;
}

// Returns whether the dialog was accepted. The order matters: the insert is located before
// FormShow, which reads the controls from the current row.
bool TPdgInsertRoute::EditInsert(int insert)
{
    events_.Open();
    LocateInsert(insert);
    adding_ = false;
    FormShow();
    const bool ok = ShowDialog(*this);
    CloseController();
    return ok;
}

// Returns -1 when the user declines, otherwise the key of the insert that is current after the
// deletion, for the caller to select. It is 0 when no insert is left or the given one was not
// found.
int TPdgInsertRoute::RemoveInsert(int insert)
{
    if (!Ask("Are you sure you want to remove this insert record?", this)) return -1;
    events_.Open();
    int current = 0;
    if (LocateInsert(insert)) {
        data_.fdsInserts.Delete();  // its coverage goes with it (list database rule)
        current = InsertKey();
    }
    events_.Apply();
    CloseController();
    return current;
}

// A flag that is null or anything but "T" counts as off and is switched to "T". The change is
// applied immediately, without the dialog.
void TPdgInsertRoute::ToggleFlag(int insert, const char* flag)
{
    events_.Open();
    if (LocateInsert(insert)) {
        TVxFBDataSet& rows = data_.fdsInserts;
        const bool on = TextOf(rows, flag) == "T";
        rows.Edit();
        VxDataSetChanged(rows);
        rows.FieldByName(flag).SetAsString(on ? "F" : "T");
        rows.Post();
        events_.Apply();
    }
    CloseController();
}

void TPdgInsertRoute::ToggleNewspaperActive(int insert) { ToggleFlag(insert, "NP_ACTIVE_FLAG"); }
void TPdgInsertRoute::ToggleShopperActive(int insert) { ToggleFlag(insert, "SHOPPER_ACTIVE_FLAG"); }

// Walks the inserts once, clears the flag where it is "T" and returns one line of report per
// insert; declining gives an empty list. The blank argument only sets the spacing: insert 7 named
// Flyer reads "Insert 7 (Flyer) has been deactivated." with it and "Insert 7(Flyer) has been
// deactivated." without.
std::vector<std::string> TPdgInsertRoute::DeactivateAll(const char* flag, const char* question, const char* task,
                                                        bool blank)
{
    std::vector<std::string> lines;
    if (!Ask(question, this)) return lines;
    events_.Open();
    TVxFBDataSet& rows = data_.fdsInserts;
    const auto progress = NewStatusProgress();
    progress->SetTask(task);
    progress->SetMax(rows.RecordCount());
    progress->Show();
    for (rows.First(); !rows.Eof(); rows.Next()) {
        std::string line = "Insert " + TextOf(rows, "INSERT_ID") + (blank ? " (" : "(") +
                           vxui::FromQt(vxui::ToQt(TextOf(rows, "NAME")).trimmed()) + ")";
        if (TextOf(rows, flag) != "T") {
            line += " was already inactive.";
        } else {
            rows.Edit();
            VxDataSetChanged(rows);
            rows.FieldByName(flag).SetAsString("F");
            rows.Post();
            line += " has been deactivated.";
        }
        progress->AddProgress(line);
        lines.push_back(line);
    }
    // Applied once after the loop, so the cleared flags go through as one change and not insert by
    // insert.
    events_.Apply();
    progress->Hide();
    CloseController();
    return lines;
}

std::vector<std::string> TPdgInsertRoute::DeactivateAllNewspaperInserts()
{
    return DeactivateAll("NP_ACTIVE_FLAG", "Are you sure you want to deactivate all Newpaper inserts? ",
                         "Deactivating all Newspaper inserts.", true);
}

std::vector<std::string> TPdgInsertRoute::DeactivateAllShopperInserts()
{
    return DeactivateAll("SHOPPER_ACTIVE_FLAG", "Are you sure you want to deactivate all Shopper inserts? ",
                         "Deactivating all Shopper inserts.", false);
}

// -- the dialog

void TPdgInsertRoute::showEvent(QShowEvent* event)
{
    TPVxDialog::showEvent(event);
    EnableDisableControls();
}

// Copies the current insert into the controls. AddInsert and EditInsert call it before showing the
// dialog, after setting adding_, which decides the title and the first field to get the focus.
void TPdgInsertRoute::FormShow()
{
    setWindowTitle(adding_ ? "Add Insert" : "Edit Insert");
    filling_ = true;
    TVxFBDataSet& rows = data_.fdsInserts;
    edName_->setText(vxui::ToQt(TextOf(rows, "NAME")));
    const std::string weight = TextOf(rows, "WEIGHT");
    edWeight_->setText(QString::number(weight.empty() ? 0.0 : std::atof(weight.c_str()), 'f', 4));
    cbNewspaper_->setChecked(TextOf(rows, "NP_ACTIVE_FLAG") == "T");
    cbShopper_->setChecked(TextOf(rows, "SHOPPER_ACTIVE_FLAG") == "T");
    filling_ = false;
    // The grids are filled before the coverage flag and the sublist caption, and the controls are
    // refreshed last, because they depend on the row counts and on filling_ being false again.
    FillGrids();
    UpdateAllCoverageFlag();
    UpdateSublistCaption();
    pages_->setCurrentIndex(0);
    if (adding_)
        edName_->setFocus();
    else
        grdCoverage_->setFocus();
    EnableDisableControls();
}

// Rebuilds both grids from their datasets and returns to the row that was current. Walking the
// rows moves the dataset's cursor and changes the grid's current cell, so filling_ keeps the cell
// handlers from moving the cursor in the middle of the walk.
void TPdgInsertRoute::FillGrids()
{
    filling_ = true;
    auto fill = [](QTableWidget* grid, TVxFBDataSet& rows, const char* second) {
        // The key is remembered before the walk. If it does not turn up again, the selection falls
        // to the first row.
        const int key = rows.Active() && !rows.IsEmpty() ? rows.FieldByName("INSERT_ROUTE_ID").AsInteger() : 0;
        grid->setRowCount(0);
        int current = 0;
        if (rows.Active())
            for (rows.First(); !rows.Eof(); rows.Next()) {
                const int row = grid->rowCount();
                const int rowKey = rows.FieldByName("INSERT_ROUTE_ID").AsInteger();
                if (rowKey == key) current = row;
                grid->insertRow(row);
                auto* code = new QTableWidgetItem(vxui::ToQt(TextOf(rows, "ROUTE_CODE")));
                code->setData(Qt::UserRole, rowKey);
                grid->setItem(row, 0, code);
                grid->setItem(row, 1, new QTableWidgetItem(vxui::ToQt(TextOf(rows, second))));
            }
        if (grid->rowCount() > 0) {
            grid->setCurrentCell(current, 0);
            // After the walk the dataset stands past its last row, and the cell handler is
            // switched off by filling_, so the cursor has to be put back on the selected row here.
            rows.Locate("INSERT_ROUTE_ID", TVxFBValue::FromInt(grid->item(current, 0)->data(Qt::UserRole).toInt()));
        }
    };
    fill(grdCoverage_, data_.fdsInsertRoutes, "CARRT");
    fill(grdSublists_, data_.fdsInsertSublists, "NAME");
    filling_ = false;
}

// Looks at the first row only, so the result depends on a row with the code "All" sorting ahead of
// the others. The cursor is restored afterwards. A row being edited is left alone, because moving
// to the first row would take the cursor off it; the flag is then false.
void TPdgInsertRoute::UpdateAllCoverageFlag()
{
    TVxFBDataSet& rows = data_.fdsInsertRoutes;
    allCoverage_ = false;
    if (!rows.Active() || rows.IsEmpty() || RowBeingEdited(rows)) return;
    const int current = rows.FieldByName("INSERT_ROUTE_ID").AsInteger();
    rows.First();
    allCoverage_ = TextOf(rows, "ROUTE_CODE") == "All";
    rows.Locate("INSERT_ROUTE_ID", TVxFBValue::FromInt(current));
}

void TPdgInsertRoute::UpdateSublistCaption()
{
    TVxFBDataSet& rows = data_.fdsInsertSublists;
    const int count = rows.Active() && !RowBeingEdited(rows) ? rows.RecordCount() : 0;
    pages_->setTabText(1, vxui::ToQt(SublistCaption(count)));
}

// Compares in ten-thousandths of a pound, which avoids trouble with fractions: 9.9999 becomes
// 99999 and passes, while 10 becomes 100000 and is refused. Text that is not a number, empty text
// included, is not valid. The reason is shown beside the field as a side effect.
bool TPdgInsertRoute::WeightValid()
{
    bool number = false;
    const double weight = edWeight_->text().trimmed().toDouble(&number);
    std::string problem;
    if (!number)
        problem = "Insert weight must not be negative.";
    else if (std::round(weight * 10000) < 0)
        problem = "Insert weight must not be negative.";
    else if (std::round(weight * 10000) > 99999)
        problem = "Insert weight must be under 10 pounds.";
    lblWeightError_->setText(vxui::ToQt(problem));
    return problem.empty();
}

// Derives the state of the buttons and fields from the datasets, the settings and the current
// input, so it must run after anything that changes one of these. It does nothing during filling,
// when grids and fields do not yet agree.
void TPdgInsertRoute::EnableDisableControls()
{
    if (filling_) return;
    const int coverage = data_.fdsInsertRoutes.Active() ? data_.fdsInsertRoutes.RecordCount() : 0;
    const int sublists = data_.fdsInsertSublists.Active() ? data_.fdsInsertSublists.RecordCount() : 0;
    // Saving needs a name, a valid weight and at least one coverage row. This result is also used
    // by done(), which discards the changes of a cancelled insert that does not meet it.
    const bool ok = events_.IsOpen() && !edName_->text().trimmed().isEmpty() && WeightValid() && coverage > 0;
    buttons_["actOK"]->setEnabled(ok);
    buttons_["actApply"]->setEnabled(ok && events_.Modified());
    cbNewspaper_->setEnabled(Settings.newspaper);
    cbShopper_->setEnabled(Settings.shopper);
    const bool mayChange = !SmartSample();
    edName_->setReadOnly(!mayChange);
    // At 1000 rows one more can still be added; at 1001 the button goes off.
    buttons_["actAddCoverage"]->setEnabled(mayChange && coverage <= 1000);
    buttons_["actAddSublist"]->setEnabled(mayChange && coverage <= 1000);
    buttons_["actEditCoverage"]->setEnabled(mayChange && coverage > 0);
    buttons_["actEditSublist"]->setEnabled(mayChange && sublists > 0);
    // Removal needs two rows, so the last coverage row cannot be taken away and the insert keeps
    // the one it must have.
    buttons_["actRemoveCoverage"]->setEnabled(mayChange && coverage >= 2);
    buttons_["actRemoveSublist"]->setEnabled(mayChange && sublists > 0);
    QPalette palette = grdCoverage_->palette();
    // The yellow background points to the missing coverage, which blocks OK and Apply.
    palette.setColor(QPalette::Base, coverage == 0 ? QColor(255, 255, 192) : QColor(Qt::white));
    grdCoverage_->setPalette(palette);
}

// The name is stored as typed, spaces included; PostInsertRow trims it when the row is posted.
void TPdgInsertRoute::NameChange()
{
    StoreText(data_.fdsInserts, "NAME", vxui::FromQt(edName_->text()));
    EnableDisableControls();
}

// Invalid text does not reach the row, which keeps the last valid weight. Valid input is rounded
// to four decimals: .12346 becomes 1235 ten-thousandths and is stored as 0.1235.
void TPdgInsertRoute::WeightChange()
{
    if (WeightValid()) {
        TVxFBDataSet& rows = data_.fdsInserts;
        if (!RowBeingEdited(rows)) rows.Edit();
        VxDataSetChanged(rows);
        rows.FieldByName("WEIGHT").SetAsDouble(std::round(edWeight_->text().trimmed().toDouble() * 10000) / 10000);
    }
    EnableDisableControls();
}

// Ends editing of the insert row so that detail rows can be attached to it or the changes applied.
// The key is taken first and located again afterwards, so the same insert stays current whatever
// the post does to the cursor.
void TPdgInsertRoute::PostInsertRow()
{
    TVxFBDataSet& rows = data_.fdsInserts;
    const int key = InsertKey();
    if (RowBeingEdited(rows)) {
        TrimStringFields(rows);
        rows.Post();
    }
    rows.Locate("INSERT_ID", TVxFBValue::FromInt(key));
}

void TPdgInsertRoute::actAddCoverageExecute()
{
    // The flag is worked out afresh, because coverage for everything leaves no room for another
    // row and the add is refused.
    UpdateAllCoverageFlag();
    if (allCoverage_) {
        vxui::MessageDlg(AllCoverageMessage, vxui::MsgDlgType::mtError, vxui::mbOK, this);
        return;
    }
    // The insert row has to be posted before the new coverage row takes its INSERT_ID.
    PostInsertRow();
    TVxFBDataSet& rows = data_.fdsInsertRoutes;
    rows.Append();
    VxDataSetChanged(rows);
    rows.FieldByName("INSERT_ID").SetAsInteger(InsertKey());
    TPdgEditInsertRoute editor(data_, false, false, this);
    // Called before the dialog is shown, so the controls are loaded even when ShowCoverage does
    // not run a real window; later activations skip the loading.
    editor.FormActivate();
    const bool ok = ShowCoverage(editor);
    editor.FormClose();
    // A confirmed coverage row is kept at once.
    if (ok) data_.ibtInserts.CommitRetaining();
    FillGrids();
    UpdateAllCoverageFlag();
    EnableDisableControls();
}

// Also reached by a double click in the grid, which does not pass through the button, so the
// button's state is tested here. The grid's row 0 counts as the first row for the editor's choice
// of types.
void TPdgInsertRoute::actEditCoverageExecute()
{
    TVxFBDataSet& rows = data_.fdsInsertRoutes;
    if (!buttons_["actEditCoverage"]->isEnabled() || !rows.Active() || rows.IsEmpty()) return;
    TPdgEditInsertRoute editor(data_, grdCoverage_->currentRow() == 0, allCoverage_, this);
    editor.FormActivate();
    ShowCoverage(editor);
    editor.FormClose();
    FillGrids();
    UpdateAllCoverageFlag();
    EnableDisableControls();
}

void TPdgInsertRoute::actRemoveCoverageExecute()
{
    TVxFBDataSet& rows = data_.fdsInsertRoutes;
    if (!buttons_["actRemoveCoverage"]->isEnabled() || rows.IsEmpty()) return;
    if (Ask("Are you sure you want to remove this roriravidev coverage record?", this)) rows.Delete();
    FillGrids();
    UpdateAllCoverageFlag();
    EnableDisableControls();
}

// Posts the insert row first, as for coverage, then appends a row that the editor either posts or
// cancels.
void TPdgInsertRoute::actAddSublistExecute()
{
    if (!buttons_["actAddSublist"]->isEnabled()) return;
    PostInsertRow();
    TVxFBDataSet& rows = data_.fdsInsertSublists;
    rows.Append();
    VxDataSetChanged(rows);
    rows.FieldByName("INSERT_ID").SetAsInteger(InsertKey());
    TPdgEditSublist editor(data_, this);
    editor.FormActivate();
    ShowSublist(editor);
    editor.FormClose();
    rows.CloseOpen();  // the sublist's name comes with the reading
    FillGrids();
    UpdateSublistCaption();
    EnableDisableControls();
}

void TPdgInsertRoute::actEditSublistExecute()
{
    TVxFBDataSet& rows = data_.fdsInsertSublists;
    if (!buttons_["actEditSublist"]->isEnabled() || rows.IsEmpty()) return;
    TPdgEditSublist editor(data_, this);
    editor.FormActivate();
    ShowSublist(editor);
    editor.FormClose();
    // Read again for the same reason as after adding: the name column has to follow the newly
    // chosen sublist.
    rows.CloseOpen();
    FillGrids();
    EnableDisableControls();
}

void TPdgInsertRoute::actRemoveSublistExecute()
{
    TVxFBDataSet& rows = data_.fdsInsertSublists;
    if (!buttons_["actRemoveSublist"]->isEnabled() || rows.IsEmpty()) return;
    if (Ask("Are you sure you want to remove this sublist record?", this)) rows.Delete();
    FillGrids();
    UpdateSublistCaption();
    EnableDisableControls();
}

// Repeats the name and coverage conditions in words, so the user learns what is missing. The
// weight is not covered here; it is judged by WeightValid, which controls the buttons.
bool TPdgInsertRoute::CheckInsert(bool report)
{
    std::vector<std::string> reasons;
    if (edName_->text().trimmed().isEmpty()) reasons.push_back("You must name the insert.");
    if (!data_.fdsInsertRoutes.Active() || data_.fdsInsertRoutes.IsEmpty())
        reasons.push_back("You must define the roriravidev coverage for this insert.");
    if (!reasons.empty() && report) Refuse("this insert", reasons, this);
    return reasons.empty();
}

// Saves without closing. The insert row is posted before Apply, and since applying may lose the
// position, the insert is located by its key and the grids are filled again. False means that the
// check or Apply failed.
bool TPdgInsertRoute::actApplyExecute()
{
    if (!CheckInsert(true)) return false;
    const int key = InsertKey();
    PostInsertRow();
    if (!events_.Apply()) return false;
    LocateInsert(key);
    FillGrids();
    EnableDisableControls();
    return true;
}

// Closes only when nothing is left unsaved; if Apply fails or changes remain, the dialog stays
// open with the user's input.
void TPdgInsertRoute::actOKExecute()
{
    if (!buttons_["actOK"]->isEnabled() || !actApplyExecute() || events_.Modified()) return;
    accept();
}

void TPdgInsertRoute::actCancelExecute() { reject(); }

// Both accept() and reject() end up here. Cancelling while OK is disabled discards the pending
// changes now, before the caller's CloseController runs. If OK is enabled they stay pending, and
// CloseController settles them.
void TPdgInsertRoute::done(int result)
{
    // An insert that cannot be saved is not offered for saving.
    if (result != QDialog::Accepted && !buttons_["actOK"]->isEnabled()) events_.Cancel();
    TPVxDialog::done(result);
}
