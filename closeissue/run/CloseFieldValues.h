// Reading a field of the close's rows the way its rules test it: null as
// absent (std::optional) or as 0 / empty text.
#pragma once

#include "platform/fb/TVxFBField.h"

#include <optional>
#include <string>

namespace closeissue {

inline std::optional<int> OptionalInt(const TVxFBField& f)
{
    return f.IsNull() ? std::nullopt : std::optional<int>(f.AsInteger());
}
inline int IntOrZero(const TVxFBField& f) { return f.IsNull() ? 0 : f.AsInteger(); }
inline std::optional<std::string> OptionalText(const TVxFBField& f)
{
    return f.IsNull() ? std::nullopt : std::optional<std::string>(f.AsString());
}
inline std::optional<TDateTime> OptionalDate(const TVxFBField& f)
{
    return f.IsNull() ? std::nullopt : std::optional<TDateTime>(f.AsDateTime());
}

}  // namespace closeissue
