/*
 * Holds one loosely typed value in a std::variant and converts or compares it by its kind. Compare
 * is the core: it settles Null, text and Boolean first, so only numeric kinds reach the numeric
 * comparison, and Equals is built on it. An empty optional means there is no text, no number or no
 * order, which callers must keep apart from 0.
 */
#include "foundation/VxVariant.h"

#include "foundation/VxDateTime.h"

#include <cmath>
#include <cstdio>

VxVariant VxVariant::FromDateTime(TDateTime value)
{
    VxVariant result;
    // The Date wrapper is what separates a date-time from a plain floating number in the variant.
    result.value_ = Date{value};
    return result;
}

VxVariant::Kind VxVariant::GetKind() const
{
    // Works only while Kind lists its members in the same order as the alternatives of value_.
    return static_cast<Kind>(value_.index());
}

bool VxVariant::IsEmptyText() const
{
    // A Null is not an empty text: get_if returns null for the other kinds.
    const auto* text = std::get_if<std::string>(&value_);
    return text != nullptr && text->empty();
}

namespace {

std::string FloatText(double value)
{
    char buffer[40];
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 gives "0.3", and 2.0 gives "2".
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    return buffer;
}

std::string DateTimeText(TDateTime value)
{
    return TimeOf(value) == 0 ? DateToStrUS(value) : DateTimeToStrUS(value);
}

}  // namespace

std::optional<std::string> VxVariant::ToText() const
{
    switch (GetKind()) {
    case Kind::Null: return std::nullopt;
    case Kind::Boolean: return std::get<bool>(value_) ? "True" : "False";
    case Kind::Integer: return std::to_string(std::get<std::int64_t>(value_));
    case Kind::Double: return FloatText(std::get<double>(value_));
    case Kind::DateTime: return DateTimeText(std::get<Date>(value_).value);
    case Kind::Text: return std::get<std::string>(value_);
    }
    return std::nullopt;
}

std::optional<double> VxVariant::ToNumber() const
{
    switch (GetKind()) {
    case Kind::Integer: return static_cast<double>(std::get<std::int64_t>(value_));
    case Kind::Double: return std::get<double>(value_);
    case Kind::DateTime: return std::get<Date>(value_).value;
    default: return std::nullopt;
    }
}

std::optional<int> VxVariant::Compare(const VxVariant& other) const
{
    const Kind a = GetKind();
    const Kind b = other.GetKind();
    if (a == Kind::Null || b == Kind::Null)
        return a == b ? std::optional<int>(0) : std::nullopt;
    if (a == Kind::Text || b == Kind::Text) {
        if (a != b)
            return std::nullopt;
        const int c = std::get<std::string>(value_).compare(std::get<std::string>(other.value_));
        // Texts compare by character code, so "10" comes before "9". The result is reduced to -1,
        // 0 or 1.
        return (c > 0) - (c < 0);
    }
    if (a == Kind::Boolean || b == Kind::Boolean) {
        if (a != b)
            return std::nullopt;
        return static_cast<int>(std::get<bool>(value_)) - static_cast<int>(std::get<bool>(other.value_));
    }
    // Whole numbers are compared as such, because a double cannot tell 9007199254740993 from
    // 9007199254740992.
    if (a == Kind::Integer && b == Kind::Integer) {
        const auto x = std::get<std::int64_t>(value_);
        const auto y = std::get<std::int64_t>(other.value_);
        return (x > y) - (x < y);
    }
    // Only Integer, Double and DateTime are left here, so both ToNumber calls have a value.
    const double x = *ToNumber();
    const double y = *other.ToNumber();
    // Without this test a NaN would come out as 0, equal to everything.
    if (std::isnan(x) || std::isnan(y))
        return std::nullopt;
    return (x > y) - (x < y);
}

bool VxVariant::Equals(const VxVariant& other) const
{
    const std::optional<int> c = Compare(other);
    return c.has_value() && *c == 0;
}
