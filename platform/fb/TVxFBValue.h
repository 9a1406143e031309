// TVxFBValue: one column or parameter value as the data-access layer holds
// it between the engine and the program: null, text (Windows-1252 bytes as
// stored), integer, exact decimal, double, date/time, or blob content.
// Conversions between the kinds live here once, so fields and parameters
// read and write alike. Money goes in and out as Currency, never as double.
#pragma once

#include "base/Currency.h"
#include "base/VxCalendar.h"

#include <cstdint>
#include <string>

class TVxFBValue {
public:
    enum class Kind { Null, Text, Integer, Decimal, Double, Date, Time, TimeStamp, Blob, BlobId };

    TVxFBValue() = default;

    static TVxFBValue Null() { return {}; }
    static TVxFBValue FromString(std::string text);
    static TVxFBValue FromInt(std::int64_t value);
    // An exact decimal: raw * 10^-decimals (a NUMERIC/DECIMAL column).
    static TVxFBValue FromDecimal(std::int64_t raw, int decimals);
    static TVxFBValue FromCurrency(Currency value) { return FromDecimal(value.Raw(), 4); }
    static TVxFBValue FromDouble(double value);
    // Only the day part of `value` is kept.
    static TVxFBValue FromDate(TDateTime value);
    static TVxFBValue FromTime(TDateTime value);
    static TVxFBValue FromDateTime(TDateTime value);
    // Blob content (text or binary), written as a blob when bound to a blob.
    static TVxFBValue FromBlob(std::string bytes);
    // The yes/no convention: "T" or "F".
    static TVxFBValue FromFlag(bool value) { return FromString(value ? "T" : "F"); }
    // A blob id not read yet (8 bytes of an ISC_QUAD); owners resolve it.
    static TVxFBValue FromBlobId(std::uint64_t quad);

    Kind GetKind() const { return kind_; }
    bool IsNull() const { return kind_ == Kind::Null; }

    // Readers. A null reads as "", 0, 0.0 or false. Text that does not read
    // as the asked type raises EConvertError.
    std::string AsString() const;
    std::int64_t AsInt64() const;
    int AsInteger() const;
    Currency AsCurrency() const;  // decimals beyond four round halves to even
    double AsDouble() const;
    TDateTime AsDateTime() const;
    // True only for the text "T"; a missing value reads as "F".
    bool AsFlag() const;

    // Raw parts for the binding code.
    const std::string& Bytes() const { return text_; }
    std::int64_t RawInt() const { return int_; }
    int Decimals() const { return decimals_; }
    double RawDouble() const { return double_; }
    std::uint64_t BlobQuad() const { return static_cast<std::uint64_t>(int_); }

    // Same kind and content (used to tell whether an edit changed a field).
    bool operator==(const TVxFBValue& other) const;

private:
    Kind kind_ = Kind::Null;
    std::string text_;
    std::int64_t int_ = 0;
    int decimals_ = 0;
    double double_ = 0.0;
};

// Whether two values are equal for Locate: numbers by value, texts as
// texts (optionally ignoring case, optionally as a prefix of the field).
bool VxFBValuesMatch(const TVxFBValue& field, const TVxFBValue& wanted, bool caseInsensitive, bool partial);

// Conversions between TDateTime and the engine's date (days since
// 1858-11-17) and time (1/10000 s since midnight), rounded to milliseconds.
// 1899-12-30, TDateTime's day zero, in the engine's day count.
inline constexpr std::int32_t kFBDateOfZero = 15018;

void VxDateTimeToFB(TDateTime value, std::int32_t& fbDate, std::uint32_t& fbTime);
TDateTime VxFBToDateTime(std::int32_t fbDate, std::uint32_t fbTime);
