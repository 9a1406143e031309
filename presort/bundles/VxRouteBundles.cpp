// Carrier route bundles of Periodicals and Marketing Mail flats, and their
// saturation (WS) and high-density (HD) levels.
#include "presort/bundles/VxPackageSortOrders.h"
#include "presort/bundles/VxPackages.h"
#include "presort/bundles/VxRecordSplits.h"
#include "presort/core/VxAddressList.h"
#include "presort/core/VxPSCommon.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"

using Rec = TVxPostalSortTableRec;

namespace {

// A firm package counts as one piece.
std::int64_t RateCount(const Rec& r) { return r.FirmFlag ? r.Pieces : static_cast<std::int64_t>(r.Pieces) + r.OutCountyPieces; }

// A weight of zero or less gives `otherwise`, which avoids the division. A limit of 20 with a
// piece weight of 0.3 gives 66, as the fraction is dropped.
std::int64_t Quotient(long double a, long double b, std::int64_t otherwise) {
    return b > 0 ? vxrt::Trunc(vxrt::Quotient(a, b)) : otherwise;
}

}  // namespace

// Starts from the sorting flags and narrows by tub and sack. An entry record with values of its
// own then replaces that result instead of narrowing it further.
std::int64_t TVxPackageMaker::RouteBundleMaximum(const Rec& q) const {
    const TVxSortFlags& f = *ctx_.OptionsList->CurrentSortFlags();
    const TVxPostalSortRules& rules = *ctx_.SortRules;
    const bool periodicals = rules.MailClass == 1;
    const bool dduOverride = periodicals && rules.Shape == 0 && f.DduBundleSizeOverride > 20;
    std::int64_t max = f.MaxPiecesPerPackage;
    // Replaces the flags' maximum and may raise it; the tub and sack limits below still apply to
    // the result.
    if (dduOverride) max = Quotient(f.DduBundleSizeOverride, f.PieceWeight + f.RideAlongWeight, max);
    if (f.MaxPiecesPerTub < max && f.TubsForAllLevels) max = f.MaxPiecesPerTub;
    if (periodicals) {
        const long double weight = f.UseRideAlong ? f.PieceWeight + f.RideAlongWeight : f.PieceWeight;
        // A sack limit of 40 with pieces of 0.5 allows 80, so a maximum of 100 drops to 80 and one
        // of 50 stays.
        const std::int64_t bySack = Quotient(f.MaxSackWeight, weight, max);
        if (bySack < max) max = bySack;
    }
    if (q.EntryRecordNumber == 0) return max;
    const TVxEPOSWeights* e = ctx_.OptionsList->FindApoeRecord(q.EntryRecordNumber);
    if (!e || e->UseDefaultValues) return max;
    // An entry record without a piece weight gives no bundle size by weight:
    // the sorting flags' maximum stands.
    if (e->AutoBundleCount) max = Quotient(20, e->PieceWeight, max);
    else max = e->BundleCount;
    // Applies to bundle counts worked out by weight; a fixed BundleCount stands.
    if (dduOverride && e->AutoBundleCount) max = Quotient(f.DduBundleSizeOverride, e->PieceWeight, max);
    // A TrayCount of 0 means no limit. An entry piece weight of 0.25 gives 80 pieces, which a
    // TrayCount of 60 lowers to 60 when TubsForAllLevels is set.
    if (e->TrayCount != 0 && e->TrayCount < max && f.TubsForAllLevels) max = e->TrayCount;
    return max;
}

// Walks the sorted table once, moving each record into `out`. Neighbouring records are gathered
// into a group, the group is tested, and it then either gets package numbers or loses its carrier
// route. Oversized records are cut on the way.
void TVxPackageMaker::MakePostalRouteBundles() {
    SortTable(ctx_, CompareRouteBundles);
    TVxRecordList& table = ctx_.SortTable->Records;
    // Records with a route sort ahead of the end marker, so a marker in front means there is
    // nothing to bundle.
    if (table.empty() || IsEndMarker(*table.front())) return;
    const TVxSortFlags& f = *ctx_.OptionsList->CurrentSortFlags();
    const TVxPostalSortOptionsList& options = *ctx_.OptionsList;
    const bool periodicals = ctx_.SortRules->MailClass == 1;
    const std::int64_t min = ctx_.SortRules->PackageMinimum;
    std::int32_t& counter = ctx_.PSCommon->PackageCounter;
    const auto& addresses = ctx_.AddressList->Items;

    TVxRecordList out;
    out.reserve(table.size());
    std::size_t i = 0;
    // The maximum is looked up again when the list number changes, not for every record.
    std::int64_t max = RouteBundleMaximum(*table.front());
    std::int32_t maxList = table.front()->ListNumber;
    bool continues = false;
    while (i < table.size() && !IsEndMarker(*table[i])) {
        if (table[i]->ListNumber != maxList) {
            maxList = table[i]->ListNumber;
            max = RouteBundleMaximum(*table[i]);
        }
        // The group: same list, ZIP, route and automation, firms apart, at most `max` pieces.
        std::size_t end = i + 1;
        // Two counts run side by side: `pieces` takes every address and is held against the
        // maximum, while `rate` leaves out firm copies and is held against the minimum.
        std::int64_t pieces = PieceCount(*table[i]), rate = RateCount(*table[i]);
        while (end < table.size() && !IsEndMarker(*table[end])) {
            const Rec& last = *table[end - 1];
            const Rec& next = *table[end];
            if (next.ListNumber != last.ListNumber || next.Zip.View() != last.Zip.View() ||
                next.CarrierRoute.View() != last.CarrierRoute.View() || next.AutomationFlag != last.AutomationFlag)
                break;
            // In Periodicals a firm record opens a new group after a nonfirm record and after a
            // record of another firm.
            if (periodicals && ((!last.FirmFlag && next.FirmFlag) ||
                                (last.FirmFlag && next.FirmFlag && last.FirmNumber != next.FirmNumber)))
                break;
            // Tested before the record is added, so a group of several records stays within `max`.
            // The first record is taken whatever its size, so only a group of one can be larger.
            if (pieces + PieceCount(next) > max) break;
            pieces += PieceCount(next);
            rate += RateCount(next);
            ++end;
        }
        Rec& last = *table[end - 1];
        const std::string zip = last.Zip.Str(), route = last.CarrierRoute.Str();
        // The minimum itself is not enough: with 10, a group needs 11. A group that continues the
        // route just bundled is exempt. With a maximum of 50, records of 30, 15 and 10 form a
        // bundle of 45, and the last 10 still get a bundle of their own.
        bool yes = rate > min || last.ShortPackageOk || continues;
        bool saturationTest = false;
        if (!yes) {
            if (options.IsInExceptionTable("D" + zip, vxrt::Copy(route, 1, 1))) yes = true;
            else if (options.IsEntryOffice(zip, false) && !(f.SkipTableEntryOffices && options.IsSackLabelAllowed(zip)))
                yes = f.UnnamedSwitch435, saturationTest = !yes;
            else saturationTest = true;
        }
        if (saturationTest) {
            bool partial = false;
            std::int32_t residential = 0;
            // Starts as a blank, so the group passes only if the lookup reports S.
            char code = ' ';
            options.FindSaturationRoute(zip, route, static_cast<std::int32_t>(rate), last.ResidentialCount, partial,
                                        residential, false, code);
            // The index is checked against the address list before the address is read; a record
            // without a valid first address does not count as a sample piece.
            const bool samplePiece = last.FirstAddressIndex >= 0 &&
                                     static_cast<std::size_t>(last.FirstAddressIndex) < addresses.size() &&
                                     addresses[static_cast<std::size_t>(last.FirstAddressIndex)].PieceKind == 0;
            yes = code == 'S' && (f.UnnamedSwitch315 || samplePiece);
        }
        // Overrides every reason above: without UseEcrRates no group becomes a route bundle.
        yes = yes && f.UseEcrRates;
        if (!yes) {
            for (std::size_t k = i; k < end; ++k) {
                // Emptying the route also keeps a following group that has a route from passing as
                // a continuation of this one.
                table[k]->CarrierRoute = "";
                out.push_back(std::move(table[k]));
            }
        } else {
            // Uses the counter as it stands at the call, so a record must be assigned before the
            // counter moves on to the next package. Level 3 may later become 1 or 2 in
            // AssignWsAndHdToRouteBundles.
            auto assign = [&](Rec& r) {
                r.PackageNumber = r.OriginalPackageNumber = counter;
                r.PackageLevel = 3;
                r.ExceptionFlag = false;
                r.AutomationFlag = r.AutomationFlag && f.PostnetOnEcrLetters;
            };
            ++counter;
            std::int64_t p = 0;
            std::int32_t splits = 0;
            for (std::size_t k = i; k < end; ++k) {
                std::unique_ptr<Rec> r = std::move(table[k]);
                std::int64_t uncounted = -1;  // pieces of a split copy that is cut again before it is counted
                // Each round fills one package from the record. With 130 pieces and a maximum of
                // 50, the first cut leaves 80, the second leaves 30, and the third round ends the
                // loop: three packages of 50, 50 and 30 with consecutive numbers.
                for (;;) {
                    // A copy that was not counted has PieceCount 0, so its size comes from the
                    // previous cut.
                    const std::int64_t n = uncounted >= 0 ? uncounted : PieceCount(*r);
                    uncounted = -1;
                    p += n;
                    if (p > max && n > p - max) {
                        const std::int64_t x = p - max;
                        // `x` is what exceeds the maximum, so the record keeps n - x. The copy is
                        // counted now only if it needs no further cut.
                        std::unique_ptr<Rec> added = MakeSplitAtAddress(ctx_, *r, static_cast<std::int32_t>(n - x),
                                                                        static_cast<std::int32_t>(x), false, x <= max);
                        assign(*r);
                        out.push_back(std::move(r));
                        // Gives each part of a split firm a number of its own. The steps add up
                        // along the chain: 700 is followed by 701, 703 and 706.
                        if (added->FirmFlag) added->FirmNumber += ++splits;
                        // A remainder at or below the minimum is marked so that its size does not
                        // count against it.
                        added->ShortPackageOk = x <= min;
                        if (x > max) uncounted = x;
                        p = 0;
                        ++counter;
                        r = std::move(added);
                        continue;
                    }
                    if (p > max) {
                        ++counter;
                        if (!r->BasicRateFlag)
                            r->BasicRateFlag = options.IsEntryOffice(r->Zip.View(), false) && rate < min &&
                                               !last.ShortPackageOk;
                        p = n;
                    }
                    assign(*r);
                    out.push_back(std::move(r));
                    break;
                }
            }
        }
        // The group has at least one record and all of them are in `out` by now, so back() is
        // valid and is the last record of this group.
        const Rec& tail = *out.back();
        i = end;
        continues = i < table.size() && table[i]->ListNumber == tail.ListNumber &&
                    table[i]->Zip.View() == tail.Zip.View() && table[i]->CarrierRoute.View() == tail.CarrierRoute.View();
    }
    // The end marker and all records behind it must be moved over too, or they would be lost when
    // `out` replaces the table.
    for (; i < table.size(); ++i) out.push_back(std::move(table[i]));
    table = std::move(out);
}

void TVxPackageMaker::AssignWsAndHdToRouteBundles() {
    TVxRecordList& table = ctx_.SortTable->Records;
    const TVxPostalSortOptionsList& options = *ctx_.OptionsList;
    std::size_t i = 0;
    while (i < table.size() && !IsEndMarker(*table[i])) {
        // Begins at the group's own first record, which matches itself, so the group is not empty
        // and the walk moves forward.
        std::size_t end = i;
        std::int64_t pieces = 0, residentialSum = 0;
        while (end < table.size() && !IsEndMarker(*table[end]) && table[end]->Zip.View() == table[i]->Zip.View() &&
               table[end]->CarrierRoute.View() == table[i]->CarrierRoute.View()) {
            // Firm copies are left out, so a firm counts by its pieces.
            pieces += static_cast<std::int64_t>(table[end]->Pieces) + table[end]->OutCountyPieces;
            residentialSum += table[end]->ResidentialCount;
            ++end;
        }
        const Rec& last = *table[end - 1];
        bool partial = false;
        std::int32_t deliveries = 0;
        char code = ' ';
        const bool found = options.FindSaturationRoute(
            last.Zip.View(), last.CarrierRoute.View(), static_cast<std::int32_t>(pieces),
            static_cast<std::int32_t>(residentialSum), partial, deliveries, last.Pieces != 0, code);
        // The result for the whole group is written to each of its records. A level changes just
        // where SequenceType is 1: code S gives level 1 and H gives level 2, and other records
        // keep the level they had.
        for (std::size_t k = i; k < end; ++k) {
            Rec& r = *table[k];
            if (found) {
                r.PackagePieceTotal = r.RoutePieceTotal = static_cast<std::int32_t>(pieces);
                if (code == 'S' && r.SequenceType == 1) {
                    r.PackageLevel = 1;
                    r.RouteFlag = partial;
                }
                if (code == 'H' && r.SequenceType == 1) r.PackageLevel = 2;
                // For a partial match the deliveries are the group's own residential sum;
                // otherwise they are the number from the lookup.
                r.RouteDeliveries = partial ? static_cast<std::int32_t>(residentialSum) : deliveries;
            } else {
                r.RouteDeliveries = deliveries;
            }
        }
        i = end;
    }
}
