// The four carriers of a list (racks, dealers, home delivery routes,
// contractors) share one shape: a tab with their list and an edit dialog
// with a record part on top and pages below. What differs between them is
// a table of texts, tables and limits, given here once per carrier.
#pragma once

#include <string>
#include <vector>

enum class TCarrierType { Rack, Dealer, Route, Contractor };

struct TGridColumn {
    const char* title;
    const char* field;
    bool checkBox = false;
};

// One weekday row of an expected draw page: the label and the field
// prefix (NP_DRAW_ gives NP_DRAW_SUN to NP_DRAW_SAT).
struct TWeekdayRow {
    const char* label;
    const char* prefix;
    bool money = false;
};

struct TCarrierKind {
    TCarrierType type = TCarrierType::Rack;
    const char* table = "";         // TBL_RACK
    const char* key = "";           // RACK_ID
    const char* noun = "";          // "Rack": the captions "Add Rack", "Edit Rack"
    const char* groupCaption = "";  // "Rack Address"
    const char* tooMany = "";       // the warning when no number is free
    int highestAdd = 999;           // the last number Add may give
    int highestEditable = 999;      // above it: view only, no removal
    std::string listSql;      // the tab's rows, in key order
    std::vector<TGridColumn> columns;
    // Statistics: table, key, carrier column, date column ("" for none).
    const char* statsTable = "";
    const char* statsKey = "";
    const char* statsCarrier = "";
    const char* statsDate = "";
    std::vector<TGridColumn> historyColumns;
    // Weekday fields copied from TBL_CDRA_DEFAULT into a new carrier.
    std::vector<std::pair<std::string, std::string>> defaultCopies;
    // Expected draw pages: caption and rows.
    std::vector<std::pair<const char*, std::vector<TWeekdayRow>>> drawPages;
    bool hasName = true;      // name type, name parts and address
    bool hasActive = false;
    bool hasNIE = false;
    bool hasCategory = false; // audit category beside the zone
    bool hasZone = true;

    std::string Removal() const { return std::string("Are you sure you want to remove this ") + noun + "?"; }
    std::string AddCaption() const { return std::string("Add ") + noun; }
    std::string EditCaption() const { return std::string("Edit ") + noun; }
    std::string AddressCaption(int id) const
    {
        return std::string("Address for ") + noun + " #" + std::to_string(id);
    }
};

const TCarrierKind& CarrierKind(TCarrierType type);

extern const char* const kWeekdaySuffixes[7];  // SUN .. SAT
extern const char* const kWeekdayNames[7];     // "Sunday" .. "Saturday"
