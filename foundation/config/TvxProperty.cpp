// Reading one key of the schema file and reaching its value.
#include "foundation/config/TvxProperty.h"

#include <libxml/tree.h>

#include <QString>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <strings.h>

#include "foundation/config/TvxConfig.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/ui/QtText.h"

namespace {

// The schema is UTF-8; the program keeps Windows-1252.
std::string FromXml(const xmlChar* text)
{
    // A node without content has a null pointer here and counts as empty text.
    if (!text) return {};
    return vxui::FromQt(QString::fromUtf8(reinterpret_cast<const char*>(text)));
}

// The text of the node's text children, joined.
std::string TextChildren(const xmlNode* node)
{
    std::string text;
    // Only direct children are read, so text inside a nested element is left out.
    for (const xmlNode* child = node->children; child; child = child->next) {
        if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) text += FromXml(child->content);
    }
    return text;
}

bool IsNamed(const xmlNode* node, const char* name)
{
    // The type test comes first because text and comment nodes also carry names in libxml2, though
    // they are not tags.
    return node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

std::string AttributeText(const xmlNode* element, const char* name)
{
    // A missing attribute and an empty one both give "", so callers can't tell them apart.
    for (const xmlAttr* attr = element->properties; attr; attr = attr->next) {
        if (std::strcmp(reinterpret_cast<const char*>(attr->name), name) != 0) continue;
        std::string text;
        for (const xmlNode* child = attr->children; child; child = child->next) {
            if (child->type == XML_TEXT_NODE) text += FromXml(child->content);
        }
        return Trim(text);
    }
    return {};
}

// Line breaks and indentation inside a child element become single blanks.
std::string ElementText(const xmlNode* element)
{
    const std::string text = TextChildren(element);
    std::string joined;
    std::size_t start = 0;
    bool first = true;
    // Each pass trims one line and joins it with a blank: "\n  one\n  two\n" gives the pieces "",
    // "one", "two" and "", and the last Trim leaves "one two". An empty line in the middle still
    // adds its blank, so "a\n\nb" keeps two between the letters. The <= lets empty text, or text
    // ending in a break, have its final empty piece.
    while (start <= text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        if (!first) joined += ' ';
        joined += Trim(std::string_view(text).substr(start, end - start));
        first = false;
        if (end == text.size()) break;
        // "\r\n" is one line break.
        start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
    return Trim(joined);
}

// Case and outer blanks don't matter; anything else, such as "1", "yes" or a missing attribute, is
// false.
bool IsTrueText(const std::string& text) { return strcasecmp(Trim(text).c_str(), "true") == 0; }

}  // namespace

TvxProperty::TvxProperty(const _xmlNode* element, TvxConfig* config, const std::string& prefix) : Config(config)
{
    if (!element || !IsNamed(element, "key")) throw EVxException("Can only instantiate TvxProperty class from 'key' nodes");
    std::int32_t access = 0;
    Access = TryStrToInt(AttributeText(element, "access"), access) ? access : 0;
    Calculated = IsTrueText(AttributeText(element, "calculated"));
    Obsolete = IsTrueText(AttributeText(element, "obsolete"));
    Name = AttributeText(element, "name");
    TypeName = AttributeText(element, "type");
    // With the prefix "A.B" and the name "C" the path is "A.B.C"; this is the key GetValue and
    // SetValue hand to the service.
    Path = prefix.empty() ? Name : prefix + "." + Name;
    // The type name must match exactly, with case, while the attribute goes through IsTrueText.
    Secret = TypeName == "password" || IsTrueText(AttributeText(element, "secret"));
    // Children with other names, nested keys among them, are passed over; when an element is
    // repeated, the last one wins.
    for (const xmlNode* child = element->children; child; child = child->next) {
        if (IsNamed(child, "title"))
            Title = ElementText(child);
        else if (IsNamed(child, "calculation"))
            Calculation = ElementText(child);
        else if (IsNamed(child, "default"))
            DefaultValue = ElementText(child);
        else if (IsNamed(child, "explanation"))
            Explanation = ElementText(child);
        else if (IsNamed(child, "constraint"))
            Constraint = ElementText(child);
    }
}

// Config is followed without a test, so a property made with a null service can describe its key
// but must not be asked for the value.
TVxVariant TvxProperty::GetValue() const { return Config->GetConfigValue(Path); }

void TvxProperty::SetValue(const TVxVariant& value) const { Config->SetConfigValue(Path, value); }

std::string TvxProperty::ValueText() const
{
    const TVxVariant value = GetValue();
    // The null test has to come first, since AsString raises on a null value.
    return value.IsNull() ? std::string() : value.AsString();
}

std::string TvxProperty::ShownText(const TVxVariant& value) const
{
    const std::string text = value.IsNull() ? std::string() : value.AsString();
    return Secret ? std::string(text.size(), '*') : text;
}

bool TvxProperty::IsDefault() const
{
    // Answered without asking the service, so no Python call is made for a calculated key.
    if (Calculated) return true;
    try {
        return SameValue(GetValue(), DefaultValue);
    } catch (const std::exception&) {
        return false;
    }
}

bool TvxProperty::SameValue(const TVxVariant& value, const std::string& defaultText)
{
    // A null value never equals the default, not even an empty one.
    if (value.IsNull()) return false;
    const std::string text = Trim(defaultText);
    if (value.Type() == TVarType::Boolean) {
        if (strcasecmp(text.c_str(), "true") == 0) return value.AsBoolean();
        if (strcasecmp(text.c_str(), "false") == 0) return !value.AsBoolean();
        return false;
    }
    if (value.IsIntegral()) {
        // strtoll sets errno only on failure, so an old error must be cleared first. A number too
        // large for it comes back as the largest long long, and only errno tells that from a real
        // match.
        errno = 0;
        char* end = nullptr;
        const long long number = std::strtoll(text.c_str(), &end, 10);
        // Empty text would parse as 0 with end at the terminator, so without the empty test a
        // missing default would equal the value 0. The test on end refuses leftovers such as
        // "12x".
        return !text.empty() && *end == '\0' && errno == 0 && number == value.AsInt64();
    }
    if (value.IsFloat()) {
        char* end = nullptr;
        const double number = std::strtod(text.c_str(), &end);
        return !text.empty() && *end == '\0' && number == value.AsDouble();
    }
    // Other types compare exactly, with case, against the default as given, not its trimmed copy.
    return value.AsString() == defaultText;
}

bool TvxProperty::TryStrToInt(const std::string& text, std::int32_t& value)
{
    const std::string t = Trim(text);
    std::size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    // Refuses blank text and a sign standing alone; value is written only on success.
    if (i == t.size()) return false;
    long long number = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9') return false;
        number = number * 10 + (t[i] - '0');
        // The limit is one above the largest 32-bit number so that "-2147483648" gets through; an
        // unsigned "2147483648" passes here and is refused after the loop. Testing at every digit
        // also keeps long input from overflowing number.
        if (number > static_cast<long long>(std::numeric_limits<std::int32_t>::max()) + 1) return false;
    }
    if (negative) number = -number;
    if (number > std::numeric_limits<std::int32_t>::max()) return false;
    value = static_cast<std::int32_t>(number);
    return true;
}
