// Commands of a dot-matrix printer from its *.dmi driver file.
#include "printengine/raw/RawDotMatrixDriver.h"

#include "printengine/core/BarcodeFontText.h"
#include "printengine/core/SimpleFont.h"
#include "printengine/raw/RawCommandText.h"

#include <cmath>
#include <iostream>
#include <vector>

namespace {
// The numbers after a command's closing quote, split at commas.
std::vector<std::string> itemsAfter(const std::string& rest)
{
    // Whatever stands before the first comma is dropped: ",12,6" gives 12 and 6. A trailing comma
    // adds an empty last item, which leadingInt reads as 0.
    std::vector<std::string> items;
    size_t at = rest.find(',');
    while (at != std::string::npos) {
        const size_t next = rest.find(',', at + 1);
        items.push_back(rest.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1));
        at = next;
    }
    return items;
}

// "a/d" gives d with the unit Fraction, a plain number the unit Count.
void readStepKey(const std::string& key, DotMatrixEntry& entry)
{
    // Only the number below the slash is kept, so "1/216" stores 216 and "6" stores 6 as a count.
    const size_t slash = key.find('/');
    if (slash == std::string::npos) {
        entry.unit1 = UnitCount;
        entry.value1 = leadingInt(key);
    } else {
        entry.unit1 = UnitFraction;
        entry.value1 = leadingInt(key.substr(slash + 1));
    }
}

void readRange(const std::vector<std::string>& items, DotMatrixEntry& entry)
{
    // Without two numbers both ends stay -1 and hasRange becomes 0; a second number of 0 or less
    // also counts as no range.
    entry.rangeFirst = entry.rangeSecond = -1;
    if (items.size() >= 2) {
        entry.rangeFirst = leadingInt(items[0]);
        entry.rangeSecond = leadingInt(items[1]);
    }
    entry.hasRange = entry.rangeSecond > 0 ? 1 : 0;
}

// Each pattern holds five items and ends in a comma, so letters can be joined directly.
// bitImageBars relies on the five when it computes the column count.
const char* const letterPatterns[4][5] = {
    // letter, Graphics24 top, Graphics24 bottom, Graphics9 top, Graphics9 bottom
    {"A", "0,7,7,0,0,", "0,224,224,0,0,", "0,15,15,0,0,", "0,240,240,0,0,"},
    {"D", "0,0,0,0,0,", "0,252,252,0,0,", "0,0,0,0,0,", "0,255,255,0,0,"},
    {"F", "0,7,7,0,0,", "0,252,252,0,0,", "0,15,15,0,0,", "0,255,255,0,0,"},
    {"T", "0,0,0,0,0,", "0,224,224,0,0,", "0,0,0,0,0,", "0,240,240,0,0,"},
};
}  // namespace

// Tries the placeholders in a fixed order and replaces only the first kind found. "n1" has to come
// before "n", which would otherwise match inside it. Everything from n1 through n2 is replaced by
// the low and high byte, so 300 becomes "44,1"; an n1 without n2 yields an empty command. A
// command without a placeholder comes back unchanged.
std::string substituteNumber(const std::string& command, int number)
{
    size_t at = command.find("n1");
    if (at != std::string::npos) {
        const size_t end = command.find("n2");
        if (end == std::string::npos)
            return std::string();
        return command.substr(0, at) + std::to_string(number % 256) + "," + std::to_string(number / 256) +
               command.substr(end + 2);
    }
    at = command.find('n');
    if (at != std::string::npos)
        return command.substr(0, at) + std::to_string(number).substr(0, 5) + command.substr(at + 1);
    // The a2 and a4 forms write each decimal digit as its character code, 48 being "0". For a2, 42
    // becomes "52,50", so the number has to stay below 100; for a4, 66 becomes "48,48,54,54", and
    // the limit is 9999.
    at = command.find("a2");
    if (at != std::string::npos)
        return command.substr(0, at) + std::to_string(48 + number / 10) + "," + std::to_string(48 + number % 10) +
               command.substr(at + 2);
    at = command.find("a4");
    if (at != std::string::npos)
        return command.substr(0, at) + std::to_string(48 + number / 1000) + "," +
               std::to_string(48 + (number / 100) % 10) + "," + std::to_string(48 + (number / 10) % 10) + "," +
               std::to_string(48 + number % 10) + command.substr(at + 2);
    return command;
}

bool isWholeNumber(double x)
{
    // Both sides are truncated to thousandths: 66.0004 gives 66000 twice and passes, while 66.5
    // gives 66500 against 66000 and fails.
    return static_cast<long long>(x * 1000) == 1000 * static_cast<long long>(x + 0.0001);
}

RawDotMatrixDriver::RawDotMatrixDriver(const std::string& fileName) { readFile(fileName); }

void RawDotMatrixDriver::readFile(const std::string& fileName)
{
    readDriverEntries(fileName, [this](const std::string& section, const std::string& key, const std::string& value) {
        storeLine(section, key, value);
    });
}

// Sorts one entry line into the table of its section. A value without a quoted command is ignored,
// and a repeated key replaces the earlier entry. The section code set in each branch is what later
// tells a stored entry from the blank one that lookUp returns.
void RawDotMatrixDriver::storeLine(const std::string& section, const std::string& key, const std::string& value)
{
    std::string command;
    size_t after = 0;
    if (!firstQuoted(value, command, &after))
        return;
    const std::string rest = value.substr(after);
    const std::vector<std::string> items = itemsAfter(rest);
    DotMatrixEntry entry;
    entry.command = command;

    if (section == "[Fonts]") {
        entry.sectionCode = 1;
        fonts_[key] = entry;
        // Quoted texts after the command are further names for the same font, each with its own
        // copy of the entry.
        for (const std::string& alias : quotedTexts(rest))
            fonts_[alias] = entry;
    } else if (section == "[Pitch]") {
        const int points = items.size() > 0 ? leadingInt(items[0]) : 0;
        const int lpi = items.size() > 1 ? leadingInt(items[1]) : 0;
        // selectFont copies the lines per inch into linesPerInch_, which positionText divides by,
        // so a pitch with a zero or negative number is not stored.
        if (points <= 0 || lpi <= 0)
            return;
        entry.sectionCode = 2;
        entry.unit1 = UnitPoints;
        entry.value1 = points;
        entry.unit2 = UnitLinesPerInch;
        entry.value2 = lpi;
        pitches_[key] = entry;
    } else if (section == "[Line Spacing]") {
        entry.sectionCode = 3;
        readStepKey(key, entry);
        // In this section a plain key such as "6" means lines per inch, while a fraction keeps its
        // unit.
        if (entry.unit1 == UnitCount)
            entry.unit1 = UnitLinesPerInch;
        lineSpacings_[key] = entry;
    } else if (section == "[Paper Feed]") {
        entry.sectionCode = 8;
        readStepKey(key, entry);
        paperFeeds_[key] = entry;
        considerBest(entry, hasBestFeed_, bestFeed_);
    } else if (section == "[Line Position]") {
        // The sign goes into unit2 and is cut from the name, so "+1/120" and "1/120" share one
        // table key.
        const bool relative = !key.empty() && key[0] == '+';
        const std::string name = relative ? key.substr(1) : key;
        entry.sectionCode = 5;
        readStepKey(name, entry);
        entry.unit2 = relative ? UnitRelative : UnitNone;
        linePositions_[name] = entry;
        considerBest(entry, hasBestPosition_, bestPosition_);
    } else if (section == "[Character Spacing]" && !command.empty()) {
        entry.sectionCode = 7;
        readStepKey(key, entry);
        readRange(items, entry);
        characterSpacings_[key] = entry;
    } else if (section == "[Page Size]" && !command.empty()) {
        entry.sectionCode = 4;
        readRange(items, entry);
        pageSizes_[key] = entry;
    } else if (section == "[Bar Codes]" && !command.empty()) {
        entry.sectionCode = 1;
        // Twelve points remain the bar-code size when the line has fewer than two numbers.
        entry.value2 = 12;
        entry.unit2 = UnitPoints;
        if (items.size() > 0)
            entry.value1 = leadingInt(items[0]);
        if (items.size() > 1)
            entry.value2 = leadingInt(items[1]);
        if (items.size() > 2)
            entry.value3 = leadingInt(items[2]);
        if (items.size() > 3) {
            // Everything after the fourth comma, commas included.
            size_t at = 0;
            // More than three items guarantee at least four commas, so the search cannot fail
            // here. For ,1,12,2,"27,5" it stops after the fourth comma, and stripping the quotes
            // leaves 27,5 as the closing command.
            for (int i = 0; i < 4; ++i)
                at = rest.find(',', at) + 1;
            std::string closing = rest.substr(at);
            if (!closing.empty() && closing[0] == '"')
                closing = closing.size() >= 2 ? closing.substr(1, closing.size() - 2) : std::string();
            entry.closingCommand = closing;
        }
        // G-9 and G-24 are mode names rather than printer commands; fourStateCommand then has the
        // bars drawn by bitImageBars.
        entry.graphicsMode = command == "G-9" ? Graphics9 : command == "G-24" ? Graphics24 : GraphicsNone;
        barCodes_[key] = entry;
    }
}

// Keeps the finest step seen so far, that is, the largest denominator: 1/216 replaces 1/60.
// Entries that are not fractions are passed over, and of two equal steps the first stays.
void RawDotMatrixDriver::considerBest(const DotMatrixEntry& entry, bool& found, DotMatrixEntry& best)
{
    if (entry.unit1 != UnitFraction)
        return;
    if (!found || entry.value1 > best.value1) {
        best = entry;
        found = true;
    }
}

DotMatrixEntry RawDotMatrixDriver::lookUp(const Table& table, const std::string& name)
{
    const auto found = table.find(name);
    // A missing name gives an entry with section code 0 and an empty command, so callers can test
    // the code instead of handling a failed search.
    return found == table.end() ? DotMatrixEntry() : found->second;
}

std::string RawDotMatrixDriver::resetCommand() const { return enclosed(lookUp(pageSizes_, "Reset").command); }

// Chooses the pitch by point size and writes the size really used back into the font. Sizes of 12
// and up, or not above 0, use pitch 10 at 12 points; 10 and 11 use pitch 12 at 10 points. For 8
// and 9, pitch 15 is preferred, and below 7, pitch 20; without them both fall back to pitch 17 at
// 7 points.
std::string RawDotMatrixDriver::selectFont(SimpleFont& font)
{
    const DotMatrixEntry entry = lookUp(fonts_, font.faceName());
    int size = font.getSize();
    std::string pitchName;
    if (size <= 0 || size >= 12) {
        pitchName = "10";
        size = 12;
    } else if (size >= 10) {
        pitchName = "12";
        size = 10;
    } else if (size >= 8) {
        const bool has15 = lookUp(pitches_, "15").sectionCode == 2;
        pitchName = has15 ? "15" : "17";
        size = has15 ? 8 : 7;
    } else if (size == 7) {
        pitchName = "17";
        size = 7;
    } else {
        const bool has20 = lookUp(pitches_, "20").sectionCode == 2;
        pitchName = has20 ? "20" : "17";
        size = has20 ? 6 : 7;
    }
    const DotMatrixEntry pitch = lookUp(pitches_, pitchName);
    // A pitch absent from the driver file has no unit here, so the previous line spacing stays in
    // force.
    if (pitch.unit2 == UnitLinesPerInch)
        linesPerInch_ = pitch.value2;
    currentSize_ = size;
    font.setSize(size);
    // Pitch entries carry no closing command, so this also clears the one a bar code left for
    // barcodeEndCommand.
    current_ = pitch;
    return enclosed(entry.command + "," + pitch.command);
}

std::string RawDotMatrixDriver::pageSizeCommand(const Dimension& size)
{
    const double inches = size.height.in(UNIT_IN);
    std::string spacing;
    int lines = 0;
    // Six lines per inch is tried first: 11 inches make 66 lines. A height of 3.625 inches gives
    // 21.75 lines at 6 but 29 at 8, so it takes the second branch.
    if (isWholeNumber(inches * 6)) {
        spacing = lookUp(lineSpacings_, "6").command;
        linesPerInch_ = 6;
        lines = static_cast<int>(inches * 6);
    } else if (isWholeNumber(inches * 8)) {
        spacing = lookUp(lineSpacings_, "8").command;
        linesPerInch_ = 8;
        lines = static_cast<int>(inches * 8);
    }
    // The spacing is empty when the height fits neither pitch and also when the driver file has no
    // entry for the fitting one.
    if (spacing.empty()) {
        // A diagnostic, not a command: decoded, its digits would reach the printer.
        std::cerr << "{page size can't be set using 6 or 8 lpi}" << std::endl;
        return enclosed(std::string());
    }
    return enclosed(spacing + "," + substituteNumber(lookUp(pageSizes_, "Lines").command, lines));
}

std::string RawDotMatrixDriver::moveToCommand(const Point& from, const Point& to)
{
    return enclosed(positionText(from, to));
}

// Builds the feed down to the target followed by the horizontal position, using the finest steps
// found in the driver file. It updates the head position and the feed remainder, so each call must
// match a command that is really sent, in print order.
std::string RawDotMatrixDriver::positionText(const Point& from, const Point& to)
{
    std::string text;
    const double y = to.y.in(UNIT_IN);
    if (!hasBestFeed_) {
        std::cerr << "{no best vfeed}" << std::endl;
    } else {
        const int d = bestFeed_.value1;
        // A fraction saved from earlier downward feeds has no meaning once the target lies higher.
        if (currentY_ > y)
            feedRemainder_ = 0;
        if (currentY_ != y) {
            // The fraction of a step is carried on so that rounding does not add up. At 216 steps
            // per inch, 0.1 inch is 21.6: the first move feeds 21 and keeps 0.6, the next reaches
            // 22.2 and feeds 22.
            const double v = d * (y - from.y.in(UNIT_IN)) + feedRemainder_;
            int q = static_cast<int>(std::trunc(v));
            feedRemainder_ = v - q;
            // Feeds above 255 steps go out mostly as line feeds (code 10), which assumes the
            // printer's line spacing matches linesPerInch_. With 450 steps at 216 per inch and 6
            // lines per inch, 12 line feeds of 36 steps leave 18 for the feed command.
            if (q > 255 && linesPerInch_ > 0) {
                const int lines = q * linesPerInch_ / d;
                const int step = d / linesPerInch_;
                for (int i = 0; i < lines; ++i) {
                    text += "10,";
                    q -= step;
                }
            }
            if (q > 0)
                text += substituteNumber(bestFeed_.command, q);
            else
                feedRemainder_ = 0;  // a move up feeds nothing and keeps nothing
        }
        currentY_ = y;
    }
    if (!hasBestPosition_) {
        std::cerr << "{no best hpos}" << std::endl;
        return text;
    }
    if (!text.empty())
        text += ",";
    // A relative position counts from the head, so a carriage return comes first and the distance
    // can be measured from the left edge.
    if (bestPosition_.unit2 == UnitRelative)
        text += "13,";
    currentX_ = to.x.in(UNIT_IN);
    // At 60 steps per inch, 1.5 inches becomes 90, always measured from the left and not from the
    // previous position.
    text += substituteNumber(bestPosition_.command, static_cast<int>(bestPosition_.value1 * currentX_));
    return text;
}

void RawDotMatrixDriver::topOfPage()
{
    // With the old height left in place, a first text at that same height on the new page would
    // get no feed at all.
    currentX_ = 0;
    currentY_ = 0;
    feedRemainder_ = 0;
}

std::string RawDotMatrixDriver::textCommand(const std::string& text) const { return text; }

bool RawDotMatrixDriver::printsFourStateText() const
{
    // In the two graphics modes bitImageBars has already drawn the bars, so the letters must not
    // be printed as well.
    const int mode = lookUp(barCodes_, "usps4cb").graphicsMode;
    return mode != Graphics9 && mode != Graphics24;
}

std::string RawDotMatrixDriver::i2of5Command(const std::string& data)
{
    const DotMatrixEntry entry = lookUp(barCodes_, "I2of5");
    if (entry.sectionCode != 1)
        return data;
    currentSize_ = entry.value2;
    // The count sent is the data length plus two extras from the driver file: 10 digits with
    // extras 1 and 2 give 13.
    return enclosed(substituteNumber(entry.command, static_cast<int>(data.size()) + entry.value1 + entry.value3));
}

std::string RawDotMatrixDriver::checkedBarCode(const std::string& name, const std::string& data)
{
    const DotMatrixEntry entry = lookUp(barCodes_, name);
    if (entry.sectionCode != 1)
        return data;
    currentSize_ = entry.value2;
    // Here value1 is a switch for the check digit, not a number to add. The digit is kept for
    // checkDigitText and included in the count: 9 digits, one check digit and a value3 of 2 give
    // 12.
    checkDigitText_ = entry.value1 != 0 ? postnetCheckDigit(data) : std::string();
    const int count = static_cast<int>(data.size() + checkDigitText_.size()) + entry.value3;
    // barcodeEndCommand reads the closing command from the current entry, so it has to be set
    // before the end is requested.
    current_ = entry;
    return enclosed(substituteNumber(entry.command, count));
}

std::string RawDotMatrixDriver::fourStateCommand(const std::string& data)
{
    const DotMatrixEntry entry = lookUp(barCodes_, "usps4cb");
    if (entry.sectionCode != 1 || data.empty())
        return data;
    if (entry.graphicsMode == GraphicsNone) {
        currentSize_ = entry.value2;
        return enclosed(substituteNumber(entry.command, static_cast<int>(data.size()) + entry.value1 + entry.value3));
    }
    return bitImageBars(entry, data);
}

// Draws the bars as two strips, top and bottom, each printed twice at the same place. The printing
// position must already be set, because every return goes to currentX_.
std::string RawDotMatrixDriver::bitImageBars(const DotMatrixEntry& entry, const std::string& data)
{
    const bool nine = entry.graphicsMode == Graphics9;
    std::string top, bottom;
    int count = 0;
    for (char letter : data) {
        for (const auto& pattern : letterPatterns) {
            // Letters other than A, D, F and T add neither items nor to the count, which keeps the
            // announced columns equal to the data sent.
            if (letter != pattern[0][0])
                continue;
            top += pattern[nine ? 3 : 1];
            bottom += pattern[nine ? 4 : 2];
            ++count;
        }
    }
    const int columns = count * 5;
    // The column count goes out low byte first: 65 letters make 325 columns, written as "69,1,".
    const std::string header = std::to_string(columns % 256) + "," + std::to_string(columns / 256) + ",";
    // Both points have the same height, so this yields only the horizontal move and leaves the
    // feed remainder alone.
    const std::string back = positionText(Point(0, currentY_, UNIT_IN), Point(currentX_, currentY_, UNIT_IN));
    std::string text = "27,`U1`,27,`*`,1," + header + top;
    text += "13,27,`U1`," + back;
    // Pieces that follow a position command bring their own leading comma, while those after a
    // strip need none because the patterns end in one.
    text += ",27,`U1`,27,`*`,1," + header + top;
    text += "13," + back;
    text += nine ? ",27,`J`,24,27,`U1`,27,`*`,1," : ",27,`(v`,2,0,46,0,27,`U1`,27,`*`,1,";
    text += header + bottom;
    text += "13,27,`U1`," + back;
    text += ",27,`U1`,27,`*`,1," + header + bottom;
    // In Graphics9 mode the 24 steps fed between the strips are taken back here, so the paper is
    // again at the height held in currentY_.
    text += nine ? "27,`j`,24,27,`U0`" : "27,`(v`,2,0,210,127,27,`U0`";
    return enclosed(text);
}
