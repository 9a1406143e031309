// A page engine test double: it records every device call as a line of text
// and measures text with a fixed-pitch model (each character 0.6 of the font
// size wide, lines 1.2 of the size high), so layout tests do not depend on
// font rasterising.
#pragma once

#include "printengine/core/PageEngine.h"

#include <sstream>
#include <string>
#include <vector>

// Turns device output into strings that tests can search, while measuring stays simple arithmetic.
// Font, page and drawing overrides append to one shared list in call order, so that order alone
// says which page a text belongs to; pageTexts sorts this out afterwards. selectFont stores the
// size that measureText and measureLine use later, while the "In" variants work from the size
// passed to them. Opening the output and printing pages or labels leave no line in the list; they
// go to counters and a separate list.
class RecordingPageEngine : public PageEngine {
public:
    RecordingPageEngine(Rectangle& rectangle, bool topBarCode = false) : PageEngine(rectangle, topBarCode) {}

    std::vector<std::string> calls;
    std::vector<std::vector<int>> printed;
    int opened = 0;

    static std::string at(const Point& p)
    {
        // The stream's default precision rounds to six significant digits, so 10.33333... inches
        // is recorded as "10.3333". Comparisons need a tolerance or the rounded text.
        std::ostringstream s;
        s << p.x.in(UNIT_IN) << "," << p.y.in(UNIT_IN);
        return s.str();
    }
    // Texts drawn on each page, in drawing order; page n is entry n - 1.
    std::vector<std::vector<std::string>> pageTexts() const
    {
        std::vector<std::vector<std::string>> pages;
        // A text recorded before the first beginDevicePage belongs to no page and is dropped. The
        // cut is at the first '|', which always ends the placement part, so a '|' inside the drawn
        // text survives.
        for (const std::string& c : calls) {
            if (c == "beginDevicePage")
                pages.emplace_back();
            else if (c.rfind("text ", 0) == 0 && !pages.empty())
                pages.back().push_back(c.substr(c.find('|') + 1));
        }
        return pages;
    }

    bool openOutput() override { ++opened; return true; }
    void beginDevicePage() override { calls.push_back("beginDevicePage"); }
    bool hasFont(const std::string&, const LinearScaleableDouble&) override { return true; }
    void selectFont(const std::string& face, const LinearScaleableDouble& size) override
    {
        face_ = face;
        size_ = size.in(UNIT_PT);
        std::ostringstream s;
        s << "font " << face << " " << size_;
        calls.push_back(s.str());
    }
    LinearScaleableDouble measureTextIn(const std::string&, const LinearScaleableDouble& size, const std::string& text) override
    {
        // Uses the size passed in and leaves the selected font alone. At 11 pt, 80 characters give
        // 0.6 x 11 x 80 = 528 pt.
        return points(0.6 * size.in(UNIT_PT) * static_cast<double>(text.size()));
    }
    LinearScaleableDouble measureText(const std::string& text) override
    {
        return points(0.6 * size_ * static_cast<double>(text.size()));
    }
    LinearScaleableDouble measureLineIn(const std::string&, const LinearScaleableDouble& size) override
    {
        return points(1.2 * size.in(UNIT_PT));
    }
    LinearScaleableDouble measureLine() override { return points(1.2 * size_); }
    void drawText(const Point& p, const std::string& text, int alignment) override
    {
        // The point is recorded as passed, not shifted for the alignment, so right-aligned text
        // shows its right edge.
        calls.push_back("text " + at(p) + " a" + std::to_string(alignment) + "|" + text);
    }
    void drawPostnet(const Point& p, const std::string& d) override { calls.push_back("postnet " + at(p) + "|" + d); }
    void drawPlanet(const Point& p, const std::string& d) override { calls.push_back("planet " + at(p) + "|" + d); }
    void drawI2of5(const Point& p, const std::string& d) override { calls.push_back("i2of5 " + at(p) + "|" + d); }
    void drawUsps4cb(const Point& p, const std::string& t) override { calls.push_back("usps4cb " + at(p) + "|" + t); }
    void drawIMb(const Point& p, const std::string& t) override { calls.push_back("imb " + at(p) + "|" + t); }
    void drawBox(const Point& p, const LinearScaleableDouble& h, const LinearScaleableDouble& w, bool filled, int colour,
                 const LinearScaleableDouble&) override
    {
        std::ostringstream s;
        // Width is written before height, the reverse of the parameter order.
        s << "box " << at(p) << " " << w.in(UNIT_IN) << "x" << h.in(UNIT_IN) << (filled ? " filled" : "") << " c" << colour;
        calls.push_back(s.str());
    }
    void drawLine(const Point& a, const Point& b, const LinearScaleableDouble&) override
    {
        calls.push_back("line " + at(a) + " " + at(b));
    }
    void endDevicePage() override { calls.push_back("endDevicePage"); }
    void releaseDevice() override { calls.push_back("releaseDevice"); }
    void printPages(const std::vector<int>& pages) override { printed.push_back(pages); }
    void printLabels(const std::vector<std::unique_ptr<Label>>& labels, ProgressCallback) override
    {
        labelsPrinted = static_cast<int>(labels.size());
    }
    // Stays -1 until printLabels runs, which tells "not called" from "called with no labels" (0).
    int labelsPrinted = -1;

    // Calls that start with a prefix ("text ", "font ", "line ", ...).
    std::vector<std::string> callsStartingWith(const std::string& prefix) const
    {
        std::vector<std::string> found;
        for (const std::string& c : calls)
            if (c.rfind(prefix, 0) == 0)
                found.push_back(c);
        return found;
    }
    // x and y (inches) of a recorded placement call.
    static std::pair<double, double> where(const std::string& call)
    {
        // For "text 8,10.5 a2|right" the space is at 4 and the comma at 6, giving "8" and "10.5
        // a2|right"; stod stops at the blank after 10.5. A line call yields its first point.
        const size_t space = call.find(' ');
        const size_t comma = call.find(',', space);
        return {std::stod(call.substr(space + 1, comma - space - 1)), std::stod(call.substr(comma + 1))};
    }

private:
    std::string face_;
    double size_ = 12;
};
