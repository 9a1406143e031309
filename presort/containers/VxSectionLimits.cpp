// Piece limits of a list section.
#include "presort/containers/VxSectionLimits.h"

#include <cmath>

// Turns weight limits into piece counts and layers the mailing's overrides and an entry record
// over them. Both counts truncate, but at different precision: the double 0.1 is slightly more
// than a tenth, which the wider type keeps and a double quotient rounds away. The piece weight
// must not be zero.
std::int32_t MaxCount(double weight, double pieceWeight) {
    return static_cast<std::int32_t>(std::trunc(static_cast<long double>(weight) / static_cast<long double>(pieceWeight)));
}
std::int32_t MinCount(double weight, double pieceWeight) {
    const double quotient = weight / pieceWeight;
    return static_cast<std::int32_t>(std::trunc(quotient));
}

// Zero means no override. Count and weight change together so that they describe the same limit:
// 2000 pounds at 0.25 give 8,000 pieces.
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

void ApplyEntryRecord(TVxSortFlags& f, const TVxEPOSWeights* entry) {
    const bool usable = entry && !entry->UseDefaultValues;
    if (usable && entry->AutoSackCount && entry->PieceWeight != 0)
        f.MaxPiecesPerSack = MaxCount(f.MaxSackWeight, entry->PieceWeight);
    f.MaxSackWeightCurrency = Currency::FromInt(f.MaxSackWeight);
    if (usable) {
        // A computed count needs the entry's piece weight; without one the entry's fixed count
        // applies, and without either the caller's earlier count stands.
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
        // Also reached when one piece weighs more than 250 pounds, as the count then truncates to
        // 0.
        if (minimum == 0) minimum = MinCount(250, f.PieceWeight);
        f.MinPiecesPerPallet = minimum;
        f.MinPalletWeight = Currency::FromInt(250);
    }
    // An entry record without a piece weight would divide by zero: its
    // overrides count by the mailing's piece weight instead.
    ApplyPalletOverrides(f, usable && entry->PieceWeight != 0 ? entry->PieceWeight : f.PieceWeight);
    // Fixed counts come last and replace computed ones. The mailing's sack override is applied
    // here only when the entry is not usable.
    if (usable) {
        if (entry->SackCount != 0) f.MaxPiecesPerSack = entry->SackCount;
        if (entry->TrayCount != 0) f.MaxPiecesPerTub = entry->TrayCount;
    } else if (f.MaxPiecesPerSackOverride != 0) {
        f.MaxPiecesPerSack = f.MaxPiecesPerSackOverride;
    }
}
