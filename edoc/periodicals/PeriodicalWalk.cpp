// The common walk and line values of the Periodicals steps.
#include "edoc/periodicals/PeriodicalWalk.h"

#include "base/Currency.h"
#include "edoc/session/EDocText.h"

#include <cctype>
#include <map>

namespace edoc {

// Gives the steps one shared way through the sort-table lines and reads fixed columns of those
// lines into counts and yes/no answers. The walk hands the visitor an index and tests for the end
// only after the visit, so the LASTZ line itself is still handled. Its limit leaves out the last
// line, so a list of one line visits nothing. The column readers and CountGroup change no shared
// state and can be called in any order.
void WalkPostageLines(const TEDocLines& lines, const std::function<void(std::size_t)>& visit,
                      const std::function<bool()>& failed)
{
    const std::size_t end = lines.empty() ? 0 : lines.size() - 1;
    std::size_t index = 0;
    while (index < end) {
        visit(index);
        if (IsLastZ(lines[index]) || failed()) return;
        ++index;
        while (index < end && IsSortLine(lines[index]) && Cols(lines[index], 24, 4) == "FRGN") ++index;
    }
}

int LinePieces(const std::string& line)
{
    return ColInt(line, 164, 6) + ColInt(line, 209, 6);
}

int LineCopies(const std::string& line)
{
    return LinePieces(line) + ColInt(line, 171, 6) + ColInt(line, 216, 6);
}

TGroupCounts CountGroup(const TEDocLines& lines, std::size_t first, int keyColumn)
{
    TGroupCounts counts;
    const std::string key = first < lines.size() ? ColsTrim(lines[first], keyColumn, 6) : std::string();
    // No six-column container number equals this start value, so the first line counts as a new
    // container even when its number is blank.
    std::string container = "\x01";
    for (std::size_t i = first;
         i < lines.size() && IsSortLine(lines[i]) && !IsLastZ(lines[i]) && ColsTrim(lines[i], keyColumn, 6) == key; ++i) {
        const std::string& line = lines[i];
        if (Cols(line, 24, 4) == "FRGN") continue;
        counts.Pieces += LinePieces(line);
        counts.Copies += LineCopies(line);
        // A container is new when its number differs from the last one seen, so its lines must
        // stand together. Its first line alone decides the count: with 0 there and 3 on the next
        // line, the container is not counted.
        if (Cols(line, 17, 6) == container) continue;
        container = Cols(line, 17, 6);
        const int count = ColInt(line, 568, 6);
        if (count < 0) ++counts.Others;
        if (count <= 0) continue;
        const char kind = ColChar(line, 33);
        if (kind == '0') ++counts.Sacks;
        if (kind == '4') ++counts.FlatTrays;
        if (kind == '5') ++counts.Pallets;
    }
    return counts;
}

bool IsLightWeight(const std::string& weightLine)
{
    static const Currency kLimit = Currency::FromString("1.2501");
    return Currency::FromStringDef(ColsTrim(weightLine, 24, 6), Currency()) < kLimit;
}

bool IsYes(const std::string& line, int column)
{
    return std::toupper(static_cast<unsigned char>(ColChar(line, column))) == 'Y';
}

bool IsCombinedRun(const TEDocLines& lines)
{
    return lines.size() > 1 && (IsYes(lines[1], 324) || IsYes(lines[1], 567));
}

const std::string& FirstLineOf(const TEDocLines& lines, char kind)
{
    static const std::string none;
    for (const std::string& line : lines)
        if (!line.empty() && line[0] == kind) return line;
    return none;
}

bool IsCarrierRouteRate(const std::string& line)
{
    const std::string rate = Cols(line, 192, 2);
    return rate == "WS" || rate == "HD" || rate == "CR" || Cols(line, 192, 3) == "HD+";
}

bool IsFullServiceEligible(const std::string& line)
{
    return ColChar(line, 672) != 'T' && ColChar(line, 796) == 'M' && ColChar(line, 78) != 'F';
}

bool IsFullServiceLine(const std::string& line)
{
    // A stated 'T' wins even on an ineligible line, and any other stated letter means no. A line
    // too short for column 818 reads as blank and so takes the eligibility test.
    return (ColChar(line, 818) == ' ' && ColChar(line, 254) == 'A' && IsFullServiceEligible(line)) ||
           ColChar(line, 818) == 'T';
}

std::string ClassicZone(const std::string& zone)
{
    static const std::map<std::string, std::string> kZones = {
        {"1/2", "1"}, {"IC", "N"}, {"ICD", "DDU"}, {"DADC", "ADC"}, {"DFSS", "F"}};
    const auto found = kZones.find(zone);
    return found == kZones.end() ? zone : found->second;
}

}  // namespace edoc
