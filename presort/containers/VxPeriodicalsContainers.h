// Containers of a Periodicals list section: the section's container limits,
// then bundle pallets, sacks from carrier-route down to mixed ADC, pallets
// of the sacks (with pallet placards) and foreign sacks. Each step gathers
// the section's records that qualify for one container level into the
// common data's WorkList, sorts them with the level's order and hands them
// to the pallet or sack maker of that level.
#pragma once

#include <cstddef>
#include <cstdint>

#include "presort/core/VxPresortContext.h"

// The containers of the section whose first record is the table's record
// `startIndex`; `sectionNumber` is its CombinedListNumber when lists are
// combined, else its ListNumber. Containers are numbered from
// `containerCounter`, pallets of sacks from `palletCounter`.
void MakePeriodicalsContainers(TVxPresortContext& ctx, std::size_t startIndex, std::int32_t sectionNumber,
                               std::int32_t& containerCounter, std::int32_t& palletCounter);

// The section limits the steps work with, written into the sorting flags:
// piece counts of sacks and pallets from the piece weight, the overrides
// and the section's entry record.
void SetPeriodicalsLimits(TVxPresortContext& ctx, std::size_t startIndex);
