// TvxBinHex: bytes to upper-case hexadecimal text and back.
//
// Digits are read leniently: "1" to "9", "A" to "F" and "a" to "f" count as
// their values and every other character counts as 0.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TvxBinHex {
public:
    // Two upper-case digits per byte, high half first.
    static std::string Bin2Hex(const std::string& bytes);
    static std::string Bytes2Hex(const std::vector<uint8_t>& bytes);
    // Half as many bytes as digits; an odd last digit is ignored.
    static std::string Hex2Bin(const std::string& hex);
    static std::vector<uint8_t> Hex2Bytes(const std::string& hex);
    // The byte of exactly two digits as one character; raises EVxException
    // for any other length.
    static char Hex2Char(const std::string& twoDigits);
};
