// The content of one printed label: ordered text lines (empty lines count), a
// break flag, a sequence number, and which lines are barcode lines. Address
// labels mark their PLANET, POSTNET and Intelligent Mail lines; sack and tray
// labels carry Interleaved 2 of 5 digits on their first line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class Label {
public:
    Label() = default;
    Label(unsigned count, const char* const* lines);
    // A copy is a new label: nobody holds it yet.
    Label(const Label& other) : lines_(other.lines_), break_(other.break_), number_(other.number_) {}
    Label& operator=(const Label&) = delete;
    virtual ~Label() = default;

    virtual bool hasBarcode() const { return false; }
    virtual bool isIMbLine(unsigned) const { return false; }
    virtual bool isI2of5Line(unsigned) const { return false; }
    virtual bool isPlanetLine(unsigned) const { return false; }
    virtual bool isPostnetLine(unsigned) const { return false; }

    void addLine(std::string_view text) { lines_.emplace_back(text); }
    // Room for count lines, so a label of many lines is built in one allocation.
    void reserveLines(unsigned count) { lines_.reserve(count); }
    const std::string& getLine(unsigned index) const { return lines_[index]; }
    unsigned lineCount() const { return static_cast<unsigned>(lines_.size()); }
    bool isBreak() const { return break_; }
    void setBreak(bool flag) { break_ = flag; }
    int getNumber() const { return number_; }
    void setNumber(int n) { number_ = n; }

    // Label widgets that currently show this label.
    int holderCount() const { return holders_; }
    void hold() { ++holders_; }
    void release() { --holders_; }

private:
    std::vector<std::string> lines_;
    bool break_ = false;
    int number_ = 0;
    int holders_ = 0;
};

class AddressLabel : public Label {
public:
    AddressLabel() = default;
    // Ten lines: PLANET digits, seven text lines, POSTNET digits, Intelligent Mail digits.
    AddressLabel(const std::string lines[10], bool breakFlag);

    void markPlanetLine() { planetLine_ = lineCount(); }
    void markPostnetLine() { postnetLine_ = lineCount(); }
    void markIMbLine() { imbLine_ = lineCount(); }
    // 1-based numbers of the marked lines, 0 for none.
    unsigned imbLineNumber() const { return imbLine_; }
    unsigned postnetLineNumber() const { return postnetLine_; }
    void unmarkPlanetAndPostnetLines() { planetLine_ = postnetLine_ = 0; }

    bool hasBarcode() const override;
    bool isIMbLine(unsigned index) const override { return index + 1 == imbLine_; }
    bool isPlanetLine(unsigned index) const override { return index + 1 == planetLine_; }
    bool isPostnetLine(unsigned index) const override { return index + 1 == postnetLine_; }

private:
    unsigned imbLine_ = 0;
    unsigned planetLine_ = 0;
    unsigned postnetLine_ = 0;
};

// Interleaved 2 of 5 digits, sack text, destination, sort, origin, ZIP.
class SackLabel : public Label {
public:
    SackLabel(const std::string lines[6], bool breakFlag);
    bool isI2of5Line(unsigned index) const override { return index == 0; }
};

// As a sack label, with the tray text second and a seventh line "1" or "0"
// asking for zebra stripes.
class TrayLabel : public Label {
public:
    TrayLabel(const std::string lines[6], bool zebraStripe, bool breakFlag);
    bool isI2of5Line(unsigned index) const override { return index == 0; }
};
