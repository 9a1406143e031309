// Two users writing one subscriber at once, on a list served by a Firebird
// server the test starts, as they were found to lose a payment, a refund or
// a deletion: each test runs the two users' roads with real concurrency (two
// connections, a thread of the second user, two subscriber-money processes)
// and reads what was stored back on a third connection. Nothing is lost:
// both terms are on the expiration, or one user is told in the user's words
// and nothing of that user's is written.
#include "TwoUsersFixture.h"

#include "platform/fb/EVxFBError.h"
#include "subscribers/payments/TPdgPaymentHistory.h"
#include "subscribers/payments/TPdmPayments.h"
#include "testsupport/VxTestCommands.h"

#include <chrono>
#include <cstdlib>
#include <regex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class SimultaneousWritesTest : public subscribertest::TwoUsersOnScreenFixture {
protected:
    // Subscriber 8 beside 7, and a web payment of 54.00 staged for each.
    void StageWebPaymentsFor7And8()
    {
        Exec(a.list, {"insert into TBL_ADDRESS (ADDRESS_ID, NAME_LAST, NP_STATUS_ID, NP_PAY_TYPE_ID, RATE_ID, "
                      "FIRM_COUNT, RENEWAL_DATE) values (8, 'Other', 1, 1, 1, 1, '2024-10-04')",
                      "insert into NEW_PAYMENTS (NEW_PAYMENT_ID, ADDRESS_ID, TRANSACTION_DATE, PAYMENT_AMOUNT, "
                      "PAYMENT_CODE_ID) values (1, 7, '2024-10-01', 54, 2)",
                      "insert into NEW_PAYMENTS (NEW_PAYMENT_ID, ADDRESS_ID, TRANSACTION_DATE, PAYMENT_AMOUNT, "
                      "PAYMENT_CODE_ID) values (2, 8, '2024-10-01', 54, 2)"});
    }
    // A payment entry of `type` for subscriber 7 on `list`, set up and
    // finalized as its dialog leaves it before Apply.
    struct TEntry {
        TEntry(TPdmList& list, TTransactionTypes type, const char* amount) : dm(&list), entry(dm)
        {
            entry.ServiceBalance = [](int) { return Currency::FromString("54.00"); };
            entry.TransactionType = type;
            entry.SetupTransaction(7, Currency::FromString(amount));
            entry.Row.Amount = Currency::FromString(amount);
            entry.FitPayment();
            EXPECT_TRUE(entry.CanApply()) << entry.Warning();
        }
        std::string Apply() { return subscribertest::ApplyAsTheDialog(dm, entry); }
        TPdmAddPayment dm;
        TPaymentEntry entry;
    };
};

// A has the Refund dialog open; B refunds 10.00 and closes; A refunds 10.00.
TEST_F(SimultaneousWritesTest, ASecondRefundOverAnotherUsersRefundIsRefused)
{
    PaymentByB();  // 54.00 for 365 days: 10/04/2025
    TEntry a(this->a.list, TTransactionTypes::RefundTransaction, "10.00");
    TEntry b(*listB, TTransactionTypes::RefundTransaction, "10.00");
    EXPECT_EQ(b.Apply(), "");
    const std::string told = a.Apply();
    EXPECT_EQ(told.rfind("This subscriber was changed by another user while you had it open", 0), 0u) << told;
    // What changed, in the subscriber screen's words.
    EXPECT_NE(told.find("\r\n\nThe other user changed: Expires.\r\n\n"), std::string::npos) << told;
    // One refund, its 68 days back once.
    EXPECT_EQ(Value("select count(*) from TBL_PAYMENT where PAYMENT_CODE_ID = 35"), "1");
    EXPECT_EQ(Stored("RENEWAL_DATE"), "07/28/2025");
}

// Two `subscriber-money post 7 2 54.00` at the same moment, 50 times, each
// round on a list whose batch-name key is not made yet: every posting goes
// in and every term is on the expiration.
TEST_F(SimultaneousWritesTest, TwoPostingsAtTheSameMomentLoseNoTerm)
{
    const std::string tool = std::string(VX_PROGRAM_DIR) + "/subscriber-money";
    // This server's login, as another program's desk has it.
    std::vector<std::string> environment = {"ISC_USER=SYSDBA", "ISC_PASSWORD=" + server->Password()};
    for (char** e = environ; *e; ++e) environment.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    VxTempFolder out;
    auto start = [&](int round, char user) {
        const std::string file = out.File("r" + std::to_string(round) + user);
        const std::string initials(2, user);
        std::vector<std::string> args = {tool, name, "post", "7", "2", "54.00", initials, "10/01/2024"};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            ::execve(tool.c_str(), argv.data(), envp.data());
            ::_exit(127);
        }
        return std::make_pair(pid, file);
    };
    const std::regex posted(R"(^posted=1 payment=\d+ income=54\.00 days=(\d+)\n$)");
    const std::string sumOfTerms = "select datediff(day from date '2024-10-04' to RENEWAL_DATE) - "
                                   "(select sum(PAYMENT_TERM) from TBL_PAYMENT P where P.ADDRESS_ID = 7) "
                                   "from TBL_ADDRESS where ADDRESS_ID = 7";
    for (int round = 1; round <= 50; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Exec(a.list, {"delete from TBL_CONFIG where KEY_NAME = 'List.Batch Name'"});
        const auto first = start(round, 'A'), second = start(round, 'B');
        for (const auto& [pid, file] : {first, second}) {
            int status = 0;
            ::waitpid(pid, &status, 0);
            const std::string text = VxReadText(file);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
            EXPECT_TRUE(std::regex_match(text, posted)) << text;
        }
        ASSERT_EQ(Payments(), std::to_string(2 * round));
        // The expiration moved by every term stored, no more and no less.
        ASSERT_EQ(Value(sumOfTerms), "0");
        EXPECT_EQ(Value("select count(*) from TBL_CONFIG where KEY_NAME = 'List.Batch Name'"), "1");
    }
}

// B's Process Web Updates has posted subscriber 7's web payment and goes on
// with the next row; meanwhile A applies a payment in Accept Payment. A
// waits for B's run to commit and takes its term from there.
TEST_F(SimultaneousWritesTest, AcceptPaymentWhileAWebPostingIsPostingKeepsBoth)
{
    StageWebPaymentsFor7And8();
    TEntry accept(a.list, TTransactionTypes::PaymentTransaction, "54.00");
    auto posting = WebPostingOn(*listB);
    std::thread applying;
    std::string told = "not applied";
    int rows = 0;
    posting->Closing = [&] {
        // Before its second row B holds subscriber 7, its payment not committed.
        if (++rows == 2) applying = std::thread([&] { told = accept.Apply(); });
        if (rows == 2) std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return false;
    };
    posting->Run();
    applying.join();
    EXPECT_EQ(told, "");
    EXPECT_EQ(posting->Counts().Payments, 2);
    EXPECT_EQ(Payments(), "2");
    EXPECT_EQ(Stored("RENEWAL_DATE"), "10/04/2026");
}

// A and B have the payment history open; B deletes A's payment; then A does.
TEST_F(SimultaneousWritesTest, TwoUsersDeletingOnePaymentMoveTheExpirationOnce)
{
    PaymentByB();  // 10/04/2025
    TPdmPayments dmA(&a.list), dmB(listB.get());
    TPdgPaymentHistory historyA(dmA), historyB(dmB);
    historyA.Load(7);
    historyB.Load(7);
    boxes.answer = [](const vxui::MessageBoxRequest&) { return int(vxui::mrYes); };
    historyB.SelectRow(0);
    historyB.actDeleteExecute();
    EXPECT_EQ(Stored("RENEWAL_DATE"), "10/04/2024");
    const std::size_t before = boxes.Shown().size();
    historyA.SelectRow(0);
    historyA.actDeleteExecute();
    ASSERT_EQ(boxes.Shown().size(), before + 2);  // the question, then why not
    EXPECT_EQ(boxes.Shown().back().text,
              "This payment was changed or deleted by another user since it was shown, so the payment was not "
              "deleted.\r\n\nThe payment history shows the payments as they now stand.");
    EXPECT_EQ(Stored("RENEWAL_DATE"), "10/04/2024");
    EXPECT_EQ(Value("select count(*) from TBL_PAYMENT where DELETED = 'T'"), "1");
    EXPECT_TRUE(historyA.Rows().empty());
}

// A opened the payment history before B took a payment; A deletes B's payment.
TEST_F(SimultaneousWritesTest, APaymentFiledSinceTheHistoryOpenedIsDeletedAsItNowStands)
{
    TPdmPayments dm(&a.list);
    TPdgPaymentHistory history(dm);
    history.Load(7);
    ASSERT_TRUE(history.Rows().empty());
    PaymentByB();  // 10/04/2025
    history.Load(7);
    history.SelectRow(0);
    boxes.answer = [](const vxui::MessageBoxRequest&) { return int(vxui::mrYes); };
    history.actDeleteExecute();
    EXPECT_EQ(Stored("RENEWAL_DATE"), "10/04/2024");
    EXPECT_EQ(Value("select DELETED from TBL_PAYMENT"), "T");
}

// B holds an open transaction on subscriber 7 while A runs Process Web
// Updates with a payment for 7 and one for 8.
TEST_F(SimultaneousWritesTest, AWebPaymentForASubscriberAnotherUserHoldsWaitsForTheNextRun)
{
    ::setenv("VX_ROW_LOCK_WAIT_MS", "300", 1);
    StageWebPaymentsFor7And8();
    TVxFBTransaction held(listB->dbcList);
    TVxFBQuery hold(listB->dbcList, held);
    hold.SetSQL("update TBL_ADDRESS set NAME_FIRST = 'Anne' where ADDRESS_ID = 7");
    hold.ExecQuery();
    hold.Close();

    std::string shown;
    auto posting = WebPostingOn(a.list);
    posting->ShowSummary = [&shown](const std::string& text, bool) { shown = text; };
    posting->Run();
    EXPECT_EQ(posting->Counts().Payments, 1);
    EXPECT_EQ(posting->Counts().BadTerms, 0);
    EXPECT_EQ(posting->Problems(),
              std::vector<std::string>{"Payment for subscriber ID 7 (Web ID NULL) for $54 on 10/01/2024 using "
                                       "payment code 2 waits: Subscriber 7 is being changed by another user; the "
                                       "payment was not posted and stays for the next run of Process Web Updates."});
    EXPECT_NE(shown.find("1 payment(s) could not be posted now and wait for the next run.\r\n"), std::string::npos)
        << shown;
    EXPECT_EQ(Value("select list(NEW_PAYMENT_ID) from NEW_PAYMENTS where RETRIEVE_TIMESTAMP is null"), "1");
    EXPECT_EQ(Value("select RENEWAL_DATE from TBL_ADDRESS where ADDRESS_ID = 8"), "10/04/2025");
    EXPECT_EQ(Payments(), "0");

    // Once B is done, the next run posts it.
    held.Commit();
    auto again = WebPostingOn(a.list);
    again->Run();
    EXPECT_EQ(again->Counts().Payments, 1);
    EXPECT_EQ(Stored("RENEWAL_DATE"), "10/04/2025");
    EXPECT_EQ(Stored("NAME_FIRST"), "Anne");
    EXPECT_EQ(Value("select count(*) from NEW_PAYMENTS where RETRIEVE_TIMESTAMP is null"), "0");
}

// The first posting on a list makes the List.Batch Name key while another
// program's first posting is making it too (inserted, not yet committed).
TEST_F(SimultaneousWritesTest, TwoFirstPostingsMakeTheBatchNameKeyOnce)
{
    Exec(a.list, {"delete from TBL_CONFIG where KEY_NAME = 'List.Batch Name'"});
    TVxFBTransaction other(listB->dbcList);
    TVxFBQuery insert(listB->dbcList, other);
    insert.SetSQL("insert into TBL_CONFIG (KEY_NAME, KEY_VALUE) values ('List.Batch Name', 'PostPayment')");
    insert.ExecQuery();
    insert.Close();
    std::thread commitLater([&other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        other.Commit();
    });
    TPdmAddPayment dm(&a.list);
    TPaymentEntry entry(dm);
    TPostPaymentResult r;
    std::string failed;
    try {
        r = entry.PostPayment(7, 2, Currency::FromString("54.00"), "AA", WorkingToday(), false, 0);
    } catch (const std::exception& e) {
        failed = e.what();
    }
    commitLater.join();
    if (a.list.ibtList.InTransaction()) a.list.ibtList.Commit();
    EXPECT_EQ(failed, "");
    EXPECT_TRUE(r.Posted) << r.Reason;
    EXPECT_EQ(Value("select count(*) from TBL_CONFIG where KEY_NAME = 'List.Batch Name'"), "1");
    EXPECT_EQ(Stored("RENEWAL_DATE"), "10/04/2025");
}

}  // namespace
