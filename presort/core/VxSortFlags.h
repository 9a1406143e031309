// TVxSortFlags: the presort switches and limits of one list, read from one
// "[Sorting Flags]" line. The record of the list being worked on is the
// options list's CurrentSortFlags; nearly every step of the engine reads it.
#pragma once

#include <cstdint>
#include <string>

#include "base/Currency.h"
#include "presort/core/VxOptionRecord.h"

struct TVxSortFlags : TVxOptionRecord {
    std::int32_t ContainerIdNumber = 0;
    bool IsPeriodicals = false, IsMarketing = false, IsFirstClass = false;
    // Run-time limits the container makers set.
    std::int32_t MaxPiecesPerPallet = 0, MinPiecesPerPallet = 0, SpecialPalletMinPieces = 0;
    std::int32_t MaxPiecesPerSack = 0, SackPieceFloor = 0;
    Currency MaxPalletWeight, MinPalletWeight, SpecialPalletMinWeightCurrency, MaxSackWeightCurrency;
    std::int32_t MinPackagePieces = 0;
    bool SequenceSplitDone = false;
    vxrt::ShortString<5> EntryZip;
    vxrt::ShortString<1> MailClassCode;
    char ShapeCode = ' ';
    bool WalkSequenceAscending = false;
    vxrt::ShortString<1> FirmPackagingOrder;
    bool Automation = false, UseDmm920Option = false, LineIsNews = false;
    std::int32_t MaxPiecesPerPackage = 0;
    double PieceWeight = 0;
    std::int32_t MaxPiecesPerShortTray = 0, MaxPiecesPerTray = 0;
    vxrt::ShortString<1> EntryLevel;
    bool UseEcrRates = false;
    vxrt::ShortString<1> UnnamedChar53;
    bool UseSpecialFirm = false;
    std::int32_t MinPiecesPerSack = 0;
    bool UseDmm950 = false, SackOrderOverride = false;
    double RideAlongWeight = 0;
    bool UseRideAlong = false;
    vxrt::ShortString<5> AdcEntry;
    bool PostnetOnEcrLetters = false, Machinable = false, UseEmmTrays = false, UnnamedSwitch86 = false;
    bool UseNameForSpecialFirms = false, NonInsertedPrintLast = false;
    std::int32_t MaxPiecesPerSackOverride = 0;
    std::int32_t HomeScf = 0;
    bool Afsm100Flats = false, UnnamedSwitch133 = false, NonSubscribersOver10Percent = false;
    vxrt::ShortString<30> ListName;
    vxrt::ShortString<10> CassDate, DsfDate;
    bool PassFullAddress = false, L201Option = false, TubsOption = false, ThreeDigitPostalRouteTrays = false;
    std::int32_t MaxPiecesPerTub = 0;
    bool Afsm100ThreeDigitScheme = false, Afsm100FiveDigitScheme = false;
    vxrt::ShortString<4> EntryPlus4;
    bool UnnamedSwitch181 = false, TubsForAllLevels = false;
    vxrt::ShortString<20> CallingProgramInfo;
    vxrt::ShortString<1> UnnamedChar206;
    bool UsesInserts = false, IgnoreEntryOffices = false, DropUntrayedRoutes = false, TenPoundSackFloor = false;
    bool ElotToWalkSequence = false, UsePallets = false, OptionalThreeDigitPallets = false;
    bool OptionalMetroPallets = false, UnnamedSwitch224 = false, Pallet500LbMinimum = false;
    std::int32_t DduBundleSizeOverride = 0, MaxPalletWeightOverride = 0, MinPalletWeightOverride = 0;
    std::int32_t UnnamedNumber252 = 0, MarketingMaxPalletWeight = 0, MarketingMinPalletWeight = 0;
    bool AllowInCountyRates = false, UseGroupsInTubs = false, UseWalkSequence = false, CombineLists = false;
    bool UnnamedSwitch284 = false, SkipTableEntryOffices = false, UnnamedSwitch288 = false;
    bool AddPiecesToHdWs = false, UseCountyCodes = false, PresortedInput = false, UnnamedSwitch307 = false;
    bool MeetsDeflectionStandards = false;
    std::int32_t MaxSackWeight = 0;
    bool UnnamedSwitch315 = false, SaturationCountsAreTotal = false;
    vxrt::ShortString<10> DeliveryStatsDate;
    bool UnnamedSwitch319 = false, OmxMadcPallets = false, OmxPalletsInPhaseTwo = false, UnnamedSwitch325 = false;
    vxrt::ShortString<5> InCountyPostOffice;
    bool FiftyPercentRule = false, ReducedSackMinimum = false;
    vxrt::ShortString<9> MailerId;
    std::int64_t PalletSerial = 0;
    std::int32_t TraySerial = 0, PieceSerial = 0;
    bool FullServiceRequested = false, UnnamedSwitch381 = false, UnnamedSwitch383 = false;
    bool UnnamedSwitch385 = false, NamedPieceServiceChoice = false, ServiceTypeVariant = false;
    bool UnnamedSwitch401 = false, FullService = false, LabelGroupsNumbered = false;
    std::string ZoneTableDate;
    bool LabelRateAdjust = false, MakePalletPlacards = false, HalfSackMinimum = false, UseSerialRank = false;
    std::int32_t SerialRank = 0, FirmBundleMinimum = 0;
    bool UnnamedSwitch427 = false, LowerSackFloorToMax = false;
    std::int32_t SmallPackageSize = 0;
    std::string UnnamedChar433;
    bool B001BoxFlagsSet = false, UnnamedSwitch435 = false, EntryOfficeRoutePalletsAnySize = false;
    std::int32_t UnnamedNumber439 = 0;
    bool AllPieceServiceChoice = false, AepnopsSections = false, ApcPlacards = false;
    std::int32_t SpecialPalletMinWeight = 0;
    bool SpecialPallets = false, UnnamedSwitch459 = false;
    std::int32_t MinLastSackCopies = 0, MinLastTubCopies = 0;
    bool UnnamedSwitch466 = false, UnnamedSwitch468 = false, UnnamedSwitch470 = false, UnnamedSwitch472 = false;
    std::int32_t PalletTare = 0;
    bool BalanceMergedPackages = false, AllowHomeScf = false;
    std::int32_t UnnamedNumber493 = 0;
    bool UnnamedSwitch497 = false, UnnamedSwitch499 = false;
};

// Reads the columns of one "[Sorting Flags]" line into a new record (the
// line is extended by 300 blanks and cut to 800 characters first) and sets
// the values the parser derives: MinPackagePieces, MinPiecesPerSack,
// DeliveryStatsDate, TubsOption. Raises EConvertError on a strict column.
void ReadSortingFlagsLine(std::string_view line, TVxSortFlags& flags, const std::string& deliveryStatsDate);

// The "[Sorting Flags]" line as the close of issue writes it for a
// Periodicals or Marketing Mail list: switches "Y"/"N", numbers right-aligned
// with zeros (serials of Marketing Mail and the seven-column pallet weights
// with blanks), texts left-aligned, every other column a blank.
std::string WriteSortingFlagsLine(const TVxSortFlags& flags);
