// Currency: money as a 64-bit integer of ten-thousandths, the fixed-point
// type every amount of the system is kept in. Products and quotients are
// rounded to four decimals, halves to even; text conversion is exact.
#pragma once

#include <cstdint>
#include <compare>
#include <string>
#include <string_view>

class Currency {
public:
    static constexpr std::int64_t Scale = 10000;

    constexpr Currency() = default;
    static constexpr Currency FromRaw(std::int64_t raw) { Currency c; c.raw_ = raw; return c; }
    static constexpr Currency FromInt(std::int64_t units) { return FromRaw(units * Scale); }
    // Nearest currency value, halves to even (as the FPU stores a double in a currency).
    static Currency FromDouble(double value);
    // Exact reading of "-1234.5678", "12", ".5", "1,234.50"; throws EConvertError
    // on anything else and on more than four decimals that are not zero.
    static Currency FromString(std::string_view text);
    // Like FromString, but gives `fallback` instead of throwing.
    static Currency FromStringDef(std::string_view text, Currency fallback);

    constexpr std::int64_t Raw() const { return raw_; }
    double ToDouble() const { return static_cast<double>(raw_) / Scale; }
    // Shortest exact text: "1234.5678", "12", "-0.5".
    std::string ToString() const;
    // Fixed number of decimals (0..4), rounded halves to even: ToFixed(2) of 1.005 is "1.00".
    std::string ToFixed(int decimals) const;

    // Rounded to `decimals` places (0..4), halves to even.
    Currency RoundTo(int decimals) const;
    // Rounded to whole cents, halves to even.
    Currency RoundToCents() const { return RoundTo(2); }

    constexpr Currency operator-() const { return FromRaw(-raw_); }
    constexpr Currency operator+(Currency o) const { return FromRaw(raw_ + o.raw_); }
    constexpr Currency operator-(Currency o) const { return FromRaw(raw_ - o.raw_); }
    Currency operator*(Currency o) const;
    Currency operator/(Currency o) const;  // throws EVxException on division by zero
    Currency operator*(std::int64_t n) const { return FromRaw(raw_ * n); }
    Currency& operator+=(Currency o) { raw_ += o.raw_; return *this; }
    Currency& operator-=(Currency o) { raw_ -= o.raw_; return *this; }

    constexpr auto operator<=>(const Currency&) const = default;

private:
    std::int64_t raw_ = 0;
};

// Integer quotient of a / b rounded halves to even (b != 0).
std::int64_t RoundedDivideHalfEven(__int128 a, __int128 b);
