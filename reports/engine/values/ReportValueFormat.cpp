// Report value formatting (see ReportValueFormat.h).
#include "reports/engine/values/ReportValueFormat.h"

#include "base/VxException.h"
#include "reports/engine/values/PackedDate.h"
#include "reports/engine/values/Real6.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Turns a raw stored value into printable text under a set of format flags, and converts between
// numbers and text for other callers. FormatReportFieldValue reads the flags and sends the value
// to the number, date, phone or text formatter; numbers then pass through a fixed chain of editing
// steps in which the order decides the result. FixedPointText does the decimal printing for
// numbers, phones and pictures. Report text is cut to kMaxText characters, within the number chain
// and once more at the end. The strict parsers at the end throw EConvertError instead of returning
// a partial result.
constexpr std::size_t kMaxText = 25;
constexpr std::uint32_t kValueKinds = fmtReal6 | fmtWord | fmtByte | fmtDouble | fmtLongInt;

void Limit(std::string& text)
{
    if (text.size() > kMaxText)
        text.resize(kMaxText);
}

// Copies the bytes because a field may start at any offset of a record, where a direct typed read
// could be misaligned.
template <class T>
T Read(const void* value)
{
    T v;
    std::memcpy(&v, value, sizeof v);
    return v;
}

std::string TwoDigits(int n)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d", n);
    return buffer;
}

std::string FourDigits(int n)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d", n);
    return buffer;
}

// Fixed point at Width - 1 decimals, trailing zeros dropped down to one
// decimal, leading zero dropped when the text is still too wide.
std::string Real6AutoDecimals(long double value, int width)
{
    // At width 4, 0.125 prints as 0.125 with three decimals, is one too wide and becomes .125. At
    // width 5, 2.5 prints as 2.5000 and shrinks to 2.5.
    std::string text = FixedPointText(value, 0, std::max(width - 1, 0));
    while (text.size() >= 2 && text.back() == '0' && text[text.size() - 2] != '.')
        text.pop_back();
    if (static_cast<int>(text.size()) > width) {
        if (text.rfind("0.", 0) == 0)
            text.erase(0, 1);
        else if (text.rfind("-0.", 0) == 0)
            text.erase(1, 1);
    }
    return text;
}

std::string NumberText(std::uint32_t flags, const void* value, int width, int decimals)
{
    // Signed 16-bit is the default when no flag names a type. Each test below replaces the text,
    // so with several type flags the last match wins.
    std::string text = std::to_string(Read<std::int16_t>(value));
    if (flags & fmtReal6) {
        const long double v = Real6ToValue(static_cast<const std::uint8_t*>(value));
        text = decimals > 0 ? FixedPointText(v, 0, decimals) : Real6AutoDecimals(v, width);
    }
    if (flags & fmtWord)
        text = std::to_string(Read<std::uint16_t>(value));
    if (flags & fmtByte)
        text = std::to_string(Read<std::uint8_t>(value));
    if (flags & fmtLongInt)
        text = std::to_string(Read<std::int32_t>(value));
    if (flags & fmtDouble)
        text = FixedPointText(Read<double>(value), 0, decimals);
    return text;
}

// Stops before the last character, so one position always survives. Commas are replaced too, as
// they may stand among the leading blanks.
void FillLeading(std::string& text, char fill)
{
    for (std::size_t i = 0; i + 1 < text.size() && (text[i] == ' ' || text[i] == ','); ++i)
        text[i] = fill;
}

bool IsBlank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

std::string FormatNumber(std::uint32_t flags, const void* value, std::uint16_t widthDecimals, bool blankZero)
{
    // The low five bits are the width and the next three the decimals: 74 is 2 * 32 + 10, so width
    // 10 with 2 decimals.
    const int width = widthDecimals & 0x1F;
    const int decimals = (widthDecimals >> 5) & 0x07;
    std::string text = NumberText(flags, value, width, decimals);
    Limit(text);
    // Keeps the length, so 0.00 becomes four blanks and the later steps can recognise it as blank.
    if (blankZero && text.find_first_not_of("0. ") == std::string::npos)
        text.assign(text.size(), ' ');
    if (flags & fmtCommas) {
        const std::size_t point = text.find('.');
        // c starts just behind the integer part and moves left by three. For 1234567.89 it goes
        // from 8 to 5 and 2, giving 1,234,567.89. As the loop needs c above 4, c - 2 never drops
        // below 0. The test for a minus keeps -123 from becoming -,123.
        std::size_t c = point == std::string::npos ? text.size() + 1 : point + 1;  // 1-based
        while (c > 4) {
            c -= 3;
            if (text[c - 2] != '-' && text[c - 1] != ' ')
                text.insert(c - 1, ",");
        }
        Limit(text);
    }
    // A value that is not negative gets a blank in the sign's place, so its digits line up with
    // those of negative values.
    if (flags & fmtTrailingSign) {
        if (!text.empty() && text[0] == '-')
            text = text.substr(1) + "-";
        else
            text += " ";
        Limit(text);
    }
    // Looks for a minus at the end, so it depends on the trailing-sign step before it: -12 becomes
    // 12- and then 12 CR.
    if ((flags & fmtCredit) && !text.empty() && text.back() == '-') {
        text.replace(text.size() - 1, 1, " CR");
        Limit(text);
    }
    // Added before the padding so that it stands directly before the number; the fixed dollar
    // below is set after padding and fill, in the first column.
    if ((flags & fmtFloatingDollar) && !IsBlank(text)) {
        text = "$" + text;
        Limit(text);
    }
    if (static_cast<int>(text.size()) < width) {
        text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
        Limit(text);
    }
    // A number that does not fit is shown as asterisks over the full width, never as shortened
    // digits.
    if (static_cast<int>(text.size()) > width) {
        text.assign(static_cast<std::size_t>(width), '*');
        Limit(text);
    }
    if (flags & fmtAsteriskFill)
        FillLeading(text, '*');
    if (flags & fmtZeroFill)
        FillLeading(text, '0');
    // IsBlank is also true for an empty text, which guards the access to the first character at
    // width 0.
    if ((flags & fmtFixedDollar) && !IsBlank(text))
        text[0] = '$';
    return text;
}

std::string FormatDate(std::uint32_t flags, const void* value, int width)
{
    const TPackedDate date = Read<TPackedDate>(value);
    const int monthNumber = date == 0 ? 0 : PackedMonth(date);
    const std::string month = TwoDigits(monthNumber);
    const std::string day = TwoDigits(date == 0 ? 0 : PackedDay(date));
    const std::string year = FourDigits(date == 0 ? 0 : (date >> 9) & 0x7FFF);
    // A date with a month but no day prints as month and year, such as 03-2001, whatever layout
    // and width were asked for.
    if (day == "00" && month != "00") {
        flags = fmtDateMDY;
        width = 7;
    }
    switch (flags) {
    case fmtDateMDY:
        switch (width) {
        case 10: return month + "-" + day + "-" + year;
        case 8: return month + "-" + day + "-" + year.substr(2);
        case 5: return month + "-" + day;
        case 7: return month + "-" + year;
        default: return "";
        }
    case fmtDateYMD: return year + "-" + month + "-" + day;
    case fmtDateYDM: return year + "-" + day + "-" + month;
    case fmtDateMYD: return month + "-" + year + "-" + day;
    case fmtDateDMY: return day + "-" + month + "-" + year;
    case fmtDateDYM: return day + "-" + year + "-" + month;
    case fmtDateMonthName:
        return std::string(monthNumber >= 1 && monthNumber <= 12 ? MonthAbbreviations[monthNumber] : "   ") + " " +
               day + " " + year;
    default: return "";
    }
}

std::string FormatPhone(const void* value, int width, bool blankZero)
{
    const long double number = Real6ToValue(static_cast<const std::uint8_t*>(value));
    std::string text;
    if (width == 12) {
        // Padded to ten places so that the cuts always find enough characters: 5551234 becomes
        // three blanks, a hyphen and 555-1234, and the step below blanks that first hyphen.
        const std::string digits = FixedPointText(number, 10, 0);
        text = digits.substr(0, 3) + "-" + digits.substr(3, 3) + "-" + digits.substr(6, 4);
    } else if (width == 8) {
        const std::string digits = FixedPointText(number, 7, 0);
        text = digits.substr(0, 3) + "-" + digits.substr(3, 4);
    } else {
        return "";
    }
    if (text[2] == ' ' && text[3] == '-')
        text[3] = ' ';
    if (text.find(" - ") != std::string::npos) {
        if (blankZero)
            text.assign(static_cast<std::size_t>(width), ' ');
        else
            text = width == 12 ? "000-000-0000" : "000-0000";
    }
    return text;
}

// The first byte is the length. A text shorter than the width is set to the right, so AB at width
// 5 gets three blanks in front; a blank text gives an empty result without padding.
std::string FormatText(const void* value, int width)
{
    const auto* bytes = static_cast<const std::uint8_t*>(value);
    const std::string stored(reinterpret_cast<const char*>(bytes + 1), bytes[0]);
    const std::size_t last = stored.find_last_not_of(' ');
    if (last == std::string::npos)
        return "";
    const int i = static_cast<int>(last) + 1;
    if (i < width)
        return std::string(static_cast<std::size_t>(width - i), ' ') + stored.substr(0, static_cast<std::size_t>(i));
    return stored.substr(stored.size() - std::min(stored.size(), static_cast<std::size_t>(width)));
}

}  // namespace

void FormatReportFieldValue(std::uint32_t flags, const void* value, std::uint16_t widthDecimals, std::string& text)
{
    // Read first, because the phone case below reduces the flags to fmtPhone alone.
    const bool blankZero = (flags & fmtBlankZero) != 0;
    if (flags & fmtPhone)
        flags = fmtPhone;
    // No flag, or a value above fmtText, means a number; what remains up to 127 is a date layout.
    // Only FormatNumber unpacks decimals from widthDecimals, the other formatters take it whole as
    // the width.
    if (flags == 0 || flags > fmtText)
        text = FormatNumber(flags, value, widthDecimals, blankZero);
    else if (flags <= 127)
        text = FormatDate(flags, value, widthDecimals);
    else if (flags == fmtPhone)
        text = FormatPhone(value, widthDecimals, blankZero);
    else
        text = FormatText(value, widthDecimals);
    Limit(text);
}

std::string FormatReportFieldValue(std::uint32_t flags, const void* value, std::uint16_t widthDecimals)
{
    std::string text;
    FormatReportFieldValue(flags, value, widthDecimals, text);
    return text;
}

// The width is a minimum, filled with blanks on the left; 0 asks for no padding. A result longer
// than 127 characters is cut to fit the buffer.
std::string FixedPointText(long double value, int width, int decimals)
{
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%*.*Lf", width, decimals, value);
    return buffer;
}

std::string PictureNumberText(long double value, const std::string& picture)
{
    const std::size_t point = picture.find('.');
    const int decimals = point == std::string::npos ? 0 : static_cast<int>(picture.size() - point - 1);
    std::string text = FixedPointText(value, 0, decimals);
    // Zeros are dropped only behind a decimal point, otherwise 100 would become 1. With two
    // decimals in the picture, 0.5 goes from 0.50 to 0.5 and then .5, while 0 ends up empty.
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.')
            text.pop_back();
    }
    // No "0" placeholder: a zero integer part is not written.
    if (text.rfind("0", 0) == 0)
        text.erase(0, 1);
    else if (text.rfind("-0", 0) == 0)
        text.erase(1, 1);
    return text == "-" ? "" : text;
}

// Up to 15 significant digits without trailing zeros, so 0.1 stays 0.1. Large values switch to
// exponent form: 1e15 gives 1e+15.
std::string ShortestNumberText(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    return buffer;
}

int StrictStrToInt(const std::string& text)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtol sets errno only on failure, so an older value must be cleared before the test for
    // ERANGE.
    errno = 0;
    const long value = std::strtol(begin, &end, 10);
    while (end && *end == ' ')
        ++end;
    // Trailing blanks are accepted, so "12 " gives 12 while "12a" throws. The limits are tested as
    // well because long has 64 bits on some platforms.
    if (end == begin || *end != '\0' || errno == ERANGE || value < INT32_MIN || value > INT32_MAX ||
        text.find_first_not_of(' ') == std::string::npos)
        throw EConvertError("'" + text + "' is not a valid integer value");
    return static_cast<int>(value);
}

double StrictStrToFloat(const std::string& text)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(begin, &end);
    while (end && *end == ' ')
        ++end;
    // strtod also reads hexadecimal numbers, infinity and nan; each of those spellings contains an
    // x or an n, so this test refuses them.
    if (end == begin || *end != '\0' || errno == ERANGE || text.find_first_not_of(' ') == std::string::npos ||
        text.find_first_of("xXnN") != std::string::npos)
        throw EConvertError("'" + text + "' is not a valid floating point value");
    return value;
}
