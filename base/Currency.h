// Currency: money as a 64-bit integer of ten-thousandths, the fixed-point
// type every amount of the system is kept in. Products and quotients are
// rounded to four decimals, halves to even; text conversion is exact. A
// result beyond the 64-bit range raises EOverflow, never wraps.
#pragma once

#include <cstdint>
#include <compare>
#include <string>
#include <string_view>

// Raises EOverflow: a currency result does not fit the 64-bit range.
[[noreturn]] void ThrowCurrencyOverflow();

class Currency {
public:
    static constexpr std::int64_t Scale = 10000;

    constexpr Currency() = default;
    static constexpr Currency FromRaw(std::int64_t raw) { Currency c; c.raw_ = raw; return c; }
    static constexpr Currency FromInt(std::int64_t units) { return FromRaw(CheckedMul(units, Scale)); }
    // Nearest currency value, halves to even (as the FPU stores a double in a
    // currency); EOverflow beyond the range and for NaN.
    static Currency FromDouble(double value);
    // Exact reading of "-1234.5678", "12", ".5", "1,234.50"; throws EConvertError
    // on anything else, on more than four decimals that are not zero and on a
    // value beyond the range.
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

    constexpr Currency operator-() const { return FromRaw(CheckedSub(0, raw_)); }
    constexpr Currency operator+(Currency o) const { return FromRaw(CheckedAdd(raw_, o.raw_)); }
    constexpr Currency operator-(Currency o) const { return FromRaw(CheckedSub(raw_, o.raw_)); }
    Currency operator*(Currency o) const;
    Currency operator/(Currency o) const;  // throws EVxException on division by zero
    constexpr Currency operator*(std::int64_t n) const { return FromRaw(CheckedMul(raw_, n)); }
    constexpr Currency& operator+=(Currency o) { return *this = *this + o; }
    constexpr Currency& operator-=(Currency o) { return *this = *this - o; }

    constexpr auto operator<=>(const Currency&) const = default;

private:
    // 64-bit integer arithmetic that raises EOverflow instead of wrapping.
    static constexpr std::int64_t CheckedAdd(std::int64_t a, std::int64_t b)
    {
        std::int64_t r = 0;
        if (__builtin_add_overflow(a, b, &r)) ThrowCurrencyOverflow();
        return r;
    }
    static constexpr std::int64_t CheckedSub(std::int64_t a, std::int64_t b)
    {
        std::int64_t r = 0;
        if (__builtin_sub_overflow(a, b, &r)) ThrowCurrencyOverflow();
        return r;
    }
    static constexpr std::int64_t CheckedMul(std::int64_t a, std::int64_t b)
    {
        std::int64_t r = 0;
        if (__builtin_mul_overflow(a, b, &r)) ThrowCurrencyOverflow();
        return r;
    }

    std::int64_t raw_ = 0;
};

// Integer quotient of a / b rounded halves to even (b != 0); EOverflow when
// it does not fit 64 bits.
std::int64_t RoundedDivideHalfEven(__int128 a, __int128 b);
