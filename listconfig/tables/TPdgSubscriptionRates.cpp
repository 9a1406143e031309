/*
 * Lists the subscription rates of one type, or the promotional rates, and handles adding, editing
 * and removing them. PromoRates, RateTypeID and ConfigValue must be set before the first
 * activation, because FormActivate then chooses the dataset, transaction and permissions once.
 * Removing a subscription rate takes two stages: actRemoveExecute deletes the row and notes it in
 * removed_, and the holders are moved by the BeforeCommit handler when the user applies. The notes
 * are cleared only after an apply that leaves nothing modified.
 */
#include "listconfig/tables/TPdgSubscriptionRates.h"

#include "foundation/data/TVxDataSource.h"
#include "foundation/system/EAbort.h"
#include "foundation/system/VxUserData.h"
#include "listconfig/editors/ListEditorShape.h"
#include "listconfig/tables/TPdgConfigureRate.h"
#include "listconfig/tables/TPdgRemoveRate.h"
#include "listconfig/tables/TPdmRates.h"
#include "platform/fb/EVxFBError.h"
#include "platform/ui/MessageBox.h"
#include "subscribers/record/TVxSubscriberRowWrite.h"

#include <QPushButton>
#include <QTableWidget>

namespace {

// The two arrays run in step: index 3 is "Wednesday" in the configuration key and DAY_WED in the
// row. A change of order in one must be made in the other.
constexpr const char* kDayKeys[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr const char* kDayColumns[] = {"DAY_SUN", "DAY_MON", "DAY_TUE", "DAY_WED", "DAY_THU", "DAY_FRI", "DAY_SAT"};

}  // namespace

TPdgSubscriptionRates::TPdgSubscriptionRates(TPdmRates& data, QWidget* parent)
    : TPdgListEditor("Rates", parent), data_(data)
{
    setObjectName("PdgSubscriptionRates");
    // This can fire before FormActivate has chosen a dataset, which is why EnableDisableControls
    // tests Rows for null.
    RowChanged = [this] { EnableDisableControls(); };
    Grid()->setObjectName("dbgRates");
    KeyField = "RATE_ID";
    Columns = {{"RATE_ID", "ID"},   {"RATE_NAME", "Name"}, {"TERM_1", "Term 1"},
               {"TERM_2", "Term 2"}, {"TERM_3", "Term 3"}, {"TERM_4", "Term 4"}};
    CellText = [this](TPdgListEditor&, const TListColumn& column) -> std::string {
        // Term columns are composed by the data module from the term number, the last character of
        // the name: "TERM_3" gives 3. This works for single digits only.
        if (column.field.rfind("TERM_", 0) == 0) return data_.TermComposite(*Rows, column.field.back() - '0');
        auto value = Rows->FieldByName(column.field);
        return value.IsNull() ? std::string() : value.AsString();
    };
    Button("actAdd")->setText("&Add");
    Button("actEdit")->setText("&Edit");
    Button("actApply")->setText("&Apply");
    QObject::connect(Grid(), &QTableWidget::cellDoubleClicked, this, [this] { actEditExecute(); });
    ShowConfigureRate = [](TPdgConfigureRate& d) { return d.exec() == QDialog::Accepted; };
    ShowRemoveRate = [](TPdgRemoveRate& d) { return d.exec() == QDialog::Accepted; };
}

// A setting that is empty or null counts as false, so a permission has to be granted explicitly.
bool TPdgSubscriptionRates::ConfigBool(const std::string& key)
{
    const TVxVariant value = ConfigValue(key);
    return !(value.IsEmpty() || value.IsNull()) && value.AsBoolean();
}

void TPdgSubscriptionRates::FormActivate()
{
    TPdgListEditor::FormActivate();
    // The base runs on every activation, but the setup below runs once; repeating it would reopen
    // the data and reset the permissions.
    if (activated_) return;
    activated_ = true;
    mayAdd_ = mayEdit_ = mayRemove_ = false;
    std::string mode;
    if (PromoRates) {
        Rows = &data_.fdsPromoRates;
        SetTransaction(&data_.ibtPromoRates);
        groupCaption_ = "Promotional Rates";
        mode = "Promo";
    } else {
        Rows = &data_.fdsSubscriptionRates;
        SetTransaction(&data_.ibtRates);
        // The type must be set before Events().Open() below runs the query.
        data_.fdsSubscriptionRates.ParamByName("RATE_TYPE_ID").SetAsInteger(RateTypeID);
        groupCaption_ = RateTypeID == 2 ? "Autopay Rates" : "Subscription Rates";
        // A type other than 1 or 2 gets no mode. The permission block is then skipped, so nothing
        // may be added, edited or removed, even in support mode.
        mode = RateTypeID == 1 ? "Regular" : RateTypeID == 2 ? "Autopay" : "";
    }
    Events().OnChange = [this](TVxDataEvents&) { EnableDisableControls(); };
    Events().BeforeCommit = [this](TVxDataEvents&) { MoveRemovedRatesHolders(); };
    Events().AfterApply = [this](TVxDataEvents& events) {
        // If changes are still pending after the apply, the notes are kept for the next attempt.
        if (!events.Modified()) removed_.clear();  // saved
    };
    if (!mode.empty()) {
        const bool support = TPVxUserData().IsSupportMode();
        mayAdd_ = support || ConfigBool("List.Rate.Allow." + mode + ".Add");
        mayEdit_ = support || ConfigBool("List.Rate.Allow." + mode + ".Edit");
        mayRemove_ = support || ConfigBool("List.Rate.Allow." + mode + ".Remove");
    }
    // Without the edit permission the button stays usable but opens the rate read-only.
    Button("actEdit")->setText(mayEdit_ ? "&Edit" : "View");
    Events().Open();
    RefreshGrid();
    Grid()->setFocus();
    EnableDisableControls();
}

// Row 0 of the promotional rates stands for no promotion. It can be neither edited nor removed.
bool TPdgSubscriptionRates::OnNoneRow()
{
    return PromoRates && Rows->Active() && !Rows->IsEmpty() && CurrentKey() == 0;
}

void TPdgSubscriptionRates::EnableDisableControls()
{
    if (!Rows || !Rows->Active()) return;
    ChangeEvent();
    const int count = RowBeingEdited(*Rows) ? 0 : Rows->RecordCount();
    const bool hasRow = !Rows->IsEmpty();
    if (OnNoneRow()) {
        Button("actEdit")->setEnabled(false);
        Button("actRemove")->setEnabled(false);
        Button("actAdd")->setEnabled(count < 100 && mayAdd_);
    } else {
        Button("actEdit")->setEnabled(hasRow);
        Button("actRemove")->setEnabled(hasRow && mayRemove_);
        Button("actAdd")->setEnabled(count < 99 && mayAdd_);
    }
    Button("actOK")->setEnabled(true);
    Button("actApply")->setEnabled(Events().Modified());
}

// Opens the rate dialog on the current row, which actAddExecute has just appended when adding. The
// dialog's result is not looked at; FormClose runs in either case.
void TPdgSubscriptionRates::ShowRate(bool readOnly)
{
    TPdgConfigureRate dialog(data_, this);
    dialog.PromoRates = PromoRates;
    dialog.ReadOnly = readOnly;
    dialog.Autopay = AutopayRates;
    dialog.ConfigValue = ConfigValue;
    // A stored rate is held before its change is posted, as a removed one is.
    if (!PromoRates) dialog.HoldChangedRate = [this](int key) { return Hold(key, kRateNotChanged); };
    ShowConfigureRate(dialog);
    dialog.FormClose();
}

void TPdgSubscriptionRates::actAddExecute()
{
    if (!Button("actAdd")->isEnabled()) return;
    // Each rate type owns a block of 99 ids: type 1 gives 1 to 99, type 2 gives 101 to 199.
    // Promotional rates use 1 to 99, which leaves 0 for the "NONE" row.
    const int first = PromoRates ? 1 : RateTypeID * 100 - 99;
    const int key = FirstFreeNumber(ColumnNumbers(*Rows, "RATE_ID"), first, first + 98);
    if (key == 0) {
        vxui::MessageDlg("You are not allowed to have more than 99 " + groupCaption_ + ".", vxui::MsgDlgType::mtWarning,
                         vxui::mbOK, this);
        return;
    }
    if (PromoRates && Rows->IsEmpty()) {
        // The first promotional rate brings the "no promotion" row 0 with it.
        Rows->Append();
        VxDataSetChanged(*Rows);
        Rows->FieldByName("RATE_ID").SetAsInteger(0);
        Rows->FieldByName("RATE_NAME").SetAsString("NONE");
        Rows->Post();
    }
    // Remembers where the user was, with 0 for an empty list, as a place to return to if the new
    // rate is not kept.
    const int before = Rows->IsEmpty() ? 0 : CurrentKey();
    Rows->Append();
    VxDataSetChanged(*Rows);
    Rows->FieldByName("RATE_ID").SetAsInteger(key);
    // A new rate starts with the days on which the newspaper is scheduled; a day without a setting
    // becomes "F".
    for (int day = 0; day < 7; ++day)
        Rows->FieldByName(kDayColumns[day])
            .SetAsString(ConfigBool(std::string("List.Newspaper.Schedule.Days.") + kDayKeys[day]) ? "T" : "F");
    if (!PromoRates) Rows->FieldByName("RATE_TYPE_ID").SetAsInteger(RateTypeID);
    ShowRate(false);
    RefreshGrid();
    // The new key is not found when the dialog was cancelled, and the selection then goes back to
    // the earlier row.
    if (!Locate(key) && before > 0) Locate(before);
    EnableDisableControls();
}

void TPdgSubscriptionRates::actEditExecute()
{
    if (!Button("actEdit")->isEnabled() || Rows->IsEmpty()) return;
    const int key = CurrentKey();
    ShowRate(!mayEdit_);
    RefreshGrid();
    Locate(key);
    EnableDisableControls();
}

void TPdgSubscriptionRates::actRemoveExecute()
{
    if (!Button("actRemove")->isEnabled() || Rows->IsEmpty()) return;
    const int key = CurrentKey();
    auto name = Rows->FieldByName("RATE_NAME");
    // The name is copied now because the messages and removed_ need it after the row is gone.
    const std::string rateName = name.IsNull() ? std::string() : name.AsString();
    auto ask = [this](const std::string& text) {
        return vxui::MessageDlg(text, vxui::MsgDlgType::mtWarning, vxui::mbYes | vxui::mbNo, this) == vxui::mrYes;
    };
    if (PromoRates) {
        if (ask("Are you sure you want to remove promo rate " + rateName + "?")) Rows->Delete();
    } else {
        const int holders = data_.CountHolders(key, false);
        if (holders == 0) {
            // The rate is held only after the user says Yes, and deleted only if the hold
            // succeeds.
            if (ask("Are you sure you want to remove rate " + rateName + "?\r\n\r\nThis rate is not assigned to anybody.") &&
                Hold(key, kRateNotRemoved)) {
                Rows->Delete();
                // No replacement is recorded because nobody holds the rate, but it is still noted,
                // so the step before the commit covers it too.
                removed_[key] = {rateName, std::nullopt};
            }
        } else {
            TVxFBDataSet& others = data_.fdsOtherRates;
            // Closed first, so that the new parameters take effect when the set is opened for the
            // dialog.
            if (others.Active()) others.Close();
            others.ParamByName("RATE_TYPE_ID").SetAsInteger(RateTypeID);
            others.ParamByName("RATE_ID").SetAsInteger(key);
            others.Open();
            TPdgRemoveRate dialog(data_, this);
            dialog.RateId = key;
            dialog.RateName = rateName;
            dialog.Holders = holders;
            dialog.ActiveHolders = data_.CountHolders(key, true);
            ShowRemoveRate(dialog);
            others.Close();
            if (dialog.Choice == TRemoveRateChoice::rrcReplace && Hold(key, kRateNotRemoved)) {
                // The holders move with the rate's removal, in the apply's
                // commit (MoveRemovedRatesHolders).
                Locate(key);
                Rows->Delete();
                removed_[key] = {rateName, dialog.ReplacementRateId};
            } else if (dialog.Choice == TRemoveRateChoice::rrcEdit) {
                // The user chose to change the rate instead of removing it. actEditExecute
                // refreshes the grid and buttons itself, hence the early return.
                Locate(key);
                actEditExecute();
                return;
            }
        }
    }
    RefreshGrid();
    EnableDisableControls();
}

// Returns false after telling the user that the rate is busy or already removed, and the caller
// must then leave the row alone. Other errors pass through.
bool TPdgSubscriptionRates::Hold(int key, const std::string& outcome)
{
    try {
        data_.HoldRate(key, outcome);
        return true;
    } catch (const EVxFBRowBusy& busy) {
        vxui::MessageDlg(busy.what(), vxui::MsgDlgType::mtWarning, vxui::mbOK, this);
    } catch (const ERateRemoved& removed) {
        vxui::MessageDlg(removed.what(), vxui::MsgDlgType::mtWarning, vxui::mbOK, this);
    }
    return false;
}

void TPdgSubscriptionRates::MoveRemovedRatesHolders()
{
    // Promotional rates are never noted in removed_, so there is nothing to move for them.
    if (PromoRates || removed_.empty()) return;
    try {
        data_.MoveHoldersOfRemovedRates(removed_);
    } catch (const ERateRemoved& removed) {
        vxui::MessageDlg(removed.what(), vxui::MsgDlgType::mtWarning, vxui::mbOK, this);
        // The user has already seen the reason, so the quiet EAbort only breaks off the apply.
        // removed_ is left as it is, and a later apply can try the move again.
        throw EAbort();
    } catch (const EVxFBRowBusy& busy) {
        vxui::MessageDlg(busy.what(), vxui::MsgDlgType::mtWarning, vxui::mbOK, this);
        throw EAbort();
    } catch (const ERateHeld& held) {
        vxui::MessageDlg(held.what(), vxui::MsgDlgType::mtWarning, vxui::mbOK, this);
        throw EAbort();
    }
}
