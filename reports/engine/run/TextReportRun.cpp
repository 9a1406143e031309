// The text report run (see TextReportRun.h).
#include "reports/engine/run/TextReportRun.h"

#include "foundation/forms/VxStatusDialog.h"
#include "foundation/text/VxDateTime.h"
#include "platform/fb/TVxFBDataSet.h"
#include "platform/fb/TVxFBQuery.h"
#include "reports/engine/catalog/ReportCatalog.h"
#include "reports/engine/definitions/ReportImage.h"
#include "reports/engine/output/PrintJobXml.h"
#include "reports/engine/program/ReportCommands.h"
#include "reports/engine/program/ReportOperands.h"
#include "reports/engine/program/ReportProgram.h"
#include "reports/engine/records/ReportGet.h"
#include "reports/engine/run/TextReportStart.h"
#include "reports/engine/state/RunSettings.h"
#include "reports/engine/values/PackedDate.h"
#include "reports/engine/values/ReportText.h"
#include "session/list/TPdmList.h"

#include <algorithm>
#include <sstream>

namespace {

using namespace ReportImageOffsets;

constexpr int kPrintTextFile = 5;
const char* const kArchive = "ridsPostalSortFiles";

struct TPlainQuery {
    const char* DataSet;
    const char* Select;
};
// The list datasets of a dataset run, and the plain query each gets back.
const TPlainQuery kRunDataSets[] = {
    {"ridsAddress", "Select * From TBL_ADDRESS"},
    {"ridsMemos", "Select * From TBL_MEMO"},
    {"ridsPayments", "Select * From TBL_PAYMENT"},
    // Open for the whole run: every subscriber's load looks its rate up.
    {"ridsRates", "select * from TBL_RATE"},
    {"ridsContractor", "Select * From TBL_CONTRACTOR"},
    {"ridsContractorStats", "Select * From TBL_CONTRACTOR_STATS"},
    {"ridsRacks", "Select * From TBL_RACK "},
    {"ridsRackStats", "Select * From TBL_RACK_STATS "},
    {"ridsAgents", "Select * From TBL_AGENT "},
    {"ridsAgentStats", "Select * From TBL_AGENT_STATS "},
    {"ridsDelRts", "Select * From TBL_DELIVERY_ROUTE "},
    {"ridsDelRtStats", "Select * From TBL_DELIVERY_ROUTE_STATS "},
    {"ridsIncomeTran", "Select * From TBL_INCOME_TRANSACTION "},
    {"ridsZip5DGName", "Select * From TBL_ZIP_5DIGIT_NAME "},
};

TPdmList& List()
{
    if (!dmList || !dmList->IsListOpen())
        throw EVxException("No list open");
    return *dmList;
}

bool Marked(const TReportExecute& x, int file) { return x.FilesUsed[static_cast<std::size_t>(file - 1)] == 'x'; }
void Mark(TReportExecute& x, int file, bool on = true)
{
    x.FilesUsed[static_cast<std::size_t>(file - 1)] = on ? 'x' : ' ';
}

void AdjustPageLength(const std::string& id)
{
    if ((id == "0I" || id == "0J") && AnswerText(6).empty()) {
        if (CurrentReport)
            CurrentReport->LinesPerPage = 66;
        ReportImage[LinesPerPage] = 66;
        ReportImage[BottomLine] = 65;
    } else if (id == "0C") {
        const int n = StrToIntSafe(AnswerText(12));
        if (CurrentReport)
            CurrentReport->LinesPerPage = ReportImage[LinesPerPage] + n;
        ReportImage[LinesPerPage] = static_cast<std::uint8_t>(ReportImage[LinesPerPage] + n);
        ReportImage[BottomLine] = static_cast<std::uint8_t>(ReportImage[BottomLine] + n);
    }
}

void MarkInputFiles(TReportExecute& x)
{
    switch (GatheredRecordKind) {
    case 1: case 2: case 11: case 12: case 19: Mark(x, 25); break;
    case 6: case 17: case 31: case 32: Mark(x, 4); Mark(x, 7); break;
    case 8: case 9: case 33: case 16: Mark(x, 9); Mark(x, 10); break;
    case 18: Mark(x, 7); break;
    case 20: Mark(x, 7); Mark(x, 18); break;
    case 28: Mark(x, 7); Mark(x, 4); Mark(x, 9); break;
    case 48: Mark(x, 7); Mark(x, 4); break;
    case 15: case 22: case 24: case 25: case 27: case 29: case 30: case 35: case 37: case 38: case 39: case 40:
    case 42: case 43: case 44: Mark(x, kPrintTextFile); break;
    case 36: case 41: Mark(x, kPrintTextFile); Mark(x, 7); break;
    case 50: Mark(x, kPrintTextFile, false); break;
    default: break;
    }
    if (GatheredRecordKind == 15 || GatheredRecordKind == 24)
        ReportInformation("Sort numbers 15 and 24 are not being used. \r\n\r\nThis is in error. \r\n\r\nno report");
    if (GatheredRecordKind == 27)
        ReportInformation("Sort number 27 is not being used. \r\n\r\nThis is in error. \r\n\r\nno report");
    if (Marked(x, 23)) {
        Mark(x, 15);
        Mark(x, 7);
    }
    const TSymbolCode billZip = SymbolCode(7, 53);
    for (int position = 1; position <= 5; ++position)
        if (TokenAt(position) == billZip)
            Mark(x, 4);
}

void LoadPrintText(TReportExecute& x)
{
    if (x.GatheredTextLines) {
        x.PrintTextLines = std::move(*x.GatheredTextLines);
        x.GatheredTextLines.reset();
    } else {
        OpenArchivedReportRows();
        TVxFBDataSet& archive = List().DataSet(kArchive);
        x.PrintTextLines = archive.Eof() && archive.RecordCount() == 0
                               ? TVxLines {}
                               : LinesOfText(archive.FieldByName("REPORT_DATA").AsString());
        archive.Close();
    }
    x.PrintTextLineIndex = -1;
}

// A date question's answer: a packed date in its slot, as the questions
// dialog and the automatic answers store it.
TDateTime AnswerDate(int n)
{
    const TPackedDate packed = ReadInt32(ReportImage.data() + AnswerSlot(n));
    TDateTime date = 0;
    if (packed <= 0 || !TryEncodeDate(PackedYear(packed), PackedMonth(packed), PackedDay(packed), date))
        throw EVxException("Answer " + std::to_string(n) + " is not a date.");
    return date;
}

void OpenRunDataSets(TReportExecute& x)
{
    TPdmList& list = List();
    for (const TPlainQuery& plain : kRunDataSets) {
        TVxFBDataSet& data = list.DataSet(plain.DataSet);
        if (data.Active())
            data.Close();
    }
    if (RunReportID() == "2I") {
        // The dates are bound, never written into the statement.
        TVxFBDataSet& income = list.DataSet("ridsIncomeTran");
        income.SelectSQL = "Select * from TBL_INCOME_TRANSACTION "
                           "Where (TRANSACTION_DATE >= :FROM_DATE) and (TRANSACTION_DATE <= :TO_DATE) ";
        income.ParamByName("FROM_DATE").SetAsDate(AnswerDate(1));
        income.ParamByName("TO_DATE").SetAsDate(AnswerDate(2));
    }
    for (const TPlainQuery& plain : kRunDataSets)
        if (std::string(plain.DataSet) != "ridsZip5DGName")
            list.DataSet(plain.DataSet).Open();
    // A query the gathering left open stands on its first row already.
    for (int n = 1; n <= 14; ++n) {
        TVxFBQuery& query = GatheredQuery(n);
        if (!query.SQL().empty() && !query.Open())
            query.ExecQuery();
    }
    if (!Marked(x, 6))
        return;
    TVxFBDataSet& names = list.DataSet("ridsZip5DGName");
    names.SelectSQL = "Select * From TBL_ZIP_5DIGIT_NAME Where ZIP_5DIGIT = :FILTER_ZIP_5DIGIT";
    if (GatheredRecordKind == 19 || GatheredRecordKind == 23) {
        TVxFBQuery& postage = GatheredQuery(14);
        postage.SetSQL("Select * From TBL_POSTAL_REP_ARCHIVE Where Alpha_Report_id = :REPORT_ID "
                       "Order by Close_date DESC ");
        postage.ParamByName("REPORT_ID").SetAsString(GatheredRecordKind == 19 ? "ZY" : "ZX");
        postage.ExecQuery();
        if (!postage.Eof())
            x.PostageInfoLines = LinesOfText(postage.FieldByName("Report_Data").AsString());
        postage.Close();
        postage.SetSQL("");
    }
}

bool ReplayArchivedText(TReportExecute& x, std::uint8_t& result)
{
    if (x.PrintTextLines.empty()) {
        ReportInformation("The " + x.ReportTitleLine + " report has no data.");
        result = kRunCancelled;
        return false;
    }
    if (x.RenewalRun) {
        x.PrintJobLines = x.PrintTextLines;
        return true;
    }
    int replayed = 0;
    std::size_t next = 0;
    while (!EndOfFile(kPrintTextFile) && next < x.PrintTextLines.size()) {
        std::string line = x.PrintTextLines[next++].substr(0, 255);
        ++replayed;
        if (!ApplyOrientationMarker(x, line)) {
            x.CurrentLine = line;
            WriteLabelXml();
        }
        if (replayed % 25 == 0 && ReportProgressDialog())
            ReportProgressDialog()->AddProgress("Records Get when Printing " + std::to_string(replayed));
        if (next >= x.PrintTextLines.size())
            SetEndOfFile(kPrintTextFile, true);
    }
    return true;
}

void StampArchivedText(TReportExecute& x)
{
    if (x.RenewalRun && x.RoutineReport)
        return;
    const int kind = GatheredRecordKind;
    if (kind != 22 && kind != 25 && kind != 46 && kind != 47 && kind != 48) {
        OpenArchivedReportRows();
        TVxFBDataSet& archive = List().DataSet(kArchive);
        if (archive.RecordCount() > 0 && archive.FieldByName("PRINTED_DATE").IsNull()) {
            archive.Edit();
            archive.FieldByName("PRINTED_DATE").SetAsDateTime(WorkingNow());
            archive.Post();
        }
        // Inside a close of issue the close's one commit keeps the stamp
        // (the close holds the list transaction, TVxFBTransactionHold.h).
        archive.Transaction().CommitRetaining();
        archive.Close();
        archive.SelectSQL = "Select * From TBL_POSTAL_REP_ARCHIVE";
    }
    if (kind == 36 || kind == 41) {
        TVxFBDataSet& addresses = List().DataSet("ridsAddress");
        if (addresses.Active())
            addresses.Close();
        addresses.SelectSQL = "Select * From TBL_ADDRESS";
    }
}

void CloseRunDataSets()
{
    TPdmList& list = List();
    for (int n = 1; n <= 16; ++n) {
        TVxFBQuery& query = GatheredQuery(n);
        query.Close();
        query.SetSQL("");
    }
    for (const TPlainQuery& plain : kRunDataSets) {
        TVxFBDataSet& data = list.DataSet(plain.DataSet);
        if (data.Active())
            data.Close();
        data.SelectSQL = plain.Select;
    }
}

}  // namespace

TVxLines LinesOfText(const std::string& text)
{
    // Archived texts run to tens of megabytes: each line is copied once.
    TVxLines lines;
    lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        const std::size_t next = end == std::string::npos ? text.size() : end + 1;
        if (end == std::string::npos)
            end = text.size();
        if (end > start && text[end - 1] == '\r')
            --end;
        lines.emplace_back(text, start, end - start);
        start = next;
    }
    return lines;
}

std::string TextOfLines(const TVxLines& lines)
{
    std::size_t size = 0;
    for (const std::string& line : lines)
        size += line.size() + 2;
    std::string text;
    text.reserve(size);
    for (const std::string& line : lines)
        text.append(line).append("\r\n");
    return text;
}

bool ApplyOrientationMarker(TReportExecute& x, const std::string& line)
{
    const bool landscape = line.find("[LANDSCAPE]") != std::string::npos;
    if (!landscape && line.find("[PORTRAIT]") == std::string::npos)
        return false;
    const std::string pageSize = landscape ? "<pagesize height=\"8.5\" width=\"11\" orientation=\"landscape\"/>"
                                           : "<pagesize height=\"11\" width=\"8.5\" orientation=\"portrait\"/>";
    const std::string fixed =
        landscape ? "<fixed rows=\"68\" characters=\"160\"/>" : "<fixed rows=\"88\" characters=\"128\"/>";
    TVxLines& job = x.PrintJobLines;
    if (job.size() < 20) {
        job[3] = pageSize;
        job[6] = fixed;
        return true;
    }
    job.push_back("</report>");
    const std::size_t settingsStart = job.size();
    WriteReportSettingsXml(job);
    job.resize(settingsStart + 1);  // the report element alone
    job.push_back("<settings>");
    job.push_back(pageSize);
    job.push_back("<pagemargins top=\"0.25\" bottom = \"0.25\" left = \"0.25\" right = \"0.25\"/>");
    job.push_back("<columns count=\"1\" gutter=\"0.0\"/>");
    job.push_back(fixed);
    job.push_back("</settings>");
    return true;
}

void OpenArchivedReportRows()
{
    TReportExecute& x = ReportExecute;
    TVxFBDataSet& archive = List().DataSet(kArchive);
    if (archive.Active())
        archive.Close();
    const std::string type = CurrentReport ? TrimBlanks(CurrentReport->ArchiveFileName) : std::string();
    const std::string id = RunReportID();
    if (x.CurrentArchiveRowID > 0) {
        archive.SelectSQL = "Select * From TBL_POSTAL_REP_ARCHIVE Where POSTAL_REP_ARCHIVE_ID = :ARCHIVE_ID";
        archive.ParamByName("ARCHIVE_ID").SetAsInteger(x.CurrentArchiveRowID);
    } else if (id == "0K" || id == "0U") {
        archive.SelectSQL = "Select * From TBL_POSTAL_REP_ARCHIVE Where (REPORT_TYPE = :REPORT_TYPE ) and "
                            "(CLOSE_DATE = :CLOSE_DATE ) ";
        archive.ParamByName("REPORT_TYPE").SetAsString(type);
        archive.ParamByName("CLOSE_DATE").SetAsDate(x.ArchiveCloseDate);
    } else {
        archive.SelectSQL = "Select * From TBL_POSTAL_REP_ARCHIVE Where REPORT_TYPE = :REPORT_TYPE "
                            "Order by CLOSE_DATE, Postal_Rep_Archive_ID ";
        archive.ParamByName("REPORT_TYPE").SetAsString(type);
    }
    archive.Open();
    archive.Last();
}

void CloseGatheredQueries()
{
    if (!dmList || !dmList->IsListOpen())
        return;
    for (int n = 1; n <= 16; ++n)
        GatheredQuery(n).Close();
}

bool RunTextReport(std::uint8_t& result, TvxPrintChoices& choices)
{
    (void)choices;
    TReportExecute& x = ReportExecute;
    AdjustPageLength(RunReportID());
    BeginTextReportRun(x);
    x.PreviousLineMark.clear();
    x.PostageInfoLines.clear();
    if (x.RoutineReport)
        Mark(x, kPrintTextFile);
    else
        MarkInputFiles(x);
    const bool printText = Marked(x, kPrintTextFile);
    bool printed = true;
    struct CleanUp {
        TReportExecute& X;
        bool PrintText;
        ~CleanUp()
        {
            X.PostageInfoLines.clear();
            try {
                if (!PrintText)
                    CloseRunDataSets();
                else
                    X.PrintTextLines.clear();
            } catch (...) {
                // A clean-up failure must not hide the run's own error.
            }
        }
    } cleanUp {x, printText};
    if (printText)
        LoadPrintText(x);
    else
        OpenRunDataSets(x);
    ClearEndOfFile();
    if (x.RoutineReport)
        printed = ReplayArchivedText(x, result);
    else
        RunReportProgram(x);
    if (printText)
        StampArchivedText(x);
    if (x.Cancelled)
        result = kRunCancelled;
    if (!x.ArchiveMode) {
        TVxFBDataSet& archive = List().DataSet(kArchive);
        if (archive.Active())
            archive.Close();
        archive.SelectSQL = "Select * From TBL_POSTAL_REP_ARCHIVE ";
    }
    return printed;
}
