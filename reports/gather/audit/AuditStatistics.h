// The audit statistics reports: the press run of the report date's close
// and the ABC counts of a range of close dates. Both sum the rows of
// TBL_AUDIT_STATS into one fixed-layout text per group, stored as the
// SORT_KEY of a TBL_SORT row, and leave ibq_RFile1 reading the work table
// in key order. The result byte ends 27 when no group was written.
#pragma once

#include <cstdint>

void GatherPressRun(std::uint8_t& result);
void GatherAbcCounts(std::uint8_t& result);
