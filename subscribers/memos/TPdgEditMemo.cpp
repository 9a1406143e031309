// The memo dialog (see TPdgEditMemo.h).
#include "subscribers/memos/TPdgEditMemo.h"

#include "foundation/data/TVxDataSource.h"
#include "foundation/forms/TPVxCalendar.h"
#include "foundation/system/EAbort.h"
#include "foundation/text/VxDateTime.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/ui/Forms.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"
#include "session/list/TPdmList.h"
#include "session/list/TPdmProgram.h"
#include "session/list/VxMainConfig.h"
#include "subscribers/address/VxDialogButtons.h"
#include "subscribers/memos/TPdmMemos.h"
#include "subscribers/record/VxDialogSize.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cctype>

namespace {

// A program-database lookup as combo items: key text and name.
void FillLookup(QComboBox* combo, const char* dataSet, const char* key, const char* name)
{
    // Cleared before the check on dmProgram, so without a program database the combo ends up empty
    // instead of keeping the items of an earlier run.
    combo->clear();
    if (!dmProgram) return;
    TVxFBDataSet& ds = dmProgram->DataSet(dataSet);
    ds.CloseOpen();
    for (ds.First(); !ds.Eof(); ds.Next())
        combo->addItem(vxui::ToQt(ds.FieldByName(name).AsString()), vxui::ToQt(ds.FieldByName(key).AsString()));
}

// A manager record: its COUNTRY, upper-cased, reads "MANAGER".
bool IsManagerCountry(const std::string& country)
{
    // Only case is ignored: "Manager" counts, " MANAGER" with a leading space does not. The cast
    // to unsigned char is needed because toupper is undefined for negative char values.
    std::string upper = country;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper == "MANAGER";
}

void SelectData(QComboBox* combo, const QString& data)
{
    // findData gives -1 for a key that is not in the list, and setting index -1 leaves the combo
    // with no choice at all.
    combo->setCurrentIndex(combo->findData(data));
}

}  // namespace

TPdgEditMemo::TPdgEditMemo(TPdmMemos& memos, TPdmEditMemo& memo, QWidget* parent)
    : TPVxDialog(parent), memos_(memos), memo_(memo)
{
    setObjectName("PdgEditMemo");
    setWindowTitle("Edit Memo");
    BuildControls();
    // Set only after BuildControls, because EnableControls uses the actions and combos created
    // there without testing them for null.
    events.OnChange = [this](TVxDataEvents&) { EnableControls(); };
    FitDialogToContents(*this, 560, 371);
}

// The choices are wired to activated and the lines to textEdited. Qt emits both for user input
// only, so filling the controls in ShowMemo does not write back into the memo record.
void TPdgEditMemo::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 9, 9, 32);
    auto* group = new QGroupBox("Memo Details", this);
    auto* form = new QFormLayout(group);
    cmbType_ = new QComboBox(group);
    cmbType_->setObjectName("cmbType");
    form->addRow("Type:", cmbType_);
    dtpDate_ = new QDateEdit(group);
    dtpDate_->setObjectName("dtpDate");
    dtpDate_->setCalendarPopup(true);
    dtpDate_->setDisplayFormat("MM/dd/yyyy");
    form->addRow("Date:", dtpDate_);
    // The loop counts from 0, but object names, labels and SetLine count from 1, so edLines_[0] is
    // "edLine1" and belongs to the field LINE1.
    for (int i = 0; i < 3; ++i) {
        edLines_[i] = new QLineEdit(group);
        edLines_[i]->setObjectName(QString("edLine%1").arg(i + 1));
        edLines_[i]->setMaxLength(40);
        WidenForCharacters(edLines_[i], 40);
        form->addRow(QString("Line %1:").arg(i + 1), edLines_[i]);
        QObject::connect(edLines_[i], &QLineEdit::textEdited, this,
                         [this, i](const QString& text) { SetLine(i + 1, vxui::FromQt(text)); });
    }
    auto* route = new QHBoxLayout;
    cmbRouteType_ = new QComboBox(group);
    cmbRouteType_->setObjectName("cmbRouteType");
    cmbRoute_ = new QComboBox(group);
    cmbRoute_->setObjectName("cmbRoute");
    route->addWidget(cmbRouteType_);
    route->addWidget(cmbRoute_, 1);
    lblRouteType_ = new QLabel("Route:", group);
    form->addRow(lblRouteType_, route);
    layout->addWidget(group);
    QObject::connect(cmbType_, &QComboBox::activated, this,
                     [this](int index) { cmbTypeChange(cmbType_->itemData(index).toInt()); });
    QObject::connect(cmbRouteType_, &QComboBox::activated, this,
                     [this](int index) { cmbRouteTypeChange(vxui::FromQt(cmbRouteType_->itemData(index).toString())); });
    QObject::connect(cmbRoute_, &QComboBox::activated, this,
                     [this](int index) { cmbRouteChange(cmbRoute_->itemData(index).toInt()); });
    // editingFinished also comes when the field merely loses the focus, so DateRule has to cope
    // with a date that has not changed.
    QObject::connect(dtpDate_, &QDateEdit::editingFinished, this, [this] {
        if (!loading_) DateRule();
    });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    actOK_ = AddActionButton(this, buttons, "actOK", "OK", [this] { actOKExecute(); });
    // Relies on AddActionButton having named the button "btnOK" after the action "actOK"; the
    // result of findChild is used without a null test.
    findChild<QPushButton*>("btnOK")->setDefault(true);
    AddActionButton(this, buttons, "actCancel", "Cancel", [this] { actCancelExecute(); });
    actApply_ = AddActionButton(this, buttons, "actApply", "Apply", [this] { actApplyExecute(); });
    layout->addLayout(buttons);
}

TDateTime TPdgEditMemo::LastCloseDate()
{
    // Read from the settings at each call, so a close of issue made between two runs counts at
    // once. NewMemo takes 0 to mean that there is no close date.
    return StrToDateLenient(GetConfigString("List.LastCloseIssueDate"));
}

int TPdgEditMemo::Route() const
{
    // No choice reads as 0, the same value DELIVERY_ROUTE holds for a memo without a route.
    return cmbRoute_->currentIndex() < 0 ? 0 : cmbRoute_->currentData().toInt();
}

TDateTime TPdgEditMemo::PickedDate() const
{
    return QDateToDateTime(dtpDate_->date());
}

// ---------------------------------------------------------------- runs

int TPdgEditMemo::RunModal(TMode mode)
{
    // Set before FormShow, since Prepare picks the memo id by the mode and FormShow branches on
    // it.
    mode_ = mode;
    vxui::CenterOn(this, owner_ ? owner_ : parentWidget());
    setWindowTitle(mode == mdAdd ? "Add Memo" : "Edit Memo");
    // Opens the record and fills the controls before exec shows the dialog. It must follow
    // setWindowTitle above, because it may change the title to "View Memo".
    FormShow();
    const int result = exec();
    FinishRun();
    mode_ = mdNone;
    return result;
}

int TPdgEditMemo::AddMemo() { return RunModal(mdAdd); }

int TPdgEditMemo::EditMemo() { return RunModal(mdEdit); }

int TPdgEditMemo::DeleteMemo()
{
    // Works without showing the dialog: the current list row only supplies the id, and the row is
    // opened and deleted through the single-memo dataset and its own transaction.
    TVxFBDataSet& memo = memo_.fdsMemo();
    memo.Close();
    memo.ParamByName("MEMO_ID").SetValue(memos_.fdsMemos().FieldByName("MEMO_ID").Value());
    events.SetTransaction(&memo_.ibtMemo());
    events.Open();
    // A memo that is no longer in the database gives an empty dataset; the delete is then skipped
    // and the run ends through Apply as usual.
    if (!memo.IsEmpty()) {
        memo.Delete();
        VxDataSetChanged(memo);
    }
    const bool saved = events.Apply();
    FinishRun();
    return saved ? vxui::mrOk : vxui::mrCancel;
}

void TPdgEditMemo::FinishRun()
{
    // A run may already have closed its controller, for example through closeEvent, so finding it
    // closed is normal.
    if (!events.IsOpen()) return;
    try {
        events.CloseQuery();
    } catch (const EAbort&) {
        // Kept open by the user: nothing to close.
    }
}

// ---------------------------------------------------------------- showing

void TPdgEditMemo::SetReadOnly(bool readOnly)
{
    // The lines switch both ways, but the combos are only ever disabled here. Passing false does
    // not enable them again; Prepare does that itself. The date picker is left to the caller.
    for (QLineEdit* line : edLines_) line->setReadOnly(readOnly);
    // Combo boxes have no read-only state: a memo only shown takes no choice.
    if (readOnly)
        for (QComboBox* combo : {cmbType_, cmbRouteType_, cmbRoute_}) combo->setEnabled(false);
}

void TPdgEditMemo::Prepare()
{
    // The dialog object serves many runs, so whatever an earlier run locked, above all a view-only
    // one, is reset here before the record is opened. The lookups are filled here too, because
    // ShowMemo can only select items that exist.
    loading_ = true;
    dtpDate_->setEnabled(true);
    viewOnly_ = false;
    SetReadOnly(false);
    cmbType_->setEnabled(true);
    // Without a subscriber the memo counts as not being a manager's. The flag opens the route type
    // combo, and EnableControls uses it to demand a route.
    manager_ = subscriber_ && IsManagerCountry(subscriber_->FieldByName("COUNTRY").AsString());
    cmbRouteType_->setEnabled(manager_);
    lblRouteType_->setEnabled(manager_);
    cmbRoute_->setEnabled(false);
    FillLookup(cmbType_, "fdsLkMemoType", "MEMO_TYPE_ID", "MEMO_TYPE");
    FillLookup(cmbRouteType_, "fdsLkMemoRouteType", "MEMO_ROUTE_TYPE_ID", "MEMO_ROUTE_TYPE");
    TVxFBDataSet& memo = memo_.fdsMemo();
    memo.Close();
    // Only editing takes the id of the list's current memo. Otherwise -1 is used, so the dataset
    // opens without that memo and NewMemo can append to it.
    memo.ParamByName("MEMO_ID").SetValue(mode_ == mdEdit ? memos_.fdsMemos().FieldByName("MEMO_ID").Value()
                                                         : TVxFBValue::FromInt(-1));
    events.SetTransaction(&memo_.ibtMemo());
    events.Open();
    loading_ = false;
}

void TPdgEditMemo::NewMemo(TVxFBDataSet& memo)
{
    // SetSubscriber must have been called before a memo is added: the record is used here without
    // a null test, although Prepare tolerates its absence.
    TVxFBDataSet& s = *subscriber_;
    memo.Append();
    memo.FieldByName("ADDRESS_ID").SetValue(s.FieldByName("ADDRESS_ID").Value());
    memo.FieldByName("RECORD_PART").SetAsInteger(0);
    const bool npActive = s.FieldByName("NP_STATUS_ID").AsInteger() == 1;
    const bool shopperActive = s.FieldByName("SHOPPER_STATUS_ID").AsInteger() == 1;
    // Type 3 is the fallback and type 1 needs a manager or a delivered-by id of 2. An active
    // newspaper decides before the shopper: with newspaper delivered-by 1 and shopper delivered-by
    // 2 the type is still 3, and both type and date are locked.
    int type = 3;
    if (manager_) {
        type = 1;
    } else if (npActive) {
        if (s.FieldByName("NP_DELIVERED_BY_ID").AsInteger() == 2) {
            type = 1;
        } else {
            cmbType_->setEnabled(false);
            dtpDate_->setEnabled(false);
        }
    } else if (shopperActive && s.FieldByName("SHOPPER_DELIVERED_BY_ID").AsInteger() == 2) {
        type = 1;
    } else {
        // Here only the type is locked. EnableControls closes the date for type 3 only while the
        // type combo is enabled, so the date stays open.
        cmbType_->setEnabled(false);
    }
    memo.FieldByName("MEMO_TYPE").SetAsInteger(type);
    const TDateTime last = LastCloseDate();
    // A type 1 memo starts on the first day DateRule accepts: with a last close on the 5th it is
    // dated the 6th. Other types, or a missing close date, take the working date.
    memo.FieldByName("MEMO_DATE").SetAsDate(type == 1 && last != 0 ? last + 1 : WorkingNow());
    routeType_ = "0";
    int route = 0;
    if (!manager_) {
        // Subscribers who are not managers cannot choose a route. It is preset from the carrier of
        // the active newspaper, else of the active shopper, else it stays 0.
        routeType_ = "H";
        if (npActive) route = s.FieldByName("NP_CARRIER_ID").AsInteger();
        else if (shopperActive) route = s.FieldByName("SHOPPER_CARRIER_ID").AsInteger();
    }
    memo.FieldByName("DELIVERY_ROUTE").SetAsInteger(route);
    VxDataSetChanged(memo);
}

void TPdgEditMemo::FormShow()
{
    Prepare();
    TVxFBDataSet& memo = memo_.fdsMemo();
    if (mode_ == mdAdd) {
        NewMemo(memo);
    } else if (mode_ == mdEdit) {
        setWindowTitle("Edit Memo");
        const TDateTime last = LastCloseDate();
        if (!memo.IsEmpty() && memo.FieldByName("MEMO_DATE").AsDateTime() <= last) {
            setWindowTitle("View Memo");
            viewOnly_ = true;
            dtpDate_->setEnabled(false);
            SetReadOnly(true);
        }
        // The route type is not stored with the memo, so it is derived from the route: any route
        // other than 0 reads as "H", and 0 as "0".
        const int route = memo.FieldByName("DELIVERY_ROUTE").AsInteger();
        routeType_ = route != 0 ? "H" : "0";
    } else {
        // Reached when the mode is neither add nor edit. Prepare has already opened the controller
        // by then, so FinishRun is still needed.
        vxui::MessageDlg("Unknown memo operation.", vxui::MsgDlgType::mtError, vxui::mbOK, this);
        return;
    }
    // The controls are filled first because EnableControls reads the chosen route back from the
    // combo.
    ShowMemo();
    EnableControls();
}

void TPdgEditMemo::ShowMemo()
{
    // While this is set, cmbRouteTypeChange does not reset the record's route to 0, so merely
    // showing a memo does not change it.
    loading_ = true;
    TVxFBDataSet& memo = memo_.fdsMemo();
    SelectData(cmbType_, QString::number(memo.FieldByName("MEMO_TYPE").AsInteger()));
    for (int i = 0; i < 3; ++i)
        edLines_[i]->setText(vxui::ToQt(memo.FieldByName("LINE" + std::to_string(i + 1)).AsString()));
    const int route = memo.FieldByName("DELIVERY_ROUTE").AsInteger();
    // cmbRouteTypeChange returns early when the type is unchanged. Clearing routeType_ makes it
    // refill the route combo, and the copy keeps the wanted type through the clearing.
    const std::string type = routeType_;
    routeType_.clear();
    cmbRouteTypeChange(type);
    SelectRoute(route);
    // A memo without a date leaves the picker at its former value; EnableControls keeps OK off for
    // it, as it tests the record and not the picker.
    if (!memo.FieldByName("MEMO_DATE").IsNull()) dtpDate_->setDate(DateTimeToQDate(memo.FieldByName("MEMO_DATE").AsDateTime()));
    loading_ = false;
}

void TPdgEditMemo::SelectRoute(int routeId)
{
    SelectData(cmbRoute_, QString::number(routeId));
}

// ---------------------------------------------------------------- choices

void TPdgEditMemo::cmbRouteTypeChange(const std::string& key)
{
    // Picking the type that is already selected must not refill the route combo, which would drop
    // and reselect the route.
    if (key == routeType_ && cmbRouteType_->currentIndex() >= 0) return;
    routeType_ = key;
    SelectData(cmbRouteType_, vxui::ToQt(key));
    cmbRoute_->clear();
    if (key != "H") {
        cmbRoute_->setEnabled(false);
        TVxFBDataSet& memo = memo_.fdsMemo();
        // When the user moves away from "H", the route in the record is reset to 0 so that it
        // agrees with the emptied combo. An unset route stays null.
        if (!loading_ && memo.Active() && !memo.FieldByName("DELIVERY_ROUTE").IsNull()) {
            SetDataSetField(memo, "DELIVERY_ROUTE", TVxFBValue::FromInt(0));
            VxDataSetChanged(memo);
        }
        EnableControls();
        return;
    }
    // The route type combo is enabled for managers only, so other subscribers see their route but
    // cannot change it.
    cmbRoute_->setEnabled(cmbRouteType_->isEnabled() && !viewOnly_);
    for (const auto& [id, name] : memo_.DeliveryRoutes()) cmbRoute_->addItem(vxui::ToQt(name), id);
    // Qt selects the first item added to an empty combo. Without this a route nobody chose would
    // count as chosen in Route.
    cmbRoute_->setCurrentIndex(-1);
    TVxFBDataSet& memo = memo_.fdsMemo();
    if (memo.Active() && !memo.IsEmpty() && !memo.FieldByName("DELIVERY_ROUTE").IsNull())
        SelectRoute(memo.FieldByName("DELIVERY_ROUTE").AsInteger());
    EnableControls();
}

void TPdgEditMemo::cmbRouteChange(int routeId)
{
    if (viewOnly_) return;
    SelectRoute(routeId);
    TVxFBDataSet& memo = memo_.fdsMemo();
    SetDataSetField(memo, "DELIVERY_ROUTE", TVxFBValue::FromInt(routeId));
    VxDataSetChanged(memo);
}

void TPdgEditMemo::cmbTypeChange(int memoType)
{
    // The handler can be called without the screen, so it checks for itself that the type may
    // change; a disabled combo means NewMemo or SetReadOnly fixed it.
    if (viewOnly_ || !cmbType_->isEnabled()) return;
    SelectData(cmbType_, QString::number(memoType));
    TVxFBDataSet& memo = memo_.fdsMemo();
    SetDataSetField(memo, "MEMO_TYPE", TVxFBValue::FromInt(memoType));
    VxDataSetChanged(memo);
    if (memoType == 3) dtpDate_->setEnabled(false);
}

void TPdgEditMemo::SetLine(int line, const std::string& text)
{
    // The line must be 1 to 3; it is not checked before it indexes edLines_.
    if (viewOnly_) return;
    edLines_[line - 1]->setText(vxui::ToQt(text));
    TVxFBDataSet& memo = memo_.fdsMemo();
    // A blank line is stored as null, which GeneralReason skips when it joins the lines. Other
    // text is stored as typed, with its outer spaces.
    SetDataSetField(memo, "LINE" + std::to_string(line),
                    Trim(text).empty() ? TVxFBValue::Null() : TVxFBValue::FromString(text));
    VxDataSetChanged(memo);
}

void TPdgEditMemo::SetPickedDate(TDateTime date)
{
    dtpDate_->setDate(DateTimeToQDate(date));
    // setDate does not emit editingFinished, so the rule has to be run by hand.
    DateRule();
}

// ---------------------------------------------------------------- rules

bool TPdgEditMemo::DateRule()
{
    TVxFBDataSet& memo = memo_.fdsMemo();
    // A locked picker means the user had no choice of date, so nothing is checked and nothing is
    // written.
    if (!memo.Active() || !dtpDate_->isEnabled()) return true;
    const int type = memo.FieldByName("MEMO_TYPE").AsInteger();
    const TDateTime last = LastCloseDate();
    // The close date itself is refused: with a last close on 03/05/2024, 03/05 brings the warning
    // and 03/06 passes. Types other than 1 and 2 take any date.
    if ((type == 1 || type == 2) && PickedDate() <= last) {
        vxui::MessageDlg(std::string("A new ") + (type == 1 ? "bundle" : "route") + " memo date must be later " +
                             "than the last close issue date (" + FormatDateTimeUS("mm/dd/yyyy", last) + ").",
                         vxui::MsgDlgType::mtWarning, vxui::mbCancel, this);
        // The picker goes back to the date in the record, so the refused date is neither shown nor
        // stored.
        loading_ = true;
        if (!memo.FieldByName("MEMO_DATE").IsNull())
            dtpDate_->setDate(DateTimeToQDate(memo.FieldByName("MEMO_DATE").AsDateTime()));
        loading_ = false;
        return false;
    }
    // Written only when the date differs, so leaving the field without a change does not mark the
    // memo as modified.
    if (memo.FieldByName("MEMO_DATE").IsNull() || memo.FieldByName("MEMO_DATE").AsDateTime() != PickedDate()) {
        SetDataSetField(memo, "MEMO_DATE", TVxFBValue::FromDate(PickedDate()));
        VxDataSetChanged(memo);
    }
    return true;
}

void TPdgEditMemo::EnableControls()
{
    TVxFBDataSet& memo = memo_.fdsMemo();
    const bool open = memo.Active() && !memo.IsEmpty();
    bool ok = open && !memo.FieldByName("MEMO_DATE").IsNull();
    // A manager's memo with a route type other than "0" needs a chosen route before it can be
    // saved. For other subscribers the route does not hold back OK.
    if (ok && manager_ && routeType_ != "0") ok = Route() != 0;
    actOK_->setEnabled(ok);
    // Apply also needs pending changes, while OK stays usable on an unchanged memo and then just
    // closes the dialog.
    actApply_->setEnabled(events.Modified() && ok);
    if (open && memo.FieldByName("MEMO_TYPE").AsInteger() == 3 && cmbType_->isEnabled()) dtpDate_->setEnabled(false);
}

// ---------------------------------------------------------------- saving

void TPdgEditMemo::actApplyExecute()
{
    if (!DateRule()) return;
    TVxFBDataSet& memo = memo_.fdsMemo();
    // Taken as a copy before the datasets are closed, because both the list and the memo are found
    // again by it below.
    const TVxFBValue id = memo.FieldByName("MEMO_ID").Value();
    // An unchanged record is still in browse state and must be put in edit before the route can be
    // assigned.
    if (memo.State() == TVxDataSetState::dsBrowse) memo.Edit();
    memo.FieldByName("DELIVERY_ROUTE").SetAsInteger(Route());
    memo.Post();
    VxDataSetChanged(memo);
    // When saving fails, the list is not reread and the memo not reopened, so the dialog stays as
    // it is for another try.
    if (!events.Apply()) {
        EnableControls();
        return;
    }
    TVxFBDataSet& list = memos_.fdsMemos();
    if (list.Active()) {
        // The list is reopened to pick up the saved memo, and Locate puts its cursor back on that
        // memo.
        list.Close();
        list.Open();
        list.Locate("MEMO_ID", id);
        VxDataSetChanged(list);
    }
    memo.Close();
    // A newly added memo was opened with the id -1; reopening under its own id lets the user go on
    // editing the row just saved.
    memo.ParamByName("MEMO_ID").SetValue(id);
    memo.Open();
    VxDataSetChanged(memo);
    EnableControls();
}

void TPdgEditMemo::actOKExecute()
{
    if (!actOK_->isEnabled()) return;
    if (events.Modified()) actApplyExecute();
    // Asked again because actApplyExecute reports nothing: after a refused date or a failed save
    // the changes are still pending, and the dialog must stay open.
    if (!events.Modified()) done(vxui::mrOk);
}

void TPdgEditMemo::actCancelExecute()
{
    // The changes are dropped before the dialog ends, so that FinishRun in RunModal has none left
    // to ask about.
    events.Cancel();
    done(vxui::mrCancel);
}

void TPdgEditMemo::reject()
{
    // Qt calls reject for the Esc key; sent this way it drops the changes just as the Cancel
    // button does.
    actCancelExecute();
}

void TPdgEditMemo::closeEvent(QCloseEvent* event)
{
    try {
        // Closing the window asks about unsaved changes first. EAbort means the user chose to
        // stay, so the event is ignored and the dialog remains open.
        if (events.IsOpen()) events.CloseQuery();
    } catch (const EAbort&) {
        event->ignore();
        return;
    }
    TPVxDialog::closeEvent(event);
}
