// The earned income, dealer aging and churn memo gatherers on a real sample
// list: the rows they leave for the report, the balances they commit into
// TBL_AGENT and the memo keys they write into TBL_SORT.
#include "reports/gather/tests/GatherTestList.h"

#include "platform/ui/MessageBox.h"
#include "reports/engine/values/PackedDate.h"
#include "reports/gather/aging/DealerAging.h"
#include "reports/gather/income/EarnedIncome.h"
#include "reports/gather/run/GatherAnswers.h"
#include "session/seams/VxStatusProgress.h"

#include <algorithm>
#include <cstring>
#include <tuple>

namespace {

using gathertest::GatherListTest;
using ReportImageOffsets::AnswerSlot;
using Rows = std::vector<std::string>;

void Date(int answer, int year, int month, int day)
{
    const TPackedDate packed = PackDate(year, month, day);
    std::memcpy(ReportImage.data() + AnswerSlot(answer + 1), &packed, sizeof packed);
}

// ---- earned income ---------------------------------------------------------

class EarnedIncomeTest : public GatherListTest {
protected:
    void SetUp() override
    {
        GatherListTest::SetUp();
        Exec("delete from TBL_INCOME_TRANSACTION");
        // id, date, subscriber, delivery type
        const std::tuple<int, const char*, int, int> rows[] = {
            {1, "2024-01-31", 1, 1}, {2, "2024-02-01", 2, 1}, {3, "2024-02-29", 1, 1}, {4, "2024-03-01", 1, 1},
            {5, "2024-02-15", 3, 0}, {6, "2023-02-28", 1, 1}, {7, "2023-03-01", 1, 1}, {8, "2024-02-10", 1, 2},
        };
        for (const auto& [id, date, address, type] : rows)
            Exec("insert into TBL_INCOME_TRANSACTION (INCOME_TRANSACTION_ID, TRANSACTION_DATE, ADDRESS_ID, "
                 "DELIVERY_TYPE_ID, EARNED) values (" +
                 std::to_string(id) + ", '" + date + "', " + std::to_string(address) + ", " + std::to_string(type) +
                 ", 1.5)");
        Define("<Sort><Field Name=\"Earned_income\"/></Sort>");
    }
    TRun Month(const std::string& answer, bool byDeliveryType = false)
    {
        SetReportAnswer(1, answer);
        SetAnswerFlag(4, byDeliveryType);
        return Gather();
    }
};

TEST_F(EarnedIncomeTest, MonthRangeTakesItsFirstAndLastDay)
{
    // The month's whole range, leap years included, by subscriber and date.
    TRun run = Month("02/2024");
    ASSERT_EQ(run.Result, 0);
    EXPECT_EQ(run.Source, 34);
    EXPECT_EQ(Gathered("INCOME_TRANSACTION_ID"), (Rows {"8", "3", "2", "5"}));

    ASSERT_EQ(Month("02/2023").Result, 0);
    EXPECT_EQ(Gathered("INCOME_TRANSACTION_ID"), Rows {"6"});

    // By delivery type first.
    ASSERT_EQ(Month("02/2024", true).Result, 0);
    EXPECT_EQ(Gathered("INCOME_TRANSACTION_ID"), (Rows {"5", "3", "2", "8"}));

    // A month without transactions has nothing to print.
    EXPECT_EQ(Month("06/2024").Result, 27);
}

TEST_F(EarnedIncomeTest, InvalidMonthOrYearIsRefusedWithItsMessage)
{
    for (const char* answer : {"13/2024", "00/2024", "05/1979", "05/3001", "", "05/20x4", "05/2'--", "5/2024"}) {
        std::string shown;
        vxui::ScopedMessageBoxAnswer box([&](const vxui::MessageBoxRequest& request) {
            shown = request.text;
            return static_cast<int>(vxui::mrOk);
        });
        SetReportAnswer(1, answer);
        TReportSort state;
        state.Silent = true;
        TRun run;
        GatherReportData(state, engine_, run.Result, run.Source, true);
        EXPECT_EQ(run.Result, 27) << answer;
        EXPECT_EQ(shown, "Invalid month and year.\r\n\r\nEarned Income Report Cancelled") << answer;
    }
    TIncomeMonth range;
    ASSERT_TRUE(IncomeMonthRange("12/3000", range));
    EXPECT_EQ(range.Last, EncodeDate(3000, 12, 31));
    ASSERT_TRUE(IncomeMonthRange("02/1980", range));
    EXPECT_EQ(range.First, EncodeDate(1980, 2, 1));
    EXPECT_EQ(range.Last, EncodeDate(1980, 2, 29));
}

// ---- dealer aging ----------------------------------------------------------

class DealerAgingTest : public GatherListTest {
protected:
    void SetUp() override
    {
        GatherListTest::SetUp();
        Exec("delete from TBL_AGENT_STATS");
        Exec("delete from TBL_AGENT");
        // Every dealer starts with former balances of 7.
        const std::pair<int, const char*> dealers[] = {{1, "Baker"}, {2, "Adams"}, {3, "Cole"}, {4, "Drew"},
                                                       {5, "Evans"}, {25, "Fox"},  {30, "Gray"}};
        for (const auto& [id, name] : dealers)
            Exec("insert into TBL_AGENT (AGENT_ID, NAME_LAST, OVERNINETY_BALANCE, NINETY_BALANCE, SIXTY_BALANCE, "
                 "THIRTY_BALANCE, CURRENT_BALANCE) values (" +
                 std::to_string(id) + ", '" + name + "', 7, 7, 7, 7, 7)");
        // Dealer 1: over ninety 100 (the newest row on or before the end of
        // November), payments 150 in the window, ninety 80, sixty 40,
        // thirty 20, current 5; an older and a later row do not count.
        Stats(1, "2024-04-02", 1000, 0, 0);
        Stats(1, "2024-03-15", 5, 50, 0);
        Stats(1, "2024-02-10", 20, 100, 0);
        Stats(1, "2024-01-20", 40, 0, 0);
        Stats(1, "2023-12-05", 80, 0, 0);
        Stats(1, "2023-11-30", 0, 0, 100);
        Stats(1, "2023-10-01", 0, 0, 999);
        // Dealer 2 paid more than it owes: a credit.
        Stats(2, "2024-03-01", 10, 50, 0);
        // Dealer 3 has no statistics; dealer 4 owes only the current issue;
        // dealer 5 owes nothing.
        Stats(4, "2024-03-20", 12, 0, 0);
        Stats(5, "2024-03-20", 6, 6, 0);
        Stats(25, "2024-03-20", 1, 0, 0);
        Stats(30, "2024-03-20", 1, 0, 0);
        Define("<Sort><Field Name=\"Agent_aging\"/></Sort>");
        SetReportAnswer(0, "2");
        Date(4, 2024, 3, 31);
    }
    static void Stats(int agent, const char* date, double charge, double payment, double balance)
    {
        Exec("insert into TBL_AGENT_STATS (AGENT_STATS_ID, AGENT_ID, CLOSE_ISSUE_DATE, TOTAL_CHARGE, PAYMENT, BALANCE) "
             "values (gen_id(GEN_TBL_AGENT_STATS_ID, 1), " +
             std::to_string(agent) + ", '" + date + "', " + std::to_string(charge) + ", " + std::to_string(payment) +
             ", " + std::to_string(balance) + ")");
    }
    // Over ninety, ninety, sixty, thirty, current of a dealer.
    static Rows Balances(int agent)
    {
        Rows values;
        for (const char* column :
             {"OVERNINETY_BALANCE", "NINETY_BALANCE", "SIXTY_BALANCE", "THIRTY_BALANCE", "CURRENT_BALANCE"})
            values.push_back(Column(std::string("select ") + column + " from TBL_AGENT where AGENT_ID = " +
                                    std::to_string(agent))
                                 .at(0));
        return values;
    }
    TRun Select(bool pastDue, bool zero, bool credit)
    {
        SetAnswerFlag(1, pastDue);
        SetAnswerFlag(2, zero);
        SetAnswerFlag(3, credit);
        return Gather();
    }
};

TEST_F(DealerAgingTest, PaymentsComeOffTheOldestAmountsFirst)
{
    GatherRun.RackKind = true;
    const TRun run = Gather();
    ASSERT_EQ(run.Result, 0);
    EXPECT_EQ(run.Source, 7);
    // The report reads dealers.
    EXPECT_TRUE(GatherRun.DealerKind);
    EXPECT_FALSE(GatherRun.RackKind);
    EXPECT_EQ(Balances(1), (Rows {"0.0000", "30.0000", "40.0000", "20.0000", "5.0000"}));
    EXPECT_EQ(Balances(2), (Rows {"0.0000", "0.0000", "0.0000", "0.0000", "-40.0000"}));
    // A dealer without statistics is left without balances.
    EXPECT_EQ(Balances(3), (Rows {"(null)", "(null)", "(null)", "(null)", "(null)"}));
    EXPECT_EQ(Balances(4), (Rows {"0.0000", "0.0000", "0.0000", "0.0000", "12.0000"}));
    // The balances are committed: they stay after the report.
    list_->ibtList.Rollback();
    EXPECT_EQ(Balances(1), (Rows {"0.0000", "30.0000", "40.0000", "20.0000", "5.0000"}));

    // Day 0 is the month's last day.
    Date(4, 2024, 3, 0);
    ASSERT_EQ(Gather().Result, 0);
    EXPECT_EQ(Balances(1), (Rows {"0.0000", "30.0000", "40.0000", "20.0000", "5.0000"}));
    // A month later each row is a column older: the December row is now the
    // newest on or before the end of December, so its balance (0) is over
    // ninety, the November 100 no longer counts, and the April charge is
    // current.
    Date(4, 2024, 4, 30);
    ASSERT_EQ(Gather().Result, 0);
    EXPECT_EQ(Balances(1), (Rows {"0.0000", "0.0000", "0.0000", "0.0000", "915.0000"}));
}

TEST(DealerPaymentsTest, OldestFirstAndTheRestAsCredit)
{
    const auto c = [](int units) { return Currency::FromInt(units); };
    const std::tuple<std::array<int, 5>, int, std::array<int, 5>> cases[] = {
        {{100, 80, 40, 20, 5}, 150, {0, 30, 40, 20, 5}},
        {{100, 80, 40, 20, 5}, 0, {100, 80, 40, 20, 5}},
        {{100, 80, 40, 20, 5}, 240, {0, 0, 0, 0, 5}},
        {{0, 0, 0, 0, 10}, 50, {0, 0, 0, 0, -40}},
        {{10, 0, 30, 0, 0}, 25, {0, 0, 15, 0, 0}},
    };
    for (const auto& [amounts, paid, expected] : cases) {
        TDealerAmounts dealer;
        for (std::size_t i = 0; i < 5; ++i)
            dealer.Amounts[i] = c(amounts[i]);
        dealer.Payments = c(paid);
        const std::array<Currency, 5> balances = ApplyDealerPayments(dealer);
        for (std::size_t i = 0; i < 5; ++i)
            EXPECT_EQ(balances[i], c(expected[i])) << "paid " << paid << ", column " << i;
    }
}

TEST_F(DealerAgingTest, AnswersChooseAndOrderTheDealers)
{
    ASSERT_EQ(Select(true, false, false).Result, 0);
    EXPECT_EQ(Gathered("AGENT_ID"), Rows {"1"});
    ASSERT_EQ(Select(false, false, false).Result, 0);
    EXPECT_EQ(Gathered("AGENT_ID"), (Rows {"1", "4", "25", "30"}));
    ASSERT_EQ(Select(false, true, false).Result, 0);
    EXPECT_EQ(Gathered("AGENT_ID"), Rows {"5"});
    ASSERT_EQ(Select(false, false, true).Result, 0);
    EXPECT_EQ(Gathered("AGENT_ID"), Rows {"2"});
    ASSERT_EQ(Select(false, true, true).Result, 0);
    EXPECT_EQ(Gathered("AGENT_ID"), (Rows {"1", "2", "3", "4", "5", "25", "30"}));

    // An order out of range runs by name and is stored as "1".
    SetReportAnswer(0, "7");
    ASSERT_EQ(Select(false, false, true).Result, 0);
    EXPECT_EQ(ReportAnswer(0), "1");
    SetReportAnswer(0, "");
    ASSERT_EQ(Select(false, false, false).Result, 0);
    EXPECT_EQ(ReportAnswer(0), "1");
    EXPECT_EQ(Gathered("NAME_LAST"), (Rows {"Baker", "Drew", "Fox", "Gray"}));
    // By total balance (a dealer without balances first; 25 and 30 tie).
    SetReportAnswer(0, "3");
    ASSERT_EQ(Select(false, true, true).Result, 0);
    Rows byTotal = Gathered("AGENT_ID");
    ASSERT_EQ(byTotal.size(), 7u);
    std::sort(byTotal.begin() + 3, byTotal.begin() + 5);
    EXPECT_EQ(byTotal, (Rows {"3", "2", "5", "25", "30", "4", "1"}));
    EXPECT_EQ(list_->DataSet("ridsAgents").SelectSQL, "Select * From TBL_AGENT ");
}

TEST_F(DealerAgingTest, NoDealersCancelsTheReport)
{
    Exec("delete from TBL_AGENT");
    EXPECT_EQ(Gather().Result, 27);
}

// A cancel in either walk, and a failure, leave every dealer's former
// balances.
TEST_F(DealerAgingTest, CancelOrFailurePutsTheFormerBalancesBack)
{
    for (const char* line : {"Dealer Aging Key 25", "Dealer Aging 2 Key 25"}) {
        vxui::ScopedMessageBoxAnswer box([](const vxui::MessageBoxRequest&) { return static_cast<int>(vxui::mrYes); });
        MakeGatherProgress = [line]() -> std::unique_ptr<IVxStatusProgress> {
            auto progress = std::make_unique<TVxPlainProgress>();
            TVxPlainProgress* raw = progress.get();
            progress->OnProcessMessages = [raw, line](TVxPlainProgress&) {
                if (raw->Lines().back() == line)
                    RequestGatherCancel();
            };
            return progress;
        };
        const TRun run = Gather();
        MakeGatherProgress = nullptr;
        EXPECT_EQ(run.Result, 26) << line;
        for (int agent : {1, 2, 3, 25, 30})
            EXPECT_EQ(Balances(agent), (Rows {"7.0000", "7.0000", "7.0000", "7.0000", "7.0000"}))
                << line << ", dealer " << agent;
    }

    // Dealer 30's charges overflow the currency after dealers 1 to 25 were aged.
    for (const char* date : {"2024-03-21", "2024-03-22"})
        Exec(std::string("insert into TBL_AGENT_STATS (AGENT_STATS_ID, AGENT_ID, CLOSE_ISSUE_DATE, TOTAL_CHARGE) "
                         "values (gen_id(GEN_TBL_AGENT_STATS_ID, 1), 30, '") +
             date + "', 900000000000000)");
    EXPECT_ANY_THROW(Gather());
    for (int agent : {1, 2, 3, 25, 30})
        EXPECT_EQ(Balances(agent), (Rows {"7.0000", "7.0000", "7.0000", "7.0000", "7.0000"})) << agent;
}

// ---- churn memos -----------------------------------------------------------

class ChurnMemosTest : public GatherListTest {
protected:
    void SetUp() override
    {
        GatherListTest::SetUp();
        Exec("delete from TBL_MEMO");
        Exec("update TBL_ADDRESS set NAME_TYPE_ID = 1, NAME_LAST = 'Smith', NAME_FIRST = 'Ann', NAME_SUFFIX = null, "
             "NAME_PREFIX = null where ADDRESS_ID = 1");
        Exec("update TBL_ADDRESS set NAME_TYPE_ID = 2, NAME_COMPANY = 'Acme Press', NAME_PREFIX = 'Dr' "
             "where ADDRESS_ID = 2");
        // id, subscriber, part, type, date, status, delivery type
        Memo(1, 1, 2, 1, "2024-03-01", "S", 2);
        Memo(2, 2, 3, 1, "2024-03-31", "S", 1);
        Memo(3, 9999, 1, 1, "2024-03-10", "S", 2);
        Memo(4, 1, 2, 1, "2024-03-10", "X", 2);   // another status
        Memo(5, 1, 2, 2, "2024-03-10", "S", 2);   // another memo type
        Memo(6, 1, 10, 1, "2024-03-10", "S", 2);  // record part 10
        Memo(7, 1, 2, 1, "2024-02-29", "S", 2);   // before the range
        Memo(8, 1, 2, 1, "2024-04-01", "S", 1);   // after it
        Define("<Sort><Field Name=\"Churn_sort\"/></Sort>");
        Date(0, 2024, 3, 1);
        Date(1, 2024, 3, 31);
    }
    static void Memo(int id, int address, int part, int type, const char* date, const char* status, int delivery)
    {
        Exec("insert into TBL_MEMO (MEMO_ID, ADDRESS_ID, RECORD_PART, MEMO_TYPE, MEMO_DATE, STATUS, DELIVERY_TYPE_ID) "
             "values (" +
             std::to_string(id) + ", " + std::to_string(address) + ", " + std::to_string(part) + ", " +
             std::to_string(type) + ", '" + date + "', '" + status + "', " + std::to_string(delivery) + ")");
    }
    TRun Kinds(bool typeTwo, bool others)
    {
        SetAnswerFlag(3, typeTwo);
        SetAnswerFlag(4, others);
        return Gather();
    }
};

TEST_F(ChurnMemosTest, MemosAreKeyedByRecordPartAndName)
{
    const TRun run = Kinds(true, true);
    ASSERT_EQ(run.Result, 0);
    EXPECT_EQ(run.Source, 49);
    const std::string blanks(30, ' ');
    EXPECT_EQ(Gathered("SORT_KEY"), (Rows {"1 " + blanks, "2 " + std::string("SMITH ANN") + std::string(21, ' '),
                                           "3 " + std::string("ACME PRESS DR") + std::string(17, ' ')}));
    EXPECT_EQ(Gathered("MEMO_REC_ID"), (Rows {"3", "1", "2"}));
    EXPECT_EQ(Gathered("AGENT_REC_ID"), (Rows {"9999", "1", "2"}));
    EXPECT_EQ(Column("select distinct RECORD_TYPE from TBL_SORT"), Rows {"0"});
    EXPECT_EQ(Column("select count(*) from TBL_SORT"), Rows {"3"});

    ASSERT_EQ(Kinds(true, false).Result, 0);
    EXPECT_EQ(Gathered("MEMO_REC_ID"), (Rows {"3", "1"}));
    ASSERT_EQ(Kinds(false, true).Result, 0);
    EXPECT_EQ(Gathered("MEMO_REC_ID"), Rows {"2"});
    // Neither kind: nothing to print, and the work table holds no old rows.
    EXPECT_EQ(Kinds(false, false).Result, 27);
    EXPECT_EQ(Column("select count(*) from TBL_SORT"), Rows {"0"});
}

}  // namespace
