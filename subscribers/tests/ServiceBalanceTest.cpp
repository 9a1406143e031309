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

// One month's walk, July 2024 unless said otherwise, each worked by hand.
// The default subscriber paid 36.50 for 365 days on 01/01/2024: 0.10 a day.
struct TMonthCase {
    const char* Name;
    std::vector<std::string> Rows;  // code, transaction date, income, term, income date, ctime
    int PaidDays;
    const char* Opening;
    const char* ServiceDays;
    const char* Expiration;
    const char* Expected;
    const char* ServiceDaysAfter = "0";
    const char* CutDate = nullptr;
    const char* MonthStart = "2024-07-01";
    const char* Subscriber = "";     // extra TBL_ADDRESS columns
    const char* StartDate = nullptr;  // the context's start date of the subscriber
    bool PartialStart = false;
};

const char* const kYearPaid = "2, '2024-01-01', 36.50, 365, '2024-01-01', null";

TEST_F(ServiceBalanceTest, MonthWalkCases)
{
    const std::vector<TMonthCase> cases = {
        // The year's payment straddles the month: 31 days at 0.10 come off.
        {"straddling payment", {kYearPaid}, 183, "18.30", "0", "2024-12-31", "15.20"},
        // Cut on 07/11: 10 days earned.
        {"cut date", {kYearPaid}, 183, "18.30", "0", "2024-12-31", "17.30", "0", "2024-07-11"},
        // Stopped on 07/21: 20 days earned.
        {"stop", {kYearPaid}, 183, "18.30", "0", "2024-12-31", "16.30", "0", nullptr, "2024-07-01",
         "STOP_DATE='2024-07-21'"},
        // Service from the subscriber's own start on 07/16: 16 days.
        {"own start date", {kYearPaid}, 183, "18.30", "0", "2024-12-31", "16.70", "0", nullptr, "2024-07-01", "",
         "2024-07-16"},
        // A partial first month from 07/15: 17 days.
        {"partial start", {"2, '2024-07-01', 36.50, 365, '2024-07-01', null"}, 351, "35.00", "0", "2025-07-01",
         "33.30", "0", nullptr, "2024-07-15", "", nullptr, true},
        // Expiring 07/20: 19 days earned, the rest stays until the run of its month.
        {"expiring in the month", {kYearPaid}, 19, "18.30", "0", "2024-07-20", "16.40"},
        // The month's own payment (9.00 for 90 days) is used up: 31 days at 0.10 off 9.00.
        {"payments run out", {"2, '2024-07-01', 9.00, 90, '2024-07-01', null"}, 200, "0", "0", "2024-12-31",
         "5.90"},
        // A restart on 08/05 takes the expiration of that day's close (10/30): 121 days from
        // the month start; the month's payment (9.00) and the opening 10.00 less 31 days.
        {"restart",
         {"37, '2024-08-05', null, null, null, '2024-08-05 10:00'", "2, '2024-07-01', 9.00, 90, '2024-07-01', null",
          kYearPaid},
         1000, "10.00", "0", "2025-03-31", "15.90"},
        // A refund of the month (5.00, −50 days) is earned away at once.
        {"refund", {"35, '2024-07-10', 5.00, -50, '2024-07-01', null", kYearPaid}, 133, "18.30", "0", "2024-11-11",
         "10.20"},
        // 15 credit days (codes 34 and 98) with 15 service days: 31 days less 15 credit at 0.10.
        {"credit days",
         {"34, '2024-06-15', null, 10, null, null", "98, '2024-06-10', null, 5, null, null", kYearPaid}, 150,
         "18.30", "15", "2024-12-13", "16.70", "0"},
    };
    Exec({"insert into TBL_LCI_ADDRESS (LCI_ADDRESS_ID, ADDRESS_ID, CTIME, LCI_RENEWAL_DATE) values "
          "(1, 100, '2024-08-05 09:00', '2024-10-30')"});
    int id = 100;
    for (const TMonthCase& m : cases) {
        SCOPED_TRACE(m.Name);
        Subscriber(id, 1, m.Expiration, m.Subscriber);
        for (const std::string& row : m.Rows)
            Exec({"insert into TBL_PAYMENT (ADDRESS_ID, PAYMENT_CODE_ID, TRANSACTION_DATE, INCOME, PAYMENT_TERM, "
                  "INCOME_DATE, CTIME) values (" + std::to_string(id) + ", " + row + ")"});
        ResetIncomeContext(context);
        context.StartDate = m.StartDate ? StrToDateLenient(m.StartDate) : context.StartOfRecords;
        context.PartialStartSet = m.PartialStart;
        Currency rate, serviceDays = C(m.ServiceDays);
        const Currency result = CalculateMonthUnearned(
            context, id, m.PaidDays, C(m.Opening), rate, Currency(), StrToDateLenient(m.MonthStart),
            m.CutDate ? StrToDateLenient(m.CutDate) : 0, StrToDateLenient(m.Expiration), serviceDays, income->jgQ2,
            income->jgQ3);
        EXPECT_EQ(result, C(m.Expected));
        EXPECT_EQ(serviceDays, C(m.ServiceDaysAfter));
        ++id;
    }
    // Nothing was posted by the walk.
    EXPECT_EQ(Column("select count(*) from TBL_PAYMENT where PAYMENT_CODE_ID = 97"), std::vector<std::string> {"0"});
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
