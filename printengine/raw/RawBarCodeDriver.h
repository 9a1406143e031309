// The bar-code label printer driver: reads one *.bci file (print head, label
// templates and fonts) and emits one positioned field command per text, built
// from the file's templates, with the label start and end around each label.
// Choosing a font, starting a bar code or moving the head only change state.
#pragma once

#include "printengine/core/PageGeometry.h"
#include "printengine/raw/RawCommandText.h"

#include <map>
#include <string>

class SimpleFont;

class RawBarCodeDriver {
public:
    explicit RawBarCodeDriver(const std::string& fileName);

    std::string labelStartCommand() const { return enclose(templateOf("Start")); }
    std::string labelEndCommand() const { return enclose(templateOf("End")); }
    bool fontSupported(SimpleFont& font);
    std::string selectFont(const SimpleFont& font);
    std::string i2of5Command(const std::string& data);
    std::string fourStateCommand(const std::string& data);
    std::string planetCommand(const std::string& data);
    std::string postnetCommand(const std::string& data);
    std::string moveTo(const Point& from, const Point& to);
    std::string textCommand(const std::string& text) const;
    int currentSize() const { return currentSize_; }
    int origin() const { return origin_; }

    bool supportsI2of5() const { return hasFont("I2of5"); }
    bool supportsIMb() const { return hasFont("IMb"); }
    bool supportsUsps4cb() const { return hasFont("usps4cb"); }
    bool supportsPlanet() const { return hasFont("Planet"); }
    bool supportsPostnet() const { return hasFont("Postnet"); }

    // The template with its placeholders filled; the text goes in as data.
    std::string fillTemplate(const std::string& pattern, const std::string& text) const;

private:
    void readFile(const std::string& fileName);
    void storeLine(const std::string& section, const std::string& key, const std::string& value);
    bool hasFont(const std::string& face) const { return fonts_.count(face) != 0; }
    std::string templateOf(const std::string& name) const;
    void selectBarCode(const std::string& kind);
    long characterWidthDots() const;
    double positionUnits(const LinearScaleableDouble& coordinate) const;

    std::string fieldKind_ = "n/a";
    int dpi_ = 0;
    int dpmm_ = 0;
    int uomFactor_ = 1;
    int width_ = 0;
    int currentSize_ = 12;
    int origin_ = 1;
    BarCodeFontEntry currentFont_;
    std::map<std::string, BarCodeFontEntry> fonts_;
    Point position_;
    std::map<std::string, std::string> templates_;
    std::string uom_;
};
