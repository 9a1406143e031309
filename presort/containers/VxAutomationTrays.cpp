// Traying of letters by list section.
#include "presort/containers/VxAutomationTrays.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "presort/bundles/VxListSections.h"
#include "presort/bundles/VxRecordSplits.h"
#include "presort/bundles/VxTableSortOrders.h"
#include "presort/containers/VxFirstClassPallets.h"
#include "presort/containers/VxLevelTrays.h"
#include "presort/containers/VxTrayMakers.h"
#include "presort/core/VxPSCommon.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"

namespace {

using Rec = TVxPostalSortTableRec;
using Takes = std::function<bool(Rec&)>;

// Each number fills ten characters, so keys compared as text follow the numbers field by field.
// RecordNumber comes last and settles ties inside a package.
void ListContainerPackage(const TVxPresortContext&, const Rec& r, TVxOrderKey& k) {
    k.Stores = TVxOrderKey::Store::Nothing;
    k.Key = ZeroFilled(r.ListNumber, 10) + ZeroFilled(r.ContainerNumber, 10) + ZeroFilled(r.PackageNumber, 10) +
            ZeroFilled(r.RecordNumber, 10);
}

// Container number 0 marks a record that is in no tray yet. The traying steps test this, so a
// later step gets what the earlier ones left over.
bool Free(const Rec& r) { return r.ContainerNumber == 0; }
// The route is trimmed first, so a field of blanks counts as no route. DropUntrayedRoutes relies
// on this when it clears a route with four blanks.
bool HasRoute(const Rec& r) { return !vxrt::Trim(r.CarrierRoute.View()).empty(); }
// This is a text comparison: a ZIP field that starts with a letter sorts above "99999" and so
// counts as foreign.
bool Domestic(const Rec& r) { return r.Zip <= "99999"; }

// Calls `f` with every record of the section.
template <class F>
void ForEachRecord(TVxPresortContext& ctx, const TVxSectionRange& range, F f) {
    auto& table = ctx.SortTable->Records;
    // The walk ends at the first record of another list, so the section must lie in one piece and
    // range.Start must be its first record. With an outdated start the loop ends at once or misses
    // records, which is why start_ is looked up again after the table is sorted.
    for (std::size_t k = range.Start; k < table.size() && !IsEndMarker(*table[k]) && table[k]->ListNumber == range.Section; ++k)
        f(*table[k]);
}

// Marketing Mail and First-Class Mail letters share the traying steps;
// First-Class Mail has no postal-route trays, takes fewer 5-digit scheme
// packages, no 3-digit machinable trays, and palletizes its own trays.
class LetterTrayMaker {
public:
    // The tray counter is held by reference and handed on to each step, so numbering runs through
    // all steps and the caller sees where it ended.
    LetterTrayMaker(TVxPresortContext& ctx, std::size_t start, std::int32_t list, std::int32_t& number, bool firstClass)
        : ctx_(ctx), flags_(*ctx.OptionsList->CurrentSortFlags()), rules_(*ctx.SortRules), start_(start), list_(list),
          number_(number), firstClass_(firstClass) {
        // This copies the section's kinds; without a current section, kinds_ keeps its default
        // values.
        if (ctx.SectionList && ctx.SectionList->Current) kinds_ = *ctx.SectionList->Current;
    }

    // The order of the groups is their priority, because each group takes free records and leaves
    // the rest to the next. A group that returns false was stopped, and nothing after it runs.
    void Run() {
        ctx_.PSCommon->PackageCounter = 1;
        if (!firstClass_ && kinds_.PostalRouteSection && !RouteTrays()) return;
        if (kinds_.AutoSection && !AutomationTrays()) return;
        // Automation records that found no tray lose their flag here. The machinable and package
        // steps ask for !AutomationFlag, so without this pass they would turn these leftovers
        // away.
        ForEachRecord(ctx_, Range(), [](Rec& r) {
            if (Free(r)) r.AutomationFlag = false;
        });
        if (kinds_.MachinableSection && !MachinableTrays()) return;
        if (kinds_.NonMachinableSection) {
            if (!PackageTrays()) return;
            // The package steps leave the table in container order. It is sorted back by list and
            // record, and the section start is looked up again, because the pallet step below
            // receives start_ as a table index.
            SortTable(ctx_, CompareListRecord);
            start_ = SectionStart(ctx_, list_);
        }
        // Pallets are made from finished trays, so this must follow all the tray groups.
        if (firstClass_ && flags_.MakePalletPlacards &&
            !MakeFirstClassPallets(ctx_, start_, list_, number_, TVxFirstClassPallets::AfterTrays))
            return;
        // This handles sections of none of the kinds trayed above. For First-Class Mail a
        // postal-route section counts as such too, since RouteTrays is skipped for it and its
        // records would otherwise stay untrayed.
        if ((firstClass_ || !kinds_.PostalRouteSection) && !kinds_.AutoSection && !kinds_.MachinableSection && !kinds_.NonMachinableSection &&
            Go())
            Step("Straight Zip Traying  AMSL", Free, CompareZip, 19, tmPackageTrays);
    }

private:
    // False when a stop was asked for.
    bool Go() const { return !rules_.StopRequested; }
    // The range is built anew on each call, so a step always works from the current start_.
    TVxSectionRange Range() const { return {start_, list_, false}; }

    void Step(const char* text, const Takes& takes, const TVxSortOrder& order, std::uint8_t level, int mode,
              bool mixedAdc = false) {
        RunTrayingStep(ctx_, Range(), text, takes, order, level, mode, number_, mixedAdc);
    }

    bool RouteTrays() {
        if (!Go()) return false;
        Step("Postal Route Traying  NASL",
             [](Rec& r) {
                 // The test also writes: a record it accepts is set to package level 3 while it is
                 // being gathered, before the trays are made.
                 if (!Free(r) || !HasRoute(r)) return false;
                 r.PackageLevel = 3;
                 return true;
             },
             CompareListZipRoute, 20, tmPostalRoute);
        if (!Go()) return false;
        // Same test as the step before, but records already in a level 20 tray are no longer free.
        // What is left here can go on to the 3-digit step.
        Step("5 Digit Postal Route Traying  NASL", [](Rec& r) { return Free(r) && HasRoute(r); }, CompareListZipRouteLevel, 6,
             tmPostalRoute);
        if (flags_.ThreeDigitPostalRouteTrays) {
            if (!Go()) return false;
            Step("3 Digit Postal Route Traying  NASL", [](Rec& r) { return Free(r) && HasRoute(r); }, CompareListZip3Zip, 8,
                 tmPostalRoute);
            // Renumbering waits until the 3-digit trays exist, because it orders levels 6 and 8
            // together.
            ResequenceRouteTrays(ctx_, Range());
        }
        if (flags_.DropUntrayedRoutes) DropUntrayedRoutes();
        return true;
    }

    // Every free record of the whole table (later sections too) that kept its route loses it.
    void DropUntrayedRoutes() {
        for (auto& r : ctx_.SortTable->Records) {
            if (IsEndMarker(*r) || !Free(*r) || !HasRoute(*r)) continue;
            r->CarrierRoute = "    ";
            // With package number and level back at 0, the record counts as unpackaged. Level 0
            // also lies below the level limits in the automation steps, so the record can still be
            // taken there if it carries the automation flag.
            r->PackageNumber = r->OriginalPackageNumber = 0;
            r->PackageLevel = 0;
            r->RateLevel = "";
        }
    }

    bool AutomationTrays() {
        if (!Go()) return false;
        // Records with a scheme number are held back for the scheme step that follows.
        Step("5 Digit Traying  AMSL", [](Rec& r) { return Free(r) && r.AutomationFlag && r.FiveDigitSchemeNumber == 0; },
             CompareListZipOrScheme, 11, tmAutomation);
        if (!Go()) return false;
        // A package of level 7 goes into a scheme tray for Marketing Mail. In First-Class Mail it
        // is passed over (7 is not below 7) and is taken by the AADC step, whose limit is 11.
        const std::uint8_t schemeBelow = firstClass_ ? 7 : 9;
        Step("5 Digit Scheme Traying  AMSL",
             [schemeBelow](Rec& r) {
                 return Free(r) && r.AutomationFlag && r.FiveDigitSchemeNumber != 0 && r.PackageLevel < schemeBelow;
             },
             CompareListSchemeDest, 10, tmAutomation);
        if (!Go()) return false;
        Step("AADC Traying  AMSL", [](Rec& r) { return Free(r) && r.AutomationFlag && r.PackageLevel < 11; },
             CompareListAdcEntry, 15, tmAutomation);
        if (!Go()) return false;
        // The last argument asks for PrepareMixedAdcTrays, which sets the package levels of the
        // gathered records anew. Foreign records are kept out of that by the Domestic test.
        Step("MAAD Traying  AMSL", [](Rec& r) { return Free(r) && r.AutomationFlag && Domestic(r); }, CompareListAdcBundles,
             17, tmAutomation, true);
        return true;
    }

    bool MachinableTrays() {
        if (!firstClass_) {
            if (!Go()) return false;
            // Records outside the home SCF are passed over here and wait for the ADC step.
            Step("3 Digit Traying  NASL", [](Rec& r) { return Free(r) && !r.AutomationFlag && r.HomeScfFlag; },
                 CompareListZip3OrDest3, 12, tmMachinable);
        }
        if (!Go()) return false;
        Step("ADC Traying  NASL", [](Rec& r) { return Free(r) && !r.AutomationFlag; }, CompareListAdcEntry, 15, tmMachinable);
        if (!Go()) return false;
        Step("Mixed ADC Traying  NASL", [](Rec& r) { return Free(r) && Domestic(r) && !r.AutomationFlag; },
             CompareListAdcBundles, 17, tmMachinable, true);
        if (!Go()) return false;
        // This step goes by package level 12, not by the ZIP. The mixed ADC step before it writes
        // levels 9 and 11 and takes domestic records, so it does not disturb the foreign ones.
        Step("Foreign Traying  NASL", [](Rec& r) { return Free(r) && r.PackageLevel == 12 && !r.AutomationFlag; },
             CompareListZip, 18, tmMachinable);
        return true;
    }

    // The package tray makers cut the trays first; the table is then put back in list and container order.
    void AfterTrayMaker(void (*maker)(TVxPresortContext&), bool reorder) {
        // A null maker skips the cutting of trays, but the sort and the new section start still
        // follow. The start must be looked up after the sort, since sorting can move the section.
        if (maker) maker(ctx_);
        if (reorder) SortTable(ctx_, CompareListContainerPackage);
        start_ = SectionStart(ctx_, list_);
    }

    // Each round lets a package tray maker work first and then trays what is still free at that
    // level. The rounds go from narrow to wide destinations, so a record gets the narrowest tray
    // it can fill.
    bool PackageTrays() {
        if (!Go()) return false;
        AfterTrayMaker(Make5DigitTrays, false);
        Step("5 Digit Traying  AMSL", [](Rec& r) { return Free(r) && r.PackageLevel == 6 && !r.AutomationFlag; },
             CompareListZipOrScheme, 11, tmPackageTrays);
        if (!Go()) return false;
        AfterTrayMaker(Make3DigitTrays, true);
        // Records without a package number are passed over here and in the AADC step; the last
        // step takes them if their level is below 12.
        Step("3 Digit Traying  AMSL",
             [](Rec& r) { return Free(r) && r.PackageLevel < 9 && r.PackageNumber != 0 && !r.AutomationFlag; },
             CompareListZip3OrDest3, 12, tmPackageTrays);
        if (!Go()) return false;
        // From price version 37 on no AADC tray maker runs, yet the AADC step below still does.
        AfterTrayMaker(rules_.PriceVersion < 37 ? MakeAadcTrays : nullptr, true);
        Step("AADC Traying  AMSL",
             [](Rec& r) { return Free(r) && !r.AutomationFlag && r.PackageNumber != 0 && r.PackageLevel < 11; },
             CompareListAdcEntry, 15, tmPackageTrays);
        if (!Go()) return false;
        AfterTrayMaker(MakeMixedAadcTrays, true);
        // CompareListEntryBundles is used with AltSortMode off, as in PrepareMixedAdcTrays, so the
        // mode is set before the step sorts.
        ctx_.SortTable->AltSortMode = false;
        Step("MAAD Traying  AMSL", [](Rec& r) { return Free(r) && !r.AutomationFlag && r.PackageLevel < 12; },
             CompareListEntryBundles, 17, tmPackageTrays);
        return true;
    }

    TVxPresortContext& ctx_;
    TVxSortFlags& flags_;
    const TVxPostalSortRules& rules_;
    std::size_t start_;
    std::int32_t list_;
    std::int32_t& number_;
    bool firstClass_;
    TVxPostalSectionRecord kinds_;
};

}  // namespace

const TVxSortOrder CompareListContainerPackage{"CompareListContainerPackage", ListContainerPackage};

void PrepareMixedAdcTrays(TVxPresortContext& ctx) {
    auto& work = ctx.PSCommon->WorkList;
    const std::int32_t minimum = ctx.SortRules->PackageMinimum;
    ctx.SortTable->AltSortMode = false;
    SortRecords(ctx, work, CompareListEntryBundles);
    std::size_t k = 0;
    while (k < work.size() && !IsEndMarker(*work[k])) {
        std::size_t end = k;
        std::int64_t pieces = 0;
        // A run is made of neighbours with the same AdcNumber, so the count depends on the sort
        // above.
        while (end < work.size() && !IsEndMarker(*work[end]) && work[end]->AdcNumber == work[k]->AdcNumber)
            pieces += work[end++]->Pieces;
        // The run must exceed the minimum. With a minimum of 10, records of 4 and 6 pieces make 10
        // and get level 11, while 4 and 7 make 11 and get level 9.
        for (std::size_t j = k; j < end; ++j) work[j]->PackageLevel = pieces > minimum ? 9 : 11;
        k = end;
    }
    ctx.SortTable->AltSortMode = false;
}

// Two passes: the first writes a text line per record and derives the new numbers from the sorted
// lines, the second puts them into the records.
void ResequenceRouteTrays(TVxPresortContext& ctx, const TVxSectionRange& range) {
    ctx.PSCommon->Step("Resquence 5cr and 3cr  NASL");
    std::vector<std::string> lines;
    std::int32_t smallest = 0;
    ForEachRecord(ctx, range, [&](Rec& r) {
        if (r.ContainerLevel != 6 && r.ContainerLevel != 8) return;
        // The level leads the line, so 5-digit trays come before 3-digit ones. The old number
        // fills the last ten characters, where the loop below cuts it out again.
        lines.push_back(BlankFilled(r.ContainerLevel, 3) + " " + r.Zip.Str() + " " + BlankFilled(r.ContainerNumber, 10));
        if (lines.size() == 1 || r.ContainerNumber < smallest) smallest = r.ContainerNumber;
    });
    // Without this return, lines.front() would be read on an empty vector.
    if (lines.empty()) return;
    std::sort(lines.begin(), lines.end());
    std::map<std::string, std::int32_t> renumbered;  // old number text -> the first line's new number
    std::int32_t next = smallest;
    std::string previous = lines.front().substr(lines.front().size() - 10);
    for (const std::string& line : lines) {
        const std::string old = line.substr(line.size() - 10);
        // Old trays 12, 10 and 11 in line order start from the smallest, 10, and become 10, 11 and
        // 12.
        if (old != previous) ++next;
        previous = old;
        // A tray can have several lines; emplace keeps the number its first line got.
        renumbered.emplace(old, next);
    }
    ForEachRecord(ctx, range, [&](Rec& r) {
        // The lookup cannot miss, since the first pass recorded each record of levels 6 and 8 in
        // this same ten-character form.
        if (r.ContainerLevel == 6 || r.ContainerLevel == 8) r.ContainerNumber = renumbered.at(BlankFilled(r.ContainerNumber, 10));
    });
}

void RunTrayingStep(TVxPresortContext& ctx, const TVxSectionRange& range, const char* text,
                    const std::function<bool(TVxPostalSortTableRec&)>& takes, const TVxSortOrder& order,
                    std::uint8_t level, int mode, std::int32_t& number, bool mixedAdc) {
    // When no record is taken the step ends here and the tray counter stays as it was.
    if (!GatherSection(ctx, range, takes)) return;
    RunGatheredStep(
        ctx, text, order, [&] { MakeLevelTrays(ctx, level, number, mode); },
        mixedAdc ? std::function<void()>([&] { PrepareMixedAdcTrays(ctx); }) : std::function<void()>());
}

void MakeAutomationTrays(TVxPresortContext& ctx, std::size_t startIndex, std::int32_t listNumber, std::int32_t& number) {
    LetterTrayMaker(ctx, startIndex, listNumber, number, false).Run();
}

void MakeFirstClassTrays(TVxPresortContext& ctx, std::size_t startIndex, std::int32_t listNumber, std::int32_t& number) {
    LetterTrayMaker(ctx, startIndex, listNumber, number, true).Run();
}
