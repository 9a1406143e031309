// Fixed-column texts of the outputs: numbers filled on the left to a
// minimum width (never cut, a minus sign after the fill), texts padded or
// cut to their width, and the line of fields each preceded by one blank
// that the statistics lines are made of.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The decimal text of `value` with `fill` in front up to `width`.
std::string Filled(std::int64_t value, std::size_t width, char fill);
inline std::string Zeros(std::int64_t value, std::size_t width) { return Filled(value, width, '0'); }
inline std::string Blanks(std::int64_t value, std::size_t width) { return Filled(value, width, ' '); }
// The text with blanks after it up to `width`, or cut to `width`.
std::string Fit(std::string_view text, std::size_t width);
// printf-style "%<width>.<places>f" of a value.
std::string Fixed(double value, int width, int places);

// A statistics line: the record type, then fields each preceded by one blank.
class TVxStatsLine {
public:
    explicit TVxStatsLine(std::string_view type) : line_(type) { line_.reserve(1100); }
    TVxStatsLine& Raw(std::string_view text) {
        line_ += ' ';
        line_ += text;
        return *this;
    }
    TVxStatsLine& Text(std::string_view text, std::size_t width) { return Raw(Fit(text, width)); }
    // A field that takes the separator's column as its first: right-aligned
    // in it, a value of one column less stands where it always stood.
    TVxStatsLine& InSeparator(std::string_view text) {
        line_ += text;
        return *this;
    }
    // "%<width>u": an unsigned 32-bit decimal, blanks in front.
    TVxStatsLine& U(std::int64_t value, int width);
    // "%<width>.<width>u": the same, zero-filled.
    TVxStatsLine& UZero(std::int64_t value, int width);
    // A signed decimal, blanks in front up to `width`.
    TVxStatsLine& Signed(std::int64_t value, std::size_t width) { return Raw(Blanks(value, width)); }
    TVxStatsLine& YN(bool flag) { return Raw(flag ? "Y" : "N"); }
    TVxStatsLine& TF(bool flag) { return Raw(flag ? "T" : "F"); }
    TVxStatsLine& Float(double value, int width, int places) { return Raw(Fixed(value, width, places)); }
    // The list number of an options record: ten digits, zero-filled.
    TVxStatsLine& ListNumber(std::int64_t value) { return Raw(Zeros(value, 10)); }
    TVxStatsLine& FirstChar(std::string_view text) { return Raw(text.empty() ? std::string_view(" ") : text.substr(0, 1)); }
    const std::string& Str() const { return line_; }

private:
    std::string line_;
};
