// A rate given to a subscriber while another user removes it, on a served
// list: user A's subscriber screen, opened before the removal, saves the
// rate after it; user B's removal is committed, or still open when A saves.
// A's save is refused in words with nothing saved and the screen kept open,
// another rate then saves. A web subscription on the rate waits while the
// removal is open and is rejected once it is saved. No subscriber is ever
// left on a removed rate, in either rate column. The rows are read back on
// a third connection.
#include "TwoUsersFixture.h"

#include "subscribers/address/TPfrSubscriber.h"
#include "subscribers/record/TVxSubscriberRowWrite.h"
#include "subscribers/subscription/TPfrSubDetails.h"

#include <QComboBox>

#include <optional>

namespace {

class RemovedRateTest : public subscribertest::TwoUsersOnScreenFixture {
protected:
    // Rates 2 "Senior" and 3 "Student" beside subscriber 7's rate 1.
    void SetUp() override
    {
        TwoUsersOnScreenFixture::SetUp();
        Exec(a.list, {"insert into TBL_RATE (RATE_ID, RATE_NAME, RATE_TYPE_ID, TERM_LENGTH_1, TERM_RATE_1) "
                      "values (2, 'Senior', 1, 12, 40)",
                      "insert into TBL_RATE (RATE_ID, RATE_NAME, RATE_TYPE_ID, TERM_LENGTH_1, TERM_RATE_1) "
                      "values (3, 'Student', 1, 12, 30)"});
    }
    QComboBox* Rates() { return screen->SubDetailsFrame()->findChild<QComboBox*>("lcbRate"); }
    // User A picks a rate on the open screen.
    void PickOnA(int rate)
    {
        QComboBox* combo = Rates();
        ASSERT_NE(combo, nullptr);
        const int index = combo->findData(rate);
        ASSERT_GE(index, 0) << "rate " << rate << " is not offered";
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    std::string Orphans()
    {
        return Value("select count(*) from TBL_ADDRESS A where (A.RATE_ID is not null and not exists "
                     "(select 1 from TBL_RATE R where R.RATE_ID = A.RATE_ID)) or (A.ALT_RATE_ID > 0 and not exists "
                     "(select 1 from TBL_RATE R where R.RATE_ID = A.ALT_RATE_ID))");
    }
};

// The removal as the rates dialog makes it, in B's transaction, left open.
struct TOpenRemoval {
    TVxFBTransaction tr;
    TOpenRemoval(TPdmList& list, int rate) : tr(list.dbcList)
    {
        TVxFBQuery q(list.dbcList, tr);
        q.SetSQL("delete from TBL_RATE where RATE_ID = " + std::to_string(rate));
        q.ExecQuery();
        q.Close();
    }
};

TEST_F(RemovedRateTest, ASaveOfARateAnotherUserRemovedIsRefusedInWordsAndNothingIsSaved)
{
    struct TCase {
        const char* Name;
        bool Committed;  // B's removal committed before A saves, or still open
        const char* Told;
    };
    const TCase cases[] = {
        {"removal committed", true, "The rate Senior was removed by another user; choose another rate."},
        {"removal not yet committed", false,
         "Rate Senior is being changed by another user; your changes were not saved yet. Save again."},
    };
    ::setenv("VX_ROW_LOCK_WAIT_MS", "300", 1);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::size_t before = boxes.Shown().size();
        Exec(a.list, {"update or insert into TBL_RATE (RATE_ID, RATE_NAME, RATE_TYPE_ID) values (2, 'Senior', 1)",
                      "update TBL_ADDRESS set RATE_ID = 1 where ADDRESS_ID = 7"});
        screen->PrepareEdit(7);
        screen->FormShow();
        PickOnA(2);
        std::optional<TOpenRemoval> removal;
        removal.emplace(*listB, 2);
        if (c.Committed) removal->tr.Commit();
        screen->actOKExecute();
        ASSERT_EQ(boxes.Shown().size(), before + 1);
        EXPECT_EQ(boxes.Shown().back().text, c.Told);
        EXPECT_EQ(Stored("RATE_ID"), "1");
        // The screen no longer offers a rate it knows is gone.
        EXPECT_EQ(Rates()->findData(2) >= 0, !c.Committed);
        if (!c.Committed) removal->tr.Commit();
        EXPECT_EQ(Orphans(), "0");
        // The screen stayed with A's choice unsaved: another rate saves.
        PickOnA(3);
        screen->actOKExecute();
        EXPECT_EQ(boxes.Shown().size(), before + 1);
        EXPECT_EQ(Stored("RATE_ID"), "3");
    }
}

// A swaps subscriber 7's primary and alternate address on the screen, so
// the alternate address takes the rate 7 was billed on, Senior, which B has
// begun to remove (the rates dialog's Remove holds the rate until its
// apply): A's save holds the alternate address's rate as it holds the one 7
// is billed on, and is refused in words with nothing saved.
TEST_F(RemovedRateTest, ASwapGivingTheAlternateAddressARateBeingRemovedIsRefusedInWords)
{
    ::setenv("VX_ROW_LOCK_WAIT_MS", "300", 1);
    Exec(a.list, {"update TBL_ADDRESS set RATE_ID = 2, ALT_RATE_ID = 3, PA_FLAG_ID = 1, ALT_ADDR1 = '9 Elm St', "
                  "ALT_CITY = 'Albany' where ADDRESS_ID = 7"});
    screen->PrepareEdit(7);
    screen->FormShow();
    TVxFBDataSet& row = record->dataset();
    row.Edit();
    row.FieldByName("PA_FLAG_ID").SetAsInteger(2);
    screen->DeliveryFrame()->PrimaryAlternateChanged();
    ASSERT_EQ(row.FieldByName("RATE_ID").AsInteger(), 3);
    ASSERT_EQ(row.FieldByName("ALT_RATE_ID").AsInteger(), 2);
    TVxFBTransaction removing(listB->dbcList);
    TVxSubscriberRowWrite::HoldRate(listB->dbcList, removing, 2);
    screen->actOKExecute();
    ASSERT_FALSE(boxes.Shown().empty());
    EXPECT_EQ(boxes.Shown().back().text,
              "Rate Senior is being changed by another user; your changes were not saved yet. Save again.");
    EXPECT_EQ(Stored("RATE_ID") + " " + Stored("ALT_RATE_ID") + " " + Stored("PA_FLAG_ID"), "2 3 1");
    removing.Rollback();
    EXPECT_EQ(Orphans(), "0");
}

TEST_F(RemovedRateTest, AWebSubscriptionOnARateBeingRemovedWaitsThenIsRejected)
{
    Exec(a.list, {"insert into NEW_SUBSCRIBERS (NEW_SUBSCRIBER_ID, WEB_ID, NAME_TYPE_ID, NAME_LAST, ADDR1, RATE) "
                  "values (1, 500, 1, 'Newcomer', '9 Elm St', 2)"});
    ::setenv("VX_ROW_LOCK_WAIT_MS", "300", 1);
    const std::string added = "select count(*) from TBL_ADDRESS where WEB_ID = 500";
    const std::string waiting = "select count(*) from NEW_SUBSCRIBERS where RETRIEVE_TIMESTAMP is null";
    TOpenRemoval removal(*listB, 2);
    auto posting = WebPostingOn(a.list);
    posting->Run();
    EXPECT_EQ(posting->Problems(),
              std::vector<std::string>{"Subscription for Web ID 500, Rate 2 waits: Rate Senior is being changed by "
                                       "another user; Process Web Updates stopped here, and what it did not reach "
                                       "waits for its next run."});
    EXPECT_EQ(Value(added), "0");
    EXPECT_EQ(Value(waiting), "1");

    removal.tr.Commit();
    auto again = WebPostingOn(a.list);
    again->Run();
    EXPECT_EQ(again->Problems(), std::vector<std::string>{"Subscription for Web ID 500, Rate 2 specifies a rate that "
                                                          "doesn't exist and is rejected."});
    EXPECT_EQ(Value(added), "0");
    EXPECT_EQ(Value(waiting), "0");
    EXPECT_EQ(Orphans(), "0");
}

}  // namespace
