// Arguments shared by presort-run and presort-replay.
#include "tools/presort-run/PresortRunArguments.h"

#include <charconv>

#include "presort/core/VxPostalSort.h"

// Parses with from_chars, which accepts no leading blank or plus sign, and demands that the whole
// text is consumed; version is set only on success, so a refused text leaves the caller's value.
bool ReadPriceVersion(std::string_view text, std::uint8_t& version) {
    int value = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (failure != std::errc() || end != text.data() + text.size() || value < 1 ||
        value > TVxPostalSort::LatestPriceVersion())
        return false;
    version = static_cast<std::uint8_t>(value);
    return true;
}
