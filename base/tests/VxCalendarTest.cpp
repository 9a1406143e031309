/*
 * Checks the conversion between calendar dates and day numbers counted from 30 December 1899, with
 * the time of day carried in the same value, and between such values and Unix seconds.
 */
#include "base/VxCalendar.h"
#include "base/VxException.h"

#include <gtest/gtest.h>

TEST(VxCalendar, KnownSerialNumbers)
{
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
    EXPECT_EQ(EncodeDate(1900, 1, 1), 2.0);
    EXPECT_EQ(EncodeDate(1970, 1, 1), 25569.0);
    EXPECT_EQ(EncodeDate(2009, 7, 23), 40017.0);
    // Days before day zero count downwards.
    EXPECT_EQ(EncodeDate(1899, 12, 29), -1.0);
}

TEST(VxCalendar, DatesRoundTripAcrossMonthEndsAndLeapYears)
{
    for (int year : {1, 1899, 1900, 2000, 2004, 2100, 2026, 9999}) {
        for (int month = 1; month <= 12; ++month) {
            // The last day varies with month and year, so 29 February is tried in 2000 and 2004.
            for (int day : {1, 28, DaysInMonth(year, month)}) {
                const VxDateParts p = DecodeDate(EncodeDate(year, month, day));
                EXPECT_EQ(p.year, year);
                EXPECT_EQ(p.month, month);
                EXPECT_EQ(p.day, day);
            }
        }
    }
    EXPECT_EQ(DaysInMonth(2000, 2), 29);
    EXPECT_EQ(DaysInMonth(1900, 2), 28);
    // 2010 is no leap year: the date is refused, not moved into March.
    EXPECT_THROW(EncodeDate(2010, 2, 29), EConvertError);
}

TEST(VxCalendar, TimeDecodesToWholeMilliseconds)
{
    const TDateTime t = EncodeDateTime(2009, 7, 23, 13, 33, 33, 500);
    const VxTimeParts p = DecodeTime(t);
    EXPECT_EQ(p.hour, 13);
    EXPECT_EQ(p.minute, 33);
    EXPECT_EQ(p.second, 33);
    EXPECT_EQ(p.msec, 500);
    EXPECT_EQ(DateOf(t), 40017.0);
    const VxTimeParts last = DecodeTime(EncodeTime(23, 59, 59, 999));
    // Packs the four parts into one number: 230000000 + 5900000 + 59000 + 999.
    EXPECT_EQ(last.hour * 10000000 + last.minute * 100000 + last.second * 1000 + last.msec, 235959999);
}

TEST(VxCalendar, UnixSecondsConvert)
{
    EXPECT_EQ(UnixToDateTime(0), 25569.0);
    EXPECT_EQ(DateTimeToUnix(EncodeDateTime(2001, 9, 9, 1, 46, 40, 0)), 1000000000);
}
