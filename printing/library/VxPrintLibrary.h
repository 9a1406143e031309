// The print library libvxPrintEngine.so, loaded from the program folder with
// dlopen and bound once by the names of the 41 functions the program calls.
// The engines and parsers of the printing front end are its only users.
// A missing library or function is named in EvxPrintLibraryMissing, and
// printing is then unavailable for the rest of the run.
#pragma once

#include "base/VxException.h"
#include "printengine/jobs/vxPrintJobs.h"

#include <string>

class EvxPrintLibraryMissing : public EVxException {
public:
    using EVxException::EVxException;
};

struct TVxPrintLibrary {
    // Engine.
    decltype(&new_PrintEngine) newPrintEngine = nullptr;
    decltype(&del_PrintEngine) delPrintEngine = nullptr;
    decltype(&pe_getAllPrinterNames) getAllPrinterNames = nullptr;
    decltype(&pe_setDocumentName) setDocumentName = nullptr;
    decltype(&pe_setFontDirectory) setFontDirectory = nullptr;
    decltype(&pe_selectPrinter) selectPrinter = nullptr;
    decltype(&pe_previewPage) previewPage = nullptr;
    decltype(&pe_printDoc) printDoc = nullptr;
    decltype(&pe_getPageCount) getPageCount = nullptr;
    decltype(&pe_printPage) printPage = nullptr;
    decltype(&pe_printPageRanges) printPageRanges = nullptr;
    decltype(&pe_closePrinter) closePrinter = nullptr;
    decltype(&pe_getPageHeight) getPageHeight = nullptr;
    decltype(&pe_getPageWidth) getPageWidth = nullptr;
    decltype(&pe_getReportDate) getReportDate = nullptr;
    decltype(&pe_getReportList) getReportList = nullptr;
    decltype(&pe_getReportName) getReportName = nullptr;
    decltype(&pe_getReportSite) getReportSite = nullptr;
    // Print-job parser.
    decltype(&new_XMLParser) newXMLParser = nullptr;
    decltype(&del_XMLParser) delXMLParser = nullptr;
    decltype(&xml_Parse) xmlParse = nullptr;
    decltype(&xml_StampForm) xmlStampForm = nullptr;
    decltype(&xml_GetPageLayouts) xmlGetPageLayouts = nullptr;
    decltype(&xml_GetTestMode) xmlGetTestMode = nullptr;
    decltype(&xml_SetPageLayout) xmlSetPageLayout = nullptr;
    decltype(&xml_SetPrintEngine) xmlSetPrintEngine = nullptr;
    decltype(&xml_SetTestMode) xmlSetTestMode = nullptr;
    decltype(&xml_SetProgressCallback) xmlSetProgressCallback = nullptr;
    decltype(&xml_GetLastErrorMessage) xmlGetLastErrorMessage = nullptr;
    decltype(&xml_GetProgressText) xmlGetProgressText = nullptr;
    decltype(&xml_getReturnValues) xmlGetReturnValues = nullptr;
    // XSL-FO parser.
    decltype(&new_foParser) newFoParser = nullptr;
    decltype(&del_foParser) delFoParser = nullptr;
    decltype(&fo_Parse) foParse = nullptr;
    decltype(&fo_GetTestMode) foGetTestMode = nullptr;
    decltype(&fo_SetPrintEngine) foSetPrintEngine = nullptr;
    decltype(&fo_SetTestMode) foSetTestMode = nullptr;
    decltype(&fo_SetProgressCallback) foSetProgressCallback = nullptr;
    decltype(&fo_GetProgressText) foGetProgressText = nullptr;
    decltype(&fo_GetLastErrorMessage) foGetLastErrorMessage = nullptr;
    decltype(&fo_getReturnValues) foGetReturnValues = nullptr;
};

// The bound library, loaded on first use from PrintLibraryPath(). Raises
// EvxPrintLibraryMissing (the same text on every later call) when it cannot.
const TVxPrintLibrary& PrintLibrary();
// The program folder's libvxPrintEngine.so unless set before the first use
// (tools and tests that run outside the program folder).
std::string PrintLibraryPath();
void SetPrintLibraryPath(const std::string& path);
