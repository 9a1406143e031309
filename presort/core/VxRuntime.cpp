// Runtime semantics of the presort engine (see VxRuntime.h).
#include "presort/core/VxRuntime.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace vxrt {

// Cuts, trims and pads fixed-column text and converts it to and from numbers and dates. Column
// reads go through one clamped substring routine, so a short line yields blanks or less text
// instead of an error. The view-returning functions point into the caller's text, which must
// outlive them; the string-returning ones copy. Conversions come in layers: a Try form reports
// failure by its result, the plain form turns that into EConvertError, and the safe or lenient
// form turns it into 0.
std::string_view Copy(std::string_view text, std::int64_t index1, std::int64_t count) {
    // A start below 1 moves to 1 without shortening the count, so Copy("ABCDE", -1, 3) gives
    // "ABC".
    if (index1 < 1) index1 = 1;
    if (count < 1 || index1 > static_cast<std::int64_t>(text.size())) return {};
    const std::size_t start = static_cast<std::size_t>(index1 - 1);
    const std::size_t avail = text.size() - start;
    return text.substr(start, static_cast<std::size_t>(count) < avail ? static_cast<std::size_t>(count) : avail);
}

// Both ends are inclusive: columns 7 to 10 take 10 - 7 + 1 = 4 characters. A last column before
// the first gives an empty view.
std::string_view Columns(std::string_view line, int first, int last) {
    return Copy(line, first, static_cast<std::int64_t>(last) - first + 1);
}

// A column past the end reads as a blank, as if the line were padded.
char ColumnChar(std::string_view line, int column) {
    return column >= 1 && static_cast<std::size_t>(column) <= line.size() ? line[column - 1] : ' ';
}

// The unsigned cast matters where char is signed: bytes from 0x80 up would be negative there and
// be trimmed like control characters.
static bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string_view TrimView(std::string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && IsTrimmed(text[b])) ++b;
    while (e > b && IsTrimmed(text[e - 1])) --e;
    return text.substr(b, e - b);
}

std::string_view TrimRightView(std::string_view text) {
    std::size_t e = text.size();
    while (e > 0 && IsTrimmed(text[e - 1])) --e;
    return text.substr(0, e);
}

std::string Trim(std::string_view text) { return std::string(TrimView(text)); }

std::string TrimRight(std::string_view text) { return std::string(TrimRightView(text)); }

std::string TrimLeft(std::string_view text) {
    std::size_t b = 0;
    while (b < text.size() && IsTrimmed(text[b])) ++b;
    return std::string(text.substr(b));
}

// Only ASCII letters change, whatever the locale; accented bytes pass through.
char UpCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string UpperCase(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = UpCase(c);
    return out;
}

std::string BlanksToZeros(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c == ' ') c = '0';
    return out;
}

std::string PadRight(std::string_view text, std::size_t width, char fill) {
    std::string out(text.substr(0, width));
    out.resize(width, fill);
    return out;
}

std::string PadLeft(std::string_view text, std::size_t width, char fill) {
    // Overlong text keeps its last characters, where PadRight keeps the first: "12345" at width 3
    // gives "345" here and "123" there.
    if (text.size() >= width) return std::string(text.substr(text.size() - width));
    return std::string(width - text.size(), fill) + std::string(text);
}

// Val-style integer reading shared by the 32- and 64-bit forms.
static bool ParseInteger(std::string_view text, __int128 limitLow, __int128 limitHigh, std::int64_t& out) {
    // Only leading blanks are skipped; a trailing one fails in the digit loop.
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int base = 10;
    // The sign comes before the base prefix, so "-$10" and "-0x10" both read as -16.
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // Refuses empty text as well as a lone sign or prefix.
    if (i >= text.size()) return false;
    __int128 value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return false;
        value = value * base + digit;
        // One above the high limit is let through because the lowest value has that magnitude:
        // 2147483648 is valid once negated, and the exact range test follows. Leaving early also
        // keeps long digit strings from overflowing the 128-bit value.
        if (value > limitHigh + 1) return false;
    }
    if (negative) value = -value;
    if (value < limitLow || value > limitHigh) return false;
    out = static_cast<std::int64_t>(value);
    return true;
}

bool TryStrToInt(std::string_view text, std::int32_t& value) {
    std::int64_t v;
    if (!ParseInteger(text, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(), v))
        return false;
    value = static_cast<std::int32_t>(v);
    return true;
}

bool TryStrToInt64(std::string_view text, std::int64_t& value) {
    return ParseInteger(text, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(), value);
}

[[noreturn]] static void BadInteger(std::string_view text) {
    throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
}

std::int32_t StrToInt(std::string_view text) {
    std::int32_t v;
    if (!TryStrToInt(text, v)) BadInteger(text);
    return v;
}

std::int64_t StrToInt64(std::string_view text) {
    std::int64_t v;
    if (!TryStrToInt64(text, v)) BadInteger(text);
    return v;
}

// Invalid text and a real "0" give the same result.
std::int32_t StrToIntSafe(std::string_view text) {
    std::int32_t v;
    return TryStrToInt(text, v) ? v : 0;
}

bool TryStrToFloat(std::string_view text, double& value) {
    const std::string t = Trim(text);
    if (t.empty()) return false;
    // Only digits, one sign, one point and an exponent: no "inf", "nan" or hex.
    for (char c : t)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == 'e' || c == 'E')) return false;
    // strtod sets errno on a range error but never clears it, so an old value would look like a
    // failure.
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    // The end check refuses text that passed the character filter but is no single number, such as
    // "1-2" or "1e".
    if (end != t.c_str() + t.size() || errno == ERANGE) return false;
    value = v;
    return true;
}

double StrToFloat(std::string_view text) {
    double v;
    if (!TryStrToFloat(text, v)) throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
    return v;
}

// Under the default rounding mode halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4.
std::int64_t Round(long double value) { return static_cast<std::int64_t>(std::nearbyint(value)); }

// Cuts toward zero, so -2.7 gives -2.
std::int64_t Trunc(long double value) { return static_cast<std::int64_t>(value); }

std::string FormatU(std::int64_t value, int width, int precision) {
    // A counter or serial keeps its full width; only a negative 32-bit value
    // has the unsigned form of its 32 bits.
    if (value < std::numeric_limits<std::int32_t>::min())
        throw EConvertError(std::to_string(value) + " has no unsigned 32-bit form");
    // -1 becomes 4294967295, while 5000000000 stays as it is.
    const unsigned long long u =
        value < 0 ? static_cast<std::uint32_t>(static_cast<std::int32_t>(value)) : static_cast<unsigned long long>(value);
    char buf[64];
    // Width pads with blanks and precision with zeros: 42 at width 5, precision 3 gives two blanks
    // and "042".
    if (precision > 0) std::snprintf(buf, sizeof buf, "%*.*llu", width, precision, u);
    else std::snprintf(buf, sizeof buf, "%*llu", width, u);
    return buf;
}

static bool AllDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

TDateTime StrToDateLenient(std::string_view text) {
    const std::string t = Trim(text);
    int y = 0, m = 0, d = 0;
    if (t.size() == 10 && t[2] == '/' && t[5] == '/') {
        m = StrToIntSafe(t.substr(0, 2)), d = StrToIntSafe(t.substr(3, 2)), y = StrToIntSafe(t.substr(6, 4));
    } else if (t.size() >= 10 && t[4] == '-' && t[7] == '-') {
        // Text after the tenth character is ignored, so a time may follow the date.
        y = StrToIntSafe(t.substr(0, 4)), m = StrToIntSafe(t.substr(5, 2)), d = StrToIntSafe(t.substr(8, 2));
    } else if (t.size() == 8 && AllDigits(t)) {
        const int head = StrToIntSafe(t.substr(0, 2));
        // No month is 19 or 20, so those leading digits mark a year: "20260701" and "07012026"
        // both mean July 1, 2026.
        if (head == 19 || head == 20) y = StrToIntSafe(t.substr(0, 4)), m = StrToIntSafe(t.substr(4, 2)), d = StrToIntSafe(t.substr(6, 2));
        else m = head, d = StrToIntSafe(t.substr(2, 2)), y = StrToIntSafe(t.substr(4, 4));
    }
    TDateTime result = 0;
    if (!TryEncodeDate(y, m, d, result)) return 0;
    return result;
}

TDateTime StrToDate(std::string_view text) {
    const TDateTime d = StrToDateLenient(text);
    // 0 is the lenient form's failure mark, so a date encoded as 0 is refused too.
    if (d == 0) throw EConvertError("'" + std::string(text) + "' is not a valid date");
    return d;
}

}  // namespace vxrt
