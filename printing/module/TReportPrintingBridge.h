// TReportPrintingBridge: the printing data module's engines and parsers as
// the report runners see them (IReportPrinting). The program and the tools
// install one over their TPdmPrinting.
#pragma once

#include "printing/module/TPdmPrinting.h"
#include "reports/engine/runner/ReportPrinting.h"

class TReportPrintingBridge : public IReportPrinting {
public:
    explicit TReportPrintingBridge(TPdmPrinting& printing) : printing_(printing) {}

    std::string PrinterDriver(TReportEngineKind engine) const override;
    void SetPrinterDriver(TReportEngineKind engine, const std::string& driver) override;
    std::string PrintFile(TReportEngineKind engine) const override;
    bool PrintJob(TReportEngineKind engine, bool xslFo, const std::string& documentName, const TVxLines& lines,
                  const std::string& jobFile, std::string& returnValues) override;

    TPrintEngine& Engine(TReportEngineKind engine) const;

private:
    TPdmPrinting& printing_;
};
