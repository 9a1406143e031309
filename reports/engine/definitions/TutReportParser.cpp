// The report definition file reader (see TutReportParser.h).
#include "reports/engine/definitions/TutReportParser.h"

#include "base/VxRecordFile.h"
#include "base/VxWindows1252.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

namespace {

// Reads a report definition with libxml2 and answers queries for attributes and child elements.
// The constructor parses the whole file, opens an XPath context and requires a Report root, so a
// finished parser always has all three. Its failures, and attribute text that does not fit
// Windows-1252, raise EReportParserError with a text of three lines: message, file and line
// number. The nodes handed out belong to the parser's document and end with it.
std::string ErrorLines(const std::string& message, const std::string& file, long line)
{
    return message + "\r\n" + file + "\r\n" + "Line " + std::to_string(line) + "\r\n";
}

// libxml2 ends its messages with a line break, which would add an empty line to the three-line
// text. A null message gives an empty line.
std::string TrimmedLine(const char* text)
{
    std::string line = text ? text : "";
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    return line;
}

// The three lines of libxml2's last error.
std::string LastErrorText(const std::string& fileName)
{
    const xmlError* error = xmlGetLastError();
    const std::string message = error ? TrimmedLine(error->message) : "No Report element";
    const std::string file = error && error->file ? error->file : fileName;
    return ErrorLines(message, file, error ? error->line : 0);
}

}  // namespace

TutReportParser::TutReportParser(const std::string& fileName) : fileName_(fileName)
{
    // Read whole from whatever the name gives (a folder is refused by name).
    std::string bytes;
    try {
        bytes = ReadInputBytes(fileName);
    } catch (const EVxException& e) {
        throw EReportParserError(ErrorLines(e.what(), fileName, 0));
    }
    // libxml2 keeps its last error between documents; an old one would otherwise be reported for a
    // file that merely lacks the Report element.
    xmlResetLastError();
    // Without a declaration, a definition whose letters are no UTF-8 is the
    // program's Windows-1252, as the program and its converter write them.
    document_ = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), fileName.c_str(), UndeclaredXmlEncoding(bytes),
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (document_)
        context_ = xmlXPathNewContext(document_);
    if (context_) {
        const TXPathResult result = Evaluate("/Report");
        // The node belongs to document_, not to the result, so root_ stays valid once the result
        // is gone.
        if (result && result->nodesetval && result->nodesetval->nodeNr > 0)
            root_ = result->nodesetval->nodeTab[0];
    }
    if (!root_) {
        // The destructor does not run when a constructor throws, so both handles are freed here,
        // after the error text has been copied.
        const std::string text = LastErrorText(fileName);
        if (context_)
            xmlXPathFreeContext(context_);
        if (document_)
            xmlFreeDoc(document_);
        throw EReportParserError(text);
    }
}

TutReportParser::~TutReportParser()
{
    // The context refers to the document and is therefore freed first.
    xmlXPathFreeContext(context_);
    xmlFreeDoc(document_);
}

TXPathResult TutReportParser::Evaluate(const std::string& xpath) const
{
    // A faulty expression gives a null result, so callers test the result before its node set.
    return TXPathResult(xmlXPathEval(reinterpret_cast<const xmlChar*>(xpath.c_str()), context_));
}

std::string TutReportParser::GetNodeAttribute(const xmlNode* element, const std::string& name)
{
    const auto* attribute = reinterpret_cast<const xmlChar*>(name.c_str());
    // A null element, a missing attribute and an empty one all give the same empty text.
    if (!element || !xmlHasProp(element, attribute))
        return "";
    // xmlGetProp returns an allocated copy, which has to be released with xmlFree once it is in
    // the string.
    xmlChar* value = xmlGetProp(element, attribute);
    const std::string utf8 = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    // libxml2 gives UTF-8; the program's text is Windows-1252.
    std::string text;
    if (const std::string why = Utf8ToWindows1252(utf8, text); !why.empty()) {
        const char* file = element->doc && element->doc->URL ? reinterpret_cast<const char*>(element->doc->URL) : "";
        throw EReportParserError(ErrorLines("The attribute " + name + ": " + why, file, xmlGetLineNo(element)));
    }
    return text;
}

std::vector<xmlNode*> TutReportParser::ChildElements(const std::string& xpath, const std::string& element) const
{
    std::vector<xmlNode*> children;
    const TXPathResult result = Evaluate(xpath);
    if (!result || !result->nodesetval || result->nodesetval->nodeNr == 0)
        return children;
    // Only the first node that the path matches is searched, and only its direct children, in
    // document order. The type test skips the text and comment nodes between elements; names must
    // match in letter case.
    for (xmlNode* child = result->nodesetval->nodeTab[0]->children; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE && element == reinterpret_cast<const char*>(child->name))
            children.push_back(child);
    return children;
}
