// The carriers' lists that read several fixed queries at once: the route
// lists of newspaper and shopper delivery, the contractor bill of a close
// date, the carriers' tips of a date range and the paying subscribers'
// last payments. They write no sort keys: they give the free queries of the
// open list (ibq_RFile1 .. 9, 16) their select texts, with the answers'
// dates bound, and the report engine walks them.
#pragma once

#include <cstdint>

void GatherNewspaperRouteLists(std::uint8_t& result);
void GatherShopperRouteLists(std::uint8_t& result);
void GatherContractorBills(std::uint8_t& result);
void GatherContractorTips(std::uint8_t& result);
void GatherLastPayments(std::uint8_t& result);
