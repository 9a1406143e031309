// Container renumbering and regrouping: once the makers have put every
// list's packages into containers, the table in print order gets its final
// numbers (containers and packages 1, 2, 3 ..., container labels, pallets).
// Before that, class passes change the grouping itself: packages on pallets
// formed anew as 10-lb packages, pairs of one-foot letter trays made two-foot
// trays, pre-sorted Marketing Mail flats regrouped into sacks.
#pragma once

#include "presort/core/VxPostalSortTableRec.h"
#include "presort/core/VxPresortContext.h"

// A record whose container travels without a label of its own (entry
// office route and 5-digit merge containers, ZIPs without sack labels, foreign).
bool IsNonContainerRecord(const TVxPresortContext& ctx, const TVxPostalSortTableRec& record);
void ReassignContainerNumbers(TVxPresortContext& ctx);
void RebundleOnPallets(TVxPresortContext& ctx);
void MergeOneFootTrays(TVxPresortContext& ctx);
void ShareZip3PackageNumbers(TVxPresortContext& ctx);
void RegroupPresortedSacks(TVxPresortContext& ctx);
