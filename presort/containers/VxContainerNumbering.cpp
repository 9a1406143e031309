// Renumbering and regrouping of containers.
#include "presort/containers/VxContainerNumbering.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "presort/bundles/VxDestinations.h"
#include "presort/bundles/VxRecordSplits.h"
#include "presort/bundles/VxSortOrder.h"
#include "presort/containers/VxContainerOrders.h"
#include "presort/containers/VxPrintOrder.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"

namespace {

using Rec = TVxPostalSortTableRec;

// With combined lists, records of different lists that share a combined number can stay in one
// container.
std::int32_t ListOf(bool combined, const Rec& r) { return combined ? r.CombinedListNumber : r.ListNumber; }

// Gives the pallets running numbers and leaves records without a pallet at 0. The count goes up
// when a nonzero number is left behind, and the last record's number serves as the one before the
// first. With a nonzero number there, pallets 0, 5, 5, 8 become 0, 1, 1, 2. The table stays in
// pallet order afterwards.
void RenumberPallets(TVxPresortContext& ctx) {
    OrderTableByPalletContainers(ctx);
    auto& table = ctx.SortTable->Records;
    std::int32_t running = 0;
    std::int32_t previous = table.empty() ? 0 : table.back()->PalletNumber;
    for (auto& r : table) {
        if (IsEndMarker(*r)) break;
        if (r->PalletNumber != previous) {
            if (previous != 0) ++running;
            previous = r->PalletNumber;
        }
        if (r->PalletNumber != 0) r->PalletNumber = running;
    }
}

// The ZIP as a number; 0 when it is none.
std::int32_t ZipValue(std::string_view zip) { return vxrt::StrToIntSafe(zip); }

// Reduces a mixed ADC destination to the number on its ZIP line, so two records match when those
// numbers agree; the name is not compared. The DMM notes count as a sign of automation beside the
// flag, so they must still be intact when this runs.
std::int32_t MixedAdcValue(const TVxPresortContext& ctx, const Rec& r) {
    const std::string notes = r.DmmNotes.Str();
    const bool automation = r.AutomationFlag || notes.find("DMM705.10") != std::string::npos ||
                            notes.find("DMM705.9") != std::string::npos;
    std::string name, zipLine;
    GetMixedAdcDestination(ctx, r.EntryZip.View(), automation, 0, name, zipLine);
    return vxrt::StrToIntSafe(vxrt::Trim(zipLine));
}

// Looks only at the package level of `a`, so the caller has to make sure first that both levels
// are equal. ZIPs are compared as numbers, which makes two ZIPs that are not numeric equal, as
// both give 0.
bool SameDestination(const TVxPresortContext& ctx, const Rec& a, const Rec& b) {
    switch (a.PackageLevel) {
        case 1: case 2: case 3:
            return ZipValue(a.Zip.View()) == ZipValue(b.Zip.View()) && a.CarrierRoute.View() == b.CarrierRoute.View();
        case 4: return a.FssSchemeNumber == b.FssSchemeNumber;
        case 5: return a.FiveDigitSchemeGroup == b.FiveDigitSchemeGroup;
        case 6: return ZipValue(a.Zip.View()) == ZipValue(b.Zip.View());
        case 7: return a.ThreeDigitSchemeNumber == b.ThreeDigitSchemeNumber;
        // Only the first three digits count here: 10001 and 10099 are the same destination.
        case 8: return ZipValue(vxrt::Copy(a.Zip.View(), 1, 3)) == ZipValue(vxrt::Copy(b.Zip.View(), 1, 3));
        case 9: return a.AdcNumber == b.AdcNumber;
        case 10: return a.OmxNumber == b.OmxNumber;
        case 11: return MixedAdcValue(ctx, a) == MixedAdcValue(ctx, b);
        // Level 12 matches nothing, not even an identical record, so such a record forms a group
        // of its own and is not rebundled.
        case 12: return false;
        default: return true;
    }
}

// RebundleOnPallets weighs a group with the same count that Rebundle fills packages with, so both
// must go through here.
std::int32_t RebundlePieces(const TVxPresortContext& ctx, const Rec& r) {
    return ctx.SortRules->MailClass == 1 ? PieceCount(r) : r.Pieces;
}

// The package limit of a group: the entry record's bundle count or the sorting flags' maximum.
std::int32_t PackageLimit(const TVxPresortContext& ctx, const Rec& first) {
    // Starts from the flags' maximum and replaces it only when an entry record is found that does
    // not use default values. With automatic counts the limit is 20 divided by the piece weight,
    // rounded to nearest: a weight of 0.3 gives 66.7, hence 67.
    const TVxPostalSortOptionsList& options = *ctx.OptionsList;
    std::int32_t limit = options.CurrentSortFlags()->MaxPiecesPerPackage;
    if (first.EntryRecordNumber != 0)
        if (const TVxEPOSWeights* e = options.FindApoeRecord(first.EntryRecordNumber); e && !e->UseDefaultValues) {
            // A weightless entry record leaves the sorting flags' maximum in force.
            if (!e->AutoBundleCount) limit = e->BundleCount;
            else if (e->PieceWeight > 0) limit = static_cast<std::int32_t>(std::nearbyint(20.0 / e->PieceWeight));
        }
    return limit;
}

// Forms the packages of group [first, end) anew as packages of at most `limit` pieces; the new end.
std::size_t Rebundle(TVxPresortContext& ctx, std::size_t first, std::size_t end, std::int32_t limit) {
    // Fills packages in table order. With limit 10 and records of 6, 7 and 3 pieces, the second is
    // split into 4 and 3: the first package holds 6 and 4, the next one 3 and 3. `filled` is back
    // at 0 whenever the limit is reached, so with a limit of at least 1 the part kept by a split
    // has at least one piece.
    auto& table = ctx.SortTable->Records;
    std::int32_t filled = 0;
    std::int32_t package = table[first]->PackageNumber;
    for (std::size_t i = first; i < end; ++i) {
        Rec& r = *table[i];
        const std::int32_t pieces = RebundlePieces(ctx, r);
        std::int32_t total = filled + pieces;
        if (total > limit) {
            SplitRecordAtAddress(ctx, table, r, limit - filled, i + 1, total - limit);
            // The rest now stands at i + 1 and belongs to the group. Without the larger end, the
            // group's last record would fall outside the loop. A rest that is still over the limit
            // is split again on the next turn.
            ++end;
            r.PackageNumber = r.OriginalPackageNumber = package++;
            total = 0;
        } else if (total == limit) {
            r.PackageNumber = r.OriginalPackageNumber = package++;
            total = 0;
        } else {
            r.PackageNumber = r.OriginalPackageNumber = package;
        }
        filled = total;
    }
    return end;
}

}  // namespace

// Outside levels 1, 2, 3, 7 and 18 the answer is false, whatever the ZIP. Entry office ZIPs count
// only while SkipTableEntryOffices is off; the sack label test applies either way.
bool IsNonContainerRecord(const TVxPresortContext& ctx, const Rec& r) {
    const TVxPostalSortOptionsList& options = *ctx.OptionsList;
    const int level = r.ContainerLevel;
    if (level == 18) return true;
    if (level != 1 && level != 2 && level != 3 && level != 7) return false;
    return (!options.CurrentSortFlags()->SkipTableEntryOffices && options.IsEntryOfficeZip(r.Zip.View(), r.ListEntryZip.View())) ||
           !options.IsSackLabelAllowed(r.Zip.View());
}

// Finds containers and packages by changes between neighbours, so the records of a container must
// stand together when the loop starts. With pallet placards the numbers follow the pallet order
// left by RenumberPallets, unless combined lists sort the table again.
void ReassignContainerNumbers(TVxPresortContext& ctx) {
    const TVxSortFlags& flags = *ctx.OptionsList->CurrentSortFlags();
    TVxPostalSortRules& rules = *ctx.SortRules;
    if (flags.MakePalletPlacards) RenumberPallets(ctx);
    // The print key switches are shared state in the rules. They are set just for this sort and
    // put back, except PrintKeyCombinedList, which is still on when the second sort below runs.
    if (flags.CombineLists) {
        rules.PrintKeyListFirst = false;
        rules.PrintKeyTubVariant = rules.MailClass == 1 && flags.UseGroupsInTubs;
        rules.PrintKeyCombinedList = rules.PrintKeyShort = true;
        SortByPrintOrder(ctx);
        rules.PrintKeyShort = rules.PrintKeyTubVariant = false;
        rules.PrintKeyListFirst = true;
    }
    auto& table = ctx.SortTable->Records;
    if (!table.empty() && !IsEndMarker(*table[0])) {
        std::int32_t container = 1, package = 1, label = 1;
        bool nonContainer = IsNonContainerRecord(ctx, *table[0]);
        // Containers without a label count down from -1 while labelled ones count up from 1. A
        // labelled, an unlabelled and another labelled container get 1, -1 and 2.
        std::int32_t negative = nonContainer ? -1 : 0;
        std::int32_t currentNumber = table[0]->ContainerNumber, currentList = ListOf(flags.CombineLists, *table[0]);
        std::int32_t currentPackage = table[0]->PackageNumber;
        for (std::size_t i = 0; i < table.size() && !IsEndMarker(*table[i]); ++i) {
            Rec& r = *table[i];
            const std::int32_t list = ListOf(flags.CombineLists, r);
            // The list is compared too, since two lists can use the same provisional container
            // number. A new container also opens a new package, even if the old package number
            // goes on.
            if (i > 0 && (r.ContainerNumber != currentNumber || list != currentList)) {
                ++container;
                ++package;
                currentList = list;
                // Judged by the container just left: the label number moves on only if that one
                // used it up.
                if (!nonContainer) ++label;
                nonContainer = IsNonContainerRecord(ctx, r);
                if (nonContainer) --negative;
            } else if (i > 0 && r.PackageNumber != currentPackage) {
                ++package;
            }
            // The old numbers are saved before they are overwritten, because the next record has
            // to be compared with them and not with the new ones.
            currentNumber = r.ContainerNumber;
            currentPackage = r.PackageNumber;
            r.ContainerNumber = container;
            r.PackageNumber = r.OriginalPackageNumber = package;
            r.ContainerLabelNumber = nonContainer ? negative : label;
        }
    }
    if (flags.CombineLists) {
        rules.PrintKeyListFirst = false;
        SortByPrintOrder(ctx);
        rules.PrintKeyListFirst = true;
    }
}

// Collects runs of neighbouring records with the same container, list, level and destination, and
// rebundles a run when its packages may be formed by weight. It needs the table in print order,
// otherwise a group falls into several runs.
void RebundleOnPallets(TVxPresortContext& ctx) {
    auto& table = ctx.SortTable->Records;
    const TVxPostalSortTable& sortTable = *ctx.SortTable;
    std::size_t i = 0;
    while (i < table.size() && !IsEndMarker(*table[i])) {
        const Rec& start = *table[i];
        if (start.ContainerType != 5 || sortTable.IsEntryOrSkipRecord(start)) {
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < table.size()) {
            const Rec& next = *table[end];
            // A firm record ends the run before it. The level is tested ahead of SameDestination,
            // which relies on it.
            if (IsEndMarker(next) || next.FirmFlag || next.PackageLevel != start.PackageLevel ||
                !SameDestination(ctx, start, next) || next.ContainerType != start.ContainerType ||
                next.ListNumber != start.ListNumber || next.ContainerNumber != start.ContainerNumber)
                break;
            ++end;
        }
        const std::int32_t limit = PackageLimit(ctx, start);
        const double weight = start.PieceWeight;
        std::int64_t pieces = 0;
        for (std::size_t k = i; k < end; ++k) pieces += RebundlePieces(ctx, *table[k]);
        const bool several = table[i]->PackageNumber != table[end - 1]->PackageNumber;
        // At a weight of 0.3, ten pounds are 33.3 pieces. With a limit of 30 and 100 pieces (30
        // pounds), the run is formed anew in packages of 33; with a limit of 40 it stays as it is.
        // The test for weight above 0 must come before the divisions.
        if (several && start.PackageLevel != 4 && weight > 0 && !(limit > 10.0 / weight) && pieces * weight > 10.0)
            end = Rebundle(ctx, i, end, static_cast<std::int32_t>(std::trunc(10.0 / weight)));
        i = end;
    }
}

// Walks from one container boundary to the next and joins two neighbouring trays of type 1 when
// list, ZIP and level agree and the level is 6. The loop stops short of the last record, so the
// end marker is not taken for a tray.
void MergeOneFootTrays(TVxPresortContext& ctx) {
    auto& table = ctx.SortTable->Records;
    // The tray before the boundary as the makers left it: a merged tray is
    // compared with the next one by what it was before the merge.
    struct Tray {
        std::int32_t Number, List;
        std::uint8_t Type, Level;
        std::string Zip;
    };
    auto trayOf = [](const Rec& r) { return Tray{r.ContainerNumber, r.ListNumber, r.ContainerType, r.ContainerLevel, r.Zip.Str()}; };
    if (table.size() < 2) return;
    Tray before = trayOf(*table[0]);
    std::size_t i = 1;
    while (i + 1 < table.size()) {
        if (table[i]->ContainerNumber == table[i - 1]->ContainerNumber) {
            ++i;
            continue;
        }
        const Tray b = trayOf(*table[i]);
        std::size_t bEnd = i;
        while (bEnd + 1 < table.size() && table[bEnd]->ContainerNumber == b.Number) ++bEnd;
        if (before.Type == 1 && b.Type == 1 && before.List == b.List && before.Zip == b.Zip && before.Level == b.Level &&
            b.Level == 6) {
            const std::int32_t joined = table[i - 1]->ContainerNumber;
            // Goes backwards from the boundary to turn the first tray's records into type 2 as
            // well, since a container's type is stored on each of its records.
            for (std::size_t k = i; k-- > 0 && table[k]->ContainerNumber == joined;) {
                table[k]->ContainerType = 2;
                table[k]->GroupFlag = false;
            }
            // If the same route meets at the seam, its two records become one with the sum of the
            // pieces. The table is then one shorter, so the end of the second tray moves down with
            // it.
            if (table[i - 1]->CarrierRoute.View() == table[i]->CarrierRoute.View()) {
                table[i - 1]->Pieces += table[i]->Pieces;
                table.erase(table.begin() + static_cast<std::ptrdiff_t>(i));
                --bEnd;
            }
            for (std::size_t k = i; k < bEnd; ++k) {
                table[k]->ContainerNumber = before.Number;
                table[k]->ContainerType = 2;
                table[k]->GroupFlag = false;
            }
        }
        before = b;
        i = bEnd;
    }
}

// Gives neighbouring records of one container with the same first three ZIP digits the package
// number of the first of them. ZIPs 10001, 10012 and 10101 in packages 4, 5 and 6 end up in 4, 4
// and 6.
void ShareZip3PackageNumbers(TVxPresortContext& ctx) {
    auto& table = ctx.SortTable->Records;
    std::int32_t package = 0;
    for (std::size_t i = 0; i < table.size(); ++i) {
        Rec& r = *table[i];
        if (i == 0 || r.ContainerNumber != table[i - 1]->ContainerNumber ||
            vxrt::Copy(r.Zip.View(), 1, 3) != vxrt::Copy(table[i - 1]->Zip.View(), 1, 3))
            package = r.PackageNumber;
        r.PackageNumber = r.OriginalPackageNumber = package;
        r.PackageOrderNumber = -1;
        r.GroupFlag = true;
    }
}

// Works in two passes: the first writes a container key and a bundle key into DmmNotes and makes
// package numbers consecutive, the second fills sacks within each run of equal container keys. The
// notes' former text is lost, so RebundleOnPallets, which reads it through MixedAdcValue, has to
// run earlier.
void RegroupPresortedSacks(TVxPresortContext& ctx) {
    auto& table = ctx.SortTable->Records;
    std::string bundleKey, containerKey;
    std::int32_t renumbered = 0, previousPackage = 0;
    for (std::size_t i = 0; i < table.size() && !IsEndMarker(*table[i]); ++i) {
        Rec& r = *table[i];
        // A record of another level keeps the key of the record before it, and so joins that
        // record's bundle; the container key below works the same way.
        if (r.PackageLevel == 9) bundleKey = BlankFilled(r.AdcNumber, 8);
        else if (r.PackageLevel == 11) bundleKey = "0";
        if (r.ContainerLevel == 15) containerKey = BlankFilled(r.AdcNumber, 8);
        else if (r.ContainerLevel == 17) containerKey = "0";
        // Each key is padded to 10 characters: the container key fills positions 1 to 10, the
        // asterisk is 11, and the bundle key starts at 12, where the second pass reads it. The
        // minimum keeps the unsigned subtraction from wrapping.
        r.DmmNotes = std::string(10 - std::min<std::size_t>(10, containerKey.size()), ' ') +
                     containerKey + "*" + std::string(10 - std::min<std::size_t>(10, bundleKey.size()), ' ') + bundleKey;
        if (i == 0 || r.PackageNumber != previousPackage) ++renumbered;
        previousPackage = r.PackageNumber;
        r.PackageNumber = r.OriginalPackageNumber = renumbered;
    }
    const std::int32_t limit = ctx.OptionsList->CurrentSortFlags()->MaxPiecesPerSack;
    std::size_t i = 0;
    while (i < table.size() && !IsEndMarker(*table[i])) {
        const std::string run(vxrt::Copy(table[i]->DmmNotes.View(), 1, 10));
        // Decided by the first record for the whole run.
        const bool regroup = table[i]->GroupFlag;
        std::int32_t container = table[i]->ContainerNumber, package = table[i]->PackageNumber, count = 0;
        std::string bundle(vxrt::Copy(table[i]->DmmNotes.View(), 12, 10));
        std::size_t k = i;
        for (; k < table.size() && !IsEndMarker(*table[k]) && vxrt::Copy(table[k]->DmmNotes.View(), 1, 10) == run; ++k) {
            if (!regroup) continue;
            Rec& r = *table[k];
            // With a limit of 100, records of 60 and 70 pieces give a full sack of 60 and 40; the
            // remaining 30 are inserted as the next record and open the following sack. A limit of
            // 0 or less turns splitting off.
            if (limit > 0 && count + r.Pieces > limit) {
                r.ContainerNumber = container;
                r.PackageNumber = r.OriginalPackageNumber = package;
                const std::int32_t keep = limit - count;
                SplitRecordAtAddress(ctx, table, r, keep, k + 1, r.Pieces - keep);
                table[k + 1]->GroupFlag = true;
                ++container;
                ++package;
                count = 0;
                continue;
            }
            const std::string key(vxrt::Copy(r.DmmNotes.View(), 12, 10));
            if (key != bundle) ++package;
            bundle = key;
            r.ContainerNumber = container;
            r.PackageNumber = r.OriginalPackageNumber = package;
            count += r.Pieces;
            // An exactly full sack is closed at once, so `count` stays below the limit and a later
            // split keeps at least one piece.
            if (count == limit) {
                ++container;
                ++package;
                count = 0;
            }
        }
        i = k;
    }
}
