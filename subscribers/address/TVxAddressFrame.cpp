// The shared part of the address frames (see TVxAddressFrame.h).
#include "subscribers/address/TVxAddressFrame.h"

#include "foundation/data/TVxDataSource.h"
#include "foundation/forms/TPVxDBPhoneEdit.h"
#include "foundation/forms/TPVxDBStateEdit.h"
#include "foundation/forms/TPVxDBTextEdit.h"
#include "foundation/forms/TPVxDBZIPEdit.h"
#include "foundation/forms/VxRequiredEdit.h"
#include "foundation/forms/VxStatusDialog.h"
#include "foundation/system/VxFileUtil.h"
#include "foundation/system/VxUserData.h"
#include "platform/ui/Forms.h"
#include "platform/ui/MessageBox.h"
#include "session/list/VxMainConfig.h"
#include "subscribers/address/TPdgMailingInfo.h"
#include "subscribers/address/VxCassLookup.h"
#include "subscribers/address/VxCassStatus.h"
#include "subscribers/record/TPdmEditAddress.h"
#include "subscribers/record/VxCassFields.h"
#include "subscribers/record/VxDialogSize.h"
#include "subscribers/record/VxSubscriberRowPost.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

// Holds what the delivery and bill-to frames share: the address edits, their binding to the
// subscriber row, and the status that goes with the address. A change in an edit leads to
// CheckCASS, which compares the texts with lastTexts_ and resets the status when the address
// differs. A lookup goes the other way: actCASSExecute sends the address out, and CassLookupDone
// writes the answer to the edits with swapping_ on, so that its own changes do not reset the
// status, and then to the row. BuildAddressRows creates the edits and must run before the frame is
// loaded.
TVxAddressFrame::TVxAddressFrame(const std::string& prefix, bool requireEditState, QWidget* parent)
    : QFrame(parent), prefix_(prefix), requireEditState_(requireEditState)
{
}

// The edits are child widgets and outlive this body, so they are taken off the data source here,
// while the pointers to them are still good.
TVxAddressFrame::~TVxAddressFrame()
{
    UnbindEdits();
}

// Lays out seven rows, row to row + 6, over four columns; a derived frame places its own widgets
// around them.
void TVxAddressFrame::BuildAddressRows(QGridLayout* grid, int row)
{
    auto text = [this](const char* name, int width) {
        auto* edit = new TPVxDBTextEdit(this);
        edit->setObjectName(name);
        edit->setMaxLength(width);
        return edit;
    };
    auto label = [this, grid](const char* caption, int r, int column) {
        grid->addWidget(new QLabel(caption, this), r, column);
    };
    teName2_ = text("teName2", 30);
    teAddr1_ = text("teAddr1", 30);
    teAddr2_ = text("teAddr2", 30);
    teCity_ = text("teCity", 20);
    teState_ = new TPVxDBStateEdit(this);
    teState_->setObjectName("teState");
    teZip_ = new TPVxDBZIPEdit(this);
    teZip_->setObjectName("teZip");
    teCountry_ = text("teCountry", 15);
    tePhone_ = new TPVxDBPhoneEdit(this);
    tePhone_->setObjectName("tePhone");
    // Each edit shows a text of its column's width whole.
    for (auto [edit, characters] : {std::pair<QWidget*, int>{teName2_, 30}, {teAddr1_, 30}, {teAddr2_, 30},
                                    {teCity_, 20}, {teState_, 3}, {teZip_, 10}, {teCountry_, 15}, {tePhone_, 14}})
        WidenForCharacters(edit, characters);
    label("2nd Name:", row, 0);
    grid->addWidget(teName2_, row, 1, 1, 3);
    label("Address 1:", row + 1, 0);
    grid->addWidget(teAddr1_, row + 1, 1, 1, 3);
    label("Address 2:", row + 2, 0);
    grid->addWidget(teAddr2_, row + 2, 1, 1, 3);
    label("City:", row + 3, 0);
    grid->addWidget(teCity_, row + 3, 1);
    label("ST:", row + 3, 2);
    grid->addWidget(teState_, row + 3, 3);
    label("ZIP:", row + 4, 0);
    grid->addWidget(teZip_, row + 4, 1);
    label("Country:", row + 4, 2);
    grid->addWidget(teCountry_, row + 4, 3);
    label("Phone:", row + 5, 0);
    grid->addWidget(tePhone_, row + 5, 1);

    auto* cass = new QHBoxLayout;
    // The button runs its action, by which scripts and keys reach it too.
    actCASS_ = new QAction("CASS:", this);
    actCASS_->setObjectName("actCASS");
    QObject::connect(actCASS_, &QAction::triggered, this, [this] { actCASSExecute(); });
    btnCass_ = new QPushButton("CASS:", this);
    btnCass_->setObjectName("btnCASS");
    imgCass_ = new QLabel(this);
    imgCass_->setObjectName("imgCASS");
    imgCass_->setFixedSize(16, 16);
    lblCassStatus_ = new QLabel(this);
    lblCassStatus_->setObjectName("lblCassStatus");
    lblMailingInfo_ = new QLabel("<a href=\"#\">Mailing Information</a>", this);
    lblMailingInfo_->setObjectName("lblMailingInfo");
    cass->addWidget(btnCass_);
    cass->addWidget(imgCass_);
    cass->addWidget(lblCassStatus_);
    cass->addStretch();
    cass->addWidget(lblMailingInfo_);
    grid->addLayout(cass, row + 6, 0, 1, 4);
    QObject::connect(btnCass_, &QPushButton::clicked, actCASS_, &QAction::trigger);
    QObject::connect(lblMailingInfo_, &QLabel::linkActivated, this, [this] { lblMailingInfoClick(); });

    // These five texts are the ones CheckCASS compares; second name, country and phone can change
    // without touching the status.
    for (auto* edit : std::initializer_list<VxDataAwareEdit*>{teAddr1_, teAddr2_, teCity_, teState_, teZip_})
        edit->OnChange = [this, edit] {
            HighlightRequiredEdit(edit);
            CheckCASS();
        };
}

void TVxAddressFrame::BindEdits()
{
    if (!PdmEditAddress) return;
    IVxDataSource* source = &PdmEditAddress->datasource();
    const std::pair<VxDataAwareEdit*, const char*> bound[] = {
        {teName2_, "NAME2"}, {teAddr1_, "ADDR1"}, {teAddr2_, "ADDR2"}, {teCity_, "CITY"},     {teState_, "STATE"},
        {teZip_, "ZIP"},     {teCountry_, "COUNTRY"}, {tePhone_, "PHONE"}};
    // The prefix picks the field set: ADDR1 is bound as it stands in the delivery frame and as
    // BILL_ADDR1 in the bill-to frame.
    for (const auto& [edit, field] : bound) {
        edit->SetDataField(prefix_ + field);
        edit->SetDataSource(source);
    }
}

void TVxAddressFrame::UnbindEdits()
{
    for (VxDataAwareEdit* edit : std::initializer_list<VxDataAwareEdit*>{teName2_, teAddr1_, teAddr2_, teCity_, teState_,
                                                                         teZip_, teCountry_, tePhone_})
        if (edit) edit->SetDataSource(nullptr);
}

void TVxAddressFrame::ColourRequired()
{
    for (QLineEdit* edit : std::initializer_list<QLineEdit*>{teAddr1_, teCity_, teState_, teZip_})
        HighlightRequiredEdit(edit);
}

TVxFBDataSet* TVxAddressFrame::Record() const
{
    return PdmEditAddress ? &PdmEditAddress->dataset() : nullptr;
}

// RememberTexts and TextsAsRemembered must list the five edits in the same order, since the saved
// texts are matched by index.
void TVxAddressFrame::RememberTexts()
{
    const QLineEdit* edits[] = {teAddr1_, teAddr2_, teCity_, teState_, teZip_};
    for (int i = 0; i < 5; ++i) lastTexts_[i] = edits[i]->text().toStdString();
}

bool TVxAddressFrame::TextsAsRemembered() const
{
    const QLineEdit* edits[] = {teAddr1_, teAddr2_, teCity_, teState_, teZip_};
    for (int i = 0; i < 5; ++i)
        if (lastTexts_[i] != edits[i]->text().toStdString()) return false;
    return true;
}

void TVxAddressFrame::ShowStatus()
{
    ShowCassStatus(Record(), prefix_, imgCass_, lblCassStatus_);
    imgCass_->show();
    lblCassStatus_->show();
}

void TVxAddressFrame::ShowNoStatus()
{
    ShowCassStatus(nullptr, prefix_, imgCass_, lblCassStatus_);
}

void TVxAddressFrame::CheckCASS()
{
    TVxFBDataSet* record = Record();
    if (!record || !record->Active() || loading_) return;
    const bool editing = record->State() == TVxDataSetState::dsEdit || record->State() == TVxDataSetState::dsInsert;
    // For the frame that needs an edit state, a change in a row that is only being browsed is left
    // alone and not remembered. The bill-to frame does not ask for that state and shows the status
    // even before it is loaded.
    if (!loaded_ || (requireEditState_ && !editing)) {
        if (!requireEditState_) ShowStatus();
        return;
    }
    // The comparison is with the texts of the previous check, not those of the load: after ZIP
    // 12345 becomes 12346, the status is reset and 12346 is remembered, so typing 12345 again
    // counts as a new change.
    if (TextsAsRemembered() || swapping_) {
        ShowStatus();
    } else {
        // When the reset changes the row, the edits' texts go to their
        // fields first, so that its refresh of the controls keeps what the
        // user typed.
        if (CassStatusOf(record, prefix_) != 0) PdmEditAddress->datasource().UpdateRecord();
        ResetCassStatus(*record, prefix_, imgCass_, lblCassStatus_);
    }
    RememberTexts();
}

void TVxAddressFrame::actCASSExecute()
{
    // One lookup at a time: the running one still uses the shared dialog and may change this
    // address when it ends.
    if (lookupRunning_) return;
    const std::string root = GetConfigString("Machine.Services.CassURL");
    const std::string url = CassLookupUrl(root, teAddr1_->GetText(), teAddr2_->GetText(), teCity_->GetText(),
                                          teState_->GetText(), teZip_->GetText());
    // One dialog for every lookup of the frame, kept until the frame goes:
    // its own calls may still be on the stack when a lookup ends.
    if (!lookupDialog_) lookupDialog_ = std::make_unique<TPVxStatusDialog>(window());
    lookupDialog_->SetLogFile(GetProgramTempDir() + "/CassLookup.zsl");
    // The dialog is reused, so a cancel from an earlier lookup has to be cleared before this one
    // starts.
    lookupDialog_->SetIsCancelled(false);
    lookupDialog_->SetTask("Downloading CASS lookup...");
    lookupDialog_->show();
    // Without a fetcher the failure goes through CassLookupDone like a real result, so the dialog
    // is hidden in one place.
    if (!CassFetcher()) {
        CassLookupDone({false, true, -1, false, "The online services are not part of this build.", {}});
        return;
    }
    // Set before the fetch starts, because the callback clears it; set afterwards, a fetch that
    // ends within the call would leave it on and block later lookups.
    lookupRunning_ = true;
    CassFetcher()(url, GetConfigString("Machine.Services.TrustedCAFile"), lookupDialog_.get(),
                  [this](const TCassTransfer& transfer) { CassLookupDone(transfer); });
}

// Only a completed transfer with status 200 reaches the address; a cancel, an unverified peer and
// other failures leave the edits and the row as they were. The dialog is hidden, not destroyed, on
// each path.
void TVxAddressFrame::CassLookupDone(const TCassTransfer& transfer)
{
    lookupRunning_ = false;
    TPVxStatusDialog* dialog = lookupDialog_.get();
    if (transfer.Cancelled) {
        const std::string text = "You cancelled the Roriravidev CASS lookup download.";
        if (dialog) dialog->AddInformation(text);
        vxui::MessageDlg(text, vxui::MsgDlgType::mtWarning, vxui::mbOK, this);
    } else if (transfer.PeerUnverified) {
        // A server that could not prove who it is gets nothing applied.
        vxui::MessageDlg("The CASS service could not be verified as the one configured, so the lookup was "
                         "stopped:\r\n" + transfer.Error,
                         vxui::MsgDlgType::mtError, vxui::mbOK, this);
    } else if (!transfer.Failed && transfer.Status == 200) {
        if (dialog && TPVxUserData().IsSupportMode()) dialog->AddProgress(transfer.Response);
        const TCassReply reply = ParseCassReply(transfer.Response);
        TVxFBDataSet* record = Record();
        // The record is fetched and tested anew because it may have been closed while the lookup
        // ran. A reply that is not usable changes nothing.
        if (reply.Usable() && record && record->Active()) {
            const TCassAddress address = CassAddressOf(reply);
            swapping_ = true;  // the lookup's own edits keep the new status
            teAddr1_->SetText(address.Addr1);
            teAddr2_->SetText(address.Addr2);
            teCity_->SetText(address.City);
            teState_->SetText(address.State);
            teZip_->SetText(address.Zip);
            teZip_->GetValid();
            teCountry_->SetText("");
            swapping_ = false;
            ApplyCassReply(*record, prefix_, reply, address, incounty_);
            PostSubscriberRow(*record, window());
            // The corrected address becomes the baseline; without this the next CheckCASS could
            // take it for typed text and reset the status just applied.
            RememberTexts();
            ShowStatus();
        }
    } else if (dialog && !transfer.Error.empty()) {
        dialog->AddLine(transfer.Error, 3);
    }
    if (dialog) dialog->hide();
}

void TVxAddressFrame::lblMailingInfoClick()
{
    if (!dgMailingInfo) return;
    // The inputs are set before exec because the dialog reads them in its show event, and set on
    // each click because it then drops the record.
    dgMailingInfo->SetCaption(MailingCaption());
    dgMailingInfo->SetRecord(Record(), prefix_);
    vxui::CenterOn(dgMailingInfo, this);
    dgMailingInfo->exec();
}
