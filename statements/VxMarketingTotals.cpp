// Marketing Mail totals of one list for the PS 3602 editions up to January
// 2026: pieces by form line (index: section base + line - 1, bases A 0,
// B 50, C 100, D 200, E 300, F 400, G 500), the pallet, flag-E and
// full-service quantities of the lines, containers and loose bundles, and
// the line code stamped into each record counted on a line.
#include <string>

#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"
#include "statements/VxMarketingTerms.h"
#include "statements/VxPostageStatements.h"

using namespace statement;

namespace {

// Line code of an element: "C47" for 146.
std::string LineName(int element) {
    // Section A and B share the first hundred, split at 50; later sections have a hundred each.
    // Element 52 gives "B3" and 206 gives "D7". The letters reach only to element 599.
    const int section = element / 100;
    const char letter = static_cast<char>(section == 0 && element >= 50 ? 'B' : "ACDEFG"[section == 0 ? 0 : section]);
    const int base = letter == 'B' ? 50 : section * 100;
    return std::string(1, letter) + std::to_string(element - base + 1);
}

// Section C lines [row][block][group - 1]; rows as CarrierRouteRow, blocks C-1, C-2, C-3.
constexpr int CLines[5][3][2] = {
    {{1, 4}, {10, 14}, {20, 24}}, {{2, 5}, {11, 15}, {21, 25}}, {{3, 6}, {12, 16}, {22, 26}},
    {{3, 7}, {13, 17}, {23, 27}}, {{8, 9}, {18, 19}, {28, 29}},
};
// Section F lines [row][entry column: codes 0 and 3, code 2, code 1][light, heavy].
constexpr int FLines[5][3][2] = {
    {{1, 18}, {5, 22}, {9, 26}},   {{2, 19}, {6, 23}, {10, 27}}, {{3, 20}, {7, 24}, {11, 28}},
    {{4, 21}, {8, 25}, {12, 29}},  {{15, 32}, {16, 33}, {17, 34}},
};
// Whether a section F line counts SCF-pallet pieces: always, only for entry
// code 3, never (the line's own entry codes decide the rest).
enum class ScfRule { Yes, Code3, No };
ScfRule FScfRule(int line) {
    switch (line) {
        case 1: case 2: case 3: case 4: case 15: case 19: case 21: case 32: return ScfRule::Code3;
        case 10: case 12: case 17: case 26: case 27: case 28: case 29: case 34: return ScfRule::No;
        default: return ScfRule::Yes;
    }
}

// Row 1 to 4 of sections D ("5B", "3B", "AB", "MB") and E ("5D" ... "MD");
// the mixed row has no line for entry group 2. 0 for another level.
int FlatsRow(std::string_view level, char kind, int group) {
    // The second letter has to match, so "5D" asked for with kind 'B' finds no row.
    if (level.size() != 2 || level[1] != kind) return 0;
    switch (level[0]) {
        case '5': return 1;
        case '3': return 2;
        case 'A': return 3;
        case 'M': return group == 1 ? 4 : 0;
        default: return 0;
    }
}

// Group 0 means an entry kind without a line. Callers test for it before using group - 1 as an
// index.
int EntryGroup(std::uint8_t entry) {
    if (entry == 0 || entry == 3) return 1;
    if (entry == 1 || entry == 2) return 2;
    return 0;
}

}  // namespace

// Walks one list and hands each counted record to place, which may change it. The terms are built
// once, before the loop, and position ends at the first record that does not belong. The list is
// matched by combined or by own list number, as byCombinedList says.
void TVxPostageStatements::WalkMarketingList(std::int32_t listKey, std::int32_t& position, bool byCombinedList,
                                             const std::function<void(Rec&, const MarketingTerms&)>& place) {
    ContainerCounts.fill(0);
    LooseBundleCount = 0;
    const TVxWeightRecord* weights = WeightRecord();
    // Without a weight record the piece weight is 0, which falls into the light bands.
    const MarketingTerms terms(*ctx_->SortRules, Flags(), weights ? weights->PieceWeight : 0, Statement3602);
    ContainerTally containers;
    auto& table = ctx_->SortTable->Records;
    auto belongs = [&](const Rec& r) { return (byCombinedList ? CombinedListNumber(r) : r.ListNumber) == listKey; };
    for (; static_cast<std::size_t>(position) < table.size() && belongs(*table[position]); ++position) {
        Rec& r = *table[position];
        // Sort level 0 records are passed over before both the container tally and place.
        if (SortLevel(r) == 0) continue;
        containers.Count(r, ContainerCounts, LooseBundleCount);
        place(r, terms);
    }
}

// Fills the tables for one list in a single walk. Each record runs through separate blocks:
// letters through A or B and then C, flats through D or E, then F, then G. The blocks do not
// exclude one another; their own tests on level, weight and barcode decide.
void TVxPostageStatements::SumMarketingTotals(std::int32_t listKey, std::int32_t& position, bool byCombinedList) {
    // The totals describe one list only, so everything is emptied before the walk.
    for (auto* table : {&StatementCounts, &ScfPalletCounts, &FiveDigitPalletCounts, &FlagECounts, &UnearnedCounts,
                        &FullServiceCounts})
        table->fill(0);
    StatementWeights.fill(Currency());
    SectionTotals.fill(0);
    WalkMarketingList(listKey, position, byCombinedList, [&](Rec& r, const MarketingTerms& terms) {
        const double w = terms.Weight;
        const std::int32_t pieces = r.Pieces;
        const std::string_view level = RateLevel(r);
        const std::uint8_t entry = EntryKind(r);
        const int group = EntryGroup(entry);
        const bool barcoded = terms.Barcoded(r);
        // Adds the pieces and stamps the line code made from the same element, which keeps record
        // and total in step. Sums that are not a line of their own are added to StatementCounts
        // directly, without a stamp.
        auto count = [&](int element) {
            StatementCounts[element] += pieces;
            Stamp(r, LineCode3602, LineName(element));
        };

        if (terms.Letters && barcoded && terms.AutomationList && w <= terms.LetterMax && !IsLetterRouteLevel(level)) {
            // Element 9 takes all pieces that enter this branch, including those whose level or
            // entry group matches no line below.
            StatementCounts[9] += pieces;
            if (group == 1 && level == "5B") count(0);
            else if (group == 1 && IsOneOf(level, {"3B", "AB"})) count(1);
            else if (group == 1 && level == "MB") count(2);
            else if (group == 2 && level == "5B") { StatementCounts[3] += pieces; Stamp(r, LineCode3602, "A5"); }
            else if (group == 2 && IsOneOf(level, {"3B", "AB"})) {
                // Stamped by hand because one element takes two levels while the codes keep them
                // apart; count(4) would stamp "A5" for both.
                StatementCounts[4] += pieces;
                Stamp(r, LineCode3602, level == "3B" ? "A6" : "A7");
            }
        } else if (terms.Letters && !barcoded && terms.AutomationList && w <= terms.LetterMax && !IsLetterRouteLevel(level)) {
            // Entry group 1 is split by level into B1 and B2; group 2 goes to B3 whatever its
            // level.
            if (group == 1 && IsOneOf(level, {"AB", "AD"})) count(50);
            else if (group == 1 && IsOneOf(level, {"MB", "MD"})) count(51);
            else if (group == 2) count(52);
        } else if (terms.Letters && !terms.AutomationList && !IsLetterRouteLevel(level) && group != 0) {
            const bool light = w <= terms.Breakpoint;
            // Group 2 lines lie four after those of group 1: "3D" in the heavy band is element 61
            // for group 1 and 65, stamped "B16", for group 2. The mixed levels have a line in
            // group 1 only.
            const int offset = group == 1 ? 0 : 4;
            if (light) {
                if (level == "5D") count(53 + offset);
                else if (level == "3D") count(54 + offset);
                else if (level == "AD") count(55 + offset);
                else if (level == "MD" && group == 1) count(56);
            } else {
                if (level == "5D") count(60 + offset);
                else if (IsOneOf(level, {"3D", "SCF"})) count(61 + offset);
                else if (IsOneOf(level, {"AD", "BMC"})) count(62 + offset);
                else if (IsOneOf(level, {"MD", "MBMC"}) && group == 1) count(63);
            }
        }

        // Picks up the route levels that the tests above kept out of sections A and B.
        if (terms.Letters && group != 0) {
            const int row = CarrierRouteRow(r, false);
            const int block = terms.CarrierRouteBlock(r);
            if (row >= 0 && block >= 0) {
                const int line = CLines[row][block][group - 1];
                count(99 + line);
                // A further sum over the letter-size rows 1 to 3; the record keeps the stamp of
                // its own line.
                if (block == 0 && row >= 1 && row <= 3 && entry <= 3) StatementCounts[146] += pieces;
                if (terms.FlagE) {
                    // Flag-E pieces of the saturation lines, the Basic and BMC entries apart.
                    int flagE = -1;
                    switch (line) {
                        case 1: flagE = entry == 0 ? 158 : entry == 3 ? 160 : -1; break;
                        case 4: flagE = 162; break;
                        case 8: flagE = entry == 0 ? 159 : entry == 3 ? 161 : -1; break;
                        case 9: flagE = 163; break;
                        case 10: flagE = entry == 0 ? 164 : entry == 3 ? 166 : -1; break;
                        case 14: flagE = 168; break;
                        case 18: flagE = entry == 0 ? 165 : entry == 3 ? 167 : -1; break;
                        case 19: flagE = 169; break;
                        default: break;
                    }
                    if (flagE >= 0) StatementCounts[flagE] += pieces;
                }
            }
        }

        // A flat of exactly the maximum weight is on no line of sections D, E or F.
        if (terms.Flats && w < terms.MaxWeight) {
            const bool light = w <= terms.Breakpoint;
            const bool scfPallet = ContainerKind(r) == 5 && SortLevel(r) == 13 && (entry == 2 || entry == 3);
            // Sections D (barcoded) and E (not barcoded, automation list): the same rows.
            const bool sectionD = barcoded, sectionE = !barcoded && terms.AutomationList;
            // Counted before the line is looked up, so pieces whose level or entry group has no
            // line are included.
            if (FullService(r) && sectionD && !IsFlatRouteLevel(level)) StatementCounts[227] += pieces;
            const int line = FlatsRow(level, sectionD ? 'B' : 'D', group);
            if ((sectionD || sectionE) && !IsFlatRouteLevel(level) && group != 0 && line != 0) {
                // Each weight band has seven lines, four for entry group 1 and three for group 2.
                // A heavy "3B" of group 2 gives 199 + 2 + 7 + 4 = 212, stamped "D13".
                const int element = (sectionD ? 199 : 299) + line + (light ? 0 : 7) + (group == 2 ? 4 : 0);
                count(element);
                if (sectionD && FullService(r)) FullServiceCounts[element] += pieces;
                // Only the "5" and "3" rows have an SCF pallet quantity.
                if (line <= 2 && scfPallet) ScfPalletCounts[element] += pieces;
            }
            if (terms.AutomationList) {
                const int row = CarrierRouteRow(r, true);
                // Follows the column order of FLines, where entry code 2 comes before code 1.
                const int column = entry == 0 || entry == 3 ? 0 : entry == 2 ? 1 : entry == 1 ? 2 : -1;
                if (row >= 0 && column >= 0) {
                    // This line hides the outer one and is a section F line. "HD" with entry code
                    // 1 in the light band reads 11, so element 410 and the stamp "F11".
                    const int line = FLines[row][column][light ? 0 : 1];
                    const int element = 399 + line;
                    count(element);
                    if (terms.FlagE && (row == 0 || row == 4 || row == 1)) FlagECounts[element] += pieces;
                    if (FullService(r) && row >= 1 && row <= 3) FullServiceCounts[element] += pieces;
                    const bool onPallet = ContainerFlag(r) > 0 && ContainerKind(r) == 5;
                    const std::uint8_t sortLevel = SortLevel(r);
                    bool fiveDigit = onPallet && sortLevel >= 4 && sortLevel <= 7;
                    // With entry code 1, containers of kind 0 or 4 at sort levels 1 to 3 count
                    // here as well, although they are not pallets.
                    if (entry == 1 && ContainerFlag(r) > 0 && (ContainerKind(r) == 0 || ContainerKind(r) == 4) &&
                        sortLevel >= 1 && sortLevel <= 3)
                        fiveDigit = true;
                    if (fiveDigit) FiveDigitPalletCounts[element] += pieces;
                    const bool scf = onPallet && (sortLevel == 8 || sortLevel == 9 || sortLevel == 13 || sortLevel == 14);
                    const ScfRule rule = FScfRule(line);
                    // Both must hold: the pallet's sort level is one of the four above, and the
                    // line's rule admits the entry code.
                    if (scf && (rule == ScfRule::Yes || (rule == ScfRule::Code3 && entry == 3)))
                        ScfPalletCounts[element] += pieces;
                }
            }
        }

        if (terms.Flats && !terms.AutomationList && w < terms.MaxWeight) {
            // Section G splits at the lower breakpoint, not the one used for D to F, and has seven
            // lines in each band.
            const int band = w <= terms.LowerBreakpoint ? 0 : 7;
            if (!barcoded) StatementCounts[506 + band] += pieces;
            int line = 0;
            if (entry == 0 && IsOneOf(level, {"3D", "SCF"})) line = 1;
            else if (entry == 3 && IsOneOf(level, {"5D", "3D", "SCF"})) line = 1;
            else if ((entry == 0 || entry == 3) && IsOneOf(level, {"AD", "BMC"})) line = 2;
            else if (entry == 0 && level == "MBMC") line = 3;
            else if (entry == 2 && level == "5D") line = 4;
            else if (entry == 2 && IsOneOf(level, {"3D", "SCF"})) line = 5;
            else if (entry == 1 && level == "5D") line = 6;
            if (line != 0) count(499 + line + band);
        }
    });

    const std::string mode = GetSampleMode();
    // Real totals are kept in mode "N"; otherwise the loop below replaces them after the records
    // have been stamped.
    if (mode == "N") return;
    FillMarketingSampleTexts(Statement3602);
    const std::int32_t base = mode == "L" ? 20000 : 0;
    // Covers elements 0 to 799, so StatementCounts must hold at least 800. The first of each
    // hundred gets 101 and the rest their place in it: in mode "L" element 146 becomes 20047.
    for (int k = 0; k < 8; ++k)
        for (int i = 1; i <= 100; ++i) StatementCounts[100 * k + i - 1] = base + (i == 1 ? 101 : i);
}
