// The flat C functions of the two job parsers. Each forwards to one member;
// the parsers' exceptions leave xml_Parse, xml_StampForm and fo_Parse
// unchanged, only the new_ functions catch.
#include "printengine/jobs/vxPrintJobs.h"

#include "printengine/core/CopyOut.h"
#include "printengine/core/PrintEngine.h"
#include "printengine/jobs/XMLParser.h"
#include "printengine/jobs/foParser.h"

#include <iostream>

namespace {
XMLParser& xml(void* handle) { return *static_cast<XMLParser*>(handle); }
foParser& fo(void* handle) { return *static_cast<foParser*>(handle); }
PrintEngine* engineOf(void* handle) { return static_cast<PrintEngine*>(handle); }

// The texts of a description, each followed by a full stop.
std::string joined(const std::vector<std::string>& texts)
{
    std::string message;
    for (const std::string& text : texts)
        message += text + ".";
    return message;
}
}  // namespace

extern "C" {

void* new_XMLParser(void** handle, void* engine)
{
    XMLParser* parser = nullptr;
    try {
        parser = new XMLParser;
        parser->SetPrintEngine(engineOf(engine));
    } catch (const std::exception& e) {
        std::cerr << "new_XMLParser reports exception \"" << e.what() << "\" trying to create an XMLParser."
                  << std::endl;
        delete parser;
        parser = nullptr;
    }
    *handle = parser;
    return parser;
}

void del_XMLParser(void* parser) { delete static_cast<XMLParser*>(parser); }

void xml_Parse(void* parser, const char* fileName) { xml(parser).Parse(std::string(fileName)); }

void xml_StampForm(void* parser, const char* formFile, const char* dataOrFileName)
{
    xml(parser).StampForm(formFile, dataOrFileName);
}

void xml_GetPageLayouts(void* parser, const char* driverDirectory, int kind, const char** list)
{
    xml(parser).SetDriverDirectory(driverDirectory);
    std::string text;
    const int layoutKind = kind == XML_LABEL_LAYOUTS ? LabelPage : kind == XML_REPORT_LAYOUTS ? ReportPage : 0;
    if (layoutKind != 0)
        for (const std::string& name : xml(parser).GetPageLayouts(layoutKind))
            text += name + "\n";
    *list = xml(parser).storePageLayoutText(std::move(text));
}

void xml_SetPageLayout(void* parser, int kind, const char* name)
{
    if (kind == XML_LABEL_LAYOUTS)
        xml(parser).SetPageLayout(LabelPage, name);
    else if (kind == XML_REPORT_LAYOUTS)
        xml(parser).SetPageLayout(ReportPage, name);
}

void xml_SetPrintEngine(void* parser, void* engine) { xml(parser).SetPrintEngine(engineOf(engine)); }
int xml_SetTestMode(void* parser, int mode) { return xml(parser).SetTestMode(mode); }
int xml_GetTestMode(void* parser) { return xml(parser).GetTestMode() ? 1 : 0; }
void xml_SetProgressCallback(void* parser, VxProgressCallback callback) { xml(parser).SetProgressCallback(callback); }
int xml_GetErrorCode(void* parser) { return xml(parser).GetErrorCode(); }
int xml_GetErrorType(void* parser) { return xml(parser).GetErrorType(); }

void xml_GetErrorMessage(void* parser, int code, int type, char* buffer, int length)
{
    copyOut(joined(xml(parser).GetErrorDescription(code, type)), buffer, length);
}

void xml_GetLastErrorMessage(void* parser, char* buffer, int length)
{
    copyOut(joined(xml(parser).GetErrorDescription()), buffer, length);
}

void xml_getReturnValues(void* parser, char* buffer, int length) { copyOut(xml(parser).GetReturnValues(), buffer, length); }

void* new_foParser(void** handle, void* engine)
{
    foParser* parser = nullptr;
    try {
        parser = new foParser;
        parser->SetPrintEngine(engineOf(engine));
    } catch (const std::exception& e) {
        std::cerr << "new_foParser reports exception \"" << e.what() << "\" trying to create an foParser." << std::endl;
        delete parser;
        parser = nullptr;
    }
    *handle = parser;
    return parser;
}

void del_foParser(void* parser) { delete static_cast<foParser*>(parser); }
void fo_Parse(void* parser, const char* fileName) { fo(parser).Parse(fileName); }
int fo_GetTestMode(void* parser) { return fo(parser).GetTestMode() ? 1 : 0; }
int fo_SetTestMode(void* parser, int mode) { return fo(parser).SetTestMode(mode); }
void fo_SetPrintEngine(void* parser, void* engine) { fo(parser).SetPrintEngine(engineOf(engine)); }
void fo_SetProgressCallback(void* parser, VxProgressCallback callback) { fo(parser).SetProgressCallback(callback); }
int fo_GetErrorCode(void* parser) { return fo(parser).GetErrorCode(); }
int fo_GetErrorType(void* parser) { return fo(parser).GetErrorType(); }

void fo_GetErrorMessage(void* parser, int code, int type, char* buffer, int length)
{
    copyOut(joined(fo(parser).GetErrorDescription(code, type)), buffer, length);
}

void fo_GetLastErrorMessage(void* parser, char* buffer, int length)
{
    copyOut(joined(fo(parser).GetErrorDescription()), buffer, length);
}

void fo_getReturnValues(void* parser, char* buffer, int length) { copyOut(fo(parser).GetReturnValues(), buffer, length); }

}  // extern "C"
