// The XSL-FO front end: prints a document that is either formatting objects
// or XML naming its XSL stylesheet (tray tags, pallet placards, container
// tags). libxml2 reads it, libxslt transforms it when needed, and the page
// layout (FoPageLayout) draws the formatting objects on the attached engine.
//
// Every document is read with options of its own: no network, no DTD
// loading, no entity substitution; a transformation may not write files or
// use the network. Nothing here changes libxml2's process-wide settings, which
// the program's other XML readers share.
#pragma once

#include "printengine/core/PageEngine.h"
#include "printengine/jobs/foParserExceptions.h"

#include <memory>
#include <string>
#include <vector>

class PrintEngine;
typedef struct _xmlDoc xmlDoc;

class foParser {
public:
    foParser();
    ~foParser();
    foParser(const foParser&) = delete;
    foParser& operator=(const foParser&) = delete;

    void Parse(const std::string& fileName);
    void SetPrintEngine(PrintEngine* engine);
    void SetProgressCallback(ProgressCallback callback);
    bool SetTestMode(bool on);
    int SetTestMode(int mode);
    bool GetTestMode();
    int GetErrorCode();
    int GetErrorType();
    bool IsError();
    std::vector<std::string> GetErrorDescription();
    std::vector<std::string> GetErrorDescription(int code, int type);
    std::string GetReturnValues();
    double GetPageHeight();
    double GetPageWidth();
    void SetFontDirectory(const std::string& directory);
    void SelectPrinter(const std::string& printerName);
    void SelectPrinterDialog(const std::string& driverName);
    void PrintAll();
    void PrintRange(const std::string& ranges);
    int PreviewPageDC(int page, cairo_t* dc, int top, int bottom, int left, int right);

    // Where a stylesheet named in a document is read: a bare name from the
    // program folder's reports/, any other name as written.
    static std::string stylesheetPath(const std::string& href);

    // Used by the page layout.
    void progress(int code, int value);
    void setErrorCode(int code) { errorCode = code; }

private:
    xmlDoc* transform(xmlDoc* document);
    void readReportHeader(xmlDoc* document);
    void trace(const std::string& line) const;
    void attach(std::unique_ptr<PrintEngine> engine);

    bool testMode = false;
    int errorCode = 0;
    int errorType = 0;
    std::vector<std::string> description;
    std::string fontDirectory = "./";
    PrintEngine* printEngine = nullptr;
    ProgressCallback progressCallback = nullptr;
    // Engines made by SelectPrinter and SelectPrinterDialog, freed when
    // replaced or with the parser.
    std::unique_ptr<PrintEngine> ownedEngine;
};
