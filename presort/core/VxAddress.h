// TVxAddress: one mail piece as the engine reads it from a presort address
// record (one 327-column line per piece).
#pragma once

#include <cstdint>

#include "presort/core/VxRuntime.h"

struct TVxAddress {
    std::int32_t FirmBundleNumber = 0;
    vxrt::ShortString<1> FirmMarker;  // " " single, "F" firm bundle, "S" special firm, empty below threshold
    vxrt::ShortString<1> SequenceKind;
    std::uint8_t Parsed = 0;  // 1 after parsing, 0 for the pieces of sample routes
    std::uint8_t PieceKind = 0;
    bool LettersAutomation = false;
    vxrt::ShortString<70> SortKey;
    std::int32_t InsertId = 0, RouteInsertId = 0, ZipInsertId = 0;
    vxrt::ShortString<5> ZipAsRead;
    vxrt::ShortString<4> Zip4AsRead;
    vxrt::ShortString<2> DeliveryPointAsRead;
    vxrt::ShortString<4> CarrierRouteAsRead;
    std::int32_t FirmWalkSequence = 0, FirmLotNumber = 0;
    char FirmLotDirection = ' ';
    std::int32_t EntryRecordNumber = 0;
    std::int32_t AddressId = 0;
    vxrt::ShortString<35> Name;
    vxrt::ShortString<45> AddressLine;
    vxrt::ShortString<5> Zip;
    vxrt::ShortString<4> Zip4;
    vxrt::ShortString<2> DeliveryPoint;
    vxrt::ShortString<4> CarrierRoute;
    std::int32_t WalkSequence = 0;
    std::int32_t LotNumber = -1;
    char LotDirection = ' ';
    std::int32_t Copies = 0;
    bool InCounty = false;
    vxrt::ShortString<30> Country;
    char PaidStatus = ' ';
    vxrt::ShortString<3> ShopperCarrierId;
    bool Residential = false;
    vxrt::ShortString<30> Name2, Address1, Address2;
    vxrt::ShortString<20> City;
    vxrt::ShortString<2> State;
    vxrt::ShortString<10> RenewalDate;
    std::int32_t ListNumber = 0, SubListNumber = 0;
    std::int32_t Reserved1 = 0, Reserved2 = 0;  // always 0, copied with the address
    vxrt::ShortString<5> CountyCode;
    vxrt::ShortString<31> ImbData;
};
