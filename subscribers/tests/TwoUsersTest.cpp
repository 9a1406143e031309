// Two users of one list on a Firebird server the test starts itself: user A
// has a subscriber open on the subscriber screen while user B takes a
// payment for it. A's save keeps B's payment and expiration; when A had
// changed the subscriber too, A is told, sees both users' values and saves
// them with a second OK. The rows are read back on a third connection.
#include "TwoUsersFixture.h"

#include "platform/ui/FormAccess.h"
#include "subscribers/record/TPdgEditAddress.h"
#include "subscribers/record/TPdmEditAddress.h"

#include <QLineEdit>

namespace {

class TwoUsersTest : public subscribertest::TwoUsersOnScreenFixture {
protected:
    // User B's payment, expiring a year on.
    void PaymentByB()
    {
        TwoUsersFixture::PaymentByB();
        ASSERT_EQ(Stored("RENEWAL_DATE"), "10/04/2025");
    }
    void OpenOnA()
    {
        screen->PrepareEdit(7);
        screen->FormShow();
    }
    void TypeOnA(const char* edit, const QString& text)
    {
        auto* box = screen->findChild<QLineEdit*>(edit);
        ASSERT_NE(box, nullptr) << edit;
        vxui::FocusControl(box);
        box->selectAll();
        vxui::TypeText(box, text);
    }
};

TEST_F(TwoUsersTest, SaveOfAnUnchangedSubscriberKeepsTheOtherUsersPayment)
{
    OpenOnA();
    PaymentByB();
    screen->actOKExecute();
    EXPECT_EQ(Stored("RENEWAL_DATE"), "10/04/2025");
    EXPECT_EQ(Payments(), "1");
    EXPECT_EQ(Stored("PHONE"), "5035550100");
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(TwoUsersTest, ChangesOfBothUsersAreToldAndKept)
{
    OpenOnA();
    TypeOnA("teNameFirst", "Anna");
    PaymentByB();
    // A's first OK writes nothing over B's payment: A is told and sees both.
    screen->actOKExecute();
    EXPECT_EQ(Stored("RENEWAL_DATE"), "10/04/2025");
    EXPECT_EQ(Stored("NAME_FIRST"), "Ann");
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text.rfind("This subscriber was changed by another user", 0), 0u) << boxes.Shown()[0].text;
    TVxFBDataSet& row = record->dataset();
    EXPECT_EQ(row.FieldByName("NAME_FIRST").AsString(), "Anna");
    EXPECT_EQ(DateToStrUS(row.FieldByName("RENEWAL_DATE").AsDateTime()), "10/04/2025");
    // The second OK saves A's change over B's row.
    screen->actOKExecute();
    EXPECT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(Stored("NAME_FIRST"), "Anna");
    EXPECT_EQ(Stored("RENEWAL_DATE"), "10/04/2025");
    EXPECT_EQ(Stored("NP_STATUS_ID"), "1");
    EXPECT_EQ(Payments(), "1");
}

TEST_F(TwoUsersTest, AFieldBothUsersChangedIsNamed)
{
    OpenOnA();
    TypeOnA("teNameFirst", "Anna");
    Exec(*listB, {"update TBL_ADDRESS set NAME_FIRST = 'Annie' where ADDRESS_ID = 7"});
    screen->actApplyExecute();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_NE(boxes.Shown()[0].text.find("You both changed: NAME_FIRST"), std::string::npos) << boxes.Shown()[0].text;
    EXPECT_EQ(Stored("NAME_FIRST"), "Annie");
    screen->actOKExecute();
    EXPECT_EQ(Stored("NAME_FIRST"), "Anna");
}

}  // namespace
