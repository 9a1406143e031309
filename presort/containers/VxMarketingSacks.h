// Sacks and flat tubs of one container level for Marketing Mail flats. A
// sacking step of the Marketing Mail containers puts its records on the
// common data's WorkList (sorted by the level's order, end marker last);
// the builder cuts the list into destination groups (the first 50
// characters of SortKey) and makes no container, one, or several per group:
// sacks take whole packages (a short last sack is rebalanced), tubs are cut
// inside packages. The sorting flags' SackPieceFloor is the floor a group
// must pass; waivers lower it for one group. Totals are 64-bit and the
// storage per group grows as needed.
#pragma once

#include <cstdint>

#include "presort/core/VxPresortContext.h"

// Containers of `level` numbered from `counter`, which advances.
void MakeMarketingSacks(TVxPresortContext& ctx, std::uint8_t level, std::int32_t& counter);
