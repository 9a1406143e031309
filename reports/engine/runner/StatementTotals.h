// StatementTotals: what a printed postage statement hands back. The print
// engine returns "PieceCount:n,TotalPostage:m," per form; the pairs of
// unused 3602 forms (and groups of four of unused 3541 forms) are dropped,
// the totals spread over the list numbers the forms carry, and the result
// stored as the POSTAGEDUE line of the close's archived statistics.
#pragma once

#include "reports/engine/state/TvxPrintChoices.h"

#include <array>
#include <string>

// Steps on choices.ReturnValues and the archived statistics row the
// gathering named (exec.ArchivedStatisticsID).
void StoreStatementTotals(TReportExecute& exec, TvxPrintChoices& choices);

// Pure parts, for the runner and its tests.
// Drops the groups of unused forms ("-- NO --" on their form lines).
std::string DropUnusedFormTotals(const std::string& returnValues, const TVxLines& job);
// The pairs of a 3602 statement spread over list numbers 1.. : a marked
// number takes the next pair, an unmarked one a zero pair.
std::string SpreadOverListNumbers(const std::string& returnValues, const std::array<bool, 10001>& marked);
// The statistics lines with the POSTAGEDUE line replaced or inserted.
void PutPostageDueLine(TVxLines& lines, const std::string& returnValues);
