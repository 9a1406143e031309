// subscriber-money and earned-income on a sample list, as a user runs them.
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"
#include "testsupport/VxTempFolder.h"
#include "testsupport/VxTestDatabase.h"
#include "tools/make-sample-list/SampleList.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

struct TToolRun {
    int Status;
    std::string Out, Err;
};

class SubscriberMoneyToolTest : public ::testing::Test {
protected:
    VxTempFolder folder;
    std::string listFile;

    void SetUp() override
    {
        TSampleListOptions options;
        options.ListFile = listFile = folder.File("Sample.zcl");
        options.TemplateFile = TestProgramDir() + "/listmeta.zcb";
        options.Count = 3;
        MakeSampleList(options);
    }

    TToolRun Run(const std::string& arguments, const char* tool = "subscriber-money")
    {
        const std::string out = folder.File("stdout"), err = folder.File("stderr");
        const std::string command = "HOME='" + folder.Path() + "' XDG_CONFIG_HOME='" + folder.Path() + "/config' '" +
                                    std::string(VX_PROGRAM_DIR) + "/" + tool + "' '" + listFile + "' " +
                                    arguments + " >'" + out + "' 2>'" + err + "'";
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, FileText(out), FileText(err)};
    }
    static std::string FileText(const std::string& path)
    {
        std::ifstream in(path);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(SubscriberMoneyToolTest, FitsAndBalances)
{
    struct TCase {
        const char* Arguments;
        int Status;
        const char* Out;
    };
    for (const TCase& c : std::vector<TCase> {
             {"fit 1 54.00 01/15/2024", 0,
              "expires=01/15/2025 days=366 term=2 income=54.0000 tax=0.0000 discount=0.0000\n"},
             {"fit 1 42.00 01/15/2024 discount", 0,
              "expires=01/15/2025 days=366 term=2 income=42.0000 tax=0.0000 discount=12.0000\n"},
             {"fit 1 42.00 01/15/2024 prorate", 0,
              "expires=09/27/2024 days=256 term=1 income=42.0000 tax=0.0000 discount=0.0000\n"},
             {"fit 1 42.00 01/15/2024", 0,
              "expires=09/27/2024 days=256 term=1 income=42.0000 tax=0.0000 discount=0.0000\n"},
             {"fit 1 5000.00 01/15/2024", 1,
              "refused: The Subscription Amount exceeds the payment term limit of 32,000 days.\n"},
             // 54.00 ÷ 365 = 0.1479 a day for the 365 days from the start.
             {"balance 1", 0, "balance=53.98\n"},
             {"fit 1 42.00", 2, ""},
             {"fit 1 42.00 01/15/2024 maybe", 2, ""},
             {"fit 1 42,00 01/15/2024", 1,
              "refused: \"42,00\" is not an amount. Type the amount as a plain number with a decimal point, such as "
              "30.00 or -30.00, without commas or currency signs.\n"},
             // A negative amount takes time back.
             {"fit 1 -18.00 01/15/2024", 0, "expires=09/27/2023 days=-110 term=1 income=-18.0000 tax=0.0000 discount=0.0000\n"},
             // A subscriber the list does not hold has no balance at all.
             {"balance 77", 2, ""},
         }) {
        const TToolRun run = Run(c.Arguments);
        EXPECT_EQ(run.Status, c.Status) << c.Arguments;
        EXPECT_EQ(run.Out, c.Out) << c.Arguments;
    }
    // Nothing was posted.
    EXPECT_EQ(Run("balance 1").Out, "balance=53.98\n");
}

}  // namespace

TEST_F(SubscriberMoneyToolTest, PostsCommittedOrRefusesWithTheReason)
{
    const TToolRun refused = Run("post 1 2 9000.00 AB 01/15/2024");
    EXPECT_EQ(refused.Status, 1);
    EXPECT_EQ(refused.Out, "posted=0 The Subscription Amount exceeds the payment term limit of 32,000 days.\n");
    const TToolRun posted = Run("post 1 2 54.00 AB 01/15/2024");
    EXPECT_EQ(posted.Status, 0);
    EXPECT_EQ(posted.Out.rfind("posted=1 payment=", 0), 0u) << posted.Out;
    EXPECT_NE(posted.Out.find(" income=54.00 days=36"), std::string::npos) << posted.Out;
    // The posting was committed: a second one gets the next key.
    const TToolRun again = Run("post 1 2 54.00 AB 01/15/2024");
    EXPECT_NE(again.Out, posted.Out);
    EXPECT_EQ(Run("post 1 2 54.00 AB").Status, 2);
    // A code that is not a number is named, not the parser that failed on it.
    const TToolRun notCode = Run("post 1 x2 54.00 AB 01/15/2024");
    EXPECT_EQ(notCode.Status, 2);
    EXPECT_EQ(notCode.Err, "subscriber-money: Not a payment code: x2\n");
}

TEST_F(SubscriberMoneyToolTest, RefusesCodesAndAmountsNoPaymentMayTake)
{
    struct TCase {
        const char* Arguments;
        const char* Out;
    };
    for (const TCase& c : std::vector<TCase> {
             {"post 3 35 54.00 AB 01/15/2024",
              "posted=0 Payment code 35 is not one of the list's payment codes (2 to 30), so the payment was not posted.\n"},
             {"post 3 97 54.00 AB 01/15/2024",
              "posted=0 Payment code 97 is not one of the list's payment codes (2 to 30), so the payment was not posted.\n"},
             {"post 3 0 54.00 AB 01/15/2024",
              "posted=0 Payment code 0 is not one of the list's payment codes (2 to 30), so the payment was not posted.\n"},
             {"post 3 -5 54.00 AB 01/15/2024",
              "posted=0 Payment code -5 is not one of the list's payment codes (2 to 30), so the payment was not posted.\n"},
             {"post 3 99 54.00 AB 01/15/2024",
              "posted=0 Payment code 99 is not one of the list's payment codes (2 to 30), so the payment was not posted.\n"},
             // A code 2 to 30 the list has not defined is refused too.
             {"post 3 17 54.00 AB 01/15/2024",
              "posted=0 Payment code 17 is not one of the list's payment codes (2 to 30), so the payment was not posted.\n"},
             {"post 3 2 30,00 AB 01/15/2024",
              "posted=0 \"30,00\" is not an amount. Type the amount as a plain number with a decimal point, such as "
              "30.00 or -30.00, without commas or currency signs.\n"},
             {"post 3 2 '$30' AB 01/15/2024",
              "posted=0 \"$30\" is not an amount. Type the amount as a plain number with a decimal point, such as "
              "30.00 or -30.00, without commas or currency signs.\n"},
             {"post 3 2 1e3 AB 01/15/2024",
              "posted=0 \"1e3\" is not an amount. Type the amount as a plain number with a decimal point, such as "
              "30.00 or -30.00, without commas or currency signs.\n"},
             // The sign is part of an amount, but a posting takes no negative one.
             {"post 3 2 -18.00 AB 01/15/2024", "posted=0 The amount -18.00 is below zero, so the payment was not posted.\n"},
             {"post 3 2 54.00 ABC 01/15/2024",
              "posted=0 The initials \"ABC\" are longer than 2 characters, the most initials may have, so the payment "
              "was not posted.\n"},
         }) {
        const TToolRun run = Run(c.Arguments);
        EXPECT_EQ(run.Status, 1) << c.Arguments;
        EXPECT_EQ(run.Out, c.Out) << c.Arguments;
    }
    // Nothing of them was stored, so the subscriber still takes a payment.
    const TToolRun posted = Run("post 3 2 30.00 AB 01/15/2024");
    EXPECT_EQ(posted.Status, 0) << posted.Out;
    EXPECT_NE(posted.Out.find(" income=30.00 "), std::string::npos) << posted.Out;
}

namespace {

// The sample list's third subscriber runs to 10/04/2024; the others expired before 2024.
TEST_F(SubscriberMoneyToolTest, SetsUpAndClosesAMonthOnce)
{
    // earned-income runs the income book's verbs of subscriber-money.
    // 277 days from 01/01/2024, priced by the 6-month term: 30.00 / 6 / 30 = 0.1667, 46.18.
    EXPECT_EQ(Run("setup 01/01/2024", "earned-income").Out, "rows=1\n");
    // 247 days left from 02/01/2024: 41.17 carried, 5.01 earned.
    const TToolRun first = Run("close-month 02/01/2024 01/01/2024 01/01/2024", "earned-income");
    EXPECT_EQ(first.Status, 0);
    EXPECT_EQ(first.Out, "result=1 period=02/01/2024 month=02/01/2024 corrected=0\n");
    const TToolRun second = Run("close-month 02/01/2024 01/01/2024 01/01/2024");
    EXPECT_EQ(Run("close-month 02/01/2024 01/01/2024", "earned-income").Status, 2);
    EXPECT_EQ(second.Status, 1);
    EXPECT_EQ(second.Out, "refused: The earned income of 01/2024 has already been calculated: the list has income "
                          "records dated 02/01/2024 or later.\n");
    TVxFBDatabase db;
    db.DatabaseName = listFile;
    db.Connect();
    TVxFBTransaction tr(db, TVxFBTransaction::Mode::ReadOnly);
    TVxFBQuery q(db, tr);
    q.SetSQL("select TRANSACTION_DATE || ' ' || UNEARNED || ' ' || coalesce(UNEARNEDNM, '-') || ' ' || "
             "coalesce(EARNED, '-') from TBL_INCOME_TRANSACTION order by TRANSACTION_DATE");
    std::vector<std::string> rows;
    for (q.ExecQuery(); !q.Eof(); q.Next()) rows.push_back(q.Fields(0).AsString());
    q.Close();
    EXPECT_EQ(rows, (std::vector<std::string> {"2024-01-01 46.1800 41.1700 5.0100", "2024-02-01 41.1700 - -"}));
}

}  // namespace
