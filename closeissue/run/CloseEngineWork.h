// The engine's work on the list so far, as one line of the close's log:
// the database's page reads, writes and marks and, for each table the
// engine changed or tidied, its rows inserted, updated, deleted and
// collected (old versions removed). The run logs it after each step's
// line, so the log shows what each step cost the engine; bench-close
// reads it from there.
#pragma once

#include <string>

class TPdmList;

// "Close Issue engine: 812 page reads, 3456 page writes, 9120 page marks;
// TBL_ADDRESS 0 inserted 20000 updated 0 deleted 0 collected; ..."; counted
// since the database was opened in this process. Empty when the engine
// cannot say (the list not open, the monitoring refused).
std::string CloseEngineWorkLine(TPdmList& list);
