/*
 * Reads dealers, home delivery routes and racks through one query shape and turns their keys into
 * location codes and back. ReadDropLocations runs the statement for one type and puts the code
 * before each name; DropLocationNames repeats that for each drop type and collects the plain names
 * in a map keyed by code.
 */
#include "listconfig/tables/DropLocations.h"

#include "platform/fb/TVxFBQuery.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Dealers and racks: "last, first company", each part left out when null.
constexpr const char* kPersonName =
    "trim(coalesce(NAME_LAST || ', ', '') || coalesce(NAME_FIRST || ' ', '') || coalesce(NAME_COMPANY, ''))";

// The branches give their columns the same two aliases, so one reading loop serves the three
// tables. Any letter other than 'D' or 'R' reads the home delivery routes.
std::string Statement(char type)
{
    switch (type) {
    case 'D':
        return std::string("select AGENT_ID as LOCATION_ID, ") + kPersonName + " as LOCATION_NAME from TBL_AGENT";
    case 'R':
        return std::string("select RACK_ID as LOCATION_ID, ") + kPersonName + " as LOCATION_NAME from TBL_RACK";
    default:
        return "select DELIVERY_ROUTE_ID as LOCATION_ID, NAME as LOCATION_NAME from TBL_DELIVERY_ROUTE";
    }
}

}  // namespace

std::string DropTypeName(char type)
{
    switch (type) {
    case 'D': return "Dealer";
    case 'H': return "Home Delivery Route";
    case 'R': return "Rack";
    default: return {};
    }
}

std::string DropCode(char type, int key)
{
    char digits[16];
    // The format pads to at least three digits, so the substr below cannot start before the text:
    // key 7 becomes "007" and gives "H007" for type 'H'.
    std::snprintf(digits, sizeof digits, "%03d", key);
    const std::string text = digits;
    return std::string(1, type) + text.substr(text.size() - 3);
}

bool ReadDropCode(const std::string& code, char& type, int& key)
{
    // A shorter code returns here with `type` and `key` untouched; after this line both are set,
    // even when an unknown letter makes the result false.
    if (code.size() < 4) return false;
    type = code[0];
    key = std::atoi(code.substr(code.size() - 3).c_str());
    return DropTypeName(type).size() > 0;
}

std::vector<TDropLocation> ReadDropLocations(TVxFBDatabase& db, TVxFBTransaction& tr, char type)
{
    std::vector<TDropLocation> locations;
    TVxFBQuery query(db, tr);
    query.SetSQL(Statement(type) + " order by 1");  // the display name begins with the code
    for (query.ExecQuery(); !query.Eof(); query.Next()) {
        TDropLocation location;
        location.key = query.FieldByName("LOCATION_ID").AsInteger();
        auto name = query.FieldByName("LOCATION_NAME");
        location.name = name.IsNull() ? std::string() : name.AsString();
        location.nameCombined = DropCode(type, location.key) + " " + location.name;
        locations.push_back(location);
    }
    query.Close();
    return locations;
}

std::map<std::string, std::string> DropLocationNames(TVxFBDatabase& db, TVxFBTransaction& tr)
{
    std::map<std::string, std::string> names;
    for (char type : DropTypes)
        for (const TDropLocation& location : ReadDropLocations(db, tr, type))
            names[DropCode(type, location.key)] = location.name;
    return names;
}
