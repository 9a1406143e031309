// Package tray makers.
#include "presort/containers/VxTrayMakers.h"

#include <string>

#include "presort/bundles/VxPackageSortOrders.h"
#include "presort/bundles/VxRecordSplits.h"
#include "presort/bundles/VxSortOrder.h"
#include "presort/core/VxPSCommon.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"

namespace {

using Rec = TVxPostalSortTableRec;

// Sorts the table for one destination level, finds each run of records with the same list,
// destination and automation flag, cuts it at multiples of the tray size and numbers the resulting
// trays. The three destination levels share one class and differ only in the values held here,
// while mixed trays have their own simpler loop. Both number from the common PackageCounter, so
// numbers continue from one maker to the next.
struct TrayLevel {
    const TVxSortOrder& Order;
    std::string (*Destination)(const Rec& r);
    std::uint8_t Level;
    bool AutomationBreaks;  // a change of AutomationFlag ends a continued group
};

// Works for one run at one level. It reads the minimum when constructed and keeps references to
// the table, the flags and the level, so these must outlive it and the rules must be set
// beforehand.
class PackageTrayMaker {
public:
    PackageTrayMaker(TVxPresortContext& ctx, const TrayLevel& level)
        : ctx_(ctx), table_(ctx.SortTable->Records), flags_(*ctx.OptionsList->CurrentSortFlags()),
          minimum_(ctx.SortRules->PackageMinimum), level_(level) {}

    void Run() {
        SortTable(ctx_, level_.Order);
        std::size_t i = 0;
        while (i < table_.size() && !IsEndMarker(*table_[i])) {
            std::size_t end = GroupEnd(i);
            // Cutting adds records and moves `end` along with them, so it must come before the
            // trays are made and before `i` advances.
            Cut(i, end);
            MakeTrays(i, end);
            i = end;
        }
    }

private:
    bool SameGroup(const Rec& a, const Rec& b) const {
        return a.ListNumber == b.ListNumber && level_.Destination(a) == level_.Destination(b) &&
               a.AutomationFlag == b.AutomationFlag;
    }
    bool Continues(const Rec& a, const Rec& b) const {
        return a.ListNumber == b.ListNumber && level_.Destination(a) == level_.Destination(b) &&
               (a.AutomationFlag == b.AutomationFlag || !level_.AutomationBreaks);
    }

    std::size_t GroupEnd(std::size_t first) const {
        std::size_t k = first + 1;
        while (k < table_.size() && !IsEndMarker(*table_[k]) && SameGroup(*table_[first], *table_[k])) ++k;
        return k;
    }

    // Every multiple of the tray size falls on a record boundary.
    void Cut(std::size_t first, std::size_t& end) {
        const std::int64_t c = flags_.MaxPiecesPerPackage;
        // Without a tray size nothing is cut.
        if (c <= 0) return;
        std::int64_t s = 0;
        for (std::size_t k = first; k < end; ++k) {
            s += table_[k]->Pieces;
            while (s > c) {
                Rec& r = *table_[k];
                // The part of this record that still fits. With a size of 100 and records of 60
                // and 70, the sum 130 is 30 over, so 40 stay and 30 go on. A share of 0 means the
                // tray was already exactly full, and the record starts the next one whole.
                const std::int64_t share = r.Pieces - (s - c);
                if (share > 0) {
                    SplitRecordAtCount(table_, r, static_cast<std::int32_t>(share), k + 1);
                    ++end;
                    ++k;  // the rest is the record to go on with
                }
                // Counting restarts with the rest, which may itself exceed the size: 250 pieces at
                // 100 become 100, 100 and 50.
                s = table_[k]->Pieces;
            }
        }
    }

    void MakeTrays(std::size_t first, std::size_t end) {
        const std::int64_t c = flags_.MaxPiecesPerPackage;
        std::size_t k = first;
        while (k < end) {
            std::size_t trayEnd = k + 1;
            // The first record is taken whatever its size; further ones join only while the sum
            // stays within the tray size.
            std::int64_t pieces = table_[k]->Pieces;
            while (trayEnd < end && pieces + table_[trayEnd]->Pieces <= c) pieces += table_[trayEnd++]->Pieces;
            // The minimum must be exceeded, not just met, unless the tray continues a numbered
            // one: with a size of 150 and a minimum of 9, a group of 155 gives trays of 150 and 5,
            // and the 5 are numbered too.
            const bool numbered = (pieces > minimum_ || continuing_) && !table_[k]->AutomationFlag;
            if (numbered) {
                const std::int32_t number = ++ctx_.PSCommon->PackageCounter;
                for (std::size_t j = k; j < trayEnd; ++j) {
                    table_[j]->PackageNumber = table_[j]->OriginalPackageNumber = number;
                    table_[j]->PackageLevel = level_.Level;
                }
            }
            // Looks at the record after this tray, so a change of list or destination ends the
            // exemption from the minimum.
            continuing_ = numbered && trayEnd < table_.size() && !IsEndMarker(*table_[trayEnd]) &&
                          Continues(*table_[k], *table_[trayEnd]);
            k = trayEnd;
        }
    }

    TVxPresortContext& ctx_;
    TVxRecordList& table_;
    const TVxSortFlags& flags_;
    std::int32_t minimum_;
    const TrayLevel& level_;
    // Kept between groups, as the record after a tray can belong to the next group.
    bool continuing_ = false;
};

std::string FiveDigitOf(const Rec& r) { return r.Zip.Str(); }
std::string ThreeDigitOf(const Rec& r) { return std::string(vxrt::Copy(r.Zip.View(), 1, 3)); }
std::string AdcOf(const Rec& r) { return std::to_string(r.AdcNumber); }

}  // namespace

void Make5DigitTrays(TVxPresortContext& ctx) {
    static const TrayLevel level{CompareFiveDigit, FiveDigitOf, 6, true};
    PackageTrayMaker(ctx, level).Run();
}

void Make3DigitTrays(TVxPresortContext& ctx) {
    // Built on each call because the flag depends on the current sorting flags; a static would
    // keep the value of the first call.
    const TrayLevel level{CompareThreeDigit, ThreeDigitOf, 8, !ctx.OptionsList->CurrentSortFlags()->UseDmm950};
    PackageTrayMaker(ctx, level).Run();
}

void MakeAadcTrays(TVxPresortContext& ctx) {
    const TrayLevel level{CompareAdc, AdcOf, 9, !ctx.OptionsList->CurrentSortFlags()->UseDmm950};
    PackageTrayMaker(ctx, level).Run();
}

// Fills trays in table order with neither a minimum nor splitting, so a tray may stay short: with
// a size of 150, records of 100 and 60 make two trays. Automation records are grouped and passed
// over without using up a number.
void MakeMixedAadcTrays(TVxPresortContext& ctx) {
    SortTable(ctx, CompareMixedAdc);
    auto& table = ctx.SortTable->Records;
    const std::int64_t c = ctx.OptionsList->CurrentSortFlags()->MaxPiecesPerPackage;
    std::size_t k = 0;
    while (k < table.size() && !IsEndMarker(*table[k])) {
        const Rec& first = *table[k];
        std::size_t end = k + 1;
        std::int64_t pieces = first.Pieces;
        while (end < table.size() && !IsEndMarker(*table[end]) && table[end]->ListNumber == first.ListNumber &&
               table[end]->AutomationFlag == first.AutomationFlag && pieces + table[end]->Pieces <= c)
            pieces += table[end++]->Pieces;
        if (!first.AutomationFlag) {
            const std::int32_t number = ++ctx.PSCommon->PackageCounter;
            for (std::size_t j = k; j < end; ++j) {
                table[j]->PackageLevel = 11;
                table[j]->PackageNumber = table[j]->OriginalPackageNumber = number;
            }
        }
        k = end;
    }
}
