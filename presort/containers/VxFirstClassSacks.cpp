// Sacks and tubs of First-Class Mail flats, step by step.
#include "presort/containers/VxFirstClassSacks.h"

#include <array>
#include <string>

#include "presort/bundles/VxSortOrder.h"
#include "presort/bundles/VxTableSortOrders.h"
#include "presort/containers/VxFirstClassPallets.h"
#include "presort/containers/VxLevelSacks.h"
#include "presort/containers/VxSectionLimits.h"
#include "presort/containers/VxSectionStep.h"
#include "presort/core/VxOptionTables.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"
#include "presort/core/VxPostalTables.h"

namespace {

using Rec = TVxPostalSortTableRec;

struct Section {
    TVxPresortContext& Ctx;
    const TVxPostalSortOptionsList& Options;
    const TVxSortFlags& Flags;

    bool OffEntry(const Rec& r) const { return !Options.IsEntryOfficeZip(r.Zip.View(), r.ListEntryZip.View()); }
    bool GroupInTub(const Rec& r) const { return Flags.UseGroupsInTubs && r.PackageLevel == 0; }
};

struct SackStep {
    const char* Text;
    bool StopFirst = false;  // the operation ends here when a stop was asked for
    bool (*Runs)(const TVxSortFlags&) = nullptr;
    bool (*Takes)(const Section&, const Rec&) = nullptr;  // beside being free
    const TVxSortOrder* Order = nullptr;
    std::uint8_t Level = 0;
    char Special = 0;          // level letter of a special-container step
    char Tag = 0;              // the tag its special entry must carry
    bool ClearAltSort = false;
    bool MinimumOne = false;  // a sack of any size
};

// Is the record's ZIP a special container of the step's level, with the step's tag?
bool IsSpecial(const Section& s, const SackStep& step, const Rec& r) {
    const TVxPostalTables& tables = *s.Ctx.PostalTables;
    const std::string cls(1, s.Ctx.SortTable->SpecialClassLetter);
    const std::string_view zip = r.Zip.View();
    bool special = false;
    switch (step.Special) {
    case 'D': special = tables.IsSpecial5Digit(zip, cls); break;
    case '3': special = tables.IsSpecial3Digit(zip, cls); break;
    case 'A': special = tables.IsSpecialAdc(zip, cls); break;
    case 'M': special = tables.IsSpecialMadc(zip, cls); break;
    default: break;
    }
    if (!special) return false;
    std::string name, code, tag;
    tables.GetSpecialDestination(tables.GetOverrideIndex(zip, std::string(1, step.Special), cls), name, code, tag);
    return tag == std::string(1, step.Tag);
}

const std::array<SackStep, 8> SackSteps = {{
    {.Text = "SPCL 5digit sacks  FC",
     .Takes = [](const Section& s, const Rec& r) { return s.OffEntry(r) && r.PackageLevel < 7; },
     .Order = &CompareListZipOrScheme, .Level = 11, .Special = 'D', .Tag = 'C'},
    {.Text = "5 Digit Sacking  FC",
     .Takes = [](const Section& s, const Rec& r) {
         return r.PackageLevel == 5 || r.PackageLevel == 6 || s.GroupInTub(r) || s.Options.IsEntryOffice(r.Zip.View(), false) ||
                s.Options.IsScfZip(r.Zip.View());
     },
     .Order = &CompareListZipOrScheme, .Level = 11},
    {.Text = "SPCL 3DG sacks  FC", .StopFirst = true,
     .Takes = [](const Section& s, const Rec& r) { return s.OffEntry(r) && r.PackageLevel < 9; },
     .Order = &CompareListZip3OrDest3, .Level = 12, .Special = '3', .Tag = 'C'},
    {.Text = "3 Digit Sacking  FC", .Runs = [](const TVxSortFlags& f) { return !f.UseDmm920Option; },
     .Takes = [](const Section& s, const Rec& r) { return r.PackageLevel < 9 || s.GroupInTub(r); },
     .Order = &CompareListZip3OrDest3, .Level = 12},
    {.Text = "SPCL ADC Sacks  FC", .StopFirst = true,
     .Takes = [](const Section& s, const Rec& r) { return s.OffEntry(r) && r.PackageLevel < 10; },
     .Order = &CompareListAdcEntry, .Level = 15, .Special = 'A', .Tag = 'S'},
    {.Text = "ADC Sacking  FC", .Takes = [](const Section& s, const Rec& r) { return r.PackageLevel < 10 || s.GroupInTub(r); },
     .Order = &CompareListAdcEntry, .Level = 15},
    {.Text = "Spcl MADC Sacks/Tubs  FC", .Takes = [](const Section&, const Rec& r) { return r.PackageLevel < 12; },
     .Order = &CompareListEntryBundles, .Level = 17, .Special = 'M', .Tag = 'S', .ClearAltSort = true},
    {.Text = "Mixed ADC Sacking  PF", .Takes = [](const Section& s, const Rec& r) { return r.PackageLevel < 12 || s.GroupInTub(r); },
     .Order = &CompareListEntryBundles, .Level = 17, .ClearAltSort = true, .MinimumOne = true},
}};

// Foreign sacks follow the pallets.
const SackStep ForeignStep{.Text = "Foreign Sacking  PF",
                           .Takes = [](const Section&, const Rec& r) { return r.PackageLevel == 12; },
                           .Order = &CompareListZip, .Level = 18, .MinimumOne = true};

void RunSackStep(Section& s, const SackStep& step, std::size_t start, std::int32_t list, std::int32_t& number) {
    TVxPresortContext& ctx = s.Ctx;
    if (step.Runs && !step.Runs(s.Flags)) return;
    const auto takes = [&](Rec& r) {
        return r.ContainerNumber == 0 && (!step.Special || IsSpecial(s, step, r)) && step.Takes(s, r);
    };
    if (!GatherSection(ctx, {start, list, false}, takes)) return;
    TVxPostalSortTable& table = *ctx.SortTable;
    TVxSortFlags& flags = *ctx.OptionsList->CurrentSortFlags();
    const auto prepare = [&] {
        if (step.ClearAltSort) table.AltSortMode = false;
    };
    const auto make = [&] {
        const std::int32_t minimum = flags.MinPiecesPerSack;
        if (step.MinimumOne) flags.MinPiecesPerSack = 1;
        table.UseSpecialDestinations = step.Special != 0;
        MakeLevelSacks(ctx, step.Level, number);
        table.UseSpecialDestinations = false;
        flags.MinPiecesPerSack = minimum;
    };
    RunGatheredStep(ctx, step.Text, *step.Order, make, prepare);
}

}  // namespace

void SetFirstClassSackLimits(TVxPresortContext& ctx, std::size_t startIndex) {
    TVxSortFlags& f = *ctx.OptionsList->CurrentSortFlags();
    const double w = f.PieceWeight + (f.UseRideAlong ? f.RideAlongWeight : 0.0);
    f.MaxPiecesPerSack = MaxCount(f.MaxSackWeight, w);
    f.MaxSackWeightCurrency = Currency::FromInt(f.MaxSackWeight);
    f.MaxPiecesPerPallet = MaxCount(2200, w);
    f.MaxPalletWeight = Currency::FromInt(2200);
    const std::int32_t minimumWeight = f.Pallet500LbMinimum ? 500 : 250;
    f.MinPiecesPerPallet = MinCount(minimumWeight, w);
    f.MinPalletWeight = Currency::FromInt(minimumWeight);
    ApplyPalletOverrides(f, w);

    const auto& table = ctx.SortTable->Records;
    if (startIndex >= table.size()) return;
    const std::int32_t entryNumber = table[startIndex]->EntryRecordNumber;
    if (entryNumber != 0) ApplyEntryRecord(f, ctx.OptionsList->FindApoeRecord(entryNumber));
}

void MakeFirstClassSacks(TVxPresortContext& ctx, std::size_t startIndex, std::int32_t listNumber, std::int32_t& number) {
    TVxSortFlags& flags = *ctx.OptionsList->CurrentSortFlags();
    const TVxPostalSortRules& rules = *ctx.SortRules;
    ctx.SortTable->SpecialClassLetter = 'P';
    const std::int32_t tubMaximum = flags.MaxPiecesPerTub;
    SetFirstClassSackLimits(ctx, startIndex);
    ctx.SortTable->SpecialClassLetter = 'S';
    flags.TubsForAllLevels = true;

    Section s{ctx, *ctx.OptionsList, flags};
    for (const SackStep& step : SackSteps) {
        if (step.StopFirst && rules.StopRequested) return;
        RunSackStep(s, step, startIndex, listNumber, number);
    }
    if (flags.MakePalletPlacards &&
        !MakeFirstClassPallets(ctx, startIndex, listNumber, number, TVxFirstClassPallets::AfterSacks))
        return;
    if (rules.StopRequested) return;
    RunSackStep(s, ForeignStep, startIndex, listNumber, number);
    flags.MaxPiecesPerTub = tubMaximum;
}
