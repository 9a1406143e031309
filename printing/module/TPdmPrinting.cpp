// The printing data module.
#include "printing/module/TPdmPrinting.h"

#include "platform/ui/MessageBox.h"
#include "reports/engine/runner/ReportPrinting.h"

#include <array>
#include <filesystem>

TPdmPrinting* dmPrinting = nullptr;

const char* const kCsvWithHeaderCaption = "CSV with Header Row";
const char* const kLb2WithBarcodesCaption = kLb2WithBarcodesDriver;
const char* const kLb2WithoutBarcodesCaption = kLb2WithoutBarcodesDriver;

namespace {

// Reports that always print on the renewal printer.
constexpr std::array<const char*, 9> kRenewalReports = {"0C", "0I", "0J", "0O", "0P", "2C", "2J", "2K", "2L"};

// True when the folder itself, not a subfolder, has at least one regular file whose extension is
// exactly ".dmi"; the compare is case-sensitive, so ".DMI" does not count.
bool HoldsDriverFile(const std::string& folder)
{
    std::error_code error;
    // The error_code overloads keep a missing or unreadable folder from throwing. Such a folder
    // just ends the loop and counts as holding no driver, so the search can go on to the next
    // candidate.
    std::filesystem::directory_iterator it(folder, error);
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        const std::filesystem::path& path = it->path();
        std::error_code ignored;
        if (it->is_regular_file(ignored) && path.extension() == ".dmi")
            return true;
    }
    return false;
}

bool HoldsBarcodeFont(const std::string& folder)
{
    std::error_code ignored;
    return std::filesystem::is_regular_file(folder + "/IDAutomationPOSTNET.ttf", ignored);
}

// Only the exact names "gdi" and "pdflib" give false; any other driver name, "CSV" included,
// counts as a device driver.
bool IsDeviceDriver(const TPrintEngine& engine)
{
    return engine.PrinterDriver != "gdi" && engine.PrinterDriver != "pdflib";
}

}  // namespace

TPdmPrinting::TPdmPrinting()
{
    // The engines keep plain pointers into this object. The raw printers are declared before the
    // engines, so they are built first and destroyed last, and the pointers hold for an engine's
    // whole life.
    ReportPrintEngine1.RawPrinter = &RAWPrinter1;
    LabelPrintEngine1.RawPrinter = &RAWPrinter2;
    RenewalPrintEngine1.RawPrinter = &RAWPrinter3;
    dmPrinting = this;
}

TPdmPrinting::~TPdmPrinting()
{
    // Each global is cleared only while it still names this object, so destroying an older module
    // does not unhook one that was registered after it.
    if (dmPrinting == this)
        dmPrinting = nullptr;
    if (ReportPrintDevices() == this)
        SetReportPrintDevices(nullptr);
}

void TPdmPrinting::DataModuleCreate(const std::string& programFolder)
{
    // Both folders are looked up once and then given to all three engines, so a failed search
    // warns once instead of once for each engine.
    const std::string drivers = FindDriverFolder(programFolder);
    const std::string fonts = FindFontFolder(programFolder);
    for (TPrintEngine* engine : {&LabelPrintEngine1, &ReportPrintEngine1, &RenewalPrintEngine1}) {
        engine->DriverPath = drivers;
        engine->FontPath = fonts;
    }
    XMLParser1.Establish(nullptr, LabelPrintEngine1, ReportPrintEngine1, RenewalPrintEngine1);
    FoParser1.Establish(nullptr, LabelPrintEngine1, ReportPrintEngine1, RenewalPrintEngine1);
    SetReportPrintDevices(this);
}

std::string TPdmPrinting::FindDriverFolder(const std::string& programFolder)
{
    // The order sets the priority. With program folder "/app" and drivers only in
    // "/app/../drivers", the first two candidates fail and that third path is returned as written,
    // not normalised.
    for (const std::string& folder : {programFolder, programFolder + "/drivers", programFolder + "/../drivers",
                                      programFolder + "/lib/vxPrintEngine/drivers"})
        if (HoldsDriverFile(folder))
            return folder;
    vxui::MessageDlg("Unable to locate the advanced printer drivers.\r\n"
                     "You may not be able to print to some of your printers.",
                     vxui::MsgDlgType::mtWarning, vxui::mbOK);
    return programFolder;
}

std::string TPdmPrinting::FindFontFolder(const std::string& programFolder)
{
    for (const std::string& folder :
         {programFolder, programFolder + "/fonts",
          programFolder + "/lib/vxPrintEngine/fonts/IDAutomation_PostnetFontAdvantage",
          programFolder + "/../fonts/IDAutomation_PostnetFontAdvantage"})
        if (HoldsBarcodeFont(folder))
            return folder;
    vxui::MessageDlg("Unable to locate the bar code fonts.\r\nSome of your reports may not print correctly.",
                     vxui::MsgDlgType::mtWarning, vxui::mbOK);
    return programFolder;
}

bool TPdmPrinting::IsReportDeviceDriver() const
{
    return IsDeviceDriver(ReportPrintEngine1);
}

bool TPdmPrinting::IsLabelDeviceDriver() const
{
    return IsDeviceDriver(LabelPrintEngine1);
}

bool TPdmPrinting::IsRenewalDeviceDriver() const
{
    return IsDeviceDriver(RenewalPrintEngine1);
}

bool TPdmPrinting::ChoosePrinters(QWidget* owner, bool listOpen, bool developerRunMode)
{
    return XMLParser1.ChoosePrinters(owner, LabelPrintEngine1, ReportPrintEngine1, RenewalPrintEngine1,
                                     listOpen && !developerRunMode);
}

int TPdmPrinting::GetReportPrinterKind(const std::string& reportID, int printerType)
{
    // The report ID is tested before the printer type, so "2L" gives 3 even with printerType 1. An
    // ID outside the list goes by its type: "03" with 2 gives 2, and with 7 gives 0.
    for (const char* renewal : kRenewalReports)
        if (reportID == renewal)
            return 3;
    return printerType == 1 ? 1 : printerType == 2 ? 2 : 0;
}

void TPdmPrinting::SetPopUpErrors(bool value)
{
    LabelPrintEngine1.PopUpErrors = value;
    ReportPrintEngine1.PopUpErrors = value;
    RenewalPrintEngine1.PopUpErrors = value;
}
