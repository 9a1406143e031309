// Pallets of one level for Periodicals and Marketing Mail. A pallet step
// puts the records that may go on pallets of one level onto the common
// data's WorkList (sorted by the level's order, end marker last); the maker
// cuts it into destination groups (the first 50 characters of SortKey) and
// makes no pallet, one, or several per group. With the rules'
// PeriodicalPalletRun the packages go straight onto the pallet (bundle
// pallets); without it, containers already made go on pallets. Totals are
// 64-bit and the storage per group grows as needed.
#pragma once

#include <cstdint>

#include "presort/core/VxPostalSortTableRec.h"
#include "presort/core/VxPresortContext.h"

// Piece limits of the sorting flags; hands over to the weight twin under the rules' PalletPass.
void MakeLevelPallets(TVxPresortContext& ctx, std::uint8_t level, std::int32_t& number);
// The same with weight limits in ten-thousandths of a pound.
void MakeLevelPalletsByWeight(TVxPresortContext& ctx, std::uint8_t level, std::int32_t& number);
// Moves the records that splits made (SplitFlag) from the WorkList into the
// sort table, just before its end marker.
void ReinsertSplitRecords(TVxPresortContext& ctx);
// A ZIP that is not a list entry office may have a container; an entry
// office only when entry offices are skipped and its sacks get labels.
bool IsContainerAllowedForZip(const TVxPresortContext& ctx, const TVxPostalSortTableRec& record);
