// Periodicals totals of one list for the PS 3541 edition of July 2026: copies,
// addressed pieces, Full-Service copies and copies entered at the delivery
// unit by form line of StatementLines (Values[2] copies, [3] nonsubscriber
// or delivery-unit copies, [7] Full-Service copies, [9] addressed pieces),
// and the line codes stamped into the records counted on a line.
#include <set>
#include <string>

#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"
#include "statements/VxPeriodicalTerms.h"
#include "statements/VxPostageStatements.h"

using namespace statement;

namespace {

// An Outside-County piece line: C1 .. C22, whether it counts Full-Service
// copies, and its delivery-unit line (0 for none).
struct OutsideCountyLine {
    // 0 stands for no line, and is what a default-built value returns for an unknown level.
    int Line = 0;
    bool FullService = false;
    int DeliveryUnitLine = 0;
};

// Carrier route and firm-bundle levels are tested first because their lines do not depend on
// machinability. Nonmachinable pieces share one line for each pair of levels, so "3B" and "3D"
// both give C8, and none of these lines counts Full-Service copies.
OutsideCountyLine OutsideCountyLineOf(std::string_view level, bool machinable) {
    if (level == "CR") return {19, true, 26};
    if (level == "HD") return {20, true, 27};
    if (level == "WS") return {21, true, 28};
    if (level == "FB") return {22, false, 29};
    if (machinable) {
        if (level == "MB") return {1, true, 0};
        if (level == "MD") return {2, false, 0};
        if (level == "3B") return {3, true, 0};
        if (level == "3D") return {4, false, 0};
        if (level == "5B" || level == "SB") return {5, true, 0};
        if (level == "5D" || level == "SD") return {6, false, 0};
        return {};
    }
    if (level == "MB" || level == "MD") return {7, false, 0};
    if (level == "3B" || level == "3D") return {8, false, 0};
    if (level == "5B" || level == "5D") return {9, false, 0};
    return {};
}

int EntryLine(std::string_view entry) { return entry == "DDU" ? 1 : entry == "SCF" ? 2 : 3; }

}  // namespace

// Sort levels 4 to 7 need only a pallet. Levels 1 to 3 need a sack or tray with entry kind 4 and,
// in addition, a ZIP that the options list knows as an entry office. The ZIP is looked up last,
// after the cheaper tests have passed.
bool TVxPostageStatements::IsDduEnteredRecord(const Rec& r) const {
    if (ContainerFlag(r) <= 0) return false;
    const std::uint8_t level = SortLevel(r), kind = ContainerKind(r);
    if (level >= 4 && level <= 7) return kind == 5;
    return level >= 1 && level <= 3 && (kind == 0 || kind == 4) && EntryKind(r) == 4 &&
           ctx_->OptionsList->IsEntryOfficeZip(ZipKey(r), SecondZipKey(r));
}

void TVxPostageStatements::SumPeriodicalTotalsJul2026(std::int32_t listKey, std::int32_t& position,
                                                       bool byCombinedList) {
    // Zeroes parts A, B, C and P alone and leaves other parts of the table as they are. It comes
    // before the option check, so old figures vanish even when there is no PS 3541 record.
    for (char part : std::string_view("ABCP"))
        for (int n = 1; n <= TVxStatementLineTable::PartSize(part); ++n) StatementLines.At(part, n).Values.fill(Currency());
    if (!ctx_->OptionsList->CurrentAs<TVxUSPS3541Data>(otUsps3541)) return;
    const TVxSortFlags& flags = Flags();
    const bool nonsubscribersOutside = NonsubscriberAtOutsideCounty(flags);
    auto& table = ctx_->SortTable->Records;
    auto belongs = [&](const Rec& r) { return (byCombinedList ? CombinedListNumber(r) : r.ListNumber) == listKey; };
    // The value argument is the index into Values, not an amount; the amount comes last and is
    // turned into Currency.
    auto add = [&](char part, int line, int value, std::int32_t amount) {
        StatementLines.At(part, line).Values[static_cast<std::size_t>(value)] += Currency::FromInt(amount);
    };
    ContainerCounts.fill(0);
    // Lives for one call, so a container number is counted afresh in each list.
    std::set<std::int32_t> countedContainers;

    std::size_t i = static_cast<std::size_t>(position);
    while (i < table.size() && belongs(*table[i])) {
        Rec& r = *table[i];
        CountPeriodicalContainer(r, flags, countedContainers, ContainerCounts);
        // In-County zones.
        if (Zone(r) == "ICD" || Zone(r) == "IC") {
            const int line = Zone(r) == "ICD" ? 1 : 2;
            add('A', line, 2, SubscriberCopies(r));
            // A17 receives the addressed pieces of "ICD" records alone, next to the copies on A1.
            if (line == 1) add('A', 17, 2, r.Pieces);
            // With nonsubscribersOutside set, these copies are added to part B further down
            // instead, so they enter one part only.
            if (!nonsubscribersOutside) add('A', line, 3, NonsubscriberCopies(r));
            Stamp(r, LineCodeZone, "A" + std::to_string(line));
        }
        // In-County rate lines.
        if (const int line = InCountyLine(RateLevel(r))) {
            add('A', line, 2, InCountyCopies(r));
            add('A', line, 9, r.Pieces);
            if (FullService(r)) {
                // Full-Service copies are booked twice on purpose: on their own rate line and in
                // the sum of all In-County lines, A21. A "5B" record thus adds to A12 and A21.
                add('A', line, 7, InCountyCopies(r));
                add('A', 21, 2, InCountyCopies(r));
            }
            Stamp(r, LineCodeA, "A" + std::to_string(line));
        }
        // Outside-County pound lines by entry.
        const int entry = EntryLine(OutsideCountyEntry(r));
        // Part B has no unmatched case, so every record walked is stamped with a B line, even when
        // its Outside-County pieces are 0.
        add('B', entry, 2, r.OutCountySubscriberPieces);
        add('B', entry, 3, r.OutCountyOtherPieces);
        if (nonsubscribersOutside) add('B', entry, 3, NonsubscriberCopies(r));
        Stamp(r, LineCodeB, "B" + std::to_string(entry));
        // Outside-County piece lines.
        const OutsideCountyLine c = OutsideCountyLineOf(OutsideCountyRateLevel(r), r.Machinable || r.SecondMachinable);
        if (c.Line != 0) {
            const std::int32_t copies = OutsideCountyCopies(r);
            add('C', c.Line, 2, copies);
            add('C', c.Line, 9, r.OutCountyPieces);
            Stamp(r, LineCodeC, "C" + std::to_string(c.Line));
            // Both the line and the record must be Full-Service. A machinable "MD" record counts
            // on C2 but adds nothing to C40, even if FullService holds for it.
            if (c.FullService && FullService(r)) {
                add('C', c.Line, 7, copies);
                add('C', 40, 2, copies);
            }
            // Only levels "CR", "HD", "WS" and "FB" carry a delivery-unit line. A "CR" record
            // entered there adds its copies to C19 a second time, as Values[3], and to C26.
            if (c.DeliveryUnitLine != 0 && IsDduEnteredRecord(r)) {
                add('C', c.Line, 3, copies);
                add('C', c.DeliveryUnitLine, 2, copies);
            }
        }
        // Foreign pieces are not on the PS 3541.
        ++i;
        while (i < table.size() && SortLevel(*table[i]) == SortLevelForeign) ++i;
    }
    // Already past foreign records that followed the last counted one, so the caller can go on
    // from here with the next list.
    position = static_cast<std::int32_t>(i);

    const std::string mode = GetSampleMode();
    if (mode == "N") return;
    FillPeriodicalSampleTexts(Statement3541);
    // Unlike the reset at the start, this empties the whole table, so no counted figure is left
    // among the sample ones.
    StatementLines.Clear();
    const std::int64_t base = mode == "L" ? 1500 : 0;
    for (auto [part, last] : {std::pair{'A', 25}, {'B', 20}, {'C', 61}, {'P', 2}}) {
        for (int n = 1; n <= last; ++n) {
            StatementLines.At(part, n).Values[2] = Currency::FromInt(base + 15 + n);
            StatementLines.At(part, n).Values[9] = Currency::FromInt(base + 10 + n);
        }
    }
    StatementLines.At('F', 1).Values[2] = Currency::FromInt(11);
    // Reached in sample mode only. The pointer is tested because there may be no current sort
    // flags to pass on.
    if (TVxSortFlags* stored = ctx_->OptionsList->CurrentSortFlags()) SetStatementPartG(*stored);
}
