// GetRelSteps: the relations of Get-rel by file, and what they share: the
// operands as Get-rel reads them (a signed 16-bit or 32-bit integer, a
// short text, whatever the field's declared type) and taking a row.
#pragma once

#include "reports/engine/records/RelationRows.h"
#include "reports/engine/state/TReportExecute.h"

#include <cstdint>
#include <string>

namespace getrel {

// ---- operands ----
std::int16_t Int16Of(const TReportOperand& operand);
std::int32_t Int32Of(const TReportOperand& operand);
// Writes a number back at the width it was read with; a one-byte field
// takes only its own byte.
void StoreInt16(const TReportOperand& operand, std::int16_t value);
void StoreInt32(const TReportOperand& operand, std::int32_t value);
// Fetches the next operand and gives it.
TReportOperand NextOperand();

// A packed date as mm/dd/yyyy (the report format with "/").
std::string PackedDateSlashed(const std::uint8_t* packed);

// Calls the loader (if any) with the row, loads the subscriber of the row
// (which sets Rmf61) and moves the rows on.
using TLoader = void (*)(const TReportRow&);
void TakeRow(TRelationRows& rows, TLoader load);

// A list dataset, opened with its own query when it is closed.
TRelationRows OpenNamed(const std::string& name);

// ---- the relations ----
void AuxAddress();
void ZipName();
void Address();
void DistrictCodes();
void RouteCodes();
void Carrier();
void CarrierStatistics();
void Inserts();
void IncomeOfMonth();

}  // namespace getrel
