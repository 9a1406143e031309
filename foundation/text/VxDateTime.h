// VxDateTime: the one way the program writes and reads dates. Fixed US forms
// ("mm/dd/yyyy", "hh:nn:ss") whatever the machine's locale, ISO forms for
// stored time stamps and file names, a lenient reader for what users type,
// calendar-month arithmetic, and the working date: a process-wide date that,
// while set, takes the place of today in every date computation.
//
// TDateTime and the calendar conversions come from foundation/base.
#pragma once

#include "base/VxCalendar.h"

#include <functional>
#include <string>

// Working date. Plain values without a lock: set and read on the main thread.
void SetWorkingDate(bool set, TDateTime date);
bool IsWorkingDateSet();
// The working date's day when set, otherwise today; no time of day.
TDateTime WorkingToday();
// Now, with the working date's day in place of today's while it is set.
TDateTime WorkingNow();
// The system clock's year (not the working date's).
int ThisYear();

// Writing, always with the US settings.
std::string DateToStrUS(TDateTime date);
// Two-digit month and day: "1/2/2005" -> "01/02/2005", "12/5/2005" ->
// "12/05/2005" ("/", "." or "-"); two-digit texts and yyyy-mm-dd stay.
std::string PadDateText(const std::string& text);
std::string DateTimeToStrUS(TDateTime date);
// Pattern letters of the run-time library: d dd ddd dddd ddddd dddddd, m mm mmm mmmm, yy yyyy,
// h hh, n nn, s ss, z zzz, t tt, c, am/pm a/p ampm, "/" ":", and text in
// single or double quotes. "m" right after an hour is the minute.
std::string FormatDateTimeUS(const std::string& pattern, TDateTime date);
std::string DateTimeToFileStamp(TDateTime date);
std::string DateToISO(TDateTime date);
std::string DateTimeToISO(TDateTime date);

// Reading. 0 stands for no date; only StrToDateTimeUS throws (EConvertError).
std::string ExpandDateDigits(const std::string& text);
TDateTime StrToDateLenient(const std::string& text);
bool IsValidDateText(const std::string& text);
TDateTime StrToDateTimeUS(const std::string& text);
TDateTime ISOToDateTime(const std::string& text);

// Calendar-month arithmetic.
TDateTime AddMonthsClamped(int months, TDateTime date);
bool WithinMonths(int months, TDateTime a, TDateTime b);
int MonthNumber(TDateTime date);

// Receives each step of GetSystemUpTime as an info-level log line.
using VxInfoLog = std::function<void(const std::string&)>;

// Days since the system started, read from the system's own uptime file;
// 0 when it cannot be read.
double GetSystemUpTime(const VxInfoLog& logInfo, const std::string& uptimeFile = "/proc/uptime");

// Any logger with Info(text), such as the program's logger.
template <typename Logger>
    requires requires(Logger& logger, const std::string& text) { logger.Info(text); }
double GetSystemUpTime(Logger& logger)
{
    return GetSystemUpTime([&logger](const std::string& text) { logger.Info(text); });
}
