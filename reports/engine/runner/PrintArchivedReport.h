// PrintArchivedReport: a row of the report archive printed again. The
// report's definition is loaded and prepared so the run state matches the
// report; stored plain text becomes a report element (its "[LANDSCAPE]"
// and "[PORTRAIT]" lines turn the page), sack and tray lines become labels,
// stored print jobs are sent as they are; label output can be narrowed to
// one label or a restart point. The mail-merge row (2C) goes to the renewal
// engine's print file instead.
//
//   CurrentReport = FindReportByID("23");     // the row's report
//   choices.ArchiveID = 17;
//   PrintArchivedReport(ReportExecute, choices);
#pragma once

#include "foundation/text/VxStrUtil.h"
#include "reports/engine/state/TvxPrintChoices.h"

// False when nothing went to a printer: no such row, its questions
// cancelled, or a row that holds nothing to print (no text, or a tag or
// placard document without a tag or placard).
bool PrintArchivedReport(TReportExecute& exec, TvxPrintChoices& choices);

// Pure steps, for the printer and its tests.
// Scope 3 keeps the one label of `id`, scope 4 everything from it on.
void NarrowToLabels(TVxLines& lines, int scope, std::int32_t id);
// The `<mailer-area-4>` text of the tag reports escaped.
void EscapeMailerArea(TVxLines& lines);
// An archived text with no line, or a document with nothing but its root,
// the close's report element and closing tags.
bool HoldsNothingToPrint(const TVxLines& lines);
