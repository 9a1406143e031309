/*
 * Defines the single run record that the engine's parts share.
 */
#include "reports/engine/state/TReportExecute.h"

TReportExecute ReportExecute;
