// Container labels, pallet placards and pallet barcodes of Periodicals records.
#include <cctype>
#include <cstdio>

#include "presort/bundles/VxDestinations.h"
#include "presort/bundles/VxRecordSplits.h"
#include "presort/containers/VxLabelHelpers.h"
#include "presort/core/VxPSCommon.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortTable.h"
#include "presort/core/VxPostalTables.h"
#include "presort/core/VxSerialNumbers.h"
#include "presort/labels/VxPeriodicalsLabels.h"

namespace {

using Rec = TVxPostalSortTableRec;

// The name and code printed for one destination; both builders below deliver the code already
// trimmed.
struct Destination {
    std::string Name, Code;
};

// The table call also returns a tag, which is dropped. The code is trimmed because callers append
// "00" straight to it and test its length: with trailing blanks "303" would give neither "30300"
// nor a length of 3.
Destination BaseDestination(const TVxPostalTables& tables, std::int32_t n) {
    Destination d;
    std::string tag;
    tables.GetDestinationParts(n, d.Name, d.Code, tag);
    d.Code = vxrt::Trim(d.Code);
    return d;
}

// A list's own SCF ("S"), ADC ("A") or OMX ("O") destination for the class letter, else the base record.
Destination SpecialDestination(const TVxPostalTables& tables, const Rec& r, char kind, std::string_view cls,
                               std::int32_t base) {
    // Only the test for the asked kind is run; a kind letter other than 'S' or 'A' is treated as
    // OMX.
    const std::string_view zip = r.Zip.View();
    const bool special = kind == 'S' ? tables.IsSpecialScf(zip, cls)
                         : kind == 'A' ? tables.IsSpecialAdc(zip, cls)
                                       : tables.IsSpecialOmx(zip, cls);
    // The override index is looked up only after the test has found an entry for this ZIP and
    // class; otherwise the destination comes from the base record number.
    if (!special) return BaseDestination(tables, base);
    Destination d;
    std::string tag;
    tables.GetSpecialDestination(tables.GetOverrideIndex(zip, std::string(1, kind), cls), d.Name, d.Code, tag);
    d.Code = vxrt::Trim(d.Code);
    return d;
}

// Text shorter than three characters comes back whole, and empty text stays empty.
std::string Three(std::string_view text) { return std::string(text.substr(0, 3)); }
// Ten columns hold a five-digit ZIP, a blank and a four-character route, so shorter sort texts
// line up with the ZIP and route ones.
std::string Filled(std::string_view text) { return vxrt::PadRight(text, 10); }
std::int32_t Number(std::string_view text) { return vxrt::StrToIntSafe(vxrt::Trim(text)); }

// The content line and content identifier of a record's container.
void ContentOf(const TVxPeriodicalsRun& run, const Rec& r, std::string& line, std::int32_t& number) {
    // Levels up to 9 take family "C" whatever else holds. Above that, MixedContainers is a fact of
    // the whole run: one mixed container gives every such record family "M", so
    // PreparePeriodicalsRecords must have gone through the whole table first.
    const TVxSortFlags& flags = *run.Ctx.OptionsList->CurrentSortFlags();
    std::string family = r.ContainerLevel <= 9 ? "C" : run.MixedContainers ? "M" : r.AutomationFlag ? "A" : "N";
    std::int32_t level = r.ContainerLevel;
    // A firm record in a level 10 container gets the contents of level 11.
    if (r.FirmFlag && level == 10) level = 11;
    // Levels 22 and 23 share the contents entry of level 19 and are told apart by the family
    // alone, which replaces the one chosen above.
    if (level == 22 || level == 23) {
        family = level == 22 ? "A" : "M";
        level = 19;
    }
    run.Ctx.PostalTables->GetRateLevel("P", flags.LineIsNews ? "N" : "P", "F", " ", family, level, number, line, false,
                                      r.ContainerType == 5);
}

}  // namespace

// Works out the label from the container level, then refines the sort text by package level.
// SetPackageLine must have run for the same record, because its PackageDestination is read here.
// SetPalletPlacard and SetGroupLine in turn read the label fields written here.
void SetContainerLabel(TVxPeriodicalsRun& run, Rec& r) {
    const TVxPresortContext& ctx = run.Ctx;
    const TVxPostalTables& tables = *ctx.PostalTables;
    const TVxSortFlags& flags = *ctx.OptionsList->CurrentSortFlags();
    const std::string zip = r.Zip.Str(), route = r.CarrierRoute.Str(), dest = run.PackageDestination;
    const std::string zipAndRoute = zip + " " + route;
    const int level = r.ContainerLevel, package = r.PackageLevel;
    auto code = [&](std::int32_t n) { return vxrt::Trim(tables.GetDestinationPart2(n)); };

    std::string content;
    std::int32_t contentNumber = 0;
    ContentOf(run, r, content, contentNumber);
    const std::string cin = ContentIdText(contentNumber);
    // The suffix has two characters in both cases, so the label code keeps its width. With
    // TubsOption alone, only levels 10 to 21 get "01"; TubsForAllLevels extends it to the rest.
    const std::string processing =
        flags.TubsForAllLevels || (level >= 10 && level <= 21 && flags.TubsOption) ? "01" : "  ";

    // This is a text comparison: digits sort before 'X', so "30301" passes. The name found here is
    // the final one for levels 1 to 3, 6, 7 and 11, whose cases set no destination; most other
    // cases overwrite it. If a package above level 3 has no five-character destination, the old
    // name stays.
    if (zip < "XXXXX") {
        const std::string lineZip = package >= 1 && package <= 3 ? zip : dest.size() == 5 ? dest : "";
        if (!lineZip.empty()) r.LabelDestination = tables.GetText32ByIndex(lineZip);
    } else {
        r.LabelDestination = "";
    }

    // Level code, destination and ZIP; then barcode digits, contents and sort text.
    auto label = [&](const char* rateLevel, const std::string& labelCode, const std::string& text) {
        r.ContainerRateLevel = rateLevel;
        // The code is built from the destination digits, the content number and the tub suffix, in
        // that order; a three-digit destination needs its "00" added by the caller.
        r.LabelCode = labelCode + cin + processing;
        r.LabelContent = content;
        r.LabelText = text;
    };
    // Must come before label() in the cases that read LabelZip back from the record.
    auto place = [&](const Destination& d) {
        r.LabelDestination = d.Name;
        r.LabelZip = d.Code;
    };
    // Sort texts of 3-digit and SCF containers, and of ADC, OMX and mixed ADC containers.
    auto threeDigitText = [&] {
        // Route packages sort by ZIP and route, scheme packages by their scheme code. A package
        // level not named here falls back to the first three digits of the ZIP.
        if (package >= 1 && package <= 3) return Filled(zipAndRoute);
        if (package == 6) return Filled(zip);
        if (package == 4 || package == 5 || package == 7) return Filled(dest);
        return Filled(Three(zip));
    };
    // Differs from the text above in its fallback: a package level not named here sorts by the
    // package destination, and only level 8 by three digits.
    auto coarseText = [&] {
        if (package >= 1 && package <= 3) return Filled(zipAndRoute);
        if (package == 6) return Filled(zip);
        if (package == 8) return Filled(Three(zip));
        return Filled(dest);
    };
    // The class letter for the special destination lookups; pallet placards pass "O" instead.
    const char* cls = r.ContainerType == 5 ? "P" : "S";
    switch (level) {
    // Levels 0, 18 and 19 write their fields directly instead of through label(), so LabelCode and
    // LabelContent keep their earlier values.
    case 0:
        r.ContainerRateLevel = "BAD";
        r.LabelDestination = "N/A";
        r.LabelZip = " ";
        r.LabelText = "N/A";
        break;
    case 1:
    case 2:
    case 3:
        r.LabelZip = zip;
        label("CRD", zip, Filled(route));
        // Must follow label(), which stores the bare content line. Route "C012" adds " C 012"; the
        // length test keeps an empty route from throwing in substr(1, 3).
        r.LabelContent = content + " " + route.substr(0, 1) + " " + (route.size() > 1 ? route.substr(1, 3) : "");
        break;
    case 4:
    case 5: {
        place(BaseDestination(tables, r.FiveDigitSchemeGroup));
        // The ZIP with five blanks is ten characters long, as wide as a ZIP with a four-character
        // route.
        label(level == 4 ? "CR5S" : "M5DS", r.LabelZip.Str(), package == 6 ? zip + "     " : zipAndRoute);
        break;
    }
    case 6:
    case 7:
        r.LabelZip = zip;
        label(level == 6 ? "CR5" : "M5D", zip, package == 6 ? Filled(zip) : Filled(route));
        break;
    case 8:
        // For package level 7 the name follows the scheme's code, while the ZIP and label code
        // below still come from the record's own ZIP.
        r.LabelDestination = tables.GetZip3DestinationName(Number(package == 7 ? dest : Three(zip)));
        r.LabelZip = Three(zip);
        label("CR3", Three(zip) + "00", Filled(zipAndRoute));
        break;
    case 9: {
        const std::string threeScheme = Three(code(r.ThreeDigitSchemeNumber));
        // SetPackageLine replaces a firm record's destination by its own ZIP, so a firm record at
        // package level 7 must take the scheme code from the table again.
        const std::string n = package == 7 ? (r.FirmFlag ? threeScheme : dest) : Three(zip);
        r.LabelDestination = tables.GetZip3DestinationName(Number(n));
        // The ZIP is chosen apart from the name above: at package level 5 it comes from the
        // five-digit scheme, while the name comes from the record's first three digits.
        r.LabelZip = package == 7 ? threeScheme : package == 5 ? Three(code(r.FiveDigitSchemeNumber)) : Three(zip);
        std::string text = zipAndRoute;
        if (package == 6) text = zip + "     ";
        else if (package == 8) text = Three(zip);
        else if (package == 7) text = threeScheme;
        else if (package == 5) text = code(r.FiveDigitSchemeNumber);
        label("M3D", Three(r.LabelZip.View()) + "00", Filled(text));
        break;
    }
    case 10: {
        // Container type 5 is labelled by the scheme group, other types by the scheme number.
        const Destination d = BaseDestination(tables, r.ContainerType == 5 ? r.FiveDigitSchemeGroup : r.FiveDigitSchemeNumber);
        place(d);
        std::string text = d.Code + "     ";
        if (package == 6) text = zip + "     ";
        else if (package >= 1 && package <= 3) text = zipAndRoute;
        label("5DGS", d.Code, text);
        break;
    }
    case 11:
        // For route and 5-digit packages this is the record's ZIP, since SetPackageLine falls back
        // to the ZIP when a package has no destination of its own.
        r.LabelZip = dest;
        label("5DG", dest, package >= 1 && package <= 3 ? dest + " " + route : dest + "     ");
        break;
    case 12: {
        r.LabelZip = package == 7 ? code(r.ThreeDigitSchemeNumber)
                     : package == 5 ? Three(code(r.FiveDigitSchemeNumber))
                                    : Three(zip);
        // The name is looked up from the ZIP just stored, so the two agree for scheme and plain
        // packages alike.
        r.LabelDestination = tables.GetZip3DestinationName(Number(r.LabelZip.View()));
        label("3DG", r.LabelZip.Str() + "00", threeDigitText());
        break;
    }
    case 13: {
        const Destination d = SpecialDestination(tables, r, 'S', cls, r.ScfNumber);
        r.LabelDestination = d.Name;
        // Only the stored ZIP is padded, to six columns. The label code uses the unpadded digits:
        // "303" is stored as "303   " and coded as "30300".
        r.LabelZip = vxrt::PadRight(d.Code, 6);
        label("SCF", d.Code + "00", threeDigitText());
        break;
    }
    case 15:
    case 16: {
        const Destination d = level == 15 ? SpecialDestination(tables, r, 'A', cls, r.AdcNumber)
                                          : SpecialDestination(tables, r, 'O', cls, r.OmxNumber);
        r.LabelDestination = d.Name;
        r.LabelZip = vxrt::PadRight(d.Code, 6);
        // A code may have three or five digits; five are kept as they are, and anything else gets
        // "00".
        label(level == 15 ? "ADC" : "OMX", d.Code.size() == 5 ? d.Code : d.Code + "00", coarseText());
        break;
    }
    case 17: {
        std::string name, mixedCode;
        // A container marked as mixed asks for the same destination as an automation one, so
        // MixedFlag must be set by the preparation pass before this.
        GetMixedAdcDestination(ctx, r.EntryZip.View(), r.AutomationFlag || r.MixedFlag, 0, name, mixedCode);
        r.LabelDestination = MixedAdcLabelName(name);
        r.LabelZip = vxrt::Trim(mixedCode);
        const std::string labelZip = r.LabelZip.Str();
        label("MADC", labelZip.size() == 5 ? labelZip : labelZip + "00", coarseText());
        break;
    }
    case 18:
        r.ContainerRateLevel = "FRGN";
        r.LabelDestination = "N/A";
        r.LabelZip = "FRGN";
        r.LabelText = Filled("FRGN");
        break;
    case 19:
        // Differs only in letter case from the "BAD" of level 0, which keeps the two apart in the
        // output.
        r.ContainerRateLevel = "BAd";
        r.LabelDestination = "N/A";
        r.LabelZip = zip;
        r.LabelText = "N/A";
        break;
    case 21: {
        const std::int32_t metro = package == 7 || package == 8 ? r.Zip3BlockValue : r.ZipBlockValue;
        r.LabelDestination = tables.GetDestinationPart1(metro);
        // Padding and then cutting gives exactly five characters. A three-digit code "303" becomes
        // "303  ", and the blanks are replaced by zeros below, giving "30300" for the label code
        // while LabelZip keeps the blanks.
        r.LabelZip = vxrt::PadRight(code(metro), 5).substr(0, 5);
        std::string digits = r.LabelZip.Str();
        if (digits.size() >= 5 && digits[3] == ' ') digits.replace(3, 2, "00");
        label("MET ", digits, package >= 1 && package <= 3 ? Filled(zipAndRoute) : Filled(dest));
        break;
    }
    case 22:
    case 23: {
        place(BaseDestination(tables, level == 22 ? r.FssSchemeNumber : r.FssFacilityNumber));
        label(level == 22 ? "FSS " : "FSF ", r.LabelZip.Str(), r.LabelZip.Str());
        break;
    }
    // Returning here also skips the firm sort text below, so these records keep all their label
    // fields except perhaps the destination set before the switch.
    default: return;  // 14, 20: no label of their own
    }
    // Comes after the switch so that it replaces the sort text of whichever case ran. Firm
    // packages above level 3 sort by ZIP alone, the others by ZIP and route.
    if (r.FirmFlag) r.LabelText = package > 3 ? Filled(zip) : zipAndRoute;
}

// A pallet number of 0 means no placard. The contents are looked up first, then the level's
// destination is stored. Level 11 reuses LabelDestination, so SetContainerLabel must run first.
void SetPalletPlacard(TVxPeriodicalsRun& run, Rec& r) {
    if (r.PalletNumber == 0) return;
    const TVxPresortContext& ctx = run.Ctx;
    const TVxPostalTables& tables = *ctx.PostalTables;
    const TVxSortFlags& flags = *ctx.OptionsList->CurrentSortFlags();
    // PalletFlag, set during preparation, marks pallets holding both kinds and wins. Otherwise "A"
    // needs both an automation record and the machinable option.
    const std::string family = r.PalletFlag ? "M" : r.AutomationFlag && flags.Machinable ? "A" : "N";
    std::int32_t level = 17;
    switch (r.PalletLevel) {
    case 11: level = 11; break;
    case 12: level = 12; break;
    // Only the contents lookup changes for a home SCF; the placard below is still an "SCF" one
    // with the SCF's destination.
    case 13: level = r.HomeScfFlag ? 12 : 13; break;
    case 15: level = 15; break;
    case 16:
    case 17: level = 16; break;
    default: break;
    }
    std::string content;
    std::int32_t unused = 0;
    // The content number is not used on placards. The last argument is fixed to true here, where
    // container labels pass it for container type 5 only.
    tables.GetRateLevel("P", flags.LineIsNews ? "N" : "P", "F", " ", family, level, unused, content, false, true);
    auto place = [&](const char* rateLevel, const std::string& zip, const std::string& name) {
        r.PalletRateLevel = rateLevel;
        r.PalletZip = zip;
        r.PalletDestination = name;
        r.PalletContent = content;
    };
    switch (r.PalletLevel) {
    case 11: place("5DG", r.Zip.Str(), r.LabelDestination.Str()); break;
    case 12: place("3DG", Three(r.Zip.View()), tables.GetZip3DestinationName(Number(Three(r.Zip.View())))); break;
    case 13: {
        const Destination d = SpecialDestination(tables, r, 'S', "O", r.ScfNumber);
        place("SCF", d.Code, d.Name);
        break;
    }
    case 15: {
        const Destination d = SpecialDestination(tables, r, 'A', "O", r.AdcNumber);
        place(r.AutomationFlag || flags.Machinable ? "AADC" : "ADC", d.Code, d.Name);
        break;
    }
    case 16: {
        const Destination d = SpecialDestination(tables, r, 'O', "O", r.OmxNumber);
        place("OMX", d.Code, d.Name);
        break;
    }
    case 17: {
        std::string name, code;
        // The entry ZIP comes from the sort flags, not from the record as on container labels, and
        // the fourth argument is 1 instead of 0.
        GetMixedAdcDestination(ctx, flags.EntryZip.View(), r.AutomationFlag || flags.Machinable, 1, name, code);
        // The prefix is added only when missing, in whatever case: "Mxd ATLANTA" stays as it is,
        // while "ATLANTA" becomes "MXD ATLANTA".
        place("MADC", vxrt::Trim(code), vxrt::UpperCase(name.substr(0, 3)) == "MXD" ? name : "MXD " + name);
        break;
    }
    default: break;
    }
}
