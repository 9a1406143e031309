// Every road that changes a subscriber's row, each run while a second user
// changes the same subscriber on a Firebird server, at each timing that
// matters: B commits after A read and before A saves; B's write is in
// progress (written, not committed) when A saves and commits while A's write
// waits; B holds its write past the row lock wait; B writes at the same
// moment as A, on a thread of its own. Both users' changes are kept (a
// payment moves the expiration from where B left it), or A is told in the
// user's words and nothing of A's is written. The rows are read back on a
// third connection.
#include "TwoUsersFixture.h"

#include "platform/fb/EVxFBError.h"
#include "platform/ui/FormAccess.h"
#include "subscribers/payments/TPdgAddPayment.h"
#include "subscribers/payments/TPdgExtendRequester.h"
#include "subscribers/payments/TPdgPaymentHistory.h"
#include "subscribers/payments/TPdmPayments.h"
#include "subscribers/record/TPdgEditAddress.h"
#include "subscribers/record/TPdmEditAddress.h"
#include "subscribers/web/TVxWebPosting.h"

#include <QLineEdit>

#include <chrono>
#include <cstdlib>
#include <exception>
#include <functional>
#include <latch>
#include <optional>
#include <thread>
#include <vector>

namespace {

using TOtherUser = std::function<void()>;

// User B's change, begun (its rows written in B's transaction, not yet
// committed) and committed; made ready on the test's thread, begun and
// committed on whichever thread the timing asks for.
class TChangeByB {
public:
    virtual ~TChangeByB() = default;
    virtual void Begin() = 0;
    virtual void Commit() = 0;
};

// B takes a year's payment (54.00) for subscriber 7 in Accept Payment.
class TPaymentByB : public TChangeByB {
public:
    explicit TPaymentByB(TPdmList& list) : dm_(&list), entry_(dm_)
    {
        entry_.SetupTransaction(7, Currency());
        entry_.Row.Amount = Currency::FromString("54.00");
        entry_.FitPayment();
        EXPECT_TRUE(entry_.CanApply()) << entry_.Warning();
        EXPECT_TRUE(entry_.FinalizePayment()) << entry_.Warning();
    }
    void Begin() override
    {
        if (!dm_.Transaction().InTransaction()) dm_.Transaction().StartTransaction();
        entry_.Store();
    }
    void Commit() override { dm_.Transaction().Commit(); }

private:
    TPdmAddPayment dm_;
    TPaymentEntry entry_;
};

// B sets Digital Delivery on the subscriber screen and saves; told that A
// changed the subscriber meanwhile, B saves again over both, as the box asks.
class TDeliveryByB : public TChangeByB {
public:
    explicit TDeliveryByB(TPdmList& list) : record_(&list)
    {
        TVxFBDataSet& row = record_.dataset();
        row.ParamByName("ADDRESS_ID").SetAsInteger(7);
        row.Open();
    }
    void Begin() override
    {
        TVxFBDataSet& row = record_.dataset();
        row.Edit();
        row.FieldByName("E_DELIVERY_TYPE_ID").SetAsInteger(6);
        try {
            row.Post();
        } catch (const EVxFBRowChanged&) {
            row.MergeStoredRow();
            row.Post();
        }
    }
    void Commit() override { record_.transaction().Commit(); }

private:
    TPdmEditAddress record_;
};

enum class TTiming { BeforeTheReRead, DuringTheWrite, HeldPastTheWait, AtTheSameMoment };

// The row lock wait of a test that holds B's write past it.
constexpr const char* kShortWaitMs = "300";

class SubscriberWritesTest : public subscribertest::TwoUsersOnScreenFixture {
protected:
    // Subscriber 7 as the fixture made it, without payments.
    void Reset()
    {
        Exec(a.list, {"delete from TBL_PAYMENT", "delete from NEW_PAYMENTS",
                      "update TBL_ADDRESS set NAME_FIRST = 'Ann', NP_STATUS_ID = 1, NP_PAY_TYPE_ID = 1, "
                      "NOTICE_TYPE_ID = null, E_DELIVERY_TYPE_ID = null, RENEWAL_DATE = '2024-10-04' "
                      "where ADDRESS_ID = 7"});
    }
    std::size_t BoxesShown() const { return boxes.Shown().size(); }
    // The text of the box shown after the first `before` ones.
    std::string BoxAfter(std::size_t before) const { return boxes.Shown().at(before).text; }

public:
    using TwoUsersFixture::PaymentByB;
    std::string LastBox() const { return boxes.Shown().empty() ? std::string() : boxes.Shown().back().text; }

    // ---- user B's changes ----
    void WebPaymentByB()
    {
        Exec(*listB, {"insert into NEW_PAYMENTS (NEW_PAYMENT_ID, WEB_ID, ADDRESS_ID, TRANSACTION_DATE, "
                      "PAYMENT_AMOUNT, PAYMENT_CODE_ID, PROMO_RATE, RATE) values (1, null, 7, '2024-10-01', 54, 2, "
                      "null, null)"});
        auto posting = WebPostingOn(*listB);
        posting->Run();
        ASSERT_EQ(posting->Counts().Payments, 1);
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
        return subscribertest::ApplyAsTheDialog(dm, entry);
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
        TPdmPayments dm(&a.list);
        TPdgPaymentHistory history(dm);
        history.Load(7);
        history.SelectRow(0);  // A's payment, filed last
        other();
        boxes.answer = [](const vxui::MessageBoxRequest&) { return int(vxui::mrYes); };
        const std::size_t asked = BoxesShown() + 1;  // the question
        history.actDeleteExecute();
        boxes.answer = nullptr;
        return BoxesShown() > asked ? LastBox() : std::string();
    }
    // A's Process Web Updates posts a web payment of subscriber 7; a payment
    // that waits is told by its line in the summary.
    std::string WebPosting(const TOtherUser& other)
    {
        Exec(a.list, {"insert into NEW_PAYMENTS (NEW_PAYMENT_ID, WEB_ID, ADDRESS_ID, TRANSACTION_DATE, "
                      "PAYMENT_AMOUNT, PAYMENT_CODE_ID, PROMO_RATE, RATE) values (2, null, 7, '2024-10-01', 54, 2, "
                      "null, null)"});
        other();
        auto posting = WebPostingOn(a.list);
        posting->Run();
        return posting->Counts().Waiting ? posting->Problems().back() : std::string();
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
        const std::string shown = BoxesShown() > before ? BoxAfter(before) : std::string();
        if (!shown.empty()) screen->actOKExecute();  // saved again over both
        if (screen->Events().Modified()) screen->Events().Cancel();  // still refused: A gives up
        return shown;
    }

    // Runs A's road with B's change at the timing; gives what A was told.
    std::string RunAt(TTiming timing, TChangeByB& change,
                      const std::function<std::string(SubscriberWritesTest&, const TOtherUser&)>& road)
    {
        std::thread b;
        std::exception_ptr failed;
        std::latch go(1);
        // B's work on its own thread; a failure there fails the test.
        auto onThread = [&](std::function<void()> work) {
            b = std::thread([&failed, work] {
                try {
                    work();
                } catch (...) {
                    failed = std::current_exception();
                }
            });
        };
        TOtherUser other;
        switch (timing) {
        case TTiming::BeforeTheReRead:
            other = [&] {
                change.Begin();
                change.Commit();
            };
            break;
        case TTiming::DuringTheWrite:
            other = [&] {
                change.Begin();
                onThread([&change] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(200));
                    change.Commit();
                });
            };
            break;
        case TTiming::HeldPastTheWait:
            ::setenv("VX_ROW_LOCK_WAIT_MS", kShortWaitMs, 1);
            other = [&] { change.Begin(); };
            break;
        case TTiming::AtTheSameMoment:
            other = [&] {
                onThread([&change, &go] {
                    go.wait();
                    change.Begin();
                    change.Commit();
                });
                go.count_down();
            };
            break;
        }
        const std::string told = road(*this, other);
        if (b.joinable()) b.join();
        if (timing == TTiming::HeldPastTheWait) {
            change.Commit();
            ::unsetenv("VX_ROW_LOCK_WAIT_MS");
        }
        if (failed) std::rethrow_exception(failed);
        return told;
    }
};

using TRoad = std::function<std::string(SubscriberWritesTest&, const TOtherUser&)>;

// A's roads, as the tables name them.
struct TRoads {
    using F = SubscriberWritesTest;
    static std::string Accept(F& f, const TOtherUser& o) { return f.AcceptPayment(TTransactionTypes::PaymentTransaction, o); }
    static std::string Receive(F& f, const TOtherUser& o)
    {
        return f.AcceptPayment(TTransactionTypes::BatchPaymentTransaction, o);
    }
    static std::string Refund(F& f, const TOtherUser& o)
    {
        return f.EntryRoad(TTransactionTypes::RefundTransaction, [](TPaymentEntry&) {}, o);
    }
    static std::string SetDate(F& f, const TOtherUser& o)
    {
        return f.EntryRoad(TTransactionTypes::AdjustmentTransaction, [](TPaymentEntry& e) {
            e.SetCode(kSetExpireDateCode);
            e.ChangeExpireDate = StrToDateTimeUS("12/01/2024");
        }, o);
    }
    static std::string CreditDays(F& f, const TOtherUser& o)
    {
        return f.EntryRoad(TTransactionTypes::AdjustmentTransaction, [](TPaymentEntry& e) {
            e.SetCode(kCreditDaysCode);
            e.DaysToCredit = "30";
        }, o);
    }
    static std::string Extend(F& f, const TOtherUser& o) { return f.ExtendRequester(o); }
    static std::string Post(F& f, const TOtherUser& o) { return f.SubscriberMoneyPost(o); }
    static std::string Web(F& f, const TOtherUser& o) { return f.WebPosting(o); }
    static std::string History(F& f, const TOtherUser& o) { return f.DeleteFromHistory(o); }
    static std::string Screen(F& f, const TOtherUser& o) { return f.SubscriberScreen(o); }
};

// What is read back after A's road: expiration, payments stored,
// E_DELIVERY_TYPE_ID, NAME_FIRST, and what A was told (starts so; empty:
// nothing).
struct TOutcome {
    const char* Renewal;
    const char* Payments;
    const char* EDelivery;
    const char* NameFirst;
    const char* Told;
};

const char* const kChanged = "This subscriber was changed by another user while you had it open, so this change";
const char* const kScreenChanged = "This subscriber was changed by another user";

struct TRoadCase {
    const char* Road;
    const char* OtherUser;
    TRoad Run;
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
    using R = TRoads;
    const auto payment = [](F& f) { f.PaymentByB(); };
    const auto web = [](F& f) { f.WebPaymentByB(); };
    const auto digital = [](F& f) { f.DigitalDeliveryByB(); };
    const char* changed = kChanged;

    const TRoadCase cases[] = {
        {"Accept Payment", "subscriber-money post", R::Accept, payment, "10/04/2026", "2", "", "Ann", ""},
        {"Accept Payment", "Process Web Updates", R::Accept, web, "10/04/2026", "2", "", "Ann", ""},
        {"Accept Payment", "Digital Delivery saved", R::Accept, digital, "10/04/2025", "1", "6", "Ann", ""},
        {"Receive Payments", "subscriber-money post", R::Receive, payment, "10/04/2026", "2", "", "Ann", ""},
        {"Refund", "subscriber-money post", R::Refund, payment, "10/04/2025", "1", "", "Ann", changed},
        {"Refund", "Digital Delivery saved", R::Refund, digital, "10/04/2023", "1", "6", "Ann", ""},
        {"Post Adjustment, set date", "subscriber-money post", R::SetDate, payment, "10/04/2025", "1", "", "Ann", changed},
        {"Post Adjustment, set date", "Digital Delivery saved", R::SetDate, digital, "12/01/2024", "1", "6", "Ann", ""},
        {"Post Adjustment, credit days", "subscriber-money post", R::CreditDays, payment, "11/03/2025", "2", "", "Ann", ""},
        {"extend requester", "subscriber-money post", R::Extend, payment, "10/04/2025", "1", "", "Ann", changed},
        {"extend requester", "Digital Delivery saved", R::Extend, digital, "10/04/2025", "1", "6", "Ann", ""},
        {"subscriber-money post", "Digital Delivery saved", R::Post, digital, "10/04/2025", "1", "6", "Ann", ""},
        {"payment history, delete", "subscriber-money post", R::History, payment, "10/04/2025", "2", "", "Ann", ""},
        {"subscriber screen", "subscriber-money post", R::Screen, payment, "10/04/2025", "1", "", "Anna", kScreenChanged},
        {"subscriber screen", "Digital Delivery saved", R::Screen, digital, "10/04/2024", "0", "6", "Anna",
         kScreenChanged},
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

// One cell of road × B's change at a timing.
struct TTimedCase {
    const char* Road;
    TRoad Run;
    bool Delivery;  // B saves Digital Delivery; else B takes a payment
    TOutcome Outcome;
    // At the same moment either user may go first: the outcome of the other order.
    std::optional<TOutcome> Or = std::nullopt;
};

class SubscriberWritesTimingTest : public SubscriberWritesTest {
protected:
    TOutcome ReadBack(const std::string& told)
    {
        stored_ = {Stored("RENEWAL_DATE"), Payments(), Stored("E_DELIVERY_TYPE_ID"), Stored("NAME_FIRST"), told};
        return {stored_[0].c_str(), stored_[1].c_str(), stored_[2].c_str(), stored_[3].c_str(), stored_[4].c_str()};
    }
    static bool Matches(const TOutcome& got, const TOutcome& want)
    {
        const std::string told = got.Told;
        return std::string(got.Renewal) == want.Renewal && std::string(got.Payments) == want.Payments &&
               std::string(got.EDelivery) == want.EDelivery && std::string(got.NameFirst) == want.NameFirst &&
               (*want.Told ? told.rfind(want.Told, 0) == 0 : told.empty());
    }
    static std::string Text(const TOutcome& o)
    {
        return std::string("expires ") + o.Renewal + ", " + o.Payments + " payment(s), e-delivery '" + o.EDelivery +
               "', " + o.NameFirst + ", told '" + o.Told + "'";
    }
    void Check(TTiming timing, const std::vector<TTimedCase>& cases)
    {
        for (const TTimedCase& c : cases) {
            SCOPED_TRACE(std::string(c.Road) + " while B " + (c.Delivery ? "saves Digital Delivery" : "takes a payment"));
            Reset();
            std::unique_ptr<TChangeByB> change;
            if (c.Delivery) change = std::make_unique<TDeliveryByB>(*listB);
            else change = std::make_unique<TPaymentByB>(*listB);
            const TOutcome got = ReadBack(RunAt(timing, *change, c.Run));
            EXPECT_TRUE(Matches(got, c.Outcome) || (c.Or && Matches(got, *c.Or)))
                << "got " << Text(got) << "\nwant " << Text(c.Outcome) << (c.Or ? "\n  or " + Text(*c.Or) : "");
        }
    }

private:
    std::vector<std::string> stored_;
};

const char* const kPaymentBusy = "Subscriber 7 is being changed by another user; the payment was not posted. Post it again.";
const char* const kAdjustmentBusy =
    "Subscriber 7 is being changed by another user; the adjustment was not posted. Post it again.";

TEST_F(SubscriberWritesTimingTest, AWriteInProgressIsWaitedForAndKept)
{
    using R = TRoads;
    const bool payment = false, delivery = true;
    Check(TTiming::DuringTheWrite,
          {
              {"Accept Payment", R::Accept, payment, {"10/04/2026", "2", "", "Ann", ""}},
              {"Receive Payments", R::Receive, payment, {"10/04/2026", "2", "", "Ann", ""}},
              {"subscriber-money post", R::Post, payment, {"10/04/2026", "2", "", "Ann", ""}},
              {"Process Web Updates", R::Web, payment, {"10/04/2026", "2", "", "Ann", ""}},
              {"Post Adjustment, credit days", R::CreditDays, payment, {"11/03/2025", "2", "", "Ann", ""}},
              {"Refund", R::Refund, payment, {"10/04/2025", "1", "", "Ann", kChanged}},
              {"Post Adjustment, set date", R::SetDate, payment, {"10/04/2025", "1", "", "Ann", kChanged}},
              {"extend requester", R::Extend, payment, {"10/04/2025", "1", "", "Ann", kChanged}},
              {"payment history, delete", R::History, payment, {"10/04/2025", "2", "", "Ann", ""}},
              {"subscriber screen", R::Screen, payment, {"10/04/2025", "1", "", "Anna", kScreenChanged}},
              {"Accept Payment", R::Accept, delivery, {"10/04/2025", "1", "6", "Ann", ""}},
              {"Refund", R::Refund, delivery, {"10/04/2023", "1", "6", "Ann", ""}},
              {"subscriber screen", R::Screen, delivery, {"10/04/2024", "0", "6", "Anna", kScreenChanged}},
          });
}

TEST_F(SubscriberWritesTimingTest, AWriteHeldPastTheWaitRefusesInTheUsersWordsAndWritesNothing)
{
    using R = TRoads;
    const bool payment = false, delivery = true;
    const char* screenBusy = "Subscriber 7 is being changed by another user; your changes were not saved yet. Save again.";
    Check(TTiming::HeldPastTheWait,
          {
              {"Accept Payment", R::Accept, payment, {"10/04/2025", "1", "", "Ann", kPaymentBusy}},
              {"Receive Payments", R::Receive, payment, {"10/04/2025", "1", "", "Ann", kPaymentBusy}},
              {"subscriber-money post", R::Post, payment, {"10/04/2025", "1", "", "Ann", kPaymentBusy}},
              {"Process Web Updates", R::Web, payment,
               {"10/04/2025", "1", "", "Ann",
                "Payment for subscriber ID 7 (Web ID NULL) for $54 on 10/01/2024 using payment code 2 waits: "
                "Subscriber 7 is being changed by another user; the payment was not posted and stays for the next run "
                "of Process Web Updates."}},
              {"Post Adjustment, credit days", R::CreditDays, payment, {"10/04/2025", "1", "", "Ann", kAdjustmentBusy}},
              {"Refund", R::Refund, payment,
               {"10/04/2025", "1", "", "Ann",
                "Subscriber 7 is being changed by another user; the refund was not posted. Post it again."}},
              {"Post Adjustment, set date", R::SetDate, payment, {"10/04/2025", "1", "", "Ann", kAdjustmentBusy}},
              {"extend requester", R::Extend, payment,
               {"10/04/2025", "1", "", "Ann",
                "Subscriber 7 is being changed by another user; the extension was not posted. Post it again."}},
              {"payment history, delete", R::History, payment,
               {"10/04/2026", "2", "", "Ann",
                "Subscriber 7 is being changed by another user; the payment was not deleted. Delete it again."}},
              {"subscriber screen", R::Screen, payment, {"10/04/2025", "1", "", "Ann", screenBusy}},
              {"Accept Payment", R::Accept, delivery, {"10/04/2024", "0", "6", "Ann", kPaymentBusy}},
              {"subscriber screen", R::Screen, delivery, {"10/04/2024", "0", "6", "Ann", screenBusy}},
          });
}

TEST_F(SubscriberWritesTimingTest, AWriteAtTheSameMomentKeepsBothOrRefusesOne)
{
    using R = TRoads;
    const bool payment = false, delivery = true;
    Check(TTiming::AtTheSameMoment,
          {
              {"Accept Payment", R::Accept, payment, {"10/04/2026", "2", "", "Ann", ""}},
              {"Receive Payments", R::Receive, payment, {"10/04/2026", "2", "", "Ann", ""}},
              {"subscriber-money post", R::Post, payment, {"10/04/2026", "2", "", "Ann", ""}},
              {"Process Web Updates", R::Web, payment, {"10/04/2026", "2", "", "Ann", ""}},
              {"Post Adjustment, credit days", R::CreditDays, payment, {"11/03/2025", "2", "", "Ann", ""}},
              // A's full refund first (inactive), B's payment then runs from today.
              {"Refund", R::Refund, payment, {"10/01/2025", "2", "", "Ann", ""}, TOutcome{"10/04/2025", "1", "", "Ann", kChanged}},
              {"Post Adjustment, set date", R::SetDate, payment, {"12/01/2025", "2", "", "Ann", ""},
               TOutcome{"10/04/2025", "1", "", "Ann", kChanged}},
              {"extend requester", R::Extend, payment, {"10/04/2026", "2", "", "Ann", ""},
               TOutcome{"10/04/2025", "1", "", "Ann", kChanged}},
              {"payment history, delete", R::History, payment, {"10/04/2025", "2", "", "Ann", ""}},
              {"subscriber screen", R::Screen, payment, {"10/04/2025", "1", "", "Anna", ""},
               TOutcome{"10/04/2025", "1", "", "Anna", kScreenChanged}},
              {"Accept Payment", R::Accept, delivery, {"10/04/2025", "1", "6", "Ann", ""}},
              {"subscriber screen", R::Screen, delivery, {"10/04/2024", "0", "6", "Anna", ""},
               TOutcome{"10/04/2024", "0", "6", "Anna", kScreenChanged}},
          });
}

}  // namespace
