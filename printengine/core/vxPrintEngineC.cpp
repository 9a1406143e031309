// The flat C functions of the engine family. Each checks its handle and its
// texts and buffers, then forwards to one member of PrintEngine. Exceptions
// of the engine leave these functions unchanged (the program and the library
// are built by one toolchain); every one derives from PrintEngineException
// and carries its message. Only new_PrintEngine catches.
#include "printengine/core/vxPrintEngine.h"

#include "printengine/core/CopyOut.h"
#include "printengine/core/LiveHandles.h"
#include "printengine/core/PrintEngine.h"

#include <cstdio>
#include <iostream>

namespace {
// Each pe_ function resolves its handle here before it touches the engine, and passes its own
// __func__ as the name under which the handle is looked up.
PrintEngine& engine(void* handle, const char* function)
{
    return liveObject<PrintEngine>(handle, HandleKind::PrintEngine, function);
}

// Returns what requiredText gives back, so that the check can stand inside the argument list of a
// forwarded call. The argument word says which of a function's texts is meant.
const char* text(const char* s, const char* function, const char* argument = "text")
{
    return requiredText(s, function, argument);
}

// The two texts of one progress code: start answers value 1, end answers value 2.
struct ProgressRow {
    const char* start;
    const char* end;
};
// Looked up by code - 1, so the order of the rows is the numbering of the codes. A seventh row
// would need more than the range test in fo_GetProgressText changed, because code 7 already means
// a printed page there.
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

// No result code is returned: the caller learns of a failed creation by finding null in its handle
// word.
void new_PrintEngine(void** handle)
{
    if (!handle) {
        std::cerr << "new_PrintEngine: no address of a handle word was given; no PrintEngine was created." << std::endl;
        return;
    }
    try {
        auto* made = new PrintEngine;
        // Registered before the handle word is written, so the caller does not receive an engine
        // that the other functions cannot look up.
        addLiveHandle(made, HandleKind::PrintEngine);
        *handle = made;
    } catch (const std::exception& e) {
        std::cerr << "new_PrintEngine reports exception \"" << e.what() << "\" trying to create a PrintEngine."
                  << std::endl;
        *handle = nullptr;
    }
}

// Clears the caller's handle word after the delete, so a second call with the same word does
// nothing.
void del_PrintEngine(void** handle)
{
    if (!handle || !*handle)
        return;
    // An engine deleted through another copy of its handle is refused, not
    // deleted twice.
    removeLiveHandle(*handle, HandleKind::PrintEngine, "del_PrintEngine");
    // No result of removeLiveHandle is tested, so its refusal has to arrive as an exception; only
    // then is this line not reached.
    delete static_cast<PrintEngine*>(*handle);
    *handle = nullptr;
}

int pe_setFontDirectory(void* e, const char* directory)
{
    return engine(e, __func__).setFontDirectory(text(directory, __func__, "font directory"));
}

void pe_setDocumentName(void* e, const char* name) { engine(e, __func__).setDocumentName(text(name, __func__, "document name")); }

// Joins the entries into one text, a line for each. Entries "Lpr:" and "office" become "Lpr:", a
// line break, a tab, "office" and a line break, so names stand indented under a heading that ends
// in a colon.
void pe_getAllPrinterNames(void* e, const char* driverDirectory, const char** list)
{
    PrintEngine& pe = engine(e, __func__);
    // Called for its check alone, before the engine is asked for the list.
    text(driverDirectory, __func__, "driver directory");
    requireArgument(list, __func__, "list pointer");
    // A local text, gone when the function returns; the pointer handed out must therefore come
    // from storeListText.
    std::string names;
    for (const std::string& entry : pe.getAllPrinterNames(driverDirectory)) {
        // The test for empty has to come first, since back() is undefined on an empty string.
        if (entry.empty() || entry.back() != ':')
            names += '\t';
        names += entry;
        names += '\n';
    }
    *list = pe.storeListText(std::move(names));
}

int pe_selectPrinter(void* e, const char* driverName, const char* printerOrFile)
{
    // Fetched in a statement of its own, so the handle is checked before the two texts, whose own
    // order of evaluation is unspecified.
    PrintEngine& pe = engine(e, __func__);
    return pe.selectPrinter(text(driverName, __func__, "driver name"), text(printerOrFile, __func__, "printer name"));
}

int pe_selectPrinterDialog(void* e, const char* driverName)
{
    return engine(e, __func__).selectPrinterDialog(text(driverName, __func__, "driver name"));
}

int pe_previewPage(void* e, int page, cairo_t* dc, int top, int bottom, int left, int right)
{
    // A null drawing context shows nothing.
    return engine(e, __func__).previewPage(page, dc, top, bottom, left, right);
}

int pe_printDoc(void* e) { return engine(e, __func__).printDoc(); }
int pe_printPage(void* e, int page) { return engine(e, __func__).printPage(page); }
int pe_printPageRanges(void* e, const char* ranges)
{
    return engine(e, __func__).printPageRanges(text(ranges, __func__, "page ranges"));
}
int pe_getPageCount(void* e) { return engine(e, __func__).getPageCount(); }
int pe_endDoc(void* e) { return engine(e, __func__).endDoc(); }
int pe_cancel(void* e) { return engine(e, __func__).cancel(); }
int pe_closePrinter(void* e) { return engine(e, __func__).closePrinter(); }
double pe_getPageHeight(void* e) { return engine(e, __func__).getPageHeight(); }
double pe_getPageWidth(void* e) { return engine(e, __func__).getPageWidth(); }

// The handle is resolved while the arguments are evaluated, so a bad one is met before the buffer
// is written. The four getters below work alike.
void pe_getReportDate(void* e, char* buffer, int length)
{
    copyToBuffer(engine(e, __func__).reportDate(), buffer, length, __func__);
}
void pe_getReportDescription(void* e, char* buffer, int length)
{
    copyToBuffer(engine(e, __func__).reportDescription(), buffer, length, __func__);
}
void pe_getReportList(void* e, char* buffer, int length)
{
    copyToBuffer(engine(e, __func__).reportList(), buffer, length, __func__);
}
void pe_getReportName(void* e, char* buffer, int length)
{
    copyToBuffer(engine(e, __func__).reportName(), buffer, length, __func__);
}
void pe_getReportSite(void* e, char* buffer, int length)
{
    copyToBuffer(engine(e, __func__).reportSite(), buffer, length, __func__);
}

int pe_enableDebugMode(void* e) { return engine(e, __func__).enableDebugMode(); }
int pe_disableDebugMode(void* e) { return engine(e, __func__).disableDebugMode(); }

// Needs no engine. Code 2 with value 2 gives "End of a printjob"; code 7 takes value as the page,
// so 3 gives "Printed page 3". Other pairs give an empty text.
void fo_GetProgressText(int code, int value, char* buffer, int length)
{
    // There is no room even for the terminator, so the buffer is neither checked nor written and
    // may be null.
    if (length < 1)
        return;
    requireBuffer(buffer, length, "fo_GetProgressText");
    buffer[0] = '\0';
    std::string progress;
    if (code >= 1 && code <= 6) {
        if (value == 1)
            progress = progressTexts[code - 1].start;
        else if (value == 2)
            progress = progressTexts[code - 1].end;
    } else if (code == 7) {
        // The longest 32-bit number, -2147483648, takes 11 characters and the terminator.
        char number[16];
        std::snprintf(number, sizeof number, "%d", value);
        progress = std::string("Printed page ") + number;
    }
    copyOut(progress, buffer, length);
}

// Both names are one function at one address. The alias attribute needs its target defined in this
// translation unit under exactly that symbol name, which extern "C" provides.
void xml_GetProgressText(int code, int value, char* buffer, int length)
    __attribute__((alias("fo_GetProgressText")));

}  // extern "C"
