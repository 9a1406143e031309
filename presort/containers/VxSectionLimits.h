// Piece limits of a list section's sacks and pallets, counted from piece
// weights, shared by the sack and pallet makers of the classes that weigh
// their containers (First-Class Mail flats, Periodicals).
#pragma once

#include <cstdint>

#include "presort/core/VxOptionTables.h"
#include "presort/core/VxSortFlags.h"

// Pieces of `pieceWeight` within `weight` pounds, truncated at extended
// precision (2200 / 0.1 gives 21,999).
std::int32_t MaxCount(double weight, double pieceWeight);
// The same for a minimum, truncated after rounding to a double (250 / 0.1 gives 2,500).
std::int32_t MinCount(double weight, double pieceWeight);

// The pallet weight overrides of the flags, counted by `pieceWeight`.
void ApplyPalletOverrides(TVxSortFlags& f, double pieceWeight);

// Limits of a section entered at an additional office: its entry record's
// counts where it gives them (null or default values: the mailing's own).
void ApplyEntryRecord(TVxSortFlags& f, const TVxEPOSWeights* entry);
