/* The public interface of libvxPrintEngine: plain C functions over opaque
 * handles. Texts are zero-terminated 8-bit (Windows-1252) strings. Texts come
 * back either in caller buffers (at most length - 1 characters, always
 * terminated) or as line-feed-joined lists owned by the object until its next
 * such call. Functions returning int return 0 on success or a result code.
 *
 * Failures (for a C++ caller built with the same toolchain): a function that
 * cannot do its work raises a C++ exception derived from PrintEngineException
 * (printengine/core/PrintEngineExceptions.h, a std::runtime_error); what()
 * says what went wrong. No function ends the process for a caller's mistake.
 *
 * Raised by every pe_* function and del_PrintEngine:
 *   InvalidHandleException    the handle is null, was never made by
 *                             new_PrintEngine, or was deleted already
 *                             (del_PrintEngine through a second copy of it)
 *   NullArgumentException     a text argument, list pointer or buffer is null
 *   InvalidArgumentException  a buffer length below 1
 * Raised by the functions named (besides the above):
 *   pe_getAllPrinterNames     what the driver finders raise on the text-output
 *                             drivers' folder
 *   pe_selectPrinter,         OutputDestinationMissingException (no printer and
 *   pe_selectPrinterDialog      no file), OutputFileException (a raw or label
 *                             output file that cannot be written),
 *                             NoSuchDriverException (no driver of that name),
 *                             DriverFinderMissingException (a raw driver before
 *                             pe_getAllPrinterNames), PageEngineMissingException
 *   pe_previewPage, pe_printPage, pe_printPageRanges, pe_getPageCount,
 *   pe_endDoc, pe_cancel      PageEngineMissingException (no printer selected)
 *   pe_printDoc, pe_printPage, pe_printPageRanges
 *                             also GDIStartDocException (the queue or "file:"
 *                             path does not take the job), GDIEndPageException
 *                             (pages could not be rendered or sent),
 *                             GDIEndDocException (the job could not be completed),
 *                             EngineFontMissingException (a bar-code font file
 *                             is missing)
 *   pe_closePrinter           a raw driver's output file, put in place once
 *                             its document printed (a document that did not
 *                             print leaves the old file): GDIEndDocException
 *                             with the file and the reason when it cannot be
 *                             written whole ("No space left on device") or an
 *                             end signal came first
 * new_PrintEngine raises nothing: on failure it writes 0 into the handle word
 * and one line to the standard error stream. del_PrintEngine with a null
 * address or a handle word holding 0 does nothing. The progress text
 * functions raise NullArgumentException for a null buffer and do nothing for
 * a length below 1. Page ranges name only pages of the document: numbers
 * outside 1 to the page count are dropped. */
#ifndef VX_PRINT_ENGINE_H
#define VX_PRINT_ENGINE_H

#ifdef __cplusplus
extern "C" {
#endif

#if defined(VXPE_BUILDING)
#define VXPE_API __attribute__((visibility("default")))
#else
#define VXPE_API
#endif

typedef struct _cairo cairo_t;

/* Progress report: code 1..6 around parsing steps, 7 at the end of each page
 * (value: the page number). */
typedef void (*VxProgressCallback)(int code, int value);

VXPE_API void new_PrintEngine(void** handle);
VXPE_API void del_PrintEngine(void** handle);

VXPE_API int pe_setFontDirectory(void* engine, const char* directory);
VXPE_API void pe_setDocumentName(void* engine, const char* name);
VXPE_API void pe_getAllPrinterNames(void* engine, const char* driverDirectory, const char** list);
VXPE_API int pe_selectPrinter(void* engine, const char* driverName, const char* printerOrFile);
VXPE_API int pe_selectPrinterDialog(void* engine, const char* driverName);
/* Draws page `page` into the box (top, bottom, left, right) of a Cairo
 * drawing context, in the context's units. */
VXPE_API int pe_previewPage(void* engine, int page, cairo_t* dc, int top, int bottom, int left, int right);
VXPE_API int pe_printDoc(void* engine);
VXPE_API int pe_printPage(void* engine, int page);
VXPE_API int pe_printPageRanges(void* engine, const char* ranges);
VXPE_API int pe_getPageCount(void* engine);
VXPE_API int pe_endDoc(void* engine);
VXPE_API int pe_cancel(void* engine);
VXPE_API int pe_closePrinter(void* engine);
VXPE_API double pe_getPageHeight(void* engine);
VXPE_API double pe_getPageWidth(void* engine);
VXPE_API void pe_getReportDate(void* engine, char* buffer, int length);
VXPE_API void pe_getReportDescription(void* engine, char* buffer, int length);
VXPE_API void pe_getReportList(void* engine, char* buffer, int length);
VXPE_API void pe_getReportName(void* engine, char* buffer, int length);
VXPE_API void pe_getReportSite(void* engine, char* buffer, int length);
VXPE_API int pe_enableDebugMode(void* engine);
VXPE_API int pe_disableDebugMode(void* engine);

/* One function under two names: the text of a progress report. */
VXPE_API void fo_GetProgressText(int code, int value, char* buffer, int length);
VXPE_API void xml_GetProgressText(int code, int value, char* buffer, int length);

#ifdef __cplusplus
}
#endif

#endif
