// The shopper frame (see TPfrStatusShopper.h).
#include "subscribers/subscription/TPfrStatusShopper.h"

#include "platform/fb/TVxFBDataSet.h"
#include "platform/ui/QtText.h"
#include "session/list/TPdmList.h"
#include "session/list/VxMainConfig.h"
#include "subscribers/record/TPdmEditAddress.h"
#include "subscribers/subscription/VxRecordControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Edits how the shopper is delivered, its route, sequence, status and copies in the subscriber
// row. Load reads the list configuration first, since statusApplies_ decides whether the status
// and copies are shown and written at all. The delivery combo and the never-deliver box are two
// views of one field, SHOPPER_DELIVERED_BY_ID, and each handler brings the other view into line.
// Choosing never delivered also makes the shopper inactive. Handlers write only between Load and
// Unload.
enum { kDelivered = 1, kOnRoute = 2, kNeverDelivered = 3 };
enum { kShopperActive = 1, kShopperInactive = 2 };

}  // namespace

TPfrStatusShopper::TPfrStatusShopper(QWidget* parent) : QFrame(parent)
{
    setObjectName("frStatusShopper");
    auto* layout = new QVBoxLayout(this);
    auto* delivery = new QGroupBox("Delivery", this);
    auto* rows = new QFormLayout(delivery);
    lcbDeliveredBy_ = new QComboBox(this);
    lcbDeliveredBy_->setObjectName("lcbShopperDeliveredBy");
    rows->addRow("Delivered By:", lcbDeliveredBy_);
    cbNeverDeliver_ = new QCheckBox("Never Deliver Shopper", this);
    cbNeverDeliver_->setObjectName("CheckBox1");
    rows->addRow(cbNeverDeliver_);
    lcbRoute_ = new QComboBox(this);
    lcbRoute_->setObjectName("lcbShopperRoute");
    rows->addRow("Home Delivery Rt:", lcbRoute_);
    teSequence_ = new QLineEdit(this);
    teSequence_->setObjectName("teShopperSequence");
    teSequence_->setMaxLength(5);
    rows->addRow("Sequence:", teSequence_);
    layout->addWidget(delivery);
    gbStatus_ = new QGroupBox("Status", this);
    cbActive_ = new QCheckBox("Shopper is Active", gbStatus_);
    cbActive_->setObjectName("cbShopperActive");
    (new QVBoxLayout(gbStatus_))->addWidget(cbActive_);
    layout->addWidget(gbStatus_);
    gbOptions_ = new QGroupBox("Options", this);
    teCopies_ = new QLineEdit(gbOptions_);
    teCopies_->setObjectName("teShopperCopies");
    (new QFormLayout(gbOptions_))->addRow("Copies:", teCopies_);
    layout->addWidget(gbOptions_);
    layout->addStretch();

    QObject::connect(lcbDeliveredBy_, qOverload<int>(&QComboBox::activated), this, [this](int) {
        if (!loaded_) return;
        // The field is assigned before the rule runs, because DeliveredByRule reads the record and
        // not the combo.
        AssignFieldFromCombo(lcbDeliveredBy_, "SHOPPER_DELIVERED_BY_ID");
        lcbShopperDeliveredByClick();
    });
    QObject::connect(lcbRoute_, qOverload<int>(&QComboBox::activated), this, [this](int) {
        if (loaded_) AssignFieldFromCombo(lcbRoute_, "SHOPPER_CARRIER_ID");
    });
    QObject::connect(cbNeverDeliver_, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
    QObject::connect(cbActive_, &QCheckBox::clicked, this, [this](bool on) {
        // Where the list runs no shopper status, the box must not write one.
        if (loaded_ && statusApplies_)
            SetDataSetField(SubscriberRow(), "SHOPPER_STATUS_ID",
                            TVxFBValue::FromInt(on ? kShopperActive : kShopperInactive));
    });
    QObject::connect(teSequence_, &QLineEdit::editingFinished, this, [this] {
        bool ok = false;
        const int sequence = teSequence_->text().toInt(&ok);
        // Text that is not a whole number, including blank, leaves the stored sequence unchanged.
        if (loaded_ && ok) SetDataSetField(SubscriberRow(), "SHOPPER_CARRIER_SEQ", TVxFBValue::FromInt(sequence));
    });
    QObject::connect(teCopies_, &QLineEdit::editingFinished, this, [this] {
        bool ok = false;
        const int copies = teCopies_->text().toInt(&ok);
        if (loaded_ && statusApplies_ && ok) SetDataSetField(SubscriberRow(), "FIRM_COUNT", TVxFBValue::FromInt(copies));
    });
}

void TPfrStatusShopper::Load()
{
    // Set before anything else because the enabled states, the shown values and DeliveredByRule
    // all depend on it.
    statusApplies_ = GetConfigInt("List.Shopper.Type") > 0;
    gbStatus_->setEnabled(statusApplies_);
    // The copies are open here only when the list has no newspaper.
    gbOptions_->setEnabled(GetConfigInt("List.Newspaper.Type") == 0);
    FillLookupCombo(lcbDeliveredBy_, "ibtSHOPPERDeliveredBy", "SHOPPER_DELIVERED_BY_ID", "SHOPPER_DELIVERED_BY");
    ShowFieldInCombo(lcbDeliveredBy_, "SHOPPER_DELIVERED_BY_ID");
    PdmEditAddress->Lookup("fdsDeliveryRoute").Close();
    FillLookupCombo(lcbRoute_, "fdsDeliveryRoute", "DELIVERY_ROUTE_ID", "NAME");
    ShowFieldInCombo(lcbRoute_, "SHOPPER_CARRIER_ID");
    const TVxFBField sequence = SubscriberField("SHOPPER_CARRIER_SEQ");
    // A null sequence is shown as 0 and null copies as 1; these are display defaults, and loading
    // does not write them.
    teSequence_->setText(vxui::ToQt(sequence.IsNull() ? "0" : sequence.AsString()));
    // The test of statusApplies_ keeps the box clear on lists without a shopper status, whatever
    // the column holds.
    cbActive_->setChecked(statusApplies_ && SubscriberField("SHOPPER_STATUS_ID").AsInteger() == kShopperActive);
    const TVxFBField copies = SubscriberField("FIRM_COUNT");
    teCopies_->setText(statusApplies_ ? vxui::ToQt(copies.IsNull() ? "1" : copies.AsString()) : QString());
    // Runs after the fields are shown because it may clear the active box again. For a
    // never-delivered subscriber still marked active, this writes the inactive status while
    // loading.
    DeliveredByRule();
    loaded_ = true;
}

void TPfrStatusShopper::Unload() { loaded_ = false; }

void TPfrStatusShopper::Deactivate()
{
    // Lists without a shopper status keep the column untouched.
    if (!statusApplies_) return;
    gbStatus_->setEnabled(false);
    // setChecked does not emit clicked, so the box's handler does not run and the status has to be
    // written here.
    cbActive_->setChecked(false);
    // A shopper already inactive is not written again, which spares the row a needless change.
    if (SubscriberField("SHOPPER_STATUS_ID").AsInteger() != kShopperInactive)
        SetDataSetField(SubscriberRow(), "SHOPPER_STATUS_ID", TVxFBValue::FromInt(kShopperInactive));
}

void TPfrStatusShopper::DeliveredByRule()
{
    const int by = SubscriberField("SHOPPER_DELIVERED_BY_ID").AsInteger();
    cbNeverDeliver_->setChecked(by == kNeverDelivered);
    // Leaving never delivered opens the status group again but does not tick the active box; the
    // user must reactivate the shopper.
    if (by == kNeverDelivered) Deactivate();
    else gbStatus_->setEnabled(statusApplies_);
    // Route and sequence matter only for delivery on a route, so any other delivery type locks
    // them.
    lcbRoute_->setEnabled(by == kOnRoute);
    teSequence_->setEnabled(by == kOnRoute);
}

void TPfrStatusShopper::lcbShopperDeliveredByClick() { DeliveredByRule(); }

void TPfrStatusShopper::CheckBox1Click()
{
    if (!loaded_) return;
    const int by = SubscriberField("SHOPPER_DELIVERED_BY_ID").AsInteger();
    // Comparing with the stored value means only a real change is written. Ticking the box on a
    // route subscriber (2) stores 3 and deactivates the shopper.
    if (cbNeverDeliver_->isChecked() && by != kNeverDelivered) {
        PostSubscriberField("SHOPPER_DELIVERED_BY_ID", TVxFBValue::FromInt(kNeverDelivered));
        Deactivate();
    } else if (!cbNeverDeliver_->isChecked() && by == kNeverDelivered) {
        // The former delivery type is not remembered: a subscriber who went from 2 to 3 comes back
        // as 1 when the box is cleared.
        PostSubscriberField("SHOPPER_DELIVERED_BY_ID", TVxFBValue::FromInt(kDelivered));
        gbStatus_->setEnabled(statusApplies_);
    }
    // The combo shows the same field as the box, so it is refreshed after the box has changed it.
    ShowFieldInCombo(lcbDeliveredBy_, "SHOPPER_DELIVERED_BY_ID");
    lcbRoute_->setEnabled(false);
    teSequence_->setEnabled(false);
}

bool TPfrStatusShopper::NeverDeliver() const { return cbNeverDeliver_->isChecked(); }
bool TPfrStatusShopper::StatusGroupEnabled() const { return gbStatus_->isEnabled(); }
bool TPfrStatusShopper::RouteEnabled() const { return lcbRoute_->isEnabled(); }
bool TPfrStatusShopper::ShopperActive() const { return cbActive_->isChecked(); }
