// The subscriber screen's headless web operation: the web posting makes
// subscribers from web subscriptions through the screen's own record module
// and edit controller, without showing the screen, exactly as Add does.
// (What a web payment changes on its subscriber is written in the posting's
// own transaction: TVxWebSubscriberUpdates.) A subscription's rate that was
// removed, or is being removed, raises ERateRemoved or ERateBusy and nothing
// of it is saved.
#include "subscribers/record/TPdgEditAddress.h"

#include "foundation/data/TVxDataSource.h"
#include "foundation/text/VxDateTime.h"
#include "subscribers/rates/TRateGroup.h"
#include "subscribers/record/TPdmEditAddress.h"
#include "subscribers/record/TVxSubscriberRowWrite.h"

using namespace webinfo;

namespace {

// The subscriber columns filled from a web subscription's values 4 to 20.
const char* const kWebColumns[] = {"WEB_ID", "NAME_TYPE_ID", "NAME_FIRST", "NAME_LAST", "NAME_PREFIX", "NAME_SUFFIX",
                                   "NAME_COMPANY", "NAME2", "ADDR1", "ADDR2", "CITY", "STATE", "ZIP", "PHONE",
                                   "EMAIL", "TAX_DISTRICT", "TAX_AMOUNT"};
static_assert(std::size(kWebColumns) == aLastColumn - aFirstColumn + 1);

bool IsRate(const TVxFBValue& value) { return !value.IsNull() && value.AsInteger() > 0; }

// Edits the record where its controller sees it, so the change is saved.
void EditRecord(TVxFBDataSet& r)
{
    if (r.State() == TVxDataSetState::dsBrowse) r.Edit();
    VxDataSetChanged(r);
}

}  // namespace

TVxFBValue TPdgEditAddress::WebIDOwner(const TVxFBValue& webId)
{
    TVxFBTransaction& tr = PdmEditAddress->transaction();
    if (!tr.InTransaction()) tr.StartTransaction();
    TVxFBDataSet& q = PdmEditAddress->Lookup("fqWebID");
    q.Close();
    q.ParamByName("WEB_ID").SetValue(webId);
    q.Open();
    TVxFBValue owner = q.IsEmpty() ? TVxFBValue::Null() : q.FieldByName("ADDRESS_ID").Value();
    q.Close();
    return owner;
}

void TPdgEditAddress::ImportWebSubscriber(TVxWebAddressInfo& info)
{
    if (events.IsOpen()) events.CloseQuery();
    const TVxFBValue existing = WebIDOwner(info[aWebID]);
    if (!existing.IsNull()) {
        // Taken before: only its number goes back.
        info[aAddressID] = existing;
        PdmEditAddress->transaction().Rollback();
        return;
    }
    if (info[aGiftFromID].IsNull() && !info[aGiftFromWebID].IsNull()) {
        const TVxFBValue giver = WebIDOwner(info[aGiftFromWebID]);
        if (!giver.IsNull()) info[aGiftFromID] = giver;
    }
    try {
        MakeNewRecord();
        TVxFBDataSet& r = PdmEditAddress->dataset();
        info[aAddressID] = r.FieldByName("ADDRESS_ID").Value();
        EditRecord(r);
        for (int i = aFirstColumn; i <= aLastColumn; ++i) r.FieldByName(kWebColumns[i - aFirstColumn]).SetValue(info[i]);
        if (IsRate(info[aRate])) r.FieldByName("RATE_ID").SetValue(info[aRate]);
        r.FieldByName("GIFT_FROM").SetValue(info[aGiftFromID]);
        r.FieldByName("WEB_USERNAME").SetValue(info[aWebUserName]);
        r.FieldByName("WEB_PASSWORD").SetValue(info[aWebPassword]);
        r.FieldByName("WEB_RENEWAL_DATE").SetValue(info[aWebRenewalDate]);
        if (!info[aStartDate].IsNull()) {
            r.FieldByName("INITIAL_START_DATE").SetValue(info[aStartDate]);
            r.FieldByName("RENEWAL_DATE").SetValue(info[aStartDate]);
        }
        if (!info[aRate].IsNull() && IsAutopayRate(info[aRate].AsInteger())) {
            r.FieldByName("AUTOPAY").SetAsFlag(true);
            r.FieldByName("AUTOPAY_FREQUENCY_ID").SetAsInteger(1);
            r.FieldByName("AUTOPAY_PAYMENT_DATE").SetValue(r.FieldByName("RENEWAL_DATE").Value());
            r.FieldByName("NOTICE_TYPE_ID").SetAsInteger(3);
            TVxFBDataSet& codes = PdmEditAddress->Lookup("fdsPaymentCodes");
            codes.Close();
            codes.Open();
            r.FieldByName("AUTOPAY_PAYMENT_CODE_ID")
                .SetValue(codes.IsEmpty() ? TVxFBValue::Null() : codes.FieldByName("PAYMENT_CODE_ID").Value());
        }
        r.FieldByName("NP_STATUS_ID").SetAsInteger(2);
        r.Post();
        VxDataSetChanged(r);
        info[aAddressID] = r.FieldByName("ADDRESS_ID").Value();
        // The web's rate is held before the save: one removed or being
        // removed is the posting's to tell (ERateRemoved, ERateBusy).
        TVxFBTransaction& tr = PdmEditAddress->transaction();
        TVxSubscriberRowWrite::HoldGivenRate(tr.Database(), tr, addressId_);
        if (events.Apply()) {
            adding_ = false;
            snapshot_.clear();
        }
        events.CloseQuery();
    } catch (...) {
        if (events.IsOpen()) {
            events.Cancel();
            events.CloseQuery();
        }
        throw;
    }
    // A failed save was reported by the controller; its changes go.
    if (events.IsOpen()) {
        events.Cancel();
        events.CloseQuery();
    }
}
