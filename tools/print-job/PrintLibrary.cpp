// Loading the print library and binding its C functions.
#include "tools/print-job/PrintLibrary.h"

#include <dlfcn.h>

namespace {
template <class F> bool bind(void* handle, const char* name, F& function, std::string& error)
{
    function = reinterpret_cast<F>(dlsym(handle, name));
    if (!function)
        error = std::string("the print library has no function ") + name;
    return function != nullptr;
}
}  // namespace

bool PrintLibrary::load(const std::string& path, std::string& error)
{
    // Never unmapped: the libraries it draws with start worker threads of
    // their own that may still run its code when the tool ends.
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
        error = dlerror();
        return false;
    }
    return bind(handle, "new_PrintEngine", newPrintEngine, error) &&
           bind(handle, "del_PrintEngine", delPrintEngine, error) &&
           bind(handle, "pe_setFontDirectory", setFontDirectory, error) &&
           bind(handle, "pe_getAllPrinterNames", getAllPrinterNames, error) &&
           bind(handle, "pe_selectPrinter", selectPrinter, error) &&
           bind(handle, "pe_getPageCount", getPageCount, error) && bind(handle, "pe_printDoc", printDoc, error) &&
           bind(handle, "pe_printPageRanges", printPageRanges, error) &&
           bind(handle, "pe_closePrinter", closePrinter, error) &&
           bind(handle, "new_XMLParser", newXMLParser, error) && bind(handle, "del_XMLParser", delXMLParser, error) &&
           bind(handle, "xml_Parse", xmlParse, error) &&
           bind(handle, "xml_GetPageLayouts", xmlGetPageLayouts, error) &&
           bind(handle, "xml_SetPageLayout", xmlSetPageLayout, error) &&
           bind(handle, "xml_SetProgressCallback", xmlSetProgressCallback, error) &&
           bind(handle, "xml_GetLastErrorMessage", xmlGetLastErrorMessage, error) &&
           bind(handle, "xml_getReturnValues", xmlGetReturnValues, error) &&
           bind(handle, "xml_GetProgressText", xmlGetProgressText, error) &&
           bind(handle, "new_foParser", newFoParser, error) && bind(handle, "del_foParser", delFoParser, error) &&
           bind(handle, "fo_Parse", foParse, error) &&
           bind(handle, "fo_SetProgressCallback", foSetProgressCallback, error) &&
           bind(handle, "fo_GetLastErrorMessage", foGetLastErrorMessage, error) &&
           bind(handle, "fo_getReturnValues", foGetReturnValues, error);
}

PrintLibrary::~PrintLibrary()
{
    if (handle)
        dlclose(handle);  // drops the reference only (RTLD_NODELETE)
}
