// The monthly close of the income book on a real list: the golden month of
// tests/data/income (each branch, with and without the earned income
// method), the refused second close, the spurious service credit
// correction and the rate-priced new subscriber.
#include "IncomeTestSupport.h"


namespace {

using incometest::IncomeListFixture;

class EarnedIncomeRunTest : public IncomeListFixture {
protected:
    std::string CloseOctober()
    {
        const TClose c = Close("11/01/2024", "10/01/2024", "10/01/2024");
        std::string out = "result=" + std::to_string(c.Result) + " period=" + c.Period + " month=" + c.Month +
                          " corrected=" + (c.Corrected ? "1" : "0") + "\n";
        for (const std::string& line : c.Invalid) out += line + "\n";
        return out + Dump();
    }
};

TEST_F(EarnedIncomeRunTest, GoldenMonthWithoutTheEarnedIncomeMethod)
{
    Load("close-month.sql");
    ExpectGolden(CloseOctober(), "close-month.golden");
}

TEST_F(EarnedIncomeRunTest, GoldenMonthWithTheEarnedIncomeMethod)
{
    SetConfigBool("List.Accounting.EarnedIncome.EIConverted", true);
    Load("close-month.sql");
    ExpectGolden(CloseOctober(), "close-month-method.golden");
}

TEST_F(EarnedIncomeRunTest, SecondCloseOfTheSameMonthIsRefusedAndChangesNothing)
{
    Load("close-month.sql");
    Close("11/01/2024", "10/01/2024", "10/01/2024");
    const std::string before = Dump();
    try {
        Close("11/01/2024", "10/01/2024", "10/01/2024");
        FAIL() << "the second close ran";
    } catch (const EIncomeMonthClosed& e) {
        EXPECT_EQ(std::string(e.what()), "The earned income of 10/2024 has already been calculated: the list has "
                                         "income records dated 11/01/2024 or later.");
    }
    EXPECT_EQ(Dump(), before);
    // The next month still closes.
    EXPECT_EQ(Close("12/01/2024", "11/01/2024", "11/01/2024").Result, kIncomeRowsInserted);
}

TEST_F(EarnedIncomeRunTest, RatePricedNewSubscriberGetsARowOnlyWithNoteJ)
{
    Exec({"INSERT INTO TBL_RATE (RATE_ID, RATE_NAME, TERM_LENGTH_1, TERM_RATE_1, TERM_LENGTH_2, TERM_RATE_2) VALUES "
          "(1, 'Monthly', 6, 30, 12, 54)",
          "INSERT INTO TBL_ADDRESS (ADDRESS_ID, NAME_LAST, NP_PAY_TYPE_ID, NP_STATUS_ID, RATE_ID, RENEWAL_DATE, "
          "NP_DELIVERED_BY_ID) VALUES (1, 'New', 1, 1, 1, '2025-12-31', 1)"});
    EXPECT_EQ(Close("11/01/2024", "10/01/2024", "10/01/2024").Result, kIncomeNothingInserted);
    EXPECT_EQ(Column("select count(*) from TBL_INCOME_TRANSACTION"), std::vector<std::string> {"0"});

    SetConfigBool("List.Accounting.EarnedIncome.UseNoteJ", true);
    EXPECT_EQ(Close("11/01/2024", "10/01/2024", "10/01/2024").Result, kIncomeRowsInserted);
    // 457 days from 10/01/2024 are 15 months: the 12-month term, 54.00 over the 366 days of the
    // 12 months before 11/01/2024 = 0.1475; 426 days left from 11/01/2024: 62.835 -> 62.84.
    EXPECT_EQ(Column("select TRANSACTION_DATE || ' ' || UNEARNED || ' ' || coalesce(UNEARNEDNM, 'null') || ' ' || "
                     "DAILY_RATE || ' [' || coalesce(NOTES, 'null') || ']' from TBL_INCOME_TRANSACTION "
                     "order by TRANSACTION_DATE"),
              (std::vector<std::string> {"2024-10-01 62.8400 62.8400 0.1475 [         j]",
                                         "2024-11-01 62.8400 null 0.1475 [null]"}));
}

TEST_F(EarnedIncomeRunTest, SpuriousServiceCreditDaysComeOffTheBalance)
{
    SetConfigBool("List.Accounting.EarnedIncome.EIConverted", true);
    SetConfigBool("List.Accounting.EarnedIncome.Corrections.May2017", false);
    // A list whose version log carries time stamps: version 2.5 arrived in August 2024.
    Exec({"ALTER TABLE TBL_VERSION_LOG ADD CTIME TIMESTAMP"});
    Exec({"INSERT INTO TBL_VERSION_LOG (VERSION_TEXT, CTIME) VALUES ('2.5.1', '2024-08-15 10:00:00')"});
    // Subscriber 1: no service days in July and August, 1 day in September and October without a
    // code 34 adjustment: 1 spurious day. Subscriber 2: 3 days appear in September: 3 days.
    for (int id : {1, 2}) {
        const std::string n = std::to_string(id);
        const std::string days = id == 1 ? "1" : "3";
        Exec({"INSERT INTO TBL_ADDRESS (ADDRESS_ID, NAME_LAST, NP_PAY_TYPE_ID, NP_STATUS_ID, RATE_ID, RENEWAL_DATE, "
              "NP_DELIVERED_BY_ID) VALUES (" + n + ", 'Credit', 1, 1, 1, '2024-12-10', 1)",
              "INSERT INTO TBL_INCOME_TRANSACTION (ADDRESS_ID, TRANSACTION_DATE, UNEARNED, DAILY_RATE, "
              "SERVICE_BALANCE, DELIVERY_TYPE_ID) VALUES (" + n + ", '2024-07-01', 60, 0.5, 0, 1)",
              "INSERT INTO TBL_INCOME_TRANSACTION (ADDRESS_ID, TRANSACTION_DATE, UNEARNED, DAILY_RATE, "
              "SERVICE_BALANCE, DELIVERY_TYPE_ID) VALUES (" + n + ", '2024-08-01', 60, 0.5, 0, 1)",
              "INSERT INTO TBL_INCOME_TRANSACTION (ADDRESS_ID, TRANSACTION_DATE, UNEARNED, DAILY_RATE, "
              "SERVICE_BALANCE, DELIVERY_TYPE_ID) VALUES (" + n + ", '2024-09-01', 60, 0.5, " + days + ", 1)",
              "INSERT INTO TBL_INCOME_TRANSACTION (ADDRESS_ID, TRANSACTION_DATE, UNEARNED, DAILY_RATE, "
              "SERVICE_BALANCE, DELIVERY_TYPE_ID) VALUES (" + n + ", '2024-10-01', 60, 0.5, " + days + ", 1)"});
    }
    const TClose c = Close("11/01/2024", "10/01/2024", "10/01/2024");
    EXPECT_TRUE(c.Corrected);
    EXPECT_EQ(c.Result, kIncomeRowsInserted);
    // The days are gone from the closing balance of the month.
    EXPECT_EQ(Column("select SERVICE_BALANCE from TBL_INCOME_TRANSACTION where TRANSACTION_DATE = '2024-10-01' "
                     "order by ADDRESS_ID"),
              (std::vector<std::string> {"0.0000", "0.0000"}));
}

TEST_F(EarnedIncomeRunTest, CorrectionLinesSayDayOrDays)
{
    EXPECT_EQ(SpuriousCreditLine(7, Currency::FromInt(1)),
              "Subscriber 7: remaining service credits were adjusted downward by 1 spurious service credit day.");
    EXPECT_EQ(SpuriousCreditLine(7, Currency::FromInt(3)),
              "Subscriber 7: remaining service credits were adjusted downward by 3 spurious service credit days.");
    EXPECT_EQ(SpuriousCreditLine(7, Currency::FromString("1.5")),
              "Subscriber 7: remaining service credits were adjusted downward by 1.5 spurious service credit day.");
    EXPECT_EQ(InvalidPaymentLine(123, "   Invalid Payment"), "       123   Invalid Payment");
}

}  // namespace
