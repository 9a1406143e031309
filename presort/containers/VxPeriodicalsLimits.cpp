// Container limits of a Periodicals list section.
#include <cmath>

#include "presort/containers/VxPeriodicalsContainers.h"
#include "presort/core/VxOptionTables.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"

namespace {

// Maximum counts truncate the quotient at extended precision (2200 / 0.1
// gives 21,999), minimum counts after it was rounded to a double (250 / 0.1
// gives 2,500); the stored limits have always been counted this way.
std::int32_t MaxCount(double weight, double pieceWeight) {
    return static_cast<std::int32_t>(std::trunc(static_cast<long double>(weight) / static_cast<long double>(pieceWeight)));
}
std::int32_t MinCount(double weight, double pieceWeight) {
    const double quotient = weight / pieceWeight;
    return static_cast<std::int32_t>(std::trunc(quotient));
}

// The pallet weight overrides, counted by `pieceWeight`.
void ApplyPalletOverrides(TVxSortFlags& f, double pieceWeight) {
    if (f.MaxPalletWeightOverride != 0) {
        f.MaxPiecesPerPallet = MaxCount(f.MaxPalletWeightOverride, pieceWeight);
        f.MaxPalletWeight = Currency::FromInt(f.MaxPalletWeightOverride);
    }
    if (f.MinPalletWeightOverride != 0) {
        f.MinPiecesPerPallet = MinCount(f.MinPalletWeightOverride, pieceWeight);
        f.MinPalletWeight = Currency::FromInt(f.MinPalletWeightOverride);
    }
}

// Limits of a section entered at an additional office: its entry record's
// counts where it gives them.
void ApplyEntryRecord(TVxSortFlags& f, const TVxEPOSWeights* entry) {
    const bool usable = entry && !entry->UseDefaultValues;
    if (usable && entry->AutoSackCount && entry->PieceWeight != 0)
        f.MaxPiecesPerSack = MaxCount(f.MaxSackWeight, entry->PieceWeight);
    f.MaxSackWeightCurrency = Currency::FromInt(f.MaxSackWeight);
    if (usable) {
        if (entry->AutoPalletCount && entry->PieceWeight != 0)
            f.MaxPiecesPerPallet = MaxCount(2200, entry->PieceWeight);
        else if (entry->PalletCount > 0)
            f.MaxPiecesPerPallet = entry->PalletCount;
    }
    f.MaxPalletWeight = Currency::FromInt(2200);
    if (f.Pallet500LbMinimum) {
        f.MinPiecesPerPallet = MinCount(500, f.PieceWeight);
        f.MinPalletWeight = Currency::FromInt(500);
    } else {
        std::int32_t minimum = 0;
        if (usable && entry->AutoPalletCount && entry->PieceWeight > 0) minimum = MinCount(250, entry->PieceWeight);
        if (minimum == 0) minimum = MinCount(250, f.PieceWeight);
        f.MinPiecesPerPallet = minimum;
        f.MinPalletWeight = Currency::FromInt(250);
    }
    // An entry record without a piece weight would divide by zero: its
    // overrides count by the mailing's piece weight instead.
    ApplyPalletOverrides(f, usable && entry->PieceWeight != 0 ? entry->PieceWeight : f.PieceWeight);
    if (usable) {
        if (entry->SackCount != 0) f.MaxPiecesPerSack = entry->SackCount;
        if (entry->TrayCount != 0) f.MaxPiecesPerTub = entry->TrayCount;
    } else if (f.MaxPiecesPerSackOverride != 0) {
        f.MaxPiecesPerSack = f.MaxPiecesPerSackOverride;
    }
}

}  // namespace

void SetPeriodicalsLimits(TVxPresortContext& ctx, std::size_t startIndex) {
    TVxSortFlags& f = *ctx.OptionsList->CurrentSortFlags();
    const double w = f.PieceWeight + (f.UseRideAlong ? f.RideAlongWeight : 0.0);
    f.MaxPiecesPerSack = MaxCount(f.MaxSackWeight, w);
    f.MaxSackWeightCurrency = Currency::FromInt(f.MaxSackWeight);
    f.MaxPiecesPerPallet = MaxCount(2200, w);
    f.MaxPalletWeight = Currency::FromInt(2200);
    const std::int32_t minimumWeight = f.Pallet500LbMinimum ? 500 : 250;
    f.MinPiecesPerPallet = MinCount(minimumWeight, w);
    f.MinPalletWeight = Currency::FromInt(minimumWeight);
    f.SpecialPalletMinPieces = MinCount(f.SpecialPalletMinWeight, w);
    f.SpecialPalletMinWeightCurrency = Currency::FromInt(f.SpecialPalletMinWeight);
    ApplyPalletOverrides(f, w);
    if (f.MaxPiecesPerSackOverride != 0) f.MaxPiecesPerSack = f.MaxPiecesPerSackOverride;

    const auto& table = ctx.SortTable->Records;
    if (startIndex >= table.size()) return;
    const std::int32_t entryNumber = table[startIndex]->EntryRecordNumber;
    if (entryNumber != 0 && !ctx.SortRules->PalletPass) ApplyEntryRecord(f, ctx.OptionsList->FindApoeRecord(entryNumber));
}
