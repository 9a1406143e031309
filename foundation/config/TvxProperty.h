// TvxProperty: the description of one configuration key, read from a `key`
// element of the schema file vxConfig.xml, and the way to its value in a
// configuration service (by dotted key, not through the typed tree).
//
// The schema as the program reads it: root element `config`; nested `key`
// elements, a group without a `type` attribute, a value key with one; a
// key's dotted name is the `name` attributes of its enclosing keys and its
// own joined with ".". Attributes name, access, type, calculated, obsolete;
// child elements title, calculation, default, explanation, constraint.
#pragma once

#include <cstdint>
#include <string>

#include "platform/python/VxVariant.h"

struct _xmlNode;
class TvxConfig;

class TvxProperty {
public:
    // Reads a `key` element; any other element is refused. `prefix` is the
    // dotted name of the enclosing key ("" at the top).
    TvxProperty(const _xmlNode* element, TvxConfig* config, const std::string& prefix);

    int Access = 0;  // 0 when missing or not a number
    bool Calculated = false;
    std::string Calculation;
    TvxConfig* Config = nullptr;  // not owned
    std::string Constraint;
    std::string DefaultValue;
    std::string Explanation;
    std::string Name;
    bool Obsolete = false;
    std::string Path;
    std::string Title;
    std::string TypeName;  // "" for a group
    // A password key, or one the schema marks secret: its value is never shown.
    bool Secret = false;

    // The service's value of Path.
    TVxVariant GetValue() const;
    void SetValue(const TVxVariant& value) const;
    // The value as text (a null value as "").
    std::string ValueText() const;
    // The text the grid shows for a value: a secret as asterisks of its length.
    std::string ShownText(const TVxVariant& value) const;
    // True for a calculated key; otherwise whether the value equals the
    // default. Any failure on the way answers false.
    bool IsDefault() const;

    // Whether two values are equal as the default marker compares them:
    // the default text read as the value's own type.
    static bool SameValue(const TVxVariant& value, const std::string& defaultText);
    // A whole decimal number with an optional sign that fits 32 bits.
    static bool TryStrToInt(const std::string& text, std::int32_t& value);
};
