// The home delivery carrier lists: one key per subscriber that the
// publisher's own carriers deliver to (newspaper, shopper, or both), in
// TBL_ADDRESS.REPORT_SORT, ordering the list by carrier and, within a
// carrier, by street or by the delivery sequence. The key ends with a mark
// of the product and address (main or alternate) that made it. The report
// query is left in ibq_RFile1, the memos of type 2 in ridsMemos.
#pragma once

#include <cstdint>
#include <string>

void GatherHomeDeliveryKeys(std::uint8_t& result);
void GatherHomeDeliveryNPKeys(std::uint8_t& result);
void GatherHomeDeliveryShopperKeys(std::uint8_t& result);

// The fixed parts of a key: a carrier number ("%3u"), an address line's
// street sort form in 50 characters, a sequence number ("%10u").
std::string HomeDeliveryCarrierPart(unsigned carrier);
std::string HomeDeliveryStreetPart(const std::string* line);
std::string HomeDeliverySequencePart(unsigned sequence);
