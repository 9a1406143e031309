/*
 * Edits the configuration of the open list in a tabbed dialog. The constructor builds the
 * controls; the first show creates the session, opens the set-up transaction's data sets, fills
 * the lookups and then loads the controls from the configuration keys. Edits wait in two places:
 * controls and pending structures, flagged by changed_, and posted rows, flagged by
 * VxDataEvents1.Modified(). Either one enables Apply, which writes both, while RevertChanges
 * reloads both. While busy_ is set, change signals raised by the code itself do not count as the
 * user's edits.
 */
#include "listconfig/setup/TPdgListSetup.h"

#include "listconfig/contacts/TPdgContactInfo2cn.h"
#include "listconfig/contacts/TPdgContactInfo3C.h"
#include "listconfig/setup/LookupBox.h"
#include "listconfig/setup/PageKeys.h"
#include "listconfig/setup/TPdgSchedule.h"
#include "listconfig/tables/ListTableEditors.h"
#include "listconfig/tables/TPdgCoverageSHOPPER.h"
#include "listconfig/tables/TPdgEditMessage.h"
#include "listconfig/tables/TPdgPaymentCodes.h"
#include "listconfig/tables/TPdgTypeList.h"

#include "foundation/config/TvxConfig.h"
#include "foundation/config/utListConfig.h"
#include "foundation/data/TVxDataSource.h"
#include "foundation/system/EAbort.h"
#include "foundation/system/VxOsUtil.h"
#include "foundation/system/VxUserData.h"
#include "platform/fb/TVxFBDataSet.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"
#include "presort/core/VxPostalTables.h"
#include "session/list/TPdmList.h"
#include "session/list/TPdmProgram.h"
#include "session/python/TPfmPythonReport.h"
#include "subscribers/address/TPdgConfigAddress.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <mutex>

namespace {

const char* const kUnsavedQuestion = "You have unsaved changes. Would you like to save them now?";

// The weekday column suffixes of the carrier defaults, Monday first.
const char* const kWeekdays[] = {"MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"};
// Indexed by the same day number as the suffixes above, so both arrays must keep the same order.
const char* const kWeekdayNames[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
// The five unit columns of the carrier defaults: field prefix and heading.
const std::pair<const char*, const char*> kCdraColumns[] = {
    {"D_NP_U_CHARGE_", "NP Charge"}, {"D_NP_U_CREDIT_", "PIA Credit"}, {"D_SHOPPER_U_CREDIT_", "Shopper Credit"},
    {"R_U_CHARGE_", "Unit Cost"},    {"A_U_CHARGE_", "Unit Cost"}};

// Strips blanks, tabs and line ends at both ends. For two blanks, "ab" and one blank, the first
// kept position is 2 and the last 3, so 3 - 2 + 1 = 2 characters are taken. Text of nothing but
// white space gives an empty string, which the early return handles before the subtraction.
std::string Trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string TextOf(const QLineEdit* edit) { return vxui::FromQt(edit->text()); }

// Enables or disables a group and every control inside it.
void EnableGroup(QWidget* group, bool enabled)
{
    // The children get their own enabled flag as well, so enabling a group also enables controls
    // that a finer rule had disabled. Callers therefore call this first and apply the rules for
    // single controls afterwards.
    group->setEnabled(enabled);
    for (auto* child : group->findChildren<QWidget*>()) child->setEnabled(enabled);
}

// Joins prefix and weekday suffix to a column name: "D_NP_U_CHARGE_" and day 0 give
// D_NP_U_CHARGE_MON. The day must be 0 to 6.
std::string CdraField(const char* prefix, int day) { return std::string(prefix) + kWeekdays[day]; }

// Numbers below ten get a leading zero: 7 gives CHARGE_DESC_07 and 12 gives CHARGE_DESC_12.
std::string ChargeDescField(int number)
{
    return "CHARGE_DESC_" + std::string(number < 10 ? "0" : "") + std::to_string(number);
}

// The lock guards the folder and the tables loaded from it. They are shared by all dialogs and by
// the static key lookup, which works without a dialog.
std::mutex postalTablesLock;
std::string postalTablesFolder;
std::unique_ptr<TVxPostalTables> postalTables;

}  // namespace

// ---------------------------------------------------------------- creation

TPdgListSetup::TPdgListSetup(QWidget* parent) : TPVxDialog(parent)
{
    setObjectName("PdgListSetup");
    designCaption_ = "Configure List";
    setWindowTitle(vxui::ToQt(designCaption_));
    // Only stored here and called when the settings are opened, so the globals it reads must be
    // set by the time of the first show, not at construction.
    MakeSession = [] {
        return std::make_unique<TListConfigSession>(PfmPythonReport->peMain(), PfmPythonReport->pdv(),
                                                    GetProgramDir() + "/vxConfig.xml", dmList->dbcList.DatabaseName);
    };
    // The pages come first: BuildButtons adds its row to the layout made there and looks up page
    // buttons by name.
    BuildPages();
    BuildButtons();
    SetDesignSize(960, 660);
    // Apply has to follow edits of the data sets too, which do not pass through the bound
    // controls.
    VxDataEvents1.OnChange = [this](TVxDataEvents&) { StateChange(); };
    // The lambda's own copy of the key is handed on, because FormKeyDown takes it by reference and
    // sets it to 0 when the key is used up.
    CatchPageKeys(this, [this](int key) { FormKeyDown(key, Qt::ControlModifier); });
}

TPdgListSetup::~TPdgListSetup()
{
    // Covers a dialog destroyed while still open; after done() the flag is already cleared and
    // nothing is closed twice.
    if (opened_) FormClose();
}

template <class T>
T* TPdgListSetup::Make(const char* name, QWidget* parent)
{
    auto* widget = new T(parent);
    widget->setObjectName(name);
    // The name becomes both the Qt object name and the key of Control(). Names must be unique in
    // the dialog, since a second widget of the same name would replace the first in the map.
    controls_[name] = widget;
    return widget;
}

// Gives null for an unknown name. The callers in this dialog cast and use the result without a
// test, so a renamed control must be renamed at each place that asks for it.
QWidget* TPdgListSetup::Control(const std::string& name) const
{
    auto found = controls_.find(name);
    return found == controls_.end() ? nullptr : found->second;
}

// Null before the settings are opened and again after FormClose; the read and write helpers need
// it to be set.
TvxConfig* TPdgListSetup::Config() const { return session_ ? &session_->Config() : nullptr; }

// The signal used also fires when code sets the control, so loading relies on busy_ to keep it
// from counting as an edit. With TChangeMark::Mark the enabled states are worked out again as
// well; other marks only record the change.
void TPdgListSetup::Bind(QAbstractButton* button, TChangeMark mark)
{
    QObject::connect(button, &QAbstractButton::toggled, this,
                     [this, mark] { mark == TChangeMark::Mark ? MarkChanged() : ConfigChange(); });
}

void TPdgListSetup::Bind(QLineEdit* edit, TChangeMark mark)
{
    QObject::connect(edit, &QLineEdit::textChanged, this,
                     [this, mark] { mark == TChangeMark::Mark ? MarkChanged() : ConfigChange(); });
}

void TPdgListSetup::Bind(QComboBox* box, TChangeMark mark)
{
    QObject::connect(box, &QComboBox::currentIndexChanged, this,
                     [this, mark] { mark == TChangeMark::Mark ? MarkChanged() : ConfigChange(); });
}

// The order of the calls is the order of the tabs, and FormShow selects the first. The pages must
// exist before BuildButtons, which marks buttons on several of them.
void TPdgListSetup::BuildPages()
{
    tsListSetup_ = Make<QTabWidget>("tsListSetup", this);
    tsListSetup_->setUsesScrollButtons(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 9, 9, 32);  // the quick-help switch sits below
    layout->addWidget(tsListSetup_);
    BuildGeneralPage();
    BuildMailPage("ts2C", "Periodical Mail", PeriodicalMailBindings());
    BuildMailPage("ts3C", "Marketing Mail", MarketingMailBindings());
    BuildSubscriptionsPage();
    BuildGridPage("TabSheet1", "Bundles", "Bundle Delivery Route Sets", "mdbBDR",
                  {"Set No.", "Name", "Print Default Route?"}, "btnAddSet", "btnEditSet", "btnRemoveSet");
    BuildGridPage("tsSublists", "Sublists", "Sublist Definitions", "mdbSublist", {"NP Active", "Shopper", "Name", "Sample"},
                  "btnAddSL", "btnEditSL", "btnRemoveSL");
    BuildAuditPage();
    BuildDefaultsPage();
    BuildGridPage("tsBundles", "Districts", "District Delivery Routes", "mdbSD", {"District", "District Name"},
                  "btnAddSD", "btnEditSD", "btnRemoveSD");
}

void TPdgListSetup::BuildGeneralPage()
{
    auto* page = Make<QWidget>("tsGeneral", tsListSetup_);
    tsListSetup_->addTab(page, "General");
    auto* layout = new QGridLayout(page);

    auto* type = Make<QGroupBox>("gbPublicationType", page);
    type->setTitle("Publication &Type");
    auto* typeLayout = new QVBoxLayout(type);
    cbEnableNewspaper_ = Make<QCheckBox>("cbEnableNewspaper", type);
    cbEnableNewspaper_->setText("Newspaper");
    rbPeriodicalMail_ = Make<QRadioButton>("rbPeriodicalMail", type);
    rbPeriodicalMail_->setText("Periodical");
    rbStandardMail_ = Make<QRadioButton>("rbStandardMail", type);
    rbStandardMail_->setText("Marketing Mail");
    for (QWidget* w : {static_cast<QWidget*>(cbEnableNewspaper_), static_cast<QWidget*>(rbPeriodicalMail_),
                       static_cast<QWidget*>(rbStandardMail_)})
        typeLayout->addWidget(w);

    gbShopperType_ = Make<QGroupBox>("gbShopperType", page);
    gbShopperType_->setTitle("S&hopper Type");
    auto* shopperLayout = new QVBoxLayout(gbShopperType_);
    cbEnableShopper_ = Make<QCheckBox>("cbEnableShopper", gbShopperType_);
    cbEnableShopper_->setText("Shopper");
    rbShopperDraw_ = Make<QRadioButton>("rbShopperDraw", gbShopperType_);
    rbShopperDraw_->setText("Draw");
    rbShopperList_ = Make<QRadioButton>("rbShopperList", gbShopperType_);
    rbShopperList_->setText("List");
    for (QWidget* w : {static_cast<QWidget*>(cbEnableShopper_), static_cast<QWidget*>(rbShopperDraw_),
                       static_cast<QWidget*>(rbShopperList_)})
        shopperLayout->addWidget(w);
    // A pair may stand with neither chosen (a type not set yet).
    for (auto [a, b] : {std::pair {rbPeriodicalMail_, rbStandardMail_}, std::pair {rbShopperDraw_, rbShopperList_}}) {
        // Qt's own exclusion among radio buttons of one parent would not let both be cleared, so
        // it is switched off and the two connections below replace it: checking one clears the
        // other, while clearing one leaves the other alone.
        a->setAutoExclusive(false);
        b->setAutoExclusive(false);
        QObject::connect(a, &QRadioButton::toggled, this, [b](bool on) { if (on) b->setChecked(false); });
        QObject::connect(b, &QRadioButton::toggled, this, [a](bool on) { if (on) a->setChecked(false); });
    }

    gbAutomatedShopper_ = Make<QGroupBox>("gbAutomatedShopper", page);
    gbAutomatedShopper_->setTitle("&Automated Shopper");
    auto* autoLayout = new QGridLayout(gbAutomatedShopper_);
    // These three keep Qt's automatic exclusion, so checking one is enough to clear the other two.
    // LoadSettings depends on that.
    rbAutomateNone_ = Make<QRadioButton>("rbAutomateNone", gbAutomatedShopper_);
    rbAutomateNone_->setText("None");
    rbAutomateNonDuplicated_ = Make<QRadioButton>("rbAutomateNonDuplicated", gbAutomatedShopper_);
    rbAutomateNonDuplicated_->setText("Non-Duplicated");
    rbAutomateFullCoverage_ = Make<QRadioButton>("rbAutomateFullCoverage", gbAutomatedShopper_);
    rbAutomateFullCoverage_->setText("Full Coverage");
    cbLimitShopperCoverage_ = Make<QCheckBox>("cbLimitShopperCoverage", gbAutomatedShopper_);
    cbLimitShopperCoverage_->setText("Limit: Shopper Coverage:");
    auto* coverage = Make<QPushButton>("btnShopperCoverage", gbAutomatedShopper_);
    coverage->setText("Shopper Co&verage...");
    lblAddressQuality_ = Make<QLabel>("lblAddressQuality", gbAutomatedShopper_);
    lblAddressQuality_->setText("Minimum Address Quality for Activation:");
    dbcbAddressQuality_ = Make<QComboBox>("dbcbAddressQuality", gbAutomatedShopper_);
    autoLayout->addWidget(rbAutomateNone_, 0, 0);
    autoLayout->addWidget(rbAutomateNonDuplicated_, 1, 0);
    autoLayout->addWidget(rbAutomateFullCoverage_, 2, 0);
    autoLayout->addWidget(cbLimitShopperCoverage_, 0, 1);
    autoLayout->addWidget(coverage, 1, 1);
    QObject::connect(coverage, &QPushButton::clicked, this, [this] { btnShopperCoverageClick(); });
    autoLayout->addWidget(lblAddressQuality_, 3, 0);
    autoLayout->addWidget(dbcbAddressQuality_, 3, 1);

    auto* poe = Make<QGroupBox>("gbPOE", page);
    poe->setTitle("Post Office of Original &Entry");
    auto* poeLayout = new QGridLayout(poe);
    auto edit = [&](const char* name, const char* label, int row, int length) {
        auto* e = Make<QLineEdit>(name, poe);
        e->setMaxLength(length);
        poeLayout->addWidget(new QLabel(label, poe), row, 0);
        poeLayout->addWidget(e, row, 1);
        return e;
    };
    tePOEZip_ = edit("tePOEZip", "5-digit ZIP:", 0, 5);
    // The validator and the maximum length restrict what is typed. Fewer than five digits can
    // still stand here, so the lookup tests the length again.
    tePOEZip_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,5}"), tePOEZip_));
    tePOEPlus4_ = edit("tePOEPlus4", "Plus 4 ZIP:", 1, 4);
    tePOEPlus4_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,4}"), tePOEPlus4_));
    tePOECity_ = edit("tePOECity", "City, State:", 2, 30);
    teLocaleCode_ = edit("teLocaleCode", "Non-DDU Drop Site Key:", 3, 6);
    teLocaleCode_->setValidator(new QRegularExpressionValidator(QRegularExpression("[A-Z0-9]{0,6}"), teLocaleCode_));
    // A key is valid only at its full six characters.
    QObject::connect(teLocaleCode_, &QLineEdit::textChanged, this, [this](const QString& text) {
        teLocaleCode_->setStyleSheet(text.size() == 6 ? QString() : "QLineEdit { color: red; }");
    });
    auto* lookup = Make<QPushButton>("Button5", poe);
    lookup->setText("Lookup");
    QObject::connect(lookup, &QPushButton::clicked, this, [this] { Button5Click(); });
    poeLayout->addWidget(lookup, 3, 2);
    auto* hint = new QLabel("You may configure Additional Mail Entry from the Periodical Mail and Marketing Mail tabs.", poe);
    hint->setWordWrap(true);
    poeLayout->addWidget(hint, 4, 0, 1, 3);

    auto* npSchedule = Make<QPushButton>("btnNPSchedule", page);
    QObject::connect(npSchedule, &QPushButton::clicked, this, [this] { btnNPScheduleClick(); });
    npSchedule->setText("&Newspaper Schedule...");
    auto* shopperSchedule = Make<QPushButton>("btnShopperSchedule", page);
    shopperSchedule->setText("&Shopper Schedule...");
    QObject::connect(shopperSchedule, &QPushButton::clicked, this, [this] { btnShopperScheduleClick(); });

    layout->addWidget(type, 0, 0);
    layout->addWidget(gbShopperType_, 0, 1);
    layout->addWidget(gbAutomatedShopper_, 1, 0, 1, 2);
    layout->addWidget(poe, 2, 0, 1, 2);
    layout->addWidget(npSchedule, 3, 0);
    layout->addWidget(shopperSchedule, 3, 1);
    layout->setRowStretch(4, 1);

    // Bound only after all the controls of the page exist. These take part in the rules of
    // UpdateStates or are saved by SaveSettings, so a change marks the dialog and works out the
    // states again.
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*> {
             cbEnableNewspaper_, rbPeriodicalMail_, rbStandardMail_, cbEnableShopper_, rbShopperDraw_, rbShopperList_,
             rbAutomateNone_, rbAutomateNonDuplicated_, rbAutomateFullCoverage_, cbLimitShopperCoverage_})
        Bind(b, TChangeMark::Mark);
    Bind(dbcbAddressQuality_, TChangeMark::Mark);
    Bind(tePOEZip_, TChangeMark::Mark);
    Bind(tePOEPlus4_, TChangeMark::Mark);
}

// Builds a mail page from its table of key bindings, the same table that LoadBindings and
// SaveBindings walk. A new setting of an existing kind therefore needs only a new entry there. The
// handler of number fields keeps a reference to its entry, so the table must live as long as the
// dialog.
void TPdgListSetup::BuildMailPage(const char* sheet, const char* caption, const std::vector<TKeyBinding>& bindings)
{
    auto* page = Make<QWidget>(sheet, tsListSetup_);
    tsListSetup_->addTab(page, caption);
    auto* layout = new QGridLayout(page);
    // Counts half rows, since two check boxes share a grid row: row / 2 is the grid row and row %
    // 2 the side. The third box in a run from the top has row 2 and lands in grid row 1, column 0;
    // the fourth has row 3 and lands in the same grid row, column 2.
    int row = 0;
    for (const auto& b : bindings) {
        switch (b.kind) {
        case TKeyControl::Check: {
            auto* box = Make<QCheckBox>(b.control, page);
            box->setText(b.caption);
            Bind(box, b.mark);
            layout->addWidget(box, row / 2, row % 2 * 2, 1, 2);
            ++row;
            break;
        }
        case TKeyControl::Text:
        case TKeyControl::Number: {
            auto* edit = Make<QLineEdit>(b.control, page);
            if (b.maxLength) edit->setMaxLength(b.maxLength);
            if (b.digitsOnly || b.kind == TKeyControl::Number)
                edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
            Bind(edit, b.mark);
            // The range is enforced on leaving the field, not while typing, because a number half
            // typed may still be out of range. The validator also accepts empty text, so leaving
            // an emptied field reaches the handler too.
            if (b.kind == TKeyControl::Number)
                QObject::connect(edit, &QLineEdit::editingFinished, this, [this, &b] { NumberEditExit(b); });
            if (std::string(b.control) == "te2cPublicationNumber")
                QObject::connect(edit, &QLineEdit::editingFinished, this, [this] { te2cPublicationNumberExit(); });
            // An odd count means the left half of a grid row is taken by a check box. Rounding up,
            // for example 3 to 4, starts the labelled field on a grid row of its own, and adding 2
            // afterwards skips that whole row.
            row += row % 2;
            auto* label = new QLabel(b.caption, page);
            label->setBuddy(edit);
            layout->addWidget(label, row / 2, 0);
            layout->addWidget(edit, row / 2, 1);
            row += 2;
            break;
        }
        case TKeyControl::Lookup: {
            auto* box = Make<QComboBox>(b.control, page);
            Bind(box, b.mark);
            // This signal comes only from a pick by the user, unlike the index change used by
            // Bind, which also comes from loading.
            if (std::string(b.control) == "lcb3cSortType")
                QObject::connect(box, &QComboBox::activated, this, [this] { UpdateStates(); });
            row += row % 2;
            auto* label = new QLabel(b.caption, page);
            label->setBuddy(box);
            layout->addWidget(label, row / 2, 0);
            layout->addWidget(box, row / 2, 1);
            row += 2;
            break;
        }
        }
    }
    // Rounds up once more, so the buttons start below a last single check box.
    row += row % 2;
    const bool periodical = std::string(sheet) == "ts2C";
    using TButton = std::pair<const char*, const char*>;
    static const TButton periodicalButtons[] = {{"btnContactInformation2c", "Contact &Information..."},
                                                {"btnPerMailEntry", "Additional &Mail Entry..."},
                                                {"btnPET", "Customize Sacks/Tubs..."},
                                                {"btnPalletsPM", "Customize Pallets..."}};
    static const TButton marketingButtons[] = {{"btnContactInformation3c", "Contact &Information..."},
                                               {"btnStdMailEntry", "Additional &Mail Entry..."},
                                               {"btnSMET", "Customize Sacks/Trays..."},
                                               {"btnRoutesSM", "Shopper Bundle Routes..."}};
    // One reference is bound to either array, so both must have the same number of entries. The
    // contact button must stay first in each, as the connection below takes it by position.
    const auto& buttons = periodical ? periodicalButtons : marketingButtons;
    int column = 0;
    for (auto [name, text] : buttons) {
        auto* button = Make<QPushButton>(name, page);
        button->setText(text);
        // Four buttons fill two grid rows of two: number 2, counted from 0, goes to the second row
        // on the left.
        layout->addWidget(button, row / 2 + column / 2, column % 2 * 2, 1, 2);
        ++column;
    }
    QObject::connect(static_cast<QPushButton*>(Control(buttons[0].first)), &QPushButton::clicked, this,
                     [this, periodical] { periodical ? btnContactInformation2cClick() : btnContactInformation3cClick(); });
    // The click signal is used, not the toggle, so that loading the settings neither runs the
    // query nor shows its warning.
    if (!periodical)
        QObject::connect(static_cast<QCheckBox*>(Control("dbc3cBundleRouteTable")), &QCheckBox::clicked, this,
                         [this] { CheckStandardBundleRoutes(); });
    // An empty row below the buttons takes the spare height and keeps the fields together at the
    // top.
    layout->setRowStretch(row / 2 + 3, 1);
}

void TPdgListSetup::BuildSubscriptionsPage()
{
    auto* page = Make<QWidget>("tsRenewals", tsListSetup_);
    tsListSetup_->addTab(page, "Subscriptions");
    auto* layout = new QGridLayout(page);
    int row = 0;
    // Places the button in the current value of row, captured by reference, so row must be
    // advanced before the buttons of the next line are made.
    auto button = [&](const char* name, const char* text, int column) {
        auto* b = Make<QPushButton>(name, page);
        b->setText(text);
        layout->addWidget(b, row, column);
        return b;
    };
    QObject::connect(button("btnNotificationSchedule", "&Renewal and Expiration Schedules...", 0), &QPushButton::clicked,
                     this, [this] { btnNotificationScheduleClick(); });
    QObject::connect(button("btnRenewalReturnAddress", "&Return Address...", 1), &QPushButton::clicked, this,
                     [this] { btnRenewalReturnAddressClick(); });
    ++row;
    cbPrintReturnAddress_ = Make<QCheckBox>("cbPrintReturnAddress", page);
    cbPrintReturnAddress_->setText("Print the Return Address:");
    Bind(cbPrintReturnAddress_, TChangeMark::Mark);
    layout->addWidget(cbPrintReturnAddress_, row, 0);
    QObject::connect(button("btnEditMessage", "&Edit Renewal Messages...", 1), &QPushButton::clicked, this,
                     [this] { btnEditMessageClick(); });
    ++row;
    QObject::connect(button("btnDeliveryType", "&Delivery Types...", 0), &QPushButton::clicked, this,
                     [this] { actDeliveryTypeExecute(); });
    ++row;
    // The buttons without a connection on this page are among those that BuildButtons marks as not
    // built; the list table editors may take them over there.
    button("btnStartReasons", "&Start Reasons...", 0);
    button("btnStopReasons", "Sto&p Reasons...", 1);
    ++row;
    button("btnSubscriptionRates", "Regular &Rates...", 0);
    button("btnPromoRates", "&Promotional Rates...", 1);
    ++row;
    button("btnAutopayRates", "&Autopay Rates...", 0);
    ++row;
    QObject::connect(button("btnPayType", "Pay &Types...", 0), &QPushButton::clicked, this,
                     [this] { actPayTypeExecute(); });
    QObject::connect(button("btnPaymentCodes", "&Payment Codes...", 1), &QPushButton::clicked, this,
                     [this] { btnPaymentCodesClick(); });
    layout->setRowStretch(row + 1, 1);
}

// Lays out a page with one read-only table, selected by whole rows, and its three buttons. It
// neither fills the table nor connects the buttons; both are reached later through the names given
// here.
void TPdgListSetup::BuildGridPage(const char* sheet, const char* caption, const char* group, const char* grid,
                                  std::initializer_list<const char*> columns, const char* add, const char* edit,
                                  const char* remove)
{
    auto* page = Make<QWidget>(sheet, tsListSetup_);
    tsListSetup_->addTab(page, caption);
    auto* box = new QGroupBox(group, page);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(box);
    auto* inner = new QGridLayout(box);
    auto* table = Make<QTableWidget>(grid, box);
    table->setColumnCount(static_cast<int>(columns.size()));
    QStringList headings;
    for (const char* c : columns) headings << c;
    table->setHorizontalHeaderLabels(headings);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    inner->addWidget(table, 0, 0, 4, 1);
    int row = 0;
    for (auto [name, text] : {std::pair {add, "&Add..."}, std::pair {edit, "&Edit..."}, std::pair {remove, "&Remove"}}) {
        auto* b = Make<QPushButton>(name, box);
        b->setText(text);
        inner->addWidget(b, row++, 1);
    }
}

void TPdgListSetup::BuildAuditPage()
{
    auto* page = Make<QWidget>("tsAudit", tsListSetup_);
    tsListSetup_->addTab(page, "Audit Codes");
    auto* layout = new QGridLayout(page);
    // Registers each table under its name and returns it for the member. The number of headings
    // sets the number of columns, so it must agree with what FillGrid or FillCounterGrids puts
    // into a row.
    auto grid = [&](const char* name, const char* group, QStringList headings, int row, int column) {
        auto* box = new QGroupBox(group, page);
        auto* inner = new QVBoxLayout(box);
        auto* table = Make<QTableWidget>(name, box);
        table->setColumnCount(static_cast<int>(headings.size()));
        table->setHorizontalHeaderLabels(headings);
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        table->setSelectionMode(QAbstractItemView::SingleSelection);
        inner->addWidget(table);
        layout->addWidget(box, row, column);
        return table;
    };
    tlZone_ = grid("tlZone", "Audit Zone", {"ID", "Description"}, 0, 0);
    tlCategory_ = grid("tlCategory", "Audit Category", {"ID", "Description"}, 0, 1);
    tlCounters_ = grid("tlCounters", "Counters", {"Delivery Type", "Pay Type", "Category"}, 1, 0);
    tlOther_ = grid("tlOther", "Other", {"Description", "Category"}, 1, 1);
    for (auto* table : {tlCounters_, tlOther_}) table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* buttons = new QHBoxLayout;
    auto* add = Make<QPushButton>("btnAuditAddCategory", page);
    add->setText("Add");
    auto* remove = Make<QPushButton>("btnAuditRemoveCategory", page);
    remove->setText("Remove");
    buttons->addWidget(add);
    buttons->addWidget(remove);
    layout->addLayout(buttons, 2, 1);
    QObject::connect(add, &QPushButton::clicked, this, [this] { actAuditAddCategoryExecute(); });
    QObject::connect(remove, &QPushButton::clicked, this, [this] { actAuditRemoveCategoryExecute(); });
    // The Remove button depends on the selected category, so each move of the selection checks
    // again whether that category is in use.
    QObject::connect(tlCategory_, &QTableWidget::currentCellChanged, this, [this] { EnableCategoryActions(); });
    // Descriptions of zones and categories are edited in place, pending in
    // the set-up transaction until Apply.
    auto editDescription = [this](QTableWidget* table, const char* dataSet, const char* key) {
        QObject::connect(table, &QTableWidget::itemChanged, this, [this, table, dataSet, key](QTableWidgetItem* item) {
            // Filling the grid raises the same signal, which busy_ filters out. Only column 1, the
            // description, is written back; the id in column 0 serves to find the row.
            if (busy_ || item->column() != 1 || !dmList) return;
            auto& data = dmList->DataSet(dataSet);
            const int id = table->item(item->row(), 0)->text().toInt();
            // An id no longer in the data set leaves the data as it is, rather than changing
            // whatever row happens to be current.
            if (!data.Active() || !data.Locate(key, TVxFBValue::FromInt(id))) return;
            data.Edit();
            VxDataSetChanged(data);
            data.FieldByName("DESCRIPTION").SetAsString(vxui::FromQt(item->text()));
            data.Post();
        });
    };
    editDescription(tlZone_, "fdsZone", "ZONE_ID");
    editDescription(tlCategory_, "fdsCategory", "CATEGORY_ID");
}

void TPdgListSetup::BuildDefaultsPage()
{
    auto* page = Make<QWidget>("tsCDRA", tsListSetup_);
    tsListSetup_->addTab(page, "Defaults");
    auto* layout = new QVBoxLayout(page);
    auto* charges = new QGroupBox("Contractor Transactions", page);
    auto* chargeLayout = new QGridLayout(charges);
    // The twenty descriptions fill a grid of four columns: number 6 goes to row 1, column 1,
    // counted from 0. The first four and the last one can be seen but not changed.
    for (int n = 1; n <= 20; ++n) {
        const std::string field = ChargeDescField(n);
        auto* edit = Make<QLineEdit>(("te" + field).c_str(), charges);
        // These edits are registered a second time under the plain column name, so Control() finds
        // them with and without the "te" prefix.
        controls_[field] = edit;
        edit->setMaxLength(15);
        edit->setReadOnly(n <= 4 || n == 20);
        cdraEdits_[field] = edit;
        chargeLayout->addWidget(edit, (n - 1) / 4, (n - 1) % 4);
        Bind(edit, TChangeMark::Mark);
    }
    layout->addWidget(charges);
    auto* values = new QGroupBox("Default Calculation Values", page);
    auto* valueLayout = new QGridLayout(values);
    valueLayout->addWidget(new QLabel("Delivery Route", values), 0, 1, 1, 3);
    valueLayout->addWidget(new QLabel("Rack/Box", values), 0, 4);
    valueLayout->addWidget(new QLabel("Dealer", values), 0, 5);
    for (int c = 0; c < 5; ++c) valueLayout->addWidget(new QLabel(kCdraColumns[c].second, values), 1, c + 1);
    for (int day = 0; day < 7; ++day) {
        valueLayout->addWidget(new QLabel(kWeekdayNames[day], values), day + 2, 0);
        for (int c = 0; c < 5; ++c) {
            const std::string field = CdraField(kCdraColumns[c].first, day);
            auto* edit = Make<QLineEdit>(("te" + field).c_str(), values);
            edit->setMaxLength(6);
            // Accepts an unsigned amount with up to four decimals. Together with the six
            // characters allowed above, 1.2345 just fits, while 12.345 leaves no room for a fourth
            // decimal.
            edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*\\.?[0-9]{0,4}"), edit));
            // The key is the column name itself: loading and PostCarrierDefaults walk this map and
            // go straight from an edit to its field.
            cdraEdits_[field] = edit;
            valueLayout->addWidget(edit, day + 2, c + 1);
            Bind(edit, TChangeMark::Mark);
        }
    }
    layout->addWidget(values);
    auto* decimals = new QHBoxLayout;
    decimals->addWidget(new QLabel("Number of decimal places to display on Edit Dealer dialog:", page));
    teDealerDecimals_ = Make<QLineEdit>("teDealerDecimals", page);
    teDealerDecimals_->setMaxLength(1);
    // Not bound like the other edits, because its handler first forces the digit into its range
    // and then marks the change itself.
    QObject::connect(teDealerDecimals_, &QLineEdit::textChanged, this, [this] { teDealerDecimalsChange(); });
    decimals->addWidget(teDealerDecimals_);
    layout->addLayout(decimals);
    layout->addStretch(1);
}

void TPdgListSetup::BuildButtons()
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    btnOk_ = Make<QPushButton>("btnOk", this);
    btnOk_->setText("&OK");
    btnCancel_ = Make<QPushButton>("btnCancel", this);
    btnCancel_->setText("&Cancel");
    btnApply_ = Make<QPushButton>("btnApply", this);
    btnApply_->setText("Appl&y");
    // Push buttons in a Qt dialog are auto-default buttons; without this, Enter pressed in a field
    // could trigger one of these three.
    for (auto* b : {btnOk_, btnCancel_, btnApply_}) {
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    // Relies on BuildPages having installed a vertical layout on the dialog.
    static_cast<QVBoxLayout*>(layout())->addLayout(row);
    QObject::connect(btnOk_, &QPushButton::clicked, this, [this] { btnOkClick(); });
    QObject::connect(btnCancel_, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    QObject::connect(btnApply_, &QPushButton::clicked, this, [this] { Apply(); });

    // Sub-dialogs whose editors are not part of this build stay disabled.
    for (const char* name : {"btnStartReasons", "btnStopReasons", "btnSubscriptionRates", "btnPromoRates",
                             "btnAutopayRates", "btnAddSet", "btnEditSet", "btnRemoveSet", "btnAddSL",
                             "btnEditSL", "btnRemoveSL", "btnAddSD", "btnEditSD", "btnRemoveSD",
                             "btnPerMailEntry", "btnPET", "btnPalletsPM",
                             "btnStdMailEntry", "btnSMET", "btnRoutesSM"})
        Control(name)->setProperty("vxNotBuilt", true);
    // The list table editors take over the buttons they have an editor for.
    new TListTableEditors(*this);
    // Cleared after the whole list was marked, so the order of the two loops matters. UpdateStates
    // reads this property last and disables whatever still carries it.
    for (const char* name : TListTableEditors::WiredButtons()) Control(name)->setProperty("vxNotBuilt", false);
}

// ---------------------------------------------------------------- life cycle

void TPdgListSetup::showEvent(QShowEvent* event)
{
    TPVxDialog::showEvent(event);
    // A dialog can get several show events in its life; opened_ keeps a later one from loading the
    // settings again over unsaved edits.
    if (!opened_) FormShow();
}

// The title is set twice because the list id can be read only once the session exists. Until then
// the caption shows the file name alone; a positive id is added afterwards, for example " (List
// ID:12)". The return address check follows the loading, since it depends on the notify report
// just read.
void TPdgListSetup::FormShow()
{
    std::string caption = designCaption_;
    if (dmList) caption += " - " + dmList->GetListFileName();
    setWindowTitle(vxui::ToQt(caption));
    OpenSettings();
    const int listId = ReadInteger("List.ID");
    if (listId > 0) caption += " (List ID:" + std::to_string(listId) + ")";
    setWindowTitle(vxui::ToQt(caption));
    CheckRenewalReturnAddress();
    tsListSetup_->setCurrentIndex(0);
}

void TPdgListSetup::OpenSettings()
{
    // Held over the whole loading, so the signals of the filled controls neither set changed_ nor
    // start UpdateStates on half-loaded values.
    busy_ = true;
    session_ = MakeSession();
    // Set as soon as the session exists, so that the destructor still closes it if one of the next
    // steps throws.
    opened_ = true;
    changed_ = false;
    OpenSetupData();
    // The lookups must be filled before LoadSettings, which selects an item by its key and finds
    // nothing in an empty box.
    FillLookup(dbcbAddressQuality_, "AddressQuality");
    for (const auto* table : {&PeriodicalMailBindings(), &MarketingMailBindings()})
        for (const auto& b : *table)
            if (b.kind == TKeyControl::Lookup) FillLookup(static_cast<QComboBox*>(Control(b.control)), b.lookup);
    LoadSettings();
    // Has to be cleared before the next call, because UpdateStates returns at once while busy_ is
    // set.
    busy_ = false;
    UpdateStates();
    StateChange();
}

// The audit tables and the carrier defaults of the set-up transaction.
void TPdgListSetup::OpenSetupData()
{
    // Without an open list the data events stay closed. That is why applying, reverting, loading
    // and the category methods ask IsOpen() before they touch the data sets.
    if (!dmList || !dmList->IsListOpen()) return;
    for (const char* name : {"fdsZone", "fdsCategory", "fdsAuditDetail", "fdsAuditOther", "fdsDefCDRA",
                             "fdsDeliveryType", "fdsPayType"})
        dmList->DataSet(name);
    VxDataEvents1.SetTransaction(&dmList->ibtListSetup);
    VxDataEvents1.Open();
    // The grids are filled only after Open(), since they read the rows of these data sets.
    FillAuditGrids();
}

// Replaces the rows of the grid by those of the data set, one column for each field in the order
// given. The first field must be the key, because its column is locked against editing and the
// edit handler reads the id from there. The data set is left at its end.
void TPdgListSetup::FillGrid(QTableWidget* grid, TVxFBDataSet& data, std::initializer_list<const char*> fields)
{
    grid->setRowCount(0);
    for (data.First(); !data.Eof(); data.Next()) {
        const int row = grid->rowCount();
        grid->insertRow(row);
        int column = 0;
        for (const char* field : fields) {
            auto* item = new QTableWidgetItem(vxui::ToQt(data.FieldByName(field).AsString()));
            if (column == 0) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            grid->setItem(row, column++, item);
        }
    }
}

void TPdgListSetup::FillAuditGrids()
{
    // The old value is put back instead of false, since Apply calls this with busy_ already set
    // and still needs it set for the saving that follows.
    const bool wasBusy = busy_;
    busy_ = true;
    FillGrid(tlZone_, dmList->DataSet("fdsZone"), {"ZONE_ID", "DESCRIPTION"});
    FillGrid(tlCategory_, dmList->DataSet("fdsCategory"), {"CATEGORY_ID", "DESCRIPTION"});
    FillCounterGrids();
    busy_ = wasBusy;
}

namespace {

// Descriptions of an id column's rows.
std::map<int, std::string> Descriptions(TVxFBDataSet& rows, const char* key)
{
    // If an id occurs twice, the later row wins. The walk moves the cursor of the data set to its
    // end, so callers must not count on its position.
    std::map<int, std::string> names;
    for (rows.First(); !rows.Eof(); rows.Next())
        names[rows.FieldByName(key).AsInteger()] = rows.FieldByName("DESCRIPTION").AsString();
    return names;
}

}  // namespace

// The counters by delivery type and pay type, and the other counters: each
// with its category chosen from the categories, pending until Apply.
void TPdgListSetup::FillCounterGrids()
{
    const auto deliveryTypes = Descriptions(dmList->DataSet("fdsDeliveryType"), "DELIVERY_TYPE_ID");
    const auto payTypes = Descriptions(dmList->DataSet("fdsPayType"), "PAY_TYPE_ID");
    const auto categories = Descriptions(dmList->DataSet("fdsCategory"), "CATEGORY_ID");
    // An id without a row gives an empty text, so the counter is still listed, with a blank name.
    auto nameOf = [](const std::map<int, std::string>& names, int id) {
        auto found = names.find(id);
        return found == names.end() ? std::string() : found->second;
    };
    // A plain copy of one counter row. The rows are read completely before the grid is filled,
    // which allows sorting them first.
    struct TCounter {
        int key;
        std::vector<std::string> texts;
        int category;
        std::pair<int, int> order;  // delivery type, pay type
    };
    auto fill = [&](QTableWidget* grid, const char* dataSet, const char* key, std::vector<TCounter> counters) {
        // Going through zero rows removes the combo boxes of the earlier fill; otherwise they
        // would remain in the cells with the old categories.
        grid->setRowCount(0);
        grid->setRowCount(static_cast<int>(counters.size()));
        for (int row = 0; row < static_cast<int>(counters.size()); ++row) {
            const TCounter& counter = counters[static_cast<std::size_t>(row)];
            int column = 0;
            for (const auto& text : counter.texts) grid->setItem(row, column++, new QTableWidgetItem(vxui::ToQt(text)));
            auto* choice = new QComboBox(grid);
            // The map is ordered by id, so the categories are offered in that order, and the id
            // travels with each item as its data.
            for (const auto& [id, name] : categories) choice->addItem(vxui::ToQt(name), id);
            // A category that no longer exists is not found and leaves the box without a choice.
            // The handler is connected only afterwards, so this first selection writes nothing.
            choice->setCurrentIndex(choice->findData(counter.category));
            grid->setCellWidget(row, column, choice);
            // The key is copied into the handler, because the counters are gone when the user
            // makes a choice. The row is located again by that key, since the cursor may stand
            // anywhere by then.
            QObject::connect(choice, &QComboBox::currentIndexChanged, this, [this, choice, dataSet, key, id = counter.key] {
                if (busy_ || choice->currentIndex() < 0) return;
                auto& rows = dmList->DataSet(dataSet);
                if (!rows.Locate(key, TVxFBValue::FromInt(id))) return;
                rows.Edit();
                VxDataSetChanged(rows);
                rows.FieldByName("CATEGORY_ID").SetAsInteger(choice->currentData().toInt());
                rows.Post();
            });
        }
    };
    std::vector<TCounter> details;
    auto& detail = dmList->DataSet("fdsAuditDetail");
    for (detail.First(); !detail.Eof(); detail.Next()) {
        const int deliveryType = detail.FieldByName("DELIVERY_TYPE_ID").AsInteger();
        const int payType = detail.FieldByName("PAY_TYPE_ID").AsInteger();
        details.push_back({detail.FieldByName("AUDIT_DETAIL_ID").AsInteger(),
                           {nameOf(deliveryTypes, deliveryType), nameOf(payTypes, payType)},
                           detail.FieldByName("CATEGORY_ID").AsInteger(),
                           {deliveryType, payType}});
    }
    // Pairs compare by delivery type first and by pay type within it: (1, 3) comes before (2, 1).
    std::sort(details.begin(), details.end(), [](const TCounter& a, const TCounter& b) { return a.order < b.order; });
    fill(tlCounters_, "fdsAuditDetail", "AUDIT_DETAIL_ID", details);
    std::vector<TCounter> others;
    auto& other = dmList->DataSet("fdsAuditOther");
    for (other.First(); !other.Eof(); other.Next())
        others.push_back({other.FieldByName("AUDIT_OTHER_ID").AsInteger(), {other.FieldByName("DESCRIPTION").AsString()},
                          other.FieldByName("CATEGORY_ID").AsInteger(), {}});
    fill(tlOther_, "fdsAuditOther", "AUDIT_OTHER_ID", others);
}

void TPdgListSetup::FillLookup(QComboBox* box, const char* lookup)
{
    // An unknown lookup name leaves the box untouched. The fill uses integer keys, as LoadBindings
    // searches for an integer and SaveBindings writes one.
    const TLookupSource* source = FindLookup(lookup);
    if (source) FillLookupBox(box, source->sql);
}

// True means the dialog may close. An abort raised inside the query is the answer "stay open" and
// is turned into false here.
bool TPdgListSetup::FormCloseQuery()
{
    if (!VxDataEvents1.IsOpen()) return true;
    try {
        return VxDataEvents1.CloseQuery();
    } catch (const EAbort&) {
        return false;
    }
}

void TPdgListSetup::FormClose()
{
    TPVxDialog::FormClose();
    if (VxDataEvents1.IsOpen()) {
        // By now the dialog is closing for good, so an abort can no longer stop it and is
        // swallowed. The query runs here as well because an accepted dialog and the destructor do
        // not pass through FormCloseQuery.
        try {
            VxDataEvents1.CloseQuery();
        } catch (const EAbort&) {
        }
    }
    // From here on Config() is null. With opened_ cleared, showing the dialog again would create a
    // new session and load afresh.
    session_.reset();
    opened_ = false;
}

void TPdgListSetup::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window open when the close query refuses.
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    TPVxDialog::closeEvent(event);
}

void TPdgListSetup::done(int result)
{
    // An accepted result skips the question, since the OK button has applied the changes before.
    // Any other way out can still be refused, and then the base class is never told to finish.
    if (result != Accepted && !FormCloseQuery()) return;
    if (opened_) FormClose();
    TPVxDialog::done(result);
}

void TPdgListSetup::btnOkClick()
{
    // Must come before accept(), which ends in done() and drops the session that Apply writes
    // through.
    Apply();
    if (dmList && (TPVxUserData().GetRunMode() == TPVxUserData::rmDebug ||
                   TPVxUserData().GetRunMode() == TPVxUserData::rmTest))
        dmList->ShowActiveTransactions("");
    accept();
}

void TPdgListSetup::btnCancelClick()
{
    // Pending edits are withdrawn first, so the close query that follows from reject() runs after
    // the data events were cancelled.
    RevertChanges();
    reject();
}

// Writes both kinds of pending edits. The carrier defaults are posted first so that they go out
// with the other rows of the set-up transaction, and the grids are then read again. The list
// transaction is committed before the configuration keys are written. SaveSettings comes last,
// clears changed_ and sets the Apply button anew.
void TPdgListSetup::Apply()
{
    const bool wasBusy = busy_;
    busy_ = true;
    // May ask for the missing return address, so a message can appear before anything has been
    // written.
    CheckRenewalReturnAddress();
    if (VxDataEvents1.IsOpen()) {
        PostCarrierDefaults();
        VxDataEvents1.Apply();
        FillAuditGrids();
    }
    if (dmList && dmList->ibtList.InTransaction()) dmList->ibtList.Commit();
    SaveSettings();
    busy_ = wasBusy;
}

// The Defaults page into the one carrier defaults row: only what differs,
// an emptied amount as null.
void TPdgListSetup::PostCarrierDefaults()
{
    auto& cdra = dmList->DataSet("fdsDefCDRA");
    if (!cdra.Active()) return;
    cdra.First();
    bool editing = false;
    for (const auto& [field, edit] : cdraEdits_) {
        // A column that the table does not have is passed over instead of raising an error.
        if (cdra.FieldIndex(field) < 0) continue;
        const std::string text = TextOf(edit);
        const bool empty = cdra.IsEmpty();
        // The three tests skip the same text, an empty edit over a null, and an empty edit where
        // there is no row yet. The comparison is made on text, not on value: if the field reads as
        // 0.5, an entry of .5 counts as different and is written.
        if (!empty && !cdra.FieldByName(field).IsNull() && cdra.FieldByName(field).AsString() == text) continue;
        if (!empty && cdra.FieldByName(field).IsNull() && text.empty()) continue;
        if (empty && text.empty()) continue;
        // The row is put into edit only at the first real difference, or appended if the table has
        // none. A page without changes therefore posts nothing and creates no empty row.
        if (!editing) {
            if (empty) cdra.Append(); else cdra.Edit();
            VxDataSetChanged(cdra);
            editing = true;
        }
        if (text.empty())
            cdra.FieldByName(field).SetValue(TVxFBValue());
        else
            cdra.FieldByName(field).SetAsString(text);
    }
    if (editing) cdra.Post();
}

// The data events are cancelled before the controls are loaded, so the carrier defaults are read
// from the restored row. The pending schedules and contacts are replaced too, as LoadSettings
// reads them again from the configuration.
void TPdgListSetup::RevertChanges()
{
    if (VxDataEvents1.IsOpen()) {
        VxDataEvents1.Cancel();
        FillAuditGrids();
    }
    const bool wasBusy = busy_;
    busy_ = true;
    LoadSettings();
    busy_ = wasBusy;
    changed_ = false;
    // Possible only after busy_ is back to its earlier value, since UpdateStates does nothing
    // while it is set.
    UpdateStates();
    StateChange();
}

// ---------------------------------------------------------------- keys

std::string TPdgListSetup::ReadString(const std::string& key)
{
    const TVxVariant value = Config()->GetConfigValue(key);
    // A key that is missing or null reads as an empty text, so callers need no test of their own.
    return value.IsEmpty() || value.IsNull() ? std::string() : value.AsString();
}

int TPdgListSetup::ReadInteger(const std::string& key)
{
    const TVxVariant value = Config()->GetConfigValue(key);
    // A missing key reads as 0, which LoadSettings takes as "off" for the publication types and as
    // "None" for the automation. A value stored as text goes through the dialog's own number
    // conversion.
    if (value.IsEmpty() || value.IsNull()) return 0;
    if (value.Type() == TVarType::String) return IntegerOfText(value.AsString());
    return value.AsInt32();
}

void TPdgListSetup::SetBundleRouteOptions(bool overrideSaturation, bool residentialOnly)
{
    // Setting the options to what they already are must not enable Apply. New values wait in the
    // two members until SaveSettings writes them.
    if (overrideSaturation == bundleRoutesOverride_ && residentialOnly == bundleRoutesResidentialOnly_) return;
    bundleRoutesOverride_ = overrideSaturation;
    bundleRoutesResidentialOnly_ = residentialOnly;
    MarkChanged();
}

bool TPdgListSetup::ReadBoolean(const std::string& key)
{
    const TVxVariant value = Config()->GetConfigValue(key);
    // A missing or null key counts as false.
    return !(value.IsEmpty() || value.IsNull()) && value.AsBoolean();
}

// The type of the argument decides the type stored. A text must be passed as std::string: a bare
// string literal would convert to bool more readily and choose the boolean overload.
void TPdgListSetup::Write(const std::string& key, const std::string& value)
{
    Config()->SetConfigValue(key, TVxVariant(value));
}

void TPdgListSetup::Write(const std::string& key, int value) { Config()->SetConfigValue(key, TVxVariant(value)); }

void TPdgListSetup::Write(const std::string& key, bool value) { Config()->SetConfigValue(key, TVxVariant(value)); }

// Passing null as the choice clears both buttons, which works only because automatic exclusion is
// off for these pairs.
void TPdgListSetup::SetChoice(QRadioButton* a, QRadioButton* b, QRadioButton* chosen)
{
    a->setChecked(chosen == a);
    b->setChecked(chosen == b);
}

// The casts rely on BuildMailPage having made the control that belongs to each kind, so a new kind
// has to be added there, here and in SaveBindings.
void TPdgListSetup::LoadBindings(const std::vector<TKeyBinding>& bindings)
{
    for (const auto& b : bindings) {
        QWidget* control = Control(b.control);
        switch (b.kind) {
        case TKeyControl::Check:
            static_cast<QCheckBox*>(control)->setChecked(ReadBoolean(b.key));
            break;
        case TKeyControl::Text:
            static_cast<QLineEdit*>(control)->setText(vxui::ToQt(ReadString(b.key)));
            break;
        case TKeyControl::Number: {
            int value = ReadInteger(b.key);
            // The Periodical bundle maximum alone is shown as stored.
            if (std::string(b.control) != "te2cMaxPapersPerBundle") value = ClampToRange(value, b.minimum, b.maximum);
            static_cast<QLineEdit*>(control)->setText(QString::number(value));
            break;
        }
        case TKeyControl::Lookup: {
            auto* box = static_cast<QComboBox*>(control);
            // A stored key that is not among the items gives index -1, so the box shows no choice
            // and SaveBindings later leaves that key alone.
            box->setCurrentIndex(box->findData(ReadInteger(b.key)));
            break;
        }
        }
    }
}

void TPdgListSetup::SaveBindings(const std::vector<TKeyBinding>& bindings)
{
    for (const auto& b : bindings) {
        QWidget* control = Control(b.control);
        switch (b.kind) {
        case TKeyControl::Check:
            Write(b.key, static_cast<QCheckBox*>(control)->isChecked());
            break;
        case TKeyControl::Text: {
            std::string text = TextOf(static_cast<QLineEdit*>(control));
            // Only the publication name loses its outer blanks; other texts are written as they
            // were typed.
            if (std::string(b.control) == "te2cPublicationName") text = Trimmed(text);
            Write(b.key, text);
            break;
        }
        case TKeyControl::Number:
            Write(b.key, IntegerOfText(TextOf(static_cast<QLineEdit*>(control))));
            break;
        case TKeyControl::Lookup: {
            // A lookup without a choice leaves its key as it is.
            auto* box = static_cast<QComboBox*>(control);
            if (box->currentIndex() >= 0) Write(b.key, box->currentData().toInt());
            break;
        }
        }
    }
}

void TPdgListSetup::LoadSettings()
{
    LoadSchedules();  // the contacts are read between the schedules

    // Type 1 is periodical and 2 marketing mail. Another positive value checks the newspaper box
    // but neither button; UpdateStates then falls back to periodical.
    const int newspaper = ReadInteger("List.Newspaper.Type");
    cbEnableNewspaper_->setChecked(newspaper > 0);
    SetChoice(rbPeriodicalMail_, rbStandardMail_,
              newspaper == 1 ? rbPeriodicalMail_ : newspaper == 2 ? rbStandardMail_ : nullptr);
    const int shopper = ReadInteger("List.Shopper.Type");
    cbEnableShopper_->setChecked(shopper > 0);
    SetChoice(rbShopperDraw_, rbShopperList_, shopper == 1 ? rbShopperDraw_ : shopper == 2 ? rbShopperList_ : nullptr);
    const int automation = ReadInteger("List.Shopper.Automation");
    (automation == 1 ? rbAutomateNonDuplicated_ : automation == 2 ? rbAutomateFullCoverage_ : rbAutomateNone_)
        ->setChecked(true);
    cbLimitShopperCoverage_->setChecked(ReadBoolean("List.Shopper.LimitedCoverage"));
    dbcbAddressQuality_->setCurrentIndex(
        dbcbAddressQuality_->findData(ReadInteger("List.Shopper.MinimumAutomatedAddressQuality")));
    tePOEZip_->setText(vxui::ToQt(ReadString("List.PostalSort.POE.ZIP")));
    tePOEPlus4_->setText(vxui::ToQt(ReadString("List.PostalSort.POE.Plus4")));
    tePOECity_->setText(vxui::ToQt(ReadString("List.PostalSort.POE.CityState")));
    teLocaleCode_->setText(vxui::ToQt(ReadString("List.PostalSort.POE.LocaleKey")));

    LoadBindings(PeriodicalMailBindings());
    LoadBindings(MarketingMailBindings());
    cbPrintReturnAddress_->setChecked(ReadBoolean("List.Renewal.Return.Print"));
    // Setting the text runs teDealerDecimalsChange, so a stored 0 appears as 2, the lowest number
    // allowed. Because busy_ is set, this does not count as a change.
    teDealerDecimals_->setText(QString::number(ReadInteger("List.Dealer.Edit.DecimalPlaces")));
    bundleRoutesOverride_ = ReadBoolean("List.Shopper.BundleRoutes.NonLabeled.AllowSaturationOverride");
    bundleRoutesResidentialOnly_ = ReadBoolean("List.Shopper.BundleRoutes.NonLabeled.IncludeResidentialOnly");

    if (VxDataEvents1.IsOpen()) {
        auto& cdra = dmList->DataSet("fdsDefCDRA");
        cdra.First();
        // Without a row, or without the column, the edit is cleared, so no amount from an earlier
        // load stays visible.
        for (const auto& [field, edit] : cdraEdits_)
            edit->setText(!cdra.IsEmpty() && cdra.FieldIndex(field) >= 0
                              ? vxui::ToQt(cdra.FieldByName(field).AsString())
                              : QString());
    }
}

void TPdgListSetup::SaveSettings()
{
    SaveSchedules();  // the contacts are written between the schedules
    if (cbEnableNewspaper_->isChecked()) {
        // With the newspaper on but neither type chosen, the stored type stays as it is; 0 is
        // written only when the newspaper is off. The shopper type below follows the same rule.
        if (rbPeriodicalMail_->isChecked() || rbStandardMail_->isChecked())
            Write("List.Newspaper.Type", rbPeriodicalMail_->isChecked() ? 1 : 2);
    } else {
        Write("List.Newspaper.Type", 0);
    }
    if (cbEnableShopper_->isChecked()) {
        if (rbShopperDraw_->isChecked() || rbShopperList_->isChecked())
            Write("List.Shopper.Type", rbShopperDraw_->isChecked() ? 1 : 2);
    } else {
        Write("List.Shopper.Type", 0);
    }
    Write("List.Shopper.Automation", rbAutomateNonDuplicated_->isChecked() ? 1 : rbAutomateFullCoverage_->isChecked() ? 2 : 0);
    Write("List.Shopper.LimitedCoverage", cbLimitShopperCoverage_->isChecked());
    // With no quality chosen the stored key is left alone, not overwritten with 0.
    if (dbcbAddressQuality_->currentIndex() >= 0)
        Write("List.Shopper.MinimumAutomatedAddressQuality", dbcbAddressQuality_->currentData().toInt());
    SaveBindings(PeriodicalMailBindings());
    SaveBindings(MarketingMailBindings());
    Write("List.PostalSort.POE.ZIP", TextOf(tePOEZip_));
    Write("List.PostalSort.POE.Plus4", TextOf(tePOEPlus4_));
    Write("List.PostalSort.POE.CityState", TextOf(tePOECity_));
    Write("List.PostalSort.POE.LocaleKey", TextOf(teLocaleCode_));
    Write("List.Renewal.Return.Print", cbPrintReturnAddress_->isChecked());
    Write("List.Dealer.Edit.DecimalPlaces", IntegerOfText(TextOf(teDealerDecimals_)));
    Write("List.Shopper.BundleRoutes.NonLabeled.AllowSaturationOverride", bundleRoutesOverride_);
    Write("List.Shopper.BundleRoutes.NonLabeled.IncludeResidentialOnly", bundleRoutesResidentialOnly_);
    // Comes after all the keys of this method are written, so the list is registered with the new
    // settings.
    if (dmList) dmList->ReregisterList();
    changed_ = false;
    StateChange();
}

// ---------------------------------------------------------------- schedules

void TPdgListSetup::LoadSchedules()
{
    // Day 0 is Sunday here, while the carrier defaults count from Monday; the two numberings must
    // not be mixed. SaveSchedules has its own copy of this array, which must keep the same order.
    static const char* const days[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    NewspaperSchedule.frequency = ReadString("List.Newspaper.Schedule.Frequency");
    NewspaperSchedule.mailingOffset = ReadInteger("List.Newspaper.Schedule.MailingOffset");
    ShopperSchedule.mailingOffset = ReadInteger("List.Shopper.Schedule.MailingOffset");
    for (int d = 0; d < 7; ++d) {
        NewspaperSchedule.days[d] = ReadBoolean(std::string("List.Newspaper.Schedule.Days.") + days[d]);
        ShopperSchedule.days[d] = ReadBoolean(std::string("List.Shopper.Schedule.Days.") + days[d]);
    }
    LoadContacts(ContactKeys(), PeriodicalContacts);
    // The notification schedule carries its own copy of the newspaper frequency. It has no key of
    // its own and has to be renewed whenever the frequency changes.
    NotifySchedule.newspaperFrequency = NewspaperSchedule.frequency;
    NotifySchedule.notifyFrequency = ReadInteger("List.Renewal.NotifyFrequency");
    NotifySchedule.expiresOnLastDayOfMonth = ReadBoolean("List.Renewal.ExpiresOnLastDayOfMonth");
    NotifySchedule.notifyReport = ReadInteger("List.Renewal.NotifyReport");
    NotifySchedule.automaticExpiration = ReadBoolean("List.Renewal.UseAutomaticExpiration");
    // The key holds the opposite of the member, so it is negated here and again in SaveSchedules;
    // changing one side alone would flip the setting at each save.
    NotifySchedule.useDefaultMonthlySchedule = !ReadBoolean("List.Renewal.ApplyExpireDaysToMonthlyRenewals");
    NotifySchedule.currentSubExpireDays = ReadInteger("List.Renewal.CurrentSubExpireDays");
    NotifySchedule.newSubExpireDays = ReadInteger("List.Renewal.NewSubExpireDays");
    LoadContacts(ContactKeys(), MarketingContacts);
}

// Counterpart of LoadSchedules: a setting added to one must be added to the other, or it is lost
// when the dialog is opened next.
void TPdgListSetup::SaveSchedules()
{
    static const char* const days[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    Write("List.Newspaper.Schedule.Frequency", NewspaperSchedule.frequency);
    Write("List.Newspaper.Schedule.MailingOffset", NewspaperSchedule.mailingOffset);
    for (int d = 0; d < 7; ++d) Write(std::string("List.Newspaper.Schedule.Days.") + days[d], NewspaperSchedule.days[d]);
    Write("List.Shopper.Schedule.MailingOffset", ShopperSchedule.mailingOffset);
    for (int d = 0; d < 7; ++d) Write(std::string("List.Shopper.Schedule.Days.") + days[d], ShopperSchedule.days[d]);
    SaveContacts(ContactKeys(), PeriodicalContacts);
    Write("List.Renewal.NotifyFrequency", NotifySchedule.notifyFrequency);
    Write("List.Renewal.ExpiresOnLastDayOfMonth", NotifySchedule.expiresOnLastDayOfMonth);
    Write("List.Renewal.NotifyReport", NotifySchedule.notifyReport);
    Write("List.Renewal.UseAutomaticExpiration", NotifySchedule.automaticExpiration);
    Write("List.Renewal.ApplyExpireDaysToMonthlyRenewals", !NotifySchedule.useDefaultMonthlySchedule);
    Write("List.Renewal.CurrentSubExpireDays", NotifySchedule.currentSubExpireDays);
    Write("List.Renewal.NewSubExpireDays", NotifySchedule.newSubExpireDays);
    SaveContacts(ContactKeys(), MarketingContacts);
}

// ---------------------------------------------------------------- contacts

TContactKeyAccess TPdgListSetup::ContactKeys()
{
    // The contact code gets the dialog's own helpers, so missing keys read as empty or 0 there
    // too. The functions hold this dialog and may be called only while its session is open.
    return {[this](const std::string& key) { return ReadString(key); },
            [this](const std::string& key) { return ReadInteger(key); },
            [this](const std::string& key, const std::string& value) { Write(key, value); },
            [this](const std::string& key, int value) { Write(key, value); }};
}

// ---------------------------------------------------------------- small tables

void TPdgListSetup::btnShopperCoverageClick()
{
    // The editor works directly on the list's connection, so pending changes are saved or dropped
    // first. If the user cancels that question, the editor does not open.
    if (!SavePendingChanges()) return;
    TPdgCoverageSHOPPER dialog(dmList->dbcList, this);
    dialog.exec();
}

void TPdgListSetup::btnPaymentCodesClick()
{
    if (!SavePendingChanges()) return;
    TPdgPaymentCodes dialog(dmList->dbcList, this);
    dialog.exec();
}

void TPdgListSetup::btnEditMessageClick()
{
    if (!SavePendingChanges()) return;
    // Receives the notify report as it stands after the question, when the pending value has been
    // either saved or reloaded.
    TPdgRenewalMessages dialog(dmList->DataSet("fdsMessages"), NotifySchedule.notifyReport, this);
    dialog.exec();
}

// Delivery and pay types are rows of the set-up transaction: pending here
// until Apply, so no question first.
void TPdgListSetup::actDeliveryTypeExecute()
{
    TPdgDeliveryTypes dialog(dmList->DataSet("fdsDeliveryType"), this);
    dialog.exec();
}

void TPdgListSetup::actPayTypeExecute()
{
    TPdgPayTypes dialog(dmList->DataSet("fdsPayType"), this);
    dialog.exec();
}

void TPdgListSetup::btnContactInformation2cClick()
{
    // Must precede the copying below: if the user chooses to drop the changes, the pending
    // contacts are loaded again, and the dialog has to start from those.
    if (!SavePendingChanges()) return;
    TPdgContactInfo2cn dialog(this);
    auto& pending = PeriodicalContacts;
    dialog.Publisher = pending.publisher;
    dialog.OwnerOrAgent = pending.ownerOrAgent;
    dialog.Form3541Contact = pending.form3541;
    dialog.Publication = pending.publication;
    dialog.MailingAgent = pending.mailingAgent;
    dialog.MailingAgentPhone = pending.mailingAgentPhone;
    dialog.MailingAgentNumber = pending.mailingAgentNumber;
    dialog.MailingAgentPermitNumber = pending.mailingAgentPermitNumber;
    // A handler set in ShowPeriodicalContacts stands in for running the dialog and gives the
    // answer itself. Without OK the pending contacts remain untouched.
    if (!(ShowPeriodicalContacts ? ShowPeriodicalContacts(dialog) : dialog.exec() == QDialog::Accepted)) return;
    bool changed = false;
    // Copies a part only if it differs and notes that something did. Pressing OK without an edit
    // therefore does not enable Apply.
    auto take = [&changed](auto& into, const auto& from, bool equal) {
        if (equal) return;
        into = from;
        changed = true;
    };
    take(pending.publisher, dialog.Publisher, ContactsEqual(pending.publisher, dialog.Publisher));
    take(pending.ownerOrAgent, dialog.OwnerOrAgent, ContactsEqual(pending.ownerOrAgent, dialog.OwnerOrAgent));
    take(pending.form3541, dialog.Form3541Contact, ContactsEqual(pending.form3541, dialog.Form3541Contact));
    take(pending.publication, dialog.Publication, ContactsEqual(pending.publication, dialog.Publication));
    take(pending.mailingAgent, dialog.MailingAgent, ContactsEqual(pending.mailingAgent, dialog.MailingAgent));
    take(pending.mailingAgentPhone, dialog.MailingAgentPhone, pending.mailingAgentPhone == dialog.MailingAgentPhone);
    take(pending.mailingAgentNumber, dialog.MailingAgentNumber,
         pending.mailingAgentNumber == dialog.MailingAgentNumber);
    take(pending.mailingAgentPermitNumber, dialog.MailingAgentPermitNumber,
         pending.mailingAgentPermitNumber == dialog.MailingAgentPermitNumber);
    // The contacts are only pending up to here; SaveSchedules writes them when the changes are
    // applied.
    if (changed) MarkChanged();
}

void TPdgListSetup::btnContactInformation3cClick()
{
    if (!SavePendingChanges()) return;
    TPdgContactInfo3C dialog(this);
    auto& pending = MarketingContacts;
    dialog.PermitHolder = pending.permitHolder;
    dialog.MailingAgent = pending.mailingAgent;
    dialog.ListOwner = pending.listOwner;
    dialog.SignedBy = pending.signedBy;
    if (!(ShowMarketingContacts ? ShowMarketingContacts(dialog) : dialog.exec() == QDialog::Accepted)) return;
    bool changed = false;
    // Pairs of pointers, so that the assignment in the loop reaches the pending contacts
    // themselves and not copies in the list.
    for (auto [into, from] : {std::pair {&pending.permitHolder, &dialog.PermitHolder},
                              std::pair {&pending.mailingAgent, &dialog.MailingAgent},
                              std::pair {&pending.listOwner, &dialog.ListOwner},
                              std::pair {&pending.signedBy, &dialog.SignedBy}})
        if (!AltContactsEqual(*into, *from)) {
            *into = *from;
            changed = true;
        }
    if (changed) MarkChanged();
}

// ---------------------------------------------------------------- schedules (hand-offs)

void TPdgListSetup::btnNPScheduleClick()
{
    // Works on copies of the pending schedule and takes over only the parts that differ. No
    // question about unsaved changes is needed, since the result itself stays pending until Apply.
    TPdgSchedule dialog(this);
    dialog.Kind = 1;
    dialog.MailingOffset = NewspaperSchedule.mailingOffset;
    dialog.PublicationFrequency = NewspaperSchedule.frequency;
    dialog.Days = NewspaperSchedule.days;
    if (!ShowSchedule(dialog)) return;
    bool changed = false;
    if (dialog.MailingOffset != NewspaperSchedule.mailingOffset) {
        NewspaperSchedule.mailingOffset = dialog.MailingOffset;
        changed = true;
    }
    if (dialog.PublicationFrequency != NewspaperSchedule.frequency) {
        NewspaperSchedule.frequency = dialog.PublicationFrequency;
        NotifySchedule.newspaperFrequency = NewspaperSchedule.frequency;
        changed = true;
        // Frequency "O" permits only notify frequency 1. Changing to "O" while the notify
        // frequency is 2 sets it to 1 and tells the user; if it is 1 already, no message appears.
        if (NewspaperSchedule.frequency == "O" && NotifySchedule.notifyFrequency != 1) {
            NotifySchedule.notifyFrequency = 1;
            vxui::MessageDlg("Because you changed your newspaper publication frequency to other, your renewal "
                             "notification frequency changed to manual.",
                             vxui::MsgDlgType::mtWarning, vxui::mbOK, this);
        }
    }
    if (dialog.Days != NewspaperSchedule.days) {
        NewspaperSchedule.days = dialog.Days;
        changed = true;
    }
    if (changed) MarkChanged();
}

void TPdgListSetup::btnShopperScheduleClick()
{
    TPdgSchedule dialog(this);
    dialog.Kind = 2;
    dialog.MailingOffset = ShopperSchedule.mailingOffset;
    dialog.Days = ShopperSchedule.days;
    if (!ShowSchedule(dialog)) return;
    // An unchanged schedule returns before MarkChanged, so looking at it does not enable Apply.
    if (dialog.MailingOffset == ShopperSchedule.mailingOffset && dialog.Days == ShopperSchedule.days) return;
    ShopperSchedule.mailingOffset = dialog.MailingOffset;
    ShopperSchedule.days = dialog.Days;
    MarkChanged();
}

void TPdgListSetup::btnNotificationScheduleClick()
{
    // Brought up to date before the copy is made, so the dialog follows a frequency changed a
    // moment ago and not yet applied.
    NotifySchedule.newspaperFrequency = NewspaperSchedule.frequency;
    TPdgNotificationSchedule dialog(this);
    dialog.Schedule = NotifySchedule;
    bool changed = false;
    if (ShowNotificationSchedule(dialog) && !(dialog.Schedule == NotifySchedule)) {
        NotifySchedule = dialog.Schedule;
        changed = true;
    }
    // Asked after the new schedule is taken over, because its report setting decides whether the
    // return address is needed. It runs after a cancelled dialog too.
    CheckRenewalReturnAddress();
    if (changed) MarkChanged();
}

// ---------------------------------------------------------------- change tracking

void TPdgListSetup::StateChange()
{
    // Either source of pending edits is enough, so clearing changed_ alone does not disable the
    // button while rows are still pending.
    btnApply_->setEnabled(VxDataEvents1.Modified() || changed_);
}

void TPdgListSetup::ConfigChange()
{
    // Signals raised while the code fills or adjusts controls end here.
    if (busy_) return;
    changed_ = true;
    StateChange();
}

void TPdgListSetup::MarkChanged()
{
    if (busy_) return;
    changed_ = true;
    StateChange();
    // UpdateStates may change other controls; it sets busy_ meanwhile, so their signals do not
    // lead back into this method.
    UpdateStates();
}

// Returns true if the caller may go on: nothing was pending, or the changes were saved with Yes or
// dropped with No. False means the user cancelled, and the caller must stop.
bool TPdgListSetup::SavePendingChanges()
{
    if (!VxDataEvents1.Modified() && !changed_) return true;
    const int answer = vxui::MessageDlg(kUnsavedQuestion, vxui::MsgDlgType::mtWarning,
                                        vxui::mbYes | vxui::mbNo | vxui::mbCancel, this);
    if (answer == vxui::mrYes) {
        Apply();
        return true;
    }
    if (answer == vxui::mrNo) {
        RevertChanges();
        return true;
    }
    return false;
}

void TPdgListSetup::CheckRenewalReturnAddress()
{
    // The address matters only for notify report 1, and it can be checked only while the session
    // is open.
    if (NotifySchedule.notifyReport != 1 || !Config()) return;
    for (const char* part : {"Firm", "Line1", "City", "State", "ZIP"})
        if (Trimmed(ReadString(std::string("List.Renewal.Return.Address.") + part)).empty()) {
            if (vxui::MessageDlg("Your Print to Mail return address must be filled in.\r\n\nWould you like to fill it in now?",
                                 vxui::MsgDlgType::mtWarning, vxui::mbYes | vxui::mbNo, this) == vxui::mrYes)
                ShowReturnAddress();
            return;
        }
}

// The return address is written through the program's main configuration
// when its dialog closes with OK, not by Apply.
void TPdgListSetup::ShowReturnAddress()
{
    TPdgConfigAddress dialog(this);
    dialog.SetKeyPrefix("List.Renewal.Return");
    dialog.SetUseConfig(true);
    dialog.exec();
}

void TPdgListSetup::btnRenewalReturnAddressClick()
{
    ShowReturnAddress();
    CheckRenewalReturnAddress();
}

void TPdgListSetup::teDealerDecimalsChange()
{
    const std::string text = TextOf(teDealerDecimals_);
    const int value = IntegerOfText(text);
    // Allows 2 to 4 decimals: a typed 7 becomes 4 and a typed 1 becomes 2.
    const int clamped = ClampToRange(value, 2, 4);
    if (std::to_string(clamped) != text) {
        // Without the blocker, setting the corrected text would call this handler again from
        // within itself.
        const QSignalBlocker block(teDealerDecimals_);
        teDealerDecimals_->setText(QString::number(clamped));
    }
    if (VxDataEvents1.IsOpen()) MarkChanged();
}

void TPdgListSetup::NumberEditExit(const TKeyBinding& binding)
{
    auto* edit = static_cast<QLineEdit*>(Control(binding.control));
    const int value = IntegerOfText(TextOf(edit));
    const int clamped = ClampToRange(value, binding.minimum, binding.maximum);
    // The text is replaced only if the number was out of range or the field is empty. With a range
    // of 1 to 50, 80 becomes 50, while 007 stays as typed and is saved as 7.
    if (clamped != value || edit->text().isEmpty()) edit->setText(QString::number(clamped));
}

void TPdgListSetup::te2cPublicationNumberExit()
{
    auto* edit = static_cast<QLineEdit*>(Control("te2cPublicationNumber"));
    edit->setText(vxui::ToQt(FormatMailerID(TextOf(edit))));
}

void TPdgListSetup::CheckStandardBundleRoutes()
{
    auto* box = static_cast<QCheckBox*>(Control("dbc3cBundleRouteTable"));
    if (!box->isChecked() || !dmList || !dmList->IsListOpen()) return;
    // Asks the list database, so this works only with an open list, which the test above makes
    // sure of.
    TVxFBQuery query(dmList->dbcList, dmList->ibtList);
    query.SetSQL("Select count(*) as active_count\nfrom tbl_sat_samp_bundle\nwhere bundle_flag = 'T'");
    query.ExecQuery();
    const int count = query.FieldByName("ACTIVE_COUNT").AsInteger();
    query.Close();
    if (count > 0) return;
    vxui::MessageDlg("The Use Shopper Bundle Route Table check box\nis checked without any active bundle routes.\n"
                     "Disabling the Shopper Bundle Route table.",
                     vxui::MsgDlgType::mtWarning, vxui::mbOK, this);
    // The box is cleared only after the message was closed. This raises the toggle signal, which
    // marks the change, but not the click signal that led here.
    box->setChecked(false);
}

// ---------------------------------------------------------------- states

void TPdgListSetup::UpdateStates()
{
    // Changing the controls below raises their signals, which would call this method again; busy_
    // ends that at once. The rules run from the general choices to the finer ones, and each step
    // reads what the earlier ones have settled.
    if (busy_) return;
    busy_ = true;
    const bool newspaper = cbEnableNewspaper_->isChecked();
    const bool shopper = cbEnableShopper_->isChecked();
    if (newspaper) {
        rbPeriodicalMail_->setEnabled(true);
        Control("cbPeriodicalPending")->setEnabled(rbPeriodicalMail_->isChecked());
        rbStandardMail_->setEnabled(true);
        Control("btnNPSchedule")->setEnabled(true);
        if (shopper) {
            // A newspaper together with a shopper can only be periodical. If marketing mail was
            // chosen when the shopper is switched on, the choice moves to periodical, which then
            // keeps the shopper group enabled below.
            rbStandardMail_->setEnabled(false);
            if (rbStandardMail_->isChecked()) SetChoice(rbPeriodicalMail_, rbStandardMail_, rbPeriodicalMail_);
        }
        if (!rbPeriodicalMail_->isChecked() && !rbStandardMail_->isChecked())
            SetChoice(rbPeriodicalMail_, rbStandardMail_, rbPeriodicalMail_);
        // Evaluated only after the choice is settled. With a newspaper sent as marketing mail, the
        // whole shopper group is disabled.
        EnableGroup(gbShopperType_, rbPeriodicalMail_->isChecked());
    } else {
        EnableGroup(gbShopperType_, true);
        rbPeriodicalMail_->setEnabled(false);
        rbStandardMail_->setEnabled(false);
        Control("btnNPSchedule")->setEnabled(false);
    }
    if (shopper) {
        Control("btnShopperSchedule")->setEnabled(true);
        // The group rule above has set all its children alike, so the two buttons get their own
        // state here: with the shopper off they are disabled while its check box may stay usable.
        rbShopperDraw_->setEnabled(true);
        rbShopperList_->setEnabled(true);
        if (!rbShopperDraw_->isChecked() && !rbShopperList_->isChecked())
            SetChoice(rbShopperDraw_, rbShopperList_, rbShopperDraw_);
        // Automation is offered for the list type only; for Draw the whole group is disabled.
        if (rbShopperList_->isChecked()) {
            EnableGroup(gbAutomatedShopper_, true);
            rbAutomateNonDuplicated_->setEnabled(newspaper);
            // Non-duplicated coverage needs a newspaper. When the newspaper is switched off, that
            // choice becomes full coverage, so automation stays on.
            if (!newspaper && rbAutomateNonDuplicated_->isChecked()) rbAutomateFullCoverage_->setChecked(true);
            const bool automated = !rbAutomateNone_->isChecked();
            cbLimitShopperCoverage_->setEnabled(automated);
            Control("btnShopperCoverage")->setEnabled(automated && cbLimitShopperCoverage_->isChecked());
            lblAddressQuality_->setEnabled(automated);
            dbcbAddressQuality_->setEnabled(automated);
        } else {
            EnableGroup(gbAutomatedShopper_, false);
        }
    } else {
        Control("btnShopperSchedule")->setEnabled(false);
        rbShopperDraw_->setEnabled(false);
        rbShopperList_->setEnabled(false);
        Control("dbc3cBundleRouteTable")->setEnabled(false);
        EnableGroup(gbAutomatedShopper_, false);
    }
    // Depends on the radio buttons settled above, so it must not be moved up.
    UpdateMailPageStates();
    cbPrintReturnAddress_->setEnabled(true);
    // With notify report 1 the return address has to be printed: the box is checked and locked.
    // With other reports it is free again but keeps its check mark.
    if (NotifySchedule.notifyReport == 1) {
        cbPrintReturnAddress_->setEnabled(false);
        cbPrintReturnAddress_->setChecked(true);
    }
    EnableCategoryActions();
    // What this build has no editor for stays disabled whatever the rules say.
    for (const auto& [name, control] : controls_)
        if (control->property("vxNotBuilt").toBool()) control->setEnabled(false);
    busy_ = false;
}

void TPdgListSetup::UpdateMailPageStates()
{
    const bool support = TPVxUserData().IsSupportMode();
    const bool newspaper = cbEnableNewspaper_->isChecked();
    const bool shopper = cbEnableShopper_->isChecked();
    // The number can be typed only while its automatic box is unchecked.
    auto autoBox = [this](const char* box, const char* edit) {
        Control(edit)->setEnabled(!static_cast<QCheckBox*>(Control(box))->isChecked());
    };
    Control("btnPalletsPM")->setVisible(support);

    auto* periodical = Control("ts2C");
    const bool periodicalOn = newspaper && rbPeriodicalMail_->isChecked();
    // Enables or disables the whole page first; the rules inside the block then take back single
    // controls. In the other order the group call would undo them.
    EnableGroup(periodical, periodicalOn);
    if (periodicalOn) {
        autoBox("cb2cAutoPapersPerSack", "te2cMaxPapersPerSack");
        autoBox("cb2cAutoPapersPerBundle", "te2cMaxPapersPerBundle");
        // The pallet switch is read from the configuration, because no control of this dialog
        // stands for it here.
        Control("btnPalletsPM")->setEnabled(support && ReadBoolean("List.PostalSort.Periodical.Pallet.Enabled"));
        const bool pending = static_cast<QCheckBox*>(Control("cbPeriodicalPending"))->isChecked();
        Control("tePendingZipPlus4")->setEnabled(pending);
        Control("tePendingPermit")->setEnabled(pending);
    }

    auto* marketing = Control("ts3C");
    // The marketing page serves a newspaper sent as marketing mail and also any shopper, so with a
    // periodical and a shopper both mail pages are enabled.
    const bool marketingOn = (newspaper && rbStandardMail_->isChecked()) || shopper;
    EnableGroup(marketing, marketingOn);
    if (marketingOn) {
        autoBox("cb3cAutoPapersPerSack", "te3cMaxPapersPerSack");
        autoBox("cb3cAutoPapersPerBundle", "te3cMaxPapersPerBundle");
        Control("dbcPnOnEcr")->setEnabled(true);
        // The two bundle route controls belong to the shopper, not to marketing mail as such, and
        // stay disabled for a newspaper alone.
        Control("dbc3cBundleRouteTable")->setEnabled(shopper);
        Control("btnRoutesSM")->setEnabled(shopper);
    }
}

// ---------------------------------------------------------------- audit codes

int TPdgListSetup::CategoryUseCount()
{
    // Gives 0 for no selection as well, so callers must test the row themselves before they read 0
    // as "not in use".
    if (!VxDataEvents1.IsOpen() || tlCategory_->currentRow() < 0) return 0;
    const int category = tlCategory_->item(tlCategory_->currentRow(), 0)->text().toInt();
    int count = 0;
    for (const char* sql : {"SELECT COUNT(*) AS COUNTER FROM TBL_AUDIT_DETAIL WHERE CATEGORY_ID = :ID",
                            "SELECT COUNT(*) AS COUNTER FROM TBL_AUDIT_OTHER WHERE CATEGORY_ID = :ID",
                            "SELECT COUNT(*) AS COUNTER FROM TBL_RACK WHERE ABC_CATEGORY = :ID",
                            "SELECT COUNT(*) AS COUNTER FROM TBL_AGENT WHERE ABC_CATEGORY = :ID"}) {
        // Counts within the set-up transaction, so category changes posted there but not yet
        // applied are included. The sum runs over four tables: 2 audit details and 1 rack give 3.
        TVxFBQuery query(dmList->dbcList, dmList->ibtListSetup);
        query.SetSQL(sql);
        query.ParamByName("ID").SetAsInteger(category);
        query.ExecQuery();
        count += query.FieldByName("COUNTER").AsInteger();
        query.Close();
    }
    return count;
}

void TPdgListSetup::EnableCategoryActions()
{
    Control("btnAuditAddCategory")->setEnabled(VxDataEvents1.IsOpen());
    // The row is tested first, which also spares the four queries when nothing is selected.
    Control("btnAuditRemoveCategory")->setEnabled(tlCategory_->currentRow() >= 0 && CategoryUseCount() == 0);
}

void TPdgListSetup::actAuditAddCategoryExecute()
{
    auto& categories = dmList->DataSet("fdsCategory");
    // The row is posted without values from the dialog; its description is then typed in the grid.
    categories.Append();
    VxDataSetChanged(categories);
    categories.Post();
    // Fills the counter grids as well, so their boxes offer the new category. The last row is
    // selected afterwards, on its description.
    FillAuditGrids();
    tlCategory_->setCurrentCell(tlCategory_->rowCount() - 1, 1);
    EnableCategoryActions();
}

void TPdgListSetup::actAuditRemoveCategoryExecute()
{
    const int row = tlCategory_->currentRow();
    // The use is counted again at this moment instead of trusting the state of the button, since a
    // counter may have been given this category after the last selection.
    if (row < 0 || CategoryUseCount() != 0) return;
    const std::string id = vxui::FromQt(tlCategory_->item(row, 0)->text());
    const std::string description = vxui::FromQt(tlCategory_->item(row, 1)->text());
    if (vxui::MessageDlg("Are you sure you want to remove category " + id + ", " + description + "?",
                         vxui::MsgDlgType::mtWarning, vxui::mbYes | vxui::mbNo, this) != vxui::mrYes)
        return;
    auto& categories = dmList->DataSet("fdsCategory");
    // The text comes from the locked id column, so it converts back to a number. The grids are
    // read again afterwards, and the removed category disappears from the counter boxes.
    if (categories.Locate("CATEGORY_ID", TVxFBValue::FromInt(std::stoi(id)))) categories.Delete();
    FillAuditGrids();
    EnableCategoryActions();
}

// ---------------------------------------------------------------- POE key and keyboard

const TVxPostalTables& TPdgListSetup::PostalTables()
{
    // The tables are loaded at the first request and then shared. The lock covers the loading, not
    // the later use of the returned reference, which holds only until SetPostalTablesFolder
    // discards the tables.
    std::lock_guard guard(postalTablesLock);
    if (!postalTables) postalTables = std::make_unique<TVxPostalTables>(postalTablesFolder);
    return *postalTables;
}

void TPdgListSetup::SetPostalTablesFolder(const std::string& folder)
{
    std::lock_guard guard(postalTablesLock);
    postalTablesFolder = folder;
    // Discards the loaded tables, so the next lookup reads from the new folder.
    postalTables.reset();
}

std::string TPdgListSetup::LookupLocaleCode(const std::string& zip)
{
    // Returns either a key of exactly six characters or an empty string, never a partial one. The
    // length is tested before the tables are touched, so a wrong ZIP does not cause them to be
    // loaded; tables that did not load count as "not found".
    if (zip.size() != 5) return {};
    const TVxPostalTables& tables = PostalTables();
    if (!tables.Loaded()) return {};
    const std::string code = Trimmed(tables.GetCode7ByZip(zip));
    return code.size() == 6 ? code : std::string();
}

void TPdgListSetup::Button5Click()
{
    const std::string zip = Trimmed(TextOf(tePOEZip_));
    if (zip.size() != 5) return;
    const std::string key = LookupLocaleCode(zip);
    // If nothing is found, the key typed by the user stays.
    if (key.size() == 6) teLocaleCode_->setText(vxui::ToQt(key));
}

void TPdgListSetup::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    // The base class sees the key first. A key set to 0 there matches no page key, so it does not
    // turn a page as well.
    TPVxDialog::FormKeyDown(key, shift);
    if (TurnPage(tsListSetup_, key, shift)) key = 0;
}

void TPdgListSetup::keyPressEvent(QKeyEvent* event)
{
    int key = event->key();
    // The keypad flag is removed so that keys of the numeric pad are handled like the same keys
    // elsewhere.
    FormKeyDown(key, event->modifiers() & ~Qt::KeypadModifier);
    // A key already used must not go on to the base class, which could act on it a second time.
    if (key == 0) return;
    TPVxDialog::keyPressEvent(event);
}
