// The common line walk of the Periodicals sort-table steps and the values
// of a sort-table line that several steps read.
#pragma once

#include "edoc/session/TpdgMXEP.h"

#include <functional>
#include <string>

namespace edoc {

// Visits the Postage Info lines from the first: stops after the "LASTZ"
// line, before the end line, or once `failed` says so; after each line it
// skips the foreign ("FRGN") sort-table lines that follow.
void WalkPostageLines(const TEDocLines& lines, const std::function<void(std::size_t)>& visit,
                      const std::function<bool()>& failed);

// Pieces and copies of a sort-table line, both counties.
int LinePieces(const std::string& line);
int LineCopies(const std::string& line);
// The pieces, copies and containers of the group of sort-table lines that
// starts at `first` (the lines with its key at `keyColumn`), foreign lines
// passed over. Each container counts once, by its kind (column 33), when
// its count (columns 568-573) is above 0; a virtual one (below 0) counts as
// other.
struct TGroupCounts {
    int Pieces = 0, Copies = 0, Sacks = 0, FlatTrays = 0, Pallets = 0, Others = 0;
};
TGroupCounts CountGroup(const TEDocLines& lines, std::size_t first, int keyColumn);
// The weight of a weight line is below 1.2501 pounds.
bool IsLightWeight(const std::string& weightLine);
// A column read case-insensitively as 'Y'.
bool IsYes(const std::string& line, int column);
// The eDoc of line 1 column 324 or 567: lists grouped by combined list number.
bool IsCombinedRun(const TEDocLines& lines);
// The first line of a kind ('0', '8', '>', 'E', '?'); empty when none.
const std::string& FirstLineOf(const TEDocLines& lines, char kind);
// Columns 192-193 "WS", "HD" or "CR", or 192-194 "HD+": a carrier-route rate.
bool IsCarrierRouteRate(const std::string& line);
// Not kept out of Full-Service by columns 672 and 78, and machinable (column 796 'M').
bool IsFullServiceEligible(const std::string& line);
// Column 818 'T', or unstated (blank) for an eligible automation (column 254 'A') line.
bool IsFullServiceLine(const std::string& line);
// A zone code of the qualification report and the pound line items before
// the 2024-01-20 switch: "1/2" 1, "IC" N, "ICD" DDU, "DADC" ADC, "DFSS" F.
std::string ClassicZone(const std::string& zone);

}  // namespace edoc
