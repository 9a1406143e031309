// The record-family gatherers: subscribers, their alternate and billing
// addresses, payments and memos, carriers, and carriers with their issue
// statistics. Each chooses the records with the report's selection, keys
// them (REPORT_SORT or TBL_SORT) and leaves the query that returns them in
// key order in ibq_RFile1. The result byte ends 0 on success, 26 or 27
// otherwise.
#pragma once

#include "reports/gather/run/GatherState.h"

#include <cstdint>

void GatherAddresses(std::uint8_t& result, const TSortCodes& codes);
void GatherAuxRecords(std::uint8_t& result, const TSortCodes& codes);
void GatherPaymentRecords(std::uint8_t& result, const TSortCodes& codes);
void GatherCarriers(std::uint8_t& result, const TSortCodes& codes);
void GatherCarrierStats(std::uint8_t& result, const TSortCodes& codes);

// The families: one walk over the selected rows of one table.
void BuildAuxAddressKeys(const TSortCodes& codes, std::uint8_t& result);
void BuildAuxBillAddressKeys(const TSortCodes& codes, std::uint8_t& result);
void BuildAuxPaymentKeys(const TSortCodes& codes, std::uint8_t& result);
void BuildAuxMemoKeys(const TSortCodes& codes, std::uint8_t& result);
void BuildRackKeys(const TSortCodes& codes, std::uint8_t& result);
void BuildDealerKeys(const TSortCodes& codes, std::uint8_t& result);
void BuildContractorKeys(const TSortCodes& codes, std::uint8_t& result);
void BuildDeliveryRouteKeys(const TSortCodes& codes, std::uint8_t& result);
void BuildRackPlusKeys(const TSortCodes& codes, std::uint8_t& result);
void BuildDealerPlusKeys(const TSortCodes& codes, std::uint8_t& result);
void BuildContractorPlusKeys(const TSortCodes& codes, std::uint8_t& result);
void BuildDeliveryRoutePlusKeys(const TSortCodes& codes, std::uint8_t& result);

// The duplicate address keys of the duplicate report.
void BuildDuplicateKeys(std::uint8_t& result);
