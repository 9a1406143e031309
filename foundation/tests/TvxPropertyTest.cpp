// Reading key descriptions from schema elements, and the comparisons the
// property dialogs make: value against default, whole numbers.
#include "foundation/config/TvxProperty.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Owns the parsed document. The nodes given by Root() and Child() point into it, so they may be
// used only while this object lives.
struct XmlDoc {
    explicit XmlDoc(const char* text) : doc(xmlReadMemory(text, static_cast<int>(std::strlen(text)), "t.xml", nullptr, 0)) {}
    ~XmlDoc() { xmlFreeDoc(doc); }
    // The first element child of `node`.
    static const xmlNode* Child(const xmlNode* node)
    {
        // libxml2 keeps the blanks and line breaks between tags as text nodes, so the first child
        // is often not an element and has to be passed over.
        for (const xmlNode* c = node->children; c; c = c->next) {
            if (c->type == XML_ELEMENT_NODE) return c;
        }
        return nullptr;
    }
    const xmlNode* Root() const { return xmlDocGetRootElement(doc); }
    xmlDoc* doc;
};

}  // namespace

TEST(TvxPropertyTest, ReadsAttributesAndChildElements)
{
    // The blanks around the attribute values and the capitals in " TRUE " are there on purpose:
    // names, numbers and flags must be read without them.
    XmlDoc xml(R"(<config><key name="PostalSort"><key name=" Enabled " type="boolean" access=" 3 "
        calculated=" TRUE " obsolete="no" secret="true">
      <title>
          Use  pallets
          for periodicals
      </title>
      <calculation>value('x')</calculation>
      <default> True </default>
      <explanation>
        First line.
        Second line.
      </explanation>
      <constraint>MailerID</constraint>
      <other>ignored</other>
    </key></key></config>)");
    const xmlNode* group = XmlDoc::Child(xml.Root());
    // The last argument is the path of the parent, which is joined to the key's name with a dot. A
    // group has no type, so its type name is empty and its access level 0.
    const TvxProperty outer(group, nullptr, "List");
    EXPECT_EQ(outer.Path, "List.PostalSort");
    EXPECT_EQ(outer.TypeName, "");
    EXPECT_EQ(outer.Access, 0);

    // The path grows step by step: "List", then "List.PostalSort" from the group, then
    // "List.PostalSort.Enabled" here.
    const TvxProperty key(XmlDoc::Child(group), nullptr, outer.Path);
    EXPECT_EQ(key.Name, "Enabled");
    EXPECT_EQ(key.Path, "List.PostalSort.Enabled");
    EXPECT_EQ(key.TypeName, "boolean");
    EXPECT_EQ(key.Access, 3);
    EXPECT_TRUE(key.Calculated);
    EXPECT_FALSE(key.Obsolete);
    EXPECT_TRUE(key.Secret);
    EXPECT_FALSE(outer.Secret);
    // Line breaks and indentation become single blanks; blanks inside a line stay.
    EXPECT_EQ(key.Title, "Use  pallets for periodicals");
    EXPECT_EQ(key.Explanation, "First line. Second line.");
    EXPECT_EQ(key.DefaultValue, "True");
    EXPECT_EQ(key.Calculation, "value('x')");
    EXPECT_EQ(key.Constraint, "MailerID");
    // A calculated key always counts as at its default.
    EXPECT_TRUE(key.IsDefault());
}

TEST(TvxPropertyTest, AccessIsZeroUnlessAWholeNumber)
{
    // Text that is not a whole number gives 0 and is not cut short: "2.5" does not become 2. A
    // missing attribute gives 0 as well, while a negative number is kept.
    const struct {
        const char* attribute;
        int access;
    } cases[] = {{R"(access="7")", 7}, {R"(access="x")", 0}, {"", 0}, {R"(access="-2")", -2}, {R"(access="2.5")", 0}};
    for (const auto& c : cases) {
        const std::string text = std::string("<config><key name=\"K\" type=\"int32\" ") + c.attribute + "/></config>";
        XmlDoc xml(text.c_str());
        EXPECT_EQ(TvxProperty(XmlDoc::Child(xml.Root()), nullptr, "").Access, c.access) << c.attribute;
    }
}

TEST(TvxPropertyTest, RefusesElementsOtherThanKeys)
{
    XmlDoc xml("<config><group name=\"User\"/></config>");
    try {
        // The constructor itself refuses the element, so no property object comes into being for
        // anything but a key.
        TvxProperty(XmlDoc::Child(xml.Root()), nullptr, "");
        FAIL();
    } catch (const EVxException& e) {
        EXPECT_STREQ(e.what(), "Can only instantiate TvxProperty class from 'key' nodes");
    }
}

TEST(TvxPropertyTest, ValuesCompareWithTheirDefaultTextByType)
{
    // The value's type decides the comparison. Booleans ignore case, so true equals "True" and
    // "true"; texts do not, so "abc" differs from "ABC". The number 0 is not equal to an empty
    // text, because that text is no number. Null equals nothing here, not even the empty text that
    // an empty string matches.
    const struct {
        TVxVariant value;
        const char* text;
        bool same;
    } cases[] = {
        {TVxVariant(true), "True", true},      {TVxVariant(true), "true", true},
        {TVxVariant(false), "True", false},    {TVxVariant(false), "False", true},
        {TVxVariant(std::int32_t(8)), "8", true}, {TVxVariant(std::int32_t(8)), "9", false},
        {TVxVariant(std::int32_t(0)), "", false}, {TVxVariant(std::int32_t(8)), "eight", false},
        {TVxVariant("ABC"), "ABC", true},     {TVxVariant("abc"), "ABC", false},
        {TVxVariant(""), "", true},           {TVxVariant::Null(), "", false},
        {TVxVariant(2.5), "2.5", true},
    };
    int i = 0;
    for (const auto& c : cases) EXPECT_EQ(TvxProperty::SameValue(c.value, c.text), c.same) << "case " << i++;
}

TEST(TvxPropertyTest, WholeNumbersTakeASignAndSurroundingBlanksOnly)
{
    // The limits are those of a signed 32-bit integer: 2147483647 is taken and 2147483648, one
    // more, is refused instead of wrapping round. A sign needs a digit after it, and a blank
    // between digits makes the text invalid.
    const struct {
        const char* text;
        bool ok;
        std::int32_t value;
    } cases[] = {{" 42 ", true, 42},     {"-7", true, -7},       {"+3", true, 3},
                 {"4a2", false, 0},      {"", false, 0},         {"-", false, 0},
                 {"2147483647", true, 2147483647}, {"2147483648", false, 0},
                 {"-2147483648", true, INT32_MIN}, {"1 2", false, 0}};
    for (const auto& c : cases) {
        std::int32_t value = 0;
        EXPECT_EQ(TvxProperty::TryStrToInt(c.text, value), c.ok) << c.text;
        // The number is compared only for accepted text; what a refused call leaves in the
        // variable is not laid down here.
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}
