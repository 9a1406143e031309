// The flat C functions of the two job parsers. Each checks its handle and its
// texts and buffers, as the engine's functions do, then forwards to one
// member. The parsers' exceptions leave xml_Parse, xml_StampForm and fo_Parse
// unchanged; a refused handle or argument raises the library's own
// exception. Only the new_ functions catch.
#include "printengine/jobs/vxPrintJobs.h"

#include "printengine/core/LiveHandles.h"
#include "printengine/core/PrintEngine.h"
#include "printengine/jobs/XMLParser.h"
#include "printengine/jobs/foParser.h"

#include <iostream>

namespace {
// Turns the opaque handle into the parser behind it or raises. The xml_ functions call this before
// they look at any other argument, so a bad handle is reported ahead of a bad text or buffer, and
// the name passed in tells which function refused it.
XMLParser& xml(void* handle, const char* function)
{
    return liveObject<XMLParser>(handle, HandleKind::XMLParser, function);
}
// The same for the other parser. The kind keeps the two apart: a handle made by new_XMLParser is
// refused here, which the cast from void* could not notice by itself.
foParser& fo(void* handle, const char* function) { return liveObject<foParser>(handle, HandleKind::foParser, function); }

// The engine a parser attaches to: none, or a live engine.
PrintEngine* engineOf(void* handle, const char* function)
{
    // Null stays null, so passing no engine detaches a parser instead of raising.
    return handle ? &liveObject<PrintEngine>(handle, HandleKind::PrintEngine, function) : nullptr;
}

// The texts of a description, each followed by a full stop.
std::string joined(const std::vector<std::string>& texts)
{
    // The texts "A" and "B" become "A.B."; no texts give an empty message.
    std::string message;
    for (const std::string& text : texts)
        message += text + ".";
    return message;
}

// Makes a parser attached to the engine and records its handle; null with a
// standard-error line in the parser's words when it cannot.
template <class Parser>
Parser* newParser(void** handle, void* engine, HandleKind kind, const char* function, const char* className)
{
    // There is nowhere to store a result, so this returns before the assignment to *handle further
    // down could write through null.
    if (!handle) {
        std::cerr << function << ": no address of a handle word was given; no " << className << " was created."
                  << std::endl;
        return nullptr;
    }
    // Declared outside the try block so that the handler can free a parser that was made before a
    // later step failed.
    Parser* parser = nullptr;
    try {
        // The engine is checked before anything is allocated; when it is refused, the delete in
        // the handler meets a null pointer and does nothing.
        PrintEngine* attached = engineOf(engine, function);
        parser = new Parser;
        parser->SetPrintEngine(attached);
        // Recording comes last, so a handle is not listed as live until its parser is attached.
        addLiveHandle(parser, kind);
    } catch (const std::exception& e) {
        std::cerr << function << " reports exception \"" << e.what() << "\" trying to create an " << className << "."
                  << std::endl;
        delete parser;
        // The null goes into the caller's handle word as well as the return value, so the word
        // does not keep an old pointer after a failure.
        parser = nullptr;
    }
    *handle = parser;
    return parser;
}

// Frees a parser; a null handle is ignored, a handle that is no live parser
// (deleted already) is refused.
template <class Parser> void deleteParser(void* parser, HandleKind kind, const char* function)
{
    if (!parser)
        return;
    // Must come before the delete. It raises for a handle no longer on record, so a second
    // deletion stops here instead of freeing the memory twice. The kind must match the template's
    // type, since the cast below relies on it.
    removeLiveHandle(parser, kind, function);
    delete static_cast<Parser*>(parser);
}
}  // namespace

extern "C" {

void* new_XMLParser(void** handle, void* engine)
{
    return newParser<XMLParser>(handle, engine, HandleKind::XMLParser, "new_XMLParser", "XMLParser");
}

void del_XMLParser(void* parser) { deleteParser<XMLParser>(parser, HandleKind::XMLParser, __func__); }

void xml_Parse(void* parser, const char* fileName)
{
    XMLParser& p = xml(parser, __func__);
    p.Parse(std::string(requiredText(fileName, __func__, "job file name")));
}

void xml_StampForm(void* parser, const char* formFile, const char* dataOrFileName)
{
    XMLParser& p = xml(parser, __func__);
    p.StampForm(requiredText(formFile, __func__, "form file name"), requiredText(dataOrFileName, __func__, "form data"));
}

void xml_GetPageLayouts(void* parser, const char* driverDirectory, int kind, const char** list)
{
    XMLParser& p = xml(parser, __func__);
    // Both arguments are checked before the directory is stored, so a refused call leaves the
    // parser as it was.
    requiredText(driverDirectory, __func__, "driver directory");
    requireArgument(list, __func__, "list pointer");
    p.SetDriverDirectory(driverDirectory);
    std::string names;
    // Maps the public numbers to the parser's own kinds. Any other number becomes 0 and yields an
    // empty text, though the driver directory has been set by then. The text is handed to the
    // parser because the caller's pointer must outlive the local string.
    const int layoutKind = kind == XML_LABEL_LAYOUTS ? LabelPage : kind == XML_REPORT_LAYOUTS ? ReportPage : 0;
    if (layoutKind != 0)
        for (const std::string& name : p.GetPageLayouts(layoutKind))
            names += name + "\n";
    *list = p.storePageLayoutText(std::move(names));
}

void xml_SetPageLayout(void* parser, int kind, const char* name)
{
    XMLParser& p = xml(parser, __func__);
    // The name is required even for a kind that matches neither branch below; such a call then
    // changes nothing.
    requiredText(name, __func__, "layout name");
    if (kind == XML_LABEL_LAYOUTS)
        p.SetPageLayout(LabelPage, name);
    else if (kind == XML_REPORT_LAYOUTS)
        p.SetPageLayout(ReportPage, name);
}

void xml_SetPrintEngine(void* parser, void* engine)
{
    XMLParser& p = xml(parser, __func__);
    // The engine is checked before the member is called, so a refused one leaves the parser with
    // the engine it had.
    p.SetPrintEngine(engineOf(engine, __func__));
}

int xml_SetTestMode(void* parser, int mode) { return xml(parser, __func__).SetTestMode(mode); }
// Reduces the member's answer to 0 or 1, so a mode set as 5 reads back as 1.
int xml_GetTestMode(void* parser) { return xml(parser, __func__).GetTestMode() ? 1 : 0; }

void xml_SetProgressCallback(void* parser, VxProgressCallback callback)
{
    xml(parser, __func__).SetProgressCallback(callback);
}

int xml_GetErrorCode(void* parser) { return xml(parser, __func__).GetErrorCode(); }
int xml_GetErrorType(void* parser) { return xml(parser, __func__).GetErrorType(); }

void xml_GetErrorMessage(void* parser, int code, int type, char* buffer, int length)
{
    XMLParser& p = xml(parser, __func__);
    // Describes the code and type given, not the parser's own state. The buffer and its length are
    // checked only in this call, after the text has been built.
    copyToBuffer(joined(p.GetErrorDescription(code, type)), buffer, length, __func__);
}

void xml_GetLastErrorMessage(void* parser, char* buffer, int length)
{
    XMLParser& p = xml(parser, __func__);
    // Without arguments the member describes the parser's last error, which is what a caller reads
    // after xml_Parse has raised.
    copyToBuffer(joined(p.GetErrorDescription()), buffer, length, __func__);
}

void xml_getReturnValues(void* parser, char* buffer, int length)
{
    XMLParser& p = xml(parser, __func__);
    // Copied as the parser gives it, without the full stops that joined() adds to descriptions.
    copyToBuffer(p.GetReturnValues(), buffer, length, __func__);
}

void* new_foParser(void** handle, void* engine)
{
    // Same steps as new_XMLParser; type, kind and the two names must be changed together, because
    // the template cannot tell when they disagree.
    return newParser<foParser>(handle, engine, HandleKind::foParser, "new_foParser", "foParser");
}

void del_foParser(void* parser) { deleteParser<foParser>(parser, HandleKind::foParser, __func__); }

void fo_Parse(void* parser, const char* fileName)
{
    foParser& p = fo(parser, __func__);
    p.Parse(requiredText(fileName, __func__, "document file name"));
}

int fo_GetTestMode(void* parser) { return fo(parser, __func__).GetTestMode() ? 1 : 0; }
int fo_SetTestMode(void* parser, int mode) { return fo(parser, __func__).SetTestMode(mode); }

void fo_SetPrintEngine(void* parser, void* engine)
{
    foParser& p = fo(parser, __func__);
    // A null engine detaches the parser; a dead one raises before the member is reached.
    p.SetPrintEngine(engineOf(engine, __func__));
}

void fo_SetProgressCallback(void* parser, VxProgressCallback callback)
{
    fo(parser, __func__).SetProgressCallback(callback);
}

int fo_GetErrorCode(void* parser) { return fo(parser, __func__).GetErrorCode(); }
int fo_GetErrorType(void* parser) { return fo(parser, __func__).GetErrorType(); }

void fo_GetErrorMessage(void* parser, int code, int type, char* buffer, int length)
{
    foParser& p = fo(parser, __func__);
    copyToBuffer(joined(p.GetErrorDescription(code, type)), buffer, length, __func__);
}

void fo_GetLastErrorMessage(void* parser, char* buffer, int length)
{
    foParser& p = fo(parser, __func__);
    copyToBuffer(joined(p.GetErrorDescription()), buffer, length, __func__);
}

void fo_getReturnValues(void* parser, char* buffer, int length)
{
    foParser& p = fo(parser, __func__);
    copyToBuffer(p.GetReturnValues(), buffer, length, __func__);
}

}  // extern "C"
