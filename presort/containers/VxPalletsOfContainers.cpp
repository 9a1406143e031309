// Pallets of trays and tubs.
#include "presort/containers/VxPalletsOfContainers.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "presort/bundles/VxRecordSplits.h"
#include "presort/containers/VxPalletLevelKey.h"
#include "presort/core/VxPSCommon.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"

namespace {

using Rec = TVxPostalSortTableRec;

// A container's size in one-foot tray equivalents: a two-foot tray counts twice, a sack not at all.
std::int32_t Equivalents(std::uint8_t containerType) {
    switch (containerType) {
        case 1: case 3: case 4: return 1;
        case 2: return 2;
        default: return 0;
    }
}

// A pallet being filled is held in this type too; its Copies and Size are then the sums over the
// containers put on it.
struct Container {
    std::int64_t Copies = 0;
    std::int32_t Size = 0;  // one-foot tray equivalents
};

// The containers of one group and how many of each kind.
struct Group {
    // The group is the half-open range from First to End of the WorkList.
    std::size_t First = 0, End = 0;
    std::vector<Container> Containers;
    std::int64_t Copies = 0;
    std::int64_t OneFoot = 0, TwoFoot = 0, Emm = 0, Tubs = 0;
    // EMM trays and tubs are left out because they are limited by their own counts. 10 one-foot
    // and 31 two-foot trays make 72.
    std::int64_t Equivalents() const { return OneFoot + 2 * TwoFoot; }
};

class PalletsOfContainersMaker {
public:
    PalletsOfContainersMaker(TVxPresortContext& ctx, std::uint8_t level, std::int32_t& number)
        : ctx_(ctx), work_(ctx.PSCommon->WorkList), flags_(*ctx.OptionsList->CurrentSortFlags()),
          letters_(ctx.SortRules->Shape == 1), level_(level), number_(number) {}

    void Run() {
        if (work_.empty() || IsEndMarker(*work_[0])) return;
        // The pieces that together weigh at most 2,200 lb, rounded down: at 0.3 lb a piece the
        // limit is 7,333. Without a positive piece weight there is no weight limit.
        weightLimit_ = flags_.PieceWeight > 0 ? static_cast<std::int64_t>(std::trunc(2200.0 / flags_.PieceWeight)) : std::numeric_limits<std::int64_t>::max();
        const std::int32_t groupMinimum = flags_.MinPiecesPerPallet;
        std::size_t i = 0;
        while (i < work_.size() && !IsEndMarker(*work_[i])) {
            const Group g = Gather(i);
            MakeGroup(g, Minimum(g, groupMinimum));
            flags_.MinPiecesPerPallet = groupMinimum;
            // Gather takes at least the record at i, which is no end marker, so the loop always
            // moves on.
            i = g.End;
        }
    }

private:
    Group Gather(std::size_t first) const {
        Group g;
        g.First = first;
        const std::string key(vxrt::Copy(work_[first]->SortKey.View(), 1, 50));
        std::size_t k = first;
        for (; k < work_.size() && !IsEndMarker(*work_[k]) && vxrt::Copy(work_[k]->SortKey.View(), 1, 50) == key; ++k) {
            const Rec& r = *work_[k];
            // A new container is seen by a change of number between neighbours, so the records of
            // one container must lie together or it is counted twice. Testing for the first record
            // beforehand keeps the read of k - 1 inside the group.
            if (k == first || r.ContainerNumber != work_[k - 1]->ContainerNumber) {
                g.Containers.push_back({0, Equivalents(r.ContainerType)});
                switch (r.ContainerType) {
                    case 1: ++g.OneFoot; break;
                    case 2: ++g.TwoFoot; break;
                    case 3: ++g.Emm; break;
                    case 4: ++g.Tubs; break;
                    default: break;
                }
            }
            g.Containers.back().Copies += PieceCount(r);
            g.Copies += PieceCount(r);
        }
        g.End = k;
        return g;
    }

    std::int64_t Minimum(const Group& g, std::int64_t m) const {
        const Rec& r = *work_[g.First];
        const std::string key = PalletLevelKey(ctx_, r, level_);
        // With a minimum of 1, a pallet holding even one copy qualifies. The result matters only
        // when SeveralPallets divides the group; the other two outcomes of MakeGroup don't look at
        // it.
        if (((level_ == 12 || level_ == 13) && r.HomeScfFlag && r.EntryCode == 11) ||
            (!key.empty() && ctx_.OptionsList->FindPalletException(key, static_cast<std::int32_t>(key.size()))) ||
            ctx_.SortTable->UseSpecialDestinations || level_ == 17)
            return 1;
        return m;
    }

    void Mark(std::size_t first, std::size_t end, bool onPallet) {
        for (std::size_t k = first; k < end; ++k) {
            work_[k]->PalletLevel = onPallet ? level_ : 0;
            if (onPallet) work_[k]->PalletNumber = number_;
        }
    }

    void MakeGroup(const Group& g, std::int64_t minimum) {
        const Rec& first = *work_[g.First];
        const bool trays = g.OneFoot + g.TwoFoot > 0;
        const bool exempt = (level_ == 13 && first.HomeScfFlag) || level_ == 17;
        // Each kind is judged by itself: for letters, 80 one-foot trays with 10 EMM trays are
        // still too few because of the EMM trays. Sacks are in none of these counts, so a group of
        // sacks alone is not held back here.
        const bool tooFew = (!letters_ && g.Tubs >= 1 && g.Tubs <= 23) || (letters_ && trays && g.Equivalents() < 72) ||
                            (letters_ && g.Emm >= 1 && g.Emm <= 47);
        if (tooFew && !exempt) {
            for (std::size_t k = g.First; k < g.End; ++k) {
                work_[k]->PalletLevel = 0;
                work_[k]->PalletNumber = 0;
            }
            return;
        }
        // Exactly 144 equivalents of trays alone miss this case and go to SeveralPallets, where
        // they still fit one pallet but must also reach the minimum.
        if (g.Copies <= weightLimit_ && ((letters_ && trays && g.Equivalents() < 144) || (!letters_ && g.Tubs >= 1 && g.Tubs <= 95) ||
                                         (letters_ && g.Emm >= 1 && g.Emm <= 95))) {
            Mark(g.First, g.End, true);
            ++number_;
            return;
        }
        // Sacks have size 0, so of the two limits only the weight can divide them.
        SeveralPallets(g, minimum, letters_ && trays ? 144 : 95);
    }

    // Containers fill pallets in order within the weight and size limits; a pallet below the minimum is none.
    void SeveralPallets(const Group& g, std::int64_t minimum, std::int32_t room) {
        std::vector<Container> pallets(1);
        for (const Container& c : g.Containers) {
            Container& p = pallets.back();
            const bool fits = p.Copies + c.Copies <= weightLimit_ && p.Size + c.Size <= room;
            // A container that exceeds a limit by itself stays on the pallet that is still empty,
            // so no empty pallet is left behind it.
            if (!fits && (p.Copies > 0 || p.Size > 0)) pallets.emplace_back();
            pallets.back().Copies += c.Copies;
            pallets.back().Size += c.Size;
        }
        std::size_t pallet = 0;
        std::int64_t fill = 0;
        for (std::size_t k = g.First; k < g.End; ++k) {
            Rec& r = *work_[k];
            // The records are walked in the order in which their containers were packed, so the
            // copy totals find the pallet borders again. With pallets of 5,000 and 3,000 copies, a
            // record of 200 after the first 5,000 opens the second. The last pallet takes whatever
            // remains.
            if (fill + PieceCount(r) > pallets[pallet].Copies && pallet + 1 < pallets.size()) {
                ++pallet;
                fill = 0;
                // Moving on only for a qualifying pallet keeps two qualifying pallets from sharing
                // a number.
                if (pallets[pallet].Copies >= minimum) ++number_;
            }
            fill += PieceCount(r);
            const bool qualifies = pallets[pallet].Copies >= minimum;
            r.PalletLevel = qualifies ? level_ : 0;
            if (qualifies) r.PalletNumber = number_;
        }
        // Leaves number_ at a value not yet used, as the next group expects.
        ++number_;
    }

    TVxPresortContext& ctx_;
    std::vector<Rec*>& work_;
    TVxSortFlags& flags_;
    bool letters_;
    std::uint8_t level_;
    std::int32_t& number_;
    // Stays 0 until Run works it out, so the grouping methods depend on Run having set it.
    std::int64_t weightLimit_ = 0;
};

}  // namespace

void MakePalletsOfContainers(TVxPresortContext& ctx, std::uint8_t level, std::int32_t& number) {
    PalletsOfContainersMaker(ctx, level, number).Run();
}
