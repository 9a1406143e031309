// The older product's field encodings (see QP2Encodings.h).
#include "import/files/QP2Encodings.h"

#include "foundation/text/VxDateTime.h"
#include "reports/engine/values/Real6.h"

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>

namespace {

constexpr double kLargestAmount = 99999.99;

template <class T>
T ReadRaw(const TQP2Record& record, std::size_t offset)
{
    T value {};
    if (offset + sizeof(T) <= record.size()) std::memcpy(&value, record.data() + offset, sizeof(T));
    return value;
}

template <class T>
void PutRaw(TQP2Record& record, std::size_t offset, T value)
{
    if (offset + sizeof(T) <= record.size()) std::memcpy(record.data() + offset, &value, sizeof(T));
}

std::string TwoChars(const std::string& text, std::size_t at) { return text.size() >= at + 2 ? text.substr(at, 2) : ""; }

}  // namespace

std::uint8_t ReadByte(const TQP2Record& record, std::size_t offset) { return ReadRaw<std::uint8_t>(record, offset); }
std::uint16_t ReadUInt16(const TQP2Record& record, std::size_t offset) { return ReadRaw<std::uint16_t>(record, offset); }
std::int16_t ReadInt16(const TQP2Record& record, std::size_t offset) { return ReadRaw<std::int16_t>(record, offset); }
std::int32_t ReadInt32(const TQP2Record& record, std::size_t offset) { return ReadRaw<std::int32_t>(record, offset); }
double ReadDouble(const TQP2Record& record, std::size_t offset) { return ReadRaw<double>(record, offset); }

double ReadReal48(const TQP2Record& record, std::size_t offset)
{
    if (offset + 6 > record.size()) return 0;
    return static_cast<double>(Real6ToValue(reinterpret_cast<const std::uint8_t*>(record.data() + offset)));
}

std::size_t ShortStringLength(const TQP2Record& record, std::size_t offset) { return ReadByte(record, offset); }

std::string ReadShortString(const TQP2Record& record, std::size_t offset, std::size_t maxLength)
{
    std::size_t length = std::min(ShortStringLength(record, offset), maxLength);
    if (offset + 1 >= record.size()) return "";
    length = std::min(length, record.size() - offset - 1);
    return record.substr(offset + 1, length);
}

void PutByte(TQP2Record& record, std::size_t offset, std::uint8_t value) { PutRaw(record, offset, value); }
void PutUInt16(TQP2Record& record, std::size_t offset, std::uint16_t value) { PutRaw(record, offset, value); }
void PutInt16(TQP2Record& record, std::size_t offset, std::int16_t value) { PutRaw(record, offset, value); }
void PutInt32(TQP2Record& record, std::size_t offset, std::int32_t value) { PutRaw(record, offset, value); }
void PutDouble(TQP2Record& record, std::size_t offset, double value) { PutRaw(record, offset, value); }

void PutReal48(TQP2Record& record, std::size_t offset, double value)
{
    if (offset + 6 <= record.size()) StoreReal6(reinterpret_cast<std::uint8_t*>(record.data() + offset), value);
}

void PutShortString(TQP2Record& record, std::size_t offset, const std::string& text, std::size_t maxLength)
{
    const std::size_t length = std::min(text.size(), maxLength);
    if (offset + 1 + length > record.size()) return;
    record[offset] = static_cast<char>(length);
    std::memcpy(record.data() + offset + 1, text.data(), length);
}

void PutFixedText(TQP2Record& record, std::size_t offset, const std::string& text, std::size_t width)
{
    if (offset + width > record.size()) return;
    std::string padded = text.substr(0, width);
    padded.resize(width, ' ');
    std::memcpy(record.data() + offset, padded.data(), width);
}

bool DoubleToCurr(double value, Currency& result)
{
    result = Currency();
    try {
        if (std::isnan(value) || value > kLargestAmount || value < -kLargestAmount) return true;
        result = Currency::FromDouble(value);
        return true;
    } catch (const std::exception&) {
        result = Currency();
        return false;
    }
}

bool Real48ToCurr(const TQP2Record& record, std::size_t offset, Currency& result)
{
    return DoubleToCurr(ReadReal48(record, offset), result);
}

bool SmallIntToInt(std::int16_t value, std::int32_t& result)
{
    result = value;
    return true;
}

bool PackedDateToDate(std::int32_t packed, std::string& text, TDateTime& date, bool allowEmpty)
{
    const auto bits = static_cast<std::uint32_t>(packed);
    const unsigned day = bits & 0x1F;
    const unsigned month = (bits >> 5) & 0x0F;
    const unsigned year = bits >> 9;
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%2u/%2u/%4u", month, day, year);
    text = std::string(buffer).substr(0, 10);
    if (text[0] == ' ') text[0] = '0';
    if (text[3] == ' ') text[3] = '0';

    std::string mm = TwoChars(text, 0);
    std::string dd = TwoChars(text, 3);
    const std::string yearText = text.size() > 6 ? text.substr(6) : "";
    if (mm == "02" && dd == "29" && std::atoi(yearText.c_str()) % 4 != 0) dd = "28";
    if (dd < "01") dd = "01";
    if (mm < "01") mm = "01";
    if (mm > "12") mm = "12";
    static const char* const longMonths[] = {"01", "03", "05", "07", "08", "10", "12"};
    static const char* const shortMonths[] = {"04", "06", "09", "11"};
    for (const char* m : longMonths)
        if (mm == m && dd > "31") dd = "31";
    for (const char* m : shortMonths)
        if (mm == m && dd > "30") dd = "30";
    if (mm == "02" && dd > "29") dd = "28";
    text = mm + "/" + dd + "/" + yearText;

    date = 0;
    bool valid = false;
    if (packed > 0) {
        const TDateTime parsed = StrToDateLenient(text);
        if (parsed > 1.0) {
            date = parsed;
            valid = true;
        }
    }
    return valid || (allowEmpty && packed == 0);
}
