/*
 * Edits the route saturation table in a grid, with a small dialog for a single route and two
 * options that apply to the whole table. Both dialogs work on the current row of fdsRouteSat: the
 * list places the cursor, the route dialog fills its fields from that row and posts them back, or
 * cancels the row when it closes. Posted rows wait in the transaction until Apply. The two options
 * live outside the dataset, so optionClicked_ tracks their changes, and they reach the public
 * fields only when OK succeeds.
 */
#include "listconfig/tables/TPdgRouteTable.h"

#include "foundation/data/TVxDataSource.h"
#include "foundation/text/VxStrUtil.h"
#include "listconfig/editors/ListEditorShape.h"
#include "listconfig/tables/RoutesAgainstPostalTables.h"
#include "listconfig/tables/TPdmRouteTable.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Gives empty text for a closed or empty dataset and for a null field, so a null flag counts as
// not set wherever it is compared with T.
std::string TextOf(TVxFBDataSet& rows, const std::string& field)
{
    if (!rows.Active() || rows.IsEmpty()) return {};
    auto value = rows.FieldByName(field);
    return value.IsNull() ? std::string() : value.AsString();
}

// Leaves the row in edit state; the caller must post it, as ToggleActive and actOKExecute do.
void SetFlag(TVxFBDataSet& rows, const char* field, bool on)
{
    if (!RowBeingEdited(rows)) rows.Edit();
    VxDataSetChanged(rows);
    rows.FieldByName(field).SetAsString(on ? "T" : "F");
}

}  // namespace

// ---------------------------------------------------------------- edit dialog

TPdgEditRoute::TPdgEditRoute(TPdmRouteTable& data, QWidget* parent) : TPVxDialog(parent), data_(data)
{
    setObjectName("PdgEditRoute");
    setWindowTitle("Edit Route");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 9, 9, 32);  // the quick-help switch sits below
    auto* group = new QGroupBox("Route Details", this);
    auto* form = new QFormLayout(group);
    teZip_ = new QLineEdit(group);
    teZip_->setObjectName("teZip");
    teZip_->setMaxLength(5);
    teRoute_ = new QLineEdit(group);
    teRoute_->setObjectName("teRoute");
    teRoute_->setMaxLength(4);
    teCount_ = new QLineEdit(group);
    teCount_->setObjectName("teCount");
    teCount_->setMaxLength(4);
    cbActive_ = new QCheckBox("Active", group);
    lblDuplicate_ = new QLabel("Duplicate Route!", group);
    lblDuplicate_->setObjectName("lblDuplicate");
    lblDuplicate_->setStyleSheet("color: red");
    form->addRow("ZIP Code:", teZip_);
    form->addRow("Route:", teRoute_);
    form->addRow("Count:", teCount_);
    form->addRow(cbActive_);
    form->addRow(lblDuplicate_);
    layout->addWidget(group);
    auto* buttons = new QHBoxLayout;
    btnOK_ = new QPushButton("&OK", this);
    btnOK_->setObjectName("actOK");
    auto* cancel = new QPushButton("&Cancel", this);
    cancel->setObjectName("actCancel");
    buttons->addStretch();
    buttons->addWidget(btnOK_);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // The textEdited signal comes only from the user's typing, so the setText call below does not
    // trigger this handler again, and neither does the filling in FormShow.
    for (QLineEdit* edit : {teZip_, teRoute_, teCount_})
        QObject::connect(edit, &QLineEdit::textEdited, this, [this, edit] {
            if (edit == teRoute_) teRoute_->setText(teRoute_->text().toUpper());
            EditChange();
        });
    QObject::connect(btnOK_, &QPushButton::clicked, this, [this] { actOKExecute(); });
    QObject::connect(cancel, &QPushButton::clicked, this, [this] { actCancelExecute(); });
    SetDesignSize(320, 220);
}

// The caller must already have put fdsRouteSat on the row to edit or started an insert, because
// the state of the dataset tells a new route from an existing one.
void TPdgEditRoute::FormShow()
{
    TVxFBDataSet& rows = data_.fdsRouteSat;
    // A new route starts active.
    if (rows.State() == TVxDataSetState::dsInsert && TextOf(rows, data_.ActiveFlagField()).empty())
        SetFlag(rows, data_.ActiveFlagField(), true);
    teZip_->setText(vxui::ToQt(TextOf(rows, "ZIP_5DIGIT")));
    teRoute_->setText(vxui::ToQt(TextOf(rows, "CARRT")));
    teCount_->setText(vxui::ToQt(TextOf(rows, "SATURATION_COUNT")));
    cbActive_->setChecked(TextOf(rows, data_.ActiveFlagField()) == "T");
    teZip_->setFocus();
    // Sets the OK button and the duplicate label for the loaded values, before the user types
    // anything.
    EditChange();
}

// Decides from the three texts alone whether OK is on, and looks for a duplicate only once ZIP
// Code and route have their full length. With 1234 and C001 no lookup runs, and the short ZIP Code
// keeps OK off.
void TPdgEditRoute::EditChange()
{
    const std::string zip = vxui::FromQt(teZip_->text()), route = vxui::FromQt(teRoute_->text()),
                      count = vxui::FromQt(teCount_->text());
    TVxFBDataSet& rows = data_.fdsRouteSat;
    bool duplicate = false;
    if (rows.Active() && zip.size() == 5 && route.size() == 4) {
        // An existing row passes its own key so that it need not count as its own duplicate; a row
        // being inserted has no stored key yet and passes 0.
        const int key = rows.State() == TVxDataSetState::dsInsert ? 0 : rows.FieldByName("SAT_SAMP_BUNDLE_ID").AsInteger();
        duplicate = data_.IsDuplicateRoute(zip, route, key);
    }
    lblDuplicate_->setVisible(duplicate);
    // The order matters: std::stoi throws on text without a number, so empty text and non-digits
    // must be ruled out first. The text 12a stops at IsAllDigits, while 0012 passes as 12.
    const bool countValid = !count.empty() && IsAllDigits(count) && std::stoi(count) <= 9999;
    btnOK_->setEnabled(IsValidZip(zip, {TVxZipLengths::ZIP5}) && IsCarrierRoute(route) && countValid && !duplicate);
}

bool TPdgEditRoute::actOKExecute()
{
    if (!btnOK_->isEnabled()) return false;
    TVxFBDataSet& rows = data_.fdsRouteSat;
    if (!RowBeingEdited(rows)) rows.Edit();
    VxDataSetChanged(rows);
    rows.FieldByName("ZIP_5DIGIT").SetAsString(vxui::FromQt(teZip_->text()));
    rows.FieldByName("CARRT").SetAsString(vxui::FromQt(teRoute_->text()));
    rows.FieldByName("SATURATION_COUNT").SetAsInteger(teCount_->text().toInt());
    // The flag is written only when it differs from the box. A null flag with the box cleared
    // therefore stays null.
    if (cbActive_->isChecked() != (TextOf(rows, data_.ActiveFlagField()) == "T"))
        SetFlag(rows, data_.ActiveFlagField(), cbActive_->isChecked());
    rows.Post();
    accept();
    return true;
}

void TPdgEditRoute::actCancelExecute() { reject(); }

// Discards a row that was left in edit or insert state, which is how a cancelled new route
// disappears. After a successful OK the row is already posted and there is nothing to cancel.
void TPdgEditRoute::FormClose()
{
    TPVxDialog::FormClose();
    if (RowBeingEdited(data_.fdsRouteSat)) data_.fdsRouteSat.Cancel();
}

// ---------------------------------------------------------------- list dialog

TPdgRouteTable::TPdgRouteTable(TPdmRouteTable& data, QWidget* parent)
    : TPdgListEditor("Route Table Dialog", parent), data_(data)
{
    setObjectName("PdgRouteTable");
    RowChanged = [this] { EnableRouteTable(); };
    Rows = &data_.fdsRouteSat;
    KeyField = "SAT_SAMP_BUNDLE_ID";
    cbResidential_ = new QCheckBox("&Include Residential Addresses Only", this);
    cbResidential_->setObjectName("cbResidentialOnly");
    cbOverride_ = new QCheckBox("Override &Saturation Count Errors (prevents the use of eDoc)", this);
    cbOverride_->setObjectName("cbOverrideSaturationErrors");
    auto* layout = static_cast<QGridLayout*>(this->layout());
    // The two options go into rows 7 and 8 of the grid layout that the base class set up.
    layout->addWidget(cbResidential_, 7, 0);
    layout->addWidget(cbOverride_, 8, 0);
    for (QCheckBox* box : {cbResidential_, cbOverride_})
        QObject::connect(box, &QCheckBox::clicked, this, [this] {
            // The options are not dataset fields, so Modified does not report them; this flag is
            // what turns Apply on for them.
            optionClicked_ = true;
            EnableRouteTable();
        });
    CellText = [this](TPdgListEditor&, const TListColumn& column) -> std::string {
        // ACTIVE is not a real field name. The data module names the field that holds the flag,
        // and anything but T, null included, shows as No.
        if (column.field == "ACTIVE") return TextOf(*Rows, data_.ActiveFlagField()) == "T" ? "Yes" : "No";
        return TextOf(*Rows, column.field);
    };
    ConfirmRemove = [this](TPdgListEditor&) { return AskToRemove(RemoveQuestion); };
    ShowEditDialog = [this](TPdgListEditor&) {
        TPdgEditRoute dialog(data_, this);
        // The route dialog does not load itself when shown, so FormShow must run first, and
        // FormClose must follow to drop an unposted row.
        dialog.FormShow();
        const bool ok = ShowEditRoute(dialog);
        dialog.FormClose();
        return ok;
    };
    GridKeys = true;
    // The cellClicked signal carries no mouse position, so the test uses the x that eventFilter
    // kept from the press. A press at 39 toggles the flag, one at 40 does not, and -1 means no
    // press so far.
    QObject::connect(Grid(), &QTableWidget::cellClicked, this, [this] {
        if (pressX_ >= 0 && pressX_ < 40) ToggleActive();
    });
    SetTransaction(&data_.ibtRouteSat);
    Events().OnChange = [this](TVxDataEvents&) { EnableRouteTable(); };
}

void TPdgRouteTable::showEvent(QShowEvent* event)
{
    TPdgListEditor::showEvent(event);
    FormShow();
}

void TPdgRouteTable::FormShow()
{
    if (!Title.empty()) setWindowTitle(vxui::ToQt(Title));
    // The route type must reach the data module before the controller opens and the rows are read.
    data_.RouteType = RouteType;
    Columns = {{"ACTIVE", "Active"}, {"ZIP_5DIGIT", "ZIP Code"}, {"CARRT", "Route"}, {"SATURATION_COUNT", "Count"}};
    Events().Open();
    cbResidential_->setChecked(ResidentialOnly);
    cbOverride_->setChecked(OverrideSaturationErrors);
    RefreshGrid();
    Grid()->setFocus();
    // Cleared after the boxes are filled and before EnableRouteTable, so that Apply starts off
    // when nothing has changed.
    optionClicked_ = false;
    EnableRouteTable();
    ValidateRoutes();
}

void TPdgRouteTable::EnableRouteTable()
{
    // ChangeEvent runs first so that the two settings below have the last word on these buttons.
    ChangeEvent();
    Button("actOK")->setEnabled(true);
    Button("actApply")->setEnabled(Events().Modified() || optionClicked_);
}

// Mouse presses arrive at the grid's viewport but key presses at the grid itself, hence the two
// watched objects. The press is only noted and passed on, while the space key is consumed after
// toggling.
bool TPdgRouteTable::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Grid()->viewport() && event->type() == QEvent::MouseButtonPress)
        pressX_ = static_cast<QMouseEvent*>(event)->position().toPoint().x();
    if (watched == Grid() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        ToggleActive();
        return true;
    }
    return TPdgListEditor::eventFilter(watched, event);
}

void TPdgRouteTable::ToggleActive()
{
    if (!Rows->Active() || Rows->IsEmpty()) return;
    // The key is kept because RefreshGrid rebuilds the grid; Locate then returns to the toggled
    // route.
    const int key = CurrentKey();
    const bool on = TextOf(*Rows, data_.ActiveFlagField()) == "T";
    SetFlag(*Rows, data_.ActiveFlagField(), !on);
    Rows->Post();
    RefreshGrid();
    Locate(key);
}

// Without postal tables from the caller there is nothing to compare with and the result is false.
// FormShow and actApplyExecute ignore the result, so a finding does not undo an apply.
bool TPdgRouteTable::ValidateRoutes()
{
    if (!PostalTables) return false;
    return CheckRoutesAgainstPostalTables(data_.Database(), data_.ibtRouteSat, *PostalTables, "", {}, this);
}

bool TPdgRouteTable::actApplyExecute()
{
    if (!TPdgListEditor::actApplyExecute()) return false;
    // Cleared only after the base class has applied, so a failed apply keeps the button on. It
    // must also come before EnableRouteTable, which reads it.
    optionClicked_ = false;
    ValidateRoutes();
    EnableRouteTable();
    return true;
}

void TPdgRouteTable::actOKExecute()
{
    if (!actApplyExecute()) return;
    // This is the only place where the class changes the two public options, so after a cancel the
    // caller still finds the values it passed in.
    OverrideSaturationErrors = cbOverride_->isChecked();
    ResidentialOnly = cbResidential_->isChecked();
    accept();
}

void TPdgRouteTable::actCancelExecute()
{
    // When FormCloseQuery answers false, the dialog stays open with its changes.
    if (!FormCloseQuery()) return;
    TPdgListEditor::actCancelExecute();
}
