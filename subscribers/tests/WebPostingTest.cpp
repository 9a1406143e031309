// Web subscriptions and payments on a real list: the subscriber screen's
// headless import, a web payment's changes to its subscriber, and the
// posting of a staging fixture with its counters, problem lines, summary,
// stamped rows and stops.
#include "SubscriberTestSupport.h"

#include "foundation/text/VxDateTime.h"
#include "subscribers/record/TPdgEditAddress.h"
#include "subscribers/record/TPdmEditAddress.h"
#include "subscribers/web/TVxWebPosting.h"
#include "subscribers/web/TVxWebSubscriberUpdates.h"

#include <memory>

using namespace webinfo;

namespace {

// Drives the web import and posting against a real list database and checks the result by reading
// the tables back. The fixture pins the working date, seeds two payment codes, two rates and
// subscriber 1, and builds the record and screen that the posting works through. Tests either call
// the import and update classes directly or stage rows with SQL, run a posting and compare its
// counters, problem lines, summary and stamped rows. The posting's hooks write into fixture fields
// or test locals, so no window or clipboard is needed.
TDateTime D(const char* us) { return StrToDateTimeUS(us); }

class WebPostingTest : public subscribertest::ListFixture {
protected:
    // The screen is built after the record and TearDown destroys it first, so the two come down in
    // the reverse order of their making.
    std::unique_ptr<TPdmEditAddress> record;
    std::unique_ptr<TPdgEditAddress> screen;
    // What the posting last handed to its summary and clipboard hooks.
    std::string shown, clipboard;
    bool shownAsError = false;

    void SetUp() override
    {
        ListFixture::SetUp();
        // Today is held at 01/15/2024, because the expected renewal dates depend on whether a
        // subscription has lapsed by then. TearDown switches the fixed date off again.
        SetWorkingDate(true, D("01/15/2024"));
        SetConfigString("List.LastCloseIssueDate", "01/01/2024");
        // The payment codes use "update or insert", which overwrites a row already holding that
        // key where a plain insert would fail. The generator is moved to 100 at the end, so that
        // imported subscribers get IDs clear of the hand-made row 1.
        Exec({"update or insert into TBL_PAYMENT_CODE (PAYMENT_CODE_ID, PAYMENT_CODE) values (2, 'Check')",
              "update or insert into TBL_PAYMENT_CODE (PAYMENT_CODE_ID, PAYMENT_CODE) values (7, 'Card')",
              "insert into TBL_RATE (RATE_ID, RATE_NAME, RATE_TYPE_ID, TERM_LENGTH_1, TERM_RATE_1) "
              "values (5, 'Monthly', 1, 1, 25)",
              "insert into TBL_RATE (RATE_ID, RATE_NAME, RATE_TYPE_ID, TERM_LENGTH_1, TERM_RATE_1) "
              "values (100, 'Autopay', 2, 1, 20)",
              "insert into TBL_ADDRESS (ADDRESS_ID, NAME_LAST, NP_PAY_TYPE_ID, NP_STATUS_ID, NOTICE_TYPE_ID, RATE_ID, "
              "FIRM_COUNT, RENEWAL_DATE, INITIAL_START_DATE, WEB_ID, AUTOPAY) values (1, 'Reader', 2, 1, 2, 5, 1, "
              "'2024-06-01', '2023-06-01', 77, 'F')",
              "set generator GEN_TBL_ADDRESS_ID to 100"});
        record = std::make_unique<TPdmEditAddress>(&list);
        screen = std::make_unique<TPdgEditAddress>();
    }
    void TearDown() override
    {
        screen.reset();
        record.reset();
        SetWorkingDate(false, 0);
    }
    // The first value of the select; at(0) throws when no row came back, so a missing row fails
    // the test instead of reading past the end.
    std::string One(const std::string& select) { return Column(select).at(0); }

    // The plain numbers are field positions in the web record. The import test reads position 7
    // back from NAME_LAST and position 12 from ADDR1.
    TVxWebAddressInfo WebSubscription(int webId, int rate)
    {
        TVxWebAddressInfo info;
        info[aWebID] = TVxFBValue::FromInt(webId);
        info[5] = TVxFBValue::FromInt(1);
        info[6] = TVxFBValue::FromString("Web");
        info[7] = TVxFBValue::FromString("Reader");
        info[12] = TVxFBValue::FromString("1 Main St");
        info[aRate] = TVxFBValue::FromInt(rate);
        info[aStartDate] = TVxFBValue::FromDate(D("02/01/2024"));
        return info;
    }
    // Carries no amount, which is enough for the tests that apply only its rate and autopay
    // changes to a subscriber.
    TVxWebPaymentInfo WebPayment(int addressId, int rate)
    {
        TVxWebPaymentInfo info;
        info[pAddressID] = TVxFBValue::FromInt(addressId);
        info[pTransactionDate] = TVxFBValue::FromDate(D("01/10/2024"));
        info[pPaymentCodeID] = TVxFBValue::FromInt(7);
        info[pRate] = TVxFBValue::FromInt(rate);
        return info;
    }
    // Each string is the literal SQL value list of one row, in the column order of the insert
    // below, so dates need their quotes and absent values must be written as null.
    void Stage(const std::vector<std::string>& payments)
    {
        std::vector<std::string> rows;
        for (const auto& values : payments)
            rows.push_back("insert into NEW_PAYMENTS (NEW_PAYMENT_ID, WEB_ID, ADDRESS_ID, TRANSACTION_DATE, "
                           "PAYMENT_AMOUNT, PAYMENT_CODE_ID, PROMO_RATE, RATE) values (" + values + ")");
        Exec(rows);
    }
    // The hooks capture the fixture, so the posting must not outlive it. Each test keeps the
    // posting in a local, which is gone before TearDown runs.
    std::unique_ptr<TVxWebPosting> Posting()
    {
        auto posting = std::make_unique<TVxWebPosting>(list, *screen);
        posting->SettleMilliseconds = 0;
        posting->ShowSummary = [this](const std::string& text, bool error) {
            shown = text;
            shownAsError = error;
        };
        posting->CopyToClipboard = [this](const std::string& text) { clipboard = text; };
        return posting;
    }
};

TEST_F(WebPostingTest, WebSubscriptionIsImportedOnceAndRate100GivesAutopay)
{
    // Rate 100 is seeded as the Autopay rate, and the start date 02/01/2024 comes back as both the
    // first autopay date and the renewal date.
    TVxWebAddressInfo info = WebSubscription(500, 100);
    screen->ImportWebSubscriber(info);
    const int made = info[aAddressID].AsInteger();
    ASSERT_GT(made, 1);
    // In SQL one null operand makes the whole concatenation null, so the match also proves that
    // all ten columns were filled.
    EXPECT_EQ(One("select NAME_LAST || '|' || ADDR1 || '|' || RATE_ID || '|' || NP_STATUS_ID || '|' || AUTOPAY || "
                  "'|' || AUTOPAY_FREQUENCY_ID || '|' || NOTICE_TYPE_ID || '|' || AUTOPAY_PAYMENT_DATE || '|' || "
                  "RENEWAL_DATE || '|' || AUTOPAY_PAYMENT_CODE_ID from TBL_ADDRESS where WEB_ID = 500"),
              "Reader|1 Main St|100|2|T|1|3|2024-02-01|2024-02-01|7");  // "Card" sorts first
    // Web ID 500 is known by now, so the second import hands back the address ID already made and
    // adds no row, even though its rate differs.
    TVxWebAddressInfo again = WebSubscription(500, 5);
    screen->ImportWebSubscriber(again);
    EXPECT_EQ(again[aAddressID].AsInteger(), made);
    EXPECT_EQ(One("select count(*) from TBL_ADDRESS where WEB_ID = 500"), "1");
    // A gift from a giver known by web id only.
    TVxWebAddressInfo gift = WebSubscription(501, 5);
    // Only the giver's web ID is supplied; the import has to turn it into the giver's address ID,
    // which GIFT_FROM then holds.
    gift[aGiftFromWebID] = TVxFBValue::FromInt(500);
    screen->ImportWebSubscriber(gift);
    // AUTOPAY may be null for a subscriber on an ordinary rate, and without the coalesce that null
    // would blank the giver's ID as well.
    EXPECT_EQ(One("select GIFT_FROM || '|' || coalesce(AUTOPAY, 'F') from TBL_ADDRESS where WEB_ID = 501"),
              std::to_string(made) + "|F");
}

TEST_F(WebPostingTest, WebPaymentRatesAndAutopayDates)
{
    // Works straight on the list's connection and transaction, so the test commits for itself
    // before each read-back.
    TVxWebSubscriberUpdates updates(list.dbcList, list.ibtList);
    // Each change is read back once the posting's transaction committed it.
    auto committed = [this](const std::string& select) {
        // CommitRetaining makes the change permanent but keeps the transaction active, so the next
        // update can go on in it.
        list.ibtList.CommitRetaining();
        return One(select);
    };
    // FindByWebID answers through its argument: on a match it puts the address ID beside the web
    // ID, and for an unknown one it returns false.
    TVxWebPaymentInfo found;
    found[pWebID] = TVxFBValue::FromInt(77);
    ASSERT_TRUE(updates.FindByWebID(found));
    EXPECT_EQ(found[pAddressID].AsInteger(), 1);
    TVxWebPaymentInfo unknown;
    unknown[pWebID] = TVxFBValue::FromInt(78);
    EXPECT_FALSE(updates.FindByWebID(unknown));

    // The autopay date and code start out null, and a dash stands in for them so that the other
    // columns stay readable.
    const std::string columns = "select RATE_ID || '|' || AUTOPAY || '|' || NOTICE_TYPE_ID || '|' || "
                                "coalesce(AUTOPAY_PAYMENT_DATE, '-') || '|' || coalesce(AUTOPAY_PAYMENT_CODE_ID, '-') "
                                "from TBL_ADDRESS where ADDRESS_ID = 1";
    updates.ApplyWebChanges(WebPayment(1, 5));  // the rate held: nothing changes
    EXPECT_EQ(committed(columns), "5|F|2|-|-");
    updates.ApplyWebChanges(WebPayment(1, 100));  // 100 is an Autopay rate like any above it
    EXPECT_EQ(committed(columns), "100|T|3|2024-01-10|7");
    // Going back to an ordinary rate is not a full undo: the notice type has gone 2, 3 and now 1,
    // and the autopay date and code stay as they were.
    updates.ApplyWebChanges(WebPayment(1, 5));
    EXPECT_EQ(committed(columns), "5|F|1|2024-01-10|7");

    // The next date is counted from the stored one, not from the payment's 01/10/2024. One month
    // after 01/31/2023 has no day 31, so it falls on 02/28.
    Exec({"update TBL_ADDRESS set AUTOPAY = 'T', AUTOPAY_PAYMENT_DATE = '2023-01-31' where ADDRESS_ID = 1"});
    updates.ApplyWebAutopay(WebPayment(1, 5));
    EXPECT_EQ(committed("select AUTOPAY_PAYMENT_DATE from TBL_ADDRESS where ADDRESS_ID = 1"), "02/28/2023");
    updates.ApplyWebAutopay(WebPayment(4242, 5));  // no such subscriber: nothing
    // Ends the transaction that CommitRetaining kept active.
    list.ibtList.Commit();
}

TEST_F(WebPostingTest, StagingFixtureIsPostedWithItsProblemsReported)
{
    // The newcomer and its first payment are staged together, and the payment knows only web ID
    // 700. It can be matched only if subscribers are imported before payments are posted.
    Exec({"insert into NEW_SUBSCRIBERS (NEW_SUBSCRIBER_ID, WEB_ID, NAME_TYPE_ID, NAME_LAST, ADDR1, RATE, START_DATE) "
          "values (1, 700, 1, 'Newcomer', '9 Elm St', 5, '2024-01-10')"});
    // Rows 2 to 6 each carry one problem, and the expected lines below follow the order of the
    // rows.
    Stage({"1, 700, null, '2024-01-10', 25, 7, null, 5",       // the new subscriber's own payment
           "2, 999, 0, '2024-01-11', 25, 7, null, null",       // unknown web id
           "3, null, 1, '2024-01-12', 25, 7, 7, null",         // missing promotional rate
           "4, null, 1, '2024-01-13', 25, 7, null, 150",       // missing rate 150
           "5, null, 1, '2024-01-14', 0, 7, null, null",       // 0.00
           "6, null, 4242, '2024-01-14', 25, 7, null, null"}); // no such subscriber
    auto posting = Posting();
    posting->Run();

    // The generator decides the new ID, so it is looked up and not written into the expectations.
    const std::string newId = One("select ADDRESS_ID from TBL_ADDRESS where WEB_ID = 700");
    // Only rows 2 and 6 show in these problem counters. The two missing rates and the zero amount
    // are reported as lines without raising one of them.
    EXPECT_EQ(posting->Counts().Subscribers, 1);
    EXPECT_EQ(posting->Counts().Unmatched, 1);
    EXPECT_EQ(posting->Counts().NonExistent, 1);
    EXPECT_EQ(posting->Counts().BadTerms, 0);
    // The payment is described the same way in each line: a null web ID prints as NULL, a null
    // address ID as 0, a whole amount without decimals, and a rate or promo rate only when the row
    // names one.
    const std::vector<std::string> problems = {
        "Payment for subscriber ID 0 (Web ID 999) for $25 on 01/11/2024 using payment code 7 has a Web ID that "
        "couldn't be located. This payment is rejected.",
        "Payment for subscriber ID 1 (Web ID NULL) for $25 on 01/12/2024 using payment code 7, Promo Rate 7 "
        "specifies a promo rate that doesn't exist and is rejected.",
        "Payment for subscriber ID 1 (Web ID NULL) for $25 on 01/13/2024 using payment code 7, Rate 150 specifies a "
        "rate that doesn't exist and is rejected.",
        "Payment for subscriber ID 1 (Web ID NULL) for $0 on 01/14/2024 using payment code 7 has a zero payment "
        "amount.",
        "Payment for subscriber ID 4242 (Web ID NULL) for $25 on 01/14/2024 using payment code 7 has a non-existent "
        "Address ID."};
    EXPECT_EQ(posting->Problems(), problems);
    // Every row taken is stamped; the rejected ones left no payment.
    EXPECT_EQ(Column("select count(*) from NEW_PAYMENTS where RETRIEVE_TIMESTAMP is null"),
              std::vector<std::string>{"0"});
    EXPECT_EQ(One("select count(*) from NEW_SUBSCRIBERS where RETRIEVE_TIMESTAMP is not null"), "1");
    EXPECT_EQ(One("select ADDRESS_ID from NEW_PAYMENTS where NEW_PAYMENT_ID = 1"), newId);
    // The initials '@W' tell a payment posted from the web apart from others in the table.
    EXPECT_EQ(One("select count(*) from TBL_PAYMENT where ADDRESS_ID = " + newId +
                  " and INITIALS = '@W' and AMOUNT = 25"), "1");
    // Lapsed before today (01/15): one month from today.
    EXPECT_EQ(One("select RENEWAL_DATE from TBL_ADDRESS where WEB_ID = 700"), "02/15/2024");
    // Zero amounts are left out of the count on purpose: the line for row 5 reports the zero
    // payment but, unlike the others, does not call it rejected or missing its subscriber.
    EXPECT_EQ(One("select count(*) from TBL_PAYMENT where ADDRESS_ID = 1 and AMOUNT <> 0"), "0");
    // The rows naming missing rates 7 and 150 must leave the subscriber's own rate alone.
    EXPECT_EQ(One("select RATE_ID from TBL_ADDRESS where ADDRESS_ID = 1"), "5");

    EXPECT_TRUE(shownAsError);
    // The payment count is taken from the posting itself, so this part checks that the summary
    // agrees with the counter and not what the number is.
    const std::string head = "Added 1 subscriber(s).\r\nAdded " + std::to_string(posting->Counts().Payments) +
                             " payment(s).\r\n\r\n1 payment(s) could not be matched up with a subscriber.\r\n"
                             "1 payment(s) had a non-existent Address ID.\r\n\r\n";
    std::string lines;
    for (const auto& p : problems) lines += p + "\r\n";
    // The clipboard gets the counters and problem lines only; the window shows the same text
    // followed by the notice about copying.
    EXPECT_EQ(clipboard, head + lines);
    EXPECT_EQ(shown, head + lines + "\r\nThe text above this line will be copied to the clipboard for pasting when "
                                    "the window closes.\r\n");
}

TEST_F(WebPostingTest, EmptyRunSaysSoInAnInformationBox)
{
    // With nothing staged the summary still appears, but not as an error, and the counter lines
    // for problems are left out because their counts are zero.
    auto posting = Posting();
    posting->Run();
    EXPECT_FALSE(shownAsError);
    EXPECT_EQ(shown, "Added 0 subscriber(s).\r\nAdded 0 payment(s).\r\n\r\n\r\nThe text above this line will be "
                     "copied to the clipboard for pasting when the window closes.\r\n");
    EXPECT_EQ(clipboard, "Added 0 subscriber(s).\r\nAdded 0 payment(s).\r\n\r\n");
}

TEST_F(WebPostingTest, ARefusedPostingIsRejectedAndStopsTheRun)
{
    // 30,000.00 at 25.00 a month passes the term limit: PostPayment refuses it.
    Stage({"1, null, 1, '2024-01-10', 30000, 7, null, null", "2, null, 1, '2024-01-11', 25, 7, null, null"});
    // At 25 for one month, 30000 would buy 1200 months. The flag is declared before the posting
    // because the hook keeps a reference to it.
    bool fixRun = false;
    auto posting = Posting();
    posting->HasFixPlugin = [] { return true; };
    posting->RunFixPlugin = [&] { fixRun = true; };
    posting->Run();
    EXPECT_EQ(posting->Counts().BadTerms, 1);
    EXPECT_EQ(posting->Counts().Payments, 0);
    // The problem list ends with an empty line and the stop line, which set this refusal apart
    // from the rejections that let a run go on.
    EXPECT_EQ(posting->Problems(),
              (std::vector<std::string>{"Payment for subscriber ID 1 (Web ID NULL) for $30000 on 01/10/2024 using "
                                        "payment code 7 gave an excessively large payment term.",
                                        "This payment was deleted and the web payment was flagged to be rejected.",
                                        "", TVxWebPosting::kStopLine}));
    // Row 1 is stamped although it was refused, while row 2 was not reached and keeps its null
    // stamp.
    EXPECT_EQ(Column("select NEW_PAYMENT_ID from NEW_PAYMENTS where RETRIEVE_TIMESTAMP is null"),
              std::vector<std::string>{"2"});
    // The refused payment leaves nothing behind in the payment table.
    EXPECT_EQ(One("select count(*) from TBL_PAYMENT"), "0");
    // The plugin runs because the hook reported it as present, and the summary must announce it
    // beforehand.
    EXPECT_TRUE(fixRun);
    EXPECT_NE(shown.find("1 payment(s) gave a bad payment term.\r\n"), std::string::npos);
    EXPECT_NE(shown.find("after which the FixZeroIncomePayments task plugin will automatically run.\r\n"),
              std::string::npos);
}

TEST_F(WebPostingTest, PaymentsOfCodesNoPostingMayTakeAreRejected)
{
    // Unlike an excessive term, these refusals neither raise BadTerms nor end the run, which the
    // good fourth row proves by being posted.
    Stage({"1, null, 1, '2024-01-10', 25, 35, null, null",   // the refund code
           "2, null, 1, '2024-01-11', 25, 99, null, null",   // no such code
           "3, null, 1, '2024-01-12', -5, 7, null, null",    // below zero
           "4, null, 1, '2024-01-13', 25, 7, null, null"});  // and the run goes on
    auto posting = Posting();
    posting->Run();
    EXPECT_EQ(posting->Counts().Payments, 1);
    EXPECT_EQ(posting->Counts().BadTerms, 0);
    // The shared end of two messages: 35 and 99 fall outside 2 to 30, while 7 is inside, so the
    // third row is refused for its amount alone.
    const std::string refused = " is not one of the list's payment codes (2 to 30), so the payment was not posted.";
    EXPECT_EQ(posting->Problems(),
              (std::vector<std::string>{
                  "Payment for subscriber ID 1 (Web ID NULL) for $25 on 01/10/2024 using payment code 35 is "
                  "rejected: Payment code 35" + refused,
                  "Payment for subscriber ID 1 (Web ID NULL) for $25 on 01/11/2024 using payment code 99 is "
                  "rejected: Payment code 99" + refused,
                  "Payment for subscriber ID 1 (Web ID NULL) for $-5 on 01/12/2024 using payment code 7 is "
                  "rejected: The amount -5.00 is below zero, so the payment was not posted."}));
    // One row in the whole table; the amount reads back with four decimals.
    EXPECT_EQ(Column("select PAYMENT_CODE_ID || '|' || AMOUNT from TBL_PAYMENT"), std::vector<std::string>{"7|25.0000"});
    // The subscription has not lapsed by 01/15/2024, so the month that 25 buys is added to the old
    // renewal date: 06/01 becomes 07/01.
    EXPECT_EQ(One("select RENEWAL_DATE from TBL_ADDRESS where ADDRESS_ID = 1"), "07/01/2024");
    // Rejected rows are stamped too, so none is left waiting.
    EXPECT_EQ(One("select count(*) from NEW_PAYMENTS where RETRIEVE_TIMESTAMP is null"), "0");
}

TEST_F(WebPostingTest, CloseRequestStopsAtTheSafePoint)
{
    // Two good payments, so that only the close request can keep the second from being posted.
    Stage({"1, null, 1, '2024-01-10', 25, 7, null, null", "2, null, 1, '2024-01-11', 25, 7, null, null"});
    bool closing = false, cleared = false;
    auto posting = Posting();
    // Returns the previous value, so the first question gets false and later ones true: payment 1
    // goes through and the run stops before payment 2.
    posting->Closing = [&] {
        // Asked to close while the first payment was posted.
        const bool was = closing;
        closing = true;
        return was;
    };
    posting->ClearCloseRequest = [&] { cleared = true; };
    posting->Run();
    // The run must take the request back once it has honoured it.
    EXPECT_TRUE(cleared);
    EXPECT_EQ(posting->Counts().Payments, 1);
    EXPECT_EQ(posting->Problems(), std::vector<std::string>{TVxWebPosting::kSafePointLine});
    // The stop falls between two payments: the first is stamped and the second untouched.
    EXPECT_EQ(Column("select NEW_PAYMENT_ID from NEW_PAYMENTS where RETRIEVE_TIMESTAMP is null"),
              std::vector<std::string>{"2"});
}

}  // namespace
