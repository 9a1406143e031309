// The runtime behaviour the presort engine was written against, in one place:
// fixed-capacity short strings, 1-based copies that never run off a text,
// strict and lenient number reading, halves-to-even rounding, extended
// precision quotients and "%u" of negative numbers. Every presort unit
// reads and writes its fixed columns through these helpers.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "base/Currency.h"
#include "base/VxCalendar.h"
#include "base/VxException.h"

namespace vxrt {

// string[N]: a length and up to N 8-bit characters; storing a longer text
// keeps its first N characters. Compared ordinally, a prefix sorting first.
template <std::size_t N>
class ShortString {
public:
    static_assert(N >= 1 && N <= 255, "short strings hold 1 to 255 characters");
    ShortString() = default;
    ShortString(std::string_view text) { Assign(text); }
    ShortString(const char* text) { Assign(text ? std::string_view(text) : std::string_view()); }
    ShortString(const std::string& text) { Assign(text); }
    ShortString& operator=(std::string_view text) { Assign(text); return *this; }
    ShortString& operator=(const char* text) { Assign(text ? std::string_view(text) : std::string_view()); return *this; }
    ShortString& operator=(const std::string& text) { Assign(text); return *this; }

    void Assign(std::string_view text) {
        len_ = static_cast<std::uint8_t>(text.size() < N ? text.size() : N);
        // An empty view may have no data at all: memcpy takes no null pointer.
        if (len_ > 0) std::memcpy(chars_, text.data(), len_);
    }
    std::string_view View() const { return {chars_, len_}; }
    std::string Str() const { return std::string(chars_, len_); }
    operator std::string_view() const { return View(); }
    std::size_t Length() const { return len_; }
    bool Empty() const { return len_ == 0; }
    static constexpr std::size_t Capacity() { return N; }
    // 1-based character; #0 beyond the end, as a short string reads there.
    char At(std::size_t index1) const { return index1 >= 1 && index1 <= len_ ? chars_[index1 - 1] : '\0'; }

    friend bool operator==(const ShortString& a, std::string_view b) { return a.View() == b; }
    friend auto operator<=>(const ShortString& a, std::string_view b) { return a.View() <=> b; }

private:
    std::uint8_t len_ = 0;
    char chars_[N] = {};
};

// Copy(text, index, count) with 1-based index: an index below 1 starts at 1,
// an index past the end or a count below 1 gives the empty text.
std::string_view Copy(std::string_view text, std::int64_t index1, std::int64_t count);
// Columns first..last (1-based, inclusive); missing columns read as empty.
std::string_view Columns(std::string_view line, int first, int last);
// Character at a 1-based column, or a blank when the line is shorter.
char ColumnChar(std::string_view line, int column);

std::string Trim(std::string_view text);       // blanks and control characters at both ends
std::string TrimRight(std::string_view text);
std::string TrimLeft(std::string_view text);
// The same as views into the text, for reading many records without copies.
std::string_view TrimView(std::string_view text);
std::string_view TrimRightView(std::string_view text);
std::string UpperCase(std::string_view text);  // ASCII letters only, as the runtime's UpperCase
char UpCase(char c);
// Every blank of the text replaced by "0" ("blanks read as zero").
std::string BlanksToZeros(std::string_view text);
// The text with blanks appended up to `width`, or cut to `width`.
std::string PadRight(std::string_view text, std::size_t width, char fill = ' ');
// The text with `fill` put in front up to `width`, or cut to its last `width` characters.
std::string PadLeft(std::string_view text, std::size_t width, char fill = '0');

// StrToInt: leading blanks and a sign allowed, decimal digits or a "$"/"0x"
// hexadecimal number, nothing after it; outside Int32 or anything else raises
// EConvertError "'<text>' is not a valid integer value".
std::int32_t StrToInt(std::string_view text);
std::int64_t StrToInt64(std::string_view text);
bool TryStrToInt(std::string_view text, std::int32_t& value);
bool TryStrToInt64(std::string_view text, std::int64_t& value);
// StrToIntSafe: the value, or 0 when the text is not an integer; raises nothing.
std::int32_t StrToIntSafe(std::string_view text);
// StrToFloat: blanks around the number allowed, "." as decimal separator, an
// exponent allowed; anything else raises EConvertError
// "'<text>' is not a valid floating point value".
double StrToFloat(std::string_view text);
bool TryStrToFloat(std::string_view text, double& value);

// Round: nearest integer, halves to even (the FPU's default rounding).
std::int64_t Round(long double value);
// Trunc: the integer part, toward zero.
std::int64_t Trunc(long double value);
// a / b computed in 80-bit extended precision, as the runtime divides.
inline long double Quotient(long double a, long double b) { return a / b; }

// "%<width>u" and "%<width>.<precision>u" of a signed value: a value of 0
// or more prints whole, whatever its width (a 64-bit serial keeps every
// digit); a negative 32-bit value prints as its two's complement ("%u" of
// -1 is 4294967295); a value below the 32-bit range raises EConvertError.
std::string FormatU(std::int64_t value, int width = 0, int precision = 0);

// A date text in US ("mm/dd/yyyy"), ISO ("yyyy-mm-dd") or digits-only
// ("yyyymmdd" or "mmddyyyy") form; 0 (not after day 0) when unreadable.
TDateTime StrToDateLenient(std::string_view text);
// The same forms, strictly: EConvertError "'<text>' is not a valid date" when unreadable.
TDateTime StrToDate(std::string_view text);

}  // namespace vxrt
