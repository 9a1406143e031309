// Reading, transforming and laying out one XSL-FO or XML document.
#include "printengine/jobs/foParser.h"

#include "base/VxRecordFile.h"
#include "base/VxWindows1252.h"

#include "printengine/core/PrintEngine.h"
#include "printengine/core/WindowsText.h"
#include "printengine/jobs/FoPageLayout.h"
#include "platform/os/Paths.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>

#include <cstring>
#include <iostream>
#include <memory>

namespace {
// Per-document options: nothing is fetched from the network, no DTD is
// loaded and entities stay references; libxml2 writes no messages of its own.
const int documentOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// Indexed by errorCode when errorType is 1. GetErrorDescription tests for codes 0 to 6 before it
// reads the table, so that range has to change together with the number of names.
const char* const errorNames[] = {"NO_PARSER_ERROR",           "LIBXML_PARSING_ERROR",      "NOT_AN_FO_DOCUMENT",
                                  "MISSING_LAYOUT_MASTER_SET", "MISSING_SIMPLE_PAGE_MASTER", "MISSING_PAGE_SEQUENCE",
                                  "STYLESHEET_PARSING_ERROR"};

struct DocFree {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
// Freeing a stylesheet also frees the document it was compiled from, which is why transform gives
// up its own hold on that document once compiling has succeeded.
struct StyleFree {
    void operator()(xsltStylesheet* s) const { xsltFreeStylesheet(s); }
};
struct ContextFree {
    void operator()(xsltTransformContext* c) const { xsltFreeTransformContext(c); }
};
struct PrefsFree {
    void operator()(xsltSecurityPrefs* p) const { xsltFreeSecurityPrefs(p); }
};
// Frees the context but not the document read with it, so a document may outlive the context that
// readDocument used.
struct ParserContextFree {
    void operator()(xmlParserCtxt* c) const { xmlFreeParserCtxt(c); }
};
using Document = std::unique_ptr<xmlDoc, DocFree>;

const char* boolText(bool b) { return b ? "true" : "false"; }

// Building a std::string from a null pointer is undefined, and libxml2 leaves absent contents and
// messages null; they become empty text here.
std::string textOf(const xmlChar* text) { return text ? reinterpret_cast<const char*>(text) : ""; }

// The name after the first "href=" of the stylesheet instruction.
std::string hrefOf(const std::string& data)
{
    const size_t at = data.find("href=");
    if (at == std::string::npos)
        return std::string();
    // Skips the five characters of "href=". From type="text/xsl" href="report.xsl" the quoted
    // branch takes report.xsl; a quote that is never closed gives an empty name.
    const std::string rest = data.substr(at + 5);
    if (!rest.empty() && rest[0] == '"') {
        const size_t close = rest.find('"', 1);
        return close == std::string::npos ? std::string() : rest.substr(1, close - 1);
    }
    // Without quotes the name runs to the next blank. When there is none, find returns npos and
    // substr takes all that is left.
    return rest.substr(0, rest.find(' '));
}
}  // namespace

// Sets up libxml2's global state before the first document is read; calling it again for another
// parser object does no harm.
foParser::foParser() { xmlInitParser(); }

foParser::~foParser() = default;

void foParser::trace(const std::string& line) const
{
    if (testMode)
        std::cout << line << std::endl;
}

void foParser::progress(int code, int value)
{
    if (progressCallback)
        progressCallback(code, value);
}

// A name with a slash or backslash in it is used as it stands. A bare name such as invoice.xsl is
// looked for in the reports directory under the program's own directory.
std::string foParser::stylesheetPath(const std::string& href)
{
    if (href.find('/') != std::string::npos || href.find('\\') != std::string::npos)
        return href;
    return vxos::ProgramDir() + "/reports/" + href;
}

// Passes the attributes of the report element to the engine, converted to Windows-1252. It has to
// run on the source document, before the transformation replaces it. An empty or absent name
// attribute falls back on the one called "report".
void foParser::readReportHeader(xmlDoc* document)
{
    xmlNode* root = xmlDocGetRootElement(document);
    xmlNode* report = findElement(root->children, "report");
    auto text = [&](const char* name) { return utf8ToWindows1252(attributeText(report, name)); };
    printEngine->setReportDate(text("date"));
    printEngine->setReportDescription(text("description"));
    printEngine->setReportList(text("list"));
    printEngine->setReportName(text("name").empty() ? text("report") : text("name"));
    printEngine->setReportSite(text("site"));
}

namespace {
// The document of a file read with the per-document options; null with the
// failure traced in test mode.
Document readDocument(const std::string& fileName, bool traced)
{
    std::unique_ptr<xmlParserCtxt, ParserContextFree> context(xmlNewParserCtxt());
    if (!context)
        return nullptr;
    // Read whole, then parsed: a document without a declaration whose
    // letters are no UTF-8 is the program's Windows-1252 (its tag documents).
    std::string bytes;
    // A file that can't be read ends like one that can't be parsed: null is returned and the
    // exception goes no further, so callers have one failure to test for.
    try {
        bytes = ReadInputBytes(fileName);
    } catch (const std::exception& e) {
        if (traced)
            std::cout << "libxml parser error: " << e.what() << std::endl;
        return nullptr;
    }
    Document document(xmlCtxtReadMemory(context.get(), bytes.data(), static_cast<int>(bytes.size()), fileName.c_str(),
                                        UndeclaredXmlEncoding(bytes), documentOptions));
    if (!document && traced) {
        // The error belongs to the parser context, so it is read while the context still exists.
        // Line and column are printed only when known, and the three extra strings may each be
        // null or empty.
        if (const xmlError* error = xmlCtxtGetLastError(context.get())) {
            std::cout << "libxml parser error " << error->code << ": " << textOf(reinterpret_cast<const xmlChar*>(error->message)) << std::endl;
            if (error->line > 0) {
                std::cout << "on line " << error->line;
                if (error->int2 >= 1)
                    std::cout << ", column " << error->int2;
                std::cout << std::endl;
            }
            for (const char* extra : {error->str1, error->str2, error->str3})
                if (extra && *extra)
                    std::cout << extra << std::endl;
        }
    }
    return document;
}

// The first top-level stylesheet instruction's href.
std::string stylesheetHref(xmlDoc* document)
{
    // Walks only the document's direct children, so an instruction inside the root element doesn't
    // count. The first xml-stylesheet instruction decides, even if no href can be taken from it.
    for (xmlNode* node = document->children; node; node = node->next)
        if (node->type == XML_PI_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), "xml-stylesheet") == 0)
            return hrefOf(textOf(node->content));
    return std::string();
}
}  // namespace

// Returns a new document that the caller must free and leaves the one passed in untouched. The
// error code tells the stages apart: 6 when the stylesheet can't be read, 7 when it doesn't
// compile, 8 when applying it fails. Each failure reports progress (1, 0) before it throws.
xmlDoc* foParser::transform(xmlDoc* document)
{
    const std::string path = stylesheetPath(stylesheetHref(document));
    trace("stylesheet " + path);
    Document sheetDocument = path.empty() ? nullptr : readDocument(path, testMode);
    if (!sheetDocument) {
        progress(1, 0);
        errorCode = 6;
        throw foParsingStylesheetException();
    }
    // A stylesheet that compiles owns its document from then on.
    std::unique_ptr<xsltStylesheet, StyleFree> style(xsltParseStylesheetDoc(sheetDocument.get()));
    if (!style) {
        progress(1, 0);
        errorCode = 7;
        throw foStylesheetParsingException();
    }
    // Without this the document would be freed twice, once by sheetDocument and once by the
    // stylesheet. When compiling fails the function has already thrown, and sheetDocument still
    // frees it.
    sheetDocument.release();

    std::unique_ptr<xsltTransformContext, ContextFree> context(xsltNewTransformContext(style.get(), document));
    std::unique_ptr<xsltSecurityPrefs, PrefsFree> prefs(xsltNewSecurityPrefs());
    xmlDoc* result = nullptr;
    // If either object could not be made, result stays null and the function ends with code 8, so
    // a stylesheet is never run without these restrictions. Reading local files is not among the
    // refused options.
    if (context && prefs) {
        for (xsltSecurityOption refused : {XSLT_SECPREF_WRITE_FILE, XSLT_SECPREF_CREATE_DIRECTORY,
                                           XSLT_SECPREF_READ_NETWORK, XSLT_SECPREF_WRITE_NETWORK})
            xsltSetSecurityPrefs(prefs.get(), refused, xsltSecurityForbid);
        xsltSetCtxtSecurityPrefs(prefs.get(), context.get());
        // Documents the stylesheet reads get the same options as the job.
        context->parserOptions = documentOptions;
        result = xsltApplyStylesheetUser(style.get(), document, nullptr, nullptr, nullptr, context.get());
        // libxslt can hand back a tree even though the run was stopped, for instance by a
        // terminating xsl:message. Such a partial result is freed and treated as a failure.
        if (result && context->state != XSLT_STATE_OK) {
            xmlFreeDoc(result);
            result = nullptr;
        }
    }
    if (!result) {
        progress(1, 0);
        errorCode = 8;
        throw foStylesheetParsingException();
    }
    return result;
}

void foParser::Parse(const std::string& fileName)
{
    trace("foParser::Parse(string const input_file : " + fileName + ") {");
    // Type and code start out as a parser failure and are cleared only at the very end, so an
    // exception on the way leaves an error set. The progress values for code 1 are 1 at the start,
    // 0 on failure and 2 when done.
    errorType = 1;
    errorCode = 1;
    progress(1, 1);
    if (!printEngine) {
        // Nothing to draw on: reported as the engine's failure.
        progress(1, 0);
        errorType = 3;
        errorCode = 9;
        throw foSetupException();
    }
    Document document = readDocument(fileName, testMode);
    if (!document) {
        progress(1, 0);
        throw foSetupException();
    }
    xmlNode* root = xmlDocGetRootElement(document.get());
    if (!root) {
        progress(1, 0);
        errorCode = 1;
        throw foMissingRootException();
    }
    // Clears the report fields first, so that a document that brings none, such as one already in
    // XSL-FO, doesn't show those of the document before it.
    for (auto set : {&PrintEngine::setReportDate, &PrintEngine::setReportDescription, &PrintEngine::setReportList,
                     &PrintEngine::setReportName, &PrintEngine::setReportSite})
        (printEngine->*set)(std::string());

    // The test is whether the prefix "fo" is bound at the root element. If it is, the document is
    // laid out directly; if not, it is taken as data and put through its stylesheet first.
    if (!xmlSearchNs(document.get(), root, reinterpret_cast<const xmlChar*>("fo"))) {
        readReportHeader(document.get());
        // transform finishes before reset frees the source document, so its input stays valid
        // throughout, and if it throws the source is still owned. The old root goes with the old
        // document and has to be fetched again.
        document.reset(transform(document.get()));
        root = xmlDocGetRootElement(document.get());
        if (!root) {
            progress(1, 0);
            errorCode = 1;
            throw foMissingRootException();
        }
    }
    layoutDocument(*this, *printEngine, root);
    progress(1, 2);
    errorType = 0;
    errorCode = 0;
    trace("}");
}

// ---- engine ------------------------------------------------------------------

void foParser::SetPrintEngine(PrintEngine* engine)
{
    // An engine owned by this object is deleted when another one, or null, takes its place.
    // Setting the same engine again keeps it. An engine passed in from outside is not owned and
    // remains the caller's to delete.
    if (ownedEngine && ownedEngine.get() != engine)
        ownedEngine.reset();
    printEngine = engine;
}

void foParser::attach(std::unique_ptr<PrintEngine> engine)
{
    // Comes before the move, since engine.get() would be null after it. SetPrintEngine also drops
    // the engine owned until now.
    SetPrintEngine(engine.get());
    ownedEngine = std::move(engine);
    printEngine->setFontDirectory(fontDirectory);
}

void foParser::SelectPrinter(const std::string& printerName)
{
    attach(std::make_unique<PrintEngine>());
    // The engine's result becomes the error code. On failure the type is set to 3, so the
    // description names the print engine; the new engine stays attached either way.
    errorCode = printEngine->selectPrinter("gdi", printerName);
    if (errorCode != 0)
        errorType = 3;
}

void foParser::SelectPrinterDialog(const std::string& driverName)
{
    attach(std::make_unique<PrintEngine>());
    errorCode = printEngine->selectPrinterDialog(driverName);
    if (errorCode != 0)
        errorType = 3;
}

void foParser::SetFontDirectory(const std::string& directory)
{
    // Kept as well as passed on, so that the directory can be set before there is an engine:
    // attach gives it to each engine it takes over.
    fontDirectory = directory;
    if (printEngine)
        printEngine->setFontDirectory(directory);
}

void foParser::SetProgressCallback(ProgressCallback callback)
{
    trace("foParser::SetProgressCallback(ProgressCallbackProcedure *) {");
    progressCallback = callback;
    if (printEngine)
        printEngine->setProgressCallback(callback);
    trace("}");
}

void foParser::PrintAll()
{
    // Printing without an engine or without pages does nothing and sets no error.
    if (printEngine && printEngine->getPageCount() > 0)
        printEngine->printDoc();
}

void foParser::PrintRange(const std::string& ranges)
{
    if (printEngine && printEngine->getPageCount() > 0)
        printEngine->printPageRanges(ranges);
}

int foParser::PreviewPageDC(int page, cairo_t* dc, int top, int bottom, int left, int right)
{
    trace("foParser::PreviewPageDC(int page_number: " + std::to_string(page) + ", HDC hdc: 0x... ) {");
    try {
        return printEngine->previewPage(page, dc, top, bottom, left, right);
    } catch (const std::exception& e) {
        // Type 7 has no name in GetErrorDescription, so this failure is described by its numbers,
        // 7 and -1. The exception is passed on, and callers have to catch it as well.
        errorCode = -1;
        errorType = 7;
        std::cerr << "foParser::PreviewPageDC(int page_number, HDC hdc, int top, int bottom, int left, int right) "
                     "reports exception \""
                  << e.what() << "\"." << std::endl;
        throw;
    }
}

double foParser::GetPageHeight() { return printEngine ? printEngine->getPageHeight() : 0.0; }

// As the print-job parser does: the program never asks for a width here.
double foParser::GetPageWidth() { return printEngine ? printEngine->getPageHeight() : 0.0; }

std::string foParser::GetReturnValues() { return printEngine ? printEngine->returnValues() : std::string(); }

// ---- test mode and errors ----------------------------------------------------

bool foParser::SetTestMode(bool on)
{
    // The opening line depends on the old mode and the closing brace on the new one. Switching on
    // prints only the brace, switching off only the opening line.
    if (testMode)
        std::cout << "foParser::SetTestMode(bool new_mode : " << boolText(on) << ") {" << std::endl;
    const bool previous = testMode;
    testMode = on;
    trace("}");
    return previous;
}

int foParser::SetTestMode(int mode)
{
    trace("foParser::SetTestMode(int new_mode : " + std::to_string(mode) + ") {");
    // Comparing with 0 yields a bool, which selects the other overload; passing the int itself
    // would call this function again without end. Any value but 0 switches test mode on.
    const int previous = SetTestMode(mode != 0) ? 1 : 0;
    trace("}");
    return previous;
}

bool foParser::GetTestMode()
{
    trace("foParser::GetTestMode() {");
    trace("}");
    return testMode;
}

int foParser::GetErrorCode()
{
    trace("foParser::GetErrorCode() {");
    trace("} : " + std::to_string(errorCode));
    return errorCode;
}

int foParser::GetErrorType()
{
    trace("foParser::GetErrorType() {");
    trace("} : " + std::to_string(errorType));
    return errorType;
}

bool foParser::IsError()
{
    trace("foParser::IsError() {");
    trace(std::string("} : ") + boolText(errorCode != 0));
    // The code alone decides. A call that sets the code to 0 therefore counts as a success even if
    // errorType still holds an earlier value.
    return errorCode != 0;
}

std::vector<std::string> foParser::GetErrorDescription() { return GetErrorDescription(errorCode, errorType); }

// Builds the list from general to specific: the component, the error type, then the detail. Code 0
// gives the single entry SUCCESS whatever the type is. The member is cleared first, so entries of
// an earlier call don't pile up.
std::vector<std::string> foParser::GetErrorDescription(int code, int type)
{
    trace("foParser::GetErrorDescription() {");
    trace("error type is " + std::to_string(type) + " and error code is " + std::to_string(code));
    description.clear();
    if (code == 0) {
        description.push_back("SUCCESS");
    } else {
        description.push_back("vxPrintEngine.foParser");
        switch (type) {
        case 0:
            description.push_back("NO_ERROR_TYPE");
            description.push_back(std::to_string(code));
            break;
        case 1:
            description.push_back("PARSER_ERROR");
            // Codes 7 and 8 from transform lie beyond the table and come out as UNKNOWN ERROR
            // CODE: followed by the number.
            if (code >= 0 && code <= 6) {
                description.push_back(errorNames[code]);
            } else {
                description.push_back("UNKNOWN ERROR CODE:");
                description.push_back(std::to_string(code));
            }
            break;
        case 2:
            // This parser has no expat parser whose last error it could name.
            description.push_back("PARSER_XML_ERROR");
            description.push_back("");
            break;
        // Only the type is named here; the engine's own number has to be read through
        // GetErrorCode.
        case 3:
            description.push_back("PRINT_ENGINE_ERROR");
            break;
        default:
            description.push_back("UNKNOWN ERROR TYPE:");
            description.push_back(std::to_string(type));
            description.push_back("ERROR CODE:");
            description.push_back(std::to_string(code));
            break;
        }
    }
    trace("}");
    return description;
}
