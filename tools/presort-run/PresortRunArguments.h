// Arguments shared by presort-run and presort-replay.
#pragma once

#include <cstdint>
#include <string_view>

// "--price-version N": a whole number from 1 to the newest price version
// the engine knows; false for anything else ("abc", "999", "-1").
bool ReadPriceVersion(std::string_view text, std::uint8_t& version);
