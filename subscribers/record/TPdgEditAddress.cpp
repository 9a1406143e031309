// The subscriber screen (see TPdgEditAddress.h).
#include "subscribers/record/TPdgEditAddress.h"

#include "foundation/data/TVxDataSource.h"
#include "foundation/system/EAbort.h"
#include "foundation/system/TvxLogger.h"
#include "foundation/system/VxOsUtil.h"
#include "foundation/text/VxDateTime.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/ui/Forms.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"
#include "session/list/TPdmList.h"
#include "session/list/TPdmProgram.h"
#include "session/list/VxMainConfig.h"
#include "subscribers/address/TPfrSubscriber.h"
#include "subscribers/finder/TPdgAddressFinder.h"
#include "subscribers/income/TPdmUEIncm.h"
#include "subscribers/income/VxServiceBalance.h"
#include "subscribers/memos/TPfrMemos.h"
#include "subscribers/payments/TPdgAddPayment.h"
#include "subscribers/payments/TPdgExtendRequester.h"
#include "subscribers/payments/TPfrPayments.h"
#include "subscribers/payments/TPfrSalesTax.h"
#include "subscribers/record/TPdmEditAddress.h"
#include "subscribers/record/TVxIncountyCheck.h"
#include "subscribers/record/TVxSubscriber.h"
#include "subscribers/record/TVxSubscriberRowWrite.h"
#include "subscribers/record/VxSubscriberRowPost.h"
#include "subscribers/record/VxSubscriberValidation.h"
#include "subscribers/subscription/TPFrWeb.h"
#include "subscribers/subscription/TPfrGiftRecipients.h"
#include "subscribers/subscription/TPfrNotes.h"
#include "subscribers/subscription/TPfrStatusSS.h"
#include "subscribers/subscription/TPfrStatusShopper.h"
#include "subscribers/subscription/TPfrSubDetails.h"
#include "subscribers/subscription/TPfrSubStatus.h"
#include "subscribers/userfields/TPdgExtraEmail.h"
#include "subscribers/userfields/TPdgUserDefined.h"
#include "subscribers/userfields/TPdmUserDefined.h"
#include "subscribers/userfields/TPfrUserDefined.h"
#include "subscribers/record/VxDialogSize.h"

#include <QAction>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

// Runs the screen on which one subscriber is added, edited or deleted, with its frames working on
// the single record of PdmEditAddress. PrepareEdit or MakeNewRecord readies the record, FormShow
// opens it if needed and LoadFrames fills the frames. Saving goes through actApplyExecute, whose
// outcome callers read from events.Modified(), since it returns nothing. The frames are taken off
// the record before it is reopened and loaded again afterwards. The flags closing_,
// framesUnloaded_ and adding_ tell the shared steps which of these phases the screen is in.
// PdmEditAddress must be set before the screen is opened.
TPdgEditAddress* dgEditAddress = nullptr;

namespace {

// The order must match the tab numbers below. The captions are also keys: pcEditAddressChange
// compares them to decide which frame to load, so a caption changed here must be changed there
// too.
const char* const kTabs[] = {"Newspaper", "Shopper", "Vacation", "Bill To", "User Defined", "Payments",
                             "Memos",     "Notes",   "Sales Tax", "Gift To", "Web"};
// Positions in kTabs, used directly as page indexes of the tab widget. The Newspaper page is
// hidden but still made, so that the numbers after it hold.
enum {
    tabNewspaper = 0,
    tabShopper = 1,
    tabVacation = 2,
    tabBillTo = 3,
    tabUserDefined = 4,
    tabPayments = 5,
    tabMemos = 6,
    tabNotes = 7,
    tabSalesTax = 8,
    tabGiftTo = 9,
    tabWeb = 10
};

// A frame filling its tab page.
template <class Frame>
Frame* PutOnPage(QTabWidget* pages, int tab)
{
    // The page is the frame's parent, so Qt deletes the frame together with the page; the returned
    // pointer must not be deleted by the caller.
    auto* frame = new Frame(pages->widget(tab));
    (new QVBoxLayout(pages->widget(tab)))->addWidget(frame);
    return frame;
}

// A null date becomes an empty string, so the validation can tell "no date" from a date. January
// 15, 2024 becomes "01/15/2024".
std::string DateText(const TVxFBField& field)
{
    return field.IsNull() ? std::string() : FormatDateTimeUS("mm/dd/yyyy", field.AsDateTime());
}

}  // namespace

TPdgEditAddress::TPdgEditAddress(QWidget* parent) : TPVxDialog(parent)
{
    setObjectName("PdgEditAddress");
    // The first screen made takes the global pointer; a second one made while it lives leaves the
    // pointer alone.
    if (!dgEditAddress) dgEditAddress = this;
    setWindowTitle(QString::fromStdString(designCaption_));
    BuildControls();
    // The three hooks tie the shared save machinery to this screen: the Apply button follows
    // OnChange, stale name fields are emptied before the apply, and the rate is checked before the
    // commit.
    events.OnChange = [this](TVxDataEvents&) { eventsChange(); };
    events.BeforeApply = [this](TVxDataEvents&) { eventsBeforeApply(); };
    events.BeforeCommit = [this](TVxDataEvents&) { eventsBeforeCommit(); };
    FitDialogToContents(*this, 1060, 580);
}

// Clears the global pointer only when it points here, so destroying a second screen does not hide
// the first.
TPdgEditAddress::~TPdgEditAddress()
{
    if (dgEditAddress == this) dgEditAddress = nullptr;
}

// Makes the frames once and wires their callbacks. No subscriber is read here: the lambdas hold
// only the dialog pointer and look at the record when they are called.
void TPdgEditAddress::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 9, 9, 32);  // the quick-help switch sits below
    auto* body = new QHBoxLayout;
    layout->addLayout(body, 1);
    gbDelivery_ = new QGroupBox("Delivery Address", this);
    gbDelivery_->setObjectName("gbDelivery");
    auto* delivery = new QVBoxLayout(gbDelivery_);
    frSubscriber1_ = new TPfrSubscriber(gbDelivery_);
    delivery->addWidget(frSubscriber1_);
    auto* left = new QVBoxLayout;
    left->addWidget(gbDelivery_);
    frSubStatus1_ = new TPfrSubStatus(this);
    left->addWidget(frSubStatus1_);
    left->addStretch();
    body->addLayout(left);
    frSubDetails1_ = new TPfrSubDetails(this);
    frSubDetails1_->setObjectName("frSubDetails1");
    // Never squeezed below what its choices need: the screen widens instead.
    frSubDetails1_->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    frSubDetails1_->OnAutopayClick = [this](bool checked) { frSubscriber1CheckBox1Click(checked); };
    frSubDetails1_->ApplyPendingChanges = [this] {
        if (events.Modified()) actApplyExecute();
    };
    frSubDetails1_->AcceptPayment = [this] { ShowPaymentDialog(TTransactionTypes::PaymentTransaction); };
    frSubDetails1_->ExtendRequest = [this] { ShowExtendRequester(); };
    // Returns the chosen giver's address id, or 0 when the finder is closed without OK. A finder
    // that already exists is reused; otherwise a temporary one lives until the lambda returns.
    frSubDetails1_->PickGiftGiver = [this](int current) {
        std::unique_ptr<TPdgAddressFinder> own;
        TPdgAddressFinder* picker = dgAddressFinder;
        if (!picker) {
            own = std::make_unique<TPdgAddressFinder>(this);
            picker = own.get();
        }
        picker->SetCaptionSuffix("Gift Giver");
        picker->SetAddressId(current);
        vxui::CenterOn(picker, this);
        return picker->exec() == vxui::mrOk ? picker->AddressId() : 0;
    };
    body->addWidget(frSubDetails1_);
    pcEditAddress_ = new QTabWidget(this);
    pcEditAddress_->setObjectName("pcEditAddress");
    // Tabs are never cut short; the bar scrolls to the one chosen.
    pcEditAddress_->tabBar()->setElideMode(Qt::ElideNone);
    for (const char* caption : kTabs) {
        auto* page = new QWidget(pcEditAddress_);
        // Spaces are dropped for the object name: "Bill To" gives the page "tsBillTo".
        page->setObjectName(QString("ts") + QString(caption).remove(' '));
        pcEditAddress_->addTab(page, caption);
    }
    pcEditAddress_->setTabVisible(tabNewspaper, false);
    frBillTo1_ = PutOnPage<TPfrBillTo>(pcEditAddress_, tabBillTo);
    frStatusShopper1_ = PutOnPage<TPfrStatusShopper>(pcEditAddress_, tabShopper);
    frStatusSS1_ = PutOnPage<TPfrStatusSS>(pcEditAddress_, tabVacation);
    frNotes1_ = PutOnPage<TPfrNotes>(pcEditAddress_, tabNotes);
    frPayments1_ = PutOnPage<TPfrPayments>(pcEditAddress_, tabPayments);
    frPayments1_->setObjectName("frPayments1");
    // Returns true only when no change is left pending, so the payments frame can tell a refused
    // save from a finished one.
    frPayments1_->ApplyPendingChanges = [this] {
        if (events.Modified()) actApplyExecute();
        return !events.Modified();
    };
    frPayments1_->ShowPaymentDialog = [this](TTransactionTypes type) { ShowPaymentDialog(type); };
    frPayments1_->AfterTransaction = [this] { AfterPaymentTransaction(); };
    frPayments1_->ShowPaymentMethod = [this] {
        TPdgAutoPaymentMethod method(PdmEditAddress->dataset(), this);
        method.Prepare();
        vxui::CenterOn(&method, this);
        method.exec();
    };
    frSalesTax1_ = PutOnPage<TPfrSalesTax>(pcEditAddress_, tabSalesTax);
    frSalesTax1_->setObjectName("frSalesTax1");
    frGiftRecipients1_ = PutOnPage<TPfrGiftRecipients>(pcEditAddress_, tabGiftTo);
    frWeb1_ = PutOnPage<TPFrWeb>(pcEditAddress_, tabWeb);
    frMemos1_ = PutOnPage<TPfrMemos>(pcEditAddress_, tabMemos);
    frMemos1_->SubscriberModified = [this] { return events.Modified(); };
    frUserDefined1_ = PutOnPage<TPfrUserDefined>(pcEditAddress_, tabUserDefined);
    frUserDefined1_->SubscriberModified = [this] { return events.Modified(); };
    frUserDefined1_->ApplySubscriber = [this] { actApplyExecute(); };
    frUserDefined1_->CancelSubscriber = [this] { events.Cancel(); };
    // Shows the record again without reopening it. The address and status frames are cleared
    // before they load, and the details frame is unloaded and loaded as a whole.
    frUserDefined1_->RefreshScreen = [this] {
        frSubscriber1_->ClearDisplay();
        frSubscriber1_->Load(nullptr);
        frSubStatus1_->ClearStatus();
        frSubStatus1_->ShowStatus(nullptr);
        ReloadSubscriptionDetails();
    };
    // The definitions get a data module of their own for the life of the dialog.
    // UserFieldsConfigured is told after the dialog closes, whatever its result.
    frUserDefined1_->ShowDefinitions = [this] {
        TPdmUserDefined dm;
        TPdgUserDefined dialog(dm, this);
        vxui::CenterOn(&dialog, vxui::MainForm());
        const int result = dialog.exec();
        if (UserFieldsConfigured) UserFieldsConfigured();
        return result;
    };
    frSubscriber1_->ShowExtraEmail = [this] { ShowExtraEmail(); };
    // Connected only after the pages and frames exist. Adding the first tab and hiding Newspaper
    // change the current tab, and would otherwise call pcEditAddressChange while frames are still
    // missing.
    QObject::connect(pcEditAddress_, &QTabWidget::currentChanged, this, [this](int) { pcEditAddressChange(); });
    body->addWidget(pcEditAddress_, 1);

    auto* buttons = new QHBoxLayout;
    // Each button runs its action, by which scripts and keys reach it too.
    auto button = [this, buttons](const char* action, const char* caption, void (TPdgEditAddress::*handler)()) {
        auto* act = new QAction(caption, this);
        act->setObjectName(action);
        QObject::connect(act, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        auto* b = new QPushButton(caption, this);
        // The "act" prefix is swapped for "btn": "actOK" gives "btnOK", the name looked up below
        // to make OK the default button.
        b->setObjectName(QString("btn") + QString(action).mid(3));
        // Push buttons in a dialog are auto-default unless told otherwise. Switching that off
        // keeps Enter on OK even after another button had the focus.
        b->setAutoDefault(false);
        QObject::connect(b, &QPushButton::clicked, act, &QAction::trigger);
        // The button copies the enabled state of its action, so code that switches an action on or
        // off, as eventsChange does for Apply, need not touch the button.
        QObject::connect(act, &QAction::changed, b, [b, act] { b->setEnabled(act->isEnabled()); });
        buttons->addWidget(b);
        return act;
    };
    button("actChangeLog", "&View Change Log", &TPdgEditAddress::actChangeLogExecute);
    actDelete_ = button("actDelete", "Delete", &TPdgEditAddress::actDeleteExecute);
    buttons->addStretch();
    button("actOK", "OK", &TPdgEditAddress::actOKExecute);
    findChild<QPushButton*>("btnOK")->setDefault(true);
    button("actCancel", "Cancel", &TPdgEditAddress::actCancelExecute);
    actApply_ = button("actApply", "Appl&y", &TPdgEditAddress::actApplyExecute);
    actApply_->setEnabled(false);
    layout->addLayout(buttons);
}

void TPdgEditAddress::Log(const std::string& text)
{
    if (logger_) logger_->Info(text);
}

// ---------------------------------------------------------------- opening

int TPdgEditAddress::EditSubscriber(int addressId)
{
    // The record must be prepared before exec, because showing the dialog runs FormShow, which
    // opens the data and fills the frames.
    PrepareEdit(addressId);
    setWindowTitle(vxui::ToQt("Edit " + designCaption_));
    vxui::CenterOn(this, vxui::MainForm());
    return exec();
}

// Points the record at a subscriber without reading it; FormShow opens it later. Clearing adding_
// and the snapshot keeps an existing subscriber from being treated as an untouched new one when
// the user cancels.
void TPdgEditAddress::PrepareEdit(int addressId)
{
    // A session still open is closed first. CloseQuery can throw EAbort, and then nothing below
    // has run and the earlier subscriber stays in place.
    if (events.IsOpen()) events.CloseQuery();
    adding_ = false;
    snapshot_.clear();
    addressId_ = addressId;
    TVxFBDataSet& record = PdmEditAddress->dataset();
    record.Close();
    record.ParamByName("ADDRESS_ID").SetAsInteger(addressId);
    events.SetTransaction(&PdmEditAddress->transaction());
    events.ConnectDatabases();
}

// Returns the new record's id however the screen was closed; the result of exec is not passed on.
int TPdgEditAddress::AddSubscriber()
{
    MakeNewRecord();
    setWindowTitle(vxui::ToQt("Add " + designCaption_));
    vxui::CenterOn(this, vxui::MainForm());
    exec();
    return addressId_;
}

// Appends a row and fills it in layers: fixed starting values first, then the configured defaults
// over them. The row is then posted and remembered, so that a cancel can tell whether the user
// entered anything.
void TPdgEditAddress::MakeNewRecord()
{
    if (events.IsOpen()) events.CloseQuery();
    adding_ = true;
    TVxFBDataSet& record = PdmEditAddress->dataset();
    // Taken from the subscriber that was open until now, so it must be read before the Close
    // below. An open record with AUTOPAY "T" gives rate type 2; any other value, an empty record
    // or a closed one gives 1.
    const int rateType = record.Active() && !record.IsEmpty() && record.FieldByName("AUTOPAY").AsString() == "T" ? 2 : 1;
    record.Close();
    record.ParamByName("ADDRESS_ID").SetAsInteger(-1);
    events.SetTransaction(&PdmEditAddress->transaction());
    events.Open();
    TVxFBDataSet& rates = PdmEditAddress->Lookup("fdsRates");
    // Both rate lookups get the same rate type, so the rate chosen below is also among those of
    // the display lookup. Each is left on its first row, which is where RATE_ID is taken from.
    for (TVxFBDataSet* lookup : {&PdmEditAddress->Lookup("fdsRateLookup"), &rates}) {
        lookup->Close();
        lookup->ParamByName("RATE_TYPE_ID").SetAsInteger(rateType);
        lookup->Open();
        lookup->First();
    }
    record.Append();
    // The row already has its id once it is appended, before it is posted, and the rest of the
    // screen works with that id.
    addressId_ = record.FieldByName("ADDRESS_ID").AsInteger();
    // With no rate of this type the field is set to 0 instead of reading from an empty lookup.
    record.FieldByName("RATE_ID").SetAsInteger(rates.IsEmpty() ? 0 : rates.FieldByName("RATE_ID").AsInteger());
    record.FieldByName("INITIAL_START_DATE").SetAsDate(WorkingToday());
    record.FieldByName("RENEWAL_DATE").SetAsDate(WorkingToday());
    record.FieldByName("FIRM_COUNT").SetAsInteger(1);
    const std::string programFolder = dmProgram ? dmProgram->ProgramFolder() : GetProgramDir();
    TVxSubscriber defaults(programFolder + "/vxConfig.xml", [](const std::string& key) {
        return GetConfigString(key);
    });
    // An empty name ends the list. Names that are not fields of the record are skipped. A default
    // of "0" for FIRM_COUNT would leave the 1 set above, while "2" would replace it.
    for (TVxDefault d = defaults.First(); !d.Name.empty(); d = defaults.Next()) {
        // A default never configured (empty, or 0 for a number) leaves the field as made.
        if (d.Value.empty() || d.Value == "0" || record.FieldIndex(d.Name) < 0) continue;
        record.FieldByName(d.Name).SetAsString(d.Value);
    }
    record.Post();
    VxDataSetChanged(record);
    // Taken after the defaults are in, so that they do not count as the user's changes.
    TakeSnapshot();
}

// Keeps the values in field order, because SnapshotUnchanged compares them by position.
void TPdgEditAddress::TakeSnapshot()
{
    TVxFBDataSet& record = PdmEditAddress->dataset();
    snapshot_.clear();
    for (int i = 0; i < record.FieldCount(); ++i) snapshot_.push_back(record.Fields(i).Value());
}

// True only for a new record whose fields all equal the snapshot; a value changed and then typed
// back counts as unchanged. Callers discard the record without asking on true, so every doubtful
// case (no snapshot, closed record, different field count) gives false.
bool TPdgEditAddress::SnapshotUnchanged() const
{
    if (!adding_ || snapshot_.empty() || !PdmEditAddress) return false;
    TVxFBDataSet& record = PdmEditAddress->dataset();
    if (!record.Active() || record.FieldCount() != static_cast<int>(snapshot_.size())) return false;
    for (int i = 0; i < record.FieldCount(); ++i)
        if (!(record.Fields(i).Value() == snapshot_[i])) return false;
    return true;
}

void TPdgEditAddress::showEvent(QShowEvent* event)
{
    TPVxDialog::showEvent(event);
    FormShow();
}

void TPdgEditAddress::FormShow()
{
    setWindowTitle(windowTitle() + vxui::ToQt(" - " + listName_));
    closing_ = false;
    // After MakeNewRecord the events are already open and the appended row is kept. After
    // PrepareEdit this is where the record is opened for the address id set there.
    if (!events.IsOpen()) events.Open();
    // Only the first show picks the Shopper tab; later shows keep the tab the user left.
    if (firstShow_) {
        firstShow_ = false;
        pcEditAddress_->setCurrentIndex(tabShopper);
    }
    actDelete_->setEnabled(true);
    pcEditAddress_->setTabVisible(tabWeb, GetConfigBool("List.Web.Tab.Show"));
    frSubDetails1_->setEnabled(GetConfigInt("List.Newspaper.Type") > 0);
    frStatusShopper1_->setEnabled(GetConfigBool("List.Shopper.Enabled"));
    LoadFrames();
    TVxFBDataSet& record = PdmEditAddress->dataset();
    // The address and carriers as shown are kept for actApplyExecute, which needs the old address
    // when a carrier has changed. They are set here and not after an Apply.
    shownAddr1_ = record.FieldByName("ADDR1").AsString();
    shownAddr2_ = record.FieldByName("ADDR2").AsString();
    shownNpDeliveredBy_ = record.FieldByName("NP_DELIVERED_BY_ID").Value();
    shownShopperDeliveredBy_ = record.FieldByName("SHOPPER_DELIVERED_BY_ID").Value();
    if (QWidget* company = frSubscriber1_->findChild<QWidget*>("teNameCompany"); company && company->isVisible())
        company->setFocus();
    else if (QWidget* first = frSubscriber1_->findChild<QWidget*>("teNameFirst"))
        first->setFocus();
    gbDelivery_->setTitle(vxui::ToQt("Delivery Address for Subscriber #" + std::to_string(addressId_)));
    eventsChange();
}

// ---------------------------------------------------------------- frames

void TPdgEditAddress::LoadFrames()
{
    // Must be cleared first: pcEditAddressChange, called further down, returns at once while it is
    // true.
    framesUnloaded_ = false;
    try {
        incounty_ = std::make_unique<TVxIncountyCheck>();
    } catch (const std::exception& e) {
        // Without postal tables every address reads as out of county.
        Log(std::string("dgEditAddress: In-county check not available: ") + e.what());
        incounty_.reset();
    }
    // The frame gets a plain pointer to an object this dialog owns, or null when the check could
    // not be made. It is set before Load so that the frame has it while loading.
    frSubscriber1_->SetIncountyCheck(incounty_.get());
    frSubscriber1_->Load(logger_);
    // Made only when no income module exists yet and a list is open; this dialog then owns it.
    if (!PdmUEIncm && dmList && dmList->IsListOpen()) income_ = std::make_unique<TPdmUEIncm>(*dmList);
    frSubDetails1_->Load(addressId_, adding_, GetConfigBool("List.Accounting.AllowDirectSubscriberStatusChange"),
                         logger_);
    Log("dgEditAddress: Change event");
    // Loads the frame of the current tab only. The other tabs load when the user first goes to
    // them.
    pcEditAddressChange();
    Log("dgEditAddress: Subscription status");
    frSubStatus1_->ShowStatus(logger_);
}

// Takes the frames off the record so that it can be applied, reopened or closed. Callers need not
// know whether it has run already, since a second call returns at once. Until LoadFrames runs
// again, changing tabs loads nothing.
void TPdgEditAddress::UnloadFrames()
{
    if (framesUnloaded_) return;
    framesUnloaded_ = true;
    frSubscriber1_->ClearDisplay();
    frSubStatus1_->ClearStatus();
    frSubDetails1_->Unload();
    frStatusShopper1_->Unload();
    frStatusSS1_->Unload();
    frBillTo1_->Unload();
    frNotes1_->ClearDataSource();
    // The frames behind tabs load on first visit, so this one may never have been loaded; it is
    // asked before it is unloaded.
    if (frGiftRecipients1_->Loaded()) frGiftRecipients1_->Unload();
    frWeb1_->Unload();
    if (frMemos1_->IsLoaded()) frMemos1_->Unload();
    if (frUserDefined1_->IsLoaded()) frUserDefined1_->Unload();
    billToLoaded_ = false;
    // The payments tab reads the subscriber again when next shown.
    frPayments1_->DisableActions();
    paymentsLoaded_ = false;
    // The frames' pointers are cleared before the check is destroyed, or they would be left
    // pointing at a deleted object.
    frSubscriber1_->SetIncountyCheck(nullptr);
    frBillTo1_->SetIncountyCheck(nullptr);
    if (incounty_) incounty_->Close();
    incounty_.reset();
}

// Loads a tab's frame when the tab is first shown after LoadFrames, choosing it by caption. Sales
// Tax and Web have no loaded test and are refreshed on every visit, so Sales Tax follows edits
// made on the other tabs.
void TPdgEditAddress::pcEditAddressChange()
{
    if (framesUnloaded_) return;
    const std::string caption = Trim(pcEditAddress_->tabText(pcEditAddress_->currentIndex()).toStdString());
    if (caption == "Shopper" && !frStatusShopper1_->Loaded()) {
        frStatusShopper1_->Load();
    } else if (caption == "Vacation" && !frStatusSS1_->Loaded()) {
        frStatusSS1_->Load(logger_);
    } else if (caption == "Notes" && !frNotes1_->HasDataSource()) {
        frNotes1_->SetDataSource(&PdmEditAddress->dataset());
    } else if (caption == "Gift To" && !frGiftRecipients1_->Loaded()) {
        frGiftRecipients1_->Load(addressId_);
    } else if (caption == "Payments" && !paymentsLoaded_) {
        paymentsLoaded_ = true;
        frPayments1_->Refresh(addressId_, PdmEditAddress->dataset().FieldByName("AUTOPAY").AsString() == "T");
        // The unearned balance is filled in only when an income module is present, and is given as
        // of the working date.
        if (PdmUEIncm) frPayments1_->SetUnearned(WorkingToday(), GetServiceBalance(TheIncomeContext(), addressId_));
    } else if (caption == "Sales Tax") {
        frSalesTax1_->SetRecord(&PdmEditAddress->dataset());
        frSalesTax1_->ShowState();
    } else if (caption == "User Defined" && !frUserDefined1_->IsLoaded()) {
        frUserDefined1_->Load(&PdmEditAddress->datasource());
    } else if (caption == "Memos" && !frMemos1_->IsLoaded()) {
        frMemos1_->Load(PdmEditAddress->dataset());
    } else if (caption == "Web") {
        frWeb1_->Load();
    } else if (caption == "Bill To" && !billToLoaded_) {
        frBillTo1_->SetIncountyCheck(incounty_.get());
        frBillTo1_->Load();
        billToLoaded_ = true;
    }
}

// Relies on Web being the last tab and the only one shown or hidden by a setting. With 11 tabs the
// result is 10 (Web) when it is shown and 9 (Gift To) when it is hidden.
int TPdgEditAddress::LastVisibleTab() const
{
    return pcEditAddress_->count() - (pcEditAddress_->isTabVisible(tabWeb) ? 1 : 2);
}

void TPdgEditAddress::frSubscriber1CheckBox1Click(bool checked)
{
    TVxFBDataSet& r = PdmEditAddress->dataset();
    const bool autopay = r.FieldByName("AUTOPAY").AsFlag();
    // Nothing to do when the box already agrees with the record. This also ends the call if
    // putting the box back below reports another click.
    if (checked == autopay) return;
    TVxFBDataSet& rates = PdmEditAddress->Lookup("fdsAutoPayRateCount");
    rates.Close();
    rates.Open();
    // Autopay can't be switched on without an autopay rate, so the box is put back and the record
    // stays untouched. Switching it off is allowed even when no such rate is left.
    if (rates.IsEmpty() && !autopay) {
        frSubDetails1_->SetAutopayBox(false);
        vxui::MessageDlg("You don't have any Autopay rates.", vxui::MsgDlgType::mtWarning, vxui::mbOK, this);
        return;
    }
    // A row already being edited or inserted is left in that state; Edit is needed only from
    // browse.
    if (r.State() == TVxDataSetState::dsBrowse) r.Edit();
    r.FieldByName("AUTOPAY").SetAsFlag(checked);
    // With autoposting on, the fields it works with are filled, but only where they are null, so
    // earlier choices survive switching autopay off and on. The payment date starts at the renewal
    // date and the code at the first one in the lookup.
    if (checked && GetConfigBool("List.Autopay.Autopost")) {
        if (r.FieldByName("AUTOPAY_FREQUENCY_ID").IsNull()) r.FieldByName("AUTOPAY_FREQUENCY_ID").SetAsInteger(1);
        if (r.FieldByName("AUTOPAY_PAYMENT_DATE").IsNull())
            r.FieldByName("AUTOPAY_PAYMENT_DATE").SetValue(r.FieldByName("RENEWAL_DATE").Value());
        TVxFBDataSet& codes = PdmEditAddress->Lookup("fdsPaymentCodes");
        codes.Close();
        codes.Open();
        if (r.FieldByName("AUTOPAY_PAYMENT_CODE_ID").IsNull() && !codes.IsEmpty())
            r.FieldByName("AUTOPAY_PAYMENT_CODE_ID").SetValue(codes.FieldByName("PAYMENT_CODE_ID").Value());
    }
    frSubDetails1_->SetAutopay(checked);
    PostSubscriberRow(r, this);
}

// ---------------------------------------------------------------- saving

TSubscriberEntries TPdgEditAddress::Entries() const
{
    // Reads the record and the settings, not the controls, so text still being typed must be in
    // the record first; ValidateSubscriber sees to that. Dates are passed as text, and an empty
    // one means no date.
    TSubscriberEntries e;
    TVxFBDataSet& r = PdmEditAddress->dataset();
    e.TaxDistrictsOn = GetConfigBool("List.Tax.UseDistricts");
    e.State = r.FieldByName("STATE").AsString();
    e.TaxDistrict = r.FieldByName("TAX_DISTRICT").AsString();
    e.TaxAmount = r.FieldByName("TAX_AMOUNT").AsCurrency();
    e.BeginDate = DateText(r.FieldByName("INITIAL_START_DATE"));
    e.ExpirationDate = DateText(r.FieldByName("RENEWAL_DATE"));
    e.LastNPCloseIssueDate = GetConfigString("List.LastNPCloseIssueDate");
    e.LastCloseIssueDate = GetConfigString("List.LastCloseIssueDate");
    e.StopDate = DateText(r.FieldByName("STOP_DATE"));
    e.RestartDate = DateText(r.FieldByName("START_DATE"));
    e.AddressChangeDate = DateText(r.FieldByName("PA_ADDR_CHANGE_DATE"));
    return e;
}

// No lines from the validation means valid. With show false the answer comes without a message.
bool TPdgEditAddress::ValidateSubscriber(bool show)
{
    // Moves what the focused control still holds into the record; without it the last entry would
    // be missed by the validation.
    PdmEditAddress->datasource().UpdateRecord();
    const std::vector<std::string> lines = SubscriberValidationLines(Entries());
    if (lines.empty()) return true;
    if (show)
        vxui::MessageDlg(SubscriberValidationMessage(lines), vxui::MsgDlgType::mtWarning, vxui::mbOK, this);
    return false;
}

// Keeps only the names that fit the name type. Type 1 drops the company name; any other value
// drops the first name, last name and suffix. The prefix is never cleared here.
void TPdgEditAddress::eventsBeforeApply()
{
    TVxFBDataSet& r = PdmEditAddress->dataset();
    auto clear = [&r](const char* field) {
        // Fields already null are skipped, so a row with nothing to clear is not changed.
        if (!r.FieldByName(field).IsNull()) SetDataSetField(r, field, TVxFBValue::Null());
    };
    if (r.FieldByName("NAME_TYPE_ID").AsInteger() == 1) {
        clear("NAME_COMPANY");
    } else {
        clear("NAME_FIRST");
        clear("NAME_LAST");
        clear("NAME_SUFFIX");
    }
}

// Both refusals are shown to the user and then turned into EAbort, which leaves the hook before
// the commit without a second message.
void TPdgEditAddress::eventsBeforeCommit()
{
    // A rate removed, or being removed, since the screen showed it stops the
    // save; the screen stays for the user to choose another rate.
    TVxFBTransaction& tr = PdmEditAddress->transaction();
    try {
        TVxSubscriberRowWrite::HoldGivenRate(tr.Database(), tr, addressId_);
    } catch (const ERateRemoved& removed) {
        // When the exception carries no name, for example, the rate lookup loaded earlier may
        // still have the row.
        const std::string name = removed.Name().empty() ? ShownRateName(removed.RateID()) : removed.Name();
        vxui::MessageDlg(ERateRemoved(removed.RateID(), name).what(), vxui::MsgDlgType::mtWarning, vxui::mbOK, this);
        throw EAbort();
    } catch (const ERateBusy& busy) {
        vxui::MessageDlg(busy.Telling("your changes were not saved yet. Save again.").what(),
                         vxui::MsgDlgType::mtWarning, vxui::mbOK, this);
        throw EAbort();
    }
}

// Searches the rows the lookup already holds and does not query again, so a rate removed meanwhile
// can still be named. Gives an empty string when the lookup is closed or lacks the rate. A match
// moves the lookup's current row.
std::string TPdgEditAddress::ShownRateName(int rateId)
{
    TVxFBDataSet& shown = PdmEditAddress->Lookup("fdsRateLookup");
    if (!shown.Active() || !shown.Locate("RATE_ID", TVxFBValue::FromInt(rateId))) return {};
    return shown.FieldByName("RATE_NAME").AsString();
}

// Apply is on only while there is something to save. The closing_ flag keeps it off while OK or
// Delete is finishing.
void TPdgEditAddress::eventsChange()
{
    actApply_->setEnabled(events.Modified() && !closing_);
}

void TPdgEditAddress::ShowPaymentDialog(TTransactionTypes type)
{
    // The payment is taken against the saved record only.
    if (events.Modified()) actApplyExecute();
    // Changes still pending here mean that the save was refused, so no payment is taken.
    if (events.Modified()) return;
    std::unique_ptr<TPdgAddPayment> own;
    TPdgAddPayment* dialog = dgAddPayment;
    if (!dialog) {
        own = std::make_unique<TPdgAddPayment>(this);
        dialog = own.get();
    }
    dialog->SetLogger(logger_);
    dialog->TransactionType = type;
    vxui::CenterOn(dialog, this);
    dialog->ShowFor(addressId_);
    // Runs whatever the dialog's outcome, so the screen reads the subscriber again even when no
    // payment was made.
    AfterPaymentTransaction();
}

void TPdgEditAddress::ShowExtraEmail()
{
    // Declared before the dialog that uses it, so it is destroyed after the dialog.
    TPdmExtraEmail dm;
    TPdgExtraEmail dialog(dm, this);
    dialog.SetAddressID(addressId_);
    vxui::CenterOn(&dialog, this);
    dialog.exec();
}

void TPdgEditAddress::ReloadSubscriptionDetails()
{
    frSubDetails1_->Unload();
    frSubDetails1_->Load(addressId_, adding_, GetConfigBool("List.Accounting.AllowDirectSubscriberStatusChange"),
                         logger_);
}

void TPdgEditAddress::ShowExtendRequester()
{
    if (events.Modified()) actApplyExecute();
    if (events.Modified()) return;
    TVxFBDataSet& r = PdmEditAddress->dataset();
    TRequesterRecord record;
    record.AddressID = addressId_;
    // Joins the parts that are not blank with single spaces, so a missing prefix or suffix leaves
    // no gap: with first and last name only, the result is "first last".
    for (const char* part : {"NAME_PREFIX", "NAME_FIRST", "NAME_LAST", "NAME_SUFFIX"}) {
        const std::string text = Trim(r.FieldByName(part).AsString());
        if (!text.empty()) record.Name += (record.Name.empty() ? "" : " ") + text;
    }
    if (!r.FieldByName("RENEWAL_DATE").IsNull()) record.RenewalDate = r.FieldByName("RENEWAL_DATE").AsDateTime();
    TPdgExtendRequester dialog(this);
    vxui::CenterOn(&dialog, this);
    // Unlike the payment dialog, this one has the subscriber read again only after OK.
    if (dialog.ShowFor(record) == vxui::mrOk) AfterPaymentTransaction();
}

// The order matters: the frames let go of the record, the record is read again with what the
// transaction wrote, and only then do the frames load from it.
void TPdgEditAddress::AfterPaymentTransaction()
{
    UnloadFrames();
    ReopenRecord();
    LoadFrames();
    eventsChange();
}

void TPdgEditAddress::ReopenRecord()
{
    TVxFBDataSet& record = PdmEditAddress->dataset();
    record.Close();
    // Set again because a new subscriber was opened with -1. After its first save the record must
    // be found by its real id.
    record.ParamByName("ADDRESS_ID").SetAsInteger(addressId_);
    record.Open();
    VxDataSetChanged(record);
}

void TPdgEditAddress::actApplyExecute()
{
    // A refusal leaves the frames loaded and the changes pending, so the user can correct them at
    // once.
    if (!ValidateSubscriber(true)) return;
    TVxFBDataSet& r = PdmEditAddress->dataset();
    // Stores the address as it was when shown, if the carrier has changed since then and neither
    // of the two target fields has text. If the carrier goes from 3 to 5 and both are blank, the
    // old ADDR1 and ADDR2 are stored; if either is filled, both stay as they are.
    auto keepLastCloseAddress = [&](const char* deliveredBy, const TVxFBValue& shown, const char* lci1, const char* lci2) {
        if (r.FieldByName(deliveredBy).Value() == shown) return;
        if (!Trim(r.FieldByName(lci1).AsString()).empty() || !Trim(r.FieldByName(lci2).AsString()).empty()) return;
        SetDataSetField(r, lci1, TVxFBValue::FromString(shownAddr1_));
        SetDataSetField(r, lci2, TVxFBValue::FromString(shownAddr2_));
    };
    // Done before the row is posted, so that the kept address is saved together with the new
    // carrier.
    keepLastCloseAddress("NP_DELIVERED_BY_ID", shownNpDeliveredBy_, "LCI_NP_ADDR1", "LCI_NP_ADDR2");
    keepLastCloseAddress("SHOPPER_DELIVERED_BY_ID", shownShopperDeliveredBy_, "LCI_SHOPPER_ADDR1", "LCI_SHOPPER_ADDR2");
    // Another user's change since the row was read stops the save here,
    // before anything is committed: the screen shows both users' values.
    if (r.State() == TVxDataSetState::dsEdit && !PostSubscriberRow(r, this)) {
        // Every frame shows the subscriber as read again.
        UnloadFrames();
        LoadFrames();
        eventsChange();
        return;
    }
    UnloadFrames();
    const bool saved = events.Apply();
    // From here on this is an ordinary subscriber: with adding_ false, a later Cancel can no
    // longer take it for an untouched new record.
    if (saved) {
        adding_ = false;
        snapshot_.clear();
    }
    // A closing screen is not filled again. When the apply failed, the record is not reopened, so
    // the user's entries stay in it and the frames show them.
    if (!closing_) {
        if (saved) ReopenRecord();
        LoadFrames();
    }
    eventsChange();
}

void TPdgEditAddress::actOKExecute()
{
    // Set before the save so that actApplyExecute doesn't load the frames again just before the
    // screen closes.
    closing_ = true;
    actApplyExecute();
    if (events.Modified()) {
        closing_ = false;
        // A save refused by the validation left the frames loaded; one that failed in the apply
        // left them unloaded, and they must come back before the user goes on.
        if (framesUnloaded_) LoadFrames();
        eventsChange();
        return;
    }
    // Still needed, since actApplyExecute can return with the frames loaded; otherwise it does
    // nothing.
    UnloadFrames();
    events.CloseQuery();
    done(vxui::mrOk);
}

void TPdgEditAddress::actCancelExecute()
{
    UnloadFrames();
    // Leaves at once when nothing would be lost. With real changes FormCloseQuery decides, and the
    // screen stays open if it returns false.
    if (SnapshotUnchanged() || !events.Modified()) {
        // A new record left as made goes without a question.
        events.Cancel();
        events.CloseQuery();
        done(vxui::mrCancel);
        return;
    }
    if (FormCloseQuery()) done(vxui::mrCancel);
}

// Tells whether the screen may close. With the events already closed there is nothing to settle,
// so the answer is true.
bool TPdgEditAddress::FormCloseQuery()
{
    if (!events.IsOpen()) return true;
    if (SnapshotUnchanged()) events.Cancel();
    UnloadFrames();
    try {
        events.CloseQuery();
        return true;
    } catch (const EAbort&) {
        // The closing was stopped, so the frames unloaded above are put back and editing goes on.
        LoadFrames();
        return false;
    }
}

// Qt calls reject when a dialog is dismissed by itself, for instance with Escape. Sending it
// through Cancel keeps such a dismissal from skipping the question about changes.
void TPdgEditAddress::reject()
{
    actCancelExecute();
}

void TPdgEditAddress::closeEvent(QCloseEvent* event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    TPVxDialog::closeEvent(event);
}

// Asks, settles pending edits, deletes inside the record's transaction and commits. The screen
// ends with mrAbort after a deletion, so the caller can tell it from mrOk and mrCancel.
void TPdgEditAddress::actDeleteExecute()
{
    setEnabled(false);
    // Enables the screen again on every way out of the method, including the early returns and an
    // exception.
    struct Enable {
        QWidget* w;
        ~Enable() { w->setEnabled(true); }
    } enable{this};
    const std::string number = std::to_string(addressId_);
    const std::string question =
        "Deleting a subscriber also deletes all historical data such as payments, memos, and earned income for the "
        "deleted subscriber, may invalidate your income reports, and may result in no stop message, among numerous "
        "other things that may no longer give the same results as before the subscriber record was deleted.\r\n\r\n"
        "Deleted subscriber records can NOT be recovered by any means other than restoring from a previous "
        "backup!\r\n\r\nAre you sure you want to delete the subscriber record for subscriber number " + number + "?";
    if (vxui::MessageDlg(question, vxui::MsgDlgType::mtConfirmation, vxui::mbYesNo, this) != vxui::mrYes) return;
    UnloadFrames();
    // Set before the save below, so that a successful save does not reopen the record or load the
    // frames for a subscriber about to go.
    closing_ = true;
    if (events.Modified()) actApplyExecute();
    try {
        // An EAbort here calls off the deletion: nothing has been deleted yet, and the screen
        // returns to editing.
        events.CloseQuery();
    } catch (const EAbort&) {
        closing_ = false;
        LoadFrames();
        return;
    }
    TVxFBTransaction& tr = PdmEditAddress->transaction();
    try {
        TVxSubscriberRowWrite::Delete(dmList->dbcList, tr, addressId_);
    } catch (const EVxSubscriberBusy& e) {
        // Another user is posting to it: nothing is deleted, the screen closes.
        if (tr.InTransaction()) tr.Rollback();
        vxui::MessageDlg(e.Telling("the subscriber was not deleted. Delete it again.").what(),
                         vxui::MsgDlgType::mtWarning, vxui::mbOK, this);
        PdmEditAddress->dataset().Close();
        done(vxui::mrCancel);
        return;
    }
    // The deletion becomes permanent only here; until then the transaction can still be rolled
    // back, as the busy case does.
    tr.Commit();
    Log("dgEditAddress: Deleted address record with ID " + number);
    PdmEditAddress->dataset().Close();
    done(vxui::mrAbort);
}

// ShowChangeLog is an optional callback; while it is unset, the button only shows a notice.
void TPdgEditAddress::actChangeLogExecute()
{
    if (ShowChangeLog)
        ShowChangeLog(addressId_);
    else
        vxui::MessageDlg("The change log is not part of this build of Roriravidev.", vxui::MsgDlgType::mtInformation,
                         vxui::mbOK, this);
}

void TPdgEditAddress::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    // The base class sees the key first. Below, key is set to 0 once it is handled, so that it is
    // not acted on again.
    TPVxDialog::FormKeyDown(key, shift);
    if (key == Qt::Key_Escape) {
        key = 0;
        actCancelExecute();
    } else if (key == Qt::Key_F4 || (key == Qt::Key_S && shift == Qt::ControlModifier)) {
        key = 0;
        if (events.Modified() && !closing_) actApplyExecute();
    } else if (shift == Qt::ControlModifier && (key == Qt::Key_PageUp || key == Qt::Key_PageDown)) {
        // Tab cycling over the visible tabs; reaching the first shows "Shopper".
        const bool back = key == Qt::Key_PageUp;
        key = 0;
        // The cycle runs from Shopper to the last visible tab and wraps at both ends. With Web
        // hidden, Page Down on Gift To (9) goes to Shopper (1), and Page Up on Shopper goes to 9.
        const int first = tabShopper, last = LastVisibleTab();
        int tab = pcEditAddress_->currentIndex();
        tab = back ? (tab <= first ? last : tab - 1) : (tab >= last ? first : tab + 1);
        pcEditAddress_->setCurrentIndex(tab);
        pcEditAddress_->setCurrentIndex(std::max(tab, int(tabShopper)));
        // The tab widget signals only when the index really changes, so the load is also called
        // directly; frames already loaded are not loaded twice.
        pcEditAddressChange();
    }
}
