// Field commands of a bar-code label printer from its *.bci driver file.
#include "printengine/raw/RawBarCodeDriver.h"

#include "printengine/core/SimpleFont.h"
#include "printengine/core/TextHelpers.h"

#include <vector>

namespace {
// The comparison is exact, so a text in lower case, like any unknown one, gives 4. A file without
// an origin entry never gets here and keeps the default 1, the same as "UL".
int originCode(const std::string& text)
{
    if (text == "LL")
        return 0;
    if (text == "UL")
        return 1;
    if (text == "UR")
        return 2;
    if (text == "LR")
        return 3;
    return 4;
}

// A placeholder's width character: a digit 1 to 9, consumed; a comma or the
// end of the template gives no width and is left alone.
unsigned takeWidth(std::string& text, size_t at, size_t& length)
{
    // The length counts from the comma: 2 for comma and letter, 3 with a width character. For
    // ",h4," it is 3 with width 4; for ",h," it is 2 with width 0. Any character other than a
    // comma is counted in, even when it gives no width.
    length = 2;
    if (at + 2 >= text.size() || text[at + 2] == ',')
        return 0;
    length = 3;
    const int width = text[at + 2] - '0';
    return width >= 1 && width <= 9 ? static_cast<unsigned>(width) : 0;
}
}  // namespace

RawBarCodeDriver::RawBarCodeDriver(const std::string& fileName) : position_(0, 0, UNIT_IN) { readFile(fileName); }

void RawBarCodeDriver::readFile(const std::string& fileName)
{
    readDriverEntries(fileName, [this](const std::string& section, const std::string& key, const std::string& value) {
        storeLine(section, key, value);
    });
}

void RawBarCodeDriver::storeLine(const std::string& section, const std::string& key, const std::string& value)
{
    std::string quoted;
    size_t after = 0;
    // An entry without a quoted text is skipped whole. The position after the first quoted text is
    // kept for the unit entry, which may hold a second one.
    if (!firstQuoted(value, quoted, &after))
        return;
    if (section == "[Fonts]") {
        storeFontEntry(fonts_, key, value);
    } else if (section == "[Label]") {
        // A key that comes again replaces the earlier template.
        templates_[key] = quoted;
    } else if (section == "[Printhead]") {
        if (key == "dpi")
            dpi_ = leadingInt(quoted);
        else if (key == "dpmm")
            dpmm_ = leadingInt(quoted);
        else if (key == "origin")
            origin_ = originCode(quoted);
        else if (key == "width")
            width_ = leadingInt(quoted);
        else if (key == "uom") {
            // The unit may be followed by a quoted factor; without one the factor stays as it was,
            // 1 by default. With "mm" "10" a position of 1 inch becomes 25.4 mm and is sent as
            // 254.
            uom_ = quoted;
            std::string factor;
            if (firstQuoted(value.substr(after), factor))
                uomFactor_ = leadingInt(factor);
        }
    }
}

std::string RawBarCodeDriver::templateOf(const std::string& name) const
{
    // Looks up without inserting, so an unknown name gives an empty template and leaves the map
    // unchanged.
    const auto found = templates_.find(name);
    return found == templates_.end() ? std::string() : found->second;
}

bool RawBarCodeDriver::fontSupported(SimpleFont& font)
{
    int size = font.getSize();
    if (fitListedSize(findFontEntry(fonts_, font.faceName()).sizeText, size))
        return true;
    // Reached when the wanted size does not fit. The size as fitListedSize left it goes into both
    // the driver and the caller's font, so the two agree, and false tells the caller of the
    // change. On true neither is touched.
    currentSize_ = size;
    font.setSize(size);
    return false;
}

std::string RawBarCodeDriver::selectFont(const SimpleFont& font)
{
    // Matches none of the bar codes in textCommand, so the texts that follow use the ScalableText
    // template. Nothing is sent here; the font's command goes out inside each field.
    fieldKind_ = "n/a";
    currentFont_ = findFontEntry(fonts_, font.faceName());
    currentSize_ = font.getSize();
    return std::string();
}

void RawBarCodeDriver::selectBarCode(const std::string& kind)
{
    // One name serves as font key and as template name, and it stays in force until a font or
    // another bar code is chosen.
    fieldKind_ = kind;
    currentFont_ = findFontEntry(fonts_, kind);
    currentSize_ = leadingInt(currentFont_.sizeText);
}

std::string RawBarCodeDriver::i2of5Command(const std::string&)
{
    selectBarCode("I2of5");
    return std::string();
}

std::string RawBarCodeDriver::fourStateCommand(const std::string&)
{
    // usps4cb is preferred when the file lists it. The data is not used here; it arrives later
    // through textCommand.
    selectBarCode(hasFont("usps4cb") ? "usps4cb" : "IMb");
    return std::string();
}

std::string RawBarCodeDriver::planetCommand(const std::string&)
{
    selectBarCode("Planet");
    // Must follow selectBarCode, which sets the size from the font entry.
    currentSize_ = 14;
    return std::string();
}

std::string RawBarCodeDriver::postnetCommand(const std::string&)
{
    selectBarCode("Postnet");
    currentSize_ = 14;
    return std::string();
}

std::string RawBarCodeDriver::moveTo(const Point&, const Point& to)
{
    // Only the target is kept; fillTemplate reads it when the next text is sent.
    position_.assign(to);
    return std::string();
}

std::string RawBarCodeDriver::textCommand(const std::string& text) const
{
    const bool barCode = fieldKind_ == "I2of5" || fieldKind_ == "IMb" || fieldKind_ == "usps4cb" ||
                         fieldKind_ == "Planet" || fieldKind_ == "Postnet";
    return enclose(fillTemplate(templateOf(barCode ? fieldKind_ : "ScalableText"), text));
}

long RawBarCodeDriver::characterWidthDots() const
{
    // Points to dots: size 12 at 300 dpi is 50 dots high. With no x in the size text, the width is
    // three quarters of that, 37.5, rounded to 38.
    const double height = currentSize_ / 72.0 * dpi_;
    const size_t x = currentFont_.sizeText.find('x');
    if (x == std::string::npos)
        return static_cast<long>(height * 0.75 + 0.5);
    const int h = leadingInt(currentFont_.sizeText.substr(0, x));
    int w = leadingInt(currentFont_.sizeText.substr(x + 1));
    // A width of 0 stands for three quarters of the height. Otherwise the listed proportion is
    // applied: 20x10 at a height of 50 dots gives 25.
    if (w == 0)
        w = static_cast<int>(h * 0.75 + 0.5);
    // Keeps the division below from dividing by zero.
    if (h == 0)
        return 0;
    return static_cast<long>(height * w / h + 0.5);
}

double RawBarCodeDriver::positionUnits(const LinearScaleableDouble& coordinate) const
{
    // Any unit but mm is measured in inches, and dots are then multiplied by the resolution: 0.5
    // inch at 203 dpi is 101.5, rounded to 102.
    double value = coordinate.in(uom_ == "mm" ? UNIT_MM : UNIT_IN) * uomFactor_;
    if (uom_ == "dot" || uom_ == "dots")
        value *= dpi_;
    return static_cast<int>(value + 0.5);
}

std::string RawBarCodeDriver::fillTemplate(const std::string& pattern, const std::string& text) const
{
    std::string result = pattern;
    // The font goes in first, so a placeholder inside its command can still be filled by the steps
    // below.
    size_t at = result.find(",f");
    if (at != std::string::npos)
        result.replace(at + 1, 1, currentFont_.command);

    // Fills the first place where the letter follows a comma, keeps that comma and puts the number
    // in backquotes: ",h4" with 50 becomes ",`0050`". A template without the placeholder stays as
    // it is.
    const auto number = [&](char letter, long value) {
        const size_t found = result.find(std::string(",") + letter);
        if (found == std::string::npos)
            return;
        size_t length = 0;
        const unsigned width = takeWidth(result, found, length);
        const std::string digits = zeroPaddedInt(static_cast<std::int32_t>(value), width);
        result.replace(found + 1, length - 1, "`" + digits + "`");
    };
    number('p', currentSize_);
    number('h', static_cast<long>(currentSize_ / 72.0 * dpi_ + 0.5));
    number('w', characterWidthDots());
    // r takes the vertical and c the horizontal position, both already rounded to whole units.
    number('r', static_cast<long>(positionUnits(position_.y)));
    number('c', static_cast<long>(positionUnits(position_.x)));

    // The text goes in last, so a comma and letter inside the data are not mistaken for a
    // placeholder.
    at = result.find(",T");
    if (at != std::string::npos)
        result.replace(at + 1, 1, dataItems(text));
    return result;
}
