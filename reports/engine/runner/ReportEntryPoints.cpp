// The report engine's entry points (see ReportEntryPoints.h).
#include "reports/engine/runner/ReportEntryPoints.h"

#include "foundation/system/VxUserData.h"
#include "foundation/text/VxDateTime.h"
#include "platform/fb/TVxFBQuery.h"
#include "reports/engine/catalog/ReportCatalog.h"
#include "reports/engine/definitions/StoredReportDefinitions.h"
#include "reports/engine/loaders/LoaderColumns.h"
#include "reports/engine/lookups/ReportLookupTables.h"
#include "reports/engine/program/ReportProgram.h"
#include "reports/engine/runner/AutomaticAnswers.h"
#include "reports/engine/runner/RunSelectedReports.h"
#include "reports/engine/state/RunSettings.h"
#include "reports/engine/values/ReportText.h"
#include "reports/engine/values/ReportValueFormat.h"
#include "session/list/TPdmList.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace {

TReportQuestionAsker& Asker()
{
    static TReportQuestionAsker asker;
    return asker;
}

bool Ended(std::uint8_t result) { return result == kRunCancelled || result == kRunNoRecords; }

std::string PaddedTo(std::string text, std::size_t width)
{
    text.resize(width, ' ');
    return text;
}

std::string ReportDateText(TPackedDate date)
{
    std::string text;
    FormatReportFieldValue(fmtDateMDY, &date, WidthDecimals(10, 0), text);
    return text;
}

bool PublicationDay(int weekday)
{
    // The paper's and the shopper's days as the lookup tables leave them,
    // Monday first, Sunday last.
    constexpr int kGeneral = 3, kPaperMonday = 42, kShopperMonday = 71;
    const int day = (weekday + 6) % 7;
    return *KindField(kGeneral, kPaperMonday + day) != 0 || *KindField(kGeneral, kShopperMonday + day) != 0;
}

// The bundle size the last presort used, when the list leaves it open.
void ApplyArchivedBundleSize(TReportExecute& exec, const ReportCtrlFlds& entry)
{
    if (entry.BundleClass == 1 &&
        ReadListNumber([] { return ConfigTree->List.PostalSort.Periodical.Bundle.MaxPapers.GetAsInt32(); }) == 0)
        // S2fc4 of 2nd-flt-ctrl
        WriteInt16(MemoryFieldAddress(28, 3), static_cast<std::int16_t>(ArchivedBundleMaxPapers(exec, true)));
    if (entry.BundleClass == 2 &&
        ReadListNumber([] { return ConfigTree->List.PostalSort.Standard.Bundle.MaxPapers.GetAsInt32(); }) == 0)
        // S3fc4 of 3rd-ltr-ctrl
        WriteInt16(MemoryFieldAddress(30, 3), static_cast<std::int16_t>(ArchivedBundleMaxPapers(exec, false)));
}

std::string IntegerAt(const std::string& line, std::size_t from, std::size_t to)
{
    return line.size() >= from ? TrimBlanks(line.substr(from - 1, to - from + 1)) : std::string();
}

}  // namespace

void SetReportQuestionAsker(TReportQuestionAsker asker) { Asker() = std::move(asker); }

bool AskReportQuestions(TReportExecute& exec, const TReportQuestions& questions, TvxPrintChoices& choices)
{
    return !Asker() || Asker()(exec, questions, choices);
}

void ComputeIssueDates(TReportExecute& exec, TPackedDate& lastIssue, TPackedDate& issue, const std::string& dateText)
{
    const std::string text = dateText.substr(0, 10);
    const TPackedDate date = DateTextToPacked(fmtDateMDY, text);
    const int weekday = PackedDateWeekday(PackedYear(date), PackedMonth(date), PackedDay(date));
    issue = lastIssue = date;
    for (int d = 0; d <= 6; ++d)
        if (PublicationDay((weekday + d) % 7)) {
            AddDaysToPackedDate(issue, d);
            break;
        }
    for (int d = 1; d <= 7; ++d)
        if (PublicationDay(((weekday - d) % 7 + 7) % 7)) {
            AddDaysToPackedDate(lastIssue, -d);
            break;
        }
    const auto dateOf = [](TPackedDate packed) {
        std::string t = ReportDateText(packed);
        return !t.empty() && t[0] == '1' ? TrimBlanks(t) : t;
    };
    exec.IssueDatePacked = issue;
    exec.LastIssueDatePacked = lastIssue;
    exec.IssueDateText = dateOf(issue);
    exec.LastIssueDateText = dateOf(lastIssue);
}

void SetUpReportRun(TReportExecute& exec)
{
    LoadReportLookupTables(exec);
    InitReportDates(exec);
}

void InitReportDates(TReportExecute& exec)
{
    const std::string today = PadDateText(DateToStrUS(WorkingToday()));
    exec.TodayMonth = StrToIntSafe(today.substr(0, 2));
    exec.TodayDay = StrToIntSafe(today.substr(3, 2));
    exec.TodayYear = StrToIntSafe(today.substr(6, 4));
    const std::string lastClose = ReadListText([] { return ConfigTree->List.LastCloseIssueDate.GetAsString(); });
    TDateTime base = exec.ArchiveCloseDate;
    if (base == 0 || DateToStrUS(base) == "01/01/0001")
        base = StrToDateLenient(lastClose);
    if (!(base > 0))
        base = WorkingToday();
    if (!exec.IssueDatesGiven) {
        ComputeIssueDates(exec, exec.LastIssueDatePacked, exec.IssueDatePacked, DateToStrUS(base));
        return;
    }
    exec.LastIssueDatePacked = PackDate(StrToIntSafe(lastClose.substr(0, 4)), StrToIntSafe(IntegerAt(lastClose, 6, 7)),
                                        StrToIntSafe(IntegerAt(lastClose, 9, 10)));
    const std::string& given = exec.GivenIssueDate;
    exec.IssueDatePacked = PackDate(StrToIntSafe(IntegerAt(given, 7, 10)), StrToIntSafe(IntegerAt(given, 1, 2)),
                                    StrToIntSafe(IntegerAt(given, 4, 5)));
    exec.IssueDateText = ReportDateText(exec.IssueDatePacked);
    exec.LastIssueDateText = ReportDateText(exec.LastIssueDatePacked);
}

int ArchivedBundleMaxPapers(TReportExecute& exec, bool periodical)
{
    if (!dmList || !dmList->IsListOpen() || !ReportCatalog)
        return 0;
    const std::string wanted = periodical ? "ZX" : "ZY";
    const ReportCtrlFlds* info = nullptr;
    for (const auto& entry : *ReportCatalog) {
        info = entry.get();
        if (entry->CurrentReportID == wanted)
            break;
    }
    if (!info)
        return 0;
    const std::string type = TrimBlanks(info->CurrentReportAFN);
    TVxFBQuery q(dmList->dbcList, dmList->ibtList);
    // The newest row of the close date; for marketing mail the issue date
    // itself is the close date.
    std::string issueText = exec.IssueDateText;
    for (std::size_t at : {2u, 5u})
        if (issueText.size() > at)
            issueText[at] = '/';
    q.SetSQL("select first 1 REPORT_DATA from TBL_POSTAL_REP_ARCHIVE where REPORT_TYPE = :REPORT_TYPE and "
             "cast(CLOSE_DATE as date) = :CLOSE_DATE order by POSTAL_REP_ARCHIVE_ID desc");
    q.ParamByName("REPORT_TYPE").SetAsString(type);
    q.ParamByName("CLOSE_DATE").SetAsDate(StrToDateLenient(TrimBlanks(issueText)));
    q.ExecQuery();
    if (q.Eof())
        return 0;
    std::istringstream in(q.FieldByName("REPORT_DATA").AsString());
    q.Close();
    std::string line;
    std::getline(in, line);
    if (!std::getline(in, line))
        return 0;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    int count = StrToIntSafe(IntegerAt(line, 29, 33));
    const int pieces = StrToIntSafe(IntegerAt(line, 270, 276));
    if (pieces > 20) {
        const double weight = std::strtod(IntegerAt(line, 35, 40).c_str(), nullptr);
        if (weight > 0)
            count = static_cast<int>(pieces / weight);
    }
    if (periodical && line.size() >= 211 && (line[210] == 'Y' || line[210] == 'y'))
        count = std::min(count, StrToIntSafe(IntegerAt(line, 195, 198)));
    return count;
}

void PrepareReportRun(TReportExecute& exec, std::uint8_t& result, TvxPrintChoices& choices)
{
    if (!CurrentReport)
        throw EVxException("No report is chosen");
    const ReportCtrlFlds& entry = *CurrentReport;
    exec.OutputReportID = choices.OutputReportID.substr(0, 2);
    exec.ReportTitleLine = choices.ReportTitle.substr(0, 30);
    exec.RenewalRun = entry.AlphaReportID == "2K";
    ReportCtrlFlds* current = CurrentReport;
    const bool routine = IsRoutineArchivedReport(exec, entry.AlphaReportID);
    CurrentReport = current;
    if (routine)
        return;
    LoadListCopy(exec, entry.AlphaReportID);
    const TPVxUserData user;
    bool noAsk = choices.NoQuestions || exec.Quiet;
    if (Upper(entry.Format) == "LABELS" && user.IsSupportMode())
        noAsk = user.IsUnattendedOrBurnTest();
    TReportQuestions questions;
    questions.Title = choices.ReportTitle;
    questions.AlphaReportID = entry.AlphaReportID;
    questions.BundleText = choices.BundleNumber > 0 ? std::to_string(choices.BundleNumber) : std::string();
    questions.PartialPrint = choices.PrintScope == 3 || choices.PrintScope == 4 || choices.PrintScope == 5;
    questions.NoAsk = noAsk;
    for (;;) {
        exec.RunStepMark = 'N';
        if (!AskReportQuestions(exec, questions, choices)) {
            result = kRunCancelled;
            return;
        }
        if (exec.RunStepMark != 'P')
            break;
    }
    if (!Ended(result))
        SaveReportDefinition(exec, "NORMAL", entry.AlphaReportID);
}

int RunReportOutput(TReportExecute& exec, TvxPrintChoices& choices)
{
    ReadCsvLabelOptions(exec, true);
    SetPartialPrintOptions(exec, choices);
    exec.OutputRunActive = true;
    struct EndOutputRun {
        TReportExecute& Exec;
        ~EndOutputRun() { Exec.OutputRunActive = false; }
    } end {exec};
    SetUpReportRun(exec);
    exec.ArchiveReportType.clear();
    std::uint8_t result = kRunOK;
    const auto title = [&] {
        exec.ReportTitleLine = PaddedTo(choices.ReportTitle, 30) + " " + choices.OutputReportID;
        exec.CurrentArchiveRowID = choices.ArchiveID;
    };
    title();
    PrepareReportRun(exec, result, choices);
    if (!Ended(result)) {
        title();
        RunSelectedReports(exec, result, false, choices);
    }
    return RunResultValue(result);
}

int RunReport(TReportExecute& exec, const std::string& callingRoutine, const std::string& subDivision, TDateTime date,
              const std::string& setID, TvxPrintChoices* choices)
{
    if (!ReportCatalog)
        LoadReportCatalog(exec);
    exec.ArchiveCloseDate = date;
    exec.SetID = setID.substr(0, 3);
    SetUpReportRun(exec);
    exec.RenewalRun = CurrentReport && CurrentReport->AlphaReportID == "2L";
    struct TSetRun {
        TReportExecute& exec;
        ~TSetRun() { exec.SetRun = false; }
    } setRun {exec};
    exec.SetRun = true;
    std::uint8_t result = kRunOK;
    std::unique_ptr<TvxPrintChoices> own;
    for (std::size_t index = 0; index < ReportCatalog->size() && !Ended(result); ++index) {
        ReportCtrlFlds& entry = *(*ReportCatalog)[index];
        CurrentReport = &entry;
        if (entry.CallingRoutine.substr(0, callingRoutine.size()) != callingRoutine ||
            entry.CRSubDivision.substr(0, 1) != subDivision)
            continue;
        exec.ArchiveReportType = TrimBlanks(entry.ArchiveFileName);
        exec.ArchiveCloseDate = date;
        result = FillAutomaticAnswers(exec, entry.AlphaReportID);
        CurrentReport = &entry;
        if (result == kRunOK) {
            ApplyArchivedBundleSize(exec, entry);
            exec.ReportTitleLine = PaddedTo(entry.Name.substr(0, 30), 30) + " " + entry.AlphaReportID;
            exec.CurrentArchiveRowID = -1;
            if (!choices) {
                if (!own) {
                    own = std::make_unique<TvxPrintChoices>();
                    ResetPrintChoices(*own);
                    own->PrintScope = 1;
                    own->ReportTitle = exec.ReportTitleLine;
                    own->OutputReportID = subDivision;
                }
                choices = own.get();
            }
            choices->ArchiveID = -1;
            RunSelectedReports(exec, result, true, *choices);
        }
        if ((entry.AlphaReportID == "0N" || entry.AlphaReportID == "16") && result == kRunNoRecords)
            result = kRunOK;
    }
    return RunResultValue(result);
}
