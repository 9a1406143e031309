// Sample and bundle routes, the walk-sequence and line-of-travel decisions
// per carrier route, and the carrier-route check of Marketing Mail.
#include <algorithm>
#include <cstring>
#include <tuple>

#include "presort/core/VxAddressList.h"
#include "presort/core/VxPSCommon.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalTables.h"

// Fills sample routes with unaddressed pieces and settles which addresses keep their carrier
// route, and in which sequence. The methods share Items and read the sort's flags and records
// through ctx_. SortForSampleRoutes brings each route's addresses together, which the
// neighbour-by-neighbour walk in AddSampleRoutes relies on. That method appends its new pieces at
// the end of the list; MakeWalkLotDecisions sorts again, so they join their routes before it marks
// pieces W or L or blanks their route. VerifyEcrEligibility counts the pieces that have a route,
// list by list, and takes the routes away where a list falls short.
void TVxAddressList::SortForSampleRoutes() {
    if (Items.empty()) return;
    for (TVxAddress& a : Items) {
        char key[9];
        const std::string_view zip = a.Zip.View().substr(0, 5), route = a.CarrierRoute.View().substr(0, 4);
        // Blanks fill what a short ZIP or route leaves open, so the route starts at the sixth
        // character: ZIP 12345 without a route gives the five digits and four blanks.
        std::memset(key, ' ', sizeof key);
        std::memcpy(key, zip.data(), zip.size());
        std::memcpy(key + 5, route.data(), route.size());
        a.SortKey = std::string_view(key, sizeof key);
    }
    SortBySampleKey();
}

// Wipes what ties the record to one addressee but leaves ZIP, list, sublist, insert and entry
// record as they are. A converted address thus keeps its place in the sort, while a newly made
// piece needs them set by the caller.
void TVxAddressList::MakeUnaddressed(TVxAddress& a, std::string_view route) const {
    a.AddressId = 0;
    a.Name = a.AddressLine = a.Zip4 = a.Zip4AsRead = a.DeliveryPoint = a.DeliveryPointAsRead = a.Country = "";
    a.CarrierRoute = a.CarrierRouteAsRead = route;
    a.WalkSequence = a.FirmWalkSequence = 1;
    // -1 stands for no LOT number; 0 would count as one, since the decisions below test for 0 or
    // more.
    a.LotNumber = a.FirmLotNumber = -1;
    a.LotDirection = a.FirmLotDirection = ' ';
    a.Copies = 0;
    a.FirmBundleNumber = 0;
    a.SequenceKind = "W";
    a.FirmMarker = " ";
    // PieceKind 0 marks a sample piece: MakeWalkLotDecisions gives its group walk sequence, and
    // VerifyEcrEligibility reports an error when such a piece loses its route.
    a.PieceKind = 0;
    a.Parsed = 0;
    a.LettersAutomation = false;
    a.Residential = ctx_.OptionsList->CurrentSortFlags()->SaturationCountsAreTotal;
}

namespace {

// A short text as one number that orders as the text does: its characters
// from the top byte down, zero-filled, and its length in the lowest byte (a
// text that begins a longer one sorts first).
template <std::size_t N>
std::uint64_t OrdinalKey(const vxrt::ShortString<N>& text) {
    static_assert(N <= 7, "seven characters and the length fit in 64 bits");
    std::uint64_t key = 0;
    const std::string_view view = text.View();
    // In a four-character text "AB" becomes hex 41 42 00 00 and then 02 for the length. The cast
    // to unsigned char matters: a character above 127 would otherwise be sign-extended and
    // overwrite the bytes already in the key.
    for (std::size_t i = 0; i < N; ++i)
        key = (key << 8) | (i < view.size() ? static_cast<unsigned char>(view[i]) : 0u);
    return (key << 8) | view.size();
}

// ZIP, route and list number of every address in a compact array, so each
// sample route's search for its first address reads 24 bytes an address
// instead of the whole record. Addresses that leave the sort are only
// marked here while the routes are worked, and leave the list at the end
// in one pass.
class RouteScan {
public:
    explicit RouteScan(const std::vector<TVxAddress, VxBulkAllocator<TVxAddress>>& items) {
        entries_.reserve(items.size());
        for (const TVxAddress& a : items) Add(a);
    }
    void Add(const TVxAddress& a) { entries_.push_back({OrdinalKey(a.Zip), OrdinalKey(a.CarrierRoute), a.ListNumber, false}); }
    // Only the list number is copied again, because the walk over a route changes neither ZIP nor
    // route of an address.
    void Refresh(std::size_t at, const TVxAddress& a) { entries_[at].List = a.ListNumber; }
    void Remove(std::size_t at) { entries_[at].Removed = true, ++removed_; }
    bool Removed(std::size_t at) const { return entries_[at].Removed; }
    bool Empty() const { return removed_ == entries_.size(); }
    std::size_t End() const { return entries_.size(); }
    // The next address still in the list from `at` on; End() when none.
    std::size_t Next(std::size_t at) const {
        while (at < entries_.size() && entries_[at].Removed) ++at;
        return at;
    }
    // The first address whose ZIP, route and list number are each not below
    // the sample's; the last address of the list when none is.
    std::size_t First(const TVxSampleBundle& s) const {
        const std::uint64_t zip = OrdinalKey(s.Zip), route = OrdinalKey(s.CarrierRoute);
        std::size_t last = End();
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            const Entry& e = entries_[i];
            if (e.Removed) continue;
            // Each field is tested on its own, not as one combined key: for a sample on 12345 C005
            // an address on 12346 C001 is passed over, as its route is lower. The address returned
            // may lie on another route, so the caller checks it with onRoute.
            if (e.Zip >= zip && e.Route >= route && e.List >= s.RouteListNumber) return i;
            last = i;
        }
        return last;
    }

private:
    struct Entry {
        std::uint64_t Zip, Route;
        std::int32_t List;
        bool Removed;
    };
    std::vector<Entry, VxBulkAllocator<Entry>> entries_;
    std::size_t removed_ = 0;
};

}  // namespace

// Every address of a sample route takes the route's numbers, which the
// sample record first takes from the route's addresses where it has none.
// One pass over the addresses; an address of several records with the same
// route meets them in their order.
void TVxAddressList::TakeSampleRouteNumbers(const std::vector<TVxSampleBundle*>& samples) {
    using RouteOf = std::tuple<std::string_view, std::string_view, std::size_t>;
    std::vector<RouteOf> routes;
    for (std::size_t i = 0; i < samples.size(); ++i) routes.emplace_back(samples[i]->Zip.View(), samples[i]->CarrierRoute.View(), i);
    std::sort(routes.begin(), routes.end());
    for (TVxAddress& a : Items) {
        // Index 0 is the lowest possible third member, so the search lands on the first sample
        // record of the route.
        auto at = std::lower_bound(routes.begin(), routes.end(), RouteOf{a.Zip.View(), a.CarrierRoute.View(), 0});
        for (; at != routes.end() && std::get<0>(*at) == a.Zip.View() && std::get<1>(*at) == a.CarrierRoute.View(); ++at) {
            TVxSampleBundle* s = samples[std::get<2>(*at)];
            // A number of 0 means not given yet. With list 0 in the record and 2 in the address
            // the record becomes 2; with 5 in the record the address becomes 5. The filling must
            // come before the copying back, or the address would take the zeros.
            if (s->SubListNumber == 0) s->SubListNumber = a.SubListNumber;
            if (s->InsertId == 0) s->InsertId = a.InsertId;
            if (s->RouteListNumber == 0) s->RouteListNumber = a.ListNumber;
            if (s->EntryRecordNumber == 0) s->EntryRecordNumber = a.EntryRecordNumber;
            a.SubListNumber = s->SubListNumber;
            a.InsertId = s->InsertId;
            a.ListNumber = s->RouteListNumber;
            a.EntryRecordNumber = s->EntryRecordNumber;
        }
    }
}

// Brings each sample route that has a saturation record to its saturation count. Addresses outside
// firm bundles become unaddressed pieces until the count is reached, further ones leave the sort,
// and missing ones are appended. Pieces of firm bundles stay addressed and are not counted.
void TVxAddressList::AddSampleRoutes() {
    TVxPostalSortOptionsList& options = *ctx_.OptionsList;
    TVxSortFlags& flags = *options.CurrentSortFlags();
    flags.UseEcrRates = true;
    std::vector<TVxSampleBundle*> samples;
    options.FindInSection<TVxSampleBundle>(otSampleBundle, [&](const TVxSampleBundle& s) {
        samples.push_back(const_cast<TVxSampleBundle*>(&s));
        return false;
    });
    if (!Items.empty()) TakeSampleRouteNumbers(samples);
    for (TVxSampleBundle* s : samples)
        if (s->RouteListNumber == 0) s->SubListNumber = s->InsertId = 0, s->RouteListNumber = flags.ListNumber;
    options.FindInSection<TVxPostalSaturation>(otPostalSaturation, [&](const TVxPostalSaturation& r) {
        if (r.SaturationCount == 0) {
            std::int32_t second = 0;
            // The copy into a std::string is needed: Copy returns a view into the joined text,
            // which is gone after this statement.
            const std::string key = std::string(vxrt::Copy(r.Zip.Str() + r.CarrierRoute.Str(), 1, 9));
            const_cast<TVxPostalSaturation&>(r).SaturationCount = ctx_.PostalTables->GetDeliveryCounts(key, second);
        }
        return false;
    });
    // Built only after TakeSampleRouteNumbers, because the scan holds its own copy of the list
    // numbers and would otherwise search by the old ones.
    RouteScan scan(Items);
    // Without inserts every address carries the list of the sort, and so do
    // pieces added before any route's address was met.
    std::int32_t subList = 0, insert = 0, list = flags.UsesInserts ? 0 : flags.ListNumber, entry = 0;
    bool taken = false;
    for (TVxSampleBundle* s : samples) {
        // Without a saturation record for the route (or without the section) the route is left alone.
        const TVxPostalSaturation* saturation = options.FindInSection<TVxPostalSaturation>(
            otPostalSaturation, [&](const TVxPostalSaturation& r) {
                return r.Zip == s->Zip.View() && r.CarrierRoute == s->CarrierRoute.View();
            });
        if (!saturation) continue;
        const std::int32_t count = saturation->SaturationCount;
        std::int32_t k = 0;
        if (!scan.Empty()) {
            std::size_t j = scan.First(*s);
            auto onRoute = [&](std::size_t at) {
                return at < scan.End() && Items[at].Zip.View() == s->Zip.View() &&
                       Items[at].CarrierRoute.View() == s->CarrierRoute.View() && Items[at].ListNumber == s->RouteListNumber;
            };
            auto giveRemembered = [&](std::size_t at) {
                TVxAddress& a = Items[at];
                a.SubListNumber = subList, a.InsertId = insert, a.ListNumber = list, a.EntryRecordNumber = entry;
                // Keeps the scan's copy in step, or a later route's search would compare a list
                // number the address no longer has.
                scan.Refresh(at, a);
            };
            while (onRoute(j)) {
                TVxAddress& a = Items[j];
                // With inserts the remembered numbers follow each address. Without them they stay
                // as they were when the first piece was taken, and pieces taken later all receive
                // those.
                if (!taken || flags.UsesInserts)
                    subList = a.SubListNumber, insert = a.InsertId, list = a.ListNumber, entry = a.EntryRecordNumber;
                if (!flags.UnnamedSwitch325) a.PaidStatus = 'N';
                if (k < count && a.FirmBundleNumber == 0) {
                    MakeUnaddressed(a, s->CarrierRoute.View());
                    taken = true;
                    if (!flags.UsesInserts) giveRemembered(j);
                }
                // Counts after the conversion, so the first spare address brings k to count + 1.
                // With a count of 2, the addresses numbered 1 and 2 stay and number 3 is removed
                // below.
                if (a.FirmBundleNumber == 0) ++k;
                if (a.FirmBundleNumber != 0) {
                    j = scan.Next(j + 1);
                    if (!flags.UsesInserts && j < scan.End()) giveRemembered(j);
                } else if (k > count) {
                    scan.Remove(j);  // a spare address leaves the sort
                    j = scan.Next(j + 1);
                } else {
                    j = scan.Next(j + 1);
                }
            }
        }
        // k becomes the number of the first piece still missing. With a count of 5 and three
        // addresses met it goes from 3 to 4, and 5 - 4 + 1 = 2 pieces are added; with five met it
        // is 6 and none are.
        ++k;
        bool inCounty = false;
        if (flags.AllowInCountyRates) {
            const std::string office =
                vxrt::Trim(flags.InCountyPostOffice.View()).empty() ? flags.EntryZip.Str() : flags.InCountyPostOffice.Str();
            inCounty = IsInCounty(s->Zip.View(), ctx_.PostalTables->GetText6ByNumber(s->Zip.View()), office);
        }
        taken = true;
        if (count >= k) {
            for (std::int32_t n = 0; n < count - k + 1; ++n) {
                TVxAddress piece;
                MakeUnaddressed(piece, s->CarrierRoute.View());
                piece.Zip = piece.ZipAsRead = s->Zip.View();
                piece.InCounty = inCounty;
                piece.PaidStatus = 'N';
                piece.SubListNumber = s->SubListNumber;
                piece.InsertId = s->InsertId;
                piece.ListNumber = list;
                piece.EntryRecordNumber = s->EntryRecordNumber;
                // Items and the scan must grow together, since one index is used for both. The
                // append can also move the records in memory, so no reference into Items may be
                // held across it.
                Items.push_back(piece);
                scan.Add(piece);
            }
        }
    }
    // Closes the gaps in place and keeps the order. kept is at most i, so a move does not
    // overwrite a record still to be read.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < Items.size(); ++i)
        if (!scan.Removed(i)) {
            if (kept != i) Items[kept] = std::move(Items[i]);
            ++kept;
        }
    Items.resize(kept);
}

void TVxAddressList::MakeWalkLotDecisions() {
    const TVxPostalSortOptionsList& options = *ctx_.OptionsList;
    const TVxSortFlags& flags = *options.CurrentSortFlags();
    const TVxPostalSortRules& rules = *ctx_.SortRules;
    SortByRouteGroup();
    auto groupKey = [](const TVxAddress& a) {
        return std::make_tuple(a.Zip.View(), a.CarrierRoute.View(), a.ListNumber, a.SubListNumber, a.InsertId);
    };
    // The end of a group is found before its routes are touched: the key holds views of the stored
    // route, which the last loop may blank.
    for (std::size_t start = 0; start < Items.size();) {
        std::size_t end = start + 1;
        while (end < Items.size() && groupKey(Items[end]) == groupKey(Items[start])) ++end;
        std::int64_t n = 0, w = 0, r = 0, l = 0;
        bool sample = false, inCounty = false;
        // A group of one address leaves n, w, r and l at 0 and sample false, whatever the address
        // holds.
        if (end - start >= 2) {
            n = static_cast<std::int64_t>(end - start);
            for (std::size_t i = start; i < end; ++i) {
                const TVxAddress& a = Items[i];
                const bool further = i > start;
                // The first address of a group counts only by its own walk number; from the second
                // on, sample pieces and firm bundles with a firm walk number count too.
                const bool walks = a.WalkSequence != 0 ||
                                   (further && (a.PieceKind == 0 || (a.FirmBundleNumber != 0 && a.FirmWalkSequence != 0)));
                if (walks) w++, r += a.Residential;
                if (a.LotNumber >= 0 || (further && a.FirmBundleNumber != 0 && a.FirmLotNumber >= 0)) l++;
                if (further && a.InCounty) inCounty = true;
            }
            sample = Items[start].PieceKind == 0;
        }
        const TVxAddress& lead = Items[start];
        // A group keeps its routes and marks as they are when it is too small or gives no ground
        // for a decision. With a PackageMinimum of 5, five pieces stay unchanged unless the ZIP is
        // an entry office; six go on to the second test.
        const bool unchanged =
            (n <= rules.PackageMinimum && !options.IsEntryOffice(lead.Zip.View(), false)) ||
            !(sample || l != 0 || w != 0 || (rules.Shape == 1 && flags.Automation));
        if (!unchanged) {
            bool walk = sample;
            if (!walk) {
                bool partial;
                std::int32_t deliveries;
                char code;
                walk = options.FindSaturationRoute(lead.Zip.View(), lead.CarrierRoute.View(), static_cast<std::int32_t>(w),
                                                   static_cast<std::int32_t>(r), partial, deliveries, inCounty, code);
            }
            // A tie goes to line of travel: 6 walk numbers against 6 LOT numbers leave walk false,
            // 7 against 6 set it.
            if (!walk) walk = w > l;
            if (!walk) walk = lead.CarrierRoute.At(1) == 'B' && options.FindB001Exception(lead.Zip.View());
            for (std::size_t i = start; i < end; ++i) {
                TVxAddress& a = Items[i];
                if (walk) {
                    // A piece without a walk number has no place in the walk order, so it gives up
                    // its route, except when LettersAutomation lets it keep it.
                    if (a.WalkSequence != 0 || (a.FirmBundleNumber != 0 && a.FirmWalkSequence != 0)) a.SequenceKind = "W";
                    else if (!a.LettersAutomation) a.CarrierRoute = "    ";
                } else if (a.Zip4.Length() > 3 && a.Zip4 > "    " && a.DeliveryPoint.Length() > 1 && a.DeliveryPoint > "  " &&
                           (a.LotNumber >= 0 || (a.FirmBundleNumber != 0 && a.FirmLotNumber >= 0))) {
                    // Line of travel needs a full ZIP+4 and delivery point as well as a LOT
                    // number. The comparisons with blanks work because digits sort after a blank.
                    a.SequenceKind = "L";
                } else if (!a.LettersAutomation) {
                    a.CarrierRoute = "    ";
                }
            }
        }
        start = end;
    }
}

// Works in one pass with two kinds of boundary: a route run that is large enough adds its pieces
// to e, and at the end of a list e decides whether the list keeps its routes. Addresses of one
// route, and of one list, must therefore stand next to each other.
void TVxAddressList::VerifyEcrEligibility() {
    const TVxPostalSortOptionsList& options = *ctx_.OptionsList;
    const TVxSortFlags& flags = *options.CurrentSortFlags();
    const TVxPostalSortRules& rules = *ctx_.SortRules;
    auto routeKey = [](const TVxAddress& a) { return std::make_pair(a.Zip.View(), a.CarrierRoute.View()); };
    auto listKey = [](const TVxAddress& a) { return std::make_tuple(a.ListNumber, a.InsertId, a.SubListNumber); };
    bool failed = false;
    std::int64_t e = 0, runCount = 0;
    std::size_t groupStart = 0;
    for (std::size_t i = 0; i < Items.size(); ++i) {
        const TVxAddress& a = Items[i];
        const bool last = i + 1 == Items.size();
        if (!vxrt::Trim(a.CarrierRoute.View()).empty()) ++runCount;
        if (last || routeKey(Items[i + 1]) != routeKey(a)) {
            bool partial;
            std::int32_t deliveries;
            char code;
            // Called for its code alone; with UnnamedSwitch315 on, an 'S' lets a run count that
            // does not exceed PackageMinimum.
            options.FindSaturationRoute(a.Zip.View(), a.CarrierRoute.View(), static_cast<std::int32_t>(e),
                                        static_cast<std::int32_t>(runCount), partial, deliveries, false, code);
            if (runCount > rules.PackageMinimum || (flags.UnnamedSwitch315 && code == 'S')) e += runCount;
            runCount = 0;
        }
        // Tested after the route run, so that a run ending at the same address is already part of
        // e.
        if (last || listKey(Items[i + 1]) != listKey(a)) {
            // A list fails only when it is short in both pieces and weight. With a minimum of 200,
            // 150 pieces of 0.4 weigh 60 and pass, while 150 of 0.3 weigh 45 and lose their
            // routes.
            if (a.ListNumber > 0 && e > 0 && e < rules.MarketingMinPieces &&
                static_cast<long double>(e) * flags.PieceWeight < 50.0L) {
                bool sample = false;
                for (std::size_t g = groupStart; g <= i; ++g) {
                    TVxAddress& m = Items[g];
                    m.CarrierRoute = "";
                    m.WalkSequence = 0;
                    m.LotNumber = -1;
                    m.SequenceKind = "";
                    sample = sample || m.PieceKind == 0;
                }
                failed = failed || sample;
            }
            e = 0;
            groupStart = i + 1;
        }
    }
    // Set after the pass, so every short list has been handled by then. A list without sample
    // pieces loses its routes without a message.
    if (failed)
        ctx_.PSCommon->ErrorText =
            "003 Sampling is requested and there are not enough pieces for ECR section to be made in Marketing Mail.";
}
