// Drawing the formatting objects of one document on the engine.
#include "printengine/jobs/FoPageLayout.h"

#include "printengine/core/BarcodeFontText.h"
#include "printengine/core/PrintEngine.h"
#include "printengine/core/WindowsText.h"
#include "printengine/jobs/foParser.h"

#include <libxml/tree.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {
// Other node kinds, such as the text between elements, are ruled out before the names are
// compared. Case matters.
bool named(xmlNode* node, const char* name)
{
    return node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// A length or size as strtod reads it: a unit after the number is ignored.
double lengthOf(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// attributeText returns an empty text for a missing attribute as well as for an empty one, so both
// get the fallback.
std::string orDefault(const std::string& text, const char* fallback) { return text.empty() ? fallback : text; }

// The geometry of one layout: the page, its margins and the label grid.
struct Sheet {
    // All lengths are in inches. The defaults describe a letter sheet that holds a single label,
    // so without a computed grid each flow takes a page.
    double width = 8.5, height = 11;
    double top = 0.25, bottom = 0.25, left = 1, right = 1;
    // label is the place being filled, counted from 1 up to labelsPerSheet.
    int columns = 1, rows = 1, labelsPerSheet = 1, label = 1;
    // The grid for which layoutDocument and advance hold offsets of their own.
    bool twoByFive() const { return columns == 2 && rows == 5; }
};

// Text of a block: its first child when that is text, converted to the
// engine's 8-bit bytes.
std::string blockText(xmlNode* block)
{
    xmlNode* first = block->children;
    if (!first || (first->type != XML_TEXT_NODE && first->type != XML_CDATA_SECTION_NODE) || !first->content)
        return std::string();
    return utf8ToWindows1252(reinterpret_cast<const char*>(first->content));
}

// Encodes text behind a leading byte 202. Text made only of digits goes through code128AutoText,
// anything else through code128Text.
std::string barcodeText(const std::string& text)
{
    const std::string prefixed = std::string(1, static_cast<char>(202)) + text;
    char buffer[512] = {};
    const bool escapes = false;
    // Counted in text and not in prefixed: byte 202 is no digit, so the comparison could not
    // succeed with it included.
    if (countDigits(text) == text.size())
        code128AutoText(prefixed.c_str(), &escapes, buffer, sizeof buffer);
    else
        code128Text(prefixed.c_str(), buffer, sizeof buffer);
    return buffer;
}

// Draws a block as one line. The pen is moved and the font set before the line is added, since
// both apply to what follows them.
void layoutBlock(PrintEngine& engine, xmlNode* block)
{
    const std::string align = orDefault(attributeText(block, "text-align"), "left");
    const double spaceBefore = lengthOf(orDefault(attributeText(block, "space-before"), "0.0in"));
    if (spaceBefore != 0)
        engine.movePen(0, spaceBefore);
    const std::string family = orDefault(attributeText(block, "font-family"), "Arial");
    engine.setFontFaceAndSize(family, lengthOf(orDefault(attributeText(block, "font-size"), "12pt")));
    // Blanks are normalized first because widenNumberGroups goes by exact length and blank
    // positions; a line break or indent in the source would defeat it.
    std::string text = normalizeSpace(blockText(block));
    // Compares the first 16 characters, so a longer face name with this beginning counts too. An
    // empty text is kept out, as barcodeText would turn it into a code for the prefix byte alone.
    if (family.compare(0, 16, "IDAutomationC128") == 0 && !text.empty())
        text = barcodeText(text);
    else
        text = widenNumberGroups(text);
    engine.addAlignedLine(text, align);
}

LinearScaleableDouble inchesOf(const std::string& text) { return {lengthOf(text), UNIT_IN}; }

// A block-container opens a region for its blocks and closes it before the next item. A block
// standing directly in the flow is drawn together with its sibling blocks, without a region. A
// container's missing width or height falls back to that of the page master.
void layoutFlow(PrintEngine& engine, xmlNode* flow, const std::string& widthText, const std::string& heightText)
{
    xmlNode* item = findElementOf(flow->children, "block-container", "block");
    while (item) {
        const bool container = named(item, "block-container");
        xmlNode* block = item;
        if (container) {
            engine.beginRegion(inchesOf(orDefault(attributeText(item, "left"), "0in")),
                               inchesOf(orDefault(attributeText(item, "top"), "0in")),
                               inchesOf(orDefault(attributeText(item, "width"), widthText.c_str())),
                               inchesOf(orDefault(attributeText(item, "height"), heightText.c_str())));
            // Null for a container without blocks; its region is then opened and closed with
            // nothing drawn.
            block = findElement(item->children, "block");
        }
        for (; block; block = nextElement(block, "block"))
            layoutBlock(engine, block);
        // The loop above has already followed the sibling blocks to the end, so going on from item
        // would draw them again.
        if (!container)
            break;
        engine.endRegion();
        item = nextElementOf(item, "block-container", "block");
    }
}

// After a flow: the next label of the sheet, or the next page.
void advance(PrintEngine& engine, Sheet& sheet, bool moreFlows)
{
    // Moves on by shifting the page margins. On a two-by-five sheet, going from label 3 to 4 gives
    // dx 3.28125 and dy 1 * 1.9375.
    const int next = sheet.label + 1;
    if (next > sheet.labelsPerSheet) {
        engine.endPage();
        sheet.label = 1;
        // The margins still stand at the last label; they go back to the first before another page
        // begins.
        if (sheet.labelsPerSheet > 1)
            engine.setPageMargins(sheet.top, sheet.bottom, sheet.left, sheet.right);
        // Without a further flow no page is begun, as nothing would be drawn on it.
        if (moreFlows)
            engine.beginPage();
        return;
    }
    double dx = 0, dy = 0;
    if (sheet.twoByFive()) {
        // Labels run left to right and then down, so the even ones are in the right column.
        if (next % 2 == 0)
            dx = 3.28125;
        // Integer division gives the row: labels 3 and 4 yield 1, labels 9 and 10 yield 4, which
        // is 7.75 inches down.
        if (next > 2)
            dy = ((next - 1) / 2) * 1.9375;
    }
    // Computed from the first label's margins in sheet and not from the previous label's, so
    // shifts do not add up.
    engine.setPageMargins(sheet.top + dy, sheet.bottom, sheet.left + dx, sheet.right);
    sheet.label = next;
}
}  // namespace

// Tests node itself first and then its following siblings, without descending into children. A
// null start gives null.
xmlNode* findElement(xmlNode* node, const char* name)
{
    for (; node; node = node->next)
        if (named(node, name))
            return node;
    return nullptr;
}

xmlNode* findElementOf(xmlNode* node, const char* name, const char* otherName)
{
    for (; node; node = node->next)
        if (named(node, name) || named(node, otherName))
            return node;
    return nullptr;
}

// Starts behind node, so a loop that passes its last find gets on to the next one.
xmlNode* nextElement(xmlNode* node, const char* name) { return node ? findElement(node->next, name) : nullptr; }

xmlNode* nextElementOf(xmlNode* node, const char* name, const char* otherName)
{
    return node ? findElementOf(node->next, name, otherName) : nullptr;
}

// A null node gives an empty text too, which lets layoutDocument ask a missing region-body for its
// margin and get the default.
std::string attributeText(xmlNode* node, const char* name)
{
    for (xmlAttr* a = node ? node->properties : nullptr; a; a = a->next) {
        if (std::strcmp(reinterpret_cast<const char*>(a->name), name) != 0)
            continue;
        if (a->children && a->children->content)
            return reinterpret_cast<const char*>(a->children->content);
        return std::string();
    }
    return std::string();
}

// Runs of white space become one blank, and those at either end vanish: "  a \n b " becomes "a b".
std::string normalizeSpace(const std::string& text)
{
    std::string out;
    bool pendingBlank = false;
    for (unsigned char c : text) {
        if (std::isspace(c)) {
            // Only noted here and written before the next visible character, so a blank at the end
            // is never written; one at the start is dropped because out is still empty.
            pendingBlank = !out.empty();
            continue;
        }
        if (pendingBlank)
            out += ' ';
        pendingBlank = false;
        out += static_cast<char>(c);
    }
    return out;
}

// barcodeText compares the result with the text's length to see whether it is all digits.
size_t countDigits(const std::string& text)
{
    size_t count = 0;
    for (unsigned char c : text)
        if (std::isdigit(c))
            ++count;
    return count;
}

// A number is recognized by its length and the positions of its blanks; any other text comes back
// unchanged. 26 characters with blanks at 9 and 19 are groups of 9, 9 and 6, and come back 28
// long.
std::string widenNumberGroups(const std::string& t)
{
    auto blankAt = [&](size_t i) { return t[i] == ' '; };
    const std::string two = "  ";
    // The size test stands first, which keeps the positions passed to blankAt within the text.
    if (t.size() == 26 && blankAt(9) && blankAt(19))
        return t.substr(0, 9) + two + t.substr(10, 9) + two + t.substr(20, 6);
    if (t.size() == 26 && blankAt(9) && blankAt(16))
        return t.substr(0, 9) + two + t.substr(10, 6) + two + t.substr(17, 9);
    if (t.size() == 24 && blankAt(2) && blankAt(4) && blankAt(14))
        return t.substr(0, 2) + two + t.substr(3, 1) + two + t.substr(5, 9) + two + t.substr(15, 9);
    if (t.size() == 24 && blankAt(2) && blankAt(4) && blankAt(11))
        return t.substr(0, 2) + two + t.substr(3, 1) + two + t.substr(5, 6) + two + t.substr(12, 12);
    return t;
}

void layoutDocument(foParser& parser, PrintEngine& engine, xmlNode* root)
{
    xmlNode* masters = findElement(root->children, "layout-master-set");
    if (!masters) {
        parser.progress(1, 0);
        // Progress and error code are set before the throw, which ends the function. Codes 3, 4
        // and 5 tell the three missing elements apart.
        parser.setErrorCode(3);
        throw foMissingLayoutMasterSet();
    }
    xmlNode* master = findElement(masters->children, "simple-page-master");
    if (!master) {
        parser.progress(1, 0);
        parser.setErrorCode(4);
        throw foMissingSimplePageMaster();
    }
    const std::string widthText = orDefault(attributeText(master, "page-width"), "8.5in");
    const std::string heightText = orDefault(attributeText(master, "page-height"), "11in");
    xmlNode* body = findElement(master->children, "region-body");
    Sheet sheet;
    sheet.width = lengthOf(widthText);
    sheet.height = lengthOf(heightText);
    // Only the side margins come from the document; top and bottom keep the defaults of Sheet.
    sheet.left = sheet.right = lengthOf(orDefault(attributeText(body, "margin"), "1.0in"));

    xmlNode* sequence = findElement(root->children, "page-sequence");
    if (!sequence) {
        parser.progress(1, 0);
        parser.setErrorCode(5);
        throw foMissingPageSequence();
    }

    // An engine that already has a report engine keeps its page size, margins and font. The grid
    // is not computed then, so every flow ends a page.
    if (!engine.hasReportEngine()) {
        // One side of letter size is enough to make this a full page and not a label.
        if (sheet.width >= 8.5 || sheet.height >= 11.0) {
            engine.setPageSize(sheet.width, sheet.height);
        } else {
            // The casts drop the part label: 4 by 2 inches gives 2.125 and 5.5, so 2 columns and 5
            // rows, 10 labels.
            sheet.columns = static_cast<int>(8.5 / sheet.width);
            sheet.rows = static_cast<int>(11 / sheet.height);
            sheet.labelsPerSheet = sheet.columns * sheet.rows;
            if (sheet.twoByFive()) {
                // Added to the sheet itself, so that the later shifts and the reset in advance
                // start from the first label.
                sheet.top += 0.53125;
                sheet.left += 0.96875;
            }
            engine.setPageSize(8.5, 11.0);
        }
        engine.setPageMargins(sheet.top, sheet.bottom, sheet.left, sheet.right);
        engine.setFontFaceAndSize("Arial", 12.0);
        engine.createReportEngine();
    }

    for (xmlNode* flow = findElement(sequence->children, "flow"); flow;) {
        parser.progress(1, 1);
        layoutFlow(engine, flow, widthText, heightText);
        // Looked up before advance, which has to know whether another page is wanted.
        xmlNode* following = nextElement(flow, "flow");
        advance(engine, sheet, following != nullptr);
        flow = following;
    }
    engine.endDoc();
    // Applies also to a report engine that was there before the call.
    engine.freeReportEngine();
}
