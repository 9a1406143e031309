// Pallets of First-Class Mail trays and tubs of one list section.
#include "presort/containers/VxFirstClassPallets.h"

#include <array>
#include <initializer_list>

#include "presort/bundles/VxRecordSplits.h"
#include "presort/bundles/VxSortOrder.h"
#include "presort/bundles/VxTableSortOrders.h"
#include "presort/containers/VxPalletsOfContainers.h"
#include "presort/containers/VxSectionStep.h"
#include "presort/core/VxOptionTables.h"
#include "presort/core/VxPSCommon.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"

namespace {

using Rec = TVxPostalSortTableRec;

bool LevelIn(const Rec& r, std::initializer_list<std::uint8_t> levels) {
    for (std::uint8_t level : levels)
        if (r.ContainerLevel == level) return true;
    return false;
}

bool FiveDigit(const Rec& r) { return LevelIn(r, {11, 10}); }
bool ThreeDigit(const Rec& r) { return LevelIn(r, {11, 10, 12, 14}); }
bool Adc(const Rec& r) { return LevelIn(r, {11, 10, 12, 14, 15}); }
bool Omx(const Rec& r) { return LevelIn(r, {11, 10, 12, 14, 15, 16}); }
bool MixedAdc(const Rec& r) { return LevelIn(r, {11, 10, 12, 14, 15, 16, 17}); }

struct PalletStep {
    const char* SackText;
    const char* TrayText;
    bool (*Takes)(const Rec& r);    // beside PalletNumber 0
    bool (*TraysTake)(const Rec& r);  // where the tray run differs
    const TVxSortOrder* Order;
    std::uint8_t Level;
};

const std::array<PalletStep, 6> Steps = {{
    {"5 Digit Trays Pallets  FC", "5 Digit Trays Pallets  FC", [](const Rec& r) { return r.OmxNumber != 0 && FiveDigit(r); },
     nullptr, &CompareListZipOrScheme, 11},
    {"3 Digit Trays Pallets Origin SCF FC", "3 Digit Trays on Orign SCF Pallets  FC",
     [](const Rec& r) { return r.HomeScfFlag && ThreeDigit(r); }, nullptr, &CompareListScf, 13},
    {"3 Digit Trays Pallets Other SCF FC", "3 Digit Trays on SCF Pallets  FC",
     [](const Rec& r) { return r.OmxNumber != 0 && ThreeDigit(r); }, nullptr, &CompareListScf, 13},
    {"ADC Trays Pallets  FC", "ADC Trays Pallets  FC", [](const Rec& r) { return r.OmxNumber != 0 && Adc(r); }, nullptr,
     &CompareListAdcEntry, 15},
    // The sack run puts the ADC step's records on OMX pallets; the tray run adds OMX trays.
    {"OMX Trays Pallets  FC", "OMX Trays Pallets  FC", [](const Rec& r) { return r.OmxNumber != 0 && Adc(r); },
     [](const Rec& r) { return r.OmxNumber != 0 && Omx(r); }, &CompareListOmxBundles, 16},
    {"MADC Trays Pallets  FC", "MADC Trays Pallets  FC", MixedAdc, nullptr, &CompareListEntryBundles, 17},
}};

}  // namespace

bool MakeFirstClassPallets(TVxPresortContext& ctx, std::size_t start, std::int32_t list, std::int32_t& number,
                           TVxFirstClassPallets run) {
    const bool trays = run == TVxFirstClassPallets::AfterTrays;
    const bool combined = trays && ctx.OptionsList->CurrentSortFlags()->CombineLists;
    auto& table = ctx.SortTable->Records;
    auto& work = ctx.PSCommon->WorkList;
    for (std::size_t s = 0; s < Steps.size(); ++s) {
        const PalletStep& step = Steps[s];
        if ((!trays || s > 0) && ctx.SortRules->StopRequested) return false;
        const auto takes = trays && step.TraysTake ? step.TraysTake : step.Takes;
        work.clear();
        for (std::size_t k = start; k < table.size() && !IsEndMarker(*table[k]); ++k) {
            Rec& r = *table[k];
            if ((combined ? r.CombinedListNumber : r.ListNumber) != list) break;
            if (r.PalletNumber == 0 && takes(r)) work.push_back(&r);
        }
        if (work.empty()) continue;
        RunGatheredStep(ctx, trays ? step.TrayText : step.SackText, *step.Order,
                        [&] { MakePalletsOfContainers(ctx, step.Level, number); });
    }
    return true;
}
