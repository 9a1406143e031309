// The destination key of a pallet group, as the pallet exception tables
// name destinations: "D" + the ZIP for 5-digit and FSS pallets (levels 7,
// 11, 22, 23), "3" + its first three digits (12), "S", "A" or "O" + the
// destination ZIP of the SCF, ADC or OMX (13, 15, 16), "M" + the ZIP line
// of the mixed-ADC destination (17). Both pallet makers look it up.
#pragma once

#include <cstdint>
#include <string>

#include "presort/core/VxPostalSortTableRec.h"
#include "presort/core/VxPresortContext.h"

// The key of the group whose first record is `first`; empty at the levels that have none.
std::string PalletLevelKey(const TVxPresortContext& ctx, const TVxPostalSortTableRec& first, std::uint8_t level);
