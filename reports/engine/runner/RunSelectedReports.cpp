// Running the current report (see RunSelectedReports.h).
#include "reports/engine/runner/RunSelectedReports.h"

#include "foundation/system/VxUserData.h"
#include "foundation/text/VxDateTime.h"
#include "reports/engine/catalog/ReportCatalog.h"
#include "reports/engine/definitions/StoredReportDefinitions.h"
#include "reports/engine/output/PrintJobXml.h"
#include "reports/engine/program/ReportCommands.h"
#include "reports/engine/program/ReportProgram.h"
#include "reports/engine/run/ReportGathering.h"
#include "reports/engine/run/TextReportRun.h"
#include "reports/engine/run/TextReportStart.h"
#include "reports/engine/runner/FormPrintJob.h"
#include "reports/engine/runner/ReportArchiveRows.h"
#include "reports/engine/runner/ReportPrinting.h"
#include "reports/engine/runner/StatementTotals.h"
#include "reports/engine/state/RunSettings.h"
#include "reports/engine/values/ReportFields.h"
#include "reports/engine/values/ReportText.h"
#include "session/list/TPdmList.h"
#include "foundation/system/TvxLogger.h"
#include "session/seams/VxStatusProgress.h"
#include "session/seams/VxWindowSeams.h"

#include <algorithm>
#include <cstring>

bool PrintingEnabled = true;

namespace {

using namespace ReportImageOffsets;

TInsertAssigner& Assigner()
{
    static TInsertAssigner assigner;
    return assigner;
}

// The field type an answer's memory field takes for the question's type.
void SetAnswerFieldTypes(int count)
{
    static const int kFieldTypes[] = {-1, 4, 6, 9, 7, 8, 3, 23};
    auto memory = MemoryDictionary();
    for (int n = 1; n <= count; ++n) {
        const int answerType = ReportImage[AnswerType(n)];
        if (answerType < 1 || answerType > 7)
            continue;
        memory[static_cast<std::size_t>(kAnswerEntry(n))].Type = static_cast<std::uint8_t>(kFieldTypes[answerType]);
    }
}

bool PaperSide(const std::string& id)
{
    if (id == "13" || id == "1M")
        return ReportImage[AnswerSlot(3)] != 0;
    return CurrentReport->ProductClass == 1;
}

// The question 1 and 7 dates of the dealer bills change places.
void SwapDealerBillDates()
{
    std::uint8_t first[8];
    std::memcpy(first, ReportImage.data() + AnswerSlot(1), 8);
    std::memcpy(ReportImage.data() + AnswerSlot(1), ReportImage.data() + AnswerSlot(7), 8);
    std::memcpy(ReportImage.data() + AnswerSlot(7), first, 8);
}

void SetUpRun(TReportExecute& exec, bool archiveMode, const TvxPrintChoices& choices)
{
    ReportCtrlFlds& entry = *CurrentReport;
    const std::string id = entry.AlphaReportID;
    ReadCsvLabelOptions(exec, false);
    SetPartialPrintOptions(exec, choices);
    exec.PartialRun = false;
    exec.ListID = ReadListNumber([] { return ConfigTree->List.ID.GetAsInt32(); });
    SetAnswerFieldTypes(kQuestions);
    exec.ReportTitleLine = entry.Name;
    exec.PaperFlag = PaperSide(id);
    AssignInsertsForRun(exec.PaperFlag, 0);
    // The routine test makes the first entry of the ID current: the run
    // stays on the entry it was given.
    exec.RoutineReport = IsRoutineArchivedReport(exec, id) && !archiveMode;
    CurrentReport = &entry;
    exec.ArchiveMode = archiveMode;
    exec.StringLiteralCount = 0;
    exec.SiteText = std::to_string(ReadListNumber([] { return ConfigTree->User.SiteID.GetAsInt32(); }));
    exec.ListFileName = dmList && dmList->IsListOpen() ? dmList->GetListFileName() : std::string();
    exec.PrintJobLines = {OpeningElementLine("printjob")};
    ReportImage.fill(0);
    LoadReportDefinition(exec, "SYSTEM", false, false, id);
    LoadReportDefinition(exec, "LIST", false, false, id);
    SetIntelligentMailOptions(exec, choices.ReportID);
    CurrentReport = &entry;
    PrepareReportProgram(exec, id == "01");
    if (id == "0J" && ReadListFlag([] { return ConfigTree->List.Reports.DealerBills.ShowExtraDate.GetAsBoolean(); }))
        SwapDealerBillDates();
    SetAnswerFieldTypes(15);
}

// XSL-FO reports print the texts of their line elements; in archive mode
// the postal fields are escaped for the label writers of the reprint.
void KeepFoLineTexts(TReportExecute& exec)
{
    static const char* const kTags[] = {"CRIS", "ZIP", "CITYSTATE", "POE", "INSERT"};
    TVxLines texts;
    for (const std::string& line : exec.PrintJobLines) {
        if (line.rfind("<line", 0) != 0)
            continue;
        std::string text = line.size() > 25 ? TrimBlanks(line.substr(15, line.size() - 25)) : std::string();
        if (exec.ArchiveMode) {
            for (const char* tag : kTags) {
                const std::string open = "<" + std::string(tag) + ">";
                if (Upper(text).rfind(open, 0) != 0)
                    continue;
                const std::size_t close = Upper(text).find("</" + std::string(tag) + ">", open.size());
                if (close == std::string::npos)
                    break;
                text = text.substr(0, open.size()) +
                       EscapeXmlAttribute(EscapeXmlText(text.substr(open.size(), close - open.size()))) +
                       text.substr(close, 255);
                break;
            }
        }
        texts.push_back(text);
    }
    exec.PrintJobLines = std::move(texts);
}

void PrintRun(TReportExecute& exec, TvxPrintChoices& choices, IVxStatusProgress& progress)
{
    ReportCtrlFlds& entry = *CurrentReport;
    progress.SetTask("Printing Report - " + exec.ReportTitleLine.substr(0, 30));
    TReportEngineKind engine;
    if (!ReportEngineOf(Upper(entry.OutPutReportEngine), engine))
        return;
    IReportPrinting* printing = ReportPrinting();
    if (!printing)
        throw EVxException("Printing is not available: the report " + entry.AlphaReportID + " was not printed");
    // A form report whose run gave no form would print an empty job: a failure, not a print.
    if (entry.OutputReportType == ortForm &&
        std::none_of(exec.PrintJobLines.begin(), exec.PrintJobLines.end(),
                     [](const std::string& line) { return line.rfind("<form ", 0) == 0; }))
        throw EVxException("The report " + entry.AlphaReportID + " gave no form to print");
    const bool label = engine == TReportEngineKind::Label;
    if (label)
        SetLabelOutputCode(exec);
    struct Restore {
        TReportExecute& Exec;
        bool Label;
        ~Restore()
        {
            if (Label)
                RestoreLabelDriverName(Exec);
        }
    } restore {exec, label};
    std::string jobFile;
    if (choices.PrintToFile) {
        SaveLinesToFile(exec.PrintJobLines, choices.PrintFileName);
        jobFile = choices.PrintFileName;
    }
    std::string returnValues;
    if (!printing->PrintJob(engine, entry.XslFoReport, exec.ReportTitleLine, exec.PrintJobLines, jobFile,
                            returnValues))
        return;
    choices.ReturnValues = returnValues;
    if (engine == TReportEngineKind::Report)
        StoreStatementTotals(exec, choices);
}

}  // namespace

void ReadCsvLabelOptions(TReportExecute& exec, bool replaceBreak)
{
    const std::string driver = ReadListText([] { return ConfigTree->User.LabelPrinterTextDriver.GetAsString(); });
    exec.CsvTextLabelDriver = driver == "CSV" || driver == "CSV with Header Row";
    // The tree is read inside the readers: a run without one reads false.
    exec.AlwaysIncludeLineOfTravel =
        ReadListFlag([] { return ConfigTree->List.MailingLabels.CSV.AlwaysIncludeLineOfTravel.GetAsBoolean(); });
    exec.IncludeDataInRequestedColumn =
        ReadListFlag([] { return ConfigTree->List.MailingLabels.CSV.IncludeDataInRequestedColumn.GetAsBoolean(); });
    if (replaceBreak)
        exec.ReplaceBreakWithBundleNumber =
            ReadListFlag([] { return ConfigTree->List.MailingLabels.CSV.ReplaceBreakWithBundleNumber.GetAsBoolean(); });
}

void SetPartialPrintOptions(TReportExecute& exec, const TvxPrintChoices& choices)
{
    exec.RestartRun = choices.PrintScope == 4;
    exec.RestartAt = choices.RestartAt;
    exec.OneLabelRun = choices.PrintScope == 3;
    exec.SubscriberID = choices.SubscriberID;
}

void SetInsertAssigner(TInsertAssigner assigner) { Assigner() = std::move(assigner); }

void AssignInsertsForRun(bool paper, int route)
{
    if (Assigner())
        Assigner()(paper, route, ReportWorkFolder());
}

void RunSelectedReports(TReportExecute& exec, std::uint8_t& result, bool archiveMode, TvxPrintChoices& choices)
{
    if (!CurrentReport)
        throw EVxException("No report is chosen");
    ReportCtrlFlds& entry = *CurrentReport;
    struct EndArchiveMode {
        TReportExecute& Exec;
        ~EndArchiveMode() { Exec.ArchiveMode = false; }
    } endArchiveMode {exec};
    SetUpRun(exec, archiveMode, choices);
    result = GatherReportRecords(exec, exec.Quiet);
    CurrentReport = &entry;
    if (result == kRunCancelled || result == kRunNoRecords) {
        CloseGatheredQueries();
        exec.PrintJobLines.clear();
        return;
    }
    exec.PartialRun = (exec.RestartRun || exec.OneLabelRun) && !exec.RenewalRun;
    std::unique_ptr<IVxStatusProgress> progress = NewStatusProgress();
    progress->SetSecondLabelVisible(true);
    if (!archiveMode)
        progress->SetOnCancel(RequestReportCancel);
    progress->Show();
    struct HideProgress {
        IVxStatusProgress& Progress;
        TReportExecute& Exec;
        ~HideProgress()
        {
            Progress.SetOnCancel(nullptr);
            Progress.Hide();
            Exec.PrintJobLines.clear();
        }
    } hide {*progress, exec};
    progress->SetTask("Preparing Report - " + exec.ReportTitleLine.substr(0, 30));
    progress->SetMax(25);
    const bool renewalOutput = exec.RenewalRun && exec.RoutineReport;
    if (renewalOutput)
        exec.PrintJobLines.clear();
    exec.CancelRequest = false;
    const bool produced = RunTextReport(result, choices);
    exec.RestartRun = exec.OneLabelRun = exec.PartialRun = false;
    if (!renewalOutput)
        EndTextReportRun(exec);
    if (entry.OutputReportType == ortForm)
        WriteFormPrintJobXml(exec, exec.PrintJobLines, false);
    if (entry.XslFoReport)
        KeepFoLineTexts(exec);
    const std::string jobFile = ReportWorkFolder() + "xmlfile" + entry.AlphaReportID + ".txt";
    SaveLinesToFile(exec.PrintJobLines, jobFile);
    if (!produced || result == kRunCancelled || result == kRunNoRecords || exec.Cancelled)
        return;
    if (archiveMode)
        ArchiveRunOutput(exec, *progress);
    else if (PrintingEnabled)
        PrintRun(exec, choices, *progress);
    else if (TvxLogger* logger = MainWindowLogger())
        logger->Info("Printing is off (donotprint): " + TrimBlanks(exec.ReportTitleLine) +
                     " was not printed; its print job is " + jobFile);
}
