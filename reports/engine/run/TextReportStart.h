// TextReportStart: the start state of a text report run and the program's
// run over it. BeginTextReportRun fills the control block and the memory
// fields every program may read, writes the opening element and settings of
// the print job and resets the interpreter; RunReportProgram then walks the
// program; EndTextReportRun closes the job's elements.
#pragma once

#include "reports/engine/state/TReportExecute.h"

void BeginTextReportRun(TReportExecute& exec);
void RunReportProgram(TReportExecute& exec);
// Appends "</report>" or "</labels>" and "</printjob>".
void EndTextReportRun(TReportExecute& exec);
