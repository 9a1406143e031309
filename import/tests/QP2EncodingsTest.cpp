// The older product's encodings: packed dates with their repairs, amounts,
// Real48, short strings.
#include "import/files/QP2Encodings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Feeds single encoded values to the decoding functions and compares what comes back. Dates and
// amounts run through tables of cases; Real48 numbers and short strings are written into a
// TQP2Record with the Put functions and read back at the same offset. Text, value and return code
// are checked separately, because a date can have readable text and still be refused.
struct DateCase {
    std::int32_t packed;
    bool allowEmpty;
    const char* text;
    int year, month, day;  // 0: the date value is 0
    // False for an empty date unless allowEmpty is set, and false for years before 1900 even when
    // it is set.
    bool result;
};

TEST(PackedDateToDate, RepairsTheTextAndGivesTheDate)
{
    // Months above 12 become 12 and zero parts become 1. February 29 stays in the leap year 2004,
    // but a day beyond it falls back to 28 even there: 02/30/2004 gives 02/28/2004.
    const DateCase cases[] = {
        {PackQP2Date(2003, 2, 28), false, "02/28/2003", 2003, 2, 28, true},
        {PackQP2Date(2003, 2, 29), false, "02/28/2003", 2003, 2, 28, true},
        {PackQP2Date(2004, 2, 29), false, "02/29/2004", 2004, 2, 29, true},
        {PackQP2Date(2004, 2, 30), false, "02/28/2004", 2004, 2, 28, true},
        {PackQP2Date(2001, 0, 0), false, "01/01/2001", 2001, 1, 1, true},
        {PackQP2Date(2001, 13, 5), false, "12/05/2001", 2001, 12, 5, true},
        {PackQP2Date(2001, 14, 5), false, "12/05/2001", 2001, 12, 5, true},
        {PackQP2Date(2001, 15, 31), false, "12/31/2001", 2001, 12, 31, true},
        {PackQP2Date(2001, 4, 31), false, "04/30/2001", 2001, 4, 30, true},
        {PackQP2Date(2001, 6, 31), false, "06/30/2001", 2001, 6, 30, true},
        {PackQP2Date(2000, 2, 31), false, "02/28/2000", 2000, 2, 28, true},
        {0, false, "01/01/   0", 0, 0, 0, false},
        {0, true, "01/01/   0", 0, 0, 0, true},
        {PackQP2Date(1899, 12, 31), false, "12/31/1899", 0, 0, 0, false},
        {PackQP2Date(1850, 6, 1), true, "06/01/1850", 0, 0, 0, false},
        {PackQP2Date(1900, 1, 1), false, "01/01/1900", 1900, 1, 1, true},
    };
    for (const DateCase& c : cases) {
        // Start values that no case expects, so an output left unwritten is noticed.
        std::string text = "unchanged";
        TDateTime date = -1;
        const bool result = PackedDateToDate(c.packed, text, date, c.allowEmpty);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(date, c.year ? EncodeDate(c.year, c.month, c.day) : 0.0);
    }
}

TEST(DoubleToCurr, AmountsBeyondTheLimitBecomeZero)
{
    // The raw value counts ten-thousandths: 12.5 is 125000, and 1.23456 rounds to 12346. The limit
    // itself is already out, so 99999.99 stays and 100000.00 becomes 0.
    const struct {
        double value;
        std::int64_t raw;
    } cases[] = {
        {99999.99, 999999900},   {-99999.99, -999999900}, {100000.00, 0},    {-100000.00, 0},
        {12.5, 125000},          {1.23456, 12346},        {-0.00004, 0},     {3.0, 30000},
        {std::numeric_limits<double>::quiet_NaN(), 0},    {std::numeric_limits<double>::infinity(), 0},
    };
    for (const auto& c : cases) {
        // Starts at 7 so that an expected zero must really have been written.
        Currency amount = Currency::FromInt(7);
        EXPECT_TRUE(DoubleToCurr(c.value, amount)) << c.value;
        EXPECT_EQ(amount.Raw(), c.raw) << c.value;
    }
}

TEST(Real48, RoundTripsAndConvertsLikeDoubles)
{
    TQP2Record record(12, '\0');
    for (double value : {0.0, 1.0, -1.0, 0.5, 12.5, 0.0625, 99999.5, -1234.5678, 5551234567.0, 100000.0}) {
        PutReal48(record, 3, value);
        // The tolerance is relative to the value; for 0.0 it is zero, so that case must match
        // exactly.
        EXPECT_NEAR(ReadReal48(record, 3), value, std::fabs(value) * 1e-11) << value;
        Currency viaReal48, viaDouble;
        EXPECT_TRUE(Real48ToCurr(record, 3, viaReal48));
        DoubleToCurr(value, viaDouble);
        // 5551234567.0 and 100000.0 lie beyond the amount limit, so this also holds the Real48
        // path to the same zero.
        EXPECT_EQ(viaReal48, viaDouble) << value;
    }
    // Exponent byte 0 is zero whatever the fraction holds.
    record.assign(6, '\x7F');
    record[0] = 0;
    EXPECT_EQ(ReadReal48(record, 0), 0.0);
}

TEST(ShortString, LengthByteLimitsAndIsLimited)
{
    TQP2Record record(10, '\0');
    PutShortString(record, 0, "ABCDEFGHIJK", 4);
    EXPECT_EQ(ReadShortString(record, 0, 4), "ABCD");
    record[0] = 9;  // a damaged length reads no further than the field
    EXPECT_EQ(ReadShortString(record, 0, 4), "ABCD");
    // The raw length byte is returned as stored, 9, although reading the text stops at 4.
    EXPECT_EQ(ShortStringLength(record, 0), 9u);
    // Thirty characters from offset 8 would run past the ten bytes of the record.
    EXPECT_EQ(ReadShortString(record, 8, 30), "");
}

TEST(SmallIntToInt, SignExtends)
{
    std::int32_t value = 0;
    EXPECT_TRUE(SmallIntToInt(-2, value));
    // Without sign extension the 16-bit pattern of -2 would come out as 65534.
    EXPECT_EQ(value, -2);
}

}  // namespace
