// The income model's date texts and the process-wide context.
#include "subscribers/income/VxIncomeModel.h"

#include "foundation/text/VxDateTime.h"

#include <gtest/gtest.h>

namespace {

// Runs date helpers of the income model on fixed dates, with no list or database behind them, and
// compares their results with literal values. The dates are picked at the edges: one- and
// two-digit parts, ends of months, and February in leap and common years. The last test reads the
// shared context without resetting it first, so it holds only while nothing earlier in the same
// process has changed that context.
TEST(IncomeModelTest, PadDateText)
{
    // Only a one-digit month or day gains a zero; the separator is kept and an empty text stays
    // empty.
    for (const auto& [in, out] : std::vector<std::pair<const char*, const char*>> {{"1/2/2005", "01/02/2005"},
                                                                                  {"12/5/2005", "12/05/2005"},
                                                                                  {"05/06/2005", "05/06/2005"},
                                                                                  {"1/1/2024", "01/01/2024"},
                                                                                  {"10/1/2024", "10/01/2024"},
                                                                                  {"3-4-2024", "03-04-2024"},
                                                                                  {"", ""}})
        EXPECT_EQ(PadDateText(in), out) << in;
}

TEST(IncomeModelTest, DaysInMonthsBefore)
{
    // February 2009 has no 31st, so the start falls on its last day: 28 February to 31 March is 31
    // days.
    EXPECT_EQ(DaysInMonthsBefore(1, EncodeDate(2009, 3, 31)), 31);  // back to 02/28/2009
    // 15 January 2023 to 15 January 2024 is 365 days, because the leap day of 2024 comes later.
    EXPECT_EQ(DaysInMonthsBefore(12, EncodeDate(2024, 1, 15)), 365);
    // 15 February to 15 March 2024 crosses 29 February, hence 29 and not 28.
    EXPECT_EQ(DaysInMonthsBefore(1, EncodeDate(2024, 3, 15)), 29);
}

TEST(IncomeModelTest, MonthTexts)
{
    EXPECT_EQ(MonthStartText(EncodeDate(2024, 2, 17)), "02/01/2024");
    EXPECT_EQ(MonthEndText(EncodeDate(2024, 2, 17)), "02/29/2024");
    EXPECT_EQ(MonthEndText(EncodeDate(2023, 2, 1)), "02/28/2023");
    EXPECT_EQ(MonthStartText(EncodeDate(2024, 12, 31)), "12/01/2024");
    EXPECT_EQ(MonthEndText(EncodeDate(2024, 12, 31)), "12/31/2024");
}

TEST(IncomeModelTest, ContextStartsWithTheStartOfRecords)
{
    const IncomeContext& context = TheIncomeContext();
    EXPECT_EQ(DateToStrUS(context.StartOfRecords), "01/01/1947");
    EXPECT_FALSE(context.PartialStartSet);
    EXPECT_EQ(context.InvalidPayments, nullptr);
}

}  // namespace
