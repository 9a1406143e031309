// Rates: the keys of the three blocks, the promotional "NONE" row, the term
// rules and texts, OK only for a valid rate, and a removed rate: gone with
// Apply in the same commit that moves everyone who holds it then, a
// subscriber another user gave it meanwhile included; while another user
// holds one of them, nothing saved and the user told why.
#include "ListSetupFixture.h"

#include "listconfig/tables/RateRules.h"
#include "listconfig/tables/TPdgConfigureRate.h"
#include "listconfig/tables/TPdgRemoveRate.h"
#include "listconfig/tables/TPdgSubscriptionRates.h"
#include "listconfig/tables/TPdmRates.h"
#include "platform/fb/TVxFBDatabase.h"
#include "subscribers/record/TVxSubscriberRowWrite.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstdlib>
#include <memory>
#include <thread>

using namespace listconfigtest;

TEST(RateRules, TermsLengthsAndTexts)
{
    struct Case {
        TTermText term;
        bool valid;
    };
    const Case cases[] = {
        {{"Year", "12", "10.00", "10.00"}, false},  // the tax must stay below the amount
        {{"Year", "12", "0", ""}, false},
        {{"Year", "12", "10.00", ""}, true},
        {{"Year", "12", "10.00", "0.70"}, true},
        {{"Year", "", "10.00", ""}, false},
        {{"Year", "12", "ten", ""}, false},
        {{"", "", "", "5"}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(TermValid(c.term), c.valid) << c.term.amount << "/" << c.term.tax;
    EXPECT_TRUE(TermBlank({"", " ", "", "5"}));

    EXPECT_EQ(AutopayLengthsMessage({{1, 1}, {2, 12}}), "Autopay term lengths must be set to either 1 or 12.");
    EXPECT_EQ(AutopayLengthsMessage({{1, 1}, {2, 3}, {3, 6}, {4, 12}}),
              "Autopay term lengths must be set to one of 1, 3, 6, or 12.");
    EXPECT_EQ(TermComposite("12", "Months", "30.0000", "1.8000"), "12 Months @ $31.80");
    EXPECT_EQ(TermComposite("12", "Months", "", "1.80"), "");
    EXPECT_EQ(RateAssignedText("Senior Rate", 12, 5), "Senior Rate is assigned to 12 subscribers, 5 of whom are active.");
    EXPECT_EQ(RateAssignedText("Senior", 12, 5), "Senior rate is assigned to 12 subscribers, 5 of whom are active.");
}

namespace {

class RatesTest : public ListFixture {
protected:
    std::unique_ptr<TPdmRates> data;

    void SetUp() override
    {
        ListFixture::SetUp();
        data = std::make_unique<TPdmRates>(list.dbcList, &program.DataSet("fdsLkRateUnit"),
                                           &program.DataSet("fdsLookupAutopayFrequency"));
    }

    static std::function<TVxVariant(const std::string&)> AllRights()
    {
        return [](const std::string& key) {
            return key.rfind("List.Rate.Allow.", 0) == 0 ? TVxVariant(true) : TVxVariant();
        };
    }

    // The configure-rate dialog answered: a one-term rate, then OK.
    static std::function<bool(TPdgConfigureRate&)> FillRate(const std::string& name, const std::string& length)
    {
        return [name, length](TPdgConfigureRate& d) {
            d.FormShow();
            auto type = [](QLineEdit* edit, const std::string& text) {
                edit->setText(QString::fromStdString(text));
                edit->textEdited(edit->text());
            };
            type(d.RateName(), name);
            type(d.TermEdit(1, TPdgConfigureRate::Name), "Year");
            type(d.TermEdit(1, TPdgConfigureRate::Length), length);
            type(d.TermEdit(1, TPdgConfigureRate::Amount), "30.00");
            type(d.TermEdit(1, TPdgConfigureRate::Tax), "1.80");
            return d.actOKExecute();
        };
    }
};

}  // namespace

TEST_F(RatesTest, KeysOfTheBlocksAndThePromotionalNoneRow)
{
    Exec("insert into TBL_RATE (RATE_ID, RATE_NAME, RATE_TYPE_ID) values (1, 'A', 1)");
    Exec("insert into TBL_RATE (RATE_ID, RATE_NAME, RATE_TYPE_ID) values (2, 'B', 1)");
    Exec("insert into TBL_RATE (RATE_ID, RATE_NAME, RATE_TYPE_ID) values (4, 'D', 1)");
    for (int type : {1, 2, 0}) {
        TPdgSubscriptionRates rates(*data);
        rates.PromoRates = type == 0;
        rates.RateTypeID = type;
        rates.AutopayRates = type == 2;
        rates.ConfigValue = AllRights();
        rates.ShowConfigureRate = FillRate("New " + std::to_string(type), "12");
        rates.FormActivate();
        rates.actAddExecute();
        if (type == 0) {
            rates.Locate(0);
            rates.EnableDisableControls();
            EXPECT_FALSE(rates.Button("actEdit")->isEnabled());
            EXPECT_FALSE(rates.Button("actRemove")->isEnabled());
        }
        rates.actOKExecute();
        rates.FormCloseQuery();
    }
    EXPECT_EQ(Rows("select RATE_ID, RATE_NAME, RATE_TYPE_ID, cast(TERM_RATE_1 as numeric(9, 2)) from TBL_RATE "
                   "where RATE_ID in (3, 101)"),
              "3|New 1|1|30.00\n101|New 2|2|30.00\n");
    EXPECT_EQ(Rows("select RATE_ID, RATE_NAME from TBL_PROMO_RATE order by 1"), "0|NONE\n1|New 0\n");
}

TEST_F(RatesTest, OnlyAValidRateCanBeConfirmedAndAutopayLengthsWarn)
{
    Exec("insert into TBL_DELIVERY_TYPE (DELIVERY_TYPE_ID, DESCRIPTION, VEXTORIAL_HIDDEN, HIDDEN, ELECTRONIC) "
         "values (77, 'Porch', 'F', 'F', 'F')");
    TPdgSubscriptionRates rates(*data);
    rates.RateTypeID = 2;
    rates.AutopayRates = true;
    rates.ConfigValue = AllRights();
    bool checked = false;
    rates.ShowConfigureRate = [&](TPdgConfigureRate& d) {
        FillRate("Auto", "5")(d);  // 5 is no Autopay length
        EXPECT_FALSE(d.OKButton()->isEnabled());
        EXPECT_EQ(boxes.Shown().back().text, "Autopay term lengths must be set to one of 1, 3, 6, or 12.");
        // A changed delivery list does not make an invalid rate acceptable.
        d.PrintDelivery()->setCurrentIndex(d.PrintDelivery()->findData(77));
        d.PrintDelivery()->activated(d.PrintDelivery()->currentIndex());
        EXPECT_FALSE(d.OKButton()->isEnabled());
        EXPECT_FALSE(d.actOKExecute());
        d.TermEdit(1, TPdgConfigureRate::Length)->setText("12");
        d.TermEdit(1, TPdgConfigureRate::Length)->textEdited("12");
        EXPECT_TRUE(d.OKButton()->isEnabled());
        checked = true;
        return d.actOKExecute();
    };
    rates.FormActivate();
    rates.actAddExecute();
    rates.actOKExecute();
    rates.FormCloseQuery();
    EXPECT_TRUE(checked);
    EXPECT_EQ(Rows("select RATE_ID, TERM_LENGTH_1, DELIVERY_TYPE_ID from TBL_RATE"), "101|12|77\n");
}

// Subscribers 1 to 3 hold rate 1 "Senior" (1 active); rate 2 "Adult" takes them.
class RateRemovalTest : public RatesTest {
protected:
    void SetUp() override
    {
        RatesTest::SetUp();
        Exec("insert into TBL_RATE (RATE_ID, RATE_NAME, RATE_TYPE_ID) values (1, 'Senior', 1)");
        Exec("insert into TBL_RATE (RATE_ID, RATE_NAME, RATE_TYPE_ID) values (2, 'Adult', 1)");
        for (int id = 1; id <= 3; ++id)
            Exec("insert into TBL_ADDRESS (ADDRESS_ID, NAME_LAST, RATE_ID, NP_STATUS_ID) values (" +
                 std::to_string(id) + ", 'S" + std::to_string(id) + "', 1, " + (id == 1 ? "1" : "2") + ")");
    }

    // Rate 3 "Student", held by nobody, and subscriber 4 on rate 2.
    void AddStudentAndAnAdult()
    {
        Exec("insert into TBL_RATE (RATE_ID, RATE_NAME, RATE_TYPE_ID) values (3, 'Student', 1)");
        Exec("insert into TBL_ADDRESS (ADDRESS_ID, NAME_LAST, RATE_ID, NP_STATUS_ID) values (4, 'S4', 2, 1)");
    }

    // Rate 1 removed in the rates dialog with rate 2 as the replacement.
    void RemoveSenior(TPdgSubscriptionRates& rates, std::string* assigned = nullptr) { Remove(rates, 1, 2, assigned); }

    // A rate that subscribers hold removed in the rates dialog with `replacement`.
    void Remove(TPdgSubscriptionRates& rates, int rate, int replacement, std::string* assigned = nullptr)
    {
        rates.ConfigValue = AllRights();
        rates.ShowRemoveRate = [assigned, replacement](TPdgRemoveRate& d) {
            d.FormShow();
            if (assigned) *assigned = d.AssignedLabel()->text().toStdString();
            EXPECT_FALSE(d.YesButton()->isEnabled());
            d.Replacements()->setCurrentIndex(d.Replacements()->findData(replacement));
            d.UpdateYesAction();
            return d.actOKExecute();
        };
        rates.FormActivate();
        rates.Locate(rate);
        EXPECT_NO_THROW(rates.actRemoveExecute());
    }

    // Rate `rate`, held by nobody, removed in the rates dialog; another user
    // gives it to subscriber `id` (in `column`) before OK. What OK said; the
    // dialog is then cancelled, its changes discarded.
    std::string GivenAfterItsRemovalAsNobodys(int rate, int id, const std::string& column)
    {
        TPdgSubscriptionRates rates(*data);
        rates.ConfigValue = AllRights();
        rates.FormActivate();
        rates.Locate(rate);
        rates.actRemoveExecute();
        EXPECT_NE(boxes.Shown().back().text.find("This rate is not assigned to anybody."), std::string::npos);
        TOtherUser(list.dbcList.DatabaseName).Give(id, rate, column);
        rates.actOKExecute();
        const std::string told = boxes.Shown().back().text;
        boxes.answer = [](const vxui::MessageBoxRequest&) { return vxui::mrNo; };  // discard
        rates.actCancelExecute();
        rates.FormCloseQuery();
        boxes.answer = nullptr;
        return told;
    }

    // Another program's connection to the list, its transaction open.
    struct TOtherUser {
        TVxFBDatabase db;
        std::unique_ptr<TVxFBTransaction> tr;
        explicit TOtherUser(const std::string& path)
        {
            db.DatabaseName = path;
            db.Connect();
            tr = std::make_unique<TVxFBTransaction>(db);
            tr->StartTransaction();
        }
        // Changes a subscriber in its transaction (and holds it until it ends).
        void Change(int addressId)
        {
            Run("update TBL_ADDRESS set NAME_FIRST = 'Other' where ADDRESS_ID = " + std::to_string(addressId));
        }
        // Gives a subscriber a rate (in `column`), committed: as the
        // subscriber screen saves it.
        void Give(int addressId, int rate, const std::string& column = "RATE_ID")
        {
            Run("update TBL_ADDRESS set " + column + " = " + std::to_string(rate) + " where ADDRESS_ID = " +
                std::to_string(addressId));
            tr->Commit();
        }
        // Gives a subscriber a rate (in `column`) through the subscriber
        // write, not committed: as a save does; what the user was told
        // (empty when written).
        std::string GiveThroughTheWrite(int addressId, int rate, const std::string& column = "RATE_ID")
        {
            try {
                const TVxFBValue read = TVxSubscriberRowWrite::Read(db, *tr, addressId, {column}).front();
                TVxSubscriberRowWrite write(db, *tr, addressId);
                write.Change(column, read, TVxFBValue::FromInt(rate));
                write.Write();
                return {};
            } catch (const EVxException& e) {
                return e.what();
            }
        }
        void Run(const std::string& sql)
        {
            TVxFBQuery q(db, *tr);
            q.SetSQL(sql);
            q.ExecQuery();
            q.Close();
        }
        ~TOtherUser()
        {
            if (tr->InTransaction()) tr->Rollback();
            tr.reset();
            db.Disconnect();
        }
    };
};

// Yes saves nothing: nobody is moved, nobody is held and the rate stands
// for every other user until Apply, which removes the rate and moves its
// subscribers in one commit; Cancel keeps both as they were.
TEST_F(RateRemovalTest, TheRateGoesAndItsSubscribersMoveInOneCommitOnApply)
{
    for (bool apply : {false, true}) {
        SCOPED_TRACE(apply ? "Apply" : "Cancel");
        TPdgSubscriptionRates rates(*data);
        std::string assigned;
        RemoveSenior(rates, &assigned);
        EXPECT_EQ(assigned, "Senior rate is assigned to 3 subscribers, 1 of whom are active.");
        EXPECT_EQ(Rows("select RATE_ID, count(*) from TBL_ADDRESS group by 1"), "1|3\n");
        EXPECT_EQ(Rows("select RATE_ID from TBL_RATE order by 1"), "1\n2\n");
        {
            // Another user changes a subscriber of the rate while the dialog is open.
            TOtherUser other(list.dbcList.DatabaseName);
            EXPECT_NO_THROW(other.Change(1));
            other.tr->Commit();
        }
        if (apply) {
            rates.actOKExecute();
        } else {
            boxes.answer = [](const vxui::MessageBoxRequest&) { return vxui::mrNo; };  // discard
            rates.actCancelExecute();
        }
        rates.FormCloseQuery();
        EXPECT_EQ(Rows("select RATE_ID from TBL_RATE order by 1"), apply ? "2\n" : "1\n2\n");
        EXPECT_EQ(Rows("select RATE_ID, count(*) from TBL_ADDRESS group by 1"), apply ? "2|3\n" : "1|3\n");
    }
}

// Another user's transaction holds subscriber 2 past the row lock wait at
// OK: the removal is refused in the user's words, nothing is saved (nobody
// moved, the rate stays, no other subscriber held) and the dialog stays;
// once the other user is done, OK saves it.
TEST_F(RateRemovalTest, ASubscriberHeldByAnotherUserStopsTheRemovalInWords)
{
    struct TShortWait {
        TShortWait() { ::setenv("VX_ROW_LOCK_WAIT_MS", "300", 1); }
        ~TShortWait() { ::unsetenv("VX_ROW_LOCK_WAIT_MS"); }
    };
    TPdgSubscriptionRates rates(*data);
    RemoveSenior(rates);
    {
        const TShortWait wait;
        TOtherUser other(list.dbcList.DatabaseName);
        other.Change(2);
        rates.actOKExecute();
        ASSERT_FALSE(boxes.Shown().empty());
        EXPECT_EQ(boxes.Shown().back().text,
                  "Subscriber 2 is being changed by another user; the rate was not removed. Try again.");
        EXPECT_NE(rates.result(), QDialog::Accepted);
        EXPECT_EQ(Rows("select RATE_ID, count(*) from TBL_ADDRESS group by 1"), "1|3\n");
        EXPECT_EQ(Rows("select RATE_ID from TBL_RATE order by 1"), "1\n2\n");
        TOtherUser third(list.dbcList.DatabaseName);
        EXPECT_NO_THROW(third.Change(1));
        EXPECT_NO_THROW(third.Change(3));
    }
    rates.actOKExecute();
    rates.FormCloseQuery();
    EXPECT_EQ(Rows("select RATE_ID, count(*) from TBL_ADDRESS group by 1"), "2|3\n");
    EXPECT_EQ(Rows("select RATE_ID from TBL_RATE order by 1"), "2\n");
}

// A second user (a connection of its own) gives subscriber 4 the rate
// after Remove and before OK: the rate is never left deleted under it.
// With a replacement, subscriber 4 moves with the others in the apply's
// commit; a rate removed as held by nobody is refused at the apply, naming
// subscriber 4, and stays with it.
TEST_F(RateRemovalTest, ARateGivenByAnotherUserDuringItsRemovalIsNeverLeftDeleted)
{
    AddStudentAndAnAdult();
    {
        TPdgSubscriptionRates rates(*data);
        RemoveSenior(rates);
        TOtherUser(list.dbcList.DatabaseName).Give(4, 1);
        rates.actOKExecute();
        rates.FormCloseQuery();
        EXPECT_EQ(Rows("select ADDRESS_ID, RATE_ID from TBL_ADDRESS order by 1"), "1|2\n2|2\n3|2\n4|2\n");
        EXPECT_EQ(Rows("select RATE_ID from TBL_RATE order by 1"), "2\n3\n");
    }
    EXPECT_EQ(GivenAfterItsRemovalAsNobodys(3, 4, "RATE_ID"),
              "Subscriber 4 now holds rate Student; the rate was not removed. Cancel, then remove the rate again to "
              "choose a replacement rate for its subscribers.");
    EXPECT_EQ(Rows("select RATE_ID from TBL_RATE order by 1"), "2\n3\n");
    EXPECT_EQ(Rows("select ADDRESS_ID, RATE_ID from TBL_ADDRESS where ADDRESS_ID = 4"), "4|3\n");
}

// Adult is removed with Senior as its replacement, then Senior with
// Student: at the apply, Adult's subscriber goes on to Student with
// Senior's, and nobody is left on a removed rate.
TEST_F(RateRemovalTest, ARemovedReplacementHandsItsSubscribersOn)
{
    AddStudentAndAnAdult();
    TPdgSubscriptionRates rates(*data);
    Remove(rates, 2, 1);
    Remove(rates, 1, 3);
    rates.actOKExecute();
    rates.FormCloseQuery();
    EXPECT_EQ(Rows("select RATE_ID, count(*) from TBL_ADDRESS group by 1"), "3|4\n");
    EXPECT_EQ(Rows("select RATE_ID from TBL_RATE order by 1"), "3\n");
}

// Another user's save gives subscriber 4 rate Senior through the
// subscriber write, in a transaction that overlaps the removal: the
// subscriber is never left on the removed rate. A save not yet committed
// at Remove keeps the rate (Remove is refused in words until it commits,
// then moves it with the others); a save that began before Remove and
// gives the rate while the removal is open waits for it and is refused
// once the rate is gone, nothing of it written.
TEST_F(RateRemovalTest, ASubscriberWriteOverlappingTheRemovalNeverEndsOnTheRemovedRate)
{
    AddStudentAndAnAdult();
    {
        SCOPED_TRACE("saved before Remove, committed after it");
        ::setenv("VX_ROW_LOCK_WAIT_MS", "300", 1);
        TPdgSubscriptionRates rates(*data);
        TOtherUser other(list.dbcList.DatabaseName);
        EXPECT_EQ(other.GiveThroughTheWrite(4, 1), "");
        RemoveSenior(rates);
        ASSERT_FALSE(boxes.Shown().empty());
        EXPECT_EQ(boxes.Shown().back().text,
                  "Rate Senior is being changed by another user; the rate was not removed. Try again.");
        EXPECT_EQ(Rows("select RATE_ID from TBL_RATE order by 1"), "1\n2\n3\n");
        other.tr->Commit();
        RemoveSenior(rates);
        rates.actOKExecute();
        rates.FormCloseQuery();
        EXPECT_EQ(Rows("select ADDRESS_ID, RATE_ID from TBL_ADDRESS order by 1"), "1|2\n2|2\n3|2\n4|2\n");
        EXPECT_EQ(Rows("select RATE_ID from TBL_RATE order by 1"), "2\n3\n");
    }
    Exec("insert into TBL_RATE (RATE_ID, RATE_NAME, RATE_TYPE_ID) values (1, 'Senior', 1)");
    Exec("update TBL_ADDRESS set RATE_ID = 1 where ADDRESS_ID = 1");
    {
        SCOPED_TRACE("begun before Remove, giving the rate while the removal is open");
        // Longer than any busy machine takes to reach the commit below.
        ::setenv("VX_ROW_LOCK_WAIT_MS", "60000", 1);
        TPdgSubscriptionRates rates(*data);
        TOtherUser other(list.dbcList.DatabaseName);
        TVxSubscriberRowWrite::Lock(other.db, *other.tr, 4);
        Remove(rates, 1, 3);
        std::string told;
        std::thread writer([&] { told = other.GiveThroughTheWrite(4, 1); });
        rates.actOKExecute();
        rates.FormCloseQuery();
        writer.join();
        // Named as the write read it: by its name while it waited, by its
        // number when the removal was saved before it looked.
        EXPECT_TRUE(told == "The rate Senior was removed by another user; choose another rate." ||
                    told == "The rate 1 was removed by another user; choose another rate.")
            << told;
        other.tr->Commit();
        EXPECT_EQ(Rows("select ADDRESS_ID, RATE_ID from TBL_ADDRESS order by 1"), "1|3\n2|2\n3|2\n4|2\n");
        EXPECT_EQ(Rows("select RATE_ID from TBL_RATE order by 1"), "2\n3\n");
    }
    ::unsetenv("VX_ROW_LOCK_WAIT_MS");
}

// A rate an alternate address holds (ALT_RATE_ID, the rate a move gives)
// is removed as one the subscriber is billed on: its holders are counted
// and move to the replacement with the others in the apply's commit; one
// given it after Remove as held by nobody refuses the apply, naming it; a
// save giving it that another user has not committed refuses Remove.
TEST_F(RateRemovalTest, AnAlternateAddressHoldsItsRateAsTheSubscriberDoes)
{
    AddStudentAndAnAdult();
    Exec("update TBL_ADDRESS set ALT_RATE_ID = 3 where ADDRESS_ID = 1");
    Exec("update TBL_ADDRESS set RATE_ID = 3, ALT_RATE_ID = 3 where ADDRESS_ID = 4");
    const std::string rows = "select ADDRESS_ID, RATE_ID, ALT_RATE_ID from TBL_ADDRESS where ADDRESS_ID in (1, 2, 4) order by 1";
    {
        SCOPED_TRACE("held in either column");
        TPdgSubscriptionRates rates(*data);
        std::string assigned;
        Remove(rates, 3, 2, &assigned);
        EXPECT_EQ(assigned, "Student rate is assigned to 2 subscribers, 2 of whom are active.");
        rates.actOKExecute();
        rates.FormCloseQuery();
        EXPECT_EQ(Rows(rows), "1|1|2\n2|1|1\n4|2|2\n");
        EXPECT_EQ(Rows("select RATE_ID from TBL_RATE order by 1"), "1\n2\n");
    }
    Exec("insert into TBL_RATE (RATE_ID, RATE_NAME, RATE_TYPE_ID) values (3, 'Student', 1)");
    EXPECT_EQ(GivenAfterItsRemovalAsNobodys(3, 4, "ALT_RATE_ID"),
              "Subscriber 4 now holds rate Student; the rate was not removed. Cancel, then remove the rate again to "
              "choose a replacement rate for its subscribers.");
    EXPECT_EQ(Rows("select RATE_ID from TBL_RATE order by 1"), "1\n2\n3\n");
    {
        SCOPED_TRACE("an alternate address's rate a save gives, not yet committed at Remove");
        ::setenv("VX_ROW_LOCK_WAIT_MS", "300", 1);
        TPdgSubscriptionRates rates(*data);
        TOtherUser other(list.dbcList.DatabaseName);
        EXPECT_EQ(other.GiveThroughTheWrite(2, 3, "ALT_RATE_ID"), "");
        Remove(rates, 3, 2);
        ASSERT_FALSE(boxes.Shown().empty());
        EXPECT_EQ(boxes.Shown().back().text,
                  "Rate Student is being changed by another user; the rate was not removed. Try again.");
        other.tr->Commit();
        Remove(rates, 3, 2);
        rates.actOKExecute();
        rates.FormCloseQuery();
        EXPECT_EQ(Rows(rows), "1|1|2\n2|1|2\n4|2|2\n");
        EXPECT_EQ(Rows("select RATE_ID from TBL_RATE order by 1"), "1\n2\n");
        ::unsetenv("VX_ROW_LOCK_WAIT_MS");
    }
}

// A rate a subscriber's save holds (not yet committed) is not changed under
// it: the rate dialog's OK is refused in words while the save is open, and
// saves once it is done.
TEST_F(RateRemovalTest, ARateASaveHoldsIsChangedOnceTheSaveIsDone)
{
    AddStudentAndAnAdult();
    ::setenv("VX_ROW_LOCK_WAIT_MS", "300", 1);
    TPdgSubscriptionRates rates(*data);
    rates.ConfigValue = AllRights();
    std::vector<bool> confirmed;
    rates.ShowConfigureRate = [&confirmed](TPdgConfigureRate& d) {
        confirmed.push_back(FillRate("Senior", "12")(d));
        return confirmed.back();
    };
    rates.FormActivate();
    TOtherUser other(list.dbcList.DatabaseName);
    ASSERT_EQ(other.GiveThroughTheWrite(4, 1), "");
    rates.Locate(1);
    EXPECT_NO_THROW(rates.actEditExecute());
    EXPECT_EQ(confirmed, std::vector<bool>{false});
    ASSERT_FALSE(boxes.Shown().empty());
    EXPECT_EQ(boxes.Shown().back().text,
              "Rate Senior is being changed by another user; the rate was not changed. Try again.");
    other.tr->Commit();
    rates.Locate(1);
    rates.actEditExecute();
    EXPECT_EQ(confirmed, (std::vector<bool>{false, true}));
    rates.actOKExecute();
    rates.FormCloseQuery();
    EXPECT_EQ(Rows("select RATE_ID, TERM_LENGTH_1 from TBL_RATE where RATE_ID = 1"), "1|12\n");
    EXPECT_EQ(Rows("select RATE_ID from TBL_ADDRESS where ADDRESS_ID = 4"), "1\n");
    ::unsetenv("VX_ROW_LOCK_WAIT_MS");
}
