// Containers of a Periodicals list section, step by step.
#include "presort/containers/VxPeriodicalsContainers.h"

#include <array>
#include <string>
#include <vector>

#include "presort/bundles/VxRecordSplits.h"
#include "presort/bundles/VxSortOrder.h"
#include "presort/bundles/VxTableSortOrders.h"
#include "presort/containers/VxContainerOrders.h"
#include "presort/containers/VxLevelPallets.h"
#include "presort/containers/VxLevelSacks.h"
#include "presort/core/VxOptionRecord.h"
#include "presort/core/VxPSCommon.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"
#include "presort/core/VxPostalTables.h"

namespace {

using Rec = TVxPostalSortTableRec;

// The section being containerized and the questions its steps ask of a record.
struct Section {
    TVxPresortContext& Ctx;
    const TVxPostalSortOptionsList& Options;
    // A reference to the live flags: limits that Build changes are seen at once by the builders
    // and by later steps.
    TVxSortFlags& Flags;
    TVxPostalSortRules& Rules;
    // Index in the table's Records where the section begins; each step scans from here, so
    // reordering the table must leave the section starting at this place.
    std::size_t Start;
    std::int32_t Number;
    bool ByPallet = false;  // pallets of sacks: a record is free while it has no PalletNumber

    // With combined lists the section is known by its combined number, so several lists may be
    // containerized together as one section.
    bool InSection(const Rec& r) const { return (Flags.CombineLists ? r.CombinedListNumber : r.ListNumber) == Number; }
    // This is what links the steps: a record that an earlier step gave a number is passed over by
    // the later ones, so the order of the step tables decides which level gets it.
    bool Free(const Rec& r) const { return ByPallet ? r.PalletNumber == 0 : r.ContainerNumber == 0; }
    // Piece weight of the limits: with the ride-along piece when it rides along.
    double Weight() const { return Flags.PieceWeight + (Flags.UseRideAlong ? Flags.RideAlongWeight : 0.0); }

    bool Allowed(const Rec& r) const { return IsContainerAllowedForZip(Ctx, r); }
    bool EntryOfficeZip(const Rec& r) const { return Options.IsEntryOfficeZip(r.Zip.View(), r.ListEntryZip.View()); }
    bool EntryOffice(const Rec& r) const { return Options.IsEntryOffice(r.Zip.View(), false); }
    // With SkipTableEntryOffices set, the ZIP is not looked up and the record passes.
    bool SkipOrNotEntryZip(const Rec& r) const { return Flags.SkipTableEntryOffices || !EntryOfficeZip(r); }
    bool LabelAllowed(const Rec& r) const { return Options.IsSackLabelAllowed(r.Zip.View()); }
    bool ScfZip(const Rec& r) const { return Options.IsScfZip(r.Zip.View()); }
    // The table is asked with two keys, the letter D with the ZIP and a second one chosen by the
    // caller, such as the route letter or a blank.
    bool ExceptionD(const Rec& r, std::string_view second) const {
        return Options.IsInExceptionTable("D" + std::string(r.Zip.View()), second);
    }
    // The route type letter (the route's first character) as the second key.
    bool ExceptionDRoute(const Rec& r) const { return ExceptionD(r, r.CarrierRoute.View().substr(0, 1)); }
    // The length passed is that of the whole key, whether it is a D with a ZIP or a 3 with three
    // digits.
    bool PalletException(const std::string& key) const {
        return Options.FindPalletException(key, static_cast<std::int32_t>(key.size()));
    }
    bool EntryOrSkip(const Rec& r) const { return Ctx.SortTable->IsEntryOrSkipRecord(r); }
    // The ADC and OMX steps ask this in their Runs, so from price version 37 on they are left out,
    // while the SCF and mixed ADC steps go on.
    bool Current() const { return Rules.PriceVersion < 37; }
};

// A text comparison: digits sort before letters, so 99999 is an ordinary ZIP while XXXXX and
// anything sorting after it is not.
bool Placeholder(const Rec& r) { return r.Zip.View() >= std::string_view("XXXXX"); }

enum class Maker { Pallets, Sacks };
enum class Minimum { Keep, A, B, Reduced, One };  // the sack minimum for the builder
// On sets the mode for the sort and clears it before the builder runs; Off clears it and leaves it
// cleared; Keep doesn't touch it.
enum class Alt { Keep, On, Off };                 // AltSortMode around the sort

// One row of a step table. RunStep reads Stop, Runs, ClassLetter, Special and Takes to gather the
// records, and Build reads the rest. Takes and Order have no usable default, since both are used
// without a null test, so each row has to set them. A missing Runs means that the step is not
// conditional.
struct Step {
    const char* Text;
    bool Stop = false;  // return at once when a stop was requested
    bool (*Runs)(const Section&) = nullptr;
    bool (*Takes)(const Section&, const Rec&) = nullptr;
    const TVxSortOrder* Order = nullptr;
    Maker Builder = Maker::Pallets;
    std::uint8_t Level = 0;
    char Special = 0;      // level letter of a special-container step
    char Tag = 0;          // the tag its override must carry
    bool SchemeZip = false;  // 3-digit scheme packages are looked up by their scheme's ZIP
    char ClassLetter = 0;  // class letter of the step's gather and build; 0 keeps the phase's
    Alt AltSort = Alt::Keep;
    Minimum SackMinimum = Minimum::Keep;
    bool KeepPalletMinimum = false;  // the pallet minimum is put back after the builder
    bool QuarterTonMinimum = false;  // the 250-pound pallet minimum, left in force
};

// Does the ZIP's override for the step's level and the class letter carry the step's tag?
bool IsSpecialCandidate(const Section& s, const Step& step, const Rec& r) {
    const TVxPostalTables& tables = *s.Ctx.PostalTables;
    std::string zip(r.Zip.View());
    // Such a package may hold several ZIPs, so the override is looked up by the ZIP of its scheme
    // and not by that of the record. Without a scheme number the record's own ZIP stays.
    if (step.SchemeZip && r.PackageLevel == 7 && r.ThreeDigitSchemeNumber != 0)
        zip = tables.GetDestinationPart2(r.ThreeDigitSchemeNumber);
    // The class letter is read from the table at the time of the call, so RunStep must have set
    // the step's own letter before it gathers.
    const std::string cls(1, s.Ctx.SortTable->SpecialClassLetter);
    std::string name, code, tag;
    tables.GetSpecialDestination(tables.GetOverrideIndex(zip, std::string(1, step.Special), cls), name, code, tag);
    // A letter not listed below leaves this false, so the record is then no candidate.
    bool special = false;
    switch (step.Special) {
    case 'D': special = tables.IsSpecial5Digit(zip, cls); break;
    case '3': special = tables.IsSpecial3Digit(zip, cls); break;
    case 'S': special = tables.IsSpecialScf(zip, cls); break;
    case 'A': special = tables.IsSpecialAdc(zip, cls); break;
    case 'O': special = tables.IsSpecialOmx(zip, cls); break;
    case 'M': special = tables.IsSpecialMadc(zip, cls); break;
    default: break;
    }
    // Both tests are needed, because one class letter serves several tags: under class S the
    // 5-digit and 3-digit sack steps ask for tag C, the SCF, ADC and mixed ADC ones for tag S.
    return special && tag == std::string(1, step.Tag);
}

std::int32_t SackMinimum(const Section& s, Minimum m) {
    const TVxSortFlags& f = s.Flags;
    switch (m) {
    // Either flag is enough for 24 pieces; only with both off is it 72.
    case Minimum::A: return f.ReducedSackMinimum || f.UseDmm920Option ? 24 : 72;
    // Here it is Automation being off that lowers the minimum: an automation section without the
    // reduced minimum needs 72 pieces, any other 24.
    case Minimum::B: return f.ReducedSackMinimum || !f.Automation ? 24 : 72;
    case Minimum::Reduced: return 24;
    case Minimum::One: return 1;
    case Minimum::Keep: break;
    }
    // Keep ends up here, so the builder sees the flag's value unchanged.
    return f.MinPiecesPerSack;
}

// Sorts the gathered records (end marker last) and builds the step's containers.
void Build(Section& s, const Step& step, std::int32_t& counter) {
    TVxPSCommonDataAndRoutines& common = *s.Ctx.PSCommon;
    TVxPostalSortTable& table = *s.Ctx.SortTable;
    TVxSortFlags& f = s.Flags;
    common.Step(step.Text);
    // The table's last record is its end marker. It joins the list after the gathered records and
    // is sorted along with them, because the builders take it as the end of their input.
    common.WorkList.push_back(table.Records.back().get());
    // Set before the sort and cleared after the builder, so that both see the special destinations
    // of the step and the next step doesn't.
    if (step.Special) table.UseSpecialDestinations = true;
    if (step.AltSort != Alt::Keep) table.AltSortMode = step.AltSort == Alt::On;
    SortRecords(s.Ctx, common.WorkList, *step.Order);
    // Cleared before the builder, so the alternative mode covers only the sort.
    if (step.AltSort == Alt::On) table.AltSortMode = false;

    // The limits are saved before anything below changes them, since the builder reads them from
    // the shared flags and not from arguments.
    const std::int32_t sackMinimum = f.MinPiecesPerSack;
    const std::int32_t palletMinimum = f.MinPiecesPerPallet;
    const Currency palletMinimumWeight = f.MinPalletWeight;
    f.MinPiecesPerSack = SackMinimum(s, step.SackMinimum);
    if (step.QuarterTonMinimum) {
        // The piece count matching 250 lb, rounded down: at 0.3 lb a piece it is 833. The weight
        // includes a ride-along piece, so with one fewer pieces are needed.
        f.MinPiecesPerPallet = static_cast<std::int32_t>(250.0 / s.Weight());
        f.MinPalletWeight = Currency::FromInt(250);
    }
    if (step.Builder == Maker::Sacks) MakeLevelSacks(s.Ctx, step.Level, counter);
    else MakeLevelPallets(s.Ctx, step.Level, counter);
    // The sack minimum is put back after each step, the pallet minimum only where the step asks
    // for it. Otherwise the pallet limits stay as they stand after the builder and hold for the
    // following steps too.
    f.MinPiecesPerSack = sackMinimum;
    if (step.KeepPalletMinimum) {
        f.MinPiecesPerPallet = palletMinimum;
        f.MinPalletWeight = palletMinimumWeight;
    }
    table.UseSpecialDestinations = false;
    // Called while the WorkList still holds the step's records; the list is emptied only
    // afterwards. Swapping the two would leave this call an empty list.
    ReinsertSplitRecords(s.Ctx);
    common.WorkList.clear();
}

// One step: false when a stop was requested before it.
bool RunStep(Section& s, const Step& step, std::int32_t& counter) {
    // The stop is tested before Runs, so a step with Stop ends the phase even when its own
    // condition would have skipped it. A step without Stop goes ahead despite a pending request.
    if (step.Stop && s.Rules.StopRequested) return false;
    // A step that doesn't apply counts as done, so the steps after it still run.
    if (step.Runs && !step.Runs(s)) return true;
    TVxPostalSortTable& table = *s.Ctx.SortTable;
    const char phaseLetter = table.SpecialClassLetter;
    // Must come before the gathering, because IsSpecialCandidate looks up overrides by this
    // letter. The phase's letter is put back below, also when nothing was gathered.
    if (step.ClassLetter) table.SpecialClassLetter = step.ClassLetter;
    auto& work = s.Ctx.PSCommon->WorkList;
    work.clear();
    // The scan ends at the first record outside the section, so the section's records must lie
    // together in the table. The bounds are read anew in each step, as the table may have changed
    // since the last one.
    for (std::size_t i = s.Start; i < table.Records.size() && s.InSection(*table.Records[i]); ++i) {
        Rec& r = *table.Records[i];
        // The tests run from left to right: a record that already has a number costs no lookup,
        // and the override tables are asked only in special steps. The list holds plain pointers;
        // the records stay with the table.
        if (s.Free(r) && (!step.Special || IsSpecialCandidate(s, step, r)) && step.Takes(s, r)) work.push_back(&r);
    }
    // With nothing gathered, no step text is reported and neither the limits nor the sort mode
    // change.
    if (!work.empty()) Build(s, step, counter);
    table.SpecialClassLetter = phaseLetter;
    return true;
}

// Runs the rows in table order, which is part of the rules: a special step stands before the
// ordinary one of its level and so has first choice of the records. False means that a stop was
// requested and the remaining rows were not run.
template <std::size_t N>
bool RunSteps(Section& s, const std::array<Step, N>& steps, std::int32_t& counter) {
    for (const Step& step : steps)
        if (!RunStep(s, step, counter)) return false;
    return true;
}

bool UsePallets(const Section& s) { return s.Flags.UsePallets; }
bool SpecialPallets(const Section& s) { return s.Flags.SpecialPallets; }
bool RoutePallets(const Section& s) {
    const TVxSortFlags& f = s.Flags;
    // With Afsm100Flats set the DMM 920 option is required; with it clear, Machinable must be
    // clear too.
    return f.UsePallets && ((f.UseDmm920Option && f.Afsm100Flats) || (!f.Machinable && !f.Afsm100Flats));
}
bool Always(const Section&) { return true; }

// Pallets of packages (bundle pallets), class letter "P".
const std::array<Step, 14> BundlePalletSteps = {{
    {.Text = "5 Digit Scheme Postal Route Pallets  PF", .Runs = UsePallets,
     .Takes = [](const Section& s, const Rec& r) { return s.Allowed(r) && r.PackageLevel <= 3 && r.FiveDigitSchemeGroup != 0; },
     .Order = &CompareListSchemeZip, .Level = 4, .KeepPalletMinimum = true},
    {.Text = "Postal Route pallets  PF", .Stop = true, .Runs = RoutePallets,
     .Takes = [](const Section& s, const Rec& r) {
         // Package levels up to 3 qualify by themselves. Level 6 joins them on the same pallet
         // only when it is automation-compatible or the section is not machinable, and records
         // without a scheme group are left for the steps by ZIP.
         return !Placeholder(r) && s.Allowed(r) && r.FiveDigitSchemeGroup != 0 &&
                (r.PackageLevel <= 3 || (r.PackageLevel == 6 && (r.AutomationCompatible || !s.Flags.Machinable)));
     },
     .Order = &CompareListSchemeRoute, .Level = 5},
    {.Text = "5 Digit Scheme Pallets  PF", .Stop = true,
     .Runs = [](const Section& s) { return s.Flags.UsePallets && !s.Flags.UseDmm920Option && !s.Flags.Machinable; },
     .Takes = [](const Section&, const Rec& r) { return r.PackageLevel == 6 && r.FiveDigitSchemeGroup != 0 && r.FirmNumber == 0; },
     .Order = &CompareListScheme, .Level = 10},
    {.Text = "5 Digit Postal Route Pallet  PF", .Stop = true, .Runs = UsePallets,
     .Takes = [](const Section& s, const Rec& r) { return s.Allowed(r) && r.PackageLevel <= 3; },
     .Order = &CompareListZipRouteLevel, .Level = 6, .KeepPalletMinimum = true},
    {.Text = "5 Digit Merge Postal Route Pallets  PF", .Stop = true, .Runs = RoutePallets,
     .Takes = [](const Section& s, const Rec& r) {
         // This merge stands between two passes of the same level 6 step. The first pass takes the
         // records that fill pallets without level 6 packages, the second gets what the merge
         // left. Compared with the scheme merge above, a pallet exception for the ZIP also admits
         // level 6 packages.
         return !Placeholder(r) && s.Allowed(r) &&
                (r.PackageLevel <= 3 ||
                 (r.PackageLevel == 6 && (r.AutomationCompatible || s.PalletException("D" + std::string(r.Zip.View())) ||
                                          !s.Flags.Machinable)));
     },
     .Order = &CompareListZipRouteGroup, .Level = 7},
    {.Text = "5 Digit Postal Route Pallet  PF", .Stop = true, .Runs = UsePallets,
     .Takes = [](const Section& s, const Rec& r) { return s.Allowed(r) && r.PackageLevel <= 3; },
     .Order = &CompareListZipRouteLevel, .Level = 6},
    {.Text = "SPCL DDU Pallets  PF", .Stop = true, .Runs = SpecialPallets,
     .Takes = [](const Section& s, const Rec& r) { return s.Allowed(r) && r.PackageLevel < 7; },
     .Order = &CompareListZipOrScheme, .Level = 11, .Special = 'D', .Tag = 'P'},
    {.Text = "5 Digit Pallets  PF", .Runs = UsePallets,
     .Takes = [](const Section& s, const Rec& r) { return s.Allowed(r) && (r.PackageLevel == 5 || r.PackageLevel == 6); },
     .Order = &CompareListZipOrScheme, .Level = 11},
    {.Text = "SPCL 3DG Pallets  PF", .Stop = true, .Runs = SpecialPallets,
     .Takes = [](const Section& s, const Rec& r) { return s.Allowed(r) && r.PackageLevel < 9; },
     .Order = &CompareListZip3OrDest3, .Level = 12, .Special = '3', .Tag = 'P', .SchemeZip = true},
    {.Text = "3 Digit pallet  PF",
     .Runs = [](const Section& s) { return s.Flags.UsePallets && (s.Flags.OptionalThreeDigitPallets || s.PalletException("3???")); },
     .Takes = [](const Section& s, const Rec& r) {
         // The two ways in are separate: ThreeDigitPalletOk counts only with the optional pallets
         // switched on, while an exception for the prefix is enough without them. For ZIP 30301
         // the key is 3303, the level digit followed by the first three digits.
         return s.Allowed(r) && r.PackageLevel < 9 &&
                ((r.ThreeDigitPalletOk && s.Flags.OptionalThreeDigitPallets) ||
                 s.PalletException("3" + std::string(r.Zip.View().substr(0, 3))));
     },
     .Order = &CompareListZip3OrDest3, .Level = 12},
    {.Text = "SPCL SCF Pallets  PF", .Stop = true, .Runs = SpecialPallets,
     .Takes = [](const Section& s, const Rec& r) { return s.Allowed(r) && r.PackageLevel < 9; },
     .Order = &CompareListScf, .Level = 13, .Special = 'S', .Tag = 'P'},
    {.Text = "SCF Pallets  PF", .Runs = UsePallets,
     .Takes = [](const Section& s, const Rec& r) { return s.Allowed(r) && r.PackageLevel < 9; },
     .Order = &CompareListScf, .Level = 13},
    {.Text = "SPCL ADC Pallets  PF", .Stop = true, .Runs = [](const Section& s) { return s.Flags.SpecialPallets && s.Current(); },
     .Takes = [](const Section& s, const Rec& r) { return s.Allowed(r) && r.PackageLevel < 10; },
     .Order = &CompareListAdcEntry, .Level = 15, .Special = 'A', .Tag = 'P'},
    {.Text = "ADC Pallets  PF", .Runs = [](const Section& s) { return s.Flags.UsePallets && s.Current(); },
     .Takes = [](const Section& s, const Rec& r) { return s.Allowed(r) && r.PackageLevel < 10; },
     .Order = &CompareListAdcEntry, .Level = 15},
}};

// The opposite of OmxInPhaseTwo, so the OMX and mixed ADC pallets are made either here or among
// the sack steps, and not twice.
bool OmxInPhaseOne(const Section& s) { return !s.Flags.OmxPalletsInPhaseTwo; }
// Asked by the ordinary OMX and mixed ADC steps; the special ones go by SpecialPallets instead.
bool OmxPallets(const Section& s) { return s.Flags.UsePallets && s.Flags.OmxMadcPallets; }

// OMX and mixed-ADC bundle pallets made in the first phase.
const std::array<Step, 4> OmxBundlePalletSteps = {{
    {.Text = "Spcl OMX Pallets  PF",
     .Runs = [](const Section& s) { return OmxInPhaseOne(s) && s.Current() && s.Flags.SpecialPallets; },
     .Takes = [](const Section& s, const Rec& r) { return s.Allowed(r) && r.PackageLevel < 12; },
     .Order = &CompareListOmxBundles, .Level = 16, .Special = 'O', .Tag = 'P', .AltSort = Alt::On},
    {.Text = "OMX Pallets  PF", .Runs = [](const Section& s) { return OmxPallets(s) && OmxInPhaseOne(s) && s.Current(); },
     .Takes = [](const Section& s, const Rec& r) { return s.Allowed(r) && r.PackageLevel < 11 && r.OmxNumber > 0; },
     .Order = &CompareListOmxBundles, .Level = 16, .AltSort = Alt::On},
    {.Text = "Spcl MADC Pallets  PF", .Runs = [](const Section& s) { return OmxInPhaseOne(s) && s.Flags.SpecialPallets; },
     .Takes = [](const Section& s, const Rec& r) { return s.Allowed(r) && r.PackageLevel < 12; },
     .Order = &CompareListEntryBundles, .Level = 17, .Special = 'M', .Tag = 'P', .AltSort = Alt::On},
    {.Text = "MADC Pallets  PF", .Runs = [](const Section& s) { return OmxPallets(s) && OmxInPhaseOne(s); },
     .Takes = [](const Section& s, const Rec& r) { return s.Allowed(r) && r.PackageLevel < 12; },
     .Order = &CompareListEntryBundles, .Level = 17, .AltSort = Alt::On},
}};

bool Dmm920(const Section& s) { return s.Flags.UseDmm920Option; }
bool NotDmm920(const Section& s) { return !s.Flags.UseDmm920Option; }
// When set, these pallets come after the ADC sacks, so they get only the records that the narrower
// sack steps left. The steps switch to class letter P for themselves, as the phase runs under S.
bool OmxInPhaseTwo(const Section& s) { return s.Flags.OmxPalletsInPhaseTwo; }

// Sacks, class letter "S" (the pallet steps among them "P").
const std::array<Step, 23> SackSteps = {{
    {.Text = "Postal Route Sacking  PF", .Runs = Always,
     .Takes = [](const Section& s, const Rec& r) {
         // An exception for the ZIP and route letter lets the record in even when its ZIP is an
         // entry office or has no label allowed. Level 0 is kept out here, though the later steps
         // that test only for at most 3 accept it.
         return r.PackageLevel >= 1 && r.PackageLevel <= 3 &&
                ((s.SkipOrNotEntryZip(r) && s.LabelAllowed(r)) || s.ExceptionDRoute(r));
     },
     .Order = &CompareListZipRoute, .Builder = Maker::Sacks, .Level = 20, .SackMinimum = Minimum::A},
    {.Text = "5 Digit Scheme Merge Postal Route Sacking  PF", .Stop = true, .Runs = Dmm920,
     .Takes = [](const Section& s, const Rec& r) {
         // Unlike the step above, no exception opens the way here: each condition must hold, and a
         // D exception with a blank second key shuts the record out. Such records are left for the
         // steps by ZIP.
         return !Placeholder(r) && r.FiveDigitSchemeGroup != 0 &&
                (r.PackageLevel <= 3 || (r.PackageLevel == 6 && r.AutomationCompatible)) && s.SkipOrNotEntryZip(r) &&
                s.LabelAllowed(r) && !s.ExceptionD(r, " ") && !s.EntryOffice(r);
     },
     .Order = &CompareListSchemeRoute, .Builder = Maker::Sacks, .Level = 5, .SackMinimum = Minimum::Reduced},
    {.Text = "5 Digit Scheme Postal Route Sacking  PF", .Stop = true, .Runs = Always,
     .Takes = [](const Section& s, const Rec& r) {
         // The same limits as in the scheme merge, but without level 6 packages; in return the
         // step also runs without the DMM 920 option.
         return r.PackageLevel <= 3 && r.FiveDigitSchemeGroup != 0 && s.SkipOrNotEntryZip(r) && !s.ExceptionD(r, " ") &&
                !s.EntryOffice(r) && s.LabelAllowed(r);
     },
     .Order = &CompareListSchemeZip, .Builder = Maker::Sacks, .Level = 4, .SackMinimum = Minimum::A},
    {.Text = "5 Digit Merge Postal Route Sacking  PF", .Stop = true,
     .Runs = [](const Section& s) {
         // Each alternative here answers to one in Takes, so the section is not scanned when there
         // is no ground for a merge. Change the two together.
         return s.Flags.UseDmm920Option || !s.Flags.SkipTableEntryOffices || s.Options.HasSection(otSkipSackLabel) ||
                s.Options.HasSection(otException);
     },
     .Takes = [](const Section& s, const Rec& r) {
         // Levels 4 and 5 and those above 6 are never merged with the route packages.
         if (Placeholder(r) || !(r.PackageLevel <= 3 || r.PackageLevel == 6)) return false;
         // Without the DMM 920 option a record needs a reason tied to its ZIP: an entry office, no
         // label allowed, or an exception. With the option, levels up to 3 pass and level 6 must
         // be automation-compatible.
         return (s.Flags.UseDmm920Option && (r.PackageLevel <= 3 || r.AutomationCompatible)) ||
                (!s.Flags.SkipTableEntryOffices && s.EntryOfficeZip(r)) || !s.LabelAllowed(r) || s.ExceptionD(r, "");
     },
     .Order = &CompareListZipRouteGroup, .Builder = Maker::Sacks, .Level = 7, .SackMinimum = Minimum::Reduced},
    {.Text = "5 Digit Postal Route Sacking  PF", .Stop = true, .Runs = Always,
     .Takes = [](const Section&, const Rec& r) { return r.PackageLevel <= 3; },
     .Order = &CompareListZipRouteLevel, .Builder = Maker::Sacks, .Level = 6, .SackMinimum = Minimum::A},
    {.Text = "3 Digit Postal Route Sacking  PF", .Stop = true, .Runs = NotDmm920,
     .Takes = [](const Section& s, const Rec& r) { return r.PackageLevel <= 3 && !s.EntryOffice(r) && !s.ScfZip(r); },
     .Order = &CompareListZip3Zip, .Builder = Maker::Sacks, .Level = 8, .SackMinimum = Minimum::One},
    {.Text = "SPCL 5digit sacks  PF", .Stop = true, .Runs = Always,
     .Takes = [](const Section& s, const Rec& r) { return !s.EntryOfficeZip(r) && r.PackageLevel < 7; },
     .Order = &CompareListZipOrScheme, .Builder = Maker::Sacks, .Level = 11, .Special = 'D', .Tag = 'C',
     .SackMinimum = Minimum::B},
    {.Text = "5 Digit Scheme Sacking  PF", .Runs = Always,
     .Takes = [](const Section&, const Rec& r) { return r.PackageLevel == 5 && r.FirmNumber == 0; },
     .Order = &CompareListSchemeDest, .Builder = Maker::Sacks, .Level = 10, .SackMinimum = Minimum::B},
    {.Text = "5 Digit Sacking  PF", .Stop = true, .Runs = Always,
     .Takes = [](const Section& s, const Rec& r) {
         // Level 6 is the ordinary case. For exception, entry office and SCF ZIPs the package
         // level is not asked, so whatever the earlier steps left of them is taken here; the
         // 3-digit route step above passes over the latter two kinds for that reason.
         return r.PackageLevel == 6 || s.ExceptionD(r, " ") || s.EntryOffice(r) || s.ScfZip(r);
     },
     .Order = &CompareListZipOrScheme, .Builder = Maker::Sacks, .Level = 11, .SackMinimum = Minimum::B},
    {.Text = "3 Digit Merge Postal Route Sacking  PF", .Stop = true, .Runs = Dmm920,
     .Takes = [](const Section&, const Rec& r) {
         // Level 4 and levels above 8 stay out. This step takes the place of the plain 3-digit
         // sacking, which runs only without the DMM 920 option.
         return !Placeholder(r) && (r.PackageLevel <= 3 || (r.PackageLevel >= 5 && r.PackageLevel <= 8));
     },
     .Order = &CompareListZip3ByLevel, .Builder = Maker::Sacks, .Level = 9, .SackMinimum = Minimum::B},
    {.Text = "SPCL 3DG sacks  PF", .Stop = true, .Runs = Always,
     .Takes = [](const Section& s, const Rec& r) { return !s.EntryOfficeZip(r) && r.PackageLevel < 9; },
     .Order = &CompareListZip3OrDest3, .Builder = Maker::Sacks, .Level = 12, .Special = '3', .Tag = 'C',
     .SackMinimum = Minimum::B},
    {.Text = "3 Digit Sacking  PF", .Runs = NotDmm920, .Takes = [](const Section&, const Rec& r) { return r.PackageLevel < 9; },
     .Order = &CompareListZip3OrDest3, .Builder = Maker::Sacks, .Level = 12, .SackMinimum = Minimum::B},
    {.Text = "SPCL SCF Sacks  PF", .Stop = true, .Runs = Always,
     .Takes = [](const Section& s, const Rec& r) { return !s.EntryOfficeZip(r) && r.PackageLevel < 9; },
     .Order = &CompareListScf, .Builder = Maker::Sacks, .Level = 13, .Special = 'S', .Tag = 'S', .SackMinimum = Minimum::B},
    {.Text = "SCF Sacking  PF", .Runs = Always, .Takes = [](const Section&, const Rec& r) { return r.PackageLevel < 9; },
     .Order = &CompareListScf, .Builder = Maker::Sacks, .Level = 13, .SackMinimum = Minimum::B},
    {.Text = "SPCL ADC Sacks  PF", .Stop = true, .Runs = [](const Section& s) { return s.Current(); },
     .Takes = [](const Section& s, const Rec& r) { return !s.EntryOfficeZip(r) && r.PackageLevel < 10; },
     .Order = &CompareListAdcEntry, .Builder = Maker::Sacks, .Level = 15, .Special = 'A', .Tag = 'S',
     .SackMinimum = Minimum::B},
    {.Text = "ADC Sacking  PF", .Runs = [](const Section& s) { return s.Current(); },
     .Takes = [](const Section&, const Rec& r) { return r.PackageLevel < 10; },
     .Order = &CompareListAdcEntry, .Builder = Maker::Sacks, .Level = 15, .SackMinimum = Minimum::B},
    {.Text = "Spcl OMX Pallets  PF",
     .Runs = [](const Section& s) { return s.Flags.SpecialPallets && OmxInPhaseTwo(s) && s.Current(); },
     .Takes = [](const Section& s, const Rec& r) { return !s.EntryOfficeZip(r) && r.PackageLevel < 12; },
     .Order = &CompareListOmxBundles, .Level = 16, .Special = 'O', .Tag = 'P', .ClassLetter = 'P', .AltSort = Alt::On},
    {.Text = "OMX Pallets  PF", .Runs = [](const Section& s) { return OmxPallets(s) && OmxInPhaseTwo(s) && s.Current(); },
     .Takes = [](const Section& s, const Rec& r) { return !s.EntryOfficeZip(r) && r.PackageLevel < 11 && r.OmxNumber > 0; },
     .Order = &CompareListOmxBundles, .Level = 16, .ClassLetter = 'P', .AltSort = Alt::On},
    {.Text = "Origin Mixed ADC Sacking  PF", .Runs = [](const Section& s) { return s.Flags.L201Option && s.Current(); },
     .Takes = [](const Section&, const Rec& r) { return r.PackageLevel < 11 && r.OmxNumber > 0; },
     .Order = &CompareListOmxBundles, .Builder = Maker::Sacks, .Level = 16, .AltSort = Alt::Off, .SackMinimum = Minimum::One},
    {.Text = "Spcl MADC Pallets  PF", .Stop = true, .Runs = [](const Section& s) { return OmxInPhaseTwo(s) && s.Flags.SpecialPallets; },
     .Takes = [](const Section& s, const Rec& r) { return !s.EntryOfficeZip(r) && r.PackageLevel < 12; },
     .Order = &CompareListEntryBundles, .Level = 17, .Special = 'M', .Tag = 'P', .ClassLetter = 'P', .AltSort = Alt::On},
    {.Text = "MADC Pallets  PF", .Runs = [](const Section& s) { return OmxPallets(s) && OmxInPhaseTwo(s); },
     .Takes = [](const Section& s, const Rec& r) { return !s.EntryOfficeZip(r) && r.PackageLevel < 12; },
     .Order = &CompareListEntryBundles, .Level = 17, .ClassLetter = 'P', .AltSort = Alt::On},
    {.Text = "Spcl MADC Sacks/Tubs  PF", .Runs = Always, .Takes = [](const Section&, const Rec& r) { return r.PackageLevel < 12; },
     .Order = &CompareListEntryBundles, .Builder = Maker::Sacks, .Level = 17, .Special = 'M', .Tag = 'S', .AltSort = Alt::Off},
    {.Text = "Mixed ADC Sacking  PF", .Runs = Always, .Takes = [](const Section&, const Rec& r) { return r.PackageLevel < 12; },
     .Order = &CompareListEntryBundles, .Builder = Maker::Sacks, .Level = 17, .AltSort = Alt::Off,
     .SackMinimum = Minimum::One},
}};

bool NotEntryOrSkip(const Section& s, const Rec& r) { return !s.EntryOrSkip(r); }
// Levels 8 and 9 are below 11 but belong to the 3-digit steps, whose sacks may hold several
// 5-digit destinations and so can't go on a 5-digit pallet.
bool FiveDigitContainer(const Rec& r) { return r.ContainerLevel <= 11 && r.ContainerLevel != 8 && r.ContainerLevel != 9; }
// The lower bound keeps out records whose container has no level, the upper one foreign sacks,
// which have level 18.
bool MixedAdcContainer(const Rec& r) { return r.ContainerLevel >= 1 && r.ContainerLevel <= 17; }

// Pallets of sacks: the containers of the section onto pallets, class letter "O".
const std::array<Step, 7> SackPalletSteps = {{
    {.Text = "5 Digit Postal Route ST Pallet  PF", .Runs = Always,
     .Takes = [](const Section& s, const Rec& r) { return NotEntryOrSkip(s, r) && r.ContainerLevel <= 3; },
     .Order = &CompareListZipRouteContainer, .Level = 6, .KeepPalletMinimum = true},
    {.Text = "SPCL DDU ST Pallets  PF", .Stop = true, .Runs = Always,
     .Takes = [](const Section& s, const Rec& r) { return NotEntryOrSkip(s, r) && FiveDigitContainer(r); },
     .Order = &CompareListContainerDest, .Level = 11, .Special = 'D', .Tag = 'O'},
    {.Text = "5 Digit ST Pallets  PF", .Runs = Always,
     .Takes = [](const Section& s, const Rec& r) { return NotEntryOrSkip(s, r) && FiveDigitContainer(r); },
     .Order = &CompareListContainerDest, .Level = 11},
    {.Text = "SPCL SCF Pallets  PF", .Stop = true, .Runs = Always,
     .Takes = [](const Section& s, const Rec& r) { return NotEntryOrSkip(s, r) && r.ContainerLevel <= 13; },
     .Order = &CompareScfDestination, .Level = 13, .Special = 'S', .Tag = 'O'},
    {.Text = "SCF Pallets  PF", .Runs = Always,
     .Takes = [](const Section& s, const Rec& r) { return NotEntryOrSkip(s, r) && r.ContainerLevel <= 13; },
     .Order = &CompareScfDestination, .Level = 13},
    {.Text = "SPCL ADC ST Pallets  PF", .Stop = true, .Runs = [](const Section& s) { return s.Current(); },
     .Takes = [](const Section& s, const Rec& r) { return NotEntryOrSkip(s, r) && r.ContainerLevel <= 15; },
     .Order = &CompareAdcDestination, .Level = 15, .Special = 'A', .Tag = 'O'},
    {.Text = "ADC Pallets  PF", .Runs = [](const Section& s) { return s.Current(); },
     .Takes = [](const Section& s, const Rec& r) { return NotEntryOrSkip(s, r) && r.ContainerLevel <= 15; },
     .Order = &CompareAdcDestination, .Level = 15},
}};

// Kept apart from the steps above so that the 250-pound pass can run between them. These also ask
// whether a container is allowed for the ZIP, which the earlier sack pallet steps don't.
const std::array<Step, 4> SackPalletOmxSteps = {{
    {.Text = "Spcl OMX ST Pallets  PF", .Runs = [](const Section& s) { return s.Current(); },
     .Takes = [](const Section& s, const Rec& r) { return s.Allowed(r) && NotEntryOrSkip(s, r) && r.ContainerLevel <= 16; },
     .Order = &CompareOmxDestination, .Level = 16, .Special = 'O', .Tag = 'O', .AltSort = Alt::On},
    {.Text = "OMX ST Pallets  PF", .Runs = [](const Section& s) { return s.Current(); },
     .Takes = [](const Section& s, const Rec& r) {
         // Records without an OMX number have no OMX destination to share a pallet by, so they are
         // left for the mixed ADC steps.
         return s.Allowed(r) && r.ContainerLevel <= 16 && NotEntryOrSkip(s, r) && r.OmxNumber > 0;
     },
     .Order = &CompareOmxDestination, .Level = 16, .AltSort = Alt::On},
    {.Text = "Spcl MADC ST Pallets  PF", .Runs = Always,
     .Takes = [](const Section& s, const Rec& r) { return s.Allowed(r) && NotEntryOrSkip(s, r) && MixedAdcContainer(r); },
     .Order = &CompareMadcDestination, .Level = 17, .Special = 'M', .Tag = 'O', .AltSort = Alt::On},
    {.Text = "MADC ST Pallets  PF", .Runs = Always,
     .Takes = [](const Section& s, const Rec& r) { return s.Allowed(r) && NotEntryOrSkip(s, r) && MixedAdcContainer(r); },
     .Order = &CompareMadcDestination, .Level = 17, .AltSort = Alt::On},
}};

// The 250-pound pass of bundle pallets: ADC pallets when the section has
// one already, SCF pallets otherwise.
const Step QuarterTonAdcPallets = {.Text = "ADC Pallets  PF", .Takes = [](const Section&, const Rec& r) { return r.PackageLevel < 10; },
                                   .Order = &CompareListAdcEntry, .Level = 15, .QuarterTonMinimum = true};
// Takes any free record below level 9. Neither this nor the other 250-pound steps sets Runs or
// Stop, as QuarterTonPass chooses between them itself.
const Step QuarterTonScfPallets = {.Text = "SCF Pallets  PF", .Takes = [](const Section&, const Rec& r) { return r.PackageLevel < 9; },
                                   .Order = &CompareListScf, .Level = 13, .QuarterTonMinimum = true};
// The same for pallets of sacks.
const Step QuarterTonAdcSackPallets = {
    .Text = "ADC ST Pallets  PF", .Takes = [](const Section& s, const Rec& r) { return NotEntryOrSkip(s, r) && r.ContainerLevel <= 15; },
    .Order = &CompareAdcDestination, .Level = 15, .QuarterTonMinimum = true};
// Level 13 is the highest container level taken, so ADC containers, at level 15, are not put on an
// SCF pallet.
const Step QuarterTonScfSackPallets = {
    .Text = "SCF  ST Pallets  PF", .Takes = [](const Section& s, const Rec& r) { return NotEntryOrSkip(s, r) && r.ContainerLevel <= 13; },
    .Order = &CompareScfDestination, .Level = 13, .QuarterTonMinimum = true};

// The steps that go by package level alone stop below 12, which leaves these records for this one.
// The minimum of 1 lets even a single piece have its sack.
const Step ForeignSacks = {.Text = "Foreign Sacking  PF", .Takes = [](const Section&, const Rec& r) { return r.PackageLevel == 12; },
                           .Order = &CompareListZip, .Builder = Maker::Sacks, .Level = 18, .SackMinimum = Minimum::One};

// Has the section an ADC pallet (bundle pallets) or ADC container (sacks)?
// The scan stops on the first record of level 15 and asks whether that
// record is of the section's list; pallets of sacks of combined lists scan
// on to the end marker.
bool HasAdcContainer(const Section& s, bool toEndWhenCombined) {
    const auto& table = s.Ctx.SortTable->Records;
    std::size_t i = s.Start;
    auto goesOn = [&](const Rec& r) {
        // For combined lists the scan runs past the section's own border and ends only at the end
        // marker; otherwise it is held to the section's list number.
        if (toEndWhenCombined) return s.Flags.CombineLists ? !IsEndMarker(r) : r.ListNumber == s.Number;
        return s.InSection(r);
    };
    while (i < table.size() && goesOn(*table[i]) && table[i]->ContainerLevel != 15) ++i;
    // Without combined lists the number test alone tells the two ends of the scan apart: if no
    // record of level 15 was found, the scan stopped on a record of another list or at the table's
    // end.
    return i < table.size() && table[i]->ListNumber == s.Number;
}

void QuarterTonPass(Section& s, bool sackPallets, std::int32_t& counter) {
    if (HasAdcContainer(s, sackPallets)) {
        // When the price version rules ADC pallets out, nothing is made; the pass doesn't fall
        // back on SCF pallets.
        if (s.Current()) RunStep(s, sackPallets ? QuarterTonAdcSackPallets : QuarterTonAdcPallets, counter);
    } else {
        // RunStep's result can be ignored in this pass, because it is false only for steps with
        // Stop set.
        RunStep(s, sackPallets ? QuarterTonScfSackPallets : QuarterTonScfPallets, counter);
    }
}

// Phase 1: false when a stop was requested.
bool MakeBundlePallets(Section& s, std::int32_t& counter) {
    s.Ctx.SortTable->SpecialClassLetter = 'P';
    if (!RunSteps(s, BundlePalletSteps, counter)) return false;
    // Comes after the regular pallet steps, so the lower minimum applies only to records that
    // could not fill a pallet under the normal one. It then stays in force for the OMX and mixed
    // ADC steps.
    if (s.Flags.Pallet500LbMinimum && s.Flags.UsePallets) QuarterTonPass(s, false, counter);
    // The OMX steps have no Stop of their own, so a request made during them is noticed only by
    // the last test here.
    return RunSteps(s, OmxBundlePalletSteps, counter) && !s.Rules.StopRequested;
}

// Phase 3: the section's containers onto pallets.
bool MakeSackPallets(Section& s, std::int32_t& pallets) {
    TVxPostalSortTable& table = *s.Ctx.SortTable;
    // Only the end marker is marked: a mark on the next section's first
    // record would keep it off every pallet of its own section.
    table.Records.back()->PalletNumber = 999999;
    // The caller switched this on for the whole run; it goes off before the table is ordered and
    // the sack pallets are built.
    s.Rules.PeriodicalPalletRun = false;
    table.SpecialClassLetter = 'O';
    // Groups the table by the containers just made. RunStep still scans from the same start index
    // afterwards, so the section has to stay in its place.
    OrderTableByContainers(s.Ctx);
    // The records already have container numbers by now, so without this switch none of them would
    // count as free and no step would gather anything.
    s.ByPallet = true;
    const bool done = RunSteps(s, SackPalletSteps, pallets);
    // Skipped after a stop, as are the steps below; the switch back to container numbers is made
    // in either case.
    if (done && s.Flags.Pallet500LbMinimum) QuarterTonPass(s, true, pallets);
    const bool finished = done && RunSteps(s, SackPalletOmxSteps, pallets);
    s.ByPallet = false;
    return finished;
}

}  // namespace

// The phases depend on their order: bundle pallets first, then sacks for what is left, then
// pallets for those sacks, and foreign sacks at the end. Bundle pallets and sacks share
// containerCounter, since both count as containers; only the pallets of sacks advance
// palletCounter. A stop request ends the work between phases and leaves what has been made so far.
void MakePeriodicalsContainers(TVxPresortContext& ctx, std::size_t startIndex, std::int32_t sectionNumber,
                               std::int32_t& containerCounter, std::int32_t& palletCounter) {
    TVxSortFlags& flags = *ctx.OptionsList->CurrentSortFlags();
    TVxPostalSortRules& rules = *ctx.SortRules;
    rules.PeriodicalPalletRun = true;
    // Saved before SetPeriodicalsLimits is called and put back on the last line, so that a change
    // to the tub limit made for this section doesn't carry over to the next.
    const std::int32_t tubMaximum = flags.MaxPiecesPerTub;
    ctx.SortTable->SpecialClassLetter = 'P';
    rules.PalletPass = flags.CombineLists;
    SetPeriodicalsLimits(ctx, startIndex);

    // ByPallet keeps its default of false, so the first two phases go by container numbers.
    Section s{ctx, *ctx.OptionsList, flags, rules, startIndex, sectionNumber};
    if (!MakeBundlePallets(s, containerCounter)) return;
    ctx.SortTable->SpecialClassLetter = 'S';
    // The last of these steps takes the free records below package level 12 with a minimum of 1,
    // so small remainders are sacked as well. The stop flag is asked once more because that step
    // doesn't test it.
    if (!RunSteps(s, SackSteps, containerCounter) || rules.StopRequested) return;
    // Without placards the phase is skipped and the sacks stay off pallets.
    if (flags.MakePalletPlacards && !MakeSackPallets(s, palletCounter)) return;
    // Runs after the sack pallets, so foreign sacks are not yet made when those are built and
    // don't go on them.
    RunStep(s, ForeignSacks, containerCounter);
    flags.MaxPiecesPerTub = tubMaximum;
}
