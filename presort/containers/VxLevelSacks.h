// Sacks and tubs of one container level (First-Class Mail and Periodicals).
// A sacking step puts the records that may go into one kind of container on
// the common data's WorkList (sorted by the level's order, end marker
// last); the maker cuts it into destination groups (the first 50 characters
// of SortKey) and makes no container, one, or several per group, splitting
// records where a container boundary falls inside one. Totals are 64-bit
// and the storage per group grows as needed.
#pragma once

#include <cstdint>

#include "presort/core/VxPresortContext.h"

// Piece limits of the sorting flags; the weight twin under the rules' PalletPass.
void MakeLevelSacks(TVxPresortContext& ctx, std::uint8_t level, std::int32_t& number);
// The same with weight limits in ten-thousandths of a pound.
void MakeLevelSacksByWeight(TVxPresortContext& ctx, std::uint8_t level, std::int32_t& number);
// The integer part of x, plus one when x has a positive fraction.
std::int64_t RoundUpToInteger(double x);
