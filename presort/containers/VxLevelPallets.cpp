// Pallets of one level.
#include "presort/containers/VxLevelPallets.h"

#include <cmath>
#include <string>
#include <vector>

#include "presort/bundles/VxRecordSplits.h"
#include "presort/containers/VxPalletLevelKey.h"
#include "presort/core/VxPSCommon.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"
#include "presort/core/VxPostalTables.h"

namespace {

using Rec = TVxPostalSortTableRec;

// One pallet group of the working list, [first, end).
struct Group {
    std::size_t First = 0, End = 0;
    std::vector<std::int64_t> Units;  // copies (or weight) per package or container
    // Indexed by position within the group, so the record at WorkList index k has its entry at k -
    // First.
    std::vector<std::size_t> UnitOf;  // the unit of each record of the group
    std::int64_t Copies = 0, Pieces = 0;
    // The All flags start true and AnyRoute starts false because Gather folds the records in with
    // &= and |=. Container runs skip that folding, so the flags mean something in bundle runs
    // alone, and Minimum tests bundles_ before it reads them.
    bool AnyRoute = false, AllRoute = true, AllFiveDigit = true, Compatible = false, CompatibleSet = false;
};

// Works through the WorkList once, group by group: Gather sums a group, Minimum settles its limit,
// MakeGroup marks or clears its records. number_ refers to the caller's counter, so the caller
// finds it advanced past the numbers used here.
class PalletMaker {
public:
    PalletMaker(TVxPresortContext& ctx, std::uint8_t level, std::int32_t& number, bool byWeight)
        : ctx_(ctx), work_(ctx.PSCommon->WorkList), flags_(*ctx.OptionsList->CurrentSortFlags()),
          rules_(*ctx.SortRules), level_(level), number_(number), weight_(byWeight),
          bundles_(ctx.SortRules->PeriodicalPalletRun) {}

    void Run() {
        if (work_.empty() || IsEndMarker(*work_[0])) return;
        max_ = weight_ ? flags_.MaxPalletWeight.Raw() : flags_.MaxPiecesPerPallet;
        const std::int64_t groupMinimum = weight_ ? flags_.MinPalletWeight.Raw() : flags_.MinPiecesPerPallet;
        std::size_t i = 0;
        while (i < work_.size() && !IsEndMarker(*work_[i])) {
            Group g = Gather(i);
            // Minimum takes g by reference and may set its totals to 0; MakeGroup then works with
            // those zeros.
            MakeGroup(g, Minimum(g, groupMinimum));
            // Gather takes at least the record at i, so End lies beyond i and the loop moves on.
            i = g.End;
        }
    }

private:
    // Copies (or their weight) of a record, and its pieces (a firm counted once).
    std::int64_t Amount(const Rec& r, std::int64_t count) const {
        // Ten copies of 0.25 pounds give 10 * 0.25 * 10000 = 25000. Rounding happens per record,
        // and group, unit and pallet totals are sums of these rounded values, so they agree with
        // each other exactly.
        return weight_ ? std::llround(static_cast<double>(count) * r.PieceWeight * 10000.0) : count;
    }
    std::int64_t CopiesOf(const Rec& r) const { return Amount(r, PieceCount(r)); }
    std::int64_t PiecesOf(const Rec& r) const { return Amount(r, r.Pieces + r.OutCountyPieces); }

    Group Gather(std::size_t first) {
        Group g;
        g.First = first;
        const std::string key(vxrt::Copy(work_[first]->SortKey.View(), 1, 50));
        std::size_t k = first;
        // Groups are found by adjacency, so the list must be sorted by the key: equal keys that
        // are not neighbours would end up in separate groups.
        for (; k < work_.size() && !IsEndMarker(*work_[k]) && vxrt::Copy(work_[k]->SortKey.View(), 1, 50) == key; ++k) {
            const Rec& r = *work_[k];
            // A unit is what may not be torn apart between pallets: a package in a bundle run,
            // otherwise a container. Package numbers 7, 7, 8 give two units and UnitOf 0, 0, 1.
            const bool newUnit = k == first || (bundles_ ? r.PackageNumber != work_[k - 1]->PackageNumber
                                                         : r.ContainerNumber != work_[k - 1]->ContainerNumber);
            if (newUnit) g.Units.push_back(0);
            g.Units.back() += CopiesOf(r);
            g.UnitOf.push_back(g.Units.size() - 1);
            g.Copies += CopiesOf(r);
            g.Pieces += PiecesOf(r);
            if (!bundles_) continue;
            g.AnyRoute |= r.PackageLevel < 4;
            g.AllRoute &= r.PackageLevel < 4;
            g.AllFiveDigit &= r.PackageLevel == 6;
            // At level 5 a package of level 3 or lower is judged by the flags of its 5-digit
            // scheme group; other records bring their own flag.
            const bool compatible = level_ == 5 && r.PackageLevel <= 3 ? ctx_.PostalTables->AnyFlagForValue(r.FiveDigitSchemeGroup)
                                                                       : r.AutomationCompatible;
            // One compatible record is enough for the whole group. Without the Machinable flag the
            // first record already sets it.
            if (!g.CompatibleSet && (compatible || !flags_.Machinable)) {
                g.Compatible = true;
                g.CompatibleSet = true;
            }
        }
        g.End = k;
        return g;
    }

    bool IsException(const std::string& key) const {
        const auto length = static_cast<std::int32_t>(key.size());
        return bundles_ ? ctx_.OptionsList->FindPalletException(key, length)
                        : ctx_.OptionsList->FindStPalletException(key, length);
    }

    // The group's minimum; a group that makes no pallet gets its totals set to 0.
    std::int64_t Minimum(Group& g, std::int64_t m) {
        const Rec& first = *work_[g.First];
        const bool special = ctx_.SortTable->UseSpecialDestinations;
        // A home SCF group that is not presorted gets a lower limit: 100 pounds by weight, or
        // 100/250 of the piece minimum, so 500 pieces become 200.
        if ((level_ == 12 || level_ == 13) && first.HomeScfFlag && !rules_.PreSorted)
            m = weight_ ? 1000000 : std::llround(100.0 / (250.0 / static_cast<double>(m)));
        const std::string fiveKey = "D" + first.Zip.Str();
        const bool fiveException = IsException(fiveKey);
        const bool fiveOrSeven = level_ == 5 || level_ == 7;
        // Setting the totals to 0 is how a group is refused: with a minimum of 1 or more,
        // MakeGroup finds too few pieces and clears the records. An exception entry for the
        // 5-digit ZIP prevents this.
        if (bundles_ && fiveOrSeven && !fiveException &&
            ((flags_.Machinable && !g.Compatible) || (!flags_.Machinable && !g.AnyRoute)))
            g.Copies = g.Pieces = 0;
        const std::string levelKey = PalletLevelKey(ctx_, first, level_);
        const std::int64_t specialMinimum = weight_ ? flags_.SpecialPalletMinWeightCurrency.Raw() : flags_.SpecialPalletMinPieces;
        const bool oneUnitLevel = level_ == 17 || (level_ == 16 && (weight_ || rules_.MailClass != 2));
        if (!levelKey.empty() && IsException(levelKey)) m = specialMinimum;
        // The later assignment wins, so the order is the rule. At level 17 with special
        // destinations, a weight run over containers ends with the special minimum, while the
        // other runs end with 1.
        if (weight_ && !bundles_) {
            if (oneUnitLevel) m = 1;
            if (special) m = specialMinimum;
        } else {
            if (special) m = specialMinimum;
            if (oneUnitLevel) m = 1;
        }
        // Groups made up entirely of route packages, or entirely of 5-digit packages, are refused
        // here in weight runs and in piece runs that are not machinable.
        if (bundles_ && fiveOrSeven && !fiveException && (weight_ || !flags_.Machinable) && (g.AllRoute || g.AllFiveDigit))
            g.Copies = g.Pieces = 0;
        // Stands last so that it overrides each minimum chosen above.
        if ((level_ == 4 || level_ == 6) && flags_.EntryOfficeRoutePalletsAnySize &&
            ctx_.OptionsList->IsEntryOffice(first.Zip.View(), true))
            m = 1;
        return m;
    }

    // In a bundle run the pallet itself is the container of the packages, so it is written to the
    // container fields, with type 5. Otherwise those fields describe the sack or tub and stay as
    // they are.
    void Mark(Rec& r, std::int32_t number) const {
        if (bundles_) {
            r.ContainerLevel = level_;
            r.GroupFlag = false;
            r.ContainerNumber = number;
            r.ContainerType = 5;
        } else {
            r.PalletNumber = number;
            r.PalletLevel = level_;
        }
    }
    // Level 0 is the sign for "no pallet"; the number keeps its earlier value, so it must not be
    // read without the level.
    void Clear(Rec& r) const {
        if (bundles_) r.ContainerLevel = 0;
        else r.PalletLevel = 0;
    }

    // Pieces are held against the minimum and copies against both limits. With limits 500 and
    // 2000, 450 pieces are cleared, 1500 copies with as many pieces make one pallet, and 4500 are
    // divided.
    void MakeGroup(const Group& g, std::int64_t m) {
        if (g.Pieces < m) {
            for (std::size_t k = g.First; k < g.End; ++k) Clear(*work_[k]);
            return;
        }
        if (g.Copies >= m && g.Copies <= max_) {
            for (std::size_t k = g.First; k < g.End; ++k) Mark(*work_[k], number_);
            ++number_;
            return;
        }
        // Reached with enough pieces but too few copies; such records are neither marked nor
        // cleared.
        if (g.Copies <= max_) return;
        // Several pallets: whole units until the next would pass the maximum.
        std::vector<std::int64_t> totals{0};
        std::vector<std::size_t> counts{0};
        for (std::int64_t unit : g.Units) {
            // The count test keeps a unit larger than the maximum from leaving an empty pallet
            // before it. With a maximum of 1000, units of 400, 500 and 300 become pallets of 900
            // and 300.
            if (counts.back() > 0 && totals.back() + unit > max_) {
                totals.push_back(0);
                counts.push_back(0);
            }
            totals.back() += unit;
            ++counts.back();
        }
        // Must come before the marking, which finds the pallet borders from these totals and
        // counts.
        Balance(g, totals, counts, m);
        if (weight_) MarkByUnits(g, totals, counts, m);
        else MarkByFill(g, totals, m);
        ++number_;
    }

    // Moves units from the end of the pallet before into a short last pallet.
    void Balance(const Group& g, std::vector<std::int64_t>& totals, std::vector<std::size_t>& counts, std::int64_t m) const {
        const std::size_t n = totals.size();
        if (n < 2) return;
        std::int64_t& last = totals[n - 1];
        std::int64_t& before = totals[n - 2];
        // Piece runs divide as integers: a sum of 501 gives 250, which is not above a minimum of
        // 250. Weight runs would compare 250.5 and go ahead.
        const bool halfAbove = weight_ ? (static_cast<double>(last + before) / 2.0 > static_cast<double>(m))
                                       : ((last + before) / 2 > m);
        if (!(last < m && before < max_ && counts[n - 2] > 2 && halfAbove)) return;
        std::size_t firstOfLast = g.Units.size() - counts[n - 1];
        // Stops once the last pallet is above the minimum or the one before is down to one unit.
        // With a maximum of 1000, a minimum of 250 and units 300, 300, 300, 150, the pallets 900
        // and 150 become 600 and 450.
        while (last <= m && counts[n - 2] > 1) {
            const std::int64_t moved = g.Units[--firstOfLast];
            before -= moved;
            last += moved;
            --counts[n - 2];
            ++counts[n - 1];
        }
    }

    void MarkByFill(const Group& g, const std::vector<std::int64_t>& totals, std::int64_t m) {
        std::size_t pallet = 0;
        std::int64_t fill = 0;
        for (std::size_t k = g.First; k < g.End; ++k) {
            Rec& r = *work_[k];
            const std::int64_t copies = CopiesOf(r);
            // The totals are sums of the same CopiesOf values in the same order, so a pallet fills
            // up exactly and the next record with copies passes its total. The second test keeps
            // the index on the last pallet.
            if (fill + copies > totals[pallet] && pallet + 1 < totals.size()) {
                ++pallet;
                fill = 0;
                // A pallet below the minimum takes no new number, since its records are cleared.
                if (totals[pallet] >= m) ++number_;
            }
            fill += copies;
            if (totals[pallet] >= m) Mark(r, number_);
            else Clear(r);
        }
    }

    void MarkByUnits(const Group& g, const std::vector<std::int64_t>& totals, const std::vector<std::size_t>& counts,
                     std::int64_t m) {
        std::size_t pallet = 0, seen = 0;
        for (std::size_t k = g.First; k < g.End; ++k) {
            const std::size_t index = k - g.First;
            if (index == 0 || g.UnitOf[index] != g.UnitOf[index - 1]) ++seen;
            // Counts units instead of adding weights. With counts of 2 and 1, the third unit
            // raises seen to 3, which opens the second pallet with that unit as its first.
            if (seen > counts[pallet] && pallet + 1 < totals.size()) {
                ++pallet;
                seen = 1;
                ++number_;
            }
            if (totals[pallet] >= m) Mark(*work_[k], number_);
            else Clear(*work_[k]);
        }
        // In a bundle run Mark writes the container fields that this call reads and resets, so it
        // has to follow the loop.
        ClearRouteOnlyContainers(g);
    }

    // Weight pallets of levels 5 and 7: containers of route or 5-digit packages only leave the pallet level.
    void ClearRouteOnlyContainers(const Group& g) {
        const Rec& first = *work_[g.First];
        if (!(level_ == 5 || level_ == 7) || IsException("D" + first.Zip.Str()) || first.ContainerNumber == 0) return;
        std::size_t k = g.First;
        while (k < g.End) {
            std::size_t end = k;
            bool route = true, five = true;
            for (; end < g.End && work_[end]->ContainerNumber == work_[k]->ContainerNumber; ++end) {
                route &= work_[end]->PackageLevel < 4;
                five &= work_[end]->PackageLevel == 6;
            }
            // Judged per run of neighbouring records with one container number: package levels 1
            // and 3 together, or 6 and 6, are reset, while 3 and 6 together stay.
            if (route || five)
                for (std::size_t j = k; j < end; ++j) {
                    work_[j]->ContainerLevel = 0;
                    work_[j]->ContainerNumber = 0;
                    work_[j]->ContainerType = 0;
                }
            k = end;
        }
    }

    TVxPresortContext& ctx_;
    std::vector<Rec*>& work_;
    const TVxSortFlags& flags_;
    const TVxPostalSortRules& rules_;
    std::uint8_t level_;
    std::int32_t& number_;
    bool weight_, bundles_;
    std::int64_t max_ = 0;
};

}  // namespace

void MakeLevelPallets(TVxPresortContext& ctx, std::uint8_t level, std::int32_t& number) {
    if (ctx.SortRules->PalletPass) return MakeLevelPalletsByWeight(ctx, level, number);
    PalletMaker(ctx, level, number, false).Run();
}

void MakeLevelPalletsByWeight(TVxPresortContext& ctx, std::uint8_t level, std::int32_t& number) {
    PalletMaker(ctx, level, number, true).Run();
}

void ReinsertSplitRecords(TVxPresortContext& ctx) {
    auto& table = ctx.SortTable->Records;
    auto& pool = ctx.PSCommon->SplitRecords;
    for (Rec* r : ctx.PSCommon->WorkList) {
        if (!r->SplitFlag) continue;
        // Clearing the flag keeps a second call from looking for the same record again.
        r->SplitFlag = false;
        for (auto it = pool.begin(); it != pool.end(); ++it)
            if (it->get() == r) {
                // Ownership passes from the pool to the table while the record itself stays in
                // place, so the WorkList's raw pointer remains valid. An empty table has no end
                // marker to stay ahead of, hence the offset of 0.
                table.insert(table.end() - (table.empty() ? 0 : 1), std::move(*it));
                pool.erase(it);
                // The erase invalidates the iterator, so the search must stop here.
                break;
            }
    }
}

bool IsContainerAllowedForZip(const TVxPresortContext& ctx, const TVxPostalSortTableRec& record) {
    const TVxPostalSortOptionsList& options = *ctx.OptionsList;
    if (!options.IsListEntryOffice(record.Zip.View())) return true;
    return options.CurrentSortFlags()->SkipTableEntryOffices && options.IsSackLabelAllowed(record.Zip.View());
}
