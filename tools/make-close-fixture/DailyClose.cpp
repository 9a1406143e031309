// The daily close's fixture (see DailyClose.h).
#include "tools/make-close-fixture/DailyClose.h"

#include "base/VxException.h"
#include "foundation/system/VxProgramData.h"
#include "foundation/system/VxUserData.h"
#include "platform/os/Processes.h"

#include <filesystem>

// Turns a fixture list into one that has been through a close: CloseWithProgram runs the close as
// a separate process, then WriteWeekOfChanges scatters edits over the subscribers and moves the
// forced date on. The list's rows have to be committed before the first call, since another
// process cannot see uncommitted ones, and the edits must come after it, or that close would
// already take them in.
void CloseWithProgram(const std::string& listFile)
{
    TPVxUserData user;
    const int runMode = user.GetRunMode();
    user.SetRunMode(TPVxUserData::rmBurnTest);
    const int status =
        vxos::RunProgramAndWait({TPVxProgramData().GetProgramFolder() + "/Roriravidev", "close-issue", listFile});
    // Put back before the result is judged, so a close that reports failure does not leave the
    // user in the test mode.
    user.SetRunMode(runMode);
    // The close leaves its mark beside the list when it ended well.
    const std::filesystem::path mark = std::filesystem::path(listFile).replace_extension(".ci-ok");
    std::error_code ec;
    if (status != 0 || !std::filesystem::exists(mark, ec))
        throw EVxException("The close of " + listFile + " failed (see its .log).");
    std::filesystem::remove(mark, ec);
}

void WriteWeekOfChanges(TWriter& w, const std::vector<int>& ids)
{
    // Replaces the 07/08 date under which the first close ran.
    w.Key("List.Testing.Regression.ForceDate", "07/15/2026");
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const std::string where = " where ADDRESS_ID = " + std::to_string(ids[i]);
        // Among 500 subscribers each case meets five. Position 70 gets carrier 5 (1 + 70 % 6),
        // while its LCI_ columns stay as they are. New subscribers copy positions 90, 290 and 490,
        // which no case touches.
        switch (i % 100) {
            case 10: w.Sql("update TBL_ADDRESS set ADDR1 = '" + std::to_string(1 + i % 900) + " MAPLE AVE'" + where); break;
            case 30: w.Sql("update TBL_ADDRESS set RENEWAL_DATE = dateadd(1 year to RENEWAL_DATE)" + where); break;
            case 50: w.Sql("update TBL_ADDRESS set STOP_DATE = '2026-07-14'" + where); break;
            case 70:
                w.Sql("update TBL_ADDRESS set NP_DELIVERED_BY_ID = 2, NP_CARRIER_ID = " + std::to_string(1 + i % 6) + where);
                break;
            default: break;
        }
        // A new subscriber at a neighbour's address, from this issue on.
        if (i % 200 == 90)
            w.Sql("insert into TBL_ADDRESS (NAME_FIRST, NAME_LAST, ADDR1, ADDR2, CITY, STATE, ZIP, CARRT, CARRT_SEQ, "
                  "DP_CODE, COUNTY_CODE, CASS_STATUS, START_DATE, INITIAL_START_DATE, RENEWAL_DATE, RATE_ID, "
                  "NP_PAY_TYPE_ID, NP_STATUS_ID, NP_DELIVERED_BY_ID, SHOPPER_STATUS_ID, SHOPPER_DELIVERED_BY_ID, "
                  "STOP_FLAG, FIRM_COUNT, ADDRESS_TYPE_ID, NAME_TYPE_ID, NOTICE_TYPE_ID, AUTOPAY, EXTEND) select 'New', "
                  "NAME_LAST, ADDR1, 'REAR', CITY, STATE, ZIP, CARRT, CARRT_SEQ, DP_CODE, COUNTY_CODE, CASS_STATUS, "
                  "'2026-07-15', '2026-07-15', '2027-07-15', 1, 1, 1, 1, 1, 1, 'F', 1, 1, 1, 1, 'F', 'F' from "
                  "TBL_ADDRESS" + where);
    }
}
