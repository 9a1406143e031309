// Sort keys of the addresses, the orderings of the address list and the
// Periodicals special-firm bundles.
#include <cstdio>

#include "presort/core/VxAddressList.h"
#include "presort/core/VxPSCommon.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"

namespace {

// The number's decimal text with "0" in front up to `width`; a longer text is kept whole.
std::string ZeroFill(std::int64_t value, std::size_t width) {
    std::string text = std::to_string(value);
    return text.size() < width ? std::string(width - text.size(), '0') + text : text;
}

std::string ZeroFillText(std::string_view text, std::size_t width) {
    return text.size() < width ? std::string(width - text.size(), '0') + std::string(text) : std::string(text);
}

// "%<width>u" with the blanks of its first `width` characters read as "0".
std::string UnsignedZeros(std::int64_t value, int width) { return vxrt::BlanksToZeros(vxrt::FormatU(value, width)); }

std::string BlankFill(std::int64_t value, int width) {
    char text[32];
    std::snprintf(text, sizeof text, "%*lld", width, static_cast<long long>(value));
    return text;
}

}  // namespace

void TVxAddressList::BuildSortKey(TVxAddress& a) const {
    const TVxSortFlags& flags = *ctx_.OptionsList->CurrentSortFlags();
    const TVxPostalSortRules& rules = *ctx_.SortRules;
    std::string key;
    key.reserve(80);
    key += UnsignedZeros(a.ListNumber, 10);
    key += UnsignedZeros(a.SubListNumber, 4);
    key += UnsignedZeros(a.InsertId, 4);
    key += vxrt::PadRight(a.Zip.View(), 5);
    key += flags.UseEcrRates ? vxrt::PadRight(a.CarrierRoute.View(), 4) : std::string(4, ' ');
    const bool complete = flags.Automation && a.Zip.Length() == 5 && a.Zip4.Length() == 4 && a.DeliveryPoint.Length() == 2;
    bool barcode = complete;
    if (rules.Shape == 0) {
        if (rules.MailClass == 1) barcode = complete && a.FirmBundleNumber == 0;
        else barcode = complete && vxrt::Trim(a.SequenceKind.View()).empty();
    }
    key += barcode ? '1' : '0';
    key += std::to_string(a.PieceKind);
    const bool firm = a.FirmBundleNumber != 0;
    const std::int32_t walk = firm ? a.FirmWalkSequence : a.WalkSequence;
    const std::int32_t lot = firm ? a.FirmLotNumber : a.LotNumber;
    const char direction = firm ? a.FirmLotDirection : a.LotDirection;
    const bool ascending = flags.WalkSequenceAscending;
    if (a.SequenceKind == "W") {
        key += ZeroFill(ascending ? walk : 99999 - static_cast<std::int64_t>(walk), 10);
    } else if (a.SequenceKind == "L") {
        std::string part;
        if (ascending) part = lot < 0 ? "0000" : ZeroFill(lot, 4);
        else part = lot == -1 ? "AAAA" : ZeroFill(9999 - static_cast<std::int64_t>(lot), 4);
        part += ascending ? ZeroFillText(a.Zip4.View(), 4) : ZeroFill(9999 - vxrt::StrToInt(a.Zip4.View()), 4);
        if ((ascending && direction == 'A') || (!ascending && direction == 'D'))
            part += a.DeliveryPoint.Str();
        else
            part += ZeroFill(99 - vxrt::StrToInt(vxrt::BlanksToZeros(a.DeliveryPoint.View())), 2);
        key += vxrt::BlanksToZeros(part);
    } else {
        key += "0000000000";
    }
    key += ZeroFill(a.FirmBundleNumber, 6);
    key += a.WalkSequence >= 15000 ? '1' : '0';
    a.SortKey = key;  // cut to 70
}

void TVxAddressList::SequenceForSortTable() {
    for (TVxAddress& a : Items) BuildSortKey(a);
    SortBySortKey();
}

void TVxAddressList::SortByLineOfTravel() {
    const TextKeys keys(Items.size(), [&](std::size_t i, std::string& out) { out = LineOfTravelKey(Items[i]); });
    OrderBy([&](const TVxAddress&, std::size_t i) { return keys[i]; });
}

void TVxAddressList::SortByWalkSequence() {
    OrderBy([](const TVxAddress& a, std::size_t) {
        return std::make_tuple(a.ListNumber, a.SubListNumber, a.InsertId, a.Zip.View(), a.CarrierRoute.View(), a.WalkSequence);
    });
}

void TVxAddressList::SortByAddressKey() {
    const TextKeys keys(Items.size(), [&](std::size_t i, std::string& out) { out = AddressKey(Items[i]); });
    OrderBy([&](const TVxAddress& a, std::size_t i) {
        return std::make_tuple(a.ListNumber, a.SubListNumber, a.InsertId, a.Zip.View(), a.CarrierRoute.View(),
                               a.WalkSequence, keys[i]);
    });
}

void TVxAddressList::SortByFirmKey() {
    const TVxSortFlags& flags = *ctx_.OptionsList->CurrentSortFlags();
    const TextKeys keys(Items.size(), [&](std::size_t i, std::string& key) {
        const TVxAddress& a = Items[i];
        key += BlankFill(a.ListNumber, 10) + BlankFill(a.SubListNumber, 10) + BlankFill(a.InsertId, 10);
        key += std::to_string(a.AddressId != 0 ? a.PieceKind : 0);
        key += a.Zip.View();
        key += a.AddressLine.View();
        key += a.PaidStatus;
        if (flags.UseNameForSpecialFirms) key += a.Name.View();
        key += BlankFill(a.AddressId, 8);
    });
    OrderBy([&](const TVxAddress&, std::size_t i) { return keys[i]; });
}

void TVxAddressList::SortBySampleKey() {
    OrderBy([](const TVxAddress& a, std::size_t) { return std::make_tuple(a.ListNumber, a.SortKey.View(), a.AddressId); });
}

void TVxAddressList::SortByRouteGroup() {
    OrderBy([](const TVxAddress& a, std::size_t) {
        return std::make_tuple(a.ListNumber, a.SubListNumber, a.InsertId, a.Zip.View(), a.CarrierRoute.View(), a.PieceKind);
    });
}

void TVxAddressList::SortBySortKey() {
    // "%010d" of the list number, the sort key, "%06d" of the address id, as one text.
    const TextKeys keys(Items.size(), [&](std::size_t i, std::string& out) {
        const TVxAddress& a = Items[i];
        out = ZeroFill(a.ListNumber, 10);
        out += a.SortKey.View();
        out += ZeroFill(a.AddressId, 6);
    });
    OrderBy([&](const TVxAddress&, std::size_t i) { return keys[i]; });
}

std::string TVxAddressList::FirmKey(const TVxAddress& a) const {
    const TVxSortFlags& flags = *ctx_.OptionsList->CurrentSortFlags();
    std::string key = std::string(vxrt::Copy(a.Zip.Str() + a.AddressLine.Str(), 1, 50));
    if (flags.UseNameForSpecialFirms) key = std::string(vxrt::Copy(key + a.Name.Str(), 1, 85));
    for (std::int32_t n : {a.ListNumber, a.SubListNumber, a.InsertId}) key += vxrt::FormatU(n, 10) + "10";
    if (flags.NonSubscribersOver10Percent) key += a.PaidStatus;
    return key;
}

void TVxAddressList::MakeSpecialFirms() {
    const TVxSortFlags& flags = *ctx_.OptionsList->CurrentSortFlags();
    SortByFirmKey();
    const std::size_t n = Items.size();
    if (n == 0) return;
    const TextKeys firmKeys(n, [&](std::size_t i, std::string& out) { out = FirmKey(Items[i]); });
    std::size_t f = n - 1;
    for (std::size_t i = 0; i + 1 < n; ++i)
        if (Items[i].PieceKind != 0 && Items[i].AddressId != 0) {
            f = i;
            break;
        }
    if (f + 1 >= n) return;
    ++FirmCount;
    std::string_view previous = firmKeys[f];
    std::size_t p = f + 1;
    while (p < n) {
        TVxAddress& a = Items[p];
        if (a.PieceKind != 1) {
            ++p;
            continue;
        }
        const std::string_view k = firmKeys[p];
        if (k != previous || a.AddressId == 0) {
            previous = k;
            ++p;
            continue;
        }
        const std::size_t first = p - 1;
        std::size_t end = p + 1;
        while (end < n && firmKeys[end] == k) ++end;
        if (static_cast<std::int64_t>(end - first) >= flags.FirmBundleMinimum) {
            const TVxAddress lead = Items[first];
            for (std::size_t i = first; i < end; ++i) {
                TVxAddress& m = Items[i];
                if (m.PieceKind != 1) continue;
                m.FirmBundleNumber = FirmCount;
                m.FirmMarker = "S";
                m.PieceKind = 3;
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
        previous = firmKeys[end];
        p = end + 1;
    }
}
