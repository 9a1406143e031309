// The dot-matrix printer driver: reads one *.dmi file (fonts, pitches, line
// spacing, page size, paper feed, line position and bar-code commands in the
// escape notation) and answers the raw engines' requests with command texts.
// It keeps the small printing state between calls: the current entry, lines
// per inch, point size, the last check digit, the head position and the part
// of a feed step not yet fed.
#pragma once

#include "printengine/core/PageGeometry.h"

#include <map>
#include <string>

class SimpleFont;

enum GraphicsMode : int { GraphicsNone = 0, Graphics9 = 1, Graphics24 = 2 };
enum DriverUnit : int { UnitNone = 0, UnitCount = 3, UnitFraction = 4, UnitLinesPerInch = 6, UnitPoints = 7, UnitRelative = 8 };

struct DotMatrixEntry {
    int sectionCode = 0;
    int graphicsMode = GraphicsNone;
    std::string command;
    std::string closingCommand;
    int hasRange = 0;
    int rangeFirst = 0;
    int rangeSecond = 0;
    int unit1 = UnitNone, value1 = 0;
    int unit2 = UnitNone, value2 = 0;
    int unit3 = UnitNone, value3 = 0;
};

// Fills the first number placeholder of a command ("n1".."n2", "n", "a2", "a4").
std::string substituteNumber(const std::string& command, int number);
// True when x holds a whole number to a thousandth.
bool isWholeNumber(double x);

class RawDotMatrixDriver {
public:
    explicit RawDotMatrixDriver(const std::string& fileName);

    std::string resetCommand() const;
    std::string selectFont(SimpleFont& font);
    int currentSize() const { return currentSize_; }
    int linesPerInch() const { return linesPerInch_; }
    std::string pageSizeCommand(const Dimension& size);
    std::string moveToCommand(const Point& from, const Point& to);
    std::string textCommand(const std::string& text) const;

    bool supportsI2of5() const { return hasBarCode("I2of5"); }
    bool supportsIMb() const { return hasBarCode("IMb"); }
    bool supportsUsps4cb() const { return hasBarCode("usps4cb"); }
    bool supportsPlanet() const { return hasBarCode("Planet"); }
    bool supportsPostnet() const { return hasBarCode("Postnet"); }
    bool printsFourStateText() const;

    std::string i2of5Command(const std::string& data);
    std::string fourStateCommand(const std::string& data);
    std::string planetCommand(const std::string& data) { return checkedBarCode("Planet", data); }
    std::string postnetCommand(const std::string& data) { return checkedBarCode("Postnet", data); }
    const std::string& checkDigitText() const { return checkDigitText_; }
    std::string barcodeEndCommand() const { return enclosed(current_.closingCommand); }

    // The head stands at the top left of a new page: positions and the feed
    // remainder count from there.
    void topOfPage();

private:
    using Table = std::map<std::string, DotMatrixEntry>;
    void readFile(const std::string& fileName);
    void storeLine(const std::string& section, const std::string& key, const std::string& value);
    void considerBest(const DotMatrixEntry& entry, bool& found, DotMatrixEntry& best);
    static DotMatrixEntry lookUp(const Table& table, const std::string& name);
    bool hasBarCode(const std::string& name) const { return lookUp(barCodes_, name).sectionCode == 1; }
    std::string checkedBarCode(const std::string& name, const std::string& data);
    std::string bitImageBars(const DotMatrixEntry& entry, const std::string& data);
    std::string positionText(const Point& from, const Point& to);
    static std::string enclosed(const std::string& text) { return "<" + text + ">"; }

    DotMatrixEntry current_;
    Table barCodes_, fonts_, pitches_, linePositions_, characterSpacings_, lineSpacings_, paperFeeds_, pageSizes_;
    bool hasBestPosition_ = false;
    DotMatrixEntry bestPosition_;
    bool hasBestFeed_ = false;
    DotMatrixEntry bestFeed_;
    int linesPerInch_ = 6;
    int currentSize_ = 12;
    std::string checkDigitText_;
    double feedRemainder_ = 0;
    double currentX_ = 0;
    double currentY_ = 0;
};
