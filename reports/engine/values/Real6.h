// Real6: the six-byte real of the older product, kept in report values,
// phone numbers and the Numeric and Phone answers. Byte 0 is the exponent
// biased by 129 (0 means the value 0); bytes 1 to 5 hold a 39-bit fraction,
// least significant byte first, with the sign in the top bit of byte 5.
#pragma once

#include <array>
#include <cstdint>

using TReal6Bytes = std::array<std::uint8_t, 6>;

// The value of six stored bytes (exponent 0 reads as 0 whatever follows).
long double Real6ToValue(const std::uint8_t* bytes);
inline long double Real6ToValue(const TReal6Bytes& bytes) { return Real6ToValue(bytes.data()); }

// The six bytes of a value: the fraction rounded half up to 39 bits; a
// value too small for the exponent byte is 0, one too large the largest
// Real6 of its sign.
TReal6Bytes ValueToReal6(long double value);
void StoreReal6(std::uint8_t* target, long double value);
