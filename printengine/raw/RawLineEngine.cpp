// Raw printer output, step by step, through the driver's command texts.
#include "printengine/raw/RawLineEngine.h"

#include "printengine/core/Label.h"
#include "printengine/core/TextHelpers.h"
#include "printengine/raw/RawPrintDriver.h"

#include <cmath>
#include <ostream>

namespace {
// These dot-matrix drivers take the Intelligent Mail bar letters as digits.
bool takesBarLettersAsDigits(const std::string& fileName)
{
    // Both separators are cut off, so the comparison sees the bare file name; it is
    // case-sensitive.
    const size_t slash = fileName.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    return name == "fx890.dmi" || name == "lq2090.dmi" || name == "dfx9000.dmi";
}
}  // namespace

// Sends one command text to the stream, unchanged in text mode and decoded into printer bytes
// otherwise. Without a stream the command is dropped, although the driver has by then already
// built it and may have changed its state.
void RawLineEngine::write(const std::string& command)
{
    if (!stream())
        return;
    const std::string bytes = textMode_ ? command : decode(command);
    stream()->write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void RawLineEngine::writeReset()
{
    if (stream() && driver_)
        write(driver_->getReset());
}

// The driver is asked before write looks for a stream, so one must be set even when nothing is
// output.
void RawLineEngine::newLine() { write(driver_->getLineEnd()); }

void RawLineEngine::startPage()
{
    // The qualified call avoids this class's own moveTo, which would ask the driver for a move
    // command. Only the remembered position changes.
    LineEngine::moveTo(Point(0, 0, UNIT_IN));
    if (driver_)
        driver_->startPage();
}

void RawLineEngine::setPageSize(const Dimension& size)
{
    LineEngine::setPageSize(size);
    write(driver_->setPageSize(size));
}

void RawLineEngine::moveTo(const Point& position)
{
    // The same place in another unit is the same place.
    const auto same = [](const LinearScaleableDouble& a, const LinearScaleableDouble& b) {
        return std::fabs(a.in(UNIT_IN) - b.in(UNIT_IN)) < 1e-9;
    };
    if (!same(position.x, this->position().x) || !same(position.y, this->position().y))
        write(driver_->moveTo(this->position(), position));
    // The position is updated after the write because the driver needs the old one as its starting
    // point.
    LineEngine::moveTo(position);
}

void RawLineEngine::endPage() { write(driver_->getPageEnd()); }

void RawLineEngine::flushLine()
{
    if (!stream())
        return;
    // The line end goes straight to the stream, past decoding and independent of text mode.
    stream()->put('\n');
    stream()->flush();
}

bool RawLineEngine::supportsFont(SimpleFont& font)
{
    const std::string face = font.faceName();
    if (face == "I2of5")
        return driver_->supportsI2of5();
    if (face == "usps4cb")
        return driver_->supportsUsps4cb();
    if (face == "IMb")
        return driver_->supportsIMb();
    if (face == "Planet")
        return driver_->supportsPlanet();
    if (face == "Postnet")
        return driver_->supportsPostnet();
    return driver_->supportsFont(font);
}

LinearScaleableDouble RawLineEngine::getLineHeight() const
{
    return driver_ ? driver_->getLineHeight() : LinearScaleableDouble(0, UNIT_PT);
}

// Writes the font or bar-code start, the data and the bar-code end, in that order. Start and end
// are sent only when the font is marked changed; otherwise the text goes out alone. Bar-code
// starts receive the text because the command may contain its length.
void RawLineEngine::printText(const std::string& text)
{
    if (!stream() || !driver_)
        return;
    std::string data = text;
    bool printData = true;
    std::string trailer;
    if (font_.isChanged()) {
        const std::string face = font_.faceName();
        std::string command;
        if (face == "I2of5") {
            command = driver_->startI2of5(text);
            trailer = driver_->getBarcodeEnd();
        } else if (face == "IMb") {
            command = driver_->startIMb(text);
            trailer = driver_->getBarcodeEnd();
        } else if (face == "usps4cb") {
            if (takesBarLettersAsDigits(driver_->getFileName())) {
                // The replacement comes before the start command so that both work on the same
                // data: ADFT becomes 1302.
                replaceAll(data, "A", "1");
                replaceAll(data, "D", "3");
                replaceAll(data, "F", "0");
                replaceAll(data, "T", "2");
            }
            command = driver_->startIMb(data);
            // False means the start command has drawn the bars itself, and sending the letters too
            // would print them as text.
            printData = driver_->printsUsps4cbText();
            trailer = driver_->getBarcodeEnd();
        } else if (face == "Planet") {
            command = driver_->startPlanet(text);
            // The check digit is fetched after the start call, since that call computes it for
            // this text.
            data = text + driver_->getCheckDigit();
            trailer = driver_->getBarcodeEnd();
        } else if (face == "Postnet") {
            command = driver_->startPostnet(text);
            data = text + driver_->getCheckDigit();
            trailer = driver_->getBarcodeEnd();
        } else {
            command = driver_->selectFont(font_);
        }
        // Clearing the mark keeps the next text in the same font from sending the selection again.
        font_.clearChanged();
        write(command);
    }
    if (printData)
        write(driver_->printText(data));
    if (!trailer.empty())
        write(trailer);
    // The head stands after the text: a move to exactly there sends nothing.
    const double points = font_.getSize() > 0 ? font_.getSize() : 12;
    Point after(position());
    // The width is estimated as in RawPageEngine::widthOf: 10 characters at 12 points move the
    // position by 1 inch. An added check digit counts too.
    after.x.setInUnit(after.x.in(UNIT_IN) + static_cast<double>(data.size()) * points / 120.0, UNIT_IN);
    LineEngine::moveTo(after);
}

void RawLineEngine::printLabels(const std::vector<std::unique_ptr<Label>>& labels, ProgressCallback callback)
{
    int number = 0;
    for (const auto& label : labels) {
        // Numbers start at 1 on each call and are set before the driver builds the label's
        // command.
        label->setNumber(++number);
        write(driver_->printLabel(*label));
        if (callback)
            callback(7, number);
    }
}

void RawLineEngine::setDriver(RawPrintDriver* driver, Rectangle* rectangle)
{
    // Both pointers are only borrowed, so the driver has to outlive its use here; RawPageEngine
    // holds it for its own line engine.
    driver_ = driver;
    rectangle_ = rectangle;
}

int RawLineEngine::getDriverKind() const { return driver_ ? driver_->getKind() : 0; }
int RawLineEngine::getOrigin() const { return driver_ ? driver_->getOrigin() : 1; }

// Lets the driver settle on a font without printing: the command texts returned by the start calls
// are thrown away. Apart from I2of5, the bar-code branches then copy the selected size into the
// font. The result tells whether the driver supports the font as it was asked for.
bool RawLineEngine::prepareFont(SimpleFont& font)
{
    // Asked first, because the calls below may change the font's size.
    const bool result = driver_->supportsFont(font);
    const std::string face = font.faceName();
    if (face == "I2of5") {
        driver_->startI2of5(std::string());
    } else if (face == "usps4cb" || face == "IMb") {
        driver_->startIMb(std::string());
        font.setSize(driver_->getSelectedSize());
    } else if (face == "Planet") {
        driver_->startPlanet(std::string());
        font.setSize(driver_->getSelectedSize());
    } else if (face == "Postnet") {
        driver_->startPostnet(std::string());
        font.setSize(driver_->getSelectedSize());
    } else {
        // The font is passed so that the driver can adjust it; the dot-matrix selectFont, for
        // example, turns 11 points into 10.
        driver_->selectFont(font);
    }
    return result;
}
