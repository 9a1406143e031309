// The report language's values: Real6, the field dictionaries and areas,
// packed dates and the value formatter.
#include "reports/engine/values/PackedDate.h"
#include "reports/engine/values/Real6.h"
#include "reports/engine/values/ReportFields.h"
#include "reports/engine/values/ReportValueFormat.h"

#include <gtest/gtest.h>

#include "base/VxException.h"

#include <cmath>
#include <cstring>
#include <map>

namespace {

// ---- Real6 ----

struct Real6Case {
    // Doubles as the expected result when reading and the input when storing, so a table value
    // must fit the 39-bit fraction exactly or the comparison both ways fails.
    long double Value;
    // Byte 0 is the exponent biased by 129, bytes 1 to 5 hold the fraction with the lowest byte
    // first, and the top bit of byte 5 is the sign. The leading 1 is not stored.
    TReal6Bytes Bytes;
};

TEST(Real6Test, StoresAndReadsTheOlderProductsSixByteReal)
{
    // 12.5 is 1.5625 * 2^3, so byte 0 is 129 + 3 = 0x84 and byte 5 is 0.5625 * 128 = 0x48. For
    // -1.5 byte 5 joins the sign 0x80 with the half 0x40 to give 0xC0.
    const Real6Case cases[] = {
        {0.0L, {0, 0, 0, 0, 0, 0}},
        {12.5L, {0x84, 0, 0, 0, 0, 0x48}},
        {1.0L, {0x81, 0, 0, 0, 0, 0}},
        {-1.5L, {0x81, 0, 0, 0, 0, 0xC0}},
        {1e10L, {0xA2, 0x00, 0x00, 0xF9, 0x02, 0x15}},
    };
    for (const Real6Case& c : cases) {
        EXPECT_EQ(ValueToReal6(c.Value), c.Bytes) << static_cast<double>(c.Value);
        EXPECT_EQ(Real6ToValue(c.Bytes), c.Value) << static_cast<double>(c.Value);
    }
}

TEST(Real6Test, RoundsTheFractionHalfUpTo39Bits)
{
    const TReal6Bytes pi = ValueToReal6(-3.14159L);
    // 3.14159 is about 1.57 * 2^1, hence 129 + 1.
    EXPECT_EQ(pi[0], 130);
    EXPECT_EQ(pi[5] & 0x80, 0x80);
    // At this exponent the last place is worth 2^-38, about 3.6e-12, so the tolerance leaves room
    // for rounding but not for a lost low byte.
    EXPECT_NEAR(static_cast<double>(Real6ToValue(pi)), -3.14159, 1e-11);
    // Half a unit of the last place rounds up: 1 + 2^-40 becomes 1 + 2^-39.
    const TReal6Bytes up = ValueToReal6(1.0L + std::ldexp(1.0L, -40));
    EXPECT_EQ(up, (TReal6Bytes {0x81, 1, 0, 0, 0, 0}));
    // A fraction that rounds to 2^39 moves to the next exponent.
    const TReal6Bytes carried = ValueToReal6(2.0L - std::ldexp(1.0L, -41));
    // The fraction 1 - 2^-41 scaled by 2^39 is 2^39 - 0.25, which rounds to 2^39 and no longer
    // fits 39 bits. The carry clears the fraction and raises the exponent from 0x81 to 0x82.
    EXPECT_EQ(carried, (TReal6Bytes {0x82, 0, 0, 0, 0, 0}));
}

TEST(Real6Test, ExponentZeroReadsAsZeroWhateverFollows)
{
    const TReal6Bytes bytes {0, 0xFF, 0x12, 0x34, 0x56, 0xFF};
    // Exponent 0 is the only mark of zero: the fraction and sign bytes are ignored, so a reader
    // must test byte 0 first.
    EXPECT_EQ(Real6ToValue(bytes), 0.0L);
    // The biased exponent would be 129 - 200 = -71, so the value is stored as six zero bytes
    // instead of wrapping round.
    EXPECT_EQ(ValueToReal6(std::ldexp(1.0L, -200)), (TReal6Bytes {}));  // too small for the exponent byte
}

// ---- dictionaries and areas ----

TEST(ReportFieldsTest, DictionariesHaveTheirSizesAndFitTheirAreas)
{
    // Kind to number of dictionary entries. A field added to or dropped from a dictionary has to
    // be matched here.
    const std::map<int, std::size_t> entries = {{2, 21},  {3, 106}, {4, 78},  {7, 69},  {8, 4},  {9, 41}, {10, 31},
                                                {11, 4},  {14, 3},  {16, 117}, {18, 6}, {28, 38}, {30, 48}, {35, 23}};
    for (const auto& [kind, count] : entries) {
        const auto dictionary = ReportDictionary(kind);
        // Fatal on purpose: with a wrong count the entries below would no longer be the ones their
        // numbers in the messages suggest.
        ASSERT_EQ(dictionary.size(), count) << "kind " << kind;
        const auto area = ReportArea(kind);
        for (std::size_t n = 0; n < dictionary.size(); ++n) {
            const FieldDescriptor& f = dictionary[n];
            // Parent is the group's index plus one, so 0 means the field stands in no group. Only
            // these are measured against the whole area.
            if (f.Parent == 0) {
                EXPECT_LE(f.Offset + FieldStorageSize(f), area.size()) << "kind " << kind << " field " << n;
            }
        }
    }
    // Cdra-stat holds its issue counts in 32 bits: 52 bytes rather than 47.
    const std::map<int, std::size_t> stated = {{3, 23867}, {4, 221}, {7, 514},  {9, 334},  {10, 52},
                                               {14, 34920}, {16, 1478}, {28, 292}, {30, 582}, {35, 142}};
    // The check above only proves an area large enough; these sizes are exact, so a field that
    // changes width shows up even when everything still fits.
    for (const auto& [kind, size] : stated)
        EXPECT_EQ(ReportArea(kind).size(), size) << "kind " << kind;
    // Comparing the data pointers proves that both kinds use the same memory, so what is written
    // through one is seen through the other.
    EXPECT_EQ(ReportArea(11).data(), ReportArea(8).data());  // Route shares District's area
    EXPECT_EQ(ReportArea(24).data(), ReportArea(80).data());
    EXPECT_EQ(MemoryDictionary().size(), 98u);
    // The lookup answers null for a field without an entry, so a caller has to test the pointer
    // before using it.
    EXPECT_EQ(ReportFieldEntry(7, 69), nullptr);  // Af69 has no entry
}

TEST(ReportFieldsTest, SharedPlacesGroupsAndSubRecords)
{
    const auto address = ReportDictionary(7);
    EXPECT_EQ(address[9].Offset, address[8].Offset);   // 5-digit ZIP inside the ZIP
    EXPECT_EQ(address[60].Offset, address[2].Offset);  // first and last name inside the name
    EXPECT_EQ(address[61].Offset, address[2].Offset);
    EXPECT_EQ(address[8].Type, rftText);
    EXPECT_EQ(address[8].Width, 10);
    EXPECT_EQ(address[14].Type, rftPhone);

    const auto general = ReportDictionary(3);
    EXPECT_EQ(general[25].Type, rftArrayGroup);
    EXPECT_EQ(general[25].ElementCount, 20);
    EXPECT_EQ(general[25].ElementSize, 151);
    // 26 names entry 25, the array group checked above, because Parent counts from one.
    EXPECT_EQ(general[27].Parent, 26);  // terms inside each rate
    EXPECT_EQ(general[27].ElementCount, 4);
    EXPECT_EQ(general[30].Type, rftDouble);
    EXPECT_EQ(general[31].Type, rftReal6);
    EXPECT_EQ(general[93].Parent, 26);  // the rate's delivery days

    const auto messages = ReportDictionary(14);
    // 36 elements of 970 bytes make 34920, the size stated for area 14.
    EXPECT_EQ(messages[0].ElementCount, 36);  // the whole area
    EXPECT_EQ(messages[0].ElementSize, 970);
    EXPECT_EQ(messages[2].Width, 96);

    // The four carrier day groups lie at one place, told apart by the kind byte.
    const auto cdra = ReportDictionary(9);
    EXPECT_EQ(cdra[17].Offset, cdra[20].Offset);
    EXPECT_EQ(cdra[20].Offset, cdra[24].Offset);
    EXPECT_EQ(cdra[24].Offset, cdra[27].Offset);
    EXPECT_EQ(cdra[27].ElementSize, 22);
    // Field 33 must start after the shared place ends, or a day group would overwrite it.
    EXPECT_GE(cdra[33].Offset, cdra[27].Offset + FieldStorageSize(cdra[27]));
}

TEST(ReportFieldsTest, MemoryAreasAndTheControlBlock)
{
    const auto memory = MemoryDictionary();
    EXPECT_EQ(memory[kAnswerEntry(1)].Offset, 0);
    // Answers are numbered from 1 and take 41 bytes each, so answer n lies at (n - 1) * 41: answer
    // 16 at 615.
    EXPECT_EQ(memory[kAnswerEntry(16)].Offset, 15 * 41);
    EXPECT_EQ(memory[kAnswerEntry(30)].Offset, 29 * 41);
    EXPECT_EQ(ReportArea(62).size(), 255u * 8);
    EXPECT_EQ(ReportArea(63).size(), 255u * 41);  // more than the dictionary's 50
    EXPECT_EQ(ReportArea(71).size(), 255u * 41);
    EXPECT_EQ(ReportArea(74).size(), 567u);
    EXPECT_TRUE(ReportArea(61).empty());  // the answers live in the image
    EXPECT_EQ(memory[81].Parent, 28);     // Rmf93 uses the group of entry 27
    const FieldDescriptor& recordID = memory[ReportControlBlock::RecordID];
    EXPECT_EQ(recordID.Type, rftLongInt);
    EXPECT_EQ(memory[ReportControlBlock::PageLength].Type, rftWord);
    EXPECT_EQ(memory[37].Offset, 0);
}

// ---- packed dates ----

TEST(PackedDateTest, DateTextsByLayout)
{
    // Beyond the plain layouts, six digits are read as month and year with day 0, an unknown month
    // name counts as December, and month 13 or day 40 is packed without a range check. Text too
    // short for its layout and a format without a layout both give 545.
    struct Case {
        std::uint32_t Format;
        const char* Text;
        TPackedDate Expected;
    } cases[] = {
        {fmtDateMDY, "12/31/2020", PackDate(2020, 12, 31)},
        {fmtDateMDY, "12-31-2020", PackDate(2020, 12, 31)},
        {fmtDateMDY, "122020", PackDate(2020, 12, 0)},
        {fmtDateMDY, "1231", 545},
        {fmtDateYMD, "2020-12-31", PackDate(2020, 12, 31)},
        {fmtDateYDM, "2020-31-12", PackDate(2020, 12, 31)},
        {fmtDateMYD, "12-2020-31", PackDate(2020, 12, 31)},
        {fmtDateDMY, "31-12-2020", PackDate(2020, 12, 31)},
        {fmtDateDYM, "31-2020-12", PackDate(2020, 12, 31)},
        {fmtDateMonthName, "Dec 05 2020", PackDate(2020, 12, 5)},
        {fmtDateMonthName, "Feb 05 2020", PackDate(2020, 2, 5)},
        {fmtDateMonthName, "DEC 05 2020", PackDate(2020, 12, 5)},
        {fmtDateMonthName, "Xyz 05 2020", PackDate(2020, 12, 5)},
        {fmtDateMDY, "13/40/2020", PackDate(2020, 13, 40)},
        {3, "12/31/2020", 545},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DateTextToPacked(c.Format, c.Text), c.Expected) << c.Text << " format " << c.Format;
}

TEST(PackedDateTest, DayArithmeticCountsEveryFourthYearAsLeap)
{
    // Adding days crosses month and year ends both ways. 2023-10-01 is day 274, and 274 + 90 = 364
    // is December 30. The 2100 case pins the simple leap rule, which gives that year a February
    // 29.
    struct Case {
        TPackedDate From;
        int Days;
        TPackedDate Expected;
    } cases[] = {
        {PackDate(2021, 1, 1), -1, PackDate(2020, 12, 31)},
        {PackDate(2020, 12, 31), 1, PackDate(2021, 1, 1)},
        {PackDate(2100, 2, 28), 1, PackDate(2100, 2, 29)},
        {PackDate(2024, 2, 28), 7, PackDate(2024, 3, 6)},
        {PackDate(2023, 3, 6), -7, PackDate(2023, 2, 27)},
        {PackDate(2023, 10, 1), 90, PackDate(2023, 12, 30)},
        {PackDate(2023, 10, 1), 365, PackDate(2024, 9, 30)},
        {PackDate(2024, 1, 5), -5, PackDate(2023, 12, 31)},
    };
    for (const Case& c : cases) {
        // The call changes its argument in place, so it works on a copy and the message can still
        // show the starting date.
        TPackedDate date = c.From;
        AddDaysToPackedDate(date, c.Days);
        EXPECT_EQ(date, c.Expected) << c.From << " + " << c.Days;
    }
    EXPECT_EQ(PackedDateDayOfYear(PackDate(2020, 12, 31)), 366);
    // The result is month * 32 + day: day 60 of 2020 is 31 days of January plus 29, February 29. A
    // day of year below 1 gives -1.
    EXPECT_EQ(DayOfYearToMonthDay(60, 2020), 2 * 32 + 29);
    EXPECT_EQ(DayOfYearToMonthDay(0, 2020), -1);
}

TEST(PackedDateTest, DayNumberAndWeekdayAreGregorian)
{
    // Weekdays run from 0 for Sunday to 6 for Saturday.
    EXPECT_EQ(PackedDateWeekday(2000, 1, 1), 6);
    // This differs from the day arithmetic above, which does give 2100 a February 29, so the two
    // must not be mixed across such a year.
    EXPECT_EQ(PackedDateWeekday(2100, 3, 1), 1);  // 2100 is no leap year here
    EXPECT_EQ(PackedDateWeekday(2026, 12, 13), 0);
    EXPECT_EQ(PackedDateDayNumber(PackDate(1600, 1, 1)), 0);
    EXPECT_EQ(PackedDateDayNumber(PackDate(1600, 3, 1)), 60);
    // Day 0 is 1600-01-01, and 400 Gregorian years are 400 * 365 + 97 = 146097 days.
    EXPECT_EQ(PackedDateDayNumber(PackDate(2000, 1, 1)), 146097);
    // A two-digit year 99 is taken as 1999.
    EXPECT_EQ(PackedDateDayNumber(PackDate(99, 12, 31)), PackedDateDayNumber(PackDate(1999, 12, 31)));
}

// ---- the formatter ----

std::string Format(std::uint32_t flags, const void* value, int width, int decimals = 0)
{
    // The value is passed untyped, so the type flag must match what the pointer refers to; without
    // a type flag these tests pass a 16-bit integer.
    return FormatReportFieldValue(flags, value, WidthDecimals(width, decimals));
}

TEST(FormatReportFieldValueTest, Numbers)
{
    const std::int32_t million = 1234567, negative = -1234, tooWide = 123456;
    const std::int16_t zero = 0, small = 42;
    const TReal6Bytes twelveFifty = ValueToReal6(12.5L), twelve = ValueToReal6(12.0L), pi = ValueToReal6(3.14159L);
    const double dollars = 1234.5;
    // Commas, signs and dollar marks count towards the width, and a number that does not fit
    // prints as asterisks. With no decimals asked for, a Real6 prints the digits it needs: 12.0,
    // or 3.14159, which fits width 7 but not 5.
    struct Case {
        std::uint32_t Flags;
        const void* Value;
        int Width, Decimals;
        const char* Expected;
    } cases[] = {
        {fmtLongInt | fmtCommas, &million, 10, 0, " 1,234,567"},
        {fmtLongInt | fmtCommas | fmtTrailingSign, &negative, 8, 0, "  1,234-"},
        {fmtLongInt | fmtCommas | fmtTrailingSign | fmtCredit, &negative, 8, 0, "1,234 CR"},
        {fmtReal6, &twelveFifty, 8, 2, "   12.50"},
        {fmtReal6 | fmtFloatingDollar, &twelveFifty, 8, 2, "  $12.50"},
        {fmtReal6 | fmtFixedDollar, &twelveFifty, 8, 2, "$  12.50"},
        {fmtReal6 | fmtAsteriskFill, &twelveFifty, 8, 2, "***12.50"},
        {fmtReal6, &twelve, 6, 0, "  12.0"},
        {fmtReal6, &pi, 5, 0, "*****"},
        {fmtReal6, &pi, 7, 0, "3.14159"},
        {fmtBlankZero, &zero, 6, 0, "      "},
        {fmtBlankZero | fmtZeroFill, &zero, 6, 0, "00000 "},
        {fmtLongInt, &tooWide, 5, 0, "*****"},
        {0, &small, 30, 0, "                         "},
        {fmtDouble | fmtCommas, &dollars, 10, 2, "  1,234.50"},
        {fmtWord, &small, 4, 0, "  42"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Format(c.Flags, c.Value, c.Width, c.Decimals), c.Expected) << c.Expected;
}

TEST(FormatReportFieldValueTest, DatesPhonesAndTexts)
{
    // A day of 0 stands for a whole month, which prints as month and year even in the year-first
    // layout.
    const TPackedDate none = 0, day = PackDate(2020, 12, 5), month = PackDate(2020, 12, 0);
    // Phone numbers are stored as Real6. Ten digits such as 8005550142 lie below 2^40, so they
    // keep every digit.
    const TReal6Bytes phone0 = ValueToReal6(0), phone7 = ValueToReal6(5551234), phone10 = ValueToReal6(8005550142.0L);
    // Texts carry their length in the first byte, with no terminator.
    const std::uint8_t abc[] = {3, 'A', 'B', 'C'};
    const std::uint8_t long8[] = {8, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'};
    const std::uint8_t blank[] = {2, ' ', ' '};
    // The width selects the form: dates take 10, 8 or 5 and phones 12 or 8, and an unsuitable
    // width such as 9 or 10 yields an empty string. Texts are right-aligned and lose their left
    // end when too long, while a text of blanks comes back empty without padding.
    struct Case {
        std::uint32_t Flags;
        const void* Value;
        int Width;
        const char* Expected;
    } cases[] = {
        {fmtDateMDY, &none, 10, "00-00-0000"},
        {fmtDateMDY, &day, 10, "12-05-2020"},
        {fmtDateMDY, &day, 8, "12-05-20"},
        {fmtDateMDY, &day, 5, "12-05"},
        {fmtDateMDY, &day, 9, ""},
        {fmtDateYMD, &day, 10, "2020-12-05"},
        {fmtDateDMY, &day, 10, "05-12-2020"},
        {fmtDateMonthName, &day, 11, "Dec 05 2020"},
        {fmtDateYMD, &month, 10, "12-2020"},
        {fmtPhone, &phone0, 12, "000-000-0000"},
        {fmtPhone | fmtBlankZero, &phone0, 12, "            "},
        {fmtPhone, &phone7, 12, "    555-1234"},
        {fmtPhone, &phone10, 12, "800-555-0142"},
        {fmtPhone, &phone7, 8, "555-1234"},
        {fmtPhone | fmtCommas, &phone7, 8, "555-1234"},
        {fmtPhone, &phone7, 10, ""},
        {fmtText, abc, 6, "   ABC"},
        {fmtText, long8, 5, "DEFGH"},
        {fmtText, blank, 5, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Format(c.Flags, c.Value, c.Width), c.Expected) << c.Expected;
}

TEST(LegacyNumberTextTest, TheOlderProductsNumberTexts)
{
    EXPECT_EQ(FixedPointText(0.065, 9, 5), "  0.06500");
    EXPECT_EQ(PictureNumberText(12.5, "######.####"), "12.5");
    // Each # prints a digit only where one is significant, so the zero before the point goes, and
    // a plain 0 leaves nothing at all.
    EXPECT_EQ(PictureNumberText(0.25, "######.####"), ".25");
    EXPECT_EQ(PictureNumberText(0, "######.####"), "");
    // The four places after the point also set the rounding: 3.14159 becomes 3.1416.
    EXPECT_EQ(PictureNumberText(3.14159, "######.####"), "3.1416");
    EXPECT_EQ(ShortestNumberText(0.065), "0.065");
    EXPECT_EQ(ShortestNumberText(1.5), "1.5");
    // Blanks around the number are accepted, but empty text or a stray character throws instead of
    // giving a default.
    EXPECT_EQ(StrictStrToInt(" 42 "), 42);
    EXPECT_THROW(StrictStrToInt(""), EConvertError);
    EXPECT_THROW(StrictStrToInt("4x"), EConvertError);
    EXPECT_THROW(StrictStrToFloat("abc"), EConvertError);
}

}  // namespace
