// Carriers (Cdra), their issue statistics (Cdra-stat) and income
// transactions (Income_tran_fl). The kind byte of the carrier areas tells
// which carrier kind a load left: 1 rack, 2 dealer, 3 contractor, 4 route.
#include "reports/engine/loaders/LoaderColumns.h"
#include "reports/engine/loaders/RecordLoaders.h"

#include "reports/engine/program/ReportCommands.h"
#include "reports/engine/program/ReportProgram.h"

namespace {

constexpr int kCdra = 9, kCdraStat = 10, kIncome = 35;
// Entry numbers, not codes: the kind byte is entry 16 in the Cdra area but entry 3 in the
// Cdra-stat area.
constexpr int kCdraKind = 16, kStatKind = 3, kCdraName = 6;
constexpr int kRack = 1, kDealer = 2, kContractor = 3, kRoute = 4;
// The contractor's name columns of a Tip_sort row, beside the subscriber's.
constexpr int kTipSortKind = 28;
const TNameColumns kContractorAliases {"cn_ntid", "cn_np", "cn_fn", "cn_ln", "cn_ns", "cn_nc"};

// Starts each carrier load. The clearing comes first, as it would wipe the kind byte, and it keeps
// values of the previous carrier from showing through where a column of the new row is null.
void BeginCarrier(int kind, int code)
{
    ClearArea(kind);
    KindField(kind, kind == kCdra ? kCdraKind : kStatKind)[0] = static_cast<std::uint8_t>(code);
}

// The name type goes to entry 5 as it stands; entry 6 receives the name composed from the name
// columns, at most 30 characters. Without `columns`, the default names of TNameColumns apply.
void LoadCarrierName(const TReportRow& row, const TNameColumns& columns = {})
{
    LoadColumn(row, kCdra, {columns.Type, 5});
    WriteAreaText(KindField(kCdra, kCdraName), LegacyNameText(row, columns), 30);
}

// Address lines 7..11 and the drop location; `phone` adds the phone.
void LoadCarrierAddress(const TReportRow& row, bool phone)
{
    LoadColumns(row, kCdra, {{"ADDR1", 7}, {"ADDR2", 8}, {"CITY", 9}, {"STATE", 10}, {"ZIP", 11}});
    if (phone)
        LoadColumn(row, kCdra, {"PHONE", 13});
    LoadColumn(row, kCdra, {"DROP_LOCATION", 14});
}

}  // namespace

// A row with a null CONTRACTOR_ID leaves a cleared area that holds just the kind byte 3, so a
// contractor loaded earlier does not remain in it.
void LoadContractorRecord(const TReportRow& row)
{
    BeginCarrier(kCdra, kContractor);
    if (row.Value("CONTRACTOR_ID").IsNull())
        return;
    LoadColumn(row, kCdra, {"CONTRACTOR_ID", 1});
    // A Tip_sort row carries two names. The aliases make sure that the contractor's is taken and
    // not the subscriber's.
    LoadCarrierName(row, GatheredRecordKind == kTipSortKind ? kContractorAliases : TNameColumns {});
    LoadCarrierAddress(row, true);
    // Fifteen amounts fill elements 1 to 15 of entry 26. Code 5 reads CODE_AMOUNT_05 into element
    // 1, code 12 reads CODE_AMOUNT_12 into element 8. The string is a named local because the
    // column spec holds just a pointer to its characters.
    for (int code = 5; code <= 19; ++code) {
        const std::string column = (code < 10 ? "CODE_AMOUNT_0" : "CODE_AMOUNT_") + std::to_string(code);
        LoadColumn(row, kCdra, {column.c_str(), 26, code - 4});
    }
}

// A route's name is a single column, so it goes straight into the name entry without
// LoadCarrierName.
void LoadDeliveryRouteRecord(const TReportRow& row)
{
    BeginCarrier(kCdra, kRoute);
    LoadColumns(row, kCdra,
                {{"DELIVERY_ROUTE_ID", 1}, {"CONTRACTOR_ID", 2}, {"NAME", kCdraName}, {"DROP_LOCATION", 14},
                 {"ABC_ZONE_CODE", 33}});
    // The same column prefix fills a different entry for each kind: NP_DRAW_ goes to 28 for a
    // route, 21 for a dealer and 18 for a rack. Code that reads the area has to pick the entry by
    // the kind byte.
    LoadDayColumns(row, kCdra, "NP_DRAW_", 28);
    LoadDayColumns(row, kCdra, "NP_CHARGE_", 29);
    LoadDayColumns(row, kCdra, "NP_CREDIT_", 30);
    LoadDayColumns(row, kCdra, "SHOPPER_DRAW_", 31);
    LoadDayColumns(row, kCdra, "SHOPPER_CREDIT_", 32);
}

// AGENT_ID goes into entry 1, the entry that holds the identifier for the other carrier kinds too.
void LoadDealerRecord(const TReportRow& row)
{
    BeginCarrier(kCdra, kDealer);
    LoadColumn(row, kCdra, {"AGENT_ID", 1});
    LoadCarrierName(row);
    LoadColumns(row, kCdra, {{"ABC_ZONE_CODE", 33}, {"ABC_CATEGORY", 3}, {"BILL_SET", 34}});
    LoadCarrierAddress(row, true);
    LoadColumn(row, kCdra, {"ACTIVE_FLAG", 15});
    LoadDayColumns(row, kCdra, "NP_DRAW_", 21);
    LoadDayColumns(row, kCdra, "NP_UNIT_COST_", 22);
    LoadDayColumns(row, kCdra, "SHOPPER_DRAW_", 23);
    LoadColumns(row, kCdra,
                {{"OVERNINETY_BALANCE", 35}, {"NINETY_BALANCE", 36}, {"SIXTY_BALANCE", 37}, {"THIRTY_BALANCE", 38},
                 {"CURRENT_BALANCE", 39}});
}

void LoadRackRecord(const TReportRow& row)
{
    BeginCarrier(kCdra, kRack);
    LoadColumn(row, kCdra, {"RACK_ID", 1});
    LoadCarrierName(row);
    LoadColumns(row, kCdra, {{"ABC_ZONE_CODE", 33}, {"ABC_CATEGORY", 3}});
    // Racks are loaded without a phone, so entry 13 stays cleared.
    LoadCarrierAddress(row, false);
    LoadColumn(row, kCdra, {"ACTIVE_FLAG", 15});
    LoadDayColumns(row, kCdra, "NP_DRAW_", 18);
    LoadDayColumns(row, kCdra, "NP_UNIT_COST_", 19);
    LoadColumn(row, kCdra, {"NIE", 40});
}

// Entry 2 holds the closing date for all four kinds, but here it comes from CLOSE_DATE, while the
// other three statistics loaders read CLOSE_ISSUE_DATE.
void LoadContractorChargeRecord(const TReportRow& row)
{
    BeginCarrier(kCdraStat, kContractor);
    LoadColumns(row, kCdraStat,
                {{"CONTRACTOR_ID", 1}, {"CLOSE_DATE", 2}, {"DESCRIPTION_CODE", 18}, {"DESCRIPTION", 19},
                 {"AMOUNT", 20}});
}

// Beyond the shared entries 1 to 3, each kind has its own range in the Cdra-stat area: rack 4 to
// 10, dealer 11 to 17, contractor 18 to 20, route 21 to 30. An entry outside the loaded kind's
// range therefore reads as zero.
void LoadDeliveryRouteStatsRecord(const TReportRow& row)
{
    BeginCarrier(kCdraStat, kRoute);
    LoadColumns(row, kCdraStat,
                {{"DELIVERY_ROUTE_ID", 1}, {"CLOSE_ISSUE_DATE", 2}, {"NP_EXTRAS", 21}, {"NP_CARRIER_COLLECT", 22},
                 {"NP_CHARGE", 23}, {"NP_COMP", 24}, {"NP_OFFICE_PAY", 25}, {"NP_CREDIT", 26}, {"NP_FREE", 27},
                 {"SHOPPER_BULK", 28}, {"SHOPPER_CREDIT", 29}, {"CONTRACTOR_ID", 30}});
}

void LoadDealerStatsRecord(const TReportRow& row)
{
    BeginCarrier(kCdraStat, kDealer);
    LoadColumns(row, kCdraStat,
                {{"AGENT_ID", 1}, {"CLOSE_ISSUE_DATE", 2}, {"NP_DRAW", 11}, {"NP_RETURNS", 12}, {"UNIT_COST", 13},
                 {"TOTAL_CHARGE", 14}, {"PAYMENT", 15}, {"BALANCE", 16}, {"SHOPPER_DRAW", 17}});
}

void LoadRackStatsRecord(const TReportRow& row)
{
    BeginCarrier(kCdraStat, kRack);
    LoadColumns(row, kCdraStat,
                {{"RACK_ID", 1}, {"CLOSE_ISSUE_DATE", 2}, {"NP_DRAW", 4}, {"NP_RETURNS", 5}, {"NP_UNIT_COST", 6},
                 {"NP_CHARGE", 7}, {"NP_PAYMENT", 8}, {"NP_SHORTFALL", 9}, {"NP_PILFERAGE", 10}});
}

// This area has no kind byte, so it is cleared directly and not through BeginCarrier. The entry
// numbers have gaps: 4, 6, 10, 12 and 13 get no column here and keep the cleared value.
void LoadIncomeTransactionRecord(const TReportRow& row)
{
    ClearArea(kIncome);
    LoadColumns(row, kIncome,
                {{"ADDRESS_ID", 1}, {"TRANSACTION_DATE", 2}, {"UNEARNED", 3}, {"EARNED", 5}, {"VACATION_PACK", 7},
                 {"NIE_AMOUNT", 8}, {"PAY_TM", 9}, {"UNEARNEDNM", 11}, {"SERVICE_USED", 14},
                 {"SERVICE_BALANCE", 15}, {"REFUND", 16}, {"DAILY_RATE", 17}, {"NOTES", 18}, {"FROM_OLD_REC", 19},
                 {"DELIVERY_TYPE_ID", 20}, {"TRANSFER_AMOUNT", 21}});
    // Lists made before the adjustment column have none: It23 stays 0.
    if (row.Has("ADJUSTMENT"))
        LoadColumn(row, kIncome, {"ADJUSTMENT", 22});
}
