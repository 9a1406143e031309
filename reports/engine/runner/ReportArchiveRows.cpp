// Archive rows of a report run (see ReportArchiveRows.h).
#include "reports/engine/runner/ReportArchiveRows.h"

#include "base/VxCalendar.h"
#include "foundation/system/VxUserData.h"
#include "foundation/text/VxDateTime.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/os/FileNames.h"
#include "platform/os/StagedOutput.h"
#include "platform/ui/MessageBox.h"
#include "reports/engine/catalog/ReportCatalog.h"
#include "reports/engine/definitions/ReportImage.h"
#include "reports/engine/run/TextReportRun.h"
#include "reports/engine/runner/ReportPrinting.h"
#include "reports/engine/state/RunSettings.h"
#include "reports/engine/state/TReportExecute.h"
#include "reports/engine/values/ReportText.h"
#include "session/list/TPdmList.h"
#include "session/seams/VxStatusProgress.h"

#include <unistd.h>

#include <cstdio>
#include <ctime>

namespace {

TPdmList& List()
{
    if (!dmList || !dmList->IsListOpen())
        throw EVxException("No list open");
    return *dmList;
}

const char* const kRenewalFileInvalid =
    "The file specified under \"Send Renewals to File\" on the Renewals tab in your printer configuration is not "
    "valid. Your print to file request has been cancelled, but thereport has been archived and can be re-printed";

std::string DisplayLineOf(const TReportExecute& exec, const ReportCtrlFlds& entry)
{
    std::string id = entry.SecondReportID;
    if (exec.RenewalRun && id == "2K")
        id = "2L";
    for (const std::string& line : CatalogNames)
        if (line.size() >= 33 && line.substr(31, 2) == id)
            return line;
    return {};
}

// A new row of the run; its ID.
int InsertRow(const TReportExecute& exec, const ReportCtrlFlds& entry)
{
    TPdmList& list = List();
    TVxFBQuery q(list.dbcList, list.ibtList);
    q.SetSQL("insert into TBL_POSTAL_REP_ARCHIVE (CLOSE_DATE, MAIL_CLASS, REPORT_TYPE, REPORT_NAME, ALPHA_REPORT_ID) "
             "values (:CLOSE_DATE, '  ', :REPORT_TYPE, :REPORT_NAME, :ALPHA_REPORT_ID) returning POSTAL_REP_ARCHIVE_ID");
    q.ParamByName("CLOSE_DATE").SetAsDateTime(exec.ArchiveCloseDate);
    q.ParamByName("REPORT_TYPE").SetAsString(exec.ArchiveReportType.substr(0, 30));
    q.ParamByName("REPORT_NAME").SetAsString(exec.ReportTitleLine.substr(0, 30));
    q.ParamByName("ALPHA_REPORT_ID").SetAsString(entry.AlphaReportID);
    q.ExecQuery();
    const int id = q.FieldByName("POSTAL_REP_ARCHIVE_ID").AsInteger();
    q.Close();
    return id;
}

void FinishRow(int rowID, const std::string& displayName, const std::string& displayID, const TVxLines& data,
               const std::string& printerType)
{
    TPdmList& list = List();
    TVxFBQuery q(list.dbcList, list.ibtList);
    q.SetSQL("update TBL_POSTAL_REP_ARCHIVE set DISPLAY_REPORT_NAME = :NAME, DISPLAY_ALPHA_REPORT_ID = :DISPLAY_ID, "
             "PRINTED_DATE = null, REPORT_DATA = :DATA, PRINTER_TYPE = :PRINTER_TYPE "
             "where POSTAL_REP_ARCHIVE_ID = :ROW_ID");
    q.ParamByName("NAME").SetAsString(displayName.substr(0, 30));
    q.ParamByName("DISPLAY_ID").SetAsString(displayID);
    q.ParamByName("DATA").SetAsBlob(TextOfLines(data));
    if (printerType.empty())
        q.ParamByName("PRINTER_TYPE").Clear();
    else
        q.ParamByName("PRINTER_TYPE").SetAsString(printerType);
    q.ParamByName("ROW_ID").SetAsInteger(rowID);
    q.ExecQuery();
    q.Close();
}

void DeleteRow(int rowID)
{
    TPdmList& list = List();
    TVxFBQuery q(list.dbcList, list.ibtList);
    q.SetSQL("delete from TBL_POSTAL_REP_ARCHIVE where POSTAL_REP_ARCHIVE_ID = :ROW_ID");
    q.ParamByName("ROW_ID").SetAsInteger(rowID);
    q.ExecQuery();
    q.Close();
}

void DeleteEarlierRow(const TReportExecute& exec)
{
    TPdmList& list = List();
    TVxFBQuery q(list.dbcList, list.ibtList);
    q.SetSQL("delete from TBL_POSTAL_REP_ARCHIVE where POSTAL_REP_ARCHIVE_ID = (select first 1 POSTAL_REP_ARCHIVE_ID "
             "from TBL_POSTAL_REP_ARCHIVE where CLOSE_DATE = :CLOSE_DATE and MAIL_CLASS = '  ' and "
             "REPORT_TYPE = :REPORT_TYPE order by POSTAL_REP_ARCHIVE_ID)");
    q.ParamByName("CLOSE_DATE").SetAsDateTime(exec.ArchiveCloseDate);
    q.ParamByName("REPORT_TYPE").SetAsString(exec.ArchiveReportType.substr(0, 30));
    q.ExecQuery();
    q.Close();
}

std::string TenDigits(long long value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%010lld", value);
    return std::string(text).substr(0, 10);
}

void ReplaceField(std::string& text, const std::string& name, const std::string& value, bool caseBlind = false)
{
    const std::size_t at = caseBlind ? Upper(text).find(name) : text.find(name);
    if (at == std::string::npos)
        return;
    text.replace(at, std::min<std::size_t>(10, text.size() - at), value.substr(0, 10));
}

std::string CharAt(const std::string& text, std::size_t position)
{
    return position >= 1 && position <= text.size() ? std::string(1, text[position - 1]) : std::string(" ");
}

std::string SystemDateToday()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%m/%d/%Y", &local);
    return text;
}

// The notice window dates of a Print-to-Mail line: character 40 the kind,
// 37 the notice number.
void FillNoticeWindow(const TReportExecute& exec, std::string& text)
{
    char kind = text.size() >= 40 ? text[39] : ' ';
    const int number = text.size() >= 37 ? text[36] - '0' : 0;
    if ((kind == 'S' || kind == 'C') && text.size() >= 40)
        text[39] = 'R';
    static const std::string kKinds = "RSCNG";
    const std::size_t k = kKinds.find(kind);
    std::string begin = "xxxxxxxxxx", end = "xxxxxxxxxx";
    if (k != std::string::npos && number >= 1 && number <= 6) {
        const std::size_t window = kind == 'G' ? 0 : static_cast<std::size_t>((number - 1) % 3);
        const auto& w = exec.NoticeWindows[k][window];
        begin = DateToStrUS(w.Begin);
        end = number == 3 && w.End <= EncodeDate(1980, 1, 1) ? std::string("01/01/0001") : DateToStrUS(w.End);
    }
    ReplaceField(text, "BEGINDATE", begin);
    ReplaceField(text, "ENDDATE", end);
}

struct TArchiveRun {
    TReportExecute& Exec;
    const ReportCtrlFlds& Entry;
    std::string DisplayLine;
    int RowID = 0;
    std::string Key;

    std::string DisplayID() const { return DisplayLine.substr(31, 2); }
    std::string NameWith(const std::string& suffix) const { return DisplayLine.substr(0, 27) + suffix; }

    std::string DisplayName() const
    {
        static const char* const kSetReports[] = {"2L", "0D", "0G", "2T", "0R", "0H", "3C", "0Q"};
        for (const char* id : kSetReports)
            if (DisplayID() == id)
                return NameWith(Exec.SetID);
        return DisplayLine.substr(0, 30);
    }

    std::string PrinterType() const
    {
        const std::string id = DisplayID();
        if (id == "2K" || id == "2L" || id == "0I")
            return "N";
        return Entry.OutputReportType != 0 ? "L" : "R";
    }
};

// Reports 2C and 2J: the line texts of the output, rewritten; for 2J the
// job rows are finished as their keys change.
void SplitMailOutput(TArchiveRun& run, IVxStatusProgress& progress)
{
    TReportExecute& exec = run.Exec;
    const bool printToMail = run.Entry.AlphaReportID == "2J";
    progress.SetTask("Putting Out MM/PTM - " + exec.ReportTitleLine.substr(0, 30));
    progress.SetMax(static_cast<std::int64_t>(exec.PrintJobLines.size() / 25 + 1));
    TVxLines kept, job;
    std::size_t n = 0;
    for (const std::string& line : exec.PrintJobLines) {
        if (n % 25 == 0)
            progress.AddProgress("Records Output for MM/PTM " + std::to_string(n));
        ++n;
        if (line.rfind("<line", 0) != 0)
            continue;
        std::string text = line.size() > 25 ? line.substr(15, line.size() - 25) : std::string();
        if (printToMail) {
            const std::string key = CharAt(text, 40) + CharAt(text, 37);
            if (run.Key.empty())
                run.Key = key;
            if (text.find("JOBID") != std::string::npos) {
                if (key != run.Key) {
                    FinishRow(run.RowID, run.NameWith(run.Key), run.DisplayID(), job, run.PrinterType());
                    job.clear();
                    run.RowID = InsertRow(exec, run.Entry);
                    run.Key = key;
                }
                text = FillJobHeader(exec, text, run.RowID);
            }
            job.push_back(text);
        } else {
            text = MailMergeLine(text.empty() ? text : text.substr(1));
        }
        kept.push_back(text);
    }
    exec.PrintJobLines = printToMail ? job : kept;
}

void WriteRenewalFile(const TArchiveRun& run, IVxStatusProgress& progress)
{
    TReportExecute& exec = run.Exec;
    const std::string id = run.DisplayID();
    if (id != "2K" && id != "2L")
        return;
    IReportPrinting* printing = ReportPrinting();
    const std::string renewalFile = printing ? printing->PrintFile(TReportEngineKind::Renewal) : std::string();
    const std::string file = id == "2L" ? RenewalFileOfSet(renewalFile, exec.SetID) : renewalFile;
    if (file.empty() || !CanWriteFile(file)) {
        progress.AddInformation("The renewal file \"" + (file.empty() ? renewalFile : file) + "\" cannot be written");
        if (!exec.Quiet)
            vxui::MessageDlg(kRenewalFileInvalid, vxui::MsgDlgType::mtError, vxui::mbOK);
        return;
    }
    SaveLinesToFile(exec.PrintJobLines, file);
}

}  // namespace

std::string FillJobHeader(const TReportExecute& exec, std::string text, int jobNumber)
{
    ReplaceField(text, "SITEID", TenDigits(ReadListNumber([] { return ConfigTree->User.SiteID.GetAsInt32(); })));
    ReplaceField(text, "LISTID", TenDigits(exec.ListID));
    ReplaceField(text, "JOBID", TenDigits(jobNumber));
    FillNoticeWindow(exec, text);
    ReplaceField(text, "DATENOW", SystemDateToday(), true);
    return text;
}

std::string MailMergeLine(const std::string& text)
{
    std::string fields;
    for (std::size_t at = 0;;) {
        const std::size_t open = text.find('"', at);
        if (open == std::string::npos)
            break;
        const std::size_t close = text.find('"', open + 1);
        if (close == std::string::npos)
            break;
        fields += (fields.empty() ? "\"" : ",\"") + TrimBlanks(text.substr(open + 1, close - open - 1)) + "\"";
        at = close + 1;
    }
    return fields;
}

std::string RenewalFileOfSet(const std::string& file, const std::string& setCode)
{
    try {
        return vxos::FilesBeside(file).Name(vxos::ExtensionOf(file).empty() ? " " + setCode : setCode);
    } catch (const std::exception&) {
        return {};
    }
}

bool CanWriteFile(const std::string& file) { return vxos::StagedOutput::CanWrite(file); }

void ArchiveRunOutput(TReportExecute& exec, IVxStatusProgress& progress)
{
    const ReportCtrlFlds& entry = *CurrentReport;
    TArchiveRun run {exec, entry, DisplayLineOf(exec, entry), 0, {}};
    if (run.DisplayLine.empty()) {
        const std::string why = "The " + TrimBlanks(exec.ReportTitleLine) + " report was not archived: no report of the "
                                "catalog carries its display ID " + entry.SecondReportID + "; the earlier archive stays.";
        progress.AddInformation(why);
        if (!exec.Quiet)
            vxui::MessageDlg(why, vxui::MsgDlgType::mtWarning, vxui::mbOK);
        return;
    }
    DeleteEarlierRow(exec);
    run.RowID = InsertRow(exec, entry);
    exec.CurrentArchiveRowID = run.RowID;
    const std::string id = entry.AlphaReportID;
    if (id == "2C" || id == "2J")
        SplitMailOutput(run, progress);
    if (id == "2C")
        WriteRenewalFile(run, progress);
    if (exec.PrintJobLines.empty()) {
        DeleteRow(run.RowID);
    } else {
        if (TPVxUserData().IsDebugOrTest())
            SaveLinesToFile(exec.PrintJobLines, ReportWorkFolder() + "ar" + id + ".txt");
        FinishRow(run.RowID, id == "2J" ? run.NameWith(run.Key) : run.DisplayName(), run.DisplayID(),
                  exec.PrintJobLines, run.PrinterType());
    }
    // Run from a close of issue, which holds the list transaction, this
    // keeps the row for the close's one commit (TVxFBTransactionHold.h).
    List().ibtList.CommitRetaining();
}
