// TVxDateTimeUnitTest (see TVxDateTimeUnitTest.h).
#include "shell/testbed/TVxDateTimeUnitTest.h"

#include "base/VxCalendar.h"
#include "foundation/text/VxDateTime.h"

#include <string>
#include <utility>

namespace {

void CheckText(const std::string& got, const std::string& expected, const std::string& what)
{
    TTestCase::Check(got == expected, what + " gave " + got + " instead of " + expected + ".");
}

// The user's forced date, if any, is back when the test ends.
class TWorkingDateKept {
public:
    TWorkingDateKept() : set_(IsWorkingDateSet()), date_(WorkingNow()) {}
    ~TWorkingDateKept() { SetWorkingDate(set_, set_ ? date_ : 0); }
    TWorkingDateKept(const TWorkingDateKept&) = delete;
    TWorkingDateKept& operator=(const TWorkingDateKept&) = delete;

private:
    bool set_;
    TDateTime date_;
};

void DateTextTests()
{
    const std::string year = std::to_string(ThisYear());
    const std::pair<std::string, std::string> expansions[] = {
        {"0102", "01/02/" + year},       {"010203", "01/02/03"},   {"01022005", "01/02/2005"},
        {"2009-07-23T13:33:33", "07/23/2009"}, {"7.23.2009", "7/23/2009"}, {"07-23-2009", "07/23/2009"},
    };
    for (const auto& [text, expected] : expansions) CheckText(ExpandDateDigits(text), expected, "ExpandDateDigits(" + text + ")");
    for (const char* text : {"07.23.2009", "07/23/2009", "2009-07-23", "2008-02-29"})
        TTestCase::Check(IsValidDateText(text), std::string(text) + " should be a valid date.");
    for (const char* text : {"2009-01-32", "2010-02-29", "2010-12-32"})
        TTestCase::Check(!IsValidDateText(text), std::string(text) + " should not be a valid date.");
    TTestCase::Check(StrToDateLenient("") == 0, "StrToDateLenient of an empty text should be 0.");
    TTestCase::Check(StrToDateLenient("07/23/2009 13:33:33") == EncodeDate(2009, 7, 23),
                     "StrToDateLenient should drop the time after the date.");
}

void MonthTests()
{
    const TDateTime d = EncodeDate(2009, 7, 23);
    for (int months : {0, 1, 2, 3, 9, 12, 18, 40})
        TTestCase::Check(WithinMonths(months, d, d), "A date should be within " + std::to_string(months) +
                                                         " months of itself.");
    TTestCase::Check(!WithinMonths(0, d + 32, d), "Dates 32 days apart are not within 0 months.");
    TTestCase::Check(!WithinMonths(0, d + 45, d), "Dates 45 days apart are not within 0 months.");
    TTestCase::Check(!WithinMonths(2, d + 92, d), "Dates 92 days apart are not within 2 months.");
    TTestCase::Check(!WithinMonths(12, d + 400, d), "Dates 400 days apart are not within 12 months.");
    TTestCase::Check(WithinMonths(2, AddMonthsClamped(2, d), d), "A date 2 months on is within 2 months.");
    TTestCase::Check(WithinMonths(360, AddMonthsClamped(12, d), d), "A date 12 months on is within 360 months.");

    const std::pair<TDateTime, TDateTime> additions[] = {
        {AddMonthsClamped(0, d), d},
        {AddMonthsClamped(-1, EncodeDate(2005, 1, 1)), EncodeDate(2004, 12, 1)},
        {AddMonthsClamped(1, EncodeDate(2005, 1, 31)), EncodeDate(2005, 2, 28)},
        {AddMonthsClamped(3, EncodeDate(2009, 3, 31)), EncodeDate(2009, 6, 30)},
    };
    for (const auto& [got, expected] : additions)
        CheckText(DateToStrUS(got), DateToStrUS(expected), "AddMonthsClamped");
}

void WorkingDateTests()
{
    TWorkingDateKept kept;
    SetWorkingDate(true, EncodeDateTime(2009, 7, 23, 15, 30, 0, 0));
    CheckText(DateTimeToStrUS(WorkingToday()), DateTimeToStrUS(EncodeDate(2009, 7, 23)), "WorkingToday");
    CheckText(DateToStrUS(WorkingNow()), "07/23/2009", "WorkingNow");
}

void StampTests()
{
    const TDateTime moment = EncodeDateTime(2009, 7, 23, 13, 33, 33, 500);
    CheckText(DateTimeToISO(moment), "2009-07-23T13:33:33.500", "DateTimeToISO");
    TTestCase::Check(ISOToDateTime(DateTimeToISO(moment)) == moment, "ISOToDateTime should read the ISO text back.");
    TTestCase::Check(ISOToDateTime("2009-07-23") == EncodeDate(2009, 7, 23),
                     "ISOToDateTime of a date should give that date at midnight.");
    TTestCase::Check(ISOToDateTime("garbage") == 0, "ISOToDateTime of garbage should be 0.");
    CheckText(DateTimeToFileStamp(moment), "2009-07-23T13.33.33", "DateTimeToFileStamp");
}

}  // namespace

TVxDateTimeUnitTest::TVxDateTimeUnitTest() : TTestCase("TVxDateTimeUnitTest")
{
    Publish("UtilityFunctionTests", [this] { UtilityFunctionTests(); });
}

void TVxDateTimeUnitTest::UtilityFunctionTests()
{
    DateTextTests();
    MonthTests();
    WorkingDateTests();
    StampTests();
}
