// The level code tables of the Periodicals container and bundle counts,
// shared by the container-bundle report and the statement line items.
#pragma once

#include <map>
#include <string>

namespace edoc {

using TCodeTable = std::map<std::string, std::string>;

// The code's row; empty when no row matches.
std::string Lookup(const TCodeTable& table, const std::string& code);

// Container level of a bundle count (no carrier-route row).
extern const TCodeTable kBundleContainerLevels;
// Container level of a sack, tray or pallet count.
extern const TCodeTable kContainerLevels;
// Bundle level of a bundle count.
extern const TCodeTable kBundleLevels;
// Entry level of a container count in the container-bundle report.
extern const TCodeTable kEntryLevels;

}  // namespace edoc
