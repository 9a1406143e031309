// A subscriber's unearned balance on a real list: the estimate, the share
// of the month's balance, the month walk and the re-pricing after a rate
// change.
#include "SubscriberTestSupport.h"

#include "foundation/text/VxDateTime.h"
#include "subscribers/income/TPdmUEIncm.h"
#include "subscribers/income/VxServiceBalance.h"

#include <memory>

namespace {

Currency C(const char* text) { return Currency::FromString(text); }

class ServiceBalanceTest : public subscribertest::ListFixture {
protected:
    std::unique_ptr<TPdmUEIncm> income;
    IncomeContext context;

    void SetUp() override
    {
        ListFixture::SetUp();
        income = std::make_unique<TPdmUEIncm>(list);
        ResetIncomeContext(context);
        SetConfigString("List.LastCloseIssueDate", "2024-06-01");
        SetConfigBool("List.Accounting.EarnedIncome.Enabled", false);
    }
    void TearDown() override { income.reset(); }

    // A subscriber of pay type `payType`, status 1, rate 1, expiring on `renewal`.
    void Subscriber(int id, int payType, const char* renewal, const char* extra = "")
    {
        Exec({"insert into TBL_ADDRESS (ADDRESS_ID, NAME_LAST, NP_PAY_TYPE_ID, NP_STATUS_ID, RATE_ID, RENEWAL_DATE" +
              std::string(*extra ? ", " : "") + ColumnsOf(extra) + ") values (" + std::to_string(id) + ", 'Reader', " +
              std::to_string(payType) + ", 1, 1, '" + renewal + "'" + (*extra ? ", " : "") + ValuesOf(extra) + ")"});
    }
    // "COLUMN=value;COLUMN=value" split into its two lists.
    static std::string ColumnsOf(const std::string& pairs) { return Split(pairs, true); }
    static std::string ValuesOf(const std::string& pairs) { return Split(pairs, false); }
    static std::string Split(const std::string& pairs, bool names)
    {
        std::string out;
        std::size_t start = 0;
        while (start < pairs.size()) {
            const std::size_t end = std::min(pairs.find(';', start), pairs.size());
            const std::string pair = pairs.substr(start, end - start);
            const std::size_t eq = pair.find('=');
            out += (out.empty() ? "" : ", ") + (names ? pair.substr(0, eq) : pair.substr(eq + 1));
            start = end + 1;
        }
        return out;
    }
    void Payment(int id, int code, const char* date, const char* incomeValue, int term, const char* incomeDate = nullptr,
                 const char* description = "")
    {
        const std::string income = incomeDate ? std::string("'") + incomeDate + "'" : "null";
        Exec({"insert into TBL_PAYMENT (ADDRESS_ID, PAYMENT_CODE_ID, TRANSACTION_DATE, INCOME, AMOUNT, "
              "PAYMENT_TERM, INCOME_DATE, DESCRIPTION, DELETED) values (" +
              std::to_string(id) + ", " + std::to_string(code) + ", '" + date + "', " + incomeValue + ", " +
              incomeValue + ", " + std::to_string(term) + ", " + income + ", '" + description + "', 'F')"});
    }
    void Rate12Months()
    {
        Exec({"insert into TBL_RATE (RATE_ID, RATE_NAME, TERM_LENGTH_1, TERM_RATE_1, TERM_LENGTH_2, TERM_RATE_2) "
              "values (1, 'Monthly', 6, 30, 12, 54)"});
    }
};

TEST_F(ServiceBalanceTest, EstimatesWithTheBookkeepingOff)
{
    // 52.00 for 364 days is 0.1429 a day; 100 days are left after the last close.
    Subscriber(1, 1, "2024-09-09");
    Payment(1, 2, "2023-09-11", "52.00", 364);
    EXPECT_EQ(GetServiceBalance(context, 1), C("14.29"));
    // Without payments: 400 days at 54.00 ÷ 12 ÷ 30 = 0.15 a day.
    Rate12Months();
    Subscriber(2, 1, "2025-07-06");
    EXPECT_EQ(GetServiceBalance(context, 2), C("60.00"));
    // Pay type 2 carries no unearned income whatever its payments.
    Subscriber(3, 2, "2024-09-09");
    Payment(3, 2, "2023-09-11", "52.00", 364);
    EXPECT_EQ(GetServiceBalance(context, 3), Currency());
    // Already expired at the last close.
    Subscriber(4, 1, "2024-05-01");
    Payment(4, 2, "2023-05-01", "52.00", 364);
    EXPECT_EQ(GetServiceBalance(context, 4), Currency());
}

TEST_F(ServiceBalanceTest, MonthBalanceShareIsCappedAtOne)
{
    SetConfigBool("List.Accounting.EarnedIncome.Enabled", true);
    SetConfigBool("List.Accounting.EarnedIncome.EIConverted", false);
    // The month starts 07/01/2024; 200 paid days from it, 250 days left after the last close.
    SetConfigString("List.LastCloseIssueDate", "2024-05-12");
    Subscriber(1, 1, "2025-01-17");
    Exec({"insert into TBL_INCOME_TRANSACTION (ADDRESS_ID, TRANSACTION_DATE, UNEARNED, SERVICE_BALANCE) values "
          "(1, '2024-07-01', 90.00, 0)"});
    EXPECT_EQ(GetServiceBalance(context, 1), C("90.00"));
    // Half the paid days left: half the balance.
    SetConfigString("List.LastCloseIssueDate", "2024-10-09");
    EXPECT_EQ(GetServiceBalance(context, 1), C("45.00"));
    // A refund of the month comes off, a payment of the month adds its income and term.
    Subscriber(2, 1, "2025-01-17");
    Exec({"insert into TBL_INCOME_TRANSACTION (ADDRESS_ID, TRANSACTION_DATE, UNEARNED, SERVICE_BALANCE) values "
          "(2, '2024-07-01', 90.00, 0)"});
    Payment(2, 35, "2024-07-03", "10.00", -20, "2024-07-01");
    Payment(2, 2, "2024-07-04", "20.00", 20, "2024-07-01");
    Payment(2, 2, "2024-07-05", "99.00", 20, "2024-07-01");
    Exec({"update TBL_PAYMENT set DELETED = 'T' where INCOME = 99"});
    // 100.00 over 200 paid days, 100 days left.
    EXPECT_EQ(GetServiceBalance(context, 2), C("50.00"));
}

TEST_F(ServiceBalanceTest, PromoRateFixGivesTheIncomeReadSoFar)
{
    Subscriber(1, 1, "2025-06-01");
    Payment(1, 97, "2024-08-01", "25.00", 100, "2024-08-01", "Promo Rate Fix");
    Payment(1, 2, "2024-01-10", "40.00", 200, "2024-01-01");
    Payment(1, 2, "2023-01-10", "30.00", 300, "2023-01-01");
    Currency rate, serviceDays;
    const Currency result =
        CalculateMonthUnearned(context, 1, 1000, C("5.00"), rate, Currency(), EncodeDate(2024, 7, 1), 0,
                               EncodeDate(2025, 6, 1), serviceDays, income->jgQ2, income->jgQ3);
    EXPECT_EQ(result, C("95.00"));
}

TEST_F(ServiceBalanceTest, RateChangeRepricesTheBalanceAsDays)
{
    Rate12Months();
    // A balance of 0: the expiration stands and nothing is posted.
    Subscriber(1, 2, "2024-09-09");
    EXPECT_EQ(DateToStrUS(UpdateSubscriberIncome(context, 1)), "09/09/2024");
    // 14.29 at 54.00 ÷ 360 = 0.15 a day (the last payment bought 12 months) is 95 days.
    Subscriber(2, 1, "2024-09-09");
    Payment(2, 2, "2023-09-11", "52.00", 364);
    EXPECT_EQ(DateToStrUS(UpdateSubscriberIncome(context, 2)), "09/04/2024");
    list.ibtList.Commit();
    EXPECT_EQ(Column("select ADDRESS_ID || ' ' || INCOME || ' ' || PAYMENT_TERM || ' ' || DESCRIPTION || ' ' || "
                     "INITIALS from TBL_PAYMENT where PAYMENT_CODE_ID = 97"),
              std::vector<std::string> {"2 14.2900 95 Rate Code Change @C"});
}

}  // namespace
