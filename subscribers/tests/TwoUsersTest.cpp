// Two users of one list on a Firebird server the test starts itself: user A
// has a subscriber open on the subscriber screen while user B takes a
// payment for it. A's save keeps B's payment and expiration; when A had
// changed the subscriber too, A is told, sees both users' values and saves
// them with a second OK. The rows are read back on a third connection.
#include "SubscriberTestSupport.h"

#include "foundation/text/VxDateTime.h"
#include "platform/ui/FormAccess.h"
#include "session/tests/SessionListSupport.h"
#include "subscribers/payments/TPdmAddPayment.h"
#include "subscribers/payments/VxPaymentEntry.h"
#include "subscribers/record/TPdgEditAddress.h"
#include "subscribers/record/TPdmEditAddress.h"
#include "testsupport/FirebirdServer.h"
#include "testsupport/VxTestDatabase.h"

#include <QLineEdit>

namespace {

class TwoUsersTest : public ::testing::Test {
protected:
    sessiontest::ListModules a;  // user A's program: its list is the open list
    sessiontest::AnsweredBoxes boxes;
    std::unique_ptr<TFirebirdServer> server;
    std::string name;
    std::unique_ptr<TPdmList> listB;
    std::unique_ptr<TPdmEditAddress> record;
    std::unique_ptr<TPdgEditAddress> screen;

    void SetUp() override
    {
        ASSERT_TRUE(TFirebirdServer::Available()) << "firebird3.0-server is not installed";
        EnsureQtApp();
        a.program.DataModuleCreate();
        server = std::make_unique<TFirebirdServer>();
        name = server->Name(RestoreTestList(server->File("Shared.zcl")));
        SetConfigString("User.Multiuser.User", "SYSDBA");
        SetConfigString("User.Multiuser.Password", server->Password());
        SetWorkingDate(true, StrToDateTimeUS("10/01/2024"));
        SetConfigString("User.LastPaymentDate", "");
        a.list.OpenList(name);
        Exec(a.list, {"update or insert into TBL_PAYMENT_CODE (PAYMENT_CODE_ID, PAYMENT_CODE) values (2, 'Check')",
                      "insert into TBL_RATE (RATE_ID, RATE_NAME, RATE_TYPE_ID, TERM_LENGTH_1, TERM_RATE_1) "
                      "values (1, 'Standard', 1, 12, 54)",
                      "insert into TBL_ADDRESS (ADDRESS_ID, NAME_TYPE_ID, NAME_FIRST, NAME_LAST, ADDR1, CITY, STATE, "
                      "ZIP, PHONE, NP_STATUS_ID, NP_PAY_TYPE_ID, RATE_ID, FIRM_COUNT, INITIAL_START_DATE, "
                      "RENEWAL_DATE) values (7, 1, 'Ann', 'Miller', '123 Oak Ave', 'Salem', 'OR', '97301', "
                      "'5035550100', 1, 1, 1, 1, '2023-10-04', '2024-10-04')"});
        // User B: a second program's connection to the same list.
        listB = std::make_unique<TPdmList>();
        dmList = &a.list;
        listB->OpenList(name);
        record = std::make_unique<TPdmEditAddress>(&a.list);
        screen = std::make_unique<TPdgEditAddress>();
    }
    void TearDown() override
    {
        screen.reset();
        record.reset();
        if (listB) listB->CloseList();
        listB.reset();
        dmList = &a.list;
        if (a.list.IsListOpen()) a.list.CloseList();
        SetWorkingDate(false, 0);
    }

    static void Exec(TPdmList& list, const std::vector<std::string>& statements)
    {
        TVxFBTransaction tr(list.dbcList);
        TVxFBQuery q(list.dbcList, tr);
        for (const auto& sql : statements) {
            q.SetSQL(sql);
            q.ExecQuery();
            q.Close();
        }
        tr.Commit();
    }
    // A column of subscriber 7 as a third connection reads it.
    std::string Stored(const std::string& column)
    {
        TVxFBDatabase third;
        third.DatabaseName = name;
        third.Login = {"SYSDBA", server->Password()};
        third.Connect();
        TVxFBTransaction tr(third, TVxFBTransaction::Mode::ReadOnly);
        TVxFBQuery q(third, tr);
        q.SetSQL("select " + column + " from TBL_ADDRESS where ADDRESS_ID = 7");
        q.ExecQuery();
        const std::string value = q.Fields(0).AsString();
        q.Close();
        tr.Commit();
        third.Disconnect();
        return value;
    }
    // User B takes a year's payment for subscriber 7 and commits it.
    void PaymentByB()
    {
        TPdmAddPayment dm(listB.get());
        TPaymentEntry entry(dm);
        const TPostPaymentResult r =
            entry.PostPayment(7, 2, Currency::FromString("54.00"), "BB", WorkingToday(), false, 0);
        ASSERT_TRUE(r.Posted) << r.Reason;
        if (listB->ibtList.InTransaction()) listB->ibtList.Commit();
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
    EXPECT_EQ(Stored("(select count(*) from TBL_PAYMENT P where P.ADDRESS_ID = 7)"), "1");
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
    EXPECT_EQ(Stored("(select count(*) from TBL_PAYMENT P where P.ADDRESS_ID = 7)"), "1");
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
