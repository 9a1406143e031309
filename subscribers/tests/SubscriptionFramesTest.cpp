// The status line and the subscription-details frame: the line's cases
// as a table, then the frame on the subscriber screen of a real list,
// offscreen.
#include "SubscriberTestSupport.h"

#include "foundation/text/VxDateTime.h"
#include "subscribers/record/TPdgEditAddress.h"
#include "subscribers/record/TPdmEditAddress.h"
#include "subscribers/subscription/TPFrWeb.h"
#include "subscribers/subscription/TPfrGiftRecipients.h"
#include "subscribers/subscription/TPfrNotes.h"
#include "subscribers/subscription/TPfrStatusSS.h"
#include "subscribers/subscription/TPfrStatusShopper.h"
#include "subscribers/subscription/TPfrSubDetails.h"
#include "subscribers/subscription/TPfrSubStatus.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableWidget>

namespace {

using C = TStatusColour;

// One row of the table: the facts handed to SubscriptionStatusLine, then the text and the two
// colours expected back. Name is only printed when a check fails, to tell which row it was.
struct TStatusCase {
    const char* Name;
    TSubscriptionFacts Facts;
    const char* Text;
    TStatusColour Panel, Font;
};

// The baseline of the table: a running newspaper, with ShopperType left as constructed, so a row
// states only what differs. The shopper's status and delivery are filled in already, which is why
// a row that just sets ShopperType to 2 can expect "Shopper Active".
TSubscriptionFacts ActiveNewspaper()
{
    TSubscriptionFacts f;
    f.NewspaperType = 1;
    f.LastNPCloseDate = EncodeDate(2024, 6, 1);
    f.NpStatusId = 1;
    f.NpStatusText = "Active";
    // Not seen while the newspaper runs. It comes out when StopFlag is set without Extend:
    // "Newspaper On Hold: Vacation Pack".
    f.ExtendTypeText = "Vacation Pack";
    f.ShopperStatusText = "Active";
    f.ShopperStatusId = 1;
    f.ShopperDeliveredById = 1;
    return f;
}

// Each call starts from a fresh baseline and hands back its own copy, so a change made for one row
// can't leak into the next.
template <class Change>
TSubscriptionFacts With(Change change)
{
    TSubscriptionFacts f = ActiveNewspaper();
    change(f);
    return f;
}

TEST(SubscriptionStatusTest, LineCases)
{
    // The two start rows fix the boundary: with the last close on June 1, a start on June 3 is
    // delayed and one on June 2 is not. The shopper rows fix what wins: StopFlag with
    // LciShopperStopFlag holds the shopper alone and keeps the newspaper's green, while StopFlag
    // with Extend drops the shopper from the text altogether.
    const std::vector<TStatusCase> cases = {
        {"active", ActiveNewspaper(), "Newspaper Active", C::Green, C::White},
        {"start two days after the close", With([](auto& f) { f.InitialStartDate = EncodeDate(2024, 6, 3); }),
         "Delayed Newspaper Start", C::Yellow, C::Black},
        {"start one day after the close", With([](auto& f) { f.InitialStartDate = EncodeDate(2024, 6, 2); }),
         "Newspaper Active", C::Green, C::White},
        {"on hold, extended", With([](auto& f) { f.StopFlag = f.Extend = true; }), "Newspaper On Hold: Extend",
         C::Yellow, C::Black},
        {"on hold, missed issues elsewhere", With([](auto& f) { f.StopFlag = true; }),
         "Newspaper On Hold: Vacation Pack", C::Yellow, C::Black},
        {"expired", With([](auto& f) { f.NpStatusId = 3, f.NpStatusText = "Expired"; }), "Newspaper Expired", C::Red,
         C::White},
        {"with shopper", With([](auto& f) { f.ShopperType = 2; }), "Newspaper Active and Shopper Active", C::Green,
         C::White},
        {"stopped newspaper, active shopper",
         With([](auto& f) { f.ShopperType = 2, f.NpStatusId = 2, f.NpStatusText = "Stopped"; }),
         "Newspaper Stopped and Shopper Active", C::Blue, C::White},
        {"shopper held while the newspaper runs",
         With([](auto& f) { f.ShopperType = 2, f.StopFlag = true, f.LciShopperStopFlag = true; }),
         "Newspaper Active and Shopper On Hold", C::Green, C::White},
        {"shopper only, never delivered",
         With([](auto& f) { f.NewspaperType = 0, f.ShopperType = 2, f.ShopperDeliveredById = 3; }),
         "No Shopper Delivery", C::Red, C::White},
        {"newspaper on hold hides the shopper",
         With([](auto& f) { f.ShopperType = 2, f.StopFlag = f.Extend = true; }), "Newspaper On Hold: Extend",
         C::Yellow, C::Black},
    };
    // EXPECT rather than ASSERT, so a failing row doesn't keep the later ones from being checked.
    for (const TStatusCase& c : cases) {
        const TSubscriptionStatusLine line = SubscriptionStatusLine(c.Facts);
        EXPECT_EQ(line.Text, c.Text) << c.Name;
        EXPECT_EQ(line.Panel, c.Panel) << c.Name;
        EXPECT_EQ(line.Font, c.Font) << c.Name;
        EXPECT_TRUE(line.Visible) << c.Name;
    }
    // Facts as constructed, without the baseline, give nothing to report, so the line is hidden;
    // every row above must be visible.
    TSubscriptionFacts none;
    EXPECT_FALSE(SubscriptionStatusLine(none).Visible);
}

// A test inserts its rows with Subscriber, opens one with Open, works the controls as a user would
// and, after OK, reads the table itself with Stored, so that what is checked is the saved row and
// not the screen's state.
class SubscriptionFramesTest : public subscribertest::ListFixture {
protected:
    std::unique_ptr<TPdmEditAddress> record;
    std::unique_ptr<TPdgEditAddress> screen;

    void SetUp() override
    {
        // The base comes first: the settings, the inserts and the record module below all work on
        // the list it provides.
        ListFixture::SetUp();
        SetConfigInt("List.Newspaper.Type", 1);
        SetConfigString("List.LastNPCloseIssueDate", "2024-06-01");
        // The autopay rates sort one way by id and the other by name: Zeta is 100, Alpha is 101. A
        // pick by id would store 100, so a stored 101 shows that the name decides. Rate 1 is the
        // only one of type 1.
        Exec({"insert into TBL_RATE (RATE_ID, RATE_NAME, RATE_TYPE_ID, TERM_LENGTH_1, TERM_RATE_1) values "
              "(1, 'Standard', 1, 12, 54)",
              "insert into TBL_RATE (RATE_ID, RATE_NAME, RATE_TYPE_ID, TERM_LENGTH_1, TERM_RATE_1) values "
              "(100, 'Zeta Autopay', 2, 1, 5)",
              "insert into TBL_RATE (RATE_ID, RATE_NAME, RATE_TYPE_ID, TERM_LENGTH_1, TERM_RATE_1) values "
              "(101, 'Alpha Autopay', 2, 1, 5)"});
        record = std::make_unique<TPdmEditAddress>(&list);
        screen = std::make_unique<TPdgEditAddress>();
    }
    void TearDown() override
    {
        // The reverse of SetUp: the screen goes while the record module is still there.
        screen.reset();
        record.reset();
    }
    // Both strings are pasted into the SQL as they are: they must match in number and order, text
    // needs its own quotes, and a column already in the fixed part can't be named again. Unless a
    // test changes them, the row has rate 1, pay type 2 and notice type 1, which the expected
    // strings below build on.
    void Subscriber(int id, const std::string& columns, const std::string& values)
    {
        Exec({"insert into TBL_ADDRESS (ADDRESS_ID, NAME_TYPE_ID, NAME_LAST, ADDR1, CITY, STATE, ZIP, RATE_ID, "
              "NP_PAY_TYPE_ID, NOTICE_TYPE_ID, " + columns + ") values (" + std::to_string(id) +
              ", 1, 'Reader', '1 Main St', 'Salem', 'OR', '97301', 1, 2, 1, " + values + ")"});
    }
    // PrepareEdit says which subscriber is meant, so it goes before FormShow. The same screen can
    // be opened again after OK or Cancel.
    void Open(int id)
    {
        screen->PrepareEdit(id);
        screen->FormShow();
    }
    TPfrSubDetails& Details() { return *screen->SubDetailsFrame(); }
    // The column may be any SQL expression, so several fields can be compared as one string. In
    // SQL a null makes the whole concatenation null, hence the coalesce around fields that may be
    // empty. The row must exist, as front() needs one.
    std::string Stored(const std::string& column, int id)
    {
        return Column("select " + column + " from TBL_ADDRESS where ADDRESS_ID = " + std::to_string(id)).front();
    }
};

TEST_F(SubscriptionFramesTest, AutopaySwitchSetsNoticePayTypeAndTheFirstAutopayRateByName)
{
    Subscriber(1, "NP_STATUS_ID, RENEWAL_DATE", "1, '2030-01-01'");
    Open(1);
    EXPECT_TRUE(Details().PayTypeEnabled());
    // Autopay takes over the pay type, so its box locks, and the rate moves to one of type 2.
    screen->frSubscriber1CheckBox1Click(true);
    EXPECT_EQ(Details().RateType(), 2);
    EXPECT_FALSE(Details().PayTypeEnabled());
    screen->actOKExecute();
    // Autopay on, notice type 3, pay type 1, rate 101; the row went in with notice type 1, pay
    // type 2 and rate 1.
    EXPECT_EQ(Stored("AUTOPAY || ' ' || NOTICE_TYPE_ID || ' ' || NP_PAY_TYPE_ID || ' ' || RATE_ID", 1), "T 3 1 101");

    Open(1);
    EXPECT_TRUE(Details().findChild<QCheckBox*>("cbAutopay")->isChecked());
    screen->frSubscriber1CheckBox1Click(false);
    screen->actOKExecute();
    // Switching off brings back notice type 1 and the standard rate 1, but the pay type stays at 1
    // and doesn't return to the 2 the row began with.
    EXPECT_EQ(Stored("AUTOPAY || ' ' || NOTICE_TYPE_ID || ' ' || NP_PAY_TYPE_ID || ' ' || RATE_ID", 1), "F 1 1 1");
}

TEST_F(SubscriptionFramesTest, ReactivationWithAnOldDateMovesTheExpirationToToday)
{
    Subscriber(2, "NP_STATUS_ID, INITIAL_START_DATE, RENEWAL_DATE", "3, '2020-01-01', '2021-01-01'");
    // Set before Open, so that it holds when the screen decides whether the status box can be
    // used.
    SetConfigBool("List.Accounting.AllowDirectSubscriberStatusChange", true);
    Open(2);
    auto* status = Details().findChild<QComboBox*>("lcbNPStatus");
    ASSERT_TRUE(status->isEnabled());
    // The entry is found by its id, not its position. Qt sends activated only for a user's choice,
    // not for setCurrentIndex, so the signal is emitted by hand; without it the screen's handler
    // wouldn't run.
    status->setCurrentIndex(status->findData(1));
    emit status->activated(status->currentIndex());
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text,
              "Re-activating a subscription with an old renewal date changes the renewal date to today's date and "
              "clears the start date.");
    screen->actOKExecute();
    // The start date is cleared to null, which coalesce turns into "none", and the status went
    // from 3 to 1.
    EXPECT_EQ(Stored("coalesce(INITIAL_START_DATE, 'none') || ' ' || NP_STATUS_ID", 2), "none 1");
    // Compared with WorkingToday, not the system clock, since the program's date can be set apart
    // from it.
    EXPECT_EQ(Column("select RENEWAL_DATE from TBL_ADDRESS where ADDRESS_ID = 2").front(),
              DateToStrUS(WorkingToday()));
}

TEST_F(SubscriptionFramesTest, DatesLockOnceTheSubscriberHasPaid)
{
    Subscriber(3, "NP_STATUS_ID, INITIAL_START_DATE, RENEWAL_DATE", "1, '2024-01-01', '2030-01-01'");
    Open(3);
    EXPECT_FALSE(Details().BeginDateReadOnly());
    EXPECT_EQ(Details().BeginCaption(), "Started:");
    EXPECT_EQ(Details().ExpireCaption(), "Expires:");
    screen->actCancelExecute();
    // The payment is the only thing that changes between the two openings, so the lock must come
    // from it and not from the dates or the status.
    Exec({"insert into TBL_PAYMENT (ADDRESS_ID, PAYMENT_CODE_ID, TRANSACTION_DATE, INCOME, PAYMENT_TERM) values "
          "(3, 2, '2024-01-01', 54, 365)"});
    Open(3);
    EXPECT_TRUE(Details().BeginDateReadOnly());
    EXPECT_TRUE(Details().ExpireDateReadOnly());
    screen->actCancelExecute();
    // A new record after a paid subscriber: the lock must not carry over from the one shown
    // before.
    screen->MakeNewRecord();
    screen->FormShow();
    EXPECT_FALSE(Details().BeginDateReadOnly());
    screen->actCancelExecute();
}

TEST_F(SubscriptionFramesTest, RulesOfDeliveryNoticeAndGiftGiver)
{
    Subscriber(4, "NP_STATUS_ID, RENEWAL_DATE, NP_DELIVERED_BY_ID, E_DELIVERY_TYPE_ID, GIFT_FROM",
               "1, '2030-01-01', 1, 5, 1");
    Subscriber(5, "NP_STATUS_ID, RENEWAL_DATE", "1, '2030-01-01'");
    // Subscriber 4 went in before its giver, so GIFT_FROM is pointed at 5 only now. The name Giver
    // sets 5 apart from the Reader that every inserted row gets.
    Exec({"update TBL_ADDRESS set NAME_LAST = 'Giver' where ADDRESS_ID = 5", "update TBL_ADDRESS set GIFT_FROM = 5 "
          "where ADDRESS_ID = 4"});
    Open(4);
    EXPECT_FALSE(Details().RouteEnabled());
    EXPECT_TRUE(Details().ClearGiftGiverVisible());
    EXPECT_NE(Details().GiftGiverText().find("Giver"), std::string::npos);
    // Printed delivery "None": the digital "none" becomes the digital edition.
    auto* printed = Details().findChild<QComboBox*>("lcbDeliveredBy");
    // Choosing 4 turns digital type 5 into 6, and going on to 2 doesn't undo that: the row ends
    // with delivery 2 and digital type 6. The route, locked under delivery 1, opens under 2.
    printed->setCurrentIndex(printed->findData(4));
    emit printed->activated(printed->currentIndex());
    printed->setCurrentIndex(printed->findData(2));
    emit printed->activated(printed->currentIndex());
    EXPECT_TRUE(Details().RouteEnabled());
    // A requester extends on request; notice type 2 is not allowed above pay type 2.
    auto* notice = Details().findChild<QComboBox*>("lcbNotice");
    // Allowed for now, as the pay type is still 2. Choosing pay type 5 below takes the notice back
    // to 1, as the stored row shows.
    notice->setCurrentIndex(notice->findData(2));
    emit notice->activated(notice->currentIndex());
    auto* payType = Details().findChild<QComboBox*>("lcbPayType");
    // Works whether or not the list already has pay type 5.
    Exec({"update or insert into TBL_PAY_TYPE (PAY_TYPE_ID, DESCRIPTION) values (5, 'Requester') matching "
          "(PAY_TYPE_ID)"});
    // The lookup was read before pay type 5 was written, so it is closed to be read afresh. The
    // box is then fetched again after Apply, and findData would give -1 if the new row had not
    // arrived.
    PdmEditAddress->Lookup("fdsPayType").Close();
    screen->actApplyExecute();
    payType = Details().findChild<QComboBox*>("lcbPayType");
    ASSERT_GE(payType->findData(5), 0);
    payType->setCurrentIndex(payType->findData(5));
    emit payType->activated(payType->currentIndex());
    EXPECT_EQ(Details().PaymentCaption(), "Extend &Request...");
    EXPECT_FALSE(Details().AutopayEnabled());
    Details().actClearGiftGiverExecute();
    EXPECT_FALSE(Details().ClearGiftGiverVisible());
    screen->actOKExecute();
    // Delivery 2, digital type 6, pay type 5, notice type 1, and no giver, whose null reads as 0.
    EXPECT_EQ(Stored("NP_DELIVERED_BY_ID || ' ' || E_DELIVERY_TYPE_ID || ' ' || NP_PAY_TYPE_ID || ' ' || "
                     "NOTICE_TYPE_ID || ' ' || coalesce(GIFT_FROM, 0)",
                     4),
              "2 6 5 1 0");
}

TEST_F(SubscriptionFramesTest, StatusPanelOnTheScreen)
{
    Subscriber(6, "NP_STATUS_ID, RENEWAL_DATE, STOP_FLAG, EXTEND", "1, '2030-01-01', 'T', 'T'");
    Open(6);
    const TPfrSubStatus& panel = *screen->StatusPanel();
    EXPECT_EQ(panel.LabelText(), "Newspaper On Hold: Extend");
    EXPECT_EQ(panel.Shown().Panel, TStatusColour::Yellow);
    // isHidden tells the panel's own state; isVisible would also be false just because the window
    // around it isn't shown.
    EXPECT_FALSE(panel.isHidden());
    screen->actCancelExecute();
    EXPECT_TRUE(panel.isHidden());
}

TEST_F(SubscriptionFramesTest, TabFramesLoadOnFirstNeedAndWriteTheRecord)
{
    SetConfigInt("List.Shopper.Type", 2);
    Subscriber(7, "NP_STATUS_ID, RENEWAL_DATE, STOP_FLAG, STOP_DATE, EXTEND, SHOPPER_DELIVERED_BY_ID, "
                  "SHOPPER_STATUS_ID, WEB_PASSWORD",
               "1, '2030-01-01', 'T', '2024-07-01', 'F', 1, 1, 'secret'");
    // Subscriber 8 names 7 as its giver, which makes it the one row on 7's Gift To page.
    Subscriber(8, "NP_STATUS_ID, RENEWAL_DATE, GIFT_FROM", "1, '2025-03-01', 7");
    Open(7);
    // Picks a page by its caption, which is what brings its frame to load. A caption no page has
    // leaves the current page as it is.
    auto show = [this](const char* caption) {
        QTabWidget* pages = screen->Pages();
        for (int i = 0; i < pages->count(); ++i)
            if (pages->tabText(i) == caption) pages->setCurrentIndex(i);
    };
    // Vacation: a stop in effect keeps its date; the missed issues go elsewhere unless extended.
    show("Vacation");
    TPfrStatusSS& vacation = *screen->VacationFrame();
    EXPECT_FALSE(vacation.StopDateEnabled());
    EXPECT_TRUE(vacation.RestartDateEnabled());
    EXPECT_TRUE(vacation.ExtendTypeEnabled());
    // click() acts like the user and sends clicked as well; setChecked would only send toggled.
    vacation.findChild<QCheckBox*>("cbExtend")->click();
    EXPECT_FALSE(vacation.ExtendTypeEnabled());
    // Shopper: never delivered makes it inactive.
    show("Shopper");
    TPfrStatusShopper& shopper = *screen->ShopperFrame();
    EXPECT_TRUE(shopper.ShopperActive());
    shopper.findChild<QCheckBox*>("CheckBox1")->click();
    EXPECT_FALSE(shopper.StatusGroupEnabled());
    EXPECT_FALSE(shopper.ShopperActive());
    // Notes, gift recipients, web.
    show("Notes");
    screen->NotesFrame()->Memo()->setPlainText("Leave at the side door");
    show("Gift To");
    QTableWidget* gifts = screen->GiftRecipientsFrame()->Grid();
    // ASSERT, because item() gives null for a cell that isn't there and the next lines use it at
    // once.
    ASSERT_EQ(gifts->rowCount(), 1);
    EXPECT_EQ(gifts->item(0, 0)->text(), "8");
    EXPECT_EQ(gifts->item(0, 6)->text(), "03/01/2025");
    SetConfigBool("List.Web.Tab.Show", true);
    show("Web");
    EXPECT_EQ(screen->WebFrame()->findChild<QLineEdit*>("teWebPassword")->echoMode(), QLineEdit::Password);
    screen->actOKExecute();
    // One OK writes what was changed on three pages: extended, shopper delivery 1 to 3 and status
    // 1 to 2, and the note.
    EXPECT_EQ(Stored("EXTEND || ' ' || SHOPPER_DELIVERED_BY_ID || ' ' || SHOPPER_STATUS_ID || ' ' || NOTE", 7),
              "T 3 2 Leave at the side door");
    // Saving unloads the frame, so the recipients of 7 can't be shown for the next subscriber.
    EXPECT_FALSE(screen->GiftRecipientsFrame()->Loaded());
}

}  // namespace
