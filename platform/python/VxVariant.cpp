// Conversions of TVxVariant. They follow the run-time library's variant rules
// the program was written against: Booleans read back as "True"/"False" and
// as -1/0, floating-point numbers round halves to even into integers, texts
// read as numbers or as "True"/"False", and a null converts to nothing.
#include "platform/python/VxVariant.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <strings.h>

namespace {

// A text of blanks alone gives an empty string, which both parsers below refuse, so it never reads
// as zero.
std::string Trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

bool ParseInt64(const std::string& text, std::int64_t& out)
{
    const std::string t = Trimmed(text);
    if (t.empty()) return false;
    // strtoll sets errno on overflow but does not reset it on success, so an old value would
    // reject a good number.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(t.c_str(), &end, 10);
    // The whole text must be used up: "12abc" and "2.5" fail here, and AsInt64 then tries the
    // latter as a floating-point number. On failure out keeps its value.
    if (errno != 0 || end == t.c_str() || *end != '\0') return false;
    out = v;
    return true;
}

bool ParseDouble(const std::string& text, double& out)
{
    const std::string t = Trimmed(text);
    if (t.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    // The finite check refuses "inf" and "nan" as well as texts too large for a double, such as
    // "1E999", which strtod returns as infinity.
    if (end == t.c_str() || *end != '\0' || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// Fifteen significant digits, no trailing zeros, exponent written "1E20".
std::string FloatText(double value)
{
    char buf[40];
    // Fifteen digits hide binary noise: 0.1 + 0.2 prints as "0.3". %G changes to an exponent below
    // 1E-4 and from 1E15 up.
    std::snprintf(buf, sizeof buf, "%.15G", value);
    std::string s = buf;
    const auto e = s.find('E');
    if (e == std::string::npos) return s;
    std::string mantissa = s.substr(0, e);
    std::string exponent = s.substr(e + 1);
    bool negative = false;
    if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
        negative = exponent[0] == '-';
        exponent.erase(0, 1);
    }
    // Strips leading zeros but keeps at least one digit: 1e-7 prints as "1E-07", the exponent "07"
    // loses one character, and the result is "1E-7". For "1E+20" only the sign goes, giving
    // "1E20".
    exponent.erase(0, std::min(exponent.find_first_not_of('0'), exponent.size() - 1));
    return mantissa + "E" + (negative ? "-" : "") + exponent;
}

// US short date, and the time when there is one: "3/5/2024 2:07:09 PM".
std::string DateText(TDateTime value)
{
    VxDateParts d;
    VxTimeParts t;
    DecodeDateTime(value, d, t);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d/%d/%d", d.month, d.day, d.year);
    std::string s = buf;
    // Midnight prints the date alone. Milliseconds are not printed, so a time below one second
    // also counts as none.
    if (t.hour || t.minute || t.second) {
        // Hours 0 and 12 both print as 12, told apart by AM and PM; 14 prints as 2 PM.
        const int h12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
        std::snprintf(buf, sizeof buf, " %d:%02d:%02d %s", h12, t.minute, t.second, t.hour < 12 ? "AM" : "PM");
        s += buf;
    }
    return s;
}

}  // namespace

// Null differs from the default Empty value: Empty converts to zero, False or an empty text, while
// Null raises.
TVxVariant TVxVariant::Null() { TVxVariant v; v.type_ = TVarType::Null; return v; }
// True is stored as 1; the -1 appears only in AsInt64 and the conversions built on it, and in
// AsDouble. IntValue still gives 1.
TVxVariant::TVxVariant(bool value) : type_(TVarType::Boolean), int_(value ? 1 : 0) {}
TVxVariant::TVxVariant(std::int8_t value) : type_(TVarType::ShortInt), int_(value) {}
TVxVariant::TVxVariant(std::uint8_t value) : type_(TVarType::Byte), int_(value) {}
TVxVariant::TVxVariant(std::int16_t value) : type_(TVarType::SmallInt), int_(value) {}
TVxVariant::TVxVariant(std::uint16_t value) : type_(TVarType::Word), int_(value) {}
TVxVariant::TVxVariant(std::int32_t value) : type_(TVarType::Integer), int_(value) {}
TVxVariant::TVxVariant(std::uint32_t value) : type_(TVarType::LongWord), int_(value) {}
TVxVariant::TVxVariant(std::int64_t value) : type_(TVarType::Int64), int_(value) {}
// Widening to double exposes the float's own rounding: 0.1f reads back as "0.100000001490116".
TVxVariant::TVxVariant(float value) : type_(TVarType::Single), float_(value) {}
TVxVariant::TVxVariant(double value) : type_(TVarType::Double), float_(value) {}
TVxVariant::TVxVariant(Currency value) : type_(TVarType::Currency), currency_(value) {}
TVxVariant::TVxVariant(std::string value) : type_(TVarType::String), text_(std::move(value)) {}
// Without this overload a string literal would choose the bool constructor, because pointer to
// bool is a built-in conversion and ranks before std::string. A null pointer gives an empty
// String.
TVxVariant::TVxVariant(const char* value) : type_(TVarType::String), text_(value ? value : "") {}
TVxVariant::TVxVariant(TVxPyObject value) : type_(TVarType::Object), object_(std::move(value)) {}

// A date shares float_ with Single and Double, and only the type tag tells them apart, so it must
// be set here.
TVxVariant TVxVariant::FromDate(TDateTime value)
{
    TVxVariant v;
    v.type_ = TVarType::Date;
    v.float_ = value;
    return v;
}

// Boolean is left out although it also lives in int_. AsCurrency depends on this: True goes
// through AsDouble and becomes -1, where the integer branch would give 1.
bool TVxVariant::IsIntegral() const
{
    switch (type_) {
    case TVarType::ShortInt: case TVarType::Byte: case TVarType::SmallInt: case TVarType::Word:
    case TVarType::Integer: case TVarType::LongWord: case TVarType::Int64:
        return true;
    default:
        return false;
    }
}

// These spellings end up in error messages and do not always match the enumerators: SmallInt reads
// "Smallint" and Object reads "Dispatch".
const char* TVxVariant::TypeName(TVarType type)
{
    switch (type) {
    case TVarType::Empty: return "Empty";
    case TVarType::Null: return "Null";
    case TVarType::Boolean: return "Boolean";
    case TVarType::ShortInt: return "ShortInt";
    case TVarType::Byte: return "Byte";
    case TVarType::SmallInt: return "Smallint";
    case TVarType::Word: return "Word";
    case TVarType::Integer: return "Integer";
    case TVarType::LongWord: return "LongWord";
    case TVarType::Int64: return "Int64";
    case TVarType::Single: return "Single";
    case TVarType::Double: return "Double";
    case TVarType::Currency: return "Currency";
    case TVarType::Date: return "Date";
    case TVarType::String: return "String";
    case TVarType::Object: return "Dispatch";
    }
    return "Unknown";
}

// It never returns, which is why the conversion switches can end a case with this call and not run
// into the next one.
void TVxVariant::CastError(TVarType target) const
{
    throw EVariantTypeCastError(std::string("Could not convert variant of type (") + TypeName(type_) +
                                ") into type (" + TypeName(target) + ")");
}

std::string TVxVariant::AsString() const
{
    switch (type_) {
    case TVarType::Empty: return {};
    case TVarType::Boolean: return int_ ? "True" : "False";
    case TVarType::Single: case TVarType::Double: return FloatText(float_);
    case TVarType::Currency: return currency_.ToString();
    case TVarType::Date: return DateText(float_);
    case TVarType::String: return text_;
    case TVarType::Object: return object_.ToString();
    // Null has to be named here, or it would reach the default branch and print int_ as "0".
    case TVarType::Null: CastError(TVarType::String);
    default: return std::to_string(int_);
    }
}

bool TVxVariant::AsBoolean() const
{
    switch (type_) {
    case TVarType::Empty: return false;
    case TVarType::Single: case TVarType::Double: case TVarType::Date: return float_ != 0;
    case TVarType::Currency: return currency_.Raw() != 0;
    case TVarType::String: {
        const std::string t = Trimmed(text_);
        if (strcasecmp(t.c_str(), "true") == 0) return true;
        if (strcasecmp(t.c_str(), "false") == 0) return false;
        double d = 0;
        // Any other text counts by its numeric value: "0" is False, "2.5" is True, and "yes"
        // raises.
        if (ParseDouble(t, d)) return d != 0;
        CastError(TVarType::Boolean);
    }
    case TVarType::Null: case TVarType::Object: CastError(TVarType::Boolean);
    default: return int_ != 0;
    }
}

std::int64_t TVxVariant::AsInt64() const
{
    auto fromDouble = [this](double d) -> std::int64_t {
        const double r = std::nearbyint(d);  // halves to even
        // The condition is negated so that NaN, which fails every comparison, is refused too. The
        // upper bound is exclusive because 2^63 is exactly representable as a double but does not
        // fit Int64.
        if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0))
            throw EVariantOverflowError(std::string("Overflow while converting variant of type (") +
                                        TypeName(type_) + ") into type (Int64)");
        return static_cast<std::int64_t>(r);
    };
    switch (type_) {
    case TVarType::Empty: return 0;
    case TVarType::Boolean: return int_ ? -1 : 0;
    case TVarType::Single: case TVarType::Double: case TVarType::Date: return fromDouble(float_);
    case TVarType::Currency: return fromDouble(currency_.ToDouble());
    case TVarType::String: {
        std::int64_t i = 0;
        // The integer reading comes first because a double holds only 53 bits: "9007199254740993"
        // stays exact here but would lose its last unit through ParseDouble. A text like "2.5"
        // takes the second way and rounds to 2.
        if (ParseInt64(text_, i)) return i;
        double d = 0;
        if (ParseDouble(text_, d)) return fromDouble(d);
        CastError(TVarType::Int64);
    }
    case TVarType::Null: case TVarType::Object: CastError(TVarType::Int64);
    default: return int_;
    }
}

std::int32_t TVxVariant::AsInt32() const
{
    std::int64_t v = 0;
    try {
        v = AsInt64();
    } catch (const EVariantTypeCastError&) {
        // Raised again so that the message names Integer, the type the caller asked for, and not
        // Int64. An overflow inside AsInt64 is not caught, so its message keeps Int64.
        CastError(TVarType::Integer);
    }
    // Int64 and LongWord values may pass AsInt64 and still be too large here, as 2147483648 is.
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        throw EVariantOverflowError(std::string("Overflow while converting variant of type (") +
                                    TypeName(type_) + ") into type (Integer)");
    return static_cast<std::int32_t>(v);
}

double TVxVariant::AsDouble() const
{
    switch (type_) {
    case TVarType::Empty: return 0;
    case TVarType::Boolean: return int_ ? -1 : 0;
    case TVarType::Single: case TVarType::Double: case TVarType::Date: return float_;
    case TVarType::Currency: return currency_.ToDouble();
    case TVarType::String: {
        double d = 0;
        if (ParseDouble(text_, d)) return d;
        CastError(TVarType::Double);
    }
    case TVarType::Null: case TVarType::Object: CastError(TVarType::Double);
    // Int64 values beyond 2^53 may be rounded to the nearest double.
    default: return static_cast<double>(int_);
    }
}

Currency TVxVariant::AsCurrency() const
{
    switch (type_) {
    case TVarType::Currency: return currency_;
    case TVarType::String:
        try {
            return Currency::FromString(Trimmed(text_));
        } catch (const EConvertError&) {
            CastError(TVarType::Currency);
        }
    case TVarType::Null: case TVarType::Object: CastError(TVarType::Currency);
    default:
        // Integers skip the detour through double, which would round large Int64 values. Empty,
        // Boolean, floats and dates go through AsDouble, so Empty gives zero.
        if (IsIntegral()) return Currency::FromInt(int_);
        return Currency::FromDouble(AsDouble());
    }
}

TDateTime TVxVariant::AsDate() const
{
    switch (type_) {
    // A text is refused even when it looks like a date; numbers are taken as a TDateTime value
    // directly.
    case TVarType::String: case TVarType::Null: case TVarType::Object: CastError(TVarType::Date);
    default: return AsDouble();
    }
}

// The reference points into this variant, so it must not outlive it or be used after the variant
// is assigned anew.
const TVxPyObject& TVxVariant::AsObject() const
{
    if (type_ != TVarType::Object) CastError(TVarType::Object);
    return object_;
}
