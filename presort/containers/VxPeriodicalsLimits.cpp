// Container limits of a Periodicals list section.
#include "presort/containers/VxPeriodicalsContainers.h"
#include "presort/containers/VxSectionLimits.h"
#include "presort/core/VxOptionTables.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"

// Sets the sack and pallet limits both as piece counts and as weights, in an order where later
// steps win: plain limits first, then the pallet weight overrides, the sack count override and
// last the entry record. With pieces of 0.25 pounds, 2200 pounds allow 8,800 pieces and the
// 250-pound minimum asks for 1,000.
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
    // The entry record comes last because its counts replace those set above. A start index past
    // the table has already returned with the mailing's own limits.
    if (entryNumber != 0 && !ctx.SortRules->PalletPass) ApplyEntryRecord(f, ctx.OptionsList->FindApoeRecord(entryNumber));
}
