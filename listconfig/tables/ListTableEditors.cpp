/*
 * Connects buttons and grids of the Configure List dialog to the editors they open, and fills the
 * grids of sublists, districts and bundle delivery route sets. A handler typically fetches its
 * data module, lets the dialog save pending changes, runs an editor and refills its grid. The data
 * modules are created on first use, need an open list, and are kept for later calls. Grid rows
 * carry their record's key as Qt::UserRole data, and 0 stands for no record throughout.
 */
#include "listconfig/tables/ListTableEditors.h"

#include "foundation/config/TvxConfig.h"
#include "listconfig/setup/TPdgListSetup.h"
#include "listconfig/tables/TPdgExceptionTable.h"
#include "listconfig/tables/TPdgMailEntry.h"
#include "listconfig/tables/TPdgPalletExceptions.h"
#include "listconfig/tables/TPdgRouteList.h"
#include "listconfig/tables/TPdgRouteTable.h"
#include "listconfig/tables/TPdgSD.h"
#include "listconfig/tables/TPdgStartStopReasons.h"
#include "listconfig/tables/TPdgSublist.h"
#include "listconfig/tables/TPdgSubscriptionRates.h"
#include "listconfig/tables/TPdmBDR.h"
#include "listconfig/tables/TPdmMailEntry.h"
#include "listconfig/tables/TPdmRates.h"
#include "listconfig/tables/TPdmRouteTable.h"
#include "listconfig/tables/TPdmSD.h"
#include "listconfig/tables/TPdmStartStop.h"
#include "listconfig/tables/TPdmSublist.h"
#include "platform/ui/QtText.h"
#include "session/list/TPdmList.h"
#include "session/list/TPdmProgram.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

namespace {

// Makes a cell that shows a flag as a check mark. The item flags leave out
// Qt::ItemIsUserCheckable, so a click cannot change the mark by itself; SublistGridClick changes
// the record and the refill then shows the stored value.
QTableWidgetItem* FlagItem(bool on, int key)
{
    auto* item = new QTableWidgetItem;
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    item->setData(Qt::UserRole, key);
    return item;
}

// The key a grid row carries in the given column; 0 without a current row.
int CurrentGridKey(const QTableWidget* grid, int column)
{
    // Qt reports row -1 when no cell is current. A null grid or an empty cell gives 0 as well, so
    // callers need to test only for 0.
    if (!grid || grid->currentRow() < 0) return 0;
    const QTableWidgetItem* item = grid->item(grid->currentRow(), column);
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

// Makes the row with the given key current. A key of 0 or less, or one that is no longer in the
// grid, leaves the selection as it is, so callers set a fallback row first. Every row must have an
// item in the column, because it is read without a test.
void SelectGridKey(QTableWidget* grid, int column, int key)
{
    for (int row = 0; key > 0 && row < grid->rowCount(); ++row)
        if (grid->item(row, column)->data(Qt::UserRole).toInt() == key) grid->setCurrentCell(row, column);
}

}  // namespace

// Has the dialog as its QObject parent, which deletes it. The dialog must have built its controls
// and pages before this runs, because they are looked up by name here.
TListTableEditors::TListTableEditors(TPdgListSetup& setup) : QObject(&setup), setup_(setup)
{
    setObjectName("ListTableEditors");
    // The cast is not checked at run time, so the control of this name has to be a QTableWidget.
    // The same holds for the other controls fetched by name.
    mdbSublist_ = static_cast<QTableWidget*>(setup_.Control("mdbSublist"));
    Connect("btnPalletsPM", &TListTableEditors::btnPalletsPMClick);
    Connect("btnPET", &TListTableEditors::btnPETClick);
    Connect("btnSMET", &TListTableEditors::btnSMETClick);
    // Two buttons share one handler and differ only in the reason type, 1 for start and 2 for
    // stop, so they need a lambda instead of Connect.
    QObject::connect(static_cast<QPushButton*>(setup_.Control("btnStartReasons")), &QPushButton::clicked, this,
                     [this] { ShowReasons(1); });
    QObject::connect(static_cast<QPushButton*>(setup_.Control("btnStopReasons")), &QPushButton::clicked, this,
                     [this] { ShowReasons(2); });
    Connect("btnAddSL", &TListTableEditors::btnAddSLClick);
    Connect("btnEditSL", &TListTableEditors::btnEditSLClick);
    Connect("btnRemoveSL", &TListTableEditors::btnRemoveSLClick);
    mdbSD_ = static_cast<QTableWidget*>(setup_.Control("mdbSD"));
    Connect("btnAddSD", &TListTableEditors::btnAddSDClick);
    Connect("btnEditSD", &TListTableEditors::btnEditSDClick);
    Connect("btnRemoveSD", &TListTableEditors::btnRemoveSDClick);
    QObject::connect(mdbSD_, &QTableWidget::cellDoubleClicked, this, [this] { btnEditSDClick(); });
    mdbBDR_ = static_cast<QTableWidget*>(setup_.Control("mdbBDR"));
    Connect("btnAddSet", &TListTableEditors::btnAddSetClick);
    // The argument is the mail class: 0 for periodicals, 1 for the other button.
    QObject::connect(static_cast<QPushButton*>(setup_.Control("btnPerMailEntry")), &QPushButton::clicked, this,
                     [this] { ShowMailEntry(0); });
    QObject::connect(static_cast<QPushButton*>(setup_.Control("btnStdMailEntry")), &QPushButton::clicked, this,
                     [this] { ShowMailEntry(1); });
    Connect("btnRoutesSM", &TListTableEditors::btnRoutesSMClick);
    // The argument is the rate type: 1 subscription, 2 autopay, 0 promotional. ShowRates derives
    // the dialog's mode from it.
    QObject::connect(static_cast<QPushButton*>(setup_.Control("btnSubscriptionRates")), &QPushButton::clicked, this,
                     [this] { ShowRates(1); });
    QObject::connect(static_cast<QPushButton*>(setup_.Control("btnAutopayRates")), &QPushButton::clicked, this,
                     [this] { ShowRates(2); });
    QObject::connect(static_cast<QPushButton*>(setup_.Control("btnPromoRates")), &QPushButton::clicked, this,
                     [this] { ShowRates(0); });
    Connect("btnEditSet", &TListTableEditors::btnEditSetClick);
    Connect("btnRemoveSet", &TListTableEditors::btnRemoveSetClick);
    QObject::connect(mdbBDR_, &QTableWidget::cellDoubleClicked, this, [this] { btnEditSetClick(); });
    // Single and double clicks share this grid without overlapping: SublistGridClick ignores the
    // name column, 2, and the double click below reacts to that column alone. Otherwise a double
    // click on a flag would open the editor as well as toggle the flag.
    QObject::connect(mdbSublist_, &QTableWidget::cellClicked, this,
                     [this](int row, int column) { SublistGridClick(row, column); });
    QObject::connect(mdbSublist_, &QTableWidget::cellDoubleClicked, this, [this](int, int column) {
        if (column == 2) btnEditSLClick();
    });
    // Turning to one of these three pages reads its grid again, so it shows what the tables hold
    // at that moment. The pages are told apart by object name, not by index, and so may be
    // reordered.
    QObject::connect(setup_.Pages(), &QTabWidget::currentChanged, this, [this] {
        const QString page = setup_.Pages()->currentWidget()->objectName();
        if (page == "tsSublists") FillSublistGrid();
        if (page == "tsBundles") FillDistrictGrid();
        if (page == "TabSheet1") FillSetGrid();
    });
    // currentChanged is sent only when the page changes, so the page that is already showing needs
    // this first fill.
    FillSublistGrid();
    FillDistrictGrid();
    FillSetGrid();
}

// Defined here, where the data module headers are included, because a unique_ptr needs the
// complete type to delete its object.
TListTableEditors::~TListTableEditors() = default;

// Lists the buttons that the constructor connects. The list is not derived from the connections,
// so a button added or removed there must be changed here too. The vector is static, which keeps
// the returned reference valid.
const std::vector<const char*>& TListTableEditors::WiredButtons()
{
    static const std::vector<const char*> names {"btnPalletsPM", "btnPET", "btnSMET", "btnStartReasons", "btnStopReasons", "btnAddSD", "btnEditSD", "btnRemoveSD", "btnAddSet", "btnEditSet", "btnRemoveSet", "btnPerMailEntry", "btnStdMailEntry", "btnSubscriptionRates", "btnAutopayRates", "btnPromoRates", "btnRoutesSM", "btnAddSL", "btnEditSL", "btnRemoveSL"};
    return names;
}

// The lambda drops the signal's checked argument, which the handlers do not take. Passing `this`
// as the context ends the connection when this object is destroyed.
void TListTableEditors::Connect(const char* button, void (TListTableEditors::*handler)())
{
    QObject::connect(static_cast<QPushButton*>(setup_.Control(button)), &QPushButton::clicked, this,
                     [this, handler] { (this->*handler)(); });
}

// Returns null while no list is open, which callers must test before they use the result. The
// first call with an open list creates the module on that list's connection and later calls return
// the same one.
TPdmSublist* TListTableEditors::Sublists()
{
    if (!dmList || !dmList->IsListOpen()) return nullptr;
    if (!sublists_) sublists_ = std::make_unique<TPdmSublist>(dmList->dbcList);
    return sublists_.get();
}

TPdmExceptionTables* TListTableEditors::ExceptionTables()
{
    // Needs the program database as well as the list, since the lookup rows that describe the
    // tables come from there.
    if (!dmList || !dmList->IsListOpen() || !dmProgram) return nullptr;
    if (!exceptionTables_)
        exceptionTables_ =
            std::make_unique<TPdmExceptionTables>(dmList->dbcList, dmProgram->DataSet("fdsLookupPostalException"));
    return exceptionTables_.get();
}

// ---------------------------------------------------------------- exception tables

void TListTableEditors::ShowExceptionTables(const char* title, std::initializer_list<int> types)
{
    TPdmExceptionTables* data = ExceptionTables();
    // SavePendingChanges stands last in the test, so nothing is saved when there are no tables to
    // edit. If it returns false, the editor does not open.
    if (!data || !setup_.SavePendingChanges()) return;
    TPdgExceptionTable dialog(*data, &setup_);
    // The title and the table types have to be set before exec, which returns only when the dialog
    // is closed.
    dialog.Title = title;
    dialog.TypeSet = types;
    dialog.exec();
}

void TListTableEditors::btnPETClick() { ShowExceptionTables("Periodical Mail Sack Control", {1, 4}); }

void TListTableEditors::btnSMETClick()
{
    // Reads the check box as it stands on the screen, before ShowExceptionTables saves, so a
    // change not yet saved already decides between types 5 and 4.
    const bool shopper = static_cast<QCheckBox*>(setup_.Control("cbEnableShopper"))->isChecked();
    if (shopper)
        ShowExceptionTables("Marketing Mail Sack Control", {2, 5});
    else
        ShowExceptionTables("Marketing Mail Sack Control", {2, 4});
}

// ---------------------------------------------------------------- districts

TPdmSD* TListTableEditors::Districts()
{
    if (!dmList || !dmList->IsListOpen()) return nullptr;
    if (!districts_) districts_ = std::make_unique<TPdmSD>(dmList->dbcList);
    return districts_.get();
}

// Reads the districts again and rebuilds the grid from nothing, keeping the current district if it
// still exists. It does nothing without an open list.
void TListTableEditors::FillDistrictGrid()
{
    TPdmSD* data = Districts();
    if (!data || !mdbSD_) return;
    // Must be taken before setRowCount(0), which deletes the items that hold the keys.
    const int current = CurrentGridKey(mdbSD_, 0);
    TVxFBDataSet& rows = data->fdsGridSD;
    // A dataset that is already open has to be closed and opened again to show changes made since.
    rows.Active() ? rows.CloseOpen() : rows.Open();
    mdbSD_->setRowCount(0);
    for (rows.First(); !rows.Eof(); rows.Next()) {
        const int key = rows.FieldByName("SD_ROUTE_ID").AsInteger();
        const int row = mdbSD_->rowCount();
        mdbSD_->insertRow(row);
        auto* number = new QTableWidgetItem(QString::number(key));
        // The key is kept as data beside the shown number, since CurrentGridKey and SelectGridKey
        // read only the data.
        number->setData(Qt::UserRole, key);
        mdbSD_->setItem(row, 0, number);
        auto name = rows.FieldByName("DISTRICT_NAME");
        mdbSD_->setItem(row, 1, new QTableWidgetItem(vxui::ToQt(name.IsNull() ? std::string() : name.AsString())));
    }
    rows.Close();
    // The grid only reads: nothing of it stays pending in the editor's transaction.
    data->ibtSD.Commit();
    // The first row is the fallback. The next line moves on to the earlier district, unless that
    // one has been removed.
    if (mdbSD_->rowCount() > 0) mdbSD_->setCurrentCell(0, 0);
    SelectGridKey(mdbSD_, 0, current);
    // Editing and removing need a row, so an empty grid turns both buttons off.
    setup_.Control("btnEditSD")->setEnabled(mdbSD_->rowCount() > 0);
    setup_.Control("btnRemoveSD")->setEnabled(mdbSD_->rowCount() > 0);
}

void TListTableEditors::btnAddSDClick()
{
    TPdmSD* data = Districts();
    if (!data || !setup_.SavePendingChanges()) return;
    TPdgSD dialog(*data, &setup_);
    // The result is taken as the key of the new district. The grid must be filled before the key
    // is searched for, because the new row is not in it until then.
    const int added = dialog.AddDistrict();
    FillDistrictGrid();
    SelectGridKey(mdbSD_, 0, added);
}

void TListTableEditors::btnEditSDClick()
{
    TPdmSD* data = Districts();
    const int current = CurrentGridKey(mdbSD_, 0);
    // The double click comes here too, even when the button is disabled, so the missing row is
    // tested here. It is tested before saving, so that nothing is written when there is nothing to
    // edit.
    if (!data || current == 0 || !setup_.SavePendingChanges()) return;
    TPdgSD dialog(*data, &setup_);
    dialog.EditDistrict(current);
    FillDistrictGrid();
}

void TListTableEditors::btnRemoveSDClick()
{
    TPdmSD* data = Districts();
    const int current = CurrentGridKey(mdbSD_, 0);
    if (!data || current == 0 || !setup_.SavePendingChanges()) return;
    TPdgSD dialog(*data, &setup_);
    // The key was read before the dialog was built and stays valid whatever happens to the grid;
    // the refill then falls back to the first row if the district is gone.
    dialog.RemoveDistrict(current);
    FillDistrictGrid();
}

// ---------------------------------------------------------------- bundle delivery route sets

TPdmBDR* TListTableEditors::RouteSets()
{
    if (!dmList || !dmList->IsListOpen()) return nullptr;
    if (!routeSets_) routeSets_ = std::make_unique<TPdmBDR>(dmList->dbcList);
    return routeSets_.get();
}

// Works like FillDistrictGrid, with the set's flag for printing the default route as a third
// column. That column is plain "Yes" or "No" text and carries no key.
void TListTableEditors::FillSetGrid()
{
    TPdmBDR* data = RouteSets();
    if (!data || !mdbBDR_) return;
    const int current = CurrentGridKey(mdbBDR_, 0);
    TVxFBDataSet& rows = data->fdsGridSet;
    rows.Active() ? rows.CloseOpen() : rows.Open();
    mdbBDR_->setRowCount(0);
    for (rows.First(); !rows.Eof(); rows.Next()) {
        const int key = rows.FieldByName("BDR_SET_ID").AsInteger();
        const int row = mdbBDR_->rowCount();
        mdbBDR_->insertRow(row);
        auto* number = new QTableWidgetItem(QString::number(key));
        number->setData(Qt::UserRole, key);
        mdbBDR_->setItem(row, 0, number);
        auto name = rows.FieldByName("NAME");
        // A null name becomes an empty cell, so AsString is not asked for a null field.
        mdbBDR_->setItem(row, 1, new QTableWidgetItem(vxui::ToQt(name.IsNull() ? std::string() : name.AsString())));
        const bool print = rows.FieldByName("PRINT_DEFAULT_ROUTE").AsFlag();
        mdbBDR_->setItem(row, 2, new QTableWidgetItem(print ? "Yes" : "No"));
    }
    rows.Close();
    // The grid only reads: nothing of it stays pending in the editor's transaction.
    data->ibtBDR.Commit();
    if (mdbBDR_->rowCount() > 0) mdbBDR_->setCurrentCell(0, 0);
    SelectGridKey(mdbBDR_, 0, current);
    setup_.Control("btnEditSet")->setEnabled(mdbBDR_->rowCount() > 0);
    setup_.Control("btnRemoveSet")->setEnabled(mdbBDR_->rowCount() > 0);
}

void TListTableEditors::btnAddSetClick()
{
    TPdmBDR* data = RouteSets();
    if (!data || !setup_.SavePendingChanges()) return;
    TPdgRouteList dialog(*data, &setup_);
    // The list's setting gives a new set its starting value for printing the default route.
    // Without a configuration the dialog keeps its own default.
    if (setup_.Config()) {
        const TVxVariant print = setup_.Config()->GetConfigValue("List.Reports.BundleTops.DefaultRoutes.Print");
        // An empty or null setting counts as false, and AsBoolean is called only when there is a
        // value to convert.
        dialog.PrintDefaultRoute = !(print.IsEmpty() || print.IsNull()) && print.AsBoolean();
    }
    const int added = dialog.AddSet();
    FillSetGrid();
    SelectGridKey(mdbBDR_, 0, added);
}

void TListTableEditors::btnEditSetClick()
{
    TPdmBDR* data = RouteSets();
    const int current = CurrentGridKey(mdbBDR_, 0);
    if (!data || current == 0 || !setup_.SavePendingChanges()) return;
    TPdgRouteList dialog(*data, &setup_);
    dialog.EditSet(current);
    FillSetGrid();
}

void TListTableEditors::btnRemoveSetClick()
{
    TPdmBDR* data = RouteSets();
    const int current = CurrentGridKey(mdbBDR_, 0);
    if (!data || current == 0) return;
    TPdgRouteList dialog(*data, &setup_);
    dialog.RemoveSet(current);
    FillSetGrid();
}

// ---------------------------------------------------------------- additional mail entry points

void TListTableEditors::ShowMailEntry(int mailClass)
{
    if (!dmList || !dmList->IsListOpen()) return;
    // The lookup datasets are optional here: without the program database the module is created
    // with null pointers in their place.
    if (!mailEntry_)
        mailEntry_ = std::make_unique<TPdmMailEntry>(dmList->dbcList, dmProgram ? &dmProgram->DataSet("fdsLkMailingForm") : nullptr,
                                                     dmProgram ? &dmProgram->DataSet("fdsLkMailEntryType") : nullptr);
    auto text = [this](const char* name) {
        return vxui::FromQt(static_cast<QLineEdit*>(setup_.Control(name))->text().trimmed());
    };
    // The defaults come from the dialog's controls and not from the stored settings, so values
    // typed but not yet saved reach the editor too.
    auto checked = [this](const char* name) { return static_cast<QCheckBox*>(setup_.Control(name))->isChecked(); };
    const bool periodical = mailClass == 0;
    TMailEntryDefaults defaults;
    defaults.MailClass = mailClass;
    defaults.AutoPapersPerSack = checked(periodical ? "cb2cAutoPapersPerSack" : "cb3cAutoPapersPerSack");
    // atoi gives 0 for an empty or non-numeric field, so 0 can mean that no limit was entered.
    defaults.MaxPapersPerSack = std::atoi(text(periodical ? "te2cMaxPapersPerSack" : "te3cMaxPapersPerSack").c_str());
    defaults.AutoPapersPerBundle = checked(periodical ? "cb2cAutoPapersPerBundle" : "cb3cAutoPapersPerBundle");
    defaults.MaxPapersPerBundle =
        std::atoi(text(periodical ? "te2cMaxPapersPerBundle" : "te3cMaxPapersPerBundle").c_str());
    // The limit for tubs is read for periodicals only; the other class passes 0. The permit number
    // below is the reverse and stays empty for periodicals.
    defaults.MaxPapersPerTub = periodical ? std::atoi(text("te2cMaxPapersPerTub").c_str()) : 0;
    defaults.POECity = text("tePOECity");
    defaults.POEZip = text("tePOEZip");
    defaults.POEPlus4 = text("tePOEPlus4");
    defaults.LocaleCode = text("teLocaleCode");
    defaults.PermitNumber = periodical ? std::string() : text("te3cPermitNumber");
    TPdgMailEntry dialog(*mailEntry_, &setup_);
    dialog.Defaults = defaults;
    dialog.exec();
}

// ---------------------------------------------------------------- rates

void TListTableEditors::ShowRates(int rateType)
{
    // Config is tested here because the lambda given to the dialog below uses the pointer without
    // a test of its own.
    if (!dmList || !dmList->IsListOpen() || !setup_.Config() || !setup_.SavePendingChanges()) return;
    if (!rates_)
        rates_ = std::make_unique<TPdmRates>(dmList->dbcList, dmProgram ? &dmProgram->DataSet("fdsLkRateUnit") : nullptr,
                                             dmProgram ? &dmProgram->DataSet("fdsLookupAutopayFrequency") : nullptr);
    TPdgSubscriptionRates dialog(*rates_, &setup_);
    // The rate type sets both switches: 0 turns on PromoRates, 2 turns on AutopayRates, and 1
    // leaves both off for the ordinary subscription rates.
    dialog.PromoRates = rateType == 0;
    dialog.RateTypeID = rateType;
    dialog.AutopayRates = rateType == 2;
    // The dialog asks for settings by key through this function, so each value is read when it is
    // needed and not copied beforehand.
    dialog.ConfigValue = [this](const std::string& key) { return setup_.Config()->GetConfigValue(key); };
    dialog.exec();
}

// ---------------------------------------------------------------- shopper bundle routes

void TListTableEditors::btnRoutesSMClick()
{
    if (!dmList || !dmList->IsListOpen() || !setup_.SavePendingChanges()) return;
    if (!routeTable_) routeTable_ = std::make_unique<TPdmRouteTable>(dmList->dbcList);
    TPdgRouteTable dialog(*routeTable_, &setup_);
    dialog.Title = "Bundle Routes";
    dialog.RouteType = 1;
    dialog.PostalTables = &TPdgListSetup::PostalTables();
    // The two options belong to the Configure List dialog. They are lent to the editor here and
    // handed back below only if it was accepted, so cancelling leaves them unchanged.
    dialog.OverrideSaturationErrors = setup_.BundleRoutesOverride();
    dialog.ResidentialOnly = setup_.BundleRoutesResidentialOnly();
    if (dialog.exec() == QDialog::Accepted)
        setup_.SetBundleRouteOptions(dialog.OverrideSaturationErrors, dialog.ResidentialOnly);
}

// ---------------------------------------------------------------- reasons

void TListTableEditors::ShowReasons(int reasonType)
{
    if (!dmList || !dmList->IsListOpen() || !setup_.SavePendingChanges()) return;
    if (!reasons_) reasons_ = std::make_unique<TPdmStartStop>(dmList->dbcList);
    // The reason type goes in through the constructor; one data module serves both start and stop
    // reasons.
    TPdgStartStopReasons dialog(*reasons_, reasonType, &setup_);
    dialog.exec();
}

// ---------------------------------------------------------------- pallets

void TListTableEditors::btnPalletsPMClick()
{
    // The pallet exceptions are edited through the configuration alone, so unlike the other
    // editors this one asks for no open list.
    if (!setup_.Config()) return;
    TPdgPalletExceptions dialog(*setup_.Config(), &setup_);
    dialog.exec();
}

// ---------------------------------------------------------------- sublists

void TListTableEditors::FillSublistGrid()
{
    // Rebuilds the sublist grid with columns for active, shopper, name and sampling. In contrast
    // to the other two grids, the row to select is found while filling, not searched for
    // afterwards.
    TPdmSublist* data = Sublists();
    if (!data || !mdbSublist_) return;
    const int current = CurrentSublist();
    TVxFBDataSet& rows = data->fdsGridSublist;
    rows.Active() ? rows.CloseOpen() : rows.Open();
    mdbSublist_->setRowCount(0);
    // Stays 0, the first row, when the earlier sublist is gone or none was current.
    int select = 0;
    for (rows.First(); !rows.Eof(); rows.Next()) {
        const int key = rows.FieldByName("SUBLIST_ID").AsInteger();
        const int row = mdbSublist_->rowCount();
        if (key == current) select = row;
        mdbSublist_->insertRow(row);
        mdbSublist_->setItem(row, 0, FlagItem(rows.FieldByName("ACTIVE_FLAG").AsFlag(), key));
        mdbSublist_->setItem(row, 1, FlagItem(rows.FieldByName("SHOPPER_FLAG").AsFlag(), key));
        auto* name = new QTableWidgetItem(vxui::ToQt(rows.FieldByName("NAME").AsString()));
        // CurrentSublist and SublistGridClick take the key from this column, so the name item must
        // carry it like the flag items do.
        name->setData(Qt::UserRole, key);
        mdbSublist_->setItem(row, 2, name);
        mdbSublist_->setItem(row, 3, FlagItem(rows.FieldByName("SAMPLING_FLAG").AsFlag(), key));
    }
    // The grid only reads: nothing of it stays pending in the editor's transaction.
    data->ibtSublist.Commit();
    // Column 2 is made current so that the selection rests on the name and not on a flag.
    if (mdbSublist_->rowCount() > 0) mdbSublist_->setCurrentCell(select, 2);
    setup_.Control("btnEditSL")->setEnabled(mdbSublist_->rowCount() > 0);
    setup_.Control("btnRemoveSL")->setEnabled(mdbSublist_->rowCount() > 0);
}

int TListTableEditors::CurrentSublist() const { return CurrentGridKey(mdbSublist_, 2); }

void TListTableEditors::btnAddSLClick()
{
    TPdmSublist* data = Sublists();
    if (!data || !setup_.SavePendingChanges()) return;
    TPdgSublist dialog(*data, &setup_);
    const int added = dialog.AddSublist();
    FillSublistGrid();
    // If AddSublist returns 0, the row chosen by the refill stays current.
    SelectGridKey(mdbSublist_, 2, added);
}

void TListTableEditors::btnEditSLClick()
{
    TPdmSublist* data = Sublists();
    const int current = CurrentSublist();
    // With no current row the key is 0 and the handler leaves before anything is saved.
    if (!data || current == 0 || !setup_.SavePendingChanges()) return;
    TPdgSublist dialog(*data, &setup_);
    dialog.EditSublist(current);
    FillSublistGrid();
}

void TListTableEditors::btnRemoveSLClick()
{
    TPdmSublist* data = Sublists();
    const int current = CurrentSublist();
    if (!data || current == 0 || !setup_.SavePendingChanges()) return;
    TPdgSublist dialog(*data, &setup_);
    // The refill runs whatever the outcome, so the grid and the two buttons match the table even
    // after the last sublist is removed.
    dialog.RemoveSublist(current);
    FillSublistGrid();
}

// Toggles the flag under the mouse. The dialog object is built for its toggle methods and exec is
// not called on it here.
void TListTableEditors::SublistGridClick(int row, int column)
{
    TPdmSublist* data = Sublists();
    // The key comes from the row that was clicked, through its name item, and not from the grid's
    // current row.
    const QTableWidgetItem* item = mdbSublist_->item(row, 2);
    if (!data || !item || column == 2) return;
    TPdgSublist dialog(*data, &setup_);
    const int key = item->data(Qt::UserRole).toInt();
    if (column == 0) dialog.ToggleSublistActive(key);
    if (column == 1) dialog.ToggleSublistShopper(key);
    if (column == 3) dialog.ToggleSublistSampling(key);
    // The check marks do not follow the click by themselves, so only this refill shows the result,
    // with the clicked sublist selected again if it is the current one.
    FillSublistGrid();
}
