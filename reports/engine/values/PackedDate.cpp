// Packed dates (see PackedDate.h).
#include "reports/engine/values/PackedDate.h"

#include "reports/engine/values/ReportValueFormat.h"

#include <algorithm>

// Converts between date texts, packed dates, days of the year and day numbers. AddDaysToPackedDate
// goes through the day of the year and back, using the kDaysBefore table, while PackedDateWeekday
// builds on PackedDateDayNumber, which does not use that table. The two sides count leap years
// differently, so 29 February 1900 exists for the first and not for the second.
const char* const MonthAbbreviations[13] = {"   ", "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

namespace {

// The row is chosen by LeapByFour and the column is the month itself; column 0 only keeps month 0
// inside the table.
constexpr int kDaysBefore[2][13] = {
    {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335},
};

int LeapByFour(int year) { return year % 4 == 0 ? 1 : 0; }
int YearLength(int year) { return LeapByFour(year) ? 366 : 365; }

// The decimal number at characters [first, first + count) (1-based):
// leading blanks skipped, reading stops at the first non-digit.
int NumberAt(const std::string& text, int first, int count)
{
    int value = 0;
    std::size_t i = static_cast<std::size_t>(first - 1);
    const std::size_t end = std::min(text.size(), i + static_cast<std::size_t>(count));
    while (i < end && text[i] == ' ')
        ++i;
    for (; i < end && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

}  // namespace

TPackedDate DateTextToPacked(std::uint32_t format, const std::string& text)
{
    std::string t;
    for (char ch : text.substr(0, 20))
        if (ch != '-' && ch != '/')
            t += ch;
    // These defaults stay for an unknown format, or an fmtDateMDY text of neither 8 nor 6
    // characters, and pack to 545 (01/01/0001).
    int year = 1, month = 1, day = 1;
    switch (format) {
    case fmtDateMDY:
        if (t.size() == 8) {
            month = NumberAt(t, 1, 2), day = NumberAt(t, 3, 2), year = NumberAt(t, 5, 4);
        } else if (t.size() == 6) {
            month = NumberAt(t, 1, 2), year = NumberAt(t, 3, 4), day = 0;
        }
        break;
    case fmtDateYMD: year = NumberAt(t, 1, 4), month = NumberAt(t, 5, 2), day = NumberAt(t, 7, 2); break;
    case fmtDateYDM: year = NumberAt(t, 1, 4), day = NumberAt(t, 5, 2), month = NumberAt(t, 7, 2); break;
    case fmtDateMYD: month = NumberAt(t, 1, 2), year = NumberAt(t, 3, 4), day = NumberAt(t, 7, 2); break;
    case fmtDateDMY: day = NumberAt(t, 1, 2), month = NumberAt(t, 3, 2), year = NumberAt(t, 5, 4); break;
    case fmtDateDYM: day = NumberAt(t, 1, 2), year = NumberAt(t, 3, 4), month = NumberAt(t, 7, 2); break;
    case fmtDateMonthName: {
        day = NumberAt(t, 5, 2), year = NumberAt(t, 8, 4);
        // A name that matches no abbreviation counts as December; the comparison is
        // case-sensitive.
        month = 12;
        const std::string name = t.substr(0, 3);
        for (int m = 1; m <= 12; ++m)
            if (name == MonthAbbreviations[m]) {
                month = m;
                break;
            }
        break;
    }
    default: break;
    }
    return PackDate(year, month, day);
}

int PackedDateDayOfYear(TPackedDate date)
{
    std::string text;
    FormatReportFieldValue(fmtDateMDY, &date, 10, text);
    const int month = NumberAt(text, 1, 2), day = NumberAt(text, 4, 2), year = NumberAt(text, 7, 4);
    return kDaysBefore[LeapByFour(year)][std::clamp(month, 0, 12)] + day;
}

int DayOfYearToMonthDay(int dayOfYear, int year)
{
    if (dayOfYear <= 0)
        return -1;
    const int* before = kDaysBefore[LeapByFour(year)];
    int month = 1;
    // Keeps the last month that starts before the given day. Day 60 is 1 March in 2023 (59 days
    // before March) but 29 February in 2024 (60 days before).
    for (int m = 1; m <= 12; ++m)
        if (before[m] < dayOfYear)
            month = m;
    return month * 32 + (dayOfYear - before[month]);
}

void AddDaysToPackedDate(TPackedDate& date, int days)
{
    int d = PackedDateDayOfYear(date) + days;
    int year = date / 512;
    while (d > YearLength(year)) {
        d -= YearLength(year);
        ++year;
    }
    if (d < 0) {
        --year;
        d += YearLength(year);
    }
    int monthDay = DayOfYearToMonthDay(d, year);
    // Day 0 is the last day of the year before: 1 January 2024 less one day gives 0 here and
    // becomes 31 December 2023.
    if (monthDay == -1) {
        monthDay = 12 * 32 + 31;
        --year;
    }
    date = year * 512 + monthDay;
}

int PackedDateDayNumber(TPackedDate date)
{
    int year = (date / 512) & 0xFFFF;
    if (year < 100)
        year += 1900;
    int month = PackedMonth(date);
    const int day = PackedDay(date);
    // Handled apart because the shift below would move these two months into 1599 and make n
    // negative.
    if (year == 1600 && month <= 2)
        return month == 1 ? day - 1 : day + 30;
    // Counts months from March, so that the leap day falls at the end of the shifted year. 1 March
    // 1600 then gives 0 + 0 + 0 + 1 + 59 = 60.
    if (month > 2) {
        month -= 3;
    } else {
        month += 9;
        --year;
    }
    const int n = year - 1600;
    return (n / 100) * 146097 / 4 + (n % 100) * 1461 / 4 + (month * 153 + 2) / 5 + day + 59;
}

int PackedDateWeekday(int year, int month, int day)
{
    // Day 0, 1 January 1600, was a Saturday, hence the 6.
    return (PackedDateDayNumber(PackDate(year, month, day)) + 6) % 7;
}
