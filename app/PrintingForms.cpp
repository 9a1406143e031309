// Registration of the printing forms (see PrintingForms.h).
#include "app/PrintingForms.h"

#include "foundation/system/TvxLogger.h"
#include "foundation/system/VxOsUtil.h"
#include "platform/ui/MessageBox.h"
#include "printing/dialogs/TPdgPrintOptions.h"
#include "printing/library/VxPrintLibrary.h"
#include "printing/module/TPdmPrinting.h"
#include "shell/TPfmMain.h"
#include "shell/VxNeighbourServices.h"
#include "shell/VxStartupOrder.h"

#include <memory>

namespace {

TPdgSelectPages* dgSelectPages = nullptr;

// What the report service holds of printing while the report dialogs are
// not part of the build: the engines' error mode and the list's copy of the
// printer choices. The main window reports the report runs as not built.
class TPrintingReportService : public IReportService {
public:
    bool RunsReports() const override { return false; }
    void SetNoMessageBoxes(bool) override {}
    void SetPopUpErrors(bool value) override
    {
        if (dmPrinting)
            dmPrinting->SetPopUpErrors(value);
    }
    bool PrintArchivedReports(const std::string&, const std::string&, const std::string&, const std::string&,
                              const std::string&) override
    {
        return false;
    }
    bool RunEDocReports(int) override { return false; }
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
        HookMainWindow();
        return std::shared_ptr<void>(made.get(), [made, service](void*) {
            NeighbourServices().reports = nullptr;
            if (PfmMain) {
                PfmMain->PrinterClassList = {};
                PfmMain->ChoosePrinters = {};
            }
        });
    });
    app.Register("TPdgPrintOptions", []() -> std::shared_ptr<void> {
        PrintOptionsDialog();
        return nullptr;
    });
    app.Register("TPdgSelectPages", [] { return MakeSingleton(dgSelectPages); });
}
