// Reading and applying page layout drivers.
#include "printengine/jobs/PageLayoutDriver.h"

#include "printengine/core/PrintEngine.h"

#include <cctype>
#include <cstdlib>

namespace {
std::string lowerCase(std::string text)
{
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char may hold.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Text that does not start with a number gives 0, and anything after the number is ignored.
int readInteger(const std::string& text) { return static_cast<int>(std::strtol(text.c_str(), nullptr, 10)); }

// Lengths in a driver file are taken as inches.
LinearScaleableDouble readLength(const std::string& text) { return {PageLayoutDriver::readFraction(text), UNIT_IN}; }
}  // namespace

// Splits at the first slash and reads both sides by calling itself, so "1/2/4" is 1 / (2/4) = 2,
// not 1/8.
double PageLayoutDriver::readFraction(const std::string& text)
{
    const size_t slash = text.find('/');
    if (slash == std::string::npos)
        return std::strtod(text.c_str(), nullptr);
    const double left = readFraction(text.substr(0, slash));
    const double right = readFraction(text.substr(slash + 1));
    return right == 0 ? 0 : left / right;
}

PageLayoutDriver::PageLayoutDriver(const std::string& fileName) : RawDriverFile(fileName)
{
    while (true) {
        const std::string line = readLine();
        const std::string section = currentSection();
        std::string key, value;
        // Only the key is lowered; section names must match those in store exactly, capitals
        // included.
        if (splitDriverEntry(line, key, value))
            store(section, lowerCase(key), value);
        if (section == endOfFile)
            break;
    }
}

// Files one entry under its section. Unknown sections and keys are ignored and do not raise a
// section's set flag, so they cannot cause defaults to be sent to the engine.
void PageLayoutDriver::store(const std::string& section, const std::string& key, const std::string& value)
{
    // One flag covers both lengths: a section that gives only a width of 4 still sends its height,
    // at the default of 1 inch.
    auto pair = [&](Pair& p) {
        if (key == "height")
            p.height = readLength(value);
        else if (key == "width")
            p.width = readLength(value);
        else
            return;
        p.set = true;
    };
    auto edges = [&](Edges& e) {
        if (key == "top")
            e.top = readLength(value);
        else if (key == "bottom")
            e.bottom = readLength(value);
        else if (key == "left")
            e.left = readLength(value);
        else if (key == "right")
            e.right = readLength(value);
        else
            return;
        e.set = true;
    };
    if (section == "[Page Size]") {
        pair(pageSize_);
    } else if (section == "[Page Margins]") {
        edges(pageMargins_);
    } else if (section == "[Label Size]") {
        pair(labelSize_);
    } else if (section == "[Label Margins]") {
        edges(labelMargins_);
    } else if (section == "[Label Spacing]") {
        pair(labelSpacing_);
    } else if (section == "[Columns]") {
        if (key == "count")
            columnCount_ = readInteger(value);
        else if (key == "gutter")
            columnGutter_ = readLength(value);
        else
            return;
        // A count without a gutter, or the reverse, raises the flag too, and the missing one goes
        // out at its default.
        columnsSet_ = true;
    } else if (section == "[Duplicate]") {
        if (key != "count")
            return;
        duplicateCount_ = readInteger(value);
        duplicateSet_ = true;
    } else if (section == "[Fixed]") {
        if (key == "characters")
            fixedCharacters_ = readInteger(value);
        else if (key == "rows")
            fixedRows_ = readInteger(value);
        else
            return;
        fixedSet_ = true;
    } else if (section == "[Font]") {
        if (key == "face")
            fontFace_ = value;
        else if (key == "size")
            fontSize_ = LinearScaleableDouble(readFraction(value), UNIT_PT);
        else
            return;
        // A section with only a size also applies the default face, and one with only a face
        // applies the default size of 12 points.
        fontSet_ = true;
    } else if (section == "[Print]") {
        // The direction is lowered here because printOrder compares it with a lower-case word.
        if (key == "direction")
            direction_ = lowerCase(value);
        else if (key == "span")
            span_ = lowerCase(value) == "true";
        else
            return;
        printSet_ = true;
    }
}

// Sections the file left out make no call, so the engine keeps its own settings for them.
void PageLayoutDriver::applyTo(PrintEngine* engine) const
{
    if (!engine)
        return;
    // The setters take plain numbers, so each length is converted to inches first; font sizes go
    // out in points instead.
    auto in = [](const LinearScaleableDouble& v) { return v.in(UNIT_IN); };
    if (pageSize_.set)
        engine->setPageSize(in(pageSize_.width), in(pageSize_.height));
    if (pageMargins_.set)
        engine->setPageMargins(in(pageMargins_.top), in(pageMargins_.bottom), in(pageMargins_.left),
                               in(pageMargins_.right));
    if (fontSet_)
        engine->setFontSize(fontSize_.in(UNIT_PT));
    if (duplicateSet_)
        engine->setDuplicateCount(duplicateCount_);
    if (labelSize_.set)
        engine->setLabelSize(in(labelSize_.width), in(labelSize_.height));
    if (labelMargins_.set)
        engine->setLabelMargins(in(labelMargins_.top), in(labelMargins_.bottom), in(labelMargins_.left),
                                in(labelMargins_.right));
    if (labelSpacing_.set)
        engine->setLabelSpacing(in(labelSpacing_.width), in(labelSpacing_.height));
    if (columnsSet_)
        engine->setSnakingColumns(static_cast<unsigned>(columnCount_), in(columnGutter_));
    if (fontSet_)
        engine->setFontFaceAndSize(fontFace_, fontSize_.in(UNIT_PT));
    // The engine takes rows first and characters per row second; both are plain counts, so a swap
    // would compile unnoticed.
    if (fixedSet_)
        engine->setRowAndColumnCounts(static_cast<unsigned>(fixedRows_), static_cast<unsigned>(fixedCharacters_));
}

// Any direction other than "south" prints across, whatever the span says; the span only chooses
// between the two downward orders.
LabelOrder PageLayoutDriver::printOrder() const
{
    if (direction_ != "south")
        return across;
    return span_ ? downRun : downPage;
}
