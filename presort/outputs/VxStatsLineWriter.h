// The statistics lines ("Postage Info") of a finished or restored sort: the
// version line, the sorting flags, the statement information (First-Class
// flats: the 3600 line, then the 3602 line their labels read), the weight,
// entry-office, additional post office, SCF zips, insert-name and B001
// records, then every sort-table record. TVxPostalSort::GetStatsFileLine
// hands them out one per call.
#pragma once

#include <cstdint>
#include <string>

#include "presort/core/VxPresortContext.h"

class TVxPostalSort;

// The version line of a price version: "@ Version: " with the engine's text
// of that version (codes 22 to 37) and the display version, else alone.
std::string StatsVersionLine(const TVxPostalSort& engine, std::uint8_t priceVersion);
// The Periodicals copy-count test: in-county copies at least 1 and fewer
// than 5,000 outside-county copies (a stored answer stands when the third
// options record is the 3541 information).
bool CheckCopyCountLimit(const TVxPresortContext& ctx);
// Position of the first options record of `type`, -1 when there is none.
std::int32_t FirstOptionPosition(const TVxPresortContext& ctx, std::uint8_t type);
