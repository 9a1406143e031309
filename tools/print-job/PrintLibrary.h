// The print library loaded at run time, with the functions print-job calls
// bound by name, as the program binds them.
#pragma once

#include "printengine/jobs/vxPrintJobs.h"

#include <string>

struct PrintLibrary {
    // Loads path and binds every function; false with the reason in error.
    bool load(const std::string& path, std::string& error);
    ~PrintLibrary();

    void* handle = nullptr;
    decltype(&new_PrintEngine) newPrintEngine = nullptr;
    decltype(&del_PrintEngine) delPrintEngine = nullptr;
    decltype(&pe_setFontDirectory) setFontDirectory = nullptr;
    decltype(&pe_getAllPrinterNames) getAllPrinterNames = nullptr;
    decltype(&pe_selectPrinter) selectPrinter = nullptr;
    decltype(&pe_getPageCount) getPageCount = nullptr;
    decltype(&pe_printDoc) printDoc = nullptr;
    decltype(&pe_printPageRanges) printPageRanges = nullptr;
    decltype(&pe_closePrinter) closePrinter = nullptr;
    decltype(&new_XMLParser) newXMLParser = nullptr;
    decltype(&del_XMLParser) delXMLParser = nullptr;
    decltype(&xml_Parse) xmlParse = nullptr;
    decltype(&xml_GetPageLayouts) xmlGetPageLayouts = nullptr;
    decltype(&xml_SetPageLayout) xmlSetPageLayout = nullptr;
    decltype(&xml_SetProgressCallback) xmlSetProgressCallback = nullptr;
    decltype(&xml_GetLastErrorMessage) xmlGetLastErrorMessage = nullptr;
    decltype(&xml_getReturnValues) xmlGetReturnValues = nullptr;
    decltype(&xml_GetProgressText) xmlGetProgressText = nullptr;
    decltype(&new_foParser) newFoParser = nullptr;
    decltype(&del_foParser) delFoParser = nullptr;
    decltype(&fo_Parse) foParse = nullptr;
    decltype(&fo_SetProgressCallback) foSetProgressCallback = nullptr;
    decltype(&fo_GetLastErrorMessage) foGetLastErrorMessage = nullptr;
    decltype(&fo_getReturnValues) foGetReturnValues = nullptr;
};
