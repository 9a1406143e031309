// The groups the close writes as one act (see CloseWriteGroups.h).
#include "closeissue/run/CloseWriteGroups.h"

#include "subscribers/record/TVxSubscriberRowWrite.h"
#include "subscribers/record/VxAddressSwap.h"

#include <algorithm>
#include <cctype>

namespace closeissue {

namespace {

std::string Upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

TCloseWriteGroups MakeGroups()
{
    TCloseWriteGroups groups;
    // The fields the subscriber screen swaps too, in its order.
    for (const std::string& name : SwappedAddressFields()) groups.move.fields.push_back(Upper(name));
    groups.move.flag = "PA_FLAG_ID";
    groups.move.date = "PA_ADDR_CHANGE_DATE";
    groups.autopay = {"@@", "AUTOPAY_PAYMENT_DATE", 35};
    // A stop ends whole: its dates, its extension, the issue's stop flag
    // the close sets from them and the one it keeps for the next close,
    // which files a restart payment when it finds the stop ended since.
    groups.stop.columns = {"START_DATE", "STOP_DATE", "EXTEND", "STOP_FLAG", "LCI_NP_STOP_FLAG"};
    groups.stop.startDate = "START_DATE";
    groups.stop.stopDate = "STOP_DATE";
    groups.stop.extend = "EXTEND";
    groups.stop.restartCode = 31;
    groups.stop.initials = "@@";
    groups.stop.issueFlag = "LCI_NP_STOP_FLAG";
    groups.stop.memoParts = {1, 2};
    groups.stop.movedStop = "Change of address STOP";
    // The income code files these (VxServiceBalance, VxEarnedIncomeRun).
    groups.rateChange = {97, "@C", "Rate Code Change"};
    groups.specialValue = {96, "@S", "Special EI Value"};
    groups.recalculated = "LCI_RECALCULATED";
    groups.expiration = "RENEWAL_DATE";
    return groups;
}

}  // namespace

const TCloseWriteGroups& CloseWriteGroups()
{
    static const TCloseWriteGroups groups = MakeGroups();
    return groups;
}

std::string AlternateRateRemovedSql() { return NamesRemovedRateSql("TBL_ADDRESS.ALT_RATE_ID"); }

std::string MoveAssignments()
{
    const TMoveGroup& move = CloseWriteGroups().move;
    std::string set;
    for (const std::string& name : move.fields) {
        // Never onto a removed rate: the subscriber keeps the one it has.
        const std::string moved =
            name == "RATE_ID" ? "iif(" + AlternateRateRemovedSql() + ", RATE_ID, ALT_RATE_ID)" : "ALT_" + name;
        set += name + " = " + moved + ", ALT_" + name + " = " + name + ", ";
    }
    return set + move.flag + " = case when " + move.flag + " = 1 then 2 else 1 end, " + move.date + " = null";
}

}  // namespace closeissue
