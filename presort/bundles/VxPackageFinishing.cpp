// Package finishing: foreign packages, the package ids brought together and
// numbered, renumbering after the scheme levels, and the merge of small
// packages into the package before them.
#include <algorithm>

#include "presort/bundles/VxPackageSortOrders.h"
#include "presort/bundles/VxPackages.h"
#include "presort/bundles/VxRecordSplits.h"
#include "presort/core/VxPSCommon.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortTable.h"

using Rec = TVxPostalSortTableRec;

// Packs neighbouring records of the same list and ZIP into packages of level 12 without splitting
// a record. With a maximum of 50, records of 20, 25 and 10 pieces become packages of 45 and 10.
void TVxPackageMaker::MakeForeignPackages() {
    SortTable(ctx_, CompareForeign);
    const std::int64_t max = ctx_.OptionsList->CurrentSortFlags()->MaxPiecesPerPackage;
    TVxRecordList& table = ctx_.SortTable->Records;
    std::int32_t& counter = ctx_.PSCommon->PackageCounter;
    std::size_t i = 0;
    // The foreign order puts the records that take part before the end marker.
    while (i < table.size() && !IsEndMarker(*table[i]) && table[i]->Zip > "99999" && table[i]->PackageNumber == 0) {
        // The first record is taken without a test against the maximum, so a record larger than
        // that forms a package of its own and the walk always advances.
        std::size_t end = i + 1;
        std::int64_t pieces = static_cast<std::int64_t>(table[i]->Pieces) + table[i]->OutCountyPieces;
        while (end < table.size() && !IsEndMarker(*table[end]) && table[end]->ListNumber == table[i]->ListNumber &&
               table[end]->Zip.View() == table[i]->Zip.View() &&
               pieces + table[end]->Pieces + table[end]->OutCountyPieces <= max) {
            pieces += static_cast<std::int64_t>(table[end]->Pieces) + table[end]->OutCountyPieces;
            ++end;
        }
        // The shared counter holds the last number given, so it is raised before use and the
        // numbers continue after those of other steps.
        ++counter;
        for (std::size_t k = i; k < end; ++k) {
            table[k]->PackageLevel = 12;
            table[k]->PackageNumber = table[k]->OriginalPackageNumber = counter;
        }
        i = end;
    }
}

// Brings records with equal package numbers together within a list. AssignLowestPackageRecNumber
// needs this, since it recognizes a package only by a change of number between neighbours.
void TVxPackageMaker::CollectPackages() { SortTable(ctx_, CompareCollect); }

// Replaces the package numbers with consecutive ones from 1 and notes in PackageOrderNumber the
// record number that opened each package. Old numbers 7, 7, 12, 12 become 1, 1, 2, 2. The loop
// leaves out the last entry of the table, the place the collect order gives the end marker.
void TVxPackageMaker::AssignLowestPackageRecNumber() {
    TVxRecordList& table = ctx_.SortTable->Records;
    std::int32_t counter = 0, firstRecord = 0, previous = 0;
    for (std::size_t i = 0; i + 1 < table.size(); ++i) {
        Rec& r = *table[i];
        const std::int32_t old = r.PackageNumber;
        // A firm record with out-county pieces opens a new number even when its old number equals
        // the one before.
        if (old != previous || (r.FirmFlag && r.OutCountyPieces != 0)) {
            ++counter;
            firstRecord = r.RecordNumber;
        }
        // The old number is kept for the comparison; the new one in the record would no longer
        // match the next record's.
        previous = old;
        r.PackageNumber = r.OriginalPackageNumber = counter;
        r.PackageOrderNumber = firstRecord;
    }
}

// Numbers the packages again in destination order from startValue + 1. Started with 10, old
// numbers 3, 3, 8 become 11, 11, 12 and the counter ends at 13, one past the last number used.
// Records the order puts behind the end marker keep their numbers.
void TVxPackageMaker::Renumber(std::int32_t startValue) {
    SortTable(ctx_, CompareRenumber);
    TVxRecordList& table = ctx_.SortTable->Records;
    // The end marker in front means that no record takes part; the counter then stays as it is.
    if (table.empty() || IsEndMarker(*table.front())) return;
    std::int32_t& counter = ctx_.PSCommon->PackageCounter;
    counter = startValue + 1;
    for (std::size_t i = 0; i < table.size() && !IsEndMarker(*table[i]); ++i) {
        const std::int32_t old = table[i]->PackageNumber;
        table[i]->PackageNumber = table[i]->OriginalPackageNumber = counter;
        const bool last = i + 1 >= table.size() || IsEndMarker(*table[i + 1]);
        if (!last && table[i + 1]->PackageNumber != old) ++counter;
    }
    ++counter;
}

// Compares the field that defines a destination at the given level: at level 8, ZIPs 12345 and
// 12399 agree by their first three digits. Levels without a case, such as 12 for foreign packages,
// give false and so are not merged.
bool TVxPackageMaker::SameDestination(const Rec& a, const Rec& b, int level) const {
    switch (level) {
        case 1:
        case 2:
        case 3: return a.Zip.View() == b.Zip.View() && a.CarrierRoute.View() == b.CarrierRoute.View();
        case 4: return a.FssSchemeNumber == b.FssSchemeNumber;
        case 5: return a.FiveDigitSchemeNumber == b.FiveDigitSchemeNumber;
        case 6: return a.Zip.View() == b.Zip.View();
        case 7: return a.ThreeDigitSchemeNumber == b.ThreeDigitSchemeNumber;
        case 8: return vxrt::Copy(a.Zip.View(), 1, 3) == vxrt::Copy(b.Zip.View(), 1, 3);
        case 9: return a.AdcNumber == b.AdcNumber;
        case 10: return a.OmxNumber == b.OmxNumber;
        case 11: return a.ListEntryZip.View() == b.ListEntryZip.View();
        default: return false;
    }
}

// Moves the table package by package into `out`, so records of one package must already be
// adjacent. A small package joins its predecessor only at the same level and destination, and not
// if it is a firm, exception or empty package.
void TVxPackageMaker::MergeSmallPackages() {
    const TVxSortFlags& f = *ctx_.OptionsList->CurrentSortFlags();
    TVxRecordList& table = ctx_.SortTable->Records;
    TVxRecordList out;
    out.reserve(table.size());
    std::size_t before = 0;  // where the package before the current one starts in `out`
    std::size_t i = 0;
    while (i < table.size() && !IsEndMarker(*table[i])) {
        std::size_t end = i;
        std::int64_t pieces = 0;
        while (end < table.size() && !IsEndMarker(*table[end]) && table[end]->PackageNumber == table[i]->PackageNumber)
            pieces += PieceCount(*table[end++]);
        const Rec& first = *table[i];
        const Rec& lastOfK = *table[end - 1];
        bool merge = false;
        if (!out.empty() && pieces > 0 && pieces < f.SmallPackageSize && !first.FirmFlag) {
            const Rec& previous = *out.back();
            merge = previous.PackageLevel == lastOfK.PackageLevel &&
                    SameDestination(first, previous, lastOfK.PackageLevel) && !first.ExceptionFlag;
        }
        if (!merge) {
            before = out.size();
            for (std::size_t k = i; k < end; ++k) out.push_back(std::move(table[k]));
            i = end;
            continue;
        }
        // Both numbers are copied before `out` is cut back and its last record changes.
        const std::int32_t previousNumber = out.back()->PackageNumber, ownNumber = first.PackageNumber;
        if (!f.BalanceMergedPackages) {
            for (std::size_t k = i; k < end; ++k) {
                table[k]->PackageNumber = previousNumber;
                out.push_back(std::move(table[k]));
            }
            i = end;
            continue;
        }
        // Balance: the first half (rounded up) of both packages keeps the
        // earlier number, the rest takes the small package's.
        TVxRecordList both;
        // The earlier package is taken back out of `out`, so that both can be dealt out again as
        // one sequence.
        for (std::size_t k = before; k < out.size(); ++k) both.push_back(std::move(out[k]));
        out.resize(before);
        std::int64_t total = pieces;
        for (const auto& r : both) total += PieceCount(*r);
        for (std::size_t k = i; k < end; ++k) both.push_back(std::move(table[k]));
        // An earlier package of one 40-piece record and a small one of 5 give total 45 and half
        // 23. The 40 are split into 23 and 17; the 17 and the 5 then form the second package of
        // 22.
        const std::int64_t half = (total + 1) / 2;
        std::int64_t counted = 0;
        std::size_t ownStart = out.size() + both.size();
        for (auto& r : both) {
            if (counted >= half) {
                ownStart = std::min(ownStart, out.size());
                r->PackageNumber = ownNumber;
                out.push_back(std::move(r));
                continue;
            }
            const std::int64_t n = PieceCount(*r);
            r->PackageNumber = previousNumber;
            if (counted + n > half) {
                const std::int64_t keep = half - counted;
                // The split must come before the move, since it works on the record that `r` still
                // owns.
                std::unique_ptr<Rec> added =
                    MakeSplitAtAddress(ctx_, *r, static_cast<std::int32_t>(keep), static_cast<std::int32_t>(n - keep));
                added->PackageNumber = ownNumber;
                out.push_back(std::move(r));
                ownStart = out.size();
                out.push_back(std::move(added));
                counted = half;
                continue;
            }
            counted += n;
            out.push_back(std::move(r));
        }
        // The second half now counts as the package before, so a following small package is
        // balanced against it and not against both halves.
        before = std::min(ownStart, out.size());
        i = end;
    }
    // The end marker and everything behind it are carried over unchanged.
    for (; i < table.size(); ++i) out.push_back(std::move(table[i]));
    table = std::move(out);
}
