// The files `presort-run --out <folder>` writes after a sort, each a stage
// of the sort made visible as text:
//   sorttable.txt  the result line, then the sort-table dump (every record's
//                  line with its sort key, then the piece total)
//   bundles.txt    one line per package in table order
//   containers.txt one line per container in table order (number, label
//                  number, level, type, first ZIP, pieces, packages,
//                  pallet), then "none <pieces>" for pieces in no container
//   labels.txt     the printed label of every labelled container, one
//                  tab-separated line each (label number, level, ZIP,
//                  barcode digits, tray barcode, destination, contents),
//                  then every pallet's placard ("P" and the pallet number,
//                  level, ZIP, barcode, destination, contents); every mail
//                  class alike
//   address-labels.txt  every address label line of the sort, in print order
//   stats.txt      the statistics lines ("Postage Info") of the sort, which
//                  presort-replay restores and writes again
//   qualification.txt  the USPS qualification report: every line before
//                  "[Done]", the "[...]" markers included (written after
//                  stats.txt, whose lines it leaves as they are)
//   mailroom.txt   the mailroom report, 88-line pages
//   traytags.xml   the tray tags document, placards.xml the pallet placards
//                  or container tags document (without their marker lines;
//                  a mailing without tags, such as a pre-sorted one, writes
//                  neither)
// These only after a successful sort; an output that fails, such as the
// statistics lines of a pre-sorted mailing, which has no weight records, is
// reported and left out. A failed sort writes sorttable.txt with its result
// line alone.
// Every file is written beside its final name in the folder, and the files
// take their names together once all are written (RunOutputFiles), so a
// failed or stopped run leaves no half-written file and no mix of runs.
#pragma once

#include <functional>
#include <ostream>
#include <string>

class TVxPostalSort;
class RunOutputFiles;

void WriteSortTableFile(TVxPostalSort& engine, int result, std::ostream& out);
void WriteBundlesFile(TVxPostalSort& engine, std::ostream& out);
void WriteContainersFile(TVxPostalSort& engine, std::ostream& out);
void WriteLabelsFile(TVxPostalSort& engine, std::ostream& out);
// The lines a line iterator of the engine gives before "[Done]".
void WriteAddressLabelsFile(TVxPostalSort& engine, std::ostream& out);
void WriteStatsFile(TVxPostalSort& engine, std::ostream& out);
void WriteQualificationFile(TVxPostalSort& engine, std::ostream& out);
// Write traytags.xml and placards.xml into `folder`; an output that raises
// is reported on stderr and leaves no file. False with `error` set when a
// file cannot be made.
bool WriteTagFiles(TVxPostalSort& engine, RunOutputFiles& folder, std::string& error);
// Every piece's sort key, blank-filled to its 70 characters, one a line, in address-list order.
void WriteSortKeysFile(TVxPostalSort& engine, std::ostream& out);
// Writes `path` beside it and puts it in place whole; false with `error` set when it cannot.
bool WriteOutputFile(const std::string& path, const std::function<void(std::ostream&)>& body, std::string& error);
// Writes the files of a sort with `result` into `folder`; false with `error` set when one cannot be written.
bool WritePresortRunOutputs(TVxPostalSort& engine, int result, RunOutputFiles& folder, std::string& error);
