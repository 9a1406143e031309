// ReportGet: the record commands of the report language. Get reads the next
// record of the run (a gathered row, or a label line of a print-text run)
// into the record areas by the gathered record kind, moves on and raises
// the end-of-file flags after the last one; then derives the composite
// memory fields. Get-rel reads the records related to the current one.
#pragma once

#include <string>

class TVxFBQuery;

void ExecuteGetCommand();
// Splits the message dataset's current MSG into the ten lines of one
// message, from line `first` (from 0) of the Messages area.
void LoadMessageSlot(const std::string& message, int first, bool crlfBreak);
// The Messages area line n (from 0).
std::string MessageLine(int line);

// End-of-file flags (Rmf12), by file number 1..50.
bool EndOfFile(int file);
void SetEndOfFile(int file, bool value);
void SetAllEndOfFile();
void ClearEndOfFile();

// The gathered query of the run (ibq_RFile1), and the second (ibq_RFile2).
TVxFBQuery& GatheredQuery(int number = 1);
