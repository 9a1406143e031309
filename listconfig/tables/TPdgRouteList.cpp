/*
 * Runs the dialog for one bundle delivery route set: its name, its flag for the default route and
 * the grid of its routes. AddSet and EditSet put the cursor of fdsGridSet on a set and pass
 * control to ShowSet, which fills the dialog, shows it and closes the controller again. The
 * current set is the row that cursor stands on, so it must be in place before SetKey is asked.
 * Edits lead to EnableSet, which sets the buttons, and the route actions test those buttons before
 * they act.
 */
#include "listconfig/tables/TPdgRouteList.h"

#include "foundation/data/TVxDataSource.h"
#include "listconfig/editors/ListEditorShape.h"
#include "listconfig/tables/TPdgBDR.h"
#include "listconfig/tables/TPdmBDR.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace {

// A closed or empty dataset and a null field all read as empty text, so callers can compare values
// without first testing for a row.
std::string TextOf(TVxFBDataSet& rows, const char* field)
{
    if (!rows.Active() || rows.IsEmpty()) return {};
    auto value = rows.FieldByName(field);
    return value.IsNull() ? std::string() : value.AsString();
}

}  // namespace

TPdgRouteList::TPdgRouteList(TPdmBDR& data, QWidget* parent)
    : TPdgListEditor("Bundle Delivery Route Set", parent), data_(data)
{
    setObjectName("PdgRouteList");
    RowChanged = [this] { EnableSet(); };
    Rows = &data_.fdsGridRoute;
    KeyField = "BDR_ROUTE_ID";
    Columns = {{"BDR_ROUTE_NO", "Route No."}, {"DRIVER_NAME", "Driver"}};
    // The cast is unchecked, so the base class must have installed a QGridLayout. Its grid moves
    // down to rows 1 to 5, which frees row 0 for the form.
    auto* layout = static_cast<QGridLayout*>(this->layout());
    layout->removeWidget(Grid());
    auto* form = new QFormLayout;
    lblSetNo_ = new QLabel(this);
    lblSetNo_->setObjectName("lblSetNo");
    edName_ = new QLineEdit(this);
    edName_->setObjectName("edName");
    edName_->setMaxLength(30);
    cbPrintDefault_ =
        new QCheckBox("&Include Default Route 99 (In Plant Pickup) when Printing Bundle Top Reports", this);
    cbPrintDefault_->setObjectName("cbPrintDefault");
    form->addRow("&Set No.:", lblSetNo_);
    form->addRow("&Name:", edName_);
    form->addRow(cbPrintDefault_);
    layout->addLayout(form, 0, 0);
    layout->addWidget(Grid(), 1, 0, 5, 1);
    QObject::connect(edName_, &QLineEdit::textEdited, this, [this] { NameChange(); });
    QObject::connect(cbPrintDefault_, &QCheckBox::clicked, this, [this] { PrintDefaultClick(); });
    CellText = [this](TPdgListEditor&, const TListColumn& column) { return TextOf(*Rows, column.field.c_str()); };
    SetTransaction(&data_.ibtBDR);
    Events().OnChange = [this](TVxDataEvents&) { EnableSet(); };
}

TPdgRouteList::~TPdgRouteList() = default;

// ---------------------------------------------------------------- entry operations

int TPdgRouteList::AddSet()
{
    Events().Open();
    TVxFBDataSet& sets = data_.fdsGridSet;
    // Set numbers run from 1 to 5, and 0 means that none is free. With sets 1 to 5 all present,
    // the controller opened above is cancelled and closed before the warning appears, and nothing
    // is appended.
    const int key = FirstFreeNumber(ColumnNumbers(sets, "BDR_SET_ID"), 1, 5);
    if (key == 0) {
        Events().Cancel();
        FormCloseQuery();
        vxui::MessageDlg(LimitText, vxui::MsgDlgType::mtWarning, vxui::mbOK, this);
        return 0;
    }
    sets.Append();
    VxDataSetChanged(sets);
    sets.FieldByName("BDR_SET_ID").SetAsInteger(key);
    sets.FieldByName("PRINT_DEFAULT_ROUTE").SetAsString(PrintDefaultRoute ? "T" : "F");
    sets.Post();  // the list database gives the set its default route here
    // Reopening reads back what the database added but gives up the current row, so Locate must
    // find the new set before ShowSet asks SetKey which one to show.
    sets.CloseOpen();
    sets.Locate("BDR_SET_ID", TVxFBValue::FromInt(key));
    return ShowSet();
}

// Returns the given key whether the dialog was accepted or cancelled, whereas AddSet returns 0
// after a cancel.
int TPdgRouteList::EditSet(int key)
{
    Events().Open();
    data_.fdsGridSet.Locate("BDR_SET_ID", TVxFBValue::FromInt(key));
    ShowSet();
    return key;
}

// Returns the key of the set that is current after the deletion, so the caller can select it. The
// result is 0 when the user declines or the set is not found.
int TPdgRouteList::RemoveSet(int key)
{
    if (vxui::MessageDlg(RemoveSetQuestion, vxui::MsgDlgType::mtWarning, vxui::mbYes | vxui::mbNo, this) !=
        vxui::mrYes)
        return 0;
    Events().Open();
    TVxFBDataSet& sets = data_.fdsGridSet;
    int current = 0;
    if (sets.Locate("BDR_SET_ID", TVxFBValue::FromInt(key))) {
        sets.Delete();  // its routes and their drops go with it (list database rules)
        current = data_.SetKey();
    }
    Events().Apply();
    FormCloseQuery();
    return current;
}

int TPdgRouteList::ShowSet()
{
    shownSet_ = data_.SetKey();
    FormActivate();
    const bool ok = ShowDialog(*this);
    // The key is read before FormCloseQuery, while the datasets are still open.
    const int key = ok ? data_.SetKey() : 0;
    FormCloseQuery();
    return key;
}

// ---------------------------------------------------------------- the dialog

bool TPdgRouteList::LocateSetAndRoute(int set, int route)
{
    if (!Events().IsOpen()) Events().Open();
    TVxFBDataSet& sets = data_.fdsGridSet;
    // The route dialog works on the same controller, so the sets are read again in full before the
    // search for the set.
    sets.CloseOpen();
    sets.FetchAll();
    if (!sets.Locate("BDR_SET_ID", TVxFBValue::FromInt(set))) return false;
    data_.SelectSet(set);
    RefreshGrid();
    // A route of 0, as after an add that gave no route, leaves the grid on the row that
    // RefreshGrid chose.
    if (route > 0) Locate(route);
    EnableSet();
    return true;
}

void TPdgRouteList::FormActivate()
{
    TPdgListEditor::FormActivate();
    const int set = data_.SetKey();
    lblSetNo_->setText(QString::number(set));
    {
        const QSignalBlocker a(edName_), b(cbPrintDefault_);
        edName_->setText(vxui::ToQt(TextOf(data_.fdsGridSet, "NAME")));
        cbPrintDefault_->setChecked(TextOf(data_.fdsGridSet, "PRINT_DEFAULT_ROUTE") == "T");
    }
    data_.SelectSet(set);
    RefreshGrid();
    EnableSet();
    edName_->setFocus();
}

void TPdgRouteList::NameChange()
{
    StoreText(data_.fdsGridSet, "NAME", vxui::FromQt(edName_->text()));
    EnableSet();
}

void TPdgRouteList::PrintDefaultClick()
{
    TVxFBDataSet& set = data_.fdsGridSet;
    const std::string flag = cbPrintDefault_->isChecked() ? "T" : "F";
    // A flag that already has this value must not put the set into edit state. A null flag reads
    // as empty text, which equals neither T nor F, so it is written.
    if (TextOf(set, "PRINT_DEFAULT_ROUTE") == flag) return;
    if (!RowBeingEdited(set)) set.Edit();
    VxDataSetChanged(set);
    set.FieldByName("PRINT_DEFAULT_ROUTE").SetAsString(flag);
    EnableSet();
}

// Runs after edits, on a change of row and on controller changes, so it must cope with closed
// routes and with no set at all (key 0).
void TPdgRouteList::EnableSet()
{
    ChangeEvent();
    const int set = data_.SetKey();
    const bool open = Rows->Active();
    const int routes = open ? Rows->RecordCount() : 0;
    const bool ok = open && set != 0;
    const bool hasRoute = open && routes > 0;
    // The default route can be edited but not removed: when it is the current row, actEdit is on
    // and actRemove is off.
    const bool defaultRoute = hasRoute && TextOf(*Rows, "BDR_ROUTE_NO") == std::to_string(TPdmBDR::DefaultRouteNo);
    Button("actOK")->setEnabled(ok);
    Button("actApply")->setEnabled(ok && Events().Modified());
    // A set takes at most 99 routes: with 98 the button is on, with 99 it is off.
    Button("actAdd")->setEnabled(routes < 99 && set != 0);
    Button("actEdit")->setEnabled(hasRoute);
    Button("actRemove")->setEnabled(hasRoute && !defaultRoute && set != 0);
    edName_->setReadOnly(set == 0);
    cbPrintDefault_->setEnabled(set != 0);
}

void TPdgRouteList::actAddExecute()
{
    // The button state is the one test for whether a route may be added, so a direct call while it
    // is off does nothing.
    if (!Button("actAdd")->isEnabled()) return;
    const int set = data_.SetKey();
    TPdgBDR route(data_, this);
    if (PrepareRouteDialog) PrepareRouteDialog(route);
    const int added = route.AddRoute(Events());
    // A route dialog that discarded everything took a new set with it.
    if (!LocateSetAndRoute(set, added)) reject();
}

void TPdgRouteList::actEditExecute()
{
    if (!Button("actEdit")->isEnabled()) return;
    const int set = data_.SetKey(), key = CurrentKey();
    TPdgBDR route(data_, this);
    if (PrepareRouteDialog) PrepareRouteDialog(route);
    route.EditRoute(key, Events());
    if (!LocateSetAndRoute(set, key)) reject();
}

void TPdgRouteList::actRemoveExecute()
{
    if (!Button("actRemove")->isEnabled()) return;
    TPdgBDR route(data_, this);
    const int current = route.RemoveRoute(CurrentKey(), Events());
    RefreshGrid();
    if (current > 0) Locate(current);
    EnableSet();
}

bool TPdgRouteList::actApplyExecute()
{
    // Both keys are taken before Apply, because LocateSetAndRoute reopens the sets and needs them
    // to restore the selection.
    const int set = data_.SetKey(), route = CurrentKey();
    if (!Events().Apply()) return false;
    LocateSetAndRoute(set, route);
    return true;
}

void TPdgRouteList::actCancelExecute()
{
    // OK is off when there is no open set to save, so pending changes are dropped before the base
    // class handles the cancel.
    if (!Button("actOK")->isEnabled()) Events().Cancel();
    TPdgListEditor::actCancelExecute();
}
