// The report runners' print sequence on the printing data module.
#include "printing/module/TReportPrintingBridge.h"

// The Report case leaves the switch and shares the last return, so a value outside the enumeration
// also gets the page report engine.
TPrintEngine& TReportPrintingBridge::Engine(TReportEngineKind engine) const
{
    switch (engine) {
    case TReportEngineKind::Label: return printing_.LabelPrintEngine1;
    case TReportEngineKind::Renewal: return printing_.RenewalPrintEngine1;
    case TReportEngineKind::Report: break;
    }
    return printing_.ReportPrintEngine1;
}

std::string TReportPrintingBridge::PrinterDriver(TReportEngineKind engine) const { return Engine(engine).PrinterDriver; }

void TReportPrintingBridge::SetPrinterDriver(TReportEngineKind engine, const std::string& driver)
{
    Engine(engine).PrinterDriver = driver;
}

std::string TReportPrintingBridge::PrintFile(TReportEngineKind engine) const { return Engine(engine).PrintFile(); }

bool TReportPrintingBridge::PrintJob(TReportEngineKind kind, bool xslFo, const std::string& documentName,
                                     const TVxLines& lines, const std::string& jobFile, std::string& returnValues)
{
    TPrintEngine& engine = Engine(kind);
    // False means no document was begun here: an engine that already carries an error is not even
    // opened, so there is nothing to end.
    if (engine.LastError != 0 || !engine.OpenPrinter())
        return false;
    // Ends the document when the parser throws. A second exception leaving this destructor during
    // unwinding would terminate the program, hence the catch-all.
    struct EndDocument {
        TPrintEngine& Engine;
        bool Ended = false;
        ~EndDocument()
        {
            if (Ended)
                return;
            try {
                Engine.EndDocument();
            } catch (...) {
                // The parser's own failure is the one reported.
            }
        }
    } end {engine};
    // If LastError is set after opening, parsing is skipped and returnValues keeps the caller's
    // value, but the document is still ended. A true result says that the printer was opened, not
    // that a job was parsed.
    if (engine.LastError == 0) {
        TvxParser& parser = xslFo ? static_cast<TvxParser&>(printing_.FoParser1) : printing_.XMLParser1;
        // The two parsers are shared by all engines, so each job must point its parser at its own
        // engine first; the last job may have left it on another.
        parser.SetPrintEngine(&engine);
        parser.PrintEngine()->SetDocumentName(documentName);
        if (!jobFile.empty())
            parser.ParseFile(jobFile);
        else
            parser.Parse(lines);
        returnValues = parser.GetReturnValues();
    }
    // Set before the call, so that an EndDocument that throws is not called a second time by the
    // guard and its exception reaches the caller.
    end.Ended = true;
    engine.EndDocument();
    return true;
}
