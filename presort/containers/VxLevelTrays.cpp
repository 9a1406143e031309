// Trays of one container level.
#include "presort/containers/VxLevelTrays.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "presort/bundles/VxListSections.h"
#include "presort/bundles/VxRecordSplits.h"
#include "presort/bundles/VxSortOrder.h"
#include "presort/containers/VxLevelSacks.h"
#include "presort/core/VxPSCommon.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"

namespace {

using Rec = TVxPostalSortTableRec;

bool OneOf(std::uint8_t level, std::initializer_list<int> levels) {
    return std::find(levels.begin(), levels.end(), level) != levels.end();
}

// How many trays of each size a group fills, and how the last two two-foot trays share.
struct TrayCount {
    std::int64_t TwoFoot = 0, OneFoot = 0;
    bool Sharing = false;
    std::int64_t ShareFirst = 0, ShareSecond = 0;
};

// Cuts the WorkList into trays, one destination group at a time. MakeGroup counts the pieces, then
// leaves the group untrayed, gives it to OneTray, or counts trays and pours the records into them.
// Work is by index with end_ as the bound, because Split adds records to the list while loops are
// running over it.
class TrayMaker {
public:
    TrayMaker(TVxPresortContext& ctx, std::uint8_t level, std::int32_t& number, int mode)
        : ctx_(ctx), work_(ctx.PSCommon->WorkList), flags_(*ctx.OptionsList->CurrentSortFlags()),
          rules_(*ctx.SortRules), common_(*ctx.PSCommon), level_(level), number_(number), mode_(mode) {
        if (ctx.SectionList && ctx.SectionList->Current) section_ = *ctx.SectionList->Current;
    }

    void Run() {
        limits_ = GetTrayLimits(ctx_, level_, mode_);
        const TVxTrayLimits saved = limits_;
        // OneTray needs the threshold as it was before MakeGroup lowered it for a home group, so
        // that an underfilled tray still gets the basic rate.
        savedB1_ = saved.B1;
        if (work_.empty() || IsEndMarker(*work_[0])) return;
        std::size_t i = 0;
        while (i < work_.size() && !IsEndMarker(*work_[i])) {
            i = MakeGroup(i);
            // MakeGroup changes P, B1 and L1 for single groups; without this reset the next
            // destination would inherit them.
            limits_.P = saved.P;
            limits_.B1 = saved.B1;
            if (flags_.UseEmmTrays) limits_.L1 = saved.L1;
        }
    }

private:
    bool Emm() const { return flags_.UseEmmTrays; }
    // Rounds up, so a fraction of a piece raises the threshold: with a factor of 0.75, 250 pieces
    // give 187.5 and so 188.
    std::int64_t Full(std::int32_t pieces) const { return RoundUpToInteger(pieces * rules_.TrayFillFactor); }
    std::uint8_t TrayType(bool twoFoot) const { return Emm() ? 3 : twoFoot ? 2 : 1; }

    // Returns the index one past the group. The end marker stops the scan, so it is not counted or
    // trayed; `first` must be a real record, which Run checks before the call.
    std::size_t GroupEnd(std::size_t first) const {
        const std::string key(vxrt::Copy(work_[first]->SortKey.View(), 1, 50));
        std::size_t k = first;
        while (k < work_.size() && !IsEndMarker(*work_[k]) && vxrt::Copy(work_[k]->SortKey.View(), 1, 50) == key) ++k;
        return k;
    }

    // The record at `k` keeps `keep` pieces; the rest follows it as a new record of the group.
    void Split(std::size_t k, std::int32_t keep) {
        SplitRecordAtCountToWorkList(ctx_, *work_[k], keep, k + 1);
        // The new record belongs to the current group. Without this step the loops bounded by end_
        // would miss the last record of the group.
        ++end_;
    }

    // Saturation and high-density route packages of a postal-route group.
    void RoutePackages(std::size_t first, std::int64_t n, std::int64_t residentialSum) {
        const Rec& g = *work_[first];
        bool partial = false;
        std::int32_t residential = 0;
        char code = ' ';
        ctx_.OptionsList->FindSaturationRoute(g.Zip.View(), g.CarrierRoute.View(), static_cast<std::int32_t>(n),
                                              static_cast<std::int32_t>(residentialSum), partial, residential, false, code);
        // A saturation or high-density result counts for SequenceType 1 alone; other groups go on
        // as if no code had been found.
        if (g.SequenceType != 1) code = ' ';
        for (std::size_t k = first; k < end_; ++k) {
            Rec& r = *work_[k];
            r.PackageLevel = code == 'S' ? 1 : code == 'H' ? 2 : 3;
            if (code == 'S') r.RouteFlag = partial;
            if (code != ' ' || r.NoPieceKindFlag) {
                r.RouteDeliveries = partial ? static_cast<std::int32_t>(residentialSum) : residential;
                r.PackagePieceTotal = static_cast<std::int32_t>(n);
            } else {
                // Without a code or NoPieceKindFlag the record loses its route data. Its
                // PackageLevel of 0 later makes Mark write ContainerLevel 0 at level 20.
                r.PackageLevel = 0;
                r.RouteDeliveries = r.PackagePieceTotal = r.PackageNumber = r.OriginalPackageNumber = 0;
                r.BasicRateFlag = false;
                r.CarrierRoute = "";
            }
        }
    }

    // Trays the group that starts at `first` and returns where the next one starts. The return
    // value is end_, which includes records added by splits.
    std::size_t MakeGroup(std::size_t first) {
        end_ = GroupEnd(first);
        std::int64_t n = 0, residential = 0;
        for (std::size_t k = first; k < end_; ++k) {
            n += work_[k]->Pieces;
            residential += work_[k]->ResidentialCount;
        }
        const Rec& g = *work_[first];
        // Comparing the first and last records is enough as long as the sort order keeps equal
        // ZIPs together. Mark uses the result to choose between levels 8 and 6.
        spansZips_ = work_[end_ - 1]->Zip != g.Zip.View();
        const bool homeScf = OneOf(level_, {12, 14}) && g.HomeScfFlag;
        const bool homeAdc = level_ == 15 && g.HomeAdcFlag && (mode_ == tmAutomation || mode_ == tmMachinable);
        if (homeScf || homeAdc) {
            // A threshold of 1 lets a home group of a single piece count as a full tray. EMM trays
            // have one size, so their L1 has to drop as well.
            limits_.B1 = 1;
            if (Emm()) limits_.L1 = 1;
        }
        // At these levels a group under 150 pieces is handled as if it were empty: n becomes 0
        // while the records keep their Pieces. The zero then fails the tray tests below.
        if (OneOf(level_, {10, 11, 12, 14, 15}) && n < 150 && !(homeScf && mode_ == tmPackageTrays) && !homeAdc) n = 0;
        // Has to run before the trays are made, because Mark derives the container level from the
        // PackageLevel set here.
        if (level_ == 20) RoutePackages(first, n, residential);
        // Limits the packages when the group misses a full tray of either size. With sizes 250 and
        // 500 and a factor of 0.75, 180 and 300 pieces switch P on, while 200 pieces leave it as
        // it was.
        if (level_ == 8 && section_.AutoCompatiblePostalRouteSection &&
            (n < Full(flags_.MaxPiecesPerShortTray) || (n > flags_.MaxPiecesPerShortTray && n < Full(flags_.MaxPiecesPerTray))))
            limits_.P = true;
        previousKey_.reset();
        packageFill_ = 0;

        const TVxTrayLimits& t = limits_;
        // Too few pieces for a tray: the level is cleared so that the records count as untrayed.
        // Home SCF groups and level 17 go on to the tests below, and a home group that matches
        // none of them keeps its fields unchanged.
        if (n < t.B1 && !g.HomeScfFlag && level_ != 17) {
            for (std::size_t k = first; k < end_; ++k) work_[k]->ContainerLevel = 0;
            return end_;
        }
        // One tray is enough in four cases. With A 250, B1 188, L 500 and L1 375, 200 pieces fill
        // a one-foot tray and 400 a two-foot tray; 300 need O, and level 17 accepts any smaller
        // number. Other counts above A go to the pouring below.
        if ((t.B1 <= n && n <= t.A) || (t.L1 <= n && n <= t.L) || (t.A < n && n < t.L1 && t.O && level_ != 20) ||
            (level_ == 17 && n < t.B1)) {
            OneTray(first, n);
            return end_;
        }
        if (n > t.L || n > t.A) {
            // The counting, as an argument, finishes before the pouring starts. That matters
            // because it splits records and moves end_, which the pouring loop reads.
            if (mode_ == tmPackageTrays) PourPackageTrays(first, CountPackageTrays(first, n));
            else Pour(first, Count(n));
        }
        return end_;
    }

    void OneTray(std::size_t first, std::int64_t n) {
        const std::uint8_t type = TrayType(n > limits_.A);
        for (std::size_t k = first; k < end_; ++k) {
            // Mark can split the record when packages are limited. The remainder lands at k + 1
            // and end_ grows, so this loop visits it next.
            Mark(k, type, true);
            Rec& r = *work_[k];
            // Tests the unlowered threshold: a home group of 40 pieces gets its tray through B1 =
            // 1 but is still flagged for the basic rate when savedB1_ is 188.
            if (n < savedB1_) r.BasicRateFlag = true;
            else if (r.HomeScfFlag && r.AutomationFlag && flags_.Machinable && n < 150) r.BasicRateFlag = true;
            if (!limits_.P && mode_ != tmPackageTrays) r.GroupFlag = true;
        }
        ++number_;
        if (mode_ != tmPackageTrays) ++common_.PackageCounter;
    }

    // Container fields of the record at `k` in the current tray; its package within the tray.
    void Mark(std::size_t k, std::uint8_t type, bool oneTray) {
        Rec& r = *work_[k];
        r.ContainerNumber = number_;
        r.ContainerType = type;
        switch (level_) {
            case 8: r.ContainerLevel = spansZips_ ? 8 : 6; break;
            case 14: r.ContainerLevel = 14; r.PackageLevel = 8; break;
            case 20: r.ContainerLevel = r.PackageLevel >= 1 && r.PackageLevel <= 3 ? r.PackageLevel : 0; break;
            default: r.ContainerLevel = level_; break;
        }
        // Package trays keep the package numbers they arrived with.
        if (mode_ == tmPackageTrays) return;
        if ((mode_ == tmAutomation || mode_ == tmMachinable) && OneOf(level_, {10, 11, 12, 14, 15, 17})) {
            std::string key;
            // The key says where one package ends: three ZIP digits at levels 14 and 15, the full
            // ZIP at 10 and 11, the package level at 17, with the ADC added for level 9. Level 12
            // builds no key, so its group changes package only when a tray closes.
            if (level_ == 14 || level_ == 15) key = std::string(vxrt::Copy(r.Zip.View(), 1, 3));
            else if (level_ == 17) key = (r.PackageLevel == 9 ? BlankFilled(r.AdcNumber, 8) : "") + std::to_string(r.PackageLevel);
            else if (level_ == 10 || level_ == 11) key = r.Zip.Str();
            if (key != previousKey_) ++common_.PackageCounter;
            previousKey_ = key;
            // Fills in a missing package level and keeps one that is already set.
            if (r.PackageLevel == 0) r.PackageLevel = level_ == 12 || level_ == 14 ? 8 : level_ == 15 ? 9 : level_ == 17 ? 11 : 6;
            r.PackageNumber = r.OriginalPackageNumber = common_.PackageCounter;
        } else if (OneOf(level_, {6, 8, 20})) {
            std::string key;
            if (level_ == 6) key = r.CarrierRoute.Str();
            else if (level_ == 8) key = r.CarrierRoute.Str() + r.Zip.Str();
            // Package numbers rise but need not be consecutive: in a group that takes one tray a
            // new key moves the counter by two, for example from 5 to 7.
            if (key != previousKey_) common_.PackageCounter += oneTray ? 2 : 1;
            previousKey_ = key;
            if (limits_.P) JoinLimitedPackage(k);
            else r.PackageNumber = r.OriginalPackageNumber = common_.PackageCounter;
        }
    }

    // Packages inside the tray hold at most MaxPiecesPerPackage pieces; a record that passes it is cut.
    void JoinLimitedPackage(std::size_t k) {
        Rec& r = *work_[k];
        const std::int32_t max = flags_.MaxPiecesPerPackage;
        // A maximum of 0 or less turns the limit off.
        if (max > 0 && packageFill_ >= max) {
            ++common_.PackageCounter;
            packageFill_ = 0;
        }
        r.PackageNumber = r.OriginalPackageNumber = common_.PackageCounter;
        if (max > 0 && packageFill_ + r.Pieces > max) {
            // With a maximum of 150 and 100 pieces in the package, a record of 120 keeps 50. The
            // other 70 become the next record, which opens a new package. At least one piece is
            // kept, because a full package was closed above.
            Split(k, static_cast<std::int32_t>(max - packageFill_));
            ++common_.PackageCounter;
            packageFill_ = 0;
        } else {
            packageFill_ += r.Pieces;
        }
    }

    // The trays of a remainder r below L; the pieces left without a tray of their own.
    // Package trays (mode 2) always tray a remainder between A and L1.
    std::int64_t Remainder(TrayCount& c, std::int64_t r, bool packageTrays) const {
        const TVxTrayLimits& t = limits_;
        if (t.L1 <= r && r < t.L) {
            ++c.TwoFoot;
        } else if (t.B1 <= r && r <= t.A) {
            ++c.OneFoot;
        } else if (r < t.B1) {
            if (level_ == 20 && r <= 9) return 10;
            // Without R, or when a one-foot tray is already counted, the pieces are handed back to
            // the caller, which may share them between two-foot trays.
            if (!t.R || c.OneFoot != 0) return r;
            ++c.OneFoot;
        } else if (t.A < r && r < t.L1 && (t.R || packageTrays)) {
            // With O the whole remainder goes into a two-foot tray. Otherwise a one-foot tray
            // takes A pieces and the excess is returned: 300 pieces with A 250 leave 50.
            if (t.O) {
                ++c.TwoFoot;
            } else {
                ++c.OneFoot;
                const std::int64_t m = r - t.A;
                return level_ == 20 && m < 10 ? 10 : m;
            }
        }
        return 0;
    }

    // Two-foot and one-foot trays of a group of n pieces (modes 0, 1 and 3).
    TrayCount Count(std::int64_t n) const {
        const TVxTrayLimits& t = limits_;
        TrayCount c;
        std::int64_t r = n;
        // The test for L above 0 keeps the loop from running forever at a level without limits,
        // where L stays 0.
        while (t.L > 0 && r >= t.L) {
            ++c.TwoFoot;
            r -= t.L;
        }
        const std::int64_t m = Remainder(c, r, false);
        Share(c, m, false);
        if (c.OneFoot == 0 && t.R) c.OneFoot = 1;
        return c;
    }

    // The last two two-foot trays share a remainder that would be too small on its own.
    void Share(TrayCount& c, std::int64_t m, bool bothEqual) const {
        if (c.TwoFoot <= 1 || m <= 0 || c.OneFoot != 0) return;
        // With L 500, L1 300 and 121 pieces left after two full trays, h is 310. The last full
        // tray and the remainder become trays of 310 and 311, making three in total.
        const std::int64_t h = (m + limits_.L) / 2;
        // Both shares have to be fuller than L1; otherwise the full trays stay full and the
        // remainder gets no two-foot tray.
        if (h <= limits_.L1) return;
        c.Sharing = true;
        c.ShareFirst = h;
        c.ShareSecond = bothEqual ? h : std::min<std::int64_t>(m + limits_.L - h, limits_.L);
        ++c.TwoFoot;
    }

    // The trays of a group, used up one by one as the records are poured in.
    struct Pouring {
        TrayCount Trays;
        std::int64_t Fill = 0;
        bool Left() const { return Trays.TwoFoot + Trays.OneFoot > 0; }
        bool TwoFoot() const { return Trays.TwoFoot > 0; }
    };

    // Size of the tray now being filled. Two-foot trays are used first, and the count still open
    // tells where sharing starts: more than two open means L, two means the first share, one means
    // the second.
    std::int64_t Size(const Pouring& p) const {
        if (p.Trays.TwoFoot == 0) return limits_.A;
        if (!p.Trays.Sharing || p.Trays.TwoFoot > 2) return limits_.L;
        return p.Trays.TwoFoot == 2 ? p.Trays.ShareFirst : p.Trays.ShareSecond;
    }

    // Uses up one tray and moves on to the next number. Call it only while Left() is true, or the
    // one-foot count turns negative.
    void Close(Pouring& p, bool packages) {
        if (p.Trays.TwoFoot > 0) --p.Trays.TwoFoot;
        else --p.Trays.OneFoot;
        ++number_;
        if (packages) ++common_.PackageCounter;
        p.Fill = 0;
    }

    // Records into the counted trays, split where a tray boundary falls inside one.
    void Pour(std::size_t first, const TrayCount& count) {
        Pouring p{count};
        const std::int32_t least = rules_.PackageMinimum + 1;
        // Stops when the counted trays are used up; records beyond that point keep their container
        // fields as they were.
        for (std::size_t k = first; k < end_ && p.Left(); ++k) {
            Rec& r = *work_[k];
            std::int64_t size = Size(p);
            const std::int64_t q = r.Pieces;
            bool closes = false;
            if (p.Fill + q > size) {
                std::int64_t part = size - p.Fill;
                // Moves the cut back so that the rest is not too small for a package. With a
                // minimum of 9, room for 20 and a record of 25, the rest would be 5, so 15 stay
                // and 10 move on.
                if (limits_.P && q - part < least && q >= 2 * least) part = q - least;
                const bool split = limits_.P ? part > rules_.PackageMinimum && q - part > rules_.PackageMinimum
                                             : part > 0 && part < q;
                if (split) {
                    Split(k, static_cast<std::int32_t>(part));
                    // The moved cut can leave the tray below its size, so the closing has to be
                    // remembered; the fill alone would not trigger it.
                    closes = true;
                } else if (p.Fill > 0) {
                    // The record cannot be cut, so it goes whole into the next tray, whose size
                    // may differ. In an empty tray it is accepted even above the size, which keeps
                    // the loop moving.
                    Close(p, true);
                    if (!p.Left()) break;
                    size = Size(p);
                }
            }
            Mark(k, TrayType(p.TwoFoot()), false);
            if (!limits_.P) r.GroupFlag = true;
            // Reads Pieces again instead of using q, because the record may have been split since.
            p.Fill += r.Pieces;
            if (closes || p.Fill >= size) Close(p, true);
        }
        // The next group has to start with a new number. When the last tray closed exactly full,
        // this skips one.
        ++number_;
        if (mode_ == tmAutomation || mode_ == tmMachinable || level_ == 20) ++common_.PackageCounter;
    }

    // Mode 2: whole two-foot trays are cut from the records first; the rest is counted as in the other modes.
    TrayCount CountPackageTrays(std::size_t first, std::int64_t n) {
        const TVxTrayLimits& t = limits_;
        TrayCount c;
        std::int64_t r = n;
        std::size_t pos = first;
        while (t.L > 0 && r >= t.L) {
            std::int64_t took = 0;
            while (pos < end_ && took + work_[pos]->Pieces < t.L) took += work_[pos++]->Pieces;
            // Cuts a record only when whole records leave the tray below L1. With L 500 and L1
            // 375, 400 pieces are accepted as they are, while 300 followed by a record of 300 take
            // 200 from it.
            if (took < t.L1 && pos < end_) {
                Rec& next = *work_[pos];
                const std::int64_t keep = t.L - took;
                if (keep < next.Pieces) {
                    Split(pos, static_cast<std::int32_t>(keep));
                    // The part that was cut off goes into another tray, so it may not keep the
                    // package number of the part before it.
                    ++work_[pos + 1]->PackageNumber;
                    took = t.L;
                } else {
                    took += next.Pieces;
                }
                ++pos;
            }
            ++c.TwoFoot;
            // No records are left to take, so r would not shrink and the loop would not end.
            if (took == 0) break;
            r -= took;
        }
        const std::int64_t m = Remainder(c, r, true);
        Share(c, m, true);
        return c;
    }

    // Mode 2 pouring: a tray closes before a record that would overfill it; no split, no packages.
    void PourPackageTrays(std::size_t first, const TrayCount& count) {
        Pouring p{count};
        for (std::size_t k = first; k < end_ && p.Left(); ++k) {
            Rec& r = *work_[k];
            // An empty tray accepts an oversized record; otherwise that record would close tray
            // after tray without being placed.
            if (p.Fill > 0 && p.Fill + r.Pieces > Size(p)) {
                Close(p, false);
                if (!p.Left()) break;
            }
            r.ContainerNumber = number_;
            r.ContainerLevel = level_;
            r.ContainerType = TrayType(p.TwoFoot());
            p.Fill += r.Pieces;
            if (p.Fill >= Size(p)) Close(p, false);
        }
        ++number_;
    }

    TVxPresortContext& ctx_;
    std::vector<Rec*>& work_;
    TVxSortFlags& flags_;
    const TVxPostalSortRules& rules_;
    TVxPSCommonDataAndRoutines& common_;
    std::uint8_t level_;
    std::int32_t& number_;
    int mode_;
    TVxPostalSectionRecord section_;
    TVxTrayLimits limits_;
    std::size_t end_ = 0;
    bool spansZips_ = false;
    // Unset at the start of a group, so the first record opens a package whatever its key is.
    std::optional<std::string> previousKey_;
    std::int64_t packageFill_ = 0;
    std::int32_t savedB1_ = 0;
};

}  // namespace

// Halves go up for positive values, so 2.5 gives 3. The cut is toward zero, so -2.7 gives -2.
std::int64_t RoundToInteger(double x) { return static_cast<std::int64_t>(std::trunc(x + 0.5)); }

// The braces fill A, B1, L, L1, P, O and R in that order. A level without a branch keeps zeros and
// false, for which Count finds no trays.
TVxTrayLimits GetTrayLimits(const TVxPresortContext& ctx, std::uint8_t level, int mode) {
    const TVxSortFlags& flags = *ctx.OptionsList->CurrentSortFlags();
    TVxPostalSectionRecord section;
    if (ctx.SectionList && ctx.SectionList->Current) section = *ctx.SectionList->Current;
    const double fill = ctx.SortRules->TrayFillFactor;
    const std::int32_t a0 = flags.MaxPiecesPerShortTray, l0 = flags.MaxPiecesPerTray;
    auto full = [&](std::int32_t x) { return static_cast<std::int32_t>(RoundUpToInteger(x * fill)); };
    const bool m0 = mode == tmAutomation, m1 = mode == tmMachinable, m2 = mode == tmPackageTrays;
    const bool s = (section.ExtraHeavyAutoSection && m0) || (section.HeavyMachinableSection && m1) || m2;
    const bool drop = flags.DropUntrayedRoutes, autoRoute = section.AutoCompatiblePostalRouteSection;
    // Caps the one-foot threshold at 150: a full count of 188 becomes 150, while 120 stays 120.
    const std::int32_t capped = std::min(full(a0), 150);
    TVxTrayLimits t;
    if ((level >= 1 && level <= 5) || level == 20) {
        t = {a0, full(a0), l0, full(l0), section.ExtraHeavyPostalRouteSection, false, false};
    } else if (level == 6 && flags.ThreeDigitPostalRouteTrays) {
        t = {a0, full(a0), l0, full(l0), !autoRoute, !autoRoute, !drop && !autoRoute};
    } else if (level == 6 || level == 8) {
        t = {a0, 10, l0, full(l0), !autoRoute, true, !drop};
    } else if (level == 10 || level == 11 || level == 14 || level == 12) {
        t = {a0, m0 || m2 ? capped : full(a0), l0, full(l0), s, m0, m0 && !drop};
        if (level != 10) t.R = (m0 || m1) && !drop;
        if (level == 12) {
            // With L1 at one above A there is no gap between the two sizes: a count above A and up
            // to L makes one two-foot tray.
            t.L1 = m0 || m2 ? full(l0) : a0 + 1;
            t.O = m0 || m1;
        }
    } else if (level == 15) {
        t = {a0, m0 || m1 || m2 ? capped : full(a0), l0, full(l0), s, m0 || m1,
             !drop && (m0 || (m1 && ctx.SortRules->MailClass != 0))};
    } else if (level == 17) {
        t = {a0, full(a0), l0, full(l0), s, true, true};
    } else if (level == 18 || level == 19) {
        // With A at 0 and L1 at 1, a single piece already fills a two-foot tray.
        t = {0, 0, l0, 1, true, true, true};
    }
    if (flags.UseEmmTrays) {
        // EMM trays have one size, so the one-foot limits take over the two-foot values. This has
        // to follow the branches, which set L and L1.
        t.A = t.L;
        t.B1 = t.L1;
        if (level == 17) t.B1 = t.L1 = 1;
    }
    return t;
}

void MakeLevelTrays(TVxPresortContext& ctx, std::uint8_t level, std::int32_t& number, int mode) {
    TrayMaker(ctx, level, number, mode).Run();
}
