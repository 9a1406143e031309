// MakeCloseFixture: a list ready to close, the same for the same count and
// seed: the subscribers of make-sample-list moved onto the ZIPs and carrier
// routes of the program folder's postal tables, a weekly Periodicals
// newspaper on Wednesday (last close 2026-07-01, address select option 2),
// a shopper on Wednesday mailed as Marketing Mail with bundle routes, ten
// sublists (one SIMPLE_SAMPLE), twenty inserts on up to 500 routes, ZIPs,
// a three-digit prefix and "ALL", smart-sampling routes, two mail entry
// points and the postal exception tables (with a "FORGN" sack order).
#pragma once

#include <cstdint>
#include <string>

struct TCloseFixtureOptions {
    std::string ListFile;       // the new list; must not exist
    std::string TemplateFile;   // listmeta.zcb
    std::string PostalDataFolder;  // empty: the configured one
    int Count = 200;
    std::uint32_t Seed = 1;
};

// Raises EVxException when the list exists or cannot be written.
void MakeCloseFixture(const TCloseFixtureOptions& options);
