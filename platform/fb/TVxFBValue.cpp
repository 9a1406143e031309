// Conversions of TVxFBValue: one place that says how a stored value reads
// as text, number, money or date.
#include "platform/fb/TVxFBValue.h"

#include "base/VxException.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::int64_t kMsPerDay = 86400000;

// Gives 1 for zero or a negative n. The largest power that fits the 64-bit result is 10^18, so n
// must not exceed 18.
std::int64_t Pow10(int n)
{
    std::int64_t p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

std::string DecimalText(std::int64_t raw, int decimals)
{
    const bool negative = raw < 0;
    // Negating in 128 bits keeps the smallest 64-bit value from overflowing.
    unsigned __int128 magnitude = negative ? -static_cast<__int128>(raw) : raw;
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude != 0);
    while (static_cast<int>(digits.size()) <= decimals) digits.insert(digits.begin(), '0');
    // Zeros were padded until at least one digit stands before the point: raw -5 with 2 decimals
    // goes from "5" to "005", then "0.05", and returns as "-0.05".
    if (decimals > 0) digits.insert(digits.end() - decimals, '.');
    return negative ? "-" + digits : digits;
}

std::string Trimmed(const std::string& text)
{
    std::size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
    return text.substr(b, e - b);
}

std::int64_t ParseInteger(const std::string& text)
{
    const std::string t = Trimmed(text);
    std::int64_t value = 0;
    const char* first = t.data();
    // from_chars accepts a minus sign but no plus, so a leading plus is stepped over.
    if (!t.empty() && t[0] == '+') ++first;
    auto [end, ec] = std::from_chars(first, t.data() + t.size(), value);
    // The whole trimmed text must be consumed: "12a" stops at the "a" and raises, as do empty text
    // and a number beyond 64 bits. The message quotes the text untrimmed.
    if (t.empty() || ec != std::errc() || end != t.data() + t.size()) {
        throw EConvertError("'" + text + "' is not a valid integer value");
    }
    return value;
}

double ParseDouble(const std::string& text)
{
    const std::string t = Trimmed(text);
    double value = 0;
    // from_chars ignores the locale, so the decimal separator is always a point.
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (t.empty() || ec != std::errc() || end != t.data() + t.size()) {
        throw EConvertError("'" + text + "' is not a valid floating point value");
    }
    return value;
}

std::string DateText(TDateTime value)
{
    const VxDateParts d = DecodeDate(value);
    char buf[16];
    // Month first, the form ParseDateTimeText tries first, so this text reads back: 6 May 2024
    // gives "05/06/2024".
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d.month, d.day, d.year);
    return buf;
}

std::string TimeText(TDateTime value)
{
    const VxTimeParts t = DecodeTime(value);
    char buf[16];
    // Fractions of a second are not written, so a time stamp that goes through text loses its
    // milliseconds.
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour, t.minute, t.second);
    return buf;
}

bool IsNumber(TVxFBValue::Kind k)
{
    return k == TVxFBValue::Kind::Integer || k == TVxFBValue::Kind::Decimal || k == TVxFBValue::Kind::Double;
}

bool IsMoment(TVxFBValue::Kind k)
{
    return k == TVxFBValue::Kind::Date || k == TVxFBValue::Kind::Time || k == TVxFBValue::Kind::TimeStamp;
}

// Exact value of an Integer/Decimal scaled to `decimals` places.
__int128 ScaledTo(const TVxFBValue& v, int decimals)
{
    const int have = v.GetKind() == TVxFBValue::Kind::Decimal ? v.Decimals() : 0;
    return static_cast<__int128>(v.RawInt()) * Pow10(decimals - have);
}

// The fixed US form "mm/dd/yyyy[ hh:nn:ss]" and the engine's own text of a
// date or time stamp, "yyyy-mm-dd[ hh:nn:ss[.ffff]]" (also with a "T").
bool ParseDateTimeText(const std::string& text, TDateTime& result)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    int used = 0;
    const char* p = text.c_str();
    // For "2024-05-06" this stores 2024 in the month and stops at the dash. The second scan then
    // overwrites all three parts, so nothing of the failed attempt remains.
    int n = std::sscanf(p, "%d/%d/%d%n", &mo, &d, &y, &used);
    if (n != 3) {
        n = std::sscanf(p, "%d-%d-%d%n", &y, &mo, &d, &used);
        if (n != 3) return false;
    }
    const char* rest = p + used;
    if (*rest == ' ' || *rest == 'T') {
        int more = 0;
        if (std::sscanf(rest + 1, "%d:%d:%d%n", &h, &mi, &s, &more) != 3) return false;
        rest += 1 + more;
        if (*rest == '.') {
            // Each digit weighs a tenth of the one before and the weight reaches 0 after three, so
            // ".1234" gives 100 + 20 + 3 = 123 ms; later digits are dropped, not rounded.
            int scale = 100;
            for (++rest; *rest >= '0' && *rest <= '9'; ++rest, scale /= 10) ms += (*rest - '0') * scale;
        }
    }
    // Anything left over, even a trailing space, rejects the text.
    if (*rest != 0) return false;
    TDateTime date = 0, time = 0;
    if (!TryEncodeDate(y, mo, d, date) || !TryEncodeTime(h, mi, s, ms, time)) return false;
    result = date + time;
    return true;
}

// The cast to unsigned char is needed because toupper is undefined for negative values, which
// Windows-1252 bytes above 127 can be in a plain char.
char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

}  // namespace

TVxFBValue TVxFBValue::FromString(std::string text)
{
    TVxFBValue v;
    v.kind_ = Kind::Text;
    v.text_ = std::move(text);
    return v;
}

TVxFBValue TVxFBValue::FromInt(std::int64_t value)
{
    TVxFBValue v;
    v.kind_ = Kind::Integer;
    v.int_ = value;
    return v;
}

TVxFBValue TVxFBValue::FromDecimal(std::int64_t raw, int decimals)
{
    TVxFBValue v;
    v.kind_ = Kind::Decimal;
    v.int_ = raw;
    v.decimals_ = decimals;
    return v;
}

TVxFBValue TVxFBValue::FromDouble(double value)
{
    TVxFBValue v;
    v.kind_ = Kind::Double;
    v.double_ = value;
    return v;
}

TVxFBValue TVxFBValue::FromDate(TDateTime value)
{
    TVxFBValue v;
    v.kind_ = Kind::Date;
    // The time part is dropped here, so two Date values of the same day compare equal.
    v.double_ = DateOf(value);
    return v;
}

TVxFBValue TVxFBValue::FromTime(TDateTime value)
{
    TVxFBValue v;
    v.kind_ = Kind::Time;
    v.double_ = TimeOf(value);
    return v;
}

TVxFBValue TVxFBValue::FromDateTime(TDateTime value)
{
    TVxFBValue v;
    v.kind_ = Kind::TimeStamp;
    v.double_ = value;
    return v;
}

TVxFBValue TVxFBValue::FromBlob(std::string bytes)
{
    TVxFBValue v;
    v.kind_ = Kind::Blob;
    v.text_ = std::move(bytes);
    return v;
}

TVxFBValue TVxFBValue::FromBlobId(std::uint64_t quad)
{
    TVxFBValue v;
    v.kind_ = Kind::BlobId;
    // The id's 64 bits are kept in the signed field, and BlobQuad casts them back unchanged.
    v.int_ = static_cast<std::int64_t>(quad);
    return v;
}

std::string TVxFBValue::AsString() const
{
    switch (kind_) {
    case Kind::Null: return {};
    case Kind::Text:
    case Kind::Blob: return text_;
    case Kind::Integer: return std::to_string(int_);
    case Kind::Decimal: return DecimalText(int_, decimals_);
    case Kind::Double: {
        char buf[32];
        // Writes the shortest text that reads back as the same double, such as "0.1"; 32
        // characters are enough for any double.
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, double_);
        return std::string(buf, ec == std::errc() ? end : buf);
    }
    case Kind::Date: return DateText(double_);
    case Kind::Time: return TimeText(double_);
    case Kind::TimeStamp:
        // A time stamp at exactly midnight prints as a date alone.
        return TimeOf(double_) == 0.0 ? DateText(double_) : DateText(double_) + " " + TimeText(double_);
    case Kind::BlobId: break;
    }
    throw EVxException("Blob not read");
}

std::int64_t TVxFBValue::AsInt64() const
{
    switch (kind_) {
    case Kind::Null: return 0;
    case Kind::Integer: return int_;
    // Halves go to the even neighbour: 2.50 (raw 250, 2 decimals) gives 2 and 3.50 gives 4.
    case Kind::Decimal: return RoundedDivideHalfEven(int_, Pow10(decimals_));
    case Kind::Double:
    case Kind::Date:
    case Kind::Time:
    // Rounds to the nearest whole number instead of cutting off, so a moment of 2.75 (18:00) gives
    // 3, the following day.
    case Kind::TimeStamp: return static_cast<std::int64_t>(std::nearbyint(double_));
    case Kind::Text:
    case Kind::Blob: return ParseInteger(text_);
    case Kind::BlobId: break;
    }
    throw EVxException("Blob not read");
}

int TVxFBValue::AsInteger() const
{
    const std::int64_t v = AsInt64();
    // The range is checked before the cast, so 2147483648 raises instead of wrapping.
    if (v < INT32_MIN || v > INT32_MAX) {
        throw EConvertError(std::to_string(v) + " is not a valid integer value");
    }
    return static_cast<int>(v);
}

Currency TVxFBValue::AsCurrency() const
{
    switch (kind_) {
    case Kind::Null: return Currency();
    case Kind::Integer: return Currency::FromInt(int_);
    case Kind::Decimal:
        // Currency's raw value counts ten-thousandths, so 12.34 (raw 1234, 2 decimals) is
        // multiplied by 100 to 123400. With more than four decimals the next line divides instead:
        // 1.23465 (raw 123465) becomes 12346.
        if (decimals_ <= 4) return Currency::FromRaw(int_ * Pow10(4 - decimals_));
        return Currency::FromRaw(RoundedDivideHalfEven(int_, Pow10(decimals_ - 4)));
    case Kind::Double: return Currency::FromDouble(double_);
    case Kind::Text:
    case Kind::Blob: return Currency::FromString(text_);
    // Dates, times and unread blobs have no reading as money and end in the error below.
    default: break;
    }
    throw EConvertError("The value is not a currency value");
}

double TVxFBValue::AsDouble() const
{
    switch (kind_) {
    case Kind::Null: return 0.0;
    case Kind::Integer: return static_cast<double>(int_);
    case Kind::Decimal: return static_cast<double>(int_) / static_cast<double>(Pow10(decimals_));
    case Kind::Double:
    case Kind::Date:
    case Kind::Time:
    case Kind::TimeStamp: return double_;
    case Kind::Text:
    case Kind::Blob: return ParseDouble(text_);
    case Kind::BlobId: break;
    }
    throw EVxException("Blob not read");
}

TDateTime TVxFBValue::AsDateTime() const
{
    if (kind_ == Kind::Null) return 0.0;
    // A double is taken as a day number as it stands, but an Integer or Decimal is not accepted
    // and raises below.
    if (IsMoment(kind_) || kind_ == Kind::Double) return double_;
    if (kind_ == Kind::Text || kind_ == Kind::Blob) {
        TDateTime result = 0;
        if (ParseDateTimeText(text_, result)) return result;
    }
    // For an unread blob AsString raises first, so the caller gets "Blob not read" as an
    // EVxException and not this EConvertError.
    throw EConvertError("'" + AsString() + "' is not a valid date and time");
}

bool TVxFBValue::AsFlag() const
{
    // The match is exact: "t" or "T" with a trailing space reads as false, and so does a number.
    return (kind_ == Kind::Text || kind_ == Kind::Blob) && text_ == "T";
}

bool TVxFBValue::operator==(const TVxFBValue& o) const
{
    // Stricter than VxFBValuesMatch: Integer 5 differs from Decimal 5.00, 1.5 differs from 1.50,
    // and a Text differs from a Blob with the same bytes.
    if (kind_ != o.kind_) return false;
    switch (kind_) {
    case Kind::Null: return true;
    case Kind::Text:
    case Kind::Blob: return text_ == o.text_;
    case Kind::Integer:
    case Kind::BlobId: return int_ == o.int_;
    case Kind::Decimal: return int_ == o.int_ && decimals_ == o.decimals_;
    default: return double_ == o.double_;
    }
}

bool VxFBValuesMatch(const TVxFBValue& field, const TVxFBValue& wanted, bool caseInsensitive, bool partial)
{
    using K = TVxFBValue::Kind;
    // A null matches only another null, never an empty text or a zero.
    if (field.IsNull() || wanted.IsNull()) return field.IsNull() && wanted.IsNull();
    const K fk = field.GetKind(), wk = wanted.GetKind();
    const auto exact = [](K k) { return k == K::Integer || k == K::Decimal; };
    if (exact(fk) && exact(wk)) {
        // Both sides are brought to the larger number of decimals and compared as whole numbers,
        // without rounding: 1.5 (raw 15) and 1.50 (raw 150) meet at two places as 150.
        const int places = std::max(fk == K::Decimal ? field.Decimals() : 0, wk == K::Decimal ? wanted.Decimals() : 0);
        return ScaledTo(field, places) == ScaledTo(wanted, places);
    }
    if ((IsNumber(fk) || IsMoment(fk)) && (IsNumber(wk) || IsMoment(wk))) {
        // Moments compare by day number, so a Date equals a TimeStamp at midnight of that day.
        return field.AsDouble() == wanted.AsDouble();
    }
    if (IsNumber(fk) && wk == K::Text) {
        try {
            // The text becomes a Decimal with four places, so the nested call ends in one of the
            // numeric branches and cannot come back here. A field of 12.50 (raw 1250) and the text
            // "12.50" (raw 125000) both scale to 125000. The case and prefix options have no
            // meaning for numbers.
            return VxFBValuesMatch(field, TVxFBValue::FromCurrency(wanted.AsCurrency()), false, false);
        } catch (const EConvertError&) {
            // A text that is no amount simply does not match, so a search over numeric columns
            // goes on.
            return false;
        }
    }
    // What remains is compared as text, so a date field matches a wanted text only in the form
    // AsString writes.
    const std::string a = field.AsString(), b = wanted.AsString();
    // Ensures the field is at least as long as the wanted text, which keeps a[i] in range in the
    // loop. With partial, an empty wanted text matches every field that gets this far.
    if (partial ? a.size() < b.size() : a.size() != b.size()) return false;
    for (std::size_t i = 0; i < b.size(); ++i) {
        if (caseInsensitive ? Upper(a[i]) != Upper(b[i]) : a[i] != b[i]) return false;
    }
    return true;
}

void VxDateTimeToFB(TDateTime value, std::int32_t& fbDate, std::uint32_t& fbTime)
{
    // The day part counts towards zero; the fraction is the time of day
    // on either side of 1899-12-30.
    std::int64_t day = static_cast<std::int64_t>(std::trunc(value));
    // For -1.25 the day is -1 and the distance 0.25 gives 21600000 ms, 6:00 on the day before day
    // zero.
    std::int64_t ms = std::llround(std::fabs(value - static_cast<double>(day)) * kMsPerDay);
    // Rounding can reach a full day: 2.999999999 gives 86400000 ms, which becomes day 3 at time 0.
    // Before day zero the carry moves away from zero, as the day part counts that way.
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        day += value < 0 ? -1 : 1;
    }
    fbDate = static_cast<std::int32_t>(day + kFBDateOfZero);
    // Ten engine units make a millisecond; the largest result, 863999990, fits 32 bits.
    fbTime = static_cast<std::uint32_t>(ms * 10);
}

TDateTime VxFBToDateTime(std::int32_t fbDate, std::uint32_t fbTime)
{
    const std::int64_t day = static_cast<std::int64_t>(fbDate) - kFBDateOfZero;
    // Adding 5 before the division rounds to the nearest millisecond: 12345 units give 1235 ms.
    const double fraction = static_cast<double>((fbTime + 5) / 10) / kMsPerDay;
    // The fraction takes the sign of the day, the reverse of VxDateTimeToFB: day -1 at 6:00 gives
    // -1.25, where adding would give -0.75.
    return static_cast<double>(day) + (day < 0 ? -fraction : fraction);
}
