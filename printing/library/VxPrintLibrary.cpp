// Binding the print library once per process.
#include "printing/library/VxPrintLibrary.h"

#include "platform/os/Paths.h"

#include <dlfcn.h>

#include <mutex>

namespace {

// Loads the print library on the first PrintLibrary call and keeps a table of its functions for
// the whole process. Load opens the file and Bind fills one table field per exported name,
// stopping at the first that is missing. The outcome, table or error text, is kept and serves
// every later call. A path of the caller's own must therefore be set before that first call.
std::string g_path;

// F is deduced from the table field, so the cast takes its signature from the library's header.
// Nothing checks that the name belongs to that field: a wrong pairing of compatible syntax still
// compiles and calls the wrong function.
template <class F> void Bind(void* handle, const char* name, F& function)
{
    function = reinterpret_cast<F>(dlsym(handle, name));
    if (!function)
        throw EvxPrintLibraryMissing("The print library " + PrintLibraryPath() + " has no function " + name +
                                     ": printing is not available.");
}

TVxPrintLibrary Load()
{
    // Never unmapped: the libraries it draws with start worker threads of
    // their own that may still run its code at exit.
    void* handle = dlopen(PrintLibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    // RTLD_NOW resolves the library's undefined functions at load time, so an unresolved one is
    // reported here and not in the middle of a job.
    if (!handle) {
        // Read once into a variable, because dlerror clears its message and a second call would
        // return null.
        const char* why = dlerror();
        throw EvxPrintLibraryMissing("The print library " + PrintLibraryPath() + " cannot be loaded (" +
                                     (why ? why : "unknown reason") + "): printing is not available.");
    }
    // Filled locally and returned only when complete, so a failure halfway never leaves a partly
    // bound table behind.
    TVxPrintLibrary l;
    Bind(handle, "new_PrintEngine", l.newPrintEngine);
    Bind(handle, "del_PrintEngine", l.delPrintEngine);
    Bind(handle, "pe_getAllPrinterNames", l.getAllPrinterNames);
    Bind(handle, "pe_setDocumentName", l.setDocumentName);
    Bind(handle, "pe_setFontDirectory", l.setFontDirectory);
    Bind(handle, "pe_selectPrinter", l.selectPrinter);
    Bind(handle, "pe_previewPage", l.previewPage);
    Bind(handle, "pe_printDoc", l.printDoc);
    Bind(handle, "pe_getPageCount", l.getPageCount);
    Bind(handle, "pe_printPage", l.printPage);
    Bind(handle, "pe_printPageRanges", l.printPageRanges);
    Bind(handle, "pe_closePrinter", l.closePrinter);
    Bind(handle, "pe_getPageHeight", l.getPageHeight);
    Bind(handle, "pe_getPageWidth", l.getPageWidth);
    Bind(handle, "pe_getReportDate", l.getReportDate);
    Bind(handle, "pe_getReportList", l.getReportList);
    Bind(handle, "pe_getReportName", l.getReportName);
    Bind(handle, "pe_getReportSite", l.getReportSite);
    Bind(handle, "new_XMLParser", l.newXMLParser);
    Bind(handle, "del_XMLParser", l.delXMLParser);
    Bind(handle, "xml_Parse", l.xmlParse);
    Bind(handle, "xml_StampForm", l.xmlStampForm);
    Bind(handle, "xml_GetPageLayouts", l.xmlGetPageLayouts);
    Bind(handle, "xml_GetTestMode", l.xmlGetTestMode);
    Bind(handle, "xml_SetPageLayout", l.xmlSetPageLayout);
    Bind(handle, "xml_SetPrintEngine", l.xmlSetPrintEngine);
    Bind(handle, "xml_SetTestMode", l.xmlSetTestMode);
    Bind(handle, "xml_SetProgressCallback", l.xmlSetProgressCallback);
    Bind(handle, "xml_GetLastErrorMessage", l.xmlGetLastErrorMessage);
    Bind(handle, "xml_GetProgressText", l.xmlGetProgressText);
    // Names must match the exports exactly, including case: this one has a small "get" where its
    // neighbours have "Get".
    Bind(handle, "xml_getReturnValues", l.xmlGetReturnValues);
    Bind(handle, "new_foParser", l.newFoParser);
    Bind(handle, "del_foParser", l.delFoParser);
    Bind(handle, "fo_Parse", l.foParse);
    Bind(handle, "fo_GetTestMode", l.foGetTestMode);
    Bind(handle, "fo_SetPrintEngine", l.foSetPrintEngine);
    Bind(handle, "fo_SetTestMode", l.foSetTestMode);
    Bind(handle, "fo_SetProgressCallback", l.foSetProgressCallback);
    Bind(handle, "fo_GetProgressText", l.foGetProgressText);
    Bind(handle, "fo_GetLastErrorMessage", l.foGetLastErrorMessage);
    Bind(handle, "fo_getReturnValues", l.foGetReturnValues);
    return l;  // the library stays loaded for the whole run
}

}  // namespace

std::string PrintLibraryPath()
{
    return g_path.empty() ? vxos::ProgramDir() + "/libvxPrintEngine.so" : g_path;
}

// An empty path restores the default. After the first PrintLibrary call a new path no longer
// changes which library is used.
void SetPrintLibraryPath(const std::string& path)
{
    g_path = path;
}

const TVxPrintLibrary& PrintLibrary()
{
    static std::once_flag once;
    static TVxPrintLibrary library;
    static std::string failure;
    std::call_once(once, [] {
        // Caught inside the lambda because an exception leaving call_once would not count as done,
        // and the next call would try to load again.
        try {
            library = Load();
        } catch (const EvxPrintLibraryMissing& e) {
            failure = e.what();
        }
    });
    // Every load error has a text, so an empty string means success. A fresh exception is thrown
    // on each call.
    if (!failure.empty())
        throw EvxPrintLibraryMissing(failure);
    return library;
}
