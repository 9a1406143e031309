// The one-time income conversions of a list opening on a real list: the
// service balance in days, the 97 and 98 records, the cancelled
// conversion and the correction with its warning.
#include "IncomeTestSupport.h"

#include "subscribers/income/VxIncomeConversions.h"

#include <atomic>
#include <thread>

namespace {

using incometest::IncomeListFixture;

class IncomeConversionsTest : public IncomeListFixture {
protected:
    void SetUp() override
    {
        IncomeListFixture::SetUp();
        for (const char* flag : {"SCDays", "EIConverted", "EIConversionFix", "EIConversionFix2"})
            SetConfigBool(std::string("List.Accounting.EarnedIncome.") + flag, false);
    }
    bool Flag(const char* name) { return GetConfigBool(std::string("List.Accounting.EarnedIncome.") + name); }
    std::vector<std::string> ConversionRecords()
    {
        return Column("select ADDRESS_ID || ' ' || PAYMENT_CODE_ID || ' ' || TRANSACTION_DATE || ' ' || AMOUNT || ' ' "
                      "|| INCOME_DATE || ' ' || PAYMENT_TERM || ' [' || DESCRIPTION || '] ' || INITIALS from TBL_PAYMENT "
                      "where PAYMENT_CODE_ID in (97, 98) order by ADDRESS_ID, PAYMENT_CODE_ID");
    }
    void Subscriber(int id, const char* renewal)
    {
        const std::string value = renewal ? std::string("'") + renewal + "'" : "null";
        Exec({"INSERT INTO TBL_ADDRESS (ADDRESS_ID, NAME_LAST, NP_PAY_TYPE_ID, NP_STATUS_ID, RATE_ID, RENEWAL_DATE) "
              "VALUES (" + std::to_string(id) + ", 'Reader', 1, 1, 1, " + value + ")"});
    }
    void IncomeRow(int id, const char* date, const char* unearned, const char* balance, const char* rate = "0.5")
    {
        Exec({"INSERT INTO TBL_INCOME_TRANSACTION (ADDRESS_ID, TRANSACTION_DATE, UNEARNED, SERVICE_BALANCE, DAILY_RATE) "
              "VALUES (" + std::to_string(id) + ", '" + date + "', " + unearned + ", " + balance + ", " + rate + ")"});
    }
    // Subscriber 1's 97 and 98 conversion records, their terms (50, 4) wrong.
    void ConversionRecordsWithWrongTerms()
    {
        Exec({"INSERT INTO TBL_PAYMENT (ADDRESS_ID, PAYMENT_CODE_ID, TRANSACTION_DATE, AMOUNT, INCOME, PAYMENT_TERM, "
              "INCOME_DATE, DESCRIPTION, INITIALS) VALUES (1, 97, '2024-09-30', 30.00, 30.00, 50, '2024-10-01', "
              "'Amount Conversion', '@C')",
              "INSERT INTO TBL_PAYMENT (ADDRESS_ID, PAYMENT_CODE_ID, TRANSACTION_DATE, AMOUNT, INCOME, PAYMENT_TERM, "
              "INCOME_DATE, DESCRIPTION, INITIALS) VALUES (1, 98, '2024-09-30', 0, 0, 4, '2024-10-01', "
              "'SC Conversion', '@C')"});
    }
};

TEST_F(IncomeConversionsTest, ServiceBalanceBecomesDays)
{
    // 15.00 of service at 0.5000 a day are 30 days; 60.00 are 120 days, 90 of them paid: 0.6667.
    IncomeRow(1, "2024-09-01", "70.00", "0");
    IncomeRow(1, "2024-10-01", "60.00", "15.00");
    // The previous month's balance carries over to a row without one: 5.00 at 0.2500 = 20 days.
    IncomeRow(2, "2024-09-01", "70.00", "5.00");
    IncomeRow(2, "2024-10-01", "40.00", "0", "0.25");
    ConvertIncomeTransactions(context);
    EXPECT_EQ(Column("select ADDRESS_ID || ' ' || SERVICE_BALANCE || ' ' || DAILY_RATE from TBL_INCOME_TRANSACTION "
                     "where TRANSACTION_DATE = '2024-10-01' order by ADDRESS_ID"),
              (std::vector<std::string> {"1 30.0000 0.6667", "2 20.0000 0.2857"}));
    EXPECT_TRUE(Flag("SCDays"));
}

TEST_F(IncomeConversionsTest, PaymentRecordsOfTheNewestMonth)
{
    // Without income rows only the flag is set.
    AddEarnedIncomePayments(context);
    EXPECT_TRUE(Flag("EIConverted"));
    EXPECT_FALSE(Flag("EIConversionFix"));
    SetConfigBool("List.Accounting.EarnedIncome.EIConverted", false);

    // 10/01/2024 to 12/30/2024 is 91 days, less 10 service days: 81.
    Subscriber(1, "2024-12-30");
    IncomeRow(1, "2024-10-01", "40.50", "10");
    Subscriber(2, nullptr);  // no expiration: no record
    IncomeRow(2, "2024-10-01", "12.00", "0");
    IncomeRow(3, "2024-10-01", "12.00", "0");  // no subscriber row: skipped
    Exec({"INSERT INTO TBL_PAYMENT (ADDRESS_ID, PAYMENT_CODE_ID, TRANSACTION_DATE, AMOUNT, INCOME, PAYMENT_TERM, "
          "INCOME_DATE) VALUES (1, 2, '2024-01-05', 54.00, 54.00, 365, '2024-01-01')"});
    AddEarnedIncomePayments(context);
    EXPECT_EQ(ConversionRecords(), (std::vector<std::string> {
                                       "1 97 2024-01-05 40.5000 2024-10-01 81 [Amount Conversion] @C",
                                       "1 98 2024-01-05 0.0000 2024-10-01 10 [SC Conversion] @C"}));
    EXPECT_TRUE(Flag("EIConverted"));
    EXPECT_TRUE(Flag("EIConversionFix"));
    EXPECT_TRUE(Flag("EIConversionFix2"));
}

TEST_F(IncomeConversionsTest, NullPaymentTermCancelsTheConversion)
{
    Subscriber(1, "2024-12-30");
    IncomeRow(1, "2024-10-01", "40.50", "10");
    Exec({"INSERT INTO TBL_PAYMENT (ADDRESS_ID, PAYMENT_CODE_ID, TRANSACTION_DATE, AMOUNT, INCOME, PAYMENT_TERM, "
          "INCOME_DATE) VALUES (1, 5, '2024-10-05', 20.00, 20.00, null, '2024-10-01')"});
    AddEarnedIncomePayments(context);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].type, vxui::MsgDlgType::mtError);
    EXPECT_EQ(boxes.Shown()[0].text.substr(0, 45), "One or more payments have a NULL payment term");
    EXPECT_TRUE(ConversionRecords().empty());
    EXPECT_FALSE(Flag("EIConverted"));
}

TEST_F(IncomeConversionsTest, CorrectionWarnsOnlyForAnOlderConversionMonth)
{
    // No 97 record: only the flags.
    CorrectIncomeConversion(context);
    EXPECT_TRUE(Flag("EIConversionFix"));
    EXPECT_TRUE(Flag("EIConversionFix2"));
    EXPECT_TRUE(boxes.Shown().empty());

    // The 97 record of the newest month with a wrong term is corrected, without a warning.
    Subscriber(1, "2024-12-30");
    IncomeRow(1, "2024-10-01", "40.50", "10");
    ConversionRecordsWithWrongTerms();
    SetConfigBool("List.Accounting.EarnedIncome.EIConversionFix", false);
    CorrectIncomeConversion(context);
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(ConversionRecords(), (std::vector<std::string> {
                                       "1 97 2024-09-30 40.5000 2024-10-01 81 [Amount Conversion] @C",
                                       "1 98 2024-09-30 0.0000 2024-10-01 10 [SC Conversion] @C"}));

    // A newer income month than the conversion's: the warning, once, while the first fix is not done.
    IncomeRow(1, "2024-11-01", "30.00", "10");
    SetConfigBool("List.Accounting.EarnedIncome.EIConversionFix2", false);
    CorrectIncomeConversion(context);
    EXPECT_TRUE(boxes.Shown().empty()) << "the first fix was done";
    SetConfigBool("List.Accounting.EarnedIncome.EIConversionFix", false);
    CorrectIncomeConversion(context);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_NE(boxes.Shown()[0].text.find("Reference [6962]."), std::string::npos);
    CorrectIncomeConversion(context);
    EXPECT_EQ(boxes.Shown().size(), 1u);
}

// The correction changes a conversion record only over what it read: a term
// another user saved meanwhile in Payment History stands.
TEST_F(IncomeConversionsTest, CorrectionKeepsAChangeSavedWhileItRan)
{
    Subscriber(1, "2024-12-30");
    IncomeRow(1, "2024-10-01", "40.50", "10");
    ConversionRecordsWithWrongTerms();
    // The other user has changed the 97 record's term, holds it, and saves
    // once the correction, having read the records, is about to write one.
    TVxFBDatabase other;
    other.DatabaseName = listFile;
    other.Connect();
    TVxFBTransaction change(other);
    TVxFBQuery edit(other, change);
    edit.SetSQL("update TBL_PAYMENT set PAYMENT_TERM = 200 where PAYMENT_CODE_ID = 97");
    edit.ExecQuery();
    std::exception_ptr failed;
    std::atomic<bool> done = false;
    std::thread saver([&] {
        try {
            TVxFBDatabase watcher;
            watcher.DatabaseName = listFile;
            watcher.Connect();
            for (bool writing = false; !writing && !done;) {
                TVxFBTransaction tr(watcher, TVxFBTransaction::Mode::ReadOnly);
                TVxFBQuery q(watcher, tr);
                q.SetSQL("select count(*) from MON$STATEMENTS where MON$ATTACHMENT_ID <> current_connection and "
                         "MON$SQL_TEXT containing 'update TBL_PAYMENT set' and MON$SQL_TEXT containing 'PAYMENT_ID'");
                q.ExecQuery();
                writing = q.Fields(0).AsInteger() > 0;
                q.Close();
                tr.Commit();
                if (!writing) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            change.Commit();
        } catch (...) {
            failed = std::current_exception();
        }
    });
    std::exception_ptr corrected;
    try {
        CorrectIncomeConversion(context);
    } catch (...) {
        corrected = std::current_exception();
    }
    done = true;
    saver.join();
    if (failed) std::rethrow_exception(failed);
    if (corrected) std::rethrow_exception(corrected);
    EXPECT_EQ(ConversionRecords(), (std::vector<std::string> {
                                       "1 97 2024-09-30 30.0000 2024-10-01 200 [Amount Conversion] @C",
                                       "1 98 2024-09-30 0.0000 2024-10-01 10 [SC Conversion] @C"}));
}

}  // namespace
