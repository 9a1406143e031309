/*
 * Edits one bundle delivery route and its drops, with a small dialog to pick a drop's location.
 * Adding, swapping or removing a drop moves rows between this route and the set's default route,
 * where unused drops wait, by changing BDR_ROUTE_ID. The route dialog works on the caller's data
 * controller, handed over by ShowRoute, AddRoute, EditRoute or RemoveRoute, so its changes are
 * pending together with those of the set dialog. EnableRoute runs after each change and recomputes
 * which buttons and fields are usable.
 */
#include "listconfig/tables/TPdgBDR.h"

#include "foundation/data/TVxDataSource.h"
#include "base/VxException.h"
#include "listconfig/editors/ListEditorShape.h"
#include "listconfig/tables/DropDialogControls.h"
#include "listconfig/tables/TPdmBDR.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>
#include <set>

namespace {

// Gives an empty text for a closed or empty dataset and for a null field, so callers can read the
// current row without testing for one.
std::string TextOf(TVxFBDataSet& rows, const char* field)
{
    if (!rows.Active() || rows.IsEmpty()) return {};
    auto value = rows.FieldByName(field);
    return value.IsNull() ? std::string() : value.AsString();
}

int IntOf(const QLineEdit* edit) { return edit->text().trimmed().toInt(); }

// The normal colour is borrowed from a label that is never turned red, so going back to it follows
// the palette in use instead of a fixed colour.
void SetRed(QLabel* label, bool red, const QLabel* normal)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, red ? QColor(Qt::red) : normal->palette().color(QPalette::WindowText));
    label->setPalette(palette);
}

}  // namespace

// ---------------------------------------------------------------- drop dialog

TPdgEditDropBDR::TPdgEditDropBDR(TPdmBDR& data, const std::string& code, QWidget* parent)
    : TPVxDialog(parent), data_(data), ownCode_(code), code_(code)
{
    setObjectName("PdgEditDropBDR");
    const TDropDialogControls controls = BuildDropDialogControls(*this);
    lcbType_ = controls.type;
    lcbLocation_ = controls.location;
    btnOK_ = controls.ok;
    btnCancel_ = controls.cancel;
    QObject::connect(lcbType_, &QComboBox::activated, this, [this] { TypeChange(); });
    QObject::connect(lcbLocation_, &QComboBox::activated, this, [this] { LocationChange(); });
    QObject::connect(btnOK_, &QPushButton::clicked, this, [this] { actOKExecute(); });
    QObject::connect(btnCancel_, &QPushButton::clicked, this, [this] { actCancelExecute(); });
    SetDesignSize(480, 130);
}

void TPdgEditDropBDR::showEvent(QShowEvent* event)
{
    TPVxDialog::showEvent(event);
    FormShow();
}

// A location is free when its code is among the drops waiting on the default route. The drop's own
// code is added because an edited drop sits on its route, not among the waiting ones, and its
// present location must stay selectable.
std::vector<TDropLocation> TPdgEditDropBDR::FreeLocations(char type)
{
    TVxFBDataSet& waiting = data_.fdsDefaultDrop;
    waiting.CloseOpen();
    std::set<std::string> free {ownCode_};
    for (waiting.First(); !waiting.Eof(); waiting.Next()) free.insert(TextOf(waiting, "DRA_CODE"));
    std::vector<TDropLocation> locations = ReadDropLocations(data_.Database(), data_.ibtBDR, type);
    std::erase_if(locations, [&](const TDropLocation& l) { return !free.count(DropCode(type, l.key)); });
    return locations;
}

void TPdgEditDropBDR::FormShow()
{
    const bool adding = ownCode_.empty();
    char type = 0;
    int key = 0;
    if (adding || !ReadDropCode(ownCode_, type, key)) {
        // A new drop starts at the first type that has a free location.
        type = 0;
        for (char candidate : DropTypes)
            if (!FreeLocations(candidate).empty()) {
                type = candidate;
                break;
            }
    }
    // With no free location of any type the dialog still opens on the first type. Its location
    // list is then empty, which keeps OK disabled.
    if (type == 0) type = DropTypes[0];
    // Setting the index from code does not emit activated, so TypeChange does not run and the
    // locations have to be filled by the call below.
    lcbType_->setCurrentIndex(lcbType_->findData(QChar(type)));
    FillLocations(type, key);
    setWindowTitle(vxui::ToQt((adding ? "Add " : "Edit ") + designCaption_));
}

void TPdgEditDropBDR::FillLocations(char type, int select)
{
    lcbLocation_->setEnabled(false);
    lcbLocation_->clear();
    for (const TDropLocation& location : FreeLocations(type))
        lcbLocation_->addItem(vxui::ToQt(location.nameCombined), location.key);
    // A key that is not in the list, such as the 0 passed for a new drop or after a change of
    // type, falls back to the first location.
    const int index = lcbLocation_->findData(select);
    lcbLocation_->setCurrentIndex(index < 0 ? 0 : index);
    UpdateFieldDRA();
    lcbLocation_->setEnabled(lcbLocation_->count() > 0);
    btnOK_->setEnabled(lcbLocation_->isEnabled());
}

void TPdgEditDropBDR::TypeChange()
{
    const char type = lcbType_->currentData().toChar().toLatin1();
    char codeType = 0;
    int key = 0;
    if (ReadDropCode(code_, codeType, key) && codeType == type) return;
    FillLocations(type, 0);
}

void TPdgEditDropBDR::LocationChange() { UpdateFieldDRA(); }

void TPdgEditDropBDR::UpdateFieldDRA()
{
    if (lcbLocation_->count() == 0) return;
    code_ = DropCode(lcbType_->currentData().toChar().toLatin1(), lcbLocation_->currentData().toInt());
}

bool TPdgEditDropBDR::actOKExecute()
{
    if (!btnOK_->isEnabled()) return false;
    accept();
    return true;
}

void TPdgEditDropBDR::actCancelExecute() { reject(); }

// ---------------------------------------------------------------- route dialog

TPdgBDR::TPdgBDR(TPdmBDR& data, QWidget* parent) : TPdgListEditor("Bundle Delivery Route Route", parent), data_(data)
{
    setObjectName("PdgBDR");
    RowChanged = [this] { EnableRoute(); };
    Rows = &data_.fdsDrop;
    Resequence = &data_.fdsResequence;
    KeyField = "BDR_DROP_ID";
    OrderField = "BDR_ORDER";
    MasterField = "BDR_ROUTE_ID";
    Columns = {{"BDR_ORDER", "Order"}, {"DRA_CODE", "Code"}, {"NAME_FOR_ID", "Location"}};
    // The cast is unchecked: the base dialog must have a QGridLayout. The grid is taken out and
    // put back one row lower to make room for the route's fields.
    auto* layout = static_cast<QGridLayout*>(this->layout());
    layout->removeWidget(Grid());
    auto* form = new QFormLayout;
    auto edit = [this, form](QLabel*& label, QLineEdit*& line, const char* caption, const char* name, int length) {
        label = new QLabel(caption, this);
        line = new QLineEdit(this);
        line->setObjectName(name);
        line->setMaxLength(length);
        form->addRow(label, line);
    };
    edit(lblSet_, edSet_, "Set No.:", "edSet", 1);
    edit(lblRouteNo_, edRouteNo_, "Route No.:", "edRouteNo", 2);
    edit(lblDriver_, edDriver_, "Driver:", "edDriver", 30);
    edSet_->setReadOnly(true);
    // The validator keeps out anything but numbers from 0 to 99. It lets 0 through, so the range
    // that may be saved is decided in EnableRoute.
    edRouteNo_->setValidator(new QIntValidator(0, 99, edRouteNo_));
    layout->addLayout(form, 0, 0);
    layout->addWidget(Grid(), 1, 0, 5, 1);
    // textEdited reports typing only. Text set by FormActivate therefore does not put the route
    // row into edit state.
    QObject::connect(edRouteNo_, &QLineEdit::textEdited, this, [this] { RouteNoChange(); });
    QObject::connect(edDriver_, &QLineEdit::textEdited, this, [this] { DriverChange(); });
    // The location name is looked up in names_ by the drop's code instead of being read from the
    // row. A code without a name shows an empty cell.
    CellText = [this](TPdgListEditor&, const TListColumn& column) -> std::string {
        if (column.field != "NAME_FOR_ID") return TextOf(*Rows, column.field.c_str());
        const auto found = names_.find(TextOf(*Rows, "DRA_CODE"));
        return found == names_.end() ? std::string() : found->second;
    };
    // No controller of its own: the set dialog's works for both.
    SetTransaction(nullptr);
}

int TPdgBDR::SetKey() { return data_.SetKey(); }
int TPdgBDR::RouteKey() { return data_.RouteKey(); }

int TPdgBDR::RouteNo()
{
    // A blank number counts as 0, since std::stoi would throw on an empty text.
    const std::string number = TextOf(data_.fdsGridRoute, "BDR_ROUTE_NO");
    return number.empty() ? 0 : std::stoi(number);
}

bool TPdgBDR::DefaultOrSetZero() { return RouteNo() == TPdmBDR::DefaultRouteNo || SetKey() == 0; }

// Opens the dialog on the current route and returns its key after OK, else 0. The caller's
// OnChange handler is set aside while the dialog is open and put back afterwards, so changes
// update the buttons here in the meantime.
int TPdgBDR::ShowRoute(TVxDataEvents& controller)
{
    ShareController(&controller);
    const auto ownerChange = controller.OnChange;
    controller.OnChange = [this](TVxDataEvents&) { EnableRoute(); };
    MasterKey = RouteKey();
    data_.SelectRoute(MasterKey);
    ResequenceTask = "Resequencing bundle delivery route " + std::to_string(MasterKey);
    FormActivate();
    const bool ok = ShowDialog(*this);
    const int key = RouteKey();
    FormCloseQuery();
    controller.OnChange = ownerChange;
    ShareController(nullptr);
    return ok ? key : 0;
}

int TPdgBDR::AddRoute(TVxDataEvents& controller)
{
    TVxFBDataSet& routes = data_.fdsGridRoute;
    // The first gap in the numbers 1, 2, 3 ..., else the highest plus 1.
    std::vector<int> numbers = ColumnNumbers(routes, "BDR_ROUTE_NO");
    // The default route's number is removed before the search, or the fallback to the highest
    // number plus 1 would count from it. Routes 1, 2 and 4 give 3.
    std::erase(numbers, TPdmBDR::DefaultRouteNo);
    int number = FirstFreeNumber(numbers, 1, TPdmBDR::DefaultRouteNo - 1);
    if (number == 0) number = numbers.empty() ? 1 : *std::max_element(numbers.begin(), numbers.end()) + 1;
    const int set = SetKey();
    routes.Append();
    VxDataSetChanged(routes);
    routes.FieldByName("BDR_ROUTE_ID").SetAsInteger(data_.NewRouteKey());
    routes.FieldByName("BDR_SET_ID").SetAsInteger(set);
    routes.FieldByName("BDR_ROUTE_NO").SetAsInteger(number);
    // The new route is posted before the dialog opens, so that drops can be moved to its key. It
    // still has no drops, so OK starts disabled, and cancelling then discards it through
    // actCancelExecute.
    routes.Post();
    return ShowRoute(controller);
}

// Returns the key whatever the user chose in the dialog, unlike ShowRoute.
int TPdgBDR::EditRoute(int key, TVxDataEvents& controller)
{
    data_.fdsGridRoute.Locate("BDR_ROUTE_ID", TVxFBValue::FromInt(key));
    ShowRoute(controller);
    return key;
}

// Returns the key of the route that is current after the deletion, or 0 when the user declines or
// the route is not found. The key must not be that of the default route, whose drops would be
// moved to where they already are.
int TPdgBDR::RemoveRoute(int key, TVxDataEvents& controller)
{
    ShareController(&controller);
    int current = 0;
    if (AskToRemove(RemoveQuestion) && data_.fdsGridRoute.Locate("BDR_ROUTE_ID", TVxFBValue::FromInt(key))) {
        // The route's drops go back to the default route before it goes.
        const int waiting = TPdmBDR::DefaultRouteKey(SetKey());
        data_.SelectRoute(key);
        TVxFBDataSet& drops = data_.fdsDrop;
        // Each moved drop leaves this route's rows when they are reopened, so the loop keeps
        // taking the first row until none is left instead of stepping forward.
        while (drops.Active() && !drops.IsEmpty()) {
            drops.First();
            drops.Edit();
            VxDataSetChanged(drops);
            drops.FieldByName("BDR_ROUTE_ID").SetAsInteger(waiting);
            drops.Post();
            drops.CloseOpen();
        }
        data_.fdsGridRoute.Delete();
        current = RouteKey();
    }
    ShareController(nullptr);
    return current;
}

void TPdgBDR::FormActivate()
{
    TPdgListEditor::FormActivate();
    names_ = DropLocationNames(data_.Database(), data_.ibtBDR);
    if (Rows->Active()) Rows->FetchAll();
    {
        const QSignalBlocker a(edRouteNo_), b(edDriver_);
        edSet_->setText(vxui::ToQt(TextOf(data_.fdsGridRoute, "BDR_SET_ID")));
        edRouteNo_->setText(vxui::ToQt(TextOf(data_.fdsGridRoute, "BDR_ROUTE_NO")));
        edDriver_->setText(vxui::ToQt(TextOf(data_.fdsGridRoute, "DRIVER_NAME")));
    }
    RefreshGrid();
    EnableRoute();
    if (!edDriver_->isReadOnly()) edDriver_->setFocus();
}

void TPdgBDR::RouteNoChange()
{
    TVxFBDataSet& route = data_.fdsGridRoute;
    if (!RowBeingEdited(route)) route.Edit();
    VxDataSetChanged(route);
    // A blank field is stored as null, not as 0.
    if (edRouteNo_->text().trimmed().isEmpty())
        route.FieldByName("BDR_ROUTE_NO").Clear();
    else
        route.FieldByName("BDR_ROUTE_NO").SetAsInteger(IntOf(edRouteNo_));
    EnableRoute();
}

void TPdgBDR::DriverChange()
{
    StoreText(data_.fdsGridRoute, "DRIVER_NAME", vxui::FromQt(edDriver_->text()));
    EnableRoute();
}

// Answers false without marking anything while the check cannot be made: no open controller, no
// transaction, or a blank set or route number. The labels turn red only when the query has really
// found the number in use.
bool TPdgBDR::IsRouteNumberFree()
{
    const bool ready = Events().IsOpen() && data_.ibtBDR.InTransaction() && !edSet_->text().isEmpty() &&
                       !edRouteNo_->text().trimmed().isEmpty();
    const bool free = ready && data_.CountRouteNumber(IntOf(edSet_), IntOf(edRouteNo_), RouteKey()) == 0;
    SetRed(lblSet_, ready && !free, lblDriver_);
    SetRed(lblRouteNo_, ready && !free, lblDriver_);
    return free;
}

void TPdgBDR::EnableRoute()
{
    ChangeEvent();
    const int set = IntOf(edSet_), number = IntOf(edRouteNo_);
    const bool hasDrops = Rows->Active() && !Rows->IsEmpty();
    // The set must be 1 to 5 and the route number below DefaultRouteNo, which is reserved for the
    // waiting drops. The test stands first in the condition for OK, so the database is asked only
    // about numbers in range.
    const bool valid = set >= 1 && set <= 5 && number >= 1 && number <= TPdmBDR::DefaultRouteNo - 1;
    const bool ok = valid && IsRouteNumberFree() && !edDriver_->text().trimmed().isEmpty() && hasDrops;
    const bool locked = DefaultOrSetZero();
    edRouteNo_->setReadOnly(locked);
    edDriver_->setReadOnly(locked);
    Button("actOK")->setEnabled(ok);
    Button("actApply")->setEnabled(ok && Events().Modified());
    Button("actAdd")->setEnabled(!locked);
    Button("actEdit")->setEnabled(!locked && hasDrops);
    Button("actRemove")->setEnabled(!locked && hasDrops);
    // Moving a drop up or down needs only a drop and a set other than 0. It thus stays possible on
    // the default route, where adding, editing and removing are locked.
    Button("actUp")->setEnabled(hasDrops && SetKey() != 0);
    Button("actDown")->setEnabled(hasDrops && SetKey() != 0);
}

// Reopens the drops, because a move changes which rows belong to the route, and fetches all of
// them before the grid is refilled. A key of 0 means there is no particular drop to select.
void TPdgBDR::SelectDrop(int key)
{
    Rows->CloseOpen();
    Rows->FetchAll();
    RefreshGrid();
    if (key > 0) Locate(key);
    EnableRoute();
}

// Moves the waiting drop with this code to the current route at the given order and selects it.
// The waiting drops are reopened first to include drops moved there earlier, and a code that is
// not found raises the caller's text as an exception.
void TPdgBDR::TakeFromDefault(const std::string& code, int order, const char* missing)
{
    TVxFBDataSet& waiting = data_.fdsDefaultDrop;
    waiting.CloseOpen();
    if (!waiting.Locate("DRA_CODE", TVxFBValue::FromString(code))) throw EVxException(missing);
    waiting.Edit();
    VxDataSetChanged(waiting);
    waiting.FieldByName("BDR_ROUTE_ID").SetAsInteger(RouteKey());
    waiting.FieldByName("BDR_ORDER").SetAsInteger(order);
    waiting.Post();
    // The key is read before the reopening, after which the moved drop is no longer among the
    // waiting ones.
    const int moved = waiting.FieldByName("BDR_DROP_ID").AsInteger();
    waiting.CloseOpen();
    SelectDrop(moved);
}

void TPdgBDR::actAddExecute()
{
    if (!Button("actAdd")->isEnabled()) return;
    TPdgEditDropBDR dialog(data_, std::string(), this);
    if (!ShowDropDialog(dialog)) return;
    TakeFromDefault(dialog.Code(), NextOrderValue(*Rows, OrderField), DropMissing);
}

void TPdgBDR::actEditExecute()
{
    if (!Button("actEdit")->isEnabled() || Rows->IsEmpty()) return;
    const std::string oldCode = TextOf(*Rows, "DRA_CODE");
    const int order = Rows->FieldByName("BDR_ORDER").AsInteger();
    const int oldDrop = CurrentKey();
    TPdgEditDropBDR dialog(data_, oldCode, this);
    if (!ShowDropDialog(dialog) || dialog.Code() == oldCode) return;
    // The replacement is found first, so a missing one changes nothing.
    TVxFBDataSet& waiting = data_.fdsDefaultDrop;
    waiting.CloseOpen();
    if (!waiting.Locate("DRA_CODE", TVxFBValue::FromString(dialog.Code()))) throw EVxException(ReplacementMissing);
    waiting.Last();
    const int defaultRoute = TPdmBDR::DefaultRouteKey(SetKey());
    // The old drop goes behind the last waiting one, which counts on the waiting rows being in
    // BDR_ORDER. If the last has 7, the old drop gets 8, and the replacement takes over the old
    // drop's place in the route.
    const int end = waiting.IsEmpty() ? 1 : waiting.FieldByName("BDR_ORDER").AsInteger() + 1;
    Locate(oldDrop);
    Rows->Edit();
    VxDataSetChanged(*Rows);
    Rows->FieldByName("BDR_ROUTE_ID").SetAsInteger(defaultRoute);
    Rows->FieldByName("BDR_ORDER").SetAsInteger(end);
    Rows->Post();
    TakeFromDefault(dialog.Code(), order, ReplacementMissing);
}

void TPdgBDR::actRemoveExecute()
{
    if (!Button("actRemove")->isEnabled() || Rows->IsEmpty()) return;
    // The next drop is selected afterwards, at the end the previous one.
    const int drop = CurrentKey();
    Rows->Next();
    if (Rows->Eof()) {
        Locate(drop);
        Rows->Prior();
    }
    // With drops 11, 12 and 13, removing 12 selects 13 and removing 13 selects 12. If the drop is
    // the only one, the position has not moved and 0 is passed on.
    const int next = CurrentKey() == drop ? 0 : CurrentKey();
    Locate(drop);
    Rows->Edit();
    VxDataSetChanged(*Rows);
    Rows->FieldByName("BDR_ROUTE_ID").SetAsInteger(TPdmBDR::DefaultRouteKey(SetKey()));
    Rows->Post();
    SelectDrop(next);
}

bool TPdgBDR::actApplyExecute()
{
    // The keys are noted before Apply so that the position can be restored. It is rebuilt from the
    // outside in, since the set decides which routes are shown and the route decides the drops.
    // When Apply fails, nothing is reselected.
    const int set = SetKey(), route = RouteKey(), drop = CurrentKey();
    if (!Events().Apply()) return false;
    data_.fdsGridSet.Locate("BDR_SET_ID", TVxFBValue::FromInt(set));
    data_.SelectSet(set);
    data_.fdsGridRoute.Locate("BDR_ROUTE_ID", TVxFBValue::FromInt(route));
    data_.SelectRoute(route);
    SelectDrop(drop);
    return true;
}

void TPdgBDR::actCancelExecute()
{
    // A route that cannot be saved takes everything pending with it.
    if (!Button("actOK")->isEnabled()) {
        // The controller is shared, so this also drops pending changes made in the set dialog. The
        // set's key is kept to return to the same set afterwards.
        const int set = SetKey();
        Events().Cancel();
        data_.fdsGridSet.Locate("BDR_SET_ID", TVxFBValue::FromInt(set));
    }
    TPdgListEditor::actCancelExecute();
}
