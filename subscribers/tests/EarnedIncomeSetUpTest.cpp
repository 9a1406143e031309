// The opening rows of the income book on a real list: the set-up month,
// a subscriber priced from its payments, from its rate and when stopped.
#include "IncomeTestSupport.h"

#include "subscribers/income/VxEarnedIncomeSetUp.h"

namespace {

using incometest::IncomeListFixture;

class EarnedIncomeSetUpTest : public IncomeListFixture {
protected:
    void Subscriber(int id, const char* renewal, const char* extraColumns = "", const char* extraValues = "")
    {
        Exec({std::string("INSERT INTO TBL_ADDRESS (ADDRESS_ID, NAME_LAST, NP_PAY_TYPE_ID, NP_STATUS_ID, RATE_ID, "
                          "RENEWAL_DATE, NP_DELIVERED_BY_ID") +
              extraColumns + ") VALUES (" + std::to_string(id) + ", 'Reader', 1, 1, 1, '" + renewal + "', 1" +
              extraValues + ")"});
    }
};

TEST_F(EarnedIncomeSetUpTest, SetUpMonthComesFromTheLastClose)
{
    SetConfigString("List.LastCloseIssueDate", "03/15/2024");
    EXPECT_EQ(DateToStrUS(IncomeSetUpDate(context, 0)), "03/01/2024");
    context.OneMonthBack = true;
    EXPECT_EQ(DateToStrUS(IncomeSetUpDate(context, 0)), "02/01/2024");
    EXPECT_EQ(DateToStrUS(IncomeSetUpDate(context, StrToDateTimeUS("07/19/2024"))), "07/01/2024");
}

TEST_F(EarnedIncomeSetUpTest, OpeningBalancesFromPaymentsAndRates)
{
    SetConfigString("List.LastCloseIssueDate", "03/15/2024");
    Exec({"INSERT INTO TBL_RATE (RATE_ID, RATE_NAME, TERM_LENGTH_1, TERM_RATE_1, TERM_LENGTH_2, TERM_RATE_2) VALUES "
          "(1, 'Monthly', 6, 30, 12, 54)"});
    // 1: 364 days from 03/01/2024, 52.00 paid for 364 days since the cut-off (02/29/2024):
    //    s = 0.1429, g = 364 x 0.1429 - 52.00 = 0.0156 -> 0.02; N = 364 is not below p, s stays.
    Subscriber(1, "2025-02-28");
    Exec({"INSERT INTO TBL_PAYMENT (ADDRESS_ID, PAYMENT_CODE_ID, TRANSACTION_DATE, AMOUNT, INCOME, PAYMENT_TERM, "
          "INCOME_DATE) VALUES (1, 2, '2024-03-02', 52.00, 52.00, 364, '2024-03-01')"});
    // 2: no payment, 400 days: 13 units, the 12-month term, 54.00 / 12 / 30 = 0.1500, g = 60.00.
    Subscriber(2, "2025-04-05");
    // 3: stopped 02/10/2024, expiring 06/09/2024: priced over the 120 days from the stop:
    //    4 units, only term 1 fits, 30.00 / 6 / 30 = 0.1667, g = 120 x 0.1667 = 20.004 -> 20.00.
    Subscriber(3, "2024-06-09", ", STOP_FLAG, STOP_DATE", ", 'T', '2024-02-10'");
    // 4: status 3 and 5: pay type 2 are not set up; 6 has no rate to price by.
    Exec({"INSERT INTO TBL_ADDRESS (ADDRESS_ID, NAME_LAST, NP_PAY_TYPE_ID, NP_STATUS_ID, RATE_ID, RENEWAL_DATE) "
          "VALUES (4, 'Stopped', 1, 3, 1, '2025-04-05')",
          "INSERT INTO TBL_ADDRESS (ADDRESS_ID, NAME_LAST, NP_PAY_TYPE_ID, NP_STATUS_ID, RATE_ID, RENEWAL_DATE) "
          "VALUES (5, 'Free', 2, 1, 1, '2025-04-05')",
          "INSERT INTO TBL_ADDRESS (ADDRESS_ID, NAME_LAST, NP_PAY_TYPE_ID, NP_STATUS_ID, RATE_ID, RENEWAL_DATE) "
          "VALUES (6, 'Unpriced', 1, 1, 9, '2025-04-05')"});

    EXPECT_EQ(SetUpEarnedIncome(context, "Weekly.zcl", true, false, 0), 3);
    EXPECT_EQ(Column("select ADDRESS_ID || ' ' || TRANSACTION_DATE || ' ' || UNEARNED || ' ' || DAILY_RATE || ' ' || "
                     "EARNED || ' ' || SERVICE_BALANCE || ' [' || NOTES || '] ' || DELIVERY_TYPE_ID || ' ' || "
                     "FROM_OLD_REC from TBL_INCOME_TRANSACTION order by ADDRESS_ID"),
              (std::vector<std::string> {"1 2024-03-01 0.0200 0.1429 0.0000 0.0000 [          ] 1 F",
                                         "2 2024-03-01 60.0000 0.1500 0.0000 0.0000 [          ] 1 F",
                                         "3 2024-03-01 20.0000 0.1667 0.0000 0.0000 [          ] 1 F"}));
}

TEST_F(EarnedIncomeSetUpTest, RestartPricesFromTheExpirationAtTheClose)
{
    // Paid 30.00 for 100 days, then restarted; the close of issue of the restart's day
    // recorded an expiration of 07/09/2024, 130 days from 03/01/2024: g = 130 x 0.3000 - 30.00
    // = 9.00 over the 30 days beyond the payment's, 0.3000.
    Subscriber(7, "2025-01-01");
    Exec({"INSERT INTO TBL_PAYMENT (ADDRESS_ID, PAYMENT_CODE_ID, TRANSACTION_DATE, AMOUNT, INCOME, PAYMENT_TERM, "
          "INCOME_DATE) VALUES (7, 2, '2024-03-02', 30.00, 30.00, 100, '2024-03-01')",
          "INSERT INTO TBL_PAYMENT (ADDRESS_ID, PAYMENT_CODE_ID, TRANSACTION_DATE, INCOME_DATE) VALUES "
          "(7, 37, '2024-03-05', '2024-03-01')"});
    // Both rows are stamped with today's time: the lookup takes the close record of that day.
    Exec({"UPDATE TBL_PAYMENT SET CTIME = current_timestamp WHERE ADDRESS_ID = 7",
          "INSERT INTO TBL_LCI_ADDRESS (ADDRESS_ID, CTIME, LCI_RENEWAL_DATE) VALUES (7, current_timestamp, "
          "'2024-07-09')"});
    EXPECT_EQ(SetUpEarnedIncome(context, "Weekly.zcl", true, false, StrToDateTimeUS("03/01/2024")), 1);
    EXPECT_EQ(Column("select UNEARNED || ' ' || DAILY_RATE from TBL_INCOME_TRANSACTION"),
              std::vector<std::string> {"9.0000 0.3000"});
}

TEST_F(EarnedIncomeSetUpTest, FailureLeavesNothingCommitted)
{
    Subscriber(1, "2025-04-05");
    Exec({"INSERT INTO TBL_PAYMENT (ADDRESS_ID, PAYMENT_CODE_ID, TRANSACTION_DATE, AMOUNT, INCOME, PAYMENT_TERM, "
          "INCOME_DATE) VALUES (1, 2, '2024-11-02', 50.00, 50.00, 100, '2024-11-01')"});
    Subscriber(2, "2025-04-05");
    Exec({"INSERT INTO TBL_PAYMENT (ADDRESS_ID, PAYMENT_CODE_ID, TRANSACTION_DATE, AMOUNT, INCOME, PAYMENT_TERM, "
          "INCOME_DATE) VALUES (2, 2, '2024-11-02', 50.00, 50.00, 100, '2024-11-01')"});
    // The second subscriber's row cannot be written.
    Exec({"ALTER TABLE TBL_INCOME_TRANSACTION ADD CONSTRAINT CK_TEST_ONE CHECK (ADDRESS_ID < 2)"});
    EXPECT_ANY_THROW(SetUpEarnedIncome(context, "Weekly.zcl", true, false, StrToDateTimeUS("11/01/2024")));
    EXPECT_EQ(Column("select count(*) from TBL_INCOME_TRANSACTION"), std::vector<std::string> {"0"});
}

}  // namespace
