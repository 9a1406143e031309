// Sacks and tubs of First-Class Mail flats, one list section at a time:
// the section's piece limits from the piece weight (and its entry record),
// special and ordinary 5-digit, 3-digit, ADC and mixed ADC containers, the
// pallets of the trays and tubs when pallet placards are made, and foreign
// sacks. Every sacking step fills tubs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "presort/core/VxPresortContext.h"

// The containers of the section whose first record is the table's record
// `startIndex`, with ListNumber `listNumber`, numbered from `number`.
void MakeFirstClassSacks(TVxPresortContext& ctx, std::size_t startIndex, std::int32_t listNumber, std::int32_t& number);

// The section's limits written into the sorting flags (the tub maximum
// only when its entry record gives one).
void SetFirstClassSackLimits(TVxPresortContext& ctx, std::size_t startIndex);
