// Defaults of the presort rules.
#include "presort/core/VxPostalSortRules.h"

#include "presort/core/VxRuntime.h"

// The literals are extended precision, as the runtime keeps its constants:
// 1.3999 as a double would cut to 1.3998.
double CutToFourDecimals(long double pounds) { return static_cast<double>(vxrt::Trunc(pounds * 10000.0L)) / 10000.0; }

void TVxPostalSortRules::SetDefaults() {
    StopRequested = false;
    TrayFillFactor = 0.85;
    MarketingLetterMaxWeight = CutToFourDecimals(0.2063L);
    LetterMaxWeight = CutToFourDecimals(0.2187L);
    PiecePoundBreak = CutToFourDecimals(0.25L);
    NewFlatWeightLimit = CutToFourDecimals(1.3999L);
    FlatWeightLimit = CutToFourDecimals(1.0L);
    SixOunceBreak = CutToFourDecimals(0.375L);
    MarketingMinPounds = CutToFourDecimals(50.0L);
    MarketingMinPieces = 200;
    FirstClassMinPieces = 500;
    ElotToWalkSequence = false;
}

void TVxPostalSortRules::SetRunSwitches() {
    PrintKeyListFirst = true;
    ForceBarcodeMarking = true;
    PeriodicalPalletRun = true;
}
