// TReportExecute: the run record of the report engine, one per process.
// These are the fields the definitions and the catalog read and fill; the
// interpreter and the runners add theirs.
#pragma once

#include "foundation/text/VxStrUtil.h"

#include <array>
#include <optional>
#include <string>

struct TReportExecute {
    // The run is of the renewal-notice report: the renewal outputs take
    // some answers from the stored copy of report 2L.
    bool RenewalRun = false;
    // No message boxes (unattended callers).
    bool Quiet = false;
    // The reports folder, with its trailing "/", set by the catalog load.
    std::string ReportsFolder;
    // Category name padded to 30, a blank, the two-digit ID; sorted.
    TVxLines CategoryNames;
    // "0000" + category number + AlphaReportID, per catalog entry and flag.
    TVxLines CategoryMembers;

    // ---- what a gathering run hands the engine and reads of it ----
    // A form report's data document (first line names the form).
    std::optional<TVxLines> FormDataLines;
    // Records still to print; a gathering run starts it at 0.
    int RemainingRecords = 0;
    // Files of the report language the template uses, by file number.
    std::array<bool, 100> TemplateFilesUsed {};
    // The question sequence's step: 'N' go on, 'P' back to the questions.
    char RunStepMark = 'N';
};
