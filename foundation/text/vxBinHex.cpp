// Hexadecimal text conversions.
#include "foundation/text/vxBinHex.h"

#include "base/VxException.h"

namespace {

// Turns bytes into hexadecimal text and back; the string and vector variants share ToHex for
// writing and ByteAt, built on DigitValue, for reading.
constexpr char kDigits[] = "0123456789ABCDEF";

// A '0' has no branch of its own: it reaches the final return together with characters that are no
// digits, so a caller cannot tell the two apart.
uint8_t DigitValue(char c)
{
    if (c >= '1' && c <= '9') return static_cast<uint8_t>(c - '0');
    if (c >= 'A' && c <= 'F') return static_cast<uint8_t>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return static_cast<uint8_t>(c - 'a' + 10);
    return 0;
}

uint8_t ByteAt(const std::string& hex, size_t i)
{
    return static_cast<uint8_t>(DigitValue(hex[i]) * 16 + DigitValue(hex[i + 1]));
}

template <class Bytes>
std::string ToHex(const Bytes& bytes)
{
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const auto byte : bytes) {
        // The cast keeps the shifted index between 0 and 15 where char is signed: 0xE9 gives 14
        // and 9, so "E9".
        const auto b = static_cast<uint8_t>(byte);
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    return hex;
}

}  // namespace

std::string TvxBinHex::Bin2Hex(const std::string& bytes) { return ToHex(bytes); }

std::string TvxBinHex::Bytes2Hex(const std::vector<uint8_t>& bytes) { return ToHex(bytes); }

std::string TvxBinHex::Hex2Bin(const std::string& hex)
{
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    // Comparing i + 1 with the size avoids size() - 1, which would wrap for an empty string.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(ByteAt(hex, i));
    return bytes;
}

std::vector<uint8_t> TvxBinHex::Hex2Bytes(const std::string& hex)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(hex.size() / 2);
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(ByteAt(hex, i));
    return bytes;
}

char TvxBinHex::Hex2Char(const std::string& twoDigits)
{
    if (twoDigits.size() != 2)
        throw EVxException("The TvxBinHex.Hex2Char argument must be a two character string");
    return static_cast<char>(ByteAt(twoDigits, 0));
}
