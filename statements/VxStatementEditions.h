// Edition tags: the form number, " - " and the edition (yyyymm) of a price version.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// "202601" for price version 36 ... "201701" for 22; empty outside 22 to 37.
std::string EditionOfPriceVersion(std::uint8_t priceVersion);
// "<form> - <edition>" when the version lies in first .. last, else empty.
std::string EditionTag(std::string_view form, std::uint8_t priceVersion, std::uint8_t first, std::uint8_t last);
// "Jan 2025", "Jul 2025" ... of price versions 34 to 37; empty for others.
std::string EditionMonthText(std::uint8_t priceVersion);
