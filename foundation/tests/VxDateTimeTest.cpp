/*
 * Exercises date and time text in US and ISO forms, month arithmetic, the working date that can
 * replace today, and the reading of the system up time. Dates are day counts with day zero at
 * 12/30/1899, and several readers also return 0 for "no date". Most tests are tables of input and
 * expected result, many built on one fixed afternoon moment. The working date is shared state that
 * outlives a call, so its test runs in a fixture that clears it. The up-time tests read either the
 * system's own source or a file they name, and compare the logged steps.
 */
#include "foundation/text/VxDateTime.h"

#include "base/VxException.h"
#include "testsupport/VxTempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace {

TDateTime Moment()  // Thursday 23 July 2009, 13:33:33.500
{
    return EncodeDateTime(2009, 7, 23, 13, 33, 33, 500);
}

// Meant for 0 to 99: 5 becomes "05", 74 stays "74".
std::string TwoDigits(int value)
{
    return (value < 10 ? "0" : "") + std::to_string(value);
}

class WorkingDate : public ::testing::Test {
protected:
    // Runs even when an assertion has failed, so a forced date cannot leak into later tests.
    void TearDown() override { SetWorkingDate(false, 0); }
};

struct RecordingLogger {
    std::vector<std::string> lines;
    void Info(const std::string& text) { lines.push_back(text); }
};

}  // namespace

TEST(VxDateTimeWrite, FixedForms)
{
    EXPECT_EQ(DateToStrUS(Moment()), "07/23/2009");
    // The half second is cut off, not rounded up: 33.500 is written as 33. Of these forms only
    // DateTimeToISO keeps the milliseconds.
    EXPECT_EQ(DateTimeToStrUS(Moment()), "07/23/2009 13:33:33");
    EXPECT_EQ(DateToISO(Moment()), "2009-07-23");
    EXPECT_EQ(DateTimeToISO(Moment()), "2009-07-23T13:33:33.500");
    // Dots replace the colons of the time because Windows file names cannot contain colons.
    EXPECT_EQ(DateTimeToFileStamp(Moment()), "2009-07-23T13.33.33");
    EXPECT_EQ(DateToStrUS(0), "12/30/1899");
}

TEST(VxDateTimeWrite, PatternLetters)
{
    const TDateTime midnight = EncodeDate(2009, 7, 23);
    const TDateTime morning = EncodeDateTime(2004, 2, 29, 0, 5, 9, 7);
    // Letters work in either case, and "mm" means minutes once an hour has come before it, months
    // otherwise. The marker's own case is copied, so "am/pm" gives "am", and hour 0 shows as 12
    // with a marker. One "z" writes 7 ms as "7", three write "007". Pattern "c" leaves out a
    // midnight time, and an unclosed quote runs to the end of the pattern.
    struct Case {
        const char* pattern;
        TDateTime date;
        const char* expected;
    } cases[] = {
        {"m/d/yy", Moment(), "7/23/09"},
        {"yyyy-mm-dd hh.nn.ss", Moment(), "2009-07-23 13.33.33"},
        {"h:n:s.zzz", morning, "0:5:9.007"},
        {"hh:nn:ss.z", morning, "00:05:09.7"},
        {"mm/dd/yyyy\" at \"hh:mm:ss AM/PM", Moment(), "07/23/2009 at 01:33:33 PM"},
        {"mm/dd/yyyy HH:MM:SS AMPM", Moment(), "07/23/2009 01:33:33 PM"},
        {"hh:mm am/pm", morning, "12:05 am"},
        {"h A/P", Moment(), "1 P"},
        {"hh 'h' mm", Moment(), "13 h 33"},  // quoted text; "mm" after an hour is still the minute
        {"'Day:' dddd, mmmm d", Moment(), "Day: Thursday, July 23"},
        {"ddd mmm", morning, "Sun Feb"},
        {"ddddd t", Moment(), "07/23/2009 13:33:33"},
        {"c", Moment(), "07/23/2009 13:33:33"},
        {"c", midnight, "07/23/2009"},
        {"", Moment(), "07/23/2009 13:33:33"},
        {"yy", EncodeDate(2005, 1, 1), "05"},
        {"\"unclosed", Moment(), "unclosed"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatDateTimeUS(c.pattern, c.date), c.expected) << c.pattern;
}

TEST(VxDateTimeRead, ExpandDateDigits)
{
    const std::string year = std::to_string(ThisYear());
    // The number of digits picks the reading: four are month and day with this year added, six
    // keep a two-digit year, eight carry the full year. Five fit none of these and come back
    // unchanged. Text with separators only has them turned into slashes, without padding, and an
    // ISO time is dropped.
    const std::pair<std::string, std::string> cases[] = {
        {"0102", "01/02/" + year},
        {" 010203 ", "01/02/03"},
        {"01022005", "01/02/2005"},
        {"2009-07-23T13:33:33", "07/23/2009"},
        {"7.23.2009", "7/23/2009"},
        {"07-23-2009", "07/23/2009"},
        {"12345", "12345"},
        {"", ""},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(ExpandDateDigits(text), expected) << text;
}

TEST(VxDateTimeRead, ValidDateTexts)
{
    for (const char* text : {"07.23.2009", "07/23/2009", "2009-07-23", "2008-02-29", "7/23", "0723", "07/23/2009/"}) {
        EXPECT_TRUE(IsValidDateText(text)) << text;
    }
    // A time after the date makes the text invalid here, although the lenient reader below accepts
    // it.
    for (const char* text : {"2009-01-32", "2010-02-29", "2010-12-32", "", "7", "07/23/2009 10:00", "abc"}) {
        EXPECT_FALSE(IsValidDateText(text)) << text;
    }
}

TEST(VxDateTimeRead, LenientReaderTakesTheLeadingDate)
{
    const int y = ThisYear();
    const int windowStart = y - 50;  // two-digit years fall in windowStart .. windowStart + 99
    // In 2024 the window would run from 1974 to 2073, so "74" reads as 1974 and "73" as 2073.
    // Impossible dates such as month 13 or February 29 of 2009 give 0 instead of an error.
    const std::pair<std::string, TDateTime> cases[] = {
        {"", 0},
        {"abc", 0},
        {"13/01/2009", 0},
        {"2/29/2009", 0},
        {"07/23/2009", EncodeDate(2009, 7, 23)},
        {"07/23/2009 13:33:33", EncodeDate(2009, 7, 23)},
        {"2009-07-23T13:33:33.500", EncodeDate(2009, 7, 23)},
        {"7/23/2009 and more", EncodeDate(2009, 7, 23)},
        {"0102", EncodeDate(y, 1, 2)},
        {"7/4", EncodeDate(y, 7, 4)},
        {"1/2/" + TwoDigits(windowStart % 100), EncodeDate(windowStart, 1, 2)},
        {"1/2/" + TwoDigits((windowStart + 99) % 100), EncodeDate(windowStart + 99, 1, 2)},
        {"1/2/0009", EncodeDate(9, 1, 2)},  // four digits are taken as written
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(StrToDateLenient(text), expected) << text;
}

TEST(VxDateTimeRead, StrToDateTimeUS)
{
    const TDateTime day = EncodeDate(2009, 7, 23);
    // Time parts left out count as zero, and 12:05 am is hour 0. Blank text gives 0.
    const std::pair<const char*, TDateTime> cases[] = {
        {"", 0},
        {"   ", 0},
        {"07/23/2009", day},
        {"07/23/2009 13", day + EncodeTime(13, 0, 0, 0)},
        {"07/23/2009 13:33", day + EncodeTime(13, 33, 0, 0)},
        {" 07/23/2009 13:33:33 ", day + EncodeTime(13, 33, 33, 0)},
        {"07/23/2009 13:33:33.500", Moment()},
        {"07/23/2009 01:33 PM", day + EncodeTime(13, 33, 0, 0)},
        {"07/23/2009 12:05 am", day + EncodeTime(0, 5, 0, 0)},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(StrToDateTimeUS(text), expected) << text;

    // Unlike the lenient reader, this one throws on whatever it cannot use: trailing text, a time
    // without a date, or hour 13 together with PM.
    for (const char* bad : {"garbage", "07/23/2009 25:00", "07/23/2009 13:33 x", "02/30/2009", "13:33", "07/23/2009 13 PM"}) {
        EXPECT_THROW(StrToDateTimeUS(bad), EConvertError) << bad;
    }
}

TEST(VxDateTimeRead, ISOToDateTime)
{
    EXPECT_EQ(ISOToDateTime(DateTimeToISO(Moment())), Moment());
    EXPECT_EQ(ISOToDateTime("2009-07-23"), EncodeDate(2009, 7, 23));
    EXPECT_EQ(ISOToDateTime("2009-07-23T13:33:33"), EncodeDateTime(2009, 7, 23, 13, 33, 33, 0));
    // A good date followed by an unreadable time gives 0, not the date alone.
    for (const char* bad : {"", "garbage", "2009-13-01", "2009-07-23Tnoon"}) EXPECT_EQ(ISOToDateTime(bad), 0) << bad;
}

TEST(VxDateTimeRead, RoundTripsAtMonthEndsAndLeapDays)
{
    // 1900 and 2100 divide by four yet are not leap years, while 2000 is, so February ends on the
    // 28th in the first two and on the 29th in 2000.
    for (int year : {1900, 2000, 2004, 2009, 2100}) {
        for (int month = 1; month <= 12; ++month) {
            const TDateTime date = EncodeDate(year, month, DaysInMonth(year, month));
            EXPECT_EQ(StrToDateLenient(DateToStrUS(date)), date) << DateToStrUS(date);
            // The last millisecond of the day shows rounding errors: rounding up would move the
            // stamp into the next day.
            const TDateTime stamp = date + EncodeTime(23, 59, 59, 999);
            EXPECT_EQ(ISOToDateTime(DateTimeToISO(stamp)), stamp) << DateTimeToISO(stamp);
        }
    }
}

TEST(VxDateTimeMonths, AddMonthsClamped)
{
    // A day the target month lacks becomes that month's last day: January 31 plus one month is
    // February 28 in 2005 and February 29 in 2008. Negative counts cross years, so 14 months back
    // from January 2005 is November 2003.
    struct Case {
        int months;
        TDateTime from;
        TDateTime expected;
    } cases[] = {
        {0, EncodeDate(2009, 7, 23), EncodeDate(2009, 7, 23)},
        {-1, EncodeDate(2005, 1, 1), EncodeDate(2004, 12, 1)},
        {1, EncodeDate(2005, 1, 31), EncodeDate(2005, 2, 28)},
        {1, EncodeDate(2008, 1, 31), EncodeDate(2008, 2, 29)},
        {3, EncodeDate(2009, 3, 31), EncodeDate(2009, 6, 30)},
        {12, EncodeDate(2004, 2, 29), EncodeDate(2005, 2, 28)},
        {-14, EncodeDate(2005, 1, 15), EncodeDate(2003, 11, 15)},
        {11, EncodeDate(2005, 1, 15), EncodeDate(2005, 12, 15)},
        {24, EncodeDate(2005, 12, 31), EncodeDate(2007, 12, 31)},
        {-12, EncodeDate(2005, 12, 31), EncodeDate(2004, 12, 31)},
        {1, Moment(), EncodeDate(2009, 8, 23)},  // the time of day is dropped
        {1, EncodeDate(9999, 12, 1), 0},         // beyond the calendar: no date
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AddMonthsClamped(c.months, c.from), c.expected) << c.months << " from " << DateToStrUS(c.from);
    }
}

TEST(VxDateTimeMonths, WithinMonths)
{
    const TDateTime d = EncodeDate(2009, 7, 23);
    for (int months : {0, 1, 2, 3, 9, 12, 18, 40}) EXPECT_TRUE(WithinMonths(months, d, d)) << months;
    // The distance is counted in calendar months, not days: d + 32 is August 24, one month on,
    // while July 1 and July 31 further down are zero months apart.
    EXPECT_FALSE(WithinMonths(0, d + 32, d));
    EXPECT_FALSE(WithinMonths(0, d + 45, d));
    EXPECT_FALSE(WithinMonths(2, d + 92, d));
    // The limit holds in both directions; d - 92 is April 22, three months back.
    EXPECT_FALSE(WithinMonths(2, d - 92, d));
    EXPECT_FALSE(WithinMonths(12, d + 400, d));
    EXPECT_TRUE(WithinMonths(2, AddMonthsClamped(2, d), d));
    EXPECT_TRUE(WithinMonths(2, d, AddMonthsClamped(2, d)));
    EXPECT_TRUE(WithinMonths(360, AddMonthsClamped(12, d), d));
    EXPECT_TRUE(WithinMonths(0, EncodeDate(2009, 7, 1), EncodeDateTime(2009, 7, 31, 23, 0, 0, 0)));
    // Months are numbered year * 12 + month, here 24115, so neighbouring months differ by one even
    // across a year's end.
    EXPECT_EQ(MonthNumber(d), 2009 * 12 + 7);
}

TEST_F(WorkingDate, ReplacesTodayWhileSet)
{
    EXPECT_FALSE(IsWorkingDateSet());
    EXPECT_EQ(WorkingToday(), Date());

    // The 15:30 is not kept: WorkingToday returns the bare date, and WorkingNow joins that date to
    // the clock's current time.
    const TDateTime forced = EncodeDateTime(2009, 7, 23, 15, 30, 0, 0);
    SetWorkingDate(true, forced);
    EXPECT_TRUE(IsWorkingDateSet());
    EXPECT_EQ(WorkingToday(), EncodeDate(2009, 7, 23));

    // Clock readings on both sides of the call bound the time of day WorkingNow may return.
    const TDateTime before = Now();
    const TDateTime working = WorkingNow();
    const TDateTime after = Now();
    EXPECT_EQ(DateOf(working), EncodeDate(2009, 7, 23));
    if (DateOf(before) == DateOf(after)) {  // the clock did not pass midnight meanwhile
        EXPECT_GE(TimeOf(working), TimeOf(before));
        EXPECT_LE(TimeOf(working), TimeOf(after));
    }
    EXPECT_EQ(ThisYear(), DecodeDate(Now()).year);  // the system clock's year, not 2009

    SetWorkingDate(false, 0);
    EXPECT_FALSE(IsWorkingDateSet());
    EXPECT_EQ(DateOf(WorkingNow()), DateOf(Now()));
}

TEST(VxDateTimeUpTime, ReadsTheSystemUpTimeAndLogsEachStep)
{
    RecordingLogger logger;
    EXPECT_GT(GetSystemUpTime(logger), 0.0);
    // The whole list is compared, so a read that had to enlarge the 4096-byte buffer would fail
    // here through its extra line.
    const std::vector<std::string> expected{
        "Allocate a buffer using the default size: 4096",
        "Query the performance data value",
        "Close the performance data registry hive",
        "Free the allocated buffer.",
    };
    EXPECT_EQ(logger.lines, expected);
}

TEST(VxDateTimeUpTime, FailedReadGivesZeroAndLogsTheError)
{
    std::vector<std::string> lines;
    const double days = GetSystemUpTime([&](const std::string& text) { lines.push_back(text); },
                                        "/nonexistent/vx-uptime");
    EXPECT_EQ(days, 0.0);
    // One line more than a successful read: the error is added after the query step, and the
    // closing and freeing steps are still logged. Code 2 is the system's "no such file" error.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[2], "Performance data value query failed with error code 2: No such file or directory");
    EXPECT_EQ(lines[3], "Close the performance data registry hive");
    EXPECT_EQ(lines[4], "Free the allocated buffer.");
}

TEST(VxDateTimeUpTime, LargeAndMalformedFiles)
{
    const VxTempFolder tmp;
    const std::filesystem::path folder = tmp.Path();
    const auto large = folder / "large";
    // The first number is seconds: 172800 / 86400 = 2 days. With the padding the file has 9015
    // bytes, too many for 4096 or 8192, so the buffer reaches 12288. The temporary stream closes
    // at the end of the statement, which puts the data on disk before it is read.
    std::ofstream(large) << "172800.00 5.00" << std::string(9000, ' ') << "\n";
    const auto bad = folder / "bad";
    std::ofstream(bad) << "unknown\n";

    std::vector<std::string> lines;
    const auto log = [&](const std::string& text) { lines.push_back(text); };
    EXPECT_DOUBLE_EQ(GetSystemUpTime(log, large.string()), 2.0);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Re-allocated the buffer to be larger: 12288"), lines.end());
    EXPECT_EQ(GetSystemUpTime(log, bad.string()), 0.0);
    // A null log function is allowed; the result is the same without the lines.
    EXPECT_EQ(GetSystemUpTime(nullptr, large.string()), 2.0);
}
