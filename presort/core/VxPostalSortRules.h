// TVxPostalSortRules: the engine-wide rule values of one presort: mail
// class and shape, the USPS weight breaks and minimum quantities, and the
// switches that steer the run and the print-order key.
#pragma once

#include <cstdint>

#include "presort/core/VxPresortContext.h"

struct TVxPostalSortTableRec;

struct TVxPostalSortRules {
    explicit TVxPostalSortRules(TVxPresortContext& context) : ctx_(context) {}

    bool PalletPass = false;
    bool PreSorted = false;
    bool CountySplitFromSort = false;
    bool LabelGroupsFromSort = false;
    bool BarcodesFromSort = false;
    bool SequenceSplitFromSort = false;
    bool StopRequested = false;
    std::int32_t PackageMinimum = 0;
    double TrayFillFactor = 0;
    std::uint8_t MailClass = 0;  // 0 First-Class, 1 Periodicals, 2 Marketing Mail
    std::uint8_t Shape = 0;      // 0 flats, 1 letters, 2 parcels
    std::uint8_t PriceVersion = 0;
    double MarketingLetterMaxWeight = 0, LetterMaxWeight = 0, PiecePoundBreak = 0;
    double NewFlatWeightLimit = 0, FlatWeightLimit = 0, SixOunceBreak = 0;
    std::int32_t MarketingMinPieces = 0;
    double MarketingMinPounds = 0;
    std::int32_t FirstClassMinPieces = 0;
    bool ElotToWalkSequence = false;
    bool PrintKeyListFirst = false, PrintKeyCombinedList = false, PrintKeyByPallet = false;
    bool PrintKeyAepnops = false, PrintKeyLabelGroup = false, PrintKeyTubVariant = false;
    bool PrintKeyNoPackage = false, PrintKeyLevelPrefix = false;
    bool SackTagOutput = false, NewRateLevels = false, ReloadedFromStats = false;
    bool ForceBarcodeMarking = false, PeriodicalPalletRun = false;
    bool PrintKeyContainerPallet = false, PrintKeyShort = false;
    // The sort's entry-office records belong in its statistics lines.
    bool IncludeEntryOfficeRecords = false;
    std::uint8_t RulesVersion = 0;
    // Report form of the print-order key: no pallet, container and level parts.
    bool ReportSortOrder = false;

    // Weights, counts, fill factor and the run switches of a new engine.
    void SetDefaults();
    // The print-key and barcode switches an engine starts with.
    void SetRunSwitches();

    // Rate levels of mailings after 10/02/2010 for lists that do not meet the
    // deflection standards. Raise EVxException when the options hold no
    // statement record or no weight record to decide by, EConvertError when
    // the statement's mailing date is not a date.
    void AdjustPeriodicalRateLevel(TVxPostalSortTableRec& record);
    void AdjustFlatsRateLevel(TVxPostalSortTableRec& record);

private:
    bool MailedAfterRateChange(std::uint8_t statementType) const;
    bool MeetsDeflectionStandards(std::int32_t listNumber) const;
    TVxPresortContext& ctx_;
};

// A pound value cut to four decimals, as the rules store their weights.
double CutToFourDecimals(long double pounds);
