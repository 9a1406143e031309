// The payments tab: which transactions it allows, the payment history's
// logical delete and the payment record's term.
#include "SubscriberTestSupport.h"

#include "foundation/system/VxUserData.h"
#include "foundation/text/VxDateTime.h"
#include "subscribers/payments/TPdgPaymentHistory.h"
#include "subscribers/payments/TPdmPaymentCodes.h"
#include "subscribers/payments/TPfrPayments.h"
#include "subscribers/record/TPdmEditAddress.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace {

// Covers the payments tab and its helpers on one subscriber who expires on 06/01/2025 and has two
// payments: an ordinary one of 54.00 for 365 days, and a later one with code 97. PaymentActionsFor
// decides which transactions are open, and the frame applies that and shows the reason in a box.
// Deletions and term changes go through the history and the record editor, which share one
// TPdmPayments, and both move the subscriber's expiration. A term change stays pending there until
// the history is closed with OK or Cancel. The last test counts how often the payment codes are
// used.
class PaymentsFrameTest : public subscribertest::ListFixture {
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        Exec({"update or insert into TBL_PAYMENT_CODE (PAYMENT_CODE_ID, PAYMENT_CODE) values (2, 'Check')",
              "insert into TBL_ADDRESS (ADDRESS_ID, NAME_LAST, NP_STATUS_ID, RATE_ID, RENEWAL_DATE) "
              "values (1, 'Reader', 1, 1, '2025-06-01')",
              "insert into TBL_PAYMENT (PAYMENT_ID, ADDRESS_ID, PAYMENT_CODE_ID, DATE_FILED, TRANSACTION_DATE, AMOUNT, "
              "PAYMENT_TERM, DELETED) values (1, 1, 2, '2024-06-01', '2024-06-01', 54, 365, 'F')",
              "insert into TBL_PAYMENT (PAYMENT_ID, ADDRESS_ID, PAYMENT_CODE_ID, DATE_FILED, TRANSACTION_DATE, AMOUNT, "
              "PAYMENT_TERM, DELETED) values (2, 1, 97, '2024-07-01', '2024-07-01', 3, 10, 'F')"});
    }
    std::string One(const std::string& select) { return Column(select).at(0); }
};

TEST_F(PaymentsFrameTest, ActionsFollowCodesPaymentsAndAutopay)
{
    // The checks compare the whole text, so the unusual break of \r\n\n belongs to the expected
    // message.
    const std::string noCodes = "You have not defined any payment codes in the range 2-30.\r\n\nYou will not be able "
                                "to make payments, adjustments, or refunds.";
    const std::string invalid = "This subscriber has an invalid payment record.\r\n\nYou will not be able to make "
                                "payments, adjustments, or refunds.";
    // Codes and Invalid are counts: no usable code, or a single invalid payment, closes everything
    // with a message. Missing income closes the refund alone, and Autopay closes all three without
    // a message.
    struct TCase {
        int Codes, Invalid;
        bool Income, Autopay;
        bool Payment, Refund;
        std::string Error;
    } cases[] = {
        {3, 0, true, false, true, true, ""},   {3, 0, false, false, true, false, ""},
        {3, 1, true, false, false, false, invalid}, {0, 0, true, false, false, false, noCodes},
        {3, 0, true, true, false, false, ""},
    };
    for (const TCase& c : cases) {
        const TPaymentActions a = PaymentActionsFor(c.Codes, c.Invalid, c.Income, true, c.Autopay);
        EXPECT_EQ(a.Payment, c.Payment);
        // An adjustment is open exactly when a payment is, so the table has no column for it.
        EXPECT_EQ(a.Adjustment, c.Payment);
        EXPECT_EQ(a.Refund, c.Refund);
        EXPECT_EQ(a.Error, c.Error);
    }
    // On the frame: a payment with code 77 refuses all three with the box.
    Exec({"insert into TBL_PAYMENT (PAYMENT_ID, ADDRESS_ID, PAYMENT_CODE_ID, DELETED) values (3, 1, 77, 'F')"});
    TPfrPayments frame;
    // A balance of zero means there is no unearned income to give back, which the refund warning
    // below relies on.
    frame.ServiceBalance = [](int) { return Currency(); };
    frame.Refresh(1, false);
    EXPECT_FALSE(frame.actPayment()->isEnabled());
    EXPECT_FALSE(frame.actRefund()->isEnabled());
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, invalid);
    // No balance and no recent payment: the refund is refused with its warning.
    frame.actRefundExecute();
    // The action is disabled by now, but calling the method directly still ends in a warning of
    // its own, the latest box.
    EXPECT_EQ(boxes.Shown().back().text, "You are not allowed to refund a subscriber with no remaining unearned "
                                         "income and no recent payment.");
}

TEST_F(PaymentsFrameTest, DeletingMovesTheExpirationBack)
{
    TPdmPayments dm(&list);
    TPdgPaymentHistory history(dm);
    history.Load(1);
    ASSERT_EQ(history.Rows().size(), 2u);
    history.SelectRow(0);  // code 97, filed last
    // Code 97 cannot be deleted in an ordinary run, so selecting the row leaves Delete closed.
    EXPECT_FALSE(history.DeleteEnabled());
    history.SelectRow(1);
    ASSERT_TRUE(history.DeleteEnabled());
    // Answers the confirmation with Yes; it has to be in place before the delete asks.
    boxes.answer = [](const vxui::MessageBoxRequest&) { return int(vxui::mrYes); };
    history.actDeleteExecute();
    EXPECT_EQ(boxes.Shown().back().text, "Are you sure you want to delete this payment in the amount of $54.00 dated "
                                         "06/01/2024 for a 365 day term filed on 06/01/2024?");
    // The 365 days of the payment are taken off again: 06/01/2025 becomes 06/01/2024.
    EXPECT_EQ(One("select RENEWAL_DATE from TBL_ADDRESS"), "06/01/2024");
    // The row stays in the table with its mark set to T, while the history no longer lists it.
    EXPECT_EQ(One("select DELETED from TBL_PAYMENT where PAYMENT_ID = 1"), "T");
    EXPECT_EQ(history.Rows().size(), 1u);
    // Only a support run mode deletes the 97 record.
    EXPECT_TRUE(CanDeletePayment(97, true));
    // These codes are refused even with the flag that lets 97 through.
    for (int code : {31, 32, 33, 36, 40}) EXPECT_FALSE(CanDeletePayment(code, true)) << code;
}

TEST_F(PaymentsFrameTest, TermChangeMovesTheExpiration)
{
    // A term of 90 makes the change to 120 a difference of 30 days.
    Exec({"update TBL_PAYMENT set PAYMENT_TERM = 90 where PAYMENT_ID = 1"});
    TPdmPayments dm(&list);
    TPdgEditPaymentRecord editor(dm);
    // Newest first, index 1 is payment 1, behind the code 97 record. The expiration is handed over
    // by the caller; the editor works out the new date from it.
    editor.Load(dm.Payments(1).at(1), StrToDateTimeUS("06/01/2025"));
    editor.SetTermText("120");
    // The shift is new term less old, 120 - 90, and moves 06/01/2025 to 07/01/2025.
    EXPECT_EQ(editor.Shift(), 30);
    EXPECT_EQ(editor.NewExpireText(), "07/01/2025");
    editor.actOKExecute();
    // Pending in the frame's controller until the history's OK.
    EXPECT_TRUE(dm.Events().Modified());
    // The editor's OK has not touched the stored expiration yet.
    EXPECT_EQ(One("select RENEWAL_DATE from TBL_ADDRESS"), "06/01/2025");
    TPdgPaymentHistory history(dm);
    history.Load(1);
    // OK in the history writes both halves of the pending change, the expiration and the term,
    // though the change was made in another dialog. They meet in the shared data module.
    history.actOKExecute();
    EXPECT_EQ(One("select RENEWAL_DATE from TBL_ADDRESS"), "07/01/2025");
    EXPECT_EQ(One("select PAYMENT_TERM from TBL_PAYMENT where PAYMENT_ID = 1"), "120");
    // The history's Cancel drops a term change.
    editor.Load(dm.Payments(1).at(1), StrToDateTimeUS("07/01/2025"));
    // Would take 90 days off the expiration if it were kept.
    editor.SetTermText("30");
    editor.actOKExecute();
    history.actCancelExecute();
    EXPECT_FALSE(dm.Events().Modified());
    // Both values are those of the earlier OK. The two tables are not joined on a key; one
    // subscriber and one chosen payment still make a single row.
    EXPECT_EQ(One("select RENEWAL_DATE || '|' || PAYMENT_TERM from TBL_ADDRESS, TBL_PAYMENT where PAYMENT_ID = 1"),
              "2025-07-01|120");
    // An expiration of 0 means none, so there is no date to shift and the editor shows n/a.
    editor.Load(dm.Payments(1).at(1), 0);
    EXPECT_EQ(editor.NewExpireText(), "n/a");
}

TEST_F(PaymentsFrameTest, ShowsTheLastPaymentAndTheAutopayFields)
{
    // Together with the subscriber's own Autopay mark this closes the manual transactions.
    SetConfigBool("List.Autopay.Autopost", true);
    Exec({"update TBL_PAYMENT set CHECK_RECEIPT = '1001', INITIALS = 'KJ', TIP = 2 where PAYMENT_ID = 1",
          "update TBL_ADDRESS set AUTOPAY = 'T', AUTOPAY_PAYMENT_DATE = '2025-06-01', AUTOPAY_PAYMENT_CODE_ID = 2, "
          "AUTOPAY_FREQUENCY_ID = 2 where ADDRESS_ID = 1"});
    TPdmEditAddress record(&list);
    record.dataset().ParamByName("ADDRESS_ID").SetAsInteger(1);
    // The record is open before the frame refreshes. It is not passed to the frame, yet the
    // frame's edit at the end lands in it.
    record.dataset().Open();
    TPfrPayments frame;
    frame.ServiceBalance = [](int) { return Currency(); };
    frame.Refresh(1, true);
    std::vector<std::string> last;
    for (const char* name : {"lblLastDate", "lblLastDescription", "lblLastCheck", "lblLastAmount", "lblLastTip",
                             "lblLastTerm", "lblLastInitials"})
        last.push_back(frame.findChild<QLabel*>(name)->text().toStdString());
    // These are the values of payment 1: the code 97 record is dated later but is passed over as
    // the last payment.
    EXPECT_EQ(last, (std::vector<std::string>{"06/01/2024", "", "1001", "54.00", "2.00", "365", "KJ"}));
    auto* next = frame.findChild<QLineEdit*>("dbeAutopayNext");
    auto* code = frame.findChild<QComboBox*>("lcbAutopayCode");
    auto* frequency = frame.findChild<QComboBox*>("lcbAutopayFrequency");
    // The field shows the stored date in US form, and the two combo boxes show names for the
    // stored IDs of 2.
    EXPECT_EQ(next->text().toStdString(), "06/01/2025");
    EXPECT_EQ(code->currentText().toStdString(), "Check");
    EXPECT_EQ(frequency->currentText().toStdString(), "Quarterly");
    // Autopay with autopost: the group is open and the transactions closed.
    EXPECT_TRUE(frame.findChild<QGroupBox*>("gbAutopay")->isEnabled());
    EXPECT_FALSE(frame.actPayment()->isEnabled());
    // A new next date goes into the record.
    next->setText("07/01/2025");
    // Setting the text from code does not leave the field, so the exit handler that writes to the
    // record is called by hand.
    frame.dbeAutopayNextExit();
    EXPECT_EQ(DateToStrUS(record.dataset().FieldByName("AUTOPAY_PAYMENT_DATE").AsDateTime()), "07/01/2025");
}

}  // namespace

// Payment code counts come from the payments table, also for codes that are still uncommitted. The
// fixture can be used here because names of an unnamed namespace stay visible for the rest of the
// file.
TEST_F(PaymentsFrameTest, PaymentCodesCountTheirPayments)
{
    // 30 is the top of the range 2-30 for user codes, so this also checks that the upper end is
    // included.
    Exec({"update or insert into TBL_PAYMENT_CODE (PAYMENT_CODE_ID, PAYMENT_CODE) values (30, 'Card')"});
    TPdmPaymentCodes codes(list.dbcList);
    EXPECT_EQ(codes.UserCount(), 2);
    codes.fdsUserCodes.Open();
    std::vector<std::string> user;
    for (codes.fdsUserCodes.First(); !codes.fdsUserCodes.Eof(); codes.fdsUserCodes.Next())
        user.push_back(codes.fdsUserCodes.FieldByName("PAYMENT_CODE_ID").AsString() + ":" +
                       codes.fdsUserCodes.FieldByName("USAGE_COUNT").AsString());
    // A code without payments is listed with 0 rather than left out.
    EXPECT_EQ(user, (std::vector<std::string>{"2:1", "30:0"}));
    codes.fdsPayCodes.Open();
    // UsageCount goes by the current row of fdsPayCodes, so the row is located first.
    ASSERT_TRUE(codes.fdsPayCodes.Locate("PAYMENT_CODE_ID", TVxFBValue::FromInt(2)));
    EXPECT_EQ(codes.UsageCount(), 1);
    // A code added in the editor's transaction counts before it is committed.
    codes.fdsPayCodes.Append();
    codes.fdsPayCodes.FieldByName("PAYMENT_CODE_ID").SetAsInteger(3);
    codes.fdsPayCodes.FieldByName("PAYMENT_CODE").SetAsString("Cash");
    codes.fdsPayCodes.Post();
    EXPECT_EQ(codes.fdsPayCodes.FieldByName("USAGE_COUNT").AsInteger(), 0);
    // The count includes the new code 3, so it reads within the editor's own transaction.
    EXPECT_EQ(codes.UserCount(), 3);
    // A payment filed meanwhile by someone else is counted afresh.
    Exec({"insert into TBL_PAYMENT (PAYMENT_ID, ADDRESS_ID, PAYMENT_CODE_ID, DELETED) values (5, 1, 97, 'F')"});
    // Payment 2 of the fixture and the new payment 5 both carry code 97.
    EXPECT_EQ(codes.UsageCountOf(97), 2);
    // Drops the code 3 that was added, so the test leaves no change pending.
    codes.ibtPayCodes.Rollback();
}
