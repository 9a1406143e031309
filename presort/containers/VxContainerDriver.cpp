// The containerization driver.
#include "presort/containers/VxContainerDriver.h"

#include <array>
#include <vector>

#include "presort/bundles/VxListSections.h"
#include "presort/bundles/VxRecordSplits.h"
#include "presort/bundles/VxSortOrder.h"
#include "presort/bundles/VxTableSortOrders.h"
#include "presort/containers/VxAutomationTrays.h"
#include "presort/containers/VxCombinedLists.h"
#include "presort/containers/VxContainerNumbering.h"
#include "presort/containers/VxContainerOrders.h"
#include "presort/containers/VxFirstClassSacks.h"
#include "presort/containers/VxMarketingContainers.h"
#include "presort/containers/VxPalletsOfContainers.h"
#include "presort/containers/VxPeriodicalsContainers.h"
#include "presort/containers/VxPrintOrder.h"
#include "presort/core/VxPSCommon.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"

namespace {

using Rec = TVxPostalSortTableRec;

// Room between the numbers, so the makers can insert split records and new packages.
void PrepareNumbers(TVxPresortContext& ctx) {
    // Packages 3 and 4 become 30 and 40, which leaves 31 to 39 free between them. A second run
    // would multiply again, so MakeContainers calls this once, before the first maker.
    const TVxPostalSortRules& rules = *ctx.SortRules;
    const bool letters = rules.Shape == 1;
    // Periodicals letters keep the numbers they came with.
    if (letters && rules.MailClass == 1) return;
    for (auto& r : ctx.SortTable->Records) {
        auto times = [](std::int32_t& value, std::int32_t factor) {
            // Values from 999999 up are left alone, so the closing value 999999 is not scaled with
            // the ordinary numbers.
            if (value < 999999) value *= factor;
        };
        times(r->PackageNumber, 10);
        times(r->OriginalPackageNumber, 10);
        if (!letters) continue;
        times(r->RecordNumber, 100);
        if (!vxrt::Trim(r->CarrierRoute.View()).empty() && r->Pieces <= rules.PackageMinimum && !IsEndMarker(*r))
            r->CarrierRoute = "    ";
    }
}

// Evaluates the combined or AEPNOPS list at `scan` when the record starts one not evaluated yet.
void EvaluateByScan(TVxPresortContext& ctx, std::int32_t (*listOf)(const Rec&), std::size_t& scan, std::int32_t& last,
                    const Rec& current) {
    // The list evaluated is the one found at `scan`, not the one `current` belongs to. Afterwards
    // `scan` moves past that list's run, so a later call picks up at the following list, and calls
    // that still see `last` return at once. This relies on the records of a list standing
    // together.
    auto& table = ctx.SortTable->Records;
    if (listOf(current) == last || scan >= table.size()) return;
    last = listOf(*table[scan]);
    EvaluateListSections(ctx, last, ctx.SortRules->Shape == 1);
    while (scan < table.size() && !IsEndMarker(*table[scan]) && listOf(*table[scan]) == last) ++scan;
}

std::int32_t CombinedListOf(const Rec& r) { return r.CombinedListNumber; }
std::int32_t AepnopsListOf(const Rec& r) { return r.AepnopsListNumber; }

// One pass of MakeTrayPallets: Takes picks the trays, Order sorts them, and Level goes to the
// pallet maker.
struct PalletStep {
    const char* Text;
    bool (*Takes)(const Rec& r);
    const TVxSortOrder* Order;
    std::uint8_t Level;
};

bool RouteLevel(const Rec& r) { return r.ContainerLevel >= 1 && r.ContainerLevel <= 3; }
bool ThreeDigitLevel(const Rec& r) {
    return r.ContainerLevel == 10 || r.ContainerLevel == 11 || r.ContainerLevel == 12 || r.ContainerLevel == 14;
}

// The order of the steps decides who gets a tray, since a later step takes only records whose
// PalletNumber is still 0. A level 10 record with HomeScfFlag fits both the third and the fourth
// step, and the third is offered it first.
const std::array<PalletStep, 4> TrayPalletSteps = {{
    {"5 Digit scheme carrier route Trays Pallets  FC",
     [](const Rec& r) { return r.FiveDigitSchemeGroup != 0 && RouteLevel(r); }, &CompareSchemeDestination, 4},
    {"5 Digit carrier route Trays Pallets  FC", RouteLevel, &CompareListZipOrScheme, 6},
    {"3 Digit Trays Pallets Origin SCF FC", [](const Rec& r) { return r.HomeScfFlag && ThreeDigitLevel(r); },
     &CompareListScf, 13},
    {"MADC Trays Pallets  FC", [](const Rec& r) { return ThreeDigitLevel(r) || (r.ContainerLevel >= 15 && r.ContainerLevel <= 17); },
     &CompareListEntryBundles, 17},
}};

// Marketing Mail flats: the trays of each list onto pallets, step by step.
void MakeTrayPallets(TVxPresortContext& ctx, TVxPalletMaker maker) {
    // Works on pointers in SecondWorkList, so the order of the sort table itself stays as it is.
    // For each list, the steps in turn fill WorkList with matching records that have no pallet yet
    // and hand them to the maker.
    TVxPSCommonDataAndRoutines& common = *ctx.PSCommon;
    auto& table = ctx.SortTable->Records;
    Rec& end = *table.back();
    end.PalletNumber = 999999;
    common.SecondWorkList.clear();
    for (auto& r : table)
        if (r->Zip.At(1) != 'Z' || IsEndMarker(*r)) common.SecondWorkList.push_back(r.get());
    OrderListByContainers(ctx, common.SecondWorkList);
    auto firstFrom = [&](std::int32_t list) -> const Rec* {
        for (const Rec* r : common.SecondWorkList)
            if (r->ListNumber >= list) return r;
        return nullptr;
    };
    for (std::int32_t list = 1;; ++list) {
        // A gap in the list numbers does not end the loop: with lists 1 and 3, the search for 2
        // finds list 3, the steps of round 2 find no records, and round 3 does the work. Only the
        // end marker, list 999999 or no record at all stops it.
        const Rec* first = firstFrom(list);
        if (!first || first->ListNumber == 999999 || IsEndMarker(*first)) break;
        for (const PalletStep& step : TrayPalletSteps) {
            common.WorkList.clear();
            for (Rec* r : common.SecondWorkList) {
                if (IsEndMarker(*r)) break;
                if (r->PalletNumber == 0 && r->ListNumber == list && step.Takes(*r)) common.WorkList.push_back(r);
            }
            // Tested before the end marker is added, because after that the list would not be
            // empty and the maker would run without trays.
            if (common.WorkList.empty()) continue;
            common.Step(step.Text);
            common.WorkList.push_back(&end);
            SortRecords(ctx, common.WorkList, *step.Order);
            maker(ctx, step.Level, common.ContainerCounter);
            common.WorkList.clear();
        }
    }
    common.SecondWorkList.clear();
}

// Periodicals sections number their pallets of sacks with the common pallet counter.
void MakePeriodicalsSection(TVxPresortContext& ctx, std::size_t first, std::int32_t section, std::int32_t& counter) {
    // Fits MakePeriodicalsContainers, which needs a second counter, to the signature of
    // TVxContainerMaker.
    MakePeriodicalsContainers(ctx, first, section, counter, ctx.PSCommon->PalletCounter);
}

}  // namespace

// Looks the maker up by class first, then shape: class 2 with shape 1 gives MakeAutomationTrays.
TVxContainerMaker ContainerMakerFor(std::uint8_t mailClass, std::uint8_t shape) {
    // The makers of each class join this table as they are built.
    static const std::array<std::array<TVxContainerMaker, 2>, 3> makers = {{
        {MakeFirstClassSacks, MakeFirstClassTrays},  // First-Class sacks (flats), trays (letters)
        {MakePeriodicalsSection, MakePeriodicalsSection},  // Periodicals (either shape)
        {MakeMarketingContainers, MakeAutomationTrays},  // Marketing Mail containers (flats), automation trays (letters)
    }};
    // Both arguments are unsigned, so the upper bounds are enough to keep the lookup inside the
    // table. MakeContainers skips the maker call on null.
    if (mailClass > 2 || shape > 1) return nullptr;
    return makers[mailClass][shape];
}

TVxPalletMaker PalletsOfContainersMaker() { return MakePalletsOfContainers; }

// Runs in two phases. The loop hands each list to its maker, which leaves provisional numbers;
// then the table is sorted into print order, and the class passes regroup neighbouring records.
// Those passes compare a record with the one next to it, so they must follow the sort, and the
// final numbering must follow them.
void MakeContainers(TVxPresortContext& ctx) {
    TVxPostalSortTable& sortTable = *ctx.SortTable;
    TVxPSCommonDataAndRoutines& common = *ctx.PSCommon;
    TVxPostalSortRules& rules = *ctx.SortRules;
    const TVxSortFlags& flags = *ctx.OptionsList->CurrentSortFlags();
    auto& table = sortTable.Records;
    if (table.empty()) return;
    if (flags.CombineLists) OrderByListAndPackage(ctx);
    PrepareNumbers(ctx);
    if (!sortTable.DumpFolder.empty()) sortTable.DumpToFile(sortTable.DumpFolder, "st15a");
    common.WorkList.clear();

    const bool letters = rules.Shape == 1;
    std::size_t combinedScan = 0, aepnopsScan = 0;
    // -1 stands for no list evaluated yet, so the first record triggers an evaluation.
    std::int32_t combinedLast = -1, aepnopsLast = -1;
    std::size_t i = 0;
    while (i < table.size() && !IsEndMarker(*table[i])) {
        const Rec& current = *table[i];
        const std::int32_t list = flags.CombineLists ? current.CombinedListNumber : current.ListNumber;
        if (!flags.CombineLists && !flags.AepnopsSections) EvaluateListSections(ctx, list, letters);
        if (flags.CombineLists) EvaluateByScan(ctx, CombinedListOf, combinedScan, combinedLast, current);
        if (flags.AepnopsSections) EvaluateByScan(ctx, AepnopsListOf, aepnopsScan, aepnopsLast, current);
        // Set on the whole table before each maker call, so values left in these two fields by the
        // previous list do not carry over.
        for (auto& r : table) {
            r->SecondMachinable = flags.Machinable;
            r->SecondAutomationFlag = r->AutomationFlag;
        }
        if (rules.MailClass == 2) {
            // A nonzero AEPNOPS list number takes precedence over the record's own list when the
            // section is chosen.
            const std::int32_t section = current.AepnopsListNumber != 0 ? current.AepnopsListNumber : current.ListNumber;
            ctx.SectionList->Current = &ctx.SectionList->Ensure(section);
        }
        if (TVxContainerMaker maker = ContainerMakerFor(rules.MailClass, rules.Shape))
            maker(ctx, i, list, common.ContainerCounter);
        // The table's size is read anew on each turn because makers can insert split records;
        // those of the same list are passed over too.
        while (i < table.size() && !IsEndMarker(*table[i]) &&
               (flags.CombineLists ? table[i]->CombinedListNumber : table[i]->ListNumber) == list)
            ++i;
    }

    const bool marketing = rules.MailClass == 2;
    if (marketing && !letters && flags.MakePalletPlacards)
        if (TVxPalletMaker maker = PalletsOfContainersMaker()) MakeTrayPallets(ctx, maker);
    common.WorkList.clear();
    // Both values are nonzero, which RenumberPallets needs of the table's last record for its
    // count to start at 1.
    if (marketing && flags.MakePalletPlacards) {
        for (std::size_t k = 1; k + 1 < table.size(); ++k)
            if (table[k]->Zip.At(1) == 'Z') table[k]->PalletNumber = 32767;
        table.back()->PalletNumber = 32766;
    }
    common.Step("Sort by Container and Package numbers");
    // The flag lives in the shared rules, so it is switched on for this sort alone and cleared
    // right after.
    rules.PrintKeyTubVariant = rules.MailClass == 1 && flags.UseGroupsInTubs;
    SortByPrintOrder(ctx);
    rules.PrintKeyTubVariant = false;
    if ((rules.MailClass == 1 || (marketing && !letters)) && flags.UsePallets && !flags.MakePalletPlacards) {
        common.Step("pallet 10lb min bundles");
        RebundleOnPallets(ctx);
    }
    if (letters && (rules.MailClass == 0 || marketing)) MergeOneFootTrays(ctx);
    if (marketing && !letters && !flags.Machinable && rules.PreSorted) {
        // Must come before RegroupPresortedSacks, which leaves runs without the GroupFlag set here
        // ungrouped.
        ShareZip3PackageNumbers(ctx);
        RegroupPresortedSacks(ctx);
    }
    common.Step("Reassign sack and package numbers");
    // The passes above leave gaps and shared numbers, which this step turns into running ones.
    ReassignContainerNumbers(ctx);
    if (flags.CombineLists) AssignContainerListShares(ctx);
}
