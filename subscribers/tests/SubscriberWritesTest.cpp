// Every road that changes a subscriber's row, each run while a second user
// changes the same subscriber on a Firebird server: user A reads the
// subscriber (opens the dialog or screen), user B commits a change, then A
// saves. Both users' changes are kept, a payment moves the expiration from
// where B left it, and a change A cannot merge is refused with the box and
// writes nothing. The rows are read back on a third connection.
#include "TwoUsersFixture.h"

#include "platform/fb/EVxFBError.h"
#include "platform/ui/FormAccess.h"
#include "subscribers/payments/TPdgAddPayment.h"
#include "subscribers/payments/TPdgExtendRequester.h"
#include "subscribers/payments/TPdmPayments.h"
#include "subscribers/record/TPdgEditAddress.h"
#include "subscribers/record/TPdmEditAddress.h"
#include "subscribers/web/TVxWebPosting.h"

#include <QLineEdit>

#include <functional>

namespace {

using TOtherUser = std::function<void()>;

class SubscriberWritesTest : public subscribertest::TwoUsersFixture {
protected:
    std::unique_ptr<TPdmEditAddress> record;
    std::unique_ptr<TPdgEditAddress> screen;

    void SetUp() override
    {
        TwoUsersFixture::SetUp();
        record = std::make_unique<TPdmEditAddress>(&a.list);
        screen = std::make_unique<TPdgEditAddress>();
    }
    void TearDown() override
    {
        screen.reset();
        record.reset();
        TwoUsersFixture::TearDown();
    }
    // Subscriber 7 as the fixture made it, without payments.
    void Reset()
    {
        Exec(a.list, {"delete from TBL_PAYMENT", "delete from NEW_PAYMENTS",
                      "update TBL_ADDRESS set NAME_FIRST = 'Ann', NP_STATUS_ID = 1, NP_PAY_TYPE_ID = 1, "
                      "NOTICE_TYPE_ID = null, E_DELIVERY_TYPE_ID = null, RENEWAL_DATE = '2024-10-04' "
                      "where ADDRESS_ID = 7"});
    }
    std::size_t BoxesShown() const { return boxes.Shown().size(); }

public:
    using TwoUsersFixture::PaymentByB;
    std::string LastBox() const { return boxes.Shown().empty() ? std::string() : boxes.Shown().back().text; }

    // ---- user B's changes ----
    void WebPaymentByB()
    {
        Exec(*listB, {"insert into NEW_PAYMENTS (NEW_PAYMENT_ID, WEB_ID, ADDRESS_ID, TRANSACTION_DATE, "
                      "PAYMENT_AMOUNT, PAYMENT_CODE_ID, PROMO_RATE, RATE) values (1, null, 7, '2024-10-01', 54, 2, "
                      "null, null)"});
        TVxWebPosting posting(*listB, *screen);
        posting.SettleMilliseconds = 0;
        posting.ShowSummary = [](const std::string&, bool) {};
        posting.CopyToClipboard = [](const std::string&) {};
        posting.Run();
        ASSERT_EQ(posting.Counts().Payments, 1);
    }
    void DigitalDeliveryByB() { Exec(*listB, {"update TBL_ADDRESS set E_DELIVERY_TYPE_ID = 6 where ADDRESS_ID = 7"}); }

    // ---- user A's roads: read, let B change, save; the refusal shown ----
    std::string AcceptPayment(TTransactionTypes type, const TOtherUser& other)
    {
        TPdgAddPayment dlg;
        dlg.TransactionType = type;
        dlg.Prepare(7);
        if (type == TTransactionTypes::BatchPaymentTransaction) {
            dlg.findChild<QLineEdit*>("teID")->setText("7");
            dlg.teIDExit();
        }
        auto* amount = dlg.findChild<QLineEdit*>("dbePayment");
        amount->setText("54.00");
        emit amount->textEdited("54.00");
        const std::size_t before = BoxesShown();
        other();
        dlg.actApplyExecute();
        return BoxesShown() > before ? LastBox() : std::string();
    }
    // As the payment dialog applies a refund or an adjustment.
    std::string EntryRoad(TTransactionTypes type, const std::function<void(TPaymentEntry&)>& fill,
                          const TOtherUser& other)
    {
        TPdmAddPayment dm(&a.list);
        TPaymentEntry entry(dm);
        entry.ServiceBalance = [](int) { return Currency::FromString("54.00"); };
        entry.TransactionType = type;
        entry.SetupTransaction(7, Currency());
        fill(entry);
        entry.FitPayment();
        EXPECT_TRUE(entry.CanApply()) << entry.Warning();
        other();
        TVxFBTransaction& tr = dm.Transaction();
        try {
            EXPECT_TRUE(entry.FinalizePayment()) << entry.Warning();
            if (!tr.InTransaction()) tr.StartTransaction();
            entry.Store();
            tr.Commit();
        } catch (const EVxFBRowChanged& e) {
            tr.Rollback();
            return e.what();
        }
        return {};
    }
    std::string ExtendRequester(const TOtherUser& other)
    {
        TPdgExtendRequester dialog;
        dialog.Prepare({7, "Ann Miller", StrToDateTimeUS("10/04/2024")});
        dialog.ChooseBase(TRequesterBase::Expire);
        dialog.ChooseYears(1);
        const std::size_t before = BoxesShown();
        other();
        dialog.actOKExecute();
        return BoxesShown() > before ? LastBox() : std::string();
    }
    std::string SubscriberMoneyPost(const TOtherUser& other)
    {
        other();
        TPdmAddPayment dm(&a.list);
        TPaymentEntry entry(dm);
        const TPostPaymentResult r = entry.PostPayment(7, 2, Currency::FromString("54.00"), "AA", WorkingToday(), false, 0);
        if (a.list.ibtList.InTransaction()) a.list.ibtList.Commit();
        return r.Posted ? std::string() : r.Reason;
    }
    // A's own payment is in; A deletes it from the payment history.
    std::string DeleteFromHistory(const TOtherUser& other)
    {
        EXPECT_EQ(SubscriberMoneyPost([] {}), "");
        TPdmPayments history(&a.list);
        history.OpenFor(7);
        const int mine = history.Payments(7).at(0).PaymentID;
        other();
        history.DeletePayment(mine, 7);
        history.ibtPayments().Commit();
        return {};
    }
    std::string SubscriberScreen(const TOtherUser& other)
    {
        screen->PrepareEdit(7);
        screen->FormShow();
        auto* box = screen->findChild<QLineEdit*>("teNameFirst");
        vxui::FocusControl(box);
        box->selectAll();
        vxui::TypeText(box, "Anna");
        const std::size_t before = BoxesShown();
        other();
        screen->actOKExecute();
        const std::string shown = BoxesShown() > before ? LastBox() : std::string();
        if (!shown.empty()) screen->actOKExecute();  // saved again over both
        return shown;
    }
};

struct TRoadCase {
    const char* Road;
    const char* OtherUser;
    std::function<std::string(SubscriberWritesTest&, const TOtherUser&)> Run;
    std::function<void(SubscriberWritesTest&)> Change;
    // Read back: expiration, payments stored, E_DELIVERY_TYPE_ID, NAME_FIRST.
    const char* Renewal;
    const char* Payments;
    const char* EDelivery;
    const char* NameFirst;
    // The box (or refusal) A was shown starts so; empty: none shown.
    const char* Told;
};

TEST_F(SubscriberWritesTest, EveryRoadKeepsTheOtherUsersChange)
{
    using F = SubscriberWritesTest;
    const auto payment = [](F& f) { f.PaymentByB(); };
    const auto web = [](F& f) { f.WebPaymentByB(); };
    const auto digital = [](F& f) { f.DigitalDeliveryByB(); };
    const auto accept = [](F& f, const TOtherUser& o) { return f.AcceptPayment(TTransactionTypes::PaymentTransaction, o); };
    const auto receive = [](F& f, const TOtherUser& o) {
        return f.AcceptPayment(TTransactionTypes::BatchPaymentTransaction, o);
    };
    const auto refund = [](F& f, const TOtherUser& o) {
        return f.EntryRoad(TTransactionTypes::RefundTransaction, [](TPaymentEntry&) {}, o);
    };
    const auto setDate = [](F& f, const TOtherUser& o) {
        return f.EntryRoad(TTransactionTypes::AdjustmentTransaction, [](TPaymentEntry& e) {
            e.SetCode(kSetExpireDateCode);
            e.ChangeExpireDate = StrToDateTimeUS("12/01/2024");
        }, o);
    };
    const auto creditDays = [](F& f, const TOtherUser& o) {
        return f.EntryRoad(TTransactionTypes::AdjustmentTransaction, [](TPaymentEntry& e) {
            e.SetCode(kCreditDaysCode);
            e.DaysToCredit = "30";
        }, o);
    };
    const auto extend = [](F& f, const TOtherUser& o) { return f.ExtendRequester(o); };
    const auto post = [](F& f, const TOtherUser& o) { return f.SubscriberMoneyPost(o); };
    const auto history = [](F& f, const TOtherUser& o) { return f.DeleteFromHistory(o); };
    const auto onScreen = [](F& f, const TOtherUser& o) { return f.SubscriberScreen(o); };
    const char* changed = "This subscriber was changed by another user while you had it open, so this change";

    const TRoadCase cases[] = {
        {"Accept Payment", "subscriber-money post", accept, payment, "10/04/2026", "2", "", "Ann", ""},
        {"Accept Payment", "Process Web Updates", accept, web, "10/04/2026", "2", "", "Ann", ""},
        {"Accept Payment", "Digital Delivery saved", accept, digital, "10/04/2025", "1", "6", "Ann", ""},
        {"Receive Payments", "subscriber-money post", receive, payment, "10/04/2026", "2", "", "Ann", ""},
        {"Refund", "subscriber-money post", refund, payment, "10/04/2025", "1", "", "Ann", changed},
        {"Refund", "Digital Delivery saved", refund, digital, "10/04/2023", "1", "6", "Ann", ""},
        {"Post Adjustment, set date", "subscriber-money post", setDate, payment, "10/04/2025", "1", "", "Ann", changed},
        {"Post Adjustment, set date", "Digital Delivery saved", setDate, digital, "12/01/2024", "1", "6", "Ann", ""},
        {"Post Adjustment, credit days", "subscriber-money post", creditDays, payment, "11/03/2025", "2", "", "Ann", ""},
        {"extend requester", "subscriber-money post", extend, payment, "10/04/2025", "1", "", "Ann", changed},
        {"extend requester", "Digital Delivery saved", extend, digital, "10/04/2025", "1", "6", "Ann", ""},
        {"subscriber-money post", "Digital Delivery saved", post, digital, "10/04/2025", "1", "6", "Ann", ""},
        {"payment history, delete", "subscriber-money post", history, payment, "10/04/2025", "2", "", "Ann", ""},
        {"subscriber screen", "subscriber-money post", onScreen, payment, "10/04/2025", "1", "", "Anna",
         "This subscriber was changed by another user"},
        {"subscriber screen", "Digital Delivery saved", onScreen, digital, "10/04/2024", "0", "6", "Anna",
         "This subscriber was changed by another user"},
    };
    for (const TRoadCase& c : cases) {
        SCOPED_TRACE(std::string(c.Road) + " while B: " + c.OtherUser);
        Reset();
        const std::string told = c.Run(*this, [&] { c.Change(*this); });
        if (*c.Told == 0) {
            EXPECT_EQ(told, "");
        } else {
            EXPECT_EQ(told.rfind(c.Told, 0), 0u) << told;
        }
        EXPECT_EQ(Stored("RENEWAL_DATE"), c.Renewal);
        EXPECT_EQ(Payments(), c.Payments);
        EXPECT_EQ(Stored("E_DELIVERY_TYPE_ID"), c.EDelivery);
        EXPECT_EQ(Stored("NAME_FIRST"), c.NameFirst);
    }
}

}  // namespace
