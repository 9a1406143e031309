/*
 * Reads form data documents and form layouts with expat and collects their entries in a
 * ValueTable. Each class owns one parser, which is made in the constructor, reset for each Parse
 * and freed in the destructor. Expat calls the static handlers with the object as user data, and a
 * flag and a depth in the object tell them where they are: 1 is directly under the root, 2 inside
 * a datum or field. Both are put back after a parse, even a failed one, while the values already
 * read stay. Failures are raised as FormException.
 */
#include "printengine/jobs/FormData.h"

#include "printengine/core/TextHelpers.h"

#include <cstdlib>
#include <cstring>

namespace {
// Expat passes names and values alternately in one array closed by a null, hence the step of two.
// Null means that the attribute is missing.
const char* attribute(const XML_Char** atts, const char* name)
{
    for (const XML_Char** a = atts; a && a[0]; a += 2)
        if (std::strcmp(a[0], name) == 0)
            return a[1];
    return nullptr;
}

std::string attributeOr(const XML_Char** atts, const char* name)
{
    const char* value = attribute(atts, name);
    return value ? value : "";
}

// Documents are read as ISO-8859-1 whatever they declare.
XML_Parser createParser(const char* failure)
{
    XML_Parser parser = XML_ParserCreate("ISO-8859-1");
    if (!parser)
        throw FormException(failure);
    return parser;
}


const char* const dataCreateFailure = "FormData::Parse(FILE *) failed to create an XML_Parser";
const char* const dataParseFailure = "FormData::Parse(FILE *) error parsing XML";
const char* const fieldsCreateFailure = "FormFields::Parse(FILE *) failed to create an XML_Parser";
const char* const fieldsParseFailure = "FormFields::Parse(FILE *) error reading from file";
}  // namespace

// ---- FormData ----------------------------------------------------------------

FormData::FormData(const std::string& text) : parser_(createParser(dataCreateFailure))
{
    // Expat reports a text without a root element as an error, so an empty one must not reach
    // Parse.
    if (!text.empty())
        Parse(text);
}

FormData::~FormData() { XML_ParserFree(parser_); }

void FormData::Parse(const std::string& text)
{
    // Runs on every way out, the throws included. A depth of 2 left by a fault inside a datum
    // would make the next document's datums fail the depth test.
    struct Reset {
        FormData& data;
        ~Reset() { data.inData_ = false, data.depth_ = 0; }
    } reset{*this};
    // The reset also drops the handlers and the user data, which is why they are set again for
    // each document.
    if (!XML_ParserReset(parser_, "ISO-8859-1"))
        throw FormException(dataCreateFailure);
    XML_SetUserData(parser_, this);
    XML_SetElementHandler(parser_, StartHandler, EndHandler);
    XML_SetCharacterDataHandler(parser_, CharacterDataHandler);
    // XML_TRUE marks the text as the whole document, so an unclosed element is an error too.
    if (XML_Parse(parser_, text.data(), static_cast<int>(text.size()), XML_TRUE) == XML_STATUS_ERROR)
        throw FormException(dataParseFailure);
}

void FormData::StartHandler(void* userData, const XML_Char* name, const XML_Char** atts)
{
    FormData& data = *static_cast<FormData*>(userData);
    if (std::strcmp(name, "data") == 0) {
        data.inData_ = true;
        ++data.depth_;
        data.namespaceText_ = attributeOr(atts, "xmlns");
    } else if (std::strcmp(name, "datum") == 0 && data.inData_ && data.depth_ == 1) {
        ++data.depth_;
        // The text handler also collects what stands between datums, such as line breaks; clearing
        // here keeps that out of the value.
        data.datumText_.clear();
        data.datumName_ = attributeOr(atts, "name");
    }
}

void FormData::EndHandler(void* userData, const XML_Char* name)
{
    FormData& data = *static_cast<FormData*>(userData);
    if (data.inData_ && data.depth_ == 2 && std::strcmp(name, "datum") == 0) {
        --data.depth_;
        // Entered at the end tag, since only then is the whole content collected.
        data.values_.insert(Value(data.datumName_, data.datumText_), false);
    }
}

// Expat may deliver one content in several pieces, none of them null-terminated, so each is
// appended by its length. The characters arrive as UTF-8 although the document is read as
// ISO-8859-1.
void FormData::CharacterDataHandler(void* userData, const XML_Char* s, int len)
{
    static_cast<FormData*>(userData)->datumText_.append(s, static_cast<size_t>(len));
}

// ---- FormFields --------------------------------------------------------------

FormFields::FormFields(const std::string& layoutText) : parser_(createParser(fieldsCreateFailure))
{
    // Unlike in FormData, an empty text is parsed as well, and raises.
    Parse(layoutText);
}

FormFields::~FormFields() { XML_ParserFree(parser_); }

void FormFields::Parse(const std::string& text)
{
    if (!XML_ParserReset(parser_, "ISO-8859-1"))
        throw FormException(fieldsCreateFailure);
    XML_SetUserData(parser_, this);
    XML_SetElementHandler(parser_, StartHandler, EndHandler);
    // The status is kept until flag and depth are put back, so they are also right after a
    // failure.
    const XML_Status status = XML_Parse(parser_, text.data(), static_cast<int>(text.size()), XML_TRUE);
    inLayout_ = false;
    depth_ = 0;
    if (status == XML_STATUS_ERROR)
        throw FormException(fieldsParseFailure);
}

// A field is complete with its start tag, because all it has comes from attributes; no text
// handler is needed.
void FormFields::StartHandler(void* userData, const XML_Char* name, const XML_Char** atts)
{
    FormFields& fields = *static_cast<FormFields*>(userData);
    if (std::strcmp(name, "layout") == 0) {
        fields.inLayout_ = true;
        ++fields.depth_;
        fields.namespaceText_ = attributeOr(atts, "xmlns");
        fields.printEmpty_ = parseBool(attributeOr(atts, "printEmpty"));
    } else if (std::strcmp(name, "field") == 0 && fields.inLayout_ && fields.depth_ == 1) {
        ++fields.depth_;
        FormField field;
        field.name = attributeOr(atts, "name");
        // A missing or unreadable number gives 0, which mergeData takes as no page and printPages,
        // counting from 1, does not draw.
        field.page = static_cast<int>(std::strtol(attributeOr(atts, "page").c_str(), nullptr, 10));
        field.top = std::strtod(attributeOr(atts, "top").c_str(), nullptr);
        field.bottom = std::strtod(attributeOr(atts, "bottom").c_str(), nullptr);
        field.left = std::strtod(attributeOr(atts, "left").c_str(), nullptr);
        field.right = std::strtod(attributeOr(atts, "right").c_str(), nullptr);
        field.expression = attributeOr(atts, "value");
        field.hidden = parseBool(attributeOr(atts, "hidden"));
        field.fill = parseBool(attributeOr(atts, "fill"));
        field.returnName = attributeOr(atts, "return");
        fields.values_.insert(Value(field), false);
    }
}

void FormFields::EndHandler(void* userData, const XML_Char* name)
{
    FormFields& fields = *static_cast<FormFields*>(userData);
    if (fields.inLayout_ && fields.depth_ == 2 && std::strcmp(name, "field") == 0)
        --fields.depth_;
}
