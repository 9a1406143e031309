// The Periodicals label run: its working data, preparation passes, record
// pass with the restore of printed fields, and finishing steps.
#include "presort/labels/VxPeriodicalsLabels.h"

#include <algorithm>
#include <functional>
#include <unordered_map>

#include "presort/bundles/VxListSections.h"
#include "presort/bundles/VxRecordSplits.h"
#include "presort/containers/VxClosingSteps.h"
#include "presort/containers/VxLabelHelpers.h"
#include "presort/core/VxAddressList.h"
#include "presort/core/VxOptionTables.h"
#include "presort/core/VxPSCommon.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"

namespace {

using Rec = TVxPostalSortTableRec;

// Zone chart 1 when the 3541 statement is mailed after 07/09/2022.
int ZoneModeOf(const TVxPresortContext& ctx) {
    const TVxSortFlags& flags = *ctx.OptionsList->CurrentSortFlags();
    const TVxPostalSortOptionsList& options = *ctx.OptionsList;
    const std::int32_t first = options.FirstIndex(otUsps3541);
    // The negative index must be ruled out before the conversion to an unsigned position below.
    if (!flags.IsPeriodicals || first < 0) return 0;
    const auto& statement = static_cast<const TVxUSPS3541Data&>(options.At(static_cast<std::size_t>(first)));
    // The comparison is strict, so a statement dated 07/09/2022 itself still gets chart 0.
    return vxrt::StrToDateLenient(statement.MailingDate.View()) > vxrt::StrToDateLenient("07/09/2022") ? 1 : 0;
}

// Calls `close` with [first, end) for each run of records with an equal key.
// The end marker only closes the last group: it is no group of its own.
template <class Key>
void ForEachGroup(TVxRecordList& table, Key key, const std::function<void(std::size_t, std::size_t)>& close) {
    // Only neighbouring records are compared, so the table must stand in key order for a key to
    // form one group. An empty table makes no call.
    std::size_t first = 0;
    // The loop goes one step past the last record to close the final group; the size is tested
    // first so that no record is read beyond the end. Keys 7, 7, 9 give [0, 2) and [2, 3).
    for (std::size_t i = 1; i <= table.size(); ++i)
        if (i == table.size() || key(*table[i]) != key(*table[first])) {
            if (!IsEndMarker(*table[first])) close(first, i);
            first = i;
        }
}

// Sets `flag` on every record of each group that holds automation and
// non-automation records. A sort marks runs of equal keys; a restored table
// stands in print order, where one container's records may lie apart, so
// there every record of one key is one group, as when it was sorted.
template <class Key>
void MarkMixedGroups(TVxPeriodicalsRun& run, Key key, bool Rec::*flag) {
    auto& table = run.Ctx.SortTable->Records;
    // This option decides whether carrier-route packages, levels up to 3, count as automation or
    // as the other kind.
    const bool postnet = run.Ctx.OptionsList->CurrentSortFlags()->PostnetOnEcrLetters;
    struct Kinds {
        bool automation = false, other = false;
        // The route rule is added to the record's own flag, so one record can count as both kinds.
        // With postnet set, a level 2 record without AutomationFlag is automation by its route and
        // other by its flag, which alone makes its group mixed.
        void Add(const Rec& r, bool postnet) {
            const bool route = r.PackageLevel <= 3;
            automation = automation || r.AutomationFlag || (postnet && route);
            other = other || !r.AutomationFlag || (!postnet && route);
        }
        bool Mixed() const { return automation && other; }
    };
    const auto mark = [&](Rec& r, const Kinds& kinds) {
        // The flag is written for pure groups too, which clears old values. MixedContainers is
        // only ever raised, and only by the container pass, not by the package pass.
        r.*flag = kinds.Mixed();
        if (flag == &Rec::MixedFlag && kinds.Mixed()) run.MixedContainers = true;
    };
    if (run.Ctx.SortRules->ReloadedFromStats) {
        std::unordered_map<std::int64_t, Kinds> groups;
        // Two passes are needed: a group's kinds are complete only once the last record of the
        // table has been added, so nothing can be marked before that.
        for (const auto& r : table)
            if (!IsEndMarker(*r)) groups[key(*r)].Add(*r, postnet);
        for (auto& r : table)
            if (!IsEndMarker(*r)) mark(*r, groups[key(*r)]);
        return;
    }
    ForEachGroup(table, key, [&](std::size_t first, std::size_t end) {
        Kinds kinds;
        // The whole group is gathered before its first record is marked, for the same reason as in
        // the restored case.
        for (std::size_t i = first; i < end; ++i) kinds.Add(*table[i], postnet);
        for (std::size_t i = first; i < end; ++i) mark(*table[i], kinds);
    });
}

// The printed fields a restore run keeps as they were read.
void RestorePrintedFields(Rec& r, const Rec& saved) {
    // What is not listed keeps its recomputed value, such as RateCode, OutCountyRateCode,
    // LabelMarks and LabelCode. If a step starts writing another printed field, it must be added
    // here or a restore run will change it.
    r.RateLevel = saved.RateLevel;
    r.ContainerRateLevel = saved.ContainerRateLevel;
    r.ContainerType = saved.ContainerType;
    r.LabelDestination = saved.LabelDestination;
    r.EntryCode = saved.EntryCode;
    r.FirmFlag = saved.FirmFlag;
    r.FirmNumber = saved.FirmNumber;
    r.InCountyZoneText = saved.InCountyZoneText;
    r.BundlePriceCode = saved.BundlePriceCode;
    r.ContainerPriceCode = saved.ContainerPriceCode;
    r.ZoneText = saved.ZoneText;
    r.LabelZip5 = saved.LabelZip5;
    r.LabelContent = saved.LabelContent;
    r.EndorsementLine = saved.EndorsementLine;
    r.LabelText = saved.LabelText;
    r.LabelZip = saved.LabelZip;
    r.DmmNotes = saved.DmmNotes;
    r.SequenceType = saved.SequenceType;
    r.LabelZoneText = saved.LabelZoneText;
}

// Runs all steps for one record. The order matters, since later steps read fields and run data
// that earlier ones leave behind.
void LabelRecord(TVxPeriodicalsRun& run, Rec& r, Rec& saved) {
    TVxPresortContext& ctx = run.Ctx;
    TVxSortFlags& flags = *ctx.OptionsList->CurrentSortFlags();
    // The copy must be taken before any step writes to the record, because the restore at the end
    // reads from it.
    CopySortTableRecord(r, saved);
    // Sets Section, Weight and Dmm920 for this record; the steps below would otherwise work with
    // those of the record before.
    run.BeginRecord(r);
    if (!flags.B001BoxFlagsSet) SetB001BoxFlag(run, r);
    SetInCountyRateCode(run, r);
    SetOutCountyRateCode(run, r);
    flags.LabelRateAdjust = true;
    // Without a 3541 statement or a weight record (a pre-sorted input makes none)
    // there is nothing to adjust by, and the sort keeps the codes of the tables.
    if (ctx.OptionsList->FirstIndex(otUsps3541) >= 0 && ctx.OptionsList->FindWeightRecord(r.ListNumber))
        ctx.SortRules->AdjustPeriodicalRateLevel(r);
    SetEntryTexts(run, r);
    SetFirmCodeAndLevelTexts(run, r);
    SetDmmNotesAndMarks(run, r);
    // Needs the rate codes from above for its suffixes, and must precede the container label,
    // which reads the package destination it stores.
    SetPackageLine(run, r);
    SetContainerLabel(run, r);
    if (ctx.SortRules->SequenceSplitFromSort && flags.MakePalletPlacards) SetPalletPlacard(run, r);
    // Replaces the line from SetPackageLine, using the ZIP and rate level that SetContainerLabel
    // has just written.
    if (r.GroupFlag) SetGroupLine(r);
    // Must stay last, or a later step would overwrite the fields put back here.
    if (!ctx.SortRules->SequenceSplitFromSort) RestorePrintedFields(r, saved);
}

}  // namespace

TVxPeriodicalsRun::TVxPeriodicalsRun(TVxPresortContext& context) : Ctx(context), ZoneMode(ZoneModeOf(context)) {}

void TVxPeriodicalsRun::BeginRecord(const Rec& r) {
    const TVxSortFlags& flags = *Ctx.OptionsList->CurrentSortFlags();
    // Combined lists take precedence over AEPNOPS sections, and the record's own list number is
    // the fallback.
    const std::int32_t list = flags.CombineLists     ? r.CombinedListNumber
                              : flags.AepnopsSections ? r.AepnopsListNumber
                                                      : r.ListNumber;
    Section = &Ctx.SectionList->Ensure(list);
    const TVxWeightRecord* weight = Ctx.OptionsList->FindWeightRecord(r.ListNumber);
    // A record found for another weight group or of another type is ignored, so later steps need
    // only test for null.
    Weight = weight && weight->RecordType == otWeightRecord && weight->WeightGroup == r.ListNumber ? weight : nullptr;
    // Reads the section chosen above, so it cannot move ahead of it.
    Dmm920 = flags.UseDmm920Option && Section->PostalRouteSection;
    PackageDestination.clear();
}

bool TVxPeriodicalsRun::RouteZip(std::string_view zip) const {
    std::int32_t n = 0;
    // The range test protects the index into the 100000 flags: "-1234" has five characters and
    // converts to a number, but is turned away as negative.
    return zip.size() == 5 && vxrt::TryStrToInt(zip, n) && n >= 0 && n < 100000 && RouteZips[static_cast<std::size_t>(n)];
}

bool TVxPeriodicalsRun::MeetsDeflectionStandards() const { return Weight && Weight->MeetsDeflectionStandards; }

// Works on the whole table before any record is labelled, since labels depend on facts about other
// records: route ZIPs, mixed containers and mixed pallets.
void PreparePeriodicalsRecords(TVxPeriodicalsRun& run) {
    TVxPresortContext& ctx = run.Ctx;
    auto& table = ctx.SortTable->Records;
    for (auto& rp : table) {
        Rec& r = *rp;
        if (r.ContainerLabelNumber < 0) r.BasicRateFlag = false;
        std::int32_t zip = 0;
        if (r.PackageLevel >= 1 && r.PackageLevel <= 3 && vxrt::TryStrToInt(r.Zip.View(), zip) && zip >= 0 && zip < 100000)
            run.RouteZips[static_cast<std::size_t>(zip)] = true;
    }
    for (auto& rp : table) {
        Rec& r = *rp;
        // Both flags start again from their second copies, so a value left by earlier steps has no
        // effect. This must precede the mixed-group passes, which read AutomationFlag.
        r.AutomationFlag = r.SecondAutomationFlag;
        r.Machinable = r.SecondMachinable;
        const TVxWeightRecord* weight = ctx.OptionsList->FindWeightRecord(r.ListNumber);
        // The weight must belong to the record's own list. The limit applies to the sum and is
        // strict: 1.0 plus 0.25 is not over 1.25 and stays machinable.
        if (weight && weight->RecordType == otWeightRecord && weight->WeightGroup == r.ListNumber &&
            weight->PieceWeight + weight->RideAlongWeight > 1.25 && ctx.SortRules->Shape == 0)
            r.Machinable = false;
    }
    MarkMixedGroups(run, [](const Rec& r) { return r.ContainerNumber; }, &Rec::MixedFlag);
    MarkMixedGroups(run, [](const Rec& r) { return r.PackageNumber; }, &Rec::SecondMixedFlag);
    // A firm record without copies inside or outside the county becomes an ordinary one, so the
    // label steps no longer choose firm lines and texts for it.
    for (auto& rp : table)
        if (rp->FirmFlag && rp->FirmCopies + rp->OutCountyFirmCopies == 0) {
            rp->FirmFlag = false;
            rp->FirmNumber = 0;
        }
    ForEachGroup(table, [](const Rec& r) { return r.PalletNumber; }, [&](std::size_t first, std::size_t end) {
        bool automation = false, other = false;
        // The conditional picks which of the two variables is set to true. The group is mixed when
        // both were set at least once.
        for (std::size_t i = first; i < end; ++i) (table[i]->AutomationFlag ? automation : other) = true;
        for (std::size_t i = first; i < end; ++i) table[i]->PalletFlag = automation && other;
    });
}

// Prefix sums make each count of a stretch of addresses a single subtraction, so cutting a record
// many times does not mean recounting its addresses.
void SplitInCountyRecords(TVxPresortContext& ctx) {
    const auto& addresses = ctx.AddressList->Items;
    const bool strict = ctx.OptionsList->CurrentSortFlags()->NonSubscribersOver10Percent;
    // Running counts of the addresses a record counts in and outside the county.
    std::vector<std::int32_t> inside(addresses.size() + 1, 0), outside(addresses.size() + 1, 0);
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        const bool in = addresses[i].InCounty && (!strict || addresses[i].PaidStatus == 'S');
        // Entry i + 1 holds the count over addresses 0 to i. In, in, out gives inside 0, 1, 2, 2
        // and outside 0, 0, 0, 1.
        inside[i + 1] = inside[i] + (in ? 1 : 0);
        outside[i + 1] = outside[i] + (in ? 0 : 1);
    }
    // Positions outside the list are moved to its ends, so a stretch reaching past the last
    // address counts only what exists.
    auto clip = [&](std::int64_t index) { return static_cast<std::size_t>(std::clamp<std::int64_t>(index, 0, addresses.size())); };
    auto countIn = [&](std::int64_t from, std::int64_t n) { return inside[clip(from + n)] - inside[clip(from)]; };
    auto countOut = [&](std::int64_t from, std::int64_t n) { return outside[clip(from + n)] - outside[clip(from)]; };

    TVxRecordList split;
    split.reserve(ctx.SortTable->Records.size());
    for (auto& rp : ctx.SortTable->Records) {
        // Ownership leaves the table slot here; the old table holds empty pointers until the new
        // list replaces it at the end.
        std::unique_ptr<Rec> current = std::move(rp);
        std::int64_t start = current->FirstAddressIndex;
        std::int32_t total = PieceCount(*current);
        std::int32_t in = current->Pieces + current->FirmCopies, out = current->OutCountyPieces + current->OutCountyFirmCopies;
        // Whether to cut at all is decided by the piece counts, without firm copies; the limits in
        // the loop include firm copies.
        bool both = current->Pieces != 0 && current->OutCountyPieces != 0;
        while (both && start >= 0 && static_cast<std::size_t>(start) < addresses.size()) {
            const bool firstIn = addresses[static_cast<std::size_t>(start)].InCounty;
            // The cut ends at the first change of county or at the record's own count for that
            // side. For addresses in, out, in with counts 2 and 1, the cuts are 1 and 1, and the
            // last address remains as the third record.
            const std::int32_t limit = firstIn ? in : out;
            std::int32_t count = 0;
            while (static_cast<std::size_t>(start + count) < addresses.size() &&
                   addresses[static_cast<std::size_t>(start + count)].InCounty == firstIn && count < limit)
                ++count;
            if (count == 0) break;  // nothing to cut off: the record stays whole
            in = countIn(start + count, total - count);
            out = countOut(start + count, total - count);
            both = in > 0 && out > 0;
            // The rest is counted by its own cut while it holds both kinds.
            std::unique_ptr<Rec> rest = MakeSplitAtAddress(ctx, *current, count, total - count, false, !both);
            // The front part is stored only after the rest has been made from it. The rest then
            // becomes the current record and may be cut again.
            split.push_back(std::move(current));
            current = std::move(rest);
            start += count;
            total -= count;
        }
        // Stores the last part, or the whole record when nothing was cut, so the order of the
        // table is kept.
        split.push_back(std::move(current));
    }
    ctx.SortTable->Records = std::move(split);
}

// Prepares the table, labels each record, then runs the steps that need all records labelled.
// FinishLabelRun comes last and sees the table after any county split.
void LabelPeriodicals(TVxPresortContext& ctx) {
    TVxPostalSortRules& rules = *ctx.SortRules;
    TVxSortFlags& flags = *ctx.OptionsList->CurrentSortFlags();
    TVxPeriodicalsRun run(ctx);
    PreparePeriodicalsRecords(run);
    auto& table = ctx.SortTable->Records;
    {
        // One scratch record serves the whole loop, as LabelRecord overwrites it at each start; it
        // is freed before the finishing steps.
        auto saved = std::make_unique<Rec>();
        for (auto& rp : table)
            if (!IsEndMarker(*rp)) LabelRecord(run, *rp, *saved);
    }
    // Compares texts within a package, so it has to wait until every record has its county texts.
    MarkMixedCountyPackages(ctx);
    if (rules.SequenceSplitFromSort) {
        SetBundleChargeCells(ctx);
        SetContainerChargeCells(ctx);
    }
    if (!rules.ReloadedFromStats && flags.FiftyPercentRule && rules.SequenceSplitFromSort) {
        ctx.PSCommon->Step("Do 50% rule for this issue");
        LimitInCountyNonSubscriberCopies(ctx);
    }
    // Comes after labelling, so the parts are cut from records that already carry their codes and
    // label fields.
    if (rules.CountySplitFromSort) {
        ctx.PSCommon->Step("Separating out in county and out of county to separate sort records");
        SplitInCountyRecords(ctx);
    }
    FinishLabelRun(ctx, true);
}
