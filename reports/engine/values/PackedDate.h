// PackedDate: the report language's dates, year x 512 + month x 32 + day
// (0 is no date; day 0 with a month is a whole month of a year). Day
// arithmetic counts every year divisible by 4 as a leap year, as the older
// product did; the day number and weekday follow the Gregorian calendar.
// Nothing here raises or keeps state.
#pragma once

#include <cstdint>
#include <string>

using TPackedDate = std::int32_t;

// Date format flags: one at a time selects a date text's layout.
enum TReportDateFormat : std::uint32_t {
    fmtDateMDY = 1,
    fmtDateYMD = 2,
    fmtDateYDM = 4,
    fmtDateMYD = 8,
    fmtDateDMY = 16,
    fmtDateDYM = 32,
    fmtDateMonthName = 64,
};

constexpr TPackedDate PackDate(int year, int month, int day) { return year * 512 + month * 32 + day; }
constexpr int PackedYear(TPackedDate date) { return (date >> 9) & 0x7FFF; }
constexpr int PackedMonth(TPackedDate date) { return (date >> 5) & 0x0F; }
constexpr int PackedDay(TPackedDate date) { return date & 0x1F; }

// "Jan" .. "Dec" at 1..12; three blanks at 0.
extern const char* const MonthAbbreviations[13];

// Reads the parts by position from the text without its "-" and "/"; no
// range checks (month 13 packs as given).
TPackedDate DateTextToPacked(std::uint32_t format, const std::string& text);
int PackedDateDayOfYear(TPackedDate date);
// Month x 32 + day; -1 when dayOfYear <= 0.
int DayOfYearToMonthDay(int dayOfYear, int year);
void AddDaysToPackedDate(TPackedDate& date, int days);
// Days from 1 January 1600 (day 0); a year below 100 counts as 1900 + year.
int PackedDateDayNumber(TPackedDate date);
// 0 Sunday .. 6 Saturday.
int PackedDateWeekday(int year, int month, int day);
