// Pallets of First-Class Mail trays and tubs of one list section: 5-digit,
// 3-digit (origin SCF, then the others), ADC, OMX and mixed ADC pallets,
// each step putting the containers not on a pallet yet onto the pallets of
// its level. Run after the section's sacking or traying when pallet
// placards are made.
#pragma once

#include <cstddef>
#include <cstdint>

#include "presort/core/VxPresortContext.h"

enum class TVxFirstClassPallets {
    AfterSacks,  // flats: the section's ListNumber, a stop is honoured before every step
    AfterTrays,  // letters: the list key (CombinedListNumber when lists are combined),
                 // a stop is honoured before every step but the first
};

// The pallets of the section from the table's record `start` with list
// `list`, numbered from `number`. False when a stop was asked for.
bool MakeFirstClassPallets(TVxPresortContext& ctx, std::size_t start, std::int32_t list, std::int32_t& number,
                           TVxFirstClassPallets run);
