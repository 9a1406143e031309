// Automatic printing (see TutAutoPrint.h).
#include "printing/reports/TutAutoPrint.h"

#include "base/VxException.h"
#include "foundation/config/utConfig.h"
#include "foundation/text/VxDateTime.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/os/SideFiles.h"
#include "printing/dialogs/TPdgChoosePrinters.h"
#include "printing/module/TPdmPrinting.h"
#include "printing/reports/TPdgPrintReports.h"
#include "reports/engine/catalog/ReportCatalog.h"
#include "reports/engine/state/RunSettings.h"
#include "session/list/TPdmList.h"

#include <iostream>

namespace {

const char* const kArchiveSelect = "select POSTAL_REP_ARCHIVE_ID, ALPHA_REPORT_ID from TBL_POSTAL_REP_ARCHIVE ";

// A report ID of the catalog ("0A", "1A", "2A" are reports of their own,
// not archive requests).
bool InCatalog(const std::string& id)
{
    if (ReportCatalog)
        for (const auto& entry : *ReportCatalog)
            if (entry->AlphaReportID == id)
                return true;
    return false;
}

// The label and renewal printers take the settings alike.
template <class Node>
void StoreLabelLikePrinter(const Node& outputChoice, const Node& name, const Node& preview, const Node& advanced,
                           const Node& driver, const Node& textDriver, const Node& file, const TutAutoPrint& print,
                           bool fileOutput, bool previewOnly)
{
    outputChoice.SetAsString(fileOutput ? "2" : "1");
    if (print.PrinterName != "TEXT")
        name.SetAsString(print.PrinterName);
    if (previewOnly) {
        preview.SetAsBoolean(true);
        return;
    }
    preview.SetAsBoolean(false);
    if (print.PrinterName == "TEXT") {
        advanced.SetAsBoolean(false);
        driver.SetAsString("");
        textDriver.SetAsString(print.AdvancedDriver);
    } else {
        advanced.SetAsBoolean(!print.AdvancedDriver.empty());
        driver.SetAsString(print.AdvancedDriver);
    }
    file.SetAsString(print.OutputFile);
}

}  // namespace

TutAutoPrint::TutAutoPrint(TPdgPrintReports& dialog) : dialog_(dialog) {}

TutAutoPrint::~TutAutoPrint()
{
    if (dmList && dmList->ibtList.InTransaction())
        dmList->ibtList.Commit();
}

void TutAutoPrint::Log(const std::string& line)
{
    // Added to the log: the lines of the verb's run before it stay.
    if (LogFile.empty())
        return;
    try {
        vxos::AppendToSideFile(LogFile, DateTimeToStrUS(WorkingNow()) + " " + line + "\r\n");
    } catch (const EVxException&) {
        // A log that cannot be written (or is a list) loses the line, not the print.
    }
}

void TutAutoPrint::StorePrinterSettings() const
{
    if (!ConfigTree)
        return;
    const bool fileOutput = !AdvancedDriver.empty() && !OutputFile.empty();
    const bool preview = AdvancedDriver == "P" || AdvancedDriver == "p";
    auto& user = ConfigTree->User;
    StoreLabelLikePrinter<TConfigType>(user.LabelOutputChoice, user.LabelPrinterName, user.LabelPrinterPreview,
                                       user.LabelPrinterAdvanced, user.LabelPrinterDriver,
                                       user.LabelPrinterTextDriver, user.LabelPrinterFile, *this, fileOutput,
                                       preview);
    user.PageOutputChoice.SetAsString(fileOutput ? "2" : "1");
    if (PrinterName != "TEXT")
        user.PagePrinterName.SetAsString(PrinterName);
    user.PagePrinterPreview.SetAsBoolean(preview);
    StoreLabelLikePrinter<TConfigType>(user.RenewalOutputChoice, user.RenewalPrinterName, user.RenewalPrinterPreview,
                                       user.RenewalPrinterAdvanced, user.RenewalPrinterDriver,
                                       user.RenewalPrinterTextDriver, user.RenewalPrinterFile, *this, fileOutput,
                                       preview);
}

std::vector<TutAutoPrint::TArchiveRow> TutAutoPrint::ArchiveRows(const std::string& where, const std::string& reportID,
                                                                 TDateTime closeDate)
{
    std::vector<TArchiveRow> rows;
    TPdmList& list = *dmList;
    if (!list.ibtList.InTransaction())
        list.ibtList.StartTransaction();
    TVxFBQuery query(list.dbcList, list.ibtList);
    query.SetSQL(kArchiveSelect + where);
    if (query.FindParam("REPORT_ID"))
        query.ParamByName("REPORT_ID").SetAsString(reportID);
    if (query.FindParam("CLOSE_DATE"))
        query.ParamByName("CLOSE_DATE").SetAsDateTime(closeDate);
    query.ExecQuery();
    for (; !query.Eof(); query.Next())
        rows.push_back({query.FieldByName("POSTAL_REP_ARCHIVE_ID").AsInteger(),
                        query.FieldByName("ALPHA_REPORT_ID").AsString()});
    query.Close();
    list.ibtList.Rollback();
    return rows;
}

std::unique_ptr<TvxPrintChoices> TutAutoPrint::Request(std::int32_t archiveID, const std::string& reportID)
{
    auto request = std::make_unique<TvxPrintChoices>();
    ResetPrintChoices(*request);
    // Every field zero, false or empty but these two.
    request->ArchiveID = archiveID;
    request->BundleNumber = 0;
    request->SubscriberID = 0;
    request->LayoutCode = 0;
    request->RestartAt = 0;
    request->ReportID = reportID;
    return request;
}

void TutAutoPrint::Tell(const std::string& line)
{
    Log(line);
    std::cerr << line << std::endl;
}

bool TutAutoPrint::LastCloseDate()
{
    const std::string text = ReadListText([] { return ConfigTree->List.LastCloseIssueDate.GetAsString(); });
    CloseIssueDate = StrToDateLenient(text);
    if (CloseIssueDate > 0)
        return true;
    Log("The last close issue date is not valid.");
    Tell("Report " + ReportName + " was not printed: " +
         (text.empty() ? std::string("no issue of this list has been closed, so no reports are archived.")
                       : "the last close issue date \"" + text + "\" is not valid."));
    return false;
}

bool TutAutoPrint::PrintNewestArchived(const std::string& reportID, const std::string& missingLine)
{
    const auto rows = ArchiveRows("where ALPHA_REPORT_ID = :REPORT_ID order by CLOSE_DATE descending", reportID, 0);
    if (rows.empty()) {
        Tell(missingLine);
        return false;
    }
    requests_.push_back(Request(rows.front().ID, rows.front().ReportID));
    return PrintOne(*requests_.back());
}

bool TutAutoPrint::PrintArchivedReports()
{
    if (!dmList || !dmList->IsListOpen()) {
        Tell("Report " + ReportName + " was not printed: no list is open.");
        return false;
    }
    // 1.
    if (!ReportCatalog)
        LoadReportCatalog(ReportExecute);
    // 2.
    StorePrinterSettings();
    ApplyPrinterSettingsToEngines(PrinterName == "TEXT" ? std::string() : PrinterName);
    const std::string& name = ReportName;
    bool all = true;
    if (name == "*") {  // 3.
        if (!LastCloseDate())
            return false;
        const std::string date = DateToStrUS(CloseIssueDate);
        const auto rows = ArchiveRows("where CLOSE_DATE = :CLOSE_DATE and DISPLAY_REPORT_NAME is not NULL "
                                      "order by POSTAL_REP_ARCHIVE_ID",
                                      "", CloseIssueDate);
        if (rows.empty()) {
            Tell("Unable to locate any archived reports for close issue date " + date + ".");
            all = false;
        }
        std::vector<TvxPrintChoices*> close;
        for (const TArchiveRow& row : rows)
            if (row.ReportID != "0K" && row.ReportID != "0U") {
                requests_.push_back(Request(row.ID, row.ReportID));
                close.push_back(requests_.back().get());
            }
        for (TvxPrintChoices* request : close)
            all = PrintOne(*request) && all;
        all = PrintNewestArchived("1V", "Unable to locate an archived 1V report.") && all;
        all = PrintNewestArchived("1U", "Unable to locate an archived 1U report.") && all;
    } else if (!InCatalog(name) && name.size() > 1 && (name.front() == 'A' || name.back() == 'A')) {  // 4.
        const std::string id = name.front() == 'A' ? name.substr(1) : name.substr(0, name.size() - 1);
        all = PrintNewestArchived(id, "Unable to locate any archived " + id + " reports.");
    } else if (name == "PS") {  // 5.1
        if (!LastCloseDate())
            return false;
        bool periodical = false, standard = false;
        for (const TArchiveRow& row : ArchiveRows("where CLOSE_DATE = :CLOSE_DATE and ALPHA_REPORT_ID IN ('ZX', 'ZY') "
                                                  "order by CLOSE_DATE descending",
                                                  "", CloseIssueDate)) {
            periodical = periodical || row.ReportID == "ZX";
            standard = standard || row.ReportID == "ZY";
        }
        if (!periodical && !standard) {
            Tell("Report PS was not printed: the close of " + DateToStrUS(CloseIssueDate) +
                 " archived no postage information.");
            all = false;
        }
        for (const auto& [wanted, id] : {std::pair{periodical, "0K"}, std::pair{standard, "0U"}})
            if (wanted) {
                requests_.push_back(Request(0, id));
                all = PrintOne(*requests_.back()) && all;
            }
    } else {  // 5.2
        requests_.push_back(Request(0, name));
        all = PrintOne(*requests_.back());
    }
    return all;
}

bool TutAutoPrint::PrintOne(TvxPrintChoices& request)
{
    // 1.
    if (ReportCatalog)
        for (const auto& entry : *ReportCatalog)
            if (entry->AlphaReportID == request.ReportID) {
                CurrentReport = entry.get();
                break;
            }
    // 2. The dialog's lines go to this log too.
    const std::string id = request.ReportID;
    auto saved = dialog_.Log;
    dialog_.Log = [this, saved](int level, const std::string& line) {
        if (saved)
            saved(level, line);
        Log(line);
    };
    dialog_.CallerChoices = &request;
    bool printed = false;
    try {
        printed = dialog_.PrepareReports();
    } catch (const std::exception& e) {
        dialog_.NotPrintedReason = e.what();
    }
    dialog_.CallerChoices = nullptr;
    dialog_.Log = saved;
    if (!printed) {
        // The verb's caller reads why on its error output too.
        Tell("Report " + id + " was not printed: " +
             (dialog_.NotPrintedReason.empty() ? std::string("nothing was printed.") : dialog_.NotPrintedReason));
    }
    return printed;
}

void ApplyPrinterSettingsToEngines(const std::string& printerName)
{
    if (!dmPrinting || !ConfigTree)
        return;
    TPdmPrinting& printing = *dmPrinting;
    {
        TPdgChoosePrinters choices;
        choices.LoadPrinterDefaults(&printing.XMLParser1.GetPageLayouts(1), printing.LabelPrintEngine1,
                                    printing.ReportPrintEngine1, printing.RenewalPrintEngine1);
        choices.ApplyToEngines();
    }
    // The settings dialog offers only installed queues; a name given here
    // (a queue, or "file:<path>") goes to the engines as it is.
    if (printerName.empty())
        return;
    for (TPrintEngine* engine : {&printing.LabelPrintEngine1, &printing.ReportPrintEngine1,
                                 &printing.RenewalPrintEngine1})
        engine->RawPrinter->PrinterName = printerName;
}
