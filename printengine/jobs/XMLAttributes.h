// The attributes of one start tag, in document order, with their values in
// the job's own 8-bit bytes, and how the job language reads them.
#pragma once

#include "printengine/core/TextHelpers.h"

#include <string>
#include <utility>
#include <vector>

using XMLAttributes = std::vector<std::pair<std::string, std::string>>;

// The value of an attribute, or the fallback when the element does not carry it.
inline std::string attributeText(const XMLAttributes& attributes, const char* name,
                                 const std::string& fallback = std::string())
{
    for (const auto& [key, value] : attributes)
        if (key == name)
            return value;
    return fallback;
}

inline double attributeNumber(const XMLAttributes& attributes, const char* name, double fallback = 0)
{
    for (const auto& [key, value] : attributes)
        if (key == name)
            return stringToDouble(value);
    return fallback;
}

inline int attributeInt(const XMLAttributes& attributes, const char* name, int fallback = 0)
{
    for (const auto& [key, value] : attributes)
        if (key == name)
            return stringToInt(value);
    return fallback;
}

inline bool attributeFlag(const XMLAttributes& attributes, const char* name)
{
    return parseBool(attributeText(attributes, name));
}
