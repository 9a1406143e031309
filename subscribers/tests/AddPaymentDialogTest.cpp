// The payment dialog under the offscreen platform: the Autopay lock, the
// batch number box, Apply with the amount box still focused, and the
// refused payment date.
#include "SubscriberTestSupport.h"

#include "foundation/text/VxDateTime.h"
#include "platform/ui/FormAccess.h"
#include "platform/ui/MessageBox.h"
#include "subscribers/payments/TPdgAddPayment.h"
#include "subscribers/payments/VxAmountText.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>

namespace {

class AddPaymentDialogTest : public subscribertest::ListFixture {
protected:
    std::unique_ptr<TPdgAddPayment> dlg;

    void SetUp() override
    {
        ListFixture::SetUp();
        SetWorkingDate(true, StrToDateTimeUS("01/15/2024"));
        SetConfigString("User.LastPaymentDate", "");
        SetConfigString("User.Initials", "AB");
        SetConfigInt("User.LastPaymentType", 0);
        Exec({"update or insert into TBL_PAYMENT_CODE (PAYMENT_CODE_ID, PAYMENT_CODE) values (2, 'Check')",
              "insert into TBL_RATE (RATE_ID, RATE_NAME, RATE_TYPE_ID, TERM_LENGTH_1, TERM_RATE_1, TERM_LENGTH_2, "
              "TERM_RATE_2) values (1, 'Standard', 1, 3, 25, 12, 54)",
              "insert into TBL_ADDRESS (ADDRESS_ID, NAME_LAST, NP_STATUS_ID, RATE_ID, FIRM_COUNT, RENEWAL_DATE, AUTOPAY) "
              "values (1, 'Reader', 1, 1, 1, '2024-06-01', 'F')",
              "insert into TBL_ADDRESS (ADDRESS_ID, NAME_LAST, NP_STATUS_ID, RATE_ID, FIRM_COUNT, RENEWAL_DATE, AUTOPAY) "
              "values (2, 'Autopayer', 1, 1, 1, '2024-06-01', 'T')"});
        dlg = std::make_unique<TPdgAddPayment>();
    }
    void TearDown() override
    {
        dlg.reset();
        SetWorkingDate(false, 0);
    }
    template <class T> T* Child(const char* name) { return dlg->findChild<T*>(name); }
    void Type(const char* name, const char* text)
    {
        auto* edit = Child<QLineEdit>(name);
        edit->setText(text);
        emit edit->textEdited(text);
    }
    std::string One(const std::string& select) { return Column(select).at(0); }
};

TEST_F(AddPaymentDialogTest, ShowsTheSubscriberAndMovesWithEnter)
{
    Exec({"update TBL_ADDRESS set NP_DELIVERED_BY_ID = 1, NP_PAY_TYPE_ID = 1 where ADDRESS_ID = 1"});
    const std::string delivery = One("select DESCRIPTION from TBL_DELIVERY_TYPE where DELIVERY_TYPE_ID = 1");
    const std::string payType = One("select DESCRIPTION from TBL_PAY_TYPE where PAY_TYPE_ID = 1");
    SetConfigInt("List.Newspaper.Type", 1);
    dlg->TransactionType = TTransactionTypes::PaymentTransaction;
    dlg->show();
    dlg->Prepare(1);
    EXPECT_EQ(Child<QLabel>("lblRate")->text().toStdString(), "Standard");
    EXPECT_EQ(Child<QLabel>("lblDeliveryType")->text().toStdString(), delivery);
    EXPECT_EQ(Child<QLabel>("lblPayType")->text().toStdString(), payType);
    EXPECT_FALSE(Child<QLabel>("lblSubscriberStatus")->text().isEmpty());
    auto* status = Child<QWidget>("frSubStatus");
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->isVisible());
    EXPECT_EQ(Child<QLabel>("lblStatus")->text().left(10), "Newspaper ");
    // Enter goes on to the next box, Shift+Enter back.
    auto* check = Child<QLineEdit>("dbeCheck");
    auto* amount = Child<QLineEdit>("dbePayment");
    vxui::FocusControl(check);
    vxui::PressKey(check, Qt::Key_Return);
    EXPECT_TRUE(amount->hasFocus());
    vxui::PressKey(amount, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_TRUE(check->hasFocus());
    // A batch shows no subscriber until a number is typed.
    dlg->TransactionType = TTransactionTypes::BatchPaymentTransaction;
    dlg->Prepare(0);
    EXPECT_FALSE(status->isVisible());
    dlg->hide();
}

TEST_F(AddPaymentDialogTest, AutopaySubscriberIsLocked)
{
    dlg->TransactionType = TTransactionTypes::PaymentTransaction;
    dlg->Prepare(2);
    EXPECT_TRUE(dlg->AutopayLocked());
    EXPECT_FALSE(dlg->PaymentGroupEnabled());
    EXPECT_FALSE(dlg->Ready());
    dlg->Prepare(1);
    EXPECT_TRUE(dlg->PaymentGroupEnabled());
}

TEST_F(AddPaymentDialogTest, ApplyFitsTheAmountStillBeingTyped)
{
    dlg->TransactionType = TTransactionTypes::PaymentTransaction;
    dlg->Prepare(1);
    Type("dbePayment", "54.00");  // never left
    dlg->actApplyExecute();
    EXPECT_EQ(One("select AMOUNT || '|' || PAYMENT_TERM || '|' || INITIALS from TBL_PAYMENT"), "54.0000|365|AB");
    EXPECT_EQ(One("select RENEWAL_DATE from TBL_ADDRESS where ADDRESS_ID = 1"), "06/01/2025");
    EXPECT_EQ(GetConfigInt("User.LastPaymentType"), 2);
    EXPECT_EQ(GetConfigString("User.LastPaymentDate"), "01/15/2024");
}

TEST_F(AddPaymentDialogTest, PaymentDateTwoMonthsAheadIsRefused)
{
    dlg->TransactionType = TTransactionTypes::PaymentTransaction;
    dlg->Prepare(1);
    auto* date = Child<QDateEdit>("dtpTransaction");
    date->setDate(QDate(2024, 3, 15));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "The payment date is limited to the current, previous, or next month.");
    EXPECT_EQ(date->date(), QDate(2024, 1, 15));
}

TEST_F(AddPaymentDialogTest, BatchNumberBox)
{
    dlg->TransactionType = TTransactionTypes::BatchPaymentTransaction;
    dlg->Prepare(0);
    auto* id = Child<QLineEdit>("teID");
    EXPECT_TRUE(id->isEnabled());
    EXPECT_FALSE(dlg->PaymentGroupEnabled());
    id->setText("1");
    dlg->teIDExit();
    EXPECT_TRUE(dlg->PaymentGroupEnabled());
    Type("dbePayment", "25.00");
    dlg->dbePaymentExit();
    // Leaving the unchanged number does nothing: the typed amount stays.
    dlg->teIDExit();
    EXPECT_EQ(Child<QLineEdit>("dbePayment")->text(), "25.00");
    dlg->actApplyExecute();
    EXPECT_EQ(One("select count(*) from TBL_PAYMENT"), "1");
    // A subscriber with a payment of a code missing from the table is refused.
    Exec({"insert into TBL_PAYMENT (PAYMENT_ID, ADDRESS_ID, PAYMENT_CODE_ID, DELETED) values (99, 2, 99, 'F')"});
    id->setText("2");
    dlg->teIDExit();
    EXPECT_FALSE(dlg->PaymentGroupEnabled());
    ASSERT_FALSE(boxes.Shown().empty());
    EXPECT_EQ(boxes.Shown().back().text, "That subscriber has an invalid payment record.\r\n\nYou will not be able to "
                                         "make payments for this subscriber.");
}

}  // namespace

namespace {

TEST_F(AddPaymentDialogTest, AmountThatIsNoPlainNumberIsRefusedAndNothingPosted)
{
    dlg->TransactionType = TTransactionTypes::PaymentTransaction;
    dlg->Prepare(1);
    for (const char* typed : {"30,00", "$25", "25.00.00", "abc"}) {
        Type("dbePayment", typed);
        dlg->actApplyExecute();
        ASSERT_FALSE(boxes.Shown().empty()) << typed;
        EXPECT_EQ(boxes.Shown().back().text.rfind(std::string("\"") + typed + "\" is not an amount.", 0), 0u)
            << boxes.Shown().back().text;
        EXPECT_FALSE(dlg->Ready()) << typed;
    }
    EXPECT_EQ(One("select count(*) from TBL_PAYMENT"), "0");
    EXPECT_EQ(One("select RENEWAL_DATE from TBL_ADDRESS where ADDRESS_ID = 1"), "06/01/2024");
    // The amount typed again as a number posts.
    Type("dbePayment", "25.00");
    dlg->actApplyExecute();
    EXPECT_EQ(One("select AMOUNT || '|' || PAYMENT_TERM from TBL_PAYMENT"), "25.0000|92");
}

TEST_F(AddPaymentDialogTest, RefusedRefundLeavesTheStatusForTheNextRefund)
{
    Exec({"update or insert into TBL_PAYMENT_CODE (PAYMENT_CODE_ID, PAYMENT_CODE) values (35, 'Refund')",
          "insert into TBL_PAYMENT (PAYMENT_ID, ADDRESS_ID, PAYMENT_CODE_ID, TRANSACTION_DATE, AMOUNT, INCOME, TAX, "
          "PAYMENT_TERM, DELETED) values (gen_id(GEN_TBL_PAYMENT_ID, 1), 1, 2, '2024-01-10', 20, 20, 0, 365, 'F')"});
    dlg->TransactionType = TTransactionTypes::RefundTransaction;
    dlg->Entry().ServiceBalance = [](int) { return Currency::FromString("50.00"); };
    dlg->Prepare(1);
    // More than the balance, over far more days than the 32,000 a term may have: refused.
    Type("dbePayment", "9000.00");
    dlg->actApplyExecute();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "The Refund Amount exceeds the payment term limit of 32,000 days.");
    EXPECT_EQ(One("select count(*) from TBL_PAYMENT where PAYMENT_CODE_ID = 35"), "0");
    // A partial refund then keeps the subscription active.
    Type("dbePayment", "10.00");
    dlg->actApplyExecute();
    EXPECT_EQ(One("select AMOUNT || '|' || PAYMENT_TERM from TBL_PAYMENT where PAYMENT_CODE_ID = 35"), "10.0000|-183");
    EXPECT_EQ(One("select NP_STATUS_ID || '|' || RENEWAL_DATE from TBL_ADDRESS where ADDRESS_ID = 1"), "1|2023-12-01");
}

}  // namespace

namespace {

// Typed key by key, as a user does: what reaches the amount parser is what
// was typed, not what a validator let through.
TEST_F(AddPaymentDialogTest, TypedAmountsAreReadByThePostingsParser)
{
    struct TCase {
        const char* Typed;
        bool Refused;
        const char* Stored;  // AMOUNT|PAYMENT_TERM, RENEWAL_DATE
    } cases[] = {
        {"30,00", true, ""},
        {"$30", true, ""},
        {"1e3", true, ""},
        {"54", false, "54.0000|365 2025-06-01"},
        // A negative payment takes time back.
        {"-25.00", false, "-25.0000|-92 2024-03-01"},
    };
    dlg->TransactionType = TTransactionTypes::PaymentTransaction;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Typed);
        Exec({"delete from TBL_PAYMENT", "update TBL_ADDRESS set RENEWAL_DATE = '2024-06-01' where ADDRESS_ID = 1"});
        dlg->Prepare(1);
        const std::size_t before = boxes.Shown().size();
        auto* amount = Child<QLineEdit>("dbePayment");
        vxui::FocusControl(amount);
        amount->selectAll();
        vxui::TypeText(amount, c.Typed);
        EXPECT_EQ(amount->text().toStdString(), c.Typed);
        dlg->actApplyExecute();
        if (c.Refused) {
            ASSERT_EQ(boxes.Shown().size(), before + 1);
            EXPECT_EQ(boxes.Shown().back().text, AmountTextRefusal(c.Typed));
            EXPECT_EQ(One("select count(*) from TBL_PAYMENT"), "0");
            EXPECT_EQ(One("select RENEWAL_DATE from TBL_ADDRESS where ADDRESS_ID = 1"), "06/01/2024");
        } else {
            EXPECT_EQ(boxes.Shown().size(), before);
            EXPECT_EQ(One("select AMOUNT || '|' || PAYMENT_TERM || ' ' || (select RENEWAL_DATE from TBL_ADDRESS "
                          "where ADDRESS_ID = 1) from TBL_PAYMENT"),
                      c.Stored);
        }
    }
}

}  // namespace
