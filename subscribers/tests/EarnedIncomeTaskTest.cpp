// Task > Calculate Income and its due test on a real list: the automatic
// and picked dates, the settings a run moves on, the due rules by date and
// by the hour, and the main window's estimate and recent-run questions.
#include "IncomeTestSupport.h"

#include "subscribers/income/TVxIncomeService.h"
#include "subscribers/income/VxEarnedIncomeTask.h"

namespace {

using incometest::IncomeListFixture;

TDateTime D(const char* text) { return StrToDateTimeUS(text); }

class EarnedIncomeTaskTest : public IncomeListFixture {
protected:
    void Subscriber()
    {
        Exec({"INSERT INTO TBL_ADDRESS (ADDRESS_ID, NAME_LAST, NP_PAY_TYPE_ID, NP_STATUS_ID, RATE_ID, RENEWAL_DATE, "
              "NP_DELIVERED_BY_ID) VALUES (1, 'Running', 1, 1, 1, '2024-12-10', 1)",
              "INSERT INTO TBL_INCOME_TRANSACTION (ADDRESS_ID, TRANSACTION_DATE, UNEARNED, DAILY_RATE, SERVICE_BALANCE, "
              "DELIVERY_TYPE_ID) VALUES (1, '2024-10-01', 60.00, 0.5, 0, 1)"});
    }
    void TearDown() override
    {
        SetRunDatePicker({});
        IncomeListFixture::TearDown();
    }
};

TEST_F(EarnedIncomeTaskTest, AutomaticDatesFollowTheIncomeBook)
{
    const TEarnedIncomeDates dates = AutomaticIncomeDates(D("10/01/2024"));
    EXPECT_EQ(dates.RunDate, "11/01/2024");
    EXPECT_EQ(dates.Period, "10/01/2024");
    EXPECT_EQ(dates.Month, "10/01/2024");

    SetConfigBool("List.Accounting.EarnedIncome.AutoCalculation", true);
    SetConfigString("List.Accounting.EarnedIncome.ActualEndDate", "10/01/2024 at 08:00:00 AM");
    SetConfigString("List.Accounting.EarnedIncome.CalcualteEIEndDate", "09/30/2024");
    Subscriber();
    RunEarnedIncomeTask(context, 0);
    EXPECT_EQ(GetConfigString("List.Accounting.EarnedIncome.LastCalculatedDate"), "11/01/2024");
    EXPECT_EQ(GetConfigString("List.Accounting.EarnedIncome.LastIncomeDate"), "11/01/2024");
    EXPECT_TRUE(GetConfigBool("List.Accounting.EarnedIncome.Corrections.May2017"));
    EXPECT_EQ(GetConfigString("List.Accounting.EarnedIncome.ActualBeginDate"), "10/01/2024 at 08:00:00 AM");
    // The working date keeps the clock's time of day.
    EXPECT_EQ(GetConfigString("List.Accounting.EarnedIncome.ActualEndDate").substr(0, 14), "11/01/2024 at ");
    EXPECT_EQ(GetConfigString("List.Accounting.EarnedIncome.CalcualteEIBeginDate"), "10/01/2024");
    EXPECT_EQ(GetConfigString("List.Accounting.EarnedIncome.CalcualteEIEndDate"), "10/31/2024");
    // The month was committed: its next-month row is there for the next run.
    EXPECT_EQ(Column("select UNEARNED from TBL_INCOME_TRANSACTION where TRANSACTION_DATE = '2024-11-01'"),
              std::vector<std::string> {"20.0000"});

    EXPECT_FALSE(list.ibtList.InTransaction());
}

TEST_F(EarnedIncomeTaskTest, PickedDateMustBeWithinTenDays)
{
    struct TCase {
        const char* Picked;
        bool TooFar;
    };
    for (const TCase& c : std::vector<TCase> {{"10/21/2024", true},
                                              {"10/22/2024", false},
                                              {"11/11/2024", false},
                                              {"11/12/2024", true}})
        EXPECT_EQ(PickedDateTooFar(D(c.Picked), D("11/01/2024")), c.TooFar) << c.Picked;

    // 11 days before today asks again (Retry); 10 days runs with the period of the last run.
    Subscriber();
    SetConfigString("List.Accounting.EarnedIncome.LastCalculatedDate", "10/01/2024");
    std::vector<TDateTime> picks = {D("10/21/2024"), D("10/22/2024")};
    SetRunDatePicker([&picks](TDateTime& picked) {
        picked = picks.front();
        picks.erase(picks.begin());
        return true;
    });
    boxes.answer = [](const vxui::MessageBoxRequest&) { return int(vxui::mrRetry); };
    RunEarnedIncomeTask(context, 0);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Date is greater than 10 days from today.\r\n\nMust be within 10 days.");
    EXPECT_EQ(GetConfigString("List.Accounting.EarnedIncome.LastCalculatedDate"), "10/22/2024");
    EXPECT_EQ(GetConfigString("List.Accounting.EarnedIncome.LastIncomeDate"), "11/01/2024");

    // Before any run the period is the month itself.
    Exec({"DELETE FROM TBL_INCOME_TRANSACTION WHERE TRANSACTION_DATE = '2024-11-01'"});
    SetConfigString("List.Accounting.EarnedIncome.LastCalculatedDate", "");
    picks = {D("11/01/2024")};
    RunEarnedIncomeTask(context, 0);
    EXPECT_EQ(GetConfigString("List.Accounting.EarnedIncome.LastCalculatedDate"), "11/01/2024");
    EXPECT_EQ(Column("select UNEARNEDNM from TBL_INCOME_TRANSACTION where TRANSACTION_DATE = '2024-10-01'"),
              std::vector<std::string> {"20.0000"});

    // Cancel on the warning ends the command with nothing done.
    picks = {D("12/01/2024")};
    boxes.answer = [](const vxui::MessageBoxRequest&) { return int(vxui::mrCancel); };
    RunEarnedIncomeTask(context, 0);
    EXPECT_EQ(GetConfigString("List.Accounting.EarnedIncome.LastCalculatedDate"), "11/01/2024");
}

TEST_F(EarnedIncomeTaskTest, DueWithAutomaticDates)
{
    EXPECT_FALSE(IsEarnedIncomeDue()) << "an empty income book is never due";
    SetConfigBool("List.Accounting.EarnedIncome.AutoCalculation", true);
    struct TCase {
        const char* Newest;
        const char* Now;
        bool Due;
    };
    for (const TCase& c : std::vector<TCase> {{"2024-10-01", "10/20/2024 09:00", false},
                                              {"2024-10-01", "10/21/2024 09:00", true},
                                              {"2024-10-01", "11/05/2024 09:00", true},
                                              {"2024-10-01", "03/05/2025 09:00", false},
                                              {"2024-10-01", "01/05/2025 09:00", false},
                                              {"2024-12-01", "01/05/2025 09:00", true}}) {
        Exec({"DELETE FROM TBL_INCOME_TRANSACTION",
              std::string("INSERT INTO TBL_INCOME_TRANSACTION (ADDRESS_ID, TRANSACTION_DATE) VALUES (1, '") + c.Newest +
                  "')"});
        SetWorkingDate(true, StrToDateTimeUS(c.Now));
        EXPECT_EQ(IsEarnedIncomeDue(), c.Due) << c.Newest << " " << c.Now;
    }
    SetConfigBool("List.Accounting.EarnedIncome.DoItByIssue", true);
    EXPECT_FALSE(IsEarnedIncomeDue());
}

TEST_F(EarnedIncomeTaskTest, DueWithPickedDatesCountsTheHours)
{
    Exec({"INSERT INTO TBL_INCOME_TRANSACTION (ADDRESS_ID, TRANSACTION_DATE) VALUES (1, '2024-10-01')"});
    SetConfigString("List.Accounting.EarnedIncome.LastCalculatedDate", "");
    EXPECT_TRUE(IsEarnedIncomeDue());
    SetConfigString("List.Accounting.EarnedIncome.LastCalculatedDate", "10/01/2024");
    struct TCase {
        const char* Now;
        bool Due;
    };
    // The working date runs with the clock's time of day: on the 22nd day after it is more
    // than 22 days since midnight of the last run, on the 21st less.
    for (const TCase& c : std::vector<TCase> {{"10/22/2024", false}, {"10/23/2024", true}}) {
        SetWorkingDate(true, StrToDateTimeUS(c.Now));
        EXPECT_EQ(IsEarnedIncomeDue(), c.Due) << c.Now;
    }
}

TEST_F(EarnedIncomeTaskTest, CalculateIncomeAsksWithinTwentyTwoDays)
{
    Subscriber();
    TVxIncomeService service;
    struct TCase {
        const char* Last;
        bool Asks;
    };
    for (const TCase& c : std::vector<TCase> {{"10/11/2024", true}, {"10/10/2024", false}, {"", false}}) {
        SetConfigString("List.Accounting.EarnedIncome.LastCalculatedDate", c.Last);
        SetRunDatePicker([](TDateTime&) { return false; });  // the run itself is not wanted here
        const std::size_t before = boxes.Shown().size();
        boxes.answer = [](const vxui::MessageBoxRequest&) { return int(vxui::mrNo); };
        service.CalculateIncome(nullptr, "tester");
        const bool asked = boxes.Shown().size() > before;
        EXPECT_EQ(asked, c.Asks) << c.Last;
        if (asked) {
            EXPECT_EQ(boxes.Shown().back().text, "You have calculated Earned Income within the last 21 days.\r\n\n"
                                                 "Do you still want to calculate Earned Income?");
        }
    }
}

TEST_F(EarnedIncomeTaskTest, EstimateIsRefusedWhenTheListHasIncomeRows)
{
    Exec({"INSERT INTO TBL_RATE (RATE_ID, RATE_NAME, TERM_LENGTH_1, TERM_RATE_1, TERM_LENGTH_2, TERM_RATE_2) VALUES "
          "(1, 'Monthly', 6, 30, 12, 54)",
          "INSERT INTO TBL_ADDRESS (ADDRESS_ID, NAME_LAST, NP_PAY_TYPE_ID, NP_STATUS_ID, RATE_ID, RENEWAL_DATE, "
          "NP_DELIVERED_BY_ID) VALUES (1, 'Reader', 1, 1, 1, '2025-12-05', 1)"});
    TVxIncomeService service;
    boxes.answer = [](const vxui::MessageBoxRequest&) { return int(vxui::mrYes); };
    service.EstimateIncome(nullptr);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Are you sure you want to calculate an Income Estimate for 11/01/2024 for " +
                                         list.GetListFileName() + "?");
    EXPECT_EQ(Column("select TRANSACTION_DATE from TBL_INCOME_TRANSACTION"), std::vector<std::string> {"11/01/2024"});
    service.EstimateIncome(nullptr);
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[1].text, "Unable to calculate an Income Estimate for 11/01/2024 for " +
                                         list.GetListFileName() + ", because it already has income records.");
    EXPECT_EQ(Column("select count(*) from TBL_INCOME_TRANSACTION"), std::vector<std::string> {"1"});
}

}  // namespace
