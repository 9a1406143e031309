// VxMoneyRounding: the rules on the raw ten-thousandths of a currency value.
#include "subscribers/rates/VxMoneyRounding.h"

#include "base/VxException.h"

#include <cfenv>
#include <cmath>
#include <limits>

namespace {

// Rounds currency values in integer steps of their raw units, so that halves are decided exactly;
// only the two functions that take a double work in floating point.
constexpr std::int64_t kCent = Currency::Scale / 100;

// raw rounded to a multiple of `step`, halves away from zero.
std::int64_t RoundAwayFromZero(std::int64_t raw, std::int64_t step)
{
    const std::int64_t magnitude = raw < 0 ? -raw : raw;
    std::int64_t rounded = magnitude / step;
    if ((magnitude % step) * 2 >= step) ++rounded;
    // The result is the number of steps, not the rounded raw value: -12350 in steps of 100 gives
    // -124, which RoundCentsByPattern multiplies back to -1.24.
    return raw < 0 ? -rounded : rounded;
}

}  // namespace

Currency RoundToFourDecimals(double value) { return Currency::FromDouble(value); }

Currency RoundCentsByPattern(Currency value)
{
    return Currency::FromRaw(RoundAwayFromZero(value.Raw(), kCent) * kCent);
}

std::int64_t RoundWholeDaysByPattern(Currency value) { return RoundAwayFromZero(value.Raw(), Currency::Scale); }

Currency RoundDistrictTaxCents(Currency value) { return value.RoundToCents(); }

std::int64_t RoundCountHalfEven(double value)
{
    // The bound keeps the result within 32 bits, and NaN and infinity are refused here too.
    if (!std::isfinite(value) || std::fabs(value) > static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        throw EVxException("The count " + std::to_string(value) + " is out of range.");
    // nearbyint follows the current rounding mode, so it is set for this one call and then
    // restored.
    const int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(value);
    std::fesetround(mode);
    return static_cast<std::int64_t>(rounded);
}

Currency RoundRefundCents(Currency value)
{
    const std::int64_t raw = value.Raw();
    std::int64_t cents = raw / kCent;
    std::int64_t rest = raw % kCent;
    // Division truncates toward zero, so -1.235 first gives -123 and -50; this makes it -124 and
    // 50, and the half then rounds up to -1.23.
    if (rest < 0) {  // floor division
        --cents;
        rest += kCent;
    }
    if (rest * 2 >= kCent) ++cents;
    return Currency::FromRaw(cents * kCent);
}
