// Pallets of containers already made (one-foot, two-foot and EMM trays,
// flat tubs, sacks). A pallet step puts the records whose containers may go
// on pallets of one level onto the common data's WorkList (sorted by the
// level's order, end marker last); the containers of each destination group
// (the first 50 characters of SortKey) go on no pallet when too few, on one,
// or on several, within 2,200 lb and 144 one-foot tray equivalents (95 tubs
// or EMM trays) a pallet. Storage grows with the group.
#pragma once

#include <cstdint>

#include "presort/core/VxPresortContext.h"

// Pallets of `level`; `number` is the next pallet's number and advances.
void MakePalletsOfContainers(TVxPresortContext& ctx, std::uint8_t level, std::int32_t& number);
