// What the Periodicals totals of every edition share: the In-County rate
// lines, the container count of a list and the sample texts.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string_view>

#include "statements/VxStatementRecords.h"

namespace statement {

// The In-County rate line A4 .. A15 of a rate level, 0 for none.
int InCountyLine(std::string_view level);
// Counts the record's container by kind (0 sacks, 4 trays, 5 pallets), once
// per container number of the list.
void CountPeriodicalContainer(const Rec& r, const TVxSortFlags& flags, std::set<std::int32_t>& counted,
                              std::array<std::int32_t, 6>& counts);
// The PS 3541 record's texts of a sample statement.
void FillPeriodicalSampleTexts(TVxUSPS3541Data& r);

}  // namespace statement
