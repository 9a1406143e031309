/*
 * Holds the globals of a gathering run and the services its gatherers share: the open list, the
 * report date, messages, log and trace files, progress and cancelling. GatherReportData fills
 * GatherRun before the gatherers call in here. Cancelling takes two steps: the dialog's handler
 * just raises a flag, and CheckGatherCancel asks the user when a gatherer next calls it.
 */
#include "reports/gather/run/GatherState.h"

#include "foundation/system/VxFileUtil.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/ui/MessageBox.h"
#include "reports/engine/catalog/ReportCatalog.h"
#include "reports/engine/runner/RunSelectedReports.h"
#include "reports/engine/state/TReportExecute.h"
#include "reports/engine/values/ReportText.h"
#include "session/list/TPdmList.h"
#include "session/seams/VxStatusProgress.h"

#include <filesystem>
#include <fstream>

TReportSort ReportSort;
TGatherRun GatherRun;
std::string ReportDebugFolder;
bool DebugReports = false;
std::function<void(const std::string&)> GatherLog;
std::function<std::unique_ptr<IVxStatusProgress>()> MakeGatherProgress;

std::string DebugFolderOf(const std::string& tempDir)
{
    std::string folder = tempDir;
    // Takes one backslash out of the first doubled pair standing before VEXTO, in whatever case,
    // and then makes sure of a trailing separator. For example C:\TMP\\vexto1 becomes
    // C:\TMP\vexto1/.
    const std::size_t at = Upper(folder).find("\\\\VEXTO");
    if (at != std::string::npos)
        folder.erase(at, 1);
    if (folder.empty() || (folder.back() != '/' && folder.back() != '\\'))
        folder += '/';
    return folder;
}

void InitReportGathering(bool debugReports, bool printingEnabled)
{
    ReportDebugFolder = DebugFolderOf(GetProgramTempDir());
    DebugReports = debugReports;
    PrintingEnabled = printingEnabled;
}

void ShutDownReportGathering() { ReportDebugFolder.clear(); }

void WriteGatherDebugFile(const std::string& name, const TVxLines& lines)
{
    if (DebugReports)
        WriteGatherTraceFile(name, lines);
}

void LogGather(const std::string& line)
{
    if (GatherLog)
        GatherLog(line);
}

TPdmList& GatherList()
{
    if (!dmList || !dmList->IsListOpen())
        throw EVxException("No list open");
    return *dmList;
}

TDateTime RunCloseDate()
{
    // The run's own date wins over the engine's archive date, and today comes last.
    // RunHasCloseDate tests the same two dates, so the two functions must change together.
    if (GatherRun.State->CloseDate != 0)
        return DateOf(GatherRun.State->CloseDate);
    if (GatherRun.Engine && GatherRun.Engine->ArchiveCloseDate != 0)
        return DateOf(GatherRun.Engine->ArchiveCloseDate);
    return DateOf(WorkingToday());
}

bool RunHasCloseDate()
{
    return GatherRun.State->CloseDate != 0 || (GatherRun.Engine && GatherRun.Engine->ArchiveCloseDate != 0);
}

std::string CurrentAlphaReportID() { return CurrentReport ? CurrentReport->AlphaReportID : std::string(); }

void GatherInformation(const std::string& text, bool quietWhenSilent)
{
    const TReportSort& state = *GatherRun.State;
    if (state.NoMessages || (quietWhenSilent && state.Silent))
        return;
    vxui::MessageDlg(text, vxui::MsgDlgType::mtInformation, vxui::mbOK);
}

bool CheckGatherCancel(std::uint8_t& result)
{
    result = kGatherContinue;
    if (!GatherRun.CancelRequested)
        return true;
    // Cleared before asking, so that after a No the run goes on unasked until the user presses
    // cancel again.
    GatherRun.CancelRequested = false;
    const int answer = vxui::MessageDlg("Cancel sorting and printing all reports?", vxui::MsgDlgType::mtConfirmation,
                                        vxui::mbYesNo);
    if (answer != vxui::mrYes)
        return true;
    if (GatherRun.Progress)
        GatherRun.Progress->SetTask("Cancelling report(s)...");
    result = kGatherCancelled;
    return false;
}

void RequestGatherCancel() { GatherRun.CancelRequested = true; }

void OpenAndCheckRecords(std::uint8_t& result, TVxFBQuery& query)
{
    bool empty = false;
    // A failing query and an empty one both end with result 27 and a closed query. When rows are
    // found the result byte is not touched, so the caller's value stands.
    try {
        query.ExecQuery();
        empty = query.Eof();
    } catch (const std::exception& error) {
        query.Close();
        LogGather("The report's records cannot be read: " + std::string(error.what()));
        GatherInformation("There was an error for this report.\r\n \r\nReport Cancelled.", true);
        result = kGatherNothing;
        return;
    }
    // Rows found: the query stays open on its first row and the report
    // reads it from there, instead of running (and sorting) it again.
    if (!empty)
        return;
    query.Close();
    result = kGatherNothing;
    GatherInformation("This report has NO records to print. ", true);
}

void RaiseProgressMax(std::int64_t rows)
{
    // One step stands for 25 rows: 1000 rows raise the maximum by 40, and fewer than 25 do not
    // raise it.
    if (GatherRun.Progress)
        GatherRun.Progress->SetMax(GatherRun.Progress->GetMax() + rows / 25);
}

void AddGatherProgress(const std::string& text)
{
    if (GatherRun.Progress) {
        GatherRun.Progress->AddProgress(text);
        // Handling messages here gives the dialog a chance to redraw and to pass on a press of its
        // cancel button while a gatherer is busy.
        GatherRun.Progress->ProcessMessages();
    }
}

void WriteGatherTraceFile(const std::string& name, const TVxLines& lines)
{
    if (ReportDebugFolder.empty())
        return;
    // Binary mode keeps the "\r\n" written below as it is, and truncating means each write
    // replaces the file of that name.
    std::ofstream out(ReportDebugFolder + name, std::ios::binary | std::ios::trunc);
    for (const std::string& line : lines)
        out << line << "\r\n";
}
