// ReportEntryPoints: the front door of the report engine.
//   RunReport        every catalog report of a calling routine and
//                    subdivision, unasked, archived under the close date;
//   PrepareReportRun the list's copy of the chosen report loaded and its
//                    questions asked (then RunSelectedReports prints it);
//   RunReportOutput  both for one report chosen in the print dialog.
// They also date the run (InitReportDates, ComputeIssueDates) and read the
// bundle size of the last presort from the archive
// (ArchivedBundleMaxPapers). Results: 1, or -1 when the run ended with 26
// (cancelled) or 27 (no records or an error).
#pragma once

#include "base/VxCalendar.h"
#include "reports/engine/state/TvxPrintChoices.h"
#include "reports/engine/values/PackedDate.h"

#include <cstdint>
#include <functional>
#include <string>

int RunReport(TReportExecute& exec, const std::string& callingRoutine, const std::string& subDivision, TDateTime date,
              const std::string& setID, TvxPrintChoices* choices);
int RunReportOutput(TReportExecute& exec, TvxPrintChoices& choices);
void PrepareReportRun(TReportExecute& exec, std::uint8_t& result, TvxPrintChoices& choices);
// What every run starts from, whoever starts it (the entry points, the
// Reports dialog, the tools): the list-wide record areas rebuilt from the
// list (its name, code tables and settings) and the run dated.
void SetUpReportRun(TReportExecute& exec);
void InitReportDates(TReportExecute& exec);
void ComputeIssueDates(TReportExecute& exec, TPackedDate& lastIssue, TPackedDate& issue, const std::string& dateText);
int ArchivedBundleMaxPapers(TReportExecute& exec, bool periodical);

// The questions dialog, which lives above the engine: false when the user
// cancelled; it leaves exec.RunStepMark 'P' to be asked again. Without one
// installed the stored answers stand.
struct TReportQuestions {
    std::string Title, AlphaReportID, BundleText;
    bool PartialPrint = false;
    bool NoAsk = false;
};
using TReportQuestionAsker = std::function<bool(TReportExecute&, const TReportQuestions&, TvxPrintChoices&)>;
void SetReportQuestionAsker(TReportQuestionAsker asker);
bool AskReportQuestions(TReportExecute& exec, const TReportQuestions& questions, TvxPrintChoices& choices);
