// Inserts per route and rate delivery days: the process-wide tables the
// close's sort input and the report code share. AssignInsertsToRoutes turns
// the inserts of the list and their coverage into numbered insert
// combinations per carrier route (with each combination's insert weight);
// LoadRateDeliveryDays marks the rates delivered on one weekday. Only one
// close or report uses the tables at a time.
#pragma once

#include "base/VxException.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class TVxFBDatabase;
class TVxFBTransaction;

// More insert combinations than the sort's three-digit codes can number.
class EVxInsertCombinations : public EVxException {
public:
    using EVxException::EVxException;
};

namespace inserts {

constexpr int kMaxInsertPositions = 64;
constexpr int kMaxRoutesPerInsert = 999;
constexpr int kMaxRouteEntries = 3744;
// Combination numbers are written as three digits: 1 is the all-route
// inserts alone, routes are numbered from 2.
constexpr int kMaxCombinations = 999;

struct TInsertRoute {
    std::string zip;    // five digits, or a three-digit prefix
    std::string carrt;  // empty for a whole ZIP or prefix
};

struct TInsertRecord {
    std::string name;        // up to 15 characters
    bool used = false;
    std::string weightText;  // "%6.4f" of the weight in pounds
    std::vector<TInsertRoute> routes;
};

// One route of the route table, its insert set (bit k-1 = insert position
// k, positions 1 to 32 in the first word) and its combination number.
struct TInsertRouteEntry {
    std::string zip;
    std::string carrt;
    std::array<std::uint32_t, 2> set {0, 0};
    int combination = 0;
};

struct TInsertAssignment {
    std::vector<TInsertRecord> inserts;         // the positions, in INSERT_ID order
    std::vector<std::string> allRouteNames;     // inserts of every route (combination 1)
    std::vector<TInsertRouteEntry> routes;      // sorted by combination, ZIP, route
    std::array<double, kMaxCombinations + 2> weights {};  // pounds, by combination number
    bool weightsValid = false;
};

// The tables of the last AssignInsertsToRoutes.
TInsertAssignment& InsertAssignment();

// Rebuilds the tables for one pass: the inserts active for the newspaper
// (or the shopper) and, for a sublist above 0, those linked to it (route
// code "S" + the number in three digits; a shopper pass with
// insertsInAllLists keeps every insert). Raises EVxInsertCombinations when
// the routes need more than kMaxCombinations combinations.
void AssignInsertsToRoutes(TVxFBDatabase& db, TVxFBTransaction& tr, bool newspaperPass, int sublistNumber,
                           bool insertsInAllLists);

// The weight of a combination: the sum of its inserts' weights (nothing
// while the weights are not valid).
void AddInsertWeights(int combination, const std::array<std::uint32_t, 2>& set);

// The daily-publication flag the sort input and the report code set for their run.
extern bool DailyPublication;

// Rebuilds the rate delivery days for a weekday name ("Sun" .. "Sat").
void LoadRateDeliveryDays(TVxFBDatabase& db, TVxFBTransaction& tr, const std::string& weekdayName);
// Whether a rate is delivered on the weekday loaded last (false for a rate
// outside the table).
bool RateDeliveredOnDay(int rateId);

// The weekday table: 1 "Mon" .. 7 "Sun".
const std::array<std::string, 7>& WeekdayNames();

}  // namespace inserts
