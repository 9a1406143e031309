// Dispatch of the raw printer requests to the driver of the file's kind.
#include "printengine/raw/RawPrintDriver.h"

#include "printengine/core/SimpleFont.h"
#include "printengine/jobs/RawDriverFile.h"
#include "printengine/raw/RawBarCodeDriver.h"
#include "printengine/raw/RawCommandText.h"
#include "printengine/raw/RawDotMatrixDriver.h"
#include "printengine/raw/RawTextOutputDriver.h"
#include "platform/os/FileNames.h"

#include <exception>
#include <iostream>

namespace {
// Returned as the command text of a label by any kind but text output; the line engine then writes
// it once for each label.
const char* const notSupportedNotice = "{The printLabel method is not supported by the current printer driver.}";

// Builds one kind's driver. A failure is reported with the driver's name and rethrown by a bare
// throw, so the caller still gets the original exception type.
template <typename Driver>
std::unique_ptr<Driver> makeKindDriver(const std::string& fileName, const char* name)
{
    try {
        return std::make_unique<Driver>(fileName);
    } catch (const std::exception& e) {
        std::cerr << "RawPrintDriver::RawPrintDriver(string, int) reports exception \"" << e.what()
                  << "\" trying to create a " << name << "." << std::endl;
        throw;
    }
}
}  // namespace

// At most one of the three driver pointers is set, and the other methods choose their answer by
// testing those pointers, not kind_. A kind that matches none of the three leaves them all null
// and is stored as 0, which is still a usable object that gives the fallback answers.
RawPrintDriver::RawPrintDriver(const std::string& fileName, int kind) : fileName_(fileName), kind_(kind)
{
    if (kind == DotMatrix)
        dotMatrix_ = makeKindDriver<RawDotMatrixDriver>(fileName, "RawDotMatrixDriver");
    else if (kind == BarCode)
        barCode_ = makeKindDriver<RawBarCodeDriver>(fileName, "RawBarCodeDriver");
    else if (kind == TextOutput)
        textOutput_ = makeKindDriver<RawTextOutputDriver>(fileName, "RawTextOutputDriver");
    else
        kind_ = 0;
}

RawPrintDriver::~RawPrintDriver() = default;

std::unique_ptr<RawPrintDriver> RawPrintDriver::load(const std::string& fileName)
{
    // The kind rests on the last extension, taken without its dot: "a.toi" asks for "toi", and
    // "a.dmi.bak" asks for "bak". A name without an extension counts as "dmi", so it gets the
    // dot-matrix driver.
    const std::string ownExtension = vxos::ExtensionOf(fileName);
    const std::string extension = ownExtension.empty() ? "dmi" : ownExtension.substr(1);
    int kind = 0;
    try {
        kind = RawDriverFile().kindOfExtension(extension);
    } catch (const std::exception& e) {
        std::cerr << "RawPrintDriver::load(string) reports exception \"" << e.what()
                  << "\" trying to create a RawDriverFile." << std::endl;
        throw;
    }
    // Only the three printer kinds have a driver; layout files print nothing.
    if (kind != DotMatrix && kind != BarCode && kind != TextOutput)
        kind = 0;
    // When the kind's driver can't be built, makeKindDriver has already reported the exception, so
    // standard error shows a second message from here before the caller receives it.
    try {
        return std::make_unique<RawPrintDriver>(fileName, kind);
    } catch (const std::exception& e) {
        std::cerr << "RawPrintDriver::load(string) reports exception \"" << e.what()
                  << "\" trying to create a RawPrintDriver." << std::endl;
        throw;
    }
}

std::string RawPrintDriver::getReset() { return dotMatrix_ ? dotMatrix_->resetCommand() : std::string(); }

std::string RawPrintDriver::selectFont(SimpleFont& font)
{
    if (dotMatrix_)
        return dotMatrix_->selectFont(font);
    if (barCode_)
        return barCode_->selectFont(font);
    if (textOutput_)
        return textOutput_->selectFont(font);
    return std::string();
}

bool RawPrintDriver::supportsFont(SimpleFont& font)
{
    // Selecting may move a font to the nearest pitch the printer has, so the trial runs on a copy
    // and the result is compared with the size asked for. With pitches of 7, 8, 10 and 12 points,
    // 14 comes back as 12 and the answer is no. The command text is dropped, but the driver stays
    // on the size it chose.
    if (dotMatrix_) {
        SimpleFont chosen = font;
        dotMatrix_->selectFont(chosen);
        return dotMatrix_->currentSize() == font.getSize();
    }
    if (barCode_)
        return barCode_->fontSupported(font);
    if (textOutput_)
        return textOutput_->fontSupported(font);
    return false;
}

int RawPrintDriver::getSelectedSize() const
{
    if (dotMatrix_)
        return dotMatrix_->currentSize();
    if (barCode_)
        return barCode_->currentSize();
    if (textOutput_)
        return textOutput_->currentSize();
    return 0;
}

// A dot-matrix line is one inch, 72 points, divided by the current lines per inch: 12 points at 6
// and 9 points at 8. The value therefore changes when a font or page size switches the spacing.
// Label printers use the font size, and the remaining kinds have no line height.
LinearScaleableDouble RawPrintDriver::getLineHeight() const
{
    if (dotMatrix_)
        return LinearScaleableDouble(72.0 / dotMatrix_->linesPerInch(), UNIT_PT);
    if (barCode_)
        return LinearScaleableDouble(barCode_->currentSize(), UNIT_PT);
    return LinearScaleableDouble(0, UNIT_PT);
}

std::string RawPrintDriver::printText(const std::string& text)
{
    // Report and label texts are data: they reach the printer byte for byte.
    if (dotMatrix_)
        return enclose(dataItems(dotMatrix_->textCommand(text)));
    // The dot-matrix text above still has to be turned into data and enclosed; these answers are
    // passed on as they come, the text-output driver having enclosed its field already.
    if (barCode_)
        return barCode_->textCommand(text);
    if (textOutput_)
        return textOutput_->textCommand(text);
    return std::string();
}

// A text-output record has fields instead of positions, so for that kind, as without a driver, a
// move yields no command.
std::string RawPrintDriver::moveTo(const Point& from, const Point& to)
{
    if (dotMatrix_)
        return dotMatrix_->moveToCommand(from, to);
    if (barCode_)
        return barCode_->moveTo(from, to);
    return std::string();
}

// On a dot-matrix printer this also settles the lines per inch, as the page length is counted in
// lines: 11 inches become 66 lines at 6. Ask for the line height after this call, not before.
std::string RawPrintDriver::setPageSize(const Dimension& size)
{
    return dotMatrix_ ? dotMatrix_->pageSizeCommand(size) : std::string();
}

// For the two label kinds this opens a label instead of ending a line. With text output it also
// sets the field counter back to zero, so it has to come before the fields of a record.
std::string RawPrintDriver::getLineEnd()
{
    if (barCode_)
        return barCode_->labelStartCommand();
    if (textOutput_)
        return textOutput_->labelStartCommand();
    return "<13>";
}

// The counterpart of getLineEnd: label kinds close the label here, and text output first fills up
// the missing fields. Otherwise a carriage return and a form feed eject the page.
std::string RawPrintDriver::getPageEnd()
{
    if (barCode_)
        return barCode_->labelEndCommand();
    if (textOutput_)
        return textOutput_->labelEndCommand();
    return "<13,12>";
}

// The three driver classes share no base class, so ask takes a generic lambda that is compiled
// once for each of them; a new kind needs all five of these methods.
bool RawPrintDriver::supportsI2of5() const { return ask([](const auto& d) { return d.supportsI2of5(); }); }
bool RawPrintDriver::supportsUsps4cb() const { return ask([](const auto& d) { return d.supportsUsps4cb(); }); }
bool RawPrintDriver::supportsIMb() const { return ask([](const auto& d) { return d.supportsIMb(); }); }
bool RawPrintDriver::supportsPlanet() const { return ask([](const auto& d) { return d.supportsPlanet(); }); }
bool RawPrintDriver::supportsPostnet() const { return ask([](const auto& d) { return d.supportsPostnet(); }); }

// With text output the start request just selects the bar code and returns nothing; the digits
// follow through printText, which builds the field.
std::string RawPrintDriver::startI2of5(const std::string& data)
{
    if (dotMatrix_)
        return dotMatrix_->i2of5Command(data);
    if (barCode_)
        return barCode_->i2of5Command(data);
    if (textOutput_)
        return textOutput_->i2of5Command(data);
    return std::string();
}

std::string RawPrintDriver::startIMb(const std::string& data)
{
    if (dotMatrix_)
        return dotMatrix_->fourStateCommand(data);
    if (barCode_)
        return barCode_->fourStateCommand(data);
    if (textOutput_)
        return textOutput_->fourStateCommand(data);
    // Without a driver the data itself is sent, enclosed as data so that characters such as "<"
    // aren't read as notation. Postnet does the same, while I2of5 and Planet send nothing.
    return enclose(dataItems(data));
}

std::string RawPrintDriver::startPlanet(const std::string& data)
{
    if (dotMatrix_)
        return dotMatrix_->planetCommand(data);
    if (barCode_)
        return barCode_->planetCommand(data);
    if (textOutput_)
        return textOutput_->planetCommand(data);
    return std::string();
}

std::string RawPrintDriver::startPostnet(const std::string& data)
{
    if (dotMatrix_)
        return dotMatrix_->postnetCommand(data);
    if (barCode_)
        return barCode_->postnetCommand(data);
    if (textOutput_)
        return textOutput_->postnetCommand(data);
    return enclose(dataItems(data));
}

std::string RawPrintDriver::getCheckDigit() const { return dotMatrix_ ? dotMatrix_->checkDigitText() : std::string(); }
std::string RawPrintDriver::getBarcodeEnd() const { return dotMatrix_ ? dotMatrix_->barcodeEndCommand() : std::string(); }

// A dot-matrix printer answers from its driver file, since bars drawn as graphics, for example,
// are not printed as text. The label kinds say yes and a missing driver says no.
bool RawPrintDriver::printsUsps4cbText() const
{
    if (dotMatrix_)
        return dotMatrix_->printsFourStateText();
    return barCode_ || textOutput_;
}

std::string RawPrintDriver::printLabel(const Label& label)
{
    return textOutput_ ? textOutput_->printLabel(label) : notSupportedNotice;
}

// A bar-code driver brings its own origin; the others count as origin 1.
int RawPrintDriver::getOrigin() const { return barCode_ ? barCode_->origin() : 1; }

void RawPrintDriver::startPage()
{
    if (dotMatrix_)
        dotMatrix_->topOfPage();
}
