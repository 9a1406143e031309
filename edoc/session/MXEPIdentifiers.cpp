// The eDoc identifiers (see MXEPIdentifiers.h).
#include "edoc/session/MXEPIdentifiers.h"

#include "base/VxException.h"
#include "foundation/text/VxDateTime.h"
#include "platform/crypto/Aes256Block.h"

#include <cstdio>

namespace {

constexpr std::uint64_t kBase36Limit = 2821109907456ULL;  // 36^8
const char* const kBase36Digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
// Of the 20 characters of an id at most 16 come from the Job ID, which leaves at least 4 random
// digits, or 36^4 = 1,679,616 endings for one prefix.
constexpr std::size_t kJobIDPart = 16;

bool AllDigits(const std::string& text)
{
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

std::string Int64ToBase36(const std::string& text)
{
    static const char* const kDigits = kBase36Digits;
    // 36^8 has 13 digits, so the length test refuses no value below the limit unless it is
    // zero-padded, and it keeps stoull from overflowing.
    if (!AllDigits(text) || text.size() > 13) throw EConvertError("'" + text + "' is not a valid integer value");
    std::uint64_t value = std::stoull(text);
    if (value >= kBase36Limit) throw EConvertError("'" + text + "' is out of range for an 8-digit base-36 id");
    std::string result(8, '0');
    // Filled from the last digit backwards; places not needed end as '0', so "37" gives
    // "00000011".
    for (int k = 7; k >= 0; --k) {
        result[static_cast<std::size_t>(k)] = kDigits[value % 36];
        value /= 36;
    }
    return result;
}

std::string TimestampDigits()
{
    const std::string us = DateTimeToStrUS(WorkingNow());  // mm/dd/yyyy hh:nn:ss
    // Cut at fixed positions of the US text: the year gives its last two digits, from 8, and a
    // time of 14:05:07 ends the result as 140507.
    return us.substr(0, 2) + us.substr(3, 2) + us.substr(8, 2) + us.substr(11, 2) + us.substr(14, 2) + us.substr(17, 2);
}

std::string NewBase36TimestampID()
{
    // A stamp begins with a month of at most 12, so its 12 digits stay well below 36^8. Two calls
    // within one second give the same id.
    return Int64ToBase36(TimestampDigits());
}

std::string NewCustomerGroupID(const std::string& jobID, const std::set<std::string>& taken,
                               const std::function<bool(std::uint8_t*, std::size_t)>& random)
{
    std::string prefix;
    // Other characters are dropped, not replaced: "AB-12c" leaves "AB12", and 16 random digits
    // follow.
    for (char c : jobID.substr(0, kJobIDPart))
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) prefix += c;
    if (prefix.empty()) prefix = NewBase36TimestampID();
    for (;;) {
        // 252 is the largest multiple of 36 a byte holds: bytes above it are
        // drawn again, so every digit is as likely as any other.
        std::string id = prefix;
        while (id.size() < kCustomerGroupIDWidth) {
            std::uint8_t bytes[16];
            const bool drawn = random ? random(bytes, sizeof bytes) : vxcrypto::RandomBytes(bytes, sizeof bytes);
            if (!drawn) throw EVxException("No random digits could be drawn for a customer group id.");
            for (std::uint8_t b : bytes)
                if (b < 252 && id.size() < kCustomerGroupIDWidth) id += kBase36Digits[b % 36];
        }
        // `taken` is only read here; a caller that wants distinct ids must add each one to it.
        if (!taken.count(id)) return id;
    }
}

char Mod10CheckDigit(const std::string& text)
{
    if (text.size() != 25 || !AllDigits(text)) throw EConvertError("'" + text + "' is not 25 digits");
    int odd = 0, even = 0;
    for (std::size_t i = 0; i < text.size(); ++i) (i % 2 == 0 ? odd : even) += text[i] - '0';
    // The 1st, 3rd and so on to the 25th digit weigh 3: a 1 followed by 24 zeros sums to 3, so the
    // check digit is 7.
    const int rest = (3 * odd + even) % 10;
    return static_cast<char>('0' + (rest == 0 ? 0 : 10 - rest));
}

std::string SubmitterTrackingIDAt(TDateTime moment, const std::string& suffix)
{
    static const char* const kBase20 = "0123456789ABCDEFGHIJ";
    VxDateParts date;
    VxTimeParts time;
    DecodeDateTime(moment, date, time);
    // Counted from 1, so day 32 is 1 * 20 + 12 and becomes "1C".
    const int day = static_cast<int>(DateOf(moment) - EncodeDate(date.year, 1, 1)) + 1;
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02d%02d%02d%03d", time.hour, time.minute, time.second, time.msec);
    return std::string(1, kBase20[day / 20]) + kBase20[day % 20] + digits + suffix;
}

std::string StatementBarcode(const std::string& statementID)
{
    std::string digits = "9275790000000000000000000";
    const std::string id = statementID.substr(0, 25);
    // The id is laid over the tail of the zeros: "123" replaces the last three. An id with
    // anything but digits makes Mod10CheckDigit raise.
    digits.replace(25 - id.size(), id.size(), id);
    return digits + Mod10CheckDigit(digits);
}
