// The sort results into the list's report archive: after a class's sort
// succeeded, the sort thread reads each output of the engine line by line
// and stores it as one TBL_POSTAL_REP_ARCHIVE row of the close date (the
// statistics report, the qualification report, the address labels, the
// sack tags, the pallet placards and the "Postage Info" statistics lines).
// A row of the same close date and output is replaced, so a date closed
// again never doubles its rows. The "Postage Info" lines also give back
// the class's next serial numbers and its Full-Service flags. Each row
// stored ends with a checkpoint of the list's pages (ListPageCheckpoint.h).
//
// Each output is one row of a reader table calling an engine iterator; an
// output whose iterator this build lacks fails as an output the engine did
// not give (-1).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TPostalSortThread;
class TVxFBDatabase;
class TVxFBTransaction;
class TVxPostalSort;
enum class TSortOutput;

namespace closeissue {

// The two-character report identifier of an output ("07", "2O", "ZX", ...).
std::string ArchiveReportID(bool periodical, TSortOutput output, bool tagStyle);

// The archive name (REPORT_TYPE) of a report identifier from the report
// catalog; unset, or empty for an identifier it does not know.
extern std::function<std::string(const std::string& reportID)> ArchiveReportType;

// The archive row name of an identifier: empty after "Z0", else the
// report's REPORT_NAME of TBL_REPORT padded or cut to 30 and one blank;
// a report missing from the table gives an empty name.
std::string ArchiveReportName(TVxFBDatabase& db, TVxFBTransaction& tr, const std::string& reportID);

// The empty report element that follows the root tag of tag and placard documents.
std::string ArchiveReportElement(const std::string& date, const std::string& listFile, const std::string& reportName,
                                 int siteID);

// What the "Postage Info" sorting-flags records (first character "0") say.
struct TPostageInfoState {
    bool seen = false;
    std::int64_t palletSerial = 0;
    std::int64_t traySerial = 0;
    std::int64_t pieceSerial = 0;
    bool fullService = false;
    bool periodicalPending = false;
};
// Reads one statistics line into the state; raises EConvertError when a
// serial number is not a whole number.
void ReadPostageInfoLine(const std::string& line, TPostageInfoState& state);

// The lines an output keeps: no line beginning with "[" but the
// orientation lines of the Periodicals qualification report.
bool KeepArchiveLine(const std::string& line, bool periodical, TSortOutput output);

// The lines of one output read from `next` until "[Done]": `count` the
// lines fetched (the "[Done]" included), -1 when a fetch raised or none was
// kept. An empty line is kept as one blank. `progress` gets every
// hundredth count; `afterLine` may add a line after each kept one.
struct TArchiveLines {
    std::vector<std::string> kept;
    int count = 0;
};
TArchiveLines ReadArchiveLines(const std::function<std::string()>& next, const std::function<bool(const std::string&)>& keep,
                               const std::function<void(int)>& progress,
                               const std::function<void(const std::string&, std::vector<std::string>&)>& afterLine);

// Stores one output of the thread's finished sort; the fetched line count
// or -1. Runs on the sort thread with the connection handed to it.
int ArchiveSortOutput(TPostalSortThread& thread, TVxPostalSort& engine, TSortOutput output);

void RegisterSortArchive();

}  // namespace closeissue
