// SwapPrimaryAndAlternateAddress: exchanges the 30 primary fields of the
// current subscriber row with their ALT_ twins, leaving the row in edit
// state (not posted). ALT_RECORD and ALT_SHOPPER_STATUS_ID stay.
#pragma once

#include <string>
#include <vector>

class TPVxStatusDialog;
class TVxFBDataSet;

// The swapped names, in their order (each with "ALT_" + name).
const std::vector<std::string>& SwappedAddressFields();

void SwapPrimaryAndAlternateAddress(TVxFBDataSet& dataSet, TPVxStatusDialog* dialog);
