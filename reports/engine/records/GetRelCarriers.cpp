// Get-rel's carrier relations: the drop codes of a shopper district or a
// bundle drop route, a carrier by its key and a contractor's routes, and a
// carrier's issue statistics.
#include "foundation/text/VxDateTime.h"
#include "foundation/text/VxStrUtil.h"
#include "reports/engine/loaders/LoaderColumns.h"
#include "reports/engine/loaders/RecordLoaders.h"
#include "reports/engine/program/ReportOperands.h"
#include "reports/engine/program/ReportProgram.h"
#include "reports/engine/records/GetRelSteps.h"
#include "reports/engine/records/ReportGetRel.h"
#include "reports/engine/symbols/ReportSymbols.h"
#include "reports/engine/values/ReportFields.h"
#include "reports/engine/values/ReportValueFormat.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace getrel {
namespace {

constexpr int kDrops = 10, kContractors = 11, kRacks = 12, kDealers = 13, kRoutes = 14, kBundleSet = 15;
constexpr int kDistrictArea = 8, kCdraArea = 9, kCdraStatArea = 10;
constexpr int kDistrictSlots = 500, kRouteSlots = 156;
constexpr int kRack = 1, kDealer = 2, kContractor = 3, kHomeRoute = 4, kNextRow = 255;

TReportExecute& X() { return ReportExecute; }

// ---- District and Route ----

// The contractors, racks, dealers and routes every drop list checks.
void OpenCarrierSets()
{
    const char* const queries[] = {"Select * From TBL_CONTRACTOR", "Select * From TBL_RACK", "Select * From TBL_AGENT",
                                   "Select * From TBL_DELIVERY_ROUTE"};
    for (int set = kContractors; set <= kRoutes; ++set)
        TRelationRows::Set(set).OpenWith({queries[set - kContractors]});
}

// Reports 17, 14 and 34 read each carrier's newest statistics within the
// report's date range (answers 1 and 2).
void OpenStatisticsWindow()
{
    const auto bound = [](const char* answer) {
        const TDateTime date = StrToDateLenient(PackedDateSlashed(SymbolField(answer)));
        return date == 0 ? TVxFBValue::Null() : TVxFBValue::FromDate(date);
    };
    const TRelationParams window = {{"FROM_DATE", bound("Rmfq1")}, {"TO_DATE", bound("Rmfq2")}};
    const struct {
        const char *DataSet, *Table, *Key;
    } sets[] = {{"ridsAgentStats", "TBL_AGENT_STATS", "AGENT_ID"},
                {"ridsRackStats", "TBL_RACK_STATS", "RACK_ID"},
                {"ridsDelRtStats", "TBL_DELIVERY_ROUTE_STATS", "DELIVERY_ROUTE_ID"}};
    for (const auto& set : sets)
        TRelationRows::Named(set.DataSet)
            .OpenWith({"Select * ", std::string("From ") + set.Table + " ", "Where (CLOSE_ISSUE_DATE >= :FROM_DATE ) and ",
                       "(CLOSE_ISSUE_DATE <= :TO_DATE )", std::string("Order by ") + set.Key + ", CLOSE_ISSUE_DATE DESC "},
                      window);
}

void SetUpDrops(bool district, std::int16_t set)
{
    OpenCarrierSets();
    const std::string report = RunReportID();
    if (report == "17" || report == "14" || report == "34")
        OpenStatisticsWindow();
    TRelationRows drops = TRelationRows::Set(kDrops);
    if (district) {
        drops.OpenWith({"Select * ",
                        "From TBL_SD_DROP JOIN TBL_SD_ROUTE ON TBL_SD_DROP.SD_ROUTE_ID = TBL_SD_ROUTE.SD_ROUTE_ID ", " ",
                        "Order By TBL_SD_DROP.SD_ROUTE_ID, TBL_SD_DROP.SD_ORDER "});
        return;
    }
    TRelationRows::Set(5).OpenIfClosed({"Select * From TBL_RACK_STATS Order by RACK_ID "});
    TRelationRows::Set(6).OpenIfClosed({"Select * From TBL_AGENT_STATS Order by AGENT_ID"});
    TRelationRows::Set(7).OpenIfClosed({"Select * From TBL_DELIVERY_ROUTE_STATS Order by DELIVERY_ROUTE_ID"});
    const TRelationParams params = {{"V_SET_ID", TVxFBValue::FromInt(set)}};
    drops.OpenWith({"Select * ",
                    "From TBL_BDR_DROP JOIN TBL_BDR_ROUTE ON TBL_BDR_DROP.BDR_ROUTE_ID = TBL_BDR_ROUTE.BDR_ROUTE_ID ",
                    "Where TBL_BDR_ROUTE.BDR_SET_ID = :V_SET_ID ",
                    "Order By TBL_BDR_ROUTE.BDR_SET_ID, TBL_BDR_ROUTE.BDR_ROUTE_NO, TBL_BDR_DROP.BDR_ORDER "},
                   params);
    TRelationRows::Set(kBundleSet).OpenWith({"Select * From TBL_BDR_SET WHERE BDR_SET_ID = :V_SET_ID"}, params);
}

// Drop-code slot n (from 1); the area has room for 500, past the 156 the
// dictionary names.
std::uint8_t* DropSlot(int n)
{
    std::uint8_t* first = SymbolField("Df3", 1);
    const std::ptrdiff_t size = SymbolField("Df3", 2) - first;
    return first + static_cast<std::ptrdiff_t>(n - 1) * size;
}

// A dealer or rack drop counts only when that carrier exists and is active.
bool ActiveCarrier(int set, const char* key, const TVxFBValue& id)
{
    if (id.IsNull())
        return false;
    TRelationRows carriers = TRelationRows::Set(set);
    if (!carriers.Locate(key, id))
        return false;
    const TVxFBValue active = carriers.Value("ACTIVE_FLAG");
    return !active.IsNull() && active.AsString() == "T";
}

bool RouteDropListed(TRelationRows& drops)
{
    const TVxFBValue printDefault = TRelationRows::Set(kBundleSet).Value("PRINT_DEFAULT_ROUTE");
    const bool printsDefault = !printDefault.IsNull() && printDefault.AsString() == "T";
    if (!printsDefault && drops.Is("BDR_ROUTE_NO", 99))
        return false;
    const std::string code = drops.Value("DRA_CODE").IsNull() ? std::string() : drops.Value("DRA_CODE").AsString();
    if (!code.empty() && code[0] == 'D')
        return ActiveCarrier(kDealers, "AGENT_ID", drops.Value("BDR_AGENT_ID"));
    if (!code.empty() && code[0] == 'R')
        return ActiveCarrier(kRacks, "RACK_ID", drops.Value("BDR_RACK_ID"));
    return true;
}

// The walk never goes back: calls come in ascending numbers within one
// set-up, and a number behind the current row finds only itself.
void DropCodes(bool district, std::int16_t number)
{
    TRelationRows drops = TRelationRows::Set(kDrops);
    const char* numberColumn = district ? "SD_ROUTE_ID" : "BDR_ROUTE_NO";
    ClearArea(kDistrictArea);
    SymbolField("Df1")[0] = static_cast<std::uint8_t>(number & 0xFF);
    while (!drops.Eof() && number > drops.Number(numberColumn))
        drops.Next();
    if (!drops.Eof() && drops.Is(numberColumn, number)) {
        const TVxFBValue name = drops.Value(district ? "DISTRICT_NAME" : "DRIVER_NAME");
        if (!name.IsNull())
            SetSymbolText("Df2", name.AsString());
    }
    const int slots = district ? kDistrictSlots : kRouteSlots;
    for (int slot = 1; !drops.Eof() && drops.Is(numberColumn, number) && slot <= slots; drops.Next()) {
        if (district || RouteDropListed(drops)) {
            const TVxFBValue code = drops.Value("DRA_CODE");
            WriteAreaText(DropSlot(slot++), code.IsNull() ? std::string() : code.AsString(), 4);
        }
    }
}

// ---- Cdra ----

std::string BuiltKey(std::int16_t kind, std::int16_t number)
{
    const char* letters = " RDCH";
    if (kind < kRack || kind > kHomeRoute)
        return {};
    char digits[16];
    std::snprintf(digits, sizeof digits, "%3u", static_cast<unsigned>(number));
    std::string text = digits;
    for (std::size_t i = 0; i < 3 && i < text.size(); ++i)
        if (text[i] == ' ')
            text[i] = '0';
    return letters[kind] + text;
}

void CopySymbolField(const char* symbol, const std::vector<std::uint8_t>& from)
{
    const TSymbolCode code = FindReportSymbolCode(symbol);
    std::uint8_t* field = SymbolField(symbol);
    const std::size_t offset = static_cast<std::size_t>(field - ReportArea(kCdraArea).data());
    std::memcpy(field, from.data() + offset, FieldStorageSize(*ReportFieldEntry(SymbolKind(code), SymbolNumber(code))));
}

// A home delivery route shows its contractor's name and address, its own
// drop location when it has one, and its own name in Rmf76. A route
// without a contractor (the mail zones) shows its own record. A missing
// route leaves an empty record, never the previous carrier's.
void LoadHomeRoute(int number)
{
    TRelationRows contractors = TRelationRows::Set(kContractors);
    TRelationRows routes = TRelationRows::Set(kRoutes);
    contractors.OpenIfClosed({"Select * From Tbl_Contractor "});
    routes.OpenIfClosed({"Select * From Tbl_Delivery_Route "});
    routes.Locate("DELIVERY_ROUTE_ID", number);
    if (!routes.Is("DELIVERY_ROUTE_ID", number)) {
        ClearArea(kCdraArea);
        SetSymbolText("Rmf76", "");
        return;
    }
    LoadDeliveryRouteRecord(routes.Row());
    SetSymbolText("Rmf76", SymbolText("Cf7"));
    if (!contractors.Locate("CONTRACTOR_ID", static_cast<std::int64_t>(SymbolNumber("Cf3"))))
        return;
    LoadContractorRecord(contractors.Row());
    const std::span<std::uint8_t> area = ReportArea(kCdraArea);
    std::vector<std::uint8_t> contractor(area.begin(), area.end());
    LoadDeliveryRouteRecord(routes.Row());
    if (!Trim(SymbolText("Cf14")).empty()) {
        const std::size_t offset = static_cast<std::size_t>(SymbolField("Cf14") - area.data());
        std::copy(area.begin() + static_cast<std::ptrdiff_t>(offset), area.end(),
                  contractor.begin() + static_cast<std::ptrdiff_t>(offset));
    }
    for (const char* symbol : {"Cf7", "Cf8", "Cf9", "Cf10", "Cf11", "Cf12", "Cf13", "Cf14"})
        CopySymbolField(symbol, contractor);
}

void LoadCarrierOfKey(char letter, int number, const TReportOperand& kind, const TReportOperand& numberOperand)
{
    const struct {
        char Letter;
        int Set;
        const char *Query, *Key;
        TLoader Load;
        int Kind;
    } carriers[] = {{'C', kContractors, "Select * From Tbl_Contractor ", "CONTRACTOR_ID", LoadContractorRecord, kContractor},
                    {'R', kRacks, "Select * From Tbl_Rack ", "RACK_ID", LoadRackRecord, kRack},
                    {'D', kDealers, "Select * From Tbl_Agent ", "AGENT_ID", LoadDealerRecord, kDealer}};
    if (letter == 'H') {
        LoadHomeRoute(number);
        StoreInt16(kind, kHomeRoute);
        StoreInt16(numberOperand, static_cast<std::int16_t>(number));
        return;
    }
    for (const auto& carrier : carriers) {
        if (carrier.Letter != letter)
            continue;
        TRelationRows rows = TRelationRows::Set(carrier.Set);
        rows.OpenIfClosed({carrier.Query});
        rows.Locate(carrier.Key, number);
        if (rows.Is(carrier.Key, number))
            carrier.Load(rows.Row());
        else
            ClearArea(kCdraArea);  // a missing carrier: not the previous one's record
        StoreInt16(kind, static_cast<std::int16_t>(carrier.Kind));
        if (letter == 'C')
            StoreInt16(numberOperand, static_cast<std::int16_t>(number));
    }
}

// The next route of the contractor walk into operand 3 (0 at its end).
void NextContractorRoute(const TReportOperand& route)
{
    TRelationRows routes = TRelationRows::Set(kDrops);
    StoreInt16(route, 0);
    if (routes.Eof())
        return;
    StoreInt16(route, static_cast<std::int16_t>(routes.Number("DELIVERY_ROUTE_ID")));
    routes.Next();
}

// ---- Cdra-stat ----

struct TStatsKind {
    int Kind;
    int Set;
    const char *DateColumn, *Key, *Newest;
    TLoader Load;
};
const TStatsKind kStatsKinds[] = {
    {kContractor, 9, "CLOSE_DATE", "CONTRACTOR_ID", "ridsContractorStats", LoadContractorChargeRecord},
    {kRack, 5, "CLOSE_ISSUE_DATE", "RACK_ID", "ridsRackStats", LoadRackStatsRecord},
    {kDealer, 6, "CLOSE_ISSUE_DATE", "AGENT_ID", "ridsAgentStats", LoadDealerStatsRecord},
    {kHomeRoute, 7, "CLOSE_ISSUE_DATE", "DELIVERY_ROUTE_ID", "ridsDelRtStats", LoadDeliveryRouteStatsRecord},
};

const TStatsKind* StatsKind(int kind)
{
    for (const TStatsKind& stats : kStatsKinds)
        if (stats.Kind == kind)
            return &stats;
    return nullptr;
}

// A contractor's newest charge row dated on or before the date.
void NewestContractorCharge(int contractor, TDateTime date)
{
    ReportInformation("Need to know when it comes here. Multi dates for cdra stats.");
    TRelationRows::Named("ridsContractorStats")
        .OpenWith({"Select * From TBL_CONTRACTOR_STATS  Where CLOSE_DATE <= :FILTER_DATE ",
                   "and CONTRACTOR_ID = :FILTER_CONTRACTOR_ID Order by ClOSE_DATE DESC "},
                  {{"FILTER_DATE", TVxFBValue::FromDate(date)}, {"FILTER_CONTRACTOR_ID", TVxFBValue::FromInt(contractor)}});
    TRelationRows charges = TRelationRows::Named("ridsContractorStats");
    if (!charges.Eof())
        LoadContractorChargeRecord(charges.Row());
}

void NextStatisticsRow(const TStatsKind& stats, TDateTime date)
{
    TRelationRows rows = OpenNamed(stats.Newest);
    if (stats.Kind == kContractor) {
        rows.Next();
        const TVxFBValue closed = rows.Eof() ? TVxFBValue::Null() : rows.Value("CLOSE_DATE");
        if (!closed.IsNull() && closed.AsDateTime() >= date)
            LoadContractorChargeRecord(rows.Row());
        return;
    }
    const TVxFBValue carrier = rows.Value(stats.Key);
    rows.Next();
    if (!rows.Eof() && !carrier.IsNull() && rows.Is(stats.Key, carrier.AsInt64()))
        stats.Load(rows.Row());
}

}  // namespace

void DistrictCodes()
{
    // District takes its number from the second operand register, as the
    // last command that read a pair left it.
    if (!X().Operand2.Address)
        return;
    const std::int16_t number = Int16Of(X().Operand2);
    if (number == 1 || !TRelationRows::Set(kDrops).Active())
        SetUpDrops(true, 0);
    DropCodes(true, number);
}

void RouteCodes()
{
    FetchOperandPair();
    const std::int16_t set = Int16Of(X().Operand1), number = Int16Of(X().Operand2);
    if (number == 1 || !TRelationRows::Set(kDrops).Active())
        SetUpDrops(false, set);
    DropCodes(false, number);
}

void Carrier()
{
    const TReportOperand keyOperand = NextOperand();
    FetchOperandTriple();
    const TReportOperand kind = X().Operand2, number = X().Operand3;
    std::string key = OperandText(keyOperand);
    if (key == "ZZZZ") {
        NextContractorRoute(number);
        return;
    }
    if (key == "ZZZY") {
        TRelationRows::Set(kDrops).OpenWith(
            {"Select * from TBL_DELIVERY_ROUTE where Contractor_ID = :CONTRACTOR_ID order By DELIVERY_ROUTE_ID"},
            {{"CONTRACTOR_ID", TVxFBValue::FromInt(Int16Of(kind))}});
        NextContractorRoute(number);
        return;
    }
    const bool built = key.empty();
    if (built)
        key = BuiltKey(Int16Of(kind), Int16Of(number));
    if (key.empty())
        return;
    int carrierNumber = 0;
    try {
        carrierNumber = StrictStrToInt(key.substr(1, 3));
    } catch (const EConvertError&) {
        key[0] = 'x';
        carrierNumber = 0;
        if (!built)
            StoreOperandText(keyOperand, key);
    }
    ClearArea(kCdraStatArea);
    LoadCarrierOfKey(key[0], carrierNumber, kind, number);
}

void CarrierStatistics()
{
    const TReportOperand kindOperand = NextOperand();
    FetchOperandTriple();
    const std::int16_t number = Int16Of(X().Operand2);
    if (number == 0)
        return;
    const TDateTime date = X().Operand3.Address ? StrToDateLenient(PackedDateSlashed(X().Operand3.Address)) : 0;
    ClearArea(kCdraStatArea);
    std::uint8_t kind = kindOperand.Address ? kindOperand.Address[0] : 0;
    TGetRelState& state = GetRelState();
    if (number > 0) {
        const TStatsKind* stats = StatsKind(kind);
        if (!stats)
            return;
        TRelationRows rows = TRelationRows::Set(stats->Set);
        if (rows.Locate({stats->DateColumn, stats->Key}, {TVxFBValue::FromDate(date), TVxFBValue::FromInt(number)}))
            stats->Load(rows.Row());
        return;
    }
    if (kind == kNextRow) {
        kind = state.LastCdraStatKind;
        if (kindOperand.Address)
            kindOperand.Address[0] = kind;
        if (const TStatsKind* stats = StatsKind(kind))
            NextStatisticsRow(*stats, date);
        return;
    }
    state.LastCdraStatKind = kind;
    if (kind == kContractor) {
        NewestContractorCharge(-number, date);
        return;
    }
    if (const TStatsKind* stats = StatsKind(kind)) {
        TRelationRows rows = OpenNamed(stats->Newest);
        if (rows.Locate(stats->Key, -number))
            stats->Load(rows.Row());
    }
}

}  // namespace getrel
