// Marketing Mail totals of one list for the PS 3602 edition of July 2026:
// pieces and their pallet, flag-E and full-service quantities by form line
// of StatementLines (Values[2] pieces, [3] 5-digit-pallet, [4] SCF-pallet,
// [5] flag-E, [7] full-service pieces), the discount summary lines, and the
// line code stamped into each record counted on a line.
#include <string>

#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"
#include "statements/VxMarketingTerms.h"
#include "statements/VxPostageStatements.h"

using namespace statement;

namespace {

// Sorts the records of one list onto the form lines of parts A to G and sums their piece counts
// there. WalkMarketingList hands each record and its terms to one callback, which picks the part
// from mail shape, barcode, automation list and weight, and the line from rate level and entry.
// The lambdas add and count share the StatementLines table: count books pieces on a rate line and
// stamps the record, add books a further quantity or a summary line without a stamp. After the
// walk, a sample mode replaces the sums with made-up figures.
enum Quantity { Pieces = 2, FiveDigitPallet = 3, ScfPallet = 4, FlagE = 5, FullServicePieces = 7 };

// Section C lines [row][block C-1, C-2, C-3][code 0, codes 1 and 2]; 0: no line.
constexpr int CLines[5][3][2] = {
    {{1, 4}, {10, 14}, {20, 24}}, {{2, 5}, {11, 15}, {21, 25}}, {{3, 6}, {12, 16}, {22, 26}},
    {{0, 7}, {13, 17}, {23, 27}}, {{8, 9}, {18, 19}, {28, 29}},
};
// The summary line of a section C line's flag-E pieces, 0 for none.
int CFlagELine(int line) {
    // The lines listed are those of rows 0, 1 and 4 in blocks C-1 and C-2 of CLines. Block C-3 and
    // rows 2 and 3 yield 0, so their flag-E pieces are not broken out. A change in CLines must be
    // carried over here by hand.
    switch (line) {
        case 1: return 40;  case 8: return 41;  case 2: return 42;  case 4: return 43;
        case 9: return 44;  case 5: return 45;  case 10: return 46; case 18: return 47;
        case 11: return 48; case 14: return 49; case 19: return 50; case 15: return 51;
        default: return 0;
    }
}
// Section F lines [row][code 0, code 2, code 1][light, heavy].
constexpr int FLines[5][3][2] = {
    {{1, 18}, {5, 22}, {9, 26}},   {{2, 19}, {6, 23}, {10, 27}}, {{3, 20}, {7, 24}, {11, 28}},
    {{4, 21}, {8, 25}, {12, 29}},  {{15, 32}, {16, 33}, {17, 34}},
};
// Section F summary lines by row: 5-digit pallet, SCF pallet; flag E by [row][code 0, 2, 1].
constexpr int FFiveDigitLines[5] = {36, 38, 39, 40, 37};
// Indexed by the same row as FLines. Row 4 takes the second number, 42, so the line cannot be
// computed as 41 plus the row.
constexpr int FScfLines[5] = {41, 43, 44, 45, 42};
// A 0 means the row has no flag-E summary; the caller tests for it before adding.
constexpr int FFlagELines[5][3] = {{46, 49, 52}, {48, 51, 54}, {0, 0, 0}, {0, 0, 0}, {47, 50, 53}};

bool IsScfPalletRecord(const Rec& r) { return ContainerKind(r) == 5 && SortLevel(r) == 13; }

// Levels 4 to 7 qualify on a pallet whatever the entry, while levels 1 to 3 qualify in container
// kinds 0 and 4, and then only with entry kind 1. A record without a positive container flag fails
// first.
bool IsFiveDigitPalletRecord(const Rec& r) {
    const std::uint8_t level = SortLevel(r);
    if (ContainerFlag(r) <= 0) return false;
    if (level >= 4 && level <= 7 && ContainerKind(r) == 5) return true;
    return level >= 1 && level <= 3 && (ContainerKind(r) == 0 || ContainerKind(r) == 4) && EntryKind(r) == 1;
}

}  // namespace

void TVxPostageStatements::SumMarketingTotalsJul2026(std::int32_t listKey, std::int32_t& position, bool byCombinedList) {
    // The table is emptied first, so the sums cover just the list walked below.
    StatementLines.Clear();
    WalkMarketingList(listKey, position, byCombinedList, [&](Rec& r, const MarketingTerms& terms) {
        const double w = terms.Weight;
        const Currency pieces = Currency::FromInt(r.Pieces);
        const std::string_view level = RateLevel(r);
        // BMC entry is counted as Basic throughout this edition.
        const std::uint8_t entry = EntryKind(r) == 3 ? 0 : EntryKind(r);
        // An entry kind above 3 is neither basic nor destination. Such a record gets no rate line,
        // but can still reach totals that ignore entry, such as A10.
        const bool basic = entry == 0, destination = entry == 1 || entry == 2;
        const bool barcoded = terms.Barcoded(r);
        auto add = [&](char part, int line, Quantity quantity) { StatementLines.At(part, line).Values[quantity] += pieces; };
        auto count = [&](char part, int line) {
            add(part, line, Pieces);
            Stamp(r, LineCode3602, std::string(1, part) + std::to_string(line));
        };

        if (terms.Letters && barcoded && terms.AutomationList && w <= terms.LetterMax && !IsLetterRouteLevel(level)) {
            // A10 takes the pieces before the level is looked up, so it includes records that then
            // find no rate line, such as "MB" with destination entry.
            add('A', 10, Pieces);
            const int line = level == "5B" ? 1 : level == "3B" ? 2 : level == "MB" ? 3 : 0;
            if (line != 0 && basic) count('A', line);
            else if (line != 0 && line != 3 && destination) count('A', line + 3);
        } else if (terms.Letters && !barcoded && terms.AutomationList && w <= terms.LetterMax && !IsLetterRouteLevel(level)) {
            // Basic pieces need a matching level, but destination entry goes to B3 whatever the
            // level.
            if (basic && IsOneOf(level, {"3B", "3D"})) count('B', 1);
            else if (basic && IsOneOf(level, {"MB", "MD"})) count('B', 2);
            else if (destination) count('B', 3);
        } else if (terms.Letters && !terms.AutomationList && !IsLetterRouteLevel(level) && (basic || destination)) {
            // Light pieces use B4 to B8 and heavier ones B9 to B13. "SCF" and "MBMC" are matched
            // only above the breakpoint.
            int line = 0;
            if (w <= terms.Breakpoint) line = level == "5D" ? 4 : level == "3D" ? 5 : level == "MD" ? 6 : 0;
            else if (level == "5D") line = 9;
            else if (IsOneOf(level, {"3D", "SCF"})) line = 10;
            else if (IsOneOf(level, {"MD", "MBMC"})) line = 11;
            // The destination-entry lines follow three lines on; "MD" has none.
            const bool lastOfBlock = line == 6 || line == 11;
            // Without the lastOfBlock test, a light "MD" piece with destination entry would become
            // 6 + 3 = 9, the line of heavy basic "5D" pieces.
            if (line != 0 && basic) count('B', line);
            else if (line != 0 && !lastOfBlock) count('B', line + 3);
        }

        if (terms.Letters && (basic || destination)) {
            const int row = CarrierRouteRow(r, false);
            const int block = terms.CarrierRouteBlock(r);
            // Row and block must be tested before they index the table, as a negative value means
            // no match. Row 1, block 1 with destination entry gives C15; with flag E its pieces
            // also go to summary line C51. The 0 in CLines drops basic pieces of row 3, block 0.
            const int line = row >= 0 && block >= 0 ? CLines[row][block][basic ? 0 : 1] : 0;
            if (line != 0) {
                count('C', line);
                if (terms.FlagE && CFlagELine(line) != 0) {
                    add('C', line, FlagE);
                    add('C', CFlagELine(line), Pieces);
                }
            }
        }

        if (terms.Flats && w < terms.MaxWeight) {
            const bool light = w <= terms.Breakpoint;
            // Heavy pieces use the same line pattern five lines on: a heavy "3B" piece with
            // destination entry is 2 + 3 + 5 = D10.
            const int heavy = light ? 0 : 5;
            if (barcoded && !IsFlatRouteLevel(level)) {
                const int line = level == "5B" ? 1 : level == "3B" ? 2 : level == "MB" ? 3 : 0;
                const int placed = line == 0 ? 0 : basic ? line + heavy : destination && line != 3 ? line + 3 + heavy : 0;
                if (placed != 0) {
                    count('D', placed);
                    if (FullService(r)) {
                        add('D', placed, FullServicePieces);
                        add('D', 15, Pieces);
                    }
                    // The line is 1 or 2 here, since a 0 would have left placed at 0. D12 and D13
                    // split SCF-pallet pieces by level and take light and heavy together.
                    if (line <= 2 && IsScfPalletRecord(r)) {
                        add('D', placed, ScfPallet);
                        add('D', line == 1 ? 12 : 13, Pieces);
                    }
                }
            } else if (!barcoded && terms.AutomationList && !IsFlatRouteLevel(level)) {
                // Same placing as part D, but with the levels of pieces without a barcode and with
                // no Full-Service sums.
                const int line = level == "5D" ? 1 : level == "3D" ? 2 : level == "MD" ? 3 : 0;
                const int placed = line == 0 ? 0 : basic ? line + heavy : destination && line != 3 ? line + 3 + heavy : 0;
                if (placed != 0) {
                    count('E', placed);
                    if (line <= 2 && IsScfPalletRecord(r)) {
                        add('E', placed, ScfPallet);
                        add('E', line == 1 ? 12 : 13, Pieces);
                    }
                }
            }
            if (terms.AutomationList) {
                const int row = CarrierRouteRow(r, true);
                // The columns of FLines run code 0, 2, 1, so entry 2 is column 1 and entry 1 is
                // column 2. With -1 the record gets no F line.
                const int column = basic ? 0 : entry == 2 ? 1 : entry == 1 ? 2 : -1;
                // Goes into a plain counter outside StatementLines, before the entry is tested, so
                // it also takes records whose column is -1.
                if (light && row >= 1 && row <= 3) StatementCounts[457] += r.Pieces;
                if (row >= 0 && column >= 0) {
                    const int line = FLines[row][column][light ? 0 : 1];
                    count('F', line);
                    // A record cannot meet both pallet tests: this one needs a sort level from 1
                    // to 7, the SCF test needs 13.
                    if (IsFiveDigitPalletRecord(r)) {
                        add('F', line, FiveDigitPallet);
                        add('F', FFiveDigitLines[row], Pieces);
                    }
                    if (IsScfPalletRecord(r)) {
                        add('F', line, ScfPallet);
                        add('F', FScfLines[row], Pieces);
                    }
                    if (terms.FlagE && FFlagELines[row][column] != 0) {
                        add('F', line, FlagE);
                        add('F', FFlagELines[row][column], Pieces);
                    }
                    // F60 gathers Full-Service pieces of rows 1 to 3; rows 0 and 4 are left out.
                    if (FullService(r) && row >= 1 && row <= 3) {
                        add('F', line, FullServicePieces);
                        add('F', 60, Pieces);
                    }
                }
            }
        }

        if (terms.Flats && !terms.AutomationList && w < terms.MaxWeight) {
            // Part G splits at LowerBreakpoint, not at the Breakpoint used by the other flats
            // parts. The heavier band lies six lines on, so "5D" with entry 2 moves from G3 to G9.
            const int band = w <= terms.LowerBreakpoint ? 0 : 6;
            // G6, or G12 in the heavier band, takes pieces without a barcode even when no rate
            // line matches below.
            if (!barcoded) add('G', 6 + band, Pieces);
            int line = 0;
            if (basic && IsOneOf(level, {"3D", "SCF"})) line = 1;
            else if (basic && level == "MBMC") line = 2;
            else if (entry == 2 && level == "5D") line = 3;
            else if (entry == 2 && IsOneOf(level, {"3D", "SCF"})) line = 4;
            else if (entry == 1 && level == "5D") line = 5;
            if (line != 0) count('G', line + band);
        }
    });

    const std::string mode = GetSampleMode();
    // With "N" the real sums stand. In other modes they are dropped, but the stamps set during the
    // walk stay on the records.
    if (mode == "N") return;
    FillMarketingSampleTexts(Statement3602);
    StatementLines.Clear();
    const std::int64_t base = mode == "L" ? 1500 : 0;
    for (char part : std::string_view("ABCDEFG")) {
        const int last = part == 'C' || part == 'F' ? 61 : 20;
        for (int n = 1; n <= last; ++n) StatementLines.At(part, n).Values[Pieces] = Currency::FromInt(base + n + 10);
    }
}
