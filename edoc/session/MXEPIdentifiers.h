// Identifiers the eDoc requests carry: submitter tracking ids, base-36 ids
// of a time stamp, customer group ids, the mod-10 check digit of statement
// numbers.
#pragma once

#include "base/VxCalendar.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <string>

// 8 base-36 digits of a decimal text below 36^8. Raises EConvertError for a
// text that is not a decimal integer in that range.
std::string Int64ToBase36(const std::string& text);
// 12 digits MMDDYYHHNNSS of the working now.
std::string TimestampDigits();
std::string NewBase36TimestampID();
// The customer group id of one mailing group of one send: PostalOne!
// closes "by customer group" every group opened under an id, so each send
// of each mailing names its groups by an id of its own. The Job ID of the
// group's first list (its first 16 characters; a base-36 time stamp when
// there is none) followed by random base-36 digits, kCustomerGroupIDWidth
// characters of digits and capitals in all; an id in `taken` is drawn again.
// `random` gives random bytes (the system's cryptographic generator unless
// a test hands its own); a generator that fails raises EVxException.
inline constexpr std::size_t kCustomerGroupIDWidth = 20;
std::string NewCustomerGroupID(const std::string& jobID, const std::set<std::string>& taken,
                               const std::function<bool(std::uint8_t*, std::size_t)>& random = {});
// The check digit of 25 digits; raises EConvertError for anything else.
char Mod10CheckDigit(const std::string& text);
// The tracking id of a moment: day of the year in two base-20 digits,
// hhnnss, milliseconds (3), then the suffix.
std::string SubmitterTrackingIDAt(TDateTime moment, const std::string& suffix);
// The 26-digit statement number of a PostalOne! statement id.
std::string StatementBarcode(const std::string& statementID);
