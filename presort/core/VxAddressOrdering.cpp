// Sort keys of the addresses, the orderings of the address list and the
// Periodicals special-firm bundles.
#include <charconv>
#include <cstdio>

#include "presort/core/VxAddressList.h"
#include "presort/core/VxPSCommon.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"

namespace {

// The number's decimal text with "0" in front up to `width`; a longer text is kept whole.
std::string ZeroFill(std::int64_t value, std::size_t width) {
    // 42 at width 4 gives "0042". The zeros go in front of a minus sign too, so -5 gives "00-5".
    std::string text = std::to_string(value);
    return text.size() < width ? std::string(width - text.size(), '0') + text : text;
}

std::string ZeroFillText(std::string_view text, std::size_t width) {
    return text.size() < width ? std::string(width - text.size(), '0') + std::string(text) : std::string(text);
}

// The decimal text of the number with `fill` in front up to `width`; a
// longer text is kept whole ("%*lld" with blanks, ZeroFill with "0").
void AppendFilled(std::string& out, std::int64_t value, std::size_t width, char fill) {
    // The longest 64-bit number takes 20 characters with its sign, so the conversion cannot run
    // out of room and its error code is not tested. Width 0 adds no fill.
    char digits[24];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    const std::size_t length = static_cast<std::size_t>(end - digits);
    if (length < width) out.append(width - length, fill);
    out.append(digits, length);
}

// Fields appended so that the texts order as the fields do, one after the
// other: a signed number in four bytes, a short text in its capacity
// (zero-filled) and its length, or a long one with each zero byte written
// as 0 1 and 0 0 after it.
class OrderedKey {
public:
    // Keeps a reference to the text and appends to it, so the order of the chained calls is the
    // order of importance in the sort.
    explicit OrderedKey(std::string& out) : out_(out) {}
    OrderedKey& Int(std::int32_t value) {
        // Turning the sign bit makes unsigned order equal to signed order: -1 becomes 7FFFFFFF, 0
        // becomes 80000000 and 1 becomes 80000001. The high byte must go out first, since keys are
        // compared byte by byte.
        const std::uint32_t u = static_cast<std::uint32_t>(value) ^ 0x80000000u;
        for (int shift = 24; shift >= 0; shift -= 8) out_ += static_cast<char>((u >> shift) & 0xFF);
        return *this;
    }
    template <std::size_t N>
    OrderedKey& Text(const vxrt::ShortString<N>& text) {
        // Takes N + 1 bytes whatever the length, so the next field starts at the same place in
        // each key. "123" in a capacity of 5 gives three characters, two zero bytes and the byte
        // 3; the length separates texts that differ just in zero bytes at the end.
        out_ += text.View();
        out_.append(N - text.Length(), '\0');
        out_ += static_cast<char>(text.Length());
        return *this;
    }
    OrderedKey& Escaped(std::string_view text) {
        // The closing 0 0 is smaller than the 0 1 of a zero byte inside the text, so a text that
        // ends sorts before one that goes on, and the field after it cannot disturb that order.
        for (const char c : text) {
            out_ += c;
            if (c == '\0') out_ += '\1';
        }
        out_.append(2, '\0');
        return *this;
    }

private:
    std::string& out_;
};

// "%<width>u" with the blanks of its first `width` characters read as "0".
void AppendUnsignedZeros(std::string& out, std::int64_t value, std::size_t width) {
    // The cast keeps the low 32 bits, so -1 is written as 4294967295 and sorts last. The width is
    // a minimum: sublist 32767 takes five characters at width 4.
    AppendFilled(out, static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)), width, '0');
}

// The text cut to `width`, blanks after it up to `width`.
void AppendPadded(std::string& out, std::string_view text, std::size_t width) {
    out.append(text.substr(0, width));
    if (text.size() < width) out.append(width - text.size(), ' ');
}


}  // namespace

// Writes the fields as one text, the most important first: 46 characters when each number fits its
// width. Needs a current flags record, as the pointer is not tested. Runs on several threads at
// once from SequenceForSortTable, so it may change nothing but this address's SortKey.
void TVxAddressList::BuildSortKey(TVxAddress& a) const {
    const TVxSortFlags& flags = *ctx_.OptionsList->CurrentSortFlags();
    const TVxPostalSortRules& rules = *ctx_.SortRules;
    std::string key;
    key.reserve(80);
    AppendUnsignedZeros(key, a.ListNumber, 10);
    AppendUnsignedZeros(key, a.SubListNumber, 4);
    AppendUnsignedZeros(key, a.InsertId, 4);
    AppendPadded(key, a.Zip.View(), 5);
    // Without carrier route rates the field is blank for all pieces, so the route does not split a
    // ZIP.
    AppendPadded(key, flags.UseEcrRates ? a.CarrierRoute.View() : std::string_view(), 4);
    const bool complete = flags.Automation && a.Zip.Length() == 5 && a.Zip4.Length() == 4 && a.DeliveryPoint.Length() == 2;
    // For shape 0 a complete address is not enough: in mail class 1 a firm bundle's piece gets
    // "0", in the other classes a piece with a sequence kind does. "0" sorts first within the
    // route.
    bool barcode = complete;
    if (rules.Shape == 0) {
        if (rules.MailClass == 1) barcode = complete && a.FirmBundleNumber == 0;
        else barcode = complete && vxrt::Trim(a.SequenceKind.View()).empty();
    }
    key += barcode ? '1' : '0';
    AppendFilled(key, a.PieceKind, 0, ' ');
    const bool firm = a.FirmBundleNumber != 0;
    // Firm pieces use the firm's values. MakeSpecialFirms gives all members those of the lead
    // piece, so their own walk or lot numbers do not pull the bundle apart here.
    const std::int32_t walk = firm ? a.FirmWalkSequence : a.WalkSequence;
    const std::int32_t lot = firm ? a.FirmLotNumber : a.LotNumber;
    const char direction = firm ? a.FirmLotDirection : a.LotDirection;
    const bool ascending = flags.WalkSequenceAscending;
    if (a.SequenceKind == "W") {
        // Descending order comes from the complement: walk sequence 120 gives "0000000120"
        // ascending and "0000099879" descending.
        AppendFilled(key, ascending ? walk : 99999 - static_cast<std::int64_t>(walk), 10, '0');
    } else if (a.SequenceKind == "L") {
        // Lot, ZIP+4 and delivery point fill the same ten characters as the other two branches.
        // Ascending, lot 25, ZIP+4 1234, point 10 and direction "A" give "0025123410"; descending,
        // they give "9974876589". A missing lot sorts first ascending as "0000" and last
        // descending as "AAAA", since letters follow digits.
        std::string part;
        if (ascending) part = lot < 0 ? "0000" : ZeroFill(lot, 4);
        else part = lot == -1 ? "AAAA" : ZeroFill(9999 - static_cast<std::int64_t>(lot), 4);
        part += ascending ? ZeroFillText(a.Zip4.View(), 4) : ZeroFill(9999 - vxrt::StrToInt(a.Zip4.View()), 4);
        // Within a lot the points run in the lot's own direction, so they are complemented when
        // that differs from the direction of the sort. A blank direction counts as "D" ascending
        // and as "A" descending.
        if ((ascending && direction == 'A') || (!ascending && direction == 'D'))
            part += a.DeliveryPoint.Str();
        else
            part += ZeroFill(99 - vxrt::StrToInt(vxrt::BlanksToZeros(a.DeliveryPoint.View())), 2);
        key += vxrt::BlanksToZeros(part);
    } else {
        key += "0000000000";
    }
    AppendFilled(key, a.FirmBundleNumber, 6, '0');
    // Decides just between pieces equal so far: those with a walk sequence of their own from 15000
    // up go last.
    key += a.WalkSequence >= 15000 ? '1' : '0';
    a.SortKey = key;  // cut to 70
}

void TVxAddressList::SequenceForSortTable() {
    // Each block writes the keys of its own range only, and ForEachBlock waits for all blocks, so
    // the sort below finds finished keys.
    ForEachBlock(Items.size(), ParallelBlocks(Items.size()), [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) BuildSortKey(Items[i]);
    });
    SortBySortKey();
}

void TVxAddressList::SortByLineOfTravel() {
    // LineOfTravelKey may change the address as well as make the key. That is allowed here because
    // each call touches just the address of its own index.
    OrderByKeys([&](std::size_t i, std::string& out) { out = LineOfTravelKey(Items[i]); });
}

void TVxAddressList::SortByWalkSequence() {
    OrderByKeys([&](std::size_t i, std::string& out) {
        const TVxAddress& a = Items[i];
        // Pieces with equal keys keep the order they had, so an ordering made before this one
        // survives within a walk sequence.
        OrderedKey(out).Int(a.ListNumber).Int(a.SubListNumber).Int(a.InsertId).Text(a.Zip).Text(a.CarrierRoute).Int(a.WalkSequence);
    });
}

void TVxAddressList::SortByAddressKey() {
    OrderByKeys([&](std::size_t i, std::string& out) {
        const TVxAddress& a = Items[i];
        OrderedKey(out).Int(a.ListNumber).Int(a.SubListNumber).Int(a.InsertId).Text(a.Zip).Text(a.CarrierRoute).Int(a.WalkSequence);
        // The text needs no closing mark because it is the last field: a key that ends first sorts
        // first. It decides only among equal walk sequences.
        out += AddressKey(a);
    });
}

void TVxAddressList::SortByFirmKey() {
    const TVxSortFlags& flags = *ctx_.OptionsList->CurrentSortFlags();
    OrderByKeys([&](std::size_t i, std::string& key) {
        const TVxAddress& a = Items[i];
        AppendFilled(key, a.ListNumber, 10, ' ');
        AppendFilled(key, a.SubListNumber, 10, ' ');
        AppendFilled(key, a.InsertId, 10, ' ');
        // Pieces without an address id count as kind 0 and sort ahead of the others in their list,
        // sublist and insert group.
        AppendFilled(key, a.AddressId != 0 ? a.PieceKind : 0, 0, ' ');
        key += a.Zip.View();
        key += a.AddressLine.View();
        key += a.PaidStatus;
        if (flags.UseNameForSpecialFirms) key += a.Name.View();
        AppendFilled(key, a.AddressId, 8, ' ');
    });
}

void TVxAddressList::SortBySampleKey() {
    OrderByKeys([&](std::size_t i, std::string& out) {
        const TVxAddress& a = Items[i];
        // The sort key varies in length, so it is written with its closing mark; otherwise the
        // bytes of the address id would be compared with characters of a longer key.
        OrderedKey(out).Int(a.ListNumber).Escaped(a.SortKey.View()).Int(a.AddressId);
    });
}

void TVxAddressList::SortByRouteGroup() {
    OrderByKeys([&](std::size_t i, std::string& out) {
        const TVxAddress& a = Items[i];
        OrderedKey(out).Int(a.ListNumber).Int(a.SubListNumber).Int(a.InsertId).Text(a.Zip).Text(a.CarrierRoute).Int(a.PieceKind);
    });
}

void TVxAddressList::SortBySortKey() {
    // "%010d" of the list number, the sort key, "%06d" of the address id, as one text.
    OrderByKeys([&](std::size_t i, std::string& out) {
        // Reads the SortKey made by BuildSortKey, which must be up to date. The address id settles
        // ties; ids from a record have at most six characters, so zero filling puts them in number
        // order.
        const TVxAddress& a = Items[i];
        AppendFilled(out, a.ListNumber, 10, '0');
        out += a.SortKey.View();
        AppendFilled(out, a.AddressId, 6, '0');
    });
}

void TVxAddressList::OrderByText(const TextKeys& keys) {
    const std::size_t n = Items.size();
    if (n < 2) return;
    // Keys are compared sixteen bytes at a time as two numbers, from the end
    // of the head all keys share: a run of keys that agree there is ordered
    // by their next sixteen bytes, and so on. Keys that agree to their ends
    // are equal (a key that ends first is the smaller): they keep their order.
    std::size_t common = keys[0].size();
    // Finds the head shared by all keys, so the first pass does not spend its sixteen bytes on it.
    // "AB12" and "AB7" share two characters, and comparing starts at the third.
    for (std::size_t i = 1; i < n && common > 0; ++i) {
        const std::string_view k = keys[i];
        std::size_t same = 0;
        while (same < common && same < k.size() && k[same] == keys[0][same]) ++same;
        common = same;
    }
    using Entry = KeyEntry;
    auto bytes = [](std::string_view text, std::size_t from) {
        std::uint64_t value = 0;
        // The first byte lands highest, so comparing the numbers equals comparing the bytes. The
        // cast keeps bytes from 128 up positive. Places past the end read as 0, which is why
        // lengths must be compared later.
        for (std::size_t b = from; b < from + 8; ++b) value = (value << 8) | (b < text.size() ? static_cast<unsigned char>(text[b]) : 0u);
        return value;
    };
    auto& entries = keyEntries_;
    entries.resize(n);
    // Only these small entries are moved while sorting; the index leads back to the key and the
    // address.
    for (std::size_t i = 0; i < n; ++i) entries[i].Index = static_cast<std::uint32_t>(i);
    // All keys of a range agree in their first Depth bytes, with places past an end read as 0. The
    // ranges waiting do not overlap, so they can be handled in any order.
    struct Range {
        std::size_t Begin, End, Depth;
    };
    std::vector<Range> pending{{0, n, common}};
    while (!pending.empty()) {
        const Range r = pending.back();
        pending.pop_back();
        const auto first = entries.begin() + static_cast<std::ptrdiff_t>(r.Begin);
        const auto last = entries.begin() + static_cast<std::ptrdiff_t>(r.End);
        for (auto e = first; e != last; ++e) e->Head = bytes(keys[e->Index], r.Depth), e->Next = bytes(keys[e->Index], r.Depth + 8);
        // This sort does not keep the order of equal entries; the code below restores it through
        // the index.
        std::sort(first, last, [](const Entry& a, const Entry& b) { return std::tie(a.Head, a.Next) < std::tie(b.Head, b.Next); });
        for (auto run = first; run != last;) {
            auto stop = run + 1;
            while (stop != last && stop->Head == run->Head && stop->Next == run->Next) ++stop;
            if (stop - run > 1) {
                // If one key goes on past these sixteen bytes, the whole run waits for another
                // pass: 20-byte keys that agree in the first 16 are sorted again from byte 16.
                // Otherwise the keys differ at most by zero bytes at the end, so the shorter goes
                // first and then the lower index.
                const bool deeper = std::any_of(run, stop, [&](const Entry& e) { return keys[e.Index].size() > r.Depth + 16; });
                if (deeper)
                    pending.push_back({static_cast<std::size_t>(run - entries.begin()), static_cast<std::size_t>(stop - entries.begin()), r.Depth + 16});
                else
                    std::sort(run, stop, [&](const Entry& a, const Entry& b) {
                        return std::pair(keys[a.Index].size(), a.Index) < std::pair(keys[b.Index].size(), b.Index);
                    });
            }
            run = stop;
        }
    }
    keyOrder_.resize(n);
    // Place i receives the address whose old index is stored here, so the large records are moved
    // once, after all comparing is done.
    for (std::size_t i = 0; i < n; ++i) keyOrder_[i] = entries[i].Index;
    Permute(keyOrder_);
}

void TVxAddressList::DropKeyRoom() {
    keyRoom_ = {};
    keyEntries_ = {};
    keyOrder_ = {};
}

std::string TVxAddressList::FirmKey(const TVxAddress& a) const {
    const TVxSortFlags& flags = *ctx_.OptionsList->CurrentSortFlags();
    std::string key;
    key.reserve(140);
    key += a.Zip.View();
    key += a.AddressLine.View();
    if (key.size() > 50) key.resize(50);
    if (flags.UseNameForSpecialFirms) {
        key += a.Name.View();
        if (key.size() > 85) key.resize(85);
    }
    // A 32-bit unsigned number has at most ten digits, so each part takes twelve characters. The
    // "10" is the same in all keys and does not affect whether two are equal.
    for (std::int32_t n : {a.ListNumber, a.SubListNumber, a.InsertId}) {
        AppendFilled(key, static_cast<std::uint32_t>(n), 10, ' ');  // "%10u"
        key += "10";
    }
    // With this switch, pieces of one address that differ in paid status do not share a key and so
    // cannot form one firm.
    if (flags.NonSubscribersOver10Percent) key += a.PaidStatus;
    return key;
}

void TVxAddressList::MakeSpecialFirms() {
    const TVxSortFlags& flags = *ctx_.OptionsList->CurrentSortFlags();
    // Firms are found by comparing neighbours, so the sort must come first.
    SortByFirmKey();
    const std::size_t n = Items.size();
    if (n == 0) return;
    // Firm keys are made as the walk meets the addresses (at most twice
    // each); a run's members change no field that the key holds.
    std::size_t f = n - 1;
    // Looks for the first piece with a kind and an address id. If there is none, or it is the
    // last, no pair is left to compare and the method ends.
    for (std::size_t i = 0; i + 1 < n; ++i)
        if (Items[i].PieceKind != 0 && Items[i].AddressId != 0) {
            f = i;
            break;
        }
    if (f + 1 >= n) return;
    // During the walk FirmCount is the number the next special firm will get. It is therefore
    // raised before the first run, and after a run is marked only if addresses follow.
    ++FirmCount;
    std::string previous = FirmKey(Items[f]);
    std::size_t p = f + 1;
    while (p < n) {
        TVxAddress& a = Items[p];
        if (a.PieceKind != 1) {
            ++p;
            continue;
        }
        std::string k = FirmKey(a);
        if (k != previous || a.AddressId == 0) {
            previous = std::move(k);
            ++p;
            continue;
        }
        // The piece at p matched the key before it, so the run starts one place earlier and ends
        // just before end. With first 10 and end 16 it holds six pieces, enough for a minimum of
        // 6.
        const std::size_t first = p - 1;
        std::size_t end = p + 1;
        std::string next;  // the key of the address after the run
        while (end < n && (next = FirmKey(Items[end])) == k) ++end;
        if (static_cast<std::int64_t>(end - first) >= flags.FirmBundleMinimum) {
            // A copy, because the loop also writes to the first piece of the run.
            const TVxAddress lead = Items[first];
            for (std::size_t i = first; i < end; ++i) {
                TVxAddress& m = Items[i];
                // Pieces already in a firm bundle counted toward the size of the run but keep
                // their own number and marker.
                if (m.PieceKind != 1) continue;
                m.FirmBundleNumber = FirmCount;
                m.FirmMarker = "S";
                m.PieceKind = 3;
                // BuildSortKey reads these three fields instead of the piece's own once a bundle
                // number is set. The piece's own walk sequence and lot are left as they were.
                m.FirmWalkSequence = lead.WalkSequence;
                m.FirmLotNumber = lead.LotNumber;
                m.FirmLotDirection = lead.LotDirection;
                m.CarrierRoute = lead.CarrierRoute;
                m.DeliveryPoint = lead.DeliveryPoint;
                m.InsertId = lead.InsertId;
                m.SubListNumber = lead.SubListNumber;
                m.ListNumber = lead.ListNumber;
            }
            if (end < n) ++FirmCount;
        }
        if (end >= n) break;
        // The key after the run was already made by the loop that found its end. That address
        // becomes the one to compare with, so the walk goes on one place behind it: after end 16,
        // p is 17.
        previous = std::move(next);
        p = end + 1;
    }
}
