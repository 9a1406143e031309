/*
 * Shows and edits one rack, dealer, route or contractor in a dialog laid out from its
 * TCarrierKind. Adding and editing open the datasets through OpenFor, fill the controls in
 * Prepare, show the dialog and end in CloseController. Typed texts pass through source_ into the
 * fdsCarrier row, while combos and check boxes write to that row themselves; events_ then saves it
 * in ibtEdit's transaction. The flags ready_, initializing_ and checking_ keep change handlers
 * quiet while the code itself fills the controls. Abandon ends all this early, and CloseController
 * and closeEvent leave the data alone afterwards.
 */
#include "listconfig/carriers/TPdgEditCarrier.h"

#include "foundation/config/utConfig.h"
#include "foundation/data/TVxDataSource.h"
#include "foundation/data/VxFBDataSource.h"
#include "foundation/forms/TPVxDBPhoneEdit.h"
#include "foundation/forms/TPVxDBStateEdit.h"
#include "foundation/forms/TPVxDBTextEdit.h"
#include "foundation/forms/TPVxDBZIPEdit.h"
#include "foundation/forms/VxFormHelpers.h"
#include "foundation/forms/VxRequiredEdit.h"
#include "foundation/system/EAbort.h"
#include "foundation/text/VxStrUtil.h"
#include "listconfig/carriers/CarrierRules.h"
#include "listconfig/carriers/TPdmEditCarrier.h"
#include "listconfig/carriers/TPfrCarrierIssue.h"
#include "platform/fb/TVxFBValue.h"
#include "platform/ui/Forms.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"
#include "session/list/TPdmList.h"
#include "session/list/TPdmProgram.h"
#include "session/list/VxMainConfig.h"
#include "subscribers/record/VxCassFields.h"
#include "subscribers/subscription/TPfrNotes.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// CheckCASS watches these fields for changes. RememberAddress stores their texts in this order, so
// two snapshots can be compared as whole lists.
const char* const kAddressFields[] = {"ADDR1", "ADDR2", "CITY", "STATE", "ZIP"};
// The fields that eventsBeforeApply empties for a company. NAME_PREFIX is not among them and keeps
// its value.
const char* const kPersonFields[] = {"NAME_FIRST", "NAME_LAST", "NAME_SUFFIX"};

// A closed dataset, one without rows and a null field all give an empty text, so callers can use
// this before anything is open.
std::string TextOf(TVxFBDataSet& ds, const char* field)
{
    if (!ds.Active() || ds.IsEmpty()) return {};
    auto value = ds.FieldByName(field);
    return value.IsNull() ? std::string() : value.AsString();
}

std::string PageCaption(const QTabWidget* pages, int index)
{
    return Trim(vxui::FromQt(pages->tabText(index)));
}

void Warn(const std::string& text, QWidget* owner)
{
    vxui::MessageDlg(text, vxui::MsgDlgType::mtWarning, vxui::mbOK, owner);
}

// A read-only grid of rows, one column per field, dates "mm/dd/yyyy".
void FillGrid(QTableWidget* grid, TVxFBDataSet& rows, const std::vector<TGridColumn>& columns)
{
    // The old rows go first, so a closed dataset leaves an empty grid and not the history of the
    // carrier shown before.
    grid->setRowCount(0);
    if (!rows.Active()) return;
    for (rows.First(); !rows.Eof(); rows.Next()) {
        const int row = grid->rowCount();
        grid->insertRow(row);
        for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
            auto field = rows.FieldByName(columns[c].field);
            std::string text;
            // A column counts as a date when its name contains DATE, as CLOSE_ISSUE_DATE and
            // UNKNOWN_DATE do. A history column added later with DATE in its name must therefore
            // hold a date.
            if (!field.IsNull())
                text = field.Column().Name.find("DATE") != std::string::npos ? DateToStrUS(field.AsDateTime())
                                                                             : field.AsString();
            grid->setItem(row, c, new QTableWidgetItem(vxui::ToQt(text)));
        }
    }
    // The loop leaves the dataset past its last row, so the cursor is put back on the first.
    rows.First();
}

QTableWidget* MakeGrid(QWidget* parent, const char* name, const std::vector<TGridColumn>& columns)
{
    auto* grid = new QTableWidget(0, static_cast<int>(columns.size()), parent);
    grid->setObjectName(name);
    QStringList titles;
    for (const TGridColumn& column : columns) titles << column.title;
    grid->setHorizontalHeaderLabels(titles);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    return grid;
}

}  // namespace

TCarrierSettings ReadCarrierSettings()
{
    TCarrierSettings settings;
    // The shopper switch governs the dealer's shopper fields and history grid, the decimals its
    // money fields, and the newspaper type the page on which a new route opens.
    settings.shopperEnabled = GetConfigBool("List.Shopper.Enabled");
    settings.dealerDecimals = GetConfigInt("List.Dealer.Edit.DecimalPlaces");
    settings.newspaperType = GetConfigInt("List.Newspaper.Type");
    return settings;
}

// source_ is made before the body runs because BuildRecord and BuildPages attach their edits to
// it. The callbacks of events_ are set after the buttons exist, since OnChange looks up actApply
// in controls_.
TPdgEditCarrier::TPdgEditCarrier(TPdmEditCarrier& data, const TCarrierSettings& settings, QWidget* parent)
    : TPVxDialog(parent), data_(data), kind_(data.Kind()), settings_(settings),
      source_(std::make_unique<TVxFBDataSource>(data.fdsCarrier))
{
    // Indexed by the enum value, so the names must stay in the order of TCarrierType.
    const char* names[] = {"PdgEditRack", "PdgEditAgent", "PdgEditDR", "PdgEditContractor"};
    setObjectName(names[static_cast<int>(kind_.type)]);
    setWindowTitle(vxui::ToQt(kind_.EditCaption()));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 9, 9, 32);  // the quick-help switch sits below
    gbAddress_ = new QGroupBox(kind_.groupCaption, this);
    gbAddress_->setObjectName("gbAddress");
    BuildRecord(gbAddress_);
    layout->addWidget(gbAddress_);
    pages_ = new QTabWidget(this);
    pages_->setObjectName("PageControl1");
    BuildPages();
    layout->addWidget(pages_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    const std::pair<const char*, const char*> actions[] = {
        {"actOK", "&OK"}, {"actCancel", "&Cancel"}, {"actApply", "Appl&y"}};
    for (auto [name, text] : actions) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(name);
        // Qt makes push buttons in a dialog auto-default, so Enter in an edit could press one of
        // them; this turns that off.
        button->setAutoDefault(false);
        buttons->addWidget(button);
        controls_[name] = button;
    }
    layout->addLayout(buttons);
    QObject::connect(static_cast<QPushButton*>(controls_["actOK"]), &QPushButton::clicked, this,
                     [this] { actOKExecute(); });
    QObject::connect(static_cast<QPushButton*>(controls_["actCancel"]), &QPushButton::clicked, this,
                     [this] { actCancelExecute(); });
    QObject::connect(static_cast<QPushButton*>(controls_["actApply"]), &QPushButton::clicked, this,
                     [this] { actApplyExecute(); });
    // Connected after BuildPages, because adding the first tab already emits currentChanged.
    QObject::connect(pages_, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
    events_.SetTransaction(&data_.ibtEdit);
    events_.OnChange = [this](TVxDataEvents& e) { controls_["actApply"]->setEnabled(e.Modified()); };
    events_.BeforeApply = [this](TVxDataEvents&) { eventsBeforeApply(); };
    controls_["actApply"]->setEnabled(false);
    SetDesignSize(560, 620);
}

TPdgEditCarrier::~TPdgEditCarrier()
{
    // The edits are child widgets and are destroyed by the base class, after the member source_ is
    // gone. They are detached here so that none is left pointing at it.
    for (auto& [field, edit] : edits_) edit->SetDataSource(nullptr);
    if (notes_) notes_->ClearDataSource();
}

// Ties one edit to one field and registers it twice: by object name in controls_ and by field name
// in edits_. A field may have one edit only, as a second would replace the first in edits_ and the
// destructor would not detach the first. A null `edit` makes a plain text edit, and a length of 0
// leaves its maximum length alone.
VxDataAwareEdit* TPdgEditCarrier::AddField(QWidget* parent, const char* name, const char* field,
                                           VxDataAwareEdit* edit, int length)
{
    if (!edit) edit = new TPVxDBTextEdit(parent);
    edit->setParent(parent);
    edit->setObjectName(name);
    if (length > 0) edit->setMaxLength(length);
    edit->SetDataField(field);
    edit->SetDataSource(source_.get());
    edits_[field] = edit;
    controls_[name] = edit;
    return edit;
}

void TPdgEditCarrier::BuildRecord(QGroupBox* box)
{
    record_ = new QWidget(box);
    record_->setObjectName(QString("fr") + kind_.noun + "1");
    auto* outer = new QVBoxLayout(box);
    outer->addWidget(record_);
    auto* grid = new QGridLayout(record_);
    auto label = [&](const char* text, int row, int column) {
        auto* l = new QLabel(text, record_);
        grid->addWidget(l, row, column);
        return l;
    };
    // This assigns OnChange and so replaces any earlier handler; code that adds a second reaction
    // has to call the first one itself, as the address loop below does.
    auto highlighted = [this](VxDataAwareEdit* edit) {
        edit->OnChange = [edit] { HighlightRequiredEdit(edit); };
    };
    if (kind_.hasName) {
        label("Name:", 0, 0);
        label("Type:", 0, 1);
        cbNameType_ = new QComboBox(record_);
        cbNameType_->setObjectName("cbNameType");
        controls_["cbNameType"] = cbNameType_;
        grid->addWidget(cbNameType_, 0, 2);
        // `activated` comes from a choice by the user and not from setCurrentIndex, so showing a
        // row writes nothing back. The type is written first because NameTypeChange reads it from
        // the row.
        QObject::connect(cbNameType_, &QComboBox::activated, this, [this] {
            WriteCombo(cbNameType_, "NAME_TYPE_ID");
            NameTypeChange();
        });
        const std::tuple<const char*, const char*, const char*, int> names[] = {
            {"Prefix", "teNamePrefix", "NAME_PREFIX", 20},  {"First Name", "teNameFirst", "NAME_FIRST", 20},
            {"Last Name", "teNameLast", "NAME_LAST", 20},   {"Suffix", "teNameSuffix", "NAME_SUFFIX", 20},
            {"Company Name", "teNameCompany", "NAME_COMPANY", 30}};
        int column = 0;
        for (auto [caption, name, field, length] : names) {
            auto* l = label(caption, 1, column);
            // Adding 2 skips the "te" of the edit's name: teNameFirst gives lblNameFirst, the key
            // under which NameTypeChange finds the label.
            l->setObjectName(QString("lbl") + (name + 2));
            controls_[std::string("lbl") + (name + 2)] = l;
            VxDataAwareEdit* edit = AddField(record_, name, field, nullptr, length);
            grid->addWidget(edit, 2, column);
            if (std::string(field) != "NAME_PREFIX" && std::string(field) != "NAME_SUFFIX") highlighted(edit);
            // Prefix to Suffix take columns 0 to 3, then Company Name goes back to column 1, on
            // top of First Name. NameTypeChange shows just one of the two at a time.
            column = std::string(field) == "NAME_SUFFIX" ? 1 : column + 1;
        }
        label("Address 1:", 3, 0);
        grid->addWidget(AddField(record_, "teAddr1", "ADDR1", nullptr, 30), 3, 1, 1, 3);
        label("Address 2:", 4, 0);
        grid->addWidget(AddField(record_, "teAddr2", "ADDR2", nullptr, 30), 4, 1, 1, 3);
        label("City:", 5, 0);
        grid->addWidget(AddField(record_, "teCity", "CITY", nullptr, 20), 5, 1);
        label("ST:", 5, 2);
        grid->addWidget(AddField(record_, "teState", "STATE", new TPVxDBStateEdit(record_), 0), 5, 3);
        label("ZIP:", 6, 0);
        grid->addWidget(AddField(record_, "teZip", "ZIP", new TPVxDBZIPEdit(record_), 0), 6, 1);
        label("Phone:", 6, 2);
        grid->addWidget(AddField(record_, "tePhone", "PHONE", new TPVxDBPhoneEdit(record_), 0), 6, 3);
        highlighted(edits_["ADDR1"]);
        highlighted(edits_["CITY"]);
        // For a dealer, a changed address does not run CheckCASS.
        if (kind_.type != TCarrierType::Dealer)
            for (const char* field : kAddressFields) {
                VxDataAwareEdit* edit = edits_[field];
                // The handler set so far is kept and called first, so ADDR1 and CITY keep their
                // highlighting. It may be empty for the other fields.
                auto before = edit->OnChange;
                edit->OnChange = [this, before] {
                    if (before) before();
                    CheckCASS();
                };
            }
    } else {
        label("Name:", 0, 0);
        highlighted(AddField(record_, "teName", "NAME", nullptr, 30));
        grid->addWidget(edits_["NAME"], 0, 1);
        label("ID:", 0, 2);
        auto* id = AddField(record_, "teID", "DELIVERY_ROUTE_ID", nullptr, 3);
        // The number is the key of the row, given by AddCarrier and used by Locate to find the row
        // again, so it is shown but cannot be typed over.
        static_cast<TPVxDBTextEdit*>(id)->SetReadOnly(true);
        id->setFocusPolicy(Qt::NoFocus);
        grid->addWidget(id, 0, 3);
        label("Contractor:", 1, 0);
        lkupContractor_ = new QComboBox(record_);
        lkupContractor_->setObjectName("lkupContractor");
        lkupContractor_->setFocusPolicy(Qt::ClickFocus);
        controls_["lkupContractor"] = lkupContractor_;
        grid->addWidget(lkupContractor_, 1, 1, 1, 3);
        QObject::connect(lkupContractor_, &QComboBox::activated, this,
                         [this] { WriteCombo(lkupContractor_, "CONTRACTOR_ID"); });
    }
    // The common fields start below whichever layout was built: at row 7 under the name and
    // address, at row 2 under the route's fields.
    const int row = grid->rowCount();
    label(kind_.type == TCarrierType::Rack ? "Drop Loc.:" : "Drop Off:", row, 0);
    VxDataAwareEdit* drop = AddField(record_, "teDropLoc", "DROP_LOCATION", nullptr, 30);
    grid->addWidget(drop, row, 1, 1, 3);
    // The contractor is the one kind whose drop location is not highlighted as a required field.
    if (kind_.type != TCarrierType::Contractor) highlighted(drop);
    int next = row + 1;
    if (kind_.type == TCarrierType::Dealer) {
        label("Bill Set:", next, 0);
        auto* bill = static_cast<TPVxDBTextEdit*>(AddField(record_, "teBillSet", "BILL_SET", nullptr, 1));
        bill->SetTextType({TVxTextType::Digit});
        bill->DefaultValue = "1";
        grid->addWidget(bill, next++, 1);
    }
    // `next` is captured by reference and not moved here, so both flags share a row and the
    // increment after them steps past it once. `field` is kept as a pointer by the click handler,
    // so it has to be a string literal or live as long as the dialog.
    auto flag = [&](const char* name, const char* text, const char* field, int column) {
        auto* box = new QCheckBox(text, record_);
        box->setObjectName(name);
        controls_[name] = box;
        grid->addWidget(box, next, column);
        // `clicked` is not emitted by setChecked, so Initialize can show the flag without writing
        // it. Edit comes first because the row must be in edit mode before a field is set.
        QObject::connect(box, &QCheckBox::clicked, this, [this, box, field] {
            source_->Edit();
            data_.fdsCarrier.FieldByName(field).SetAsString(box->isChecked() ? "T" : "F");
            VxDataSetChanged(data_.fdsCarrier);
        });
        return box;
    };
    if (kind_.hasActive) cbActive_ = flag("cbActive", "Active:", "ACTIVE_FLAG", 0);
    if (kind_.hasNIE) cbNIE_ = flag("cbNIE", "NIE:", "NIE", 1);
    if (kind_.hasActive || kind_.hasNIE) ++next;
    if (kind_.hasZone) {
        label("Audit Code:", next, 0);
        lkZone_ = new QComboBox(record_);
        lkZone_->setObjectName("lkZone");
        controls_["lkZone"] = lkZone_;
        grid->addWidget(lkZone_, next, 1);
        QObject::connect(lkZone_, &QComboBox::activated, this, [this] { WriteCombo(lkZone_, "ABC_ZONE_CODE"); });
        if (kind_.hasCategory) {
            lkCategory_ = new QComboBox(record_);
            lkCategory_->setObjectName("lkCategory");
            controls_["lkCategory"] = lkCategory_;
            grid->addWidget(lkCategory_, next, 2, 1, 2);
            QObject::connect(lkCategory_, &QComboBox::activated, this,
                             [this] { WriteCombo(lkCategory_, "ABC_CATEGORY"); });
        }
    }
}

// The order of the calls is the order of the tabs. Pages put into lockedPages_ are disabled by
// SetEditable for a view-only carrier; Balance and Notes are not in that list and stay enabled.
void TPdgEditCarrier::BuildPages()
{
    if (kind_.type == TCarrierType::Rack) issue_ = new TPfrRackIssue(data_, pages_);
    if (kind_.type == TCarrierType::Dealer)
        issue_ = new TPfrAgentIssue(data_, settings_.shopperEnabled, settings_.dealerDecimals, pages_);
    if (kind_.type == TCarrierType::Route) issue_ = new TPfrDeliveryRouteIssue(data_, pages_);
    if (issue_) {
        // The issue page gets functions and not values, so it sees the zone and category now in
        // the row, including a choice that is not saved yet. A route has no category and reports
        // 0.
        issue_->Zone = [this] { return data_.fdsCarrier.FieldByName("ABC_ZONE_CODE").AsInteger(); };
        issue_->Category = [this] {
            return kind_.hasCategory ? data_.fdsCarrier.FieldByName("ABC_CATEGORY").AsInteger() : 0;
        };
        pages_->addTab(issue_, "Actual Draw");
        lockedPages_.push_back(issue_);
    }
    if (kind_.type == TCarrierType::Contractor) BuildAmounts();
    for (const auto& [caption, rows] : kind_.drawPages) BuildDrawPage(caption, rows);
    BuildHistory();
    if (kind_.type == TCarrierType::Dealer) BuildBalance();
    notes_ = new TPfrNotes(pages_);
    notes_->setObjectName("PfrNotes1");
    pages_->addTab(notes_, "Notes");
}

void TPdgEditCarrier::BuildDrawPage(const char* caption, const std::vector<TWeekdayRow>& rows)
{
    auto* page = new QWidget(pages_);
    auto* grid = new QGridLayout(page);
    for (int day = 0; day < 7; ++day) grid->addWidget(new QLabel(kWeekdayNames[day], page), 0, day + 1);
    int row = 1;
    for (const TWeekdayRow& line : rows) {
        auto* label = new QLabel(line.label, page);
        grid->addWidget(label, row, 0);
        // Only the dealer's shopper row follows the shopper setting; the shopper page of a route
        // is built enabled whatever the setting is.
        const bool shopper = kind_.type == TCarrierType::Dealer && std::string(line.prefix) == "SHOPPER_DRAW_";
        if (shopper) {
            label->setEnabled(settings_.shopperEnabled);
            vxui::SetTag(label, 1);
        }
        for (int day = 0; day < 7; ++day) {
            // NP_DRAW_ and SUN give the field NP_DRAW_SUN with an edit named teNP_DRAW_SUN.
            const std::string field = std::string(line.prefix) + kWeekdaySuffixes[day];
            auto* edit = static_cast<TPVxDBTextEdit*>(
                AddField(page, ("te" + field).c_str(), field.c_str(), nullptr, line.money ? 18 : 5));
            // Money takes up to 18 characters and 4 decimals; counts take up to 5 digits and no
            // decimals.
            edit->SetTextType(line.money ? TVxTextTypes{TVxTextType::Numeric} : TVxTextTypes{TVxTextType::Digit});
            edit->MaxDecimalPlaces = line.money ? 4 : 0;
            grid->addWidget(edit, row, day + 1);
            if (shopper) {
                edit->setEnabled(settings_.shopperEnabled);
                vxui::SetTag(edit, 1);
            }
        }
        ++row;
    }
    grid->setRowStretch(row, 1);
    pages_->addTab(page, caption);
    lockedPages_.push_back(page);
}

void TPdgEditCarrier::BuildHistory()
{
    auto* page = new QWidget(pages_);
    auto* layout = new QVBoxLayout(page);
    std::vector<TGridColumn> columns = kind_.historyColumns;
    // A dealer gets two grids on the same page, with and without the shopper column, and
    // FillHistory shows one of them.
    if (kind_.type == TCarrierType::Dealer) {
        historyShopper_ = MakeGrid(page, "mdbgStatsShopper", columns);
        layout->addWidget(historyShopper_);
        columns.pop_back();  // the newspaper grid has no "Shopper" column
    }
    history_ = MakeGrid(page, kind_.type == TCarrierType::Contractor ? "mdbgStats" : "mdbgStatsNP", columns);
    layout->addWidget(history_);
    pages_->addTab(page, "History");
    lockedPages_.push_back(page);
}

void TPdgEditCarrier::BuildBalance()
{
    auto* page = new QWidget(pages_);
    auto* grid = new QGridLayout(page);
    const std::pair<const char*, const char*> balances[] = {{"Current:", "CURRENT_BALANCE"},
                                                            {"30 Days:", "THIRTY_BALANCE"},
                                                            {"60 Days:", "SIXTY_BALANCE"},
                                                            {"90 Days:", "NINETY_BALANCE"},
                                                            {"> 90 Days:", "OVERNINETY_BALANCE"}};
    int row = 0;
    for (auto [caption, field] : balances) {
        grid->addWidget(new QLabel(caption, page), row, 0);
        auto* edit = static_cast<TPVxDBTextEdit*>(AddField(page, (std::string("te") + field).c_str(), field, nullptr, 0));
        // The balances can be looked at but not typed, which is why this page need not be locked
        // for a view-only carrier.
        edit->SetReadOnly(true);
        edit->MaxDecimalPlaces = DealerMoneyDecimals(settings_.dealerDecimals);
        grid->addWidget(edit, row++, 1);
    }
    grid->setRowStretch(row, 1);
    pages_->addTab(page, "Balance");
}

void TPdgEditCarrier::BuildAmounts()
{
    auto* page = new QWidget(pages_);
    page->setObjectName("frContractorAmounts1");
    auto* grid = new QGridLayout(page);
    for (int code = 1; code <= 20; ++code) {
        // Room for two digits and the closing zero, which is enough for codes 01 to 20.
        char suffix[3];
        std::snprintf(suffix, sizeof suffix, "%02d", code);
        auto* label = new QLabel(page);
        label->setObjectName(QString("lblCharge") + suffix);
        chargeLabels_.push_back(label);
        const std::string field = std::string("CODE_AMOUNT_") + suffix;
        auto* edit = static_cast<TPVxDBTextEdit*>(AddField(page, ("te" + field).c_str(), field.c_str(), nullptr, 18));
        edit->SetTextType({TVxTextType::Numeric});
        edit->MaxDecimalPlaces = 4;
        // Ten codes go below each other, then a second pair of columns starts: code 13 lands in
        // row 2 with its label in column 2 and its edit in column 3.
        const int row = (code - 1) % 10, column = (code - 1) / 10 * 2;
        grid->addWidget(label, row, column);
        grid->addWidget(edit, row, column + 1);
    }
    pages_->addTab(page, "Amounts");
    lockedPages_.push_back(page);
}

// find is used because operator[] would add an empty entry for an unknown name; the caller gets
// null instead.
QWidget* TPdgEditCarrier::Control(const std::string& name) const
{
    auto found = controls_.find(name);
    return found == controls_.end() ? nullptr : found->second;
}

VxDataAwareEdit* TPdgEditCarrier::FieldEdit(const std::string& field) const
{
    auto found = edits_.find(field);
    return found == edits_.end() ? nullptr : found->second;
}

// 0 stands for no carrier: a closed or empty dataset, or a row whose key is still null.
int TPdgEditCarrier::CurrentId()
{
    TVxFBDataSet& ds = data_.fdsCarrier;
    return !ds.Active() || ds.IsEmpty() || ds.FieldByName(kind_.key).IsNull() ? 0
                                                                              : ds.FieldByName(kind_.key).AsInteger();
}

// Enters a text as a user would: the edit takes it, its change handler runs, and UpdateRecord
// moves it into the row. `field` must have been registered by AddField.
void TPdgEditCarrier::Type(const std::string& field, const std::string& text)
{
    VxDataAwareEdit* edit = FieldEdit(field);
    edit->setText(vxui::ToQt(text));
    if (edit->OnChange) edit->OnChange();
    source_->Edit();
    source_->UpdateRecord();
    VxDataSetChanged(data_.fdsCarrier);
}

// ---------------------------------------------------------------- entry operations

void TPdgEditCarrier::OpenFor(int id)
{
    // Only the route query is given its key as a parameter, so it has to be set before Open. The
    // other kinds are placed on their row by Locate afterwards.
    if (kind_.type == TCarrierType::Route)
        data_.fdsCarrier.ParamByName(kind_.key).SetValue(TVxFBValue::FromInt(id));
    data_.SetCarrier(id);
    events_.Open();
    source_->DataSetChanged();
}

// Ends whatever an earlier call left open, so it can be called at any time, even twice in a row.
// The public operations run it before they start and again when they are done.
void TPdgEditCarrier::CloseController()
{
    if (abandoned_) return;
    try {
        // EAbort is the way CloseQuery refuses to close. It is swallowed here because closing goes
        // on regardless: the transaction is rolled back and the datasets are closed.
        if (events_.IsOpen()) events_.CloseQuery();
    } catch (const EAbort&) {
    }
    if (data_.ibtEdit.InTransaction()) data_.ibtEdit.Rollback();
    for (TVxFBDataSet* ds : {&data_.fdsCarrier, &data_.fdsDefCDRA, &data_.fdsStats, &data_.fdsLastClosed})
        if (ds->Active()) ds->Close();
    source_->DataSetChanged();
}

bool TPdgEditCarrier::Locate(int id)
{
    // The controls are refreshed even when the row is not found, so they always show the row on
    // which the dataset really stands.
    const bool found = data_.fdsCarrier.Locate(kind_.key, TVxFBValue::FromInt(id));
    VxDataSetChanged(data_.fdsCarrier);
    source_->DataSetChanged();
    return found;
}

// Returns the number given to the new carrier whether or not the user saved it, and 0 only when no
// number is free; the caller has to read the table to know whether the row exists.
int TPdgEditCarrier::AddCarrier()
{
    CloseController();
    const int id = FirstFreeCarrierId(data_.UsedIds(), kind_.highestAdd);
    // Reading the used numbers may leave a transaction open; it is ended before OpenFor begins the
    // edit, or before returning without one.
    if (data_.ibtEdit.InTransaction()) data_.ibtEdit.Rollback();
    if (id == 0) {
        Warn(kind_.tooMany, this);
        return 0;
    }
    OpenFor(id);
    TVxFBDataSet& ds = data_.fdsCarrier;
    TVxFBDataSet& defaults = data_.fdsDefCDRA;
    defaults.First();
    ds.Append();
    VxDataSetChanged(ds);
    ds.FieldByName(kind_.key).SetAsInteger(id);
    // 1 is a person and 2 a company: contractors start as persons, racks and dealers as companies.
    if (kind_.hasName) ds.FieldByName("NAME_TYPE_ID").SetAsInteger(kind_.type == TCarrierType::Contractor ? 1 : 2);
    if (kind_.hasActive) ds.FieldByName("ACTIVE_FLAG").SetAsString("T");
    if (kind_.type == TCarrierType::Dealer) {
        ds.FieldByName("MAIL_FLAG").SetAsString("F");
        ds.FieldByName("INCOUNTY_FLAG").SetAsString("F");
        ds.FieldByName("BILL_SET").SetAsInteger(1);
    }
    // Without a row of defaults the weekday fields of the new carrier are left as they are.
    if (!defaults.IsEmpty())
        for (const auto& [to, from] : kind_.defaultCopies) ds.FieldByName(to).SetValue(defaults.FieldByName(from).Value());
    // Posting also takes the row out of dsInsert, a state in which NameTypeChange returns without
    // doing anything.
    ds.Post();  // pending until OK or Apply
    VxDataSetChanged(ds);
    adding_ = true;
    SetEditable(true);
    // Taken after the defaults are filled in, so they do not count as changes and actCancelExecute
    // can drop an untouched new row at once.
    TakeSnapshot();
    setWindowTitle(vxui::ToQt(kind_.AddCaption()));
    Prepare();
    ShowDialog(*this);
    CloseController();
    return id;
}

bool TPdgEditCarrier::EditCarrier(int id)
{
    CloseController();
    adding_ = false;
    OpenFor(id);
    Locate(id);
    // Route 995, for example, is above 994 and opens with its fields disabled.
    SetEditable(id <= kind_.highestEditable);
    TakeSnapshot();
    setWindowTitle(vxui::ToQt(kind_.EditCaption()));
    Prepare();
    const bool ok = ShowDialog(*this);
    CloseController();
    return ok;
}

// Returns -1 when the removal was refused or declined. After that it is 0, or for a contractor the
// number of the row on which the dataset stands after the delete, so a list can select it.
int TPdgEditCarrier::RemoveCarrier(int id)
{
    if (id > kind_.highestEditable) return -1;  // view only
    if (vxui::MessageDlg(kind_.Removal(), vxui::MsgDlgType::mtWarning, vxui::mbYes | vxui::mbNo, this) != vxui::mrYes)
        return -1;
    if (abandoned_) return -1;  // the list closed while the question was up
    // Whatever the dialog left open has to end first, because this method starts its own
    // transaction and opens the dataset without events_.
    CloseController();
    TVxFBDataSet& ds = data_.fdsCarrier;
    if (kind_.type == TCarrierType::Route) ds.ParamByName(kind_.key).SetValue(TVxFBValue::FromInt(id));
    data_.ibtEdit.StartTransaction();
    ds.Open();
    int current = 0;
    if (ds.Locate(kind_.key, TVxFBValue::FromInt(id))) {
        ds.Delete();
        // The key is read before Close, while the dataset still has a current row.
        if (kind_.type == TCarrierType::Contractor && !ds.IsEmpty()) current = ds.FieldByName(kind_.key).AsInteger();
        data_.ibtEdit.Commit();
    } else {
        data_.ibtEdit.Rollback();  // removed by someone else meanwhile
    }
    ds.Close();
    return current;
}

void TPdgEditCarrier::ToggleActive(int id)
{
    if (!kind_.hasActive) return;
    CloseController();
    OpenFor(id);
    // Apply runs eventsBeforeApply, which writes the texts of the edits into the row. Locate has
    // refreshed the edits by then, so they carry this carrier's values and not those of the first
    // row.
    if (Locate(id)) {
        TVxFBDataSet& ds = data_.fdsCarrier;
        ds.Edit();
        // Anything but T counts as inactive, so a null flag becomes T.
        ds.FieldByName("ACTIVE_FLAG").SetAsString(TextOf(ds, "ACTIVE_FLAG") == "T" ? "F" : "T");
        VxDataSetChanged(ds);
        events_.Apply();
    }
    CloseController();
}

// ---------------------------------------------------------------- life cycle

void TPdgEditCarrier::FillLookups()
{
    // The name types are loaded once and kept, while the lists below are filled again on each
    // Prepare and so show zones or contractors added meanwhile.
    if (cbNameType_ && cbNameType_->count() == 0) {
        if (dmProgram) {
            TVxFBDataSet& types = dmProgram->DataSet("ibtNameType");
            if (!types.Active()) types.Open();
            for (types.First(); !types.Eof(); types.Next())
                cbNameType_->addItem(vxui::ToQt(types.FieldByName("NAME_TYPE").AsString()),
                                     types.FieldByName("NAME_TYPE_ID").AsInteger());
        }
        if (cbNameType_->count() == 0) {  // no program database: the two layouts
            cbNameType_->addItem("Person", 1);
            cbNameType_->addItem("Company", 2);
        }
    }
    auto fill = [](QComboBox* box, const std::vector<std::pair<int, std::string>>& rows) {
        if (!box) return;
        box->clear();
        // The blank entry with key 0 stands for null: ShowCombo selects it for a null field and
        // WriteCombo stores null when it is chosen.
        box->addItem("", 0);
        for (const auto& [key, text] : rows) box->addItem(vxui::ToQt(text), key);
    };
    if (lkZone_) fill(lkZone_, data_.Lookup("TBL_ZONE", "ZONE_ID"));
    if (lkCategory_) fill(lkCategory_, data_.Lookup("TBL_CATEGORY", "CATEGORY_ID"));
    if (lkupContractor_) fill(lkupContractor_, data_.ContractorNames());
    if (!chargeLabels_.empty()) {
        // The captions of the 20 amounts come from the row of defaults: code 7 reads
        // CHARGE_DESC_07 into label 6. Without such a row the captions are empty.
        data_.fdsDefCDRA.First();
        for (int code = 1; code <= 20; ++code) {
            char field[20];
            std::snprintf(field, sizeof field, "CHARGE_DESC_%02d", code);
            chargeLabels_[code - 1]->setText(vxui::ToQt(TextOf(data_.fdsDefCDRA, field)));
        }
    }
}

void TPdgEditCarrier::FillHistory()
{
    FillGrid(history_, data_.fdsStats, kind_.type == TCarrierType::Dealer
                                           ? std::vector<TGridColumn>(kind_.historyColumns.begin(),
                                                                      kind_.historyColumns.end() - 1)
                                           : kind_.historyColumns);
    // Both dealer grids are filled from the same statistics; the shopper setting decides which of
    // them is visible.
    if (historyShopper_) {
        FillGrid(historyShopper_, data_.fdsStats, kind_.historyColumns);
        historyShopper_->setVisible(settings_.shopperEnabled);
        history_->setVisible(!settings_.shopperEnabled);
    }
}

// The lookups are filled before Initialize, because ShowCombo can select a key only when it is
// already in the list.
void TPdgEditCarrier::Prepare()
{
    data_.fdsDefCDRA.First();
    FillLookups();
    Initialize();
    if (issue_) issue_->Prepare();
    FillHistory();
    gbAddress_->setTitle(vxui::ToQt(kind_.AddressCaption(CurrentId())));
    std::string page = "Actual Draw";
    if (kind_.type == TCarrierType::Contractor) page = "Amounts";
    else if (adding_ && kind_.type == TCarrierType::Route)
        page = settings_.newspaperType < 1 ? "Expected Shopper Draw" : "Expected Newspaper Draw";
    else if (adding_) page = "Expected Draw";
    // Pages are found by caption, so renaming a tab also means changing the texts compared here
    // and in PageControl1Change.
    for (int index = 0; index < pages_->count(); ++index)
        if (PageCaption(pages_, index) == page) pages_->setCurrentIndex(index);
    // setCurrentIndex emits nothing when the page is already current, so the handler is called
    // here to set the title in any case.
    PageControl1Change();
    // A disabled control cannot take the focus, so a view-only carrier starts on Cancel. Otherwise
    // it goes to the first name or to the company name, whichever the name type shows.
    if (!record_->isEnabled()) controls_["actCancel"]->setFocus();
    else if (!kind_.hasName) edits_["NAME"]->setFocus();
    else edits_[TextOf(data_.fdsCarrier, "NAME_TYPE_ID") == "1" ? "NAME_FIRST" : "NAME_COMPANY"]->setFocus();
    controls_["actApply"]->setEnabled(events_.Modified());
}

void TPdgEditCarrier::FormActivate() { TPVxDialog::FormActivate(); }

void TPdgEditCarrier::FormClose()
{
    TPVxDialog::FormClose();
    // The notes page lets go of the row here; PageControl1Change attaches it again when the page
    // is next visited.
    notes_->ClearDataSource();
}

void TPdgEditCarrier::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    TPVxDialog::FormKeyDown(key, shift);
    if (key == Qt::Key_Escape) {
        // `key` is a reference, so setting it to 0 tells the caller that Escape has been dealt
        // with.
        key = 0;
        actCancelExecute();
    }
}

void TPdgEditCarrier::PageControl1Change()
{
    if (pages_->currentIndex() < 0) return;
    const std::string caption = PageCaption(pages_, pages_->currentIndex());
    setWindowTitle(vxui::ToQt(caption));
    // The notes are attached only when their page is first shown, so opening a carrier without
    // looking at them does not involve them.
    if (caption == "Notes" && !notes_->HasDataSource()) notes_->SetDataSource(&data_.fdsCarrier);
}

void TPdgEditCarrier::SetEditable(bool editable)
{
    EnableControlTree(record_, editable);
    for (QWidget* page : lockedPages_) EnableControlTree(page, editable);
}

std::vector<std::string> TPdgEditCarrier::FieldValues()
{
    std::vector<std::string> values;
    if (abandoned_) return values;
    TVxFBDataSet& ds = data_.fdsCarrier;
    if (!ds.Active() || ds.IsEmpty()) return values;
    for (int i = 0; i < ds.FieldCount(); ++i) {
        auto field = ds.Fields(i);
        // A null gets a mark of its own, so that a change between null and an empty text counts as
        // a change.
        values.push_back(field.IsNull() ? std::string("\x01") : field.AsString());
    }
    return values;
}

void TPdgEditCarrier::TakeSnapshot() { snapshot_ = FieldValues(); }

// Compares values and not edit states: a field that was changed and then set back counts as
// unmodified, although the dataset has been in edit mode.
bool TPdgEditCarrier::IsModified() { return FieldValues() != snapshot_; }

void TPdgEditCarrier::EnsureEditing()
{
    source_->Edit();
    VxDataSetChanged(data_.fdsCarrier);
}

// Runs before each save. It moves the typed texts into the row and then empties the name fields
// that the chosen type does not use, so a saved person has no company name and a saved company no
// first name, last name or suffix.
void TPdgEditCarrier::eventsBeforeApply()
{
    if (!data_.fdsCarrier.Active() || data_.fdsCarrier.IsEmpty()) return;
    EnsureEditing();
    source_->UpdateRecord();
    if (!kind_.hasName) return;
    TVxFBDataSet& ds = data_.fdsCarrier;
    if (TextOf(ds, "NAME_TYPE_ID") == "1") {
        // Clearing is limited to fields that hold something, so a record that already fits its
        // type is not touched.
        if (!ds.FieldByName("NAME_COMPANY").IsNull()) ds.FieldByName("NAME_COMPANY").Clear();
    } else {
        for (const char* field : kPersonFields)
            if (!ds.FieldByName(field).IsNull()) ds.FieldByName(field).Clear();
    }
}

// The edit the user is in has not written its text yet when a button is pressed.
void TPdgEditCarrier::TakeTypedTexts()
{
    // Leaving the edit writes it (and recalculates an issue), as a click on the button does.
    if (QWidget* focused = focusWidget(); focused && !qobject_cast<QPushButton*>(focused))
        controls_["actOK"]->setFocus();
    // With no current row there is nothing to write to. Otherwise the texts of the bound edits go
    // into the row, so that IsModified and Apply both see them.
    if (!data_.fdsCarrier.Active() || data_.fdsCarrier.IsEmpty()) return;
    EnsureEditing();
    source_->UpdateRecord();
}

bool TPdgEditCarrier::actApplyExecute()
{
    TakeTypedTexts();
    // Keeps CheckCASS quiet while the row is saved and shown again; Initialize below switches it
    // back on.
    Terminate();
    // The carrier and the issue are noted now because saving may move the datasets; both are
    // selected again further down.
    const int id = CurrentId();
    const TDateTime issue = issue_ ? issue_->SelectedIssue() : 0;
    // An issue row still being edited is posted first, so that its changes are part of this save.
    if (issue_ && data_.fdsLastClosed.State() != TVxDataSetState::dsBrowse) data_.fdsLastClosed.Post();
    const bool saved = events_.Apply();
    Locate(id);
    data_.fdsDefCDRA.First();
    Initialize();
    if (issue_ && issue != 0) issue_->SelectIssue(issue);
    FillHistory();
    // The values now in the row become the base for IsModified, so closing right after a save
    // finds no changes.
    TakeSnapshot();
    return saved;
}

void TPdgEditCarrier::actOKExecute()
{
    // When the save fails the dialog stays open with the entries still in it.
    if (!actApplyExecute()) return;
    accept();
}

void TPdgEditCarrier::actCancelExecute()
{
    TakeTypedTexts();
    // Without changes the edit is cancelled here. With changes the decision is left to closeEvent,
    // where CloseQuery can still refuse to close.
    if (!IsModified()) {
        Terminate();
        events_.Cancel();
    }
    close();
}

void TPdgEditCarrier::Abandon()
{
    // Makes a second call harmless; the flag is also what stops the other methods from using the
    // closed data.
    if (abandoned_) return;
    Terminate();
    // The list is still open here: the edits are undone and every dataset
    // closed before it goes.
    if (events_.IsOpen()) {
        // Cancel comes before CloseQuery, so no changes are pending when the query to close is
        // made.
        events_.Cancel();
        events_.CloseQuery();
    }
    CloseController();
    // Set only after CloseController, which returns at once when the flag is already set and would
    // leave the datasets open.
    abandoned_ = true;
    if (notes_) notes_->ClearDataSource();
    if (isVisible()) reject();
}

void TPdgEditCarrier::closeEvent(QCloseEvent* event)
{
    if (abandoned_) {
        event->accept();
        return;
    }
    Terminate();
    // A dealer's row may have been in edit mode without any value changing. Such an edit is
    // cancelled here, so that CloseQuery does not take it for a change.
    if (!IsModified() && kind_.type == TCarrierType::Dealer) events_.Cancel();
    try {
        events_.CloseQuery();
    } catch (const EAbort&) {
        // The dialog stays open after a refusal, so Initialize has to undo the effect of Terminate
        // and bring the controls back in step with the row.
        Initialize();
        event->ignore();
        return;
    }
    event->accept();
    FormClose();
    // The result of an accepted dialog is kept; any other way of closing counts as rejected.
    if (result() != Accepted) setResult(Rejected);
}

// ---------------------------------------------------------------- record frame

void TPdgEditCarrier::ShowCombo(QComboBox* box, const char* field)
{
    // A kind without this combo passes null, so Initialize can call this for all of them without
    // asking for the kind.
    if (!box) return;
    TVxFBDataSet& ds = data_.fdsCarrier;
    const int key = !ds.Active() || ds.IsEmpty() || ds.FieldByName(field).IsNull() ? 0 : ds.FieldByName(field).AsInteger();
    // A key that is not in the list gives index -1 and an empty display. WriteCombo ignores that
    // index, so the unknown key is not overwritten.
    box->setCurrentIndex(box->findData(key));
}

void TPdgEditCarrier::WriteCombo(QComboBox* box, const char* field)
{
    TVxFBDataSet& ds = data_.fdsCarrier;
    if (!ds.Active() || ds.IsEmpty() || box->currentIndex() < 0) return;
    EnsureEditing();
    const int key = box->currentData().toInt();
    ds.FieldByName(field).SetValue(key == 0 ? TVxFBValue::Null() : TVxFBValue::FromInt(key));
    VxDataSetChanged(ds);
}

void TPdgEditCarrier::Initialize()
{
    // Both flags are set before any control changes: ready_ holds back CheckCASS, and
    // initializing_ limits NameTypeChange to showing and hiding fields.
    ready_ = false;
    initializing_ = true;
    source_->DataSetChanged();
    ShowCombo(cbNameType_, "NAME_TYPE_ID");
    ShowCombo(lkZone_, "ABC_ZONE_CODE");
    ShowCombo(lkCategory_, "ABC_CATEGORY");
    ShowCombo(lkupContractor_, "CONTRACTOR_ID");
    if (cbActive_) cbActive_->setChecked(TextOf(data_.fdsCarrier, "ACTIVE_FLAG") == "T");
    if (cbNIE_) cbNIE_->setChecked(TextOf(data_.fdsCarrier, "NIE") == "T");
    if (kind_.hasName) NameTypeChange();
    for (auto& [field, edit] : edits_)
        if (edit->OnChange && field.rfind("CODE_", 0) != 0) HighlightRequiredEdit(edit);
    // The address as loaded is remembered before ready_ is set, so the first call of CheckCASS
    // compares with the stored address and not with that of an earlier carrier.
    RememberAddress();
    ready_ = true;
    initializing_ = false;
}

void TPdgEditCarrier::Terminate() { ready_ = false; }

// Shows the fields of the chosen name type and, after a choice by the user, carries the name over
// to them. It needs a posted row, which is why AddCarrier posts before the dialog is prepared.
void TPdgEditCarrier::NameTypeChange()
{
    TVxFBDataSet& ds = data_.fdsCarrier;
    if (!cbNameType_ || !ds.Active() || ds.IsEmpty() || ds.State() == TVxDataSetState::dsInsert) return;
    const bool person = TextOf(ds, "NAME_TYPE_ID") == "1";
    for (const char* name : {"NameFirst", "NameLast", "NameSuffix"}) {
        controls_[std::string("te") + name]->setVisible(person);
        controls_[std::string("lbl") + name]->setVisible(person);
    }
    controls_["teNameCompany"]->setVisible(!person);
    controls_["lblNameCompany"]->setVisible(!person);
    if (initializing_) return;
    // The typed texts go into the row first, because the null tests below look at the row and not
    // at the edits.
    source_->Edit();
    source_->UpdateRecord();
    if (person && ds.FieldByName("NAME_LAST").IsNull() && !ds.FieldByName("NAME_COMPANY").IsNull()) {
        // The company name can have 30 characters and the last name 20, so the rest is cut off.
        SetDataSetField(ds, "NAME_LAST", TVxFBValue::FromString(TextOf(ds, "NAME_COMPANY").substr(0, 20)));
        // For the other kinds the company name stays in the row until the save, so switching back
        // before that finds it unchanged.
        if (kind_.type == TCarrierType::Contractor) ds.FieldByName("NAME_COMPANY").Clear();
    }
    if (!person && ds.FieldByName("NAME_COMPANY").IsNull()) {
        const std::string company =
            CompanyFromNameParts(TextOf(ds, "NAME_FIRST"), TextOf(ds, "NAME_LAST"), TextOf(ds, "NAME_SUFFIX"));
        // The parts Jo Ann, Smith and Jr become "Jo Ann Smith Jr", cut at 30 characters. With no
        // parts at all the field stays null.
        if (!company.empty()) SetDataSetField(ds, "NAME_COMPANY", TVxFBValue::FromString(company.substr(0, 30)));
    }
    ds.Post();  // pending until OK or Apply
    VxDataSetChanged(ds);
    source_->DataSetChanged();
}

void TPdgEditCarrier::RememberAddress()
{
    // For a route the list stays empty, as it has no address fields.
    lastAddress_.clear();
    if (!kind_.hasName) return;
    for (const char* field : kAddressFields) lastAddress_.push_back(edits_[field]->GetText());
}

void TPdgEditCarrier::CheckCASS()
{
    TVxFBDataSet& ds = data_.fdsCarrier;
    // ready_ is off while a row is loaded or saved. checking_ is on while the reset below
    // refreshes the row, which can run the change handlers of the edits and lead back here.
    if (!ready_ || checking_ || !ds.Active() || ds.IsEmpty()) return;
    const std::vector<std::string> before = lastAddress_;
    RememberAddress();
    // RememberAddress has already stored the new texts, so each change is handled once, even when
    // the status below is 0 and nothing is reset.
    if (lastAddress_ == before) return;
    if (CassStatusOf(&ds, "") == 0) return;
    // The typed texts go into the row first, so showing the reset row keeps them.
    checking_ = true;
    source_->Edit();
    source_->UpdateRecord();
    // The controls are refreshed only when ResetCassFields reports that it changed something.
    if (ResetCassFields(ds, "")) VxDataSetChanged(ds);
    checking_ = false;
}

std::unique_ptr<TPdgEditCarrier> MakeCarrierDialog(TPdmEditCarrier& data, const TCarrierSettings& settings,
                                                   QWidget* parent)
{
    switch (data.Kind().type) {
    case TCarrierType::Rack: return std::make_unique<TPdgEditRack>(data, settings, parent);
    case TCarrierType::Dealer: return std::make_unique<TPdgEditAgent>(data, settings, parent);
    case TCarrierType::Route: return std::make_unique<TPdgEditDR>(data, settings, parent);
    case TCarrierType::Contractor: return std::make_unique<TPdgEditContractor>(data, settings, parent);
    }
    // Each TCarrierType has a case above, so null is returned only for a value outside the enum.
    return nullptr;
}
