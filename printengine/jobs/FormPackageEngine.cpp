/*
 * Fills a zipped form package with data and prints it through the page engine. All ways of
 * stamping end in the stamp that takes a FormData: it reads layout and page images from the
 * archive, merges the data into the fields, evaluates the table and prints the pages. This order
 * is needed, since merging sets the expressions to be evaluated and marks the pages that have
 * data. Page images and font are kept in the object between these steps, and return values are
 * added to those already gathered.
 */
#include "printengine/jobs/FormPackageEngine.h"

#include "printengine/core/TextHelpers.h"

#include <emf2svg.h>
#include <minizip/unzip.h>

#include <iostream>
#include <vector>

namespace {
// The minimum of 5 asks for a character before the four-character endings used here, so an entry
// named just ".svg" is no page. It also keeps the subtraction from wrapping. Case matters.
bool endsWith(const std::string& text, const char* tail)
{
    const std::string t(tail);
    return text.size() >= 5 && text.compare(text.size() - t.size(), t.size(), t) == 0;
}

// An entry that cannot be opened gives an empty text.
std::string readCurrentEntry(unzFile archive)
{
    std::string bytes;
    if (unzOpenCurrentFile(archive) != UNZ_OK)
        return bytes;
    std::vector<char> block(32768);
    // Zero marks the end of the entry and a negative number an error; both end the loop, and what
    // was read until then is returned.
    for (int n; (n = unzReadCurrentFile(archive, block.data(), static_cast<unsigned>(block.size()))) > 0;)
        bytes.append(block.data(), static_cast<size_t>(n));
    unzCloseCurrentFile(archive);
    return bytes;
}

// An enhanced metafile as SVG, for the page engine's underlay.
std::string svgOfMetafile(std::string emf)
{
    generatorOptions options = {};
    char nameSpace[] = "svg";
    options.nameSpace = nameSpace;
    options.svgDelimiter = true;
    options.emfplus = true;
    char* out = nullptr;
    size_t length = 0;
    std::string svg;
    if (emf2svg(emf.data(), emf.size(), &out, &length, &options) && out)
        svg.assign(out, length);
    // The buffer comes from the C library's allocator, not from new. It is freed after a failed
    // conversion too, when svg stays empty; free accepts null.
    std::free(out);
    return svg;
}

// Both CR and LF end a line and empty lines are dropped, so "a\r\n\r\nb" gives two lines. A text
// without visible lines gives an empty list.
std::vector<std::string> valueLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c != '\r' && c != '\n') {
            line += c;
            continue;
        }
        if (!line.empty())
            lines.push_back(line);
        line.clear();
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}
}  // namespace

FormPackageEngine::FormPackageEngine(PageEngine& pageEngine) : pageEngine_(pageEngine), fontSize_(points(6.5)) {}

void FormPackageEngine::setValueFont(const std::string& face, const LinearScaleableDouble& size)
{
    fontFace_ = face;
    fontSize_ = size;
}

// data is the document itself when dataIsDocument is set, otherwise the name of the file that
// holds it.
void FormPackageEngine::stamp(const std::string& packageName, const std::string& data, bool dataIsDocument)
{
    if (dataIsDocument)
        stampFormText(packageName, data);
    else
        stampFormFile(packageName, data);
}

void FormPackageEngine::stampFormFile(const std::string& packageName, const std::string& dataFileName)
{
    stampFormText(packageName, readFileText(dataFileName));
}

void FormPackageEngine::stampFormText(const std::string& packageName, const std::string& dataText)
{
    FormData data(dataText);
    stamp(packageName, data);
}

void FormPackageEngine::stamp(const std::string& packageName, FormData& data)
{
    // Read anew for each stamp, so expressions merged from earlier data do not carry over.
    FormFields fields(readPackage(packageName));
    mergeData(fields, data);
    fields.values().evaluateAll();
    printPages(fields);
}

std::string FormPackageEngine::readPackage(const std::string& packageName)
{
    std::string layout;
    unzFile archive = unzOpen(packageName.c_str());
    // The page maps stay as they were, but the empty layout makes FormFields raise before stamp
    // gets to printing.
    if (!archive)
        return layout;
    pageNames_.clear();
    pageImages_.clear();
    int count = 0;
    for (int more = unzGoToFirstFile(archive); more == UNZ_OK; more = unzGoToNextFile(archive)) {
        char name[260] = {};
        unz_file_info info;
        if (unzGetCurrentFileInfo(archive, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
            continue;
        const std::string entry = name;
        if (entry == "layout.xml") {
            layout = readCurrentEntry(archive);
        } else if (endsWith(entry, ".svg") || endsWith(entry, ".emf")) {
            const std::string bytes = readCurrentEntry(archive);
            // Pages are numbered by the order of the image entries in the archive, not by their
            // names. A metafile that cannot be converted still takes its number.
            ++count;
            pageNames_[count] = entry;
            pageImages_[count] = endsWith(entry, ".emf") ? svgOfMetafile(bytes) : bytes;
        }
    }
    unzClose(archive);
    return layout;
}

// A datum with the name of a field replaces that field's expression, while its place and flags
// stay those of the layout.
void FormPackageEngine::mergeData(FormFields& fields, FormData& data)
{
    ValueTable& values = fields.values();
    ValueTable& datums = data.values();
    for (bool more = datums.first(); more; more = datums.next()) {
        const Value& datum = datums.current();
        // An empty datum leaves the field with the expression from the layout.
        if (datum.getExpression().empty())
            continue;
        if (values.find(datum.getName())) {
            Value& field = values.current();
            field.setExpression(datum.getExpression());
            // Page 0 is no page. The mark is what makes printPages see data on the page.
            if (field.getPage() != 0)
                values.markPage(field.getPage(), true);
        } else {
            // A datum without a field still joins the table, where it can be looked up by name, as
            // printPages does with "print2".
            values.insert(datum, false);
        }
    }
}

void FormPackageEngine::printPages(FormFields& fields)
{
    ValueTable& values = fields.values();
    const double paperHeight = pageEngine_.rectangle().paperCorner(0).y.in(UNIT_IN);
    const std::map<int, bool>& used = values.usedPages();
    int last = used.empty() ? 0 : used.rbegin()->first;
    const int images = pageImages_.empty() ? 0 : pageImages_.rbegin()->first;
    // Pages that have an image but no field count as well: with fields on page 1 only and three
    // images, last becomes 3.
    if (fields.isPrintEmpty() && images > last)
        last = images;

    pageEngine_.startDocument();
    for (int p = 1; p <= last; ++p) {
        const auto entry = used.find(p);
        const bool isUsed = entry != used.end();
        bool hasData = isUsed && entry->second;
        bool print = fields.isPrintEmpty() || hasData;
        if (isUsed || fields.isPrintEmpty()) {
            // A value named "print" and the page number overrules the marks on a page that has
            // fields: 1 prints page 2 with its fields though no datum reached it, 0 drops it even
            // when empty pages are printed.
            if (const Value* pageSwitch = values.lookUp("print" + std::to_string(p)))
                hasData = print = isUsed && pageSwitch->getNumber() > 0;
        }
        // Stays 0 on a page that is not printed. hasData is true only together with print, so
        // drawField gets a measured height.
        double lineHeight = 0;
        if (print) {
            pageEngine_.beginPage();
            // The underlay goes down before the fields, which are drawn over it.
            const auto image = pageImages_.find(p);
            if (image != pageImages_.end())
                pageEngine_.underlayFromMemory(reinterpret_cast<const unsigned char*>(image->second.data()),
                                               image->second.size());
            pageEngine_.setFont(fontFace_, fontSize_);
            lineHeight = pageEngine_.lineHeight().in(UNIT_IN);
        }
        if (hasData) {
            for (bool more = values.first(); more; more = values.next()) {
                const Value& value = values.current();
                // Gathered on page 1 alone, so that each value is returned once whatever its own
                // page, hidden ones included. Two values give a text like "total:12,copies:2".
                if (p == 1 && value.isDone() && value.hasReturn())
                    returnValues_ += (returnValues_.empty() ? "" : ",") + value.getReturnName() + ":" + value.getText();
                if (!value.isHidden() && value.getPage() == p)
                    drawField(value, paperHeight, lineHeight);
            }
        }
        if (print)
            pageEngine_.endPage();
    }
    pageEngine_.endDoc();
}

void FormPackageEngine::drawField(const Value& value, double paperHeight, double lineHeight)
{
    // Fields are measured down from the top of the paper, the page engine upwards from the bottom.
    // On 11-inch paper a top of 1 and a bottom of 1.5 give yTop 10 and yBottom 9.5.
    const double yBottom = paperHeight - value.getBottom();
    const double yTop = paperHeight - value.getTop();
    const double left = value.getLeft();
    const double right = value.getRight();
    const double width = right - left;
    const std::vector<std::string> lines = valueLines(value.getText());
    const size_t n = lines.size();
    auto widthOf = [&](const std::string& s) { return pageEngine_.textWidth(s).in(UNIT_IN); };

    // One pass more than there are lines, so that a field without text still has a first pass, in
    // which its fill box is drawn. Lines stack up from the bottom: of two, the first gets yBottom
    // plus two line heights, the second plus one.
    for (size_t j = 0; j <= n; ++j) {
        std::string s = j < n ? lines[j] : std::string();
        const double y = yBottom + static_cast<double>(n - j) * lineHeight;
        // Of several lines, those above the top of the box are left out; a single line is placed
        // even in a box lower than the line.
        if (y > yTop && n > 1)
            continue;
        // Drawn in the first pass, ahead of the text, which it would otherwise cover.
        if (j == 0 && value.isFill())
            pageEngine_.placeBox(Point(inches(left), inches(yTop)), inches(yTop - yBottom), inches(width), true,
                                 0xFFFFFF, inches(0.05));
        if (s.empty())
            continue;
        if (value.isNumeric()) {
            drawAmount(value, s, y);
            continue;
        }
        // Other text than amounts is shortened from its end until it fits.
        while (!s.empty() && widthOf(s) > width)
            s.pop_back();
        // A lone X is centred. In a box 0.3 high with lines of 0.1 it is placed 0.2 above the
        // bottom, half a line over the middle.
        if (n == 1 && (s == "X" || s == "x"))
            pageEngine_.placeText(Point(inches(left + (width - widthOf(s)) / 2),
                                        inches(yBottom + ((yTop - yBottom) + lineHeight) / 2)),
                                  s);
        else if (!s.empty())
            pageEngine_.placeText(Point(inches(left), inches(y)), s);
    }
}

// An amount is never cut: a digit lost would change the figure. It is
// drawn smaller until it fits, and past the box's left edge when even the
// smallest size is too wide.
void FormPackageEngine::drawAmount(const Value& value, const std::string& text, double y)
{
    const double width = value.getRight() - value.getLeft();
    double size = fontSize_.in(UNIT_PT);
    double textWidth = pageEngine_.textWidth(text).in(UNIT_IN);
    // Goes down in steps of 0.25 points, from 6.5 to 6.25 and so on; max keeps the last step from
    // passing the smallest size. The width has to be measured again after each change of font.
    while (textWidth > width && size > smallestAmountPoints) {
        size = std::max(smallestAmountPoints, size - 0.25);
        pageEngine_.setFont(fontFace_, points(size));
        textWidth = pageEngine_.textWidth(text).in(UNIT_IN);
    }
    if (textWidth > width)
        std::cerr << "Form field " << value.getName() << ": the amount " << text
                  << " is wider than its box even at " << smallestAmountPoints
                  << " points; printed past the box's left edge." << std::endl;
    // Aligned to the right edge: with the edge at 7.5 and a width of 0.8 the text starts at 6.7.
    pageEngine_.placeText(Point(inches(value.getRight() - textWidth), inches(y)), text);
    // printPages sets the font once for a page, so the next field needs the normal size back.
    if (size != fontSize_.in(UNIT_PT))
        pageEngine_.setFont(fontFace_, fontSize_);
}

void installFormPackageEngine()
{
    // Installs a maker and not an engine: each call of it builds a new FormPackageEngine on the
    // page engine it is given.
    installFormEngineMaker([](PageEngine& pageEngine) { return std::make_unique<FormPackageEngine>(pageEngine); });
}
