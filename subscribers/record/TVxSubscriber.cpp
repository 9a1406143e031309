// The new-subscriber defaults (see TVxSubscriber.h).
#include "subscribers/record/TVxSubscriber.h"

#include "base/VxException.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>
#include <memory>

namespace {

// The attribute's value: the concatenation of its text children.
std::string Attribute(xmlNode* node, const char* name)
{
    for (xmlAttr* attr = node->properties; attr; attr = attr->next) {
        if (std::strcmp(reinterpret_cast<const char*>(attr->name), name) != 0) continue;
        std::string value;
        for (xmlNode* child = attr->children; child; child = child->next)
            if (child->type == XML_TEXT_NODE && child->content) value += reinterpret_cast<const char*>(child->content);
        return value;
    }
    // A missing attribute reads the same as an empty one, and the constructor skips an element in
    // either case.
    return {};
}

// Matches the name attribute rather than the element's tag and takes the first hit among the
// direct children. A null parent gives null, so lookups can be nested without a test at each
// level.
xmlNode* ChildNamed(xmlNode* parent, const char* name)
{
    for (xmlNode* child = parent ? parent->children : nullptr; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE && Attribute(child, "name") == name) return child;
    return nullptr;
}

}  // namespace

TVxSubscriber::TVxSubscriber(const std::string& schemaFile, const TReadKey& readKey)
{
    // The schema is our own file: read without the network or entity expansion.
    std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> doc(
        xmlReadFile(schemaFile.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
        xmlFreeDoc);
    if (!doc) throw EVxException("The schema file " + schemaFile + " cannot be read.");
    xmlNode* root = xmlDocGetRootElement(doc.get());
    // A readable file with another root, or without the expected keys, is no error: the list of
    // defaults just stays empty.
    if (!root || std::strcmp(reinterpret_cast<const char*>(root->name), "config") != 0) return;
    xmlNode* defaults = ChildNamed(ChildNamed(ChildNamed(root, "List"), "Subscriber"), "Default");
    for (xmlNode* child = defaults ? defaults->children : nullptr; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) continue;
        const std::string name = Attribute(child, "name");
        if (name.empty()) continue;
        // Values are read once, in schema order, so a setting changed later shows only in a new
        // object. Without a reader each value is empty.
        defaults_.push_back({name, readKey ? readKey("List.Subscriber.Default." + name) : std::string()});
    }
}

TVxDefault TVxSubscriber::At(std::size_t index) const
{
    return index < defaults_.size() ? defaults_[index] : TVxDefault{};
}

TVxDefault TVxSubscriber::First()
{
    cursor_ = 0;
    return At(cursor_);
}

TVxDefault TVxSubscriber::Next()
{
    // The cursor stops at the size: with two defaults it goes 0, 1, 2 and stays at 2, so further
    // calls keep returning the empty default that ends the loop.
    if (cursor_ < defaults_.size()) ++cursor_;
    return At(cursor_);
}
