// ReportGathering: how the engine reaches the report data gathering, which
// lives above it. The program (app/) and the tools install the gatherer;
// the runner asks it to select and sort the records of the loaded report
// and takes over what it left: the record kind, which carriers the rows
// are, and text lines for a print-text run.
#pragma once

#include "foundation/text/VxStrUtil.h"

#include <cstdint>
#include <functional>
#include <optional>

struct TReportExecute;

struct TGatheredRecords {
    // 0 go on, 26 cancelled, 27 nothing to print.
    std::uint8_t Result = 0;
    int RecordKind = 0;
    bool Racks = false, Dealers = false, Contractors = false, Routes = false;
    std::optional<TVxLines> TextLines;
    // The archived statistics row a postage-statement gathering read (-1: none).
    int ArchivedStatisticsID = -1;
};

using TReportGatherer = std::function<TGatheredRecords(TReportExecute& exec, bool unattended)>;

void SetReportGatherer(TReportGatherer gatherer);
// Runs the installed gatherer and takes over its results (GatheredRecordKind,
// the carrier marks, the text lines). Raises when none is installed.
std::uint8_t GatherReportRecords(TReportExecute& exec, bool unattended);
