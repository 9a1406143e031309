// VxVariant: the loosely typed value that validation rules, default values
// and configuration bounds hold (Null, Boolean, whole number, floating
// number, date-time or text), with the comparisons and text conversion the
// program relies on: Null equals Null, a text never compares with a number,
// dates compare with numbers as day counts.
#pragma once

#include "foundation/base/VxCalendar.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

class VxVariant {
public:
    enum class Kind { Null, Boolean, Integer, Double, DateTime, Text };

    VxVariant() = default;  // Null
    VxVariant(bool value) : value_(value) {}
    VxVariant(int value) : value_(static_cast<std::int64_t>(value)) {}
    VxVariant(std::int64_t value) : value_(value) {}
    VxVariant(double value) : value_(value) {}
    VxVariant(const char* text) : value_(std::string(text)) {}
    VxVariant(std::string text) : value_(std::move(text)) {}
    static VxVariant Null() { return {}; }
    static VxVariant FromDateTime(TDateTime value);

    Kind GetKind() const;
    bool IsNull() const { return GetKind() == Kind::Null; }
    bool IsEmptyText() const;

    // The value as text: numbers in the shortest exact form, dates in the
    // fixed US form (the time only when there is one); nothing for Null.
    std::optional<std::string> ToText() const;
    // The value as a number (dates as their day count); nothing for Null,
    // Booleans and texts.
    std::optional<double> ToNumber() const;

    // -1, 0 or 1; nothing when the two cannot be compared (a Null against a
    // value, a text against a number, a Boolean against anything else).
    std::optional<int> Compare(const VxVariant& other) const;
    // Null equals Null; values that cannot be compared are not equal.
    bool Equals(const VxVariant& other) const;

private:
    struct Date {
        TDateTime value;
    };
    std::variant<std::monostate, bool, std::int64_t, double, Date, std::string> value_;
};
