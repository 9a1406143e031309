// Containers of Marketing Mail flats, one list section at a time: the
// section's limits from the piece weight, bundle pallets from 5-digit
// scheme carrier route down to NDC (with the 250-pound pass when pallets
// need 500 lb), then sacks or tubs by the steps the section's kinds allow
// (postal route, automation or machinable, non-machinable, or straight ZIP).
#pragma once

#include <cstddef>
#include <cstdint>

#include "presort/core/VxPresortContext.h"
#include "presort/core/VxSortFlags.h"

// Sack, pallet and floor limits of a section from the flags' PieceWeight;
// nothing changes when the piece weight is not above 0.
void SetMarketingContainerLimits(TVxSortFlags& flags);

// The containers of the section whose records start at `startIndex` and
// carry ListNumber `sectionNumber`, numbered from `counter`.
void MakeMarketingContainers(TVxPresortContext& ctx, std::size_t startIndex, std::int32_t sectionNumber,
                             std::int32_t& counter);
