// Rate codes, package level text and the entry and county texts of
// Periodicals records.
#include <array>
#include <initializer_list>

#include "presort/bundles/VxRecordSplits.h"
#include "presort/core/VxOptionTables.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"
#include "presort/core/VxPostalTables.h"
#include "presort/labels/VxPeriodicalsLabels.h"

namespace {

using Rec = TVxPostalSortTableRec;

// One row of a rate table: the levels it covers, the code with the basic
// flag set and the code with it clear. Codes are literal, or a rule:
// "basic" ("BB"/"BS"), "5x" "3x" "Ax" "Mx" (with "B" when barcoded, else
// "D"), "=" (unchanged), "fss" (by FSS sublevel, else 5x), "fss5D" (by
// FSS sublevel, else "5D"), "route5"/"route3" (by package level),
// "fssOut" (the outside-county FSS rule).
struct RateRow {
    // Both ends are inclusive, and CodeFrom takes the first row that matches. The ranges within a
    // table do not overlap, so row order does not matter, as with 19, 21, 20 in InByContainer.
    std::uint8_t Low, High;
    // Used when BasicRateFlag is set, Plain when it is clear. A text that Resolve does not know as
    // a rule is returned as the code itself, so a mistyped rule name would end up on the record.
    const char* Basic;
    const char* Plain;
};

// In-county code by package level.
constexpr std::array<RateRow, 10> InByPackage = {{
    {1, 1, "basic", "WS"},
    {2, 2, "basic", "HD"},
    {3, 3, "basic", "CR"},
    {4, 4, "fss", "fss"},
    {5, 5, "5x", "5x"},
    {6, 6, "basic", "5x"},
    {7, 8, "basic", "3x"},
    {9, 11, "basic", "basic"},
    {12, 12, "FRN", "FRN"},
    {0, 0, "BAD", "BAD"},
}};

// In-county code by container level.
constexpr std::array<RateRow, 15> InByContainer = {{
    {0, 0, "BAD", "BAD"},
    {1, 1, "WS", "WS"},
    {2, 2, "HD", "HD"},
    {3, 3, "basic", "CR"},
    {4, 7, "basic", "route5"},
    {8, 9, "basic", "route3"},
    {10, 10, "5x", "5x"},
    {11, 11, "basic", "5x"},
    {12, 12, "basic", "3x"},
    {13, 17, "basic", "basic"},
    {18, 18, "FRN", "FRN"},
    {19, 19, "BAD", "BAD"},
    {21, 21, "BAD", "BAD"},
    {20, 20, "=", "="},
    {22, 23, "fss5D", "fss5D"},
}};

// Outside-county code by package level; other levels keep "BAD".
constexpr std::array<RateRow, 10> OutByPackage = {{
    {1, 1, "WS", "WS"},
    {2, 2, "HD", "HD"},
    {3, 3, "Mx", "CR"},
    {4, 4, "fssOut", "fssOut"},
    {5, 5, "5x", "5x"},
    {6, 6, "Mx", "5x"},
    {7, 8, "Mx", "3x"},
    {9, 9, "Mx", "Ax"},
    {10, 11, "Mx", "Mx"},
    {12, 12, "FRN", "FRN"},
}};

// Outside-county code by container level, for groups in flat tubs; other levels keep "BAD".
constexpr std::array<RateRow, 12> OutByContainer = {{
    {1, 1, "WS", "WS"},
    {2, 2, "HD", "HD"},
    {3, 3, "CR", "CR"},
    {4, 7, "Mx", "5x"},
    {8, 9, "Mx", "3x"},
    {10, 10, "5x", "5x"},
    {11, 11, "Mx", "5x"},
    {12, 13, "Mx", "3x"},
    {15, 15, "Mx", "Ax"},
    {16, 17, "Mx", "Mx"},
    {18, 18, "FRN", "FRN"},
    {22, 23, "5x", "5x"},
}};

// Package level text by PackageLevel.
constexpr std::array<const char*, 13> RateLevelTexts = {"BAD", "CRD", "CRD", "CRD", "FSS ", "5DGS", "5DG",
                                                        "3DGS", "3DG", "ADC", "OMX", "MADC", "BAD"};

bool OneOf(int value, std::initializer_list<int> values) {
    for (int v : values)
        if (v == value) return true;
    return false;
}

// Needs both the sort's Machinable flag and the record's AutomationFlag; either one alone gives
// the "D" and "BS" codes.
bool Barcoded(const TVxPeriodicalsRun& run, const Rec& r) {
    return run.Ctx.OptionsList->CurrentSortFlags()->Machinable && r.AutomationFlag;
}

// The code of an FSS package by its sublevel, or `otherwise` at sublevel 0.
std::string FssCode(const Rec& r, const std::string& otherwise) {
    if (r.SecondPackageLevel == 0) return otherwise;
    // Sublevel 2 gives "HD" and any other nonzero sublevel "CR", so sublevel 1 is "CR" here, while
    // the "fssOut" rule turns it into "WS".
    return r.SecondPackageLevel == 2 ? "HD" : "CR";
}

// Turns a table entry into a code for this record. `current` comes back only for "=" and for
// package levels the route rules do not name.
std::string Resolve(const TVxPeriodicalsRun& run, const Rec& r, std::string_view rule, std::string_view current) {
    const char mark = Barcoded(run, r) ? 'B' : 'D';
    // The braces build a two-character string, so '5' and 'B' give "5B". Parentheses would take
    // the first character as a repeat count.
    auto x = [&](char level) { return std::string{level, mark}; };
    if (rule == "basic") return Barcoded(run, r) ? "BB" : "BS";
    // The first letter of the rule is the level character: "Mx" gives "MB" when barcoded and "MD"
    // otherwise.
    if (rule == "5x" || rule == "3x" || rule == "Ax" || rule == "Mx") return x(rule[0]);
    if (rule == "=") return std::string(current);
    if (rule == "fss") return FssCode(r, x('5'));
    if (rule == "fss5D") return FssCode(r, "5D");
    // The package level decides inside these containers. The two rules differ only at package
    // levels 7 and 8, where "route3" gives a 3-digit code and "route5" keeps the current one.
    if (rule == "route5" || rule == "route3") {
        switch (r.PackageLevel) {
        case 1: return "WS";
        case 2: return "HD";
        case 3: return "CR";
        case 5:
        case 6: return x('5');
        case 7:
        case 8: return rule == "route3" ? x('3') : std::string(current);
        default: return std::string(current);
        }
    }
    // Starts from the 5-digit code and lets container level replace it. The two level lists share
    // no value, so at most one of the replacements applies: sublevel 1 in container level 22 gives
    // "WS", and a record without AutomationFlag in a level 12 sack of type 0 gives "3D".
    if (rule == "fssOut") {
        std::string code = x('5');
        if (OneOf(r.ContainerLevel, {22, 23}) && r.SecondPackageLevel >= 1 && r.SecondPackageLevel <= 3)
            code = r.SecondPackageLevel == 1 ? "WS" : r.SecondPackageLevel == 2 ? "HD" : "CR";
        if (OneOf(r.ContainerLevel, {12, 13, 15, 16, 17}) && r.ContainerType != 5 && !r.AutomationFlag) code = "3D";
        return code;
    }
    return std::string(rule);
}

// The code of the table row covering `level`; `current` when no row covers it.
template <std::size_t N>
std::string CodeFrom(const TVxPeriodicalsRun& run, const Rec& r, const std::array<RateRow, N>& table, int level,
                     std::string_view current) {
    for (const RateRow& row : table)
        if (level >= row.Low && level <= row.High) return Resolve(run, r, r.BasicRateFlag ? row.Basic : row.Plain, current);
    // Callers that pass "BAD" get "BAD" for an uncovered level, such as container level 14 in
    // OutByContainer.
    return std::string(current);
}

// Both rate setters go by container level for such a group, even when its pieces are barcoded.
bool FlatTubGroup(const Rec& r) { return r.ContainerType == 4 && r.GroupFlag; }

// The record's own entry ZIP wins; a blank one falls back to the entry ZIP of the whole sort.
std::string OriginZip(const TVxPresortContext& ctx, const Rec& r) {
    const std::string list = vxrt::Trim(r.ListEntryZip.View());
    return list.empty() ? ctx.OptionsList->CurrentSortFlags()->EntryZip.Str() : list;
}

// The ZIP a delivery unit is tested for: the scheme's code for scheme containers.
std::string DeliveryUnitZip(const TVxPresortContext& ctx, const Rec& r) {
    if (r.ContainerLevel == 4 || r.ContainerLevel == 5) return ctx.PostalTables->GetDestinationPart2(r.FiveDigitSchemeGroup);
    if (r.ContainerLevel == 10) return ctx.PostalTables->GetDestinationPart2(r.FiveDigitSchemeNumber);
    return r.Zip.Str();
}

// The entry office test uses the ZIP from DeliveryUnitZip, which may be a scheme's, while RouteZip
// is asked about the record's own ZIP. All the conditions must hold.
bool DeliveryUnitContainer(const TVxPeriodicalsRun& run, const Rec& r) {
    return (r.ContainerType == 0 || r.ContainerType == 4) && OneOf(r.ContainerLevel, {4, 5, 7, 10, 11}) &&
           run.Ctx.OptionsList->IsEntryOfficeZip(DeliveryUnitZip(run.Ctx, r), r.ListEntryZip.View()) &&
           run.RouteZip(r.Zip.View());
}

}  // namespace

// Reads both rate codes, so they must be set first. A route package (levels 1 to 3) can carry a
// 5-digit code when its container decides the code, as at container level 10.
void SetB001BoxFlag(TVxPeriodicalsRun& run, Rec& r) {
    r.B001BoxFlag = (r.RateCode.At(1) == '5' || r.OutCountyRateCode.At(1) == '5') && r.PackageLevel >= 1 &&
                    r.PackageLevel <= 3 && r.CarrierRoute == "B001" && !r.BarcodedFlag &&
                    run.Ctx.OptionsList->CurrentSortFlags()->PostnetOnEcrLetters;
}

void SetInCountyRateCode(TVxPeriodicalsRun& run, Rec& r) {
    if ((Barcoded(run, r) && !FlatTubGroup(r)) || r.ContainerType == 5) {
        // Clearing first makes "BAD" the current code passed below, so a package level above 12
        // cannot keep a code from earlier.
        r.RateCode = "BAD";
        r.RateCode = CodeFrom(run, r, InByPackage, r.PackageLevel, r.RateCode.View());
    } else {
        // The code already on the record is passed in and can survive: container level 20 keeps
        // it, and so does "route5" at package level 8. CodeFrom returns its own string, so reading
        // the field while replacing it is sound.
        r.RateCode = CodeFrom(run, r, InByContainer, r.ContainerLevel, r.RateCode.View());
    }
}

void SetOutCountyRateCode(TVxPeriodicalsRun& run, Rec& r) {
    r.OutCountyRateCode = "BAD";
    // With container level 12 and a barcoded record, a flat tub group gets "MB" if BasicRateFlag
    // is set and "3B" if not. Other records go by package level.
    r.OutCountyRateCode = FlatTubGroup(r) ? CodeFrom(run, r, OutByContainer, r.ContainerLevel, "BAD")
                                          : CodeFrom(run, r, OutByPackage, r.PackageLevel, "BAD");
}

void SetFirmCodeAndLevelTexts(TVxPeriodicalsRun& run, Rec& r) {
    (void)run;
    // Replaces the out-county code, so that code must be set before; a foreign "FRN" stays even
    // for a firm package.
    if (r.FirmFlag && r.OutCountyRateCode != "FRN") r.OutCountyRateCode = "FB";
    r.LabelMarks = r.AutomationFlag ? "AR" : "AS";
    // A firm package says "FIRM" whatever its level. The size test keeps a level of 13 or more
    // from reading past the table.
    r.RateLevel = r.FirmFlag ? "FIRM" : r.PackageLevel < RateLevelTexts.size() ? RateLevelTexts[r.PackageLevel] : "BAD";
    // Copies the zone texts as they stand, so they must be final by now. Only out-county pieces
    // take ZoneText, only in-county pieces take InCountyZoneText, both give "MIX", and with no
    // pieces the old text stays.
    if (r.Pieces == 0 && r.OutCountyPieces != 0) r.LabelZoneText = r.ZoneText.View();
    else if (r.Pieces != 0 && r.OutCountyPieces != 0) r.LabelZoneText = "MIX";
    else if (r.Pieces != 0) r.LabelZoneText = r.InCountyZoneText.View();
    if (r.ContainerLevel == 18) r.LabelZoneText = "FRGN";
}

void SetEntryTexts(TVxPeriodicalsRun& run, Rec& r) {
    TVxPresortContext& ctx = run.Ctx;
    // A plain text comparison: "12345" sorts below "ZZZZA" and goes on, while "ZZZZZ" gets the two
    // fixed texts without a zone lookup and keeps its EntryCode.
    if (!(r.Zip.View() < std::string_view("ZZZZA"))) {
        r.InCountyZoneText = "IC";
        r.ZoneText = "9";
        return;
    }
    const TVxPostalTables& tables = *ctx.PostalTables;
    const TVxPostalSortOptionsList& options = *ctx.OptionsList;
    const std::string origin = OriginZip(ctx, r);
    const bool routed = !vxrt::Trim(r.CarrierRoute.View()).empty();
    const bool entryOffice = options.IsEntryOfficeZip(r.Zip.View(), r.ListEntryZip.View());
    const bool deliveryUnit = DeliveryUnitContainer(run, r);
    // Kept in a local because the SCF step below may overwrite EntryCode with 5, and code 8 is
    // still needed after that.
    const bool fssEntry = r.EntryCode == 8;
    r.InCountyZoneText = tables.GetZoneEx(r.Zip.View(), origin, run.ZoneMode);
    // Must come before the SCF step too, since it tests for entry code 4. The ZoneText rule
    // further down accepts a routed piece at the entry office under any entry code.
    if ((routed && entryOffice && r.EntryCode == 4) || deliveryUnit || (fssEntry && r.ContainerLevel == 22))
        r.InCountyZoneText = "ICD";
    r.ZoneText = tables.GetZoneText(r.Zip.View(), origin, run.ZoneMode, ctx.SortRules->Shape == 0);
    if (options.IsScfZipOrPrefix(r.Zip.View()) || (r.EntryCode == 5 && r.HomeScfFlag)) {
        r.EntryCode = 5;
        r.ZoneText = "SCF";
    }
    const bool ddu = (routed && entryOffice) || deliveryUnit;
    // Later rules win: "DDU" replaces an "SCF" set just above, though EntryCode stays 5.
    if (ddu) r.ZoneText = "DDU";
    else if (fssEntry && r.ContainerLevel == 22) r.ZoneText = "SCF";
    // These last two steps read the rate codes, so the codes must be set before this method runs.
    // Basic in-county codes fall back from "ICD" to "IC", and "MD" or "MB" from "DDU" to "1/2".
    if ((r.RateCode == "BS" || r.RateCode == "BB") && r.InCountyZoneText == "ICD") r.InCountyZoneText = "IC";
    if ((r.OutCountyRateCode == "MD" || r.OutCountyRateCode == "MB") && r.ZoneText == "DDU") r.ZoneText = "1/2";
}

// Works on runs of neighbouring records with one PackageNumber, so the table must be in package
// order and each LabelZoneText final.
void MarkMixedCountyPackages(TVxPresortContext& ctx) {
    auto& table = ctx.SortTable->Records;
    std::size_t first = 0;
    while (first < table.size() && !IsEndMarker(*table[first])) {
        std::size_t end = first;
        bool mixed = false;
        // The first pass compares a record with itself, so `end` moves at least one past `first`
        // and the outer loop advances.
        while (end < table.size() && !IsEndMarker(*table[end]) && table[end]->PackageNumber == table[first]->PackageNumber) {
            mixed = mixed || table[end]->LabelZoneText.View() != table[first]->LabelZoneText.View();
            ++end;
        }
        // Written only after the whole run was compared with its first record. Texts "IC" and "3"
        // in one package both become "Mix", which is spelled apart from the "MIX" of a single
        // record.
        if (mixed)
            for (std::size_t i = first; i < end; ++i) table[i]->LabelZoneText = "Mix";
        first = end;
    }
}
