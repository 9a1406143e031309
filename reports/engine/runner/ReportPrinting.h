// ReportPrinting: how the report runners reach the print engines of the
// printing front end, which lives above the engine. The printing front end
// installs its answer; without one a run prints nothing and says so.
// SetLabelOutputCode and RestoreLabelDriverName turn the label engine's
// driver name into the output codes of the label file writers and back.
#pragma once

#include "foundation/text/VxStrUtil.h"

#include <string>

struct TReportExecute;

enum class TReportEngineKind { Report, Label, Renewal };

class IReportPrinting {
public:
    virtual ~IReportPrinting() = default;
    virtual std::string PrinterDriver(TReportEngineKind engine) const = 0;
    virtual void SetPrinterDriver(TReportEngineKind engine, const std::string& driver) = 0;
    // The engine's output file; empty when it prints to a printer.
    virtual std::string PrintFile(TReportEngineKind engine) const = 0;
    // One print: the engine opens its printer (false, and nothing more,
    // when it cannot); while it reports no error the XSL-FO or XML parser
    // lays out the job (the file `jobFile` when given, else `lines`) under
    // the document name and hands back its return values; the document is
    // ended either way. Raises what the engine or parser raise.
    virtual bool PrintJob(TReportEngineKind engine, bool xslFo, const std::string& documentName,
                          const TVxLines& lines, const std::string& jobFile, std::string& returnValues) = 0;
};

void SetReportPrinting(IReportPrinting* printing);
// Null while none is installed.
IReportPrinting* ReportPrinting();

// The display names of the two LB2 label drivers.
inline constexpr const char* kLb2WithBarcodesDriver = "LB2 16 Line Labels (with barcodes)";
inline constexpr const char* kLb2WithoutBarcodesDriver = "LB2 14 Line Labels (no barcodes)";

// The engine an OutPutReportEngine names ("PAGE", "FORMSTAMPER" and
// "XSLT" the report engine); false for any other name.
bool ReportEngineOf(const std::string& outputEngine, TReportEngineKind& engine);

// The label engine's driver name as the output code of reports 03 and 04
// (question 14 answered: the "N" codes); other reports leave it.
void SetLabelOutputCode(TReportExecute& exec);
void RestoreLabelDriverName(TReportExecute& exec);

// Writes the lines to the file, one a line, as a whole file.
void SaveLinesToFile(const TVxLines& lines, const std::string& file);
