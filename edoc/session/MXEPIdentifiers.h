// Identifiers the eDoc requests carry: submitter tracking ids, base-36 ids
// of a time stamp, the mod-10 check digit of statement numbers.
#pragma once

#include "base/VxCalendar.h"

#include <cstdint>
#include <string>

// 8 base-36 digits of a decimal text below 36^8. Raises EConvertError for a
// text that is not a decimal integer in that range.
std::string Int64ToBase36(const std::string& text);
// 12 digits MMDDYYHHNNSS of the working now.
std::string TimestampDigits();
std::string NewBase36TimestampID();
// The check digit of 25 digits; raises EConvertError for anything else.
char Mod10CheckDigit(const std::string& text);
// The tracking id of a moment: day of the year in two base-20 digits,
// hhnnss, milliseconds (3), then the suffix.
std::string SubmitterTrackingIDAt(TDateTime moment, const std::string& suffix);
// The 26-digit statement number of a PostalOne! statement id.
std::string StatementBarcode(const std::string& statementID);
