// The body of the mailroom report: one walk over the sort table in report
// order writing a line per package and per container, First-Class pallet
// begin and end lines, sack-order group breaks, the totals of each list
// section and of the report, and the notice for a list that does not
// qualify.
#pragma once

#include "presort/outputs/VxMailroomReport.h"

// Walks the table from its first record to the end record. Leaves the
// current pallet number in `build` for the pages behind the body.
void AddReportBody(TVxStatsReportBuild& build);
