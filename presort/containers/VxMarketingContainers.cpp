// Containers of Marketing Mail flats, one list section at a time.
#include "presort/containers/VxMarketingContainers.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "presort/bundles/VxDestinations.h"
#include "presort/bundles/VxListSections.h"
#include "presort/bundles/VxRecordSplits.h"
#include "presort/bundles/VxTableSortOrders.h"
#include "presort/containers/VxLevelPallets.h"
#include "presort/containers/VxMarketingSacks.h"
#include "presort/containers/VxSectionStep.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"
#include "presort/core/VxPostalTables.h"

namespace {

using Rec = TVxPostalSortTableRec;
using Takes = std::function<bool(Rec&)>;

// Pieces of `pounds` at `weight` each, the quotient cut to an integer.
std::int32_t PiecesIn(long double pounds, long double weight) {
    // Cuts toward zero: 70 pounds at 0.3 give 233 pieces. The weight must be above zero, which
    // SetMarketingContainerLimits checks first.
    return static_cast<std::int32_t>(std::trunc(pounds / weight));
}

// Makes the containers of one section as a fixed chain of steps, pallets before sacks. Step offers
// a record only while its ContainerNumber is 0, so the order of the steps is their priority: an
// earlier step keeps what it took, and a later one works on the rest.
class MarketingContainerMaker {
public:
    MarketingContainerMaker(TVxPresortContext& ctx, std::size_t start, std::int32_t section, std::int32_t& counter)
        : ctx_(ctx), flags_(*ctx.OptionsList->CurrentSortFlags()), rules_(*ctx.SortRules), options_(*ctx.OptionsList),
          start_(start), section_(section), counter_(counter) {
        if (ctx.SectionList && ctx.SectionList->Current) kinds_ = *ctx.SectionList->Current;
    }

    void Run() {
        // Comes first because the steps read these limits from the flags. The flags belong to the
        // options list, so the new values stay there after the run.
        SetMarketingContainerLimits(flags_);
        if (!MakePallets()) return;
        MakeSacks();
    }

private:
    bool Stopped() const { return rules_.StopRequested; }
    bool EntryOfficeZip(const Rec& r) const { return options_.IsEntryOfficeZip(r.Zip.View(), r.ListEntryZip.View()); }
    bool LabelAllowed(const Rec& r) const { return options_.IsSackLabelAllowed(r.Zip.View()); }
    // Postal route sacks go to ZIPs that are no entry office (unless those are skipped) and whose sacks get labels.
    bool RouteSackZip(const Rec& r) const {
        // The negation of this test is spelled out again in the merge step of RouteSacks, which
        // picks up the ZIPs refused here. Change both together.
        return (flags_.SkipTableEntryOffices || !EntryOfficeZip(r)) && LabelAllowed(r);
    }
    bool PalletException(const std::string& key) const {
        return options_.FindPalletException(key, static_cast<std::int32_t>(key.size()));
    }
    std::int32_t PiecesAt(long double pounds) const {
        return static_cast<std::int32_t>(std::trunc(pounds / static_cast<double>(flags_.PieceWeight)));
    }

    TVxSectionRange Range(bool combinedWalk = false) const {
        // The longer walk needs both the request of the step and CombineLists; with either missing
        // it stays within the section.
        return {start_, section_, combinedWalk && flags_.CombineLists};
    }

    // One step; `walked` sees every record of the walk, `prepare` the WorkList before its sort.
    void Step(const char* text, const Takes& takes, const TVxSortOrder& order, const std::function<void()>& make,
              bool combinedWalk = false, const std::function<void(Rec&)>& walked = {},
              const std::function<void()>& prepare = {}) {
        // The container test comes first and keeps records already on a pallet or in a sack out of
        // later steps.
        const Takes free = [&](Rec& r) { return r.ContainerNumber == 0 && takes(r); };
        // When the gathering reports false, the step ends without a sort and without calling the
        // maker.
        if (!GatherSection(ctx_, Range(combinedWalk), free, walked)) return;
        RunGatheredStep(ctx_, text, order, make, prepare);
    }

    // Returns the making as a function that runs later, inside the step. A minimum of -1 keeps the
    // one in the flags; 0 or more replaces it for this step.
    std::function<void()> Pallets(std::uint8_t level, std::int32_t minimum = -1) {
        return [this, level, minimum] {
            const std::int32_t savedPieces = flags_.MinPiecesPerPallet;
            const Currency savedWeight = flags_.MinPalletWeight;
            if (minimum >= 0) flags_.MinPiecesPerPallet = minimum;
            // The NDC step switches the alternative sort on before its sort. It is switched off
            // here, once the sort is done, so that it does not reach later steps.
            ctx_.SortTable->AltSortMode = false;
            MakeLevelPallets(ctx_, level, counter_);
            // Puts the minimums back, so the 250-pound pass does not lower them for the steps that
            // follow.
            flags_.MinPiecesPerPallet = savedPieces;
            flags_.MinPalletWeight = savedWeight;
        };
    }

    // Works like Pallets: a floor of -1 keeps the one in the flags, and another value holds for
    // this step and is then taken back.
    std::function<void()> Sacks(std::uint8_t level, std::int32_t floor = -1) {
        return [this, level, floor] {
            const std::int32_t saved = flags_.SackPieceFloor;
            if (floor >= 0) flags_.SackPieceFloor = floor;
            ctx_.SortTable->AltSortMode = false;
            MakeMarketingSacks(ctx_, level, counter_);
            flags_.SackPieceFloor = saved;
        };
    }

    std::function<void()> AltSort(bool on) {
        return [this, on] { ctx_.SortTable->AltSortMode = on; };
    }

    // ASF pallets; the 250-pound pass walks on past other lists when lists are combined.
    void AsfStep(std::int32_t minimum = -1) {
        // The selection depends on AsfNumber, which the last callback fills from the ZIP table
        // during the same walk. The walk is combined only when a minimum is passed.
        Step("ASF Pallets  SF", [](Rec& r) { return r.AsfNumber != 0 && r.PackageLevel < 10; }, CompareListAsfEntry,
             Pallets(15, minimum), minimum >= 0,
             [this](Rec& r) { r.AsfNumber = vxrt::StrToIntSafe(ctx_.PostalTables->LookupZip3A(r.Zip.View())); });
    }

    void NdcStep(std::int32_t minimum = -1) {
        Step("NDC Pallets  SF", [](Rec& r) { return r.PackageLevel < 10 && r.NdcNumber > 0; }, CompareListNdcEntry,
             Pallets(16, minimum), true,
             [this](Rec& r) {
                 // Packages of level 9 are looked up by the destination of their ADC instead of
                 // the ZIP of the record.
                 const std::string zip = r.PackageLevel == 9 ? vxrt::Trim(GetAdcDestination(ctx_, r.Zip.View(), r.AdcNumber))
                                                             : r.Zip.Str();
                 r.NdcNumber = vxrt::StrToIntSafe(ctx_.PostalTables->LookupZip3B(zip));
             },
             AltSort(true));
    }

    // Bundle pallets, steps 1 to 10; false when a stop was asked for.
    bool MakePallets() {
        // Without pallets the result is still true unless a stop was asked for, so the sacks are
        // made from the whole section.
        if (!flags_.UsePallets) return !Stopped();
        const bool dmm920 = flags_.UseDmm920Option && flags_.Afsm100Flats;
        // The chain runs from the narrowest destination to the widest. A stop is tested between
        // steps, and pallets already made then stay in place.
        Step("5 Digit Scheme Postal Route Pallets  SF",
             [](Rec& r) { return r.PackageLevel <= 3 && r.FiveDigitSchemeGroup != 0; }, CompareListSchemeZip, Pallets(4));
        if (Stopped()) return false;
        if (dmm920)
            Step("Postal Route pallets 5 digit scheme merge  SF",
                 [this](Rec& r) {
                     return r.Zip < "XXXXX" && r.FiveDigitSchemeGroup != 0 &&
                            (r.PackageLevel <= 3 || (r.PackageLevel == 6 && (r.AutomationCompatible || !flags_.Machinable)));
                 },
                 CompareListSchemeRoute, Pallets(5));
        if (Stopped()) return false;
        // Takes the route packages that the scheme pallets left over, so it has to follow them.
        Step("5 Digit Postal Route Pallet  SF", [](Rec& r) { return r.PackageLevel <= 3; }, CompareListZipRouteLevel, Pallets(6));
        if (Stopped()) return false;
        if (dmm920)
            Step("5 Digit Merge Pallets  SF",
                 [this](Rec& r) {
                     // Packages of level 6 join the route packages when they are automation
                     // compatible, when their ZIP has an exception under D plus the ZIP, or when
                     // the sort is not machinable.
                     return r.Zip < "XXXXX" &&
                            (r.PackageLevel <= 3 ||
                             (r.PackageLevel == 6 &&
                              (r.AutomationCompatible || PalletException("D" + r.Zip.Str()) || !flags_.Machinable)));
                 },
                 CompareListZipRouteGroup, Pallets(7));
        if (Stopped()) return false;
        Step("5 Digit Pallets  SF", [](Rec& r) { return r.PackageLevel == 5 || r.PackageLevel == 6; }, CompareListZipOrScheme,
             Pallets(11));
        if (Stopped()) return false;
        // Opens the step when the option is on or the general exception key is found; the records
        // are still tested one by one below.
        if (flags_.OptionalThreeDigitPallets || PalletException("3???"))
            Step("3 Digit pallet  SF",
                 [this](Rec& r) {
                     // A record gets in through its own flag together with the option, or through
                     // an exception for its area: ZIP 60601 is looked up as 3606.
                     return r.PackageLevel < 9 && ((r.ThreeDigitPalletOk && flags_.OptionalThreeDigitPallets) ||
                                                   PalletException("3" + std::string(vxrt::Copy(r.Zip.View(), 1, 3))));
                 },
                 CompareListZip3OrDest3, Pallets(12), true);
        if (Stopped()) return false;
        Step("SCF Pallets  SF", [](Rec& r) { return r.PackageLevel < 9; }, CompareListScf, Pallets(13));
        if (Stopped()) return false;
        // From price version 37 on there are no ASF and NDC pallets, and what remains goes to the
        // sacks.
        if (rules_.PriceVersion < 37) {
            AsfStep();
            NdcStep();
        }
        if (flags_.Pallet500LbMinimum) PassAt250Pounds();
        return true;
    }

    // Pallets made at 500 lb: the section's ASF and NDC pallets are made again at 250 lb; without any, SCF pallets at 250 lb.
    void PassAt250Pounds() {
        const std::int32_t minimum = PiecesAt(250);
        auto& table = ctx_.SortTable->Records;
        const TVxSectionRange range = Range(true);
        // The walk ends at the end marker, or at the first record of another list unless the range
        // runs on to the marker.
        auto inWalk = [&](const Rec& r) { return !IsEndMarker(r) && (r.ListNumber == section_ || range.ToEndMarker); };
        std::size_t k = start_;
        while (k < table.size() && inWalk(*table[k]) && table[k]->ContainerLevel != 15 && table[k]->ContainerLevel != 16) ++k;
        // The first ASF or NDC pallet met has to belong to this section; one in a later list does
        // not count.
        const bool found = k < table.size() && inWalk(*table[k]) && table[k]->ListNumber == section_;
        if (!found) {
            // Takes the SCF packages still without a container, now with the lower minimum.
            // Pallets from the first SCF step stay, because their records already have a number.
            Step("SCF Pallets  SF", [](Rec& r) { return r.PackageLevel < 9; }, CompareListScf, Pallets(13, minimum), true);
            return;
        }
        if (rules_.PriceVersion >= 37) return;
        // Step passes over records with a container number, so the old pallets have to be cleared
        // before they can be made again. In a combined walk this includes the records of other
        // lists. The cleared numbers are not given back to the counter.
        for (std::size_t j = start_; j < table.size() && inWalk(*table[j]); ++j) {
            Rec& r = *table[j];
            if (r.ContainerLevel != 15 && r.ContainerLevel != 16) continue;
            r.ContainerLevel = 0;
            r.ContainerNumber = 0;
            r.ContainerType = 0;
        }
        // ASF runs before NDC as in the first pass, so NDC again gets what ASF leaves.
        AsfStep(minimum);
        NdcStep(minimum);
    }

    void MakeSacks() {
        if (kinds_.PostalRouteSection && !RouteSacks()) return;
        const bool automationOrMachinable = kinds_.AutoSection || kinds_.MachinableSection;
        // MainChain ends with LowerLevelSacks, so a section that is also nonmachinable skips it
        // and goes straight to the call below. That way the ADC and foreign steps run once.
        if (automationOrMachinable && !kinds_.NonMachinableSection && !MainChain()) return;
        if (kinds_.NonMachinableSection && !LowerLevelSacks()) return;
        // Reached by sections that are neither postal route, automation nor machinable. The step
        // accepts any record still free, including what the lower-level sacks of a nonmachinable
        // section left.
        if (!automationOrMachinable && !kinds_.PostalRouteSection) {
            if (Stopped()) return;
            Step("Staright Zip Sacking  SF", [](Rec&) { return true; }, CompareZip, Sacks(19));
        }
    }

    // Steps 11 to 15; false when a stop was asked for.
    bool RouteSacks() {
        if (Stopped()) return false;
        // Asks for package levels 1 to 3, while the scheme and ZIP steps below also accept level
        // 0.
        Step("Postal Route Sacking  SF",
             [this](Rec& r) { return r.PackageLevel >= 1 && r.PackageLevel <= 3 && RouteSackZip(r); }, CompareListZipRoute,
             Sacks(20));
        if (Stopped()) return false;
        if (flags_.UseDmm920Option)
            Step("5 Digit Scheme Merge Postal Route Sacking  SF",
                 [this](Rec& r) {
                     return r.FiveDigitSchemeGroup != 0 &&
                            (r.PackageLevel <= 3 || (r.PackageLevel == 6 && r.AutomationCompatible)) && RouteSackZip(r);
                 },
                 CompareListSchemeRoute, Sacks(5));
        if (Stopped()) return false;
        Step("5 Digit Scheme Postal Route Sacking  SF",
             [this](Rec& r) { return r.PackageLevel <= 3 && r.FiveDigitSchemeGroup != 0 && RouteSackZip(r); },
             CompareListSchemeZip, Sacks(4));
        if (Stopped()) return false;
        // Runs when at least one of the three reasons tested below can apply: the merge option,
        // entry offices that count, or ZIPs without sack labels.
        if (flags_.UseDmm920Option || !flags_.SkipTableEntryOffices || options_.HasSection(otSkipSackLabel))
            Step("5 Digit Merge Postal Route Sacking  SF",
                 [this](Rec& r) {
                     if (r.PackageLevel > 3 && r.PackageLevel != 6) return false;
                     // The last two reasons are the ZIPs that RouteSackZip refuses, so their
                     // packages get a sack here. Under them a package of level 6 needs no
                     // automation compatibility.
                     return (flags_.UseDmm920Option && (r.PackageLevel <= 3 || r.AutomationCompatible)) ||
                            (!flags_.SkipTableEntryOffices && EntryOfficeZip(r)) || !LabelAllowed(r);
                 },
                 CompareListZipRouteGroup, Sacks(7));
        if (Stopped()) return false;
        // The floor of 1 replaces the usual one, so route packages left by the steps above are not
        // held to the weight-based sack floor.
        Step("5 Digit Postal Route Sacking  SF", [](Rec& r) { return r.PackageLevel <= 3; }, CompareListZipRouteLevel,
             Sacks(6, 1));
        return true;
    }

    // Steps 16 to 22; false when a stop was asked for.
    bool MainChain() {
        if (flags_.AepnopsSections)
            Step("5 Digit Merge Postal Route Sacking for 8125s SF",
                 [](Rec& r) { return r.PackageLevel <= 3 || r.PackageLevel == 5 || r.PackageLevel == 6; },
                 CompareListZipRouteGroup, Sacks(7));
        if (Stopped()) return false;
        Step("5 Digit Lcheme Sacking  SF", [](Rec& r) { return r.PackageLevel == 5; }, CompareListSchemeDest, Sacks(10));
        if (Stopped()) return false;
        Step("5 Digit Sacking  SF", [](Rec& r) { return r.PackageLevel == 6; }, CompareListZipOrScheme, Sacks(11));
        if (Stopped()) return false;
        // Three-digit sacks are left out only when the piece is heavier than the six-ounce break
        // and the sort is neither automation nor machinable.
        if (flags_.PieceWeight <= rules_.SixOunceBreak || flags_.Automation || flags_.Machinable)
            Step("3 Digit Sacking  SF", [](Rec& r) { return r.PackageLevel < 9; }, CompareListZip3OrDest3, Sacks(12));
        return LowerLevelSacks();
    }

    // ADC, mixed-ADC and foreign sacks (steps 20 to 22, and 23 to 25); false when a stop was asked for.
    bool LowerLevelSacks() {
        if (Stopped()) return false;
        if (rules_.PriceVersion < 37)
            Step("ADC Sacking  SF", [](Rec& r) { return r.PackageLevel < 11; }, CompareListAdcEntry, Sacks(15));
        if (Stopped()) return false;
        // Collects what is left below package level 12 with a floor of 0. The alternative sort is
        // switched off before the sort, because Sacks would do it only afterwards.
        Step("Mixed ADC Sacking  SF", [](Rec& r) { return r.PackageLevel < 12; }, CompareListEntryBundles, Sacks(17, 0), false,
             {}, AltSort(false));
        if (Stopped()) return false;
        // Package level 12 is excluded by the ADC and mixed ADC steps, so these records are still
        // free here.
        Step("Foreign Sacking  SF", [](Rec& r) { return r.PackageLevel == 12; }, CompareListZip, Sacks(18, 0));
        return true;
    }

    TVxPresortContext& ctx_;
    TVxSortFlags& flags_;
    TVxPostalSortRules& rules_;
    const TVxPostalSortOptionsList& options_;
    std::size_t start_;
    std::int32_t section_;
    // One counter, owned by the caller, serves pallets and sacks alike, so a sack does not reuse
    // the number of a pallet.
    std::int32_t& counter_;
    TVxPostalSectionRecord kinds_;
};

}  // namespace

void SetMarketingContainerLimits(TVxSortFlags& flags) {
    const long double w = flags.PieceWeight;
    // Without a positive weight no piece count can be derived, and the flags stay as they are.
    if (!(w > 0)) return;
    flags.MaxPiecesPerSack = PiecesIn(70, w);
    flags.MaxPiecesPerPallet = PiecesIn(2200, w);
    // The override replaces the 70-pound count and has to come before the floor is compared with
    // the maximum below.
    if (flags.MaxPiecesPerSackOverride != 0) flags.MaxPiecesPerSack = flags.MaxPiecesPerSackOverride;
    // A sack of exactly the floor weight qualifies, so a whole quotient counts one less.
    const long double floorPounds = flags.TenPoundSackFloor ? 10 : 15;
    std::int32_t floor = PiecesIn(floorPounds, w);
    // At 0.25 pounds, 15 pounds are exactly 60 pieces and the floor becomes 59. Comparing at four
    // decimals keeps tiny division errors from hiding a whole quotient.
    if (std::llround(floorPounds / w * 10000) == static_cast<long long>(floor) * 10000) --floor;
    // Light pieces stop at 124: at 0.1 pounds the weight alone would give 149.
    flags.SackPieceFloor = std::min(floor, 124);
    if (!flags.LowerSackFloorToMax && flags.SackPieceFloor > flags.MaxPiecesPerSack) {
        // The floor wins and the maximum is raised by one package: floor 59, maximum 40 and
        // packages of 20 give a maximum of 79.
        flags.MaxPiecesPerSack = flags.SackPieceFloor + flags.MaxPiecesPerPackage;
    } else if (flags.LowerSackFloorToMax && flags.MaxPiecesPerSack < flags.SackPieceFloor) {
        // Here the maximum wins: maximum 40 and packages of 20 give a floor of 20. If the package
        // size leaves less than 2, the floor is set to ten below the maximum, here 30.
        flags.SackPieceFloor = flags.MaxPiecesPerSack - flags.MaxPiecesPerPackage;
        if (flags.SackPieceFloor < 2) flags.SackPieceFloor = flags.MaxPiecesPerSack - 10;
    }
    const double weight = flags.PieceWeight;
    // At 0.25 pounds the minimum is 2000 pieces for 500 pounds and 1000 for 250. PassAt250Pounds
    // computes the lower figure again when the first pass used 500.
    flags.MinPiecesPerPallet = static_cast<std::int32_t>(std::trunc((flags.Pallet500LbMinimum ? 500.0 : 250.0) / weight));
    // The pallet weights from the flags replace the standard ones when they are not zero, so they
    // have to be applied last.
    if (flags.MarketingMaxPalletWeight != 0)
        flags.MaxPiecesPerPallet = static_cast<std::int32_t>(std::trunc(flags.MarketingMaxPalletWeight / weight));
    if (flags.MarketingMinPalletWeight != 0)
        flags.MinPiecesPerPallet = static_cast<std::int32_t>(std::trunc(flags.MarketingMinPalletWeight / weight));
}

void MakeMarketingContainers(TVxPresortContext& ctx, std::size_t startIndex, std::int32_t sectionNumber,
                             std::int32_t& counter) {
    // The maker lives for this one call; the results stay in the records, the flags and the
    // counter.
    MarketingContainerMaker(ctx, startIndex, sectionNumber, counter).Run();
}
