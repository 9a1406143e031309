/*
 * Lets the user correct one closed issue of a carrier in edits bound to the fdsLastClosed row.
 * Prepare fills the issue list, and LoadSelectedIssue moves the row to the chosen date and has
 * Remember store its values as the baseline. Leaving a recalculating edit calls Recalculate, which
 * compares the edits with that baseline, writes the row and passes the differences to Adjust for
 * the audit counters. The baseline must be renewed after each such pass, or the next one would
 * move the counters by the same difference again. Zone and Category have to be assigned before the
 * first recalculation, since an empty std::function throws when called.
 */
#include "listconfig/carriers/TPfrCarrierIssue.h"

#include "foundation/data/TVxDataSource.h"
#include "foundation/data/VxFBDataSource.h"
#include "foundation/forms/VxFormHelpers.h"
#include "foundation/text/VxStrUtil.h"
#include "listconfig/carriers/AuditCounters.h"
#include "listconfig/carriers/CarrierRules.h"
#include "listconfig/carriers/TPdmEditCarrier.h"
#include "platform/fb/TVxFBValue.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"
#include "session/list/TPdmList.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include <cstdlib>

void TIssueEdit::ExitControl()
{
    // The base class finishes its own exit handling first, so OnExit works on the edit as that
    // leaves it.
    TPVxDBTextEdit::ExitControl();
    if (OnExit) OnExit();
}

TPfrCarrierIssue::TPfrCarrierIssue(TPdmEditCarrier& data, QWidget* parent)
    : QFrame(parent), data_(data), rows_(data.fdsLastClosed),
      source_(std::make_unique<TVxFBDataSource>(data.fdsLastClosed))
{
    grid_ = new QGridLayout(this);
    grid_->addWidget(new QLabel("Close Issue:", this), 0, 0);
    dblkCloseIssue_ = new QComboBox(this);
    dblkCloseIssue_->setObjectName("dblkCloseIssue");
    grid_->addWidget(dblkCloseIssue_, 0, 1);
    // Qt emits activated only for a choice made by the user, so code that sets the index itself
    // must call LoadSelectedIssue too.
    QObject::connect(dblkCloseIssue_, &QComboBox::activated, this, [this] { LoadSelectedIssue(); });
}

TPfrCarrierIssue::~TPfrCarrierIssue()
{
    // The edits are child widgets and outlive source_: members are destroyed before the QFrame
    // base deletes its children. Detaching them here keeps them from holding a pointer to a source
    // that is gone.
    for (auto& [field, edit] : edits_) edit->SetDataSource(nullptr);
}

TIssueEdit* TPfrCarrierIssue::AddEdit(const char* label, const char* field, bool money, bool recalculates,
                                      bool readOnly)
{
    auto* edit = new TIssueEdit(this);
    edit->setObjectName(QString("te") + field);
    if (money) {
        edit->SetTextType({TVxTextType::Numeric});
        edit->MaxDecimalPlaces = 4;
        edit->setMaxLength(18);
    } else {
        edit->SetTextType({TVxTextType::Digit});
        // Five digits limit a count to 99999, which keeps the atoi in CountOf well inside the
        // range of int.
        edit->setMaxLength(5);
    }
    edit->SetReadOnly(readOnly);
    if (readOnly) edit->setFocusPolicy(Qt::NoFocus);
    edit->SetDataField(field);
    edit->SetDataSource(source_.get());
    if (recalculates) edit->OnExit = [this] { Recalculate(false); };
    const int row = grid_->rowCount();
    grid_->addWidget(new QLabel(label, this), row, 0);
    grid_->addWidget(edit, row, 1);
    edits_[field] = edit;
    return edit;
}

TIssueEdit* TPfrCarrierIssue::Edit(const std::string& field) const
{
    // CountOf and MoneyOf use the result without a null test, so they may only be given fields
    // that the page has passed to AddEdit.
    auto found = edits_.find(field);
    return found == edits_.end() ? nullptr : found->second;
}

TDateTime TPfrCarrierIssue::SelectedIssue() const
{
    return dblkCloseIssue_->currentIndex() < 0 ? 0 : dblkCloseIssue_->currentData().toDouble();
}

void TPfrCarrierIssue::SelectIssue(TDateTime date)
{
    // A date that is not in the list gives index -1, which clears the choice; LoadSelectedIssue
    // then returns at once and the row stays where it was.
    dblkCloseIssue_->setCurrentIndex(dblkCloseIssue_->findData(date));
    LoadSelectedIssue();
}

void TPfrCarrierIssue::Prepare()
{
    dblkCloseIssue_->clear();
    if (!rows_.Active()) rows_.Open();
    if (!data_.fdsStats.Active()) data_.fdsStats.Open();
    // The list is filled from fdsStats, so walking it leaves the position of the edited rows
    // alone. Rows without a date are left out because the date is what LoadSelectedIssue searches
    // by.
    for (data_.fdsStats.First(); !data_.fdsStats.Eof(); data_.fdsStats.Next()) {
        auto date = data_.fdsStats.FieldByName(data_.Kind().statsDate);
        if (!date.IsNull())
            dblkCloseIssue_->addItem(vxui::ToQt(DateToStrUS(date.AsDateTime())), date.AsDateTime());
    }
    rows_.First();
    VxDataSetChanged(rows_);
    source_->DataSetChanged();
    const bool any = !rows_.IsEmpty() && !rows_.FieldByName(data_.Kind().statsDate).IsNull();
    EnableControlTree(this, any);
    if (!any) return;
    dblkCloseIssue_->setCurrentIndex(0);
    LoadSelectedIssue();
}

void TPfrCarrierIssue::LoadSelectedIssue()
{
    if (!rows_.Active() || dblkCloseIssue_->currentIndex() < 0) return;
    // A row still being edited is posted before Locate moves away from it. Remember has to come
    // last, as it reads its baseline from the row that is current by then.
    if (rows_.State() != TVxDataSetState::dsBrowse) rows_.Post();
    rows_.Locate(data_.Kind().statsDate, TVxFBValue::FromDate(SelectedIssue()));
    VxDataSetChanged(rows_);
    source_->DataSetChanged();
    Remember();
}

int TPfrCarrierIssue::CountOf(const char* field, bool& empty) const
{
    const std::string text = Trim(Edit(field)->GetText());
    if (text.empty()) {
        // The flag is only ever set, not cleared, so one variable can collect the answer over
        // several edits. The rack and dealer pages pass their force flag here: clearing an edit
        // whose count was already 0 changes no number, yet still forces a rewrite that puts the 0
        // back.
        empty = true;
        return 0;
    }
    return std::atoi(text.c_str());
}

Currency TPfrCarrierIssue::MoneyOf(const char* field, bool& empty) const
{
    const std::string text = Trim(Edit(field)->GetText());
    if (text.empty()) {
        empty = true;
        return {};
    }
    return Currency::FromStringDef(text, Currency());
}

int TPfrCarrierIssue::RowCount(const char* field) const
{
    return FieldValueOrDefault(rows_.FieldByName(field), TVxFBValue::FromInt(0)).AsInteger();
}

Currency TPfrCarrierIssue::RowMoney(const char* field) const
{
    return FieldValueOrDefault(rows_.FieldByName(field), TVxFBValue::FromInt(0)).AsCurrency();
}

void TPfrCarrierIssue::EditRow()
{
    if (rows_.State() == TVxDataSetState::dsBrowse) rows_.Edit();
    VxDataSetChanged(rows_);
}

void TPfrCarrierIssue::PostRow()
{
    rows_.Post();
    VxDataSetChanged(rows_);
    source_->DataSetChanged();
}

void TPfrCarrierIssue::Adjust(int zone, int category, int delta, const char* missing)
{
    // The counter is found by the date chosen in the list, not by the current row, so the dataset
    // may have moved meanwhile. When no counter is found the user is warned, but the row's
    // correction stays.
    if (!AdjustAuditCounter(data_.Database(), data_.ibtEdit, SelectedIssue(), zone, category, delta))
        vxui::MessageDlg(missing, vxui::MsgDlgType::mtWarning, vxui::mbOK, this);
}

// ---------------------------------------------------------------- racks

namespace {

const char* const kDrawMissing = "Could not find an Audit Stats counter for the NP Draw value.";
const char* const kReturnsMissing = "Could not find an Audit Stats counter for the Returns value.";
const char* const kReturnsBackMissing = "Could not find an Audit Stats counter for the NP Draw value Returns adjustment.";

}  // namespace

TPfrRackIssue::TPfrRackIssue(TPdmEditCarrier& data, QWidget* parent) : TPfrCarrierIssue(data, parent)
{
    setObjectName("frRackIssue1");
    AddEdit("Newspaper Draw:", "NP_DRAW", false, true)->DefaultValue = "0";
    AddEdit("Returns:", "NP_RETURNS", false, true)->DefaultValue = "0";
    AddEdit("Unit Cost:", "NP_UNIT_COST", true, true)->DefaultValue = "0.00";
    AddEdit("Total Charge:", "NP_CHARGE", true, false, true);
    AddEdit("Payment:", "NP_PAYMENT", true, true)->DefaultValue = "0.00";
    AddEdit("Shortfall:", "NP_SHORTFALL", true, false, true);
    AddEdit("Pilferage:", "NP_PILFERAGE", false, false, true);
    for (const char* field : {"NP_DRAW", "NP_RETURNS", "NP_UNIT_COST", "NP_PAYMENT"}) Edit(field)->SetRequired(true);
    auto* calculate = new QPushButton("Calculate", this);
    calculate->setObjectName("btnCalculate");
    calculate->setAutoDefault(false);
    grid_->addWidget(calculate, grid_->rowCount(), 1);
    QObject::connect(calculate, &QPushButton::clicked, this, [this] { Recalculate(true); });
}

void TPfrRackIssue::Remember()
{
    draw_ = RowCount("NP_DRAW");
    returns_ = RowCount("NP_RETURNS");
    payment_ = RowMoney("NP_PAYMENT");
    unitCost_ = RowMoney("NP_UNIT_COST");
}

void TPfrRackIssue::Recalculate(bool force)
{
    if (!rows_.Active() || rows_.IsEmpty()) return;
    // The edits are read before EditRow, because announcing a changed dataset can show the row's
    // old values in them again.
    const int draw = CountOf("NP_DRAW", force), returns = CountOf("NP_RETURNS", force);
    const Currency payment = MoneyOf("NP_PAYMENT", force), unitCost = MoneyOf("NP_UNIT_COST", force);
    // Leaving an edit unchanged ends here. The Calculate button passes force and so rewrites the
    // row even then, but the counters still move only by real differences.
    if (!force && draw == draw_ && returns == returns_ && payment == payment_ && unitCost == unitCost_) return;
    const TRackIssueMoney money = RackIssueMoney(draw, returns, unitCost, payment);
    EditRow();
    rows_.FieldByName("NP_DRAW").SetAsInteger(draw);
    rows_.FieldByName("NP_RETURNS").SetAsInteger(returns);
    rows_.FieldByName("NP_UNIT_COST").SetAsCurrency(unitCost);
    rows_.FieldByName("NP_PAYMENT").SetAsCurrency(payment);
    rows_.FieldByName("NP_CHARGE").SetAsCurrency(money.charge);
    rows_.FieldByName("NP_SHORTFALL").SetAsCurrency(money.shortfall);
    rows_.FieldByName("NP_PILFERAGE").SetAsInt64(money.pilferage);
    PostRow();
    const int zone = Zone(), category = Category();
    if (draw != draw_) Adjust(zone, category, draw - draw_, kDrawMissing);
    if (returns != returns_) {
        const int returnsCategory = AuditOtherCategory(data_.Database(), data_.ibtEdit, 1);
        // Returned copies move from the carrier's category to the returns category. With draw 100
        // to 110 and returns 10 to 15, the carrier's category gets +10 and -5, a net 5 like draw
        // less returns (90 to 95), and the returns category gets +5. If both are the same category
        // the two moves would cancel out, so they are skipped.
        if (returnsCategory != category) {
            Adjust(zone, returnsCategory, returns - returns_, kReturnsMissing);
            Adjust(zone, category, returns_ - returns, kReturnsBackMissing);
        }
    }
    // The new values become the baseline, so leaving the next edit does not count these
    // differences twice.
    draw_ = draw;
    returns_ = returns;
    payment_ = payment;
    unitCost_ = unitCost;
}

// ---------------------------------------------------------------- dealers

TPfrAgentIssue::TPfrAgentIssue(TPdmEditCarrier& data, bool shopperEnabled, int decimalPlaces, QWidget* parent)
    : TPfrCarrierIssue(data, parent)
{
    setObjectName("frAgentIssue1");
    const int decimals = DealerMoneyDecimals(decimalPlaces);
    AddEdit("Newspaper Draw:", "NP_DRAW", false, true)->DefaultValue = "0";
    AddEdit("Returns:", "NP_RETURNS", false, true)->DefaultValue = "0";
    AddEdit("Unit Cost:", "UNIT_COST", true, true)->DefaultValue = "0.00";
    AddEdit("Total Charge:", "TOTAL_CHARGE", true, false, true);
    AddEdit("Payment:", "PAYMENT", true, true)->DefaultValue = "0.00";
    AddEdit("Balance:", "BALANCE", true, false, true);
    TIssueEdit* shopper = AddEdit("Shopper Draw:", "SHOPPER_DRAW", false, true);
    shopper->DefaultValue = "0";
    shopper->setEnabled(shopperEnabled);
    for (const char* field : {"UNIT_COST", "PAYMENT"}) Edit(field)->MaxDecimalPlaces = decimals;
}

void TPfrAgentIssue::Remember()
{
    balance_ = RowMoney("BALANCE");
    draw_ = RowCount("NP_DRAW");
    payment_ = RowMoney("PAYMENT");
    returns_ = RowCount("NP_RETURNS");
    unitCost_ = RowMoney("UNIT_COST");
    totalCharge_ = RowMoney("TOTAL_CHARGE");
}

void TPfrAgentIssue::Recalculate(bool force)
{
    if (!rows_.Active() || rows_.IsEmpty()) return;
    const int draw = CountOf("NP_DRAW", force), returns = CountOf("NP_RETURNS", force);
    const Currency payment = MoneyOf("PAYMENT", force), unitCost = MoneyOf("UNIT_COST", force);
    // Called only for its effect on force: an empty shopper draw triggers the rewrite, but the
    // count plays no part in the money.
    CountOf("SHOPPER_DRAW", force);
    if (!force && draw == draw_ && returns == returns_ && payment == payment_ && unitCost == unitCost_) return;
    const Currency charge = unitCost * static_cast<std::int64_t>(draw - returns);
    // How far this issue's balance moves, leaving the part brought from older issues untouched.
    // With returns 2, unit cost 0.50 and payment 3.00, a draw of 12 instead of 10 raises the
    // charge from 4.00 to 5.00, so a balance of 7.00 becomes 8.00. Had the payment risen to 4.00
    // as well, the change would be 0.
    const Currency change = charge - totalCharge_ + payment_ - payment;
    EditRow();
    rows_.FieldByName("NP_DRAW").SetAsInteger(draw);
    rows_.FieldByName("NP_RETURNS").SetAsInteger(returns);
    rows_.FieldByName("UNIT_COST").SetAsCurrency(unitCost);
    rows_.FieldByName("PAYMENT").SetAsCurrency(payment);
    rows_.FieldByName("TOTAL_CHARGE").SetAsCurrency(charge);
    rows_.FieldByName("BALANCE").SetAsCurrency(balance_ + change);
    PostRow();
    // Needs the corrected row posted and still current, since the carry starts from its balance.
    // With no change the newer balances still hold and are left alone.
    if (change != Currency()) CarryBalanceForward();
    const int zone = Zone(), category = Category();
    if (draw != draw_) Adjust(zone, category, draw - draw_, kDrawMissing);
    if (returns != returns_) {
        const int returnsCategory = AuditOtherCategory(data_.Database(), data_.ibtEdit, 2);
        if (returnsCategory != category) {
            Adjust(zone, returnsCategory, returns - returns_, kReturnsMissing);
            Adjust(zone, category, returns_ - returns, kReturnsBackMissing);
        }
    }
    // The carry may have left the dataset on a newer issue. Loading the chosen one again returns
    // to it and renews the baseline, which had to keep the old counts until the counters were
    // moved.
    LoadSelectedIssue();
}

// The rows run newest first: each newer issue's balance is the older one's
// plus its own charge less its payment. A row without charge or payment
// counts them as 0.
void TPfrAgentIssue::CarryBalanceForward()
{
    // Each newer balance is worked out afresh from its row, not shifted by the change: a balance
    // of 8.00 here and a newer row with charge 5.00 and payment 4.00 give 9.00 there. A row with a
    // null or zero key ends the walk.
    Currency before = RowMoney("BALANCE");
    for (rows_.Prior(); !rows_.Bof(); rows_.Prior()) {
        auto key = rows_.FieldByName("AGENT_STATS_ID");
        if (key.IsNull() || key.AsInteger() == 0) break;
        before = before + RowMoney("TOTAL_CHARGE") - RowMoney("PAYMENT");
        rows_.Edit();
        rows_.FieldByName("BALANCE").SetAsCurrency(before);
        rows_.Post();
    }
    VxDataSetChanged(rows_);
}

// ---------------------------------------------------------------- home delivery routes

namespace {

// Ties a count field to the pay type that AuditDetailCategory turns into its audit category, and
// to the warning shown when that counter is not found.
struct TRouteCount {
    const char* field;
    int payType;
    const char* missing;
};

// In the order the counters are moved.
const TRouteCount kRouteCounts[] = {
    {"NP_OFFICE_PAY", 1, "Could not find an Audit Stats counter for the NP Office Pay value."},
    {"NP_CARRIER_COLLECT", 2, "Could not find an Audit Stats counter for the Carrier Collect value."},
    {"NP_COMP", 3, "Could not find an Audit Stats counter for the NP Comp value."},
    {"NP_FREE", 4, "Could not find an Audit Stats counter for the NP Free value."},
    {"NP_EXTRAS", 5, "Could not find an Audit Stats counter for the NP Extra value."},
};

}  // namespace

TPfrDeliveryRouteIssue::TPfrDeliveryRouteIssue(TPdmEditCarrier& data, QWidget* parent) : TPfrCarrierIssue(data, parent)
{
    setObjectName("frDeliveryRouteIssue1");
    dblkCloseIssue_->setObjectName("dblkCLoseIssue");
    AddEdit("NP Extras:", "NP_EXTRAS", false, true);
    AddEdit("Carrier Collect:", "NP_CARRIER_COLLECT", false, true);
    AddEdit("NP Comp:", "NP_COMP", false, true);
    // The charge and credit edits are typed in here, not computed, so they start no recalculation;
    // their changes are posted with the row.
    AddEdit("NP Charge:", "NP_CHARGE", true, false);
    AddEdit("NP Office Pay:", "NP_OFFICE_PAY", false, true);
    AddEdit("NP Credit:", "NP_CREDIT", true, false);
    AddEdit("NP Free:", "NP_FREE", false, true);
    AddEdit("Shopper Bulk:", "SHOPPER_BULK", false, true);
    AddEdit("Shopper Credit:", "SHOPPER_CREDIT", true, false);
}

void TPfrDeliveryRouteIssue::Remember()
{
    for (const TRouteCount& count : kRouteCounts) counts_[count.field] = RowCount(count.field);
}

void TPfrDeliveryRouteIssue::Recalculate(bool)
{
    if (!rows_.Active() || rows_.IsEmpty()) return;
    // All read before the row changes: a change shows the row's values in every edit again.
    bool empty = false;
    std::map<std::string, int> now;
    for (const TRouteCount& count : kRouteCounts) now[count.field] = CountOf(count.field, empty);
    const int zone = Zone();
    for (const TRouteCount& count : kRouteCounts) {
        const int value = now[count.field];
        // A cleared edit counts as 0, so clearing a count of 12 moves its counter by -12. Changing
        // 12 to 15 moves it by +3, and an equal count touches neither row nor counter.
        if (value == counts_[count.field]) continue;
        EditRow();
        rows_.FieldByName(count.field).SetAsInteger(value);
        const int category = AuditDetailCategory(data_.Database(), data_.ibtEdit, count.payType);
        Adjust(zone, category, value - counts_[count.field], count.missing);
    }
    // One post covers the changed counts together. It is skipped when the row is not being edited;
    // the reload after it then just renews the baseline in counts_.
    if (rows_.State() != TVxDataSetState::dsBrowse) PostRow();
    LoadSelectedIssue();
}
