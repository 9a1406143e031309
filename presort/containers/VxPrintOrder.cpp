// Print-order keys.
#include "presort/containers/VxPrintOrder.h"

#include <algorithm>

#include "presort/bundles/VxDestinations.h"
#include "presort/bundles/VxRecordSplits.h"
#include "presort/bundles/VxSortOrder.h"
#include "presort/bundles/VxTableSortOrders.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"
#include "presort/core/VxPostalTables.h"

namespace {

using Rec = TVxPostalSortTableRec;

// Turns each record into one text whose character order is the print order, then sorts the table
// by that text. A key is put together from fields for list, pallet, container, bundle and record
// numbers, and the rules' switches choose which fields appear and in what sequence. The letters
// and digits used as fillers are part of the order: in character order a blank precedes digits,
// digits precede capitals, and capitals precede small letters.
std::string B8(std::int64_t n) { return BlankFilled(n, 8); }

// A number and its mark, filled on the left with "0" to at least 6 characters.
std::string ListPart(std::int64_t number, char mark) {
    // The mark is added before filling, so it counts towards the 6 characters: 12 gives "00012 "
    // with a blank and "00012A" with an A, which places the A list right after the plain list of
    // the same number.
    std::string text = std::to_string(number) + mark;
    if (text.size() < 6) text.insert(0, 6 - text.size(), '0');
    return text;
}

// First three characters of the ADC destination ZIP, "bb", then its 4th and 5th or blanks.
std::string AdcText(const TVxPresortContext& ctx, const Rec& r) {
    const std::string d = GetAdcDestination(ctx, r.Zip.View(), r.AdcNumber);
    const std::string head(vxrt::Copy(d, 1, 3));
    // Both forms are 10 characters long, so what follows stays aligned: "98101" gives "981bb01"
    // and three blanks, "981" gives "981bb" and five blanks.
    return d.size() > 4 ? head + "bb" + std::string(vxrt::Copy(d, 4, 2)) + "   " : head + "bb" + "     ";
}

// Bundle group digit and bundle text.
std::string BundlePart(const TVxPresortContext& ctx, const Rec& r) {
    const TVxPostalTables& tables = *ctx.PostalTables;
    auto code = [&](std::int32_t n) { return tables.GetDestinationPart2(n); };
    const std::string zip = r.Zip.Str();
    std::string group, text;
    if (ctx.SortRules->Shape == 1 && r.AutomationFlag) {
        group = r.PackageLevel == 11 ? "3" : "1";
        text = "2" + AdcText(ctx, r);
    } else {
        // The group digit outranks the text after it: level 10 follows the other levels and level
        // 11 comes last.
        group = r.PackageLevel == 10 ? "2" : r.PackageLevel == 11 ? "3" : "1";
        const bool pallet = r.ContainerType == 5 && (r.ContainerLevel == 16 || r.ContainerLevel == 17);
        // On containers of type 5 with level 16 or 17 the leading digit rises with the package
        // level, so the levels stay apart. Elsewhere it is "2" for these levels and they mix by
        // ZIP: "298101" comes before "2981aa", which comes before "2981bb".
        auto lead = [&](const char* onPallet) { return std::string(pallet ? onPallet : "2"); };
        switch (r.PackageLevel) {
            case 1: case 2: case 3: text = "1" + zip + " " + r.CarrierRoute.Str(); break;
            case 4: text = "2" + code(r.FssSchemeNumber) + "1" + zip; break;
            case 5: text = "2" + code(r.FiveDigitSchemeNumber) + "2" + zip; break;
            case 6: text = "2" + zip + "     "; break;
            case 7: {
                std::string t = code(r.ThreeDigitSchemeNumber);
                // A scheme code shorter than 5 characters is cut to three and filled with "aa",
                // the form level 8 uses, so both sort together by prefix.
                if (t.size() < 5) t = std::string(vxrt::Copy(t, 1, 3)) + "aa";
                text = lead("3") + t + "1" + "    ";
                break;
            }
            case 8: text = lead("3") + std::string(vxrt::Copy(zip, 1, 3)) + "aa" + "     "; break;
            case 9: text = lead("4") + AdcText(ctx, r); break;
            case 10: text = lead("5") + "llllllllll"; break;
            case 11: text = lead("5") + "mmmmmmmmmm"; break;
            case 12: text = lead("6") + zip + "     "; break;
            default: break;
        }
    }
    const TVxSortFlags* flags = ctx.OptionsList->CurrentSortFlags();
    // Without sorting flags an automation record still gets its "A"; the blank puts other records
    // ahead of it.
    text += !r.AutomationFlag || (flags && flags->UseDmm950) ? " " : "A";
    return group + text;
}

// Records of container type 5 go by their label number, others by their pallet number, so both
// share one numbering. Records without a pallet fall to the end through the Z prefix, those of
// list 999999 first.
std::string PalletOrderKey(const Rec& r) {
    const std::string tail = " " + BlankFilled(r.OriginalPackageNumber, 6) + " " + BlankFilled(r.RecordNumber, 6);
    if (r.ContainerType == 5) return BlankFilled(r.ContainerLabelNumber, 6) + tail;
    if (r.PalletNumber >= 1) return BlankFilled(r.PalletNumber, 6) + tail;
    return (r.ListNumber == 999999 ? "ZZZZZY " : "ZZZZZZ ") + BlankFilled(r.RecordNumber, 6);
}

std::string FullKey(const TVxPresortContext& ctx, const Rec& r) {
    const TVxPostalSortRules& rules = *ctx.SortRules;
    // Sorts behind the other records in each layout below: pallet numbers and list numbers start
    // with a digit, and after the "AAAAAA" of records without a pallet comes "0" or "1", which is
    // less than "z".
    if (IsEndMarker(r)) return "AAAAAAzzzzzzzzzzzzzzzzzzz";
    std::string lp = ListPart(rules.PrintKeyCombinedList ? r.CombinedListNumber : r.ListNumber, ' ');
    if (!rules.PrintKeyCombinedList && rules.PrintKeyAepnops && r.AepnopsListNumber != 0)
        lp = ListPart(r.AepnopsListNumber, 'A');
    const std::string po = B8(r.PackageOrderNumber), rn = B8(r.RecordNumber), ai = B8(r.FirstAddressIndex);
    const std::string pk = B8(r.PackageNumber);
    const int level = r.ContainerLevel;
    // For reports the container, level and pallet fields become empty, so the layouts below order
    // by list and bundle alone.
    const bool report = rules.ReportSortOrder;
    const std::string cn = report ? "" : B8(r.ContainerNumber);
    const std::string ld = report ? "" : (level >= 1 && level <= 4) || (level >= 6 && level <= 9) || level == 22 || level == 23 ? "1" : "2";
    // Zero-filled numbers sort before letters, so pallet 7 ("000007") precedes records that are on
    // no pallet.
    const std::string pp = report ? "" : r.PalletNumber == 0 ? "AAAAAA" : ZeroFilled(r.PalletNumber, 6);
    const std::string pd = report ? "" : r.ContainerType == 5 ? "0" : "1";
    const std::string fd = r.FirmFlag ? "1" : "0";
    const std::string bundle = rules.PrintKeyNoPackage ? "" : BundlePart(ctx, r);
    // For container type 4 the firm digit moves ahead of the bundle, so firm records follow all
    // others of the container instead of only breaking ties.
    const bool tubFirst = rules.PrintKeyTubVariant && r.ContainerType == 4;
    if (rules.PrintKeyListFirst)
        return tubFirst ? lp + pp + pd + ld + cn + fd + bundle + pk + po + rn + ai
                        : lp + pp + pd + ld + cn + bundle + pk + po + fd + rn + ai;
    if (rules.PrintKeyShort) return cn + pk + po + rn + ai;
    return tubFirst ? pp + pd + ld + cn + lp + fd + bundle + pk + po + rn + ai
                    : pp + pd + ld + cn + lp + bundle + pk + po + fd + rn + ai;
}

}  // namespace

std::string BuildPrintOrderKey(const TVxPresortContext& ctx, TVxPostalSortTableRec& record) {
    const TVxPostalSortRules& rules = *ctx.SortRules;
    std::string key;
    if (rules.PrintKeyByPallet) {
        key = PalletOrderKey(record);
    } else {
        key = FullKey(ctx, record);
        // The prefix outranks the whole key: records of container level 0 or 19 land behind the
        // end marker, so a walk that stops at the marker does not reach them.
        if (rules.PrintKeyLevelPrefix)
            key.insert(0, IsEndMarker(record) ? "1" : record.ContainerLevel == 0 || record.ContainerLevel == 19 ? "2" : "0");
    }
    record.SortKey = key;
    return key;
}

void SortByPrintOrder(TVxPresortContext& ctx) {
    for (auto& r : ctx.SortTable->Records) BuildPrintOrderKey(ctx, *r);
    SortTable(ctx, CompareSortKey);
}
