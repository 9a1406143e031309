/*
 * Builds the four descriptions from which the carrier dialogs take their texts, tables, columns
 * and limits. One Make function fills each description, and CarrierKind hands them out by type.
 * Members that a Make function does not set keep the defaults of TCarrierKind. Field names are put
 * together from a prefix and a weekday suffix, so the suffixes must match the endings of the
 * database columns.
 */
#include "listconfig/carriers/CarrierKinds.h"

// Sunday comes first here and in kWeekdayNames. The draw pages use one index for both arrays, so
// their order must stay the same.
const char* const kWeekdaySuffixes[7] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
const char* const kWeekdayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

namespace {

// Racks and dealers list "Last, First Company"; contractors and the routes'
// contractor "Last, FirstCompany".
const char* const kRackName = "COALESCE(TBL.NAME_LAST || ', ', '') || COALESCE(TBL.NAME_FIRST || ' ', '') || "
                              "COALESCE(TBL.NAME_COMPANY, '')";
// Joining with null gives null in SQL, so each optional part has its own COALESCE. With only the
// last name Smith this gives "Smith", while the rack form gives "Smith, " with the comma left
// over.
const char* const kContractorName = "COALESCE(TBL.NAME_LAST || COALESCE(', ' || TBL.NAME_FIRST, ''), "
                                    "COALESCE(TBL.NAME_FIRST, '')) || COALESCE(TBL.NAME_COMPANY, '')";

// Pairs a target with a source field for each weekday, target first: "NP_UNIT_COST_" and
// "R_U_CHARGE_" give NP_UNIT_COST_SUN from R_U_CHARGE_SUN, and so on to SAT.
std::vector<std::pair<std::string, std::string>> Copies(const char* to, const char* from)
{
    std::vector<std::pair<std::string, std::string>> copies;
    for (const char* day : kWeekdaySuffixes) copies.emplace_back(std::string(to) + day, std::string(from) + day);
    return copies;
}

TCarrierKind MakeRack()
{
    TCarrierKind k;
    k.type = TCarrierType::Rack;
    k.table = "TBL_RACK";
    k.key = "RACK_ID";
    k.noun = "Rack";
    k.groupCaption = "Rack Address";
    k.tooMany = "You are not allowed to have more than 999 racks.";
    k.highestAdd = 999;
    k.highestEditable = 999;
    k.listSql = std::string("select TBL.RACK_ID, ") + kRackName +
                " as NAME, TBL.DROP_LOCATION, TBL.ACTIVE_FLAG, TBL.NIE from TBL_RACK TBL";
    // The true marks a check box column. Each field named here must be in the select above, under
    // its alias where it has one, as NAME has.
    k.columns = {{"Active", "ACTIVE_FLAG", true}, {"ID", "RACK_ID"}, {"Name", "NAME"},
                 {"Drop Location", "DROP_LOCATION"}, {"NIE", "NIE", true}};
    k.statsTable = "TBL_RACK_STATS";
    k.statsKey = "RACK_STATS_ID";
    k.statsCarrier = "RACK_ID";
    k.statsDate = "CLOSE_ISSUE_DATE";
    k.historyColumns = {{"Issue Date", "CLOSE_ISSUE_DATE"}, {"Draw", "NP_DRAW"},       {"Returns", "NP_RETURNS"},
                        {"Unit Cost", "NP_UNIT_COST"},      {"Charge", "NP_CHARGE"},   {"Payment", "NP_PAYMENT"},
                        {"Shortfall", "NP_SHORTFALL"},      {"Pilferage", "NP_PILFERAGE"}};
    k.defaultCopies = Copies("NP_UNIT_COST_", "R_U_CHARGE_");
    k.drawPages = {{"Expected Draw", {{"NP Draw:", "NP_DRAW_"}, {"Unit Cost:", "NP_UNIT_COST_", true}}}};
    // Racks are the one kind with the NIE flag; it is also in the list query above.
    k.hasActive = k.hasNIE = k.hasCategory = true;
    return k;
}

TCarrierKind MakeDealer()
{
    TCarrierKind k;
    k.type = TCarrierType::Dealer;
    k.table = "TBL_AGENT";
    k.key = "AGENT_ID";
    k.noun = "Dealer";
    k.groupCaption = "Dealer Address";
    k.tooMany = "You are not allowed to have more than 999 dealers.";
    k.highestAdd = 999;
    k.highestEditable = 999;
    k.listSql = std::string("select TBL.AGENT_ID, ") + kRackName +
                " as NAME, TBL.DROP_LOCATION, TBL.ACTIVE_FLAG from TBL_AGENT TBL";
    k.columns = {{"Active", "ACTIVE_FLAG", true}, {"ID", "AGENT_ID"}, {"Name", "NAME"},
                 {"Drop Location", "DROP_LOCATION"}};
    k.statsTable = "TBL_AGENT_STATS";
    k.statsKey = "AGENT_STATS_ID";
    k.statsCarrier = "AGENT_ID";
    k.statsDate = "CLOSE_ISSUE_DATE";
    // Shopper has to stay the last entry, because the edit dialog drops the last column to get the
    // newspaper grid.
    k.historyColumns = {{"Issue Date", "CLOSE_ISSUE_DATE"}, {"Draw", "NP_DRAW"},        {"Returns", "NP_RETURNS"},
                        {"Unit Cost", "UNIT_COST"},         {"Total Charge", "TOTAL_CHARGE"},
                        {"Payment", "PAYMENT"},             {"Balance", "BALANCE"},     {"Shopper", "SHOPPER_DRAW"}};
    k.defaultCopies = Copies("NP_UNIT_COST_", "A_U_CHARGE_");
    // AddField registers edits by field name, so a prefix may appear just once among the pages of
    // a carrier.
    k.drawPages = {{"Expected Draw",
                    {{"NP Draw:", "NP_DRAW_"}, {"Unit Cost:", "NP_UNIT_COST_", true}, {"Shopper Draw:", "SHOPPER_DRAW_"}}}};
    k.hasActive = k.hasCategory = true;
    return k;
}

TCarrierKind MakeRoute()
{
    TCarrierKind k;
    k.type = TCarrierType::Route;
    k.table = "TBL_DELIVERY_ROUTE";
    k.key = "DELIVERY_ROUTE_ID";
    k.noun = "Home Delivery Route";
    k.groupCaption = "Delivery Route Address";
    k.tooMany = "You are not allowed to have more than 999 home delivery routes.";
    // Add stops at 994 because the numbers above it are the mail copies of the zones, which can be
    // viewed but not changed or removed.
    k.highestAdd = 994;
    k.highestEditable = 994;
    // The left join keeps routes without a contractor in the list; their CONTRACTOR_LOOKUP is then
    // an empty text.
    k.listSql = std::string("select R.DELIVERY_ROUTE_ID, ") + kContractorName +
                " as CONTRACTOR_LOOKUP, R.NAME, R.DROP_LOCATION from TBL_DELIVERY_ROUTE R "
                "left join TBL_CONTRACTOR TBL on TBL.CONTRACTOR_ID = R.CONTRACTOR_ID";
    k.columns = {{"ID", "DELIVERY_ROUTE_ID"}, {"Contractor", "CONTRACTOR_LOOKUP"}, {"Name", "NAME"},
                 {"Drop Location", "DROP_LOCATION"}};
    k.statsTable = "TBL_DELIVERY_ROUTE_STATS";
    k.statsKey = "DELIVERY_ROUTE_STATS_ID";
    k.statsCarrier = "DELIVERY_ROUTE_ID";
    k.statsDate = "CLOSE_ISSUE_DATE";
    k.historyColumns = {{"Issue Date", "CLOSE_ISSUE_DATE"}, {"NP Extras", "NP_EXTRAS"},
                        {"NP Car. Col.", "NP_CARRIER_COLLECT"}, {"NP Charge", "NP_CHARGE"},
                        {"NP Comp", "NP_COMP"},             {"NP Ofc. Pay", "NP_OFFICE_PAY"},
                        {"NP Credit", "NP_CREDIT"},         {"NP Free", "NP_FREE"},
                        {"SHOPPER Bulk", "SHOPPER_BULK"},   {"SHOPPER Credit", "SHOPPER_CREDIT"},
                        {"Contr. ID", "CONTRACTOR_ID"}};
    k.defaultCopies = Copies("NP_CHARGE_", "D_NP_U_CHARGE_");
    // A new route starts with three sets of weekday defaults, 21 fields in all: charge, newspaper
    // credit and shopper credit.
    for (auto& copy : Copies("NP_CREDIT_", "D_NP_U_CREDIT_")) k.defaultCopies.push_back(copy);
    for (auto& copy : Copies("SHOPPER_CREDIT_", "D_SHOPPER_U_CREDIT_")) k.defaultCopies.push_back(copy);
    k.drawPages = {{"Expected Newspaper Draw",
                    {{"NP Extra:", "NP_DRAW_"}, {"NP Charge:", "NP_CHARGE_", true}, {"NP Credit:", "NP_CREDIT_", true},
                     {"NP Free:", "NP_FREE_"}}},
                   {"Expected Shopper Draw",
                    {{"Shopper Draw:", "SHOPPER_DRAW_"}, {"Shopper Credit:", "SHOPPER_CREDIT_", true}}}};
    // Without name parts the dialog builds its other record layout, with one NAME field, the route
    // number and a contractor list.
    k.hasName = false;
    return k;
}

TCarrierKind MakeContractor()
{
    TCarrierKind k;
    k.type = TCarrierType::Contractor;
    k.table = "TBL_CONTRACTOR";
    k.key = "CONTRACTOR_ID";
    k.noun = "Contractor";
    k.groupCaption = "Contractor Address";
    k.tooMany = "You are not allowed to have more than 999 contractors.";
    k.highestAdd = 999;
    // Contractor 999 opens locked and cannot be removed; 998 is the last one that can be edited.
    k.highestEditable = 998;
    k.listSql = std::string("select TBL.CONTRACTOR_ID, ") + kContractorName +
                " as NAME, TBL.DROP_LOCATION from TBL_CONTRACTOR TBL";
    k.columns = {{"ID", "CONTRACTOR_ID"}, {"Name", "NAME"}, {"Drop Location", "DROP_LOCATION"}};
    k.statsTable = "TBL_CONTRACTOR_STATS";
    k.statsKey = "CONTRACTOR_STATS_ID";
    k.statsCarrier = "CONTRACTOR_ID";
    // Contractor statistics are dated by CLOSE_DATE, where the other three kinds use
    // CLOSE_ISSUE_DATE.
    k.statsDate = "CLOSE_DATE";
    k.historyColumns = {{"Issue Date", "CLOSE_DATE"}, {"Code", "DESCRIPTION_CODE"}, {"Description", "DESCRIPTION"},
                        {"Amount", "AMOUNT"},         {"Unknown", "UNKNOWN_DATE"}};
    k.hasZone = false;
    return k;
}

}  // namespace

const TCarrierKind& CarrierKind(TCarrierType type)
{
    // The array is indexed by the enum value, so its order must be that of TCarrierType. It is
    // built on the first call and lives until the program ends, so the returned reference stays
    // valid.
    static const TCarrierKind kinds[] = {MakeRack(), MakeDealer(), MakeRoute(), MakeContractor()};
    return kinds[static_cast<int>(type)];
}
