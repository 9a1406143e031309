// TPdmPrinting: the process-wide holder of the three print engines (page
// reports, labels, renewal notices), their raw printers and the two job
// parsers. At creation it finds the driver and bar-code font folders and
// applies the saved printer choices without showing a dialog.
#pragma once

#include "printing/engine/TPrintEngine.h"
#include "printing/engine/TXMLParser.h"
#include "printing/module/TRAWPrinter.h"
#include "reports/engine/state/TvxPrintChoices.h"

#include <string>

class QWidget;

// Captions of the label file formats the report runner turns into the
// library's "CSVH", "LB2" and "LB2X" before a label job.
extern const char* const kCsvWithHeaderCaption;     // "CSV with Header Row"
extern const char* const kLb2WithBarcodesCaption;   // 16 lines with bar codes
extern const char* const kLb2WithoutBarcodesCaption;  // 14 lines without

class TPdmPrinting : public IReportPrintDevices {
public:
    TPdmPrinting();
    ~TPdmPrinting() override;

    // Finds the folders of `programFolder` and applies the saved choices.
    void DataModuleCreate(const std::string& programFolder);

    bool IsReportDeviceDriver() const override;
    bool IsLabelDeviceDriver() const override;
    bool IsRenewalDeviceDriver() const override;
    // The Configure Printers dialog; the choices go to the list's settings
    // only when a list is open outside the developer run modes.
    bool ChoosePrinters(QWidget* owner, bool listOpen, bool developerRunMode);
    // 1 label, 2 page, 3 renewal printer, 0 any other.
    static int GetReportPrinterKind(const std::string& reportID, int printerType);
    // The first candidate folder holding what it needs; the program folder,
    // after a warning, when none does.
    static std::string FindDriverFolder(const std::string& programFolder);
    static std::string FindFontFolder(const std::string& programFolder);
    // The three engines' PopUpErrors.
    void SetPopUpErrors(bool value);

    TRAWPrinter RAWPrinter1, RAWPrinter2, RAWPrinter3;
    TPrintEngine ReportPrintEngine1, LabelPrintEngine1, RenewalPrintEngine1;
    TXMLParser XMLParser1;
    TFoParser FoParser1;
};

// The data module of the run, set while one exists.
extern TPdmPrinting* dmPrinting;
