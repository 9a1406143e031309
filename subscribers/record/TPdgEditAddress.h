// TPdgEditAddress ("Subscriber"): the subscriber screen, in which one
// subscriber is added, edited, saved and deleted. It works on the one row
// of TPdmEditAddress through its edit controller; the delivery-address
// frame sits beside the tabs, whose frames load on first need.
#pragma once

#include "foundation/data/VxDataEvents.h"
#include "foundation/forms/VxDialog.h"
#include "subscribers/payments/VxPaymentEntry.h"
#include "subscribers/web/VxWebInfo.h"
#include "platform/fb/TVxFBValue.h"

#include <memory>
#include <string>
#include <vector>

class QAction;
class QGroupBox;
class QPushButton;
class QTabWidget;
class TPfrBillTo;
class TPFrWeb;
class TPfrPayments;
class TPfrSalesTax;
class TPdmUEIncm;
class TPfrGiftRecipients;
class TPfrMemos;
class TPfrUserDefined;
class TPfrNotes;
class TPfrStatusSS;
class TPfrStatusShopper;
class TPfrSubDetails;
class TPfrSubStatus;
class TPfrSubscriber;
class TVxIncountyCheck;
class TvxLogger;
struct TSubscriberEntries;

class TPdgEditAddress : public TPVxDialog {
public:
    explicit TPdgEditAddress(QWidget* parent = nullptr);
    ~TPdgEditAddress() override;

    // The modal result; mrAbort when the subscriber was deleted.
    int EditSubscriber(int addressId);
    // The number the new record received (also when cancelled).
    int AddSubscriber();

    void SetListName(const std::string& name) { listName_ = name; }
    void SetListId(int id) { listId_ = id; }
    void SetLogger(TvxLogger* logger) { logger_ = logger; }
    int AddressId() const { return addressId_; }
    TVxDataEvents& Events() { return events; }

    // ---- the steps the screen's handlers run (callable without a screen) ----
    // EditSubscriber's steps before the screen shows.
    void PrepareEdit(int addressId);
    void MakeNewRecord();
    void FormShow();
    bool ValidateSubscriber(bool show);
    TSubscriberEntries Entries() const;
    void eventsBeforeApply();
    // The save's last step before its commit: the rate it gives the
    // subscriber is held, or the save stops with the user told why.
    void eventsBeforeCommit();
    void actApplyExecute();
    void actOKExecute();
    void actCancelExecute();
    bool FormCloseQuery();
    void actDeleteExecute();
    void actChangeLogExecute();
    void pcEditAddressChange();
    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;
    // Nothing differs from the snapshot of a new record.
    bool SnapshotUnchanged() const;
    void LoadFrames();
    void UnloadFrames();
    // Saves pending changes, shows the payment dialog for this subscriber
    // with `type`, then shows the record as the dialog left it.
    void ShowPaymentDialog(TTransactionTypes type);
    // "Extend Request..." of a requester: the extension dialog, then the record reread.
    void ShowExtendRequester();
    // Rereads the record and refills the frames after a posting.
    void AfterPaymentTransaction();
    // The subscription-details frame's "Use Autopay:" box was clicked.
    void frSubscriber1CheckBox1Click(bool checked);

    // ---- the web posting's headless operation (the screen not shown) ----
    // A web subscription becomes a subscriber once: [0] is set to its
    // number, a new one or the one already carrying the web id.
    void ImportWebSubscriber(TVxWebAddressInfo& info);

    QTabWidget* Pages() const { return pcEditAddress_; }
    TPfrSubscriber* DeliveryFrame() const { return frSubscriber1_; }
    TPfrBillTo* BillToFrame() const { return frBillTo1_; }
    TPfrSubDetails* SubDetailsFrame() const { return frSubDetails1_; }
    TPfrSubStatus* StatusPanel() const { return frSubStatus1_; }
    TPfrStatusSS* VacationFrame() const { return frStatusSS1_; }
    TPfrStatusShopper* ShopperFrame() const { return frStatusShopper1_; }
    TPfrNotes* NotesFrame() const { return frNotes1_; }
    TPfrGiftRecipients* GiftRecipientsFrame() const { return frGiftRecipients1_; }
    TPFrWeb* WebFrame() const { return frWeb1_; }
    TPfrPayments* PaymentsFrame() const { return frPayments1_; }
    TPfrSalesTax* SalesTaxFrame() const { return frSalesTax1_; }
    TPfrMemos* MemosFrame() const { return frMemos1_; }
    TPfrUserDefined* UserDefinedFrame() const { return frUserDefined1_; }
    // "Extra Email..." of the delivery-address frame.
    void ShowExtraEmail();
    // Rereads the subscription details beside the tabs.
    void ReloadSubscriptionDetails();

    // The user-defined field definitions changed (the finder's captions follow).
    std::function<void()> UserFieldsConfigured;
    // The change-log dialog for a subscriber; unset: not in this build.
    std::function<void(int addressId)> ShowChangeLog;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void BuildControls();
    void eventsChange();
    void ReopenRecord();
    void TakeSnapshot();
    int LastVisibleTab() const;
    void Log(const std::string& text);
    // ADDRESS_ID of the subscriber with that web id; null for none.
    TVxFBValue WebIDOwner(const TVxFBValue& webId);
    // The name the rate lookup showed for `rateId`; empty when it shows none.
    std::string ShownRateName(int rateId);

    TVxDataEvents events;
    int addressId_ = 0;
    bool adding_ = false;
    bool closing_ = false;
    bool firstShow_ = true;
    bool framesUnloaded_ = true;
    bool billToLoaded_ = false;
    std::string listName_;
    int listId_ = 0;
    std::string designCaption_ = "Subscriber";
    std::string shownAddr1_, shownAddr2_;
    TVxFBValue shownNpDeliveredBy_, shownShopperDeliveredBy_;
    std::vector<TVxFBValue> snapshot_;
    std::unique_ptr<TVxIncountyCheck> incounty_;
    TvxLogger* logger_ = nullptr;

    QTabWidget* pcEditAddress_ = nullptr;
    QGroupBox* gbDelivery_ = nullptr;
    TPfrSubscriber* frSubscriber1_ = nullptr;
    TPfrBillTo* frBillTo1_ = nullptr;
    TPfrSubDetails* frSubDetails1_ = nullptr;
    TPfrSubStatus* frSubStatus1_ = nullptr;
    TPfrStatusSS* frStatusSS1_ = nullptr;
    TPfrStatusShopper* frStatusShopper1_ = nullptr;
    TPfrNotes* frNotes1_ = nullptr;
    TPfrGiftRecipients* frGiftRecipients1_ = nullptr;
    TPFrWeb* frWeb1_ = nullptr;
    TPfrPayments* frPayments1_ = nullptr;
    TPfrSalesTax* frSalesTax1_ = nullptr;
    TPfrMemos* frMemos1_ = nullptr;
    TPfrUserDefined* frUserDefined1_ = nullptr;
    bool paymentsLoaded_ = false;
    // The income routines' data module, while the screen needs one of its own.
    std::unique_ptr<TPdmUEIncm> income_;
    QAction* actApply_ = nullptr;
    QAction* actDelete_ = nullptr;
};

// The one subscriber screen of the run.
extern TPdgEditAddress* dgEditAddress;
