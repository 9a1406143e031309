// The primary/alternate address swap (see VxAddressSwap.h).
#include "subscribers/record/VxAddressSwap.h"

#include "foundation/data/TVxDataSource.h"
#include "foundation/forms/VxStatusDialog.h"
#include "platform/fb/TVxFBDataSet.h"

#include <cctype>

// Exchanges a subscriber row's primary address values with their ALT_ twins in the data set's edit
// buffer, without posting. One list of lower-case names drives the swap: each serves as progress
// text, then in upper case as the field name, so "zip" pairs ZIP with ALT_ZIP.
const std::vector<std::string>& SwappedAddressFields()
{
    static const std::vector<std::string> names = {
        "name2", "addr1", "addr2", "city", "state", "zip", "country", "carrt", "carrt_seq", "incounty_flag",
        "county_code", "dp_code", "lot_no", "lot_code", "cass_id", "cass_status", "cass_date", "phone",
        "np_pay_type_id", "np_delivered_by_id", "np_carrier_id", "np_carrier_seq", "abc_zone_code", "rate_id",
        "shopper_delivered_by_id", "shopper_carrier_id", "shopper_carrier_seq", "tax_district", "tax_amount",
        "address_type_id"};
    return names;
}

void SwapPrimaryAndAlternateAddress(TVxFBDataSet& dataSet, TPVxStatusDialog* dialog)
{
    if (dialog) {
        dialog->SetTask("Swapping primary and alternate addresses.");
        // Matches the 30 names in the list, one AddProgress call each; a name added there needs
        // this number raised too.
        dialog->SetMax(30);
        dialog->show();
    }
    // A row already being edited or inserted keeps its state, so its unsaved values are swapped as
    // well.
    if (dataSet.State() != TVxDataSetState::dsEdit && dataSet.State() != TVxDataSetState::dsInsert) dataSet.Edit();
    for (const std::string& name : SwappedAddressFields()) {
        if (dialog) dialog->AddProgress("Swapping " + name + " fields...");
        std::string upper = name;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        TVxFBField primary = dataSet.FieldByName(upper);
        TVxFBField alternate = dataSet.FieldByName("ALT_" + upper);
        // Both values are read before either is written; otherwise the second write would put back
        // the value just copied.
        const TVxFBValue primaryValue = primary.Value(), alternateValue = alternate.Value();
        primary.SetValue(alternateValue);
        alternate.SetValue(primaryValue);
    }
    // The controls show the swapped row once, after the whole swap.
    VxDataSetChanged(dataSet);
    if (dialog) dialog->hide();
}
