// Two users of one list on a Firebird server the test starts itself: user A
// is this program (its list is the open list, its screens and dialogs work
// on it), user B a second program's connection to the same list. What is
// stored is read back on a third connection.
#pragma once

#include "SubscriberTestSupport.h"

#include "foundation/text/VxDateTime.h"
#include "session/tests/SessionListSupport.h"
#include "subscribers/payments/TPdmAddPayment.h"
#include "subscribers/payments/VxPaymentEntry.h"
#include "subscribers/record/TPdgEditAddress.h"
#include "subscribers/record/TPdmEditAddress.h"
#include "subscribers/web/TVxWebPosting.h"
#include "testsupport/FirebirdServer.h"
#include "testsupport/VxTestDatabase.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace subscribertest {

// As the payment dialog's Apply: finalize, store and commit; what the user
// was told (empty when it went in). Nothing stays of a refused one.
inline std::string ApplyAsTheDialog(TPdmAddPayment& dm, TPaymentEntry& entry)
{
    TVxFBTransaction& tr = dm.Transaction();
    try {
        EXPECT_TRUE(entry.FinalizePayment()) << entry.Warning();
        if (!tr.InTransaction()) tr.StartTransaction();
        entry.Store();
        tr.Commit();
        return {};
    } catch (const EVxException& e) {
        if (tr.InTransaction()) tr.Rollback();
        return e.what();
    }
}

class TwoUsersFixture : public ::testing::Test {
protected:
    sessiontest::ListModules a;  // user A's program: its list is the open list
    sessiontest::AnsweredBoxes boxes;
    std::unique_ptr<TFirebirdServer> server;
    std::string name;
    std::unique_ptr<TPdmList> listB;

    // Subscriber 7: active, a year of 54.00 on rate 1, expiring 10/04/2024;
    // today is 10/01/2024.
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
        SetConfigString("User.Initials", "AA");
        a.list.OpenList(name);
        Exec(a.list, {"update or insert into TBL_PAYMENT_CODE (PAYMENT_CODE_ID, PAYMENT_CODE) values (2, 'Check')",
                      "insert into TBL_RATE (RATE_ID, RATE_NAME, RATE_TYPE_ID, TERM_LENGTH_1, TERM_RATE_1) "
                      "values (1, 'Standard', 1, 12, 54)",
                      "insert into TBL_ADDRESS (ADDRESS_ID, NAME_TYPE_ID, NAME_FIRST, NAME_LAST, ADDR1, CITY, STATE, "
                      "ZIP, PHONE, NP_STATUS_ID, NP_PAY_TYPE_ID, RATE_ID, FIRM_COUNT, INITIAL_START_DATE, "
                      "RENEWAL_DATE) values (7, 1, 'Ann', 'Miller', '123 Oak Ave', 'Salem', 'OR', '97301', "
                      "'5035550100', 1, 1, 1, 1, '2023-10-04', '2024-10-04')"});
        listB = std::make_unique<TPdmList>();
        dmList = &a.list;
        listB->OpenList(name);
    }
    void TearDown() override
    {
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
    // The first value of a select as a third connection reads it; empty
    // when it gives no row.
    std::string Value(const std::string& select)
    {
        TVxFBDatabase third;
        third.DatabaseName = name;
        third.Login = {"SYSDBA", server->Password()};
        third.Connect();
        TVxFBTransaction tr(third, TVxFBTransaction::Mode::ReadOnly);
        TVxFBQuery q(third, tr);
        q.SetSQL(select);
        q.ExecQuery();
        const std::string value = q.Eof() ? std::string() : q.Fields(0).AsString();
        q.Close();
        tr.Commit();
        third.Disconnect();
        return value;
    }
    // A value of subscriber 7 (an expression over TBL_ADDRESS) as a third
    // connection reads it.
    std::string Stored(const std::string& column)
    {
        return Value("select " + column + " from TBL_ADDRESS where ADDRESS_ID = 7");
    }
    std::string Payments() { return Stored("(select count(*) from TBL_PAYMENT P where P.ADDRESS_ID = 7)"); }
    // User B takes a year's payment for subscriber 7 and commits it, as
    // `subscriber-money post` does.
    void PaymentByB()
    {
        TPdmAddPayment dm(listB.get());
        TPaymentEntry entry(dm);
        const TPostPaymentResult r =
            entry.PostPayment(7, 2, Currency::FromString("54.00"), "BB", WorkingToday(), false, 0);
        ASSERT_TRUE(r.Posted) << r.Reason;
        if (listB->ibtList.InTransaction()) listB->ibtList.Commit();
    }
};

// The same, with user A's subscriber screen and its record module made.
class TwoUsersOnScreenFixture : public TwoUsersFixture {
protected:
    std::unique_ptr<TPdmEditAddress> record;
    std::unique_ptr<TPdgEditAddress> screen;

    void SetUp() override
    {
        TwoUsersFixture::SetUp();
        record = std::make_unique<TPdmEditAddress>(&a.list);
        screen = std::make_unique<TPdgEditAddress>();
    }
    // Process Web Updates on `list` (A's or B's), its boxes and pauses left out.
    std::unique_ptr<TVxWebPosting> WebPostingOn(TPdmList& list)
    {
        auto posting = std::make_unique<TVxWebPosting>(list, *screen);
        posting->SettleMilliseconds = 0;
        posting->ShowSummary = [](const std::string&, bool) {};
        posting->CopyToClipboard = [](const std::string&) {};
        return posting;
    }
    void TearDown() override
    {
        ::unsetenv("VX_ROW_LOCK_WAIT_MS");
        screen.reset();
        record.reset();
        TwoUsersFixture::TearDown();
    }
};

}  // namespace subscribertest
