// Print-order keys of the finished sort.
#include "presort/outputs/VxPrintOrderKey.h"

#include <algorithm>

#include "presort/bundles/VxRecordSplits.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"
#include "presort/outputs/VxFixedText.h"
#include "presort/outputs/VxSortFlagNames.h"

namespace {

using Rec = TVxPostalSortTableRec;

std::string Cut(std::string text, std::size_t capacity) {
    if (text.size() > capacity) text.resize(capacity);
    return text;
}

// The level part: texts joined with the capacity each join is stored in.
std::string LevelPart(const Rec& r) {
    // The digit follows the ZIP text directly, so records with the same text fall in the order of
    // their digits. Level 1 with ZIP 60601 and route C012 gives "606011C012", level 6 with that
    // ZIP gives "606014    ". The result is not padded to a common width, and a level without a
    // case gives an empty text.
    const std::string zip = r.Zip.Str(), d = r.LabelZip.Str();
    auto dPlus = [&](const char* digit, const char* tail, std::size_t total) {
        return Cut(Cut(d + digit, 7) + tail, total);
    };
    auto zipPlus = [&](const char* digit) { return Cut(Cut(zip + digit, 6) + "    ", 10); };
    switch (r.ContainerLevel) {
        case 1: case 2: case 3: return Cut(Cut(zip + "1", 6) + r.CarrierRoute.Str(), 10);
        case 4: return dPlus("2", "    ", 11);
        case 5: return dPlus("3", "    ", 11);
        case 6: return zipPlus("4");
        case 7: return zipPlus("5");
        case 8: return Cut(dPlus("6", "AA", 9) + "    ", 13);
        case 9: case 12: case 23: return Cut(dPlus("9", "AA", 9) + "    ", 13);
        case 10: return dPlus("8", "    ", 11);
        case 11: return zipPlus("7");
        case 13: case 14: case 15: {
            static const char* const letters[] = {"BB", "CC", "DD"};
            // With a label ZIP of 60601, level 13 gives "6069BB01  ": three digits, the 9, the
            // letters, then the other two digits. A label of three characters has no such rest and
            // gets four blanks instead.
            const std::string head = Cut(std::string(vxrt::Copy(d, 1, 3)) + "9" + letters[r.ContainerLevel - 13], 9);
            if (d.size() < 4) return Cut(head + "    ", 13);
            return Cut(Cut(head + std::string(vxrt::Copy(d, 4, 2)), 15) + "  ", 17);
        }
        case 16: return "EEEEE9    ";
        case 17: return "FFFFF9    ";
        case 18: return "GGGGG9    ";
        case 19: return zipPlus("0");
        case 21: return Cut(dPlus("8", "AA", 9) + "    ", 13);
        case 22: return dPlus("7", "    ", 11);
        default: return {};
    }
}

// Later tests overwrite earlier ones, so their order matters: AllRecordsTrayDigit wins over the
// container type. Type 4 gets its 1 only when trays order separately, type 5 gets its 2 either
// way.
std::string TrayDigit(const TVxSortFlags* f, const Rec& r) {
    std::string digit = "0";
    const bool separately = f && TraysOrderSeparately(*f);
    if (r.ContainerType == 4 && separately) digit = "1";
    if (r.ContainerType == 5) digit = "2";
    if (f && f->TubsOption && separately && IsEndMarker(r)) digit = "3";
    if (f && AllRecordsTrayDigit(*f)) digit = "1";
    return digit;
}

// "%6.6u": six digits at least, a negative value as its unsigned 32-bit value.
std::string ZeroFilledU(std::int64_t value) { return vxrt::FormatU(value, 6, 6); }

int Compare(std::string_view a, std::string_view b) {
    const int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

}  // namespace

// The scan ends at the first insert name record, so a later one with number 1 does not count.
// Without such a record the answer is false.
bool FirstInsertFlag(const TVxPresortContext& ctx) {
    const TVxPostalSortOptionsList& options = *ctx.OptionsList;
    for (std::size_t i = 0; i < options.Count(); ++i)
        if (options.At(i).RecordType == otInsertName)
            return static_cast<const TVxInsertName&>(options.At(i)).InsertNumber == 1;
    return false;
}

std::string ComposeSortKey(const TVxPresortContext& ctx, const Rec& r, bool firstInsert) {
    // 'Z' is greater than the digits that the other keys start with, which keeps the end record
    // last.
    if (IsEndMarker(r)) return std::string(27, 'Z');
    const TVxPostalSortRules& rules = *ctx.SortRules;
    // This mode leaves out lists and levels: container label 12 on pallet 3 gives "000012000003".
    if (rules.PrintKeyContainerPallet)
        return ZeroFilledU(r.ContainerLabelNumber) + ZeroFilledU(r.PalletNumber);
    const TVxSortFlags* f = ctx.OptionsList->CurrentSortFlags();
    // Keys are compared as text, where "10" comes before "9", so each number is filled to a fixed
    // width. Sublist 32767 becomes "9999" to go behind the numbered ones; a combined list ignores
    // sublists altogether.
    const std::string a = rules.PrintKeyCombinedList ? "0000"
                          : r.SubListNumber == 32767 ? "9999"
                                                     : Filled(r.SubListNumber, 4, '0');
    std::string b = Filled(rules.PrintKeyCombinedList ? r.CombinedListNumber : r.ListNumber, 3, '0');
    // Papers without an insert take the highest three-digit list number and so fall behind the
    // other lists of the same sublist and tray digit.
    if (f && f->NonInsertedPrintLast && !firstInsert && r.InsertId == 0) b = "999";
    const std::string c = Filled(r.ContainerNumber, 8, '0');
    const std::string d = Filled(r.SackOrderCode, 4, ' ');
    const std::string e = Filled(r.RecordNumber, 10, ' ');
    const std::string addr = Filled(r.FirstAddressIndex, 10, ' ');
    const std::string g = Filled(r.PackageNumber, 10, ' ');
    const std::string h = Filled(r.FirmNumber, 9, '0');
    const std::string i = TrayDigit(f, r);
    const std::string j = LevelPart(r);
    // The asterisks are as wide as the filled label group number. Being the same in each key they
    // do not affect the order, but the fields behind them keep their place.
    const std::string k = rules.PrintKeyLabelGroup ? Filled(r.LabelGroupNumber, 7, '0') : "*******";
    const std::string l(6, ' ');
    // With the override the sack order code stands before the list number, so sack order runs
    // across lists; otherwise it only orders records within a list. Record number and first
    // address index come last and just break ties.
    if (f && f->SackOrderOverride) return a + i + d + b + j + l + c + g + k + h + e + addr;
    return a + i + b + d + j + l + c + g + k + h + e + addr;
}

// Walks the options and composes two keys on each call, so SortBySortKey is the cheaper way to
// order a whole table. The comparison reads the stored texts, while SortBySortKey orders by the
// full ones.
int CompareBySortKey(const TVxPresortContext& ctx, Rec& a, Rec& b) {
    const bool firstInsert = FirstInsertFlag(ctx);
    a.SortKey = ComposeSortKey(ctx, a, firstInsert);
    b.SortKey = ComposeSortKey(ctx, b, firstInsert);
    return Compare(a.SortKey.View(), b.SortKey.View());
}

// Needs keys stored earlier by SortBySortKey or CompareBySortKey, both under the same print-key
// rules.
int CompareStoredSortKeys(const Rec& a, const Rec& b) { return Compare(a.SortKey.View(), b.SortKey.View()); }

void SortBySortKey(TVxPresortContext& ctx) {
    auto& records = ctx.SortTable->Records;
    const bool firstInsert = FirstInsertFlag(ctx);
    // The full keys (a key may pass the 100 characters the record keeps).
    std::vector<std::pair<std::string, std::size_t>> keys;
    keys.reserve(records.size());
    for (std::size_t n = 0; n < records.size(); ++n) {
        keys.emplace_back(ComposeSortKey(ctx, *records[n], firstInsert), n);
        records[n]->SortKey = keys.back().first;
    }
    // Only the key text is compared, not the index beside it; the stable sort keeps records with
    // equal keys in their former order.
    std::stable_sort(keys.begin(), keys.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<std::unique_ptr<Rec>> sorted;
    sorted.reserve(records.size());
    // Each index occurs once, so each record is moved exactly once. The records themselves stay at
    // their addresses; just their owning pointers change place.
    for (const auto& [key, n] : keys) sorted.push_back(std::move(records[n]));
    records = std::move(sorted);
}
