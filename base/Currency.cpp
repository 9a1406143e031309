#include "base/Currency.h"

#include "base/VxException.h"

#include <cmath>
#include <cstdlib>

void ThrowCurrencyOverflow() { throw EOverflow(); }

namespace {

__int128 DivideHalfEven(__int128 a, __int128 b)
{
    if (b < 0) { a = -a; b = -b; }
    __int128 q = a / b;
    __int128 r = a % b;
    if (r < 0) { r = -r; }
    const __int128 twice = 2 * r;
    const bool negative = a < 0;
    if (twice > b || (twice == b && (q % 2 != 0))) {
        q += negative ? -1 : 1;
    }
    return q;
}

std::int64_t FitInt64(__int128 value)
{
    if (value > INT64_MAX || value < INT64_MIN) ThrowCurrencyOverflow();
    return static_cast<std::int64_t>(value);
}

// Ten-thousandths rounded to `decimals` places (0..4), halves to even, kept
// wide so that rounding at the edge of the range does not overflow here.
__int128 RoundedRaw(std::int64_t raw, int decimals)
{
    __int128 step = 1;
    for (int i = decimals; i < 4; ++i) step *= 10;
    return DivideHalfEven(raw, step) * step;
}

}  // namespace

std::int64_t RoundedDivideHalfEven(__int128 a, __int128 b) { return FitInt64(DivideHalfEven(a, b)); }

Currency Currency::FromDouble(double value)
{
    const double scaled = std::nearbyint(value * Scale);
    // 2^63 is exact as a double; NaN fails both comparisons.
    if (!(scaled >= -9223372036854775808.0 && scaled < 9223372036854775808.0)) ThrowCurrencyOverflow();
    return FromRaw(static_cast<std::int64_t>(scaled));
}

Currency Currency::FromString(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    std::size_t end = text.size();
    while (end > i && text[end - 1] == ' ') --end;
    text = text.substr(i, end - i);

    bool negative = false;
    std::size_t p = 0;
    if (p < text.size() && (text[p] == '-' || text[p] == '+')) {
        negative = text[p] == '-';
        ++p;
    }
    __int128 units = 0;
    std::int64_t fraction = 0;
    int fractionDigits = 0;
    bool anyDigit = false;
    bool inFraction = false;
    for (; p < text.size(); ++p) {
        const char c = text[p];
        if (c >= '0' && c <= '9') {
            anyDigit = true;
            if (inFraction) {
                if (fractionDigits < 4) {
                    fraction = fraction * 10 + (c - '0');
                    ++fractionDigits;
                } else if (c != '0') {
                    throw EConvertError("'" + std::string(text) + "' is not a valid currency value");
                }
            } else {
                units = units * 10 + (c - '0');
                if (units > INT64_MAX / Scale) {
                    throw EConvertError("'" + std::string(text) + "' is out of the currency range");
                }
            }
        } else if (c == '.' && !inFraction) {
            inFraction = true;
        } else if (c == ',' && !inFraction) {
            continue;
        } else {
            throw EConvertError("'" + std::string(text) + "' is not a valid currency value");
        }
    }
    if (!anyDigit) {
        throw EConvertError("'" + std::string(text) + "' is not a valid currency value");
    }
    while (fractionDigits < 4) { fraction *= 10; ++fractionDigits; }
    const __int128 raw = units * Scale + fraction;
    // The range is one ten-thousandth wider below zero than above it.
    if (raw > (negative ? -static_cast<__int128>(INT64_MIN) : INT64_MAX)) {
        throw EConvertError("'" + std::string(text) + "' is out of the currency range");
    }
    return FromRaw(static_cast<std::int64_t>(negative ? -raw : raw));
}

Currency Currency::FromStringDef(std::string_view text, Currency fallback)
{
    try {
        return FromString(text);
    } catch (const EConvertError&) {
        return fallback;
    }
}

std::string Currency::ToString() const
{
    std::string text = ToFixed(4);
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    if (text == "-0") text = "0";
    return text;
}

std::string Currency::ToFixed(int decimals) const
{
    if (decimals < 0) decimals = 0;
    if (decimals > 4) decimals = 4;
    const __int128 raw = RoundedRaw(raw_, decimals);
    const bool negative = raw < 0;
    const unsigned __int128 magnitude = static_cast<unsigned __int128>(negative ? -raw : raw);
    std::string text = std::to_string(static_cast<unsigned long long>(magnitude / Scale));
    if (decimals > 0) {
        std::string fraction = std::to_string(static_cast<unsigned long long>(magnitude % Scale));
        fraction.insert(0, 4 - fraction.size(), '0');
        text += "." + fraction.substr(0, decimals);
    }
    return negative ? "-" + text : text;
}

Currency Currency::RoundTo(int decimals) const
{
    if (decimals >= 4) return *this;
    if (decimals < 0) decimals = 0;
    return FromRaw(FitInt64(RoundedRaw(raw_, decimals)));
}

Currency Currency::operator*(Currency o) const
{
    return FromRaw(RoundedDivideHalfEven(static_cast<__int128>(raw_) * o.raw_, Scale));
}

Currency Currency::operator/(Currency o) const
{
    if (o.raw_ == 0) throw EVxException("Division by zero");
    return FromRaw(RoundedDivideHalfEven(static_cast<__int128>(raw_) * Scale, o.raw_));
}
