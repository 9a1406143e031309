// The mailing information dialog (see TPdgMailingInfo.h).
#include "subscribers/address/TPdgMailingInfo.h"

#include "foundation/system/VxUserData.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/ui/QtText.h"
#include "presort/core/VxPostalTables.h"
#include "session/list/TPdmList.h"
#include "session/list/TPdmProgram.h"
#include "subscribers/address/VxCassStatus.h"
#include "subscribers/record/VxCassFields.h"
#include "subscribers/record/VxDialogSize.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

// Fills a read-only dialog with the postal facts of one address, taken from one of two sources. A
// show event runs FormShow, which builds a TMailingInfo from the caller's open record when there
// is one and otherwise from a single row of TBL_ADDRESS_DB; Display then copies that structure
// into the labels. Caption, record and address id must therefore be set before the dialog is
// shown, and the record or id set again for the next show, because FormShow drops them.
TPdgMailingInfo* dgMailingInfo = nullptr;

namespace {

// Position is the key here: a caption's index is also the index of its label in values_ and of its
// text in Display, so adding or moving a row means changing them together. Index 9 holds the
// status image, 10 the status text with its number, and 11 a label kept off the form.
const char* const kRowCaptions[13] = {"Carrier Route:", "Subscriber's County:", "Delivery Post Office County:",
                                      "In-County:", "Delivery Point:", "eLOT:",
                                      "eLOT Ascending/Descending Indicator:", "Walk Sequence:",
                                      "Vextorial Master ID:", "CASS Status:", "Status Code:", "", "Address Type:"};

// The one program-database lookup text of an id, or `otherwise` unless
// exactly one row is found.
std::string LookupText(const char* table, const char* idField, const char* textField, int id,
                       const std::string& otherwise)
{
    if (!dmProgram) return otherwise;
    TVxFBDataSet& ds = dmProgram->DataSet(std::string(table) == "TLKP_CASS_STATUS" ? "fdsLkCassStatus" : "fdsLkAddrType");
    if (!ds.Active()) ds.Open();
    int found = 0;
    std::string text;
    // The scan runs to the end instead of stopping at the first match, because a duplicate must be
    // noticed: two rows with id 3 give found == 2 and the fallback is returned, as it is for no
    // row at all.
    for (ds.First(); !ds.Eof(); ds.Next())
        if (ds.FieldByName(idField).AsInteger() == id) {
            ++found;
            text = ds.FieldByName(textField).AsString();
        }
    return found == 1 ? text : otherwise;
}

}  // namespace

std::string CountyNameOrNotFound(const TVxPostalTables& tables, const std::string& key)
{
    const std::string name = Trim(tables.GetCityName(key));
    return name.empty() ? "(not found)" : name;
}

TMailingInfo MailingInfoOfRecord(TVxFBDataSet& r, const std::string& p, const TVxPostalTables& tables, bool supportMode)
{
    TMailingInfo info;
    info.CarrierRoute = r.FieldByName(p + "CARRT").AsString();
    // The county key is the state followed by the code padded to three digits, so state OH with
    // code 7 gives OH007. The key also serves as the row's tool tip.
    char county[16];
    std::snprintf(county, sizeof county, "%03d", r.FieldByName(p + "COUNTY_CODE").AsInteger());
    info.SubscriberCountyHint = r.FieldByName(p + "STATE").AsString() + county;
    info.SubscriberCounty = CountyNameOrNotFound(tables, info.SubscriberCountyHint);
    // Only the five-digit part of the ZIP is looked up, so 12345-6789 searches with 12345; an
    // empty or shorter ZIP goes through as it is.
    info.DeliveryCountyHint = tables.GetText6ByNumber(r.FieldByName(p + "ZIP").AsString().substr(0, 5));
    info.DeliveryCounty = CountyNameOrNotFound(tables, info.DeliveryCountyHint);
    info.InCounty = r.FieldByName(p + "INCOUNTY_FLAG").AsString();
    info.DeliveryPoint = r.FieldByName(p + "DP_CODE").AsString();
    info.ELot = r.FieldByName(p + "LOT_NO").AsString();
    info.ELotIndicator = r.FieldByName(p + "LOT_CODE").AsString();
    info.WalkSequence = r.FieldByName(p + "CARRT_SEQ").AsString();
    info.MasterId = r.FieldByName(p + "CASS_ID").AsString();
    info.CassStatus = CassStatusOf(&r, p);
    info.StatusNumber = r.FieldByName(p + "CASS_STATUS").AsString();
    if (supportMode)
        info.StatusText = LookupText("TLKP_CASS_STATUS", "CASS_STATUS_ID", "CASS_STATUS", info.CassStatus, "Unknown");
    // An empty id leaves the row blank, while an id with no single match shows its own text, so an
    // unknown 5 appears as 5.
    const std::string type = r.FieldByName(p + "ADDRESS_TYPE_ID").AsString();
    info.AddressType = type.empty() ? type
                                    : LookupText("TLKP_ADDRESS_TYPE", "ADDRESS_TYPE_ID", "ADDRESS_TYPE",
                                                 r.FieldByName(p + "ADDRESS_TYPE_ID").AsInteger(), type);
    return info;
}

TPdgMailingInfo::TPdgMailingInfo(QWidget* parent) : TPVxDialog(parent)
{
    setObjectName("PdgMailingInfo");
    setWindowTitle("Mailing Information");
    // The first dialog built becomes the shared one that the address frames open; a later instance
    // leaves the pointer alone.
    if (!dgMailingInfo) dgMailingInfo = this;
    auto* layout = new QVBoxLayout(this);
    group_ = new QGroupBox(this);
    auto* form = new QFormLayout(group_);
    for (int i = 0; i < 13; ++i) {
        values_[i] = new QLabel(group_);
        values_[i]->setObjectName(QString("lblValue%1").arg(i));
        if (i == 9) {
            auto* row = new QHBoxLayout;
            imgCass_ = new QLabel(group_);
            imgCass_->setFixedSize(16, 16);
            row->addWidget(imgCass_);
            row->addWidget(values_[i]);
            form->addRow(kRowCaptions[i], row);
        } else if (i == 11) {
            continue;  // the status number stands beside the status text
        } else {
            form->addRow(kRowCaptions[i], values_[i]);
        }
    }
    values_[11]->setParent(group_);
    values_[11]->hide();  // the number stands in the status code row
    group_->setMinimumWidth(400);
    layout->setContentsMargins(9, 9, 9, 32);  // the quick-help switch sits below
    layout->addWidget(group_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("btnOK");
    QObject::connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    FitDialogToContents(*this, 600, 400);
}

TPdgMailingInfo::~TPdgMailingInfo()
{
    if (dgMailingInfo == this) dgMailingInfo = nullptr;
}

void TPdgMailingInfo::showEvent(QShowEvent* event)
{
    TPVxDialog::showEvent(event);
    FormShow();
}

TMailingInfo TPdgMailingInfo::FromAddressDatabase()
{
    TMailingInfo info;
    const std::string na = "N/A";
    // The list is positional and follows the declaration order of TMailingInfo, so reordering the
    // fields there would shift these texts. CassStatus is not listed and keeps its default of 0.
    info = {na, na, "", "", "", na, na, na, na, na, na, "", na, ""};
    if (!dmList || !dmList->IsListOpen()) return info;
    TVxFBTransaction read(dmList->dbcList, TVxFBTransaction::Mode::ReadOnly);
    TVxFBQuery q(dmList->dbcList, read);
    q.SetSQL("select * from TBL_ADDRESS_DB where ADDRESS_ID = :ADDRESS_ID");
    q.ParamByName("ADDRESS_ID").SetAsInteger(addressId_);
    q.ExecQuery();
    std::vector<std::vector<std::string>> rows;
    int status = 0;
    for (; !q.Eof(); q.Next()) {
        rows.push_back({q.FieldByName("CRIS").AsString(), q.FieldByName("COUNTY").AsString(),
                        q.FieldByName("DP").AsString(), q.FieldByName("ELOT_NUM").AsString(),
                        q.FieldByName("ELOT_CODE").AsString(), q.FieldByName("WS").AsString(),
                        q.FieldByName("ADDRESS_ID").AsString(), q.FieldByName("STATUS").AsString(),
                        q.FieldByName("DP_USAGE_CODE").AsString()});
        status = q.FieldByName("STATUS").AsInteger();
    }
    q.Close();
    read.Rollback();
    // An id without exactly one row keeps the N/A defaults, which is why the rows are gathered
    // first and status, overwritten for each row, is used only past this test.
    if (rows.size() != 1) return info;
    const auto& row = rows.front();
    info.CarrierRoute = row[0];
    info.SubscriberCounty = row[1];
    info.InCounty = "N/A";
    info.DeliveryPoint = row[2];
    info.ELot = row[3];
    info.ELotIndicator = row[4];
    info.WalkSequence = row[5];
    info.MasterId = row[6];
    info.CassStatus = status;
    info.StatusNumber = row[7];
    info.AddressType = row[8];
    info.DeliveryCounty.clear();
    return info;
}

void TPdgMailingInfo::FormShow()
{
    group_->setTitle(vxui::ToQt(caption_));
    // An open record wins over an address id; a record that is set but closed falls back to the
    // database too.
    if (record_ && record_->Active()) {
        // The postal tables are taken for this show only.
        TVxPostalTables tables;
        shown_ = MailingInfoOfRecord(*record_, prefix_, tables, TPVxUserData().IsSupportMode());
    } else {
        shown_ = FromAddressDatabase();
    }
    Display();
    // The texts are already copied into shown_, so the borrowed record pointer need not be kept
    // while the dialog waits for its next use.
    addressId_ = 0;
    record_ = nullptr;
}

void TPdgMailingInfo::Display()
{
    const std::string texts[13] = {shown_.CarrierRoute, shown_.SubscriberCounty, shown_.DeliveryCounty,
                                   shown_.InCounty,      shown_.DeliveryPoint,   shown_.ELot,
                                   shown_.ELotIndicator, shown_.WalkSequence,    shown_.MasterId,
                                   "",                   shown_.StatusText,      shown_.StatusNumber,
                                   shown_.AddressType};
    for (int i = 0; i < 13; ++i)
        if (i != 9) values_[i]->setText(vxui::ToQt(texts[i]));
    // Overwrites what the loop put in row 10: text Unknown with number 7 reads Unknown 7. Label 11
    // gets the number too but stays hidden.
    values_[10]->setText(vxui::ToQt(shown_.StatusText + " " + shown_.StatusNumber));
    values_[1]->setToolTip(vxui::ToQt(shown_.SubscriberCountyHint));
    values_[2]->setToolTip(vxui::ToQt(shown_.DeliveryCountyHint));
    ShowCassStatusImage(shown_.CassStatus, imgCass_, values_[9]);
}
