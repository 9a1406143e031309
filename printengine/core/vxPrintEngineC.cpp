// The flat C functions of the engine family. Each forwards to one member of
// PrintEngine; exceptions of the engine leave these functions unchanged (the
// program and the library are built by one toolchain), only new_PrintEngine
// catches.
#include "printengine/core/vxPrintEngine.h"

#include "printengine/core/CopyOut.h"
#include "printengine/core/PrintEngine.h"

#include <cstdio>
#include <iostream>

namespace {
PrintEngine& engine(void* handle) { return *static_cast<PrintEngine*>(handle); }

struct ProgressRow {
    const char* start;
    const char* end;
};
const ProgressRow progressTexts[] = {
    {"Start of XML parsing", "End of XML parsing"},
    {"Start of a printjob", "End of a printjob"},
    {"Start of settings", "End of settings"},
    {"Start of report", "End of report"},
    {"Start of labels", "End of labels"},
    {"Start of a label", "End of a label"},
};
}  // namespace

extern "C" {

void new_PrintEngine(void** handle)
{
    try {
        *handle = new PrintEngine;
    } catch (const std::exception& e) {
        std::cerr << "new_PrintEngine reports exception \"" << e.what() << "\" trying to create a PrintEngine."
                  << std::endl;
        *handle = nullptr;
    }
}

void del_PrintEngine(void** handle)
{
    if (!handle)
        return;
    delete static_cast<PrintEngine*>(*handle);
    *handle = nullptr;
}

int pe_setFontDirectory(void* e, const char* directory) { return engine(e).setFontDirectory(directory); }
void pe_setDocumentName(void* e, const char* name) { engine(e).setDocumentName(name); }

void pe_getAllPrinterNames(void* e, const char* driverDirectory, const char** list)
{
    std::string text;
    for (const std::string& entry : engine(e).getAllPrinterNames(driverDirectory)) {
        if (entry.empty() || entry.back() != ':')
            text += '\t';
        text += entry;
        text += '\n';
    }
    *list = engine(e).storeListText(std::move(text));
}

int pe_selectPrinter(void* e, const char* driverName, const char* printerOrFile)
{
    return engine(e).selectPrinter(driverName, printerOrFile);
}

int pe_selectPrinterDialog(void* e, const char* driverName) { return engine(e).selectPrinterDialog(driverName); }

int pe_previewPage(void* e, int page, cairo_t* dc, int top, int bottom, int left, int right)
{
    return engine(e).previewPage(page, dc, top, bottom, left, right);
}

int pe_printDoc(void* e) { return engine(e).printDoc(); }
int pe_printPage(void* e, int page) { return engine(e).printPage(page); }
int pe_printPageRanges(void* e, const char* ranges) { return engine(e).printPageRanges(ranges); }
int pe_getPageCount(void* e) { return engine(e).getPageCount(); }
int pe_endDoc(void* e) { return engine(e).endDoc(); }
int pe_cancel(void* e) { return engine(e).cancel(); }
int pe_closePrinter(void* e) { return engine(e).closePrinter(); }
double pe_getPageHeight(void* e) { return engine(e).getPageHeight(); }
double pe_getPageWidth(void* e) { return engine(e).getPageWidth(); }

void pe_getReportDate(void* e, char* buffer, int length) { copyOut(engine(e).reportDate(), buffer, length); }
void pe_getReportDescription(void* e, char* buffer, int length) { copyOut(engine(e).reportDescription(), buffer, length); }
void pe_getReportList(void* e, char* buffer, int length) { copyOut(engine(e).reportList(), buffer, length); }
void pe_getReportName(void* e, char* buffer, int length) { copyOut(engine(e).reportName(), buffer, length); }
void pe_getReportSite(void* e, char* buffer, int length) { copyOut(engine(e).reportSite(), buffer, length); }

int pe_enableDebugMode(void* e) { return engine(e).enableDebugMode(); }
int pe_disableDebugMode(void* e) { return engine(e).disableDebugMode(); }

void fo_GetProgressText(int code, int value, char* buffer, int length)
{
    if (length < 1)
        return;
    buffer[0] = '\0';
    std::string text;
    if (code >= 1 && code <= 6) {
        if (value == 1)
            text = progressTexts[code - 1].start;
        else if (value == 2)
            text = progressTexts[code - 1].end;
    } else if (code == 7) {
        char number[16];
        std::snprintf(number, sizeof number, "%d", value);
        text = std::string("Printed page ") + number;
    }
    copyOut(text, buffer, length);
}

void xml_GetProgressText(int code, int value, char* buffer, int length)
    __attribute__((alias("fo_GetProgressText")));

}  // extern "C"
