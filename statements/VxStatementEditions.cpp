/*
 * Turns a price version into the edition texts that statement documents carry, with empty text for
 * versions outside the range.
 */
#include "statements/VxStatementEditions.h"

#include <array>

namespace {

// Price versions 22 .. 37.
constexpr std::array<const char*, 16> Editions = {"201701", "201801", "201901", "202001", "202101", "202108",
                                                  "202201", "202207", "202301", "202307", "202401", "202407",
                                                  "202501", "202507", "202601", "202607"};

}  // namespace

std::string EditionOfPriceVersion(std::uint8_t priceVersion) {
    if (priceVersion < 22 || priceVersion > 37) return {};
    // The table starts at version 22, so version 36 reads index 14, "202601". A new version needs
    // a new entry and a higher upper bound above.
    return Editions[priceVersion - 22];
}

std::string EditionTag(std::string_view form, std::uint8_t priceVersion, std::uint8_t first, std::uint8_t last) {
    // The range is the caller's, and may be narrower than the table: version 33 with 34 to 37
    // gives empty text.
    if (priceVersion < first || priceVersion > last) return {};
    return std::string(form) + " - " + EditionOfPriceVersion(priceVersion);
}

std::string EditionMonthText(std::uint8_t priceVersion) {
    switch (priceVersion) {
        case 34: return "Jan 2025";
        case 35: return "Jul 2025";
        case 36: return "Jan 2026";
        case 37: return "Jul 2026";
        default: return {};
    }
}
