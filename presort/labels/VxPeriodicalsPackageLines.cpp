// DMM notes, label marks and package endorsement lines of Periodicals records.
#include <array>
#include <functional>

#include "presort/bundles/VxDestinations.h"
#include "presort/bundles/VxListSections.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalTables.h"
#include "presort/labels/VxPeriodicalsLabels.h"

namespace {

using Rec = TVxPostalSortTableRec;

// The facts the DMM note rules test.
struct NoteFacts {
    // Holds references only, so it must not outlive the record's turn in SetDmmNotesAndMarks.
    const TVxPostalSectionRecord& Section;
    const TVxSortFlags& Flags;
    bool Dmm920;
};

// One row of the table below: a test and the two note texts, of which UseDmm950 picks one.
struct NoteRule {
    std::function<bool(const NoteFacts&)> Applies;
    const char* Notes;
    const char* NotesWith950;
};

// Tried in order; the first that applies sets the notes.
const std::array<NoteRule, 8> NoteRules = {{
    {[](const NoteFacts& f) { return f.Dmm920; }, "705.10.1", "705.10.1 705.11.2"},
    {[](const NoteFacts& f) {
         // Must stand before the automation rule and the single-section rules below, which would
         // also match a list with all three sections and give it fewer notes.
         return f.Flags.Machinable && f.Section.AutoSection && f.Section.nonautosection && f.Section.PostalRouteSection &&
                !f.Dmm920;
     },
     "705.9.2 207.23.4", "705.9.2 705.11.2 207.23.4"},
    {[](const NoteFacts& f) { return f.Flags.Automation && f.Section.AutoSection && f.Section.nonautosection && !f.Dmm920; },
     "705.9.2", "705.9.2 705.11.2"},
    {[](const NoteFacts& f) { return f.Section.AutoSection && f.Section.PostalRouteSection; }, "705.25.5 207.23.4",
     "705.25.5 207.23.4"},
    {[](const NoteFacts& f) {
         // Narrower than the next rule, which asks for a route section alone, so it has to be
         // tried first.
         return f.Section.PostalRouteSection && (f.Section.MachinableSection || f.Section.NonMachinableSection);
     },
     "207.22.6 207.23.4", "207.22.6 207.23.4"},
    {[](const NoteFacts& f) { return f.Section.PostalRouteSection; }, "207.23.4", "207.23.4"},
    {[](const NoteFacts& f) { return f.Section.nonautosection; }, "207.22.6", "207.22.6"},
    {[](const NoteFacts& f) { return f.Section.AutoSection; }, "207.25.5", "207.25.5"},
}};

// The package line of a package level: its fixed text and where its destination comes from.
std::string Route(const Rec& r, const char* text) {
    // Splits the route into its type letter and up to three further characters: "C012" after
    // "CAR-RT WSS**" gives "CAR-RT WSS**C 012". The length test matters for an empty route, where
    // substr(1, 3) would throw.
    const std::string route = r.CarrierRoute.Str();
    const std::string type = route.substr(0, 1), number = route.size() > 1 ? route.substr(1, 3) : "";
    return std::string(text) + type + " " + number;
}

// True when the in-county or the outside-county code matches, so one record can satisfy several
// suffix rules.
bool EitherCode(const Rec& r, std::string_view code) { return r.RateCode == code || r.OutCountyRateCode == code; }

// The suffix of an FSS package line, each rule overriding the last.
std::string FssSuffix(const Rec& r) {
    // The first three rules hold only for container type 5, the last three for all types. With
    // "CR" inside and "3B" outside the county on such a container, "FSSC" is set first and "FSSF"
    // replaces it.
    const bool pallet = r.ContainerType == 5;
    std::string suffix = "FSSE";
    if (EitherCode(r, "CR") && pallet) suffix = "FSSC";
    if (EitherCode(r, "HD") && pallet) suffix = "FSSB";
    if (EitherCode(r, "WS") && pallet) suffix = "FSSH";
    if (EitherCode(r, "3D")) suffix = "FSSG";
    if (EitherCode(r, "5B")) suffix = "FSSD";
    if (EitherCode(r, "3B")) suffix = "FSSF";
    return suffix;
}

// Box-section packages are rated as 5-digit packages, barcoded when they qualify.
void SetBoxSectionRates(TVxPeriodicalsRun& run, Rec& r) {
    const TVxSortFlags& flags = *run.Ctx.OptionsList->CurrentSortFlags();
    // Sets both codes alike, except that an outside-county code of "FB", the firm code, is kept.
    auto rate = [&](const char* code) {
        r.RateCode = code;
        if (r.OutCountyRateCode != "FB") r.OutCountyRateCode = code;
    };
    rate("5D");
    // Replaces the "5D" just set. All four conditions are needed, and a list without its own
    // weight record fails the deflection test.
    if (flags.Automation && flags.PostnetOnEcrLetters && r.Machinable && run.MeetsDeflectionStandards()) rate("5B");
}

}  // namespace

// Section is dereferenced at once, so BeginRecord must have run for this record. The notes found
// in the rule table then steer the label marks.
void SetDmmNotesAndMarks(TVxPeriodicalsRun& run, Rec& r) {
    const TVxSortFlags& flags = *run.Ctx.OptionsList->CurrentSortFlags();
    const NoteFacts facts{*run.Section, flags, run.Dmm920};
    std::string notes;
    for (const NoteRule& rule : NoteRules)
        if (rule.Applies(facts)) {
            notes = flags.UseDmm950 ? rule.NotesWith950 : rule.Notes;
            break;
        }
    if (flags.MakePalletPlacards) notes = notes.empty() ? "705.8.10.2" : notes + " 705.8.10.2";
    r.DmmNotes = notes;

    // When neither note is found, the mark from the earlier steps stays, which is why "AR" and
    // "AS" can still turn up below.
    if (notes.find("705.9.2") != std::string::npos) r.LabelMarks = "BG";
    if (notes.find("705.10.1") != std::string::npos) r.LabelMarks = "BF";
    // Container type 4 has its own marks, translated from the ones set so far; any mark not named
    // here passes unchanged.
    if (r.ContainerType == 4) {
        if (r.LabelMarks == "BG" || r.LabelMarks == "BF") r.LabelMarks = "BM";
        else if (r.LabelMarks == "AR") r.LabelMarks = "BL";
        else if (r.LabelMarks == "AS") r.LabelMarks = "BK";
    }
    // Container type 5 drops the notes and marks gathered above and sets its own. For other types,
    // the route and level 7 rule comes last and so also replaces a mark translated for type 4.
    if (r.ContainerType == 5) {
        r.LabelMarks = run.Dmm920 ? "BC" : flags.Machinable ? "AT" : "BT";
        r.DmmNotes = run.Dmm920 ? "705.10.1" : "705.8.10.2";
    } else if (!run.Dmm920 && ((r.PackageLevel >= 1 && r.PackageLevel <= 3) || r.ContainerLevel == 7)) {
        r.LabelMarks = "BO";
    }
}

// Chooses line and destination by package level, then lets box-section, firm and empty-destination
// rules override them in that order. The destination is written straight into the run, where
// SetContainerLabel picks it up.
void SetPackageLine(TVxPeriodicalsRun& run, Rec& r) {
    const TVxPresortContext& ctx = run.Ctx;
    const TVxPostalTables& tables = *ctx.PostalTables;
    auto code = [&](std::int32_t n) { return vxrt::Trim(tables.GetDestinationPart2(n)); };
    std::string& destination = run.PackageDestination;
    destination.clear();
    // Stays in place for package levels outside 1 to 12.
    std::string line = "BAD BAD BAD BAD";
    switch (r.PackageLevel) {
    case 1: line = Route(r, "CAR-RT WSS**"); break;
    case 2: line = Route(r, "CAR-RT WSH**"); break;
    case 3: line = Route(r, "CAR-RT LOT**"); break;
    case 4:
        destination = code(r.FssSchemeNumber);
        // The suffix follows the code without a blank, as in "SCH 5-DIGIT 30301FSSE".
        line = "SCH 5-DIGIT " + destination + FssSuffix(r);
        break;
    case 5:
        destination = r.FirmFlag ? r.Zip.Str() : code(r.FiveDigitSchemeNumber);
        line = "SCH 5-DIGIT " + destination;
        break;
    case 6:
        destination = r.Zip.Str();
        line = "5-DIGIT " + destination;
        break;
    case 7:
        destination = code(r.ThreeDigitSchemeNumber);
        line = "SCH 3-DIGIT " + destination;
        break;
    case 8:
        destination = r.Zip.Str().substr(0, 3);
        line = "3-DIGIT " + destination;
        break;
    case 9:
        destination = vxrt::Trim(GetAdcDestination(ctx, r.Zip.View(), r.AdcNumber));
        line = "ALL FOR ADC " + destination;
        break;
    case 10:
        destination = vxrt::Trim(GetOmxDestination(ctx, r.Zip.View(), r.OmxNumber));
        line = "ORIGIN MIXED ADC " + destination;
        break;
    case 11: {
        std::string name;
        // Writes the code directly into the run's destination, so it must be trimmed before it
        // goes into the line.
        GetMixedAdcDestination(ctx, r.EntryZip.View(), r.AutomationFlag, 0, name, destination);
        destination = vxrt::Trim(destination);
        line = "MIXED ADC " + destination;
        break;
    }
    case 12: destination = line = "FRN"; break;
    default: break;
    }
    if (r.PackageLevel >= 4 && r.PackageLevel <= 12) r.SequenceType = 0;
    // Changes the rate codes as well as the line, so for these packages the codes from the earlier
    // rate steps no longer hold.
    if (r.PackageLevel >= 1 && r.PackageLevel <= 3 && r.B001BoxFlag) {
        line = "Multi**B-001";
        SetBoxSectionRates(run, r);
    }
    // Overrides any line chosen above, including the box-section one, but leaves rate codes
    // already changed there.
    if (r.FirmFlag) {
        line = "FIRM " + r.Zip.Str();
        destination = r.Zip.Str();
    }
    // Route packages set no destination, and a scheme may have a blank code; both fall back to the
    // record's ZIP, so the container label gets a usable value.
    if (vxrt::Trim(destination).empty()) destination = r.Zip.Str();
    r.EndorsementLine = line;
    r.LabelZip5 = destination;
}

// Each width leaves room for the fixed text and six columns of ZIP: "SCH 5-DIGIT " takes 12 of 18,
// "5-DIGIT " 8 of 14 and "SCF " 4 of 10. Levels not listed keep the line from SetPackageLine.
void SetGroupLine(Rec& r) {
    const std::string zip = r.LabelZip.Str();
    auto cut = [](std::string text, std::size_t width) { return text.substr(0, width); };
    switch (r.ContainerLevel) {
    case 10:
    case 22: r.EndorsementLine = cut("SCH 5-DIGIT " + zip, 18); break;
    case 11: r.EndorsementLine = cut("5-DIGIT " + zip, 14); break;
    case 12:
    case 23: r.EndorsementLine = cut("3-DIGIT " + zip, 14); break;
    case 13: r.EndorsementLine = cut("SCF " + zip, 10); break;
    // The prefix is the container's rate level and a blank, cut to six characters: "ADC" with ZIP
    // "303   " gives "ADC 303   ", within the limit of 12.
    case 15: r.EndorsementLine = cut(cut(r.ContainerRateLevel.Str() + " ", 6) + zip, 12); break;
    default: break;
    }
}
