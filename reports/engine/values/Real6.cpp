// The six-byte real (see Real6.h).
#include "reports/engine/values/Real6.h"

#include <cmath>
#include <cstring>

namespace {

// Converts between the six stored bytes and long double, both ways. Reading joins the fraction
// bits and scales 1 + fraction / 2^39 by the exponent; writing splits the value, rounds it,
// settles the exponent range and only then packs the bytes. StoreReal6 takes the writing path and
// copies the result to a plain six-byte place.
constexpr int kExponentBias = 129;
constexpr std::uint64_t kFractionOne = std::uint64_t {1} << 39;

}  // namespace

long double Real6ToValue(const std::uint8_t* bytes)
{
    if (bytes[0] == 0)
        return 0.0L;
    std::uint64_t fraction = bytes[5] & 0x7F;
    for (int i = 4; i >= 1; --i)
        fraction = (fraction << 8) | bytes[i];
    const long double mantissa = 1.0L + static_cast<long double>(fraction) / static_cast<long double>(kFractionOne);
    const long double value = std::ldexp(mantissa, bytes[0] - kExponentBias);
    return (bytes[5] & 0x80) ? -value : value;
}

TReal6Bytes ValueToReal6(long double value)
{
    TReal6Bytes out {};
    if (value == 0.0L || std::isnan(value))
        return out;
    const bool negative = value < 0;
    int exponent = 0;
    // |value| = f * 2^exponent with f in [0.5, 1): 1.x form has exponent - 1.
    const long double f = std::frexp(std::fabs(value), &exponent);
    // 2.5 is 0.625 * 2^2, so biased becomes 130 and the fraction 0.25 * 2^39, which leaves 0x20 in
    // byte 5.
    int biased = exponent - 1 + kExponentBias;
    const long double scaled = (2.0L * f - 1.0L) * static_cast<long double>(kFractionOne);
    std::uint64_t fraction = static_cast<std::uint64_t>(std::floor(scaled + 0.5L));
    if (fraction >= kFractionOne) {  // rounding carried into the next power of two
        fraction = 0;
        ++biased;
    }
    // Tested after the rounding carry, which can still lift a value from 0 to 1. The bytes are
    // still all zero here, so no sign is kept.
    if (biased <= 0)
        return out;
    if (biased > 255) {
        biased = 255;
        fraction = kFractionOne - 1;
    }
    out[0] = static_cast<std::uint8_t>(biased);
    for (int i = 1; i <= 5; ++i) {
        out[i] = static_cast<std::uint8_t>(fraction & 0xFF);
        fraction >>= 8;
    }
    if (negative)
        out[5] |= 0x80;
    return out;
}

void StoreReal6(std::uint8_t* target, long double value)
{
    const TReal6Bytes bytes = ValueToReal6(value);
    std::memcpy(target, bytes.data(), bytes.size());
}
