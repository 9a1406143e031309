// Fixed-column texts of the outputs.
#include "presort/outputs/VxFixedText.h"

#include <cstdio>

#include "presort/core/VxRuntime.h"

std::string Filled(std::int64_t value, std::size_t width, char fill) {
    std::string text = std::to_string(value);
    if (text.size() < width) text.insert(0, width - text.size(), fill);
    return text;
}

std::string Fit(std::string_view text, std::size_t width) {
    std::string out(text.substr(0, width));
    out.resize(width, ' ');
    return out;
}

std::string Fixed(double value, int width, int places) {
    char text[64];
    std::snprintf(text, sizeof text, "%*.*f", width, places, value);
    return text;
}

TVxStatsLine& TVxStatsLine::U(std::int64_t value, int width) { return Raw(vxrt::FormatU(value, width)); }
TVxStatsLine& TVxStatsLine::UZero(std::int64_t value, int width) { return Raw(vxrt::FormatU(value, width, width)); }
