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
//                  or container tags document (without their marker lines)
//                  (these only after a successful sort; an output that
//                  fails, such as the statistics lines of a pre-sorted
//                  mailing, which has no weight records, is reported and
//                  left out)
// Every file is written beside its final name and renamed into place, so a
// failed run leaves no half-written file.
#pragma once

#include <functional>
#include <ostream>
#include <string>

class TVxPostalSort;

void WriteSortTableFile(TVxPostalSort& engine, int result, std::ostream& out);
void WriteBundlesFile(TVxPostalSort& engine, std::ostream& out);
void WriteContainersFile(TVxPostalSort& engine, std::ostream& out);
void WriteLabelsFile(TVxPostalSort& engine, std::ostream& out);
// The lines a line iterator of the engine gives before "[Done]".
void WriteAddressLabelsFile(TVxPostalSort& engine, std::ostream& out);
void WriteStatsFile(TVxPostalSort& engine, std::ostream& out);
void WriteQualificationFile(TVxPostalSort& engine, std::ostream& out);
// The lines of a document iterator that are no marker lines ("[...]").
void WriteDocumentFile(const std::function<const char*()>& next, std::ostream& out);
// Write traytags.xml and placards.xml (WriteTagFiles), and mailroom.txt
// before them, into `folder`; an output that raises is reported on stderr
// and leaves no file. False with `error` set when a file cannot be written.
bool WriteTagFiles(TVxPostalSort& engine, const std::string& folder, std::string& error);
bool WriteReportAndTagFiles(TVxPostalSort& engine, const std::string& folder, std::string& error);
// Every piece's sort key, blank-filled to its 70 characters, one a line, in address-list order.
void WriteSortKeysFile(TVxPostalSort& engine, std::ostream& out);
// Writes `path` through a file beside it renamed into place; false with `error` set when it cannot.
bool WriteOutputFile(const std::string& path, const std::function<void(std::ostream&)>& body, std::string& error);
// Writes every file into `folder` (created when missing); false with `error` set when one cannot be written.
bool WritePresortRunOutputs(TVxPostalSort& engine, int result, const std::string& folder, std::string& error);
