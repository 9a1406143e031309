// EarnedIncome: the gatherer of the earned income report. It leaves in
// ibq_RFile1 the income transactions of one month (the report's second
// answer, "MM/YYYY") joined with their subscribers, ordered by subscriber
// and date, or by delivery type first when the fifth answer is Yes.
#pragma once

#include "base/VxCalendar.h"

#include <cstdint>
#include <string>

void GatherEarnedIncome(std::uint8_t& result);

// The first and last day of the month of an answer such as "03/2024";
// false for a month outside 01..12, a year outside 1980..3000 or a text
// that is no month and year.
struct TIncomeMonth {
    TDateTime First = 0;
    TDateTime Last = 0;
};
bool IncomeMonthRange(const std::string& answer, TIncomeMonth& range);
