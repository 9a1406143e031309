// Restoring a sort from its statistics lines (TVxPostalSort::LoadStatsLine):
// each line rebuilds one options record or sort-table record; "[Done]"
// settles the current records and the price version, evaluates the list
// sections and reruns the label run of the mail class and shape.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/VxCalendar.h"
#include "base/VxRecordFile.h"

// The price version a restored mailing of `mailingDate` ends at, from `code`
// (never lowered, except that a mailing of 01/26/2019 at 24 ends at 23).
std::uint8_t RestoredPriceVersion(std::uint8_t code, TDateTime mailingDate);

// A file of statistics lines (as presort-replay reads it) is a record file
// from outside: every line of a known type and at least as long as its
// layout (the shorter '0' and '?' lines of earlier layouts included), so a
// line cut short is refused instead of read with blank columns. An empty
// line is passed over.
std::string StatsLineDamage(std::string_view line);
TVxTextRecordRule StatsFileRule();
