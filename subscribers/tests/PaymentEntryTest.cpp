// Payments, refunds and adjustments of one subscriber on a real list, set
// up and posted as the payment dialog and the headless postings do.
#include "SubscriberTestSupport.h"

#include "foundation/text/VxDateTime.h"
#include "subscribers/payments/TPdmAddPayment.h"
#include "subscribers/finder/TVxSubscriberService.h"
#include "subscribers/payments/VxPaymentEntry.h"

#include <memory>

namespace {

// Runs payments, refunds, adjustments and requester extensions through TPaymentEntry and checks
// both its state and the rows it writes. There are two paths: PostPayment and
// PostRequesterExtension do a whole posting in one call, while the dialog's path sets the
// transaction type, calls SetupTransaction, changes inputs, refits, and ends with FinalizePayment
// and Store. The entry works on the data module it was built with and shares its transaction.
// Expected dates follow from a working date of 01/15/2024 and a subscriber who expires on
// 06/01/2024.
Currency C(const char* text) { return Currency::FromString(text); }
TDateTime D(const char* us) { return StrToDateTimeUS(us); }

class PaymentEntryTest : public subscribertest::ListFixture {
protected:
    // Declared before the entry, which is built on it, so that members are also destroyed in the
    // right order.
    std::unique_ptr<TPdmAddPayment> dm;
    std::unique_ptr<TPaymentEntry> entry;
    // Collects the lines the entry reports through its Error callback; the refusal tests count
    // them.
    std::vector<std::string> errors;

    void SetUp() override
    {
        ListFixture::SetUp();
        SetWorkingDate(true, D("01/15/2024"));
        // Clears the remembered date and type, which SetupTransaction would otherwise start from.
        SetConfigString("User.LastPaymentDate", "");
        SetConfigInt("User.LastPaymentType", 0);
        // The last close is the date a full refund moves the expiration back to.
        SetConfigString("List.LastCloseIssueDate", "01/01/2024");
        SetConfigBool("List.Payments.AllowSetExpireDate", true);
        // The rate offers 3 months at 25.00 and 12 months at 54.00. The subscriber starts with pay
        // type 2, status 1 and notice type 2, so a posting that changes pay type or notice can be
        // told from one that leaves them alone.
        Exec({"update or insert into TBL_PAYMENT_CODE (PAYMENT_CODE_ID, PAYMENT_CODE) values (1, 'Set Date')",
              "update or insert into TBL_PAYMENT_CODE (PAYMENT_CODE_ID, PAYMENT_CODE) values (2, 'Check')",
              "update or insert into TBL_PAYMENT_CODE (PAYMENT_CODE_ID, PAYMENT_CODE) values (7, 'Cash')",
              "update or insert into TBL_PAYMENT_CODE (PAYMENT_CODE_ID, PAYMENT_CODE) values (34, 'Credit Days')",
              "update or insert into TBL_PAYMENT_CODE (PAYMENT_CODE_ID, PAYMENT_CODE) values (35, 'Refund')",
              "insert into TBL_RATE (RATE_ID, RATE_NAME, RATE_TYPE_ID, TERM_LENGTH_1, TERM_RATE_1, TERM_LENGTH_2, "
              "TERM_RATE_2) values (1, 'Standard', 1, 3, 25, 12, 54)",
              "insert into TBL_ADDRESS (ADDRESS_ID, NAME_LAST, NP_PAY_TYPE_ID, NP_STATUS_ID, NOTICE_TYPE_ID, RATE_ID, "
              "FIRM_COUNT, RENEWAL_DATE, INITIAL_START_DATE) values (1, 'Reader', 2, 1, 2, 1, 1, '2024-06-01', "
              "'2023-06-01')"});
        dm = std::make_unique<TPdmAddPayment>(&list);
        entry = std::make_unique<TPaymentEntry>(*dm);
        entry->Error = [this](const std::string& line) { errors.push_back(line); };
    }
    void TearDown() override
    {
        // The entry goes first because it still refers to the data module.
        entry.reset();
        dm.reset();
        SetWorkingDate(false, 0);
    }
    // Writes a payment with code 2 straight into the table, past the entry's rules. The ID comes
    // from the generator, so a later call gets a higher ID even when its date is older. The
    // amounts are pasted into the SQL as bare numbers and must be valid literals.
    void LastPayment(const char* date, const char* amount, const char* income, const char* tax, int term)
    {
        Exec({std::string("insert into TBL_PAYMENT (PAYMENT_ID, ADDRESS_ID, PAYMENT_CODE_ID, TRANSACTION_DATE, AMOUNT, "
                          "INCOME, TAX, PAYMENT_TERM, DELETED) values (gen_id(GEN_TBL_PAYMENT_ID, 1), 1, 2, '") +
              date + "', " + amount + ", " + income + ", " + tax + ", " + std::to_string(term) + ", 'F')"});
    }
    // at(0) throws when the select returns no row, which fails the test instead of reading past
    // the end.
    std::string One(const std::string& select) { return Column(select).at(0); }
};

TEST_F(PaymentEntryTest, PostPaymentPostsTheMatchingTerm)
{
    // 25.00 is exactly the price of the 3 month term, so the posting needs no proration.
    const TPostPaymentResult r = entry->PostPayment(1, 2, C("25.00"), "@@", WorkingNow(), false, 0);
    ASSERT_TRUE(r.Posted) << r.Reason;
    EXPECT_EQ(r.Income, C("25.00"));
    EXPECT_EQ(r.TermDays, 92);  // 06/01/2024 + 3 months
    // The posting moves the expiration and turns notice type and pay type from 2 to 1. Joining the
    // columns with || makes Firebird write the date as 2024-09-01.
    EXPECT_EQ(One("select RENEWAL_DATE || '|' || NP_STATUS_ID || '|' || NOTICE_TYPE_ID || '|' || NP_PAY_TYPE_ID "
                  "from TBL_ADDRESS where ADDRESS_ID = 1"),
              "2024-09-01|1|1|1");
    // The description is the name of payment code 2, and the filing date is the pinned working
    // date.
    EXPECT_EQ(One("select DESCRIPTION || '|' || INITIALS || '|' || PAYMENT_TERM || '|' || TERM_NUMBER || '|' || "
                  "TRANSACTION_DATE from TBL_PAYMENT where PAYMENT_ID = " + std::to_string(r.PaymentID)),
              "Check|@@|92|1|2024-01-15");
}

TEST_F(PaymentEntryTest, RunOfPostingsReadsEachSubscriberAnewAndRefusesAlike)
{
    // The second subscriber has the same rate but another expiration, so anything left over from
    // the first would show in the dates.
    Exec({"insert into TBL_ADDRESS (ADDRESS_ID, NAME_LAST, NP_PAY_TYPE_ID, NP_STATUS_ID, NOTICE_TYPE_ID, RATE_ID, "
          "FIRM_COUNT, RENEWAL_DATE, INITIAL_START_DATE) values (2, 'Second', 2, 1, 2, 1, 1, '2024-03-01', "
          "'2023-03-01')"});
    dm->KeepLookups = true;  // a run of postings, as the close's Autopay makes
    struct Case {
        int addressId;
        const char* amount;
        bool posted;
        const char* renewal;  // the subscriber's date after the posting
    };
    // The order matters: a refusal stands between two good postings, and subscriber 1 returns at
    // the end. Its second 25.00 runs from 09/01/2024 to 12/01/2024, which is 91 days, not 92. The
    // 54.00 of subscriber 2 buys 03/01/2024 to 03/01/2025, 365 days because February 29 falls
    // before the start.
    const Case cases[] = {
        {1, "25.00", true, "2024-09-01"},
        {2, "9000.00", false, "2024-03-01"},
        {2, "54.00", true, "2025-03-01"},
        {1, "25.00", true, "2024-12-01"},  // from the date the first posting moved
    };
    for (const Case& c : cases) {
        const TPostPaymentResult r = entry->PostPayment(c.addressId, 2, C(c.amount), "@@", WorkingNow(), false, 0);
        EXPECT_EQ(r.Posted, c.posted) << c.addressId << " " << c.amount << " " << r.Reason;
        // Adding an empty text turns the date into text inside the database, in year-month-day
        // form; a plain date column comes back from Column as 09/01/2024.
        EXPECT_EQ(One("select RENEWAL_DATE || '' from TBL_ADDRESS where ADDRESS_ID = " + std::to_string(c.addressId)),
                  c.renewal);
    }
    // Three rows for four attempts: the refused 9000.00 writes no payment.
    EXPECT_EQ(Column("select ADDRESS_ID || '|' || AMOUNT || '|' || DESCRIPTION || '|' || PAYMENT_TERM || '|' || "
                     "TERM_NUMBER from TBL_PAYMENT order by PAYMENT_ID"),
              (std::vector<std::string>{"1|25.0000|Check|92|1", "2|54.0000|Check|365|2", "1|25.0000|Check|91|1"}));
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(PaymentEntryTest, TestPostingCommitsOrShowsTheReason)
{
    TVxSubscriberService service;
    const TPostPaymentResult r = service.TestPostPayment();
    ASSERT_TRUE(r.Posted) << r.Reason;
    // The service picks the amount, the initials and the code itself; the test only finds them in
    // the stored row.
    EXPECT_EQ(One("select AMOUNT || '|' || INITIALS || '|' || PAYMENT_CODE_ID from TBL_PAYMENT"), "25.0000|@@|2");
    EXPECT_EQ(One("select RENEWAL_DATE from TBL_ADDRESS"), "09/01/2024");
    EXPECT_TRUE(boxes.Shown().empty());
    // Rate 9 does not exist, so the second posting is refused. The service shows that in a message
    // box, where the entry itself reports through Error.
    Exec({"update TBL_ADDRESS set RATE_ID = 9 where ADDRESS_ID = 1"});
    EXPECT_FALSE(service.TestPostPayment().Posted);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_FALSE(boxes.Shown()[0].text.empty());
    // Still the one payment of the successful posting.
    EXPECT_EQ(Column("select count(*) from TBL_PAYMENT"), std::vector<std::string>{"1"});
}

TEST_F(PaymentEntryTest, RefusedPostingLeavesNothingAndAsksNothing)
{
    bool asked = false;
    // PostPayment must decide without a question even when a dialog has set this callback; an
    // answer of Cancel would also stop the fit.
    entry->Ask = [&](Currency, Currency) {
        asked = true;
        return TProrateOrDiscountChoice::CancelButton;
    };
    // Far beyond 32,000 days; and a code refused by a missing rate.
    const TPostPaymentResult r = entry->PostPayment(1, 2, C("9000.00"), "@W", WorkingNow(), false, 0);
    EXPECT_FALSE(r.Posted);
    // At 54.00 for 12 months a month costs 4.50, so 9000.00 would buy 2,000 months, about 60,900
    // days.
    EXPECT_EQ(r.Reason, "The Subscription Amount exceeds the payment term limit of 32,000 days.");
    EXPECT_FALSE(asked);
    EXPECT_TRUE(boxes.Shown().empty());
    ASSERT_EQ(errors.size(), 1u);
    Exec({"update TBL_ADDRESS set RATE_ID = 9 where ADDRESS_ID = 1"});
    EXPECT_FALSE(entry->PostPayment(1, 2, C("25.00"), "@W", WorkingNow(), false, 0).Posted);
    EXPECT_EQ(Column("select count(*) from TBL_PAYMENT"), std::vector<std::string>{"0"});
    // Neither the expiration nor the pay type moved, though an accepted payment changes both.
    EXPECT_EQ(One("select RENEWAL_DATE || '|' || NP_PAY_TYPE_ID from TBL_ADDRESS"), "2024-06-01|2");
    // A later posting in the same transaction still commits.
    Exec({"update TBL_ADDRESS set RATE_ID = 1 where ADDRESS_ID = 1"});
    EXPECT_TRUE(entry->PostPayment(1, 2, C("54.00"), "@W", WorkingNow(), false, 0).Posted);
    EXPECT_EQ(Column("select count(*) from TBL_PAYMENT"), std::vector<std::string>{"1"});
}

TEST_F(PaymentEntryTest, StartsWithTheRememberedCodeOfItsType)
{
    SetConfigInt("User.LastPaymentType", 2);
    // This key holds a payment code, not a rate: 7 comes back below as the PaymentCodeID.
    SetConfigInt("User.LastRate", 7);
    entry->TransactionType = TTransactionTypes::PaymentTransaction;
    entry->SetupTransaction(1, Currency());
    EXPECT_EQ(entry->Row.PaymentCodeID, 7);
    // A refund asks for the balance of unearned income during setup, so the callback is in place
    // before SetupTransaction.
    entry->ServiceBalance = [](int) { return Currency(); };
    entry->TransactionType = TTransactionTypes::RefundTransaction;
    entry->SetupTransaction(1, Currency());
    // A refund starts with its own code 35, although 7 is still remembered for payments.
    EXPECT_EQ(entry->Row.PaymentCodeID, 35);
}

TEST_F(PaymentEntryTest, PaymentDateWithinOneMonth)
{
    entry->SetupTransaction(1, Currency());
    // The month is counted by the calendar, not in days: 02/20/2024 is 36 days ahead but in the
    // next month, so it passes, while 03/01/2024 is two months on. In the same way 12/01/2023
    // passes, 45 days back.
    ASSERT_TRUE(entry->SetTransactionDate(D("02/20/2024")));
    EXPECT_FALSE(entry->SetTransactionDate(D("03/01/2024")));
    // A refused date leaves the one accepted before it in place.
    EXPECT_EQ(entry->Row.TransactionDate, D("02/20/2024"));
    EXPECT_TRUE(entry->SetTransactionDate(D("12/01/2023")));
    // A remembered date too far back gives way to today.
    SetConfigString("User.LastPaymentDate", "06/01/2023");
    entry->SetupTransaction(1, Currency());
    EXPECT_EQ(entry->Row.TransactionDate, D("01/15/2024"));
}

TEST_F(PaymentEntryTest, RefundSplitsLikeTheNewestPayment)
{
    // The newest payment is stored first: r = 1.50 ÷ 20.00, not 0.
    LastPayment("2024-01-10", "21.50", "20.00", "1.50", 365);
    // Has the higher ID but the older date, so the newest payment has to be found by date. It
    // carries no tax, and splitting by it would give a tax of 0.
    LastPayment("2023-01-10", "54.00", "54.00", "0", 365);
    // A typed amount includes tax, the balance does not. With r = 0.075, 10.75 splits into 10.75 ÷
    // 1.075 = 10.00 and 0.75. A typed 0 asks for the full balance, 12.00, and adds 12.00 × 0.075 =
    // 0.90 of tax.
    struct TCase {
        const char* Typed;
        const char* Balance;
        const char* Income;
        const char* Tax;
        const char* Expires;  // the calculated expiration
    } cases[] = {
        {"10.75", "30.00", "10.00", "0.75", "12/14/2023"},  // 365 × 10 ÷ 21.50 = 169.77 days back
        {"0", "12.00", "12.00", "0.90", "01/01/2024"},       // full: the last close (start is earlier)
    };
    for (const TCase& c : cases) {
        entry->TransactionType = TTransactionTypes::RefundTransaction;
        entry->ServiceBalance = [&](int) { return C(c.Balance); };
        entry->Restart();  // a new showing takes the balance afresh
        entry->SetupTransaction(1, C(c.Typed));
        EXPECT_EQ(entry->Row.Income, C(c.Income)) << c.Typed;
        EXPECT_EQ(entry->Row.Tax, C(c.Tax)) << c.Typed;
        // The first case goes back 170 days from 06/01/2024, as 169.77 reaches into the 170th day.
        EXPECT_EQ(DateToStrUS(entry->Calculated), c.Expires) << c.Typed;
        EXPECT_TRUE(entry->CanApply());
    }
    // The full refund, posted: status 3 and the date moved back.
    ASSERT_TRUE(entry->FinalizePayment());
    // FinalizePayment completes the row and the subscriber, Store writes them, and the commit on
    // the shared transaction makes them last.
    entry->Store();
    dm->Transaction().Commit();
    EXPECT_EQ(One("select NP_STATUS_ID || '|' || RENEWAL_DATE from TBL_ADDRESS"), "3|2024-01-01");
    // The amount is 12.00 + 0.90, stored as positive; the direction shows in the term, the 152
    // days from 01/01/2024 to 06/01/2024 as a negative number.
    EXPECT_EQ(One("select AMOUNT || '|' || PAYMENT_TERM from TBL_PAYMENT where PAYMENT_CODE_ID = 35"),
              "12.9000|-152");
    EXPECT_TRUE(entry->CheckSavedRefund());
}

TEST_F(PaymentEntryTest, PartialRefundTakesItsShareOfTime)
{
    std::vector<std::string> trace;
    entry->Debug = [&](const std::string& line) { trace.push_back(line); };
    // A newest payment of 20.00 for 365 days makes 5.00 worth 365 × 5 ÷ 20 = 91.25 days.
    LastPayment("2024-01-10", "20.00", "20.00", "0", 365);
    entry->TransactionType = TTransactionTypes::RefundTransaction;
    entry->ServiceBalance = [](int) { return C("15.00"); };
    entry->SetupTransaction(1, C("5.00"));
    // 91.25 days before 06/01/2024 lies on the 92nd day before it; r = 0 keeps it all income.
    EXPECT_EQ(DateToStrUS(entry->Calculated), "03/01/2024");
    EXPECT_EQ(entry->Row.Tax, Currency());
    ASSERT_TRUE(entry->FinalizePayment());
    // Part of the balance remains, so the status stays 1; the full refund sets 3.
    EXPECT_EQ(entry->Subscriber().StatusID, 1);
    EXPECT_EQ(trace.front(), "Setting up a refund for subscriber 1:");
    EXPECT_EQ(trace.at(1), "    The intended refund amount is $5.00");
    EXPECT_EQ(trace.back(), "    The refund term is -92 days.");
}

TEST_F(PaymentEntryTest, AdjustmentsCreditDaysOrSetTheDate)
{
    entry->TransactionType = TTransactionTypes::AdjustmentTransaction;
    entry->SetupTransaction(1, Currency());
    // Of the codes in the table an adjustment offers two, 1 and 34.
    ASSERT_EQ(entry->CodeList().size(), 2u);
    entry->SetCode(34);
    EXPECT_TRUE(entry->DaysToCreditEnabled());
    EXPECT_FALSE(entry->ChangeExpireEnabled());
    // The days are held as the typed text. FitPayment has to follow each change, since it works
    // out Calculated and whether the entry can be applied.
    entry->DaysToCredit = "abc";
    entry->FitPayment();
    EXPECT_FALSE(entry->CanApply());
    entry->DaysToCredit = "30";
    entry->FitPayment();
    ASSERT_TRUE(entry->CanApply());
    EXPECT_EQ(DateToStrUS(entry->Calculated), "07/01/2024");
    ASSERT_TRUE(entry->FinalizePayment());
    // The term is optional, so a missing one would read as 0 and fail here.
    EXPECT_EQ(entry->Row.PaymentTerm.value_or(0), 30);
    EXPECT_EQ(entry->Subscriber().PayTypeID, 2);  // adjustments leave the pay type

    // The 30 days were finalized but never stored. A new setup reads the subscriber again, so
    // 06/01/2024 is once more the current expiration.
    entry->SetupTransaction(1, Currency());
    entry->SetCode(1);
    entry->ChangeExpireDate = D("06/01/2024");
    entry->FitPayment();
    EXPECT_FALSE(entry->CanApply());  // the same date
    entry->ChangeExpireDate = D("08/01/2024");
    entry->FitPayment();
    EXPECT_TRUE(entry->CanApply());

    // The switch takes effect at the next setup, which builds the code list without code 1.
    SetConfigBool("List.Payments.AllowSetExpireDate", false);
    entry->SetupTransaction(1, Currency());
    ASSERT_EQ(entry->CodeList().size(), 1u);
    EXPECT_EQ(entry->CodeList().front().first, 34);
}

// The term runs from the later of base date and expiration. The first posting counts from
// 07/01/2024, leaving out the month since 06/01/2024. The second ignores its early base and adds
// just the 31 days from 07/01/2025 to 08/01/2025.
TEST_F(PaymentEntryTest, RequesterExtensionStartsAtTheLaterDate)
{
    // Base after the expiration: from the base date.
    EXPECT_EQ(entry->PostRequesterExtension(1, "AB", D("07/01/2025"), D("07/01/2024")), 365);
    // Base before the (new) expiration: from the expiration.
    EXPECT_EQ(entry->PostRequesterExtension(1, "AB", D("08/01/2025"), D("01/01/2024")), 31);
    EXPECT_EQ(One("select RENEWAL_DATE || '|' || NP_STATUS_ID from TBL_ADDRESS"), "2025-08-01|1");
    // The filing date goes by another rule than the term: the base of 07/01/2024 lies ahead, so
    // that row carries the working date, while the past base of 01/01/2024 is kept as it is.
    EXPECT_EQ(Column("select DESCRIPTION || '|' || PAYMENT_CODE_ID || '|' || TRANSACTION_DATE from TBL_PAYMENT "
                     "order by PAYMENT_ID"),
              (std::vector<std::string>{"Extend Requester|31|2024-01-15", "Extend Requester|31|2024-01-01"}));
}

}  // namespace
