/*
 * Converts between calendar fields and a day count held as a double, by way of a whole-number day
 * and millisecond of the day. Encoding checks the fields, counts days from year 1 and shifts them
 * to the 1899 base. Decoding, DateOf and TimeOf go through ToTimeStamp, so they agree on rounding
 * near midnight. The Unix conversions work on the double directly, with no time zone applied.
 */
#include "base/VxCalendar.h"

#include "base/VxException.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace {

constexpr std::int64_t MSecsPerDay = 86400000;
// Days from 0001-01-01 (day 1) to 1899-12-30.
constexpr std::int64_t DateDelta = 693594;

std::int64_t DaysBeforeYear(int year)
{
    const std::int64_t y = year - 1;
    // Leap days of the years before this one: for 1900, 1899 * 365 + 474 - 18 + 4 = 693595.
    return y * 365 + y / 4 - y / 100 + y / 400;
}

// Whole-millisecond time stamp: day number from 0001-01-01 and ms of the day.
void ToTimeStamp(TDateTime value, std::int64_t& day, std::int64_t& msec)
{
    // The fraction counts forward from midnight even below zero, hence fabs: -1.25 is 06:00 on day
    // -1.
    const double whole = std::trunc(value);
    day = static_cast<std::int64_t>(whole) + DateDelta;
    msec = static_cast<std::int64_t>(std::llround(std::fabs(value - whole) * MSecsPerDay));
    // Rounding can reach a full day: 1.9999999999 gives 86400000 ms, which becomes day 2 at 0 ms.
    if (msec >= MSecsPerDay) {
        msec -= MSecsPerDay;
        day += value < 0 ? -1 : 1;
    }
}

}  // namespace

bool IsLeapYear(int year)
{
    return (year % 4 == 0) && ((year % 100 != 0) || (year % 400 == 0));
}

int DaysInMonth(int year, int month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Keeps the table index in range; the year is not checked here.
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool IsValidDate(int year, int month, int day)
{
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysInMonth(year, month);
}

bool IsValidTime(int hour, int minute, int second, int msec)
{
    return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60 &&
           msec >= 0 && msec < 1000;
}

bool TryEncodeDate(int year, int month, int day, TDateTime& result)
{
    if (!IsValidDate(year, month, day)) return false;
    std::int64_t days = DaysBeforeYear(year);
    for (int m = 1; m < month; ++m) days += DaysInMonth(year, m);
    days += day;
    // 1900-01-01 is day 693596, so it encodes as 2.
    result = static_cast<double>(days - DateDelta);
    return true;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& result)
{
    if (!IsValidTime(hour, minute, second, msec)) return false;
    // 13:33:33.500 becomes 48813500 ms.
    const std::int64_t ms = ((hour * 60LL + minute) * 60 + second) * 1000 + msec;
    result = static_cast<double>(ms) / MSecsPerDay;
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime result = 0;
    if (!TryEncodeDate(year, month, day, result)) throw EConvertError("Invalid argument to date encode");
    return result;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec)
{
    TDateTime result = 0;
    if (!TryEncodeTime(hour, minute, second, msec, result)) {
        throw EConvertError("Invalid argument to time encode");
    }
    return result;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec)
{
    const TDateTime date = EncodeDate(year, month, day);
    const TDateTime time = EncodeTime(hour, minute, second, msec);
    // Before the base date the time is subtracted to lengthen the fraction: 06:00 on day -1 is
    // -1.25, while adding would give -0.75, which decodes as 18:00 on day 0.
    return date >= 0 ? date + time : date - time;
}

VxDateParts DecodeDate(TDateTime value)
{
    std::int64_t day = 0, msec = 0;
    ToTimeStamp(value, day, msec);
    VxDateParts parts;
    // Days before 0001-01-01 come back with all parts zero, which IsValidDate rejects.
    if (day <= 0) return parts;
    // Find the year by estimate and correction, then the month.
    int year = static_cast<int>(day / 365.2425) + 1;
    while (DaysBeforeYear(year) >= day) --year;
    while (DaysBeforeYear(year + 1) < day) ++year;
    // Day of the year, from 1. Value 60 leaves 59 in 1900; taking off January's 31 gives 28
    // February.
    std::int64_t rest = day - DaysBeforeYear(year);
    int month = 1;
    while (rest > DaysInMonth(year, month)) {
        rest -= DaysInMonth(year, month);
        ++month;
    }
    parts.year = year;
    parts.month = month;
    parts.day = static_cast<int>(rest);
    return parts;
}

VxTimeParts DecodeTime(TDateTime value)
{
    std::int64_t day = 0, msec = 0;
    ToTimeStamp(value, day, msec);
    VxTimeParts parts;
    parts.hour = static_cast<int>(msec / 3600000);
    parts.minute = static_cast<int>(msec / 60000 % 60);
    parts.second = static_cast<int>(msec / 1000 % 60);
    parts.msec = static_cast<int>(msec % 1000);
    return parts;
}

void DecodeDateTime(TDateTime value, VxDateParts& date, VxTimeParts& time)
{
    date = DecodeDate(value);
    time = DecodeTime(value);
}

TDateTime DateOf(TDateTime value)
{
    std::int64_t day = 0, msec = 0;
    ToTimeStamp(value, day, msec);
    // Uses the rounded day, so a value within half a millisecond of the next midnight can move on
    // to that date.
    return static_cast<double>(day - DateDelta);
}

TDateTime TimeOf(TDateTime value)
{
    std::int64_t day = 0, msec = 0;
    ToTimeStamp(value, day, msec);
    return static_cast<double>(msec) / MSecsPerDay;
}

TDateTime Now()
{
    const auto now = std::chrono::system_clock::now();
    // Seconds and milliseconds come from this one clock reading, so they belong to the same
    // instant.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                          local.tm_min, local.tm_sec, static_cast<int>(ms % 1000));
}

TDateTime Date()
{
    return DateOf(Now());
}

TDateTime UnixToDateTime(std::int64_t seconds)
{
    // 25569 is 1970-01-01 as a day count, so 86400 seconds give 25570.
    return 25569.0 + static_cast<double>(seconds) / 86400.0;
}

std::int64_t DateTimeToUnix(TDateTime value)
{
    // Rounds because a second stored as a fraction of a day may come back slightly below the whole
    // number.
    return std::llround((value - 25569.0) * 86400.0);
}
