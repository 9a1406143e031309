// GatherReportData: the entry of a gathering run. The report runner calls
// it once per report, after the definition is loaded and its questions are
// answered. It dispatches on the report's first sort code (a field family or
// one of the special sort symbols), runs that gatherer and tells the runner
// which records to read (the record source) and whether to go on (result 0),
// or not (26 cancelled, 27 nothing to print).
#pragma once

#include "reports/engine/run/ReportGathering.h"
#include "reports/gather/run/GatherState.h"

#include <cstdint>

struct TReportExecute;

void GatherReportData(TReportSort& state, TReportExecute& engine, std::uint8_t& result, std::uint8_t& recordSource,
                      bool unattended);

// The engine's way in (installed with SetReportGatherer): a run over the
// process-wide ReportSort, its record source as the gathered record kind.
TGatheredRecords GatherRecordsForReport(TReportExecute& engine, bool unattended);

// The first seven sort codes of the loaded definition, packed side by side
// (the definition is changed as the run does it).
TSortCodes PackSortCodes();
