// The text-output driver: reads one *.toi file and writes every label as one
// record of fields (record start, a field per non-empty line built from the
// file's templates, empty fields up to the field count, record end). The
// label number and break flag that ",L9" and ",P7" insert are shared by all
// text-output drivers of the process.
#pragma once

#include "printengine/raw/RawCommandText.h"

#include <map>
#include <string>

class Label;
class SimpleFont;

class RawTextOutputDriver {
public:
    explicit RawTextOutputDriver(const std::string& fileName);

    std::string labelStartCommand();
    std::string labelEndCommand();
    std::string textCommand(const std::string& text);
    std::string selectFont(const SimpleFont& font);
    bool fontSupported(SimpleFont& font) const;
    std::string i2of5Command(const std::string&) { return selectBarCode("I2of5"); }
    std::string fourStateCommand(const std::string&) { return selectBarCode(hasFont("usps4cb") ? "usps4cb" : "IMb"); }
    std::string planetCommand(const std::string&) { return selectBarCode("Planet"); }
    std::string postnetCommand(const std::string&) { return selectBarCode("Postnet"); }
    int currentSize() const { return currentSize_; }
    bool supportsI2of5() const { return hasFont("I2of5"); }
    bool supportsIMb() const { return hasFont("IMb"); }
    bool supportsUsps4cb() const { return hasFont("usps4cb"); }
    bool supportsPlanet() const { return hasFont("Planet"); }
    bool supportsPostnet() const { return hasFont("Postnet"); }
    std::string printLabel(const Label& label);

    // A field from a template: the command, the text (as data) fitted to the
    // width, a ZIP code form, the break flag and the label number.
    std::string fillTemplate(const std::string& pattern, const BarCodeFontEntry& entry, const std::string& text) const;
    std::string fitText(const std::string& text) const;
    std::string padFields(int count);

private:
    void readFile(const std::string& fileName);
    void storeLine(const std::string& section, const std::string& key, const std::string& value);
    bool hasFont(const std::string& face) const { return fonts_.count(face) != 0; }
    std::string selectBarCode(const std::string& kind);
    std::string templateOf(const std::string& name) const;
    char padCharacter() const;

    std::string fieldKind_;
    int currentSize_ = 12;
    int pad_ = 32;
    int labelFieldCount_ = 0;
    int fieldCounter_ = 0;
    int fieldWidth_ = 0;
    BarCodeFontEntry currentFont_;
    std::map<std::string, BarCodeFontEntry> fonts_;
    std::map<std::string, std::string> labelTemplates_;
    std::string lineStart_;
    std::string lineEnd_;
};
