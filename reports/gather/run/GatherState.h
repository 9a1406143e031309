// The state of a gathering run: the run record TReportSort that the report
// runner, close of issue and the printing dialogs share with the gatherers,
// and the run's own globals (the SQL pieces, the record source, the sort
// row counter, the carrier-kind flags, the cancel request). One of each per
// process; main thread only.
#pragma once

#include "base/VxCalendar.h"
#include "foundation/text/VxStrUtil.h"
#include "reports/engine/symbols/ReportSymbols.h"
#include "foundation/text/VxDateTime.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class IVxStatusProgress;
class TPdmList;
class TVxFBQuery;
struct TReportExecute;

// Result bytes of a gathering run.
constexpr std::uint8_t kGatherContinue = 0;
constexpr std::uint8_t kGatherCancelled = 26;
constexpr std::uint8_t kGatherNothing = 27;

struct TReportSort {
    std::unique_ptr<TVxLines> JobIdLines;
    bool JobIdFound = false;
    int ArchiveId = -1;
    bool Silent = false;
    bool NoMessages = false;
    bool PrintFromArchive = false;
    bool ScheduledNotices = false;
    bool ScheduledNoticeRun = false;
    bool NewspaperSort = false;
    bool NoticeRenewals = false, NoticeNewSubscribers = false, NoticeComps = false, NoticeSamples = false,
         NoticeRequesters = false;
    TDateTime CloseDate = 0;
    bool StatementPrinted = false;
    bool NewspaperInserts = false;
};

// The process-wide run record.
extern TReportSort ReportSort;

// The seven sort codes of a report, packed side by side.
using TSortCodes = std::array<TSymbolCode, 7>;

// A bound value of the selection SQL, with the text the comparisons of
// constants work on.
struct TSelectValue;

struct TGatherRun {
    TReportSort* State = &ReportSort;
    TReportExecute* Engine = nullptr;
    bool CancelRequested = false;
    // The run asks nothing: the statement prompts take the list's defaults.
    bool Unattended = false;
    std::uint8_t RecordSource = 0;
    // The SQL pieces every select text is assembled from.
    std::string SelectHead = "Select * ";
    std::string FromText;
    std::string OrderText;
    // Numbers the TBL_SORT rows of a run.
    int SortRowCounter = 0;
    // Which carrier table the carrier gatherer keyed last.
    bool RackKind = false, DealerKind = false, ContractorKind = false, RouteKind = false;
    // Cut-off dates of the renewal selection (report 0B), set by close of
    // issue: the initial start, and the renewals of pay types 1, 3, 4, 5.
    TDateTime InitialStartCutoff = 0;
    std::array<TDateTime, 4> RenewalCutoffs {};
    // The progress dialog of the run, present while a run lasts.
    IVxStatusProgress* Progress = nullptr;
    // A key longer than REPORT_SORT's 200 characters was cut in this run
    // (logged once).
    bool LongKeyLogged = false;
};

extern TGatherRun GatherRun;

// Debug and trace files of the gatherers go here (the program's temporary
// folder with a trailing separator).
extern std::string ReportDebugFolder;
// The gatherers write their debug files ("debug" on the command line).
extern bool DebugReports;
// The program's start-up: the debug folder, and the report switches of its
// command line (DebugReports, and PrintingEnabled of the report runs).
void InitReportGathering(bool debugReports, bool printingEnabled);
void ShutDownReportGathering();
// The debug folder made from a temporary folder path (the "\\VEXTO" rule).
std::string DebugFolderOf(const std::string& tempDir);
// Writes the lines into the debug folder when DebugReports is set.
void WriteGatherDebugFile(const std::string& name, const TVxLines& lines);

// Makes the progress dialog of a run; unset: NewStatusProgress().
extern std::function<std::unique_ptr<IVxStatusProgress>()> MakeGatherProgress;

// The gatherers' log line (info level); unset: nothing is logged.
extern std::function<void(const std::string&)> GatherLog;
void LogGather(const std::string& line);

// The open list's data module; raises when there is none.
TPdmList& GatherList();
// The run's report date: the date the run was started with (the close's
// date for a close's reports, so a report printed on a later day still
// reads that close's rows); a run started without a date is today's.
TDateTime RunCloseDate();
// Whether the run was started with a date (else RunCloseDate is today).
bool RunHasCloseDate();
// The current report's AlphaReportID ("" without a current report).
std::string CurrentAlphaReportID();
// Shows an information box unless the run has no messages (or, with
// quietWhenSilent, is silent).
void GatherInformation(const std::string& text, bool quietWhenSilent = false);

// Asked by the gatherers after every record: false when the user confirmed
// the cancel (the result byte is then 26).
bool CheckGatherCancel(std::uint8_t& result);
// The progress dialog's cancel handler.
void RequestGatherCancel();
// Runs the query and tells whether it gives any row; 27 with the message
// when it gives none or fails. The query is closed afterwards.
void OpenAndCheckRecords(std::uint8_t& result, TVxFBQuery& query);
// Progress helpers of the key writers.
void RaiseProgressMax(std::int64_t rows);
void AddGatherProgress(const std::string& text);
// Writes a trace file of the gatherers into the debug folder, whatever the
// debug switch ("bfjidsrt.txt", "freeze.txt").
void WriteGatherTraceFile(const std::string& name, const TVxLines& lines);
