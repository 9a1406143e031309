// The runners' way to the print engines (see ReportPrinting.h).
#include "reports/engine/runner/ReportPrinting.h"

#include "base/VxException.h"
#include "foundation/text/VxStrUtil.h"
#include "reports/engine/definitions/ReportImage.h"
#include "reports/engine/program/ReportProgram.h"
#include "reports/engine/state/TReportExecute.h"


namespace {

IReportPrinting* Installed = nullptr;

bool Question14Answered() { return ReportImage[ReportImageOffsets::AnswerSlot(14)] != 0; }

}  // namespace

void SetReportPrinting(IReportPrinting* printing) { Installed = printing; }

IReportPrinting* ReportPrinting() { return Installed; }

bool ReportEngineOf(const std::string& outputEngine, TReportEngineKind& engine)
{
    // An "XSLT" report's lines are an XML document naming its stylesheet:
    // the report engine prints it through its FO parser.
    if (outputEngine == "PAGE" || outputEngine == "FORMSTAMPER" || outputEngine == "XSLT")
        engine = TReportEngineKind::Report;
    else if (outputEngine == "RENEWAL")
        engine = TReportEngineKind::Renewal;
    else if (outputEngine == "LABEL")
        engine = TReportEngineKind::Label;
    else
        return false;
    return true;
}

void SetLabelOutputCode(TReportExecute&)
{
    const std::string id = RunReportID();
    if (!Installed || (id != "03" && id != "04"))
        return;
    const std::string driver = Installed->PrinterDriver(TReportEngineKind::Label);
    std::string code = driver;
    if (driver == "CSV")
        code = "CSV";
    else if (driver == "CSV with Header Row")
        code = "CSVH";
    else if (driver == "JS2")
        code = "JS2";
    else if (driver == kLb2WithoutBarcodesDriver)
        code = "LB2X";
    else if (driver.rfind("LB2", 0) == 0)
        code = "LB2";
    else
        return;
    if (Question14Answered())
        code += "N";
    Installed->SetPrinterDriver(TReportEngineKind::Label, code);
}

void RestoreLabelDriverName(TReportExecute&)
{
    if (!Installed)
        return;
    std::string driver = Installed->PrinterDriver(TReportEngineKind::Label);
    if (driver == "CSVN")
        driver = "CSV";
    else if (driver == "CSVHN")
        driver = "CSVH";
    else if (driver == "JS2N")
        driver = "JS2";
    else if (driver == "LB2" || driver == "LB2N")
        driver = kLb2WithBarcodesDriver;
    else if (driver == "LB2X" || driver == "LB2XN")
        driver = kLb2WithoutBarcodesDriver;
    if (driver == "CSVH")
        driver = "CSV with Header Row";
    Installed->SetPrinterDriver(TReportEngineKind::Label, driver);
}

void SaveLinesToFile(const TVxLines& lines, const std::string& file) { SaveStringsToFile(lines, file); }
