// TVxPostalSortTableRec: one record of the sort table - a group of pieces
// that share list, ZIP, route and key characters, and the carrier of its
// package, container and label data. A new record is all zeros and empty
// texts; texts keep at most their capacity. Records made with new come
// from the records' arena. Also the code tables of
// container levels, package levels and entry codes.
#pragma once

#include <array>
#include <cstdint>

#include "presort/core/VxRuntime.h"

struct TVxPostalSortTableRec {
    template <std::size_t N>
    using Text = vxrt::ShortString<N>;

    std::int32_t ListNumber = 0;
    std::int32_t CombinedListNumber = 0;
    Text<2> ListLetters;
    std::int32_t ContainerNumber = 0;
    std::uint8_t ContainerLevel = 0;
    std::int32_t SackOrderCode = 0;  // order numbers of a Sack Order Table may pass 255
    std::uint8_t ContainerType = 0;
    bool AdcMixedFlag = false;
    std::int32_t PackageNumber = 0;
    std::uint8_t PackageLevel = 0;
    std::uint8_t SecondPackageLevel = 0;
    Text<4> RateLevel;
    std::uint8_t SpareDigit = 0;
    bool ExceptionFlag = false, ComingleFlag = false, HomeScfFlag = false, HomeAdcFlag = false, HomeNdcFlag = false;
    bool ShortPackageOk = false, FirmFlag = false;
    std::int32_t FirmNumber = 0;
    Text<2> ZipDestinationTag;
    std::int32_t AdcNumber = 0, ScfNumber = 0, FiveDigitSchemeGroup = 0;
    bool AutomationCompatible = false;
    std::int32_t ThreeDigitDestinationNumber = 0, FiveDigitSchemeNumber = 0, ThreeDigitSchemeNumber = 0;
    bool ThreeDigitOk = false;
    std::int32_t OmxNumber = 0;
    Text<5> EntryZip;
    bool ThreeDigitPalletOk = false;
    std::int32_t ZipBlockValue = 0, Zip3BlockValue = 0;
    Text<5> Zip;
    Text<4> CarrierRoute;
    bool AprFlag = false;
    Text<5> InCountyZoneText;
    std::int32_t Pieces = 0, FirmCopies = 0, SubscriberPieces = 0, OtherPieces = 0, BarcodedPieceCount = 0;
    Text<5> RateCode;
    std::uint8_t EntryCode = 0;
    Text<5> ZoneText;
    std::int32_t OutCountyPieces = 0, OutCountyFirmCopies = 0, OutCountySubscriberPieces = 0, OutCountyOtherPieces = 0;
    std::int32_t SpareCount = 0;
    Text<5> OutCountyRateCode, BundlePriceCode, ContainerPriceCode;
    bool BasicRateFlag = false;
    std::uint8_t SequenceType = 0;
    std::int32_t RouteDeliveries = 0;
    bool AutomationFlag = false;
    std::int32_t FirstAddressIndex = 0;
    Text<30> DmmNotes;
    bool MixedFlag = false;
    Text<5> ContainerRateLevel;
    Text<30> LabelDestination;
    Text<25> LabelContent;
    Text<20> LabelCode;
    Text<6> LabelZip;
    Text<5> LabelZip5;
    Text<25> EndorsementLine;
    Text<10> SpareLongText;
    Text<5> LabelZoneText;
    Text<10> LabelText, LabelTextCopy;
    std::int32_t RecordNumber = 0, PackageOrderNumber = 0;
    Text<2> LabelMarks;
    std::int32_t InsertId = 0;
    bool SpareFlagB = false, GroupFlag = false, SplitFlag = false;
    std::int64_t ListShare = 0;
    bool SpareFlagC = false;
    std::int32_t ContainerLabelNumber = 0;
    double PieceWeight = 0;
    std::int32_t ResidentialCount = 0;
    bool RouteFlag = false;
    std::int32_t SubListNumber = 0, AddressListNumber = 0, EntryRecordNumber = 0, SpareValueA = 0;
    std::int32_t SackOrderNumber = 0, SpareValueB = 0;
    std::array<Text<5>, 8> SpareCodes;
    bool NoPieceKindFlag = false;
    std::int32_t SpareValueC = 0, SpareValueD = 0, PackagePieceTotal = 0;
    Text<5> ListEntryZip;
    Text<24> TrayBarcode;
    bool SecondMixedFlag = false;
    std::int32_t FssSchemeNumber = 0, FssFacilityNumber = 0;
    bool Machinable = false, SecondAutomationFlag = false, SecondMachinable = false;
    std::int32_t LabelGroupNumber = 0;
    bool BarcodedFlag = false, DeflectionFlag = false;
    std::int32_t PalletNumber = 0;
    std::uint8_t PalletLevel = 0;
    std::int32_t SpareValueF = 0, SpareValueG = 0;
    Text<30> PalletDestination;
    Text<25> PalletContent;
    Text<6> PalletZip;
    Text<4> PalletRateLevel;
    bool PalletFlag = false;
    Text<24> PalletBarcode;
    std::int32_t AsfNumber = 0, NdcNumber = 0, RoutePieceTotal = 0, OriginalPackageNumber = 0;
    bool SequenceBoundaryFlag = false, B001BoxFlag = false, LabelFlagA = false, LabelFlagB = false;
    bool ListOptionFlag = false;
    std::int32_t AepnopsListNumber = 0, CombinedContainerNumber = 0;
    Text<4> ListEntryPlus4;
    Text<25> ContainerId;
    Text<100> SortKey;

    // A sort makes and frees a record per few pieces, a million at a time:
    // records come from one arena of large blocks (VxSortTableRecordArena).
    static void* operator new(std::size_t size);
    static void operator delete(void* record, std::size_t size) noexcept;
};

// Printed texts of the container levels (ContainerLevel, PalletLevel), by code.
extern const std::array<const char*, 24> ContainerLevelTexts;
// Printed texts of the package levels (PackageLevel, SecondPackageLevel), by code.
extern const std::array<const char*, 13> PackageLevelTexts;
// Printed texts of the entry codes (EntryCode), by code.
extern const std::array<const char*, 14> EntryCodeTexts;
