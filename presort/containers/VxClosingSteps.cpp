// Closing steps of the sort table.
#include "presort/containers/VxClosingSteps.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "base/VxException.h"
#include "presort/bundles/VxDestinations.h"
#include "presort/bundles/VxRecordSplits.h"
#include "presort/bundles/VxSortOrder.h"
#include "presort/core/VxAddressList.h"
#include "presort/core/VxPSCommon.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"
#include "presort/core/VxPostalTables.h"
#include "presort/labels/VxFirstClassLabels.h"
#include "presort/labels/VxMarketingLabels.h"
#include "presort/labels/VxPeriodicalsLabels.h"

namespace {

using Rec = TVxPostalSortTableRec;

// The copies a package total counts: every copy for Periodicals, Pieces otherwise.
std::int32_t PackageCopies(const TVxPresortContext& ctx, const Rec& r) {
    return ctx.SortRules->MailClass == 1 ? PieceCount(r) : r.Pieces;
}

// The keys a container is looked up by in the Sack Order Table.
struct SackOrderKeys {
    // A key that the container's level does not earn stays empty. An empty key matches nothing,
    // because Matches compares table keys of 3, 5 or 6 characters or with a leading letter.
    std::string Route, Five, Three, Scf, Adc, Omx, Madc;
};

// The container's level decides which keys it gets, from the route up to the mixed ADC. A level 6
// container for ZIP 12345 gets Five "12345", Three "123" and the S, A and O keys, so a table row
// for any of these can claim it.
SackOrderKeys KeysOf(const TVxPresortContext& ctx, const Rec& r) {
    const TVxPostalTables& tables = *ctx.PostalTables;
    auto dest = [&](std::int32_t n) { return tables.GetDestinationPart2(n); };
    const std::string zip = r.Zip.Str();
    SackOrderKeys k;
    const int level = r.ContainerLevel;
    const bool upToAdc = (level >= 1 && level <= 14);
    // Levels 10, 13 and 14 are left out because their keys come from a scheme or SCF destination,
    // set further down, and not from the record's own ZIP.
    if (upToAdc && level != 10 && level != 13 && level != 14) {
        // ZIP 12345 with route C012 gives "12345C", the six characters Matches expects of a route
        // key.
        if (level <= 3) k.Route = zip + std::string(1, r.CarrierRoute.At(1));
        if (level <= 3 || level == 6 || level == 7 || level == 11) k.Five = zip;
        // For scheme packages the three digits come from the scheme's destination, which may
        // differ from the ZIP of this record.
        if (r.PackageLevel == 5) k.Three = std::string(vxrt::Copy(dest(r.FiveDigitSchemeNumber), 1, 3));
        else if (r.PackageLevel == 7) k.Three = std::string(vxrt::Copy(dest(r.ThreeDigitSchemeNumber), 1, 3));
        else k.Three = std::string(vxrt::Copy(zip, 1, 3));
    }
    // Container type 5 is looked up by its scheme group, other level 10 containers by the scheme
    // itself.
    if (level == 10) k.Five = dest(r.ContainerType == 5 ? r.FiveDigitSchemeGroup : r.FiveDigitSchemeNumber);
    if (level == 13) k.Three = dest(r.ScfNumber);
    if (level == 14) k.Three = dest(r.ThreeDigitSchemeNumber);
    // The leading letter keeps SCF, ADC, OMX and mixed ADC keys apart, since their destinations
    // may read alike.
    if (upToAdc) k.Scf = "S" + dest(r.ScfNumber);
    if (upToAdc || level == 15) k.Adc = "A" + GetAdcDestination(ctx, zip, r.AdcNumber);
    if (upToAdc || level == 15 || level == 16) k.Omx = "O" + GetOmxDestination(ctx, zip, r.OmxNumber);
    // A mixed ADC container has no single destination, so its one key is built from the entry ZIP.
    if (level == 17) {
        std::string name, zipLine;
        GetMixedAdcDestination(ctx, r.EntryZip.View(), true, 0, name, zipLine);
        k.Madc = "M" + zipLine;
    }
    return k;
}

// The length is tried first. A key that fails its length test is not refused yet but goes on to
// the test by leading letter, so a three-character key starting with A can still match an ADC.
bool Matches(const TVxSackOrder& s, const SackOrderKeys& k) {
    const std::string_view key = s.Key.View();
    if (key.size() == 6 && key == k.Route) return true;
    if (key.size() == 5 && key == k.Five) return true;
    if (key.size() == 3 && key == k.Three) return true;
    switch (s.Key.At(1)) {
        case 'S': return key == k.Scf;
        case 'A': return key == k.Adc;
        case 'O': return key == k.Omx;
        case 'M': return key == k.Madc;
        default: return false;
    }
}

// Home SCF and home ADC of a record entered at `entryZip`; `scfFallbackZip`
// is compared by its first three characters when the entry ZIP has no SCF.
void CompareEntry(const TVxPresortContext& ctx, Rec& r, std::string_view entryZip, std::string_view scfFallbackZip,
                  bool withScf, char classLetter, char shapeLetter) {
    if (withScf) CompareHomeScf(ctx, r, entryZip, scfFallbackZip);
    CompareHomeAdc(ctx, r, entryZip, classLetter, shapeLetter);
}

// Entry codes that an additional entry facility earns a Periodicals container.
void PeriodicalsEntry(const TVxPresortContext& ctx, Rec& r, const TVxEPOSWeights& e) {
    // The facility's ZIP field is cut to five characters, so anything after them does not reach
    // the comparisons.
    const std::string facilityZip(vxrt::Copy(e.PoeZip, 1, 5));
    switch (e.MailEntryTypeId) {
        // Type 1 sets the code and leaves the home SCF and ADC flags alone; the other known types
        // compare them again from the facility's ZIP.
        case 1: r.EntryCode = 4; break;
        case 2:
            r.EntryCode = 5;
            // The mailing's own entry ZIP stands in by its first three characters when the
            // facility's ZIP has no SCF number.
            CompareEntry(ctx, r, facilityZip, ctx.OptionsList->CurrentSortFlags()->EntryZip.View(), true, 'P', 'F');
            break;
        case 3:
        case 4:
            r.EntryCode = e.MailEntryTypeId == 3 ? 6 : 7;
            CompareEntry(ctx, r, facilityZip, {}, false, 'P', 'F');
            break;
        case 5:
            r.EntryCode = 5;
            // Type 5 earns the same code as type 2 but also moves the record's entry ZIP to the
            // facility, and it leaves the home SCF flag as it was.
            r.EntryZip = facilityZip;
            CompareEntry(ctx, r, facilityZip, {}, false, 'P', 'F');
            break;
        default: break;
    }
}

// Entry codes of a Marketing Mail flats container entered at a facility.
void MarketingFlatsEntry(const TVxPresortContext& ctx, Rec& r, const TVxEPOSWeights& e) {
    const TVxPostalSortOptionsList& options = *ctx.OptionsList;
    // The code is cleared first, so a record that meets none of the conditions below ends with 0
    // and not with an earlier code.
    r.EntryCode = 0;
    // Code 1 needs both an entry office that serves the ZIP and a package of level 3 or lower.
    const bool ddu = options.IsEntryOfficeZip(r.Zip.View(), r.ListEntryZip.View()) && r.PackageLevel <= 3;
    const bool scfZip = options.IsScfZipStandard(r.Zip.View());
    if (e.MailEntryTypeId == 1 || e.MailEntryTypeId == 4) {
        if (ddu) r.EntryCode = 1;
    }
    // This is a second test, not an else: a type 1 facility can still reach it through scfZip.
    // With type 1, scfZip true, no ddu and package level 6, the code goes from 0 to 2. Packages of
    // level 9 and up keep 0.
    if (e.MailEntryTypeId == 2 || scfZip) {
        if (ddu) r.EntryCode = 1;
        else if ((r.HomeScfFlag || scfZip) && r.PackageLevel < 9) r.EntryCode = 2;
    }
}

// The passes run in this order when copies are moved out of the county. A pass takes records of
// either rate code; null means it has just one.
const std::array<std::array<const char*, 2>, 7> InCountyPasses = {{
    {"WS", nullptr}, {"HD", nullptr}, {"CR", nullptr}, {"5D", "5B"}, {"3D", "3B"}, {"AD", "AB"}, {"MD", "MB"},
}};

}  // namespace

namespace {

// The number a lookup of the postal tables gives as text; 0 when it is no
// number or the ZIP it was asked for is none.
template <class Lookup>
std::int32_t NumberOf(Lookup lookup) {
    try {
        return vxrt::StrToIntSafe(vxrt::Trim(lookup()));
    } catch (const EConvertError&) {
        return 0;
    }
}

}  // namespace

void CompareHomeScf(const TVxPresortContext& ctx, Rec& r, std::string_view entryZip, std::string_view scfFallbackZip) {
    const TVxPostalTables& tables = *ctx.PostalTables;
    const TVxSortFlags& flags = *ctx.OptionsList->CurrentSortFlags();
    const bool flats = ctx.SortRules->Shape == 0;
    auto scfOf = [&](std::string_view zip) {
        return NumberOf([&] {
            std::string text;
            tables.LookupZip3Pair(zip, text, flats);
            return text;
        });
    };
    // Both numbers come from the same table, chosen by shape, so they can be compared directly. A
    // failed lookup gives 0.
    const std::int32_t entryScf = scfOf(entryZip), zipScf = scfOf(r.Zip.View());
    // Equal numbers make a home SCF if the options allow it, and a known but different entry SCF
    // rules it out. The fallback ZIP is looked at when the entry gives 0 and the record does not:
    // fallback 12345 then matches a record ZIP of 12399 on "123".
    if (zipScf == entryScf) r.HomeScfFlag = flags.AllowHomeScf;
    else if (entryScf != 0) r.HomeScfFlag = false;
    else r.HomeScfFlag = flags.AllowHomeScf && vxrt::Copy(scfFallbackZip, 1, 3) == vxrt::Copy(r.Zip.View(), 1, 3);
}

void CompareHomeAdc(const TVxPresortContext& ctx, Rec& r, std::string_view entryZip, char classLetter, char shapeLetter) {
    const TVxPostalTables& tables = *ctx.PostalTables;
    const TVxSortFlags& flags = *ctx.OptionsList->CurrentSortFlags();
    // The kind selects the ADC list to ask. The next line overrides it with "M" when the mailing
    // is neither automation nor machinable, even for a record that has its automation flag.
    std::string kind = r.AutomationFlag || flags.Machinable ? "A" : "N";
    if (!flags.Automation && !flags.Machinable) kind = "M";
    auto adcOf = [&](std::string_view zip) {
        return NumberOf([&] { return tables.GetAdcIndex(zip, shapeLetter, classLetter, kind); });
    };
    const std::int32_t a = adcOf(entryZip);
    const char first = r.Zip.At(1);
    // A ZIP that does not start with a digit is not looked up. Taking a + 1 makes the two numbers
    // differ, so such a record never counts as home ADC, even when the entry ZIP itself gives 0.
    const std::int32_t b = first >= '0' && first <= '9' ? adcOf(r.Zip.View()) : a + 1;
    r.HomeAdcFlag = a == b;
}

// Packages are runs of neighbours with the same PackageNumber, so the table must be in package
// order.
void SumGroupPieces(TVxPresortContext& ctx) {
    auto& table = ctx.SortTable->Records;
    std::size_t start = 0;
    std::int32_t sum = 0;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i]->PackageNumber != table[start]->PackageNumber) {
            // A total is written back once the next package number appears. Pieces 3 and 4 in
            // package 101 followed by package 102 give both records 7. The run that closes the
            // table is never written; the end marker takes that place.
            for (std::size_t j = start; j < i; ++j) table[j]->PackagePieceTotal = sum;
            start = i;
            sum = 0;
        }
        sum += PackageCopies(ctx, *table[i]);
    }
}

void AssignSackOrderAndEntry(TVxPresortContext& ctx) {
    TVxPostalSortOptionsList& options = *ctx.OptionsList;
    if (!options.HasSection(otSackOrder)) return;
    TVxPSCommonDataAndRoutines& common = *ctx.PSCommon;
    const TVxSortFlags& flags = *options.CurrentSortFlags();
    auto keyed = [&](std::string_view key) {
        return options.FindInSection<TVxSackOrder>(otSackOrder, [&](const TVxSackOrder& s) { return s.Key == key; });
    };
    // Slot 0 is the order of containers that no row claims and slot 1 that of foreign ones. Both
    // keep their earlier values if the table has no such row.
    if (const TVxSackOrder* other = keyed("OTHER")) common.SackOrderCodes[0] = other->OrderNumber;
    if (const TVxSackOrder* foreign = keyed("FRGN")) common.SackOrderCodes[1] = foreign->OrderNumber;
    if (flags.FirmPackagingOrder == "B") common.SackOrderCodes[2] = 0;

    const std::uint8_t mailClass = ctx.SortRules->MailClass;
    auto& table = ctx.SortTable->Records;
    std::int32_t order = 0, entry = 0;
    for (std::size_t i = 0; i < table.size() && !IsEndMarker(*table[i]); ++i) {
        Rec& r = *table[i];
        // The table is searched once per container, with the keys of its first record, and the
        // result is carried to the records after it. This needs each container's records side by
        // side.
        if (i == 0 || r.ContainerNumber != table[i - 1]->ContainerNumber) {
            order = common.SackOrderCodes[0];
            entry = 0;
            // Foreign containers skip the search and keep entry 0, so they get no facility.
            if (r.Zip > "99999") {
                order = common.SackOrderCodes[1];
            } else {
                const SackOrderKeys keys = KeysOf(ctx, r);
                if (const TVxSackOrder* s =
                        options.FindInSection<TVxSackOrder>(otSackOrder, [&](const TVxSackOrder& s) { return Matches(s, keys); })) {
                    order = s->OrderNumber;
                    entry = s->EntryNumber;
                }
            }
        }
        r.SackOrderCode = order;
        r.SackOrderNumber = entry;
        // Entry 0 means no additional facility, and the record's entry code stays as it is.
        if (entry == 0) continue;
        // An entry number that names no facility leaves the container at the mailing's entry.
        const TVxEPOSWeights* facility = options.FindApoeRecord(entry);
        if (!facility || facility->UseDefaultPoe) continue;
        // This runs for each record, not once per container, because the codes and home flags
        // depend on the record's own ZIP and package level. Other classes and Marketing Mail
        // letters get the sack order but no new entry code.
        if (mailClass == 1) PeriodicalsEntry(ctx, r, *facility);
        else if (mailClass == 2 && ctx.SortRules->Shape == 0) MarketingFlatsEntry(ctx, r, *facility);
    }
}

TVxLabelRun LabelRunFor(std::uint8_t mailClass, std::uint8_t shape) {
    // The label runs of each class join this table as they are built.
    static const std::array<std::array<TVxLabelRun, 2>, 3> runs = {{
        {LabelFirstClassFlats, LabelFirstClassLetters},  // First-Class flats, letters
        {LabelPeriodicals, LabelPeriodicals},  // Periodicals (either shape)
        {LabelMarketingFlats, LabelMarketingLetters},  // Marketing Mail flats, letters
    }};
    // The bounds are tested before the table is indexed; callers must expect null, as
    // AssignContainerLabels does.
    if (mailClass > 2 || shape > 1) return nullptr;
    return runs[mailClass][shape];
}

void AssignContainerLabels(TVxPresortContext& ctx) {
    if (TVxLabelRun run = LabelRunFor(ctx.SortRules->MailClass, ctx.SortRules->Shape)) run(ctx);
}

// The table is sorted by entry ZIP for a while so that one id can be given per run, and then
// sorted back by the position saved in SortKey.
void AssignContainerIds(TVxPresortContext& ctx) {
    auto& table = ctx.SortTable->Records;
    if (table.empty()) return;
    TVxPSCommonDataAndRoutines& common = *ctx.PSCommon;
    if (vxrt::Trim(table[0]->ContainerId.View()).empty()) {
        for (std::size_t i = 0; i < table.size(); ++i) {
            // The position is padded to ten characters so that the text sort at the end puts 9
            // before 10.
            table[i]->SortKey = BlankFilled(static_cast<std::int64_t>(i), 10);
            // The high ZIP moves these records behind the lower entry ZIPs, since the numbering
            // loop ends at the first end marker it meets.
            if (table[i]->ListNumber == 999999) table[i]->ListEntryZip = "99999";
        }
        // Lists with the same entry ZIP and +4 come together, lowest list number first, so that
        // number goes into the group's id.
        std::stable_sort(table.begin(), table.end(), [](const auto& a, const auto& b) {
            if (a->ListEntryZip.View() != b->ListEntryZip.View()) return a->ListEntryZip.View() < b->ListEntryZip.View();
            if (a->ListEntryPlus4.View() != b->ListEntryPlus4.View()) return a->ListEntryPlus4.View() < b->ListEntryPlus4.View();
            return a->ListNumber < b->ListNumber;
        });
        // The pointer is taken after the sort and stays good through the loop, which does not
        // reorder the table.
        const Rec* maker = table[0].get();
        common.ContainerIdText = common.BuildContainerId(vxrt::FormatU(maker->ListNumber, 4));
        for (std::size_t i = 0; i < table.size() && !IsEndMarker(*table[i]); ++i) {
            Rec& r = *table[i];
            if (r.ListEntryZip.View() != maker->ListEntryZip.View() || r.ListEntryPlus4.View() != maker->ListEntryPlus4.View()) {
                maker = &r;
                common.ContainerIdText = common.BuildContainerId(vxrt::FormatU(r.ListNumber, 4));
            }
            r.ContainerId = common.ContainerIdText;
        }
    }
    std::stable_sort(table.begin(), table.end(),
                     [](const auto& a, const auto& b) { return a->SortKey.View() < b->SortKey.View(); });
}

void LimitInCountyNonSubscriberCopies(TVxPresortContext& ctx) {
    auto& table = ctx.SortTable->Records;
    std::int64_t subscribers = 0, others = 0;
    for (const auto& r : table)
        if (!IsEndMarker(*r)) {
            subscribers += r->SubscriberPieces;
            others += r->OtherPieces;
        }
    // Without subscriber copies there is nothing to measure against, and the division is never
    // reached.
    if (subscribers <= 0 || static_cast<double>(others) / static_cast<double>(subscribers) <= 0.5) return;
    // With 100 subscriber and 80 other copies the share is 0.8, and 80 - 50 = 30 copies have to
    // move.
    std::int64_t excess = static_cast<std::int64_t>(std::nearbyint(static_cast<double>(others) - 0.5 * subscribers));
    auto& addresses = ctx.AddressList->Items;
    for (const auto& pass : InCountyPasses) {
        for (const auto& rp : table) {
            // The excess is tested before each record, and a record moves whole. With 30 still to
            // move, a record of 40 copies moves all 40, which leaves -10 and ends the work.
            if (excess <= 0) return;
            Rec& r = *rp;
            if (IsEndMarker(r) || r.OtherPieces <= 0 || r.FirmFlag) continue;
            const std::string code = vxrt::Trim(r.RateCode.View());
            if (code != pass[0] && !(pass[1] && code == pass[1])) continue;
            const std::int32_t copies = r.OtherPieces;
            // The piece count is taken before the fields below change; it bounds the walk through
            // the record's addresses.
            const std::int32_t own = PieceCount(r);
            r.OutCountyOtherPieces += copies;
            r.OutCountyPieces += copies;
            // The copies leave Pieces and enter OutCountyPieces in the same amount, so their sum
            // stays the same.
            r.Pieces -= copies;
            excess -= copies;
            r.OtherPieces = 0;
            // Only the record's own addresses change county.
            std::int32_t cleared = 0;
            // The record's addresses lie one after another from FirstAddressIndex. The walk ends
            // once as many have left the county as copies were moved.
            for (std::int32_t k = 0; k < own && cleared < copies; ++k) {
                const std::size_t index = static_cast<std::size_t>(r.FirstAddressIndex) + k;
                if (index >= addresses.size()) break;
                TVxAddress& a = addresses[index];
                // Addresses with paid status 'S' stay in the county, as do the record's
                // SubscriberPieces.
                if (a.InCounty && a.PaidStatus != 'S') {
                    a.InCounty = false;
                    ++cleared;
                }
            }
        }
    }
}
