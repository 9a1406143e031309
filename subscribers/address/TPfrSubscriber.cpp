// The delivery-address and bill-to frames (see TPfrSubscriber.h).
#include "subscribers/address/TPfrSubscriber.h"

#include "foundation/data/TVxDataSource.h"
#include "foundation/forms/TPVxDBPhoneEdit.h"
#include "foundation/forms/TPVxDBStateEdit.h"
#include "foundation/forms/TPVxDBTextEdit.h"
#include "foundation/forms/TPVxDBZIPEdit.h"
#include "foundation/forms/VxRequiredEdit.h"
#include "foundation/forms/VxStatusDialog.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/QtText.h"
#include "session/list/TPdmList.h"
#include "session/list/TPdmProgram.h"
#include "subscribers/record/TPdmEditAddress.h"
#include "subscribers/record/VxAddressSwap.h"
#include "subscribers/record/VxDialogSize.h"
#include "subscribers/record/VxSubscriberRowPost.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <tuple>

namespace {

// Builds the delivery-address and bill-to frames and ties them to the one subscriber row held by
// PdmEditAddress. Load binds the edits, fills the combos and records the starting address texts
// and primary/alternate flag; later choices in a combo or the check box go straight into the row,
// and the name-type and primary/alternate handlers then move names or swap addresses. The flags
// loading_, loaded_ and swapping_, shared with the base frame, tell its status check which changes
// come from the program, so edits count as the user's only after Load has finished.
std::string SubscriberNumber()
{
    return PdmEditAddress ? PdmEditAddress->dataset().FieldByName("ADDRESS_ID").AsString() : std::string();
}

}  // namespace

// The empty prefix selects the unprefixed address fields, and true makes the base frame check the
// status only while the row is being edited or inserted. Nothing is bound to data here; that waits
// for Load.
TPfrSubscriber::TPfrSubscriber(QWidget* parent) : TVxAddressFrame("", true, parent)
{
    setObjectName("frSubscriber1");
    auto* grid = new QGridLayout(this);
    lcbNameType_ = new QComboBox(this);
    lcbNameType_->setObjectName("lcbNameType");
    grid->addWidget(new QLabel("Type:", this), 0, 0);
    grid->addWidget(lcbNameType_, 0, 1);

    auto text = [this](const char* name, int width) {
        auto* edit = new TPVxDBTextEdit(this);
        edit->setObjectName(name);
        edit->setMaxLength(width);
        return edit;
    };
    tePrefix_ = text("tePrefix", 20);
    teNameFirst_ = text("teNameFirst", 20);
    teNameLast_ = text("teNameLast", 20);
    teSuffix_ = text("teSuffix", 20);
    teNameCompany_ = text("teNameCompany", 30);
    // A name of 20 characters shows whole: first name on its own row, last
    // name and suffix on the next.
    personRow_ = new QWidget(this);
    auto* person = new QGridLayout(personRow_);
    person->setContentsMargins(0, 0, 0, 0);
    person->addWidget(new QLabel("First Name", personRow_), 0, 0);
    person->addWidget(new QLabel("Last Name", personRow_), 1, 0);
    person->addWidget(new QLabel("Suffix", personRow_), 1, 2);
    for (auto [edit, row, column, span] : {std::tuple<QWidget*, int, int, int>{teNameFirst_, 0, 1, 3},
                                          {teNameLast_, 1, 1, 1}, {teSuffix_, 1, 3, 1}}) {
        edit->setParent(personRow_);
        person->addWidget(edit, row, column, 1, span);
    }
    WidenForCharacters(teNameFirst_, 20);
    WidenForCharacters(teNameLast_, 20);
    WidenForCharacters(teSuffix_, 6);
    WidenForCharacters(tePrefix_, 8);
    WidenForCharacters(teNameCompany_, 30);
    companyRow_ = new QWidget(this);
    auto* company = new QHBoxLayout(companyRow_);
    company->setContentsMargins(0, 0, 0, 0);
    company->addWidget(new QLabel("Company Name", companyRow_));
    teNameCompany_->setParent(companyRow_);
    company->addWidget(teNameCompany_);
    grid->addWidget(new QLabel("Prefix", this), 1, 0);
    grid->addWidget(tePrefix_, 1, 1);
    grid->addWidget(personRow_, 2, 0, 1, 4);
    grid->addWidget(companyRow_, 3, 0, 1, 4);
    // The address block starts at row 4 and uses seven rows, 4 to 10, which is why the e-mail goes
    // to row 11. Its phone row is 4 + 5 = 9 and fills columns 0 and 1 only, leaving columns 2 and
    // 3 for the check box and the extra e-mail button.
    BuildAddressRows(grid, 4);

    teEmail_ = text("teEmail", 80);
    auto* emailLabel = new QLabel("<a href=\"#\">Email:</a>", this);
    emailLabel->setObjectName("Label10");
    QObject::connect(emailLabel, &QLabel::linkActivated, this, [this] { actMailToExecute(); });
    grid->addWidget(emailLabel, 11, 0);
    grid->addWidget(teEmail_, 11, 1, 1, 3);
    WidenForCharacters(teEmail_, 34);
    auto* actExtraEmail = new QAction("Extra &Email...", this);
    actExtraEmail->setObjectName("actExtraEmail");
    QObject::connect(actExtraEmail, &QAction::triggered, this, [this] {
        if (ShowExtraEmail) ShowExtraEmail();
    });
    auto* extraEmail = new QPushButton("Extra &Email...", this);
    extraEmail->setObjectName("btnExtraEmail");
    extraEmail->setAutoDefault(false);
    grid->addWidget(extraEmail, 9, 3);
    QObject::connect(extraEmail, &QPushButton::clicked, actExtraEmail, &QAction::trigger);
    cbDoNotCall_ = new QCheckBox("DNC", this);
    cbDoNotCall_->setObjectName("cbDoNotCall");
    grid->addWidget(cbDoNotCall_, 9, 2);
    lcbZone_ = new QComboBox(this);
    lcbZone_->setObjectName("lcbZone");
    grid->addWidget(new QLabel("Zone:", this), 12, 0);
    grid->addWidget(lcbZone_, 12, 1);
    lcbPaFlag_ = new QComboBox(this);
    lcbPaFlag_->setObjectName("lcbPaFlag");
    grid->addWidget(lcbPaFlag_, 12, 2, 1, 2);

    for (TPVxDBTextEdit* edit : {teNameFirst_, teNameLast_, teNameCompany_})
        edit->OnChange = [edit] { HighlightRequiredEdit(edit); };
    // QComboBox emits activated only when the user picks an item, not on setCurrentIndex, so
    // showing the row's value does not write it back. The field is assigned before the handler
    // runs because the handler reads the new type from the row.
    QObject::connect(lcbNameType_, qOverload<int>(&QComboBox::activated), this, [this](int) {
        AssignFromCombo(lcbNameType_, "NAME_TYPE_ID");
        NameTypeChanged();
    });
    QObject::connect(lcbPaFlag_, qOverload<int>(&QComboBox::activated), this, [this](int) {
        AssignFromCombo(lcbPaFlag_, "PA_FLAG_ID");
        PrimaryAlternateChanged();
    });
    QObject::connect(lcbZone_, qOverload<int>(&QComboBox::activated), this,
                     [this](int) { AssignFromCombo(lcbZone_, "ABC_ZONE_CODE"); });
    QObject::connect(cbDoNotCall_, &QCheckBox::clicked, this, [this](bool on) {
        if (!PdmEditAddress || loading_) return;
        SetDataSetField(PdmEditAddress->dataset(), "DO_NOT_CALL", TVxFBValue::FromFlag(on));
        VxDataSetChanged(PdmEditAddress->dataset());
    });
}

// Each item carries its id as data, which ShowComboValue searches for and AssignFromCombo writes.
// The zones come from the edit-address module and the other lists from the program module; if that
// one is absent, the combo stays empty.
void TPfrSubscriber::FillCombo(QComboBox* combo, const char* dataSet, const char* idField, const char* textField)
{
    combo->clear();
    TVxFBDataSet* ds = nullptr;
    if (std::string(dataSet) == "fdsZone")
        ds = &PdmEditAddress->Lookup("fdsZone");
    else if (dmProgram)
        ds = &dmProgram->DataSet(dataSet);
    if (!ds) return;
    if (!ds->Active()) ds->Open();
    for (ds->First(); !ds->Eof(); ds->Next())
        combo->addItem(vxui::ToQt(ds->FieldByName(textField).AsString()), ds->FieldByName(idField).AsInteger());
}

void TPfrSubscriber::ShowComboValue(QComboBox* combo, const char* field)
{
    TVxFBField f = PdmEditAddress->dataset().FieldByName(field);
    combo->setCurrentIndex(f.IsNull() ? -1 : combo->findData(f.AsInteger()));
}

void TPfrSubscriber::AssignFromCombo(QComboBox* combo, const char* field)
{
    if (!PdmEditAddress || loading_ || !combo->currentData().isValid()) return;
    SetDataSetField(PdmEditAddress->dataset(), field, TVxFBValue::FromInt(combo->currentData().toInt()));
}

// PdmEditAddress must exist before this is called, since its record is used without a test. The
// order matters: lists are filled before their values are shown, and the texts are remembered
// after binding, so that they hold the row's own address as the baseline for CheckCASS.
void TPfrSubscriber::Load(TvxLogger* logger)
{
    logger_ = logger;
    // An OnChange fired while the edits are being bound finds loading_ on and is ignored by
    // CheckCASS, so opening a subscriber does not reset the address status.
    loading_ = true;
    loaded_ = false;
    swapping_ = false;
    TVxFBDataSet& record = PdmEditAddress->dataset();
    if (!record.Active()) record.Open();
    BindEdits();
    const std::pair<TPVxDBTextEdit*, const char*> names[] = {{tePrefix_, "NAME_PREFIX"},
                                                             {teNameFirst_, "NAME_FIRST"},
                                                             {teNameLast_, "NAME_LAST"},
                                                             {teSuffix_, "NAME_SUFFIX"},
                                                             {teNameCompany_, "NAME_COMPANY"},
                                                             {teEmail_, "EMAIL"}};
    for (const auto& [edit, field] : names) {
        edit->SetDataField(field);
        edit->SetDataSource(&PdmEditAddress->datasource());
    }
    FillCombo(lcbNameType_, "ibtNameType", "NAME_TYPE_ID", "NAME_TYPE");
    FillCombo(lcbPaFlag_, "ibtPAFlag", "PA_FLAG_ID", "PA_FLAG");
    FillCombo(lcbZone_, "fdsZone", "ZONE_ID", "DESCRIPTION");
    ShowComboValue(lcbNameType_, "NAME_TYPE_ID");
    ShowComboValue(lcbPaFlag_, "PA_FLAG_ID");
    ShowComboValue(lcbZone_, "ABC_ZONE_CODE");
    cbDoNotCall_->setChecked(record.FieldByName("DO_NOT_CALL").AsFlag());
    NameTypeChanged();
    ColourRequired();
    for (TPVxDBTextEdit* edit : {teNameFirst_, teNameLast_, teNameCompany_}) HighlightRequiredEdit(edit);
    TVxFBField pa = record.FieldByName("PA_FLAG_ID");
    lastPaFlag_ = pa.IsNull() ? std::nullopt : std::optional(pa.AsInteger());
    RememberTexts();
    ShowStatus();
    loaded_ = true;
    loading_ = false;
}

// loading_ stays on after this returns, so combo choices are not written to the row and CheckCASS
// does nothing until the next Load turns it off.
void TPfrSubscriber::ClearDisplay()
{
    loading_ = true;
    loaded_ = false;
    swapping_ = false;
    imgCass_->hide();
    lblCassStatus_->hide();
    ShowNoStatus();
    lastPaFlag_.reset();
    for (auto& text : lastTexts_) text.clear();
    UnbindEdits();
    for (TPVxDBTextEdit* edit : {tePrefix_, teNameFirst_, teNameLast_, teSuffix_, teNameCompany_, teEmail_})
        edit->SetDataSource(nullptr);
}

void TPfrSubscriber::NameTypeChanged()
{
    if (!PdmEditAddress) return;
    TVxFBDataSet& record = PdmEditAddress->dataset();
    // A type of 1 or none at all counts as a person; other types show the company row.
    const bool person = record.FieldByName("NAME_TYPE_ID").AsInteger() == 1 || record.FieldByName("NAME_TYPE_ID").IsNull();
    personRow_->setVisible(person);
    companyRow_->setVisible(!person);
    if (loading_ || record.State() == TVxDataSetState::dsInsert) return;
    bool copied = false;
    if (!person && record.FieldByName("NAME_COMPANY").IsNull()) {
        std::string joined;
        // Null parts are skipped without leaving a double space: first name Ann, no last name and
        // suffix Jr give Ann Jr.
        for (const char* field : {"NAME_FIRST", "NAME_LAST", "NAME_SUFFIX"}) {
            TVxFBField f = record.FieldByName(field);
            if (!f.IsNull()) joined += (joined.empty() ? "" : " ") + f.AsString();
        }
        SetDataSetField(record, "NAME_COMPANY", joined.empty() ? TVxFBValue::Null() : TVxFBValue::FromString(joined));
        copied = !joined.empty();
    } else if (person && record.FieldByName("NAME_LAST").IsNull() && !record.FieldByName("NAME_COMPANY").IsNull()) {
        // The reverse copy does not split the text: company Ann Lee becomes last name Ann Lee, and
        // first name and suffix are left as they are.
        SetDataSetField(record, "NAME_LAST", TVxFBValue::FromString(record.FieldByName("NAME_COMPANY").AsString()));
        copied = true;
    }
    if (copied) {
        // Posted into the open transaction and read back.
        if (PostSubscriberRow(record, window())) record.Refresh();
    }
    VxDataSetChanged(record);
    for (TPVxDBTextEdit* edit : {teNameFirst_, teNameLast_, teNameCompany_}) HighlightRequiredEdit(edit);
}

void TPfrSubscriber::PrimaryAlternateChanged()
{
    if (!PdmEditAddress) return;
    TVxFBDataSet& record = PdmEditAddress->dataset();
    if (record.State() == TVxDataSetState::dsInsert) return;
    TVxFBField pa = record.FieldByName("PA_FLAG_ID");
    // Picking the value already shown must not swap the addresses again: with lastPaFlag_ 1,
    // picking 1 returns here, while 2 goes on, swaps and is remembered for the next choice.
    if (pa.IsNull() || (lastPaFlag_ && *lastPaFlag_ == pa.AsInteger())) return;
    // While the swap rewrites the address fields, changes in the bound edits would look like
    // typing; with swapping_ on, CheckCASS shows the status and does not reset it.
    swapping_ = true;
    TPVxStatusDialog dialog(window());
    SwapPrimaryAndAlternateAddress(record, &dialog);
    lastPaFlag_ = pa.AsInteger();
    RememberTexts();
    ShowStatus();
    swapping_ = false;
}

std::string TPfrSubscriber::MailingCaption() const
{
    const bool alternate = PdmEditAddress && PdmEditAddress->dataset().FieldByName("PA_FLAG_ID").AsInteger() == 2;
    return (alternate ? "Alternate address for subscriber #" : "Primary address for subscriber #") + SubscriberNumber();
}

void TPfrSubscriber::actMailToExecute()
{
    // Reads the edit and not the field, so an address still being typed is used. Text without an @
    // starts no mail program.
    const std::string address = teEmail_->GetText();
    if (address.find('@') == std::string::npos || address.find_first_not_of(' ') == std::string::npos) return;
    vxui::OpenOnDesktop("mailto:" + Trim(address), this);
}

// ---------------------------------------------------------------- bill-to

TPfrBillTo::TPfrBillTo(QWidget* parent) : TVxAddressFrame("BILL_", false, parent)
{
    setObjectName("frBillTo1");
    auto* grid = new QGridLayout(this);
    // With no name block above, the address rows take 0 to 6; row 8 below them takes up the spare
    // height.
    BuildAddressRows(grid, 0);
    grid->setRowStretch(8, 1);
}

void TPfrBillTo::Load()
{
    loading_ = true;
    BindEdits();
    ColourRequired();
    ShowStatus();
    RememberTexts();
    loaded_ = true;
    loading_ = false;
}

// With loaded_ off, CheckCASS in this frame can still show a status but can no longer reset one,
// so emptying the edits leaves the billing status in the row alone.
void TPfrBillTo::Unload()
{
    loading_ = false;
    loaded_ = false;
    ShowNoStatus();
    UnbindEdits();
}

std::string TPfrBillTo::MailingCaption() const
{
    return "Billing address for subscriber #" + SubscriberNumber();
}
