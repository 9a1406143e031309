// Sacks and flat tubs of one level for Marketing Mail flats.
#include "presort/containers/VxMarketingSacks.h"

#include <string>
#include <vector>

#include "presort/bundles/VxRecordSplits.h"
#include "presort/core/VxAddressList.h"
#include "presort/core/VxPSCommon.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"
#include "presort/core/VxPostalTables.h"

namespace {

using Rec = TVxPostalSortTableRec;

// A sack of whole packages: its pieces and how many packages it holds.
struct Sack {
    std::int64_t Pieces = 0;
    std::size_t Packages = 0;
};

// Walks the work list once, one destination group at a time. Gather totals the records that share
// a key, MakeGroup settles floor, limit and container type, and OneContainer, FillGroupTubs,
// FillTubs or FillSacks writes the result into the records; a record left without a container gets
// ContainerLevel 0. Splitting a record lengthens the work list, so groups are held as index ranges
// and not as iterators.
class MarketingSackMaker {
public:
    MarketingSackMaker(TVxPresortContext& ctx, std::uint8_t level, std::int32_t& counter)
        : ctx_(ctx), work_(ctx.PSCommon->WorkList), flags_(*ctx.OptionsList->CurrentSortFlags()),
          options_(*ctx.OptionsList), level_(level), counter_(counter) {}

    void Run() {
        if (work_.empty() || IsEndMarker(*work_[0])) return;
        const bool tubLevel = (level_ >= 10 && level_ <= 17) || level_ == 22 || level_ == 23;
        // The tub limit applies at the tub levels under TubsOption and at every level under
        // TubsForAllLevels, because the conditional operator binds more loosely than ||.
        savedMax_ = (flags_.TubsOption && tubLevel) || flags_.TubsForAllLevels ? flags_.MaxPiecesPerTub : flags_.MaxPiecesPerSack;
        savedFloor_ = flags_.SackPieceFloor;
        std::size_t i = 0;
        while (i < work_.size() && !IsEndMarker(*work_[i])) {
            i = MakeGroup(i);
            // MakeGroup may have set the floor to 0 in the shared flags, so it is put back before
            // the next group is judged and before the caller reads it again.
            flags_.SackPieceFloor = savedFloor_;
        }
    }

private:
    // The group's totals and marks, gathered from its records.
    struct Group {
        // Half-open range of work list indices; End moves up by one with each Split.
        std::size_t First = 0, End = 0;
        std::vector<std::int64_t> Packages;  // pieces per package, in list order
        std::int64_t Total = 0;
        bool HasRoute = false, Compatible = false;
        std::uint8_t LastLevel = 0;
    };

    std::int64_t Floor() const { return flags_.SackPieceFloor; }
    bool EntryOfficeZip(const Rec& r) const { return options_.IsEntryOfficeZip(r.Zip.View(), r.ListEntryZip.View()); }
    bool LabelAllowed(const Rec& r) const { return options_.IsSackLabelAllowed(r.Zip.View()); }

    // Equal keys must lie next to each other, or one destination falls apart into several groups.
    // A package starts where PackageNumber differs from the record before: records of 30 and 20
    // pieces under number 7 and 15 under number 8 give Packages {50, 15} and Total 65.
    Group Gather(std::size_t first) const {
        Group g;
        g.First = first;
        const std::string key(vxrt::Copy(work_[first]->SortKey.View(), 1, 50));
        std::size_t k = first;
        for (; k < work_.size() && !IsEndMarker(*work_[k]) && vxrt::Copy(work_[k]->SortKey.View(), 1, 50) == key; ++k) {
            const Rec& r = *work_[k];
            if (k == first || r.PackageNumber != work_[k - 1]->PackageNumber) g.Packages.push_back(0);
            g.Packages.back() += r.Pieces;
            g.Total += r.Pieces;
            g.HasRoute |= r.PackageLevel <= 3;
            // One compatible record is enough for the whole group. At level 5, records of package
            // level 3 or below are judged by their scheme group instead of their own flag.
            if (!g.Compatible)
                g.Compatible = level_ == 5 && r.PackageLevel <= 3 ? ctx_.PostalTables->AnyFlagForValue(r.FiveDigitSchemeGroup)
                                                                  : r.AutomationCompatible;
            g.LastLevel = r.PackageLevel;
        }
        g.End = k;
        return g;
    }

    // One true condition is enough. MakeGroup then lowers the floor to 0, so even a single piece
    // passes unless the group's total has been zeroed.
    bool FloorWaived(const Group& g) const {
        const Rec& r = *work_[g.First];
        const auto& addresses = ctx_.AddressList->Items;
        // A negative index becomes a huge size_t and fails the bounds test, so the address is read
        // only when it exists.
        const bool samplePiece = static_cast<std::size_t>(r.FirstAddressIndex) < addresses.size() &&
                                 addresses[r.FirstAddressIndex].PieceKind == 0;
        return (level_ == 12 && r.HomeScfFlag) ||
               (level_ == 7 && !flags_.SkipTableEntryOffices && EntryOfficeZip(r)) ||
               (level_ == 7 && !LabelAllowed(r)) ||
               (samplePiece && ((level_ >= 1 && level_ <= 3) || level_ == 20)) ||
               ((level_ == 4 || level_ == 5 || level_ == 7) && g.HasRoute) ||
               ((level_ == 7 || level_ == 11) && r.ListNumber < 10000 && ctx_.SortTable->ListFlagged(r.ListNumber)) ||
               (level_ == 20 && g.LastLevel == 1 && !ctx_.SortRules->PreSorted);
    }

    // Asked for the group's first record only, so that record decides for the whole group.
    // ContainerType 5 rules tubs out under either option.
    bool InTubs(const Rec& r) const {
        if (flags_.TubsForAllLevels) return r.ContainerType != 5;
        if (!flags_.TubsOption || r.ContainerType == 5) return false;
        const bool entryLevel = (level_ >= 1 && level_ <= 7) || level_ == 10 || level_ == 11 || level_ == 20;
        return !(entryLevel && EntryOfficeZip(r)) && !(level_ < 15 && r.EntryCode == 2 && r.HomeScfFlag);
    }

    // Whether the packages of a tub merge into one group.
    bool TubGroups(const Group& g) const {
        if (ctx_.SortRules->PriceVersion >= 37) return true;
        // Below price version 37 each of these levels accepts a single package level, for example
        // 5 at level 10. One record of another level, or one firm record, stops the merging.
        std::uint8_t wanted = 0;
        switch (level_) {
            case 10: wanted = 5; break;
            case 11: wanted = 6; break;
            case 12: wanted = 8; break;
            case 15: wanted = 9; break;
            case 22: wanted = 4; break;
            default: return false;
        }
        if (!flags_.UseGroupsInTubs) return false;
        for (std::size_t k = g.First; k < g.End; ++k)
            if (work_[k]->PackageLevel != wanted || work_[k]->FirmFlag) return false;
        return true;
    }

    // At level 20 a record of package level 1 to 3 keeps that number as its container level:
    // package level 2 gives 2, package level 5 gives 20.
    void SetLevel(Rec& r) const {
        r.ContainerLevel = level_ == 20 && r.PackageLevel >= 1 && r.PackageLevel <= 3 ? r.PackageLevel : level_;
    }

    // Returns the index just after the group, counting records added by splits, which is where Run
    // goes on.
    std::size_t MakeGroup(std::size_t first) {
        Group g = Gather(first);
        const Rec& r = *work_[first];
        if (FloorWaived(g)) flags_.SackPieceFloor = 0;
        const bool entryOffice = !flags_.SkipTableEntryOffices && EntryOfficeZip(r);
        if (!flags_.AepnopsSections && !g.Compatible) {
            // A total of 0 cannot exceed even a waived floor of 0, so the floor test below turns
            // the group away.
            if (level_ == 5) g.Total = 0;
            if (level_ == 7 && LabelAllowed(r) && !entryOffice) g.Total = 0;
        }
        std::int64_t max = savedMax_;
        // Such a group stays together whatever its size: the limit becomes one more than its
        // total, so it cannot be exceeded.
        const bool wholeGroup = level_ == 7 && (entryOffice || !LabelAllowed(r));
        if (wholeGroup) max = g.Total + 1;
        const bool tubs = InTubs(r);
        // Tubs take the tub limit even where savedMax_ holds the sack limit, as at level 7 with
        // TubsOption alone.
        const std::int64_t cap = tubs && !wholeGroup ? flags_.MaxPiecesPerTub : max;

        // The floor must be exceeded, not just met: with a floor of 125, a group of 125 pieces
        // gets no container and one of 126 goes on.
        if (Floor() >= g.Total) {
            for (std::size_t k = g.First; k < g.End; ++k) work_[k]->ContainerLevel = 0;
            return g.End;
        }
        if (g.Total <= cap) {
            OneContainer(g, tubs);
            return g.End;
        }
        if (tubs && TubGroups(g)) FillGroupTubs(g, cap);
        else if (tubs) FillTubs(g, cap);
        else FillSacks(g, cap);
        // The fill methods leave the counter on the last container's number, so it has to move on
        // before the next group.
        ++counter_;
        return g.End;
    }

    void OneContainer(const Group& g, bool tubs) {
        const bool groups = tubs && TubGroups(g);
        const Rec& first = *work_[g.First];
        const std::int32_t package = first.PackageNumber, order = first.PackageOrderNumber;
        for (std::size_t k = g.First; k < g.End; ++k) {
            Rec& r = *work_[k];
            if (groups) {
                r.PackageNumber = r.OriginalPackageNumber = package;
                r.PackageOrderNumber = order;
            }
            r.ContainerNumber = counter_;
            r.GroupFlag = groups;
            if (tubs) r.ContainerType = 4;
            SetLevel(r);
            // A total at or below the saved floor got this far only through a waiver, for example
            // 80 pieces when a floor of 125 was lowered to 0.
            if (savedFloor_ >= g.Total && !r.AutomationFlag && !g.HasRoute) r.BasicRateFlag = true;
        }
        ++counter_;
    }

    // Splits the record at `k` after `keep` addresses; the rest follows it.
    void Split(std::size_t k, std::int64_t keep, std::int64_t move, Group& g) {
        // The moved part is inserted at k + 1, inside the group. End must grow with it, or Run
        // would take the group's last record for a new group.
        SplitRecordAtAddressToWorkList(ctx_, *work_[k], static_cast<std::int32_t>(keep), static_cast<std::int32_t>(move), k + 1);
        ++g.End;
    }

    // The records after `k` of the package of record `k`, up to the group's end: [k + 1, returned).
    std::size_t PackageRestEnd(std::size_t k, const Group& g) const {
        std::size_t j = k + 1;
        while (j < g.End && work_[j]->PackageNumber == work_[k]->PackageNumber) ++j;
        return j;
    }

    // The rest of a package cut at a tub boundary becomes a short package of its own.
    void RenumberPackageRest(std::size_t k, const Group& g, bool copies) {
        // The end is found before any number changes, because the search compares the numbers the
        // records still share.
        const std::size_t end = PackageRestEnd(k, g);
        std::int64_t rest = 0;
        for (std::size_t j = k + 1; j < end; ++j) rest += copies ? PieceCount(*work_[j]) : work_[j]->Pieces;
        for (std::size_t j = k + 1; j < end; ++j) {
            ++work_[j]->PackageNumber;
            work_[j]->PackagePieceTotal = static_cast<std::int32_t>(rest);
            work_[j]->ShortPackageOk = true;
        }
    }

    // Tubs of one group: records poured in order, split at every tub boundary.
    void FillGroupTubs(Group& g, std::int64_t cap) {
        // Example with a cap of 100: 70 pieces are in the open tub and a record of 250 comes. The
        // split keeps 30 and moves 220, which the loop meets as its next record and cuts again,
        // giving tubs of 100, 100, 100 and 20.
        std::vector<std::int64_t> tubs(1, 0);
        std::int64_t h = 0;
        std::int32_t package = work_[g.First]->PackageNumber, order = work_[g.First]->PackageOrderNumber;
        for (std::size_t k = g.First; k < g.End; ++k) {
            Rec& r = *work_[k];
            const std::int64_t n = PieceCount(r);
            r.PackageNumber = r.OriginalPackageNumber = package;
            r.PackageOrderNumber = order;
            if (h + n < cap) {
                h += r.Pieces;
                tubs.back() += r.Pieces;
                continue;
            }
            if (h + n > cap) {
                Split(k, cap - h, r.Pieces + h - cap, g);
                package = work_[k + 1]->PackageNumber;
                order = work_[k + 1]->PackageOrderNumber;
            }
            tubs.back() += cap - h;
            tubs.push_back(0);
            h = 0;
        }
        // A total that is an exact multiple of the cap, such as 200 at a cap of 100, leaves an
        // empty tub at the end.
        if (tubs.back() == 0) tubs.pop_back();
        AssignTubs(g, tubs, true);
    }

    // Tubs without groups: packages cut where the tub boundary falls, when both parts stay above the package minimum.
    void FillTubs(Group& g, std::int64_t cap) {
        const std::int32_t minimum = ctx_.SortRules->PackageMinimum;
        std::vector<std::int64_t> tubs;
        std::int64_t h = 0, seen = 0;
        std::size_t packageStart = g.First;
        for (std::size_t k = g.First; k < g.End; ++k) {
            Rec& r = *work_[k];
            const std::int64_t pieces = r.Pieces;
            if (k == g.First || r.PackageNumber != work_[k - 1]->PackageNumber) {
                seen = pieces;
                packageStart = k;
            } else {
                seen += pieces;
            }
            if (h + pieces < cap) {
                h += pieces;
                continue;
            }
            const std::int64_t room = cap - h;
            const std::int64_t firstPart = r.PackagePieceTotal - seen + room, secondPart = r.PackagePieceTotal - firstPart;
            // Each part must be larger than the minimum, not equal to it. Otherwise the branches
            // below still cut at the boundary and mark any rest with ShortPackageOk.
            if (minimum < firstPart && minimum < secondPart) {
                if (h + pieces > cap) Split(k, room, pieces - room, g);
                // Only the cut package's records take the new totals.
                for (std::size_t j = packageStart; j <= k; ++j) work_[j]->PackagePieceTotal = static_cast<std::int32_t>(firstPart);
                const std::size_t end = PackageRestEnd(k, g);
                // The raised number makes the rest a package of its own, so the next round starts
                // its count of seen pieces afresh.
                for (std::size_t j = k + 1; j < end; ++j) {
                    work_[j]->PackagePieceTotal = static_cast<std::int32_t>(secondPart);
                    ++work_[j]->PackageNumber;
                }
            } else if (h + pieces > cap) {
                Split(k, room, PieceCount(r) - room, g);
                RenumberPackageRest(k, g, false);
            } else if (k + 1 < g.End && work_[k + 1]->PackageNumber == r.PackageNumber) {
                // The tub is exactly full and no record needs splitting, but the package runs on
                // and its rest still needs its own number.
                RenumberPackageRest(k, g, true);
            }
            tubs.push_back(cap);
            h = 0;
        }
        // A remainder that does not exceed the floor gets no tub of its own, except at level 17.
        if (h > Floor() || level_ == 17) tubs.push_back(h);
        // With a cap of 200, a floor of 20 and MinLastTubCopies of 50, 430 pieces give 200, 200
        // and 30, merged into 200 and 230. The last tub may therefore pass the cap, and a package
        // cut at the old boundary stays cut.
        if (tubs.size() > 1 && tubs.back() < flags_.MinLastTubCopies) {
            const std::int64_t last = tubs.back();
            tubs.pop_back();
            tubs.back() += last;
        }
        AssignTubs(g, tubs, false);
    }

    void AssignTubs(const Group& g, const std::vector<std::int64_t>& tubs, bool groups) {
        const bool anySize = level_ == 16 || level_ == 17;
        // Past the last tub the size counts as 0. With a floor above 0 such records get no
        // container, while at level 16 they take the last tub's number.
        auto size = [&](std::size_t c) { return c < tubs.size() ? tubs[c] : 0; };
        std::size_t c = 0;
        std::int64_t h = 0;
        for (std::size_t k = g.First; k < g.End; ++k) {
            Rec& r = *work_[k];
            if (c < tubs.size() && size(c) < h + r.Pieces) {
                ++c;
                h = 0;
                // The first tub uses the counter as it stands. A later one advances it only when
                // it becomes a container, so a tub under the floor takes no number.
                if (c < tubs.size() && (size(c) >= Floor() || anySize)) ++counter_;
            }
            if (size(c) < Floor() && !anySize) {
                r.ContainerLevel = 0;
            } else {
                SetLevel(r);
                r.ContainerNumber = counter_;
                r.ContainerType = 4;
                r.GroupFlag = groups;
            }
            h += r.Pieces;
        }
    }

    // Whole packages into sacks; a short last sack takes packages from the one before.
    void FillSacks(const Group& g, std::int64_t cap) {
        std::vector<Sack> sacks(1);
        for (std::int64_t package : g.Packages) {
            // The check on Packages lets a package larger than the cap go into an empty sack,
            // since packages are not cut here.
            if (sacks.back().Packages > 0 && cap < sacks.back().Pieces + package) sacks.emplace_back();
            sacks.back().Pieces += package;
            ++sacks.back().Packages;
        }
        const std::size_t n = sacks.size();
        if (n > 1) {
            Sack &last = sacks[n - 1], &previous = sacks[n - 2];
            const bool short_ = last.Pieces < Floor() || (Floor() == 1 && last.Pieces < savedFloor_);
            if (short_ && previous.Packages > 2 && Floor() < (last.Pieces + previous.Pieces) / 2) {
                // Index of the last sack's first package; the loop steps back from it, so packages
                // stay in list order. With a cap of 200, a floor of 50 and six packages of 40, the
                // sacks start at 200 and 40; moving one package gives 160 and 80, and 80 ends the
                // loop.
                std::size_t next = g.Packages.size() - last.Packages;
                while (last.Pieces <= savedFloor_ && previous.Packages > 1) {
                    const std::int64_t moved = g.Packages[--next];
                    previous.Pieces -= moved;
                    last.Pieces += moved;
                    --previous.Packages;
                    ++last.Packages;
                }
            }
        }
        std::size_t c = 0;
        std::int64_t h = 0;
        for (std::size_t k = g.First; k < g.End; ++k) {
            Rec& r = *work_[k];
            // Sacks hold whole packages in list order, so the change of sack falls at the start of
            // a package. The last sack takes whatever remains.
            if (sacks[c].Pieces < h + r.Pieces && c + 1 < n) {
                ++c;
                h = 0;
                if (sacks[c].Pieces > Floor() || level_ == 19) ++counter_;
            }
            h += r.Pieces;
            if (sacks[c].Pieces > Floor()) {
                SetLevel(r);
                r.GroupFlag = false;
                r.ContainerNumber = counter_;
                if (sacks[c].Pieces < savedFloor_ && !r.AutomationFlag && !g.HasRoute) r.BasicRateFlag = true;
            } else if (level_ == 19) {
                // Level 19 keeps a sack of any size, so a short one is still numbered.
                SetLevel(r);
                r.ContainerNumber = counter_;
            } else {
                r.ContainerLevel = 0;
            }
        }
    }

    TVxPresortContext& ctx_;
    std::vector<Rec*>& work_;
    TVxSortFlags& flags_;
    const TVxPostalSortOptionsList& options_;
    std::uint8_t level_;
    std::int32_t& counter_;
    // The floor before any waiver. Comparing a container's pieces with it, and not with Floor(),
    // shows whether the container exists only because of a waiver.
    std::int64_t savedMax_ = 0, savedFloor_ = 0;
};

}  // namespace

// The counter is advanced in place, so a following call for another level continues the numbering.
void MakeMarketingSacks(TVxPresortContext& ctx, std::uint8_t level, std::int32_t& counter) {
    MarketingSackMaker(ctx, level, counter).Run();
}
