// TVxVariant: the variant value the Python bridge hands back and forth, with
// the standard conversions the configuration tree relies on (to Boolean,
// 32-bit integer and text). A null value converts to nothing: every
// conversion of it raises EVariantTypeCastError.
#pragma once

#include <cstdint>
#include <string>

#include "base/Currency.h"
#include "base/VxCalendar.h"
#include "base/VxException.h"
#include "platform/python/VxPyObject.h"

// "Could not convert variant of type (Null) into type (String)" and the like.
class EVariantTypeCastError : public EVxException {
public:
    using EVxException::EVxException;
};

// A number that does not fit the type asked for.
class EVariantOverflowError : public EVxException {
public:
    using EVxException::EVxException;
};

enum class TVarType {
    Empty, Null, Boolean,
    ShortInt, Byte, SmallInt, Word, Integer, LongWord, Int64,
    Single, Double, Currency, Date, String, Object
};

class TVxVariant {
public:
    TVxVariant() = default;  // empty
    static TVxVariant Null();
    TVxVariant(bool value);
    TVxVariant(std::int8_t value);
    TVxVariant(std::uint8_t value);
    TVxVariant(std::int16_t value);
    TVxVariant(std::uint16_t value);
    TVxVariant(std::int32_t value);
    TVxVariant(std::uint32_t value);
    TVxVariant(std::int64_t value);
    TVxVariant(float value);
    TVxVariant(double value);
    TVxVariant(Currency value);
    TVxVariant(std::string value);
    TVxVariant(const char* value);
    TVxVariant(TVxPyObject value);
    static TVxVariant FromDate(TDateTime value);

    TVarType Type() const { return type_; }
    bool IsEmpty() const { return type_ == TVarType::Empty; }
    bool IsNull() const { return type_ == TVarType::Null; }
    bool IsIntegral() const;
    bool IsFloat() const { return type_ == TVarType::Single || type_ == TVarType::Double; }
    // The type's name as the conversion errors spell it ("Null", "String", "Integer" ...).
    static const char* TypeName(TVarType type);

    // The standard conversions; each raises EVariantTypeCastError for a value
    // that does not read as the type (a null value always).
    std::string AsString() const;
    bool AsBoolean() const;
    std::int32_t AsInt32() const;
    std::int64_t AsInt64() const;
    double AsDouble() const;
    Currency AsCurrency() const;
    TDateTime AsDate() const;
    // The held object (only for TVarType::Object).
    const TVxPyObject& AsObject() const;

    // Raw access for the bridge (valid for the matching types only).
    std::int64_t IntValue() const { return int_; }
    double FloatValue() const { return float_; }
    const std::string& StringValue() const { return text_; }

private:
    [[noreturn]] void CastError(TVarType target) const;

    TVarType type_ = TVarType::Empty;
    std::int64_t int_ = 0;      // Boolean (0/1) and every integer kind
    double float_ = 0;          // Single, Double, Date
    Currency currency_;
    std::string text_;
    TVxPyObject object_;
};
