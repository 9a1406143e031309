// The tag documents of every fixture, and of one whose title and entry
// office need escaping, are well-formed and valid against the schemas they
// name (xmllint --schema); each stylesheet turns them into formatting
// objects of the subset the print library's XSL-FO front end lays out.
#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <regex>
#include <set>

#include "presort/core/VxOptionTables.h"
#include "presort/outputs/tests/FixtureSort.h"
#include "testsupport/VxTempFolder.h"

namespace {

// Takes the tag and placard lines of sorted fixtures through two independent checks. Document
// joins an engine iterator's lines into one text; ExpectValidAndPrintable writes it to a file, has
// xmllint check it against the schema it names, and transforms it with the stylesheet it names.
// ExpectFoSubset then walks the result, reports names outside the subset and counts blocks.
// Schemas and stylesheets are both looked up in this folder, so a document naming one that is
// absent there fails.
const std::filesystem::path Reports = std::filesystem::path(VX_SOURCE_DIR) / "runtime" / "reports";

// The document lines of an iterator pass: no marker lines.
std::string Document(const std::function<const char*()>& next) {
    // An empty line passes the filter, since index 0 of an empty std::string is the null
    // character. Each kept line ends in one newline, which the line count in
    // ExpectValidAndPrintable relies on.
    std::string text;
    for (const std::string& line : FixtureSort::Pass(next))
        if (line[0] != '[') text += line + "\n";
    return text;
}

// The schema a document names on its root start tag.
std::string SchemaOf(const std::string& document) {
    // The pattern leaves out the "reports/" prefix because the caller joins the rest to Reports:
    // "reports/im-tray-tag.xsd" gives "im-tray-tag.xsd". Without a match the group converts to an
    // empty string.
    std::smatch m;
    std::regex_search(document, m, std::regex("xsi:noNamespaceSchemaLocation=\"reports/([^\"]+)\""));
    return m[1];
}
std::string StylesheetOf(const std::string& document) {
    std::smatch m;
    std::regex_search(document, m, std::regex("xml-stylesheet href=\"([^\"]+)\""));
    return m[1];
}

// A nonzero result is a wait status, not a plain exit code, so callers compare it with 0 only.
int Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

// Every element and attribute of the formatting objects, checked against
// the subset that the front end reads.
void ExpectFoSubset(xmlNode* node, int& blocks) {
    static const std::set<std::string> elements = {"root",      "layout-master-set", "simple-page-master",
                                                   "region-body", "page-sequence",   "flow",
                                                   "block-container", "block"};
    static const std::set<std::string> attributes = {"page-width", "page-height", "margin",      "left",
                                                     "top",        "width",       "height",      "font-family",
                                                     "font-size",  "text-align",  "space-before", "master-name",
                                                     "master-reference", "flow-name"};
    for (; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE) continue;
        // libxml2 stores the local name without its prefix, so the namespace needs the separate
        // check below.
        const std::string name = reinterpret_cast<const char*>(node->name);
        EXPECT_TRUE(elements.count(name)) << name;
        // The next check reads through this pointer. A failure ends only this level of the
        // recursion.
        ASSERT_NE(node->ns, nullptr);
        EXPECT_STREQ(reinterpret_cast<const char*>(node->ns->href), "http://www.w3.org/1999/XSL/Format");
        for (xmlAttr* a = node->properties; a; a = a->next)
            EXPECT_TRUE(attributes.count(reinterpret_cast<const char*>(a->name))) << name << " " << a->name;
        if (name == "block") {
            ++blocks;
            for (xmlNode* c = node->children; c; c = c->next) EXPECT_NE(c->type, XML_ELEMENT_NODE) << "nested in a block";
        }
        ExpectFoSubset(node->children, blocks);
    }
}

// Transforms the document with its stylesheet; the number of blocks made.
int TransformedBlocks(const std::string& document) {
    xsltStylesheetPtr style = xsltParseStylesheetFile(
        reinterpret_cast<const xmlChar*>((Reports / StylesheetOf(document)).c_str()));
    // ASSERT cannot be used in a function that returns a value, hence the explicit return; -1 also
    // fails the caller's test for blocks above 0.
    EXPECT_NE(style, nullptr);
    if (!style) return -1;
    xmlDocPtr input = xmlReadMemory(document.data(), static_cast<int>(document.size()), "tags.xml", nullptr, XML_PARSE_NONET);
    EXPECT_NE(input, nullptr);
    xmlDocPtr result = input ? xsltApplyStylesheet(style, input, nullptr) : nullptr;
    EXPECT_NE(result, nullptr);
    int blocks = 0;
    if (result) {
        xmlNode* root = xmlDocGetRootElement(result);
        EXPECT_STREQ(reinterpret_cast<const char*>(root->name), "root");
        ExpectFoSubset(root, blocks);
    }
    // xmlFreeDoc accepts null, so a failed parse or transform needs no branch here.
    xmlFreeDoc(result);
    xmlFreeDoc(input);
    xsltFreeStylesheet(style);
    return blocks;
}

void ExpectValidAndPrintable(const std::string& document, const std::string& file) {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before xmllint opens it.
    std::ofstream(file) << document;
    const std::string schema = SchemaOf(document);
    ASSERT_FALSE(schema.empty());
    EXPECT_EQ(Run(std::string(VX_XMLLINT) + " --noout " + file), 0) << "not well-formed";
    EXPECT_EQ(Run(std::string(VX_XMLLINT) + " --noout --schema " + (Reports / schema).string() + " " + file), 0)
        << file << " against " << schema;
    const int tags = static_cast<int>(std::count(document.begin(), document.end(), '\n'));
    const int blocks = TransformedBlocks(document);
    // A tray tag document without tags is five lines, four of header and the end tag, so short
    // documents may give no blocks.
    EXPECT_TRUE(tags <= 6 || blocks > 0) << "a document with tags printed nothing";
}

TEST(TagSchemas, EveryFixtureGivesValidDocuments) {
    VxTempFolder dir;
    for (const char* fixture : {"firstclass-flats", "firstclass-letters", "marketing-flats", "marketing-letters",
                                "periodicals-flats", "periodicals-letters", "periodicals-pallets"}) {
        SCOPED_TRACE(fixture);
        FixtureSort sort(fixture);
        ASSERT_EQ(sort.Result, 1);
        ExpectValidAndPrintable(Document([&] { return sort.Engine.GetSackLabelLine(); }),
                                dir.File(std::string(fixture) + "-traytags.xml"));
        ExpectValidAndPrintable(Document([&] { return sort.Engine.GetPalletPlacardLine(); }),
                                dir.File(std::string(fixture) + "-placards.xml"));
    }
}

TEST(TagSchemas, TextsThatNeedEscapingKeepTheDocumentsValid) {
    VxTempFolder dir;
    for (const char* mailerId : {"", "123456789"}) {
        SCOPED_TRACE(mailerId);
        FixtureSort sort("periodicals-pallets", [&](TVxSortFlags& f) {
            f.MailerId = mailerId;
            f.UnnamedSwitch470 = f.UnnamedSwitch472 = true;  // container tag details and contact
            f.UnnamedSwitch466 = true;                      // unofficial tags
        });
        ASSERT_EQ(sort.Result, 1);
        // The texts are changed after the sort but before the first line is fetched; the searches
        // below show that the documents pick them up.
        auto* statement = static_cast<TVxUSPS3541Data*>(sort.Engine.Context().OptionsList->Current(otUsps3541));
        statement->PublicationTitle = "SMITH & SONS <WEEKLY>";
        statement->EntryPostOffice = "SMITH & SONS <WEEKLY>";
        statement->ContactName = "A & B <C>";
        const std::string tags = Document([&] { return sort.Engine.GetSackLabelLine(); });
        // Proves that the text reached the document; otherwise its validity would say nothing
        // about escaping. The ">" stays as it is.
        EXPECT_NE(tags.find("SMITH &amp; SONS &lt;WEEKLY>"), std::string::npos);
        ExpectValidAndPrintable(tags, dir.File("traytags.xml"));
        const std::string placards = Document([&] { return sort.Engine.GetPalletPlacardLine(); });
        EXPECT_NE(placards.find("SMITH &amp; SONS &lt;WEEKLY>"), std::string::npos);
        ExpectValidAndPrintable(placards, dir.File("placards.xml"));
    }
}

}  // namespace
