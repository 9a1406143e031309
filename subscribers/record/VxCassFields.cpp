// The CASS data of an address (see VxCassFields.h).
#include "subscribers/record/VxCassFields.h"

#include "platform/fb/TVxFBDataSet.h"

#include <iterator>

namespace {

// Names the address match fields by position and reads, grades and resets them for whichever
// address the prefix picks. The reset asks CassStatusOf first, then clears by index range, so the
// order of this array decides which fields are emptied.
const char* const kCassFields[kCassFieldCount] = {"CASS_STATUS", "CASS_ID", "CASS_DATE", "DP_CODE",
                                                  "CARRT",       "CARRT_SEQ", "LOT_NO", "LOT_CODE",
                                                  "ZIP",         "INCOUNTY_FLAG", "ADDRESS_TYPE_ID"};
// The fields a reset clears: CASS_ID through LOT_CODE.
constexpr int kFirstCleared = 1, kLastCleared = 7;

}  // namespace

std::string CassFieldName(int index, const std::string& prefix)
{
    return prefix + kCassFields[index];
}

TCassLook CassLookOf(int status)
{
    // Tested from the highest down: 9999 would also pass the 1500 test and show as Good. A status
    // of 1200 fails the first two and gives "No DPV".
    if (status == 9999) return {"CASSuser.bmp", "Override"};
    if (status >= 1500) return {"CASSgood.bmp", "Good"};
    if (status >= 1000) return {"CASSnoECR.bmp", "No DPV"};
    return {"CASSbad.bmp", "Bad"};
}

int CassStatusOf(TVxFBDataSet* dataSet, const std::string& prefix)
{
    // An empty data set still has a row to read while its first record is being inserted.
    if (!dataSet || !dataSet->Active() || (dataSet->IsEmpty() && dataSet->State() != TVxDataSetState::dsInsert))
        return 0;
    TVxFBField field = dataSet->FieldByName(prefix + "CASS_STATUS");
    return field.IsNull() ? 0 : field.AsInteger();
}

bool ResetCassFields(TVxFBDataSet& dataSet, const std::string& prefix)
{
    if (!dataSet.Active()) return false;
    // Leaves before Edit, so a row with a null or 0 status is not put into edit state.
    if (CassStatusOf(&dataSet, prefix) == 0) return false;
    if (dataSet.State() != TVxDataSetState::dsEdit && dataSet.State() != TVxDataSetState::dsInsert) dataSet.Edit();
    dataSet.FieldByName(prefix + "CASS_STATUS").SetAsInteger(0);
    // Indexes 1 to 7 only: ZIP and INCOUNTY_FLAG get their own values below, and ADDRESS_TYPE_ID
    // is kept.
    for (int i = kFirstCleared; i <= kLastCleared; ++i) dataSet.FieldByName(CassFieldName(i, prefix)).Clear();
    TVxFBField zip = dataSet.FieldByName(prefix + "ZIP");
    if (!zip.IsNull() && zip.AsString().size() > 5) zip.SetAsString(zip.AsString().substr(0, 5));
    dataSet.FieldByName(prefix + "INCOUNTY_FLAG").SetAsString("F");
    return true;
}
