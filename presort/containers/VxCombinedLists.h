// Combined lists: several lists presorted as one mailing share packages and
// containers; each record learns the number of its combined list (one per
// entry discount and entry ZIP), the letters of its own list, and the share
// of its container's pieces that belongs to its list.
#pragma once

#include <cstdint>
#include <string>

#include "presort/core/VxPresortContext.h"

void AssignCombinedListNumbers(TVxPresortContext& ctx);
// Leaves the table in list-first print order.
void AssignContainerListShares(TVxPresortContext& ctx);
// " A" for list 1, " Z" for 26, "AA" for 27, "AZ" for 52, "BA" for 53.
std::string ListLettersOf(std::int32_t listNumber);
