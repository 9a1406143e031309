// TutReportParser: a thin reader of one report definition file over
// libxml2: the parsed document, the "/Report" root element and XPath
// evaluation in the document's context. Files are read whole (from a file
// or a pipe; a folder is refused), without network access and without
// substituting entities. A definition without an encoding declaration whose
// letters are no UTF-8 is Windows-1252, as the program writes them.
// Attribute values come back as the program's Windows-1252 text. A file that
// cannot be read, is not well-formed or has no "/Report", and an attribute
// holding a letter Windows-1252 lacks, raise EReportParserError with three
// lines (the message, the file name, "Line <n>"), each ended by CR LF.
#pragma once

#include "base/VxException.h"

#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <memory>
#include <string>
#include <vector>

class EReportParserError : public EVxException {
public:
    using EVxException::EVxException;
};

struct XPathObjectDeleter {
    void operator()(xmlXPathObject* object) const { xmlXPathFreeObject(object); }
};
using TXPathResult = std::unique_ptr<xmlXPathObject, XPathObjectDeleter>;

class TutReportParser {
public:
    explicit TutReportParser(const std::string& fileName);
    ~TutReportParser();
    TutReportParser(const TutReportParser&) = delete;
    TutReportParser& operator=(const TutReportParser&) = delete;

    const std::string& FileName() const { return fileName_; }
    xmlNode* Root() const { return root_; }

    // The result of an XPath expression; null on failure.
    TXPathResult Evaluate(const std::string& xpath) const;
    // The attribute's text in Windows-1252; empty when the element has none.
    static std::string GetNodeAttribute(const xmlNode* element, const std::string& name);
    std::string GetRootAttribute(const std::string& name) const { return GetNodeAttribute(root_, name); }
    // The child elements named `element` of the first node of `xpath`, in
    // document order; none when the section is missing.
    std::vector<xmlNode*> ChildElements(const std::string& xpath, const std::string& element) const;

private:
    std::string fileName_;
    xmlDoc* document_ = nullptr;
    xmlXPathContext* context_ = nullptr;
    xmlNode* root_ = nullptr;
};
