// The plain rules of the undo of closes: the month starts that bound the
// income rows kept, and the keys taken back from a close-issue history text.
#pragma once

#include "base/VxCalendar.h"

#include <string>
#include <utility>
#include <vector>

namespace closeissue {

// The first day of the month `months` after the reset date's month.
TDateTime MonthStartAfter(TDateTime reset, int months);

// The List. keys and values the first close document of a history text
// holds, in their order; an element is used only when its content is a
// ten-character "mm/dd/yyyy" date of a year after 1980.
std::vector<std::pair<std::string, std::string>> KeysFromHistory(const std::string& history);

}  // namespace closeissue
