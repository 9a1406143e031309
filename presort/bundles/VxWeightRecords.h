// Weight records and AEPNOPS list numbers: one weight record (type 14) per
// weight group of the sort table, carrying the group's piece weight and
// statement values; then the groups put into the order of their entry
// office and insert, the table's lists renumbered in that order, and lists
// that travel under one PS Form 8125 entry sharing an AEPNOPS list number.
#pragma once

#include <string>

#include "presort/core/VxPresortContext.h"

struct TVxWeightRecord;

// Files one weight record per list number 1 .. n of the sort table (n the
// list of the last record before the end marker).
void SetupWeightRecords(TVxPresortContext& ctx);
void AssignAepnopsListNumbers(TVxPresortContext& ctx);
// The 24-character AEPNOPS line of a weight record.
std::string BuildAepnopsLine(const TVxPresortContext& ctx, const TVxWeightRecord& weight);
// -1, 0 or 1: entry ZIP, insert, lead flag "Y" first, "N N" first, weight group.
int CompareAepnopsLines(const std::string& a, const std::string& b);
