// report-tool run, series and reprint.
#include "tools/report-tool/RunCommand.h"

#include "foundation/config/utConfig.h"
#include "foundation/system/VxOsUtil.h"
#include "foundation/text/VxDateTime.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/os/OutputGate.h"
#include "platform/os/Paths.h"
#include "platform/os/StandardOutput.h"
#include "platform/ui/MessageBox.h"
#include "printing/module/TReportPrintingBridge.h"
#include "printing/reports/PostalReportChoice.h"
#include "reports/engine/catalog/ReportCatalog.h"
#include "reports/engine/definitions/StoredReportDefinitions.h"
#include "reports/engine/lookups/ReportLookupTables.h"
#include "reports/engine/run/ReportGathering.h"
#include "reports/engine/runner/PrintArchivedReport.h"
#include "reports/engine/runner/ReportEntryPoints.h"
#include "reports/engine/runner/ReportPrinting.h"
#include "reports/engine/runner/RunSelectedReports.h"
#include "reports/gather/forms/Form3526Document.h"
#include "reports/gather/run/GatherReportData.h"
#include "reports/gather/statements/PostageStatementData.h"
#include "session/list/TPdmList.h"
#include "session/list/TPdmProgram.h"
#include "statements/VxPostageStatements.h"
#include "tools/report-tool/PrintCommand.h"
#include "tools/tool-config/VxToolConfig.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <utility>

namespace {

// The text of the last message box of a run, for run-all's error lines.
std::string LastBoxText;

struct TPrintTarget {
    std::string Printer, Driver, Output;
};

// Takes "--name value" options; false on an unknown or valueless one.
bool ParseOptions(const std::vector<std::string>& args, std::size_t from,
                  const std::function<bool(const std::string&, const std::string&)>& take)
{
    for (std::size_t i = from; i < args.size(); i += 2)
        if (i + 1 >= args.size() || !take(args[i], args[i + 1]))
            return false;
    return true;
}

bool TakePrintTarget(TPrintTarget& target, const std::string& name, const std::string& value)
{
    if (name == "--printer")
        target.Printer = value;
    else if (name == "--driver")
        target.Driver = value;
    else if (name == "--output")
        target.Output = value;
    else
        return false;
    return true;
}

// The job written to a file in place of a printer.
class TJobFilePrinting : public IReportPrinting {
public:
    explicit TJobFilePrinting(std::string file) : file_(std::move(file)) {}
    std::string PrinterDriver(TReportEngineKind) const override { return {}; }
    void SetPrinterDriver(TReportEngineKind, const std::string&) override {}
    std::string PrintFile(TReportEngineKind) const override { return {}; }
    bool PrintJob(TReportEngineKind, bool, const std::string&, const TVxLines& lines, const std::string&,
                  std::string&) override
    {
        SaveLinesToFile(lines, file_);
        return true;
    }

private:
    std::string file_;
};

// The program's data modules, the list, the catalog and the gathering, as
// the program has them for a report run; results go to `Out`, everything
// the print library says to standard error.
class TToolSession {
public:
    explicit TToolSession(const std::string& listFile)
        : boxes_([](const vxui::MessageBoxRequest& box) {
              std::fprintf(stderr, "report-tool: %s\n", box.text.c_str());
              if (box.type == vxui::MsgDlgType::mtError || box.type == vxui::MsgDlgType::mtWarning)
                  LastBoxText = box.text;
              return (box.buttons & vxui::mbNo) ? int(vxui::mrNo) : vxui::DefaultResultOf(box.buttons);
          })
    {
        Out = vxos::StandardOutputAside();
        program_.DataModuleCreate();
        ReportExecute = TReportExecute();
        ReportExecute.Quiet = true;
        FreeReportCatalog(ReportExecute);
        LoadReportCatalog(ReportExecute);
        List.OpenList(listFile);
        ReportSort.Silent = ReportSort.NoMessages = true;
        SetReportGatherer(GatherRecordsForReport);
        // As in the program, the statement reports write their statements.
        MakePostageStatementWriter = [] { return std::make_shared<TVxPostageStatements>(); };
    }
    ~TToolSession()
    {
        SetReportPrinting(nullptr);
        if (List.ibtList.InTransaction())
            List.ibtList.Commit();
        config_.reset();
        List.CloseList();
        std::fflush(Out);
    }

    ReportCtrlFlds& Report(const std::string& id)
    {
        CurrentReport = FindReportByID(id);
        if (!CurrentReport)
            throw EVxException("No report " + id + " in the catalog");
        return *CurrentReport;
    }

    // The entry's engine prints to the target.
    void UsePrinter(const ReportCtrlFlds& entry, const TPrintTarget& target)
    {
        // The target given here, not the user's saved printer choices.
        struct TWithoutConfig {
            TutConfigRootNode* kept = std::exchange(ConfigTree, nullptr);
            ~TWithoutConfig() { ConfigTree = kept; }
        } withoutConfig;
        TReportEngineKind kind = TReportEngineKind::Report;
        ReportEngineOf(entry.OutPutReportEngine, kind);
        printing_ = std::make_unique<TPdmPrinting>();
        printing_->DataModuleCreate(vxos::ProgramDir());
        printing_->SetPopUpErrors(false);
        auto bridge = std::make_unique<TReportPrintingBridge>(*printing_);
        ConfigurePrintEngine(bridge->Engine(kind), kind == TReportEngineKind::Report, target.Printer, target.Driver,
                             target.Output);
        printer_ = std::move(bridge);
        SetReportPrinting(printer_.get());
    }
    void UseJobFile(const std::string& file)
    {
        printer_ = std::make_unique<TJobFilePrinting>(file);
        SetReportPrinting(printer_.get());
    }

    // The program's configuration with the list's keys, for runs whose
    // gathering or dialogs read settings; the catalog is read again under
    // them (the pallet placards are the list's only with pallets).
    void UseListConfig()
    {
        config_.emplace(GetProgramDir());
        List.BindListConfig();
        FreeReportCatalog(ReportExecute);
        LoadReportCatalog(ReportExecute);
    }

    std::FILE* Out = nullptr;
    TPdmList List;

private:
    vxui::ScopedMessageBoxAnswer boxes_;
    TPdmProgram program_;
    std::optional<TVxToolConfig> config_;
    std::unique_ptr<TPdmPrinting> printing_;
    std::unique_ptr<IReportPrinting> printer_;
};

int NewestArchiveRow(TPdmList& list)
{
    TVxFBQuery q(list.dbcList, list.ibtList);
    q.SetSQL("select max(POSTAL_REP_ARCHIVE_ID) from TBL_POSTAL_REP_ARCHIVE");
    q.ExecQuery();
    const int newest = q.Fields(0).IsNull() ? 0 : q.Fields(0).AsInteger();
    q.Close();
    return newest;
}

std::size_t LineCount(const std::string& text)
{
    std::size_t count = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        ++count;
    return count;
}

// The unattended choices of one catalog report, as the print dialog makes
// them without asking.
TvxPrintChoices UnaskedChoices(const std::string& id, const ReportCtrlFlds& entry)
{
    TvxPrintChoices choices;
    ResetPrintChoices(choices);
    choices.NoQuestions = true;
    choices.ReportID = choices.OutputReportID = id;
    choices.ReportTitle = entry.Name;
    choices.PrintScope = 1;
    return choices;
}

// The newest archive row of a report; 0 when the list has none.
int NewestArchiveRowOf(TPdmList& list, const std::string& id)
{
    TVxFBQuery q(list.dbcList, list.ibtList);
    q.SetSQL("select max(POSTAL_REP_ARCHIVE_ID) from TBL_POSTAL_REP_ARCHIVE where ALPHA_REPORT_ID = :ID");
    q.ParamByName("ID").SetAsString(id);
    q.ExecQuery();
    const int newest = q.Fields(0).IsNull() ? 0 : q.Fields(0).AsInteger();
    q.Close();
    return newest;
}

// The pages of a PDF the page engine wrote (its page objects).
int PdfPages(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    int pages = 0;
    for (std::size_t at = text.find("/Type /Page"); at != std::string::npos; at = text.find("/Type /Page", at + 1))
        if (at + 11 >= text.size() || text[at + 11] != 's')
            ++pages;
    return pages;
}

// The pages of a report's output: "<ID>.pdf" and the further files an
// orientation change starts ("<ID>-2.pdf" ...); other outputs count as one
// when they are not empty.
int OutputPages(const std::string& folder, const std::string& id, const std::string& extension)
{
    const std::string first = folder + "/" + id + extension;
    if (!std::filesystem::exists(first))
        return 0;
    if (extension != ".pdf")
        return std::filesystem::file_size(first) > 0 ? 1 : 0;
    int pages = PdfPages(first);
    for (int n = 2; std::filesystem::exists(folder + "/" + id + "-" + std::to_string(n) + ".pdf"); ++n)
        pages += PdfPages(folder + "/" + id + "-" + std::to_string(n) + ".pdf");
    return pages;
}

// Labels go to a CSV file of the label engine; everything else to a PDF.
bool LabelOutput(const ReportCtrlFlds& entry) { return entry.OutPutReportEngine == "LABEL"; }
std::string OutputExtension(const ReportCtrlFlds& entry) { return LabelOutput(entry) ? ".csv" : ".pdf"; }

// Whether the Reports dialog prints the report from its archive rows: it
// has an archive name, and is none of the postage statements (which run
// again) and the renewal notices (which the renewal run prints).
bool PrintsFromArchive(const ReportCtrlFlds& entry)
{
    const std::string& id = entry.AlphaReportID;
    return !Trim(entry.ArchiveFileName).empty() && id != "0K" && id != "0U" && id != "2U" && id != "2L";
}

// A postage statement as the Reports dialog runs it: prepared, then run in
// print mode, so that its gathering makes the statement of the close the
// run has taken.
int RunStatementReport(TvxPrintChoices& choices)
{
    TReportExecute& exec = ReportExecute;
    SetUpReportRun(exec);
    std::uint8_t result = kRunOK;
    PrepareReportRun(exec, result, choices);
    if (result != kRunCancelled && result != kRunNoRecords)
        RunSelectedReports(exec, result, false, choices);
    return RunResultValue(result);
}

// One catalog report printed unasked, as the Reports dialog prints it: a
// report with an archive prints its newest archive row, whatever the row
// holds (text, print job, tag lines), and has no data without one; mail
// labels run again over their archived label lines; the postage statements
// are made for the newest close the dialog offers; every other report
// runs. Gives 1, or -1 when nothing was printed.
int PrintUnasked(TPdmList& list, const std::string& id, const ReportCtrlFlds& entry, TvxPrintChoices& choices)
{
    if (id == "0K" || id == "0U") {
        const std::vector<std::string> dates = PostalStatementDates(list, id == "0K", id == "0U", WorkingToday());
        if (dates.empty())
            return -1;
        UseStatementCloseDate(dates.front());
        return RunStatementReport(choices);
    }
    const bool archived = PrintsFromArchive(entry);
    // The support labels "1G" reprint the Marketing Mail labels' archive.
    const int archiveID = archived ? NewestArchiveRowOf(list, id == "1G" ? "03" : id) : 0;
    if (archived && archiveID == 0)
        return -1;
    if (archiveID > 0 && entry.OutputReportType != ortMailLabel) {
        choices.ArchiveID = archiveID;
        return PrintArchivedReport(ReportExecute, choices) ? 1 : -1;
    }
    return RunReportOutput(ReportExecute, choices);
}

std::string OneLine(std::string text)
{
    for (char& ch : text)
        if (ch == '\n' || ch == '\r' || ch == '\t')
            ch = ' ';
    return Trim(text);
}

}  // namespace

int RunRunAllCommand(const std::vector<std::string>& args)
{
    std::string listFile, folder;
    const bool parsed = ParseOptions(args, 1, [&](const std::string& name, const std::string& value) {
        if (name == "--list")
            listFile = value;
        else if (name == "--out")
            folder = value;
        else
            return false;
        return true;
    });
    if (!parsed || listFile.empty() || folder.empty())
        return 2;
    std::filesystem::create_directories(folder);
    folder = std::filesystem::absolute(folder).string();
    TToolSession session(listFile);
    // As in the program, the gatherings read the list's settings.
    session.UseListConfig();
    std::vector<std::string> ids;
    for (const auto& entry : *ReportCatalog)
        if (entry->FirstSubDivision)
            ids.push_back(entry->AlphaReportID);
    int errors = 0;
    for (const std::string& id : ids) {
        // An end signal after a report was put in place ends the run here:
        // the reports not printed yet keep their previous files.
        if (vxos::NotedEndSignal() != 0)
            return 1;
        std::string line;
        try {
            LastBoxText.clear();
            ReportCtrlFlds& entry = session.Report(id);
            const std::string extension = OutputExtension(entry);
            session.UsePrinter(entry, {"file:" + folder + "/" + id + extension, LabelOutput(entry) ? "CSV" : "", ""});
            TvxPrintChoices choices = UnaskedChoices(id, entry);
            const int result = PrintUnasked(session.List, id, entry, choices);
            const int pages = OutputPages(folder, id, extension);
            if (result == 1 && pages > 0)
                line = "printed\t" + std::to_string(pages);
            else if (!LastBoxText.empty())
                line = "error\t" + OneLine(LastBoxText);
            else
                line = "no records";
        } catch (const EVxMissingRateFile& e) {
            // The prices are USPS's: without their file the statement waits.
            line = "skipped\tthe USPS rate file " + e.FileName + " is not installed; it goes in " + e.Folder;
        } catch (const std::exception& e) {
            line = "error\t" + OneLine(e.what());
        }
        if (line.rfind("error", 0) == 0)
            ++errors;
        std::fprintf(session.Out, "%s\t%s\n", id.c_str(), line.c_str());
        std::fflush(session.Out);
    }
    return errors == 0 ? 0 : 1;
}

bool RunRunCommand(const std::vector<std::string>& args)
{
    if (args.size() < 2)
        return false;
    const std::string id = args[1];
    std::string listFile, jobFile;
    TPrintTarget target;
    std::vector<std::pair<int, std::string>> answers;
    std::string form3526;
    const bool parsed = ParseOptions(args, 2, [&](const std::string& name, const std::string& value) {
        if (name == "--list") {
            listFile = value;
        } else if (name == "--out") {
            jobFile = value;
        } else if (name == "--form-3526") {
            if (value != "OK" && value != "Cancel")
                return false;
            form3526 = value;
        } else if (name == "--answer") {
            const std::size_t equals = value.find('=');
            const int n = equals == std::string::npos ? 0 : std::atoi(value.substr(0, equals).c_str());
            if (n < 1 || n > ReportImageOffsets::kQuestions)
                return false;
            answers.emplace_back(n, value.substr(equals + 1));
        } else {
            return TakePrintTarget(target, name, value);
        }
        return true;
    });
    if (!parsed || listFile.empty() || (jobFile.empty() && target.Printer.empty()))
        return false;
    TToolSession session(listFile);
    // As in the program, the gathering reads the list's settings.
    session.UseListConfig();
    TReportExecute& exec = ReportExecute;
    ReportCtrlFlds& entry = session.Report(id);
    if (!answers.empty()) {
        LoadReportDefinition(exec, "SYSTEM", false, false, id);
        LoadReportDefinition(exec, "LIST", false, false, id);
        for (const auto& [n, text] : answers)
            StoreDefaultAnswer(n, text);
        SaveReportDefinition(exec, "NORMAL", id);
        CurrentReport = &entry;
    }
    TvxPrintChoices choices = UnaskedChoices(id, entry);
    if (!target.Printer.empty()) {
        session.UsePrinter(entry, target);
        choices.PrintToFile = !jobFile.empty();
        choices.PrintFileName = jobFile;
    } else {
        session.UseJobFile(jobFile);
    }
    // The Form 3526 dialog answered as given: the statement is the one the
    // list's configuration holds.
    if (!form3526.empty())
        ExecuteForm3526Dialog = [ok = form3526 == "OK"] { return ok; };
    const int result = PrintUnasked(session.List, id, entry, choices);
    if (result != 1)
        std::fprintf(session.Out, "result %d\n", result);
    return true;
}

bool RunSeriesCommand(const std::vector<std::string>& args)
{
    if (args.size() < 5 || args.size() > 6)
        return false;
    const TDateTime date = StrToDateLenient(args[4]);
    if (date == 0)
        return false;
    TToolSession session(args[1]);
    // As in the close, the series' gatherings read the list's settings.
    session.UseListConfig();
    const int before = NewestArchiveRow(session.List);
    CurrentReport = nullptr;
    const int result = RunReport(ReportExecute, args[2], args[3], date, args.size() == 6 ? args[5] : "", nullptr);
    TVxFBQuery q(session.List.dbcList, session.List.ibtList);
    q.SetSQL("select POSTAL_REP_ARCHIVE_ID, REPORT_TYPE, REPORT_DATA from TBL_POSTAL_REP_ARCHIVE "
             "where POSTAL_REP_ARCHIVE_ID > :BEFORE order by POSTAL_REP_ARCHIVE_ID");
    q.ParamByName("BEFORE").SetAsInteger(before);
    for (q.ExecQuery(); !q.Eof(); q.Next())
        std::fprintf(session.Out, "%d\t%s\t%zu\n", q.Fields(0).AsInteger(), q.Fields(1).AsString().c_str(),
                     LineCount(q.Fields(2).IsNull() ? std::string() : q.Fields(2).AsString()));
    q.Close();
    if (result != 1)
        std::fprintf(session.Out, "result %d\n", result);
    return true;
}

bool RunReprintCommand(const std::vector<std::string>& args)
{
    if (args.size() < 3)
        return false;
    const int archiveID = StrToIntSafe(args[2]);
    TPrintTarget target;
    std::string label;
    const bool parsed = ParseOptions(args, 3, [&](const std::string& name, const std::string& value) {
        if (name == "--label") {
            label = value;
            return StrToIntSafe(value) > 0;
        }
        return TakePrintTarget(target, name, value);
    });
    if (!parsed || archiveID <= 0 || target.Printer.empty())
        return false;
    TToolSession session(args[1]);
    TVxFBQuery q(session.List.dbcList, session.List.ibtList);
    q.SetSQL("select ALPHA_REPORT_ID from TBL_POSTAL_REP_ARCHIVE where POSTAL_REP_ARCHIVE_ID = :ARCHIVE_ID");
    q.ParamByName("ARCHIVE_ID").SetAsInteger(archiveID);
    q.ExecQuery();
    if (q.Eof())
        throw EVxException("No archived report " + args[2]);
    const std::string id = q.Fields(0).AsString();
    q.Close();
    ReportCtrlFlds& entry = session.Report(id);
    session.UsePrinter(entry, target);
    TvxPrintChoices choices;
    ResetPrintChoices(choices);
    choices.ArchiveID = archiveID;
    choices.ReportTitle = entry.Name;
    if (!label.empty()) {
        choices.PrintScope = 3;
        choices.SubscriberID = StrToIntSafe(label);
    }
    if (!PrintArchivedReport(ReportExecute, choices)) {
        std::fprintf(session.Out, "result -1\n");
        return true;
    }
    // As the print dialog does: the first print dates the row.
    TVxFBQuery stamp(session.List.dbcList, session.List.ibtList);
    stamp.SetSQL("update TBL_POSTAL_REP_ARCHIVE set PRINTED_DATE = :NOW "
                 "where POSTAL_REP_ARCHIVE_ID = :ARCHIVE_ID and PRINTED_DATE is null");
    stamp.ParamByName("NOW").SetAsDateTime(WorkingNow());
    stamp.ParamByName("ARCHIVE_ID").SetAsInteger(archiveID);
    stamp.ExecQuery();
    stamp.Close();
    return true;
}
