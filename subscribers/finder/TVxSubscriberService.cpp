// The subscribers' part of the main window (see TVxSubscriberService.h).
#include "subscribers/finder/TVxSubscriberService.h"

#include "foundation/config/utConfig.h"
#include "foundation/forms/VxStatusDialog.h"
#include "foundation/text/VxDateTime.h"
#include "platform/ui/Forms.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"
#include "session/list/TPdmList.h"
#include "session/list/VxMainConfig.h"
#include "session/seams/TPdmStatusBar.h"
#include "session/seams/VxWindowSeams.h"
#include "subscribers/expiration/TPdgChooseRate.h"
#include "subscribers/expiration/TVxRenewalRecalculation.h"
#include "subscribers/finder/TPdmFindAddress.h"
#include "subscribers/finder/TPfrFindAddress.h"
#include "subscribers/payments/TPdgAddPayment.h"
#include "subscribers/record/TPdgEditAddress.h"
#include "subscribers/record/TPdmEditAddress.h"
#include "subscribers/web/TVxWebPosting.h"

#include <QClipboard>
#include <QGuiApplication>

#include <QAction>
#include <QVBoxLayout>

#include <memory>

// Hosts the subscriber finder frame in a tab, wires it to the edit screen, status bar and main
// window actions, and carries it through the life of a list. ResetFinder embeds and binds the
// frame, ListOpened runs the first search and applies the column layouts, and ListClosing stores
// the layout and unbinds. Payments, web posting and renewal dates are separate operations on the
// current list. The shared screens and data modules are program-wide pointers that may be null, so
// most steps test them first or create a temporary dialog.
TPdmFindAddress* PdmFindAddress = nullptr;

TVxSubscriberService::TVxSubscriberService() = default;
TVxSubscriberService::~TVxSubscriberService() = default;

void TVxSubscriberService::Embed(QWidget* tab)
{
    // ResetFinder calls this each time, so a second call must do nothing; otherwise the tab would
    // get another frame and the menu actions would be connected twice.
    if (finder_ || !tab) return;
    // A QWidget holds only one layout, so an existing one is reused.
    auto* layout = tab->layout() ? tab->layout() : new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    finder_ = new TPfrFindAddress(tab);
    finder_->setObjectName("frFindAddress1");
    layout->addWidget(finder_);
    // The callbacks read dgEditAddress when they run, not now, so a screen created after embedding
    // is still found; without one they return 0.
    finder_->EditSubscriber = [](int id) { return dgEditAddress ? dgEditAddress->EditSubscriber(id) : 0; };
    finder_->AddSubscriber = [] { return dgEditAddress ? dgEditAddress->AddSubscriber() : 0; };
    finder_->ShowChangeLog = [](int id) {
        if (dgEditAddress && dgEditAddress->ShowChangeLog) dgEditAddress->ShowChangeLog(id);
    };
    finder_->RefreshStatusBar = [] {
        if (dmStatusBar) dmStatusBar->Refresh();
    };
    if (MainWindowWidget()) {
        finder_->SetLogger(MainWindowLogger());
        // Task > Receive Payments: the payment dialog for a run of subscribers.
        if (QAction* batch = MainWindowAction("actTaskBatchPay"))
            QObject::connect(batch, &QAction::triggered, finder_, [] { ReceivePayments(); });
        if (QAction* reset = MainWindowAction("actViewReset"))
            QObject::connect(reset, &QAction::triggered, finder_, [this] { ResetLayout(); });
        // With finder_ as context object, Qt drops the connection when the frame is destroyed. The
        // stored value is read back by ListOpened.
        if (QAction* banded = MainWindowAction("actViewBanded"))
            QObject::connect(banded, &QAction::toggled, finder_, [this](bool on) {
                SetBanded(on);
                if (ConfigTree) SetConfigBool("User.View.AddressGrid.Banded", on);
            });
    }
}

void TVxSubscriberService::ReceivePayments()
{
    // Owns the fallback dialog, which is destroyed when this method returns; a program-wide dialog
    // is only borrowed.
    std::unique_ptr<TPdgAddPayment> own;
    TPdgAddPayment* dialog = dgAddPayment;
    if (!dialog) {
        own = std::make_unique<TPdgAddPayment>(MainWindowWidget());
        dialog = own.get();
    }
    if (MainWindowWidget()) {
        dialog->SetLogger(MainWindowLogger());
        vxui::CenterOn(dialog, MainWindowWidget());
    }
    // Set on every call, because a shared dialog can still carry the type of an earlier use.
    dialog->TransactionType = TTransactionTypes::BatchPaymentTransaction;
    dialog->ShowFor(0);
}

// Writes to the connected list: a posting of 25.00 is made, and a transaction still open
// afterwards is committed before the grid searches again. Without a connection the result is a
// default one and no message appears.
TPostPaymentResult TVxSubscriberService::TestPostPayment()
{
    if (!dmList || !dmList->dbcList.Connected()) return {};
    TPdmAddPayment dm(dmList);
    const TPostPaymentResult result =
        TPaymentEntry(dm).PostPayment(1, 2, Currency::FromString("25.00"), "@@", WorkingNow(), false, 0);
    if (dmList->ibtList.InTransaction()) dmList->ibtList.Commit();
    if (finder_) finder_->Search();
    if (!result.Posted) vxui::MessageDlg(result.Reason, vxui::MsgDlgType::mtError, vxui::mbOK, MainWindowWidget());
    return result;
}

// The data module is handed over before Bind, which ties the frame to it.
void TVxSubscriberService::ResetFinder(QWidget* tab)
{
    Embed(tab);
    if (!finder_) return;
    finder_->SetDataModule(PdmFindAddress);
    // Bound only: the list's first search follows once it is open (ListOpened).
    finder_->Bind("AddressGrid");
    FocusFinder();
}

void TVxSubscriberService::ListOpened(const std::string& listName)
{
    if (dgEditAddress) {
        dgEditAddress->SetListName(listName);
        dgEditAddress->SetListId(GetConfigInt("List.ID"));
        if (MainWindowWidget()) dgEditAddress->SetLogger(MainWindowLogger());
        // Runs later, possibly after ListClosing has unbound the finder, hence the check at call
        // time.
        dgEditAddress->UserFieldsConfigured = [this] {
            if (finder_ && finder_->IsBound()) finder_->NameUserDefinedColumns();
        };
    }
    if (!finder_) return;
    finder_->Initialize("AddressGrid");
    // Must come before LoadCustomLayout, or the user's own columns would be stored as the default.
    // On the first opening the flag is false, so the untouched layout is saved and the flag set;
    // later openings skip this.
    if (!GetConfigBool("User.View.AddressGrid.DefaultSaved")) {
        finder_->SaveDefaultLayout();
        SetConfigBool("User.View.AddressGrid.DefaultSaved", true);
    }
    finder_->LoadCustomLayout();
    SetBanded(GetConfigBool("User.View.AddressGrid.Banded"));
    FocusFinder();
}

// The layout is saved while the frame is still bound. A repeated call finds it unbound and skips
// both steps, but still clears the edit module.
void TVxSubscriberService::ListClosing()
{
    if (finder_ && finder_->IsBound()) {
        finder_->SaveCustomLayout();
        finder_->Unbind();
    }
    if (PdmEditAddress) PdmEditAddress->Clear();
}

void TVxSubscriberService::FocusFinder()
{
    if (finder_) finder_->FocusQuery();
}

// The restored default also becomes the custom layout if it is still showing when ListClosing
// saves.
void TVxSubscriberService::ResetLayout()
{
    if (finder_) finder_->LoadDefaultLayout();
}

void TVxSubscriberService::SetBanded(bool on)
{
    if (finder_) finder_->setBanded(on);
}

void TVxSubscriberService::PostWebPayments()
{
    if (!dmList || !dmList->IsListOpen()) return;
    // Both fallback owners are declared before posting, so they are destroyed after it and its
    // references stay valid throughout the run.
    std::unique_ptr<TPdgEditAddress> ownScreen;
    TPdgEditAddress* screen = dgEditAddress;
    if (!screen) {
        ownScreen = std::make_unique<TPdgEditAddress>(MainWindowWidget());
        screen = ownScreen.get();
    }
    std::unique_ptr<TPVxStatusDialog> ownProgress;
    TPVxStatusDialog* progress = TPVxStatusDialog::ProgramWide();
    if (!progress) {
        ownProgress = std::make_unique<TPVxStatusDialog>(MainWindowWidget());
        progress = ownProgress.get();
    }
    if (MainWindowWidget()) vxui::CenterOn(progress, MainWindowWidget());
    TVxWebPosting posting(*dmList, *screen);
    posting.Progress = progress;
    // These hooks need the main window; without one they stay unset.
    if (MainWindowWidget()) {
        posting.Logger = MainWindowLogger();
        posting.Closing = [] { return MainWindowCloseRequested(); };
        posting.ClearCloseRequest = [] { ClearMainWindowCloseRequest(); };
        posting.HasFixPlugin = [] { return MainWindowHasTaskPlugin("FixZeroIncomePayments"); };
        posting.RunFixPlugin = [] { MainWindowRunTaskPlugin("FixZeroIncomePayments"); };
    }
    posting.ShowSummary = [](const std::string& text, bool error) {
        vxui::MessageDlg(text, error ? vxui::MsgDlgType::mtError : vxui::MsgDlgType::mtInformation, vxui::mbOK,
                         MainWindowWidget());
    };
    posting.CopyToClipboard = [](const std::string& text) {
        if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(vxui::ToQt(text));
    };
    posting.SearchAgain = [this] {
        if (finder_ && finder_->IsBound()) finder_->Search();
    };
    posting.Run();
}

// False means no open list or a cancelled dialog; true means only that the recalculation was
// called. The leading :: selects the free function, since the plain name would find this method.
bool TVxSubscriberService::RecalculateRenewalDates()
{
    if (!dmList || !dmList->IsListOpen()) return false;
    TPdgChooseRate dialog(MainWindowWidget());
    dialog.Prepare();
    if (MainWindowWidget()) vxui::CenterOn(&dialog, MainWindowWidget());
    if (dialog.exec() != vxui::mrOk) return false;
    ::RecalculateRenewalDates(dialog.Result());
    return true;
}
