// TPdmEditAddress: the one subscriber row being edited (TBL_ADDRESS by its
// ADDRESS_ID) and the lookups its edit controls need, on the open list.
// The row's write statements come from the table's own columns; a new row
// takes its key from GEN_TBL_ADDRESS_ID as soon as it is begun.
#pragma once

#include "foundation/data/VxFBDataSource.h"
#include "platform/fb/TVxFBDataSet.h"
#include "platform/fb/TVxFBTransaction.h"

#include <map>
#include <memory>
#include <string>

class TPdmList;
class TVxNamedDataSets;

class TPdmEditAddress {
public:
    // Works on `list`, or on the program's open list (dmList) when none is given.
    explicit TPdmEditAddress(TPdmList* list = nullptr);
    ~TPdmEditAddress();
    TPdmEditAddress(const TPdmEditAddress&) = delete;
    TPdmEditAddress& operator=(const TPdmEditAddress&) = delete;

    TVxFBTransaction& transaction();
    // The subscriber row; made on first use (needs the open list).
    TVxFBDataSet& dataset();
    // The controls' data source over `dataset`.
    TVxFBDataSource& datasource();
    // A lookup dataset by name (fdsZone, fdsRates, fdsRateLookup, ...).
    TVxFBDataSet& Lookup(const std::string& name);

    // The display text of a phone field: digits only; seven as xxx-xxxx,
    // ten as (xxx) xxx-xxxx, anything else as stored.
    static std::string GetPhoneText(const std::string& stored);
    // Stores the row's texts trimmed, before every post.
    void datasetBeforePost(TVxFBDataSet& ds);
    // The text the delivery-type choices show: "None" for type 4.
    static std::string fdsDeliveryTypeCHOICEGetText(int deliveryTypeId, const std::string& description);

    // Drops the datasets (before the list closes).
    void Clear();

private:
    TPdmList& List() const;

    TPdmList* list_;
    std::unique_ptr<TVxFBTransaction> transaction_;
    std::unique_ptr<TVxNamedDataSets> sets_;
    std::unique_ptr<TVxFBDataSource> source_;
};

// The process-wide record module; made with the subscriber screen.
extern TPdmEditAddress* PdmEditAddress;
