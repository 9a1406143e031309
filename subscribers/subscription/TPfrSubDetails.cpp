// The subscription-details frame (see TPfrSubDetails.h).
#include "subscribers/subscription/TPfrSubDetails.h"

#include "foundation/data/TVxDataSource.h"
#include "foundation/system/TvxLogger.h"
#include "foundation/system/VxUserData.h"
#include "foundation/text/VxDateTime.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"
#include "session/list/TPdmList.h"
#include "session/list/TPdmProgram.h"
#include "subscribers/income/TPdmUEIncm.h"
#include "subscribers/income/VxServiceBalance.h"
#include "subscribers/record/TPdmEditAddress.h"
#include "subscribers/record/VxSubscriberFieldLabels.h"
#include "subscribers/subscription/VxRecordControls.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Shows and edits a subscription's delivery, dates, rate, notice, pay type and gift giver, writing
// picks and finished edits into the shared subscriber row. Load fills the lookups and controls and
// sets the state that the rules use; loaded_ and loading_ together keep that filling from being
// stored as edits. Each handler writes its field first and then runs the rules, because the rules
// read the record. Payment, request extension, autopay clicks, gift picking and applying pending
// changes are callbacks supplied from outside, and each may be left empty.
TVxFBDataSet& Record() { return SubscriberRow(); }
TVxFBField Field(const char* name) { return SubscriberField(name); }
void PostField(const char* name, const TVxFBValue& value) { PostSubscriberField(name, value); }

// The screen's label of a column, from the one table of them.
QString Caption(const char* column) { return vxui::ToQt(SubscriberFieldCaption(column)); }

QComboBox* Combo(QWidget* parent, const char* name)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    // As wide as its longest choice: no choice is cut.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return combo;
}

}  // namespace

TPfrSubDetails::TPfrSubDetails(QWidget* parent) : QFrame(parent)
{
    setObjectName("frSubDetails");
    BuildControls();
}

void TPfrSubDetails::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto group = [this, layout](const char* caption) {
        auto* box = new QGroupBox(caption, this);
        layout->addWidget(box);
        return new QFormLayout(box);
    };
    QFormLayout* delivery = group("Newspaper Delivery");
    lcbDeliveredBy_ = Combo(this, "lcbDeliveredBy");
    delivery->addRow(Caption("NP_DELIVERED_BY_ID"), lcbDeliveredBy_);
    lcbRoute_ = Combo(this, "lcbRoute");
    lblRoute_ = new QLabel(Caption("NP_CARRIER_ID"), this);
    delivery->addRow(lblRoute_, lcbRoute_);
    teSequence_ = new QLineEdit(this);
    teSequence_->setObjectName("teSequence");
    teSequence_->setMaxLength(5);
    lblSequence_ = new QLabel(Caption("NP_CARRIER_SEQ"), this);
    delivery->addRow(lblSequence_, teSequence_);
    lcbEDelivery_ = Combo(this, "lcbEDelivery");
    delivery->addRow(Caption("E_DELIVERY_TYPE_ID"), lcbEDelivery_);

    QFormLayout* subscription = group("Newspaper Subscription");
    teBeginDate_ = new QLineEdit(this);
    teBeginDate_->setObjectName("teBeginDate");
    lblBegin_ = new QLabel(Caption("INITIAL_START_DATE"), this);
    subscription->addRow(lblBegin_, teBeginDate_);
    lcbNPStatus_ = Combo(this, "lcbNPStatus");
    subscription->addRow(Caption("NP_STATUS_ID"), lcbNPStatus_);
    teExpireDate_ = new QLineEdit(this);
    teExpireDate_->setObjectName("teExpireDate");
    lblExpire_ = new QLabel(Caption("RENEWAL_DATE"), this);
    subscription->addRow(lblExpire_, teExpireDate_);
    teCopies_ = new QLineEdit(this);
    teCopies_->setObjectName("teCopies");
    teCopies_->setMaxLength(4);
    subscription->addRow(Caption("FIRM_COUNT"), teCopies_);
    auto* gift = new QHBoxLayout;
    // The giver's name is a label and not an edit, so GIFT_FROM changes only through the two
    // buttons.
    lblGiftGiver_ = new QLabel(this);
    lblGiftGiver_->setObjectName("teGiftGiver");
    btnSetGift_ = new QPushButton("Set Gift Giver", this);
    btnSetGift_->setObjectName("actChooseGiftGiver");
    btnClearGift_ = new QPushButton("Clear Gift Giver", this);
    btnClearGift_->setObjectName("actClearGiftGiver");
    for (QWidget* w : {static_cast<QWidget*>(lblGiftGiver_), static_cast<QWidget*>(btnSetGift_),
                       static_cast<QWidget*>(btnClearGift_)})
        gift->addWidget(w);
    subscription->addRow("Gift From:", gift);

    QFormLayout* renewal = group("Renewal");
    lcbRate_ = Combo(this, "lcbRate");
    renewal->addRow(Caption("RATE_ID"), lcbRate_);
    cbAutopay_ = new QCheckBox(this);
    cbAutopay_->setObjectName("cbAutopay");
    renewal->addRow(Caption("AUTOPAY"), cbAutopay_);
    lcbNotice_ = Combo(this, "lcbNotice");
    renewal->addRow(Caption("NOTICE_TYPE_ID"), lcbNotice_);
    lcbPayType_ = Combo(this, "lcbPayType");
    renewal->addRow(Caption("NP_PAY_TYPE_ID"), lcbPayType_);
    lcbNoticeDelivery_ = Combo(this, "lcbNoticeDelivery");
    renewal->addRow(Caption("NOTICE_DELIVERY_TYPE_ID"), lcbNoticeDelivery_);
    // The screen's two actions; the button carries the one the pay type
    // calls for (a requester's subscription is extended, not paid).
    actAddPayment_ = new QAction("Accept &Payment...", this);
    actAddPayment_->setObjectName("actAddPayment");
    actExtendRequest_ = new QAction("Extend &Request...", this);
    actExtendRequest_->setObjectName("actExtendRequest");
    // Starts disabled until ValidateNoticeType picks which of the two actions fits the pay type.
    actExtendRequest_->setEnabled(false);
    btnPayment_ = new QPushButton("Accept &Payment...", this);
    btnPayment_->setObjectName("btnPayment");
    renewal->addRow(btnPayment_);
    layout->addStretch();

    // Connects a combo to its field and an optional follow-up. The captures are by value because
    // the handler outlives this method; the follow-up runs after the assignment so that it sees
    // the new value.
    auto onPick = [this](QComboBox* combo, const char* field, std::function<void()> then) {
        QObject::connect(combo, qOverload<int>(&QComboBox::activated), this, [this, combo, field, then](int) {
            AssignFromCombo(combo, field);
            if (then) then();
        });
    };
    onPick(lcbDeliveredBy_, "NP_DELIVERED_BY_ID", [this] { lcbDeliveredByClick(); });
    onPick(lcbRoute_, "NP_CARRIER_ID", nullptr);
    // A combo has no signal for a key press, so the frame watches the route combo's events itself.
    lcbRoute_->installEventFilter(this);
    onPick(lcbEDelivery_, "E_DELIVERY_TYPE_ID", nullptr);
    onPick(lcbNPStatus_, "NP_STATUS_ID", [this] { lcbNPStatusClick(); });
    onPick(lcbRate_, "RATE_ID", nullptr);
    onPick(lcbNotice_, "NOTICE_TYPE_ID", [this] { ValidateNoticeType(); });
    onPick(lcbPayType_, "NP_PAY_TYPE_ID", [this] { ValidateNoticeType(); });
    onPick(lcbNoticeDelivery_, "NOTICE_DELIVERY_TYPE_ID", [this] { ValidateNoticeType(); });
    // textEdited fires for typing only, not for setText, so showing a record does not count as
    // editing the beginning date.
    QObject::connect(teBeginDate_, &QLineEdit::textEdited, this, [this] { teBeginDateChange(); });
    QObject::connect(teBeginDate_, &QLineEdit::editingFinished, this, [this] { teBeginDateExit(); });
    QObject::connect(teExpireDate_, &QLineEdit::editingFinished, this, [this] {
        // Focus can leave a read-only edit too, and a locked date must not be written again.
        if (!loaded_ || teExpireDate_->isReadOnly()) return;
        const TDateTime date = StrToDateLenient(vxui::FromQt(teExpireDate_->text()));
        // Text that gives no date writes nothing; the stored renewal date stays, and the
        // validation below decides the tint.
        if (date > 0) PostField("RENEWAL_DATE", TVxFBValue::FromDate(date));
        SetExpireDateValidation();
    });
    QObject::connect(teSequence_, &QLineEdit::editingFinished, this, [this] {
        if (!loaded_) return;
        bool ok = false;
        const int sequence = teSequence_->text().toInt(&ok);
        // Blank or non-numeric text gets the same message as a negative number. Nothing is
        // written, and the typed text stays in the edit.
        if (!ok || sequence < 0) {
            vxui::MessageDlg("The Delivery Sequence value may not be less than 0", vxui::MsgDlgType::mtWarning,
                             vxui::mbOK, this);
        } else if (sequence > 32767) {
            vxui::MessageDlg("The Delivery Sequence value may not be larger than 32767",
                             vxui::MsgDlgType::mtWarning, vxui::mbOK, this);
        } else {
            SetDataSetField(Record(), "NP_CARRIER_SEQ", TVxFBValue::FromInt(sequence));
        }
    });
    QObject::connect(teCopies_, &QLineEdit::editingFinished, this, [this] {
        bool ok = false;
        const int copies = teCopies_->text().toInt(&ok);
        // Copies that are not a whole number are ignored without a message.
        if (loaded_ && ok) SetDataSetField(Record(), "FIRM_COUNT", TVxFBValue::FromInt(copies));
    });
    QObject::connect(cbAutopay_, &QCheckBox::clicked, this, [this](bool checked) {
        // A click only reports the wish. The receiver decides, and then calls SetAutopay to apply
        // it or SetAutopayBox to put the box back.
        if (loaded_ && OnAutopayClick) OnAutopayClick(checked);
    });
    QObject::connect(btnSetGift_, &QPushButton::clicked, this, [this] { actChooseGiftGiverExecute(); });
    QObject::connect(btnClearGift_, &QPushButton::clicked, this, [this] { actClearGiftGiverExecute(); });
    QObject::connect(actAddPayment_, &QAction::triggered, this, [this] {
        if (AcceptPayment) AcceptPayment();
    });
    QObject::connect(actExtendRequest_, &QAction::triggered, this, [this] {
        if (ExtendRequest) ExtendRequest();
    });
    // The button reads the pay type at the moment of the click and triggers the matching action,
    // so a disabled action does nothing.
    QObject::connect(btnPayment_, &QPushButton::clicked, this, [this] {
        (Field("NP_PAY_TYPE_ID").AsInteger() == 5 ? actExtendRequest_ : actAddPayment_)->trigger();
    });
}

// ---- combos over the lookups of the record module and the program database

void TPfrSubDetails::AssignFromCombo(QComboBox* combo, const char* field)
{
    // loading_ blocks writes while the combos are being filled, when loaded_ is already true.
    if (loaded_ && !loading_) AssignFieldFromCombo(combo, field);
}

void TPfrSubDetails::ShowRecord()
{
    // The former value is restored at the end, not simply cleared, because Load calls this method
    // while its own loading is still under way.
    const bool wasLoading = loading_;
    loading_ = true;
    for (const auto& [combo, field] : {std::pair {lcbDeliveredBy_, "NP_DELIVERED_BY_ID"},
                                       {lcbRoute_, "NP_CARRIER_ID"},
                                       {lcbEDelivery_, "E_DELIVERY_TYPE_ID"},
                                       {lcbNPStatus_, "NP_STATUS_ID"},
                                       {lcbRate_, "RATE_ID"},
                                       {lcbNotice_, "NOTICE_TYPE_ID"},
                                       {lcbPayType_, "NP_PAY_TYPE_ID"},
                                       {lcbNoticeDelivery_, "NOTICE_DELIVERY_TYPE_ID"}})
        ShowFieldInCombo(combo, field);
    // Nulls are shown as sequence 0 and one copy; the record itself stays null until the user
    // finishes editing.
    teSequence_->setText(vxui::ToQt(Field("NP_CARRIER_SEQ").IsNull() ? "0" : Field("NP_CARRIER_SEQ").AsString()));
    teCopies_->setText(vxui::ToQt(Field("FIRM_COUNT").IsNull() ? "1" : Field("FIRM_COUNT").AsString()));
    teBeginDate_->setText(vxui::ToQt(FieldDateText("INITIAL_START_DATE")));
    teExpireDate_->setText(vxui::ToQt(FieldDateText("RENEWAL_DATE")));
    loading_ = wasLoading;
}

void TPfrSubDetails::ReopenRates()
{
    // Both rate queries take the same rate type and are reopened together so that they cannot
    // differ. The combo is filled again because its old choices belong to the former type.
    for (const char* name : {"fdsRates", "fdsRateLookup"}) {
        TVxFBDataSet& ds = PdmEditAddress->Lookup(name);
        ds.Close();
        ds.ParamByName("RATE_TYPE_ID").SetAsInteger(rateType_);
        ds.Open();
    }
    FillLookupCombo(lcbRate_, "fdsRateLookup", "RATE_ID", "RATE_NAME");
}

// ---- loading

void TPfrSubDetails::Load(int addressId, bool inserting, bool allowStatusChange, TvxLogger* logger)
{
    logger_ = logger;
    // Raised for the whole load, which sets loaded_ well before the combos are filled.
    loading_ = true;
    TVxFBDataSet& record = Record();
    if (!record.Active()) record.Open();
    // These are the starting points for later comparisons: the typed beginning date against the
    // loaded text, and a picked status against the loaded one.
    beginTextAtLoad_ = FieldDateText("INITIAL_START_DATE");
    statusAtLoad_ = Field("NP_STATUS_ID").AsInteger();
    beginEdited_ = false;
    // Cleared on each load, so the reactivation step can run once for each time a subscriber is
    // opened.
    reactivationHandled_ = false;
    lcbNPStatus_->setEnabled(allowStatusChange);
    loaded_ = true;
    TVxFBDataSet& routes = PdmEditAddress->Lookup("fdsDeliveryRoute");
    routes.Close();
    FillLookupCombo(lcbRoute_, "fdsDeliveryRoute", "DELIVERY_ROUTE_ID", "NAME");

    const bool autopay = Field("AUTOPAY").AsFlag();
    lcbPayType_->setEnabled(!autopay);
    // Rate type 2 lists the autopay rates and 1 the others; it must be set before the rates are
    // opened.
    rateType_ = autopay ? 2 : 1;
    ReopenRates();

    bool hasPayments = false;
    // A subscriber being inserted has no payments yet, so the count is not queried.
    if (!inserting) {
        TVxFBDataSet& count = PdmEditAddress->Lookup("fdsPaymentCount");
        count.Close();
        count.ParamByName("ADDRESS_ID").SetAsInteger(addressId);
        count.Open();
        hasPayments = count.Fields(0).AsInteger() > 0;
        count.Close();
    }
    // Once payments exist, both dates are locked except in support mode. A new subscriber's dates
    // are open.
    const bool locked = !inserting && hasPayments && !TPVxUserData().IsSupportMode();
    teBeginDate_->setReadOnly(locked);
    teExpireDate_->setReadOnly(locked);

    // The income module may be absent, so its pointer is tested before the balance is asked for;
    // without it the subscriber counts as having no balance.
    hasServiceBalance_ = !inserting && PdmUEIncm && GetServiceBalance(TheIncomeContext(), addressId) > Currency();

    FillLookupCombo(lcbDeliveredBy_, "fdsDeliveryType", "DELIVERY_TYPE_ID", "DESCRIPTION");
    FillLookupCombo(lcbNPStatus_, "ibtNPStatus", "NP_STATUS_ID", "NP_STATUS");
    FillLookupCombo(lcbNotice_, "ibtNoticeType", "NOTICE_TYPE_ID", "NOTICE_TYPE");
    FillLookupCombo(lcbPayType_, "fdsPayType", "PAY_TYPE_ID", "DESCRIPTION");
    FillLookupCombo(lcbNoticeDelivery_, "ibtNoticeDeliveryType", "NOTICE_DELIVERY_TYPE_ID", "NOTICE_DELIVERY_TYPE");
    // Must match the record before the rules run: PayTypeRule reads it, and SetAutopay returns
    // early when it already equals the wanted state.
    autopayShown_ = autopay;
    cbAutopay_->setChecked(autopay);
    // Comes before ShowRecord because it fills the digital delivery choices and may store a
    // default, which ShowRecord then selects.
    DigitalDeliveryRule();
    ShowRecord();
    // Works from the texts of the two date edits, so it has to follow ShowRecord.
    SetExpireDateValidation();
    RouteRule();
    // Decides the pay type combo for good, replacing the simple autopay setting made earlier in
    // the load, now that the service balance is known.
    PayTypeRule();
    ValidateNoticeType();
    ShowGiftGiver();
    loading_ = false;
    if (logger_) logger_->Info("SubDetails: Open Done");
}

void TPfrSubDetails::Unload()
{
    // The controls keep their contents; only the handlers that test the flag stop writing.
    loaded_ = false;
    beginEdited_ = false;
}

// ---- rules

void TPfrSubDetails::RouteRule()
{
    const int by = Field("NP_DELIVERED_BY_ID").AsInteger();
    // Delivery types 2 and 3 use a carrier route; for any other the route, the sequence and their
    // labels are greyed, while the stored values stay.
    const bool onRoute = by == 2 || by == 3;
    for (QWidget* w : {static_cast<QWidget*>(lcbRoute_), static_cast<QWidget*>(lblRoute_),
                       static_cast<QWidget*>(teSequence_), static_cast<QWidget*>(lblSequence_)})
        w->setEnabled(onRoute);
}

void TPfrSubDetails::DigitalDeliveryRule()
{
    const TVxFBField by = Field("NP_DELIVERED_BY_ID");
    // A null delivery type is treated like any type other than 4: the digital choices include
    // "none" and the stored choice is not touched.
    if (by.IsNull()) {
        FillLookupCombo(lcbEDelivery_, "fdsElectronicDeliveryTypeWithNone", "DELIVERY_TYPE_ID", "DESCRIPTION");
        return;
    }
    if (by.AsInteger() != 4) {
        FillLookupCombo(lcbEDelivery_, "fdsElectronicDeliveryTypeWithNone", "DELIVERY_TYPE_ID", "DESCRIPTION");
        return;
    }
    // Type 4 needs a digital delivery, so the list without "none" is used.
    FillLookupCombo(lcbEDelivery_, "fdsElectronicDeliveryType", "DELIVERY_TYPE_ID", "DESCRIPTION");
    const TVxFBField digital = Field("E_DELIVERY_TYPE_ID");
    // A missing choice, or 5, does not fit this delivery type and is replaced by the first row of
    // the full list. Any other stored choice is kept, and an empty list changes nothing.
    if (digital.IsNull() || digital.AsInteger() == 5) {
        TVxFBDataSet& all = PdmEditAddress->Lookup("fdsElectronicDeliveryTypeAll");
        all.Close();
        all.Open();
        if (!all.IsEmpty()) PostField("E_DELIVERY_TYPE_ID", all.FieldByName("DELIVERY_TYPE_ID").Value());
    }
}

void TPfrSubDetails::PayTypeRule()
{
    // Autopay fixes the pay type, whatever the dates and balance say.
    if (autopayShown_) {
        lcbPayType_->setEnabled(false);
        return;
    }
    const TVxFBField renewal = Field("RENEWAL_DATE");
    // Paid up means pay type 1 with a renewal date still ahead; a null renewal date does not
    // count.
    const bool paidUp = Field("NP_PAY_TYPE_ID").AsInteger() == 1 && !renewal.IsNull() &&
                        WorkingNow() < renewal.AsDateTime();
    // Locked only when both hold. Pay type 1, renewed to a future date and with service still owed
    // is locked; the same subscriber with no balance, or with a past date, can be changed.
    lcbPayType_->setEnabled(!paidUp || !hasServiceBalance_);
}

void TPfrSubDetails::ValidateNoticeType()
{
    const int payType = Field("NP_PAY_TYPE_ID").AsInteger();
    // Notice type 2 is not allowed with pay types above 2, so it falls back to 1. Pay type 3 with
    // notice 2 ends as notice 1; pay type 2 keeps it.
    if (payType > 2 && Field("NOTICE_TYPE_ID").AsInteger() == 2) {
        Record().Edit();
        PostField("NOTICE_TYPE_ID", TVxFBValue::FromInt(1));
        ShowFieldInCombo(lcbNotice_, "NOTICE_TYPE_ID");
    }
    // Pay type 5 swaps the button's caption and the enabled action together and rules out autopay.
    // The button's click handler tests the same number, so the two must stay in step.
    const bool requester = payType == 5;
    btnPayment_->setText(requester ? "Extend &Request..." : "Accept &Payment...");
    actAddPayment_->setEnabled(!requester);
    actExtendRequest_->setEnabled(requester);
    cbAutopay_->setEnabled(!requester);
}

void TPfrSubDetails::SetAutopay(bool on)
{
    // Returning when nothing changes matters, because the lines below would reset the notice, pay
    // type and rate that the user has chosen.
    if (!loaded_ || on == autopayShown_) return;
    autopayShown_ = on;
    // Turning autopay on gives notice type 3, turning it off gives 1; either way the pay type goes
    // to 1. The AUTOPAY column is not written here.
    SetDataSetField(Record(), "NOTICE_TYPE_ID", TVxFBValue::FromInt(on ? 3 : 1));
    SetDataSetField(Record(), "NP_PAY_TYPE_ID", TVxFBValue::FromInt(1));
    lcbPayType_->setEnabled(!on);
    rateType_ = on ? 2 : 1;
    // The former rate belongs to the other rate type, so the list is reopened first and its first
    // rate is taken; with no rates of the new type, the rate becomes null.
    ReopenRates();
    TVxFBDataSet& lookup = PdmEditAddress->Lookup("fdsRateLookup");
    lookup.First();
    SetDataSetField(Record(), "RATE_ID",
                    lookup.IsEmpty() ? TVxFBValue::Null() : lookup.FieldByName("RATE_ID").Value());
    VxDataSetChanged(Record());
    // The controls are filled again from the record, since the fields were changed underneath
    // them.
    ShowRecord();
    // Repeats the pay type decision with the new state: with autopay off, a paid-up subscriber
    // with a balance is locked after all.
    PayTypeRule();
}

void TPfrSubDetails::lcbDeliveredByClick()
{
    RouteRule();
    // This may refill the digital choices and change the stored one, so the combo's selection is
    // shown again afterwards.
    DigitalDeliveryRule();
    ShowFieldInCombo(lcbEDelivery_, "E_DELIVERY_TYPE_ID");
}

void TPfrSubDetails::lcbRouteKeyDown(int key)
{
    if (key != Qt::Key_Delete || !loaded_) return;
    PostField("CARRT", TVxFBValue::Null());
}

bool TPfrSubDetails::eventFilter(QObject* watched, QEvent* event)
{
    // The key is only observed. The event goes on to the base class and is not consumed, so the
    // combo still handles it.
    if (watched == lcbRoute_ && event->type() == QEvent::KeyPress)
        lcbRouteKeyDown(static_cast<QKeyEvent*>(event)->key());
    return QFrame::eventFilter(watched, event);
}

void TPfrSubDetails::lcbNPStatusClick()
{
    const int status = Field("NP_STATUS_ID").AsInteger();
    // Goes on only for a change to status 1 from a subscriber loaded with another status, and only
    // the first time. Loaded as 2, picking 1 continues; picking 2 again, or 1 once more later,
    // does nothing.
    if (status == statusAtLoad_ || statusAtLoad_ == 1 || status != 1 || reactivationHandled_) return;
    reactivationHandled_ = true;
    const TVxFBField renewal = Field("RENEWAL_DATE");
    // A renewal date of today is not old and is kept. With a working date of 05/10, a renewal of
    // 03/01 becomes 05/10 and the start date is cleared; a null renewal is treated the same way
    // but without the message.
    if (renewal.IsNull() || renewal.AsDateTime() < WorkingToday()) {
        if (!renewal.IsNull())
            vxui::MessageDlg("Re-activating a subscription with an old renewal date changes the renewal date to "
                             "today's date and clears the start date.",
                             vxui::MsgDlgType::mtInformation, vxui::mbOK, this);
        SetDataSetField(Record(), "INITIAL_START_DATE", TVxFBValue::Null());
        PostField("RENEWAL_DATE", TVxFBValue::FromDate(WorkingToday()));
        // The edits still show the old dates, and the validation reads the edits, so the record is
        // shown first.
        ShowRecord();
        SetExpireDateValidation();
    }
    // Asked only when payments locked the date on loading. Yes unlocks the beginning date alone;
    // the lock is worked out again on the next load.
    if (teBeginDate_->isReadOnly() &&
        vxui::MessageDlg("You are reactivating an expired or refunded subscriber.\r\n\nDo you want to change the "
                         "Beginning Date?",
                         vxui::MsgDlgType::mtConfirmation, vxui::mbYesNo, this) == vxui::mrYes) {
        teBeginDate_->setReadOnly(false);
        teBeginDate_->setFocus();
    }
}

// ---- dates

void TPfrSubDetails::SetExpireDateValidation()
{
    const std::string beginText = vxui::FromQt(teBeginDate_->text());
    // Zero stands for no usable date, both here and for the expiration.
    const TDateTime begin = IsValidDateText(beginText) ? StrToDateLenient(beginText) : 0;
    lowestExpiration_ = begin;
    const std::string expireText = vxui::FromQt(teExpireDate_->text());
    const TDateTime expire = IsValidDateText(expireText) ? StrToDateLenient(expireText) : 0;
    // Blank is valid, and so is the starting day itself: begin 03/01 accepts 03/01 and tints
    // 02/28. Without a valid beginning date there is no lower limit.
    const bool expireValid = expireText.empty() || (expire > 0 && (begin == 0 || expire >= begin));
    teExpireDate_->setStyleSheet(expireValid ? QString() : QString("background-color: rgb(239, 223, 223);"));
    const TDateTime now = WorkingNow();
    // The captions follow the typed texts, not the record, so they change while the user is
    // typing: a start still ahead reads "Starts:" and a past expiration "Expired:".
    lblBegin_->setText(begin > 0 && begin >= now ? QString("Starts:") : Caption("INITIAL_START_DATE"));
    lblExpire_->setText(expire > 0 && expire < now ? QString("Expired:") : Caption("RENEWAL_DATE"));
}

void TPfrSubDetails::teBeginDateChange()
{
    // Text equal to the last accepted one is not an edit.
    if (!loaded_ || vxui::FromQt(teBeginDate_->text()) == beginTextAtLoad_) return;
    beginEdited_ = true;
    SetExpireDateValidation();
}

void TPfrSubDetails::teBeginDateExit()
{
    // Merely passing through the edit must not write, because the steps below also overwrite the
    // renewal date.
    if (!beginEdited_) return;
    const std::string text = vxui::FromQt(teBeginDate_->text());
    // The accepted text becomes the new point of comparison, so leaving the edit again without
    // typing does nothing.
    beginTextAtLoad_ = text;
    beginEdited_ = false;
    if (!loaded_ || text.empty()) return;
    const TDateTime begin = StrToDateLenient(text);
    if (begin == 0) return;  // not a date: left as typed
    SetDataSetField(Record(), "INITIAL_START_DATE", TVxFBValue::FromDate(begin));
    // A new beginning date also resets the expiration to the same day: entering 05/01 stores 05/01
    // in both, which keeps the expiration from falling before the start.
    SetDataSetField(Record(), "RENEWAL_DATE", TVxFBValue::FromDate(begin));
    VxDataSetChanged(Record());
    // setText does not fire editingFinished, so the expiration edit has to be brought into line
    // here without a second write.
    teExpireDate_->setText(vxui::ToQt(text));
    SetExpireDateValidation();
}

// ---- gift giver

void TPfrSubDetails::actChooseGiftGiverExecute()
{
    // Pending edits are applied before GIFT_FROM is read and the picker opens, so both start from
    // the applied record.
    if (ApplyPendingChanges) ApplyPendingChanges();
    const TVxFBField from = Field("GIFT_FROM");
    const int current = from.IsNull() ? 0 : from.AsInteger();
    const int chosen = PickGiftGiver ? PickGiftGiver(current) : 0;
    // Zero means that nobody was picked. Picking the present giver again writes nothing, so the
    // row is not marked as changed for it.
    if (chosen != 0 && chosen != current) PostField("GIFT_FROM", TVxFBValue::FromInt(chosen));
    PdmEditAddress->Lookup("fdsGiftLookup").Close();
    ShowGiftGiver();
}

void TPfrSubDetails::actClearGiftGiverExecute()
{
    PostField("GIFT_FROM", TVxFBValue::Null());
    ShowGiftGiver();
}

void TPfrSubDetails::ShowGiftGiver()
{
    const TVxFBField from = Field("GIFT_FROM");
    std::string text;
    // The name is looked up by the giver's id each time it is shown. If the giver is not found the
    // name is blank, but the clear button below still shows, so the link can be removed.
    if (!from.IsNull()) {
        TVxFBDataSet& gift = PdmEditAddress->Lookup("fdsGiftLookup");
        gift.Close();
        gift.ParamByName("ADDRESS_ID").SetAsInteger(from.AsInteger());
        gift.Open();
        if (!gift.IsEmpty()) text = gift.FieldByName("NAME").AsString();
        gift.Close();
    }
    lblGiftGiver_->setText(vxui::ToQt(text));
    lblGiftGiver_->setVisible(!from.IsNull());
    btnClearGift_->setVisible(!from.IsNull());
}

// Sets the box without emitting clicked, so OnAutopayClick is not called back.
void TPfrSubDetails::SetAutopayBox(bool checked) { cbAutopay_->setChecked(checked); }

// ---- what it shows

bool TPfrSubDetails::BeginDateReadOnly() const { return teBeginDate_->isReadOnly(); }
bool TPfrSubDetails::ExpireDateReadOnly() const { return teExpireDate_->isReadOnly(); }
bool TPfrSubDetails::PayTypeEnabled() const { return lcbPayType_->isEnabled(); }
bool TPfrSubDetails::RouteEnabled() const { return lcbRoute_->isEnabled(); }
bool TPfrSubDetails::AutopayEnabled() const { return cbAutopay_->isEnabled(); }
std::string TPfrSubDetails::PaymentCaption() const { return vxui::FromQt(btnPayment_->text()); }
std::string TPfrSubDetails::BeginCaption() const { return vxui::FromQt(lblBegin_->text()); }
std::string TPfrSubDetails::ExpireCaption() const { return vxui::FromQt(lblExpire_->text()); }
std::string TPfrSubDetails::GiftGiverText() const { return vxui::FromQt(lblGiftGiver_->text()); }
// isHidden reports only the button's own setting; isVisible would also be false whenever the tab
// itself is not on the screen.
bool TPfrSubDetails::ClearGiftGiverVisible() const { return !btnClearGift_->isHidden(); }
