// Intelligent Mail barcode encoder, following the USPS-B-3200 encoding steps:
// routing and tracking code into a 102-bit number, its CRC-11 frame check
// sequence, ten codewords, the 5-of-13 and 2-of-13 characters, and the bar
// map that gives each of the 65 bars one descender and one ascender bit.
#include "printengine/core/IntelligentMailBarcode.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace {

constexpr int ByteCount = 13;     // the 102-bit value, big-endian
constexpr int CharacterCount = 10;
constexpr int TableSize5of13 = 1287;
constexpr int TableSize2of13 = 78;

using BinaryValue = std::array<std::uint8_t, ByteCount>;

// value = value * factor + addend; false when the result leaves 13 bytes.
bool multiplyAdd(BinaryValue& value, unsigned factor, unsigned addend)
{
    unsigned carry = addend;
    for (int i = ByteCount - 1; i >= 0; --i) {
        unsigned product = value[i] * factor + carry;
        value[i] = static_cast<std::uint8_t>(product & 0xFF);
        carry = product >> 8;
    }
    return carry == 0;
}

// value = value / divisor; returns the remainder.
unsigned divide(BinaryValue& value, unsigned divisor)
{
    unsigned remainder = 0;
    for (int i = 0; i < ByteCount; ++i) {
        unsigned dividend = (remainder << 8) | value[i];
        value[i] = static_cast<std::uint8_t>(dividend / divisor);
        remainder = dividend % divisor;
    }
    return remainder;
}

bool isZero(const BinaryValue& value)
{
    for (std::uint8_t b : value)
        if (b != 0)
            return false;
    return true;
}

bool addDecimal(BinaryValue& value, const char* digits, size_t count)
{
    // value += the decimal number of `count` digits
    BinaryValue number{};
    for (size_t i = 0; i < count; ++i) {
        if (digits[i] < '0' || digits[i] > '9')
            return false;
        if (!multiplyAdd(number, 10, static_cast<unsigned>(digits[i] - '0')))
            return false;
    }
    unsigned carry = 0;
    for (int i = ByteCount - 1; i >= 0; --i) {
        unsigned sum = value[i] + number[i] + carry;
        value[i] = static_cast<std::uint8_t>(sum & 0xFF);
        carry = sum >> 8;
    }
    return carry == 0;
}

// Routing code and tracking code into the binary value (encoding step 1).
// 12 for a routing length the standard does not know, 3 on any other failure.
int convertToBinary(const char* tracking, const char* routing, BinaryValue& value)
{
    value.fill(0);
    size_t routingLength = std::strlen(routing);
    if (routingLength != 0 && routingLength != 5 && routingLength != 9 && routingLength != 11)
        return ImbRoutingLength;
    if (routingLength > 0) {
        if (!addDecimal(value, routing, routingLength))
            return ImbBinaryConversionFailed;
        // Offsets that keep the four routing lengths apart.
        unsigned offset = routingLength == 5 ? 1u : routingLength == 9 ? 100001u : 1000100001u;
        BinaryValue shifted{};
        for (int i = 0; i < 4; ++i)
            shifted[ByteCount - 1 - i] = static_cast<std::uint8_t>((offset >> (8 * i)) & 0xFF);
        unsigned carry = 0;
        for (int i = ByteCount - 1; i >= 0; --i) {
            unsigned sum = value[i] + shifted[i] + carry;
            value[i] = static_cast<std::uint8_t>(sum & 0xFF);
            carry = sum >> 8;
        }
    }
    if (std::strlen(tracking) != 20)
        return ImbBinaryConversionFailed;
    for (int i = 0; i < 20; ++i) {
        if (tracking[i] < '0' || tracking[i] > '9')
            return ImbBinaryConversionFailed;
        // The second barcode-identifier digit is limited to 0-4.
        unsigned base = i == 1 ? 5u : 10u;
        if (!multiplyAdd(value, base, static_cast<unsigned>(tracking[i] - '0')))
            return ImbBinaryConversionFailed;
    }
    return ImbOk;
}

// CRC-11 over the 102 bits: generator 0xF35, initial 0x7FF, the two top bits
// of the first byte left out (encoding step 2).
unsigned frameCheckSequence(const BinaryValue& value)
{
    constexpr unsigned Generator = 0x0F35;
    unsigned fcs = 0x07FF;
    auto feed = [&fcs](unsigned data, int firstBit) {
        for (int bit = firstBit; bit < 8; ++bit) {
            fcs = ((fcs ^ data) & 0x400) ? (fcs << 1) ^ Generator : fcs << 1;
            fcs &= 0x7FF;
            data <<= 1;
        }
    };
    feed(static_cast<unsigned>(value[0]) << 5, 2);
    for (int i = 1; i < ByteCount; ++i)
        feed(static_cast<unsigned>(value[i]) << 3, 0);
    return fcs;
}

std::uint16_t reverse13(unsigned bits)
{
    unsigned reversed = 0;
    for (int i = 0; i < 13; ++i)
        if (bits & (1u << i))
            reversed |= 1u << (12 - i);
    return static_cast<std::uint16_t>(reversed);
}

// The N-of-13 character table: every 13-bit value with N bits set, each
// value and its mirror image side by side from the front, symmetric values
// from the back. False when the counts do not meet.
template <size_t Size>
bool buildNof13Table(std::array<std::uint16_t, Size>& table, int n)
{
    int lower = 0;
    int upper = static_cast<int>(Size) - 1;
    for (unsigned count = 0; count < 8192; ++count) {
        if (__builtin_popcount(count) != n)
            continue;
        unsigned reversed = reverse13(count);
        if (reversed < count)
            continue;
        if (reversed == count) {
            if (upper < 0)
                return false;
            table[upper--] = static_cast<std::uint16_t>(count);
        } else {
            if (lower + 1 >= static_cast<int>(Size))
                return false;
            table[lower++] = static_cast<std::uint16_t>(count);
            table[lower++] = static_cast<std::uint16_t>(reversed);
        }
    }
    return lower == upper + 1;
}

struct CharacterTables {
    std::array<std::uint16_t, TableSize5of13> fiveOf13{};
    std::array<std::uint16_t, TableSize2of13> twoOf13{};
    bool built = false;
};

// Built on first use, kept for the process.
const CharacterTables& characterTables()
{
    static const CharacterTables tables = [] {
        CharacterTables t;
        t.built = buildNof13Table(t.fiveOf13, 5) && buildNof13Table(t.twoOf13, 2);
        return t;
    }();
    return tables;
}

// For each bar: descender character (0 = A .. 9 = J) and bit, then ascender
// character and bit, in bar order.
struct BarBits {
    std::uint8_t descenderChar, descenderBit, ascenderChar, ascenderBit;
};
constexpr int A = 0, B = 1, C = 2, D = 3, E = 4, F = 5, G = 6, H = 7, I = 8, J = 9;
constexpr BarBits barMap[IntelligentMailBarCount] = {
    {H, 2, E, 3},  {B, 10, A, 0}, {J, 12, C, 8}, {F, 5, G, 11}, {I, 9, D, 1},
    {A, 1, F, 12}, {C, 5, B, 8},  {E, 4, J, 11}, {G, 3, I, 10}, {D, 9, H, 6},
    {F, 11, B, 4}, {I, 5, C, 12}, {J, 10, A, 2}, {H, 1, G, 7},  {D, 6, E, 9},
    {A, 3, I, 6},  {G, 4, C, 7},  {B, 1, J, 9},  {H, 10, F, 2}, {E, 0, D, 8},
    {G, 2, A, 4},  {I, 11, B, 0}, {J, 8, D, 12}, {C, 6, H, 7},  {F, 1, E, 10},
    {B, 12, G, 9}, {H, 3, I, 0},  {F, 8, J, 7},  {E, 6, C, 10}, {D, 4, A, 5},
    {I, 4, F, 7},  {H, 11, B, 9}, {G, 0, J, 6},  {A, 6, E, 8},  {C, 1, D, 2},
    {F, 9, I, 12}, {E, 11, G, 1}, {J, 5, H, 4},  {D, 3, B, 2},  {A, 7, C, 0},
    {B, 3, E, 1},  {G, 10, D, 5}, {I, 7, J, 4},  {C, 11, F, 6}, {A, 8, H, 12},
    {E, 2, I, 1},  {F, 10, D, 0}, {J, 3, A, 9},  {G, 5, C, 4},  {H, 8, B, 7},
    {F, 0, E, 5},  {C, 3, A, 10}, {G, 12, J, 2}, {D, 11, B, 6}, {I, 8, H, 9},
    {F, 4, A, 11}, {B, 5, C, 2},  {J, 1, E, 12}, {I, 3, G, 6},  {H, 0, D, 7},
    {E, 7, H, 5},  {A, 12, B, 11}, {C, 9, J, 0}, {G, 8, F, 3},  {D, 10, I, 2},
};

// The published examples: tracking code 01234567094987654321 with these
// routing codes and their bar strings.
struct SelfTestCase {
    const char* routing;
    const char* bars;
};
constexpr const char* SelfTestTracking = "01234567094987654321";
constexpr SelfTestCase selfTestCases[] = {
    {"", "ATTFATTDTTADTAATTDTDTATTDAFDDFADFDFTFFFFFTATFAAAATDFFTDAADFTFDTDT"},
    {"01234", "DTTAFADDTTFTDTFTFDTDDADADAFADFATDDFTAAAFDTTADFAAATDFDTDFADDDTDFFT"},
    {"012345678", "ADFTTAFDTTTTFATTADTAAATFTFTATDAAAFDDADATATDTDTTDFDTDATADADTDFFTFA"},
    {"01234567891", "AADTFFDFTDADTAADAATFDTDDAAADDTDTTDAFADADDDTFFFDDTTTADFAAADFTDAADA"},
};

bool selfTestPassed = false;

bool runSelfTest()
{
    for (const SelfTestCase& example : selfTestCases) {
        char bars[IntelligentMailBarCount + 1];
        if (buildIntelligentMailBars(SelfTestTracking, example.routing, bars) != ImbOk)
            return false;
        if (std::strncmp(bars, example.bars, IntelligentMailBarCount) != 0)
            return false;
    }
    return true;
}

bool allDigits(const char* text)
{
    for (; *text; ++text)
        if (*text < '0' || *text > '9')
            return false;
    return true;
}

// Copies at most `limit` characters, so that an overlong text still shows
// as too long without being read to its end.
std::string boundedCopy(const char* text, size_t limit)
{
    return std::string(text, strnlen(text, limit));
}

} // namespace

int buildIntelligentMailBars(const char* tracking, const char* routing, char* bars)
{
    BinaryValue value;
    if (int result = convertToBinary(tracking, routing, value); result != ImbOk)
        return result;
    unsigned fcs = frameCheckSequence(value);

    const CharacterTables& tables = characterTables();
    if (!tables.built)
        return ImbCharacterTableFailed;

    unsigned codewords[CharacterCount];
    codewords[9] = divide(value, 636);
    for (int i = 8; i >= 1; --i)
        codewords[i] = divide(value, 1365);
    codewords[0] = divide(value, 659);
    if (!isZero(value) || codewords[0] >= 659 || codewords[9] >= 636)
        return ImbCodewordConversionFailed;
    codewords[9] *= 2;
    if (fcs & 0x400)
        codewords[0] += 659;

    unsigned characters[CharacterCount];
    for (int i = 0; i < CharacterCount; ++i) {
        unsigned cw = codewords[i];
        if (cw < TableSize5of13)
            characters[i] = tables.fiveOf13[cw];
        else if (cw < TableSize5of13 + TableSize2of13)
            characters[i] = tables.twoOf13[cw - TableSize5of13];
        else
            return ImbCodewordOutOfRange;
        if (fcs & (1u << i))
            characters[i] = ~characters[i] & 0x1FFF;
    }

    for (int n = 0; n < IntelligentMailBarCount; ++n) {
        const BarBits& map = barMap[n];
        bool descender = characters[map.descenderChar] & (1u << map.descenderBit);
        bool ascender = characters[map.ascenderChar] & (1u << map.ascenderBit);
        bars[n] = descender && ascender ? 'F' : ascender ? 'A' : descender ? 'D' : 'T';
    }
    bars[IntelligentMailBarCount] = '\0';
    return ImbOk;
}

int encodeIntelligentMailBars(const char* tracking, const char* routing, char* bars)
{
    if (!selfTestPassed) {
        if (!runSelfTest())
            return ImbSelfTestFailed;
        selfTestPassed = true;
    }
    if (!tracking)
        return ImbNullTracking;
    if (!routing)
        return ImbNullRouting;
    if (!bars)
        return ImbNullOutput;

    std::string trackingCode = boundedCopy(tracking, 21);
    std::string routingCode = boundedCopy(routing, 12);
    if (trackingCode.size() != 20)
        return ImbTrackingLength;
    if (!allDigits(trackingCode.c_str()))
        return ImbTrackingNotDigit;
    if (trackingCode[1] > '4')
        return ImbBarcodeIdentifier;
    size_t routingLength = routingCode.size();
    if (routingLength != 0 && routingLength != 5 && routingLength != 9 && routingLength != 11)
        return ImbRoutingLength;
    if (!allDigits(routingCode.c_str()))
        return ImbRoutingNotDigit;
    return buildIntelligentMailBars(trackingCode.c_str(), routingCode.c_str(), bars);
}

std::string encodeIntelligentMail(const std::string& text)
{
    if (text.size() < 20)
        return {};
    std::string tracking = text.substr(0, 20);
    std::string routing = text.substr(20, 11);
    char bars[IntelligentMailBarCount + 1];
    if (encodeIntelligentMailBars(tracking.c_str(), routing.c_str(), bars) != ImbOk)
        return {};
    return std::string(bars, IntelligentMailBarCount);
}
