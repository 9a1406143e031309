// Dotted version texts.
#include "foundation/system/VxVersion.h"

#include "foundation/text/VxStrUtil.h"

TVxVersion::TVxVersion(const std::string& text)
{
    const size_t first = text.find('.');
    if (first == std::string::npos)
        return;
    const size_t second = text.find('.', first + 1);
    const size_t third = second == std::string::npos ? std::string::npos : text.find('.', second + 1);
    Major = StrToIntSafe(text.substr(0, first));
    Minor = StrToIntSafe(text.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1));
    if (second != std::string::npos)
        Release = StrToIntSafe(text.substr(second + 1, third == std::string::npos ? std::string::npos : third - second - 1));
    if (third != std::string::npos)
        Build = StrToIntSafe(text.substr(third + 1));
}

std::string TVxVersion::AsString() const
{
    std::string text = std::to_string(Major) + "." + std::to_string(Minor);
    if (Build > 0 && Build != 32767)
        text += "." + std::to_string(Build);
    return text;
}
