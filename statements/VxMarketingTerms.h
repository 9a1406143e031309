// The terms by which the Marketing Mail totals put a record on a PS 3602
// line: shape, weight band, barcoding, entry group, carrier-route row, and
// the container counting of a list.
#pragma once

#include <cstdint>
#include <array>
#include <initializer_list>
#include <set>
#include <string_view>

#include "statements/VxStatementRecords.h"

struct TVxPostalSortRules;

namespace statement {

// What holds for every record of one list.
struct MarketingTerms {
    bool Letters = false, Flats = false;
    bool AutomationList = false, FssAutomation = false;
    double Weight = 0;  // the list's piece weight, pounds
    // Letter maximum, piece/pound breakpoint, lower breakpoint, maximum weight.
    double LetterMax = 0, Breakpoint = 0, LowerBreakpoint = 0, MaxWeight = 0;
    bool FlagE = false;

    MarketingTerms(const TVxPostalSortRules& rules, const TVxSortFlags& flags, double pieceWeight,
                   const TVxUSPS3602Data& statement);
    bool Barcoded(const Rec& r) const;
    // The section C weight block of a letter: 0 letter-size, 1 by the piece,
    // 2 by piece and pound; -1 for none.
    int CarrierRouteBlock(const Rec& r) const;
};

// The maximum weight of a piece: the rules' second maximum for mailings
// after 07/11/2026, whether the rules were read from options or restored.
double MaximumWeight(const TVxPostalSortRules& rules, const TVxUSPS3602Data& statement);

// The carrier-route levels that keep a letter out of sections A and B.
bool IsLetterRouteLevel(std::string_view level);
// ... and a flat out of sections D and E.
bool IsFlatRouteLevel(std::string_view level);
// Row of a carrier-route record: 0 "WS", 1 "HD+", 2 "HD", 3 "CR", 4 T-marked
// "WS"; with `flats` also "HD2" as "HD" and "CR2" as "CR"; -1 for others.
int CarrierRouteRow(const Rec& r, bool flats);
bool IsOneOf(std::string_view text, std::initializer_list<std::string_view> texts);

// Containers by kind, each container once per list whatever the order of
// its records; loose bundles against the previous record.
class ContainerTally {
public:
    void Count(const Rec& r, std::array<std::int32_t, 6>& counts, std::int32_t& looseBundles);

private:
    std::set<std::int32_t> counted_;
    std::int32_t lastContainer_ = -9999, lastBundle_ = -1;
};

}  // namespace statement
