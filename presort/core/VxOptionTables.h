// The option table records (entry offices, saturation counts, sack order,
// exceptions, routes, inserts, SCF and pallet keys, entry records) and the
// postage statement information records, each read from one fixed-column
// line of its section.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "presort/core/VxOptionRecord.h"

struct TVxAdditionalPOs : TVxOptionRecord {
    vxrt::ShortString<5> Zip;
};

struct TVxPostalSaturation : TVxOptionRecord {
    vxrt::ShortString<5> Zip;
    vxrt::ShortString<4> CarrierRoute;
    std::int32_t SaturationCount = 0;
};

struct TVxSackOrder : TVxOptionRecord {
    vxrt::ShortString<6> Key;
    std::int32_t OrderNumber = 0;
    std::int32_t EntryNumber = 0;
};

struct TVxException : TVxOptionRecord {
    vxrt::ShortString<6> Key;
    vxrt::ShortString<1> ExceptionCode;
};

struct TVxComingle : TVxOptionRecord {
    vxrt::ShortString<5> Zip;
};

struct TVxSampleBundle : TVxOptionRecord {
    std::int32_t InsertId = 0, RouteListNumber = 0, EntryRecordNumber = 0;
    vxrt::ShortString<5> Zip;
    vxrt::ShortString<4> CarrierRoute;
    std::int32_t SubListNumber = 0;
};

struct TVxSkipSackLabel : TVxOptionRecord {
    vxrt::ShortString<5> Zip;
};

struct TVxInsertName : TVxOptionRecord {
    bool IsInsertLine = true;
    vxrt::ShortString<25> InsertName;
    std::int32_t SubListNumber = 0, InsertNumber = 0, EntryRecordNumber = 0;
};

struct TVxSCFException : TVxOptionRecord {
    vxrt::ShortString<5> Zip;
};

struct TVxInsertTable : TVxOptionRecord {
    vxrt::ShortString<5> Zip;
    vxrt::ShortString<4> CarrierRoute;
    std::int32_t InsertNumber = 0;
};

struct TVxB001Exceptions : TVxOptionRecord {
    vxrt::ShortString<5> Zip;
};

// "[Pallet Exceptions]" (type 18) and "[ST Pallet Exceptions]" (type 24).
struct TVxPalletException : TVxOptionRecord {
    vxrt::ShortString<6> Key;
};
struct TVxstPalletException : TVxPalletException {};

struct TVxEXTRAICZIPS : TVxOptionRecord {
    vxrt::ShortString<6> Zip;
};

struct TVxSCFStandard : TVxOptionRecord {
    vxrt::ShortString<5> Zip;
};

// One entry record: a mail entry at an additional post office of entry.
struct TVxEPOSWeights : TVxOptionRecord {
    std::int32_t EntryNumber = 0;
    std::string EntryName;
    std::int32_t MailingFormId = 0;
    bool CreatePostageForm = false, UseDefaultPoe = false;
    std::string FacilityName, FacilityAddress, PoeCityState, PoeZip, PoePlus4;
    std::int32_t MailEntryTypeId = 0;
    bool UseDefaultValues = false;
    double PieceWeight = 0;
    bool AutoSackCount = false;
    std::int32_t SackCount = 0;
    bool AutoBundleCount = false;
    std::int32_t BundleCount = 0, TrayCount = 0;
    bool AutoPalletCount = false;
    std::int32_t PalletCount = 0;
    bool UseCustomEdition = false;
    std::string Edition, UnnamedText202, LocaleCode, Permit;
    bool CreateDropShipmentForm = false;
    std::string DropShipmentFacilityName, DropShipmentFacilityAddress, DropShipmentCityState;
    std::string DropShipmentZip, DropShipmentPlus4, DropShipmentLocaleCode;
};

// "[3541 Postage Statement Information]": the Periodicals statement texts.
struct TVxUSPS3541Data : TVxOptionRecord {
    bool PostageFromProgram = false, UnnamedSwitch = false;
    // The copy-count answer, and whether it is final (restored from statistics lines).
    bool CopyCountLimitMet = false, CopyCountLimitGiven = false;
    vxrt::ShortString<1> RateCategory;
    vxrt::ShortString<15> PublicationNumber, IssueDate, UnnamedText30, EditionCode;
    vxrt::ShortString<5> UnnamedText62;
    vxrt::ShortString<10> IssueFrequency, MailingDate;
    vxrt::ShortString<35> EntryPostOffice, PublicationTitle, UnnamedText162, UnnamedText198;
    double AdvertisingPercentage = 0, StatementWeight = 0, SecondStatementWeight = 0;
    vxrt::ShortString<30> OwnerOrAgentName, ContactName;
    vxrt::ShortString<15> ContactPhone;
    vxrt::ShortString<5> UnnamedText332;
    vxrt::ShortString<35> MailingAgentLine1, MailingAgentLine2, MailingAgentLine3;
    vxrt::ShortString<20> UnnamedText446;
    vxrt::ShortString<35> PublisherCustomerNumber, CapsId, MailingAgentCustomerNumber, ImprintPermitNumber;
    vxrt::ShortString<20> MailingAgentLine4;
    vxrt::ShortString<6> UnnamedText632;
    vxrt::ShortString<15> UnnamedText639;
    std::string UnnamedText655;
};

// "[3602 ...]" (Marketing Mail) and "[3600 FCM ...]" (First-Class) share one layout.
struct TVxUSPS3602Data : TVxOptionRecord {
    vxrt::ShortString<1> UnnamedChar1;
    vxrt::ShortString<15> MailingPostOffice;
    vxrt::ShortString<25> UnnamedText19;
    vxrt::ShortString<35> UnnamedText45;
    vxrt::ShortString<10> MailingDate;
    std::array<vxrt::ShortString<35>, 4> PermitHolderLines, MailingAgentLines, MailOwnerLines;
    vxrt::ShortString<15> PermitHolderPhone, MailingAgentPhone;
    vxrt::ShortString<30> SignerName;
    vxrt::ShortString<15> SignerPhone;
    vxrt::ShortString<35> PermitHolderCaps;
    vxrt::ShortString<10> PermitHolderCrid, MailingAgentCrid, MailOwnerCrid;
    vxrt::ShortString<6> UnnamedText672;
    std::array<bool, 10> StatementBoxes{};
    vxrt::ShortString<25> PermitHolderNonprofitNumber, MailOwnerNonprofitNumber;
    vxrt::ShortString<35> UnnamedText751;
    bool CommingledMailing = false;
};
struct TVxUSPS3600Data : TVxUSPS3602Data {};

// Column readers of the sections. Each fills the fields its line carries;
// strict numbers raise EConvertError. `usesInserts` is the current sorting
// flags' UsesInserts.
void ReadAdditionalPOLine(std::string_view line, TVxAdditionalPOs& r);
void ReadPostalSaturationLine(std::string_view line, TVxPostalSaturation& r);
void ReadSackOrderLine(std::string_view line, TVxSackOrder& r);
void ReadExceptionLine(std::string_view line, TVxException& r);
void ReadComingleLine(std::string_view line, TVxComingle& r);
void ReadSampleBundleLine(std::string_view line, TVxSampleBundle& r, bool usesInserts);
void ReadSkipSackLabelLine(std::string_view line, TVxSkipSackLabel& r);
void ReadInsertNameLine(std::string_view line, TVxInsertName& r);
void ReadScfZipLine(std::string_view line, TVxSCFException& r);
void ReadInsertTableLine(std::string_view line, TVxInsertTable& r);
void ReadB001ExceptionLine(std::string_view line, TVxB001Exceptions& r);
void ReadPalletExceptionLine(std::string_view line, TVxPalletException& r);
void ReadExtraInCountyZipLine(std::string_view line, TVxEXTRAICZIPS& r);
void ReadScfStandardLine(std::string_view line, TVxSCFStandard& r);
void ReadApoeLine(std::string_view line, TVxEPOSWeights& r);
void ReadUsps3541Line(std::string_view line, TVxUSPS3541Data& r);
// `extend`: the 3600 line is extended by 300 blanks and cut to 800; the 3602 line is read as it comes.
void ReadUsps3602Line(std::string_view line, TVxUSPS3602Data& r, bool extend);
// Right-trims the texts of a statement record once more (the completion of FillRecord).
void TrimStatementTexts(TVxUSPS3541Data& r);
void TrimStatementTexts(TVxUSPS3602Data& r);

// A weight record (type 14): the piece weight and statement values of one
// weight group (list, sub-list and insert id) of the sort table.
struct TVxWeightRecord : TVxOptionRecord {
    bool Foreign = false;
    std::int32_t WeightGroup = 0;
    std::int32_t InsertId = 0;
    double PieceWeight = 0;
    bool UseRideAlong = false;
    double RideAlongWeight = 0;
    double StatementWeight = 0, SecondStatementWeight = 0, AdvertisingPercentage = 0;
    std::int32_t SubListNumber = 0;
    std::uint8_t UnnamedByte = 0;
    bool MeetsDeflectionStandards = false;
    std::string Description;
    bool ListLeadFlag = false;
    std::int32_t EntryRecordNumber = 0;
    bool SecondListLeadFlag = false, DropShipmentFlag = false;
    std::string ListText2;  // empty in a sort; kept as stored statistics lines carry it
};
