/* The job parsers of libvxPrintEngine: the print-job parser (xml_*) and the
 * XSL-FO front end (fo_*). Each parser is made attached to an engine of
 * vxPrintEngine.h (or to none) and never frees it. xml_Parse, xml_StampForm
 * and fo_Parse return nothing: a failure leaves them as an exception of the
 * parser or the engine, after which the caller reads the last error message.
 * Texts are 8-bit (Windows-1252) strings; buffers are filled as in
 * vxPrintEngine.h.
 *
 * A caller's mistakes are refused as the engine's functions refuse them, with
 * the exceptions of vxPrintEngine.h; none ends the process. Raised by every
 * xml_* and fo_* function taking a parser, and by del_XMLParser and
 * del_foParser:
 *   InvalidHandleException    the parser handle is null (del_ ignores a null
 *                             one), was never made by the matching new_
 *                             function, or was deleted already; or an engine
 *                             handle that is neither null nor a live engine
 *   NullArgumentException     a file name, form data, layout name, driver
 *                             directory, list pointer or buffer is null
 *   InvalidArgumentException  a buffer length below 1
 * new_XMLParser and new_foParser raise nothing: given no handle word, or an
 * engine handle that is no live engine, they make no parser, write one line
 * to the standard error stream and return 0 (into the handle word too, when
 * there is one). */
#ifndef VX_PRINT_JOBS_H
#define VX_PRINT_JOBS_H

#include "printengine/core/vxPrintEngine.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Layout kinds of xml_GetPageLayouts and xml_SetPageLayout. */
enum { XML_LABEL_LAYOUTS = 1, XML_REPORT_LAYOUTS = 2 };

VXPE_API void* new_XMLParser(void** handle, void* engine);
VXPE_API void del_XMLParser(void* parser);
VXPE_API void xml_Parse(void* parser, const char* fileName);
VXPE_API void xml_StampForm(void* parser, const char* formFile, const char* dataOrFileName);
/* The layout names of the driver folder, each ended by a line feed; the text
 * stays valid until the next call or the parser's end. */
VXPE_API void xml_GetPageLayouts(void* parser, const char* driverDirectory, int kind, const char** list);
VXPE_API void xml_SetPageLayout(void* parser, int kind, const char* name);
VXPE_API void xml_SetPrintEngine(void* parser, void* engine);
VXPE_API int xml_SetTestMode(void* parser, int mode);
VXPE_API int xml_GetTestMode(void* parser);
VXPE_API void xml_SetProgressCallback(void* parser, VxProgressCallback callback);
VXPE_API int xml_GetErrorCode(void* parser);
VXPE_API int xml_GetErrorType(void* parser);
VXPE_API void xml_GetErrorMessage(void* parser, int code, int type, char* buffer, int length);
VXPE_API void xml_GetLastErrorMessage(void* parser, char* buffer, int length);
VXPE_API void xml_getReturnValues(void* parser, char* buffer, int length);

VXPE_API void* new_foParser(void** handle, void* engine);
VXPE_API void del_foParser(void* parser);
VXPE_API void fo_Parse(void* parser, const char* fileName);
VXPE_API int fo_GetTestMode(void* parser);
VXPE_API int fo_SetTestMode(void* parser, int mode);
VXPE_API void fo_SetPrintEngine(void* parser, void* engine);
VXPE_API void fo_SetProgressCallback(void* parser, VxProgressCallback callback);
VXPE_API int fo_GetErrorCode(void* parser);
VXPE_API int fo_GetErrorType(void* parser);
VXPE_API void fo_GetErrorMessage(void* parser, int code, int type, char* buffer, int length);
VXPE_API void fo_GetLastErrorMessage(void* parser, char* buffer, int length);
VXPE_API void fo_getReturnValues(void* parser, char* buffer, int length);

#ifdef __cplusplus
}
#endif

#endif
