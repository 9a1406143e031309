#include "listconfig/tables/ListTableEditors.h"

#include "listconfig/setup/TPdgListSetup.h"
#include "listconfig/tables/TPdgExceptionTable.h"
#include "listconfig/tables/TPdgPalletExceptions.h"
#include "listconfig/tables/TPdgSD.h"
#include "listconfig/tables/TPdgStartStopReasons.h"
#include "listconfig/tables/TPdgSublist.h"
#include "listconfig/tables/TPdmSD.h"
#include "listconfig/tables/TPdmStartStop.h"
#include "listconfig/tables/TPdmSublist.h"
#include "platform/ui/QtText.h"
#include "shell/TPdmList.h"
#include "shell/TPdmProgram.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

namespace {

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
    if (!grid || grid->currentRow() < 0) return 0;
    const QTableWidgetItem* item = grid->item(grid->currentRow(), column);
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

void SelectGridKey(QTableWidget* grid, int column, int key)
{
    for (int row = 0; key > 0 && row < grid->rowCount(); ++row)
        if (grid->item(row, column)->data(Qt::UserRole).toInt() == key) grid->setCurrentCell(row, column);
}

}  // namespace

TListTableEditors::TListTableEditors(TPdgListSetup& setup) : QObject(&setup), setup_(setup)
{
    setObjectName("ListTableEditors");
    mdbSublist_ = static_cast<QTableWidget*>(setup_.Control("mdbSublist"));
    Connect("btnPalletsPM", &TListTableEditors::btnPalletsPMClick);
    Connect("btnPET", &TListTableEditors::btnPETClick);
    Connect("btnSMET", &TListTableEditors::btnSMETClick);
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
    QObject::connect(mdbSublist_, &QTableWidget::cellClicked, this,
                     [this](int row, int column) { SublistGridClick(row, column); });
    QObject::connect(mdbSublist_, &QTableWidget::cellDoubleClicked, this, [this](int, int column) {
        if (column == 2) btnEditSLClick();
    });
    QObject::connect(setup_.Pages(), &QTabWidget::currentChanged, this, [this] {
        const QString page = setup_.Pages()->currentWidget()->objectName();
        if (page == "tsSublists") FillSublistGrid();
        if (page == "tsBundles") FillDistrictGrid();
    });
    FillSublistGrid();
    FillDistrictGrid();
}

TListTableEditors::~TListTableEditors() = default;

const std::vector<const char*>& TListTableEditors::WiredButtons()
{
    static const std::vector<const char*> names {"btnPalletsPM", "btnPET", "btnSMET", "btnStartReasons", "btnStopReasons", "btnAddSD", "btnEditSD", "btnRemoveSD", "btnAddSL", "btnEditSL", "btnRemoveSL"};
    return names;
}

void TListTableEditors::Connect(const char* button, void (TListTableEditors::*handler)())
{
    QObject::connect(static_cast<QPushButton*>(setup_.Control(button)), &QPushButton::clicked, this,
                     [this, handler] { (this->*handler)(); });
}

TPdmSublist* TListTableEditors::Sublists()
{
    if (!dmList || !dmList->IsListOpen()) return nullptr;
    if (!sublists_) sublists_ = std::make_unique<TPdmSublist>(dmList->dbcList);
    return sublists_.get();
}

TPdmExceptionTables* TListTableEditors::ExceptionTables()
{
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
    if (!data || !setup_.SavePendingChanges()) return;
    TPdgExceptionTable dialog(*data, &setup_);
    dialog.Title = title;
    dialog.TypeSet = types;
    dialog.exec();
}

void TListTableEditors::btnPETClick() { ShowExceptionTables("Periodical Mail Sack Control", {1, 4}); }

void TListTableEditors::btnSMETClick()
{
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

void TListTableEditors::FillDistrictGrid()
{
    TPdmSD* data = Districts();
    if (!data || !mdbSD_) return;
    const int current = CurrentGridKey(mdbSD_, 0);
    TVxFBDataSet& rows = data->fdsGridSD;
    rows.Active() ? rows.CloseOpen() : rows.Open();
    mdbSD_->setRowCount(0);
    for (rows.First(); !rows.Eof(); rows.Next()) {
        const int key = rows.FieldByName("SD_ROUTE_ID").AsInteger();
        const int row = mdbSD_->rowCount();
        mdbSD_->insertRow(row);
        auto* number = new QTableWidgetItem(QString::number(key));
        number->setData(Qt::UserRole, key);
        mdbSD_->setItem(row, 0, number);
        auto name = rows.FieldByName("DISTRICT_NAME");
        mdbSD_->setItem(row, 1, new QTableWidgetItem(vxui::ToQt(name.IsNull() ? std::string() : name.AsString())));
    }
    rows.Close();
    // The grid only reads: nothing of it stays pending in the editor's transaction.
    data->ibtSD.Commit();
    if (mdbSD_->rowCount() > 0) mdbSD_->setCurrentCell(0, 0);
    SelectGridKey(mdbSD_, 0, current);
    setup_.Control("btnEditSD")->setEnabled(mdbSD_->rowCount() > 0);
    setup_.Control("btnRemoveSD")->setEnabled(mdbSD_->rowCount() > 0);
}

void TListTableEditors::btnAddSDClick()
{
    TPdmSD* data = Districts();
    if (!data || !setup_.SavePendingChanges()) return;
    TPdgSD dialog(*data, &setup_);
    const int added = dialog.AddDistrict();
    FillDistrictGrid();
    SelectGridKey(mdbSD_, 0, added);
}

void TListTableEditors::btnEditSDClick()
{
    TPdmSD* data = Districts();
    const int current = CurrentGridKey(mdbSD_, 0);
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
    dialog.RemoveDistrict(current);
    FillDistrictGrid();
}

// ---------------------------------------------------------------- reasons

void TListTableEditors::ShowReasons(int reasonType)
{
    if (!dmList || !dmList->IsListOpen() || !setup_.SavePendingChanges()) return;
    if (!reasons_) reasons_ = std::make_unique<TPdmStartStop>(dmList->dbcList);
    TPdgStartStopReasons dialog(*reasons_, reasonType, &setup_);
    dialog.exec();
}

// ---------------------------------------------------------------- pallets

void TListTableEditors::btnPalletsPMClick()
{
    if (!setup_.Config()) return;
    TPdgPalletExceptions dialog(*setup_.Config(), &setup_);
    dialog.exec();
}

// ---------------------------------------------------------------- sublists

void TListTableEditors::FillSublistGrid()
{
    TPdmSublist* data = Sublists();
    if (!data || !mdbSublist_) return;
    const int current = CurrentSublist();
    TVxFBDataSet& rows = data->fdsGridSublist;
    rows.Active() ? rows.CloseOpen() : rows.Open();
    mdbSublist_->setRowCount(0);
    int select = 0;
    for (rows.First(); !rows.Eof(); rows.Next()) {
        const int key = rows.FieldByName("SUBLIST_ID").AsInteger();
        const int row = mdbSublist_->rowCount();
        if (key == current) select = row;
        mdbSublist_->insertRow(row);
        mdbSublist_->setItem(row, 0, FlagItem(rows.FieldByName("ACTIVE_FLAG").AsFlag(), key));
        mdbSublist_->setItem(row, 1, FlagItem(rows.FieldByName("SHOPPER_FLAG").AsFlag(), key));
        auto* name = new QTableWidgetItem(vxui::ToQt(rows.FieldByName("NAME").AsString()));
        name->setData(Qt::UserRole, key);
        mdbSublist_->setItem(row, 2, name);
        mdbSublist_->setItem(row, 3, FlagItem(rows.FieldByName("SAMPLING_FLAG").AsFlag(), key));
    }
    // The grid only reads: nothing of it stays pending in the editor's transaction.
    data->ibtSublist.Commit();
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
    SelectGridKey(mdbSublist_, 2, added);
}

void TListTableEditors::btnEditSLClick()
{
    TPdmSublist* data = Sublists();
    const int current = CurrentSublist();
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
    dialog.RemoveSublist(current);
    FillSublistGrid();
}

void TListTableEditors::SublistGridClick(int row, int column)
{
    TPdmSublist* data = Sublists();
    const QTableWidgetItem* item = mdbSublist_->item(row, 2);
    if (!data || !item || column == 2) return;
    TPdgSublist dialog(*data, &setup_);
    const int key = item->data(Qt::UserRole).toInt();
    if (column == 0) dialog.ToggleSublistActive(key);
    if (column == 1) dialog.ToggleSublistShopper(key);
    if (column == 3) dialog.ToggleSublistSampling(key);
    FillSublistGrid();
}
