// TPrintEngine: the program's side of one PrintEngine object of the print
// library, for one kind of output (page reports, labels or renewal notices).
// A job runs OpenPrinter, a job parser laying out the pages on Handle(),
// then EndDocument, which previews or prints, closes the library's printer,
// copies raw output to the raw printer and deletes the temporary "TPE" file.
// Library failures end in ReportError: one error box, or
// EvxPrintEngineException while PopUpErrors is off.
#pragma once

#include "base/VxException.h"

#include <string>
#include <vector>

class TRAWPrinter;
typedef struct _cairo cairo_t;

class EvxPrintEngineBaseException : public EVxException {
public:
    using EVxException::EVxException;
};

class EvxPrintEngineException : public EvxPrintEngineBaseException {
public:
    using EvxPrintEngineBaseException::EvxPrintEngineBaseException;
};

// What the preview window shows of the job's report.
struct TPrintReportIdentity {
    std::string Date, List, Name, Site;
};

class TPrintEngine {
public:
    TPrintEngine();
    ~TPrintEngine();
    TPrintEngine(const TPrintEngine&) = delete;
    TPrintEngine& operator=(const TPrintEngine&) = delete;

    // ---- properties ----
    void SetDocumentName(const std::string& name);
    std::string DriverPath = "./";
    std::string FontPath = "./";
    bool isTempFile() const { return isTempFile_; }
    int LastError = 0;
    std::string PageLayout;
    // 1 label and renewal layouts, 2 page report layouts.
    int PageLayoutKind = 0;
    std::string PageRanges;
    bool PopUpErrors = true;
    bool Preview = false;
    // Refilled on every read; both read the same list.
    const std::vector<std::string>& PrinterClassList() { return GetPrinterClassList(); }
    const std::vector<std::string>& PrinterList() { return GetPrinterList(); }
    std::string PrinterDriver;
    const std::string& PrintFile() const { return printFile_; }
    void SetPrintFile(const std::string& name);
    TRAWPrinter* RawPrinter = nullptr;
    void* Handle() const { return libraryHandle_; }

    // ---- a job ----
    // False only when the user declined to retry an output file that could
    // not be replaced.
    bool OpenPrinter();
    void EndDocument();
    void SelectDriver(const std::string& driver, const std::string& output);
    void ReportError(const std::string& text);

    // ---- pages ----
    void PrintDocument();
    void PrintPage(int page);
    void PrintPageRanges(const std::string& ranges);
    void PreviewPage(int page, cairo_t* dc, int top, int bottom, int left, int right);
    int GetPageCount();
    double GetPageHeight();
    double GetPageWidth();
    TPrintReportIdentity ReportIdentity();

    const std::vector<std::string>& GetPrinterClassList();
    const std::vector<std::string>& GetPrinterList();

    // How long OpenPrinter waits before it tries an output file again.
    static int RewriteWaitMilliseconds;

private:
    const std::vector<std::string>& LoadPrinterNames(bool allLines);
    bool MakeTempFile();
    bool ReplaceOutputFile();
    void CopyRawOutput();
    void DeleteTempFile();

    void* libraryHandle_ = nullptr;
    std::vector<std::string> printerNames_;
    std::string printFile_;
    bool isTempFile_ = false;
    bool jobFailed_ = false;  // a failure of the job was raised: nothing prints
};

// "The following error occurred while printing:" with the text.
std::string PrintingErrorText(const std::string& error);
// "Unable to rewrite file ..." with the retry question.
std::string RewriteFileQuestion(const std::string& fileName);
