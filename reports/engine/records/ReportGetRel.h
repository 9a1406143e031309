// ReportGetRel: the Get-rel command, the report language's related records.
// Its file operand chooses the relation: the memos, payments, billing or
// alternate address of a subscriber (Aux-address), the name of a 5-digit
// ZIP (File-2), the subscribers of a route, carrier or ID (Address), the
// drop codes of a shopper district or bundle drop route (District, Route),
// a carrier by its key and a contractor's routes (Cdra), a carrier's issue
// statistics (Cdra-stat), the inserts of a route (Insert) and a
// subscriber's income transaction of a month (Income_tran_fl). Any other
// file does nothing.
//
// Most relations are walks the program drives one record per call: a start
// call (flag 0) finds the first related row, continuation calls take the
// next while it still belongs to the same key, and an empty record area (or
// a state operand of 0) ends the walk. A walk's position is the cursor of
// its record set.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

void ExecuteGetRelCommand();

// What Get-rel keeps between calls, for the life of the process.
struct TGetRelState {
    // Aux-address selector 3 still gives out the memos without a route.
    bool RouteZeroMemoPhase = false;
    // The subscriber whose payment the payment walk loaded last (0: none).
    std::int32_t PaymentWalkAddressID = 0;
    // Carrier kind of the last Cdra-stat lookup by a negative number.
    std::uint8_t LastCdraStatKind = 0;
    // Inserts of the current route not yet given out (bit n-1 for insert n,
    // inserts 1 to 32 in the first half), and the insert given out last.
    std::array<std::uint32_t, 2> InsertMask {0, 0};
    std::array<std::uint32_t, 2> InsertBit {0, 0};
    // 1-based position of the next every-route insert name.
    std::uint16_t InsertListPosition = 1;
    std::int32_t InsertSavedState = 0;
};
TGetRelState& GetRelState();

// The city of a ZIP code from the postal tables (File-2's fallback when the
// list has no name for the ZIP). The default asks a presort engine made on
// first use; a caller may put another lookup in its place.
using TZipCityLookup = std::function<std::string(const std::string& zip)>;
void SetZipCityLookup(TZipCityLookup lookup);
