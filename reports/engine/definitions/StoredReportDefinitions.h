// StoredReportDefinitions: a report's two stored forms. The definition
// file (common to all lists) compiles into the whole ReportImage; each
// list's TBL_REPORT row keeps its own copy of the first 2,886 bytes (print
// settings, answers, sort fields, the user's select items) and two flags.
// A run loads SYSTEM first and LIST second, so the list's answers apply to
// the definition's program.
//
//   LoadReportDefinition(exec, "SYSTEM", false, false, "0D");
//   LoadReportDefinition(exec, "LIST", true, false, "0D");
//   ... the questions dialog changes the answers ...
//   SaveReportDefinition(exec, "NORMAL", "0D");
//
// Modes compare without regard to letter case; other modes do nothing.
// A LIST load of a report without a row keeps the image as it is; a NORMAL
// save of one inserts its row. A stored copy shorter than 2,886 bytes fails
// the LIST load naming the report, with the image unchanged.
#pragma once

#include "reports/engine/definitions/ReportImage.h"
#include "reports/engine/state/TReportExecute.h"

#include <string>

void LoadReportDefinition(TReportExecute& exec, const std::string& mode, bool keepSystemPrintSettings,
                          bool textOnly, const std::string& alphaReportID);
void SaveReportDefinition(TReportExecute& exec, const std::string& mode, const std::string& alphaReportID);
