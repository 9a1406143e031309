// The recalculation of expiration dates on a real list: the golden
// RRDR.LOG of the worked cases, the set-date rows, one rate only, the
// skipped term without a length, the empty income table, and the rate
// choice's refusal.
#include "SubscriberTestSupport.h"

#include "foundation/forms/VxStatusDialog.h"
#include "foundation/text/VxDateTime.h"
#include "subscribers/expiration/TPdgChooseRate.h"
#include "subscribers/expiration/TVxRenewalRecalculation.h"

#include <QCheckBox>
#include <QComboBox>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

// Runs the recalculation on eight prepared subscribers and compares its log, renewal dates and
// payment rows with worked results. The unearned amount of the latest income run is turned into
// months and days at the price of the rate's first term, then counted from the run date, or from
// the stop date of a stopped subscriber. SetUp must fill the tables before Run is called, and Log
// and Renewals read the outcome afterwards. The last test covers the dialog that supplies the rate
// number, where 0 stands for all rates.
class RenewalRecalculationTest : public subscribertest::ListFixture {
protected:
    std::unique_ptr<TPVxStatusDialog> progress;
    std::string logFile;

    void SetUp() override
    {
        ListFixture::SetUp();
        progress = std::make_unique<TPVxStatusDialog>();
        logFile = home / "RRDR.LOG";
        // Rate 5 costs 60 for 12 months, or 5 a month; rate 6 costs 6.50 for 13 weeks, or 0.50 a
        // week. Rate 7 has a price but a length of 0, so no time can be worked out from it.
        Exec({"insert into TBL_RATE (RATE_ID, RATE_NAME, RATE_TYPE_ID, TERM_LENGTH_1, TERM_RATE_1, TERM_UNIT_ID) "
              "values (5, 'Yearly', 1, 12, 60, 1)",
              "insert into TBL_RATE (RATE_ID, RATE_NAME, RATE_TYPE_ID, TERM_LENGTH_1, TERM_RATE_1, TERM_UNIT_ID) "
              "values (6, 'Quarter', 1, 13, 6.5, 2)",
              "insert into TBL_RATE (RATE_ID, RATE_NAME, RATE_TYPE_ID, TERM_LENGTH_1, TERM_RATE_1, TERM_UNIT_ID) "
              "values (7, 'Broken', 1, 0, 10, 1)"});
        // id, rate, stop flag, stop date, unearned of the last run
        const char* const subscribers[][5] = {
            {"1", "5", "F", "null", "30"},  {"2", "5", "F", "null", "12.5"}, {"3", "6", "F", "null", "2"},
            {"4", "5", "T", "'2024-02-01'", "30"}, {"5", "5", "F", "null", "-10"}, {"6", "7", "F", "null", "30"},
            {"7", "5", "F", "null", "0"},   {"8", "9", "F", "null", "30"}};
        std::vector<std::string> rows;
        for (const auto& s : subscribers) {
            // The stop date brings its own quotes from the table above, so that null can go in
            // bare. The common renewal date 2025-01-01 makes an untouched subscriber easy to
            // recognize.
            rows.push_back(std::string("insert into TBL_ADDRESS (ADDRESS_ID, RATE_ID, STOP_FLAG, STOP_DATE, "
                                       "RENEWAL_DATE) values (") + s[0] + ", " + s[1] + ", '" + s[2] + "', " + s[3] +
                           ", '2025-01-01')");
            rows.push_back(std::string("insert into TBL_INCOME_TRANSACTION (INCOME_TRANSACTION_ID, TRANSACTION_DATE, "
                                       "ADDRESS_ID, UNEARNED) values (gen_id(GEN_TBL_INCOME_TRANSACTION_ID, 1), "
                                       "'2024-03-15', ") + s[0] + ", " + s[4] + ")");
        }
        // An older run is not read.
        rows.push_back("insert into TBL_INCOME_TRANSACTION (INCOME_TRANSACTION_ID, TRANSACTION_DATE, ADDRESS_ID, "
                       "UNEARNED) values (gen_id(GEN_TBL_INCOME_TRANSACTION_ID, 1), '2024-02-15', 1, 99)");
        // The February row goes in last and draws the highest ID, so choosing the run by ID
        // instead of by date would give subscriber 1 an unearned amount of 99.
        Exec(rows);
    }
    void Run(int rateId, bool* waited = nullptr)
    {
        TVxRenewalRecalculation run(list);
        run.Progress = progress.get();
        run.LogFile = logFile;
        // Stands in for the wait at the end of a run, so that no test hangs on a dialog; the flag
        // records that the wait was asked for.
        run.WaitForDone = [waited](TPVxStatusDialog&) {
            if (waited) *waited = true;
        };
        run.Run(rateId);
    }
    std::string Log()
    {
        // Binary mode keeps the \r\n line ends that the golden text compares. A log that was never
        // created reads as an empty string.
        std::ifstream in(logFile, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::vector<std::string> Renewals() { return Column("select RENEWAL_DATE from TBL_ADDRESS order by ADDRESS_ID"); }
};

TEST_F(RenewalRecalculationTest, AllRatesGiveTheGoldenLog)
{
    Run(0);
    // Subscriber 2: 12.50 at 5 a month is 2.5 months, so 2 months and 0.5 * 30 = 15 days lead from
    // 03/15 to 05/30. Subscriber 3: 2.00 buys 4 weeks, 28 / 30 = 0.9333 months, and cutting 0.9333
    // * 30 to whole days leaves 27, not 28. Subscriber 4 counts from the stop date, and the
    // negative amount of subscriber 5 moves the date back two months.
    EXPECT_EQ(Log(),
              "         1**   5**01/01/2025**  30.00**03/15/2024**    6.0000** 6.0000** 0.0000**09/15/2024\r\n"
              "         2**   5**01/01/2025**  12.50**03/15/2024**    2.5000** 2.0000**15.0000**05/30/2024\r\n"
              "         3**   6**01/01/2025**   2.00**03/15/2024**    0.9333** 0.0000**27.0000**04/11/2024\r\n"
              "         4**   5**01/01/2025**  30.00**02/01/2024**    6.0000** 6.0000** 0.0000**08/01/2024\r\n"
              "         5**   5**01/01/2025** -10.00**03/15/2024**   -2.0000**-2.0000** 0.0000**01/15/2024\r\n");
    // The last three keep their date: 6 has the rate without a length, 7 has nothing unearned, and
    // 8 names rate 9, which does not exist.
    EXPECT_EQ(Renewals(), (std::vector<std::string>{"09/15/2024", "05/30/2024", "04/11/2024", "08/01/2024",
                                                    "01/15/2024", "01/01/2025", "01/01/2025", "01/01/2025"}));
    // Joining with || gives null as soon as one part is null, so the one string also proves that
    // each of these columns was filled.
    EXPECT_EQ(Column("select ADDRESS_ID || '|' || PAYMENT_CODE_ID || '|' || DESCRIPTION || '|' || INITIALS || '|' || "
                     "SET_DATE || '|' || TRANSACTION_DATE from TBL_PAYMENT where ADDRESS_ID = 1"),
              std::vector<std::string>{"1|1|Set Date RRDR|<>|2024-09-15|2024-03-15"});
    // One row for each line of the log; the skipped subscribers get none.
    EXPECT_EQ(Column("select count(*) from TBL_PAYMENT"), std::vector<std::string>{"5"});
    const auto lines = progress->GetLines();
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [](const std::string& l) {
                               return l.find("Subscriber #6 was left unchanged: the first term of rate 7 has no "
                                             "length or no price.") != std::string::npos;
                           }),
              lines.end());
}

TEST_F(RenewalRecalculationTest, OneRateChangesOnlyItsSubscribers)
{
    Run(6);
    EXPECT_EQ(Log(), "         3**   6**01/01/2025**   2.00**03/15/2024**    0.9333** 0.0000**27.0000**04/11/2024\r\n");
    // The other subscribers get neither a log line nor a payment row, even though their income
    // rows belong to the same run.
    EXPECT_EQ(Column("select ADDRESS_ID from TBL_PAYMENT"), std::vector<std::string>{"3"});
    EXPECT_EQ(Renewals()[0], "01/01/2025");
}

TEST_F(RenewalRecalculationTest, EmptyIncomeTableChangesNothing)
{
    Exec({"delete from TBL_INCOME_TRANSACTION"});
    bool waited = false;
    Run(0, &waited);
    // The run still reaches its wait after the error, which leaves the message on the progress
    // dialog to be read.
    EXPECT_TRUE(waited);
    EXPECT_EQ(Log(), "");
    EXPECT_EQ(Column("select count(*) from TBL_PAYMENT"), std::vector<std::string>{"0"});
    const auto lines = progress->GetLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("Error: The Income Transaction Table is empty"), std::string::npos);
}

TEST_F(RenewalRecalculationTest, RateChoiceRefusesASingleRateLeftUnchosen)
{
    TPdgChooseRate dialog;
    dialog.Prepare();
    auto* rates = dialog.findChild<QComboBox*>("cmbRate");
    // The rates come sorted by name: Broken, Quarter, Yearly. Index 2 is therefore Yearly, rate 5.
    ASSERT_EQ(rates->count(), 3);
    EXPECT_EQ(rates->itemText(0).toStdString(), "Broken");
    EXPECT_FALSE(rates->isEnabled());
    EXPECT_EQ(dialog.Result(), 0);
    // An index of -1 clears the selection, which sets up the refused case: one rate wanted, none
    // chosen.
    rates->setCurrentIndex(-1);
    dialog.cbAllRatesClick(false);
    EXPECT_TRUE(rates->isEnabled());
    dialog.actOKExecute();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text,
              "You unchecked the \"All rates\" check box but you haven't chosen a rate from the drop-down list.");
    rates->setCurrentIndex(2);
    dialog.cmbRateChange();
    EXPECT_EQ(dialog.Result(), 5);
    // Yearly is still selected in the list, but the check box overrides it and the result returns
    // to 0.
    dialog.cbAllRatesClick(true);
    EXPECT_EQ(dialog.Result(), 0);
}

}  // namespace
