// The insert reports. "Insert_sort" (record source 20) writes one TBL_SORT
// row per insert and delivery unit it covers (a subscriber, a saturation
// bundle or smart sampling route, a home delivery route, a dealer, a rack)
// with the unit's copies in one of six count fields, so that the report
// totals each insert's copies by kind of delivery. "Insert-zips" (record
// source 25) lists, for the main list and each active sub-list, the groups
// of routes that receive the same inserts, with the inserts' names.
//
// Both read the insert route table of the last AssignInsertsToRoutes: the
// coverage report takes the one the report run built for the main list, the
// insert lists build it once per list.
#pragma once

#include "foundation/text/VxStrUtil.h"

#include <array>
#include <cstdint>
#include <string>

// Bit k-1 set: insert position k covers the route.
using TInsertMask = std::array<std::uint32_t, 2>;

// The inserts of a route: its own entry, else the entry of its whole code
// (no carrier route), else, for a ZIP code, that of its 3-digit prefix.
TInsertMask FindRouteInserts(const std::string& routeCode, const std::string& carrierRoute);

// The 45-character key of a coverage row: insert number, six count fields,
// running number.
std::string InsertCoverageKey(int insertNumber, const std::array<int, 6>& counts, int runningNumber);

// The insert lines of a list of names: five names of 17 characters a line,
// the first line after "Insert:  ", the others after nine blanks. The line
// being filled when the names end is added only when `addLast` is set or it
// holds a name.
void AddInsertNameLines(TVxLines& lines, const TVxLines& names, bool addLast);

// "Insert_sort".
void GatherInsertCoverage(std::uint8_t& result);
// "Insert-zips".
void GatherInsertLists(std::uint8_t& result);
