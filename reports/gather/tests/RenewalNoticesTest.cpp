// The renewal notice gatherer over a sample list whose subscribers are all
// out of every window except the few a test places in them: the TBL_SORT
// keys, the notice and parameter rows in TBL_PAYMENT, the empty selection.
#include "reports/gather/tests/GatherTestList.h"

#include "closeissue/run/CloseIssueValues.h"
#include "closeissue/run/CloseRenewalRules.h"

#include "reports/gather/renewals/RenewalNoticeRun.h"
#include "reports/gather/renewals/RenewalNotices.h"
#include "reports/gather/run/GatherState.h"
#include "platform/ui/MessageBox.h"

#include <algorithm>
#include <iterator>
#include <tuple>

namespace {

using gathertest::GatherListTest;

class RenewalNoticesTest : public GatherListTest {
protected:
    void SetUp() override
    {
        GatherListTest::SetUp();
        entry_.AlphaReportID = "0C";
        ClearNoticeWindows(engine_);
        engine_.ArchiveCloseDate = EncodeDate(2024, 1, 5);
        GatherRun.Engine = &engine_;
        GatherRun.State = &state_;
        state_ = TReportSort();
        state_.Silent = true;
        state_.NoMessages = true;
        // Nobody is in a window unless a test puts them there.
        Exec("update TBL_ADDRESS set NOTICE_TYPE_ID = 9, GIFT_FROM = null");
        ids_ = Column("select ADDRESS_ID from TBL_ADDRESS order by ADDRESS_ID");
    }
    void TearDown() override
    {
        GatherRun.State = &ReportSort;
        GatherRun.Engine = nullptr;
        GatherListTest::TearDown();
    }

    void Window(TNoticeKind kind, int window, TDateTime from, TDateTime to)
    {
        engine_.NoticeWindows[kind][static_cast<std::size_t>(window)] = {from, to};
    }

    // A renewal subscriber (notice type 1, pay type 1, active, not stopped).
    void Subscriber(int index, const std::string& renewal, const std::string& more)
    {
        Exec("update TBL_ADDRESS set NOTICE_TYPE_ID = 1, NP_PAY_TYPE_ID = 1, NP_STATUS_ID = 1, STOP_FLAG = 'F', "
             "EXTEND = 'F', AUTOPAY = 'F', RENEWAL_DATE = '" + renewal + "', BILL_ZIP = null, " + more +
             " where ADDRESS_ID = " + ids_[static_cast<std::size_t>(index)]);
    }

    std::uint8_t Run()
    {
        std::uint8_t result = 0;
        GatherRenewalNotices(result);
        return result;
    }

    TReportSort state_;
    std::vector<std::string> ids_;
};

TEST(RenewalNoticeRules, MessageKeys)
{
    const std::vector<std::tuple<const char*, const char*, const char*>> cases = {
        {"1", "1", "Rnwl MSg 1"}, {"1", "3", "Rnwl Exp MSg"}, {"2", "6", "New MSg 6"}, {"3", "1", "Gift MSg 1"},
        {"3", "2", ""},           {"4", "3", "Comp Exp MSg"}, {"5", "4", "Smpl MSg 4"}, {"6", "2", "Rqstr MSg 2"},
        {"", "1", ""},            {"1", "7", ""},             {"1", "12", ""},
    };
    for (const auto& [kind, message, key] : cases)
        EXPECT_EQ(NoticeMessageKey(kind, message), key) << kind << "/" << message;
}

TEST(RenewalNoticeRules, SegmentsAndKeys)
{
    TDeliveryPoint point {"123456789", "C001", "7", "", "", "", "5", "12"};
    TDeliverySegments mail = DeliverySegments(1, point, false);
    EXPECT_EQ(RenewalNoticeKey(mail, "1", "2", false), " 12345C001000712");
    EXPECT_EQ(RenewalNoticeKey(mail, "1", "2", true), "12 12345C0010007");
    point.BillZip = "54321";
    point.BillCarrtSeq = "";
    EXPECT_EQ(RenewalNoticeKey(DeliverySegments(1, point, false), "1", "1", false), " 54321    000011");
    EXPECT_EQ(RenewalNoticeKey(DeliverySegments(2, point, false), "2", "1", false), "100500012     21");
    EXPECT_EQ(RenewalNoticeKey(DeliverySegments(2, point, true), "2", "1", false), "10050012      21");
    // No delivery type: blank segments keep the kind and the message at 15 and 16.
    EXPECT_EQ(RenewalNoticeKey(DeliverySegments(3, point, false), "2", "1", false), std::string(14, ' ') + "21");
    EXPECT_EQ(RenewalNoticeKey(DeliverySegments(0, point, false), "1", "2", true), "12" + std::string(14, ' '));
}

TEST(RenewalNoticeRules, ScheduledWindowsAndNoticeCode)
{
    TReportExecute exec;
    const TDateTime from = EncodeDate(2024, 3, 1), to = EncodeDate(2024, 3, 31);
    const bool renewalsAndRequesters[4] = {true, false, false, true};
    EXPECT_EQ(SetNoticeWindows(exec, renewalsAndRequesters, 5, from, to), " Q5");
    EXPECT_EQ(exec.NoticeWindows[nkRenewals][1].Begin, from);
    EXPECT_EQ(exec.NoticeWindows[nkRequesters][1].End, to);
    EXPECT_EQ(exec.NoticeWindows[nkRenewals][0].Begin, EncodeDate(1900, 1, 2));
    EXPECT_EQ(exec.NoticeWindows[nkGifts][0].End, EncodeDate(1900, 1, 1));
    const bool none[4] = {};
    EXPECT_EQ(SetNoticeWindows(exec, none, 1, from, to), "");
    EXPECT_EQ(SetNoticeWindows(exec, renewalsAndRequesters, 7, from, to), "");
}

TEST_F(RenewalNoticesTest, OrdinaryWindowsGiveKeysAndNoticeRows)
{
    Window(nkRenewals, 0, EncodeDate(2024, 1, 1), EncodeDate(2024, 1, 31));   // RM1
    Window(nkRenewals, 1, EncodeDate(2024, 1, 15), EncodeDate(2024, 2, 15));  // RM2
    Window(nkGifts, 0, EncodeDate(2024, 1, 1), EncodeDate(2024, 3, 31));      // GM1
    Subscriber(0, "2024-01-10", "NOTICE_DELIVERY_TYPE_ID = 1, ZIP = '12345', CARRT = 'C001', CARRT_SEQ = 7");
    Subscriber(1, "2024-01-20", "NOTICE_DELIVERY_TYPE_ID = 2, NP_CARRIER_ID = 5, NP_CARRIER_SEQ = 12");
    // A gift from the first subscriber, in both renewal windows and the gift window.
    Subscriber(2, "2024-01-25", "NOTICE_DELIVERY_TYPE_ID = 1, ZIP = '99999', CARRT = 'R002', CARRT_SEQ = 3, "
                                "GIFT_FROM = " + ids_[0]);
    // A gift whose donor left the list; the previous donor's point is not reused.
    Subscriber(3, "2024-02-10", "NOTICE_DELIVERY_TYPE_ID = 1, ZIP = '88888', CARRT = 'R003', CARRT_SEQ = 4, "
                                "GIFT_FROM = 999999");
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Column("select SORT_KEY from TBL_SORT order by SORT_ID"),
              (std::vector<std::string>{" 12345C001000711", "100500012     12", " 12345C001000712",
                                        " 99999R002000331", std::string(14, ' ') + "12", " 88888R003000431"}));
    EXPECT_EQ(Column("select AGENT_REC_ID from TBL_SORT order by SORT_ID"),
              (std::vector<std::string>{ids_[0], ids_[1], ids_[2], ids_[2], ids_[3], ids_[3]}));
    EXPECT_EQ(Column("select DESCRIPTION from TBL_PAYMENT where PAYMENT_CODE_ID = 36 order by PAYMENT_ID"),
              (std::vector<std::string>{"Rnwl MSg 1", "Rnwl MSg 2", "Rnwl MSg 2", "Gift MSg 1", "Rnwl MSg 2",
                                        "Gift MSg 1"}));
    EXPECT_EQ(Column("select count(*) from TBL_PAYMENT where PAYMENT_CODE_ID = 36 and TRANSACTION_DATE = "
                     "'2024-01-05'"),
              (std::vector<std::string>{"6"}));
    // The report reads TBL_SORT in key order.
    EXPECT_EQ(Gathered("SORT_KEY").front(), std::string(14, ' ') + "12");
}

TEST_F(RenewalNoticesTest, ParameterRowsRepeatWithTheSameAnchor)
{
    Window(nkRenewals, 0, EncodeDate(2024, 1, 1), EncodeDate(2024, 1, 31));
    Subscriber(4, "2024-01-10", "NOTICE_DELIVERY_TYPE_ID = 1");
    const std::string parameters =
        "select ADDRESS_ID || ' ' || PAYMENT_CODE_ID || ' ' || coalesce(DESCRIPTION, '-') from TBL_PAYMENT "
        "where PAYMENT_CODE_ID in (42, 43, 44, 45, 51, 52, 53, 54) order by PAYMENT_ID";
    EXPECT_EQ(Run(), 0);
    const std::vector<std::string> first = Column(parameters);
    // Ordinary: the ten RM, GM, NM and RQ rows, then 51 to 54.
    ASSERT_EQ(first.size(), 14u);
    EXPECT_EQ(first.front(), ids_[0] + " 42 RM1 Dt Rg");
    EXPECT_EQ(first[12], ids_[0] + " 53  ");
    Exec("delete from TBL_PAYMENT where PAYMENT_CODE_ID in (36, 42, 43, 44, 45, 51, 52, 53, 54)");
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Column(parameters), first);

    // Scheduled: only the windows the schedule set, and the frequency row.
    Exec("delete from TBL_PAYMENT where PAYMENT_CODE_ID in (36, 42, 43, 44, 45, 51, 52, 53, 54)");
    const bool renewals[4] = {true, false, false, false};
    SetNoticeWindows(engine_, renewals, 1, EncodeDate(2024, 1, 1), EncodeDate(2024, 1, 31));
    ScheduledMessageNumber = 1;
    state_.ScheduledNotices = true;
    state_.NoticeRenewals = true;
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Column(parameters), (std::vector<std::string>{ids_[0] + " 42 RM1 Dt Rg", ids_[0] + " 51 -"}));
}

// The close's renewal series selects by the windows the close planned: a
// weekly close on Friday 01/05/2024 with the first renewal and the new-
// subscriber messages gives 01/22-01/28 (from the third Monday after) to
// renewals and 12/18-12/24 (from the third Monday before) to new subscribers.
TEST_F(RenewalNoticesTest, TheClosesPlannedWindowsFindItsDueSubscribers)
{
    closeissue::TRenewalSettings settings;
    settings.frequency = closeissue::kNotifyWeekly;
    settings.automaticExpiration = true;
    settings.currentExpireDays = 30;
    settings.closeDate = EncodeDate(2024, 1, 5);
    closeissue::TRenewalMessages messages;
    messages.renewal.first = true;
    messages.newSubscribers.first = true;
    const closeissue::TRenewalPlan plan = closeissue::PlanRenewals(settings, messages);
    const closeissue::TRenewalWindows windowsBefore = closeissue::RenewalWindows;
    TDateTime thresholdsBefore[5];
    std::copy(std::begin(closeissue::ExpirationDates), std::end(closeissue::ExpirationDates), thresholdsBefore);
    closeissue::RenewalWindows = plan.windows;
    std::copy(plan.thresholds.begin(), plan.thresholds.end(), std::begin(closeissue::ExpirationDates));
    TakeCloseRenewalDates(engine_);
    closeissue::RenewalWindows = windowsBefore;
    std::copy(std::begin(thresholdsBefore), std::end(thresholdsBefore), std::begin(closeissue::ExpirationDates));

    Subscriber(0, "2024-01-24", "NOTICE_DELIVERY_TYPE_ID = 1");
    Subscriber(1, "2024-02-24", "NOTICE_DELIVERY_TYPE_ID = 1");  // not due yet
    Exec("update TBL_ADDRESS set NOTICE_TYPE_ID = 2, NP_PAY_TYPE_ID = 1, NP_STATUS_ID = 1, STOP_FLAG = 'F', "
         "EXTEND = 'F', INITIAL_START_DATE = '2023-12-20', NOTICE_DELIVERY_TYPE_ID = 1 where ADDRESS_ID = " + ids_[2]);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Column("select ADDRESS_ID || ' ' || DESCRIPTION from TBL_PAYMENT where PAYMENT_CODE_ID = 36 "
                     "order by PAYMENT_ID"),
              (std::vector<std::string>{ids_[0] + " Rnwl MSg 1", ids_[2] + " New MSg 1"}));
    // The expiration list takes the close's thresholds: the current one 30
    // days back, the new subscribers' 0 days back, the others none.
    EXPECT_EQ(GatherRun.RenewalCutoffs, (std::array<TDateTime, 4>{EncodeDate(2023, 12, 6), 0, 0, 0}));
    EXPECT_EQ(GatherRun.InitialStartCutoff, EncodeDate(2024, 1, 5));
    GatherRun.InitialStartCutoff = 0;
    GatherRun.RenewalCutoffs = {};
}

TEST_F(RenewalNoticesTest, AnEmptySelectionWritesNothing)
{
    Exec("delete from TBL_SORT");
    EXPECT_EQ(Run(), kGatherNothing);
    EXPECT_TRUE(Column("select SORT_KEY from TBL_SORT").empty());
    EXPECT_TRUE(Column("select PAYMENT_ID from TBL_PAYMENT where PAYMENT_CODE_ID in (36, 42, 51)").empty());
    // A schedule's run says so even when silent, and ends the printing.
    std::vector<std::string> boxes;
    vxui::ScopedMessageBoxAnswer answer([&](const vxui::MessageBoxRequest& box) {
        boxes.push_back(box.text);
        return box.defaultResult;
    });
    state_.ScheduledNoticeRun = true;
    EXPECT_EQ(Run(), kGatherCancelled);
    EXPECT_EQ(boxes, (std::vector<std::string>{"No data for this renewal report. \r\n\r\nReport canceled."}));
}

}  // namespace
