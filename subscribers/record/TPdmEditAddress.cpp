// The subscriber record module (see TPdmEditAddress.h).
#include "subscribers/record/TPdmEditAddress.h"

#include "foundation/text/VxStrUtil.h"
#include "session/list/TPdmList.h"
#include "session/list/VxNamedDataSets.h"

#include <cctype>

// Holds one subscriber row and the lookup queries around it, all run in a single read-write
// transaction on the list's database. Everything is made on demand: asking for a dataset builds
// the named set from the table below, which needs the transaction first, and the data source is
// then laid over the row dataset. Teardown runs the other way, with the data source first and the
// rollback last. The first instance made also registers itself as the process-wide one.
TPdmEditAddress* PdmEditAddress = nullptr;

namespace {

// The computed NAME: last name and ", ", first name and a blank, company.
constexpr const char* kRowSelect =
    "select TBL.*, trim(case when coalesce(TBL.NAME_LAST, '') <> '' then TBL.NAME_LAST || ', ' else '' end || "
    "case when coalesce(TBL.NAME_FIRST, '') <> '' then TBL.NAME_FIRST || ' ' else '' end || "
    "coalesce(TBL.NAME_COMPANY, '')) NAME from TBL_ADDRESS TBL where TBL.ADDRESS_ID = :ADDRESS_ID";

// Each entry gives the name Lookup is asked for, its SQL and, for the subscriber row alone, the
// table it belongs to. Parameters such as :RATE_TYPE_ID and :ADDRESS_ID are left for the caller to
// bind before opening. The coalesce(HIDDEN, 'F') = 'F' tests count a null flag as visible.
const TVxDataSetDef kDataSets[] = {
    {"dataset", kRowSelect, "TBL_ADDRESS", nullptr, 0},
    {"fdsRateLookup",
     "select RATE_ID, RATE_NAME from TBL_RATE where RATE_TYPE_ID = :RATE_TYPE_ID order by upper(RATE_NAME), RATE_ID",
     nullptr, nullptr, 0},
    {"fdsRates", "select RATE_ID, RATE_NAME from TBL_RATE where RATE_TYPE_ID = :RATE_TYPE_ID order by RATE_ID",
     nullptr, nullptr, 0},
    {"fdsZone", "select ZONE_ID, DESCRIPTION from TBL_ZONE order by ZONE_ID", nullptr, nullptr, 0},
    {"fdsPayType",
     "select PAY_TYPE_ID, DESCRIPTION from TBL_PAY_TYPE where coalesce(VEXTORIAL_HIDDEN, 'F') = 'F' and "
     "coalesce(HIDDEN, 'F') = 'F' order by PAY_TYPE_ID",
     nullptr, nullptr, 0},
    {"fdsDeliveryType",
     "select DELIVERY_TYPE_ID, DESCRIPTION from TBL_DELIVERY_TYPE where coalesce(VEXTORIAL_HIDDEN, 'F') = 'F' and "
     "coalesce(HIDDEN, 'F') = 'F' and coalesce(ELECTRONIC, 'F') = 'F' order by DELIVERY_TYPE_ID",
     nullptr, nullptr, 0},
    {"fdsPaymentCodes",
     "select PAYMENT_CODE_ID, PAYMENT_CODE from TBL_PAYMENT_CODE where PAYMENT_CODE_ID between 2 and 30 "
     "order by PAYMENT_CODE",
     nullptr, nullptr, 0},
    {"fdsAutoPayRateCount", "select RATE_ID from TBL_RATE where RATE_TYPE_ID = 2", nullptr, nullptr, 0},
    {"fdsDeliveryRoute", "select DELIVERY_ROUTE_ID, NAME from TBL_DELIVERY_ROUTE order by NAME", nullptr, nullptr, 0},
    {"fdsElectronicDeliveryTypeWithNone",
     "select DELIVERY_TYPE_ID, DESCRIPTION from TBL_DELIVERY_TYPE where ELECTRONIC = 'T' and "
     "coalesce(HIDDEN, 'F') = 'F' order by DELIVERY_TYPE_ID",
     nullptr, nullptr, 0},
    {"fdsElectronicDeliveryType",
     "select DELIVERY_TYPE_ID, DESCRIPTION from TBL_DELIVERY_TYPE where ELECTRONIC = 'T' and "
     "coalesce(HIDDEN, 'F') = 'F' and DELIVERY_TYPE_ID <> 5 order by DELIVERY_TYPE_ID",
     nullptr, nullptr, 0},
    {"fdsElectronicDeliveryTypeAll", "select DELIVERY_TYPE_ID, DESCRIPTION from TBL_DELIVERY_TYPE where "
     "DELIVERY_TYPE_ID = 6", nullptr, nullptr, 0},
    {"fdsGiftLookup",
     "select ADDRESS_ID, trim(coalesce(NAME_LAST, '') || ' ' || coalesce(NAME_FIRST, '') || ' ' || "
     "coalesce(NAME_COMPANY, '')) NAME from TBL_ADDRESS where ADDRESS_ID = :ADDRESS_ID",
     nullptr, nullptr, 0},
    {"fdsGiftRecipients",
     "select ADDRESS_ID, ADDR1, CITY, STATE, ZIP, RENEWAL_DATE, trim(case when coalesce(NAME_LAST, '') <> '' then "
     "NAME_LAST || ', ' else '' end || case when coalesce(NAME_FIRST, '') <> '' then NAME_FIRST || ' ' else '' end "
     "|| coalesce(NAME_COMPANY, '')) NAME from TBL_ADDRESS where GIFT_FROM = :ADDRESS_ID order by ADDRESS_ID",
     nullptr, nullptr, 0},
    {"fqWebID", "select ADDRESS_ID from TBL_ADDRESS where WEB_ID = :WEB_ID", nullptr, nullptr, 0},
    {"fdsPaymentCount", "select count(*) from TBL_PAYMENT where ADDRESS_ID = :ADDRESS_ID", nullptr, nullptr, 0},
};

}  // namespace

TPdmEditAddress::TPdmEditAddress(TPdmList* list) : list_(list)
{
    // A module made while another is registered leaves the pointer alone, and the destructor
    // resets it only when it points to the module being destroyed.
    if (!PdmEditAddress) PdmEditAddress = this;
}

TPdmEditAddress::~TPdmEditAddress()
{
    Clear();
    if (PdmEditAddress == this) PdmEditAddress = nullptr;
}

void TPdmEditAddress::Clear()
{
    // The source refers to the row dataset and the datasets to the transaction, so they are
    // dropped in that order before the rollback. Changes not committed by now are lost. The
    // transaction object itself stays, and the next Lookup builds new datasets on it.
    source_.reset();
    if (sets_) sets_->Clear();
    sets_.reset();
    if (transaction_ && transaction_->InTransaction()) transaction_->Rollback();
}

TPdmList& TPdmEditAddress::List() const
{
    // Looked up on each call, so a module made without a list needs dmList to be set only when
    // data is first asked for.
    return list_ ? *list_ : *dmList;
}

TVxFBTransaction& TPdmEditAddress::transaction()
{
    // The row and its lookups share this one transaction, so a lookup also sees changes the row
    // has posted but not yet committed.
    if (!transaction_) transaction_ = std::make_unique<TVxFBTransaction>(List().dbcList, TVxFBTransaction::Mode::ReadWrite);
    return *transaction_;
}

TVxFBDataSet& TPdmEditAddress::Lookup(const std::string& name)
{
    if (!sets_) {
        sets_ = std::make_unique<TVxNamedDataSets>(List().dbcList, std::vector<TVxFBTransaction*>{&transaction()},
                                                   kDataSets);
        // Lookups stay as they are made; only the row dataset gets the trimming hook and the
        // optimistic check. The lambdas capture this module, so the sets must not outlive it.
        sets_->OnCreate = [this](const std::string& made, TVxFBDataSet& ds) {
            if (made != "dataset") return;
            ds.BeforePost = [this](TVxFBDataSet& d) { datasetBeforePost(d); };
            // Two users may have the same subscriber open: each writes only
            // what it changed, and only over the row as it read it (MTIME
            // is moved on by the table's update trigger).
            ds.SetOptimisticEdits("TBL_ADDRESS", "MTIME");
        };
    }
    return sets_->Get(name);
}

TVxFBDataSet& TPdmEditAddress::dataset()
{
    return Lookup("dataset");
}

TVxFBDataSource& TPdmEditAddress::datasource()
{
    // The first call also builds the row dataset and its transaction. The reference holds only
    // until Clear, after which it must be fetched again.
    if (!source_) source_ = std::make_unique<TVxFBDataSource>(dataset());
    return *source_;
}

void TPdmEditAddress::datasetBeforePost(TVxFBDataSet& ds)
{
    // Texts are stored trimmed, and an empty text as null.
    for (int i = 0; i < ds.FieldCount(); ++i) {
        TVxFBField field = ds.Fields(i);
        // NAME is the text computed in kRowSelect, not something to store. A null is already in
        // its stored form.
        if (field.FieldName() == "NAME" || field.IsNull() || field.Column().IsBlob()) continue;
        if (field.Value().GetKind() != TVxFBValue::Kind::Text) continue;
        const std::string value = field.AsString();
        const std::string trimmed = Trim(value);
        // Blanks alone become null and " Main St " becomes "Main St"; a text that is already
        // trimmed is not assigned again.
        if (trimmed.empty())
            field.Clear();
        else if (trimmed != value)
            field.SetAsString(trimmed);
    }
}

std::string TPdmEditAddress::GetPhoneText(const std::string& stored)
{
    std::string digits;
    // The cast matters: isdigit is undefined for the negative values a plain char can hold with
    // accented letters.
    for (char c : stored)
        if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
    // Counting digits alone makes the stored punctuation irrelevant: "555.123.4567" shows as (555)
    // 123-4567 and "5551234" as 555-1234.
    if (digits.size() == 7) return digits.substr(0, 3) + "-" + digits.substr(3);
    if (digits.size() == 10) return "(" + digits.substr(0, 3) + ") " + digits.substr(3, 3) + "-" + digits.substr(6);
    // Any other count, such as a number with an extension, comes back with its own punctuation, so
    // nothing that was entered is hidden.
    return stored;
}

std::string TPdmEditAddress::fdsDeliveryTypeCHOICEGetText(int deliveryTypeId, const std::string& description)
{
    return deliveryTypeId == 4 ? "None" : description;
}
