// TextReportRun: the middle of a report run. The report is loaded and
// prepared, its records gathered and PrintJobLines holds its printjob line;
// RunTextReport writes the opening element and settings, provides the
// report's input (print-text lines or the list's datasets and the gathered
// queries), runs the program or replays archived text, and cleans up. The
// runner adds the closing lines.
#pragma once

#include "reports/engine/state/TvxPrintChoices.h"

#include <cstdint>
#include <string>

// False when archived text was asked for and there was none; result 26
// then, or when the run was cancelled.
bool RunTextReport(std::uint8_t& result, TvxPrintChoices& choices);
// Closes the queries the gathering may have left open on their first row.
void CloseGatheredQueries();
// A "[LANDSCAPE]" or "[PORTRAIT]" line turns the job's page that way: the
// settings of the report element while the job has fewer than 20 lines,
// else a new report element from here. False for any other line.
bool ApplyOrientationMarker(TReportExecute& x, const std::string& line);
// The lines of an archived text (line breaks "\r\n" or "\n"), and back:
// each line ended by "\r\n".
TVxLines LinesOfText(const std::string& text);
std::string TextOfLines(const TVxLines& lines);
// The archive rows of the current report's type (or the chosen row), open
// and on the last (newest) row.
void OpenArchivedReportRows();
