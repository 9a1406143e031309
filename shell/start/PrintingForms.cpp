// Registration of the printing forms (see PrintingForms.h).
#include "shell/start/PrintingForms.h"
#include "shell/start/EDocForms.h"
#include "shell/start/PrintTests.h"

#include "foundation/system/TvxLogger.h"
#include "foundation/system/VxOsUtil.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/ui/MessageBox.h"
#include "printing/dialogs/TPdgPrintOptions.h"
#include "printing/library/VxPrintLibrary.h"
#include "printing/module/TPdmPrinting.h"
#include "printing/module/TReportPrintingBridge.h"
#include "printing/reports/TPdgPrintReports.h"
#include "printing/reports/TPdmReports.h"
#include "printing/reports/TutAutoPrint.h"
#include "reports/engine/editor/TPdgEditReports.h"
#include "reports/engine/runner/ReportEntryPoints.h"
#include "reports/gather/renewals/RenewalNoticeRun.h"
#include "reports/gather/run/GatherState.h"
#include "session/list/TPdmList.h"
#include "session/python/TPfmPythonReport.h"
#include "session/seams/VxNeighbourServices.h"
#include "shell/start/VxStartupOrder.h"
#include "shell/testbed/TPfmTestBed.h"
#include "shell/window/TPfmMain.h"

#include <memory>

namespace {

TPdgSelectPages* dgSelectPages = nullptr;

// The report service: the Reports dialog (Task > Reports..., the eDoc
// verbs, automatic printing), the routine series of the report engine, the
// engines' error mode and the list's copy of the printer choices.
class TPrintingReportService : public IReportService {
public:
    void SetNoMessageBoxes(bool value) override
    {
        ReportExecute.Quiet = value;
        ReportSort.NoMessages = value;
    }
    void SetNewspaperSort(bool newspaper) override { ReportSort.NewspaperSort = newspaper; }
    void SetPopUpErrors(bool value) override
    {
        if (dmPrinting)
            dmPrinting->SetPopUpErrors(value);
    }
    bool PrintArchivedReports(const std::string& advancedDriver, const std::string& logFile,
                              const std::string& outputFile, const std::string& printerName,
                              const std::string& reportName) override
    {
        if (!PdgPrintReports)
            return false;
        TutAutoPrint print(*PdgPrintReports);
        print.AdvancedDriver = advancedDriver;
        print.CloseIssueDate = 0;
        print.LogFile = logFile;
        print.OutputFile = outputFile;
        print.PrinterName = printerName;
        print.ReportName = reportName;
        SetNoMessageBoxes(true);
        return print.PrintArchivedReports();
    }
    bool RunEDocReports(int eDocMode) override
    {
        if (!PdgPrintReports)
            return false;
        PdgPrintReports->CallerChoices = nullptr;
        PdgPrintReports->EDocAction = static_cast<std::uint8_t>(eDocMode);
        return PdgPrintReports->PrepareReports();
    }
    bool PrepareReports(bool& submitPrintToMail) override
    {
        submitPrintToMail = false;
        if (!PdgPrintReports)
            return false;
        PdgPrintReports->CallerChoices = nullptr;
        const bool ok = PdgPrintReports->PrepareReports();
        submitPrintToMail = PdgPrintReports->SubmitPTMRequested;
        return ok;
    }
    int RunReport(const std::string& routine, const std::string& subdivision, const std::string& reportCode,
                  double date) override
    {
        // The renewal series here is the close's: it selects by the dates the close planned.
        if (routine == "SR_RT")
            TakeCloseRenewalDates(ReportExecute);
        return ::RunReport(ReportExecute, routine, subdivision, date, reportCode, nullptr);
    }
    void SavePrinterDefaultsToList() override
    {
        if (dmPrinting)
            dmPrinting->XMLParser1.SavePrinterDefaultsToList(PfmMain, dmPrinting->LabelPrintEngine1,
                                                             dmPrinting->ReportPrintEngine1,
                                                             dmPrinting->RenewalPrintEngine1);
    }
};

TPrintingReportService* ReportService = nullptr;

void HookMainWindow()
{
    if (!PfmMain)
        return;
    PfmMain->PrinterClassList = [] {
        return dmPrinting ? dmPrinting->LabelPrintEngine1.PrinterClassList() : std::vector<std::string>();
    };
    PfmMain->ChoosePrinters = [](bool listOpen, bool developerRunMode) {
        return dmPrinting && dmPrinting->ChoosePrinters(PfmMain, listOpen, developerRunMode);
    };
    // The Test menu's print tests wait for the user's Done.
    PfmMain->PrintTestLabels = [] { PrintTestLabels(PfmMain, true); };
    PfmMain->PrintTestReport = [] { PrintTestReport(PfmMain, true); };
    PfmMain->PrintTestXml = [] { PrintTestXml(PfmMain, true); };
    PfmMain->ChooseTestPrinters = [] {
        if (!dmPrinting) return;
        dmPrinting->XMLParser1.ChoosePrinters(PfmMain, dmPrinting->LabelPrintEngine1, dmPrinting->ReportPrintEngine1,
                                              dmPrinting->RenewalPrintEngine1, false);
    };
    // The readiness test bed's printer steps do not wait.
    TPfmTestBed::PrintTestLabels = PrintTestLabels;
    TPfmTestBed::PrintTestReport = PrintTestReport;
    TPfmTestBed::ChoosePrinters = [](QWidget* owner) {
        if (!dmPrinting) return false;
        dmPrinting->XMLParser1.ChoosePrinters(owner, dmPrinting->LabelPrintEngine1, dmPrinting->ReportPrintEngine1,
                                              dmPrinting->RenewalPrintEngine1, false);
        bool named = true;
        for (const TRAWPrinter* raw : {&dmPrinting->RAWPrinter1, &dmPrinting->RAWPrinter2, &dmPrinting->RAWPrinter3})
            named = named && !Trim(raw->PrinterName).empty();
        return named;
    };
}

// The Python developer window's Print: the memo as a job on the report engine.
void PrintJobLines(const std::vector<std::string>& lines)
{
    if (!dmPrinting) return;
    TPrintEngine& engine = dmPrinting->ReportPrintEngine1;
    engine.OpenPrinter();
    try {
        dmPrinting->XMLParser1.SetPrintEngine(&engine);
        dmPrinting->XMLParser1.Parse(lines);
    } catch (...) {
        engine.EndDocument();
        throw;
    }
    engine.EndDocument();
}

}  // namespace

void RegisterPrintingForms(TVxApplication& app)
{
    app.Register("TPdmPrinting", []() -> std::shared_ptr<void> {
        std::shared_ptr<void> made;
        try {
            made = MakeSingleton(dmPrinting);
            dmPrinting->DataModuleCreate(GetProgramDir());
        } catch (const EvxPrintLibraryMissing& e) {
            // The program runs on without printing.
            vxui::MessageDlg(e.what(), vxui::MsgDlgType::mtWarning, vxui::mbOK);
            return nullptr;
        }
        auto service = MakeSingleton(ReportService);
        NeighbourServices().reports = ReportService;
        auto bridge = std::make_shared<TReportPrintingBridge>(*dmPrinting);
        SetReportPrinting(bridge.get());
        HookMainWindow();
        if (PfmPythonReport) PfmPythonReport->PrintJob = PrintJobLines;
        return std::shared_ptr<void>(made.get(), [made, service, bridge](void*) {
            if (PfmPythonReport) PfmPythonReport->PrintJob = {};
            SetReportPrinting(nullptr);
            NeighbourServices().reports = nullptr;
            if (PfmMain) {
                PfmMain->PrinterClassList = {};
                PfmMain->ChoosePrinters = {};
                PfmMain->PrintTestLabels = {};
                PfmMain->PrintTestReport = {};
                PfmMain->PrintTestXml = {};
                PfmMain->ChooseTestPrinters = {};
            }
            TPfmTestBed::PrintTestLabels = {};
            TPfmTestBed::PrintTestReport = {};
            TPfmTestBed::ChoosePrinters = {};
        });
    });
    app.Register("TPdgPrintOptions", []() -> std::shared_ptr<void> {
        PrintOptionsDialog();
        return nullptr;
    });
    app.Register("TPdgSelectPages", [] { return MakeSingleton(dgSelectPages); });
    app.Register("TPdmReports", [] { return MakeSingleton(PdmReports, *dmList); });
    app.Register("TPdgPrintReports", []() -> std::shared_ptr<void> {
        auto made = MakeSingleton(PdgPrintReports, nullptr);
        PdgPrintReports->MainForm = PfmMain;
        PdgPrintReports->Log = [](int level, const std::string& line) {
            TvxLogger* logger = PfmMain ? PfmMain->Logger() : nullptr;
            if (!logger)
                return;
            if (level >= 3)
                logger->Error(line);
            else if (level == 2)
                logger->Warning(line);
            else
                logger->Info(line);
        };
        SetReportEditorOpener([](QWidget* parent) { ShowEditReports(parent); });
        auto eDoc = InstallPrintReportsEDoc(*PdgPrintReports);
        return std::shared_ptr<void>(made.get(), [made, eDoc](void*) mutable {
            eDoc.reset();
            SetReportEditorOpener({});
        });
    });
}
