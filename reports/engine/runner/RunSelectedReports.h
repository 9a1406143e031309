// RunSelectedReports: one report from end to end. The current catalog
// entry is loaded (definition file, then the list's copy), its records
// gathered and its program run into PrintJobLines; then the job is printed
// through the entry's print engine (print mode) or stored as rows of the
// report archive under the run's close date (archive mode: the routine
// series of RunReport). Print-to-Mail output (2J) becomes one archive row
// per job, mail-merge output (2C) a list of quoted fields; printed postage
// statements leave their totals in the archived statistics of the close.
//
//   TvxPrintChoices choices;                // owned by the caller
//   std::uint8_t result = kRunOK;
//   CurrentReport = FindReportByID("02");
//   RunSelectedReports(ReportExecute, result, false, choices);
//   // result 26: cancelled; 27: no records or an error
#pragma once

#include "reports/engine/state/TvxPrintChoices.h"

#include <cstdint>
#include <functional>

void RunSelectedReports(TReportExecute& exec, std::uint8_t& result, bool archiveMode, TvxPrintChoices& choices);

// Runs print while it is set; "donotprint" on the program's command line
// clears it: a run then keeps its print job in the report work folder
// (xmlfile<ID>.txt) and prints nothing. Archive runs archive either way.
extern bool PrintingEnabled;

// The CSV label options of the configuration (ReplaceBreakWithBundleNumber
// only when asked: the printing runs read it, a report run keeps it).
void ReadCsvLabelOptions(TReportExecute& exec, bool replaceBreak);
// A restart (scope 4) or one-label (scope 3) print of the choices.
void SetPartialPrintOptions(TReportExecute& exec, const TvxPrintChoices& choices);

// The close of issue rebuilds its insert tables for a run (paper side or
// shopper side, all routes); the program installs it.
using TInsertAssigner = std::function<void(bool paper, int route, const std::string& workFolder)>;
void SetInsertAssigner(TInsertAssigner assigner);
void AssignInsertsForRun(bool paper, int route);
