// RecordLoaders: the bridge from the list database to the record areas of
// the legacy files. A loader clears its area and copies the current row's
// columns, converted, into the fields report programs read: a null column
// leaves the cleared value, a flag is true only for "T", a date is packed,
// a phone is the Real6 of its digits, a text is cut to its field's width.
//
// Nothing is cut silently: a number wider than its field ends the run
// (EReportRunLimit) naming the record, the column and the value.
#pragma once

#include "reports/engine/loaders/ReportRow.h"

#include <cstdint>
#include <string>

class TVxFBDataSet;
class TVxFBQuery;

// ---- subscriber side ----
void LoadAddressRecord(const TReportRow& row);
// Finds the rate in the list's rates and fills element 1 of the rate group;
// an unknown rate clears the element and RateTermInWeeks.
void LoadRateRecord(std::int64_t rateNumber);
// Clears element 1 of the rate group and RateTermInWeeks.
void ClearRateRecord();
void LoadAltAddressRecord(const TReportRow& row);
void LoadPaymentRecord(const TReportRow& row);
void LoadMemoRecord(const TReportRow& row);
void LoadBillAddressRecord(const TReportRow& row);

// ---- carriers, their statistics, income ----
void LoadContractorRecord(const TReportRow& row);
void LoadDeliveryRouteRecord(const TReportRow& row);
void LoadDealerRecord(const TReportRow& row);
void LoadRackRecord(const TReportRow& row);
void LoadContractorChargeRecord(const TReportRow& row);
void LoadDeliveryRouteStatsRecord(const TReportRow& row);
void LoadDealerStatsRecord(const TReportRow& row);
void LoadRackStatsRecord(const TReportRow& row);
void LoadIncomeTransactionRecord(const TReportRow& row);

// Fills Rmf7 (the giver's address block) for the subscriber in the Address
// area, and puts the subscriber back.
void BuildGiftFromAddressBlock();

// ---- shared by the loaders ----
// The legacy name text: prefix 0x10 first names 0xF9 last name 0x11 suffix
// (a person, type 1) or prefix 0x10 company (type 2), cut to 30 at every
// step; any other type gives "". Columns are given by name.
struct TNameColumns {
    const char* Type = "NAME_TYPE_ID";
    const char* Prefix = "NAME_PREFIX";
    const char* First = "NAME_FIRST";
    const char* Last = "NAME_LAST";
    const char* Suffix = "NAME_SUFFIX";
    const char* Company = "NAME_COMPANY";
};
std::string LegacyNameText(const TReportRow& row, const TNameColumns& columns = {});

// The field of a symbol ("Rmf4", "Af3") with its subscript.
std::uint8_t* SymbolField(const char* symbol, int subscript = 1);

// The packed date of a date value (year x 512 + month x 32 + day).
std::int32_t PackedDateOf(const TVxFBValue& value);
