// Restoring a sort from its statistics lines (TVxPostalSort::LoadStatsLine):
// each line rebuilds one options record or sort-table record; "[Done]"
// settles the current records and the price version, evaluates the list
// sections and reruns the label run of the mail class and shape.
#pragma once

#include <cstdint>

#include "base/VxCalendar.h"

// The price version a restored mailing of `mailingDate` ends at, from `code`
// (never lowered, except that a mailing of 01/26/2019 at 24 ends at 23).
std::uint8_t RestoredPriceVersion(std::uint8_t code, TDateTime mailingDate);
