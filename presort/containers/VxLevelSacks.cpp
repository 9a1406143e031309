// Sacks and tubs of one level.
#include "presort/containers/VxLevelSacks.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "presort/bundles/VxDestinations.h"
#include "presort/bundles/VxRecordSplits.h"
#include "presort/bundles/VxSortOrder.h"
#include "presort/core/VxAddressList.h"
#include "presort/core/VxPSCommon.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"
#include "presort/core/VxPostalTables.h"

namespace {

// Packages in their order into sacks of at most `limit` (a package larger
// than the limit gets a sack of its own): each sack's total and package count.
void PackInOrder(const std::vector<std::int64_t>& packages, std::int64_t limit, std::vector<std::int64_t>& sacks,
                 std::vector<std::size_t>& counts) {
    // One open sack exists from the start, so back() is valid and both lists have an entry even
    // without packages. With a limit of 100, packages of 60, 30, 50 and 120 give sacks of 90, 50
    // and 120 with counts 2, 1 and 1.
    sacks.assign(1, 0);
    counts.assign(1, 0);
    for (std::int64_t package : packages) {
        if (counts.back() > 0 && sacks.back() + package > limit) {
            sacks.push_back(0);
            counts.push_back(0);
        }
        sacks.back() += package;
        ++counts.back();
    }
}

using Rec = TVxPostalSortTableRec;

// Piece runs go through MakeGroup, weight runs through MakeGroupByWeight; both share GroupEnd,
// Waived and Mark. The piece path uses MinPiecesPerSack in the shared sort flags as its working
// minimum, which is why flags_ is not const here. number_ is the caller's counter and is advanced
// in place.
class SackMaker {
public:
    SackMaker(TVxPresortContext& ctx, std::uint8_t level, std::int32_t& number, bool byWeight)
        : ctx_(ctx), work_(ctx.PSCommon->WorkList), flags_(*ctx.OptionsList->CurrentSortFlags()),
          rules_(*ctx.SortRules), level_(level), number_(number), weight_(byWeight) {}

    void Run() {
        if (work_.empty() || IsEndMarker(*work_[0])) return;
        // Weight runs leave before the piece minimum in the shared flags is touched.
        if (weight_) return RunByWeight();
        const bool tubLevel = (level_ >= 10 && level_ <= 17) || level_ == 22 || level_ == 23;
        defaultMax_ = flags_.TubsForAllLevels || (flags_.TubsOption && tubLevel) ? flags_.MaxPiecesPerTub : flags_.MaxPiecesPerSack;
        // First-Class derives its own minimum: 1 at levels 16 and 17, 90 with groups in tubs,
        // otherwise 0.7111 of the maximum, rounded up. A maximum of 500 gives 355.55 and so 356;
        // with the half-sack option, 250 gives 178. The value is written to the shared flags and
        // remains there after the run.
        if (rules_.MailClass == 0) {
            std::int32_t m = 1;
            if (level_ != 16 && level_ != 17)
                m = flags_.UseGroupsInTubs ? 90
                                           : static_cast<std::int32_t>(RoundUpToInteger(
                                                 0.7111 * static_cast<double>(flags_.HalfSackMinimum ? defaultMax_ / 2 : defaultMax_)));
            flags_.MinPiecesPerSack = m;
        }
        // MakeGroup lowers the flag to 1 for a waived group. This copy puts the level's minimum
        // back before the next group.
        const std::int32_t groupMinimum = flags_.MinPiecesPerSack;
        std::size_t i = 0;
        while (i < work_.size() && !IsEndMarker(*work_[i])) {
            // The returned index counts the records that splits added to the group, so the next
            // group must start from it.
            i = MakeGroup(i);
            flags_.MinPiecesPerSack = groupMinimum;
        }
    }

private:
    // FillTubs and MarkTubs must measure records with this same function, or the tub borders found
    // by one would not match the other.
    std::int64_t Fill(const Rec& r) const { return rules_.MailClass == 0 ? r.Pieces : PieceCount(r); }
    bool Periodicals() const { return rules_.MailClass == 1; }
    bool FirstClass() const { return rules_.MailClass == 0; }
    bool InException(const std::string& key, std::string_view second = " ") const {
        return ctx_.OptionsList->IsInExceptionTable(key, second);
    }

    // The end of the group that starts at `first`.
    std::size_t GroupEnd(std::size_t first) const {
        // The caller makes sure that `first` is not the end marker, so the group has at least one
        // record.
        const std::string key(vxrt::Copy(work_[first]->SortKey.View(), 1, 50));
        std::size_t k = first;
        while (k < work_.size() && !IsEndMarker(*work_[k]) && vxrt::Copy(work_[k]->SortKey.View(), 1, 50) == key) ++k;
        return k;
    }

    // Tells whether the group may ignore the minimum; both callers then use 1. Apart from
    // hasRoute, the answer rests on the first record, which stands for the whole group.
    bool Waived(const Rec& f, bool hasRoute) const {
        const TVxPostalSortOptionsList& options = *ctx_.OptionsList;
        const TVxPostalTables& tables = *ctx_.PostalTables;
        const std::string zip = f.Zip.Str();
        const std::string five = "D" + zip, three = "3" + std::string(vxrt::Copy(zip, 1, 3));
        const bool entryOfficeZip = !flags_.SkipTableEntryOffices && options.IsEntryOfficeZip(zip, f.ListEntryZip.View());
        const auto& addresses = ctx_.AddressList->Items;
        // The cast turns a negative index into a huge one, so a single comparison rejects both
        // ends before the list is read.
        const bool samplePiece = static_cast<std::size_t>(f.FirstAddressIndex) < addresses.size() &&
                                 addresses[f.FirstAddressIndex].PieceKind == 0;
        // A case that does not return true breaks out to the tests below the switch, which apply
        // to each level.
        switch (level_) {
            case 13: if (f.HomeScfFlag || InException("S" + tables.GetDestinationPart2(f.ScfNumber))) return true; break;
            case 12:
                // A home SCF group with SCF number 0 is waived for First-Class or in weight runs;
                // a comingled record or a 3-digit exception is enough in any run.
                if ((f.HomeScfFlag && f.ScfNumber == 0 && (FirstClass() || weight_)) || f.ComingleFlag || InException(three))
                    return true;
                break;
            case 11:
                if (f.ComingleFlag || options.IsEntryOffice(zip, false) || options.IsScfZip(zip) || InException(five)) return true;
                break;
            case 20:
                // The exception is looked up for the ZIP together with the first character of the
                // carrier route. An entry office waives the minimum in weight runs, but in piece
                // runs only if table entry offices are not skipped.
                if (InException(five, std::string(1, f.CarrierRoute.At(1))) ||
                    (options.IsEntryOffice(zip, false) && (weight_ || !flags_.SkipTableEntryOffices)))
                    return true;
                break;
            case 9: if (f.ComingleFlag || InException(three) || hasRoute) return true; break;
            // The 5-digit exception counts at level 6 in weight runs, and at level 7 in piece
            // runs.
            case 6: if (weight_ && InException(five)) return true; break;
            case 7:
                if ((!weight_ && InException(five)) || entryOfficeZip || !options.IsSackLabelAllowed(zip)) return true;
                break;
            case 15: if (InException("A" + tables.GetDestinationPart2(f.AdcNumber))) return true; break;
            case 16: if (InException("O" + tables.GetDestinationPart2(f.OmxNumber))) return true; break;
            case 17: {
                std::string name, zipLine;
                // The mixed ADC's ZIP line, filled in by this call, is the key for the exception
                // table.
                GetMixedAdcDestination(ctx_, f.EntryZip.View(), f.AutomationFlag, 0, name, zipLine);
                if (InException(zipLine)) return true;
                break;
            }
            default: break;
        }
        if (ctx_.SortTable->UseSpecialDestinations) return true;
        return !weight_ && samplePiece && ((level_ >= 1 && level_ <= 3) || level_ == 20);
    }

    // Container fields of one record of a sack or tub.
    void Mark(Rec& r, bool groupMark, bool tubMode) {
        r.ContainerLevel = level_;
        // With groups in tubs the package takes the level that goes with its container, whatever
        // level it had before.
        if (FirstClass() && flags_.UseGroupsInTubs) {
            switch (level_) {
                case 11: r.PackageLevel = 6; break;
                case 12: r.PackageLevel = 8; break;
                case 15: r.PackageLevel = 9; break;
                case 16: r.PackageLevel = 10; break;
                case 17: r.PackageLevel = 11; break;
                default: break;
            }
        }
        // Level 20 holds several kinds of records, so each gets its container level from its own
        // package: route packages keep 1 to 3, a firm becomes 11, the rest 10.
        if (level_ == 20) {
            if (r.PackageLevel >= 1 && r.PackageLevel <= 3) {
                r.ContainerLevel = r.PackageLevel;
            } else if (r.FirmFlag) {
                // Raised before the number is stored below, so a firm starts a new container.
                // Records after it share that number until the counter moves again.
                ++number_;
                r.ContainerLevel = 11;
            } else {
                r.ContainerLevel = 10;
            }
        }
        r.GroupFlag = groupMark;
        r.ContainerNumber = number_;
        // Type 4 marks a tub. In other cases the type stays as it was.
        if (!weight_ && (FirstClass() || tubMode)) r.ContainerType = 4;
        if (FirstClass() && flags_.UseGroupsInTubs) {
            std::string destination;
            if (level_ == 15) destination = std::string(vxrt::Copy(r.Zip.View(), 1, 3));
            else if (level_ == 17) destination = BlankFilled(r.AdcNumber, 8);
            else if (level_ == 10 || level_ == 11) destination = r.Zip.Str();
            // A new package number starts when the destination changes from that of the last
            // record compared, also across groups. At level 11, ZIPs 10001, 10001, 10002 share two
            // numbers. Levels without a destination here take the counter as it stands.
            if ((level_ == 15 || level_ == 17 || level_ == 10 || level_ == 11) && destination != previousDestination_) {
                ++ctx_.PSCommon->PackageCounter;
                previousDestination_ = destination;
            }
            r.PackageNumber = r.OriginalPackageNumber = ctx_.PSCommon->PackageCounter;
        }
    }

    // The flag is set but never taken back, so a record marked basic earlier stays basic.
    void RateMarks(std::size_t first, std::size_t end, std::int64_t pieces) {
        const TVxPostalSortOptionsList& options = *ctx_.OptionsList;
        for (std::size_t k = first; k < end; ++k) {
            Rec& r = *work_[k];
            if (rules_.PackageMinimum >= pieces && r.PackageLevel != 12 && !r.ComingleFlag) r.BasicRateFlag = true;
            if (Periodicals() && pieces < 24 && options.IsScfZip(r.Zip.View()) && !options.IsEntryOffice(r.Zip.View(), false) &&
                !r.AutomationFlag)
                r.BasicRateFlag = true;
            // Reads the working minimum from the flags, which is 1 for a waived group; Run must
            // therefore restore it after MakeGroup and not before.
            if (FirstClass() && pieces < flags_.MinPiecesPerSack) r.BasicRateFlag = true;
        }
    }

    // True if the group can be treated as one package: each record must have the package level
    // that belongs to the container level, and none may be a firm. One differing record is enough
    // to refuse.
    bool GroupMerge(std::size_t first, std::size_t end) const {
        if (!Periodicals() || !flags_.UseGroupsInTubs) return false;
        int wanted = 0;
        switch (level_) {
            case 10: wanted = 5; break;
            case 11: wanted = 6; break;
            case 12: wanted = 8; break;
            case 15: wanted = 9; break;
            case 22: wanted = 4; break;
            default: return false;
        }
        for (std::size_t k = first; k < end; ++k)
            if (work_[k]->PackageLevel != wanted || work_[k]->FirmFlag) return false;
        return true;
    }

    // Makes the group's containers; the index after the group.
    std::size_t MakeGroup(std::size_t first) {
        std::size_t end = GroupEnd(first);
        Rec& f = *work_[first];
        std::vector<std::int64_t> packages;
        std::int64_t copies = 0, pieces = 0;
        bool hasRoute = false, merge = false, mergeSet = false;
        for (std::size_t k = first; k < end; ++k) {
            const Rec& r = *work_[k];
            // With the tubs option, records of package levels 10 and 11 each count as a package of
            // their own, so they can be spread over sacks one by one.
            if (k == first || r.PackageNumber != work_[k - 1]->PackageNumber ||
                (flags_.TubsOption && (r.PackageLevel == 10 || r.PackageLevel == 11)))
                packages.push_back(0);
            packages.back() += PieceCount(r);
            copies += PieceCount(r);
            pieces += r.Pieces + r.OutCountyPieces;
            hasRoute |= r.PackageLevel < 4;
            const bool value = level_ == 5 && r.PackageLevel <= 3 ? ctx_.PostalTables->AnyFlagForValue(r.FiveDigitSchemeGroup)
                                                                  : r.AutomationCompatible;
            if (!mergeSet && value) merge = mergeSet = true;
        }
        const bool routeLevel = level_ < 8 || level_ == 20;
        // For entry or skip records at route levels the huge maximum amounts to no limit, so the
        // group is not divided for its size.
        std::int64_t workingMax = routeLevel && ctx_.SortTable->IsEntryOrSkipRecord(f) ? 2000000000 : defaultMax_;
        // Must precede the next line, which takes the minimum for the rest of this method.
        if (Waived(f, hasRoute)) flags_.MinPiecesPerSack = 1;
        const std::int64_t minimum = flags_.MinPiecesPerSack;

        const TVxPostalSortOptionsList& options = *ctx_.OptionsList;
        const std::string zip = f.Zip.Str();
        const bool fiveException = InException("D" + zip);
        const bool notEntryZip = flags_.SkipTableEntryOffices || !options.IsEntryOfficeZip(zip, f.ListEntryZip.View());
        const bool labelAllowed = options.IsSackLabelAllowed(zip);
        bool suppressed = false;
        if (flags_.UseDmm920Option && !merge && !fiveException)
            suppressed = level_ == 5 || (level_ == 7 && notEntryZip && labelAllowed);
        if (!flags_.UseDmm920Option && level_ == 7 && notEntryZip && !fiveException && labelAllowed) suppressed = true;
        // Zero totals refuse the group. For Periodicals and First-Class the test for too few
        // pieces then clears the level; other classes fall through to the end with their records
        // unchanged.
        if (suppressed) copies = pieces = 0;
        const bool singleSack = level_ == 7 && (!notEntryZip || !labelAllowed);
        // One more than the group holds, so the copies cannot pass the limit and the group stays
        // in one sack.
        if (singleSack) workingMax = copies + 1;

        bool tubMode = false;
        // Container type 5 is the pallet that VxLevelPallets.cpp marks, and its records are not
        // put in tubs. With TubsOption alone, entry office ZIPs at the listed levels stay out too,
        // as do home SCF records with entry code 5 below level 15.
        if (flags_.TubsForAllLevels) {
            tubMode = f.ContainerType != 5;
        } else if (flags_.TubsOption && f.ContainerType != 5) {
            const bool entryOffice = ((level_ >= 1 && level_ <= 7) || level_ == 10 || level_ == 11 || level_ == 20) &&
                                     options.IsEntryOfficeZip(zip, f.ListEntryZip.View());
            tubMode = !entryOffice && !(level_ < 15 && f.EntryCode == 5 && f.HomeScfFlag);
        }
        // The single sack comes before the tub limit, which could otherwise divide it.
        const std::int64_t capacity = tubMode && !singleSack ? flags_.MaxPiecesPerTub : workingMax;

        // A First-Class home SCF group at level 12 is let through although it is short; it gets
        // its container below, and RateMarks then gives it the basic rate.
        if (pieces < minimum && (Periodicals() || (FirstClass() && !(level_ == 12 && f.HomeScfFlag)))) {
            for (std::size_t k = first; k < end; ++k) work_[k]->ContainerLevel = 0;
            return end;
        }
        const bool tubsApply = tubMode || (flags_.TubsForAllLevels && FirstClass());
        if ((copies >= minimum && copies <= capacity && pieces >= minimum) || (copies < minimum && f.HomeScfFlag && level_ == 12)) {
            bool mark = false;
            if (tubsApply && GroupMerge(first, end)) {
                mark = true;
                for (std::size_t k = first; k < end; ++k) {
                    // All records take the first record's package number and order, so the tub
                    // holds one package.
                    work_[k]->PackageNumber = work_[k]->OriginalPackageNumber = f.PackageNumber;
                    work_[k]->PackageOrderNumber = f.PackageOrderNumber;
                }
            }
            // Mark can rewrite PackageLevel, which RateMarks reads, so it comes first.
            for (std::size_t k = first; k < end; ++k) Mark(*work_[k], mark, tubMode);
            RateMarks(first, end, pieces);
            ++number_;
            return end;
        }
        // Groups with too few copies, or too few pieces in the other mail classes, end here with
        // their records unchanged.
        if (!(capacity < copies && pieces >= minimum)) return end;
        // Tubs are filled to the limit by splitting records, while sacks take whole packages.
        if (tubsApply) return FillTubs(first, end, capacity, minimum, tubMode);
        DistributePackages(first, end, packages, capacity, minimum, tubMode);
        return end;
    }

    // Whole packages into sacks of at most `capacity` copies.
    void DistributePackages(std::size_t first, std::size_t end, const std::vector<std::int64_t>& packages,
                            std::int64_t capacity, std::int64_t minimum, bool tubMode) {
        std::vector<std::int64_t> sacks;
        std::vector<std::size_t> counts;
        PackInOrder(packages, capacity, sacks, counts);
        std::size_t n = sacks.size();
        // A tiny last sack joins the one before, even past the capacity: with a capacity of 100
        // and a last-sack minimum of 20, sacks of 90 and 15 become 105 and 0. The last sack was
        // opened because its first package did not fit, so the joined total exceeds the capacity
        // and the balancing below is skipped.
        if (flags_.IsPeriodicals && n > 1 && sacks[n - 1] < flags_.MinLastSackCopies) {
            sacks[n - 2] += sacks[n - 1];
            counts[n - 2] += counts[n - 1];
            sacks[n - 1] = 0;
            counts[n - 1] = 0;
        }
        if (n > 1 && sacks[n - 1] < minimum && sacks[n - 2] < capacity && counts[n - 2] > 2 &&
            (sacks[n - 1] + sacks[n - 2]) / 2 > minimum) {
            std::size_t next = packages.size() - counts[n - 1];
            // `next` starts at the last sack's first package and steps back through the sack
            // before. With a capacity of 100 and a minimum of 24, packages of 30, 30, 30 and 12
            // make sacks of 90 and 12; moving one package gives 60 and 42.
            while (sacks[n - 1] <= minimum && counts[n - 2] > 1) {
                const std::int64_t moved = packages[--next];
                sacks[n - 2] -= moved;
                sacks[n - 1] += moved;
                --counts[n - 2];
                ++counts[n - 1];
            }
        }
        std::size_t sack = 0;
        std::int64_t fill = 0;
        for (std::size_t k = first; k < end; ++k) {
            Rec& r = *work_[k];
            const std::int64_t c = PieceCount(r);
            // Sack totals and records add up the same piece counts in the same order, so a sack is
            // exactly full when the next record passes its total.
            if (fill + c > sacks[sack] && sack + 1 < n) {
                ++sack;
                fill = 0;
                // Short sacks take no number, because their records lose their level below.
                if (sacks[sack] >= minimum) ++number_;
            }
            fill += c;
            if (sacks[sack] < minimum) {
                r.ContainerLevel = 0;
                continue;
            }
            Mark(r, false, tubMode);
            r.GroupFlag = false;
            // Replaces the package number that Mark just gave, so each sack becomes one package
            // numbered like the sack.
            if (FirstClass() && flags_.UseGroupsInTubs) r.PackageNumber = r.OriginalPackageNumber = number_;
        }
        ++number_;
    }

    // Splits the record at `k` after `keep` of its addresses; the rest follows it in the working list.
    void Split(std::size_t k, std::int64_t keep, std::size_t& end) {
        Rec& r = *work_[k];
        // The new record goes in at k + 1, so the caller's loop meets it next. `end` is the
        // caller's variable and must grow with the list, or the group's last record would drop
        // out. The reference r survives the insertion because the list holds pointers.
        SplitRecordAtAddressToWorkList(ctx_, r, static_cast<std::int32_t>(keep),
                                       static_cast<std::int32_t>(PieceCount(r) - keep), k + 1);
        ++end;
    }

    // The records of tubs of `capacity` copies; the index after the group.
    std::size_t FillTubs(std::size_t first, std::size_t end, std::int64_t capacity, std::int64_t minimum, bool tubMode) {
        std::vector<std::int64_t> tubs;
        const bool group = Periodicals() && GroupMerge(first, end);
        std::int64_t f = 0;
        if (group) {
            // Tubs of the whole group in record order; a split's rest opens the next tub under its own package.
            std::int32_t package = work_[first]->PackageNumber, order = work_[first]->PackageOrderNumber;
            // `end` grows with each split, so a rest that is still too large is split again: with
            // a capacity of 100, a record of 250 becomes 100, 100 and 50.
            for (std::size_t k = first; k < end; ++k) {
                Rec& r = *work_[k];
                const std::int64_t n = Fill(r);
                const bool overflows = f + n > capacity;
                if (overflows) Split(k, capacity - f, end);
                r.PackageNumber = r.OriginalPackageNumber = package;
                r.PackageOrderNumber = order;
                if (overflows || f + n == capacity) {
                    tubs.push_back(capacity);
                    f = 0;
                } else {
                    f += n;
                }
                if (overflows) {
                    package = work_[k + 1]->PackageNumber;
                    order = work_[k + 1]->PackageOrderNumber;
                }
            }
        } else {
            std::int64_t inTub = 0;  // the current package's part in this tub
            for (std::size_t k = first; k < end; ++k) {
                Rec& r = *work_[k];
                // inTub counts the copies of one package since the tub was opened, so a new
                // package starts it at 0.
                if (k > first && r.PackageNumber != work_[k - 1]->PackageNumber) inTub = 0;
                const std::int64_t n = Fill(r);
                // A record that fills the tub exactly goes on below as well, since the tub must be
                // closed there.
                if (f + n < capacity) {
                    f += n;
                    inTub += n;
                    continue;
                }
                const std::int64_t s = capacity - f;
                const std::int64_t a = r.PackagePieceTotal + s - inTub, b = r.PackagePieceTotal - a;
                const bool overflows = f + n > capacity;
                const std::int32_t package = r.PackageNumber;
                if (a > rules_.PackageMinimum && b > rules_.PackageMinimum) {
                    // The split comes first because it places the rest at k + 1 and raises `end`;
                    // the loops below rely on both.
                    if (overflows) Split(k, s, end);
                    for (std::size_t j = first; j <= k; ++j)
                        if (work_[j]->PackageNumber == package) work_[j]->PackagePieceTotal = static_cast<std::int32_t>(a);
                    for (std::size_t j = k + 1; j < end && work_[j]->PackageNumber == package; ++j) {
                        work_[j]->PackagePieceTotal = static_cast<std::int32_t>(b);
                        work_[j]->PackageNumber = package + 1;
                    }
                } else if (overflows || (k + 1 < end && work_[k + 1]->PackageNumber == package)) {
                    // Here too the rest must be in the list before the package's remaining copies
                    // are added up.
                    if (overflows) Split(k, s, end);
                    std::int64_t rest = 0;
                    std::size_t j = k + 1;
                    for (; j < end && work_[j]->PackageNumber == package; ++j) rest += Fill(*work_[j]);
                    // Runs after the sum, which recognises the records by their old number. If 10
                    // copies of package 7 remain beyond the tub, their records become package 8
                    // with a total of 10 and may be short.
                    for (std::size_t x = k + 1; x < j; ++x) {
                        work_[x]->PackageNumber = package + 1;
                        work_[x]->PackagePieceTotal = static_cast<std::int32_t>(rest);
                        work_[x]->ShortPackageOk = true;
                    }
                }
                tubs.push_back(capacity);
                f = 0;
                inTub = 0;
            }
        }
        // The minimum itself is not enough: with a minimum of 24, a rest of 25 makes a tub and a
        // rest of 24 is stored as -24. At level 17 any rest makes a tub.
        if (f > minimum || (f > 0 && level_ == 17)) tubs.push_back(f);
        else if (f > 0) tubs.push_back(-f);  // a short last tub holds its records in no tub
        // The last tub may take the one before past the capacity. The test for a positive total
        // leaves out a short rest, whose records are to stay without a tub.
        if (!group && flags_.IsPeriodicals && tubs.size() >= 2 && tubs.back() > 0 && tubs.back() < flags_.MinLastTubCopies) {
            const std::int64_t last = tubs.back();
            tubs.pop_back();
            tubs.back() += last;
        }
        MarkTubs(first, end, tubs, minimum, group, tubMode);
        return end;
    }

    void MarkTubs(std::size_t first, std::size_t end, const std::vector<std::int64_t>& tubs, std::int64_t minimum,
                  bool group, bool tubMode) {
        std::size_t tub = 0;
        std::int64_t fill = 0;
        // A negative total fails this test whenever the minimum is positive, and the bounds check
        // also covers an empty list of tubs.
        auto qualifies = [&](std::size_t t) { return t < tubs.size() && tubs[t] >= minimum; };
        for (std::size_t k = first; k < end; ++k) {
            Rec& r = *work_[k];
            const std::int64_t n = Fill(r);
            // The sign says whether the tub counts and the absolute value how much it holds. With
            // tubs of 100 and -20, the records after the first 100 copies move to the second
            // entry, lose their level and use no number.
            if (tub < tubs.size() && fill + n > std::llabs(tubs[tub]) && tub + 1 < tubs.size()) {
                ++tub;
                fill = 0;
                if (qualifies(tub)) ++number_;
            }
            fill += n;
            if (!qualifies(tub)) r.ContainerLevel = 0;
            else Mark(r, group, tubMode);
        }
        ++number_;
    }

    // Weight of `count` copies of a record, in ten-thousandths of a pound.
    static std::int64_t Weight(const Rec& r, std::int64_t count) {
        // 24 copies of 0.5 pounds give 120000.
        return std::llround(static_cast<double>(count) * r.PieceWeight * 10000.0);
    }

    void RunByWeight() {
        const bool tubLevel = level_ >= 10 && level_ <= 17;
        defaultMax_ = (flags_.TubsOption && tubLevel) || flags_.TubsForAllLevels ? std::int64_t{flags_.MaxPiecesPerTub} * 10000
                                                                                  : flags_.MaxSackWeightCurrency.Raw();
        // Turns the piece minimum into a weight once, with the first record's piece weight, and
        // uses it for all groups: 24 pieces of 0.5 pounds give 120000.
        const std::int64_t groupMinimum = std::llround(flags_.MinPiecesPerSack * work_[0]->PieceWeight * 10000.0);
        std::size_t i = 0;
        while (i < work_.size() && !IsEndMarker(*work_[i])) i = MakeGroupByWeight(i, groupMinimum);
    }

    // The minimum comes by value, so lowering it for a waived group ends with this call and
    // nothing has to be restored.
    std::size_t MakeGroupByWeight(std::size_t first, std::int64_t minimum) {
        const std::size_t end = GroupEnd(first);
        Rec& f = *work_[first];
        std::vector<std::int64_t> packages;
        std::int64_t weight = 0, pieceWeight = 0;
        bool hasRoute = false, merge = false;
        for (std::size_t k = first; k < end; ++k) {
            const Rec& r = *work_[k];
            if (k == first || r.PackageNumber != work_[k - 1]->PackageNumber ||
                (flags_.TubsOption && (r.PackageLevel == 10 || r.PackageLevel == 11)))
                packages.push_back(0);
            packages.back() += Weight(r, PieceCount(r));
            weight += Weight(r, PieceCount(r));
            pieceWeight += Weight(r, r.Pieces + r.OutCountyPieces);
            hasRoute |= r.PackageLevel < 4;
            if (!merge)
                merge = level_ == 5 && r.PackageLevel <= 3 ? ctx_.PostalTables->AnyFlagForValue(r.FiveDigitSchemeGroup)
                                                           : r.AutomationCompatible;
        }
        const bool waived = Waived(f, hasRoute);
        if (waived) minimum = 1;
        std::int64_t maximum = defaultMax_;
        // One pound above the group's own weight, so it fits in one sack. This must be computed
        // before the weight may be set to 0 below.
        if ((level_ < 8 || level_ == 20) && ctx_.SortTable->IsEntryOrSkipRecord(f)) maximum = weight + 10000;
        const TVxPostalSortOptionsList& options = *ctx_.OptionsList;
        const std::string zip = f.Zip.Str();
        const bool notEntryZip = flags_.SkipTableEntryOffices || !options.IsEntryOfficeZip(zip, f.ListEntryZip.View());
        // A refused group gets zero weights and is cleared by the next test as long as the minimum
        // is positive.
        if (!merge && (level_ == 5 || (level_ == 7 && notEntryZip && options.IsSackLabelAllowed(zip)))) weight = pieceWeight = 0;
        // Unlike MakeGroup, this clears short groups of each mail class.
        if (pieceWeight < minimum) {
            for (std::size_t k = first; k < end; ++k) work_[k]->ContainerLevel = 0;
            return end;
        }
        if (weight >= minimum && weight <= maximum) {
            for (std::size_t k = first; k < end; ++k) {
                Rec& r = *work_[k];
                Mark(r, false, false);
                const std::int64_t unit = std::llround(r.PieceWeight * 10000.0);
                // The piece limits are turned into weights with each record's own piece weight: a
                // package minimum of 6 at 0.5 pounds is 30000, and a group of up to that weight is
                // rated basic.
                if (pieceWeight <= rules_.PackageMinimum * unit && r.PackageLevel != 12 && !r.ComingleFlag) r.BasicRateFlag = true;
                if (pieceWeight < 24 * unit && options.IsScfZip(r.Zip.View()) && !options.IsEntryOffice(r.Zip.View(), false) &&
                    !r.AutomationFlag)
                    r.BasicRateFlag = true;
            }
            ++number_;
            return end;
        }
        // A group with enough piece weight but less copy weight than the minimum is left
        // unchanged.
        if (weight > maximum) DistributeByWeight(first, end, packages, maximum, minimum, waived);
        return end;
    }

    void DistributeByWeight(std::size_t first, std::size_t end, const std::vector<std::int64_t>& packages,
                            std::int64_t maximum, std::int64_t minimum, bool waived) {
        std::vector<std::int64_t> sacks;
        std::vector<std::size_t> counts;
        PackInOrder(packages, maximum, sacks, counts);
        const std::size_t n = sacks.size();
        // Balances the last two sacks as DistributePackages does, but takes the average as a
        // double, so a half unit above the minimum counts.
        if (n > 1 && sacks[n - 1] < minimum && sacks[n - 2] < maximum && counts[n - 2] > 2 &&
            static_cast<double>(sacks[n - 1] + sacks[n - 2]) / 2.0 > static_cast<double>(minimum)) {
            std::size_t next = packages.size() - counts[n - 1];
            while (sacks[n - 1] <= minimum && counts[n - 2] > 1) {
                const std::int64_t moved = packages[--next];
                sacks[n - 2] -= moved;
                sacks[n - 1] += moved;
                --counts[n - 2];
                ++counts[n - 1];
            }
        }
        auto qualifies = [&](std::size_t sack) { return sacks[sack] >= minimum || (waived && sacks[sack] == 1); };
        std::size_t sack = 0;
        std::int64_t fill = 0;
        for (std::size_t k = first; k < end; ++k) {
            Rec& r = *work_[k];
            // Rounded per record just like the package sums, so `fill` reaches a sack's total
            // exactly.
            const std::int64_t w = Weight(r, PieceCount(r));
            if (fill + w > sacks[sack] && sack + 1 < n) {
                ++sack;
                fill = 0;
                if (qualifies(sack)) ++number_;
            }
            fill += w;
            if (!qualifies(sack)) {
                r.ContainerLevel = 0;
                continue;
            }
            Mark(r, false, false);
            // Has to follow Mark, which sets the package number from the shared counter.
            if (FirstClass() && flags_.UseGroupsInTubs) r.PackageNumber = r.OriginalPackageNumber = number_;
        }
        ++number_;
    }

    TVxPresortContext& ctx_;
    std::vector<Rec*>& work_;
    TVxSortFlags& flags_;
    const TVxPostalSortRules& rules_;
    std::uint8_t level_;
    std::int32_t& number_;
    bool weight_;
    std::int64_t defaultMax_ = 0;
    // Lives as long as the maker, so Mark can compare destinations from one group to the next.
    std::string previousDestination_;
};

}  // namespace

std::int64_t RoundUpToInteger(double x) {
    const double whole = std::trunc(x);
    // Adds 1 only for a positive fraction: 355.55 becomes 356, 356.0 stays 356, and -2.5 becomes
    // -2 because truncation has already rounded it up.
    return static_cast<std::int64_t>(whole) + (x - whole > 0 ? 1 : 0);
}

void MakeLevelSacks(TVxPresortContext& ctx, std::uint8_t level, std::int32_t& number) {
    // The rules' PalletPass selects the weight path here, while MakeLevelSacksByWeight takes it
    // regardless of that flag.
    SackMaker(ctx, level, number, ctx.SortRules->PalletPass).Run();
}

void MakeLevelSacksByWeight(TVxPresortContext& ctx, std::uint8_t level, std::int32_t& number) {
    SackMaker(ctx, level, number, true).Run();
}
