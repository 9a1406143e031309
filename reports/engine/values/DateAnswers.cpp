// Date answers checked as the questions dialog checks them (see DateAnswers.h).
#include "reports/engine/values/DateAnswers.h"

#include "foundation/text/VxDateTime.h"
#include "reports/engine/values/ReportText.h"
#include "reports/engine/values/ReportValueFormat.h"

namespace {

// Turns the text of a date answer into a packed date, or refuses it. PackedDateAnswer trims the
// text and tries it as a day, then as a whole month; both readers end in IsValidDay, which uses
// MonthDays for the last day. IsPackedDateAnswer applies the same day rules to a value that is
// already packed. February has 29 days in every year divisible by 4, 1900 included.
int MonthDays(int year, int month)
{
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && year % 4 == 0 ? 29 : kDays[month - 1];
}

// The month is checked before MonthDays is called, because it indexes that table.
bool IsValidDay(int year, int month, int day)
{
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= MonthDays(year, month);
}

bool ReadNumber(const std::string& text, int& value)
{
    try {
        value = StrictStrToInt(text);
        return true;
    } catch (const EConvertError&) {
        return false;
    }
}

}  // namespace

// The outputs may already be overwritten when this returns false: 02/30/2024 fills all three and
// then fails the day check.
bool ReadAnswerDay(const std::string& text, int& year, int& month, int& day)
{
    if (text.size() != 10)
        return false;
    return ReadNumber(text.substr(0, 2), month) && ReadNumber(text.substr(3, 2), day) &&
           ReadNumber(text.substr(6, 4), year) && IsValidDay(year, month, day);
}

bool ReadAnswerMonth(const std::string& text, int& year, int& month)
{
    int day = 0;
    // Puts day 01 in the middle and reuses the day check: "07/2026" becomes "07/01/2026".
    return text.size() == 7 && ReadAnswerDay(text.substr(0, 3) + "01" + text.substr(2), year, month, day);
}

bool IsPackedDateAnswer(TPackedDate date)
{
    const int year = PackedYear(date), month = PackedMonth(date), day = PackedDay(date);
    if (date == 0 || (year == 1 && month == 1 && day == 1))
        return true;
    // The packed fields must hold the whole value: no bits outside them.
    return date == PackDate(year, month, day) && (IsValidDay(year, month, day) || (day == 0 && IsValidDay(year, month, 1)));
}

std::string DateAnswerRefusal(const std::string& question, const std::string& example)
{
    return "\"" + question + "\" requires a valid " + example;
}

TPackedDate PackedDateAnswer(const std::string& question, const std::string& text)
{
    const std::string trimmed = TrimBlanks(text);
    if (trimmed.empty())
        return PackDate(1, 1, 1);
    int year = 0, month = 0, day = 0;
    if (ReadAnswerDay(PadDateText(trimmed), year, month, day))
        return PackDate(year, month, day);
    // Tests the unpadded text, so a month answer needs its two-digit month.
    if (ReadAnswerMonth(trimmed, year, month))
        return PackDate(year, month, 0);
    throw EReportAnswerError(DateAnswerRefusal(question, "date (e.g., 12/31/2006)."));
}
