// Trays of one container level (Marketing Mail and First-Class letters). A
// traying step puts its records on the common data's WorkList (sorted by
// the level's order, end marker last); MakeLevelTrays cuts the list into
// destination groups (the first 50 characters of SortKey) and turns each
// group into no tray, one, or several one-foot or two-foot (or EMM) trays,
// splitting records where a tray boundary falls inside one and numbering
// the packages inside the trays. Tray fills count Pieces only.
#pragma once

#include <cstdint>

#include "presort/core/VxPresortContext.h"

// Traying modes: automation, non-automation machinable, trays prepared by
// the package tray makers (and straight ZIP traying), postal route.
enum TVxTrayMode : int { tmAutomation = 0, tmMachinable = 1, tmPackageTrays = 2, tmPostalRoute = 3 };

struct TVxTrayLimits {
    std::int32_t A = 0;   // pieces that fill a one-foot tray
    std::int32_t B1 = 0;  // pieces from which a one-foot tray counts as full
    std::int32_t L = 0;   // pieces that fill a two-foot tray
    std::int32_t L1 = 0;  // pieces from which a two-foot tray counts as full
    bool P = false;       // packages inside a tray are cut at MaxPiecesPerPackage
    bool O = false;       // a remainder between A and L1 may go into a two-foot tray
    bool R = false;       // a small remainder still gets a tray of its own
};

// The integer part of x + 0.5.
std::int64_t RoundToInteger(double x);

// The tray sizes and switches of a level and mode, from the sorting flags,
// the rules' TrayFillFactor and the current list section.
TVxTrayLimits GetTrayLimits(const TVxPresortContext& ctx, std::uint8_t level, int mode);

// Trays of `level` from the WorkList, numbered from `number` (which advances).
void MakeLevelTrays(TVxPresortContext& ctx, std::uint8_t level, std::int32_t& number, int mode);
