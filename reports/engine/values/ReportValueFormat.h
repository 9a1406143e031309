// ReportValueFormat: FormatReportFieldValue, the one routine that prints
// every report value at a fixed width, and the older product's number texts
// that the loaders and answers share.
#pragma once

#include <cstdint>
#include <string>

// Value format flags (a set; the value kinds exclude each other).
enum TReportValueFormat : std::uint32_t {
    fmtPhone = 0x80,
    fmtText = 0x100,
    fmtTrailingSign = 0x200,
    fmtCredit = 0x400,
    fmtReal6 = 0x800,
    fmtAsteriskFill = 0x1000,
    fmtCommas = 0x2000,
    fmtFixedDollar = 0x4000,
    fmtFloatingDollar = 0x8000,
    fmtWord = 0x10000,
    fmtByte = 0x20000,
    fmtDouble = 0x40000,
    fmtLongInt = 0x80000,
    fmtBlankZero = 0x200000,
    fmtZeroFill = 0x400000,
};

// Width in bits 0-4 and decimals in bits 5-7 of one 16-bit argument.
constexpr std::uint16_t WidthDecimals(int width, int decimals)
{
    return static_cast<std::uint16_t>((width & 0x1F) | ((decimals & 0x07) << 5));
}

// The printed form of the raw value at `value` (a signed 16-bit integer
// when no value kind is given; a text is a length byte and its characters),
// normally exactly Width characters and never more than 25. Never raises.
void FormatReportFieldValue(std::uint32_t flags, const void* value, std::uint16_t widthDecimals, std::string& text);
std::string FormatReportFieldValue(std::uint32_t flags, const void* value, std::uint16_t widthDecimals);

// ---- the older product's number texts ----

// printf-style fixed point: "%<width>.<decimals>f" (point as separator).
std::string FixedPointText(long double value, int width, int decimals);
// A picture of "#" digits and one point, such as "######.####": no digit is
// forced, so 0 gives "" and 0.5 gives ".5".
std::string PictureNumberText(long double value, const std::string& picture);
// The shortest decimal form, up to 15 significant digits.
std::string ShortestNumberText(double value);

// Whole numbers and decimal numbers read the strict way: blanks around are
// allowed, anything else raises EConvertError naming the text.
int StrictStrToInt(const std::string& text);
double StrictStrToFloat(const std::string& text);
