// The pages behind the mailroom report body: for Periodicals and Marketing
// Mail flats the mixed containers, the container-to-pallet list and the
// pallet summary, as their options ask; for every report the closing page
// with the calling program, the table dates and the sort's options, and
// the B001 page.
#pragma once

#include "presort/outputs/VxMailroomReport.h"

// The three lists; the table is back in report order afterwards.
void AddReportLists(TVxStatsReportBuild& build);
// The closing page and, when the options hold a B001 table, the B001 page.
void AddClosingPages(TVxStatsReportBuild& build);
