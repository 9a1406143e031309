// report-tool run, series and reprint: the report engine's entry points
// from the command line, on a list and through the program's printing.
#pragma once

#include <string>
#include <vector>

// run ID --list LIST [--answer N=TEXT]... [--out JOB.xml] [--printer NAME
// [--driver D] [--output FILE]]: the report run as the print dialog runs it
// (no questions; the answers saved to the list's copy first); the job is
// printed and/or written to JOB.xml. "result -1" when it was cancelled or
// found no records.
// series LIST ROUTINE SUBDIVISION MM/DD/YYYY [SET]: the routine series;
// one line per archive row written: ID, REPORT_TYPE, line count.
// reprint LIST ARCHIVE_ID --printer NAME [--label SUBSCRIBER_ID] [--driver D]
// [--output FILE]: the archive row printed again.
// run-all --list LIST --out DIR: every catalog report (first subdivision)
// run unasked (a report the close archives prints its newest archive row),
// one after another, to DIR/<ID>.pdf (labels DIR/<ID>.lbl);
// one line each: ID<TAB>printed<TAB>PAGES, ID<TAB>no records or
// ID<TAB>error<TAB>MESSAGE. Gives 0 without errors, 1 with, 2 for wrong
// arguments.
int RunRunAllCommand(const std::vector<std::string>& args);
// False when the arguments are wrong; failures raise.
bool RunRunCommand(const std::vector<std::string>& args);
bool RunSeriesCommand(const std::vector<std::string>& args);
bool RunReprintCommand(const std::vector<std::string>& args);
