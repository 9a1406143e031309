// TDateTime: days since 1899-12-30 as a double, the time of day as the
// fraction. The calendar conversions every date routine builds on.
#pragma once

#include <cstdint>

using TDateTime = double;

struct VxDateParts {
    int year = 0, month = 0, day = 0;
};

struct VxTimeParts {
    int hour = 0, minute = 0, second = 0, msec = 0;
};

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
bool IsValidDate(int year, int month, int day);
bool IsValidTime(int hour, int minute, int second, int msec);

// Throws EConvertError for an invalid date or time.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int msec);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec);
// Non-throwing forms: false and the result untouched when invalid.
bool TryEncodeDate(int year, int month, int day, TDateTime& result);
bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& result);

// Decoding rounds the time of day to whole milliseconds first, so a value
// written from 13:33:33.500 reads back as exactly that.
VxDateParts DecodeDate(TDateTime value);
VxTimeParts DecodeTime(TDateTime value);
void DecodeDateTime(TDateTime value, VxDateParts& date, VxTimeParts& time);

// Day part (midnight) and time part of a value.
TDateTime DateOf(TDateTime value);
TDateTime TimeOf(TDateTime value);

// The system clock, local time.
TDateTime Now();
TDateTime Date();

// Seconds since 1970-01-01 UTC to a TDateTime in UTC, and back.
TDateTime UnixToDateTime(std::int64_t seconds);
std::int64_t DateTimeToUnix(TDateTime value);
