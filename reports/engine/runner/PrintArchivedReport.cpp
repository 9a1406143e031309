// Printing archived reports (see PrintArchivedReport.h).
#include "reports/engine/runner/PrintArchivedReport.h"

#include "foundation/system/VxOsUtil.h"
#include "foundation/text/VxDateTime.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/ui/MessageBox.h"
#include "reports/engine/catalog/ReportCatalog.h"
#include "reports/engine/definitions/StoredReportDefinitions.h"
#include "reports/engine/output/PrintJobXml.h"
#include "reports/engine/program/ReportProgram.h"
#include "reports/engine/run/ReportGathering.h"
#include "reports/engine/run/TextReportRun.h"
#include "reports/engine/runner/FormPrintJob.h"
#include "reports/engine/runner/ReportArchiveRows.h"
#include "reports/engine/runner/ReportEntryPoints.h"
#include "reports/engine/runner/ReportPrinting.h"
#include "reports/engine/runner/RunSelectedReports.h"
#include "reports/engine/state/RunSettings.h"
#include "reports/engine/values/ReportText.h"
#include "session/list/TPdmList.h"

#include <sstream>

namespace {

const char* const kRenewalFileInvalid =
    "The file specified under \"Send Renewals to File\" on the Renewals tab in your printer configuration is not "
    "valid. Your print report request has been cancelled.";

struct TArchiveRow {
    std::string RowID, DisplayName, DisplayID, Data;
};

bool ReadArchiveRow(std::int32_t archiveID, TArchiveRow& row)
{
    if (!dmList || !dmList->IsListOpen())
        throw EVxException("No List Open");
    TVxFBQuery q(dmList->dbcList, dmList->ibtList);
    q.SetSQL("select ALPHA_REPORT_ID, DISPLAY_REPORT_NAME, DISPLAY_ALPHA_REPORT_ID, REPORT_DATA "
             "from TBL_POSTAL_REP_ARCHIVE where POSTAL_REP_ARCHIVE_ID = :ARCHIVE_ID");
    q.ParamByName("ARCHIVE_ID").SetAsInteger(archiveID);
    q.ExecQuery();
    if (q.Eof())
        return false;
    row.RowID = q.FieldByName("ALPHA_REPORT_ID").AsString();
    row.DisplayName = q.FieldByName("DISPLAY_REPORT_NAME").AsString();
    row.DisplayID = q.FieldByName("DISPLAY_ALPHA_REPORT_ID").AsString();
    row.Data = q.FieldByName("REPORT_DATA").IsNull() ? std::string() : q.FieldByName("REPORT_DATA").AsString();
    q.Close();
    return true;
}


bool OneOf(const std::string& id, std::initializer_list<const char*> ids)
{
    for (const char* one : ids)
        if (id == one)
            return true;
    return false;
}

bool StartsWith(const std::string& line, const char* head) { return line.rfind(head, 0) == 0; }

std::string SiteText() { return std::to_string(ReadListNumber([] { return ConfigTree->User.SiteID.GetAsInt32(); })); }

// The head of a job: the printjob tag, then the report settings.
TVxLines JobHead(TReportExecute& exec)
{
    exec.SiteText = SiteText();
    TVxLines head {OpeningElementLine("printjob")};
    WriteReportSettingsXml(head);
    return head;
}

// Plain archived text as the lines of a report element.
void TextIntoReportElement(TReportExecute& exec, TVxLines& lines, const std::string& id)
{
    const bool dashLines = ReadListFlag([] { return ConfigTree->List.Print.PrintDashLine.GetAsBoolean(); });
    exec.PrintJobLines = JobHead(exec);
    for (std::string line : lines) {
        if (ApplyOrientationMarker(exec, line))
            continue;
        if ((id == "07" || id == "08") && !dashLines && line.find("---------------") != std::string::npos)
            line = " ";
        exec.PrintJobLines.push_back("<line>" + CDataSection(line) + "</line>");
    }
    exec.PrintJobLines.push_back("</report>");
    exec.PrintJobLines.push_back("</printjob>");
    lines = std::move(exec.PrintJobLines);
    exec.PrintJobLines.clear();
}

void SackTrayLabels(TReportExecute& exec, TVxLines& lines)
{
    TVxLines job = JobHead(exec);
    exec.InsideSackTrayLabel = false;
    for (const std::string& line : lines)
        WriteSackTrayLabelXml(job, line);
    job.push_back("</labels>");
    job.push_back("</printjob>");
    lines = std::move(job);
}

// Stored print jobs name their style sheets by file name: the sheets lie in
// the program folder's reports/, whatever folder the program was started
// in. The jobs carry the list's own ID.
void RewriteStoredJob(const TReportExecute& exec, TVxLines& lines)
{
    const std::string sheets = GetProgramDir() + "/reports/";
    for (std::string& line : lines) {
        const std::size_t href = line.find("href=\"");
        if (href != std::string::npos) {
            const std::size_t at = href + 6;
            line = line.substr(0, at) + sheets + line.substr(at, 500);
        }
        const std::size_t list = line.find("list id=\"");
        if (line.find("list id") != std::string::npos && list != std::string::npos) {
            const std::size_t at = list + 9;
            line = line.substr(0, at) + std::to_string(exec.ListID) + line.substr(std::min(line.size(), at + 4), 500);
        }
    }
}

void PrintOn(TReportEngineKind engine, bool xslFo, const TArchiveRow& row, TVxLines& lines, TvxPrintChoices& choices)
{
    IReportPrinting* printing = ReportPrinting();
    if (!printing)
        throw EVxException("Printing is not available: the archived report was not printed");
    std::string jobFile;
    if (choices.PrintToFile) {
        SaveLinesToFile(lines, choices.PrintFileName);
        jobFile = choices.PrintFileName;
    }
    std::string returnValues;
    if (printing->PrintJob(engine, xslFo, row.DisplayName, lines, jobFile, returnValues))
        choices.ReturnValues = returnValues;
}

void RenewalFile(TReportExecute& exec, const TArchiveRow& row, const TVxLines& lines)
{
    IReportPrinting* printing = ReportPrinting();
    std::string file = printing ? printing->PrintFile(TReportEngineKind::Renewal) : std::string();
    if (!file.empty() && row.DisplayID == "2L") {
        const std::string suffix = row.DisplayName.size() >= 3 ? row.DisplayName.substr(row.DisplayName.size() - 3)
                                                               : row.DisplayName;
        file = RenewalFileOfSet(file, suffix);
    }
    if (file.empty() || !CanWriteFile(file)) {
        if (!exec.ArchiveMode)
            vxui::MessageDlg(kRenewalFileInvalid, vxui::MsgDlgType::mtError, vxui::mbOK);
        return;
    }
    SaveLinesToFile(lines, file);
}

void PrintRenewal(TReportExecute& exec, const TArchiveRow& row, TVxLines& lines, bool xslFo, TvxPrintChoices& choices)
{
    if (row.RowID == "2C") {
        RenewalFile(exec, row, lines);
        return;
    }
    if (row.RowID == "2J")
        return;
    IReportPrinting* printing = ReportPrinting();
    if (printing && !printing->PrintFile(TReportEngineKind::Renewal).empty() &&
        printing->PrinterDriver(TReportEngineKind::Renewal) == "CSV") {
        vxui::MessageDlg("Archived " + row.DisplayName + " cannot be printed to CSV.", vxui::MsgDlgType::mtWarning,
                         vxui::mbCancel);
        return;
    }
    PrintOn(TReportEngineKind::Renewal, xslFo, row, lines, choices);
}

void PrintPages(TReportExecute& exec, ReportCtrlFlds& entry, const TArchiveRow& row, TVxLines& lines,
                TvxPrintChoices& choices)
{
    const std::string engine = Upper(entry.OutPutReportEngine);
    const bool plainText = lines.empty() || !StartsWith(lines.front(), "<");
    if (plainText && engine == "PAGE" && entry.OutputReportType == ortNone)
        TextIntoReportElement(exec, lines, entry.AlphaReportID);
    const bool sackTray = entry.OutputReportType == ortSackLabel || entry.OutputReportType == ortTrayLabel;
    if (sackTray)
        SackTrayLabels(exec, lines);
    if (engine != "FORMSTAMPER" && !sackTray)
        RewriteStoredJob(exec, lines);
    if (engine == "FORMSTAMPER")
        WriteFormPrintJobXml(exec, lines, true);
    PrintOn(TReportEngineKind::Report, entry.XslFoReport, row, lines, choices);
}

// Loads and prepares the report; for 1D and 1E asks and gathers. False
// when the questions were cancelled.
bool PrepareReport(TReportExecute& exec, ReportCtrlFlds& entry, const TArchiveRow& row, TvxPrintChoices& choices)
{
    exec.ReportTitleLine = entry.Name;
    exec.ListFileName = dmList->GetListFileName();
    LoadReportDefinition(exec, "SYSTEM", false, false, entry.AlphaReportID);
    LoadReportDefinition(exec, "LIST", false, false, entry.AlphaReportID);
    PrepareReportProgram(exec, false);
    SetIntelligentMailOptions(exec, row.DisplayID);
    CurrentReport = &entry;
    if (row.DisplayID != "1D" && row.DisplayID != "1E")
        return true;
    TReportQuestions questions;
    questions.Title = choices.ReportTitle;
    questions.AlphaReportID = entry.AlphaReportID;
    if (!AskReportQuestions(exec, questions, choices))
        return false;
    exec.Quiet = false;
    GatherReportRecords(exec, false);
    CurrentReport = &entry;
    return true;
}

void RewriteForEntry(const ReportCtrlFlds& entry, ReportCtrlFlds& mutableEntry, TVxLines& lines)
{
    const std::string& id = entry.AlphaReportID;
    if ((id == "35" || id == "36") && !lines.empty() && lines.front() == "FO") {
        mutableEntry.XslFoReport = true;
        lines.erase(lines.begin());
    }
    if (OneOf(id, {"28", "2O", "2N"})) {
        if (!lines.empty() && StartsWith(lines.front(), "<?xml")) {
            mutableEntry.XslFoReport = true;
            mutableEntry.OutputReportType = ortNone;
        }
        WriteAreaText(MemoryFieldAddress(63, 18, 1), "FO", 255);
    }
    if (OneOf(id, {"28", "2O", "2N", "37", "39"}))
        EscapeMailerArea(lines);
}

}  // namespace

void EscapeMailerArea(TVxLines& lines)
{
    for (std::string& line : lines) {
        if (line.find("<mailer-area-4>") == std::string::npos)
            continue;
        const std::size_t close = line.find("</mailer-area-4>");
        // Positions count from 1: the closing tag at 18 or later.
        if (close == std::string::npos || close + 1 < 18)
            continue;
        // The title keeps its letters: the print library reads the tag
        // document as the program's Windows-1252.
        line = line.substr(0, 16) + EscapeXmlTextWithLetters(line.substr(16, close - 16)) + line.substr(close, 25);
    }
}

void NarrowToLabels(TVxLines& lines, int scope, std::int32_t id)
{
    const std::string idText = "ID=\"" + std::to_string(id) + "\"";
    const auto elementStart = [](const std::string& line) {
        return StartsWith(line, "<addresslabel") || StartsWith(line, "<textlabel") || StartsWith(line, "<postallabel") ||
               StartsWith(line, "<marker ");
    };
    const auto nextStart = [](const std::string& line) {
        return StartsWith(line, "<addresslabel") || StartsWith(line, "<postallabel") || StartsWith(line, "<textlabel") ||
               StartsWith(line, "</labels") || StartsWith(line, "</report") || StartsWith(line, "<marker");
    };
    TVxLines kept;
    std::size_t i = 0;
    while (i < lines.size()) {
        const std::string& line = lines[i];
        if (!elementStart(line)) {
            kept.push_back(line);
            ++i;
            continue;
        }
        if (line.find(idText) != std::string::npos) {
            if (scope == 4) {
                kept.insert(kept.end(), lines.begin() + static_cast<std::ptrdiff_t>(i), lines.end());
                break;
            }
            kept.push_back(line);
            ++i;
            continue;
        }
        ++i;
        while (i < lines.size() && !nextStart(lines[i]))
            ++i;
    }
    lines = std::move(kept);
}

bool HoldsNothingToPrint(const TVxLines& lines)
{
    if (lines.empty())
        return true;
    if (!StartsWith(lines.front(), "<?xml"))
        return false;
    std::size_t i = 0;
    while (i < lines.size() && lines[i].find("xsi:noNamespaceSchemaLocation") == std::string::npos)
        ++i;
    if (i == lines.size())
        return false;
    for (++i; i < lines.size(); ++i) {
        const std::string line = TrimBlanks(lines[i]);
        if (!line.empty() && !StartsWith(line, "</") && !StartsWith(line, "<report "))
            return false;
    }
    return true;
}

bool PrintArchivedReport(TReportExecute& exec, TvxPrintChoices& choices)
{
    if (!CurrentReport)
        throw EVxException("No report is chosen");
    ReportCtrlFlds& entry = *CurrentReport;
    ReadCsvLabelOptions(exec, true);
    TArchiveRow row;
    if (!ReadArchiveRow(choices.ArchiveID, row)) {
        if (!exec.Quiet)
            vxui::MessageDlg("Unable to locate the requested archived report", vxui::MsgDlgType::mtError,
                             vxui::mbCancel);
        return false;
    }
    if (!PrepareReport(exec, entry, row, choices))
        return false;
    TVxLines lines = LinesOfText(row.Data);
    if (HoldsNothingToPrint(lines)) {
        // A blank sheet is no print: the caller says the report was not printed.
        if (!exec.Quiet)
            vxui::MessageDlg("The archived " + TrimBlanks(row.DisplayName) + " report has nothing to print.",
                             vxui::MsgDlgType::mtInformation, vxui::mbOK);
        return false;
    }
    entry.SavedXslFoReport = entry.XslFoReport;
    entry.SavedOutputReportType = entry.OutputReportType;
    struct Restore {
        ReportCtrlFlds& Entry;
        ~Restore()
        {
            Entry.XslFoReport = Entry.SavedXslFoReport;
            Entry.OutputReportType = Entry.SavedOutputReportType;
        }
    } restore {entry};
    RewriteForEntry(entry, entry, lines);
    if (choices.PrintScope == 3 || choices.PrintScope == 4)
        NarrowToLabels(lines, choices.PrintScope, choices.PrintScope == 3 ? choices.SubscriberID : choices.RestartAt);
    const std::string engine = Upper(entry.OutPutReportEngine);
    if (engine == "LABEL") {
        SetLabelOutputCode(exec);
        struct RestoreDriver {
            TReportExecute& Exec;
            ~RestoreDriver() { RestoreLabelDriverName(Exec); }
        } restoreDriver {exec};
        PrintOn(TReportEngineKind::Label, entry.XslFoReport, row, lines, choices);
    } else if (engine == "RENEWAL") {
        PrintRenewal(exec, row, lines, entry.XslFoReport, choices);
    } else if (engine == "PAGE" || engine == "FORMSTAMPER" || engine == "XSLT") {
        PrintPages(exec, entry, row, lines, choices);
    }
    return true;
}
