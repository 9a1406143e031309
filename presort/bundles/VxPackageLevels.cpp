// One package level: qualifying runs of one destination, then numbering
// them into packages of at most the list's package maximum.
#include "presort/bundles/VxPackages.h"
#include "presort/bundles/VxRecordSplits.h"
#include "presort/core/VxPSCommon.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"
#include "presort/core/VxPostalTables.h"

using Rec = TVxPostalSortTableRec;

// Starts from the list's piece maximum, limited by the tub size when tubs are in use. An entry
// record that does not use default values can replace that result, which is why its own tray count
// is applied afterwards as a fresh limit.
std::int64_t TVxPackageMaker::PackageMaximum(const Rec& q) const {
    const TVxSortFlags& f = *ctx_.OptionsList->CurrentSortFlags();
    const bool tubs = f.TubsForAllLevels || f.TubsOption;
    std::int64_t max = f.MaxPiecesPerPackage;
    if (f.MaxPiecesPerTub < max && tubs) max = f.MaxPiecesPerTub;
    if (q.EntryRecordNumber == 0) return max;
    const TVxEPOSWeights* e = ctx_.OptionsList->FindApoeRecord(q.EntryRecordNumber);
    if (!e || e->UseDefaultValues) return max;
    // An entry record without a piece weight gives no bundle size by weight.
    if (e->AutoBundleCount) {
        // A piece weight of 0.25 gives 20 / 0.25 = 80 pieces; with tubs on and a tray count of 60,
        // the result is then 60.
        if (e->PieceWeight > 0) max = vxrt::Round(vxrt::Quotient(20.0L, e->PieceWeight));
    } else if (e->BundleCount != 0) {
        max = e->BundleCount;
    }
    if (e->TrayCount > 0 && e->TrayCount < max && tubs) max = e->TrayCount;
    return max;
}

namespace {

// SortKey holds the destination text that the level's sort order stored, so equal keys mean one
// destination at that level. Under UseDmm950, automation and other pieces share a run.
bool SameRun(const Rec& a, const Rec& b, bool ignoreAutomation) {
    return a.SortKey.View() == b.SortKey.View() && a.ListNumber == b.ListNumber &&
           (ignoreAutomation || a.AutomationFlag == b.AutomationFlag);
}

}  // namespace

// Expects the table sorted by the level's order, with equal destinations adjacent and the open
// records before the end marker. The first phase only marks qualifying runs with the level; the
// second gives numbers to the marked records and passes over those still at level 0, which remain
// open for a later level.
void TVxPackageMaker::MakeLevelPackages(int level) {
    const TVxPostalSortRules& rules = *ctx_.SortRules;
    const TVxSortFlags& f = *ctx_.OptionsList->CurrentSortFlags();
    const TVxPostalSortOptionsList& options = *ctx_.OptionsList;
    const TVxPostalTables& tables = *ctx_.PostalTables;
    TVxPostalSortTable& sortTable = *ctx_.SortTable;
    TVxRecordList& table = sortTable.Records;
    const bool ignoreAutomation = f.UseDmm950;
    std::int64_t min = rules.PackageMinimum;
    // The test below is t > min, so one is subtracted to make the list's minimum inclusive: with
    // MinPackagePieces 10, min is 9 and a run of 10 qualifies.
    if ((rules.MailClass == 0 || rules.MailClass == 2) && rules.Shape == 0 && (level == 5 || level == 6))
        min = f.MinPackagePieces - 1;
    // At these levels a single piece is enough.
    if (level == 10 || level == 11) min = 0;

    // Phase 1: which runs of one destination qualify.
    std::size_t i = 0;
    while (i < table.size() && !IsEndMarker(*table[i])) {
        std::size_t end = i;
        std::int64_t t = 0;
        while (end < table.size() && !IsEndMarker(*table[end]) && SameRun(*table[i], *table[end], ignoreAutomation)) {
            const Rec& r = *table[end];
            // A firm record counts here with its Pieces alone, except at levels 10 and 11.
            t += r.FirmFlag && level != 10 && level != 11 ? r.Pieces : static_cast<std::int64_t>(r.Pieces) + r.OutCountyPieces;
            ++end;
        }
        const Rec& first = *table[i];
        // The run is judged by its first record; at level 8 `key` is the three-digit prefix, while
        // `zip` is just the first ZIP of the run.
        const std::string zip = first.Zip.Str(), prefix(vxrt::Copy(zip, 1, 3)), key = first.SortKey.Str();
        // Takes the table test as a member pointer and accepts an entry under either class letter.
        auto special = [&](bool (TVxPostalTables::*test)(std::string_view, std::string_view) const) {
            return (tables.*test)(zip, "P") || (tables.*test)(zip, "S");
        };
        const bool fiveException = options.IsInExceptionTable("D" + zip, " ") || options.IsEntryOffice(zip, false) ||
                                   options.IsScfZip(zip) || special(&TVxPostalTables::IsSpecial5Digit);
        const bool threeTable = options.IsInExceptionTable("3" + prefix, " ");
        bool qualifies = t > min;
        // A run below the minimum can still qualify through the exception, comingle or
        // special-destination tables, depending on the level.
        if (!qualifies) {
            if (level == 6)
                qualifies = fiveException || options.IsComingleZip(zip, true) ||
                            (first.ListNumber < 10000 && sortTable.ListFlagged(first.ListNumber));
            else if (level == 8)
                qualifies = options.IsComingleZip(key, false) || threeTable ||
                            (rules.MailClass == 1 && first.HomeScfFlag && t > f.SmallPackageSize) ||
                            special(&TVxPostalTables::IsSpecial3Digit);
            else if (level == 9)
                qualifies = special(&TVxPostalTables::IsSpecialAdc);
        }
        if (qualifies) {
            // Stays 0 outside mail class 1, and level 7 then writes that 0 into OmxNumber.
            std::int32_t omx = 0;
            if (level == 7 && rules.MailClass == 1)
                omx = vxrt::StrToIntSafe(tables.GetOmxIndex(
                    first.EntryZip.View(), vxrt::Trim(tables.GetDestinationPart2(first.ThreeDigitSchemeNumber)) + "00"));
            for (std::size_t k = i; k < end; ++k) {
                Rec& r = *table[k];
                r.PackageLevel = static_cast<std::uint8_t>(level);
                if (level == 6 || level == 8) {
                    const bool e = level == 6 ? t < min && fiveException
                                              : (t <= min && threeTable) || special(&TVxPostalTables::IsSpecial3Digit);
                    const bool c = level == 6 ? options.IsComingleZip(zip, true) : options.IsComingleZip(key, false);
                    // Comingling wins, so a record does not get both flags here.
                    r.ExceptionFlag = e && !c;
                    r.ComingleFlag = c;
                    // The rate is judged by the rules' PackageMinimum and not by `min`. With a
                    // PackageMinimum of 14 and a list minimum of 10, a run of 12 qualifies at
                    // level 6 but is marked basic rate.
                    if (r.ExceptionFlag || rules.PackageMinimum >= t) r.BasicRateFlag = true;
                } else if (level == 9) {
                    r.ExceptionFlag = special(&TVxPostalTables::IsSpecialAdc) && rules.PackageMinimum >= t;
                    if (r.ExceptionFlag || rules.PackageMinimum >= t) r.BasicRateFlag = true;
                } else if (level == 7) {
                    r.OmxNumber = omx;
                }
            }
        }
        i = end;
    }

    // Phase 2: package numbers, cut at the list's maximum. Splits go into a
    // rebuilt table so that the walk stays linear.
    std::int32_t& counter = ctx_.PSCommon->PackageCounter;
    TVxRecordList out;
    out.reserve(table.size());
    bool haveMax = false;
    std::int32_t maxList = 0;
    std::int64_t max = 0;
    i = 0;
    while (i < table.size() && !IsEndMarker(*table[i])) {
        if (table[i]->PackageLevel == 0) {
            out.push_back(std::move(table[i++]));
            continue;
        }
        // A copy, because the inner loop moves the record out of the table while still comparing
        // against it.
        const Rec d = *table[i];
        // The maximum is worked out once per stretch of one list, from the first packaged record
        // of that stretch and its entry record.
        if (!haveMax || d.ListNumber != maxList) {
            haveMax = true;
            maxList = d.ListNumber;
            max = PackageMaximum(d);
        }
        // A new destination, automation state or firm starts a new package, even if the last one
        // has room.
        ++counter;
        std::int64_t p = 0;
        while (i < table.size() && !IsEndMarker(*table[i]) && SameRun(d, *table[i], ignoreAutomation) &&
               table[i]->FirmFlag == d.FirmFlag && table[i]->FirmNumber == d.FirmNumber) {
            std::unique_ptr<Rec> r = std::move(table[i++]);
            std::int64_t n = PieceCount(*r);
            p += n;
            if (p > max) {
                // True when part of the record still fits into the open package. With max 50, 30
                // pieces counted and a record of 130, p is 160 and the excess 110: the record is
                // cut to 20, 50, 50 and 10, and the first 20 fill the open package.
                if (n > p - max) {
                    std::int32_t splits = 0;
                    bool splitCopy = false;
                    while (p > max) {
                        // A split copy cut again is judged by the pieces it keeps.
                        if (splitCopy) r->ShortPackageOk = rules.PackageMinimum >= n - (p - max);
                        splitCopy = true;
                        const std::int64_t x = p - max;
                        std::unique_ptr<Rec> added = MakeSplitAtAddress(ctx_, *r, static_cast<std::int32_t>(n - x),
                                                                        static_cast<std::int32_t>(x), false, x <= max);
                        r->PackageNumber = r->OriginalPackageNumber = counter;
                        out.push_back(std::move(r));
                        // The remainder becomes the current record, so the loop can cut it again;
                        // its last part is numbered after the loop.
                        r = std::move(added);
                        if (r->FirmFlag) r->FirmNumber += ++splits;
                        // The remainder is alone in the new package, so the running total restarts
                        // with its pieces.
                        p = n = x;
                        r->ShortPackageOk = rules.PackageMinimum >= p;
                        ++counter;
                    }
                } else {
                    // The record opens the next package.
                    ++counter;
                    p = n;
                }
            }
            // In mail class 1 each firm record gets a number of its own. The counter was already
            // raised when the package opened, so the numbers can have gaps.
            if (rules.MailClass == 1 && r->FirmFlag) ++counter;
            r->PackageNumber = r->OriginalPackageNumber = counter;
            out.push_back(std::move(r));
        }
    }
    // Moves over the end marker and the records behind it, which took no part in this level.
    for (; i < table.size(); ++i) out.push_back(std::move(table[i]));
    table = std::move(out);
}
