// The CASS data of an address in the subscriber row: the status number and
// the fields that a match fills, for a field-name prefix ("" the delivery
// address, "BILL_" the bill-to address, "ALT_" the alternate one).
//   9999 user override; 1500 and above good; 1000..1499 good without
//   delivery-point validation; below 1000 bad (0 not matched or reset).
#pragma once

#include <string>

class TVxFBDataSet;

// The CASS field set, in its fixed order (the mailing information reads it
// by the same order): CASS_STATUS, CASS_ID, CASS_DATE, DP_CODE, CARRT,
// CARRT_SEQ, LOT_NO, LOT_CODE, ZIP, INCOUNTY_FLAG, ADDRESS_TYPE_ID.
constexpr int kCassFieldCount = 11;
std::string CassFieldName(int index, const std::string& prefix);

// The picture file and word a status shows.
struct TCassLook {
    const char* Picture;
    const char* Word;
};
TCassLook CassLookOf(int status);

// prefix + CASS_STATUS of the current row; 0 without a dataset or for null.
int CassStatusOf(TVxFBDataSet* dataSet, const std::string& prefix);

// The reset after an edit of the address: unless the status already holds
// 0, puts the row into edit state, sets the status to 0, clears the match
// fields, cuts the ZIP to five characters and sets the in-county flag to
// "F". Nothing for a closed dataset. True when it changed the row.
bool ResetCassFields(TVxFBDataSet& dataSet, const std::string& prefix);
