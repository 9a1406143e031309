// The print engine component over the library's PrintEngine object.
#include "printing/engine/TPrintEngine.h"

#include "foundation/system/VxFileUtil.h"
#include "platform/os/Files.h"
#include "platform/os/OutputGate.h"
#include "platform/os/StagedOutput.h"
#include "platform/ui/MessageBox.h"
#include "printing/dialogs/TPdgPreview.h"
#include "printing/library/VxPrintLibrary.h"
#include "printing/module/TRAWPrinter.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <thread>
#include <utility>

namespace {

// The raw copy reads the output file in blocks of this size.
constexpr size_t kRawCopyBlock = 1024;

std::string TextFromBuffer(void (*get)(void*, char*, int), void* handle)
{
    char buffer[1024] = {};
    get(handle, buffer, sizeof buffer);
    return buffer;
}

}  // namespace

int TPrintEngine::RewriteWaitMilliseconds = 250;

std::string PrintingErrorText(const std::string& error)
{
    return "The following error occurred while printing:\r\n\n" + error +
           "\r\n\nYou might need to change your printer settings or "
           "check your printer connection before printing again.";
}

std::string RewriteFileQuestion(const std::string& fileName)
{
    return "Unable to rewrite file " + fileName +
           "\r\n\nPausing to give you a chance to resolve the problem.\r\n\n"
           "Common problems are having the file open in another program, "
           "not having a disk inserted into a removable disk drive, and "
           "not being connected to a network share.\r\n\nDo you want to try again?";
}

TPrintEngine::TPrintEngine()
{
    PrintLibrary().newPrintEngine(&libraryHandle_);
}

TPrintEngine::~TPrintEngine()
{
    DeleteTempFile();
    try {
        PrintLibrary().delPrintEngine(&libraryHandle_);
    } catch (const std::exception&) {
        // A handle the library no longer knows: nothing left to free.
    }
    libraryHandle_ = nullptr;
}

void TPrintEngine::SetDocumentName(const std::string& name)
{
    PrintLibrary().setDocumentName(libraryHandle_, name.c_str());
}

void TPrintEngine::SetPrintFile(const std::string& name)
{
    printFile_ = name;
    isTempFile_ = name.empty();
}

void TPrintEngine::ReportError(const std::string& text)
{
    if (text.empty())
        return;
    // A job with an error prints nothing: EndDocument leaves the old output.
    jobFailed_ = true;
    if (!PopUpErrors)
        throw EvxPrintEngineException(text);
    if (LastError == 0)
        LastError = -1;
    vxui::MessageDlg(PrintingErrorText(text), vxui::MsgDlgType::mtError, vxui::mbOK);
}

const std::vector<std::string>& TPrintEngine::LoadPrinterNames(bool allLines)
{
    printerNames_.clear();
    const char* text = nullptr;
    PrintLibrary().getAllPrinterNames(libraryHandle_, DriverPath.c_str(), &text);
    std::string all = text ? text : "";
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string::npos)
            end = all.size();
        const std::string line = all.substr(start, end - start);
        if (allLines)
            printerNames_.push_back(line);
        else if (!line.empty() && line[0] == '\t')
            printerNames_.push_back(line.substr(1));
        start = end + 1;
    }
    return printerNames_;
}

const std::vector<std::string>& TPrintEngine::GetPrinterClassList()
{
    return LoadPrinterNames(true);
}

const std::vector<std::string>& TPrintEngine::GetPrinterList()
{
    return LoadPrinterNames(false);
}

void TPrintEngine::SelectDriver(const std::string& driver, const std::string& output)
{
    const TVxPrintLibrary& library = PrintLibrary();
    if (printerNames_.empty())
        GetPrinterClassList();  // the library finds its drivers while listing them
    library.setFontDirectory(libraryHandle_, FontPath.c_str());
    try {
        LastError = library.selectPrinter(libraryHandle_, driver.c_str(), output.c_str());
    } catch (const std::exception& e) {
        // A driver or output the library refuses outright.
        ReportError(e.what());
        return;
    }
    if (LastError == 0 && driver == "gdi") {
        printFile_ = "gdi";
        isTempFile_ = false;
    }
}

// The raw output of a job for a printer: a private file, removed by an
// end signal that ends a tool's run at once (vxos::MakeStaged).
bool TPrintEngine::MakeTempFile()
{
    const std::string programTemp = GetProgramTempDir();
    const std::string folder = programTemp.empty() ? "/tmp" : programTemp;
    vxos::MakeStaged(folder, [&] { return printFile_ = vxos::CreateUniqueFile(folder, "TPE", ""); });
    isTempFile_ = !printFile_.empty();
    return isTempFile_;
}

// The old output stays until the new one is whole: it is never deleted
// first. An output that cannot be replaced (a folder in its place, a
// folder that takes no file) is asked about until it can or the user
// declines.
bool TPrintEngine::ReplaceOutputFile()
{
    // The library writes it beside its name and renames it over the old one once whole.
    while (!vxos::StagedOutput::CanWrite(printFile_)) {
        if (vxui::MessageDlg(RewriteFileQuestion(printFile_), vxui::MsgDlgType::mtError, vxui::mbYesNo) !=
            vxui::mrYes)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(RewriteWaitMilliseconds));
    }
    return true;
}

bool TPrintEngine::OpenPrinter()
{
    jobFailed_ = false;
    if (PrinterDriver == "gdi") {
        const std::string printer = RawPrinter ? RawPrinter->PrinterName : std::string();
        SelectDriver("gdi", printer.empty() ? GetDefaultPrinterName() : printer);
        return true;
    }
    if (printFile_.empty()) {
        if (!MakeTempFile())
            throw EvxPrintEngineException("No temporary print file can be made in " + GetProgramTempDir() + ".");
    } else if (!ReplaceOutputFile()) {
        return false;
    }
    try {
        SelectDriver(PrinterDriver, printFile_);
    } catch (...) {
        DeleteTempFile();  // the caller ends no document after a failed open
        throw;
    }
    return true;
}

void TPrintEngine::PrintDocument()
{
    std::string error;
    try {
        PrintLibrary().printDoc(libraryHandle_);
    } catch (const std::exception& e) {
        error = e.what();
    }
    ReportError(error);
}

void TPrintEngine::PrintPage(int page)
{
    PrintLibrary().printPage(libraryHandle_, page);
}

void TPrintEngine::PrintPageRanges(const std::string& ranges)
{
    PrintLibrary().printPageRanges(libraryHandle_, ranges.c_str());
}

void TPrintEngine::PreviewPage(int page, cairo_t* dc, int top, int bottom, int left, int right)
{
    PrintLibrary().previewPage(libraryHandle_, page, dc, top, bottom, left, right);
}

int TPrintEngine::GetPageCount()
{
    return PrintLibrary().getPageCount(libraryHandle_);
}

double TPrintEngine::GetPageHeight()
{
    return PrintLibrary().getPageHeight(libraryHandle_);
}

double TPrintEngine::GetPageWidth()
{
    return PrintLibrary().getPageWidth(libraryHandle_);
}

TPrintReportIdentity TPrintEngine::ReportIdentity()
{
    const TVxPrintLibrary& library = PrintLibrary();
    return {TextFromBuffer(library.getReportDate, libraryHandle_), TextFromBuffer(library.getReportList, libraryHandle_),
            TextFromBuffer(library.getReportName, libraryHandle_), TextFromBuffer(library.getReportSite, libraryHandle_)};
}

void TPrintEngine::CopyRawOutput()
{
    std::FILE* file = std::fopen(printFile_.c_str(), "rb");
    if (!file)
        throw EvxPrintEngineException("The print output " + printFile_ + " cannot be read.");
    RawPrinter->DocumentTitle.clear();
    bool sent = RawPrinter->BeginDoc();
    char block[kRawCopyBlock];
    size_t count = 0;
    while (sent && (count = std::fread(block, 1, sizeof block, file)) > 0)
        sent = RawPrinter->Write(block, count) == count;
    const bool readFailed = std::ferror(file) != 0;
    std::fclose(file);
    const std::string why = RawPrinter->LastError();
    if (sent && !readFailed && RawPrinter->EndDoc())
        return;
    RawPrinter->Abort();
    if (readFailed)
        throw EvxPrintEngineException("The print output " + printFile_ + " cannot be read.");
    throw EvxPrintEngineException("The printer " + (RawPrinter->PrinterName.empty() ? "(none)" : RawPrinter->PrinterName) +
                                  " did not take the output" + (why.empty() ? std::string(".") : ": " + why + "."));
}

void TPrintEngine::DeleteTempFile()
{
    if (!isTempFile_)
        return;
    if (!printFile_.empty()) {
        ::unlink(printFile_.c_str());
        vxos::ForgetStaged(printFile_);
    }
    printFile_.clear();
    isTempFile_ = false;
}

void TPrintEngine::EndDocument()
{
    // Every way out closes the printer, deletes the temporary file and
    // leaves LastError at 0; a failure is reported once that is done. A job
    // whose failure was raised prints nothing: the old output stays.
    const bool printable = LastError == 0 && !std::exchange(jobFailed_, false);
    std::exception_ptr pending;
    std::string failure;
    try {
        if (printable && Preview)
            ShowPrintPreview(*this, ReportIdentity());
        else if (printable && !PageRanges.empty())
            PrintPageRanges(PageRanges);
        else if (printable)
            PrintDocument();
    } catch (const EvxPrintEngineException&) {
        pending = std::current_exception();
    } catch (const std::exception& e) {
        failure = e.what();
    }
    // Closing puts a raw output in place: its failure is the job's.
    try {
        PrintLibrary().closePrinter(libraryHandle_);
    } catch (const std::exception& e) {
        if (!pending && failure.empty())
            failure = e.what();
    }
    if (!pending && failure.empty() && printable && RawPrinter && printFile_ != "gdi" && isTempFile_) {
        try {
            CopyRawOutput();
        } catch (const std::exception& e) {
            failure = e.what();
        }
    }
    DeleteTempFile();
    LastError = 0;
    if (pending)
        std::rethrow_exception(pending);
    ReportError(failure);
    LastError = 0;
    jobFailed_ = false;
}
